// Print rows of receipts and payment orders on the demo company: both sides of every
// row, blank rows, copies, the eleven report parameters, other stations' rows, the
// rules of the payment lines and the error policy.
#include "core/Globales.h"
#include "core/Inicio.h"
#include "database/DB_Dll.h"
#include "platform/dialogos.h"
#include "platform/error.h"
#include "platform/lib/LibReporte.h"
#include "receipts/ReciboPagoCobranza.h"
#include "support/soporte.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

const QString kEstacion = QStringLiteral("PC-PRUEBA|OPERADOR");

class ReciboImpresion : public soporte::PruebaConCarpeta {
protected:
    void SetUp() override {
        soporte::PruebaConCarpeta::SetUp();
        localeAnterior_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
        qunsetenv("temp");
        qunsetenv("tmp");
        dialogos_ = std::make_shared<plataforma::DialogosGuionados>();
        plataforma::ServicioDialogos::Instalar(dialogos_);
        LiberarInstanciasDB();
        RestablecerGlobales();
        DB_Dll::FijarNombrePrograma(QStringLiteral("KALDORINE"));
        base_ = soporte::CrearDemo(QStringLiteral("DEMO"));
    }
    void TearDown() override {
        LiberarInstanciasDB();
        RestablecerGlobales();
        DB_Dll::FijarNombrePrograma(QString());
        plataforma::ServicioDialogos::Instalar(nullptr);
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
        ASSERT_EQ(gClaveEstacion, kEstacion);
    }

    void Ejecutar(const QStringList& sentencias) {
        for (const QString& s : sentencias) gBaseDatos->gCnn->Execute(s);
    }

    // Builds the receipt "TC SSSS-NNNNNNNN L" and returns the formulas.
    QStringList Construir(const QString& tc, const QString& id, const QString& cuenta = QString(), int copias = 1,
                          int items = -1) {
        QStringList formulas{QStringLiteral("")};
        GeneraAuxiliarRecibo_PagoCobranza(tc, id.left(4), id.mid(5, 8), id.right(1), cuenta, formulas, copias, items);
        return formulas;
    }

    // The station's rows in the order written: "Tipo|C1|...|C11", Null as "~".
    QStringList Filas(const QString& usuario = kEstacion) {
        QStringList r;
        auto rs = gBaseDatos->gCnn->Execute(
            QStringLiteral("SELECT * FROM AUX_MV_CPTE WHERE USUARIO = '%1' ORDER BY ID").arg(usuario));
        for (; !rs->Eof(); rs->MoveNext()) {
            QStringList c{rs->Value(QStringLiteral("Tipo")).toString()};
            for (int i = 1; i <= 11; ++i) {
                const QVariant v = rs->Value(QStringLiteral("COLUMNA%1").arg(i));
                c << (v.isNull() ? QStringLiteral("~") : v.toString());
            }
            r << c.join(QLatin1Char('|'));
        }
        return r;
    }
    QString Clave(const QString& usuario = kEstacion) {
        auto rs = gBaseDatos->gCnn->Execute(
            QStringLiteral("SELECT DISTINCT TC + '/' + IdComprobante + '/' + CAST(IdComplemento AS varchar(5)) AS K "
                           "FROM AUX_MV_CPTE WHERE USUARIO = '%1'")
                .arg(usuario));
        QStringList k;
        for (; !rs->Eof(); rs->MoveNext()) k << rs->Value(0).toString();
        return k.join(QLatin1Char(','));
    }
    QString Log() { return QString::fromLatin1(soporte::LeerArchivo(Carpeta() + QStringLiteral("usuario/QVERR.LOG"))); }

