// Every voucher of the demo company printed as the sending window prints one to
// attach it: its print rows (the voucher builder, or the receipt builder for receipts
// and payment orders), then the print driver exporting a PDF. Each one prints without
// a box; the page shows the voucher's number, its party, its lines and its total; a QR
// code stands on the electronic vouchers dated from the QR start date, and on no
// other. Also: a voucher whose layout finds no row is told and nothing is written; the
// copies of an export all go into the one file.
#include "platform/informes/disenio.h"
#include "platform/lib/LibReporte.h"
#include "printing/CargarAuxComprobante.h"
#include "printing/ImprimirComprobante.h"
#include "printing/prueba_impresion.h"
#include "receipts/ReciboPagoCobranza.h"

#include <cmath>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace {

// One voucher of the demo: its key, party and the texts its page must show.
struct Comprobante {
    QString tc, id;
    int complemento = 0;
    QString cuenta, nombre;
    double importe = 0;
    bool conImporte = true;
    QStringList lineas;  // the starts of its lines' descriptions (applied documents of a receipt)
    QString fecha;       // yyyy-MM-dd
    bool electronico = false;
};

bool EsCobranza(const QString& tc) { return QStringList{"CB", "CBCT", "CBFP"}.contains(tc.trimmed()); }
bool EsPago(const QString& tc) { return QStringList{"PG", "PGFP", "OPG"}.contains(tc.trimmed()); }

class ImpresionDemo : public PruebaImpresion {
protected:
    void TearDown() override {
        LiberarLibReporte();
        PruebaImpresion::TearDown();
    }

    static QStringList Columna(const QString& sql) {
        QStringList r;
        for (ado::RecordsetPtr rs = gBaseDatos->gCnn->Execute(sql); !rs->Eof(); rs->MoveNext())
            r << rs->Value(0).toString().trimmed();
        return r;
    }

    // The vouchers of the demo: sales vouchers, receipts and payments (V_MV_CPTE),
    // purchase vouchers (C_MV_CPTE), stock receipts (V_MV_STOCK).
    static std::vector<Comprobante> Comprobantes() {
        std::vector<Comprobante> v;
        auto leer = [&](const QString& sql, auto completar) {
            for (ado::RecordsetPtr rs = gBaseDatos->gCnn->Execute(sql); !rs->Eof(); rs->MoveNext()) {
                Comprobante c;
                c.tc = rs->Value(QStringLiteral("TC")).toString().trimmed();
                c.id = rs->Value(QStringLiteral("IDCOMPROBANTE")).toString().trimmed();
                c.complemento = rs->Value(QStringLiteral("IDCOMPLEMENTO")).toInt();
                completar(rs, c);
                v.push_back(c);
            }
        };
        leer(QStringLiteral("SELECT V_MV_CPTE.*, V_MV_CPTE_ELECTRONICOS.CAE FROM V_MV_CPTE LEFT JOIN V_MV_CPTE_ELECTRONICOS "
                            "ON V_MV_CPTE_ELECTRONICOS.TC = V_MV_CPTE.TC AND V_MV_CPTE_ELECTRONICOS.IDCOMPROBANTE = "
                            "V_MV_CPTE.IDCOMPROBANTE ORDER BY V_MV_CPTE.TC, V_MV_CPTE.IDCOMPROBANTE"),
             [](const ado::RecordsetPtr& rs, Comprobante& c) {
                 c.cuenta = rs->Value(QStringLiteral("CUENTA")).toString().trimmed();
                 c.nombre = rs->Value(QStringLiteral("NOMBRE")).toString().trimmed();
                 c.importe = rs->Value(QStringLiteral("IMPORTE")).toDouble();
                 c.fecha = rs->Value(QStringLiteral("FECHA")).toDateTime().toString(QStringLiteral("yyyy-MM-dd"));
                 c.electronico = !rs->Value(QStringLiteral("CAE")).isNull();
             });
        leer(QStringLiteral("SELECT * FROM C_MV_CPTE WHERE TC <> 'PG' ORDER BY TC, IDCOMPROBANTE, CUENTA"),
             [](const ado::RecordsetPtr& rs, Comprobante& c) {
                 c.cuenta = rs->Value(QStringLiteral("CUENTA")).toString().trimmed();
                 c.nombre = rs->Value(QStringLiteral("NOMBRE")).toString().trimmed();
                 c.importe = rs->Value(QStringLiteral("IMPORTE")).toDouble();
             });
        leer(QStringLiteral("SELECT DISTINCT TC, IDCOMPROBANTE, IDCOMPLEMENTO, CUENTAPROVEEDOR FROM V_MV_STOCK "
                            "WHERE TC = 'IR' ORDER BY IDCOMPROBANTE"),
             [](const ado::RecordsetPtr& rs, Comprobante& c) {
                 c.cuenta = rs->Value(QStringLiteral("CUENTAPROVEEDOR")).toString().trimmed();
                 c.conImporte = false;
                 c.nombre = Columna(QStringLiteral("SELECT DESCRIPCION FROM MA_CUENTAS WHERE CODIGO = '") + c.cuenta +
                                    QLatin1Char('\''))
                                .value(0);
             });
        for (Comprobante& c : v) c.lineas = Lineas(c);
        return v;
    }

