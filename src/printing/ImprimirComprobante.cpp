/*
 * Prints one voucher through the report library. ImprimirComprobante points the report at the main
 * connection and runs a Conductor, which keeps references to the caller's arguments so that the
 * values it settles reach the caller. Conductor::Imprimir works in order: journal-entry vouchers
 * go to the entries print and stop there. Others gather company data and header formulas, read the
 * type's printer, copies and destination, pick layouts, assign formulas and destination, then
 * print on the order printer, as a loop of copies, or once with Formulario. Each step runs in
 * Paso, where ManejoErrores decides to retry it, skip it or abandon the print.
 */
#include "printing/ImprimirComprobante.h"

#include "core/Configuracion.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "database/DB_Dll.h"
#include "platform/dialogos.h"
#include "platform/error.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/LibReporte.h"
#include "printing/ConfiguracionImpresion.h"
#include "printing/ConsultasImpresion.h"
#include "printing/FormulasComprobante.h"
#include "printing/GeneraAuxiliarComprobantes.h"
#include "printing/ModImprimeEnComandera.h"
#include "printing/NombreReporte.h"
#include "printing/SeleccionComprobante.h"
#include "platform/lib/vb.h"

#include <array>
#include <cmath>
#include <functional>
#include <optional>

namespace {

using plataforma::ErrorVB;
using namespace impresion;

const QString kRutina = QStringLiteral("ImprimirComprobante");

// Case-insensitive comparison against an ASCII literal; EnLista applies it to each candidate.
bool Es(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }
bool EnLista(const QString& v, std::initializer_list<const char*> lista) {
    for (const char* x : lista)
        if (Es(v, x)) return true;
    return false;
}

// The operator left the driver from the error box.
struct Abandonar {};

// A printer text split at its first "|": the device before it and the complement after
// it, both trimmed. A text without "|" is the device alone.
void PartirImpresora(const QString& impresora, QString& dispositivo, QString& complemento) {
    // Example: " A | B " gives device "A" and complement "B"; an empty or blank text leaves both
    // empty.
    dispositivo.clear();
    complemento.clear();
    const QString t = vb::Trim(impresora);
    if (t.isEmpty()) return;
    const int p = t.indexOf(QLatin1Char('|'));
    if (p < 0) {
        dispositivo = t;
        return;
    }
    dispositivo = vb::Trim(t.left(p));
    complemento = vb::Trim(t.mid(p + 1));
}

void ElegirImpresora(const QString& impresora) {
    QString dispositivo, complemento;
    PartirImpresora(impresora, dispositivo, complemento);
    LibReporte& r = gReporte();
    // The device goes to both ImpresoraReporte and DispositivoImpresora; a blank text clears all
    // three fields.
    r.ImpresoraReporte = dispositivo;
    r.DispositivoImpresora = dispositivo;
    r.ComplementoImpresora = complemento;
}

// Holds references, not copies, to the caller's arguments, so it must not outlive them;
// ImprimirComprobante uses it only as a temporary.
class Conductor {
public:
    Conductor(const QString& tc, const QString& id, const QString& complemento, const QString& tcReporte,
              QStringList& camposOrden, QString& seleccion, QStringList& adicionales, int16_t& codigoDestino,
              bool& sinFiltro, QString& fecha, QString& formulario, bool& esAsiento, bool& unaCopia)
        : TC(tc), Id(id), Complemento(complemento), TCReporte(tcReporte), CamposOrden(camposOrden),
          FormulaSeleccion(seleccion), FormulasAdicionales(adicionales), CodigoDestino(codigoDestino),
          SinFiltro(sinFiltro), Fecha(fecha), Formulario(formulario), EsAsiento(esAsiento), UnaCopia(unaCopia) {}

