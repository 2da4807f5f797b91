// The QR row of a built voucher: the stored PNG read back by a real QR decoder
// (zbarimg), the agency's picture, the logo and its position, the rate of a foreign
// currency, the replacement of an earlier row, and a QR that cannot be drawn.
#include "core/Globales.h"
#include "database/DB_Dll.h"
#include "demo/demo.h"
#include "platform/entorno.h"
#include "printing/CodigoQR.h"
#include "printing/prueba_impresion.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUrl>
#include <QUrlQuery>

namespace {

// One voucher's rows in AUX_MV_CPTEQR. When there are several, the fields hold the last row read
// and filas counts all of them.
struct FilaQR {
    bool existe = false;
    QString usuario, logo;
    QByteArray qr, agencia, logoEmpresa;
    int filas = 0;
};

class BloqueQR : public PruebaImpresion {
protected:
    static FilaQR Leer(const QString& tc, const QString& id) {
        FilaQR f;
        ado::RecordsetPtr rs = gBaseDatos->gCnn->Execute(
            QStringLiteral("SELECT * FROM AUX_MV_CPTEQR WHERE TC = '%1' AND IdComprobante = '%2'").arg(tc, id));
        while (!rs->Eof()) {
            ++f.filas;
            f.existe = true;
            f.usuario = rs->Value(QStringLiteral("Usuario")).toString();
            f.logo = rs->Value(QStringLiteral("muestra_logo")).toString();
            f.qr = rs->Value(QStringLiteral("QR_AFIP")).toByteArray();
            f.agencia = rs->Value(QStringLiteral("IMG_AFIP")).toByteArray();
            f.logoEmpresa = rs->Value(QStringLiteral("LOGO_EMPRESA")).toByteArray();
            rs->MoveNext();
        }
        return f;
    }

    // The PNG decoded by zbarimg; the JSON object the address carries.
    QJsonObject Decodificar(const QByteArray& png) {
        // Written into the test's folder because zbarimg is given a file path.
        const QString ruta = Ruta(QStringLiteral("qr.png"));
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(png);
        f.close();
        QProcess zbar;
        // --raw prints only the decoded text and -q hides the summary, so the standard output is
        // the address alone.
        zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), ruta});
        // Waits up to 30 seconds; if the decoder does not finish, the test fails, but whatever
        // text was read is still checked.
        EXPECT_TRUE(zbar.waitForFinished(30000));
        const QString texto = QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
        EXPECT_TRUE(texto.startsWith(QStringLiteral("https://www.afip.gob.ar/fe/qr/?p="))) << texto.toStdString();
        // The p parameter carries the JSON in base64; an address that does not decode gives an
        // empty object, and every field check on it then fails.
        const QByteArray json = QByteArray::fromBase64(QUrlQuery(QUrl(texto)).queryItemValue(QStringLiteral("p")).toLatin1());
        return QJsonDocument::fromJson(json).object();
    }

    // Reads from the program folder, where SetUp wrote the demo's pictures, so they can be
    // compared with the stored bytes.
    static QByteArray Archivo(const QString& nombre) {
        return soporte::LeerArchivo(plataforma::Entorno::CarpetaPrograma() + nombre);
    }
};

TEST_F(BloqueQR, FacturaEnPesosConCae) {
    Iniciar();
    if (HasFatalFailure()) return;
    QString tc = QStringLiteral("FC");
    Generar(tc, QStringLiteral("0005"), QStringLiteral("00000101"), QStringLiteral("A"));
    // The type is read back padded to four characters, and the id joins branch, number and letter:
    // 0005 + 00000101 + A gives 000500000101A.
    const FilaQR f = Leer(QStringLiteral("FC  "), QStringLiteral("000500000101A"));
    ASSERT_TRUE(f.existe);
    EXPECT_EQ(f.usuario, QStringLiteral("PC-PRUEBA|OPERADOR"));
    // CE comes from the demo's default settings with the logo file in place.
    EXPECT_EQ(f.logo, QStringLiteral("CE"));
    EXPECT_EQ(f.agencia, Archivo(QStringLiteral("AFIP.PNG")));
    EXPECT_EQ(f.logoEmpresa, Archivo(QStringLiteral("imagenes/logo.jpg")));
    const QJsonObject o = Decodificar(f.qr);
    EXPECT_EQ(o.value("ver").toInt(), 1);
    EXPECT_EQ(o.value("fecha").toString(), QStringLiteral("2024-03-15"));
    EXPECT_EQ(o.value("cuit").toString(), QStringLiteral("30712345679"));
    EXPECT_EQ(o.value("ptoVta").toInt(), 5);
    EXPECT_EQ(o.value("tipoCmp").toInt(), 0);
    EXPECT_EQ(o.value("nroCmp").toInt(), 101);
    // The amount comes as a zero-padded string of 15 digits, not as a JSON number.
    EXPECT_EQ(o.value("importe").toString(), QStringLiteral("000000005396600"));
    EXPECT_EQ(o.value("moneda").toString(), QStringLiteral("PES"));
    EXPECT_EQ(o.value("ctz").toInt(), 1);
    EXPECT_EQ(o.value("tipoDocRec").toInt(), 0);
    EXPECT_EQ(o.value("nroDocRec").toString(), QStringLiteral("30701234567"));
    EXPECT_EQ(o.value("tipoCodAut").toString(), QStringLiteral("A"));
    EXPECT_EQ(o.value("codAut").toString(), QStringLiteral("74111222333444"));
}

