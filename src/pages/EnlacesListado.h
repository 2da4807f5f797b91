#pragma once
// Page links of the pending-order list: an address made of a verb and markers, each
// followed by its value. The list page writes them; the main window's browser page
// decodes every address it is about to open, cancels the recognised ones and hands
// the action to the window once the navigation callback has returned
// (ProtocoloEnlaces.h). The addresses are plain text, made and read here without the
// browser, so a process that only writes the page needs no web engine.
//
// Values are escaped when written: every byte but letters, digits, "-" and "." as "~"
// and two hex digits. So an account holding a blank, "#", "%" or "/" survives the trip
// through the browser, and no value, however the browser rewrites the address, holds
// a "_" or "@" that could read as a marker. Addresses are split at the markers first
// and each value decoded after; markers are looked for only in the address's last
// path segment, so the folder the page lives in never counts.
#include <QString>
#include <QUrl>

namespace enlaces {

// Markers of the list verbs.
inline const QString kFacturar = QStringLiteral("Facturar_");
inline const QString kBloquear = QStringLiteral("_Bloquear_");
inline const QString kTCorigen = QStringLiteral("_TCorigen_");
inline const QString kCpteOrigen = QStringLiteral("_CpteOrigen_");
inline const QString kCuenta = QStringLiteral("_CUENTA_");  // the list page writes "_Cuenta_"
inline const QString kFinalizada = QStringLiteral("@1");

// A value as it goes into an address.
QString Codificar(const QString& valor);
// A value as it came out of one (percent escapes the browser added, then ours).
QString Decodificar(const QString& valor);

// The two list links (relative addresses, values encoded).
QString EnlaceFacturar(const QString& tc, const QString& idComprobante, const QString& cuenta);
QString EnlaceDetalle(const QString& tc, const QString& idComprobante, const QString& cuenta);

// What an address asks for.
struct Enlace {
    enum Verbo { Ninguno, Bloquear, Facturar, Detalle };
    Verbo verbo = Ninguno;
    bool finalizada = false;  // lock verb only: "@1"
    QString tc;
    QString idComprobante;    // 13 characters: point of sale 4, number 8, letter 1
    QString sucursal, numero, letra;
    QString cuenta;
};

// The last path segment of an address, still encoded (for "about:blank" its path).
QString UltimoSegmento(const QUrl& direccion);
// Decodes an address; `Ninguno` for any address that is not a list link (the blank
// page, the list page itself).
Enlace DecodificarEnlace(const QUrl& direccion);
Enlace DecodificarSegmento(const QString& segmento);

}  // namespace enlaces