    void Ejecutar() {
        try {
            Imprimir();
        } catch (const Abandonar&) {
        }
    }

private:
    // One step: 4 runs it again, 5 goes on with the next step, anything else leaves.
    void Paso(const std::function<void()>& f) {
        // A std::exception becomes ErrorVB 440 carrying its message, so ManejoErrores sees one
        // kind of error. Any other exception type is not caught here or in Ejecutar and reaches
        // the caller.
        for (;;) {
            ErrorVB error;
            try {
                f();
                return;
            } catch (const Abandonar&) {
                // Rethrown untouched so that an enclosing Paso does not turn the operator's choice
                // to leave into one more error box.
                throw;
            } catch (const ErrorVB& e) {
                error = e;
            } catch (const std::exception& e) {
                error = ErrorVB(440, QString::fromLocal8Bit(e.what()));
            }
            const int r = ManejoErrores(error, QVariant(), kRutina);
            if (r == plataforma::RespuestaReintentar) continue;
            if (r == plataforma::RespuestaContinuar) return;
            throw Abandonar{};
        }
    }

    bool DelSistema(const char* sistema) {
        // True when V_TA_CPTE lists the type under that system. TC is escaped with Comillas before
        // it enters the condition.
        return gBaseDatos->ExisteEnTabla(QStringLiteral("V_TA_CPTE"), TC, QStringLiteral("CODIGO"), nullptr, 8,
                                         QStringLiteral("CODIGO='") + Comillas(TC) + QStringLiteral("' AND SISTEMA='") +
                                             QLatin1String(sistema) + QLatin1Char('\''),
                                         true);
    }

    void Imprimir() {
        LibReporte& r = gReporte();
        lista_.Vaciar();
        Paso([&] {
            // NCPE and RN print as journal entries even when the table does not place them in the
            // accounting system.
            if (DelSistema("CONTABLE") || Es(TC, "NCPE") || Es(TC, "RN")) EsAsiento = true;
        });
        Paso([&] { esStock_ = DelSistema("STOCK"); });
        // A journal entry uses only Fecha and whether Formulario asks for cost centres; no
        // printer, copies or destination are set for it.
        if (EsAsiento) {
            Paso([&] {
                ImprimirAsientosComprobante(TC, Id, Fecha, Es(Formulario, "Asientos con Centro de Costo"));
            });
            return;
        }

        DatosEmpresa();
        Paso([&] {
            FormulasEncabezado(lista_, TC, TCReporte, esStock_, nombreEmpresa_, cuitEmpresa_, FormulasAdicionales,
                               textosEmpresa_);
        });
        // Position 12 of the id is the letter, which together with the type picks the configured
        // printer. PEC uses the PE configuration.
        letra_ = Id.mid(12, 1);
        Paso([&] {
            int16_t lineas = 0;
            QString usuario;
            ObtieneImpresoraComprobante(Es(TC, "PEC") ? QStringLiteral("PE") : TC, letra_, impresora_, copias_, lineas,
                                        destinoConfigurado_, usuario);
        });
        Paso([&] {
            if (gBaseDatos->ExisteEnTabla(QStringLiteral("V_MV_CPTE_ELECTRONICOS"), TC, QStringLiteral("TC"), nullptr,
                                          8,
                                          QStringLiteral(" TC='") + Comillas(TC) + QStringLiteral("' AND IDCOMPROBANTE='") +
                                              Comillas(Id) + QLatin1Char('\''),
                                          true)) {
                // Electronic vouchers take their copy count from copias_efactura, rounded to the
                // nearest whole number (2.6 gives 3) and checked against the int16 range before
                // the cast; 0 becomes 1.
                const double c = std::nearbyint(gLibFunciones().TextoAMoneda(Cfg(QStringLiteral("copias_efactura"))));
                if (c < -32768 || c > 32767) throw ErrorVB(6, QStringLiteral("Desbordamiento"));
                copias_ = static_cast<int16_t>(c);
                if (copias_ == 0) copias_ = 1;
                esElectronico_ = true;
            }
        });
        // UnaCopia overrides every configured count, electronic ones included.
        if (UnaCopia) copias_ = 1;

        Disenios();
        if (Es(TC, "FC") || Es(TC, "FP")) Paso([&] { lista_.Agregar(FormulaPiePago(TC, Id)); });
        // The formulas are handed over after every step that adds to lista_ and before the
        // destination is chosen.
        Paso([&] { r.AsignarFormulas(lista_.Lista()); });

        Paso([&] {
            // -1 asks for the configured destination: Pantalla and Ninguno give the screen,
            // Impresora the printer, E-M@ail mail. Any other text leaves -1, which becomes 0
            // below.
            if (CodigoDestino == -1) {
                if (Es(destinoConfigurado_, "Pantalla")) CodigoDestino = r.DestinoPantalla();
                else if (Es(destinoConfigurado_, "Impresora")) CodigoDestino = r.DestinoImpresora();
                else if (Es(destinoConfigurado_, "E-M@ail")) CodigoDestino = r.DestinoMail();
                else if (Es(destinoConfigurado_, "Ninguno")) CodigoDestino = r.DestinoPantalla();
            }
            if (CodigoDestino == -1) CodigoDestino = 0;
            r.Destino = CodigoDestino;
        });
        // The voucher's printer is applied only when printing to paper; other destinations are not
        // given one here.
        if (r.Destino == r.DestinoImpresora()) Paso([&] { ElegirImpresora(impresora_); });
        // Keeps the copies loop from running zero times when the configuration gave 0.
        if (copias_ == 0) copias_ = 1;

        if (Es(destinoConfigurado_, "Selectivo")) {
        } else if (Es(destinoConfigurado_, "Controlador Fiscal:") &&
                   !Es(DB_Dll::NombrePrograma(), "ZENTOLIA")) {
        } else if (destinoConfigurado_.contains(QStringLiteral("Comandera"), Qt::CaseInsensitive)) {
            Paso([&] { Comandera(); });
        } else if (vb::Trim(Formulario).isEmpty() || Es(vb::Trim(Formulario), "Todos")) {
            Copias();
        } else {
            UnDisenio();
        }
        r.ParametroCierre = 30;
    }

