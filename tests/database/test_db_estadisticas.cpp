// The work tables' statistics (AUX_...): the database layer fixes them when it opens an
// embedded database, so their lookups by station search the station index whatever the
// table held when the engine last gathered statistics.
#include "prueba_db.h"

#include "database/EstadisticasEstaciones.h"
#include "platform/ado/dialecto.h"

#include <QFile>
#include <sqlite3.h>

namespace {

class EstadisticasEstaciones : public PruebaDB {
protected:
    // Runs `sql` on the file with a connection of its own.
    static void Directo(const QString& archivo, const char* sql) {
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(archivo).constData(), &db);
        ado::dialecto::RegistrarExtensiones(db);  // the tables' text collation
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }
    static std::string Stat(const QString& archivo, const char* indice) {
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(archivo).constData(), &db);
        sqlite3_stmt* st = nullptr;
        std::string r;
        if (sqlite3_prepare_v2(db, "SELECT stat FROM sqlite_stat1 WHERE idx = ?1", -1, &st, nullptr) == SQLITE_OK) {
            sqlite3_bind_text(st, 1, indice, -1, SQLITE_STATIC);
            if (sqlite3_step(st) == SQLITE_ROW)
                r = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
        sqlite3_finalize(st);
        sqlite3_close(db);
        return r;
    }
};

const char* const kFijas = "1000000 1000 100 10";  // a thousand rows a station among a million

}  // namespace

TEST_F(EstadisticasEstaciones, LaEstacionSiempreAcotaLaBusqueda) {
    const QString archivo = ado::ArchivoBaseEmbebida(QStringLiteral("ESTACIONES"));
    {
        auto cn = soporte::AbrirEmbebida(archivo);
        cn->Execute("CREATE TABLE AUX_MV_CPTE (ID int IDENTITY(1,1) NOT NULL PRIMARY KEY, TC varchar(4) NULL, "
                    "Usuario varchar(150) NULL, Tipo varchar(5) NULL, IdComprobante varchar(13) NULL, "
                    "IdComplemento int NULL DEFAULT 0, Columna1 varchar(500) NULL, Columna2 varchar(500) NULL)");
        cn->Execute("CREATE INDEX IX_AUX_MV_CPTE ON AUX_MV_CPTE (Usuario, TC, IdComprobante)");
        cn->Close();
    }
    soporte::VariasEstaciones(archivo);
    EXPECT_EQ(Stat(archivo, "IX_AUX_MV_CPTE"), kFijas);

    // Statistics gathered again while one station's rows are the whole table, as a
    // close of the engine may gather them, and then the other stations' rows.
    Directo(archivo, "DELETE FROM AUX_MV_CPTE WHERE Usuario <> 'PC-SOLA-0|operador'");
    Directo(archivo, "ANALYZE AUX_MV_CPTE");
    ASSERT_NE(Stat(archivo, "IX_AUX_MV_CPTE"), kFijas);
    soporte::AbrirEmbebida(archivo)->Execute(
        "INSERT INTO AUX_MV_CPTE (TC, USUARIO, TIPO, IDCOMPROBANTE, COLUMNA1) SELECT TC, 'PC-OTRA|operador', TIPO, "
        "IDCOMPROBANTE, COLUMNA1 FROM AUX_MV_CPTE");

    // The program opens the database: the statistics are fixed and its statements
    // plan with them at once.
    AbrirPrincipal(QStringLiteral("ESTACIONES"), true);
    EXPECT_EQ(Stat(archivo, "IX_AUX_MV_CPTE"), kFijas);
    const QStringList sentencias = {
        "SELECT * FROM AUX_MV_CPTE WHERE USUARIO = 'PC-1|operador' AND TC = 'FC'",
        "UPDATE AUX_MV_CPTE SET COLUMNA2 = 'z' WHERE USUARIO = 'PC-1|operador' AND TC = 'FC' AND IDCOMPROBANTE = '000900000001A'",
        "DELETE AUX_MV_CPTE WHERE USUARIO = 'PC-1|operador'",
    };
    for (const QString& s : sentencias) {
        const QString plan = soporte::PlanDeConsulta(gBaseDatos->gCnn, s).join('\n');
        EXPECT_TRUE(plan.contains(QStringLiteral("USING INDEX IX_AUX_MV_CPTE (Usuario=?"))) << s.toStdString() << "\n"
                                                                                            << plan.toStdString();
    }
    // Fixed once: the next opening writes nothing.
    EXPECT_FALSE(FijarEstadisticasEstaciones(*gBaseDatos->gCnn));
    EXPECT_TRUE(Mensajes().empty());
}

// Nothing to fix: a database without work tables, and a connection that is closed.
TEST_F(EstadisticasEstaciones, SinTablasDeTrabajoNoEscribeNada) {
    {
        auto cn = soporte::AbrirEmbebida(ado::ArchivoBaseEmbebida(QStringLiteral("SINAUX")));
        cn->Execute("CREATE TABLE MV_CPTE (ID int NOT NULL PRIMARY KEY, TC varchar(4) NULL)");
        cn->Execute("CREATE INDEX IX_MV_CPTE ON MV_CPTE (TC)");
        cn->Close();
    }
    AbrirPrincipal(QStringLiteral("SINAUX"), true);
    EXPECT_FALSE(FijarEstadisticasEstaciones(*gBaseDatos->gCnn));
    auto cerrada = ado::Connection::Crear();
    EXPECT_FALSE(FijarEstadisticasEstaciones(*cerrada));
}
