// The settings store over TA_CONFIGURACION and the settings loaded at start.
#include "core/Configuracion.h"

#include "core/Errores.h"
#include "core/Globales.h"
#include "database/DB_Dll.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/ValorTexto.h"
#include "platform/lib/vb.h"

#include <QRegularExpression>
#include <functional>
#include <vector>

using plataforma::ErrorVB;

namespace {

// A blank or whitespace-only table name falls back to TA_CONFIGURACION, so a read or write before
// CargarConfiguracion still names a table.
void AsegurarTabla() {
    if (vb::Trim(gTablaConfiguracion).isEmpty()) gTablaConfiguracion = QStringLiteral("TA_CONFIGURACION");
}

// Cfg and CfgQV: the steps run in order; an error goes to the core's error box, and
// only the answer "go on" (5) carries on with the next step.
QString LeerClave(InstanciaDB& base, const QString& Clave, QString& ValorAux, const QString& rutina) {
    // The steps share these locals by reference. After an error answered with 5, the next step
    // runs with whatever earlier steps left in them.
    QString resultado;
    QString sql;
    ado::RecordsetPtr rs;
    const std::vector<std::function<void()>> pasos = {
        [&] { AsegurarTabla(); },
        [&] {
            // Clave is trimmed and placed inside the quotes as it is. with(nolock) reads without
            // waiting for locks.
            sql = QStringLiteral("SELECT VALOR, valoraux FROM ") + gTablaConfiguracion +
                  QStringLiteral(" with(nolock)  WHERE CLAVE = '") + vb::Trim(Clave) + QStringLiteral("'");
        },
        [&] {
            const QString k = vb::Trim(Clave);
            // For these two keys the whole statement is upper-cased, table name and key included,
            // so "[fecha desde]" is looked up as "[FECHA DESDE]".
            if (k.compare(QLatin1String("[FECHA HASTA]"), Qt::CaseInsensitive) == 0 ||
                k.compare(QLatin1String("[FECHA DESDE]"), Qt::CaseInsensitive) == 0)
                sql = sql.toUpper();
        },
        [&] {
            base->AbrirRecordset(sql, rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly,
                                 ado::adCmdUnspecified, true);
        },
        [&] {
            // A recordset that did not open raises error 91, so it reaches the error box like any
            // other failure.
            if (!rs) throw ErrorVB(91, QStringLiteral("Variable de objeto o bloque With no establecido"));
            // Bof right after opening means no row matched. The single blank tells a missing key
            // apart from a stored empty value.
            if (rs->Bof()) {
                resultado = QStringLiteral(" ");
                ValorAux.clear();
            } else {
                // Only the first row is read; any further rows under the same key are ignored.
                resultado = gLibFunciones().ValorCampoTexto(rs->Fields(QStringLiteral("Valor")));
                ValorAux = gLibFunciones().ValorCampoTexto(rs->Fields(QStringLiteral("ValorAux")));
            }
        },
        [&] {
            base->CierraRecordset(rs);
            rs.reset();
        },
        [&] {
            // The THEME test uses Clave untrimmed. A missing THEME reads as " ", which trims to
            // empty and so becomes "1".
            if (Clave.compare(QLatin1String("THEME"), Qt::CaseInsensitive) == 0 && vb::Trim(resultado).isEmpty())
                resultado = QStringLiteral("1");
        },
    };
    for (const auto& paso : pasos) {
        try {
            paso();
        } catch (const ErrorVB& e) {
            // Answer 5 skips only the failed step. Any other answer closes an open recordset and
            // returns the empty text, dropping whatever was read so far.
            if (ManejoErrores(e, QVariant(), rutina) == plataforma::RespuestaContinuar) continue;
            try {
                if (rs) base->CierraRecordset(rs);
            } catch (...) {
            }
            return QString();
        } catch (const std::exception& e) {
            // Standard exceptions reach the box as error 5, carrying the exception's own text.
            if (ManejoErrores(ErrorVB(5, QString::fromLocal8Bit(e.what())), QVariant(), rutina) ==
                plataforma::RespuestaContinuar)
                continue;
            return QString();
        }
    }
    return resultado;
}

// GrabaDfg and GrabaCfgQV: every failing step is skipped.
void GrabarClave(InstanciaDB& base, const QString& Clave, const QVariant& Valor, const QString& ValorAux,
                 bool PoliticaNegocio, const QString& Grupo, bool RecortarValor) {
    ado::RecordsetPtr rs;
    QString sql;
    // Each step swallows every exception: no box, no log line.
    auto paso = [](const std::function<void()>& f) {
        try {
            f();
        } catch (...) {
        }
    };
    // Without a table name the statement could not run and the value would be lost
    // without a word; the writers use the readers' default.
    paso([&] { AsegurarTabla(); });
    // The lookup uses Clave as given, untrimmed, while the key is stored trimmed and upper-cased.
    paso([&] {
        sql = QStringLiteral("SELECT * FROM ") + gTablaConfiguracion + QStringLiteral(" with(nolock)  WHERE CLAVE = '") +
              Clave + QStringLiteral("'");
    });
    paso([&] {
        // A dynamic cursor with optimistic locking on gCnn, so the row can be edited and saved
        // with Update.
        base->AbrirRecordset(sql, rs, base->gCnn, ado::adOpenDynamic, ado::adLockOptimistic, ado::adCmdUnspecified,
                             true);
    });
    paso([&] {
        // No row found means a new one is added; otherwise the first row is edited.
        if (rs->Bof()) rs->AddNew();
        else rs->MoveFirst();
    });
    LibFunciones& f = gLibFunciones();
    paso([&] { rs->Fields(QStringLiteral("Grupo")).SetValue(f.ValorCampo(QVariant(Grupo))); });
    paso([&] { rs->Fields(QStringLiteral("Clave")).SetValue(vb::Trim(Clave).toUpper()); });
    paso([&] {
        const QVariant v = f.ValorCampo(Valor);
        // RecortarValor stores the value as trimmed text. Otherwise the variant from ValorCampo
        // goes in unchanged.
        rs->Fields(QStringLiteral("Valor")).SetValue(RecortarValor ? QVariant(vb::Trim(vb::ValorTexto(v))) : v);
    });
    paso([&] { rs->Fields(QStringLiteral("PoliticaNegocio")).SetValue(PoliticaNegocio); });
    paso([&] {
        if (!ValorAux.isEmpty()) rs->Fields(QStringLiteral("ValorAux")).SetValue(vb::Trim(ValorAux));
    });
    // Update saves the new or edited row. Closing below runs whether or not it succeeded.
    paso([&] { rs->Update(); });
    paso([&] { base->CierraRecordset(rs); });
}

}  // namespace

