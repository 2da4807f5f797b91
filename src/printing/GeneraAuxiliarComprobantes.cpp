/*
 * Turns the caller's choice of vouchers into a SQL condition, refusing any list or range value
 * that does not parse. It then deletes this workstation's earlier print rows unless asked to keep
 * them, and builds each selected V_MV_CPTE row in turn. One ContextoComprobante is reused for
 * every voucher: ConstruirComprobante resets and fills its shared values (id parts, the condition
 * picking the voucher's rows, CAE, credit-invoice flag, currency, amount in words) and then runs
 * the section writers from a fixed table. Every step goes through Paso under the routine's name,
 * so a failing step leaves its field at the reset value and the rest still runs.
 */
#include "printing/GeneraAuxiliarComprobantes.h"

#include "core/Configuracion.h"
#include "core/Scripts.h"
#include "database/DB_Dll.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/LibSistema.h"
#include "platform/lib/vb.h"
#include "printing/ContextoImpresion.h"
#include "printing/SeccionesImpresion.h"

#include <QStringList>
#include <optional>

using namespace impresion;

namespace {

const QString kRutina = QStringLiteral("GeneraAuxiliarComprobantes");

bool Igual(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Credit-invoice codes of the tax agency's voucher types.
bool EsCodigoFacturaCredito(long codigo) {
    switch (codigo) {
    case 201: case 202: case 203: case 206: case 207: case 208: case 211: case 212: case 213:
        return true;
    default:
        return false;
    }
}

// Where the logo goes for vouchers of type `tc` (as passed, trimmed): "NO" unless
// the type's PrintLogo setting is "SI"; then "IZ" when FORMULARIOS_LOGO_IZQUIERDA is
// "SI", else "CE".
QString PosicionLogo(const QString& tc) {
    // Example: "FCE " trims to "FCE" and reads PrintLogo_FC_NC_ND, "FP" reads PrintLogo_Proforma,
    // and "RM" falls to PrintLogo_Otros.
    const QString t = vb::Trim(tc);
    QString clave = QStringLiteral("PrintLogo_Otros");
    if (Igual(t, "FC") || Igual(t, "NC") || Igual(t, "ND") || Igual(t, "FCE"))
        clave = QStringLiteral("PrintLogo_FC_NC_ND");
    else if (Igual(t, "FP") || Igual(t, "NCFP"))
        clave = QStringLiteral("PrintLogo_Proforma");
    if (!Igual(vb::Trim(Cfg(clave)), "SI")) return QStringLiteral("NO");
    return Igual(vb::Trim(Cfg(QStringLiteral("FORMULARIOS_LOGO_IZQUIERDA"))), "SI") ? QStringLiteral("IZ")
                                                                                     : QStringLiteral("CE");
}

// A list of IDs as numbers separated by commas, rewritten number by number; nothing
// when an element is not a whole number.
std::optional<QString> ListaNumeros(const QString& lista) {
    // Each part goes through Entero on its own. A single part for which Entero returns an empty
    // string refuses the whole list, so no partial list reaches the SQL.
    QStringList salida;
    for (const QString& parte : lista.split(QLatin1Char(','))) {
        const QString n = Entero(parte);
        if (n.isEmpty()) return std::nullopt;
        salida << n;
    }
    return salida.join(QLatin1Char(','));
}

// A list of quoted values separated by commas ("'A','B'"), each value rewritten as a
// literal of its own; a bare value (no apostrophes) is taken as it stands. Nothing
// when the text is not such a list (an apostrophe left open, text after a closing
// one, an empty element).
std::optional<QString> ListaTextos(const QString& lista) {
    QStringList salida;
    qsizetype i = 0;
    const qsizetype n = lista.size();
    auto saltarBlancos = [&] {
        while (i < n && lista.at(i).isSpace()) ++i;
    };
    // Example: "'A''B' , C" gives the values A'B (a doubled apostrophe inside quotes is one
    // apostrophe) and C (bare, trimmed), each passed through Texto and joined with commas. A
    // trailing comma, as in "'A',", reaches the bare branch with nothing before the end and is
    // refused.
    while (true) {
        saltarBlancos();
        QString valor;
        if (i < n && lista.at(i) == QLatin1Char('\'')) {
            ++i;
            bool cerrado = false;
            while (i < n) {
                if (lista.at(i) == QLatin1Char('\'')) {
                    if (i + 1 < n && lista.at(i + 1) == QLatin1Char('\'')) {
                        valor += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    ++i;
                    cerrado = true;
                    break;
                }
                valor += lista.at(i++);
            }
            // An opening apostrophe with no closing one, as in "'A", refuses the list.
            if (!cerrado) return std::nullopt;
            saltarBlancos();
        } else {
            while (i < n && lista.at(i) != QLatin1Char(',')) {
                // A bare value may not contain an apostrophe, so "A'B" is refused rather than
                // passed through.
                if (lista.at(i) == QLatin1Char('\'')) return std::nullopt;
                valor += lista.at(i++);
            }
            valor = vb::Trim(valor);
            if (valor.isEmpty()) return std::nullopt;
        }
        salida << Texto(valor);
        if (i >= n) break;
        // Reached with other text only after a quoted value, because the bare branch stops only at
        // a comma or the end; "'A'B" is refused here.
        if (lista.at(i) != QLatin1Char(',')) return std::nullopt;
        ++i;
    }
    return salida.join(QLatin1Char(','));
}

// One voucher: its shared values, then the sections in their order.
void ConstruirComprobante(ContextoComprobante& c) {
    const QString rutina = kRutina;
    Paso(rutina + QStringLiteral(" - Comprobante"), [&] {
        // IdComprobante is read as 4 characters of point of sale, 8 of number and 1 of letter:
        // "000100000012A" gives 0001, 00000012 and A.
        const QString id = vb::Trim(c.CampoTexto(QStringLiteral("IdComprobante")));
        c.sucursal = vb::Trim(id.mid(0, 4));
        c.numero = vb::Trim(id.mid(4, 8));
        c.letra = vb::Trim(id.mid(12, 1));
        c.idComplemento = c.CampoTexto(QStringLiteral("IdComplemento"));
        // c.condicion picks this voucher's own rows by type, id and complement for the section
        // writers.
        c.condicion = QStringLiteral(" WHERE TC = ") + c.TcSQL() + QStringLiteral(" AND IDCOMPROBANTE = ") +
                      Texto(vb::Trim(c.IdComprobante())) + QStringLiteral(" AND IDCOMPLEMENTO = ") +
                      c.IdComplementoSQL();
    });
    // Each shared value is reset before its step because c still carries the previous voucher's
    // values. A failing step then leaves the reset value, not the last voucher's.
    c.cae.clear();
    Paso(rutina + QStringLiteral(" - CAE"), [&] {
        const QString id = vb::Trim(c.CampoTexto(QStringLiteral("IdComprobante")));
        c.cae = gBaseDatos->DatosTabla(QStringLiteral("V_MV_CPTE_ELECTRONICOS"), id, QStringLiteral("CAE"),
                                       QStringLiteral("IDCOMPROBANTE"), 8,
                                       QStringLiteral(" TC=") + c.TcSQL() + QStringLiteral(" AND IDCOMPROBANTE=") +
                                           Texto(id),
                                       true, false);
    });
    c.esFacturaCredito = false;
    Paso(rutina + QStringLiteral(" - CodCpteAfip"), [&] {
        c.esFacturaCredito = EsCodigoFacturaCredito(vb::CLng(vb::Val(c.CampoTexto(QStringLiteral("CodCpteAfip")))));
    });
    // Currency "1" is the default both when the step fails and when the field is blank.
    c.moneda = QStringLiteral("1");
    Paso(rutina + QStringLiteral(" - Moneda"), [&] {
        c.moneda = c.CampoTexto(QStringLiteral("Moneda"));
        if (vb::Trim(c.moneda).isEmpty()) c.moneda = QStringLiteral("1");
    });
    c.importeLetras.clear();
    Paso(rutina + QStringLiteral(" - ImporteEnLetras"), [&] { c.importeLetras = CalcularImporteLetras(c); });

    // A task build (idTarea set) runs only QR, tasks and the amount in words. The order of the
    // table is the order in which the rows are written.
    const bool sinTarea = c.idTarea.isEmpty();
    struct Seccion {
        const char* nombre;
        bool corre;
        void (*funcion)(ContextoComprobante&);
    };
    // The RM test and the credit-note test are made on the trimmed type: the
    // 4-character form ("RM  ") would never equal "RM".
    const bool pendientes = [&] {
        bool si = false;
        Paso(rutina + QStringLiteral(" - RETAIL"), [&] {
            si = Igual(c.TcRecortado(), "RM") && Igual(Cfg(QStringLiteral("RETAIL")), "SI");
        });
        return si;
    }();
    const Seccion secciones[] = {
        {"Encabezado", sinTarea, EscribirFilaEncabezado},
        {"QR", true, GenerarBloqueQR},
        {"Tareas", true, CargarFilasTareas},
        {"Insumos", sinTarea, CargarFilasInsumos},
        {"InsumosPendientes", pendientes, CargarFilasInsumosPendientes},
        {"OtrosConceptos", sinTarea, CargarFilasOtrosConceptos},
        {"PieDePagina", sinTarea, EscribirFilaPie},
        {"ImporteEnLetras", true, EstamparImporteEnLetras},
        {"TextoEncabezado", sinTarea, EstamparEncabezado},
    };
    for (const Seccion& s : secciones) {
        if (!s.corre) continue;
        // Each section gets its own step name, so a failure is logged under the section it came
        // from and the next section still runs.
        Paso(rutina + QStringLiteral(" - ") + QString::fromLatin1(s.nombre), [&] { s.funcion(c); });
    }
}

}  // namespace

QString ClaveEstacionCruda() { return gLibSistema().NombreEquipo() + QStringLiteral("|") + gLibSistema().UsuarioEstacion(); }

void GeneraAuxiliarComprobantes(QString& TC, const QString& Sucursal, const QString& Numero, const QString& Letra,
                                const QString& IdComplemento, int16_t AltoTitulo, const QString& SucursalHasta,
                                const QString& NumeroHasta, const QString& LetraHasta,
                                const QString& IdComplementoHasta, const QString& ListaId,
                                const QString& ListaIdComprobante, const QString& IdTarea,
                                const QVariant& ConservarFilas) {
    ContextoComprobante c;
    c.idTarea = IdTarea;
    c.altoTitulo = AltoTitulo;
    Paso(kRutina, [&] {
        c.noMostrarImportes = Igual(Cfg(QStringLiteral("NoMostrarImportesEnOT")), QStringLiteral("SI        "));
    });
    const QString tipoPedido = TC;
    Paso(kRutina, [&] { c.posicionLogo = PosicionLogo(tipoPedido); });
    Paso(kRutina, [&] { c.clave = ClaveEstacionCruda(); });

    TC = gLibFunciones().CompletarAncho(TC, 4);
    const bool todo = Igual(TC, "Todo");

    // The selection. Every value the caller hands over enters it as a literal of its
    // own or as a checked number; anything else refuses the call before any row of
    // the workstation is touched.
    QString condicion;
    QString rechazo;
    if (!ListaIdComprobante.isEmpty()) {
        const auto lista = ListaTextos(ListaIdComprobante);
        if (!lista) rechazo = QStringLiteral("Lista de comprobantes no válida: ") + ListaIdComprobante;
        else condicion = QStringLiteral(" WHERE TC = ") + Texto(TC) + QStringLiteral(" AND IdComprobante IN ( ") +
                         *lista + QLatin1Char(')');
    } else if (!vb::Trim(ListaId).isEmpty()) {
        const auto lista = ListaNumeros(ListaId);
        if (!lista) rechazo = QStringLiteral("Lista de ID no válida: ") + ListaId;
        else if (todo) condicion = QStringLiteral(" WHERE ID IN(") + *lista + QLatin1Char(')');
        else condicion = QStringLiteral(" WHERE TC = ") + Texto(TC) + QStringLiteral(" AND ID IN(") + *lista +
                         QLatin1Char(')');
    } else {
        const QString desde = vb::Trim(Sucursal + Numero + Letra);
        const QString hasta = vb::Trim(SucursalHasta + NumeroHasta + LetraHasta);
        // Only IdComplemento is checked as a whole number. The upper complement enters through
        // CLng(Val()) and QString::number, so it can only be written as a number.
        const QString complemento = Entero(IdComplemento);
        if (complemento.isEmpty()) {
            rechazo = QStringLiteral("IdComplemento no válido: \"") + IdComplemento + QLatin1Char('"');
        } else {
            QString tope;
            // A lower end without an upper one caps the range at the lower end itself, so
            // "000100000012A" with no upper end selects that voucher alone. With no upper end at
            // all there is no cap.
            if (!desde.isEmpty() && hasta.isEmpty())
                tope = QStringLiteral(" AND IDCOMPROBANTE <= ") + Texto(desde) + QStringLiteral(" AND IDCOMPLEMENTO <= ") +
                       QString::number(vb::CLng(vb::Val(IdComplemento)));
            else if (!hasta.isEmpty())
                tope = QStringLiteral(" AND IDCOMPROBANTE <= ") + Texto(hasta) + QStringLiteral(" AND IDCOMPLEMENTO <= ") +
                       QString::number(vb::CLng(vb::Val(IdComplementoHasta)));
            condicion = QStringLiteral(" WHERE TC = ") + Texto(TC) + QStringLiteral(" AND IDCOMPROBANTE >= ") +
                        Texto(desde) + QStringLiteral(" AND IDCOMPLEMENTO >= ") + complemento + tope;
        }
    }
    // A refused call logs its reason and returns before the selection is opened or any row is
    // deleted.
    if (!rechazo.isEmpty()) {
        RegistrarFallo(kRutina, rechazo);
        gListaCampos.clear();
        return;
    }

    ado::RecordsetPtr seleccion;
    Paso(kRutina, [&] { seleccion = Abrir(QStringLiteral("SELECT * FROM V_MV_CPTE ") + condicion, kRutina); });

    // An invalid or null variant counts as false, so this workstation's rows are deleted.
    const bool conservar = ConservarFilas.isValid() && !ConservarFilas.isNull() && ConservarFilas.toBool();
    if (!conservar)
        Paso(kRutina, [&] {
            // Only the rows whose USUARIO is this workstation's key are removed, so other
            // workstations' print rows survive.
            Ejecutar(QStringLiteral("DELETE Aux_MV_Cpte where USUARIO = ") + Texto(vb::Trim(c.clave)) +
                         QLatin1Char(' '),
                     kRutina, false);
        });

    bool primero = true;
    if (todo) TC.clear();
    while (TieneFila(seleccion)) {
        c.comprobante = seleccion;
        // Per-voucher section state is cleared because c is reused across the loop.
        c.tituloSeccion.clear();
        c.resumenLotes.clear();
        if (todo) {
            // Each voucher of an ID list is built under its own type.
            Paso(kRutina, [&] {
                c.tc = gLibFunciones().CompletarAncho(vb::Trim(c.CampoTexto(QStringLiteral("TC"))), 4);
                c.posicionLogo = PosicionLogo(c.tc);
            });
            if (primero) TC = c.tc;
        } else {
            c.tc = TC;
        }
        primero = false;
        ConstruirComprobante(c);
        // If moving to the next row fails the loop ends, since the cursor would stay on the row
        // just built.
        if (!Paso(kRutina, [&] { seleccion->MoveNext(); })) break;
    }
    // Closed only when the select returned a recordset. gListaCampos is cleared here as on the
    // refusal path.
    if (seleccion) gBaseDatos->CierraRecordset(seleccion);
    gListaCampos.clear();
}