TEST_F(BloqueQR, FacturaEnDolaresSinCae) {
    Iniciar();
    if (HasFatalFailure()) return;
    QString tc = QStringLiteral("FC");
    Generar(tc, QStringLiteral("0005"), QStringLiteral("00000102"), QStringLiteral("B"));
    FilaQR f = Leer(QStringLiteral("FC  "), QStringLiteral("000500000102B"));
    ASSERT_TRUE(f.existe);
    QJsonObject o = Decodificar(f.qr);
    EXPECT_EQ(o.value("moneda").toString(), QStringLiteral("DOL"));
    // The later of the day's two rates, 13 integer digits and 6 decimals.
    EXPECT_EQ(o.value("ctz").toString(), QStringLiteral("0000000000865500000"));
    EXPECT_EQ(o.value("importe").toString(), QStringLiteral("000000000010050"));
    EXPECT_EQ(o.value("nroDocRec").toString(), QStringLiteral("201234563"));
    // A voucher without an authorization code gets an empty codAut.
    EXPECT_EQ(o.value("codAut").toString(), QString());

    // Without a rate on the voucher's day the rate stays 1; the currency is still DOL.
    gBaseDatos->gCnn->Execute("DELETE FROM TA_COTIZACION WHERE MONEDA2 IS NOT NULL");
    Generar(tc, QStringLiteral("0005"), QStringLiteral("00000102"), QStringLiteral("B"));
    f = Leer(QStringLiteral("FC  "), QStringLiteral("000500000102B"));
    o = Decodificar(f.qr);
    EXPECT_EQ(o.value("moneda").toString(), QStringLiteral("DOL"));
    // ctz is now the JSON number 1, while a found rate came as a padded string.
    EXPECT_EQ(o.value("ctz").toInt(), 1);
}

TEST_F(BloqueQR, PosicionDelLogo) {
    Iniciar();
    if (HasFatalFailure()) return;
    // Vouchers of types FCE and NCFP are added so those cases have something to build; the RM case
    // uses a voucher not inserted here.
    gBaseDatos->gCnn->Execute(
        "INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, CUENTA, FECHA, IMPORTE) VALUES "
        "('FCE', '000500000103A', 0, 'CLI001', '2024-03-15', 10), ('NCFP', '000500000104X', 0, 'CLI001', '2024-03-15', 10)");
    // Each case sets the three logo switches and the left-position flag, then names the expected
    // muestra_logo. For example, FCE with " si " and left SI expects IZ, so the switch is matched
    // regardless of case and surrounding spaces.
    struct Caso {
        const char *tc, *id, *fcncnd, *proforma, *otros, *izquierda, *esperado;
        bool conLogo;
    } casos[] = {
        {"FCE", "000500000103A", "SI", "NO", "NO", "NO", "CE", true},
        {"FCE", "000500000103A", " si ", "NO", "NO", "SI", "IZ", true},
        {"NCFP", "000500000104X", "SI", "NO", "NO", "NO", "NO", true},
        {"NCFP", "000500000104X", "NO", "SI", "NO", "NO", "CE", true},
        {"RM", "000500000060X", "SI", "SI", "NO", "NO", "NO", true},
        {"RM", "000500000060X", "NO", "NO", "SI", "SI", "IZ", true},
        // Without the logo file: "NO" whatever the settings say.
        {"FCE", "000500000103A", "SI", "SI", "SI", "SI", "NO", false},
    };
    auto fijar = [](const char* clave, const char* valor) {
        gBaseDatos->gCnn->Execute(QStringLiteral("UPDATE TA_CONFIGURACION SET VALOR = '%1' WHERE CLAVE = '%2'")
                                      .arg(QString::fromLatin1(valor), QString::fromLatin1(clave)));
    };
    for (const Caso& k : casos) {
        fijar("PrintLogo_FC_NC_ND", k.fcncnd);
        fijar("PrintLogo_Proforma", k.proforma);
        fijar("PrintLogo_Otros", k.otros);
        fijar("FORMULARIOS_LOGO_IZQUIERDA", k.izquierda);
        // The file is removed only in the last case, so that case must stay last; any case after
        // it would also run without the logo file.
        if (!k.conLogo) QFile::remove(plataforma::Entorno::CarpetaPrograma() + QStringLiteral("imagenes/logo.jpg"));
        QString tc = QString::fromLatin1(k.tc);
        const QString id = QString::fromLatin1(k.id);
        // The id is split back into branch (4 characters), number (8) and letter (1) for the
        // builder.
        Generar(tc, id.left(4), id.mid(4, 8), id.right(1));
        const FilaQR f = Leer(tc, id);
        EXPECT_EQ(f.logo, QString::fromLatin1(k.esperado)) << k.tc << " " << k.fcncnd << k.proforma << k.otros;
        // The company logo bytes are stored exactly when the position is not NO.
        EXPECT_EQ(f.logoEmpresa.isEmpty(), f.logo == QLatin1String("NO")) << k.tc;
    }
}

