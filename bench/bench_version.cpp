// What opening a company file of this version costs for its version: the check alone
// (one read of the header, on an open connection), beside opening the file through the
// layer (connection, registered functions, settings, the check) and through the SQLite C
// API (the file opened, its schema read, closed), on the --volumen 100000 company.
// Compare BM_VersionDelArchivo with the two openings.
//
// And what bringing an old file up to date costs: the --volumen 100000 company of the
// version before this one, every table's definition differing (so each is checked to
// keep its shape and its rows are checked), by the open and by the demo tool, beside
// reading every row of every table through the C API (BM_LeerFilasSqlite). And the open
// of a crafted company file whose first kept view text is 10 MB (padded with a comment,
// or a literal left open): the time the open takes, an upper bound of the time it holds
// the write lock, and how long a second program opening it meanwhile waits.
#include "demo/demo.h"
#include "platform/ado/actualizacion.h"
#include "platform/ado/ado.h"
#include "platform/ado/formato.h"
#include "platform/ado/funciones.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

const QString& Archivo() {
    static QTemporaryDir dir;
    static QString archivo;
    if (archivo.isEmpty()) {
        archivo = dir.path() + QStringLiteral("/VOLUMEN.sqlite");
        const QString e = demo::CrearBaseVolumen(archivo, 100000);
        if (!e.isEmpty()) {
            std::fprintf(stderr, "%s\n", e.toUtf8().constData());
            std::exit(1);
        }
    }
    return archivo;
}

// The layer's connection opened on the file and closed.
void BM_AbrirCapa(benchmark::State& state) {
    const QString cadena = QStringLiteral("PROVIDER=SQLOLEDB;Server=(localdb);Database =") + Archivo() + QStringLiteral(";UId=sa;Pwd=;");
    for (auto _ : state) {
        auto cn = ado::Connection::Crear();
        cn->Open(cadena);
        cn->Close();
    }
}
BENCHMARK(BM_AbrirCapa)->Unit(benchmark::kMicrosecond);

// The file opened through the C API, its schema read (a first statement), closed.
void BM_AbrirSqlite(benchmark::State& state) {
    const QByteArray ruta = QFile::encodeName(Archivo());
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(ruta.constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master", -1, &st, nullptr);
        sqlite3_step(st);
        benchmark::DoNotOptimize(sqlite3_column_int(st, 0));
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
}
BENCHMARK(BM_AbrirSqlite)->Unit(benchmark::kMicrosecond);

// The check the layer makes of an up-to-date file when it opens it.
void BM_VersionDelArchivo(benchmark::State& state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(Archivo()).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    ado::dialecto::RegistrarExtensiones(db);
    for (auto _ : state) {
        const ado::dialecto::Apertura a = ado::dialecto::PrepararVersion(db, Archivo());
        if (a.estado != ado::dialecto::EstadoVersion::Actual) state.SkipWithError("the file is not up to date");
        benchmark::DoNotOptimize(a.version);
    }
    sqlite3_close(db);
}
BENCHMARK(BM_VersionDelArchivo)->Unit(benchmark::kMicrosecond);

// Runs `sql` on the file `archivo` through the C API; exits on a failure (the bench's
// files are its own).
void Ejecutar(const QString& archivo, const QString& sql) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(archivo).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    ado::dialecto::RegistrarExtensiones(db);
    char* error = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", error ? error : "?");
        std::exit(1);
    }
    sqlite3_close(db);
}

// The --volumen 100000 company as the version before this one left it, every table's
// definition differing from what its kept text gives now (a blank at its end).
const QString& ArchivoViejo() {
    static QString archivo;
    if (archivo.isEmpty()) {
        archivo = Archivo() + QStringLiteral(".viejo");
        QFile::remove(archivo);
        QFile::copy(Archivo(), archivo);
        Ejecutar(archivo, QStringLiteral("PRAGMA writable_schema = ON; "
                                         "UPDATE sqlite_master SET sql = sql || ' ' WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
                                         "AND name <> 'kal_fuentes'; PRAGMA writable_schema = OFF; PRAGMA user_version = %1")
                              .arg(ado::dialecto::kVersionCapa - 1));
    }
    return archivo;
}

// A fresh copy of `modelo` at `copia` (its log and shared memory gone).
void Copiar(const QString& modelo, const QString& copia) {
    for (const QString& f : {copia, copia + QStringLiteral("-wal"), copia + QStringLiteral("-shm")}) QFile::remove(f);
    QFile::copy(modelo, copia);
}

