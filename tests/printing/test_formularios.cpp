// The program's own voucher layouts, printed to PDF through the report class from the
// demo company's vouchers, with the record selection, sort field, formulas and
// sub-reports the print driver hands over for each family: the text of the page
// (pdftotext) and the QR code on it (pdftoppm + zbarimg).
#include "platform/informes/disenio.h"
#include "platform/lib/LibReporte.h"
#include "printing/ImprimirComprobante.h"
#include "printing/prueba_impresion.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <optional>

// Readable failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

const QString kEstacion = QStringLiteral("PC-PRUEBA|operador");

// What the driver gives one print: the layout, the sort fields and formulas, the
// selection, the per-print formulas F1 to F5 and the sub-reports.
struct Llamada {
    QString disenio;
    QStringList formulas;
    QString seleccion;
    std::optional<QString> f1{}, f2{}, f3{}, f4{}, f5{};
    QString s1{}, s2{}, s3{};
};

// The formula list of a sales voucher as the driver builds it for the demo company.
QStringList FormulasEmpresa() {
    return {QString::fromUtf8("NombreEmpresa = 'Ferretería Industrial del Centro S.A.'"),
            QString::fromUtf8("Direccion = 'Bv. Oroño 1450    '"),
            QStringLiteral("Localidad= 'Rosario'"),
            QStringLiteral("CodigoPostal= '2000'"),
            QStringLiteral("Telefono= 'Telefono:0341 440-2020'"),
            QStringLiteral("Condicion IVA= 'IVA:Responsable Inscripto'"),
            QStringLiteral("CUIT= 'CUIT:30-71234567-9'"),
            QString()};
}

class Formularios : public PruebaImpresion {
protected:
    void SetUp() override {
        PruebaImpresion::SetUp();
        // An empty report folder: every layout comes from the ones built into the program.
        QDir().mkpath(Ruta(QStringLiteral("formularios")));
    }
    void TearDown() override {
        LiberarLibReporte();
        PruebaImpresion::TearDown();
    }

    // Prints to a PDF through the program-wide report object; the PDF's text.
    QString Imprimir(const Llamada& l, const QString& archivo = QStringLiteral("salida.pdf")) {
        LibReporte& r = gReporte();
        r.CarpetaReportes = Ruta(QStringLiteral("formularios"));
        r.setConexion(gBaseDatos->gCnn);
        r.Destino = r.DestinoArchivo();
        r.Opcion(QStringLiteral("PrintFileName"), Ruta(archivo));
        r.Opcion(QStringLiteral("PrintFileType"), 31);
        r.Imprimir(l.disenio, l.formulas, l.seleccion, gCadenaODBC, l.f1, l.f2, l.f3, l.f4, l.f5, l.s1, l.s2, l.s3);
        return TextoPdf(Ruta(archivo));
    }

    static QString TextoPdf(const QString& ruta) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {"-layout", "-enc", "UTF-8", ruta, "-"});
        EXPECT_TRUE(p.waitForFinished(60000));
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // Prints a voucher built by Generar to a PDF through the print driver, as the
    // program's print button does; whether the driver took it for an entry.
    bool ImprimirComprobanteAlPdf(const QString& tc, const QString& id, const QString& pdf) {
        LibReporte& r = gReporte();
        r.Opcion(QStringLiteral("PrintFileName"), pdf);
        r.Opcion(QStringLiteral("PrintFileType"), 31);
        QStringList orden{QString()}, adicionales{QString()};
        QString seleccion, fecha, formulario;
        int16_t destino = r.DestinoArchivo();
        bool sinFiltro = false, esAsiento = false, unaCopia = true;
        QString tipo = tc;
        ImprimirComprobante(tipo, id, QStringLiteral("0"), tipo, orden, seleccion, adicionales, destino, sinFiltro,
                            fecha, formulario, esAsiento, unaCopia);
        return esAsiento;
    }

    // The QR codes zbarimg finds on the PDF's first page.
    QStringList Codigos(const QString& archivo = QStringLiteral("salida.pdf")) {
        QProcess ppm;
        ppm.start(QStringLiteral("pdftoppm"),
                  {"-r", "200", "-f", "1", "-l", "1", "-png", Ruta(archivo), Ruta(QStringLiteral("pagina"))});
        EXPECT_TRUE(ppm.waitForFinished(60000));
        const QStringList png = QDir(Carpeta()).entryList({QStringLiteral("pagina*.png")});
        EXPECT_EQ(png.size(), 1);
        if (png.isEmpty()) return {};
        QProcess zbar;
        zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), Ruta(png.front())});
        EXPECT_TRUE(zbar.waitForFinished(60000));
        QStringList r = QString::fromUtf8(zbar.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        for (const QString& f : png) QFile::remove(Ruta(f));
        return r;
    }

    static void Contiene(const QString& texto, std::initializer_list<const char*> esperados) {
        const QString compacto = texto.simplified();
        for (const char* e : esperados)
            EXPECT_TRUE(compacto.contains(QString::fromUtf8(e))) << e << "\n---\n" << texto.toStdString();
    }
    static void NoContiene(const QString& texto, std::initializer_list<const char*> ausentes) {
        const QString compacto = texto.simplified();
        for (const char* e : ausentes)
            EXPECT_FALSE(compacto.contains(QString::fromUtf8(e))) << e << "\n---\n" << texto.toStdString();
    }

    // The selection of a sales voucher built by this workstation.
    static QString SeleccionVenta(const QString& tc, const QString& id) {
        return QStringLiteral(" {V_MV_CPTE.TC} = '%1' AND {V_MV_CPTE.IDCOMPROBANTE} = '%2' AND "
                              "{V_MV_CPTE.IDCOMPLEMENTO} = 0 AND {Aux_MV_CPte.USUARIO} = '%3'")
            .arg(tc, id, kEstacion);
    }
};

