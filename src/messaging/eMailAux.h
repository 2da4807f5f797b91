#pragma once
// Small routines of the sending window and of the document mailing: a temporary file
// name, the export of a report to a file (PDF), the mail pages' style sheet, a plain
// message text as an HTML page, and a colour number as an HTML colour.
#include <QString>
#include <QVariant>
#include <cstdint>

// A path in this user's private folder of the temporary folder: `Prefijo` +
// `Extension`, or, with no prefix, the current time as hhmmss + `Extension`.
// `Extension` gets its leading "." (in the caller's variable too). Whatever is under
// that path (a file, a link) is deleted first; nothing is reported.
QString ArchivoTemporal(const QString& Prefijo, QString& Extension);

// Exports a report to `ArchivoDestino` in the file type `Formato` (31 PDF). The report
// is a document file saved by a report export (type "RPT"), converted as it stands,
// or the name or path of a report layout, printed through the report class on the
// main connection. A report that exists nowhere gives the notice "No se encontró el
// Reporte: ..." and nothing else.
// ExportarReporte skips any other failure silently (the target may then be missing);
// ExportarArchivo shows it with Abort / Retry / Ignore under the title
// "ExportarArchivo" (retry: export again; ignore or abort: stop).
void ExportarReporte(const QString& ArchivoReporte, const QString& ArchivoDestino, int32_t Formato);
void ExportarArchivo(const QString& ArchivoReporte, const QString& ArchivoDestino, int32_t Formato);

// Writes the mail pages' Style_CtrlDIFF.css into `Carpeta` (CR LF lines, the
// workstation's code page), with one row class per classification of
// ta_clasificaciones that has a colour. Failures (a folder that cannot be written,
// the query) are raised as plataforma::ErrorVB; an empty table gives the sheet without
// classification lines, and a colour that is not a number gives no line for that
// classification, so the sheet always comes out whole.
void GenerarEstiloCtrlDiff(const QString& Carpeta);

// "<HTML><BODY>" + the text with every CR turned into "<BR>" + "</BODY></HTML>"; the
// replaced text is left in `Texto`.
QString TextoAHtml(QString& Texto);

// A colour number (red in the lowest byte) as "#RRGGBB". Raises plataforma::ErrorVB
// (13, type mismatch) for a text that is not a number.
QString ColorHtml(const QString& Color);
