// The header texts of a mail message (the subject, a display name, an attachment's
// name) written as the program sends them, then read back with GMime, a standard
// reader: every text must come back as it was typed (on one line, its blanks as the
// header keeps them). A text holding "=?" must not be read as encoded words.
// GMime (GLib) first: Qt's "signals" keyword would break its headers.
#include <gmime/gmime.h>

#include "comun.h"
#include "messaging/CabecerasCorreo.h"

#include <cstdio>
#include <cstdlib>

namespace {

QString Desplegar(QString t) {
    // A folded header is read as one line: the line breaks go, their blank stays.
    return t.remove(QStringLiteral("\r\n"));
}

[[noreturn]] void Fallo(const char* que, const QString& esperado, const QString& leido, const QByteArray& enviado) {
    std::fprintf(stderr, "%s\n esperado: [%s]\n leido:    [%s]\n enviado:  [%s]\n", que, esperado.toUtf8().constData(),
                 leido.toUtf8().constData(), enviado.constData());
    std::abort();
}

void Asunto(const QString& texto) {
    const QByteArray enviado = Desplegar(cabeceras_correo::Asunto(texto)).toUtf8();
    char* leido = g_mime_utils_header_decode_text(nullptr, enviado.constData());
    const QString l = QString::fromUtf8(leido);
    g_free(leido);
    const QString esperado = cabeceras_correo::UnaLinea(texto);
    if (l != esperado) Fallo("asunto", esperado, l, enviado);
}

void Nombre(const QString& texto) {
    // A name already quoted is taken as the name it quotes: that is another case.
    const QString nombre = cabeceras_correo::UnaLinea(texto);
    if (nombre.startsWith(u'"') && nombre.endsWith(u'"')) return;
    const QByteArray enviado = Desplegar(cabeceras_correo::Buzon(nombre + QStringLiteral(" <x@y.test>"))).toUtf8();
    InternetAddressList* lista = internet_address_list_parse(nullptr, enviado.constData());
    if (!lista || internet_address_list_length(lista) != 1) Fallo("buzones", nombre, QString(), enviado);
    InternetAddress* a = internet_address_list_get_address(lista, 0);
    if (!INTERNET_ADDRESS_IS_MAILBOX(a)) Fallo("buzón", nombre, QString(), enviado);
    const QString direccion = QString::fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a)));
    const char* n = internet_address_get_name(a);
    const QString leido = QString::fromUtf8(n ? n : "");
    g_object_unref(lista);
    if (direccion != u"x@y.test") Fallo("dirección", QStringLiteral("x@y.test"), direccion, enviado);
    // Blanks between words may be joined into one.
    if (leido.simplified() != nombre.simplified()) Fallo("nombre", nombre, leido, enviado);
}

void Adjunto(QString nombre) {
    // A file's name: no "/", and not empty.
    nombre.remove(u'/');
    if (nombre.isEmpty() || nombre.contains(QChar(0))) return;
    const QByteArray enviado = "attachment; " + Desplegar(QString::fromLatin1(cabeceras_correo::ParametroNombre(nombre))).toLatin1();
    GMimeContentDisposition* d = g_mime_content_disposition_parse(nullptr, enviado.constData());
    if (!d) Fallo("adjunto", nombre, QString(), enviado);
    const char* leido = g_mime_content_disposition_get_parameter(d, "filename");
    const QString l = QString::fromUtf8(leido ? leido : "");
    g_object_unref(d);
    if (l != nombre) Fallo("adjunto", nombre, l, enviado);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* datos, size_t n) {
    fuzz::IniciarQt();
    static const bool iniciado = [] {
        g_mime_init();
        return true;
    }();
    (void)iniciado;
    const QString texto = QString::fromUtf8(reinterpret_cast<const char*>(datos), static_cast<qsizetype>(n));
    Asunto(texto);
    Nombre(texto);
    Adjunto(texto);
    return 0;
}
