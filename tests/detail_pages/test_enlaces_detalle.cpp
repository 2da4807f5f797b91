// Links of the detail pages: how each window reads an address, and which window a
// link opens from which window.
#include "detail_pages/EnlacesDetalle.h"

#include "platform/entorno.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace detalle;

namespace {

// Puts the link after a file URL folder, as a page in a work folder reports a clicked relative
// link; the cases expect decoding to read only the part after the folder.
QString En(const QString& enlace) { return QStringLiteral("file:///tmp/trabajo/") + enlace; }

// Gives a label for each window profile, used only in failure traces.
const char* Nombre(Perfil p) {
    switch (p) {
        case Perfil::Orden: return "Orden";
        case Perfil::Comprobante: return "Comprobante";
        case Perfil::Stock: return "Stock";
        case Perfil::Asiento: return "Asiento";
        case Perfil::Cuenta: return "Cuenta";
        case Perfil::Recibo: return "Recibo";
    }
    // Reached only by a value outside the six enumerators in the switch, for example one cast from
    // an integer.
    return "?";
}

}  // namespace

// Each row gives a window profile, an address and the link it should decode to; an empty string
// means that field must stay empty, and completo is true only when all three markers (type,
// branch, number) were found.
TEST(EnlacesDetalle, DecodificacionPorVentana) {
    struct Caso {
        Perfil perfil;
        QString direccion;
        Vinculo::Tipo tipo;
        QString tc, sucursal, numero, letra, cuenta, articulo;
        bool completo;
    };
    // One-letter aliases keep each row of the table on a line or two.
    const auto O = Perfil::Orden, C = Perfil::Comprobante, S = Perfil::Stock, A = Perfil::Asiento, P = Perfil::Cuenta,
               R = Perfil::Recibo;
    const auto Vc = Vinculo::Comprobante, Va = Vinculo::Asiento, Vr = Vinculo::Articulo, Vk = Vinculo::CuentaContable,
               V0 = Vinculo::Ninguno;
    // Both prefixes stop right after "_LETRA_", so each row appends its own letter and, where
    // needed, an account marker.
    const QString fc = QStringLiteral("_TC_FC_SUCURSAL_0001_NUMERO_00001234_LETRA_");
    const QString asi = QStringLiteral("_VER_ASIENTOTC_FC_SUCURSAL_0001_NUMERO_00001234_LETRA_");
    // The same address decodes differently per window. For example, fc + "AB_CUENTA_P1" gives
    // letter "A" and account "P1" in the order window, but fc + "A_CUENTA_P1" gives letter
    // "A_CUENTA_P1" in the stock window. In the account window it gives an account link with an
    // empty account.
    const std::vector<Caso> casos = {
        // Order and voucher windows: one letter, the account after "_CUENTA_".
        {O, En(fc + "A_CUENTA_PROV001"), Vc, "FC", "0001", "00001234", "A", "PROV001", "", true},
        {O, En(fc + "AB_CUENTA_P1"), Vc, "FC", "0001", "00001234", "A", "P1", "", true},
        {O, En("_tc_fc_sucursal_0001_numero_00001234_letra_a_cuenta_p1"), Vc, "fc", "0001", "00001234", "a", "p1", "", true},
        {O, En(fc + "A"), Vc, "FC", "0001", "00001234", "A", "", "", true},
        {O, En(asi + "A_CUENTA_PROV001"), Va, "FC", "0001", "00001234", "A", "PROV001", "", true},
        {C, En(fc + "AB_CUENTA_C9"), Vc, "FC", "0001", "00001234", "A", "C9", "", true},
        {C, En(asi + "A_CABCUENTA_C9"), Va, "FC", "0001", "00001234", "A", "C9", "", true},
        {C, En(asi + "A_CUENTA_C9"), Va, "FC", "0001", "00001234", "A", "", "", true},
        // Stock window: the letter is the rest of the address, no account.
        {S, En(fc + "AB"), Vc, "FC", "0001", "00001234", "AB", "", "", true},
        {S, En(fc + "A_CUENTA_P1"), Vc, "FC", "0001", "00001234", "A_CUENTA_P1", "", "", true},
        {S, En(asi + "X"), Va, "FC", "0001", "00001234", "X", "", "", true},
        // Entry window: article links first, then voucher links; entry links go ahead.
        {A, En("ARTICULO_ART%2001"), Vr, "", "", "", "", "", "ART 01", false},
        {A, En("articulo_a1"), Vr, "", "", "", "", "", "a1", false},
        {A, En(fc + "AB"), Vc, "FC", "0001", "00001234", "AB", "", "", true},
        {A, En(asi + "A"), V0, "", "", "", "", "", "", false},
        // Account window: account links first (a voucher link with "_CUENTA_" too).
        {P, En("CUENTA_1101"), Vk, "", "", "", "", "1101", "", false},
        {P, En(fc + "A_CUENTA_P1"), Vk, "", "", "", "", "", "", false},
        {P, En("_TC_IR_SUCURSAL_0001_NUMERO_00000007_LETRA_R"), Vc, "IR", "0001", "00000007", "R", "", "", true},
        {P, En(asi + "A"), V0, "", "", "", "", "", "", false},
        // Receipt window: article, voucher, then entry links; letter whole.
        {R, En(asi + "AB"), Va, "FC", "0001", "00001234", "AB", "", "", true},
        {R, En("ARTICULO_X" + fc + "A"), Vr, "", "", "", "", "", "X" + fc + "A", false},
        // Escaped values come back as written; the folder never counts.
        {O, En("_TC_FC%20%20_SUCURSAL_0001_NUMERO_00001234_LETRA_%20_CUENTA_P%20%23%25"), Vc, "FC  ", "0001", "00001234",
         " ", "P #%", "", true},
        {O, "file:///tmp/_TC_x/ControlDiferenciasCBTEdetalles.htm", V0, "", "", "", "", "", "", false},
        {S, "file:///C:%5Ctmp%5CFrmControlDiferenciasTCSTOCK.htm", V0, "", "", "", "", "", "", false},
        {A, "C:\\tmp\\trabajo\\ARTICULO_A1", Vr, "", "", "", "", "", "A1", false},
        {P, "C:\\tmp\\trabajo\\CUENTA_1.1", Vk, "", "", "", "", "1.1", "", false},
        // An entry link of type TC reads as a voucher link with an empty type.
        {O, En("_VER_ASIENTOTC_TC_SUCURSAL_0001_NUMERO_00000001_LETRA_A"), Vc, "", "0001", "00000001", "A", "", "", true},
        // A marker missing: recognised, incomplete.
        {O, En("_TC_FC_NUMERO_00001234_LETRA_A"), Vc, "", "", "", "", "", "", false},
        {C, En("_TC_FC_LETRA_A_NUMERO_1_SUCURSAL_2"), Vc, "", "", "", "", "", "", false},
        // The page files themselves go ahead.
        {O, En("ControlDiferenciasCBTEdetalles.htm"), V0, "", "", "", "", "", "", false},
        {C, En("FrmControlDiferenciasCBTEDetalle.htm"), V0, "", "", "", "", "", "", false},
        {P, En("FrmControlDiferenciasPopUp.htm"), V0, "", "", "", "", "", "", false},
        {A, "about:blank", V0, "", "", "", "", "", "", false},
    };
    // SCOPED_TRACE adds the window and address to every failure inside the loop, so the failing
    // row can be found among many.
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::string(Nombre(k.perfil)) + " " + k.direccion.toStdString());
        // Every field is compared, including the ones expected empty, so a value picked up from
        // the wrong marker also fails.
        const Vinculo e = Decodificar(k.perfil, k.direccion);
        EXPECT_EQ(e.tipo, k.tipo);
        EXPECT_EQ(e.completo, k.completo);
        EXPECT_EQ(e.tc, k.tc);
        EXPECT_EQ(e.sucursal, k.sucursal);
        EXPECT_EQ(e.numero, k.numero);
        EXPECT_EQ(e.letra, k.letra);
        EXPECT_EQ(e.cuenta, k.cuenta);
        EXPECT_EQ(e.articulo, k.articulo);
    }
    // The same through a QUrl as the browser reports it.
    const Vinculo u = Decodificar(Perfil::Orden, QUrl::fromLocalFile(QStringLiteral("/tmp/a b/")).resolved(
                                                     QUrl(QStringLiteral("_TC_FC_SUCURSAL_0001_NUMERO_2_LETRA_A_CUENTA_X%20Y"))));
    // The folder "/tmp/a b/" holds a blank and the account holds "%20". Decoding must skip the
    // folder and unescape only the value, giving "X Y".
    EXPECT_EQ(u.tipo, Vinculo::Comprobante);
    EXPECT_EQ(u.cuenta, QStringLiteral("X Y"));
}

