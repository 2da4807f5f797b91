#pragma once
// Stores a picture file into a binary (picture) field of the current row of an
// open, editable recordset; the row is saved by the caller's Update.
#include "platform/ado/ado.h"

#include <QString>

class LibImagenCampo {
public:
    // The file's bytes go into the field unchanged. An empty path, or a file that is
    // missing or unreadable, leaves the field Null and returns false; the field's own
    // errors (no current row, read-only recordset) are raised.
    bool GuardarImagen(ado::Field& campo, const QString& archivo);
    // The same for the QR code image.
    bool GuardarImagenQR(ado::Field& campo, const QString& archivo);
};