// Every layout the demo company names in TA_REPORTES, and the ones the print driver
// finds by their own names, is built into the program and reads without error.
TEST_F(Formularios, LosDiseniosDeLaDemoEstanEnElPrograma) {
    Iniciar();
    if (HasFatalFailure()) return;
    QStringList nombres{QStringLiteral("STK5.rpt"), QStringLiteral("CpteCompras.RPT"), QStringLiteral("LiqOPG.rpt"),
                        QStringLiteral("efactura\\eFC-A.RPT"), QStringLiteral("efactura\\eFC-A_SINQR.RPT")};
    ado::RecordsetPtr rs = gBaseDatos->gCnn->Execute(QStringLiteral("SELECT * FROM TA_REPORTES ORDER BY NOMBRE"));
    for (; !rs->Eof(); rs->MoveNext())
        for (const char* c : {"Archivo", "Archivo2", "Archivo3", "Archivo4"})
            if (!rs->Value(QString::fromLatin1(c)).toString().trimmed().isEmpty())
                nombres << rs->Value(QString::fromLatin1(c)).toString();
    EXPECT_GE(nombres.size(), 16);
    for (const QString& n : nombres) {
        SCOPED_TRACE(n.toStdString());
        const QString ruta = informes::BuscarDisenio(n, Ruta(QStringLiteral("formularios")));
        ASSERT_TRUE(ruta.startsWith(QStringLiteral(":/reportes/"))) << ruta.toStdString();
        EXPECT_NO_THROW(informes::LeerDisenio(ruta));
    }
}

