/*
 * Builds the tax agency's QR payload and its picture. JsonQR turns the DatosQR items into a
 * compact JSON object, and TextoQR appends that object's Base64 to the agency's address after
 * "?p=". DibujarQR encodes the resulting text with libqrencode and paints each dark module as a
 * block of pixels in a monochrome image, which it returns as PNG bytes.
 */
#include "printing/CodigoQR.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <memory>
#include <qrencode.h>

namespace {
const QString kDireccionQR = QStringLiteral("https://www.afip.gob.ar/fe/qr/");
constexpr int kPixelesModulo = 4;
constexpr int kMargenModulos = 4;
}  // namespace

QByteArray JsonQR(const DatosQR& d) {
    QJsonObject o;
    o.insert(QStringLiteral("ver"), d.ver);
    o.insert(QStringLiteral("fecha"), d.fecha);
    o.insert(QStringLiteral("cuit"), d.cuit);
    o.insert(QStringLiteral("ptoVta"), static_cast<qint64>(d.ptoVta));
    o.insert(QStringLiteral("tipoCmp"), static_cast<qint64>(d.tipoCmp));
    o.insert(QStringLiteral("nroCmp"), static_cast<qint64>(d.nroCmp));
    o.insert(QStringLiteral("importe"), d.importe);
    o.insert(QStringLiteral("moneda"), d.moneda);
    // A rate held as text (13 integer digits and 6 decimals) goes into the JSON as a string. The
    // default rate goes in as the number 1.
    if (d.ctz.typeId() == QMetaType::QString) o.insert(QStringLiteral("ctz"), d.ctz.toString());
    else o.insert(QStringLiteral("ctz"), d.ctz.toInt());
    o.insert(QStringLiteral("tipoDocRec"), d.tipoDocRec);
    o.insert(QStringLiteral("nroDocRec"), d.nroDocRec);
    o.insert(QStringLiteral("tipoCodAut"), d.tipoCodAut);
    o.insert(QStringLiteral("codAut"), d.codAut);
    // Compact output has no spaces or line breaks, which keeps the Base64 text and the QR code
    // smaller.
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

QString TextoQR(const DatosQR& d) {
    return kDireccionQR + QStringLiteral("?p=") + QString::fromLatin1(JsonQR(d).toBase64());
}

QByteArray DibujarQR(const QString& texto) {
    const QByteArray datos = texto.toUtf8();
    std::unique_ptr<QRcode, void (*)(QRcode*)> qr(
        QRcode_encodeString8bit(datos.constData(), 0, QR_ECLEVEL_M), QRcode_free);
    if (!qr) return {};
    // Each side holds the modules plus a 4-module margin on both ends, at 4 pixels per module. For
    // example, a 25-module code gives (25 + 8) * 4 = 132 pixels.
    const int lado = (qr->width + 2 * kMargenModulos) * kPixelesModulo;
    QImage imagen(lado, lado, QImage::Format_Mono);
    imagen.fill(1);  // white (index 1 of the default mono table is white)
    imagen.setColor(0, qRgb(0, 0, 0));
    imagen.setColor(1, qRgb(255, 255, 255));
    for (int y = 0; y < qr->width; ++y)
        for (int x = 0; x < qr->width; ++x) {
            // In libqrencode's data, the low bit of each byte marks a dark module. Light modules
            // keep the white fill.
            if (!(qr->data[y * qr->width + x] & 1)) continue;
            for (int dy = 0; dy < kPixelesModulo; ++dy)
                for (int dx = 0; dx < kPixelesModulo; ++dx)
                    imagen.setPixel((x + kMargenModulos) * kPixelesModulo + dx,
                                    (y + kMargenModulos) * kPixelesModulo + dy, 0);
        }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // A failed PNG save returns empty, the same result as text that cannot be encoded.
    if (!imagen.save(&buffer, "PNG")) return {};
    return png;
}

int16_t TipoCpteAfip(const QString&, const QString&, bool&) { return 0; }
int16_t TipoDocAfip(const QString&) { return 0; }
