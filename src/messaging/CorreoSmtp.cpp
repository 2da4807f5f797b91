#include "messaging/CorreoSmtp.h"

#include "platform/entorno.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QUrl>

#include <curl/curl.h>

#include <cstring>

using plataforma::ErrorVB;

namespace {

struct Lectura {
    QByteArray datos;
    qsizetype pos = 0;
};

size_t Leer(char* destino, size_t tam, size_t n, void* p) {
    auto* l = static_cast<Lectura*>(p);
    const qsizetype quedan = l->datos.size() - l->pos;
    const qsizetype k = std::min<qsizetype>(quedan, static_cast<qsizetype>(tam * n));
    if (k > 0) std::memcpy(destino, l->datos.constData() + l->pos, static_cast<size_t>(k));
    l->pos += k;
    return static_cast<size_t>(k);
}

size_t Descartar(char*, size_t tam, size_t n, void*) { return tam * n; }

bool EsAscii(const QString& t) {
    for (QChar c : t)
        if (c.unicode() > 126 || c.unicode() < 32) return false;
    return true;
}

// A header value on one line: no CR, LF or other control characters.
QString UnaLinea(const QString& t) {
    QString r;
    for (QChar c : t) r += (c.unicode() < 32 || c.unicode() == 127) ? QChar(' ') : c;
    return r.trimmed();
}

// RFC 2047 encoded words (UTF-8, base64), cut on character boundaries.
QString Codificar(const QString& t) {
    if (EsAscii(t)) return t;
    QStringList palabras;
    QByteArray trozo;
    for (int i = 0; i < t.size(); ++i) {
        QString c = t.mid(i, 1);
        if (t.at(i).isHighSurrogate() && i + 1 < t.size()) c = t.mid(i++, 2);
        const QByteArray b = c.toUtf8();
        if (trozo.size() + b.size() > 45) {
            palabras << QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(trozo.toBase64()) + QStringLiteral("?=");
            trozo.clear();
        }
        trozo += b;
    }
    if (!trozo.isEmpty())
        palabras << QStringLiteral("=?UTF-8?B?") + QString::fromLatin1(trozo.toBase64()) + QStringLiteral("?=");
    return palabras.join(QStringLiteral("\r\n "));
}

// The address part of "Name <address>", or the text itself.
QString Direccion(const QString& t) {
    const QString s = t.trimmed();
    const int a = s.lastIndexOf(QLatin1Char('<'));
    const int b = s.lastIndexOf(QLatin1Char('>'));
    if (a >= 0 && b > a) return s.mid(a + 1, b - a - 1).trimmed();
    return s;
}

bool DireccionValida(const QString& d) {
    if (d.isEmpty() || d.size() > 254) return false;
    const int arroba = d.indexOf(QLatin1Char('@'));
    if (arroba <= 0 || arroba != d.lastIndexOf(QLatin1Char('@')) || arroba == d.size() - 1) return false;
    for (QChar c : d)
        if (c.unicode() <= 32 || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char(',') ||
            c == QLatin1Char(';') || c == QLatin1Char('"') || c.unicode() == 127)
            return false;
    return true;
}

// A mailbox header: an address, or a display name (encoded when needed) and the address.
QString Buzon(const QString& t) {
    const QString s = UnaLinea(t);
    const int a = s.lastIndexOf(QLatin1Char('<'));
    if (a <= 0) return s;
    const QString nombre = s.left(a).trimmed();
    return (EsAscii(nombre) ? nombre : Codificar(nombre)) + QStringLiteral(" ") + s.mid(a);
}

QByteArray Base64EnLineas(const QByteArray& datos) {
    const QByteArray b = datos.toBase64();
    QByteArray r;
    for (qsizetype i = 0; i < b.size(); i += 76) r += b.mid(i, 76) + "\r\n";
    return r;
}

QByteArray Limite() {
    return "=_kaldorine_" + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + "_";
}

bool EsLoopback(const QString& host) {
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
    QHostAddress a;
    return a.setAddress(host) && a.isLoopback();
}

}  // namespace

CorreoSmtp::Ajustes CorreoSmtp::Ajustes::DeConfiguracion() {
    Ajustes a;
    a.servidor = plataforma::Entorno::Variable(QStringLiteral("KALDORINE_SMTP_SERVIDOR")).trimmed();
    a.puerto = plataforma::Entorno::Variable(QStringLiteral("KALDORINE_SMTP_PUERTO")).trimmed().toInt();
    const QString tls = plataforma::Entorno::Variable(QStringLiteral("KALDORINE_SMTP_TLS")).trimmed().toLower();
    if (tls == QLatin1String("implicito")) a.tls = ModoTls::Implicito;
    if (tls == QLatin1String("starttls")) a.tls = ModoTls::Requerido;
    if (tls == QLatin1String("opcional")) a.tls = ModoTls::SiSeOfrece;
    a.ca = plataforma::Entorno::Variable(QStringLiteral("KALDORINE_SMTP_CA")).trimmed();
    return a;
}

