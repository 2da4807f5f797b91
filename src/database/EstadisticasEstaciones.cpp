#include "database/EstadisticasEstaciones.h"

#include <QByteArray>
#include <algorithm>
#include <sqlite3.h>
#include <utility>
#include <vector>

namespace {

// The statistics of every index of the work tables, as they are and as they should be
// ("table|index|stat" each, in the order of table and index).
struct Estadisticas {
    std::vector<std::pair<QByteArray, QByteArray>> indices;  // table, index
    std::vector<QByteArray> deseadas;                        // the stat text of each
};

bool Leer(sqlite3* db, Estadisticas& e, std::vector<QByteArray>& actuales) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT m.tbl_name, m.name, (SELECT COUNT(*) FROM pragma_index_info(m.name)) FROM sqlite_master m "
                           "WHERE m.type = 'index' AND m.tbl_name LIKE 'AUX\\_%' ESCAPE '\\' ORDER BY 1, 2",
                           -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return false;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        e.indices.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                               reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        // A million rows; a thousand per value of the first column, ten times fewer per
        // value of each further one (at least one).
        QByteArray stat("1000000");
        long porValor = 1000;
        for (int k = sqlite3_column_int(st, 2); k > 0; --k) {
            stat += ' ' + QByteArray::number(static_cast<qlonglong>(porValor));
            porValor = std::max(1L, porValor / 10);
        }
        e.deseadas.push_back(stat);
    }
    sqlite3_finalize(st);
    if (e.indices.empty()) return false;
    if (sqlite3_prepare_v2(db, "SELECT tbl, idx, stat FROM sqlite_stat1 WHERE tbl LIKE 'AUX\\_%' ESCAPE '\\' ORDER BY 1, 2",
                           -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return false;  // no statistics gathered yet
    }
    while (sqlite3_step(st) == SQLITE_ROW)
        actuales.push_back(QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + '|' +
                           reinterpret_cast<const char*>(sqlite3_column_text(st, 1)) + '|' +
                           reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
    sqlite3_finalize(st);
    return true;
}

// Writes the statistics in one transaction; false (and nothing written) on a failure.
bool Escribir(sqlite3* db, const Estadisticas& e) {
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    bool bien = sqlite3_exec(db, "DELETE FROM sqlite_stat1 WHERE tbl LIKE 'AUX\\_%' ESCAPE '\\'", nullptr, nullptr, nullptr) ==
                SQLITE_OK;
    sqlite3_stmt* st = nullptr;
    if (bien && sqlite3_prepare_v2(db, "INSERT INTO sqlite_stat1 (tbl, idx, stat) VALUES (?1, ?2, ?3)", -1, &st, nullptr) ==
                    SQLITE_OK) {
        for (size_t i = 0; i < e.indices.size() && bien; ++i) {
            sqlite3_bind_text(st, 1, e.indices[i].first.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, e.indices[i].second.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 3, e.deseadas[i].constData(), -1, SQLITE_TRANSIENT);
            bien = sqlite3_step(st) == SQLITE_DONE;
            sqlite3_reset(st);
        }
    } else {
        bien = false;
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, bien ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
    return bien;
}

// The handle's wait for a lock, in milliseconds.
int Espera(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    int ms = 0;
    if (sqlite3_prepare_v2(db, "PRAGMA busy_timeout", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        ms = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return ms;
}

}  // namespace

bool FijarEstadisticasEstaciones(ado::Connection& cn) {
    if (cn.State() != ado::adStateOpen || cn.NombreMotor() != QLatin1String("sqlite")) return false;
    auto* db = static_cast<sqlite3*>(cn.ManejadorNativo());
    if (!db || sqlite3_db_readonly(db, "main") || !sqlite3_get_autocommit(db)) return false;
    Estadisticas e;
    std::vector<QByteArray> actuales;
    if (!Leer(db, e, actuales)) return false;
    std::vector<QByteArray> deseadas;
    for (size_t i = 0; i < e.indices.size(); ++i)
        deseadas.push_back(e.indices[i].first + '|' + e.indices[i].second + '|' + e.deseadas[i]);
    if (actuales == deseadas) return false;
    // Another workstation writing is not waited for.
    const int espera = Espera(db);
    sqlite3_busy_timeout(db, 0);
    const bool escritas = Escribir(db, e);
    // The connection plans with them from its next statement.
    if (escritas) sqlite3_exec(db, "ANALYZE sqlite_schema", nullptr, nullptr, nullptr);
    sqlite3_busy_timeout(db, espera);
    return escritas;
}