    void DatosEmpresa() {
        QString unegocio;
        // The business unit is looked up only for these types; for any other type the company data
        // are read with an empty unit.
        if (EnLista(TC, {"OT", "PR", "RM", "FC", "FCE", "NC", "NCFP", "ND", "FP", "NP", "GF", "TK", "TKFC", "CB", "CBFP",
                         "CBCT", "OPG", "PG", "REC"})) {
            Paso([&] {
                ado::RecordsetPtr rs;
                gBaseDatos->AbrirRecordset(QStringLiteral("Select UNegocio from v_mv_cpte WHERE TC = '") + Comillas(TC) +
                                               QStringLiteral("' AND IDCOMPROBANTE = '") + Comillas(Id) +
                                               QLatin1Char('\''),
                                           rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);
                // A closed or empty recordset leaves the unit empty, and the recordset is closed
                // either way.
                if (rs && rs->State() == ado::adStateOpen && !rs->Eof())
                    unegocio = gLibFunciones().ValorCampo(rs, QStringLiteral("UNegocio")).toString();
                gBaseDatos->CierraRecordset(rs);
            });
        }
        Paso([&] { ObtenerDatosEmpresa(unegocio, nombreEmpresa_, cuitEmpresa_); });
    }

    // The stock step, then the family step with its layout choice.
    void Disenios() {
        LibReporte& r = gReporte();
        // archivoReporte_ starts as the caller's report name. The stock layout and then the family
        // choice may replace it, and NombreReporte also fills the four per-copy names in
        // archivos_.
        archivoReporte_ = TCReporte;
        if (esStock_) {
            Paso([&] { SeleccionStock(TC, Id, SinFiltro, CamposOrden, FormulaSeleccion); });
            Paso([&] { archivoReporte_ = NombreReporte(QStringLiteral("STK5"), QString(), &archivos_, QString()); });
        }
        PedidoDisenio p;
        Paso([&] {
            p = SeleccionFamilia(TC, Id, Complemento, archivoReporte_, SinFiltro, letra_, ClaveEstacionCruda(),
                                 gClaveEstacion, CamposOrden, FormulaSeleccion);
        });
        // When the family asks for it, the destination becomes the printer if the configured
        // destination is Impresora, and the screen otherwise.
        if (p.destinoComanda) {
            Paso([&] {
                if (Es(destinoConfigurado_, "Impresora")) {
                    CodigoDestino = r.DestinoImpresora();
                    r.Destino = CodigoDestino;
                } else {
                    r.Destino = r.DestinoPantalla();
                }
            });
        }
        // Without a layout request, the names set so far stand.
        if (!p.pedir) return;
        Paso([&] { archivoReporte_ = NombreReporte(p.nombre, p.estacion, &archivos_, p.idComprobante); });
        if (p.reglaOT2) {
            Paso([&] {
                archivoReporte_ = DisenioOT2(archivoReporte_);
                // The OT2 rule rewrites the main name and each per-copy name alike.
                for (QString& a : archivos_) a = DisenioOT2(a);
            });
        }
        // One layout for every copy: each slot of archivos_ gets the chosen name.
        if (p.mismoParaTodas) archivos_.fill(archivoReporte_);
    }