    // What the page must show of a voucher's lines: the start of each description
    // (apostrophes are left out of the print rows), or a receipt's applied documents.
    static QStringList Lineas(const Comprobante& c) {
        QString sql;
        const QString clave = QStringLiteral(" WHERE TC = '%1' AND IDCOMPROBANTE = '%2' ").arg(c.tc, c.id);
        if (EsCobranza(c.tc) || EsPago(c.tc))
            sql = QStringLiteral("SELECT TCO_ORIGEN + '-' + SUCURSAL_ORIGEN + NUMERO_ORIGEN + LETRA_ORIGEN FROM "
                                 "MV_APLICACION WHERE TC = '%1' AND SUCURSAL + NUMERO + LETRA = '%2'")
                      .arg(c.tc, c.id);
        else if (c.tc == QLatin1String("IR"))
            sql = QStringLiteral("SELECT DESCRIPCION FROM V_MV_STOCK") + clave;
        else if (!c.conImporte || QStringList{"FCC", "NCC", "NDC", "RMC", "OC"}.contains(c.tc))
            sql = QStringLiteral("SELECT DESCRIPCION FROM C_MV_CPTEINSUMOS") + clave + QStringLiteral("AND CUENTA = '") +
                  c.cuenta + QLatin1Char('\'');
        else
            sql = QStringLiteral("SELECT DESCRIPCION FROM V_MV_CPTEINSUMOS") + clave +
                  QStringLiteral("UNION ALL SELECT DESCRIPCION FROM V_MV_CPTETAREAS") + clave;
        QStringList r;
        for (const QString& d : Columna(sql)) r << QString(d).remove(QLatin1Char('\'')).left(20).trimmed();
        return r;
    }

    // Has the print driver export a voucher's rows, built beforehand, to a PDF as the
    // sending window does.
    static void Exportar(const QString& tc, const QString& id, const QString& complemento, const QString& pdf,
                         QString seleccion, QStringList formulas, bool unaCopia) {
        LibReporte& r = gReporte();
        r.Opcion(QStringLiteral("PrintFileName"), pdf);
        r.Opcion(QStringLiteral("PrintFileType"), 31);
        QStringList orden{QString()};
        QString fecha, formulario = QStringLiteral("Todos");
        int16_t destino = r.DestinoArchivo();
        bool sinFiltro = false, esAsiento = false;
        ImprimirComprobante(tc, id, complemento, tc, orden, seleccion, formulas, destino, sinFiltro, fecha, formulario,
                            esAsiento, unaCopia);
    }