QString Cfg(const QString& Clave, QString& ValorAux) {
    // Only the main connection's open flag is checked.
    if (!gBaseDatos->gOpenFlag) return QString();
    return LeerClave(gBaseDatos, Clave, ValorAux, QStringLiteral("Cfg"));
}

QString Cfg(const QString& Clave) {
    QString aux;
    return Cfg(Clave, aux);
}

QString CfgQV(const QString& Clave, QString& ValorAux) {
    // No open check here; the statistics database is queried as it stands.
    return LeerClave(gBaseEstadisticas, Clave, ValorAux, QStringLiteral("CfgQV"));
}

QString CfgQV(const QString& Clave) {
    QString aux;
    return CfgQV(Clave, aux);
}

void GrabaDfg(const QString& Clave, const QVariant& Valor, const QString& ValorAux, bool PoliticaNegocio,
              const QString& Grupo, bool RecortarValor) {
    GrabarClave(gBaseDatos, Clave, Valor, ValorAux, PoliticaNegocio, Grupo, RecortarValor);
}

void GrabaCfgQV(const QString& Clave, const QVariant& Valor, const QString& ValorAux, bool PoliticaNegocio,
                const QString& Grupo, bool RecortarValor) {
    GrabarClave(gBaseEstadisticas, Clave, Valor, ValorAux, PoliticaNegocio, Grupo, RecortarValor);
}

// ---- Settings loaded at start -------------------------------------------------