// Expected: case is ignored ("ir"), surrounding blanks are trimmed ("FC  ", " oc "), and only
// whole codes match. So "F", "FCCX" and the empty string all give Ninguno.
TEST(EnlacesDetalle, GruposDeTipos) {
    const std::vector<std::pair<const char*, Grupo>> casos = {
        {"IR", Grupo::StockRecepcion}, {"ir", Grupo::StockRecepcion}, {"FC", Grupo::Ventas},   {"NC", Grupo::Ventas},
        {"DBC", Grupo::Ventas},        {"ND", Grupo::Ventas},         {"NCFP", Grupo::Ventas}, {"FP", Grupo::Ventas},
        {"TK", Grupo::Ventas},         {"TKFC", Grupo::Ventas},       {"RM", Grupo::Ventas},   {"NP", Grupo::Ventas},
        {"FCC", Grupo::Compras},       {"FPC", Grupo::Compras},       {"NCC", Grupo::Compras}, {"NDC", Grupo::Compras},
        {"NCCP", Grupo::Compras},      {"OC", Grupo::Compras},        {"RMC", Grupo::Compras}, {"CBFP", Grupo::Cobranzas},
        {"CB", Grupo::Cobranzas},      {"CBCT", Grupo::Cobranzas},    {"PG", Grupo::Pagos},    {"OPG", Grupo::Pagos},
        {"PGFP", Grupo::Pagos},        {"NCPE", Grupo::SoloAsiento},  {"VJ", Grupo::Excluido}, {"FC  ", Grupo::Ventas},
        {" oc ", Grupo::Compras},      {"F", Grupo::Ninguno},         {"FCCX", Grupo::Ninguno}, {"", Grupo::Ninguno},
    };
    // The codes are ASCII, so fromLatin1 reads them as written; the code is printed with a
    // failure.
    for (const auto& [tc, g] : casos) EXPECT_EQ(GrupoTipo(QString::fromLatin1(tc)), g) << tc;
}

