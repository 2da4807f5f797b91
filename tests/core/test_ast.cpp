// Chart-of-accounts levels, retention accounts and payment kinds, on the demo company.
#include "core/Configuracion.h"
#include "core/FormatosNumero.h"
#include "core/ast.h"
#include "database/DB_Dll.h"
#include "platform/dialogos.h"
#include "support/soporte.h"

#include <gtest/gtest.h>

namespace {

// Each test opens the demo company's embedded database on the global gBaseDatos and adds five
// MA_CUENTAS rows. The rows cover debit, card, lower-case cash, other-retention and empty-code
// accounts, and the kind tests below look them up.
class PlanDeCuentas : public soporte::PruebaConCarpeta {
protected:
    void SetUp() override {
        // The base setup runs before the demo database is created and opened.
        soporte::PruebaConCarpeta::SetUp();
        const QString archivo = soporte::CrearDemo();
        // The code under test reads the global gBaseDatos. The connection is opened here directly,
        // so its open, admin and user fields are filled in by hand.
        gBaseDatos->gCnn = soporte::AbrirEmbebida(archivo);
        gBaseDatos->gOpenFlag = true;
        gBaseDatos->gEsAdmin = true;
        gBaseDatos->gUsuario = QStringLiteral("sa");
        // Debit and card accounts, and a cash account stored in lower case.
        Ejecutar("INSERT INTO MA_CUENTAS (Codigo, Descripcion, CodigoOpcional, TipoCuenta, Titulo, Imputable, "
                 "TipoVista, MedioDePago) VALUES ('1110601', 'Débito Banco Nación', 'DEBNA', 'G', 0, 1, 'BC', 'DB')");
        // A card account with the alternative code TARJ, used by the alternative-code card
        // lookups.
        Ejecutar("INSERT INTO MA_CUENTAS (Codigo, Descripcion, CodigoOpcional, TipoCuenta, Titulo, Imputable, "
                 "MedioDePago) VALUES ('1110599', 'Tarjetas de crédito', 'TARJ', 'G', 0, 1, 'TJ')");
        // TiposDeCuentaPorCodigo expects this row to count as cash, so the kind 'ef' must match
        // regardless of case.
        Ejecutar("INSERT INTO MA_CUENTAS (Codigo, Descripcion, TipoCuenta, Titulo, Imputable, MedioDePago) "
                 "VALUES ('1110199', 'Caja chica', 'G', 0, 1, 'ef')");
        // Kind RO counts as cash-or-retention in the kind tests, alongside the demo's 115010x
        // accounts.
        Ejecutar("INSERT INTO MA_CUENTAS (Codigo, Descripcion, TipoCuenta, Titulo, Imputable, MedioDePago) "
                 "VALUES ('1150199', 'Otras retenciones', 'G', 0, 1, 'RO')");
        // An account whose code is empty: what a key of blanks alone finds.
        Ejecutar("INSERT INTO MA_CUENTAS (Codigo, Descripcion, TipoCuenta, Titulo, Imputable, MedioDePago) "
                 "VALUES ('', 'Cuenta sin código', 'G', 0, 1, 'TJ')");
    }
    void TearDown() override {
        // Database instances are released before the base teardown, the reverse of the order in
        // SetUp.
        LiberarInstanciasDB();
        soporte::PruebaConCarpeta::TearDown();
    }
    // The SQL is taken as UTF-8 so that accented descriptions reach the table intact.
    void Ejecutar(const char* sql) { gBaseDatos->gCnn->Execute(QString::fromUtf8(sql)); }
    // Replaces a Contabilidad setting by deleting and then inserting, so a key never has two rows.
    // Both texts go into the SQL as they are, so they must not contain apostrophes.
    void Ajuste(const QString& clave, const QString& valor) {
        gBaseDatos->gCnn->Execute(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE Clave = '%1'").arg(clave));
        gBaseDatos->gCnn->Execute(QStringLiteral("INSERT INTO TA_CONFIGURACION (Grupo, Clave, Valor, PoliticaNegocio, "
                                                 "ValorAux) VALUES ('Contabilidad', '%1', '%2', 0, '')")
                                      .arg(clave, valor));
    }
    // Writes the six level widths in level order, from chapter to subaccount. valores must hold at
    // least six entries.
    void Anchos(const QStringList& valores) {
        const char* claves[] = {"DIGITOS_CAPITULO", "DIGITOS_SUBCAPITULO", "DIGITOS_RUBRO",
                                "DIGITOS_SUBRUBRO", "DIGITOS_CUENTA",      "DIGITOS_SUBCUENTA"};
        for (int i = 0; i < 6; ++i) Ajuste(QString::fromLatin1(claves[i]), valores.at(i));
    }
};

// Each case writes six widths, then reads widths and level ends. Widths are read as numbers
// rounded half to even (2.5 gives 2, 3.5 gives 4, 1.5 gives 2), and blank or non-numeric text
// reads as 0. Each end is the running sum of the widths up to that level. In the second case that
// is 2, 2+4=6, 6, 6, 6+4=10, 10, with a total of 10.
TEST_F(PlanDeCuentas, AnchosYFinesDeNivel) {
    const struct {
        QStringList anchos;
        std::array<int, 7> digitos;  // six widths and the total
        // Each level's last position in the code, that is, the running sum of the widths.
        std::array<int, 6> fines;
    } casos[] = {
        {{"1", "1", "2", "2", "3", "3"}, {1, 1, 2, 2, 3, 3, 12}, {1, 2, 4, 6, 9, 12}},
        {{"2.5", "3.5", " ", "abc", "4", "0"}, {2, 4, 0, 0, 4, 0, 10}, {2, 6, 6, 6, 10, 10}},
        {{"1.5", "1.5", "1", "1", "1", "1"}, {2, 2, 1, 1, 1, 1, 8}, {2, 4, 5, 6, 7, 8}},
    };
    for (const auto& c : casos) {
        Anchos(c.anchos);
        LeerDigitosPlanCuentas();
        // Positions are built from the widths just read, so this call comes after
        // LeerDigitosPlanCuentas.
        LeerPosicionesNiveles();
        const std::array<int, 7> digitos = {gDigitosCapitulo, gDigitosSubCapitulo, gDigitosRubro, gDigitosSubRubro,
                                            gDigitosCuenta,   gDigitosSubCuenta,   gDigitosTotal};
        const std::array<int, 6> fines = {gFinCapitulo, gFinSubCapitulo, gFinRubro, gFinSubRubro, gFinCuenta, gFinSubCuenta};
        EXPECT_EQ(digitos, c.digitos) << c.anchos.join(',').toStdString();
        EXPECT_EQ(fines, c.fines) << c.anchos.join(',').toStdString();
        // The longest account code ends where the last level ends.
        EXPECT_EQ(gLargoCuentaMaximo, gFinSubCuenta);
    }
}

TEST_F(PlanDeCuentas, SinAnchosTodoEsCero) {
    gBaseDatos->gCnn->Execute(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE Clave LIKE 'DIGITOS%'"));
    // Stale non-zero values are set first, so the test shows that the reads overwrite them with 0
    // rather than leave them.
    gDigitosTotal = 7;
    gFinSubCuenta = 7;
    LeerDigitosPlanCuentas();
    LeerPosicionesNiveles();
    EXPECT_EQ(gDigitosTotal, 0);
    EXPECT_EQ(gFinCapitulo, 0);
    EXPECT_EQ(gFinSubCuenta, 0);
    EXPECT_EQ(gLargoCuentaMaximo, 0);
}

// A width beyond the 16-bit range raises ErrorVB number 6, an overflow.
TEST_F(PlanDeCuentas, AnchosFueraDeRangoDesbordan) {
    Anchos({"40000", "1", "1", "1", "1", "1"});
    try {
        LeerDigitosPlanCuentas();
        // Reached only if the read did not throw.
        FAIL();
    } catch (const plataforma::ErrorVB& e) {
        EXPECT_EQ(e.Number, 6);
    }
    // Each width fits, their sum does not.
    Anchos({"20000", "20000", "0", "0", "0", "0"});
    EXPECT_THROW(LeerDigitosPlanCuentas(), plataforma::ErrorVB);
    // Building the level ends from these widths overflows in the same way.
    EXPECT_THROW(LeerPosicionesNiveles(), plataforma::ErrorVB);
}

// Collection (true) reads the CB_ columns and payment (false) reads the payment columns of the
// TA_CUENTASIVA row. Blanks fall back to the CFI_ columns or to the CuentaDesCuentosObtenidos
// setting.
TEST_F(PlanDeCuentas, CuentasDeRetencion) {
    struct Salida {
        QString iva, iibb, ganancias, descuento;
    };
    auto obtener = [](bool cobranza) {
        // The outputs start as "x", so any output the call leaves untouched would show.
        Salida s{"x", "x", "x", "x"};
        ObtenerCuentasRetenciones(s.iva, s.iibb, s.ganancias, s.descuento, cobranza);
        return s;
    };
    // The demo row.
    Salida cb = obtener(true), pg = obtener(false);
    // Collection accounts come from the 1150xxx range and payment accounts from 2140xxx. The
    // discount accounts differ by side.
    EXPECT_EQ(cb.iva, "1150101");
    EXPECT_EQ(cb.ganancias, "1150102");
    EXPECT_EQ(cb.iibb, "1150103");
    EXPECT_EQ(cb.descuento, "4210101");
    EXPECT_EQ(pg.iva, "2140101");
    EXPECT_EQ(pg.ganancias, "2140102");
    EXPECT_EQ(pg.iibb, "2140103");
    EXPECT_EQ(pg.descuento, "4210102");

    // Blank collection columns fall back to the CFI_ columns and to the setting; the
    // payment columns are not consulted for a collection.
    Ejecutar("UPDATE TA_CUENTASIVA SET CB_RETIVA = '   ', CB_RETGAN = NULL, CB_RETIB = '', CB_DESCUENTO = ' ', "
             "CFI_RETPERC = ' 9990001 ', CFI_RETIGAN = '9990002', CFI_RETIBTOS = '9990003'");
    // With the setting gone, the discount shows what a missing setting reads as.
    gBaseDatos->gCnn->Execute(QStringLiteral("DELETE FROM TA_CONFIGURACION WHERE Clave = 'CuentaDesCuentosObtenidos'"));
    cb = obtener(true);
    // The CFI_ value ' 9990001 ' comes back trimmed.
    EXPECT_EQ(cb.iva, "9990001");
    EXPECT_EQ(cb.ganancias, "9990002");
    EXPECT_EQ(cb.iibb, "9990003");
    EXPECT_EQ(cb.descuento, " ");  // a missing setting reads as one blank
    Ajuste(QStringLiteral("CuentaDesCuentosObtenidos"), QStringLiteral("4210109"));
    EXPECT_EQ(obtener(true).descuento, "4210109");
    // Blanking the collection columns leaves the payment side unchanged.
    EXPECT_EQ(obtener(false).iva, "2140101");

    // No row: empty retention accounts and the configured discount account, alike.
    Ejecutar("DELETE FROM TA_CUENTASIVA");
    // Without a row, both sides give empty retention accounts but still the configured discount
    // account.
    for (bool cobranza : {true, false}) {
        const Salida s = obtener(cobranza);
        EXPECT_EQ(s.iva, "");
        EXPECT_EQ(s.ganancias, "");
        EXPECT_EQ(s.iibb, "");
        EXPECT_EQ(s.descuento, "4210109");
    }
}

// Every kind test writes the account's description whether its answer is true or false. Banco
// Nación is both a bank and a cheque account.
TEST_F(PlanDeCuentas, TiposDeCuentaPorCodigo) {
    const struct {
        const char* codigo;
        bool efectivo, bancaria, debito, cheque, tarjeta;
        const char* descripcion;
    } casos[] = {
        {"1110101", true, false, false, false, false, "Caja mostrador"},
        {"1110199", true, false, false, false, false, "Caja chica"},  // "ef" in lower case
        {"1150101", true, false, false, false, false, "Retenciones de IVA sufridas"},
        {"1150102", true, false, false, false, false, "Retenciones de Ganancias sufridas"},
        {"1150103", true, false, false, false, false, "Retenciones de Ingresos Brutos sufridas"},
        {"1150199", true, false, false, false, false, "Otras retenciones"},
        {"1110201", false, true, false, true, false, "Banco Nación cuenta corriente"},  // bank and cheque
        {"1110301", false, false, false, true, false, "Valores a depositar"},
        {"1110601", false, false, true, false, false, "Débito Banco Nación"},
        {"1110599", false, false, false, false, true, "Tarjetas de crédito"},
        {"4110101", false, false, false, false, false, "Ventas"},
        {" 1110101 ", true, false, false, false, false, "Caja mostrador"},  // the key is trimmed
    };
    for (const auto& c : casos) {
        const QString codigo = QString::fromUtf8(c.codigo);
        const QString esperada = QString::fromUtf8(c.descripcion);
        // "antes" shows that the cash test overwrites the description.
        QString d = QStringLiteral("antes");
        EXPECT_EQ(EsCuentaEfectivoORetencion(QString(), d, codigo), c.efectivo) << c.codigo;
        EXPECT_EQ(d, esperada);
        QString cuenta = codigo;
        d.clear();
        EXPECT_EQ(EsCuentaBancaria(QString(), cuenta, QString(), d), c.bancaria) << c.codigo;
        EXPECT_EQ(d, esperada);
        // The bank test takes the code by reference and writes it back trimmed.
        EXPECT_EQ(cuenta, codigo.trimmed());
        // Reset, because the bank call above trimmed cuenta.
        cuenta = codigo;
        d.clear();
        EXPECT_EQ(EsCuentaDebito(QString(), cuenta, QString(), d), c.debito) << c.codigo;
        EXPECT_EQ(d, esperada);
        d.clear();
        EXPECT_EQ(EsCuentaCheque(QString(), d, codigo), c.cheque) << c.codigo;
        EXPECT_EQ(d, esperada);
        d.clear();
        EXPECT_EQ(EsCuentaTarjeta(QString(), d, codigo), c.tarjeta) << c.codigo;
        EXPECT_EQ(d, esperada);
    }
}

TEST_F(PlanDeCuentas, TiposDeCuentaPorCodigoOpcional) {
    // The bank test looks up by the alternative code and hands the account code back.
    QString cuenta = QStringLiteral("ignorado"), d;
    EXPECT_TRUE(EsCuentaBancaria(QStringLiteral("BNA"), cuenta, QString(), d));
    EXPECT_EQ(cuenta, QStringLiteral("1110201"));
    EXPECT_EQ(d, QString::fromUtf8("Banco Nación cuenta corriente"));
    cuenta.clear();
    EXPECT_TRUE(EsCuentaDebito(QStringLiteral("DEBNA"), cuenta, QString(), d));
    EXPECT_EQ(cuenta, QStringLiteral("1110601"));
    // Cheque and card use the alternative code only when the code is empty.
    d.clear();
    EXPECT_TRUE(EsCuentaCheque(QStringLiteral(" BNA "), d, QString()));
    EXPECT_TRUE(EsCuentaTarjeta(QStringLiteral("TARJ"), d, QString()));
    EXPECT_EQ(d, QString::fromUtf8("Tarjetas de crédito"));
    // When a code is given, the alternative code TARJ is not used. Caja mostrador is found
    // instead, and it is not a card.
    EXPECT_FALSE(EsCuentaTarjeta(QStringLiteral("TARJ"), d, QStringLiteral("1110101")));
    EXPECT_EQ(d, QStringLiteral("Caja mostrador"));
    // Cash by the alternative code, then by the code when no alternative code matches.
    d = QStringLiteral("antes");
    // BNA finds a row, so its description is written, but that account is not cash.
    EXPECT_FALSE(EsCuentaEfectivoORetencion(QStringLiteral("BNA"), d, QString()));
    EXPECT_EQ(d, QString::fromUtf8("Banco Nación cuenta corriente"));
    // No alternative code equals "1110101", so the same text is looked up as an account code and
    // finds cash.
    EXPECT_TRUE(EsCuentaEfectivoORetencion(QStringLiteral("1110101"), d, QString()));
    EXPECT_EQ(d, QStringLiteral("Caja mostrador"));
}

TEST_F(PlanDeCuentas, ClavesVaciasYCuentasInexistentes) {
    // Both keys empty or blank: False, nothing looked up, outputs kept (the cash test
    // empties its description).
    QString d = QStringLiteral("antes"), cuenta;
    // Blanks count as an empty key.
    EXPECT_FALSE(EsCuentaCheque(QStringLiteral("   "), d, QString()));
    EXPECT_EQ(d, QStringLiteral("antes"));
    cuenta = QStringLiteral("   ");
    EXPECT_FALSE(EsCuentaBancaria(QString(), cuenta, QString(), d));
    EXPECT_EQ(cuenta, QStringLiteral("   "));
    EXPECT_FALSE(EsCuentaEfectivoORetencion(QStringLiteral("  "), d, QString()));
    // The cash test clears its description even when no lookup happens.
    EXPECT_EQ(d, QString());
    // A first-choice key of blanks is still looked up, as the empty code.
    d.clear();
    // A code of blanks finds the row with the empty code inserted in SetUp, whose kind is TJ.
    EXPECT_TRUE(EsCuentaTarjeta(QString(), d, QStringLiteral("   ")));
    EXPECT_EQ(d, QString::fromUtf8("Cuenta sin código"));
    // An account that does not exist: False, outputs kept.
    d = QStringLiteral("antes");
    cuenta = QStringLiteral("9999999");
    EXPECT_FALSE(EsCuentaCheque(QString(), d, QStringLiteral("9999999")));
    EXPECT_FALSE(EsCuentaDebito(QString(), cuenta, QString(), d));
    EXPECT_EQ(d, QStringLiteral("antes"));
    EXPECT_EQ(cuenta, QStringLiteral("9999999"));
    // The cash test empties its description even for an account that does not exist.
    EXPECT_FALSE(EsCuentaEfectivoORetencion(QString(), d, QStringLiteral("9999999")));
    EXPECT_EQ(d, QString());
}

}  // namespace

namespace {

// With TA_CUENTASIVA dropped, the lookup fails. The error goes to the log file and to a box whose
// title names CuentaIVADF.
TEST_F(PlanDeCuentas, CuentasDeRetencionConErrorVanAlCuadroDeErrores) {
    Ejecutar("DROP TABLE TA_CUENTASIVA");
    plataforma::GuionDialogos guion;  // every box answers with its first button (Abort)
    // The error log is placed in the test folder so it can be read back below.
    gBaseDatos->gLogErr = Ruta(QStringLiteral("QVERR.LOG"));
    QString iva = QStringLiteral("x"), iibb = QStringLiteral("x"), gan = QStringLiteral("x"), desc = QStringLiteral("x");
    ObtenerCuentasRetenciones(iva, iibb, gan, desc, true);
    // Left at the first answer, with the outputs as they stood.
    EXPECT_EQ(iva, QStringLiteral("x"));
    EXPECT_EQ(desc, QStringLiteral("x"));
    // Stops the test before back() is called on an empty list.
    ASSERT_FALSE(guion->mensajes().empty());
    EXPECT_TRUE(QString::fromUtf8(soporte::LeerArchivo(Ruta(QStringLiteral("QVERR.LOG")))).contains(QStringLiteral("CuentaIVADF")))
        << soporte::LeerArchivo(Ruta(QStringLiteral("QVERR.LOG"))).toStdString();
    EXPECT_TRUE(guion->mensajes().back().titulo.contains(QStringLiteral("CuentaIVADF")));
}

}  // namespace
