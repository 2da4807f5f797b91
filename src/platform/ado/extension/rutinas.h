#pragma once
// Put before every source of the loadable extension (the compiler's -include): the
// engine's interface is then the table of routines the host hands the extension
// (sqlite3ext.h turns each sqlite3_* call into a call through sqlite3_api), never a
// library of its own. A host with its own copy of SQLite (a program built with it, an
// interpreter's module) gets its handles used by its own routines. The same sources
// compiled into the program call the library directly.
#include <sqlite3ext.h>
SQLITE_EXTENSION_INIT3