    // Prints this station's rows of the collection CB `id` (as "000700000101X") through
    // our receipt layout to a PDF and returns the page's text (pdftotext); `filas`
    // receives the rows the print read.
    QString ImprimirRecibo(QStringList formulas, const QString& id, long* filas = nullptr) {
        formulas << QString::fromUtf8("EMPRESA = 'Ferretería Industrial del Centro S.A.'");
        LibReporte r;
        r.CarpetaReportes = qEnvironmentVariable("KAL_SOURCE_DIR") + "/reportes";
        r.setConexion(gBaseDatos->gCnn);
        r.Destino = r.DestinoArchivo();
        r.Opcion("PrintFileName", Ruta("recibo.pdf"));
        r.Opcion("PrintFileType", 31);
        r.Imprimir("ReciboCobranza", formulas,
                   "{AUX_MV_CPTE.USUARIO} = '" + kEstacion +
                       "' AND {AUX_MV_CPTE.TC} = 'CB' AND {AUX_MV_CPTE.IDCOMPROBANTE} = '" + id + "'",
                   QString());
        if (filas) *filas = r.UltimaCantidadFilas();
        QProcess p;
        p.start("pdftotext", {"-layout", "-enc", "UTF-8", Ruta("recibo.pdf"), "-"});
        EXPECT_TRUE(p.waitForFinished(60000));
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    QString base_;
    QLocale localeAnterior_;
    std::shared_ptr<plataforma::DialogosGuionados> dialogos_;
};

// A row: the left side (date, voucher, applied, total, balance) and the right side
// (means, number, bank, due date, amount), each "" for an empty side.
QString Fila(const QString& izquierda, const QString& derecha, const QString& tipo = QStringLiteral("1")) {
    QStringList iz = izquierda.isEmpty() ? QStringList{"~", "~", "~", "~", "~"} : izquierda.split(QLatin1Char('|'));
    QStringList de = derecha.isEmpty() ? QStringList{"~", "~", "~", "~", "~", "~"} : derecha.split(QLatin1Char('|'));
    // COLUMNA1..11: C1 date, C2 voucher, C3 applied, C4..C8 means, C9 total, C10 count, C11 balance.
    return QStringList{tipo, iz[0], iz[1], iz[2], de[0], de[1], de[2], de[3], de[4], iz[3], de[5], iz[4]}.join('|');
}
const QString kVacio = Fila("", "");
const QString k1 = QStringLiteral("   1");

}  // namespace

