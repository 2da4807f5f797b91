#pragma once
// Links of the detail pages: the voucher, entry, article and account links that the
// pages write, how each detail window reads them (its decoder profile), and which
// window a voucher link opens from which window (the routing table).
//
// A link address is a verb marker followed by the voucher key in markers:
//   voucher link  "_TC_" type "_SUCURSAL_" pos "_NUMERO_" number "_LETRA_" letter ["_CUENTA_" account]
//   entry link    "_VER_ASIENTOTC_" type "_SUCURSAL_" ... "_LETRA_" letter ["_CUENTA_" | "_CABCUENTA_" account]
//   article link  "ARTICULO_" article id
//   account link  "CUENTA_" account code
// Markers are found without regard to letter case, in the link text only (the last
// part of the address, after the last "/" or "\"), so the folder of the page never
// counts. Values are cut between the markers and then decoded (enlaces::Decodificar),
// so a value the browser escaped (a blank, "#", "%") comes back as written.
#include <QString>
#include <QUrl>

namespace detalle {

// Markers.
inline const QString kMarcaTC = QStringLiteral("_TC_");
inline const QString kMarcaAsiento = QStringLiteral("_VER_ASIENTOTC_");
inline const QString kMarcaSucursal = QStringLiteral("_SUCURSAL_");
inline const QString kMarcaNumero = QStringLiteral("_NUMERO_");
inline const QString kMarcaLetra = QStringLiteral("_LETRA_");
inline const QString kMarcaCuenta = QStringLiteral("_CUENTA_");
inline const QString kMarcaCabCuenta = QStringLiteral("_CABCUENTA_");
inline const QString kMarcaArticulo = QStringLiteral("ARTICULO_");
inline const QString kMarcaCuentaPopUp = QStringLiteral("CUENTA_");

// The window that reads a link: each one tests its own markers in its own order.
enum class Perfil {
    Orden,        // FrmKaldoDetalle
    Comprobante,  // FrmControlDiferenciasCBTEDetalle
    Stock,        // FrmControlDiferenciasTCSTOCK
    Asiento,      // FrmControlDiferenciasCBTECTABLE
    Cuenta,       // FrmControlDiferenciasPopUp
    Recibo,       // FrmControlDiferenciasRECIBODetalle
};

// What an address holds for one window.
struct Vinculo {
    enum Tipo { Ninguno, Comprobante, Asiento, Articulo, CuentaContable };
    Tipo tipo = Ninguno;
    bool completo = false;  // voucher and entry links: every key marker found in order
    QString tc, sucursal, numero, letra;
    QString cuenta;    // voucher/entry links: the account after its marker; account links: the code
    QString articulo;  // article links
};

// Window classes a link can open.
enum class Ventana { Ninguna, Stock, Comprobante, Recibo, Asiento };
// How: a new window per link, or the class's one shared window refilled.
enum class Instancia { Nueva, Compartida };

// What a link opens: the window, how, and the arguments of its Mostrar.
struct Destino {
    Ventana ventana = Ventana::Ninguna;
    Instancia instancia = Instancia::Nueva;
    QString tc, sucursal, numero, letra;
    bool esVenta = false;    // stock, voucher and receipt windows
    bool conCuenta = false;  // voucher and entry windows: the account argument is passed
    QString cuenta;
};

// Voucher-type groups of the routing.
enum class Grupo { Ninguno, StockRecepcion, Ventas, Compras, Cobranzas, Pagos, SoloAsiento, Excluido };
// The group of a type (blanks around it ignored, letter case ignored).
Grupo GrupoTipo(const QString& tc);

// The link text of an address: what follows its last "/" or "\" (a query or page
// anchor after it included), still escaped.
QString TextoEnlace(const QString& direccion);
QString TextoEnlace(const QUrl& direccion);

// Decodes an address as the window of `perfil` reads it. `Ninguno` for every address
// the window lets the browser open (its own page file included).
Vinculo Decodificar(Perfil perfil, const QString& direccion);
inline Vinculo Decodificar(Perfil perfil, const QUrl& direccion) {
    return Decodificar(perfil, direccion.toString(QUrl::FullyEncoded));
}

// The window a decoded voucher or entry link opens from the window of `perfil`
// (`Ventana::Ninguna` when it opens nothing). The type is trimmed.
Destino Rutear(Perfil perfil, const Vinculo& enlace);

// The link addresses as the pages write them (relative, values escaped by
// enlaces::Codificar so that any value survives an unquoted address and the browser's
// trip, and none holds a marker).
QString DireccionComprobante(const QString& tc, const QString& sucursal, const QString& numero, const QString& letra,
                          const QString& cuenta = QString(), bool conCuenta = false);
// `marcaCuenta` is kMarcaCuenta (order page), kMarcaCabCuenta (voucher page) or empty
// (stock and receipt pages: nothing after the letter).
QString DireccionAsiento(const QString& tc, const QString& sucursal, const QString& numero, const QString& letra,
                      const QString& marcaCuenta = QString(), const QString& cuenta = QString());

// The command text that starts the article program (its file name) for an article id.
QString ComandoArticulo(const QString& articulo, const QString& programa = QStringLiteral("ruvenal"));
// The article program's file in the program folder ("" when it is not there).
QString ProgramaArticulo();

}  // namespace detalle
