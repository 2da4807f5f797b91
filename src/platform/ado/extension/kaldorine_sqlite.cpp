// The functions and the collation the layer registers on its connections, as a loadable
// SQLite extension: other programs read a company file's views, defaults and computed
// columns with it, as the program does (formato.h lists what it holds).
//   sqlite3 DEMO.sqlite -cmd '.load build/kaldorine_sqlite'
//   conexion.enable_load_extension(True); conexion.load_extension('build/kaldorine_sqlite')   (Python)
#include "platform/ado/funciones.h"

#include <sqlite3.h>

// The shell, Python's sqlite3 and the program use the system's SQLite library, so the
// functions are registered through it directly.
extern "C" __attribute__((visibility("default"))) int sqlite3_extension_init(sqlite3* db, char** error,
                                                                               const void* /*rutinas*/) {
    QString e;
    if (ado::dialecto::RegistrarExtensiones(db, &e)) return SQLITE_OK;
    if (error) *error = sqlite3_mprintf("%s", e.toUtf8().constData());
    return SQLITE_ERROR;
}
