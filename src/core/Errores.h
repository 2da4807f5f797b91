#pragma once
// The core's error box and its log, the temporary folder, and the error table of
// failed statement scripts.
#include "platform/error.h"

#include <QString>
#include <QVariant>
#include <cstdint>

// The folder for the log and other short-lived files, found anew on each call:
// the folder named by tmp when temp is set (the value of temp itself is not used),
// else the default folder of the workstation. Always ends in the separator.
QString CarpetaTemporal();

// Shows "Ha ocurrido el Siguiente Error (<number>) <description>" with the buttons
// `Botones` (default 18: Abort, Retry, Ignore with the critical icon), appends one
// line to QVERR.LOG in the temporary folder and returns the answer (4 retry, 5 go on,
// anything else leave). An error number 0 shows nothing and returns 0. Never throws.
int16_t ManejoErrores(const plataforma::ErrorVB& ObjErr, const QVariant& Botones = QVariant(),
                      const QVariant& Rutina = QVariant());

// Hands the connection dialog's errors to ManejoErrores (done when the application
// starts).
void ConectarManejoErroresAcceso();

// The QVERR.LOG line of one answered error (without its CR LF).
QString LineaRegistroError(const QString& rutina, const QString& mensaje, int respuesta);

// The error log QVERR.LOG: in this user's private folder of the temporary folder
// (which other users may write into too).
QString ArchivoRegistroErrores();

// Appends the line of an error passed over without a box (`respuesta` stands for
// the answer it was given) to QVERR.LOG; never follows a link under the log's name.
// Never throws: a log that cannot be written is left alone.
void AnotarError(const QString& rutina, const QString& mensaje, int respuesta);

// Writes one row to AUX_ERR for a statement script that failed. `Proceso` empty
// becomes the program's name (and the caller's variable keeps it). Never throws.
void RegistrarErrorSQL(const QString& Sentencia, QString& Proceso, int32_t NumeroError,
                       const QString& Descripcion);