    // Prints one voucher to a PDF as the sending window does; the boxes shown.
    QStringList Imprimir(const Comprobante& c, const QString& archivo, const QString& complemento) {
        (*guion_)->Limpiar();
        QFile::remove(archivo);
        QStringList formulas{QString()};
        QString seleccion;
        if (QStringList{"FCC", "NCC", "NDC", "RMC", "OC"}.contains(c.tc))
            seleccion = QStringLiteral("{C_MV_CPTE.CUENTA}= '") + c.cuenta + QLatin1Char('\'');
        const QString suc = c.id.left(4), num = c.id.mid(4, 8), letra = c.id.mid(12, 1);
        if (EsCobranza(c.tc) || EsPago(c.tc)) {
            GeneraAuxiliarRecibo_PagoCobranza(c.tc, suc, num, letra, EsCobranza(c.tc) ? QString() : c.cuenta, formulas,
                                              0, 0);
        } else {
            QString tc = c.tc;
            CargarAuxComprobante(tc, suc, num, letra, complemento, 3, QString(), QString(), QString(), QString(),
                                 QString(), QString(), QString(), false);
        }
        Exportar(c.tc, c.id, complemento, archivo, seleccion, formulas, true);
        QStringList cuadros;
        for (const auto& m : (*guion_)->mensajes()) cuadros << m.titulo + ": " + m.texto;
        return cuadros;
    }

    static QString Texto(const QString& pdf) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {"-layout", "-enc", "UTF-8", pdf, "-"});
        EXPECT_TRUE(p.waitForFinished(60000));
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // The QR codes zbarimg finds on every page of the PDF.
    QStringList Codigos(const QString& pdf) {
        const QString prefijo = Ruta(QStringLiteral("qr"));
        QProcess ppm;
        ppm.start(QStringLiteral("pdftoppm"), {"-r", "150", "-gray", "-f", "1", "-l", "1", "-png", pdf, prefijo});
        EXPECT_TRUE(ppm.waitForFinished(60000));
        QStringList r;
        for (const QString& png : QDir(Carpeta()).entryList({QStringLiteral("qr*.png")})) {
            QProcess zbar;
            zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), Ruta(png)});
            EXPECT_TRUE(zbar.waitForFinished(60000));
            r << QString::fromUtf8(zbar.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
            QFile::remove(Ruta(png));
        }
        return r;
    }

    // An electronic voucher dated from the QR start date carries the QR code.
    static bool ConQr(const Comprobante& c) { return c.electronico && c.fecha >= QLatin1String("2021-03-01"); }

    static QString Dinero(double n) {
        QString t = QString::number(std::fabs(n), 'f', 2);
        QString entero = t.section('.', 0, 0);
        for (int i = int(entero.size()) - 3; i > 0; i -= 3) entero.insert(i, '.');
        return (n < 0 ? QStringLiteral("-") : QString()) + entero + ',' + t.section('.', 1, 1);
    }
};

// The demo's vouchers printed in this many shares, each its own test, so a loaded
// machine runs them side by side instead of one long test against its time limit.
constexpr int kPartes = 8;

class ImpresionDemoPorPartes : public ImpresionDemo, public ::testing::WithParamInterface<int> {};

