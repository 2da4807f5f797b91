#pragma once
// The demo database: the suite's tables and views that the program uses, with a
// small sample company, built from the SQL scripts of this folder.
#include <QString>
#include <QStringList>

namespace demo {

// Names of the scripts, in the order they run: the schema first, then the rows.
QStringList Scripts();
// Text of one script (from the program's resources).
QString Script(const QString& nombre);

// Creates the company database in `archivo` from the scripts (a file already there is
// replaced). Returns "" on success, else the error with the statement that failed.
QString CrearBaseDemo(const QString& archivo);
// Creates the statistics database QV_ESTADISTICAS in `archivo`.
QString CrearBaseEstadisticas(const QString& archivo);
// Creates, in `archivo`, a company of real size on the schema and base data:
// `ordenes` purchase orders over the year, each with its stock receipt and its
// supplier invoice; the older three quarters (ordenes * 3 / 4, rounded down) are
// applied to their invoices, the rest are pending with their invoices still open.
QString CrearBaseVolumen(const QString& archivo, int ordenes);
// Brings a company database made by an earlier build (CrearBaseDemo or
// CrearBaseVolumen) up to date: its views and its tables' defaults, checks and computed
// columns written again from the scripts' SQL Server text, which the file keeps from
// then on; its rows are kept. One transaction, a copy of the file beside it until it has
// committed; on failure the file is left as it was. "" on success (also when it was up to
// date), else why not.
QString ActualizarBaseDemo(const QString& archivo);
// The same for the statistics database.
QString ActualizarBaseEstadisticas(const QString& archivo);
// Writes the demo's pictures into the program folder `carpetaPrograma`: the tax
// agency's picture of printed vouchers "AFIP.PNG" and the company logo
// "imagenes/logo.jpg" (the folder the demo's RutaImagenes setting names). False
// when a file cannot be written.
bool EscribirImagenes(const QString& carpetaPrograma);

}  // namespace demo