    void Comandera() {
        const bool no = false, si = true;
        // Every type starting with PE prints as PE. PECO sets the first flag, PEBA or PEBR the
        // second, and any other PE type neither.
        if (Es(TC.left(2), "PE")) {
            if (Es(TC, "PECO")) ImprimeEnComandera(QStringLiteral("PE"), Id, destinoConfigurado_, si, no);
            else if (Es(TC, "PEBA") || Es(TC, "PEBR")) ImprimeEnComandera(QStringLiteral("PE"), Id, destinoConfigurado_, no, si);
            else ImprimeEnComandera(QStringLiteral("PE"), Id, destinoConfigurado_, no, no);
        } else {
            ImprimeEnComandera(TC, Id, destinoConfigurado_, no, no);
        }
    }

    static bool Compras(const QString& tc, bool conNCCP) {
        // NCCP counts as a purchase only when asked: the copies loop treats it so, and the
        // single-layout print does not.
        if (Es(tc, "NCCP")) return conNCCP;
        return gLibFunciones().EstaEnLista(tc, QStringList{"RMC", "OC", "FCC", "NCC", "LNCC", "NDC", "LNDC", "FPC"});
    }

    void Falta(const QString& ruta) {
        plataforma::MsgBox(QStringLiteral("No se encuentra el Formulario ") + ruta,
                           plataforma::vbInformation + plataforma::vbOKOnly, QStringLiteral("Atención"));
    }

    // A print whose layout finds no row of the voucher puts nothing out; the operator
    // is told once per voucher.
    void Imprimir(const QString& disenio, const FormulasImpresion& f, const QString& s1, const QString& s3) {
        LibReporte& r = gReporte();
        r.Imprimir(disenio, CamposOrden, FormulaSeleccion, gCadenaODBC, f[0], f[1], f[2], f[3], f[4], s1, QString(), s3);
        // The no-data notice is shown once per Conductor, that is once per voucher, however many
        // copies find nothing.
        if (r.UltimoSinDatos() && !sinDatosAvisado_) {
            sinDatosAvisado_ = true;
            plataforma::MsgBox(QStringLiteral("No se encontraron datos del comprobante ") + NombreComprobante(),
                               plataforma::vbInformation + plataforma::vbOKOnly, QStringLiteral("Atención"));
        }
    }

    // "FC 0001-00000012 A": the type and the voucher's point of sale, number and letter.
    QString NombreComprobante() const {
        const QString id = vb::Trim(Id);
        // Only a 13-character id is split ("000100000012A" gives "0001-00000012 A"); any other id
        // is shown as it stands.
        const QString numero = id.size() == 13 ? id.left(4) + QLatin1Char('-') + id.mid(4, 8) + QLatin1Char(' ') + id.mid(12)
                                               : id;
        return vb::Trim(TC) + QLatin1Char(' ') + numero;
    }

    // While the driver prints: a layout without rows puts nothing out, and the copies
    // exported to one file all go into it, in order.
    struct Impresiones {
        // Saves the report's current settings, and the destructor restores them, so they come back
        // even when Abandonar unwinds the print.
        explicit Impresiones(LibReporte& r) : r_(r), omitir_(r.OmitirSinDatos), unir_(r.UnirExportaciones()) {
            r_.OmitirSinDatos = true;
            r_.UnirExportaciones(true);
        }
        ~Impresiones() {
            r_.OmitirSinDatos = omitir_;
            r_.UnirExportaciones(unir_);
        }
        LibReporte& r_;
        bool omitir_, unir_;
    };