// Each cell is a four-letter code built by Codigo below, or "-" alone when the link opens nothing.
// For example, "FC" from the order window is "Cnvk": voucher window, new instance, sales, with the
// link's account. From the account window it is "Ccve": shared instance, with an empty account.
TEST(EnlacesDetalle, TablaDeRutasDeEnlacesDeComprobante) {
    // Expected per window: target (- none, S stock, C voucher, R receipt, A entry),
    // instance (n new, c shared), sales flag (v / f), account passed (k: the link's,
    // e: empty, -: not passed).
    struct Fila {
        const char* tc;
        // Used for both the order and the voucher windows (see the columns below).
        const char* orden;  // order and voucher windows
        const char* stock;
        const char* asiento;
        const char* cuenta;
        const char* recibo;
    };
    // Unknown types ("XX", "") and the stock type "IR" route from the account window only, and
    // always to the entry window. "VJ" routes nowhere.
    const std::vector<Fila> tabla = {
        {"IR", "Snv-", "-", "-", "Acfe", "-"},
        {"FC", "Cnvk", "Cnv-", "Cnv-", "Ccve", "Cnv-"},
        {"fc", "Cnvk", "Cnv-", "Cnv-", "Ccve", "Cnv-"},
        {"FCC", "Cnfk", "Cnf-", "Cnf-", "Ccfe", "Cnf-"},
        {"OC", "Cnfk", "Cnf-", "Cnf-", "Ccfe", "Cnf-"},
        {"CB", "Rnv-", "Rnv-", "Rnv-", "Rcv-", "Rnv-"},
        {"CBCT", "Rnv-", "Rnv-", "Rnv-", "Rcv-", "Rnv-"},
        {"PG", "Rnv-", "Rnv-", "Rnv-", "Rcf-", "Rnv-"},
        {"OPG", "Rnv-", "Rnv-", "Rnv-", "Rcf-", "Rnv-"},
        {"NCPE", "Acf-", "Acf-", "-", "Acfe", "-"},
        {"VJ", "-", "-", "-", "-", "-"},
        {"XX", "-", "-", "-", "Acfe", "-"},
        {"", "-", "-", "-", "Acfe", "-"},
    };
    // Any window other than Stock, Comprobante or Recibo is coded 'A'. A "-" result stops here, so
    // instance, flag and account are not compared when no window opens.
    auto Codigo = [](const Destino& d) -> std::string {
        if (d.ventana == Ventana::Ninguna) return "-";
        std::string s;
        s += d.ventana == Ventana::Stock ? 'S' : d.ventana == Ventana::Comprobante ? 'C' : d.ventana == Ventana::Recibo ? 'R' : 'A';
        s += d.instancia == Instancia::Nueva ? 'n' : 'c';
        s += d.esVenta ? 'v' : 'f';
        // '-' when no account is passed, whatever cuenta holds. 'e' when one is passed but empty;
        // 'k' when the link's account is passed.
        s += !d.conCuenta ? '-' : d.cuenta.isEmpty() ? 'e' : 'k';
        return s;
    };
    for (const Fila& f : tabla) {
        // The link is built by hand rather than decoded, so routing is tested alone. The same
        // account is set for every window, even ones whose decoding never fills it; the table then
        // shows where routing drops it.
        Vinculo v;
        v.tipo = Vinculo::Comprobante;
        v.completo = true;
        v.tc = QString::fromLatin1(f.tc);
        v.sucursal = QStringLiteral("0001");
        v.numero = QStringLiteral("00001234");
        v.letra = QStringLiteral("A");
        v.cuenta = QStringLiteral("PROV001");  // what the order and voucher windows decode
        // Both the order and the voucher windows are checked against the same column.
        const std::vector<std::pair<Perfil, const char*>> columnas = {
            {Perfil::Orden, f.orden},     {Perfil::Comprobante, f.orden}, {Perfil::Stock, f.stock},
            {Perfil::Asiento, f.asiento}, {Perfil::Cuenta, f.cuenta},     {Perfil::Recibo, f.recibo},
        };
        for (const auto& [perfil, esperado] : columnas) {
            const Destino d = Rutear(perfil, v);
            EXPECT_EQ(Codigo(d), std::string(esperado)) << f.tc << " en " << Nombre(perfil);
            if (d.ventana != Ventana::Ninguna) {
                // The routed type is the link's type trimmed, with case kept: "fc" stays "fc".
                EXPECT_EQ(d.tc, v.tc.trimmed());
                // Branch, number and letter pass through unchanged: "0001" + "00001234" + "A".
                EXPECT_EQ(d.sucursal + d.numero + d.letra, QStringLiteral("000100001234A"));
                // The account is compared only when one is passed and it is not empty.
                if (d.conCuenta && !d.cuenta.isEmpty()) {
                    EXPECT_EQ(d.cuenta, QStringLiteral("PROV001"));
                }
            }
        }
    }
}