// Every demo receipt and payment order: the rows of both sides and the eleven
// parameters (a comma locale, two configured decimals).
TEST_F(ReciboImpresion, RecibosDeLaDemo) {
    Iniciar();
    struct Caso {
        const char* nombre;
        QString tc, id, cuenta;
        QStringList filas;
        QStringList formulas;  // positions 1 to 11, values only
    };
    const Caso casos[] = {
        {"cobranza con todos los medios y una nota de crédito",
         "CB",
         "0007-00000101 X",
         "",
         {Fila("05/03/2024|FC-000700000201A|121000,00|121000,00|0,00", "Caja mostrador|~|~|~|50000,50|" + k1),
          Fila("08/03/2024|FC-000700000202A|41000,50|48400,00|7399,50",
               QString::fromUtf8("Valores a depositar|CH-000123 (30711111112)|011-Banco de la Nación Argentina|"
                                 "15/04/2024|60000,00|") + k1),
          kVacio,  // IVA retention
          Fila("", QString::fromUtf8("Banco Nación cuenta corriente|TRF-8812|007-Banco de Galicia|15/03/2024|20000,00|") + k1),
          Fila("", QString::fromUtf8("Tarjetas de crédito a cobrar(Propio)|AB12|Socio: 445| Nº Cuotas 3|15000,00|") + k1),
          kVacio, kVacio, kVacio, kVacio, kVacio,  // IIBB, Ganancias, SUSS, other retention, discount
          kVacio,                                  // the customer's line
          Fila("", "NC|~|NC 000700000051A|~|10000,00|" + k1)},
         {"169400,00", "162000.50", "7399,50", "Ciento Cincuenta Y Cinco Mil Pesos Con 50/100", "155000,50", "1000,00",
          "2700,00", "1500,00", "800,00", "1000,00", "COBRO FACTURAS 201 Y 202"}},
        {"cobranza sin asiento: retenciones y descuento de la cabecera",
         "CB",
         "0007-00000102 X",
         "CLI002",
         {Fila("01/03/2024|FC-000700000203A|3000,00|5000,00|2000,00", ""),
          Fila(QString::fromUtf8("02/03/2024|ND-000700000031A|1210,00|1210,00|0"), "")},
         {"6210,00", "4210.00", "2000,00", "Cero Pesos Con 00/100", "0,00", "0,00", "120,00", "60,00", "15,00", "30,00",
          ""}},
        {"tres facturas y una línea de caja",
         "CBCT",
         "0007-00000103 X",
         "",
         {Fila("11/03/2024|FC-000700000204A|2,50|10,00|7,50", "CAJA PESOS|~|~|~|7,50|" + k1),
          Fila("12/03/2024|FC-000700000205A|2,50|20,00|17,50", ""),
          Fila("13/03/2024|FC-000700000206A|2,50|30,00|27,50", "")},
         {"60,00", "7.50", "52,50", "Siete Pesos Con 50/100", "7,50", "0,00", "0,00", "0,00", "0,00", "0,00",
          "Cobranza contado"}},
        {"pagos guían: factura solo en el asiento, cheque propio de banco desconocido, tarjeta sin socio",
         "CBFP",
         "0007-00000104 X",
         "",
         {Fila("06/03/2024|FC-000700000208A|100,00|100,00|0", "Valores a depositar(Propio)|A-77 (123)|999-|20/03/2024|60,00|" + k1),
          Fila("", QString::fromUtf8("Tarjetas de crédito a cobrar(Propio)|X9|~| Nº Cuotas |40,00|") + k1),
          kVacio},
         {"100,00", "100.00", "0,00", "Cien Pesos Con 00/100", "100,00", "0,00", "0,00", "0,00", "0,00", "0,00",
          QString::fromUtf8("Cobranza Juan Pérez")}},
        {"orden de pago: notas de débito de compra, cheque propio y nota de crédito de compra",
         "PG",
         "0007-00000301 X",
         "PROV001",
         {Fila("01/03/2024|NDC-000700000401A|1000,00|1000,00|0,00",
               QString::fromUtf8("Banco Nación cuenta corriente(Propio)|00012345|011-Banco de la Nación Argentina|"
                                 "30/03/2024|1300,00|") + k1),
          Fila("04/03/2024|NDC-000700000402A|500,00|500,00|0,00", ""),
          Fila("", "NCC|~|NCC 000700000061A|~|200,00|" + k1)},
         {"1500,00", "1500.00", "0,00", "Mil Quinientos Pesos Con 00/100", "1500,00", "0,00", "0,00", "0,00", "0,00",
          "0,00", "Pago Distribuidora del Sur"}},
        {"orden de pago: pagos guían (nota de débito solo en el asiento), débito, transferencia y SUSS",
         "OPG",
         "0007-00000302 X",
         "PROV003",
         {Fila("02/03/2024|NDC-000700000403A|2420,00|2420,00|0,00",
               QString::fromUtf8("Débito automático Banco Galicia|DEB-55|007-Banco de Galicia||1000,00|") + k1),
          Fila("", QString::fromUtf8("Banco Nación cuenta corriente|TRF-1|011-Banco de la Nación Argentina||1000,00|") + k1),
          kVacio, kVacio},
         {"2420,00", "2420.00", "0,00", "Dos Mil Pesos Con 00/100", "2000,00", "0,00", "0,00", "0,00", "420,00", "0,00",
          QString::fromUtf8("Pago Aceros Patagónicos")}},
        {"orden de pago contado",
         "PGFP",
         "0007-00000303 X",
         "",
         {Fila("07/03/2024|NDC-000700000404A|12,50|12,50|0,00", "Caja mostrador|~|~|~|12,50|" + k1), kVacio},
         {"12,50", "12.50", "0,00", "Doce Pesos Con 50/100", "12,50", "0,00", "0,00", "0,00", "0,00", "0,00",
          "Pago contado"}},
    };
    const QStringList nombres{"Prm_ImporteCpte",  "Prm_ImporteAplicado", "Prm_ImporteSaldo", "Prm_ImporteEnLetras",
                              "Prm_ImporteMP",    "Prm_RetGanancias",    "Prm_RetIVA",       "Prm_RetIBrtos",
                              "Prm_RetSUSS",      "Prm_DescuentosOtorgados", "Prm_Concepto"};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        const QStringList f = Construir(c.tc, c.id, c.cuenta);
        EXPECT_EQ(Filas(), c.filas);
        ASSERT_EQ(f.size(), 12);
        EXPECT_EQ(f[0], "");
        for (int i = 0; i < 11; ++i) EXPECT_EQ(f[i + 1], nombres[i] + " = '" + c.formulas[i] + "'");
        EXPECT_EQ(Clave(), c.tc + "/" + QString(c.id).remove(' ').remove('-') + "/0");
    }
    EXPECT_TRUE(dialogos_->mensajes().empty());
}

