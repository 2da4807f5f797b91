#pragma once
// The tax agency's QR code of an electronic voucher: its thirteen data items, the
// text the code carries, and the code drawn as a PNG picture in memory.
#include <QByteArray>
#include <QString>
#include <QVariant>

struct DatosQR {
    int ver = 1;               // format version
    QString fecha;             // voucher date, yyyy-MM-dd
    QString cuit;              // issuer's tax id, digits only
    long ptoVta = 0;           // point of sale
    long tipoCmp = 0;          // the agency's voucher-type code
    long nroCmp = 0;           // voucher number
    QString importe;           // amount, 13 integer digits and 2 decimals, no separator
    QString moneda;            // "PES" or "DOL"
    QVariant ctz = 1;          // rate: 1, or 13 integer digits and 6 decimals
    int tipoDocRec = 0;        // the agency's document-type code of the receiver
    QString nroDocRec;         // receiver's document number, digits only
    QString tipoCodAut;        // authorisation type, "A"
    QString codAut;            // authorisation code (CAE), "" when none
};

// The text the QR code carries: the agency's address for QR data followed by
// "?p=" and the items as a JSON object (keys ver, fecha, cuit, ptoVta, tipoCmp,
// nroCmp, importe, moneda, ctz, tipoDocRec, nroDocRec, tipoCodAut, codAut), the
// object Base64-encoded.
QString TextoQR(const DatosQR& d);

// The JSON object of the items, as TextoQR encodes it.
QByteArray JsonQR(const DatosQR& d);

// `texto` drawn as a QR code (error correction M), black modules of 4 pixels on
// white with a quiet zone of 4 modules, as PNG bytes. Empty when the text cannot be
// encoded.
QByteArray DibujarQR(const QString& texto);

// The agency's voucher-type and document-type codes. Not mapped: 0 for every input.
int16_t TipoCpteAfip(const QString& TC, const QString& Letra, bool& EsFacturaCredito);
int16_t TipoDocAfip(const QString& DocumentoTipo);
