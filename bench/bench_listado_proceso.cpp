// The pending list page of 25,000 rows on a company of real size (kaldorine-demo
// --volumen: 100,000 orders; $KAL_BENCH_ORDENES changes the size), whole process:
// the program's list page writer run as a process of its own (started on the
// company, page written, ended) beside the SQLite shell "sqlite3 -html" running the
// same statement on the same file, with the program's functions and collation
// loaded as an extension (the company's columns compare through it). Compare the two
// times of one run, or read the paired run's ratio (`cociente`).
#include "core/Globales.h"
#include "demo/demo.h"
#include "invoicing/clsKaldo.h"
#include "platform/ado/dialecto.h"
#include "support/pareado.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sqlite3.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kFilas = 25000;

int Ordenes() {
    const int n = qEnvironmentVariableIntValue("KAL_BENCH_ORDENES");
    return n > 0 ? n : 100000;
}

QTemporaryDir& Carpeta() {
    static QTemporaryDir dir;
    return dir;
}
QString Archivo() { return Carpeta().path() + QStringLiteral("/LISTADO.sqlite"); }

// Runs a program with its arguments, its output into `salida`; its exit status.
int Correr(const std::vector<std::string>& argumentos, const std::string& salida) {
    std::vector<char*> argv;
    for (const std::string& a : argumentos) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    posix_spawn_file_actions_addopen(&acciones, 1, salida.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, argv[0], &acciones, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&acciones);
    if (rc != 0) return -1;
    int estado = 0;
    if (waitpid(pid, &estado, 0) != pid) return -1;
    return WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
}

// Table rows in a written page.
long FilasHtml(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    return f.readAll().count("<TR>");
}

std::vector<std::string> ArgumentosPrograma() {
    return {KAL_LISTADO_PROCESO, Carpeta().path().toStdString(), "LISTADO", std::to_string(kFilas),
            (Carpeta().path() + QStringLiteral("/listado.htm")).toStdString()};
}

// The shell's command: the extension loaded, the statement's parameters set, the
// statement as the program's connection rewrites it.
std::vector<std::string> ArgumentosShell() {
    static std::vector<std::string> a;
    if (!a.empty()) return a;
    gTopDefault = QString::number(kFilas);
    const QString sentencia = clsKaldo::SentenciaListado({});
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(Archivo()).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    ado::dialecto::RegistrarExtensiones(db);
    ado::dialecto::Traductor t;
    t.FijarEsquema(std::make_shared<const ado::dialecto::Esquema>(ado::dialecto::LeerEsquema(db)));
    const ado::dialecto::Traduccion tr = t.Traducir(sentencia);
    sqlite3_close(db);
    a = {"sqlite3", "-html", "-cmd", std::string(".load ") + KAL_EXTENSION_SQLITE};
    for (int i = 0; i < tr.parametros.size(); ++i) {
        QString v = tr.parametros[i];
        v.replace(QLatin1Char('\''), QLatin1String("''"));
        a.push_back("-cmd");
        a.push_back(QStringLiteral(".parameter set ?%1 \"'%2'\"").arg(i + 1).arg(v).toStdString());
    }
    a.push_back(QFile::encodeName(Archivo()).toStdString());
    a.push_back(tr.sql.toStdString());
    std::fprintf(stderr, "statement: %s\n", qPrintable(tr.sql));
    for (const QString& p : tr.parametros) std::fprintf(stderr, "  parameter: %s\n", qPrintable(p));
    return a;
}

// The company, the statistics database, and one run of each side (the program's
// first start on a company gathers its planner statistics; the file is then cached).
void Preparar() {
    static bool hecho = false;
    if (hecho) return;
    hecho = true;
    QString e = demo::CrearBaseVolumen(Archivo(), Ordenes());
    if (e.isEmpty()) e = demo::CrearBaseEstadisticas(Carpeta().path() + QStringLiteral("/QV_ESTADISTICAS.sqlite"));
    if (!e.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(e));
        std::exit(1);
    }
    const std::string nulo = "/dev/null";
    if (Correr(ArgumentosPrograma(), nulo) != 0 || Correr(ArgumentosShell(), nulo) != 0) {
        std::fprintf(stderr, "a side did not run\n");
        std::exit(1);
    }
}

void BM_ListadoProcesoPrograma(benchmark::State& state) {
    Preparar();
    const std::vector<std::string> a = ArgumentosPrograma();
    for (auto _ : state)
        if (Correr(a, "/dev/null") != 0) state.SkipWithError("the program failed");
    state.counters["filas"] = static_cast<double>(FilasHtml(QString::fromStdString(a.back())) - 1);  // less the header's
}
BENCHMARK(BM_ListadoProcesoPrograma)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

void BM_ListadoProcesoSqliteHtml(benchmark::State& state) {
    Preparar();
    const std::vector<std::string> a = ArgumentosShell();
    const std::string salida = (Carpeta().path() + QStringLiteral("/sqlite.htm")).toStdString();
    for (auto _ : state)
        if (Correr(a, salida) != 0) state.SkipWithError("sqlite3 failed");
    state.counters["filas"] = static_cast<double>(FilasHtml(QString::fromStdString(salida)));
}
BENCHMARK(BM_ListadoProcesoSqliteHtml)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3);

// The two side by side: each iteration runs the program and then the shell (elapsed
// times, ms).
void BM_ListadoProcesoPareado(benchmark::State& state) {
    Preparar();
    const std::vector<std::string> programa = ArgumentosPrograma(), shell = ArgumentosShell();
    const std::string salida = (Carpeta().path() + QStringLiteral("/sqlite.htm")).toStdString();
    Pareado pareado;
    for (auto _ : state) {
        const auto t0 = Pareado::Reloj::now();
        if (Correr(programa, "/dev/null") != 0) state.SkipWithError("the program failed");
        const auto t1 = Pareado::Reloj::now();
        if (Correr(shell, salida) != 0) state.SkipWithError("sqlite3 failed");
        const auto t2 = Pareado::Reloj::now();
        pareado.Agregar(t0, t1, t2);
    }
    pareado.Informar(state, "programa_ms", "sqlite_ms");
}
BENCHMARK(BM_ListadoProcesoPareado)->Iterations(15)->Unit(benchmark::kMillisecond);

}  // namespace