// The generic sales voucher: company header, letter, customer, every row kind the
// builder writes for the demo invoice, totals, amount in words, the payment footer,
// the copy caption and the authorisation code; no QR code.
TEST_F(Formularios, ComprobanteDeVentaConTodasLasFilas) {
    Iniciar();
    if (HasFatalFailure()) return;
    QString tc = QStringLiteral("FC");
    Generar(tc, QStringLiteral("0005"), QStringLiteral("00000101"), QStringLiteral("A"));
    Llamada l{QStringLiteral("Comprobante.rpt"), FormulasEmpresa(), SeleccionVenta(tc, QStringLiteral("000500000101A"))};
    l.formulas.insert(l.formulas.size() - 1, QStringLiteral("PieDePagina = 'Su pago: Efectivo 1234,56  '"));
    l.f4 = QStringLiteral("Encabezado = 'DUPLICADO'");
    const QString texto = Imprimir(l);
    Contiene(texto, {"Ferretería Industrial del Centro S.A.", "Bv. Oroño 1450", "2000 Rosario", "Telefono:0341 440-2020",
                     "IVA:Responsable Inscripto", "CUIT:30-71234567-9", "Factura de Venta", "N° 0005-00000101",
                     "Fecha: 15/03/2024", "DUPLICADO", "Cliente: CLI001 - Constructora Belgrano S.A.",
                     "Domicilio: San Martín 350 - Rosario (2000)", "IVA: Responsable Inscripto",
                     "CUIT / Documento: 30-70123456-7", "Obra: Bv. Oroño 1200 - Encargado D'Angelo",
                     // tasks, items with batch and dispatch, other concepts, footer
                     "CORTE Corte a medida 02:05 3600,00 7500,00", "Medidas según plano del cliente", "TOR-M8X40 Tornillo hexagonal M8 x 40 mm", "Lote: L2402-07",
                     "Despacho: L2402-07 - Jorge Medina", "Cód. proveedor: DS-8840",
                     "LLAVE-FR-13 Llave fija 13 mm cromo vanadio", "Lotes del comprobante: L2402-07",
                     "Otros Conceptos - Observaciones - Comentarios", "Flete a obra", "Viaje V-12",
                     "Gracias por su compra",
                     // totals, words, payment, authorisation
                     "Subtotal 44.600,00", "IVA 21 % 9.366,00", "TOTAL $ 53.966,00",
                     "Son: cincuenta y tres mil novecientos sesenta y seis Pesos con 00/100", "Su pago: Efectivo 1234,56",
                     "CAE N°: 74111222333444", "Vencimiento del CAE: 25/03/2024", "Página 1 de 1"});
    // The QR code and the agency's picture belong to the electronic layouts only.
    const QStringList qr = Codigos();
    EXPECT_TRUE(qr.isEmpty()) << qr.join('\n').toStdString();
    int imagenes = 0;
    for (const informes::PaginaDocumento& p : gReporte().UltimoDocumento().paginas)
        for (const informes::Trazo& t : p.trazos) imagenes += t.tipo == informes::Trazo::Imagen;
    EXPECT_EQ(imagenes, 1);  // the company's logo
    EXPECT_EQ(gReporte().UltimaCantidadFilas(), 18);
}

// The generic sales voucher with an item, and the voucher's total, at each of money's
// ends: the data layer hands them back as the reals nearest to them, which print with
// the digits that give them back, in the item's price and amount and in words; never
// zero, never wrapped. The layout's amount boxes cut such long figures with "…": what
// they show begins with the amount's digits.
TEST_F(Formularios, ComprobanteEnLosExtremosDelDinero) {
    Iniciar();
    if (HasFatalFailure()) return;
    const QString letras = QStringLiteral(
        "novecientos veintidos billones trescientos treinta y siete mil doscientos tres millones seiscientos ochenta "
        "y cinco mil cuatrocientos setenta y siete Pesos con 60/100");
    const struct {
        const char* importe;
        QString signo;
        QString enLetras;
    } casos[] = {
        {"922337203685477.5807", "", letras},
        {"-922337203685477.5808", "-", "menos " + letras},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.importe);
        const QString importe = QString::fromLatin1(c.importe);
        Sql(QStringLiteral("UPDATE V_MV_CPTEINSUMOS SET IMPORTE = %1, IMPORTE_S_IVA = %1, TOTAL = %1 WHERE TC = 'FC' AND "
                           "IDCOMPROBANTE = '000500000101A' AND IDARTICULO = 'LLAVE-FR-13'")
                .arg(importe));
        Sql(QStringLiteral("UPDATE V_MV_CPTE SET IMPORTE = %1 WHERE TC = 'FC' AND IDCOMPROBANTE = '000500000101A'").arg(importe));
        QString tc = QStringLiteral("FC");
        Generar(tc, QStringLiteral("0005"), QStringLiteral("00000101"), QStringLiteral("A"));
        const QString fin = c.signo + QStringLiteral("922337203685477,60");
        const std::vector<FilaImpresion> items = DeTipo(FilasEstacion(), QStringLiteral("IN"));
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[1].col[1], QStringLiteral("LLAVE-FR-13"));
        EXPECT_EQ(QStringList({items[1].col[5], items[1].col[6], items[1].col[7]}), QStringList({fin, fin, fin}));
        EXPECT_EQ(items[1].letras, QLatin1Char(' ') + c.enLetras);

        const QString texto = Imprimir(Llamada{QStringLiteral("Comprobante.rpt"), FormulasEmpresa(),
                                               SeleccionVenta(tc, QStringLiteral("000500000101A"))});
        Contiene(texto, {"TOR-M8X40 Tornillo hexagonal M8 x 40 mm (caja x 100) 2 CJ 12900,00 25800,00",
                         "setenta y siete Pesos con 60/100"});
        // The words wrap beside the totals; their first line begins with the sign.
        const QString s = QRegularExpression::escape(c.signo);
        for (const QString& patron : {"LLAVE-FR-13 Llave fija 13 mm cromo vanadio 1 UN " + s + "9223372\\S* " + s + "9223372",
                                      QRegularExpression::escape("Son: " + c.enLetras.left(c.enLetras.indexOf(" mil ")))})
            EXPECT_TRUE(texto.simplified().contains(QRegularExpression(patron))) << patron.toStdString() << "\n---\n"
                                                                                << texto.toStdString();
        NoContiene(texto, {"0,00 0,00", "Son: cero", "Son: menos cero"});
    }
}

