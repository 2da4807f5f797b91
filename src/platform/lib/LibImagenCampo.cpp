/*
 * Copies a file's bytes unchanged into an ado::Field. A blank path, or a file that cannot be
 * opened for reading, sets the field to an empty Variant and returns false; GuardarImagenQR does
 * exactly the same.
 */
#include "platform/lib/LibImagenCampo.h"

#include <QDir>
#include <QFile>

bool LibImagenCampo::GuardarImagen(ado::Field& campo, const QString& archivo) {
    const QString ruta = QDir::fromNativeSeparators(archivo.trimmed());
    QFile f(ruta);
    if (ruta.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        campo.SetValue(ado::Variant());
        return false;
    }
    const QByteArray bytes = f.readAll();
    campo.SetValue(ado::Variant(bytes));
    return true;
}

bool LibImagenCampo::GuardarImagenQR(ado::Field& campo, const QString& archivo) {
    return GuardarImagen(campo, archivo);
}
