// The functions and the collation the layer registers on its connections, as a loadable
// SQLite extension: other programs read and write a company file's views, defaults,
// checks and computed columns with it, as the program does (formato.h lists what it
// holds).
//   sqlite3 DEMO.sqlite -cmd '.load build/kaldorine_sqlite'
//   conexion.enable_load_extension(True); conexion.load_extension('build/kaldorine_sqlite')   (Python)
// Every source of the layer it holds is compiled for it with extension/rutinas.h first:
// their calls of the engine go through the routines the host hands it here.
#include "platform/ado/funciones.h"

#include <sqlite3ext.h>

SQLITE_EXTENSION_INIT1

extern "C" __attribute__((visibility("default"))) int sqlite3_extension_init(sqlite3* db, char** error,
                                                                               const sqlite3_api_routines* rutinas) {
    SQLITE_EXTENSION_INIT2(rutinas);
    QString e;
    if (ado::dialecto::RegistrarExtensiones(db, &e)) return SQLITE_OK;
    if (error) *error = sqlite3_mprintf("%s", e.toUtf8().constData());
    return SQLITE_ERROR;
}
