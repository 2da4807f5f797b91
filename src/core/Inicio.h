#pragma once
// Start-up of the program: the parameter line, the main and statistics
// connections, the command time-out, the station key, the values derived from the
// connection, the settings and the access-log entry.
#include <QString>
#include <cstdint>

// Prepares the shared state every window relies on. `Parametros`: a parameter line
// to use instead of the program's command line (empty: the command line).
// `ConnString`: a ready connection string, or empty (an Oracle server fills it).
// `lCursor`: the cursor location for the main connection (3, client side).
// `UsarIni`: with no parameter line at all, take the connection from the settings
// file ORVIMEN.INI.
//
// First run: reads the line, connects (the connection dialog opens when server or
// login is missing; when no connection opens the program ends at once through
// DB_Dll::FinPrograma), opens the statistics database and takes the command
// time-out from it. Later runs, with the main connection open, only reload the
// derived values and settings and write one more access-log row.
void InicializarAplicacion(bool UsarIni, const QString& Parametros, QString& ConnString, int32_t lCursor);
// What the program's windows call: the command line, no ready connection string,
// client-side cursors.
void InicializarAplicacion();

// Opens the statistics database QV_ESTADISTICAS on the main connection's server and
// sets gTimeOut from its "TimeOut" setting (360 when it is missing, 0, not a number
// or unreadable; a missing or 0 value is stored as 0 under "BaseDeDatos"). Shows
// nothing and never throws.
void AbrirConexionEstadisticas();

// The server name inside a server text: what follows the first "/", then what
// precedes the first ":" ("srv" stays "srv", "srv:1433" gives "srv",
// "name/10.0.0.1:1433" gives "10.0.0.1").
QString ExtraerNombreServidor(const QString& Servidor);

// The login and password of the statistics database: the environment settings
// KALDORINE_ESTADISTICAS_USUARIO and KALDORINE_ESTADISTICAS_CLAVE, by default the
// suite's fixed statistics login.
QString UsuarioEstadisticas();
QString ClaveEstadisticas();

// The login and password the settings-file route uses when ORVIMEN.INI names none:
// KALDORINE_INI_USUARIO and KALDORINE_INI_CLAVE, by default the suite's.
QString UsuarioIniPorDefecto();
QString ClaveIniPorDefecto();

// The program's command-line arguments after its name, joined by blanks.
QString LineaDeComandos();
