// Query plans of the layout choice and the print settings on the company of real size:
// the voucher tables are read through their keys; only the small setting tables (layouts,
// print settings, business units, voucher types) may be read whole.
#include "demo/demo.h"
#include "platform/ado/dialecto.h"
#include "support/soporte.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

class PlanesConfiguracionImpresion : public soporte::PruebaConCarpeta {};

// The plan lines of a statement written as the program writes it.
QStringList Plan(const ado::ConnectionPtr& cn, const QString& sentencia) {
    const auto t = ado::dialecto::TraducirSqlite(sentencia);
    EXPECT_EQ(t.tipo, ado::dialecto::Traduccion::Sentencia) << t.error.toStdString();
    auto* db = static_cast<sqlite3*>(cn->ManejadorNativo());
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = ("EXPLAIN QUERY PLAN " + t.sql).toUtf8();
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db) << "\n" << sql.constData();
    QStringList r;
    while (st && sqlite3_step(st) == SQLITE_ROW)
        r << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
    return r;
}

}  // namespace

TEST_F(PlanesConfiguracionImpresion, SoloLasTablasChicasSeLeenEnteras) {
    const QString archivo = Ruta("VOLUMEN.sqlite");
    ASSERT_EQ(demo::CrearBaseVolumen(archivo, 500), QString());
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
        const QStringList plan = Plan(cn, s);
        ASSERT_FALSE(plan.isEmpty());
        for (const QString& linea : plan) {
            if (!linea.startsWith("SCAN ")) continue;
            const QString tabla = linea.mid(5).section(' ', 0, 0);
            EXPECT_TRUE(chicas.contains(tabla, Qt::CaseInsensitive))
                << linea.toStdString() << "\n" << plan.join("\n").toStdString();
        }
    }
}