CorreoSmtp::CorreoSmtp(Ajustes ajustes) : ajustes_(std::move(ajustes)) {
    static const bool iniciado = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)iniciado;
    curl_ = curl_easy_init();
}

CorreoSmtp::~CorreoSmtp() {
    clave_.fill(QLatin1Char(' '));
    if (curl_) curl_easy_cleanup(static_cast<CURL*>(curl_));
}

CorreoSmtp::ModoTls CorreoSmtp::ModoPorPuerto(int puerto) {
    if (puerto == 465) return ModoTls::Implicito;
    if (puerto == 587) return ModoTls::Requerido;
    return ModoTls::SiSeOfrece;
}

void CorreoSmtp::Preparar(const QString& host, int puerto, ModoTls modo) {
    CURL* c = static_cast<CURL*>(curl_);
    curl_easy_reset(c);
    QString h = host;
    if (h.contains(QLatin1Char(':')) && !h.startsWith(QLatin1Char('['))) h = QStringLiteral("[") + h + QStringLiteral("]");
    const QByteArray url = ((modo == ModoTls::Implicito ? QStringLiteral("smtps://") : QStringLiteral("smtp://")) + h +
                            QStringLiteral(":") + QString::number(puerto))
                               .toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(modo == ModoTls::SiSeOfrece ? CURLUSESSL_TRY : CURLUSESSL_ALL));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!ajustes_.ca.isEmpty()) curl_easy_setopt(c, CURLOPT_CAINFO, QFile::encodeName(ajustes_.ca).constData());
    if (!usuario_.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, usuario_.toUtf8().constData());
        curl_easy_setopt(c, CURLOPT_PASSWORD, clave_.toUtf8().constData());
    }
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, 300L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Descartar);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
}

bool CorreoSmtp::Conectar(const QString& host, const QString& usuario, const QString& clave, int32_t puerto) {
    conectado_ = false;
    error_.clear();
    if (!curl_) {
        error_ = QStringLiteral("No se pudo iniciar el envío de correo");
        return false;
    }
    const QString servidor = ajustes_.servidor.isEmpty() ? host.trimmed() : ajustes_.servidor;
    const int p = ajustes_.puerto > 0 ? ajustes_.puerto : puerto;
    if (servidor.isEmpty() || p <= 0 || p > 65535) {
        error_ = QStringLiteral("Falta el servidor o el puerto de correo");
        return false;
    }
    usuario_ = usuario.trimmed();
    clave_ = clave;
    ModoTls modo = ajustes_.tls.value_or(ModoPorPuerto(puerto));
    if (modo == ModoTls::SiSeOfrece && !usuario_.isEmpty() && !EsLoopback(servidor)) modo = ModoTls::Requerido;
    Preparar(servidor, p, modo);
    // Opens the session (TLS and login) with a NOOP; the messages reuse it.
    CURL* c = static_cast<CURL*>(curl_);
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, "NOOP");
    char errbuf[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    const CURLcode r = curl_easy_perform(c);
    curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, nullptr);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
    if (r != CURLE_OK) {
        error_ = QString::fromUtf8(*errbuf ? errbuf : curl_easy_strerror(r));
        return false;
    }
    conectado_ = true;
    return true;
}

bool CorreoSmtp::Crear() {
    creado_ = conectado_;
    Remitente.clear();
    ResponderA.clear();
    Motivo.clear();
    MensajeTexto.clear();
    MensajeHTML.clear();
    destinatarios_.clear();
    adjuntos_.clear();
    return creado_;
}

bool CorreoSmtp::AgregarDestinatario(const QString& direccion) {
    const QString d = Direccion(direccion);
    if (!creado_ || !DireccionValida(d)) return false;
    destinatarios_ << d;
    return true;
}

bool CorreoSmtp::Adjuntar(const QString& ruta) {
    if (!creado_) return false;
    QString r = ruta;
    r.remove(QLatin1Char('"'));
    if (!QFileInfo(r).isFile()) r = r.trimmed();
    QFile f(r);
    if (r.isEmpty() || !QFileInfo(r).isFile() || !f.open(QIODevice::ReadOnly)) return false;
    adjuntos_.push_back({QFileInfo(r).fileName(), f.readAll()});
    return true;
}

