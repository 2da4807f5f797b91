#pragma once
// Small file services: readability tests, a safe byte copy, the absolute form of a
// path under the program folder, opening a document with the desktop's program,
// the e-mail footer page and a temporary export file driven by commands.
#include <QString>
#include <QVariant>
#include <cstdint>

// True when `Ruta` names a file that opens for reading (a folder does not).
bool PuedeAbrirArchivo(const QString& Ruta);

// The same test on the path without its double quotes.
bool ExisteArchivo(const QString& Ruta);

// Copies `Origen` byte for byte to `Destino`, of any size. The copy is written to a
// temporary file beside the destination and put in its place only when complete, so
// a failed copy leaves an existing destination as it was. False when the source does
// not exist or any step fails; never throws.
bool CopiarArchivo(const QString& Origen, const QString& Destino);

// The path made absolute under the program folder. Shorter than 3 characters: "".
// Absolute are paths starting with "\\" or "/" and paths with a drive (":" second).
// A path with a "." from its second character on names a file (an absolute one is
// returned unchanged, a relative one gets the program folder in front); any other
// names a folder and comes back ending in the separator.
QString RutaAbsoluta(const QString& Ruta);

// Opens the file with the program the desktop associates with it (shown when
// `MostrarVentana` is true). A path with a blank and no quote is quoted first.
void AbrirConPrograma(const QString& Ruta, const QVariant& MostrarVentana);

// Writes the e-mail footer page PiePag.htm anew in this user's private folder of the
// temporary folder (the company name of the NOMBRE setting, HTML-escaped) and sets
// `Ruta` to its full path.
// Failures go to the core's error box; a call left there keeps `Ruta`.
void CrearPiePagina(QString& Ruta);

// One command on the program's temporary export file: 1 create (`Extension` gets a
// leading "." when it has none; the path is `Ruta`, else hhmmss + extension in this
// user's private folder of the temporary folder, written anew; a link is never
// followed; a non-blank `Linea` is written), 2 write `Linea`, 3 close and open with the desktop's
// program, 4 close and delete. `Ruta` returns the path.
void ArchivoExportacionTemporal(int16_t Accion, const QString& Linea, QString& Extension, QString& Ruta);
