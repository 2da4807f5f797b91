#pragma once
// The access log's entry row, as start-up writes it at the end of every run.
#include <QString>

// Writes the entry row of Control_Acceso for program `Nombre` (empty: this
// program's name) and keeps its ID in gIdControlAcceso; sets gUsuarioLogeado to
// the main connection's login. A failing step is skipped; nothing is shown.
void RegistrarIngreso(const QString& Nombre);
