// Print lookups on the demo company: the payment of a sales voucher, the mail
// recipients of a voucher for an account and the on-screen print of its entries.
#include "core/Globales.h"
#include "core/Inicio.h"
#include "database/DB_Dll.h"
#include "platform/dialogos.h"
#include "platform/error.h"
#include "printing/ConsultasImpresion.h"
#include "support/soporte.h"

#include <QLocale>
#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace {

class ConsultasImpresion : public soporte::PruebaConCarpeta {
protected:
    void SetUp() override {
        soporte::PruebaConCarpeta::SetUp();
        localeAnterior_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
        LiberarInstanciasDB();
        RestablecerGlobales();
        DB_Dll::FijarNombrePrograma(QStringLiteral("KALDORINE"));
        base_ = soporte::CrearDemo(QStringLiteral("DEMO"));
        guion_ = std::make_unique<plataforma::GuionDialogos>();
    }
    void TearDown() override {
        // No lookup shows a box of its own, nor makes the access layer show one.
        EXPECT_TRUE((*guion_)->mensajes().empty());
        guion_.reset();
        consultas_impresion::FijarImpresorAsiento({});
        LiberarInstanciasDB();
        RestablecerGlobales();
        DB_Dll::FijarNombrePrograma(QString());
        QLocale::setDefault(localeAnterior_);
        soporte::PruebaConCarpeta::TearDown();
    }

    void Iniciar() {
        QString conexion;
        InicializarAplicacion(false,
                              QStringLiteral(" ; @server=(localdb); @dbname=DEMO; @usuario=admin; @Password=; "
                                             "@ParametroAdicional=; velb@ ; @UsuarioLogeado = admin; @Caja=1;"),
                              conexion, 3);
        ASSERT_TRUE(gBaseDatos->gOpenFlag);
    }

    void Ejecutar(const QStringList& sentencias) {
        auto cn = soporte::AbrirEmbebida(base_);
        for (const QString& s : sentencias) cn->Execute(s);
        cn->Close();
    }

    static QString Cuenta(const QString& codigo, const QString& descripcion, const QString& medio) {
        return QStringLiteral("INSERT INTO MA_CUENTAS (Codigo, Descripcion, MedioDePago) VALUES ('%1', '%2', %3)")
            .arg(codigo, descripcion, medio.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + medio + '\'');
    }
    static QString Aplicacion(const QString& tc, const QString& numero, const QString& numeroOrigen) {
        return QStringLiteral("INSERT INTO MV_APLICACION (CUENTA, TC, SUCURSAL, NUMERO, LETRA, TCO_ORIGEN, "
                              "SUCURSAL_ORIGEN, NUMERO_ORIGEN, LETRA_ORIGEN, IMPORTE) VALUES ('CLI001', '%1', '0090', "
                              "'%2', 'X', 'FP', '0090', '%3', 'B', 0)")
            .arg(tc, numero, numeroOrigen);
    }
    static QString Linea(const QString& tc, const QString& numero, int secuencia, const QString& cuenta,
                         const QString& dh, const QString& importe, int asiento = 1, int mes = 3,
                         const QString& fecha = QStringLiteral("15/03/2024")) {
        return QStringLiteral("INSERT INTO MV_ASIENTOS (PERIODO, TC, SUCURSAL, NUMERO, LETRA, IDCOMPLEMENTO, TIPO_REG, "
                              "MES_OPERATIVO, [NUMERO ASIENTO], SECUENCIA, FECHA, DETALLE, CUENTA, [DEBE-HABER], "
                              "IMPORTE) VALUES ('2024', '%1', '0090', '%2', 'X', 0, 'TE', %3, %4, %5, '%6', 'x', "
                              "'%7', '%8', %9)")
            .arg(tc, numero)
            .arg(mes)
            .arg(asiento)
            .arg(secuencia)
            .arg(fecha, cuenta, dh, importe);
    }

    struct Pago {
        ImporteExacto efectivo = Moneda::DesdeEntero(-1), tarjeta = Moneda::DesdeEntero(-1);
        QString descEfectivo = QStringLiteral("?"), descTarjeta = QStringLiteral("?");
    };
    static Pago Buscar(const QString& tc, const QString& id) {
        Pago p;
        ObtenerPagoAplicado(tc, id, p.efectivo, p.tarjeta, p.descEfectivo, p.descTarjeta);
        return p;
    }

    QString base_;
    QLocale localeAnterior_;
    std::unique_ptr<plataforma::GuionDialogos> guion_;
};

Moneda M(double v) { return Moneda::DesdeDouble(v); }

}  // namespace

