#pragma once
// The fixed date formats, the database server's current date and time, and the
// lookup of a ledger account by either of its two codes.
#include "platform/ado/ado.h"

#include <QDateTime>
#include <QString>
#include <optional>

// Format masks (for vb::Format): "dd/mm/yy hh:mm", "dd/mm/yy", "hh:mm".
QString FormatoFechaHora();
QString FormatoFecha();
QString FormatoHora();

// A date typed in a date filter or date box, written as the program writes dates
// ("dd/MM/yyyy"): day, month and year separated by "/", "-" or "." (a two-digit year
// is 1930-2029), or year-month-day. A blank text gives the empty text. Nothing when
// the text is not a date, or not one the database can hold (years 1753 to 9999).
std::optional<QString> FechaIngresada(const QString& texto);

// The operator's message for a date box whose text is not a date.
QString MensajeFechaInvalida(const QString& texto);

// The server's current date and time, to the second. When the server gives no row,
// the setting FECHAOPERHASTA stands in (only with UTILIZARFECHADIA on), else the
// workstation's time; when the database cannot be asked at all, the workstation's
// time too. Never throws and shows nothing of its own.
QDateTime FechaServidor();

// Looks an account of MA_CUENTAS up by `Codigo`, first by Codigo (or by
// CodigoOpcional when `PorCodigoOpcional` is True), then by the other column.
// True when found; `Codigo` becomes the account's Codigo after a match of the first
// search or of the fallback through CodigoOpcional, and `PorCodigoOpcional` becomes
// True when that fallback matched. `Rs` receives the recordset of the last search,
// open and on the row found (or at its end). `SoloLectura` opens it forward-only and
// read-only, else dynamic with optimistic locking. Errors reach the caller.
bool BuscarCuenta(QString& Codigo, ado::RecordsetPtr& Rs, bool SoloLectura, bool& PorCodigoOpcional);