// Each row decodes an address in a window and routes the result from the same window.
TEST(EnlacesDetalle, RutasDeDireccionesCompletas) {
    // Decoding and routing together, as a window's navigation handler does them.
    struct Caso {
        Perfil perfil;
        QString enlace;
        Ventana ventana;
        Instancia instancia;
        bool esVenta;
        QString tc, letra, cuenta;
    };
    // Rows to note: from the order window "PG" goes to the receipt window with the sales flag set
    // and no account. From the account window it goes to a shared receipt window without the flag.
    // An entry link for "OC" keeps letter "A" of "AB" in the order window, while the stock window
    // keeps "AB".
    const std::vector<Caso> casos = {
        // The escaped blanks of a padded type are trimmed before routing.
        {Perfil::Orden, "_TC_FC%20%20_SUCURSAL_0001_NUMERO_00001234_LETRA_A_CUENTA_P1", Ventana::Comprobante,
         Instancia::Nueva, true, "FC", "A", "P1"},
        {Perfil::Orden, "_TC_PG_SUCURSAL_0001_NUMERO_00000009_LETRA_X_CUENTA_P1", Ventana::Recibo, Instancia::Nueva, true,
         "PG", "X", ""},
        {Perfil::Cuenta, "_TC_PG_SUCURSAL_0001_NUMERO_00000009_LETRA_X", Ventana::Recibo, Instancia::Compartida, false,
         "PG", "X", ""},
        {Perfil::Orden, "_VER_ASIENTOTC_OC_SUCURSAL_0001_NUMERO_00000101_LETRA_AB_CUENTA_PROV001", Ventana::Asiento,
         Instancia::Compartida, false, "OC", "A", "PROV001"},
        {Perfil::Comprobante, "_VER_ASIENTOTC_FC_SUCURSAL_0001_NUMERO_00001234_LETRA_A_CABCUENTA_C9", Ventana::Asiento,
         Instancia::Compartida, false, "FC", "A", "C9"},
        {Perfil::Stock, "_VER_ASIENTOTC_IR_SUCURSAL_0001_NUMERO_00000007_LETRA_AB", Ventana::Asiento,
         Instancia::Compartida, false, "IR", "AB", ""},
        {Perfil::Recibo, "_VER_ASIENTOTC_CB_SUCURSAL_0001_NUMERO_00000007_LETRA_C", Ventana::Asiento,
         Instancia::Compartida, false, "CB", "C", ""},
        {Perfil::Stock, "_TC_IR_SUCURSAL_0001_NUMERO_00000007_LETRA_R", Ventana::Ninguna, Instancia::Nueva, false, "",
         "", ""},
        {Perfil::Cuenta, "_TC_IR_SUCURSAL_0001_NUMERO_00000007_LETRA_R", Ventana::Asiento, Instancia::Compartida, false,
         "IR", "R", ""},
        {Perfil::Cuenta, "_TC_VJ_SUCURSAL_0001_NUMERO_00000007_LETRA_R", Ventana::Ninguna, Instancia::Nueva, false, "",
         "", ""},
        {Perfil::Orden, "_VER_ASIENTOTC_TC_SUCURSAL_0001_NUMERO_00000001_LETRA_A", Ventana::Ninguna, Instancia::Nueva,
         false, "", "", ""},
        {Perfil::Orden, "_TC_FC_NUMERO_00001234_LETRA_A", Ventana::Ninguna, Instancia::Nueva, false, "", "", ""},
        {Perfil::Asiento, "_VER_ASIENTOTC_FC_SUCURSAL_0001_NUMERO_00001234_LETRA_A", Ventana::Ninguna, Instancia::Nueva,
         false, "", "", ""},
    };
    // SCOPED_TRACE names the window and link for any failing check in this pass.
    for (const Caso& k : casos) {
        SCOPED_TRACE(std::string(Nombre(k.perfil)) + " " + k.enlace.toStdString());
        const Destino d = Rutear(k.perfil, Decodificar(k.perfil, En(k.enlace)));
        EXPECT_EQ(d.ventana, k.ventana);
        // When no window opens, the rest of the destination is left unchecked.
        if (k.ventana == Ventana::Ninguna) continue;
        EXPECT_EQ(d.instancia, k.instancia);
        EXPECT_EQ(d.esVenta, k.esVenta);
        EXPECT_EQ(d.tc, k.tc);
        EXPECT_EQ(d.letra, k.letra);
        EXPECT_EQ(d.cuenta, k.cuenta);
    }
}