// The old company brought up to date when it is opened (`state.range(0)` 0) or by the
// demo tool (1).
void BM_ActualizarCompania(benchmark::State& state) {
    const QString copia = ArchivoViejo() + QStringLiteral(".copia");
    for (auto _ : state) {
        state.PauseTiming();
        Copiar(ArchivoViejo(), copia);
        state.ResumeTiming();
        if (state.range(0) == 0) {
            sqlite3* db = nullptr;
            sqlite3_open_v2(QFile::encodeName(copia).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
            ado::dialecto::RegistrarExtensiones(db);
            const ado::dialecto::Apertura a = ado::dialecto::PrepararVersion(db, copia);
            sqlite3_close(db);
            if (a.estado != ado::dialecto::EstadoVersion::Actualizada) state.SkipWithError(qPrintable(a.mensaje));
        } else if (const QString e = demo::ActualizarBaseDemo(copia); !e.isEmpty()) {
            state.SkipWithError(qPrintable(e));
        }
    }
}
BENCHMARK(BM_ActualizarCompania)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every row of every table of the old company read through the C API.
void BM_LeerFilasSqlite(benchmark::State& state) {
    const QByteArray ruta = QFile::encodeName(ArchivoViejo());
    for (auto _ : state) {
        sqlite3* db = nullptr;
        sqlite3_open_v2(ruta.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* tablas = nullptr;
        sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'", -1, &tablas, nullptr);
        std::int64_t filas = 0;
        while (sqlite3_step(tablas) == SQLITE_ROW) {
            const QByteArray sql = "SELECT * FROM \"" + QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(tablas, 0))) + "\"";
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW) ++filas;
            sqlite3_finalize(st);
        }
        sqlite3_finalize(tablas);
        sqlite3_close(db);
        benchmark::DoNotOptimize(filas);
    }
}
BENCHMARK(BM_LeerFilasSqlite)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The demo company of the version before this one whose first kept view text is 10 MB:
// padded with a comment (`abierto` false), or with a literal left open.
QString ArchivoTrucado(bool abierto) {
    static QTemporaryDir dir;
    const QString archivo = dir.path() + (abierto ? QStringLiteral("/ABIERTO.sqlite") : QStringLiteral("/RELLENO.sqlite"));
    if (!QFile::exists(archivo)) {
        if (const QString e = demo::CrearBaseDemo(archivo); !e.isEmpty()) {
            std::fprintf(stderr, "%s\n", e.toUtf8().constData());
            std::exit(1);
        }
        const QString relleno = QStringLiteral("printf('%.*c', 10000000, 'x')");
        Ejecutar(archivo, QStringLiteral("UPDATE kal_fuentes SET texto = %1 WHERE orden = (SELECT min(orden) FROM kal_fuentes WHERE clase = 'view'); "
                                         "PRAGMA user_version = %2")
                              .arg(abierto ? QStringLiteral("texto || ' WHERE 1 = ''' || ") + relleno
                                           : QStringLiteral("texto || ' /*' || ") + relleno + QStringLiteral(" || '*/'"))
                              .arg(ado::dialecto::kVersionCapa - 1));
    }
    return archivo;
}

// The first open of a crafted file (it ends refused), while a second program opens it
// too: the counter "espera_ms" is how long the second one waited for the write lock.
void BM_AbrirArchivoTrucado(benchmark::State& state) {
    const QString modelo = ArchivoTrucado(state.range(0) == 1);
    const QString copia = modelo + QStringLiteral(".copia");
    double espera = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Copiar(modelo, copia);
        std::atomic<bool> empezada{false};
        std::atomic<qint64> esperado{0};
        std::thread otro([&] {
            while (!empezada) std::this_thread::yield();
            sqlite3* db = nullptr;
            sqlite3_open_v2(QFile::encodeName(copia).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
            sqlite3_busy_timeout(db, 60000);
            QElapsedTimer t;
            t.start();
            if (sqlite3_exec(db, "BEGIN IMMEDIATE; ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK) esperado = -1;
            else esperado = t.elapsed();
            sqlite3_close(db);
        });
        state.ResumeTiming();
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(copia).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        ado::dialecto::RegistrarExtensiones(db);
        empezada = true;
        const ado::dialecto::Apertura a = ado::dialecto::PrepararVersion(db, copia);
        sqlite3_close(db);
        state.PauseTiming();
        otro.join();
        if (a.estado != ado::dialecto::EstadoVersion::Fallida) state.SkipWithError("the crafted file was not refused");
        if (esperado < 0) state.SkipWithError("the second program got no answer");
        espera = std::max(espera, static_cast<double>(esperado));
        state.ResumeTiming();
    }
    state.counters["espera_ms"] = espera;
}
BENCHMARK(BM_AbrirArchivoTrucado)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