// Blank rows complete one page, copies repeat the page with Tipo 2..n; the station's
// earlier rows go, other stations' rows stay.
TEST_F(ReciboImpresion, FilasEnBlancoYCopias) {
    Iniciar();
    Ejecutar({"INSERT INTO AUX_MV_CPTE (TC, Usuario, Tipo, IdComprobante, Columna1) VALUES ('CBCT', 'OTRA|PC', '1', "
              "'000700000103X', 'de otra estación')",
              "INSERT INTO AUX_MV_CPTE (TC, Usuario, Tipo, IdComprobante, Columna1) VALUES ('FC', '" + kEstacion +
                  "', '1', '000100000012A', 'impresión anterior')"});
    const QString blanco = QStringLiteral("1|~|~|~|  |~|~|~|~|~|~|~");
    struct Caso {
        int items, copias;
        int filas;  // rows of copy 1 (3 written by the loop)
    } casos[] = {{-1, 1, 3}, {0, 1, 3}, {2, 1, 3}, {3, 1, 3}, {10, 1, 10}, {10, 0, 10}, {10, 3, 10}, {-1, 2, 3}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(QStringLiteral("items %1 copias %2").arg(c.items).arg(c.copias).toStdString());
        const QStringList f = Construir("CBCT", "0007-00000103 X", "", c.copias, c.items);
        EXPECT_EQ(f.size(), 12);
        const QStringList filas = Filas();
        const int copias = std::max(c.copias, 1);
        ASSERT_EQ(filas.size(), c.filas * copias);
        for (int i = 3; i < c.filas; ++i) EXPECT_EQ(filas[i], blanco);
        for (int k = 1; k < copias; ++k)
            for (int i = 0; i < c.filas; ++i) {
                QString esperada = filas[i];
                esperada.replace(0, 1, QString::number(k + 1));
                EXPECT_EQ(filas[k * c.filas + i], esperada);
            }
        EXPECT_EQ(Clave(), "CBCT/000700000103X/0");
        EXPECT_EQ(Filas("OTRA|PC"), QStringList{QString::fromUtf8("1|de otra estación|~|~|~|~|~|~|~|~|~|~")});
    }
    EXPECT_TRUE(dialogos_->mensajes().empty());
}

// A receipt with neither applied documents nor accounting lines leaves the station
// without rows and the formulas as they came.
TEST_F(ReciboImpresion, ReciboSinDatos) {
    Iniciar();
    Construir("CB", "0007-00000101 X");
    ASSERT_FALSE(Filas().isEmpty());
    const QStringList f = Construir("CB", "0007-00000999 X", "", 3, 10);
    EXPECT_EQ(f, QStringList{""});
    EXPECT_TRUE(Filas().isEmpty());
}

// The voucher type in small letters is the same collection (discount account of
// collections, rows under the type as given); with IncluirCuitLibrador off the
// cheque number goes alone.
TEST_F(ReciboImpresion, TipoEnMinusculasYCuitDelLibrador) {
    Iniciar();
    const QStringList mayusculas = Construir("CB", "0007-00000101 X");
    const QStringList filas = Filas();
    const QStringList minusculas = Construir("cb", "0007-00000101 X");
    EXPECT_EQ(Filas(), filas);
    EXPECT_EQ(minusculas, mayusculas);
    EXPECT_EQ(Clave(), "cb/000700000101X/0");

    Ejecutar({"UPDATE TA_CONFIGURACION SET Valor = 'NO' WHERE Clave = 'INCLUIRCUITLIBRADOR'"});
    Construir("CB", "0007-00000101 X");
    EXPECT_EQ(Filas().value(1).split('|').value(5), "CH-000123");
}

// Debit and card lines on the account the receipt is built for are not printed;
// cheque and bank lines on it are. A cash account given as the account is passed
// over too, and a discount account given as the account stops counting discounts.
TEST_F(ReciboImpresion, LineasDeLaCuentaDelRecibo) {
    Iniciar();
    struct Caso {
        const char* cuenta;
        bool impresa;
    } casos[] = {{"1110701", false}, {"1110401", false}, {"1110301", true}, {"1110201", true}, {"1110101", false}};
    int n = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cuenta);
        const QString num = QStringLiteral("0000000%1").arg(++n);
        Ejecutar({QStringLiteral("INSERT INTO MV_APLICACION (CUENTA, TC, SUCURSAL, NUMERO, LETRA, TCO_ORIGEN, SUCURSAL_ORIGEN, "
                                 "NUMERO_ORIGEN, LETRA_ORIGEN, IMPORTE, TC_PRINT, IDCOMPROBANTE_PRINT) VALUES ('%1', 'CB', "
                                 "'0008', '%2', 'X', 'FC', '0007', '00000201', 'A', 5, 'CB', '0008%2X')")
                      .arg(c.cuenta, num),
                  QStringLiteral("INSERT INTO MV_ASIENTOS (PERIODO, TC, SUCURSAL, NUMERO, LETRA, TIPO_REG, MES_OPERATIVO, "
                                 "[NUMERO ASIENTO], FECHA, CUENTA, [DEBE-HABER], IMPORTE) VALUES ('2024', 'CB', '0008', "
                                 "'%2', 'X', 'TE', 3, 120, '15/03/2024', '%1', 'D', 5)")
                      .arg(c.cuenta, num)});
        const QStringList f = Construir("CB", "0008-" + num + " X", c.cuenta);
        ASSERT_EQ(Filas().size(), 1);
        EXPECT_EQ(Filas()[0].split('|').value(4) != "~", c.impresa);
        EXPECT_EQ(f.value(5), c.impresa ? "Prm_ImporteMP = '5,00'" : "Prm_ImporteMP = '0,00'");
    }
    // The collection's discount line on the discount account given as the account.
    const QStringList f = Construir("CB", "0007-00000101 X", "4210101");
    EXPECT_EQ(f.value(10), "Prm_DescuentosOtorgados = '0,00'");
    EXPECT_EQ(f.value(7), "Prm_RetIVA = '2700,00'");
}