// A value written by DireccionComprobante must decode back to what was given.
TEST(EnlacesDetalle, DireccionesEscritasSeLeenIgual) {
    // The account holds "_CUENTA_" and '#'. Written as "~5F" and "~23", the underscores no longer
    // look like a marker, and blanks become "~20".
    const QString v = DireccionComprobante(QStringLiteral("FC  "), QStringLiteral("0001"), QStringLiteral("00001234"),
                                           QStringLiteral("A"), QStringLiteral("P 1_CUENTA_#"), true);
    // Traced: "FC  " gives "FC~20~20", and "P 1_CUENTA_#" gives "P~201~5FCUENTA~5F~23".
    EXPECT_EQ(v, QStringLiteral("_TC_FC~20~20_SUCURSAL_0001_NUMERO_00001234_LETRA_A_CUENTA_P~201~5FCUENTA~5F~23"));
    const Vinculo e = Decodificar(Perfil::Orden, En(v));
    EXPECT_EQ(e.tc, QStringLiteral("FC  "));
    EXPECT_EQ(e.cuenta, QStringLiteral("P 1_CUENTA_#"));
    // The four-argument call writes no account part, ending at the letter.
    EXPECT_EQ(DireccionComprobante("IR", "0001", "00000007", "R"), QStringLiteral("_TC_IR_SUCURSAL_0001_NUMERO_00000007_LETRA_R"));
    // The marker argument picks the text before the account: "_CUENTA_" for kMarcaCuenta,
    // "_CABCUENTA_" for kMarcaCabCuenta.
    EXPECT_EQ(DireccionAsiento("OC", "0001", "00000101", "A", kMarcaCuenta, "PROV001"),
              QStringLiteral("_VER_ASIENTOTC_OC_SUCURSAL_0001_NUMERO_00000101_LETRA_A_CUENTA_PROV001"));
    EXPECT_EQ(DireccionAsiento("FC", "0001", "00001234", "A", kMarcaCabCuenta, "C9"),
              QStringLiteral("_VER_ASIENTOTC_FC_SUCURSAL_0001_NUMERO_00001234_LETRA_A_CABCUENTA_C9"));
    // A "_CABCUENTA_" entry link read in the voucher window keeps its account, and the blank in "C
    // 9" comes back after escaping.
    const Vinculo a = Decodificar(Perfil::Comprobante, En(DireccionAsiento("FC", "0001", "00001234", "A", kMarcaCabCuenta, "C 9")));
    EXPECT_EQ(a.tipo, Vinculo::Asiento);
    EXPECT_EQ(a.cuenta, QStringLiteral("C 9"));
}

