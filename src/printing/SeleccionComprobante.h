#pragma once
// The record selection, the first sort field and the layout name of a voucher print,
// by voucher family. The print driver (ImprimirComprobante) runs the stock step for a
// stock voucher type, then the family step, and asks the layout choice for the name
// the family step names.
//
// Selection texts are in the report engine's formula language: terms {VIEW.FIELD} =
// 'value' joined by " AND " (a term is appended to the text as it stands, with " AND "
// unless the text is blank). Every value put between apostrophes has its apostrophes
// doubled (a workstation user O'Neil stays one value); the complement id goes unquoted.
#include <QChar>
#include <QString>
#include <QStringList>

namespace impresion {

// A text between apostrophes inside a selection or formula text: the apostrophes of
// the value doubled, which the report engine reads back as one.
QString Comillas(const QString& valor);

// Appends `termino` to `seleccion`: " AND " first unless `seleccion` is blank.
void AnexarTermino(QString& seleccion, const QString& termino);

// The report types that are printed on their own layout name.
bool EsReporteRetencion(const QString& tipo);  // RETIGAN, RETIBR, RETIVA, RETSUSS

// The layout the family step asks for (after its selection is made).
struct PedidoDisenio {
    bool pedir = false;       // false: no layout choice, ArchivoReporte stays as it is
    QString nombre;           // the report name handed to the layout choice
    QString estacion;         // the station argument ("" or gClaveEstacion)
    QString idComprobante;    // the voucher id argument ("" unless the sales family)
    bool reglaOT2 = false;    // ArchivoReporte was "OT2": layouts end in "2.rpt" afterwards
    bool mismoParaTodas = false;  // every copy takes the main layout ("AutOt")
    bool destinoComanda = false;  // "PEC": the printer when so configured, else the screen
};

// The stock step: the V_MV_STOCK terms of the voucher (the type as passed; the id
// unless `SinFiltroComprobante`) and an empty first sort field. The driver then takes
// the "STK5" layout.
void SeleccionStock(const QString& TC, const QString& IdComprobante, bool SinFiltroComprobante,
                    QStringList& CamposOrden, QString& FormulaSeleccion);

// The family step. `ArchivoReporte` is the main layout as it stands (the report type,
// or the stock step's layout). `Letra` is the voucher's letter, `ClaveCruda` the key
// of the voucher builder's rows and `ClaveEstacion` that of the receipt builder's rows.
// A type of no family changes nothing and asks for no layout.
PedidoDisenio SeleccionFamilia(const QString& TC, const QString& IdComprobante, const QString& IdComplemento,
                               const QString& ArchivoReporte, bool SinFiltroComprobante, const QString& Letra,
                               const QString& ClaveCruda, const QString& ClaveEstacion, QStringList& CamposOrden,
                               QString& FormulaSeleccion);

// The "OT2" rule on one layout path: its last four characters (the extension) become
// "2.rpt". An entry shorter than that (an empty position) is left as it is.
QString DisenioOT2(const QString& ruta);

}  // namespace impresion
