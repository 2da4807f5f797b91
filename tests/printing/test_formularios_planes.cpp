// Query plans of the statements our voucher layouts run (with the record selection
// the print driver writes for each family, and the sub-reports' own statements) on
// the company of real size: every table is reached through an index.
#include "demo/demo.h"
#include "platform/informes/datos.h"
#include "platform/informes/disenio.h"
#include "platform/informes/seleccion.h"
#include "support/soporte.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

class PlanesFormularios : public soporte::PruebaConCarpeta {};

using soporte::PlanDeConsulta;

// The statement of a layout, or of one of its sub-reports, with the selection.
QString Consulta(const QString& disenio, const QString& seleccion, const QString& vinculo = QString()) {
    const auto d = informes::LeerDisenio(informes::BuscarDisenio(disenio, QString()));
    QStringList partes;
    if (!vinculo.isEmpty()) partes << vinculo;
    const informes::Condicion c = informes::TraducirSeleccion(seleccion, d->origen.tablas());
    if (!c.sql.isEmpty()) partes << "(" + c.sql + ")";
    return informes::ArmarConsulta(d->origen, partes.join(" AND "));
}

}  // namespace

TEST_F(PlanesFormularios, NingunaTablaGrandeSeLeeEntera) {
    const QString archivo = Ruta("VOLUMEN.sqlite");
    ASSERT_EQ(demo::CrearBaseVolumen(archivo, 500), QString());
    soporte::VariasEstaciones(archivo);
    auto cn = soporte::AbrirEmbebida(archivo);
    const QString venta = " {V_MV_CPTE.TC} = 'FC  ' AND {V_MV_CPTE.IDCOMPROBANTE} = '000500000101A' AND "
                          "{V_MV_CPTE.IDCOMPLEMENTO} = 0 AND {Aux_MV_CPte.USUARIO} = 'PC-PRUEBA|operador'";
    const QString compra = "{C_MV_CPTE.CUENTA}= 'PROV001' AND {C_MV_CPTE.IDCOMPROBANTE} = '000100000103A' AND "
                           "{C_MV_CPTE.TC} = 'OC'";
    const QString stock = " {V_MV_STOCK.TC} = 'IR  ' AND {V_MV_STOCK.IDCOMPROBANTE} = '000100000201X' ";
    const QString pago = "{AUX_MV_CPTE.TC} = 'PG  ' AND {AUX_MV_CPTE.USUARIO} = 'PC-PRUEBA|OPERADOR' AND "
                         " {AUX_MV_CPTE.IDCOMPROBANTE} = '000700000301X' AND {AUX_MV_CPTE.IDCOMPLEMENTO} = 0";
    const QString pagoOpg = "{V_MV_CPTE.TC} = 'OPG ' AND  {V_MV_CPTE.IDCOMPROBANTE} = '000700000302X' and "
                            "{AUX_MV_CPTE.USUARIO} = 'PC-PRUEBA|OPERADOR'";
    const QString claveCompra = "C_MV_CPTE.TC = 'OC' AND C_MV_CPTE.IDCOMPROBANTE = '000100000103A' AND "
                                "C_MV_CPTE.IDCOMPLEMENTO = 0 AND C_MV_CPTE.CUENTA = 'PROV001'";
    const QStringList sentencias{
        Consulta("Comprobante", venta),
        Consulta("eFC-A", venta),
        Consulta("eFC-A_SINQR", venta),
        Consulta("eNC-B", QString(venta).replace("'FC  '", "'NC  '")),
        Consulta("COMANDA", "{V_MV_CPTE.IDCOMPROBANTE} = '000500000042X' AND {V_MV_CPTE.TC} = 'PE'"),
        Consulta("COMANDA_COCINA", "{V_MV_CPTE.IDCOMPROBANTE} = '000500000042X' AND {V_MV_CPTE.TC} = 'PE'"),
        Consulta("CpteCompras", compra),
        Consulta("RP_CPTESER", compra, QString(claveCompra).replace("C_MV_CPTE.", "C_MV_CPTETAREAS.")),
        Consulta("RP_CpteObs", compra, QString(claveCompra).replace("C_MV_CPTE.", "C_MV_CPTE_OBSERV.")),
        Consulta("STK5", stock),
        Consulta("IR-OC", stock),
        Consulta("LiqOPG", pago),
        Consulta("LiqOPG", pagoOpg),
        Consulta("OPGSR", pago,
                 "AUX_MV_CPTE.Usuario = 'PC-PRUEBA|OPERADOR' AND AUX_MV_CPTE.TC = 'PG  ' AND "
                 "AUX_MV_CPTE.IdComprobante = '000700000301X' AND AUX_MV_CPTE.Tipo = '1'"),
    };
    for (const QString& s : sentencias) {
        SCOPED_TRACE(s.toStdString());
        const QStringList plan = PlanDeConsulta(cn, s);
        ASSERT_FALSE(plan.isEmpty());
        // A SCAN of a table is a defect; the depots, the currencies and the sellers (a
        // handful of rows each, which the engine reads whole rather than through their
        // key) are not large tables.
        for (const QString& linea : plan)
            EXPECT_FALSE(linea.startsWith("SCAN ") && linea != "SCAN CONSTANT ROW" && !linea.startsWith("SCAN TA_DEPOSITO") &&
                         !linea.startsWith("SCAN TA_MONEDAS") && !linea.startsWith("SCAN TA_VENDEDORES"))
                << linea.toStdString() << "\n" << plan.join("\n").toStdString();
    }
}
