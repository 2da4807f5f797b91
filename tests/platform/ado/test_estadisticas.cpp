// The work tables' statistics (AUX_...): their lookups by station search the station
// index whatever the table held when the program's close refreshed the statistics.
#include "platform/ado/ado.h"
#include "support/soporte.h"

#include <QFile>
#include <sqlite3.h>

namespace {

class EstadisticasAuxiliares : public soporte::PruebaConCarpeta {};

// Reads the stat text that sqlite_stat1 holds for the index `indice`, through its own connection
// of the engine's API. It returns an empty string when the statement does not prepare or no row
// names the index, so a missing statistic fails the comparison instead of throwing.
QString Stat(const QString& archivo, const char* indice) {
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(archivo).constData(), &db);
    sqlite3_stmt* st = nullptr;
    QString r;
    if (sqlite3_prepare_v2(db, "SELECT stat FROM sqlite_stat1 WHERE idx = ?1", -1, &st, nullptr) == SQLITE_OK) {
        // SQLITE_STATIC is enough because the caller's index name outlives the step.
        sqlite3_bind_text(st, 1, indice, -1, SQLITE_STATIC);
        if (sqlite3_step(st) == SQLITE_ROW) r = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return r;
}

}  // namespace

// Each statement keyed by the station column must plan a search of IX_AUX_MV_CPTE starting at
// Usuario.
TEST_F(EstadisticasAuxiliares, LaEstacionSiempreAcotaLaBusqueda) {
    const QString archivo = Ruta("estaciones.sqlite");
    {
        auto cn = soporte::AbrirEmbebida(archivo);
        cn->Execute("CREATE TABLE AUX_MV_CPTE (ID int IDENTITY(1,1) NOT NULL PRIMARY KEY, TC varchar(4) NULL, "
                    "Usuario varchar(150) NULL, Tipo varchar(5) NULL, IdComprobante varchar(13) NULL, "
                    "IdComplemento int NULL DEFAULT 0, Columna1 varchar(500) NULL, Columna2 varchar(500) NULL)");
        cn->Execute("CREATE INDEX IX_AUX_MV_CPTE ON AUX_MV_CPTE (Usuario, TC, IdComprobante)");
        cn->Close();
    }
    soporte::VariasEstaciones(archivo);
    // The station column looks selective: a thousand rows a value among a million.
    EXPECT_EQ(Stat(archivo, "IX_AUX_MV_CPTE"), QStringLiteral("1000000 1000 100 10"));
    auto cn = soporte::AbrirEmbebida(archivo);
    const QStringList sentencias = {
        "SELECT * FROM AUX_MV_CPTE WHERE USUARIO = 'PC-1|operador' AND TC = 'FC'",
        "UPDATE AUX_MV_CPTE SET COLUMNA2 = 'z' WHERE USUARIO = 'PC-1|operador' AND TC = 'FC' AND IDCOMPROBANTE = '000900000001A'",
        "DELETE AUX_MV_CPTE WHERE USUARIO = 'PC-1|operador'",
    };
    for (const QString& s : sentencias) {
        // The plan's lines are joined so that one contains check covers every step of the plan.
        const QString plan = soporte::PlanDeConsulta(cn, s).join('\n');
        // Only the opening of the constraint list is matched, so a search on Usuario alone or on
        // Usuario with TC and IdComprobante both pass.
        EXPECT_TRUE(plan.contains(QStringLiteral("USING INDEX IX_AUX_MV_CPTE (Usuario=?"))) << s.toStdString() << "\n"
                                                                                            << plan.toStdString();
    }
    cn->Close();
    // Closing again writes nothing new.
    EXPECT_EQ(Stat(archivo, "IX_AUX_MV_CPTE"), QStringLiteral("1000000 1000 100 10"));
}
