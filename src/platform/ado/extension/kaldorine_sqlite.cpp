// The program's SQLite functions and text collation as a loadable extension, so the
// SQLite command-line shell can run the program's statements on a company file
// (its columns compare through the collation): `.load <this library>`.
#include "platform/ado/funciones.h"

#include <sqlite3.h>

// The shell and the program use the same SQLite library, so the functions are
// registered through it directly.
extern "C" __attribute__((visibility("default"))) int sqlite3_extension_init(sqlite3* db, char** error,
                                                                               const void* /*rutinas*/) {
    QString e;
    if (ado::dialecto::RegistrarExtensiones(db, &e)) return SQLITE_OK;
    if (error) *error = sqlite3_mprintf("%s", e.toUtf8().constData());
    return SQLITE_ERROR;
}