// A stored amount missing (Null) on an applied document or on a voucher printed with
// the receipt prints as a zero amount; the receipt goes on with
// its other lines, without a box, and its totals count the missing amounts as zero.
TEST_F(ReciboImpresion, ImportesNulosSalenEnCeroYElReciboSigue) {
    Iniciar();
    Ejecutar({"INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, CUENTA, NOMBRE, FECHA, IMPORTE) VALUES "
              "('FC', '000800000301A', 0, 'CLI001', 'Constructora Belgrano S.A.', '2024-03-01', NULL)",
              "INSERT INTO MV_APLICACION (CUENTA, TC, SUCURSAL, NUMERO, LETRA, TCO_ORIGEN, SUCURSAL_ORIGEN, NUMERO_ORIGEN, "
              "LETRA_ORIGEN, IMPORTE, TC_PRINT, IDCOMPROBANTE_PRINT) VALUES ('CLI001', 'CB', '0008', '00000077', 'X', "
              "'FC', '0008', '00000301', 'A', NULL, 'CB', '000800000077X')",
              "INSERT INTO MV_APLICACION (CUENTA, TC, SUCURSAL, NUMERO, LETRA, TCO_ORIGEN, SUCURSAL_ORIGEN, NUMERO_ORIGEN, "
              "LETRA_ORIGEN, IMPORTE, TC_PRINT, IDCOMPROBANTE_PRINT) VALUES ('CLI001', 'NC', '0008', '00000078', 'A', "
              "'FC', '0008', '00000301', 'A', NULL, 'CB', '000800000077X')",
              "INSERT INTO MV_ASIENTOS (PERIODO, TC, SUCURSAL, NUMERO, LETRA, TIPO_REG, MES_OPERATIVO, [NUMERO ASIENTO], "
              "FECHA, CUENTA, [DEBE-HABER], IMPORTE) VALUES ('2024', 'CB', '0008', '00000077', 'X', 'TE', 3, 122, "
              "'15/03/2024', '1110101', 'D', 25)"});
    dialogos_->ResponderMensaje(plataforma::vbAbort);
    const QStringList f = Construir("CB", "0008-00000077 X");
    EXPECT_TRUE(dialogos_->mensajes().empty());
    EXPECT_EQ(Filas(), (QStringList{Fila("01/03/2024|FC-000800000301A|0,00|0,00|0,00", "Caja mostrador|~|~|~|25,00|" + k1),
                                    Fila("", "NC|~|NC 000800000078A|~|0,00|" + k1)}));
    ASSERT_EQ(f.size(), 12);
    EXPECT_EQ(f[5], "Prm_ImporteMP = '25,00'");
}

// The receipt's own applications are its applied documents, not vouchers printed with
// it, whatever padding its type comes with ("CB  " as the print-row builders hand types).
TEST_F(ReciboImpresion, TipoConRellenoNoRepiteSusAplicaciones) {
    Iniciar();
    const QStringList formulas = Construir("CB", "0007-00000101 X");
    const QStringList filas = Filas();
    ASSERT_EQ(filas.size(), 12);
    EXPECT_EQ(Construir("CB  ", "0007-00000101 X"), formulas);
    EXPECT_EQ(Filas(), filas);
    EXPECT_EQ(Clave(), "CB  /000700000101X/0");
}

