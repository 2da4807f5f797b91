// Query plans of the receipt builder's statements on the company of real size: every
// statement finds its rows through an index, none reads a large table whole.
#include "demo/demo.h"
#include "support/soporte.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

class PlanesRecibo : public soporte::PruebaConCarpeta {};

using soporte::PlanDeConsulta;

}  // namespace

TEST_F(PlanesRecibo, NingunaTablaGrandeSeLeeEntera) {
    const QString archivo = Ruta("VOLUMEN.sqlite");
    ASSERT_EQ(demo::CrearBaseVolumen(archivo, 500), QString());
    soporte::VariasEstaciones(archivo);
    auto cn = soporte::AbrirEmbebida(archivo);
    const QString estacion = "'PC-PRUEBA|OPERADOR'";
    const QStringList sentencias{
        "DELETE AUX_MV_CPTE WHERE USUARIO = " + estacion,
        "SELECT CUENTA,TCO_ORIGEN, IDCOMPROBANTE_ORIGEN, SUM(IMPORTE) AS IMPORTE, TC_PRINT, IDCOMPROBANTE_PRINT, "
        "SUCURSAL_ORIGEN, NUMERO_ORIGEN, LETRA_ORIGEN From MV_APLICACION  WHERE TC_PRINT = 'CB  ' AND "
        "IDCOMPROBANTE_PRINT = '000700000101X' GROUP BY CUENTA, TCO_ORIGEN, IDCOMPROBANTE_ORIGEN, TC_PRINT, "
        "IDCOMPROBANTE_PRINT, SUCURSAL_ORIGEN, NUMERO_ORIGEN, LETRA_ORIGEN ORDER BY TCO_ORIGEN, IDCOMPROBANTE_ORIGEN",
        "SELECT * FROM MV_ASIENTOS WHERE TC = 'CB  ' AND SUCURSAL = '0007' AND NUMERO = '00000101' AND LETRA = 'X'",
        "SELECT FECHA,IMPORTE FROM C_MV_CPTE WHERE TC = 'FCC ' AND IDCOMPROBANTE = '000700000401A'  AND CUENTA = 'PROV001' ",
        "SELECT FECHA,IMPORTE FROM V_MV_CPTE WHERE TC = 'FC  ' AND IDCOMPROBANTE = '000700000201A' ",
        "SELECT FECHA,IMPORTE FROM MV_ASIENTOS WHERE TC = 'ND  ' AND SUCURSAL + NUMERO + LETRA = '000700000031A' AND "
        "SUCURSAL = '0007' AND NUMERO = '00000031' AND LETRA = 'A' ",
        "SELECT FECHA,CABIMPORTE, FECHASUBDIARIO FROM MV_ASIENTOS WHERE TC = 'FC  ' AND SUCURSAL = '0007' AND "
        "NUMERO = '00000208' AND LETRA = 'A'  AND CUENTA = 'CLI002' ",
        "SELECT SALDO FROM VE_SALDOAPLICACION WHERE TCO_ORIGEN = 'FC  ' AND SUCURSAL_ORIGEN = '0007' AND "
        "NUMERO_ORIGEN = '00000202' AND LETRA_ORIGEN = 'A'  AND CUENTA = 'CLI001' ",
        "select * from ma_cuentas where codigo = '1150101' and MedioDePago = 'RI'",
        "SELECT * FROM MV_APLICACION WHERE TC_PRINT = 'CB  ' AND IDCOMPROBANTE_PRINT = '000700000101X' AND (TC = 'NC' OR "
        "TC = 'CB' OR TC = 'CBCT' OR TC = 'CBFP')  AND (TC + IDCOMPROBANTE <> 'CB000700000101X') ORDER BY IDCOMPROBANTE_PRINT",
        "SELECT COUNT(*) FROM AUX_MV_CPTE WHERE TC = 'CB' AND IDCOMPROBANTE = '000700000101X' AND USUARIO = " + estacion,
        " INSERT INTO AUX_MV_CPTE (TC, USUARIO, Tipo, Seccion, IDCOMPROBANTE, IDCOMPLEMENTO, COLUMNA1, COLUMNA2, COLUMNA3, "
        "COLUMNA4, COLUMNA5, COLUMNA6, COLUMNA7, COLUMNA8, Encabezado, PieDePagina, COLUMNA9, COLUMNA10, COLUMNA11) SELECT "
        "TC, USUARIO, '2', Seccion, IDCOMPROBANTE, IDCOMPLEMENTO, COLUMNA1, COLUMNA2, COLUMNA3, COLUMNA4, COLUMNA5, "
        "COLUMNA6, COLUMNA7, COLUMNA8, Encabezado, PieDePagina, COLUMNA9, COLUMNA10, COLUMNA11 FROM AUX_MV_CPTE WHERE "
        "IDCOMPROBANTE = '000700000101X' AND TC = 'CB' AND USUARIO = " + estacion + " AND TIPO = '1' ORDER BY ID",
        "SELECT * From V_MV_CPTE  WHERE TC = 'CB  ' AND IDCOMPROBANTE = '000700000101X'",
    };
    for (const QString& s : sentencias) {
        SCOPED_TRACE(s.toStdString());
        const QStringList plan = PlanDeConsulta(cn, s);
        ASSERT_FALSE(plan.isEmpty());
        // A SCAN of a table (whole, or along a whole index) is a defect; SEARCH and
        // the scan of the view's own single row are not.
        for (const QString& linea : plan)
            EXPECT_FALSE(linea.startsWith("SCAN ") && linea != "SCAN VE_SALDOAPLICACION" && linea != "SCAN CONSTANT ROW")
                << linea.toStdString() << "\n" << plan.join("\n").toStdString();
    }
}