// Checks that the article program is found only as a file named "ruvenal" in the program folder;
// otherwise an empty string is returned.
TEST(EnlacesDetalle, ProgramaDeArticulos) {
    QTemporaryDir d;
    plataforma::Entorno::FijarCarpetaPrograma(d.path());
    EXPECT_EQ(ProgramaArticulo(), QString());
    QDir().mkpath(d.path() + QStringLiteral("/ruvenal"));  // a folder is no program
    EXPECT_EQ(ProgramaArticulo(), QString());
    // The folder is removed so a file of the same name can be created.
    QDir(d.path()).rmdir(QStringLiteral("ruvenal"));
    QFile f(d.path() + QStringLiteral("/ruvenal"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_EQ(ProgramaArticulo(), d.path() + QStringLiteral("/ruvenal"));
    // Traced: "ART01" has 5 characters plus 20 blanks, giving an id field of 25.
    EXPECT_EQ(ComandoArticulo(QStringLiteral("ART01")),
              QStringLiteral("shell:ruvenal @idarticulo=ART01") + QString(20, QLatin1Char(' ')));
    // A 30-character id also yields 25 characters after the prefix, so longer ids are cut to 25.
    EXPECT_EQ(ComandoArticulo(QString(30, QLatin1Char('X'))).size(), QStringLiteral("shell:ruvenal @idarticulo=").size() + 25);
    // Restores the program folder so later tests do not see the temporary one.
    plataforma::Entorno::Restablecer();
}
