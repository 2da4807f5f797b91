#pragma once
// Protection of stored passwords: AES-256-GCM with a random 96-bit nonce per text,
// under a 256-bit key kept in a key file of the workstation.
//
// The key file is named by the environment variable KALDORINE_ARCHIVO_CLAVE; when
// that is unset or blank it is "kaldorine.clave" in the private per-user folder
// (Entorno::CarpetaPredeterminada). A missing file is created on first use with 32
// random bytes and owner-only rights (0600). Copying the file to another workstation
// lets it read the texts enciphered here.
//
// A protected text is "k1" followed by the URL-safe base64 form, without padding,
// of nonce, ciphertext and tag: letters, digits, "-" and "_" only.
#include <QByteArray>
#include <QString>

namespace cifrado {

constexpr const char* kVariableArchivoClave = "KALDORINE_ARCHIVO_CLAVE";
constexpr const char* kNombreArchivoClave = "kaldorine.clave";

// The key file in use.
QString ArchivoClave();
// Error 5 (plataforma::ErrorVB) when the key file cannot be read or created.
QString Cifrar(const QString& texto);
// Error 5 when the text was not made by Cifrar under this key or was altered.
QString Descifrar(const QString& texto);

}  // namespace cifrado