// Retention certificates (IBR, IVA, GAN) print their lines and documents but no other
// vouchers, whatever the applications under their print hold.
TEST_F(ReciboImpresion, CertificadosSinOtrosComprobantes) {
    Iniciar();
    Ejecutar({"INSERT INTO MV_APLICACION (CUENTA, TC, SUCURSAL, NUMERO, LETRA, TCO_ORIGEN, SUCURSAL_ORIGEN, NUMERO_ORIGEN, "
              "LETRA_ORIGEN, IMPORTE, TC_PRINT, IDCOMPROBANTE_PRINT) VALUES ('PROV001', 'IVA', '0008', '00000010', 'X', "
              "'NDC', '0007', '00000401', 'A', 50, 'IVA', '000800000010X')",
              "INSERT INTO MV_APLICACION (CUENTA, TC, SUCURSAL, NUMERO, LETRA, TCO_ORIGEN, SUCURSAL_ORIGEN, NUMERO_ORIGEN, "
              "LETRA_ORIGEN, IMPORTE, TC_PRINT, IDCOMPROBANTE_PRINT) VALUES ('PROV001', 'NCC', '0008', '00000011', 'X', "
              "'NDC', '0007', '00000402', 'A', 20, 'IVA', '000800000010X')",
              "INSERT INTO MV_ASIENTOS (PERIODO, TC, SUCURSAL, NUMERO, LETRA, TIPO_REG, MES_OPERATIVO, [NUMERO ASIENTO], "
              "FECHA, CUENTA, [DEBE-HABER], IMPORTE) VALUES ('2024', 'IVA', '0008', '00000010', 'X', 'TE', 3, 121, "
              "'15/03/2024', '1110101', 'H', 70)"});
    const QStringList f = Construir("IVA", "0008-00000010 X");
    const QStringList filas = Filas();
    ASSERT_EQ(filas.size(), 2);  // one per applied document, none for the credit note
    EXPECT_TRUE(filas[0].contains("NDC-000700000401A"));
    EXPECT_TRUE(filas[0].contains("Caja mostrador"));
    EXPECT_EQ(f.value(5), "Prm_ImporteMP = '70,00'");
}

// A statement the database rejects is passed over with a line in QVERR.LOG; any
// other error goes to the box, and its answer decides: Ignore goes on, Abort leaves
// with nothing more written. An apostrophe in the account is no error at all.
TEST_F(ReciboImpresion, ErroresDelConstructor) {
    Iniciar();
    Construir("PG", "0007-00000301 X", "PROV'001");
    EXPECT_TRUE(dialogos_->mensajes().empty());
    EXPECT_TRUE(Log().isEmpty()) << Log().toStdString();

    // Without the sub-ledger date the lookup of the invoice by its entry is rejected;
    // reading its total from the previous result then fails.
    Ejecutar({"ALTER TABLE MV_ASIENTOS DROP COLUMN FECHASUBDIARIO"});
    struct Caso {
        int respuesta;
        int filas, formulas;
    } casos[] = {{plataforma::vbIgnore, 3, 12}, {plataforma::vbAbort, 0, 1}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.respuesta);
        QFile::remove(Carpeta() + "usuario/QVERR.LOG");
        dialogos_->mostrados.clear();
        dialogos_->ResponderMensaje(c.respuesta);
        const QStringList f = Construir("CBFP", "0007-00000104 X");
        EXPECT_EQ(Filas().size(), c.filas);
        EXPECT_EQ(f.size(), c.formulas);
        const auto m = dialogos_->mensajes();
        ASSERT_EQ(m.size(), 1u);
        EXPECT_TRUE(m[0].titulo.contains("GeneraAuxiliarRecibo_PagoCobranza")) << m[0].titulo.toStdString();
        EXPECT_TRUE(m[0].texto.contains("(3265)")) << m[0].texto.toStdString();
        const QString log = Log();
        EXPECT_TRUE(log.contains("(-2147217900)")) << log.toStdString();
        EXPECT_EQ(log.count("GeneraAuxiliarRecibo_PagoCobranza"), 2) << log.toStdString();
    }
}

// Our receipt layout prints the demo collection from the station's rows: both columns,
// the totals and the amount in words, one page per copy.
TEST_F(ReciboImpresion, ReciboDeCobranzaEnPdf) {
    Iniciar();
    long filas = 0;
    const QString texto = ImprimirRecibo(Construir("CB", "0007-00000101 X", "", 2, 15), "000700000101X", &filas);
    EXPECT_EQ(filas, 30);
    const QString compacto = texto.simplified();
    for (const char* esperado :
         {"Ferretería Industrial del Centro S.A.", "RECIBO CB 000700000101X", "Cuenta: CLI001 Constructora Belgrano S.A.",
          "COBRO FACTURAS 201 Y 202", "COMPROBANTES APLICADOS", "MEDIOS DE PAGO",
          "05/03/2024 FC-000700000201A 121000,00 121000,00 0,00 Caja mostrador 50000,50",
          "08/03/2024 FC-000700000202A 48400,00 41000,50 7399,50 Valores a depositar CH-000123", "(30711111112)",
          "TRF-8812", "Tarjetas de crédito", "AB12", "NC NC 10000,00", "000700000051A",
          "Totales 169400,00 162000,50 7399,50 Total medios de pago 155000,50",
          "Retención IVA y otras: 2700,00", "Retención SUSS: 800,00", "Descuentos otorgados: 1000,00",
          "Recibimos la suma de Ciento Cincuenta Y Cinco Mil Pesos Con 50/100", "Ejemplar 1", "Ejemplar 2"}) {
        EXPECT_TRUE(compacto.contains(QString::fromUtf8(esperado))) << esperado << "\n---\n" << texto.toStdString();
    }
    EXPECT_EQ(texto.count(QStringLiteral("Recibimos la suma de")), 2);
}