TEST_F(ConsultasImpresion, PagoAplicado) {
    Ejecutar({
        Cuenta("9EF1", "Caja pesos", "EF"), Cuenta("9EF2", "Caja dolares", "EF"), Cuenta("9TJ1", "Tarjeta Visa", "TJ"),
        Cuenta("9CH1", "Cheques", "CH"), Cuenta("9SIN", "Deudores", ""),
        // FP 0090-00000001B paid by CBFP 00000101: cash 100 + 50 on one account, card 30.
        Aplicacion("CBFP", "00000101", "00000001"),
        Linea("CBFP", "00000101", 1, "9EF1", "D", "100"), Linea("CBFP", "00000101", 2, "9EF1", "D", "50"),
        Linea("CBFP", "00000101", 3, "9TJ1", "D", "30"), Linea("CBFP", "00000101", 4, "9CH1", "D", "999"),
        Linea("CBFP", "00000101", 5, "9SIN", "H", "180"),
        // FP 00000002: cash on two accounts, the last on the second.
        Aplicacion("CBFP", "00000102", "00000002"),
        Linea("CBFP", "00000102", 1, "9EF1", "D", "10"), Linea("CBFP", "00000102", 2, "9EF2", "D", "5"),
        // FP 00000003: cash on accounts A, B, A.
        Aplicacion("CBFP", "00000103", "00000003"),
        Linea("CBFP", "00000103", 1, "9EF1", "D", "10"), Linea("CBFP", "00000103", 2, "9EF2", "D", "5"),
        Linea("CBFP", "00000103", 3, "9EF1", "D", "1"),
        // FP 00000004: cash debit 100 and a credit of 20.
        Aplicacion("CBFP", "00000104", "00000004"),
        Linea("CBFP", "00000104", 1, "9EF1", "D", "100"), Linea("CBFP", "00000104", 2, "9EF1", "h", "20"),
        // FC 00000005: only a CBFP receipt applies (not looked up for FC); a CBCT one applies to 00000006.
        Aplicacion("CBFP", "00000105", "00000005"), Linea("CBFP", "00000105", 1, "9EF1", "D", "70"),
        Aplicacion("CBCT", "00000106", "00000006"), Linea("CBCT", "00000106", 1, "9TJ1", "d", "12.5"),
        // FP 00000007: two receipts applied; the first row counts.
        Aplicacion("CBFP", "00000107", "00000007"), Aplicacion("CBFP", "00000108", "00000007"),
        Linea("CBFP", "00000107", 1, "9EF1", "D", "1"), Linea("CBFP", "00000108", 1, "9EF1", "D", "2"),
        // FP 00000009: a receipt without cash or card lines.
        Aplicacion("CBFP", "00000109", "00000009"), Linea("CBFP", "00000109", 1, "9CH1", "D", "40"),
    });
    Iniciar();
    struct Caso {
        const char* tc;
        const char* id;
        double efectivo, tarjeta;
        const char* descEfectivo;
        const char* descTarjeta;
    };
    const Caso casos[] = {
        {"FP", "009000000001B", 150, 30, "Caja pesos", "Tarjeta Visa"},
        {"fp", "009000000002B", 15, 0, "EFECTIVO", ""},
        {"FP", "009000000003B", 16, 0, "Caja pesos", ""},
        {"FP", "009000000004B", 80, 0, "Caja pesos", ""},
        {"FC", "009000000005B", 0, 0, "", ""},
        {"FC", "009000000006B", 0, 12.5, "", "Tarjeta Visa"},
        {"FP", "009000000006B", 0, 0, "", ""},
        {"FP", "009000000007B", 1, 0, "Caja pesos", ""},
        {"FP", "009000000009B", 0, 0, "", ""},
        {"FP", "009000000099B", 0, 0, "", ""},  // no receipt applied
        {"FP", "009000000001A", 0, 0, "", ""},  // another letter
        {"FP", "0'9000000001B", 0, 0, "", ""},  // an apostrophe in the id ends no literal
    };
    for (const auto& c : casos) {
        const Pago p = Buscar(c.tc, c.id);
        EXPECT_EQ(p.efectivo, M(c.efectivo)) << c.id;
        EXPECT_EQ(p.tarjeta, M(c.tarjeta)) << c.id;
        EXPECT_EQ(p.descEfectivo, QString::fromUtf8(c.descEfectivo)) << c.id;
        EXPECT_EQ(p.descTarjeta, QString::fromUtf8(c.descTarjeta)) << c.id;
    }
}