// The electronic invoice of letter A, with and without the QR block: the company
// heading of the electronic-invoice formula set (gross-income number under Localidad,
// start of activities under Direccion, the address line under Encabezado, the copy
// caption under CodigoPostal), the agency's code of the voucher and its authorisation.
TEST_F(Formularios, FacturaElectronicaConYSinQr) {
    Iniciar();
    if (HasFatalFailure()) return;
    QString tc = QStringLiteral("FC");
    Generar(tc, QStringLiteral("0005"), QStringLiteral("00000101"), QStringLiteral("A"));
    struct Caso {
        const char* disenio;
        bool qr;
    } casos[] = {{"/no/existe/eFC-A.RPT", true}, {"eFC-A_SINQR.RPT", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.disenio);
        Llamada l{QString::fromLatin1(c.disenio), FormulasEmpresa(), SeleccionVenta(tc, QStringLiteral("000500000101A"))};
        l.f1 = QString::fromUtf8("NombreEmpresa='Ferretería Industrial del Centro S.A.'");
        l.f2 = QStringLiteral("Localidad='Ingresos Brutos: 021-123456-7'");
        l.f3 = QStringLiteral("Direccion='Inicio de Actividades: 01/03/2010'");
        l.f4 = QString::fromUtf8("Encabezado='Bv. Oroño 1450 (2000) Rosario - Santa Fe Tel:0341 440-2020'");
        l.f5 = QStringLiteral("CodigoPostal='TRIPLICADO'");
        const QString texto = Imprimir(l);
        Contiene(texto, {"Ferretería Industrial del Centro S.A.", "Bv. Oroño 1450 (2000) Rosario - Santa Fe Tel:0341 440-2020",
                         "IVA:Responsable Inscripto", "CUIT:30-71234567-9", "Ingresos Brutos: 021-123456-7",
                         "Inicio de Actividades: 01/03/2010", "FACTURA", "COD. 1", "N° 0005-00000101", "TRIPLICADO",
                         "Constructora Belgrano S.A.", "TOR-M8X40", "Flete a obra", "TOTAL $ 53.966,00",
                         "Son: cincuenta y tres mil novecientos sesenta y seis Pesos con 00/100", "Comprobante autorizado",
                         "CAE N°: 74111222333444"});
        // The header formulas the electronic set replaces do not show.
        NoContiene(texto, {"Telefono:0341", "2000 Rosario"});
        const QStringList qr = Codigos();
        EXPECT_EQ(qr.size(), c.qr ? 1 : 0) << qr.join('\n').toStdString();
    }
}