// A collection at each of money's ends: an invoice of that amount, a million applied
// to it and one cash line of that amount. The data layer hands the amounts back as
// the reals nearest to them, which print with the digits that give them back: the
// rows, the totals and the amount in words show them, never zero, never wrapped. The
// layout's narrow amount boxes cut such long figures with "…"; what they show begins
// with the amount's digits.
TEST_F(ReciboImpresion, ReciboEnLosExtremosDelDineroEnPdf) {
    Iniciar();
    const QString letras = QStringLiteral(
        "Novecientos Veintidos Billones Trescientos Treinta Y Siete Mil Doscientos Tres Millones Seiscientos "
        "Ochenta Y Cinco Mil Cuatrocientos Setenta Y Siete Pesos Con 60/100");
    const struct Caso {
        const char* numero;
        const char* importe;   // stored
        const char* aplicado;  // stored
        QString signo;         // of the printed amounts
        QString enLetras;
    } casos[] = {
        {"00000190", "922337203685477.5807", "1000000", "", letras},
        {"00000191", "-922337203685477.5808", "-1000000", "-", "Menos " + letras},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.importe);
        const QString n = QString::fromLatin1(c.numero), importe = QString::fromLatin1(c.importe);
        Ejecutar({QStringLiteral("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, CUENTA, NOMBRE, FECHA, UNEGOCIO, "
                                 "IMPORTE) VALUES ('FC', '0007%1A', 0, 'CLI001', 'Constructora Belgrano S.A.', "
                                 "'15/03/2024', '   1', %2)")
                      .arg(n, importe),
                  QStringLiteral("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, CUENTA, NOMBRE, FECHA, COMENTARIOS, "
                                 "UNEGOCIO, IMPORTE) VALUES ('CB', '0007%1X', 0, 'CLI001', 'Constructora Belgrano S.A.', "
                                 "'15/03/2024', 'Cobranza en el extremo', '   1', %2)")
                      .arg(n, importe),
                  QStringLiteral("INSERT INTO MV_APLICACION (CUENTA, TC, SUCURSAL, NUMERO, LETRA, TCO_ORIGEN, "
                                 "SUCURSAL_ORIGEN, NUMERO_ORIGEN, LETRA_ORIGEN, IMPORTE, FECHA, TC_PRINT, "
                                 "IDCOMPROBANTE_PRINT) VALUES ('CLI001', 'CB', '0007', '%1', 'X', 'FC', '0007', '%1', "
                                 "'A', %2, '15/03/2024', 'CB', '0007%1X')")
                      .arg(n, QString::fromLatin1(c.aplicado)),
                  QStringLiteral("INSERT INTO MV_ASIENTOS (PERIODO, TC, SUCURSAL, NUMERO, LETRA, IDCOMPLEMENTO, TIPO_REG, "
                                 "MES_OPERATIVO, [NUMERO ASIENTO], SECUENCIA, FECHA, DETALLE, CUENTA, [DEBE-HABER], "
                                 "IMPORTE, UNEGOCIO, USUARIO) VALUES ('2024', 'CB', '0007', '%1', 'X', 0, 'TE', 3, 190, "
                                 "1, '15/03/2024', 'Cobranza en el extremo', '1110104', 'D', %2, '   1', 'operador')")
                      .arg(n, importe)});
        QStringList formulas = Construir("CB", "0007-" + n + " X");
        // The nearest reals: 922337203685477.625 and, a million off, 922337202685477.625.
        const QString fin = c.signo + "922337203685477,60", saldo = c.signo + "922337202685477,60",
                      millon = c.signo + "1000000,00";
        EXPECT_EQ(Filas(), QStringList{Fila("15/03/2024|FC-0007" + n + "A|" + millon + '|' + fin + '|' + saldo,
                                            "CAJA PESOS|~|~|~|" + fin + '|' + k1)});
        ASSERT_EQ(formulas.size(), 12);
        EXPECT_EQ(formulas.mid(1, 5),
                  (QStringList{"Prm_ImporteCpte = '" + fin + "'", "Prm_ImporteAplicado = '" + QString(millon).replace(',', '.') + "'",
                               "Prm_ImporteSaldo = '" + saldo + "'", "Prm_ImporteEnLetras = '" + c.enLetras + "'",
                               "Prm_ImporteMP = '" + fin + "'"}));

        const QString texto = ImprimirRecibo(formulas, "0007" + n + "X");
        const QString compacto = texto.simplified();
        const QString s = QRegularExpression::escape(c.signo);
        // Cells side by side: a cut figure may touch the next one.
        for (const QString& patron :
             {"FC-0007" + n + "A " + s + "9223372\\S*\\s?" + s + "1000000,00 " + s + "9223372\\S* CAJA PESOS " + s +
                  "9223372",
              "Totales " + s + "922337\\S*\\s?" + s + "100000\\S*\\s?" + s + "922337\\S* Total medios de pago " + s +
                  "9223372",
              QRegularExpression::escape("Recibimos la suma de " + c.enLetras)})
            EXPECT_TRUE(compacto.contains(QRegularExpression(patron))) << patron.toStdString() << "\n---\n"
                                                                         << texto.toStdString();
        EXPECT_FALSE(compacto.contains(QStringLiteral("Cero Pesos"))) << texto.toStdString();
    }
}

