/*
 * Builds the record-selection text that picks one accounting entry's lines in MV_ASIENTOS, then
 * prints them through the shared report object. SeleccionAsiento chooses between two selections:
 * the voucher alone, or the voucher plus period, month and entry number. Both print functions
 * follow the same order. They build the selection first, then set the destination and ModoAsiento,
 * hand over the main connection when it is open, and call Imprimir. ParametroCierre is set to 10
 * only after Imprimir returns.
 */
#include "core/ImprimirAsiento.h"

#include "core/Configuracion.h"
#include "core/Globales.h"
#include "database/DB_Dll.h"
#include "platform/error.h"
#include "platform/lib/LibReporte.h"
#include "platform/lib/vb.h"

namespace {

// Periodo = 0 as the numeric comparison of a variant: Null is not 0; a text that
// is not a number cannot be compared (type mismatch).
bool PeriodoEsCero(const QVariant& periodo) {
    // Invalid and Null variants count as not zero, so a Null period takes the selection with the
    // period.
    if (!periodo.isValid() || periodo.isNull()) return false;
    bool ok = false;
    // Text is trimmed before converting, so " 0 " counts as zero; an empty or non-numeric text
    // fails the conversion and raises error 13.
    double n = periodo.typeId() == QMetaType::QString ? periodo.toString().trimmed().toDouble(&ok) : periodo.toDouble(&ok);
    if (!ok) throw plataforma::ErrorVB(13, QStringLiteral("No coinciden los tipos"), QStringLiteral("ImprimirAsiento"));
    return n == 0;
}

QString Q(const QVariant& valor) { return gBaseDatos->SQLValue(valor, QStringLiteral("'")); }

// Every field is trimmed and then quoted; e.g. TC " FC" enters as Q("FC").
QString TerminosComprobante(const QString& TC, const QString& Sucursal, const QString& Numero, const QString& Letra) {
    return QStringLiteral("{MV_ASIENTOS.TC} = ") + Q(vb::Trim(TC)) + QStringLiteral(" AND {MV_ASIENTOS.SUCURSAL} = ") +
           Q(vb::Trim(Sucursal)) + QStringLiteral(" AND {MV_ASIENTOS.NUMERO} = ") + Q(vb::Trim(Numero)) +
           QStringLiteral(" AND {MV_ASIENTOS.LETRA} = ") + Q(vb::Trim(Letra));
}

// The main connection, when it is open, is what the layouts are read with.
void EntregarConexion() {
    // Both checks are needed: an absent or closed main connection is never handed to the report
    // object.
    if (gBaseDatos->gCnn && gBaseDatos->gCnn->State() == ado::adStateOpen) gReporte().setConexion(gBaseDatos->gCnn);
}

}  // namespace

QString SeleccionAsiento(const QString& TC, const QString& Sucursal, const QString& Numero, const QString& Letra,
                         const QString& Mes_Operativo, const QString& NumeroAsiento, const QVariant& Periodo) {
    // Mes_Operativo and NumeroAsiento are used only when the period is not zero; with 0 every
    // entry of the voucher is selected.
    if (PeriodoEsCero(Periodo)) return TerminosComprobante(TC, Sucursal, Numero, Letra);
    return SeleccionAsientoConPeriodo(TC, Sucursal, Numero, Letra, Mes_Operativo, NumeroAsiento, Periodo);
}

QString SeleccionAsientoConPeriodo(const QString& TC, const QString& Sucursal, const QString& Numero,
                                   const QString& Letra, const QString& Mes_Operativo, const QString& AsientoActual,
                                   const QVariant& Periodo) {
    // Periodo is quoted untrimmed; Mes_Operativo goes in as given and the entry number only
    // trimmed, both unquoted. E.g. month "3" and entry " 12" end the text with MES_OPERATIVO} = 3
    // AND {MV_ASIENTOS.NUMERO ASIENTO} = 12.
    return QStringLiteral("{MV_ASIENTOS.PERIODO} = ") + Q(Periodo) + QStringLiteral(" AND ") +
           TerminosComprobante(TC, Sucursal, Numero, Letra) + QStringLiteral(" AND {MV_ASIENTOS.MES_OPERATIVO} = ") +
           Mes_Operativo + QStringLiteral(" AND {MV_ASIENTOS.NUMERO ASIENTO} = ") + vb::Trim(AsientoActual);
}

void ImprimirAsiento(const QString& TC, const QString& Sucursal, const QString& Numero, const QString& Letra,
                     const QString& Mes_Operativo, const QString& NumeroAsiento, const QVariant& Periodo,
                     bool ConCentroCosto, bool EnPantalla, bool Formato80mm) {
    // The selection is built before the report object is touched, so an error 13 leaves its
    // destination and mode unchanged.
    const QString seleccion = SeleccionAsiento(TC, Sucursal, Numero, Letra, Mes_Operativo, NumeroAsiento, Periodo);
    LibReporte& r = gReporte();
    r.Destino = EnPantalla ? r.DestinoPantalla() : r.DestinoImpresora();
    r.ModoAsiento = true;
    QString disenio = QStringLiteral("Asientos");
    QString subinforme;
    // Cost centres win over the 80 mm flag: with both true the layout is AsientoCCosto, and only
    // that layout gets a sub-report.
    if (ConCentroCosto) {
        disenio = QStringLiteral("AsientoCCosto");
        subinforme = QStringLiteral("AsientoSueldosCC");
    } else if (Formato80mm) {
        disenio = QStringLiteral("Asientos_80mm");
    }
    const QString empresa = Cfg(QStringLiteral("NOMBRE"));
    EntregarConexion();
    r.Imprimir(disenio, QStringList{QString()}, seleccion, gCadenaODBC, QStringLiteral("EMPRESA = '") + empresa + "'",
               QStringLiteral("ENQUEMONEDA = '1'"), std::nullopt, std::nullopt, std::nullopt, subinforme, QString(),
               QString());
    // Reached only when Imprimir returns; an error thrown there skips it.
    r.ParametroCierre = 10;
}

void ImprimirAsientos(const QString& TC, const QString& Sucursal, const QString& Numero, const QString& Letra,
                      const QString& Mes_Operativo, const QString& AsientoActual, const QVariant& Periodo) {
    const QString seleccion =
        SeleccionAsientoConPeriodo(TC, Sucursal, Numero, Letra, Mes_Operativo, AsientoActual, Periodo);
    LibReporte& r = gReporte();
    // Always the screen and the plain layout. Unlike ImprimirAsiento, the selection always carries
    // the period, even when it is 0.
    r.Destino = r.DestinoPantalla();
    r.ModoAsiento = true;
    const QString empresa = Cfg(QStringLiteral("NOMBRE"));
    EntregarConexion();
    r.Imprimir(QStringLiteral("Asientos"), QStringList{QString()}, seleccion, gCadenaODBC,
               QStringLiteral("EMPRESA = '") + empresa + "'", QStringLiteral("ENQUEMONEDA = '1'"), std::nullopt,
               std::nullopt, std::nullopt, QString(), QString(), QString());
    r.ParametroCierre = 10;
}