QByteArray CorreoSmtp::Componer() const {
    QByteArray m;
    auto linea = [&m](const QString& t) { m += t.toUtf8() + "\r\n"; };
    linea(QStringLiteral("Date: ") + QDateTime::currentDateTime().toString(Qt::RFC2822Date));
    linea(QStringLiteral("From: ") + Buzon(Remitente));
    if (!UnaLinea(ResponderA).isEmpty()) linea(QStringLiteral("Reply-To: ") + Buzon(ResponderA));
    linea(QStringLiteral("To: ") + destinatarios_.join(QStringLiteral(", ")));
    linea(QStringLiteral("Subject: ") + Codificar(UnaLinea(Motivo)));
    const QString dominio = Direccion(UnaLinea(Remitente)).section(QLatin1Char('@'), 1);
    linea(QStringLiteral("Message-ID: <") + QString::number(QDateTime::currentMSecsSinceEpoch()) + QLatin1Char('.') +
          QString::number(QRandomGenerator::global()->generate64(), 36) + QLatin1Char('@') +
          (dominio.isEmpty() ? QStringLiteral("kaldorine.invalid") : dominio) + QLatin1Char('>'));
    linea(QStringLiteral("MIME-Version: 1.0"));
    const QByteArray alternativa = Limite() + "a";
    auto cuerpos = [&] {
        QByteArray b;
        b += "--" + alternativa + "\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
        b += Base64EnLineas(MensajeTexto.toUtf8());
        b += "--" + alternativa + "\r\nContent-Type: text/html; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
        b += Base64EnLineas(MensajeHTML.toUtf8());
        b += "--" + alternativa + "--\r\n";
        return b;
    };
    if (adjuntos_.empty()) {
        m += "Content-Type: multipart/alternative; boundary=\"" + alternativa + "\"\r\n\r\n" + cuerpos();
        return m;
    }
    const QByteArray mixto = Limite() + "m";
    m += "Content-Type: multipart/mixed; boundary=\"" + mixto + "\"\r\n\r\n";
    m += "--" + mixto + "\r\nContent-Type: multipart/alternative; boundary=\"" + alternativa + "\"\r\n\r\n";
    m += cuerpos();
    QMimeDatabase tipos;
    for (const Adjunto& a : adjuntos_) {
        const QByteArray tipo = tipos.mimeTypeForFile(a.nombre, QMimeDatabase::MatchExtension).name().toLatin1();
        QByteArray nombre;
        if (EsAscii(a.nombre) && !a.nombre.contains(QLatin1Char('"')) && !a.nombre.contains(QLatin1Char('\\')))
            nombre = "filename=\"" + a.nombre.toLatin1() + "\"";
        else
            nombre = "filename*=UTF-8''" + QUrl::toPercentEncoding(a.nombre);
        m += "--" + mixto + "\r\nContent-Type: " + tipo + "\r\nContent-Disposition: attachment; " + nombre +
             "\r\nContent-Transfer-Encoding: base64\r\n\r\n";
        m += Base64EnLineas(a.datos);
    }
    m += "--" + mixto + "--\r\n";
    return m;
}

bool CorreoSmtp::Enviar() {
    error_.clear();
    if (!creado_ || !conectado_) {
        error_ = QStringLiteral("No hay un correo creado");
        return false;
    }
    if (destinatarios_.isEmpty()) {
        error_ = QStringLiteral("El correo no tiene destinatarios");
        return false;
    }
    CURL* c = static_cast<CURL*>(curl_);
    const QByteArray de = QByteArray("<") + Direccion(UnaLinea(Remitente)).toUtf8() + ">";
    curl_easy_setopt(c, CURLOPT_MAIL_FROM, de.constData());
    curl_slist* rcpt = nullptr;
    for (const QString& d : destinatarios_) rcpt = curl_slist_append(rcpt, (QStringLiteral("<") + d + QStringLiteral(">")).toUtf8().constData());
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt);
    Lectura lectura{Componer(), 0};
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &Leer);
    curl_easy_setopt(c, CURLOPT_READDATA, &lectura);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(lectura.datos.size()));
    char errbuf[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);
    const CURLcode r = curl_easy_perform(c);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(c, CURLOPT_MAIL_RCPT, nullptr);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 0L);
    curl_slist_free_all(rcpt);
    creado_ = false;
    if (r == CURLE_OK) return true;
    error_ = QString::fromUtf8(*errbuf ? errbuf : curl_easy_strerror(r));
    switch (r) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_OPERATION_TIMEDOUT:
            throw ErrorVB(ErrSinConexion, error_, QStringLiteral("CorreoSmtp"));
        case CURLE_LOGIN_DENIED:
            throw ErrorVB(ErrClaveIncorrecta, error_, QStringLiteral("CorreoSmtp"));
        default: return false;
    }
}
