#pragma once
// The settings store: key/value rows of TA_CONFIGURACION in the main database
// (Cfg, GrabaDfg) and in the statistics database (CfgQV, GrabaCfgQV), and the
// settings copied into the program-wide values at start (CargarConfiguracion).
#include <QString>
#include <QVariant>

// The Valor of the row whose Clave is `Clave` (trimmed); `ValorAux` receives its
// ValorAux. A missing key reads as one blank (and an empty ValorAux); a missing or
// empty THEME reads as "1". While the main connection is closed: the empty text, no
// query, `ValorAux` unchanged. Failures go to the core's error box.
QString Cfg(const QString& Clave, QString& ValorAux);
QString Cfg(const QString& Clave);

// The same on the statistics database (queried even when it is not open).
QString CfgQV(const QString& Clave, QString& ValorAux);
QString CfgQV(const QString& Clave);

// Inserts the row for `Clave`, or updates the first row found under it. The key is
// stored trimmed and upper-cased; `Valor` trimmed when `RecortarValor`; an empty
// `ValorAux` leaves the stored one as it was. Reports nothing: a failing step is
// skipped.
void GrabaDfg(const QString& Clave, const QVariant& Valor, const QString& ValorAux = QString(),
              bool PoliticaNegocio = false, const QString& Grupo = QString(), bool RecortarValor = false);
void GrabaCfgQV(const QString& Clave, const QVariant& Valor, const QString& ValorAux = QString(),
                bool PoliticaNegocio = false, const QString& Grupo = QString(), bool RecortarValor = false);

// Copies the settings of the main database and the current user's row of
// ta_usuarios into the program-wide values (Globales.h). `CarpetaAplicacion` is the
// program folder, ending in the separator. A failing step keeps that value's
// previous content; nothing is reported.
void CargarConfiguracion(const QString& CarpetaAplicacion);
