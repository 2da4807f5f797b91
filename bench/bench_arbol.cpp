// The tree lookup window's automatic tree at 20,000 rows: the statement read, each
// code hung under the longest code already in the tree that begins it, and the
// nodes added to the tree view. Beside it, the same rows read through the SQLite C
// API alone, to give the figure as a ratio against the engine.
#include "database/DB_Dll.h"
#include "lookup/Lib_FrmCons3Tree.h"
#include "platform/dialogos.h"
#include "platform/entorno.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <sqlite3.h>

namespace {

constexpr int kFilas = 20000;
QString gArchivo;

// Codes in three levels of two, two and three digits (20 x 20 x 50 = 20,000 rows,
// with the 20 + 400 codes of the upper levels among them), in code order; and a
// second table of 20,000 codes of one level, all under the root.
void Preparar() {
    static bool hecho = false;
    if (hecho) return;
    hecho = true;
    static QTemporaryDir dir;
    qputenv("KALDORINE_DATA", QFile::encodeName(dir.path()));
    plataforma::Entorno::FijarCarpetaPrograma(dir.path() + "/");
    plataforma::ServicioDialogos::Instalar(std::make_shared<plataforma::DialogosGuionados>());
    gArchivo = dir.path() + "/TREEBENCH.sqlite";
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(gArchivo).constData(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE TA_NIVELES (CODIGO VARCHAR(10), DESCRIPCION VARCHAR(60));"
                 "CREATE TABLE TA_PLANA (CODIGO VARCHAR(10), DESCRIPCION VARCHAR(60));"
                 "BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    auto fila = [&](const char* tabla, const QString& cod) {
        const QByteArray sql = QByteArray("INSERT INTO ") + tabla + " VALUES (?, ?)";
        sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        const QByteArray c = cod.toUtf8();
        const QByteArray d = ("Rubro " + cod).toUtf8();
        sqlite3_bind_text(st, 1, c.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, d.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_step(st);
        sqlite3_finalize(st);
    };
    int n = 0;
    for (int a = 0; a < 20 && n < kFilas; ++a) {
        const QString ca = QString("%1").arg(a, 2, 10, QChar('0'));
        fila("TA_NIVELES", ca), ++n;
        for (int b = 0; b < 20 && n < kFilas; ++b) {
            const QString cb = ca + QString("%1").arg(b, 2, 10, QChar('0'));
            fila("TA_NIVELES", cb), ++n;
            for (int c = 0; c < 50 && n < kFilas; ++c) fila("TA_NIVELES", cb + QString("%1").arg(c, 3, 10, QChar('0'))), ++n;
        }
    }
    for (int i = 0; i < kFilas; ++i) fila("TA_PLANA", QString("P%1").arg(i, 6, 10, QChar('0')));
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    DB_Dll& base = *gBaseDatos;
    base.gServidor = "(localdb)";
    base.gDBName = "TREEBENCH";
    base.gUsuario = "sa";
    base.gUserPassWord = "secreta";
    base.OpenServerADODB(false, ado::adUseClient, QString(), false, true);
    base.gEsAdmin = true;
    std::atexit([] { LiberarInstanciasDB(); });
}

const char* Sentencia(int caso) {
    return caso == 0 ? "SELECT CODIGO, DESCRIPCION FROM TA_NIVELES" : "SELECT CODIGO, DESCRIPCION FROM TA_PLANA";
}

// Arg 0: codes in levels; arg 1: one level of codes under the root.
void BM_ArbolAutomatico(benchmark::State& state) {
    Preparar();
    for (auto _ : state) {
        Lib_FrmCons3Tree w;
        w.sql = QString::fromLatin1(Sentencia(static_cast<int>(state.range(0))));
        w.Load();
        if (w.CantidadNodos() < kFilas) state.SkipWithError("nodes missing");
        benchmark::DoNotOptimize(w.CantidadNodos());
    }
    state.SetItemsProcessed(state.iterations() * kFilas);
}
BENCHMARK(BM_ArbolAutomatico)->Arg(0)->Arg(1)->MinTime(2)->Unit(benchmark::kMillisecond);

// The engine alone: the same statement stepped through and both columns read.
void BM_MotorLeeFilas(benchmark::State& state) {
    Preparar();
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(gArchivo).constData(), &db);
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, Sentencia(static_cast<int>(state.range(0))), -1, &st, nullptr);
        std::size_t total = 0;
        while (sqlite3_step(st) == SQLITE_ROW) {
            total += static_cast<std::size_t>(sqlite3_column_bytes(st, 0));
            total += static_cast<std::size_t>(sqlite3_column_bytes(st, 1));
            benchmark::DoNotOptimize(sqlite3_column_text(st, 0));
            benchmark::DoNotOptimize(sqlite3_column_text(st, 1));
        }
        sqlite3_finalize(st);
        benchmark::DoNotOptimize(total);
    }
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kFilas);
}
BENCHMARK(BM_MotorLeeFilas)->Arg(0)->Arg(1)->MinTime(1)->Unit(benchmark::kMillisecond);

}  // namespace
