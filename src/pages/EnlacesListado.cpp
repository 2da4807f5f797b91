#include "pages/EnlacesListado.h"

namespace enlaces {

// Values are written with "~" and two hex digits for every byte that is not a letter,
// a digit, "-" or ".": no encoded value holds a "_" or "@", so none can read as a
// marker, and the browser leaves "~" and hex digits as they are (it would decode a
// percent-escaped "_" before the address reaches the page).
QString Codificar(const QString& valor) {
    static const char kHex[] = "0123456789ABCDEF";
    QString r(valor.size() * 3, Qt::Uninitialized);
    QChar* out = r.data();
    auto byte = [&out](unsigned char u) {
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || u == '.') {
            *out++ = QLatin1Char(static_cast<char>(u));
        } else {
            *out++ = QLatin1Char('~');
            *out++ = QLatin1Char(kHex[u >> 4]);
            *out++ = QLatin1Char(kHex[u & 15]);
        }
    };
    // ASCII is its own UTF-8; anything else goes through its UTF-8 bytes.
    bool ascii = true;
    for (const QChar c : valor) ascii = ascii && c.unicode() < 0x80;
    if (ascii) {
        for (const QChar c : valor) byte(static_cast<unsigned char>(c.unicode()));
    } else {
        const QByteArray utf8 = valor.toUtf8();
        r.resize(utf8.size() * 3);
        out = r.data();
        for (const char c : utf8) byte(static_cast<unsigned char>(c));
    }
    r.truncate(out - r.constData());
    return r;
}

QString Decodificar(const QString& valor) {
    // What the browser escaped on its way, then our own escapes.
    const QByteArray b = QUrl::fromPercentEncoding(valor.toUtf8()).toUtf8();
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    QByteArray r;
    r.reserve(b.size());
    for (qsizetype i = 0; i < b.size(); ++i) {
        if (b[i] == '~' && i + 2 < b.size() && hex(b[i + 1]) >= 0 && hex(b[i + 2]) >= 0) {
            r += static_cast<char>(hex(b[i + 1]) * 16 + hex(b[i + 2]));
            i += 2;
        } else {
            r += b[i];
        }
    }
    return QString::fromUtf8(r);
}

namespace {

QString Enlace3(const QString& inicio, const QString& tc, const QString& id, const QString& cuenta) {
    const QString t = Codificar(tc), i = Codificar(id), c = Codificar(cuenta);
    QString r;
    r.reserve(inicio.size() + t.size() + i.size() + c.size() + 29);
    r += inicio;
    r += QLatin1String("TCorigen_");
    r += t;
    r += QLatin1String("_CpteOrigen_");
    r += i;
    r += QLatin1String("_Cuenta_");
    r += c;
    return r;
}

int Buscar(const QString& texto, const QString& marca, int desde = 0) {
    return texto.indexOf(marca, desde, Qt::CaseInsensitive);
}

}  // namespace

QString EnlaceFacturar(const QString& tc, const QString& id, const QString& cuenta) {
    return Enlace3(QStringLiteral("Facturar_"), tc, id, cuenta);
}

QString EnlaceDetalle(const QString& tc, const QString& id, const QString& cuenta) {
    return Enlace3(QStringLiteral("_"), tc, id, cuenta);
}

QString UltimoSegmento(const QUrl& direccion) {
    const QString ruta = direccion.path(QUrl::FullyEncoded);
    const int barra = ruta.lastIndexOf('/');
    return barra < 0 ? ruta : ruta.mid(barra + 1);
}

Enlace DecodificarEnlace(const QUrl& direccion) {
    // Only addresses the list page can produce: its own folder's files. Anything
    // else (about:blank, data:, http:) is never a list link.
    const QString esquema = direccion.scheme().toLower();
    if (!esquema.isEmpty() && esquema != QLatin1String("file")) return {};
    return DecodificarSegmento(UltimoSegmento(direccion));
}

Enlace DecodificarSegmento(const QString& segmento) {
    Enlace e;
    // The account runs to the end of the address: verb markers are looked for only
    // before it, so no account can turn a link into another verb.
    const int pCuenta = Buscar(segmento, kCuenta);
    const QString cabeza = pCuenta < 0 ? segmento : segmento.left(pCuenta);

    if (Buscar(cabeza, kBloquear) >= 0) e.verbo = Enlace::Bloquear;
    else if (Buscar(cabeza, kFacturar) >= 0) e.verbo = Enlace::Facturar;
    else if (Buscar(cabeza, kTCorigen) >= 0) e.verbo = Enlace::Detalle;
    else return e;

    const int pTc = Buscar(cabeza, kTCorigen);
    const int pCpte = Buscar(cabeza, kCpteOrigen);
    if (pTc >= 0) {
        const int ini = pTc + kTCorigen.size();
        const int fin = Buscar(cabeza, kCpteOrigen, ini);
        e.tc = Decodificar(fin < 0 ? cabeza.mid(ini) : cabeza.mid(ini, fin - ini));
    }
    if (pCpte >= 0) {
        // "@1" is looked for in the address as written: an encoded value holds no "@".
        const QString crudo = cabeza.mid(pCpte + kCpteOrigen.size());
        const int pFin = crudo.indexOf(kFinalizada);
        e.finalizada = pFin >= 0;
        e.idComprobante = Decodificar(pFin < 0 ? crudo : crudo.left(pFin)).left(13);
    }
    if (!e.finalizada) e.finalizada = cabeza.contains(kFinalizada);
    e.sucursal = e.idComprobante.left(4);
    e.numero = e.idComprobante.mid(4, 8);
    e.letra = e.idComprobante.size() >= 13 ? e.idComprobante.right(1) : QString();
    if (pCuenta >= 0) e.cuenta = Decodificar(segmento.mid(pCuenta + kCuenta.size()));
    if (e.verbo == Enlace::Bloquear) e.tc = QStringLiteral("OC");
    return e;
}

}  // namespace enlaces