TEST_F(BloqueQR, OtraEstacionReemplazaLaFilaDelComprobante) {
    Iniciar();
    if (HasFatalFailure()) return;
    QString tc = QStringLiteral("FC");
    Generar(tc, QStringLiteral("0005"), QStringLiteral("00000101"), QStringLiteral("A"));
    // A second workstation key builds the same voucher; the table keeps one row per voucher, now
    // under the new key.
    gClaveEstacion = QStringLiteral("PC-CAJA|ANA");
    Generar(tc, QStringLiteral("0005"), QStringLiteral("00000101"), QStringLiteral("A"));
    const FilaQR f = Leer(QStringLiteral("FC  "), QStringLiteral("000500000101A"));
    EXPECT_EQ(f.filas, 1);
    EXPECT_EQ(f.usuario, QStringLiteral("PC-CAJA|ANA"));
}

TEST_F(BloqueQR, QrQueNoSePuedeDibujarNoSeGuarda) {
    Iniciar();
    if (HasFatalFailure()) return;
    QString tc = QStringLiteral("FC");
    Generar(tc, QStringLiteral("0005"), QStringLiteral("00000101"), QStringLiteral("A"));
    ASSERT_FALSE(Leer(QStringLiteral("FC  "), QStringLiteral("000500000101A")).qr.isEmpty());
    // A tax id far too long for a QR code: the next voucher's code cannot be drawn.
    Sqlite(QStringLiteral("PRAGMA ignore_check_constraints = ON; UPDATE TA_CONFIGURACION SET VALOR = '%1' WHERE "
                          "CLAVE = 'CUIT'")
               .arg(QString(3000, QLatin1Char('9'))));
    // Called directly to pass true as the last argument, which Generar always leaves false.
    GeneraAuxiliarComprobantes(tc, QStringLiteral("0005"), QStringLiteral("00000102"), QStringLiteral("B"),
                               QStringLiteral("0"), 3, {}, {}, {}, {}, {}, {}, {}, true);
    const FilaQR f = Leer(QStringLiteral("FC  "), QStringLiteral("000500000102B"));
    ASSERT_TRUE(f.existe);
    // The QR is left empty while the agency picture is still stored, and the failure is written to
    // the error log.
    EXPECT_TRUE(f.qr.isEmpty());
    EXPECT_FALSE(f.agencia.isEmpty());
    EXPECT_TRUE(Log().contains(QStringLiteral("GeneraAuxiliarComprobantes - QR"))) << Log().toStdString();
    // The rest of the voucher is built.
    EXPECT_FALSE(FilasEstacion().empty());
}

// TextoQR puts the base64 of JsonQR's text after the first '=' of the address, and DibujarQR
// returns PNG bytes; fields left unset in d keep their defaults.
TEST(CodigoQR, TextoYDibujo) {
    DatosQR d;
    d.fecha = QStringLiteral("2024-03-15");
    d.cuit = QStringLiteral("30712345679");
    d.ptoVta = 5;
    d.nroCmp = 101;
    d.importe = QStringLiteral("000000000123456");
    d.moneda = QStringLiteral("DOL");
    d.ctz = QStringLiteral("0000000000865500000");
    d.tipoCodAut = QStringLiteral("A");
    const QString t = TextoQR(d);
    EXPECT_TRUE(t.startsWith(QStringLiteral("https://www.afip.gob.ar/fe/qr/?p=")));
    EXPECT_EQ(QByteArray::fromBase64(t.mid(t.indexOf('=') + 1).toLatin1()), JsonQR(d));
    EXPECT_TRUE(DibujarQR(t).startsWith("\x89PNG"));
    // 5000 characters are more than a QR code can hold, so the drawing comes back empty.
    EXPECT_TRUE(DibujarQR(QString(5000, QLatin1Char('x'))).isEmpty());
}

}  // namespace