// The payment order through our payment-order layout, with the values handed over in
// the sub-report the driver names when payments print with it: the documents settled,
// the values, retentions and the amount in words, one page per copy; both with the
// selection of a "PG" (print rows) and of an "OPG" (voucher view and print rows).
TEST_F(ReciboImpresion, OrdenDePagoEnPdf) {
    Iniciar();
    struct Caso {
        const char* tc;
        const char* id;
        QString seleccion;
        std::vector<const char*> esperados;
    } casos[] = {
        {"PG", "0007-00000301 X",
         "{AUX_MV_CPTE.TC} = 'PG  ' AND {AUX_MV_CPTE.USUARIO} = '" + kEstacion +
             "' AND  {AUX_MV_CPTE.IDCOMPROBANTE} = '000700000301X' AND {AUX_MV_CPTE.IDCOMPLEMENTO} = 0",
         {"N° 0007-00000301", "Proveedor: PROV001 Distribuidora del Sur S.A.", "NDC-000700000401A", "00012345"}},
        {"OPG", "0007-00000302 X",
         "{V_MV_CPTE.TC} = 'OPG ' AND  {V_MV_CPTE.IDCOMPROBANTE} = '000700000302X' and {AUX_MV_CPTE.USUARIO} = '" +
             kEstacion + "'",
         {"N° 0007-00000302", "Proveedor: PROV003 Aceros Patagónicos S.R.L."}},
    };
    QDir().mkpath(Ruta("formularios"));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tc);
        QStringList formulas = Construir(c.tc, c.id, "", 2, 12);
        formulas[0] = QString::fromUtf8("NombreEmpresa = 'Ferretería Industrial del Centro S.A.'");
        LibReporte r;
        r.CarpetaReportes = Ruta("formularios");
        r.setConexion(gBaseDatos->gCnn);
        r.Destino = r.DestinoArchivo();
        r.Opcion("PrintFileName", Ruta("orden.pdf"));
        r.Opcion("PrintFileType", 31);
        r.Imprimir("LiqOPG.rpt", formulas, c.seleccion, QString(), std::nullopt, std::nullopt, std::nullopt,
                   std::nullopt, std::nullopt, "OPGSR", "", "");
        QProcess p;
        p.start("pdftotext", {"-layout", "-enc", "UTF-8", Ruta("orden.pdf"), "-"});
        ASSERT_TRUE(p.waitForFinished(60000));
        const QString texto = QString::fromUtf8(p.readAllStandardOutput());
        std::vector<const char*> esperados = c.esperados;
        for (const char* e : {"Ferretería Industrial del Centro S.A.", "ORDEN DE PAGO", "Ejemplar 1", "Ejemplar 2",
                              "COMPROBANTES QUE SE CANCELAN", "VALORES ENTREGADOS", "Total valores entregados",
                              "Recibí conforme"})
            esperados.push_back(e);
        for (const char* e : esperados)
            EXPECT_TRUE(texto.simplified().contains(QString::fromUtf8(e))) << e << "\n---\n" << texto.toStdString();
        EXPECT_EQ(texto.count(QStringLiteral("VALORES ENTREGADOS")), 2);
        EXPECT_EQ(texto.count(QStringLiteral("Son: ")), 2);
    }
}

