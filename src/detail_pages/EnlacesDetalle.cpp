/*
 * Turns link addresses from the detail pages into Vinculo values, routes them to a Destino, and
 * writes the addresses back. Decodificar cuts an address down to its link text with TextoEnlace.
 * It then tests markers in the order set by the window's Perfil and hands voucher and entry links
 * to Clave, which finds the key markers and cuts and decodes the values between them. Rutear
 * groups the trimmed type with GrupoTipo and picks a window and instance for each profile.
 * DireccionComprobante and DireccionAsiento write the same marker order that CortarClave reads,
 * encoding each value.
 */
#include "detail_pages/EnlacesDetalle.h"

#include "pages/ProtocoloEnlaces.h"
#include "platform/entorno.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/vb.h"

#include <QFileInfo>
#include <QStringList>

namespace detalle {

namespace {

int Buscar(const QString& texto, const QString& marca, int desde = 0) {
    return static_cast<int>(texto.indexOf(marca, desde, Qt::CaseInsensitive));
}

// True when tc equals one of the names, ignoring case; nothing is trimmed here, so GrupoTipo trims
// before calling it.
bool EnLista(const QString& tc, std::initializer_list<const char*> tipos) {
    for (const char* t : tipos)
        if (tc.compare(QLatin1String(t), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// How a window cuts the letter and where it reads the account.
struct Corte {
    // When set, only the first decoded character after the letter marker is kept, and the letter
    // stops at the account marker if one follows it; otherwise the letter runs to the end of the
    // text.
    bool letraUnCaracter = false;
    QString marcaCuenta;  // empty: no account
};

// The key after a verb marker that ends at `inicio`.
void CortarClave(const QString& t, int inicio, const Corte& corte, Vinculo& e) {
    // All three positions are first occurrences searched from the start of the text, not from
    // inicio.
    const int pS = Buscar(t, kMarcaSucursal);
    const int pN = Buscar(t, kMarcaNumero);
    const int pL = Buscar(t, kMarcaLetra);
    // Markers follow each other; two may share an underscore (an entry link of type
    // TC read as a voucher link: "_VER_ASIENTOTC_TC_SUCURSAL_" gives an empty type).
    e.completo = pS >= 0 && pS + 1 >= inicio && pN > pS && pL > pN;
    // An incomplete link leaves every value empty, and Rutear then opens nothing for it.
    if (!e.completo) return;
    // entre clamps a backward range to length 0, so a cut from 18 to 17 gives an empty value
    // instead of a negative length.
    auto entre = [&t](int desde, int hasta) { return enlaces::Decodificar(t.mid(desde, std::max(0, hasta - desde))); };
    // Example: in "_TC_FC_SUCURSAL_..." inicio is 4 and pS is 6, so tc is decoded from the 2
    // characters "FC".
    e.tc = entre(inicio, pS);
    const int iS = pS + static_cast<int>(kMarcaSucursal.size());
    e.sucursal = entre(iS, pN);
    const int iN = pN + static_cast<int>(kMarcaNumero.size());
    e.numero = entre(iN, pL);
    const int iL = pL + static_cast<int>(kMarcaLetra.size());
    if (corte.letraUnCaracter) {
        // One character of the letter as written (a blank letter came escaped).
        const int pC = corte.marcaCuenta.isEmpty() ? -1 : Buscar(t, corte.marcaCuenta, iL);
        // Decoding before left(1) makes an escape sequence count as the one character it stands
        // for; with no account marker after the letter, the whole rest of the text is decoded.
        const QString resto = enlaces::Decodificar(pC < 0 ? t.mid(iL) : t.mid(iL, pC - iL));
        e.letra = resto.left(1);
    } else {
        // Without the one-character rule, the letter is all the decoded text after its marker, so
        // any trailing text stays in it.
        e.letra = enlaces::Decodificar(t.mid(iL));
    }
    if (!corte.marcaCuenta.isEmpty()) {
        // This search starts at 0, not at the letter, and the account is everything after the
        // marker up to the end; cuenta stays empty when the marker is absent.
        const int pC = Buscar(t, corte.marcaCuenta);
        if (pC >= 0) e.cuenta = enlaces::Decodificar(t.mid(pC + corte.marcaCuenta.size()));
    }
}

Vinculo Clave(Vinculo::Tipo tipo, const QString& t, const QString& verbo, const Corte& corte) {
    Vinculo e;
    e.tipo = tipo;
    // The key starts right after the first occurrence of the verb; every caller first checks that
    // the verb is present.
    CortarClave(t, Buscar(t, verbo) + static_cast<int>(verbo.size()), corte, e);
    return e;
}

// The value after a marker that begins the link text ("" when the text holds the
// marker elsewhere only).
QString ValorInicial(const QString& t, const QString& marca) {
    // Example: "ARTICULO_123" yields the decoded "123".
    if (!t.startsWith(marca, Qt::CaseInsensitive)) return QString();
    return enlaces::Decodificar(t.mid(marca.size()));
}

}  // namespace

Grupo GrupoTipo(const QString& tcDado) {
    // Trimmed, so " PG " groups as Pagos. The lists share no name, so their order decides nothing,
    // and an empty or unknown type gives Ninguno.
    const QString tc = vb::Trim(tcDado);
    if (EnLista(tc, {"IR"})) return Grupo::StockRecepcion;
    if (EnLista(tc, {"FC", "NC", "DBC", "ND", "NCFP", "FP", "TK", "TKFC", "RM", "NP"})) return Grupo::Ventas;
    if (EnLista(tc, {"FCC", "FPC", "NCC", "NDC", "NCCP", "OC", "RMC"})) return Grupo::Compras;
    if (EnLista(tc, {"CBFP", "CB", "CBCT"})) return Grupo::Cobranzas;
    if (EnLista(tc, {"PG", "OPG", "PGFP"})) return Grupo::Pagos;
    if (EnLista(tc, {"NCPE"})) return Grupo::SoloAsiento;
    if (EnLista(tc, {"VJ"})) return Grupo::Excluido;
    return Grupo::Ninguno;
}

QString TextoEnlace(const QString& direccion) {
    // The path ends at the first "?" or "#", so slashes inside a query or anchor are not taken as
    // separators.
    int fin = static_cast<int>(direccion.size());
    for (QChar c : {QChar('?'), QChar('#')}) {
        const int p = static_cast<int>(direccion.indexOf(c));
        if (p >= 0 && p < fin) fin = p;
    }
    const QString ruta = direccion.left(fin);
    // Example: "a/b?c/d" has fin 3 and path "a/b", so barra is 1 and the result cut from the full
    // address is "b?c/d"; with no slash, barra is -1 and the whole address comes back.
    const int barra = static_cast<int>(std::max(ruta.lastIndexOf('/'), ruta.lastIndexOf('\\')));
    return direccion.mid(barra + 1);
}

// FullyEncoded keeps values escaped, so they are decoded exactly once, when CortarClave or
// ValorInicial cuts them.
QString TextoEnlace(const QUrl& direccion) { return TextoEnlace(direccion.toString(QUrl::FullyEncoded)); }

Vinculo Decodificar(Perfil perfil, const QString& direccion) {
    const QString t = TextoEnlace(direccion);
    auto tiene = [&](const QString& m) { return Buscar(t, m) >= 0; };
    // resto keeps the whole letter and reads no account.
    const Corte resto{false, QString()};
    switch (perfil) {
        case Perfil::Orden:
        case Perfil::Comprobante: {
            // These two windows test the voucher marker first, keep a one-character letter and
            // read the account after _CUENTA_.
            if (tiene(kMarcaTC)) return Clave(Vinculo::Comprobante, t, kMarcaTC, Corte{true, kMarcaCuenta});
            // Entry links read the account after _CUENTA_ on the order window and after
            // _CABCUENTA_ on the voucher window, matching what DireccionAsiento writes for each
            // page.
            if (tiene(kMarcaAsiento))
                return Clave(Vinculo::Asiento, t, kMarcaAsiento,
                             Corte{true, perfil == Perfil::Orden ? kMarcaCuenta : kMarcaCabCuenta});
            return {};
        }
        case Perfil::Stock:
            // The stock window reads both kinds of link with the whole letter and no account.
            if (tiene(kMarcaTC)) return Clave(Vinculo::Comprobante, t, kMarcaTC, resto);
            if (tiene(kMarcaAsiento)) return Clave(Vinculo::Asiento, t, kMarcaAsiento, resto);
            return {};
        case Perfil::Asiento:
        case Perfil::Recibo:
            // The article test comes first: any text holding "ARTICULO_" is an article link, with
            // an empty id unless the text starts with that marker.
            if (tiene(kMarcaArticulo)) {
                Vinculo e;
                e.tipo = Vinculo::Articulo;
                e.articulo = ValorInicial(t, kMarcaArticulo);
                return e;
            }
            if (tiene(kMarcaTC)) return Clave(Vinculo::Comprobante, t, kMarcaTC, resto);
            // Only the receipt window follows entry links; the entry window returns Ninguno for
            // them.
            if (perfil == Perfil::Recibo && tiene(kMarcaAsiento)) return Clave(Vinculo::Asiento, t, kMarcaAsiento, resto);
            return {};
        case Perfil::Cuenta:
            // This is tested before the voucher marker, so any text holding "CUENTA_" anywhere is
            // an account link here, with an empty code unless the text starts with it.
            if (tiene(kMarcaCuentaPopUp)) {
                Vinculo e;
                e.tipo = Vinculo::CuentaContable;
                e.cuenta = ValorInicial(t, kMarcaCuentaPopUp);
                return e;
            }
            if (tiene(kMarcaTC)) return Clave(Vinculo::Comprobante, t, kMarcaTC, resto);
            return {};
    }
    return {};
}

Destino Rutear(Perfil perfil, const Vinculo& e) {
    Destino d;
    // Only complete voucher and entry links route; anything else returns the default Destino with
    // Ventana::Ninguna.
    if ((e.tipo != Vinculo::Comprobante && e.tipo != Vinculo::Asiento) || !e.completo) return d;
    d.tc = vb::Trim(e.tc);
    d.sucursal = e.sucursal;
    d.numero = e.numero;
    d.letra = e.letra;
    // abrir sets the window fields on d, which already holds the key, and returns a copy of d.
    auto abrir = [&d](Ventana v, Instancia i, bool venta = false, bool conCuenta = false, const QString& cuenta = {}) {
        d.ventana = v;
        d.instancia = i;
        d.esVenta = venta;
        d.conCuenta = conCuenta;
        d.cuenta = cuenta;
        return d;
    };
    if (e.tipo == Vinculo::Asiento) {
        // The entry of the page's own voucher, on the one shared entry window.
        if (perfil == Perfil::Asiento || perfil == Perfil::Cuenta) return Destino{};
        const bool conCuenta = perfil == Perfil::Orden || perfil == Perfil::Comprobante;
        // conCuenta is always true here, but the account is passed only from the order and voucher
        // windows; the stock and receipt windows send an empty one.
        return abrir(Ventana::Asiento, Instancia::Compartida, false, true, conCuenta ? e.cuenta : QString());
    }
    // Voucher links choose by the group of the trimmed type; e.g. from the account window " PG "
    // trims to "PG", groups as Pagos and opens the shared receipt window with esVenta false.
    const Grupo g = GrupoTipo(d.tc);
    const Instancia nueva = Instancia::Nueva, compartida = Instancia::Compartida;
    switch (perfil) {
        case Perfil::Orden:
        case Perfil::Comprobante:
            switch (g) {
                // The order and voucher windows open a new window per link and pass the link's
                // account to voucher windows; receipts get esVenta true for both Cobranzas and
                // Pagos.
                case Grupo::StockRecepcion: return abrir(Ventana::Stock, nueva, true);
                case Grupo::Ventas: return abrir(Ventana::Comprobante, nueva, true, true, e.cuenta);
                case Grupo::Compras: return abrir(Ventana::Comprobante, nueva, false, true, e.cuenta);
                case Grupo::Cobranzas:
                case Grupo::Pagos: return abrir(Ventana::Recibo, nueva, true);
                case Grupo::SoloAsiento: return abrir(Ventana::Asiento, compartida);
                default: return Destino{};
            }
        case Perfil::Stock:
        case Perfil::Asiento:
        case Perfil::Recibo:
            // The stock, entry and receipt windows pass no account and have no stock route; a
            // SoloAsiento type opens the shared entry window only from the stock window.
            switch (g) {
                case Grupo::Ventas: return abrir(Ventana::Comprobante, nueva, true);
                case Grupo::Compras: return abrir(Ventana::Comprobante, nueva, false);
                case Grupo::Cobranzas:
                case Grupo::Pagos: return abrir(Ventana::Recibo, nueva, true);
                case Grupo::SoloAsiento:
                    if (perfil == Perfil::Stock) return abrir(Ventana::Asiento, compartida);
                    return Destino{};
                default: return Destino{};
            }
        case Perfil::Cuenta:
            switch (g) {
                // The account window reuses the shared windows and, unlike the other windows,
                // sends Pagos as not a sale.
                case Grupo::Ventas: return abrir(Ventana::Comprobante, compartida, true, true);
                case Grupo::Compras: return abrir(Ventana::Comprobante, compartida, false, true);
                case Grupo::Cobranzas: return abrir(Ventana::Recibo, compartida, true);
                case Grupo::Pagos: return abrir(Ventana::Recibo, compartida, false);
                case Grupo::Excluido: return Destino{};
                // Every group not listed, including Ninguno and StockRecepcion, opens the shared
                // entry window with conCuenta set and an empty account.
                default: return abrir(Ventana::Asiento, compartida, false, true);
            }
    }
    return Destino{};
}

QString DireccionComprobante(const QString& tc, const QString& sucursal, const QString& numero, const QString& letra,
                          const QString& cuenta, bool conCuenta) {
    using enlaces::Codificar;
    // The markers come in the order CortarClave expects, and each value is encoded so it cannot
    // hold a marker.
    QString s = kMarcaTC + Codificar(tc) + kMarcaSucursal + Codificar(sucursal) + kMarcaNumero + Codificar(numero) +
                kMarcaLetra + Codificar(letra);
    // With conCuenta set, the account marker is written even when the account is empty.
    if (conCuenta) s += kMarcaCuenta + Codificar(cuenta);
    return s;
}

QString DireccionAsiento(const QString& tc, const QString& sucursal, const QString& numero, const QString& letra,
                      const QString& marcaCuenta, const QString& cuenta) {
    using enlaces::Codificar;
    QString s = kMarcaAsiento + Codificar(tc) + kMarcaSucursal + Codificar(sucursal) + kMarcaNumero +
                Codificar(numero) + kMarcaLetra + Codificar(letra);
    // An empty marcaCuenta writes nothing after the letter, and cuenta is then ignored.
    if (!marcaCuenta.isEmpty()) s += marcaCuenta + Codificar(cuenta);
    return s;
}

QString ComandoArticulo(const QString& articulo, const QString& programa) {
    // The id goes through CompletarAncho with width 25 before it is appended after "@idarticulo=".
    return QStringLiteral("shell:") + programa + QStringLiteral(" @idarticulo=") + gLibFunciones().CompletarAncho(articulo, 25);
}

QString ProgramaArticulo() {
    const QString carpeta = plataforma::Entorno::CarpetaPrograma();
    // The folder text is joined directly to the name, so it must end in a separator; the bare name
    // is tried before the one with ".exe".
    for (const char* n : {"ruvenal", "ruvenal.exe"}) {
        const QFileInfo fi(carpeta + QLatin1String(n));
        // Only an existing regular file counts; a folder with that name is skipped.
        if (fi.exists() && fi.isFile()) return fi.absoluteFilePath();
    }
    return QString();
}

}  // namespace detalle
