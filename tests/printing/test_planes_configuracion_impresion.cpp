// Query plans of the layout choice and the print settings on the company of real size:
// the voucher tables are read through their keys; only the small setting tables (layouts,
// print settings, business units, voucher types) may be read whole.
#include "demo/demo.h"
#include "support/soporte.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

class PlanesConfiguracionImpresion : public soporte::PruebaConCarpeta {};

using soporte::PlanDeConsulta;

}  // namespace

TEST_F(PlanesConfiguracionImpresion, SoloLasTablasChicasSeLeenEnteras) {
    const QString archivo = Ruta("VOLUMEN.sqlite");
    ASSERT_EQ(demo::CrearBaseVolumen(archivo, 500), QString());
    soporte::VariasEstaciones(archivo);
    auto cn = soporte::AbrirEmbebida(archivo);
    const QStringList sentencias{
        "select * from V_MV_CPTE_ELECTRONICOS WHERE TC='FC' AND IDCOMPROBANTE='000100000001A'",
        "SELECT * FROM TA_REPORTES  with(nolock)  WHERE NOMBRE = 'PC-PRUEBA|operador|FC-A'",
        "SELECT * FROM TA_REPORTES  with(nolock)  WHERE NOMBRE = 'OPG-X' OR NOMBRE = 'PG-X' ",
        "SELECT TOP 1 * FROM V_MV_CPTE with(nolock)  WHERE LTRIM(RTRIM(IDCOMPROBANTE)) ='000100000001R'  AND  "
        "TC='RM' AND IDCOMPROBANTE='000100000001R'",
        "SELECT * FROM V_TA_UNIDADNEGOCIO WHERE CODIGO='   1'",
        "SELECT * FROM V_TA_UNIDADNEGOCIO WHERE LTRIM(PDV)='0001'",
        "SELECT TOP 1 * FROM V_TA_CPTE with(nolock)  WHERE LTRIM(RTRIM(Codigo)) ='FC' ",
        "SELECT * FROM TA_CONFIG_IMP_CPTE  with(nolock)  WHERE TC = 'FC' AND LETRA = 'A' AND USUARIO = "
        "'PC-PRUEBA|operador'",
        "SELECT * FROM TA_CONFIG_IMP_CPTE  with(nolock)  WHERE TC = 'FC' AND LETRA = 'A' AND USUARIO IS NULL",
        "SELECT TOP 1  * FROM v_ta_unidadNegocio with(nolock)  WHERE LTRIM(RTRIM(codigo)) ='1'",
    };
    // Tables of settings, a handful of rows each whatever the company's size.
    const QStringList chicas{"TA_REPORTES", "TA_CONFIG_IMP_CPTE", "TA_UNIDADNEGOCIO", "TA_COMPROBANTES"};
    for (const QString& s : sentencias) {
        SCOPED_TRACE(s.toStdString());
        const QStringList plan = PlanDeConsulta(cn, s);
        ASSERT_FALSE(plan.isEmpty());
        for (const QString& linea : plan) {
            if (!linea.startsWith("SCAN ")) continue;
            const QString tabla = linea.mid(5).section(' ', 0, 0);
            EXPECT_TRUE(chicas.contains(tabla, Qt::CaseInsensitive))
                << linea.toStdString() << "\n" << plan.join("\n").toStdString();
        }
    }
}
