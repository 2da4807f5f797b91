#pragma once
// The access log of the suite's programs, table Control_Acceso: the entry row of
// every start-up run and the exit time of the latest one.
#include <QString>

// Stamps the exit time ("dd/mm/yy hh:mm") on the row of gIdControlAcceso while it
// has none. A failure is shown in a message box.
void RegistrarEgreso();
