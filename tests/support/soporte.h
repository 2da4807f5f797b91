#pragma once
// Helpers shared by the tests: a temporary data folder per test, and demo
// databases built from the same scripts as the program's.
#include "platform/ado/ado.h"
#include "platform/entorno.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace soporte {

// The family the tests' windows take when they name none: the fontconfig default
// given by KAL_FAMILIA_PRUEBAS, DejaVu Sans when it is not set.
QString FamiliaDePrueba();

// Called by the test mains before the application object: each run of a test program
// gets a home and configuration folders of its own (HOME, XDG_CONFIG_HOME,
// XDG_DATA_HOME, XDG_CACHE_HOME: what Qt's dialogs and settings save stays there and
// is removed at its end), shared with the runs it starts itself; and a fontconfig
// (FONTCONFIG_FILE) that makes FamiliaDePrueba() the default family, whatever the
// machine's fonts and settings are.
void EntornoPropio();

// Called by the test mains before GoogleTest reads its flags: every death test runs in
// GoogleTest's "threadsafe" style, in a new run of this test program that goes straight
// to that test, never in a fork of a process whose other threads may hold a lock (the
// allocator's, a server's). With KAL_HILO_ASIGNANDO set, a thread that allocates and
// frees without pause runs beside the tests, as a server's thread does at its busiest:
// the sanitizer stage runs the death tests so, many times over.
void PrepararPruebasDeMuerte();

// A test with its own temporary folder, set as the data folder of the embedded
// engine ($KALDORINE_DATA) and as the default folder; the workstation is fixed
// (clock 2024-03-15 10:30:00, computer "PC-PRUEBA", user "operador").
// The run a death test starts for its child uses the folder of the test that started
// it (named to it in KAL_CARPETA_PRUEBA), so that what the child writes there is what
// the test looks at afterwards; it leaves the folder to that test.
class PruebaConCarpeta : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    QString Carpeta() const { return carpeta_ + "/"; }
    QString Ruta(const QString& nombre) const { return Carpeta() + nombre; }

private:
    std::unique_ptr<QTemporaryDir> dir_;  // none in a death test's child
    QString carpeta_;
    QByteArray datosAnterior_;
    QByteArray carpetaAnterior_;
};

// Opens a connection on an embedded database file (created when missing).
ado::ConnectionPtr AbrirEmbebida(const QString& archivo);

// Creates the demo company database `nombre` (and the statistics database) in the
// data folder and returns the main database's file path.
QString CrearDemo(const QString& nombre = QStringLiteral("DEMO"));

// How a second run of this test program ended: whether it ended within the bound, its
// exit code, and what it printed (standard output and errors together).
struct OtraEjecucion {
    bool terminada = false;
    int codigo = -1;
    QString salida;
};
// Runs this test program again, only its tests that `filtro` (a gtest filter) names,
// under the workstation locale `locale` (LC_ALL and LANG; the other LC_ variables and
// LANGUAGE taken out), headless, with `variable` set to `valor` (the second run tells by
// it that it was started so). Waits for its end within `limiteMs`, a bound for a run
// that hangs, not a measure.
OtraEjecucion EjecutarBajoLocale(const QString& filtro, const QString& locale, const char* variable,
                                 const QString& valor, int limiteMs = 240000);
// Runs this test program again `veces` times at once, only its tests that `filtro` names,
// each with `variable` set to `valor`, and waits for the end of each within `limiteMs`
// (a bound for a run that hangs, not a measure): how each ended, in the order started.
std::vector<OtraEjecucion> EjecutarALaVez(const QString& filtro, const char* variable, const QString& valor, int veces = 2,
                                          int limiteMs = 240000);

// Reads a whole file as bytes.
QByteArray LeerArchivo(const QString& ruta);

// Waits, letting the events run, until the file `ruta` exists (another process
// writes it under another name and renames it): it looks again whenever its
// folder changes. False when it is still missing after `limite`, a bound for a
// writer that hangs, not a measure.
bool EsperarArchivo(const QString& ruta, int limiteMs = 60000);

// The query-plan lines (EXPLAIN QUERY PLAN) of a statement written as the program
// writes it, on an embedded connection; a statement the engine cannot prepare fails
// the test.
QStringList PlanDeConsulta(const ado::ConnectionPtr& cn, const QString& sentencia);

// A statement run straight on the database file `base`, as another program runs it
// beside the program's connection (the engine's functions registered).
void EnElArchivo(const QString& base, const char* sql);
// The work tables as a day of use leaves them, before their plans are checked: the
// program's own close ran its statistics when one workstation's print rows were the
// whole of AUX_MV_CPTE, then the rows of several other workstations came, and then
// the program opened the database again.
void VariasEstaciones(const QString& archivo);

}  // namespace soporte
