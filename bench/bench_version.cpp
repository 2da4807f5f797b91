// What opening a company file of this version costs for its version: the check alone
// (one read of the header, on an open connection), beside opening the file through the
// layer (connection, registered functions, settings, the check) and through the SQLite C
// API (the file opened, its schema read, closed), on the --volumen 100000 company.
// Compare BM_VersionDelArchivo with the two openings.
#include "demo/demo.h"
#include "platform/ado/actualizacion.h"
#include "platform/ado/ado.h"
#include "platform/ado/funciones.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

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

}  // namespace
