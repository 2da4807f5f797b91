#pragma once
// Files the program writes into folders other users can write into too (TEMP, TMP):
// a private folder of this user inside such a folder, and opening a file to append to
// or to replace without following a link planted under its name.
#include <QFile>
#include <QString>

namespace archivos_privados {

// A folder of this user for work files: `carpeta` itself when it is a real folder (no
// link) owned by the user that no one else can write into; otherwise (a shared folder
// such as /tmp) the folder "kaldorine-<user id>" inside it, created with owner-only
// rights without following links. Ends in "/". Raises plataforma::ErrorVB (75) when no
// such folder can be had.
QString CarpetaPrivada(const QString& carpeta);

// Opens `archivo` (its file name set) for writing, appending or emptying it. Only a
// plain file of this user that has no other name (no hard link elsewhere) is opened as
// it is; anything else under the name (a link, a hard link, another user's file, a
// pipe) is never written through: the name is taken out of the folder (what it names
// or points at is left as it was) and the file is created anew, with the rights the
// umask allows. False when that cannot be done (a folder under the name, a name that
// cannot be removed, a file that cannot be opened), with `motivo`, when given, set to
// a Spanish text that names the file. The file is emptied only once it is known to be
// ours.
bool AbrirSinEnlaces(QFile& archivo, bool agregar, QString* motivo = nullptr);

// Opens `archivo` (its file name set) for writing as a new file: whatever is under the
// name (a file, a link) is removed first and the file is created exclusively, so no
// link, hard link or file someone else left there is ever written into. False when
// the name holds a folder or the file cannot be created (`motivo` as above).
bool CrearDeNuevo(QFile& archivo, QString* motivo = nullptr);

}  // namespace archivos_privados
