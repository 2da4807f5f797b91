#pragma once
// The access log of the suite's programs, table Control_Acceso: the entry row of
// every start-up run and the exit time of the latest one.
#include <QString>

// Writes the entry row of Control_Acceso for program `Nombre` (empty: this
// program's executable name) with the workstation, the login, the user's task for
// the program and the entry time, as one transaction script, and keeps the row's ID
// (assigned by the database, read on the same connection) in gIdControlAcceso. Sets
// gUsuarioLogeado to the main connection's login. A failing step is skipped; a
// failed insert is reported by the script runner and leaves gIdControlAcceso as it was.
void RegistrarIngreso(const QString& Nombre);

// Stamps the exit time ("dd/mm/yy hh:mm") on the row of gIdControlAcceso while it
// has none. A failure is shown in a message box.
void RegistrarEgreso();