TEST_F(ConsultasImpresion, DestinatariosMail) {
    auto contacto = [](const QString& cuenta, const QString& mail, int pgcb, int ot, int oc) {
        return QStringLiteral("INSERT INTO MA_CONTACTOS (Codigo, EMail, CuentaRel, MailPGCB, MailOT, MailOC) VALUES "
                              "('C', '%1', '%2', %3, %4, %5)")
            .arg(mail, QString(cuenta).replace(QLatin1Char('\''), QStringLiteral("''")))
            .arg(pgcb)
            .arg(ot)
            .arg(oc);
    };
    Ejecutar({
        contacto("Z01", "a@x.com", 1, 1, 0), contacto("Z01", "b@x.com", 1, 0, 1), contacto("Z01", "c@x.com", 0, 1, 1),
        contacto("Z02", "solo@x.com", 0, 1, 0), contacto("O'N1", "oneil@x.com", 1, 0, 0),
        "INSERT INTO MA_CUENTASADIC (CODIGO, MAIL) VALUES ('Z02', 'adic@x.com;')",
        "INSERT INTO MA_CUENTASADIC (CODIGO, MAIL) VALUES ('Z03', 'otra@x.com')",
    });
    Iniciar();
    struct Caso {
        const char* tc;
        const char* cuenta;
        const char* esperado;
    };
    const Caso casos[] = {
        {"PG", "Z01", "a@x.com;b@x.com"},
        {"cbct", "Z01", "a@x.com;b@x.com"},
        {"OT", "Z01", "a@x.com"},        // c@x.com has MailOT but not MailPGCB
        {"OC", "Z01", "b@x.com"},
        {"FC", "Z01", "a@x.com;b@x.com"},
        {"OT", "Z02", "adic@x.com"},     // no contact taken: the additional mail without ";"
        {"FC", "Z03", "otra@x.com"},
        {"FC", "Z99", ""},
        {"PG", "O'N1", "oneil@x.com"},  // an account code with an apostrophe
    };
    for (const auto& c : casos)
        EXPECT_EQ(ObtenerDestinatariosMail(c.tc, c.cuenta), QString::fromUtf8(c.esperado)) << c.tc << " " << c.cuenta;
}

TEST_F(ConsultasImpresion, AsientosDelComprobante) {
    Ejecutar({
        Cuenta("9EF1", "Caja pesos", "EF"),
        Linea("AJ", "00000201", 1, "9EF1", "D", "10", 41, 3), Linea("AJ", "00000201", 2, "9EF1", "H", "10", 41, 3),
        Linea("AJ", "00000201", 3, "9EF1", "D", "5", 42, 3), Linea("AJ", "00000201", 4, "9EF1", "H", "5", 42, 3),
        Linea("AJ", "00000201", 5, "9EF1", "D", "7", 43, 3, "16/03/2024"),
    });
    Iniciar();
    QStringList llamadas;
    consultas_impresion::FijarImpresorAsiento(
        [&](const QString& TC, const QString& Sucursal, const QString& Numero, const QString& Letra,
            const QString& Mes, const QString& Asiento, const QVariant& Periodo, bool ConCentroCosto, bool EnPantalla,
            bool Formato80mm) {
            llamadas << QStringList{TC, Sucursal, Numero, Letra, Mes, Asiento, Periodo.toString(),
                                    ConCentroCosto ? "CC" : "-", EnPantalla ? "P" : "-", Formato80mm ? "80" : "-"}
                            .join('|');
        });
    ImprimirAsientosComprobante("AJ", "009000000201X", "15/03/2024", true);
    ASSERT_EQ(llamadas.size(), 2);
    EXPECT_EQ(llamadas[0], "AJ|0090|00000201|X|3|41|2024|CC|P|-");
    EXPECT_EQ(llamadas[1], "AJ|0090|00000201|X|3|42|2024|CC|P|-");
    llamadas.clear();
    ImprimirAsientosComprobante("AJ", "009000000201X", "16/03/2024", false);
    ASSERT_EQ(llamadas.size(), 1);
    EXPECT_EQ(llamadas[0], "AJ|0090|00000201|X|3|43|2024|-|P|-");
    llamadas.clear();
    ImprimirAsientosComprobante("AJ", "009000000201X", "17/03/2024", false);
    EXPECT_TRUE(llamadas.isEmpty());
    // A date text with an apostrophe is compared as a whole: the server refuses it as a
    // date (its error, in the access layer's box), and nothing is printed.
    EXPECT_THROW(ImprimirAsientosComprobante("AJ", "009000000201X", "17/03/2024' OR '1'='1", false), plataforma::ErrorVB);
    EXPECT_TRUE(llamadas.isEmpty());
    const auto m = (*guion_)->mensajes();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_TRUE(m[0].texto.contains(QStringLiteral("Conversion failed when converting date"))) << m[0].texto.toStdString();
    (*guion_)->Limpiar();
}