    void Copias() {
        LibReporte& r = gReporte();
        Impresiones impresiones(r);
        const int copias = copias_;
        int indice = 0;
        QString ultimo;
        for (int n = 1; n <= copias; ++n) {
            // The voucher's printer is chosen again for every copy because the item-group prints
            // of the previous copy switch to their own printers.
            if (r.Destino == r.DestinoImpresora()) Paso([&] { ElegirImpresora(impresora_); });
            // Copy n uses layout slot min(n, 4). With 6 copies, copies 1 to 4 use slots 1 to 4,
            // and copies 5 and 6 both use slot 4.
            indice = std::min(indice + 1, 4);
            const QString archivo = archivos_[indice - 1];
            bool existe = false;
            Paso([&] { existe = ExisteFormulario(archivo); });
            if (!existe) {
                Paso([&] { Falta(archivo); });
            } else if (!Es(TC, "T3") && !Es(TC, "LQ") && r.Destino == r.DestinoPantalla() && !ultimo.isEmpty() &&
                       archivo.compare(ultimo, Qt::CaseInsensitive) == 0) {
                // The screen shows the same layout once.
            } else {
                UnaCopiaImpresa(n, archivo);
            }
            ultimo = archivo;
        }
    }

    void UnaCopiaImpresa(int n, const QString& archivo) {
        const QString tc = vb::Trim(TC);
        // Branch order matters: first T3 and LQ, then purchases including NCCP, then retention and
        // STK5CLIENTE reports, which print archivoReporte_ rather than the copy's layout.
        if (Es(TC, "T3") || Es(TC, "LQ")) {
            Paso([&] { Imprimir(archivo, FormulasEmpresa(textosEmpresa_), QString(), QString()); });
        } else if (Compras(TC, true)) {
            Paso([&] { Imprimir(archivo, {}, QStringLiteral("RP_CPTESER"), QStringLiteral("RP_CpteObs")); });
        } else if (EsReporteRetencion(TCReporte) || Es(TCReporte, "STK5CLIENTE")) {
            Paso([&] { Imprimir(archivoReporte_, {}, QString(), QString()); });
        } else if (Es(tc, "OPG") || Es(tc, "PG")) {
            bool conSubinforme = false;
            Paso([&] { conSubinforme = Es(Cfg(QStringLiteral("ImpresionPagosConSubReporte")), "SI"); });
            Paso([&] { Imprimir(archivo, {}, conSubinforme ? QStringLiteral("OPGSR") : QString(), QString()); });
        } else if (Es(TC, "OP")) {
            Paso([&] { Imprimir(archivo, {}, QStringLiteral("opSub"), QString()); });
        } else if (esElectronico_) {
            // Kept in a member because Grupos uses it as the caption of this copy's group prints.
            textoCopia_ = TextoCopia(n);
            Paso([&] { Imprimir(archivo, FormulasElectronico(nombreEmpresa_, textoCopia_), QString(), QString()); });
        } else {
            textoCopia_ = TextoCopia(n);
            Paso([&] { Imprimir(archivo, FormulasCopia(textoCopia_), QString(), QString()); });
            // The item groups go to their own printers; on an export they would
            // overwrite the voucher's file, and the screen has no printer to choose.
            if (Es(TC, "NP") && gReporte().Destino == gReporte().DestinoImpresora()) Grupos(archivo);
        }
    }

    // Prints Formulario once, under the same report settings as the copies loop. A missing layout
    // is reported and nothing else runs.
    void UnDisenio() {
        Impresiones impresiones(gReporte());
        bool existe = false;
        Paso([&] { existe = ExisteFormulario(Formulario); });
        if (!existe) {
            Paso([&] { Falta(Formulario); });
            return;
        }
        if (Es(TC, "T3") || Es(TC, "LQ")) {
            Paso([&] { Imprimir(Formulario, FormulasEmpresa(textosEmpresa_), QString(), QString()); });
        } else if (Compras(TC, false)) {
            Paso([&] { Imprimir(Formulario, {}, QStringLiteral("RP_CPTESER"), QStringLiteral("RP_CpteObs")); });
        } else if (EnLista(archivoReporte_, {"RETIGAN", "RETIBR", "RETIVA", "STK5CLIENTE"})) {
            Paso([&] { Imprimir(archivoReporte_, {}, QString(), QString()); });
        } else {
            Paso([&] { Imprimir(Formulario, {}, QString(), QString()); });
        }
    }