// A purchase voucher: the caller's account term keeps another supplier's voucher of
// the same number out; the services and observations sub-reports, named by the
// caller, print below the items; a voucher without either prints neither heading.
TEST_F(Formularios, ComprobanteDeCompraConSubinformes) {
    Iniciar();
    if (HasFatalFailure()) return;
    QStringList formulas = FormulasEmpresa();
    Llamada orden{QStringLiteral("CpteCompras.RPT"), formulas,
                  QStringLiteral("{C_MV_CPTE.CUENTA}= 'PROV001' AND {C_MV_CPTE.IDCOMPROBANTE} = '000100000103A' AND "
                                 "{C_MV_CPTE.TC} = 'OC'"),
                  std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                  QStringLiteral("RP_CPTESER"), QString(), QStringLiteral("RP_CpteObs")};
    QString texto = Imprimir(orden);
    Contiene(texto, {"Ferretería Industrial del Centro S.A.", "CUIT:30-71234567-9", "Orden de Compra",
                     "OC N° 0001-00000103 A", "Proveedor: PROV001 - Distribuidora del Sur S.A.",
                     "PINT-LAT-20 Pintura látex interior blanco 20 l", "Servicios", "DESCARGA Descarga con autoelevador",
                     "CONTROL Control de calidad en recepción", "ROTULADO Rotulado de latas", "Total servicios",
                     "Observaciones", "Entregar en depósito central, portón 2", "Flete a cargo del proveedor 1.500,50"});

    Llamada factura{QStringLiteral("CpteCompras.RPT"), formulas,
                    QStringLiteral("{C_MV_CPTE.CUENTA}= 'PROV004' AND {C_MV_CPTE.IDCOMPROBANTE} = '000300004530A' AND "
                                   "{C_MV_CPTE.TC} = 'FCC'"),
                    std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                    QStringLiteral("RP_CPTESER"), QString(), QStringLiteral("RP_CpteObs")};
    texto = Imprimir(factura);
    Contiene(texto, {"Factura de Compra", "FCC N° 0003-00004530 A", "PROV004", "PINT-LAT-20"});
    NoContiene(texto, {"PROV001", "TOR-M8X40", "Servicios", "Observaciones"});
    EXPECT_EQ(gReporte().UltimaCantidadFilas(), 1);
}

// Stock vouchers: the stock layout and the receipt of goods against a purchase
// order, with the selection the stock step (and the receipt's own family) write.
TEST_F(Formularios, ComprobantesDeStock) {
    Iniciar();
    if (HasFatalFailure()) return;
    const QString stock = QStringLiteral(" {V_MV_STOCK.TC} = 'IR  ' AND {V_MV_STOCK.IDCOMPROBANTE} = '%1' ");
    Llamada stk{QStringLiteral("STK5.rpt"), {QString()}, stock.arg(QStringLiteral("000100000205X"))};
    QString texto = Imprimir(stk);
    Contiene(texto, {"Ferretería Industrial del Centro S.A.", "Informe de Recepción", "IR N° 0001-00000205 X",
                     "Fecha: 08/03/2024", "Depósito: 01 - Depósito Central",
                     "Proveedor: PROV003 - Aceros Patagónicos S.R.L.", "Origen: OC 000100000105A",
                     "Controlado por: Jorge Medina", "CABLE-2.5 Cable unipolar 2,5 mm² x 100 m UN 2,00 38.000,00",
                     "GUANTE-VAQ Guantes de vaqueta (par) UN 50,00 2.100,00", "Total unidades 52,00",
                     "Firma y aclaración"});

    Llamada ir{QStringLiteral("IR-OC.rpt"), {QString()},
               stock.arg(QStringLiteral("000100000201X")) + QStringLiteral(" AND  {V_MV_STOCK.TC} = 'IR' AND "
                                                                           "{V_MV_STOCK.IDCOMPROBANTE} = '000100000201X' ")};
    ir.formulas = QStringList{QStringLiteral("+{V_MV_STOCK.SECUENCIA}")};
    texto = Imprimir(ir);
    Contiene(texto, {"Ferretería Industrial del Centro S.A.", "INFORME DE RECEPCIÓN", "N° 0001-00000201 X", "Proveedor: PROV001 - Distribuidora del Sur S.A.",
                     "Orden de compra: OC 0001-00000101 A del 05/02/2024",
                     "TOR-M8X40 Tornillo hexagonal M8 x 40 mm (caja x 100) CJ 10,00 10,00",
                     "LLAVE-FR-13 Llave fija 13 mm cromo vanadio UN 5,00 5,00", "Total recibido 15,00",
                     "Recibió conforme"});
}