// Every voucher of the demo, as the sending window prints it to a PDF: no box; the
// page shows the number, the party, the lines (a receipt: its applied documents) and
// the total; a QR code on the electronic vouchers dated from the QR start date only.
// Each share prints every kPartes-th voucher.
TEST_P(ImpresionDemoPorPartes, CadaComprobanteSeImprimeSinAvisos) {
    Iniciar();
    if (HasFatalFailure()) return;
    const std::vector<Comprobante> comprobantes = Comprobantes();
    ASSERT_GE(comprobantes.size(), 60u);
    for (size_t i = static_cast<size_t>(GetParam()); i < comprobantes.size(); i += kPartes) {
        const Comprobante& c = comprobantes[i];
        const QString nombre = c.tc + QLatin1Char('-') + c.id + QLatin1Char('-') + c.cuenta + QStringLiteral(".pdf");
        SCOPED_TRACE(nombre.toStdString());
        const QString pdf = Ruta(nombre);
        const QStringList cuadros = Imprimir(c, pdf, QString::number(c.complemento));
        EXPECT_TRUE(cuadros.isEmpty()) << cuadros.join('\n').toStdString();
        ASSERT_TRUE(QFileInfo::exists(pdf));
        const QString texto = Texto(pdf);
        const QString compacto = texto.simplified();
        EXPECT_TRUE(compacto.contains(QString::fromUtf8("Ferretería Industrial del Centro S.A."))) << texto.toStdString();
        const bool recibo = EsCobranza(c.tc) || EsPago(c.tc);
        // Collection receipts carry the voucher key as stored; the others point of sale and number.
        const QString numero = EsCobranza(c.tc) ? c.id : c.id.left(4) + QLatin1Char('-') + c.id.mid(4, 8);
        EXPECT_TRUE(compacto.contains(numero)) << numero.toStdString() << "\n" << texto.toStdString();
        EXPECT_TRUE(!c.nombre.isEmpty() && compacto.contains(c.nombre)) << c.nombre.toStdString() << "\n" << texto.toStdString();
        for (const QString& l : c.lineas)
            EXPECT_TRUE(compacto.contains(l)) << l.toStdString() << "\n" << texto.toStdString();
        if (recibo) {
            EXPECT_TRUE(compacto.contains(QStringLiteral("Total medios de pago")) ||
                        compacto.contains(QStringLiteral("Total valores entregados")))
                << texto.toStdString();
        } else if (c.conImporte && c.importe != 0) {
            EXPECT_TRUE(compacto.contains(QStringLiteral("TOTAL")) && compacto.contains(Dinero(c.importe)))
                << Dinero(c.importe).toStdString() << "\n" << texto.toStdString();
        }
        EXPECT_EQ(Codigos(pdf).size(), ConQr(c) ? 1 : 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Demo, ImpresionDemoPorPartes, ::testing::Range(0, kPartes));

// The shares above see the QR path: the demo holds exactly one electronic voucher
// dated from the QR start date.
TEST_F(ImpresionDemo, UnComprobanteElectronicoConQr) {
    Iniciar();
    if (HasFatalFailure()) return;
    int electronicos = 0;
    for (const Comprobante& c : Comprobantes()) electronicos += ConQr(c);
    EXPECT_EQ(electronicos, 1);
}

// A voucher whose layout finds none of its rows (here: a work order of complement 1,
// which the sending window builds as complement 0) is told, and nothing is written; the
// next voucher prints as usual.
TEST_F(ImpresionDemo, SinFilasDelComprobanteNoSeExportaNada) {
    Iniciar();
    if (HasFatalFailure()) return;
    Comprobante ot;
    ot.tc = QStringLiteral("OT");
    ot.id = QStringLiteral("000100000080X");
    const QStringList cuadros = Imprimir(ot, Ruta("ot.pdf"), QStringLiteral("0"));
    EXPECT_EQ(cuadros, QStringList{QString::fromUtf8("Atención: No se encontraron datos del comprobante OT 0001-00000080 X")});
    EXPECT_FALSE(QFileInfo::exists(Ruta("ot.pdf")));
    EXPECT_EQ(gReporte().ParametroCierre, 30);
    EXPECT_FALSE(gReporte().OmitirSinDatos);

    Comprobante fc;
    fc.tc = QStringLiteral("FC");
    fc.id = QStringLiteral("000100000012A");
    EXPECT_TRUE(Imprimir(fc, Ruta("fc.pdf"), QStringLiteral("0")).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(Ruta("fc.pdf")));
}

// A word longer than the description column prints whole, over several lines; a
// customer without postal code gets no empty parentheses, one without tax data no
// empty labels.
TEST_F(ImpresionDemo, DescripcionLargaYDatosDelClienteQueFaltan) {
    Iniciar();
    if (HasFatalFailure()) return;
    const QString palabra = QStringLiteral("CAÑOPVC").repeated(15).left(100);
    Sql(QStringLiteral("UPDATE V_MV_CPTEINSUMOS SET DESCRIPCION = '%1' WHERE TC = 'FC' AND IDCOMPROBANTE = '000100000012A' "
                       "AND IDARTICULO = 'CANO-PVC-110'")
            .arg(palabra));
    Sql("UPDATE V_MV_CPTE SET CODIGOPOSTAL = NULL, CONDICIONIVA = NULL, DOCUMENTONUMERO = NULL WHERE TC = 'FC' AND "
        "IDCOMPROBANTE = '000100000012A'");
    Comprobante fc;
    fc.tc = QStringLiteral("FC");
    fc.id = QStringLiteral("000100000012A");
    EXPECT_TRUE(Imprimir(fc, Ruta("largo.pdf"), QStringLiteral("0")).isEmpty());
    const QString texto = Texto(Ruta("largo.pdf"));
    // The pieces of the word, line after line, make the whole word.
    QString junto;
    int renglones = 0;
    for (const QString& pieza : texto.split(QRegularExpression(QStringLiteral("\\s+"))))
        if (pieza.contains(QRegularExpression(QString::fromUtf8("^[CAÑOPV]{6,}$")))) {
            junto += pieza;
            ++renglones;
        }
    EXPECT_EQ(junto, palabra) << texto.toStdString();
    EXPECT_GE(renglones, 3);
    const QString compacto = texto.simplified();
    EXPECT_TRUE(compacto.contains(QString::fromUtf8("Domicilio: San Martín 350 - Rosario Código"))) << texto.toStdString();
    EXPECT_FALSE(compacto.contains(QStringLiteral("()")));
    EXPECT_FALSE(compacto.contains(QStringLiteral("CUIT / Documento")));
}

// A delivery note made from an order note lists the order's lines still pending with
// their pending quantity, in the program's number form, under their own title; its own
// line keeps its quantity; a delivery note without amounts prints no totals.
TEST_F(ImpresionDemo, RemitoConLasLineasPendientesDelPedido) {
    Iniciar();
    if (HasFatalFailure()) return;
    Comprobante rm;
    rm.tc = QStringLiteral("RM");
    rm.id = QStringLiteral("000500000060X");
    EXPECT_TRUE(Imprimir(rm, Ruta("rm.pdf"), QStringLiteral("0")).isEmpty());
    const QString texto = Texto(Ruta("rm.pdf")).simplified();
    for (const char* t : {"GUANTE-VAQ Guantes de vaqueta (par) 4 UN",
                          "Insumos - Materiales Utilizados - Productos (Sin Preparación)",
                          "CANO-PVC-110 Caño PVC 110 mm x 4 m 2,5 UN 28435,00 71087,50",
                          "PINT-LAT-20 Pintura látex 20 l (color blanco) 20 UN 74415,00 1488300,00"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
    EXPECT_FALSE(texto.contains(QStringLiteral("TOTAL")));
    EXPECT_FALSE(texto.contains(QStringLiteral("Son:")));
}

// An export of several copies holds every copy, in order, each with its caption: the
// configured copies of an invoice, and the copies of an electronic invoice.
TEST_F(ImpresionDemo, UnaExportacionConCopiasLasLlevaTodas) {
    Iniciar();
    if (HasFatalFailure()) return;
    struct Caso {
        const char* id;
        const char* ajuste;  // the copies: settings row or electronic-invoice copies
        QStringList leyendas;
    } casos[] = {
        {"000100000012A", "UPDATE TA_CONFIG_IMP_CPTE SET CantCopias = 2 WHERE TC = 'FC' AND LETRA = 'A'",
         {"ORIGINAL", "DUPLICADO"}},
        {"000100000012A", "UPDATE TA_CONFIG_IMP_CPTE SET CantCopias = 3 WHERE TC = 'FC' AND LETRA = 'A'",
         {"ORIGINAL", "DUPLICADO", "TRIPLICADO"}},
        {"000500000101A", "UPDATE TA_CONFIGURACION SET Valor = '2' WHERE Clave = 'copias_efactura'",
         {"ORIGINAL", "DUPLICADO"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ajuste);
        Sql(QString::fromLatin1(c.ajuste));
        QString tc = QStringLiteral("FC");
        const QString id = QString::fromLatin1(c.id);
        Generar(tc, id.left(4), id.mid(4, 8), id.right(1));
        const QString pdf = Ruta(QStringLiteral("copias.pdf"));
        QFile::remove(pdf);
        Exportar(QStringLiteral("FC"), id, QStringLiteral("0"), pdf, QString(), {QString()}, false);
        EXPECT_TRUE((*guion_)->mensajes().empty());
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        ASSERT_TRUE(info.waitForFinished(60000));
        EXPECT_TRUE(QString::fromUtf8(info.readAllStandardOutput())
                        .contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(c.leyendas.size()))));
        for (int p = 0; p < c.leyendas.size(); ++p) {
            QProcess t;
            t.start(QStringLiteral("pdftotext"),
                    {"-f", QString::number(p + 1), "-l", QString::number(p + 1), "-enc", "UTF-8", pdf, "-"});
            ASSERT_TRUE(t.waitForFinished(60000));
            const QString pagina = QString::fromUtf8(t.readAllStandardOutput());
            EXPECT_TRUE(pagina.contains(c.leyendas[p])) << p << pagina.toStdString();
            EXPECT_TRUE(pagina.contains(id.left(4) + QLatin1Char('-') + id.mid(4, 8)));
        }
    }
}

// The electronic layouts: one for every type and letter, chosen by the voucher's date
// against the QR start date, with the document's name, its currency, and the QR code
// and the agency's picture only when the voucher has its authorisation code.
TEST_F(ImpresionDemo, ComprobantesElectronicosPorTipoLetraYFecha) {
    Iniciar();
    if (HasFatalFailure()) return;
    Sql("INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, CUENTA, NOMBRE, DOMICILIO, LOCALIDAD, FECHA, CODCPTEAFIP, "
        "MONEDA, IMPORTE_S_IVA, ALICIVA, IMPORTEIVA, IMPORTE) VALUES ('ND', '000500000103E', 0, 'CLI001', 'Constructora "
        "Belgrano S.A.', 'San Martín 350', 'Rosario', '2024-03-15', 21, 1, 1000, 0, 0, 1000)");
    Sql("INSERT INTO V_MV_CPTEINSUMOS (TC, IDCOMPROBANTE, IDCOMPLEMENTO, IDARTICULO, DESCRIPCION, IDUNIDAD, CANTIDAD, "
        "IMPORTE, IMPORTE_S_IVA, ALICIVA, TOTAL) VALUES ('ND', '000500000103E', 0, 'FLETE', 'Diferencia de flete', 'UN', "
        "1, 1000, 1000, 0, 1000)");
    Sql("INSERT INTO TA_REPORTES (NOMBRE, DESCRIPCION, Archivo) VALUES ('ND-E', 'Nota de débito E', 'Comprobante.rpt')");
    struct Caso {
        const char* tc;
        const char* id;
        const char* cae;        // nullptr: not electronic
        const char* inicioQr;   // FechaInicioeFacQR
        const char* disenio;    // the layout printed
        int qr;
        std::vector<const char*> textos;
    } casos[] = {
        {"FC", "000500000101A", "74111222333444", "01/03/2021", ":/reportes/eFC-A.json", 1,
         {"FACTURA", "N° 0005-00000101", "CAE N°: 74111222333444", "Comprobante autorizado", "TOTAL $ 53.966,00"}},
        // Dated on the QR start date itself: with the QR; the day before it: without.
        {"FC", "000500000101A", "74111222333444", "15/03/2024", ":/reportes/eFC-A.json", 1, {"FACTURA"}},
        {"FC", "000500000101A", "74111222333444", "16/03/2024", ":/reportes/eFC-A_SINQR.json", 0,
         {"FACTURA", "CAE N°: 74111222333444"}},
        // Not authorised yet: no QR, and the page says so.
        {"FC", "000500000101A", "", "01/03/2021", ":/reportes/eFC-A.json", 0, {"Comprobante sin autorizar"}},
        {"NC", "000700000051A", "75000000000051", "01/03/2021", ":/reportes/eNC-A.json", 1,
         {"NOTA DE CRÉDITO", "N° 0007-00000051", "TOTAL $ 10.000,00"}},
        {"FC", "000500000102B", "75000000000102", "01/03/2021", ":/reportes/eFC-B.json", 1,
         {"FACTURA", "B", "TOTAL U$S 100,50", "cien Dólares con 50/100"}},
        {"ND", "000500000103E", "75000000000103", "01/03/2021", ":/reportes/eND-E.json", 1,
         {"NOTA DE DÉBITO", "E", "Diferencia de flete", "TOTAL $ 1.000,00"}},
        {"FC", "000100000012A", nullptr, "01/03/2021", ":/reportes/Comprobante.json", 0, {"Factura de Venta"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE((QString::fromLatin1(c.tc) + " " + c.id + " " + c.inicioQr).toStdString());
        Sql(QStringLiteral("UPDATE TA_CONFIGURACION SET Valor = '%1' WHERE Clave = 'FechaInicioeFacQR'").arg(c.inicioQr));
        Sql(QStringLiteral("DELETE FROM V_MV_CPTE_ELECTRONICOS WHERE TC = '%1' AND IDCOMPROBANTE = '%2'").arg(c.tc, c.id));
        if (c.cae)
            Sql(QStringLiteral("INSERT INTO V_MV_CPTE_ELECTRONICOS (TC, IDCOMPROBANTE, CAE, FECHA_VTO_CAE, fecha_CPTE) "
                               "VALUES ('%1', '%2', '%3', '2024-03-25', '2024-03-15')")
                    .arg(c.tc, c.id, c.cae));
        Comprobante v;
        v.tc = QString::fromLatin1(c.tc);
        v.id = QString::fromLatin1(c.id);
        const QString pdf = Ruta(QStringLiteral("e.pdf"));
        const QStringList cuadros = Imprimir(v, pdf, QStringLiteral("0"));
        EXPECT_TRUE(cuadros.isEmpty()) << cuadros.join('\n').toStdString();
        EXPECT_EQ(gReporte().UltimoDisenio().toStdString(), c.disenio);
        const QString texto = Texto(pdf).simplified();
        for (const char* t : c.textos) EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
        EXPECT_EQ(Codigos(pdf).size(), c.qr);
    }
}

// The table order's tickets through the print driver, with the demo's print settings
// and the program's ticket layouts: the whole order, the kitchen's and the bar's part
// of what is still to prepare or to serve.
TEST_F(ImpresionDemo, ComandasDelPedidoDeMesa) {
    Iniciar();
    if (HasFatalFailure()) return;
    struct Caso {
        const char* tc;
        std::vector<const char*> textos;
        std::vector<const char*> ausentes;
    } casos[] = {
        {"PEC", {"PEDIDO DE MESA", "Pedido N° 0005-00000042", "Mesa: 12 Mozo: Ramiro Benítez Sosa", "Cliente: Juan Pérez",
                 "2 Milanesa napolitana con 19.000,00 papas fritas UN x 9.500,00", "0,75 Picada de fiambres", "Servicio de mesa",
                 "TOTAL $ 69.300,00"}, {}},
        {"PECO", {"** COCINA **", "Mesa: 12", "2 Milanesa napolitana", "0,75 Picada de fiambres", "2 Flan casero"},
         {"Empanada", "Cerveza", "Malbec", "Servicio de mesa", "TOTAL"}},
        {"PEBA", {"** BARRA **", "2 Cerveza tirada rubia (pinta)"}, {"Malbec", "Milanesa", "TOTAL"}},
        {"PEBR", {"** BARRA **", "2 Cerveza tirada rubia (pinta)"}, {"Malbec", "Milanesa", "TOTAL"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tc);
        (*guion_)->Limpiar();
        const QString pdf = Ruta(QStringLiteral("comanda.pdf"));
        QFile::remove(pdf);
        Exportar(QString::fromLatin1(c.tc), QStringLiteral("000500000042X"), QStringLiteral("0"), pdf, QString(), {QString()},
                 true);
        EXPECT_TRUE((*guion_)->mensajes().empty());
        const QString texto = Texto(pdf).simplified();
        for (const char* t : c.textos) EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
        for (const char* t : c.ausentes) EXPECT_FALSE(texto.contains(QString::fromUtf8(t))) << t << "\n" << texto.toStdString();
    }
}

}  // namespace