    // The item-group prints of an order voucher: for every configured group (article
    // categories and business units, setting rows "NPS_IMPRESION_..."), the voucher's
    // items of that group on the group's own printer, with the copy's layout and caption.
    void Grupos(const QString& disenio) {
        // Each group and each move runs in its own Paso, so a failing group is skipped and the
        // next one is printed. The recordset is closed only when it opened.
        ado::RecordsetPtr grupos;
        bool abierto = false;
        Paso([&] {
            gBaseDatos->AbrirRecordset(
                QStringLiteral("SELECT * FROM TA_CONFIGURACION WHERE CLAVE LIKE 'NPS_IMPRESION_%'"), grupos, nullptr,
                ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);
            abierto = grupos && grupos->State() == ado::adStateOpen;
        });
        if (!abierto) return;
        while (!grupos->Eof()) {
            Paso([&] { UnGrupo(grupos, disenio); });
            Paso([&] { grupos->MoveNext(); });
        }
        gBaseDatos->CierraRecordset(grupos);
    }

    // Example: "01,,02" for idrubro gives " ( idrubro='…' or  idrubro='…') ", with each code
    // completed to width 4 by CompletarAncho. Blank codes are skipped, and an all-blank list gives
    // an empty string.
    static QString CondicionCodigos(const QString& lista, const char* campo) {
        QString c;
        for (const QString& x : lista.split(QLatin1Char(','))) {
            if (vb::Trim(x).isEmpty()) continue;
            c = (c.isEmpty() ? QString() : c + QStringLiteral(" or ")) + QLatin1Char(' ') + QLatin1String(campo) +
                QStringLiteral("='") + Comillas(gLibFunciones().CompletarAncho(vb::Trim(x), 4)) + QLatin1Char('\'');
        }
        if (!vb::Trim(c).isEmpty()) c = QStringLiteral(" (") + c + QStringLiteral(") ");
        return c;
    }