namespace {

// The sales-module programs of the suite that keep their own count of decimals.
const QStringList& ProgramasVentas() {
    // CargarConfiguracion matches the program name against this list without regard to letter
    // case.
    static const QStringList lista = {
        QStringLiteral("VENTAS"),      QStringLiteral("VENTASPOS"),    QStringLiteral("FACTURACION"),
        QStringLiteral("MOSTRADOR"),   QStringLiteral("PUNTOVENTA"),   QStringLiteral("PEDIDOS"),
        QStringLiteral("PRESUPUESTOS"), QStringLiteral("REMITOS"),     QStringLiteral("TICKETS"),
    };
    return lista;
}

// Reads through Cfg, so a missing key gives " " and a closed main connection gives "".
QString Leer(const char* clave) { return Cfg(QString::fromLatin1(clave)); }

// The conversions of the settings.
bool Si(const QString& v) { return v.compare(QLatin1String("SI"), Qt::CaseInsensitive) == 0; }
// Trims first, so " SI " counts as yes, while Si alone needs exactly "SI" in any case.
bool SiRecortado(const QString& v) { return Si(vb::Trim(v)); }
// Anything other than NO counts as true, including the blank of a missing key.
bool NoEsNo(const QString& v) { return vb::Trim(v).compare(QLatin1String("NO"), Qt::CaseInsensitive) != 0; }
// A blank or missing key gives false. Otherwise any value other than exactly NO in any case,
// compared untrimmed, gives true. The key is read twice.
bool SalvoVacioONo(const char* clave) {
    if (vb::Trim(Leer(clave)).isEmpty()) return false;
    return Leer(clave).compare(QLatin1String("NO"), Qt::CaseInsensitive) != 0;
}
// Val reads the number at the start of the text, then CInt makes it whole. For example a blank
// gives 0.
int16_t Entero(const QString& v) { return static_cast<int16_t>(vb::CInt(vb::Val(v))); }
double Moneda(const QString& v) { return gLibFunciones().TextoAMoneda(vb::Trim(v)); }
// The text is parsed as a currency amount and then made a long integer.
int32_t Color(const QString& v) { return static_cast<int32_t>(vb::CLng(gLibFunciones().TextoAMoneda(v))); }

// The row limit goes into "Select top " + value: only a whole number is taken.
QString LimiteFilas(const QString& v) {
    // Digits only. "500" passes, while "-5", "5.0" or anything else gives 1000.
    static const QRegularExpression entero(QStringLiteral("^[0-9]+$"));
    const QString t = vb::Trim(v);
    if (t.isEmpty() || !entero.match(t).hasMatch()) return QStringLiteral("1000");
    return v;
}

QString LiteralTexto(const QString& texto) {
    QString t = texto;
    // Each single quote is doubled so the name stays one SQL string, e.g. O'Neil becomes
    // 'O''Neil'.
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

void PasoSilencioso(const std::function<void()>& f) {
    try {
        f();
    } catch (...) {
    }
}

void LeerUsuario() {
    ado::RecordsetPtr rs;
    try {
        // An open that fails leaves rs empty, and the checks below then read nothing.
        gBaseDatos->AbrirRecordset(QStringLiteral("Select * from ta_usuarios  with(nolock)  where Nombre = ") +
                                       LiteralTexto(gUsuarioLogeado),
                                   rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, ado::adCmdUnspecified,
                                   true);
    } catch (...) {
    }
    PasoSilencioso([&] {
        // With no recordset, a closed one or no row for this user, nothing is read and the default
        // below applies.
        if (rs && rs->State() == ado::adStateOpen && !rs->Eof()) {
            PasoSilencioso([&] {
                gUnidadNegocio = gLibFunciones().ValorCampoTexto(rs->Fields(QStringLiteral("UNegocio")));
            });
            PasoSilencioso([&] {
                // verproforma is read only while the UsaFacturaProforma setting is on. A null
                // raises 94, which is swallowed, so the flag keeps its value.
                if (gUsaFacturaProforma) {
                    const QVariant v = rs->Fields(QStringLiteral("verproforma")).Value();
                    if (v.isNull()) throw ErrorVB(94, QStringLiteral("Uso no válido de Null"));
                    gUsaFacturaProforma = vb::CDbl(v) != 0;
                }
            });
        }
    });
    PasoSilencioso([&] {
        // An empty unit becomes three blanks followed by 1.
        if (gUnidadNegocio.isEmpty()) gUnidadNegocio = QStringLiteral("   1");
    });
    PasoSilencioso([&] {
        if (rs) gBaseDatos->CierraRecordset(rs);
    });
}

}  // namespace

void CargarConfiguracion(const QString& CarpetaAplicacion) {
    auto paso = PasoSilencioso;
    // The table name is set before the first read below.
    paso([] { gTablaConfiguracion = QStringLiteral("ta_configuracion"); });
    paso([] { gMostrarStockEnConsultas = Si(Leer("MostrarStockenConsultas")); });
    paso([] { gTituloClientes = vb::Trim(Leer("TituloClientes")); });
    paso([] { gTituloProveedores = vb::Trim(Leer("TituloProveedores")); });
    // No separator is added between folder and name; the caller's folder must end in one.
    paso([&] { gArchivoDocTareas = CarpetaAplicacion + QStringLiteral("QVDOCTareas.qvx"); });
    paso([] { gExigeClaveConsultaLikeArticulos = Si(Leer("EXIGECLAVECONSULTALIKEARTICULOS")); });
    paso([] { gUsaConsultaLike = Si(Leer("UsaConsultaLike")); });
    paso([] { gCantidadDecimales = Leer("CantidadDecimales"); });
    paso([] { gConfidencialidad = Si(Leer("SS_CONFIDENCIALIDAD")); });
    // The sales value replaces CantidadDecimales only for the listed programs and only when Val of
    // it is above 0. A blank or "0" keeps the general value.
    paso([] {
        const QString v = Leer("CantidadDecimalesVentas");
        if (ProgramasVentas().contains(DB_Dll::NombrePrograma(), Qt::CaseInsensitive) && vb::Val(v) > 0)
            gCantidadDecimales = v;
    });
    paso([] { gUsaMultiplesMonedas = Si(Leer("UsaMultilesMonedas")); });
    // Set before LeerUsuario, which can turn it off for the user's row.
    paso([] { gUsaFacturaProforma = Si(Leer("UsaFacturaProforma")); });
    paso([] { gUsaCentroCosto = Si(Leer("USACCOSTO")); });
    paso([] { gUsaStockUdKg = Si(Leer("USA_STK_STOCK_UDKG")); });
    // Looks up the user by gUsuarioLogeado as it stands at this point.
    paso([] { LeerUsuario(); });
    paso([] { gUnidadMedidaM3 = vb::Trim(Leer("UNIDADDEMEDIDA_M3")); });
    paso([] { gUnidadMedidaBL = vb::Trim(Leer("UNIDADDEMEDIDA_BL")); });
    paso([] { gUnidadMedidaKG = vb::Trim(Leer("UNIDADDEMEDIDA_KG")); });
    paso([] { gPeriodo = Entero(Leer("PERIODO")); });
    paso([] { gRazonSocialPorUneg = SiRecortado(Leer("RazonSocialPorUneg")); });
    paso([] { gValidaCodigoBarra = SiRecortado(Leer("VALIDACODIGOBARRA")); });
    // Set to true even when earlier steps failed, and before the settings below are read.
    paso([] { gConfiguracionCargada = true; });
    paso([] {
        gColorFondo = Color(Leer("CFondo"));
        // A missing, blank or zero color gives kColorCian.
        if (gColorFondo == 0) gColorFondo = kColorCian;
    });
    paso([] { gColorLetra = Color(Leer("CLetra")); });
    paso([] { gModuloOrdenDeTrabajo = NoEsNo(Leer("ModuloOrdenDeTrabajo")); });
    paso([] { gVentasModificaCPrecio = SalvoVacioONo("V_ModificaCPrecio"); });
    paso([] { gComprasModificaCPrecio = SalvoVacioONo("C_ModificaCPrecio"); });
    paso([] { gMaderera = SalvoVacioONo("MADERERA"); });
    paso([] { gMadTiras = vb::Trim(Leer("MAD_TIRAS")); });
    paso([] { gMadP2 = vb::Trim(Leer("MAD_P2")); });
    paso([] { gMadML = vb::Trim(Leer("MAD_ML")); });
    paso([] { gMadM2 = vb::Trim(Leer("MAD_M2")); });
    paso([] { gMadHojas = vb::Trim(Leer("MAD_HOJAS")); });
    paso([] { gMadMLP2 = vb::Trim(Leer("MAD_ML_P2")); });
    paso([] { gMadM2P2 = vb::Trim(Leer("MAD_M2_P2")); });
    paso([] { gMadMLM2 = vb::Trim(Leer("MAD_ML_M2")); });
    paso([] { gCuentaCtroDist = vb::Trim(Leer("CuentaCtroDist")); });
    paso([] { gMaxDto = Moneda(Leer("MaxDto")); });
    paso([] { gMaxDtoProforma = Moneda(Leer("MaxDtoProforma")); });
    paso([] { gPideClaveStockNeg = SalvoVacioONo("PideClave_StockNeg"); });
    paso([] { gPideClaveMarkUpBase = SalvoVacioONo("PideClave_MarkUpBase"); });
    paso([] { gPideClaveLimiteCredito = SalvoVacioONo("PideClave_LimiteCredito"); });
    paso([] { gBloqueoActivo = Si(Leer("SS_BloqueoActivo")); });
    paso([] { gUtilizarFechaDia = Si(Leer("UTILIZARFECHADIA")); });
    paso([] { gAsignacionAutomaticaLoteIng = Si(Leer("AsignacionAutomaticaDeLoteING")); });
    paso([] { gAsignacionAutomaticaLoteIngOP = Si(Leer("AsignacionAutomaticaDeLoteINGOP")); });
    paso([] { gCondIvaEmpresa = Entero(Leer("CONDIVAEMPRESA")); });
    // Falls back to CONDIVA only when CONDIVAEMPRESA gave 0.
    paso([] {
        if (gCondIvaEmpresa == 0) gCondIvaEmpresa = Entero(Leer("CONDIVA"));
    });
    paso([] {
        // When both keys are blank, Entero gives 0 twice, so the value ends up 1.
        if (gCondIvaEmpresa == 0) gCondIvaEmpresa = 1;
    });
    // The limit is validated before it is used in a statement.
    paso([] { gTopDefault = LimiteFilas(Leer("Top_Default")); });
}
