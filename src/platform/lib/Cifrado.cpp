/*
 * Encrypts and decrypts short texts with AES-256-GCM under a 32-byte key kept in a file on this
 * workstation, filled with random bytes the first time it is needed. Cifrar and Descifrar each
 * read the key through Clave. The output is "k1" followed by unpadded base64url of nonce,
 * ciphertext and tag, with a fixed context string bound in as associated data. Every failure
 * raises ErrorVB 5.
 */
#include "platform/lib/Cifrado.h"

#include "platform/entorno.h"
#include "platform/error.h"

#include <QFile>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace cifrado {
namespace {

constexpr int kLargoClave = 32;
// 12 bytes is the nonce length GCM takes directly; the tag is the full 16 bytes.
constexpr int kLargoNonce = 12;
constexpr int kLargoEtiqueta = 16;
constexpr char kPrefijo[] = "k1";
// Bound to every text so a blob of another use of the same key does not open here.
constexpr char kContexto[] = "KALDORINE/password/k1";

[[noreturn]] void Fallar(const QString& detalle) {
    throw plataforma::ErrorVB(5, QStringLiteral("Argumento o llamada a procedimiento no válida (") + detalle + ")",
                              QStringLiteral("LibFunciones"));
}

// Reads the key file, creating it first when it is missing.
QByteArray Clave() {
    const QString ruta = ArchivoClave();
    const QByteArray nativa = QFile::encodeName(ruta);
    // A second try covers another process creating the file between the failed open and the
    // exclusive create below.
    for (int intento = 0; intento < 2; ++intento) {
        const int fd = ::open(nativa.constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            // One byte longer than the key, so a longer file is noticed: a file of any length but
            // 32 bytes is refused.
            char buf[kLargoClave + 1];
            ssize_t total = 0, n = 0;
            while (total < static_cast<ssize_t>(sizeof buf) &&
                   (n = ::read(fd, buf + total, sizeof buf - static_cast<size_t>(total))) > 0)
                total += n;
            ::close(fd);
            if (total != kLargoClave) Fallar(QStringLiteral("el archivo de clave ") + ruta + " no es válido");
            return QByteArray(buf, kLargoClave);
        }
        if (errno != ENOENT) Fallar(QStringLiteral("no se puede leer el archivo de clave ") + ruta);
        // Create it, owner-only, failing when another process just did (then read it).
        const int nuevo = ::open(nativa.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (nuevo < 0) {
            // Another process won the race; the next pass reads the file it wrote.
            if (errno == EEXIST) continue;
            Fallar(QStringLiteral("no se puede crear el archivo de clave ") + ruta);
        }
        unsigned char clave[kLargoClave];
        // When no key can be made or written, the half-made file is removed so a later call
        // creates it again.
        if (RAND_bytes(clave, kLargoClave) != 1) {
            ::close(nuevo);
            ::unlink(nativa.constData());
            Fallar(QStringLiteral("no se pudo generar la clave"));
        }
        // fsync before the key is used, so no text is encrypted under a key that is not yet on
        // disk.
        const bool ok = ::write(nuevo, clave, kLargoClave) == kLargoClave && ::fsync(nuevo) == 0;
        ::close(nuevo);
        if (!ok) {
            ::unlink(nativa.constData());
            Fallar(QStringLiteral("no se puede escribir el archivo de clave ") + ruta);
        }
        return QByteArray(reinterpret_cast<const char*>(clave), kLargoClave);
    }
    // Reached only when both tries ended with the file created by someone else and still not
    // openable.
    Fallar(QStringLiteral("no se puede leer el archivo de clave ") + ruta);
}

using Contexto = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

}  // namespace

QString ArchivoClave() {
    // The environment variable, trimmed, overrides the default path; a blank value is ignored.
    const QString var = plataforma::Entorno::Variable(QString::fromLatin1(kVariableArchivoClave)).trimmed();
    if (!var.isEmpty()) return var;
    return plataforma::Entorno::CarpetaPredeterminada() + QString::fromLatin1(kNombreArchivoClave);
}

QString Cifrar(const QString& texto) {
    // An empty text maps to an empty text without touching the key; Descifrar maps it back the
    // same way.
    if (texto.isEmpty()) return QString();
    const QByteArray clave = Clave();
    const QByteArray plano = texto.toUtf8();
    unsigned char nonce[kLargoNonce];
    // A fresh random nonce on each call, so the same text encrypts differently every time.
    if (RAND_bytes(nonce, kLargoNonce) != 1) Fallar(QStringLiteral("no se pudo generar el número único"));
    Contexto ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    QByteArray cifrado(plano.size(), '\0');
    unsigned char etiqueta[kLargoEtiqueta];
    int n = 0, fin = 0;
    const auto* k = reinterpret_cast<const unsigned char*>(clave.constData());
    // The first update, with no output buffer, feeds the context as associated data; GCM's final
    // step writes no bytes but completes the tag.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kLargoNonce, nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, k, nonce) != 1 ||
        EVP_EncryptUpdate(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(kContexto),
                          static_cast<int>(sizeof kContexto - 1)) != 1 ||
        EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(cifrado.data()), &n,
                          reinterpret_cast<const unsigned char*>(plano.constData()),
                          static_cast<int>(plano.size())) != 1 ||
        EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(cifrado.data()) + n, &fin) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kLargoEtiqueta, etiqueta) != 1)
        Fallar(QStringLiteral("falló el cifrado"));
    // Example: a 5-byte text gives 12 + 5 + 16 = 33 bytes, 44 base64 characters, 46 with the
    // prefix.
    QByteArray todo(reinterpret_cast<const char*>(nonce), kLargoNonce);
    todo += cifrado;
    todo += QByteArray(reinterpret_cast<const char*>(etiqueta), kLargoEtiqueta);
    return QString::fromLatin1(kPrefijo) +
           QString::fromLatin1(todo.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString Descifrar(const QString& texto) {
    if (texto.isEmpty()) return QString();
    if (!texto.startsWith(QLatin1String(kPrefijo))) Fallar(QStringLiteral("el texto no está cifrado"));
    // Drops the two-character prefix; a stray character makes the decode fail instead of being
    // skipped.
    const QByteArray base = texto.mid(2).toLatin1();
    const auto decodificado =
        QByteArray::fromBase64Encoding(base, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    // 28 bytes is a nonce and a tag with nothing between them.
    if (decodificado.decodingStatus != QByteArray::Base64DecodingStatus::Ok ||
        decodificado.decoded.size() < kLargoNonce + kLargoEtiqueta)
        Fallar(QStringLiteral("el texto cifrado está dañado"));
    const QByteArray& todo = decodificado.decoded;
    const QByteArray clave = Clave();
    const auto* nonce = reinterpret_cast<const unsigned char*>(todo.constData());
    const QByteArray cifrado = todo.mid(kLargoNonce, todo.size() - kLargoNonce - kLargoEtiqueta);
    QByteArray etiqueta = todo.right(kLargoEtiqueta);
    QByteArray plano(cifrado.size(), '\0');
    Contexto ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int n = 0, fin = 0;
    const auto* k = reinterpret_cast<const unsigned char*>(clave.constData());
    const bool ok =
        ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kLargoNonce, nullptr) == 1 &&
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, k, nonce) == 1 &&
        EVP_DecryptUpdate(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(kContexto),
                          static_cast<int>(sizeof kContexto - 1)) == 1 &&
        EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(plano.data()), &n,
                          reinterpret_cast<const unsigned char*>(cifrado.constData()),
                          static_cast<int>(cifrado.size())) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kLargoEtiqueta, etiqueta.data()) == 1 &&
        EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(plano.data()) + n, &fin) == 1;
    if (!ok) Fallar(QStringLiteral("el texto cifrado no corresponde a la clave de esta estación"));
    return QString::fromUtf8(plano);
}

}  // namespace cifrado