// End to end on the demo company, as a voucher is printed to attach it: the print rows of the electronic invoice FC 0005-00000101 A, then the print
// driver exporting to a PDF with one copy. The demo's settings choose the electronic
// invoice layout with the QR block (its folder lacks it: the program's own is used);
// the page carries the company heading, the items, the amount in words, the copy
// caption and a QR code that decodes to the voucher's data.
TEST_F(Formularios, FacturaDeLaDemoDeExtremoAExtremo) {
    Iniciar();
    if (HasFatalFailure()) return;
    QString tc = QStringLiteral("FC");
    Generar(tc, QStringLiteral("0005"), QStringLiteral("00000101"), QStringLiteral("A"));
    // The driver names the layouts after the type as it is handed over: the configured
    // names are "FC-A", so the type goes without the builder's padding.
    EXPECT_FALSE(ImprimirComprobanteAlPdf(tc.trimmed(), QStringLiteral("000500000101A"),
                                          Ruta(QStringLiteral("FC-000500000101A.pdf"))));
    LibReporte& r = gReporte();
    EXPECT_EQ(r.UltimoDisenio(), QStringLiteral(":/reportes/eFC-A.json"));
    EXPECT_EQ(r.UltimoArchivo(), Ruta(QStringLiteral("FC-000500000101A.pdf")));
    EXPECT_EQ(r.ParametroCierre, 30);

    const QString texto = TextoPdf(Ruta(QStringLiteral("FC-000500000101A.pdf")));
    Contiene(texto, {// company heading
                     "Ferretería Industrial del Centro S.A.",
                     "Bv. Oroño 1450 (2000) Rosario - Santa Fe Tel:0341 440-2020", "IVA:Responsable Inscripto",
                     "CUIT:30-71234567-9", "Ingresos Brutos: 021-123456-7", "Inicio de Actividades: 01/03/2010",
                     "FACTURA", "N° 0005-00000101", "Fecha: 15/03/2024",
                     // copy caption, customer, items
                     "ORIGINAL", "Cliente: CLI001 - Constructora Belgrano S.A.",
                     "TOR-M8X40 Tornillo hexagonal M8 x 40 mm (caja x 100) 2 CJ 12900,00 25800,00",
                     "LLAVE-FR-13 Llave fija 13 mm cromo vanadio 1 UN 9800,00 9800,00", "Flete a obra",
                     // totals, amount in words, authorisation
                     "TOTAL $ 53.966,00", "Son: cincuenta y tres mil novecientos sesenta y seis Pesos con 00/100",
                     "CAE N°: 74111222333444"});
    NoContiene(texto, {"DUPLICADO"});
    const QStringList qr = Codigos(QStringLiteral("FC-000500000101A.pdf"));
    ASSERT_EQ(qr.size(), 1) << qr.join('\n').toStdString();
    const QByteArray json = QByteArray::fromBase64(QUrlQuery(QUrl(qr[0])).queryItemValue(QStringLiteral("p")).toLatin1());
    EXPECT_TRUE(json.contains("74111222333444")) << json.toStdString();
    EXPECT_TRUE(json.contains("30712345679")) << json.toStdString();
}

// The company settings holding tabs around the street and around the telephone (as
// typed in by copying from elsewhere): every value of the heading stays on the page.
// Where the heading trims a value's blanks it trims its tabs too, so the electronic
// invoice's address line, which fills its box, shows the telephone whole; the other
// vouchers' address, kept as set, prints each tab as a blank.
TEST_F(Formularios, TabsEnLosAjustesDelEncabezado) {
    Sqlite(QString::fromUtf8("UPDATE TA_CONFIGURACION SET Valor = char(9) || 'Bv. Oroño' || char(9) WHERE Clave = 'CALLE';"
                             "UPDATE TA_CONFIGURACION SET Valor = char(9) || ' 0341 440-2020 ' || char(9) "
                             "WHERE Clave = 'TELEFONO'"));
    Iniciar();
    if (HasFatalFailure()) return;
    struct Caso {
        const char* tc;
        const char* suc;
        const char* num;
        const char* letra;
        std::initializer_list<const char*> textos;
    } casos[] = {
        {"FC", "0005", "00000101", "A", {"Bv. Oroño 1450 (2000) Rosario - Santa Fe Tel:0341 440-2020"}},
        {"RM", "0001", "00000020", "X", {"Bv. Oroño 1450", "2000 Rosario", "Telefono:0341 440-2020"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tc);
        QString tc = QString::fromLatin1(c.tc);
        const QString id = QString::fromLatin1(c.suc) + QString::fromLatin1(c.num) + QString::fromLatin1(c.letra);
        Generar(tc, QString::fromLatin1(c.suc), QString::fromLatin1(c.num), QString::fromLatin1(c.letra));
        const QString pdf = Ruta(id + QStringLiteral(".pdf"));
        ImprimirComprobanteAlPdf(tc.trimmed(), id, pdf);
        Contiene(TextoPdf(pdf), c.textos);
    }
}

}  // namespace
