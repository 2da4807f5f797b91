// The list lookup window at 100,000 rows: the time to load it (statement, columns,
// rows into the list, sort) and the time of one incremental-search step (a key
// typed in a search box selects the first row that begins with the text).
#include "database/DB_Dll.h"
#include "lookup/Lib_FrmCons3.h"
#include "platform/dialogos.h"
#include "platform/entorno.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <sqlite3.h>

namespace {

constexpr int kFilas = 100000;

// The data folder with the database LOOKBENCH of 100,000 articles, and the main
// connection opened on it.
void Preparar() {
    static bool hecho = false;
    if (hecho) return;
    hecho = true;
    static QTemporaryDir dir;
    qputenv("KALDORINE_DATA", QFile::encodeName(dir.path()));
    plataforma::Entorno::FijarCarpetaPrograma(dir.path() + "/");
    plataforma::ServicioDialogos::Instalar(std::make_shared<plataforma::DialogosGuionados>());
    const QString archivo = dir.path() + "/LOOKBENCH.sqlite";
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(archivo).constData(), &db);
    sqlite3_exec(db,
                 "CREATE TABLE TA_ARTICULOS (CODIGO VARCHAR(10), DESCRIPCION VARCHAR(60), IMPORTE MONEY);"
                 "BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO TA_ARTICULOS VALUES (?, ?, ?)", -1, &st, nullptr);
    for (int i = 0; i < kFilas; ++i) {
        // Descriptions spread over the alphabet, in no particular order.
        const int k = (i * 7919) % kFilas;
        const QByteArray cod = QString("%1").arg(i, 6, 10, QChar('0')).toUtf8();
        const QByteArray des = QString("%1%2 ARTICULO %3")
                                   .arg(QChar('A' + k % 26))
                                   .arg(QChar('A' + (k / 26) % 26))
                                   .arg(k)
                                   .toUtf8();
        sqlite3_bind_text(st, 1, cod.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, des.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 3, i * 0.25);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    DB_Dll& b = *gBaseDatos;
    b.gServidor = "(localdb)";
    b.gDBName = "LOOKBENCH";
    b.gUsuario = "sa";
    b.gUserPassWord = "secreta";
    b.OpenServerADODB(false, ado::adUseClient, QString(), false, true);
    b.gEsAdmin = true;
    // The connection is closed before the engine's own globals go at exit.
    std::atexit([] { LiberarInstanciasDB(); });
}

const char* kSentencia = "select DESCRIPCION,CODIGO,IMPORTE from TA_ARTICULOS";

// Loading the window: the statement runs, the columns are built, 100,000 rows go
// into the list, which sorts itself on its first column.
void BM_CargarLista(benchmark::State& state) {
    Preparar();
    for (auto _ : state) {
        Lib_FrmCons3 w;
        w.sql = kSentencia;
        w.OrdenarPorLwv = state.range(0) != 0;
        w.Load();
        if (w.Modelo()->Filas() != kFilas) state.SkipWithError("rows missing");
        benchmark::DoNotOptimize(w.Modelo()->Filas());
    }
    state.SetItemsProcessed(state.iterations() * kFilas);
}
BENCHMARK(BM_CargarLista)->Arg(0)->Arg(1)->MinTime(3)->Unit(benchmark::kMillisecond);

// One key typed in a search box of the shown window: the search over the rows,
// the selection and the scroll to it. The texts alternate between an early row,
// a late one and one that matches nothing (the whole list walked).
void BM_PasoBusqueda(benchmark::State& state) {
    Preparar();
    Lib_FrmCons3 w;
    w.sql = kSentencia;
    w.OrdenarPorLwv = state.range(0) != 0;
    w.Load();
    w.show();
    QComboBox* caja = w.CmbSearch[0];
    const QStringList textos = {"A", "ZZ ARTICULO 9", "ZZZ"};
    int i = 0;
    for (auto _ : state) {
        state.PauseTiming();
        caja->setEditText(textos[i % textos.size()].chopped(1));
        QCoreApplication::processEvents();
        state.ResumeTiming();
        const QChar c = textos[i % textos.size()].back();
        QKeyEvent pulsada(QEvent::KeyPress, c.unicode(), Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(caja, &pulsada);
        QKeyEvent soltada(QEvent::KeyRelease, c.unicode(), Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(caja, &soltada);
        QCoreApplication::processEvents();
        ++i;
    }
    w.hide();
}
BENCHMARK(BM_PasoBusqueda)->Arg(0)->Arg(1)->MinTime(2)->Unit(benchmark::kMillisecond);

}  // namespace