    void UnGrupo(const ado::RecordsetPtr& grupos, const QString& disenio) {
        LibFunciones& f = gLibFunciones();
        // ValorAux holds categories, "|", then business units; a value without "|" configures no
        // group and is skipped.
        const QString aux = vb::Trim(f.ValorCampo(grupos, QStringLiteral("ValorAux")).toString());
        const int barra = aux.indexOf(QLatin1Char('|'));
        if (aux.isEmpty() || barra < 0) return;
        const QString rubros = CondicionCodigos(aux.left(barra), "idrubro");
        const QString unidades = CondicionCodigos(aux.mid(barra + 1), "unegocio");
        QString grupo = rubros;
        // When both parts are set, both must match (categories AND units); either part alone is
        // used by itself.
        if (!vb::Trim(unidades).isEmpty())
            grupo = !vb::Trim(rubros).isEmpty() ? rubros + QStringLiteral(" and (") + unidades + QStringLiteral(") ")
                                                : QStringLiteral(" (") + unidades + QStringLiteral(") ");
        if (vb::Trim(grupo).isEmpty()) return;

        QStringList articulos;
        ado::RecordsetPtr rs;
        gBaseDatos->AbrirRecordset(
            QStringLiteral("SELECT a.TC,a.IDCOMPROBANTE,a.unegocio,b.IDARTICULO,b.descripcion, c.idrubro  from V_MV_Cpte "
                           "a LEFT JOIN V_MV_CpteInsumos b on a.TC=b.TC and a.IDCOMPROBANTE = b.IDCOMPROBANTE and "
                           "a.IDCOMPLEMENTO = b.IDCOMPLEMENTO  LEFT JOIN V_MA_ARTICULOS c ON b.IDARTICULO=c.IDARTICULO "
                           "WHERE a.TC='") +
                Comillas(TC) + QStringLiteral("' and a.IDCOMPROBANTE='") + Comillas(Id) + QStringLiteral("'  and ") +
                grupo,
            rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, -1, true);
        // Collects the voucher's article codes, trimmed and without duplicates. A voucher with
        // none of the group's items leaves the printer untouched and prints nothing.
        while (rs && rs->State() == ado::adStateOpen && !rs->Eof()) {
            const QString a = vb::Trim(f.ValorCampo(rs, QStringLiteral("IdArticulo")).toString());
            if (!a.isEmpty() && !articulos.contains(a)) articulos << a;
            rs->MoveNext();
        }
        gBaseDatos->CierraRecordset(rs);
        if (articulos.isEmpty()) return;

        // The group's printer comes from the setting's Valor, in the same device|complement form
        // as the voucher's printer.
        ElegirImpresora(f.ValorCampo(grupos, QStringLiteral("Valor")).toString());
        // The voucher as its selection picks it, limited to the item rows of the
        // group's articles (the builder writes the article code in COLUMNA1).
        QStringList terminos;
        for (const QString& a : articulos)
            terminos << QStringLiteral("{AUX_MV_CPTE.COLUMNA1} = '") + Comillas(a) + QLatin1Char('\'');
        const QString restriccion = QLatin1Char('(') + terminos.join(QStringLiteral(" OR ")) + QLatin1Char(')');
        // Example: with selection S and articles A1 and A2, the print uses "(S) AND
        // ({AUX_MV_CPTE.COLUMNA1} = 'A1' OR {AUX_MV_CPTE.COLUMNA1} = 'A2')"; with no selection,
        // the restriction alone.
        const QString seleccion = vb::Trim(FormulaSeleccion).isEmpty()
                                      ? restriccion
                                      : QLatin1Char('(') + FormulaSeleccion + QStringLiteral(") AND ") + restriccion;
        // The fourth formula sets Encabezado to the copy's caption. A failure here ends this
        // group's step inside the Paso of Grupos.
        gReporte().Imprimir(disenio, CamposOrden, seleccion, gCadenaODBC, std::nullopt, std::nullopt, std::nullopt,
                            QStringLiteral("Encabezado = '") + Comillas(textoCopia_) + QLatin1Char('\''), std::nullopt,
                            QString(), QString(), QString());
    }

    const QString& TC;
    const QString& Id;
    const QString& Complemento;
    const QString& TCReporte;
    QStringList& CamposOrden;
    QString& FormulaSeleccion;
    QStringList& FormulasAdicionales;
    int16_t& CodigoDestino;
    bool& SinFiltro;
    QString& Fecha;
    QString& Formulario;
    bool& EsAsiento;
    bool& UnaCopia;

    bool esStock_ = false;
    bool esElectronico_ = false;
    QString nombreEmpresa_, cuitEmpresa_;
    TextosEmpresa textosEmpresa_;
    QString letra_;
    QString impresora_;
    // 0 until the type's configuration is read, and raised to at least 1 before printing.
    int16_t copias_ = 0;
    QString destinoConfigurado_;
    // Per-copy layouts filled by NombreReporte; copies past the fourth reuse the last one.
    std::array<QString, 4> archivos_;
    QString archivoReporte_;
    QString textoCopia_;
    ListaFormulas lista_;
    bool sinDatosAvisado_ = false;
};

}  // namespace

void ImprimirComprobante(const QString& TC, const QString& IdComprobante, const QString& IdComplemento,
                         const QString& TCReporte, QStringList& CamposOrden, QString& FormulaSeleccion,
                         QStringList& FormulasAdicionales, int16_t& CodigoDestino, bool& SinFiltroComprobante,
                         QString& Fecha, QString& Formulario, bool& EsAsiento, bool& UnaCopia) {
    // The main connection, when open, is what the layouts read.
    if (gBaseDatos->gCnn && gBaseDatos->gCnn->State() == ado::adStateOpen) gReporte().setConexion(gBaseDatos->gCnn);
    // The Conductor is a temporary that lives only for this call, which matches the references it
    // holds.
    Conductor(TC, IdComprobante, IdComplemento, TCReporte, CamposOrden, FormulaSeleccion, FormulasAdicionales,
              CodigoDestino, SinFiltroComprobante, Fecha, Formulario, EsAsiento, UnaCopia)
        .Ejecutar();
}
