// The receipt's detail page and window: the pages of the demo company's collection
// receipt and payment order (golden files), the page of a receipt that does not exist,
// escaping of database values and keys, the statements, the total in words, the
// window's toolbar and caption, and the window its links open.
#include "detail_pages/FrmControlDiferenciasCBTECTABLE.h"
#include "detail_pages/FrmControlDiferenciasCBTEDetalle.h"
#include "detail_pages/FrmControlDiferenciasRECIBODetalle.h"
#include "detail_pages/PaginaRecibo.h"
#include "detail_pages/clsCtrlDiff_HTM.h"

#include "invoicing/prueba_facturacion.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QToolBar>
#include <QUrl>

#include <set>

namespace {

// The golden file's bytes; with KAL_GOLDEN_ESCRIBIR set, the file is written instead.
QByteArray Golden(const QString& nombre, const QByteArray& actual) {
    const QString raiz = qEnvironmentVariable("KAL_SOURCE_DIR");
    const QString ruta = (raiz.isEmpty() ? QFileInfo(QStringLiteral(__FILE__)).absolutePath()
                                         : raiz + QStringLiteral("/tests/detail_pages")) +
                         QStringLiteral("/golden/") + nombre;
    if (qEnvironmentVariableIsSet("KAL_GOLDEN_ESCRIBIR")) {
        QFile f(ruta);
        if (f.open(QIODevice::WriteOnly)) f.write(actual);
    }
    return soporte::LeerArchivo(ruta);
}

template <typename W>
std::set<W*> Ventanas() {
    std::set<W*> r;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* v = qobject_cast<W*>(w); v && v->isVisible()) r.insert(v);
    return r;
}

template <typename W>
std::vector<W*> Nuevas(const std::set<W*>& antes) {
    std::vector<W*> r;
    for (W* w : Ventanas<W>())
        if (!antes.count(w)) r.push_back(w);
    return r;
}

class PaginaReciboTest : public prueba_facturacion::PruebaFacturacion {
protected:
    void SetUp() override {
        PruebaFacturacion::SetUp();
        localeAnterior_ = QLocale();
        QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
        Iniciar();
    }
    void TearDown() override {
        std::vector<QPointer<detalle::MarcoDetalle>> ventanas;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<detalle::MarcoDetalle*>(w)) ventanas.emplace_back(m);
        for (const auto& v : ventanas)
            if (v) delete v.data();
        QLocale::setDefault(localeAnterior_);
        PruebaFacturacion::TearDown();
    }

    // Writes a receipt's page and returns its bytes.
    QByteArray Escribir(const QString& tc, const QString& sucursal, const QString& numero, const QString& letra,
                        bool esVenta) {
        const QString ruta = Ruta(QStringLiteral("recibo.htm"));
        EXPECT_TRUE(PaginaRecibo(tc, sucursal, numero, letra, esVenta)
                        .Generar(ruta, clsCtrlDiff_HTM().getCabeceraHTML(PaginaRecibo::IdPagina(), false)));
        return soporte::LeerArchivo(ruta);
    }

    QLocale localeAnterior_;
};

}  // namespace

// The demo company's receipts, byte for byte; none raises an error box.
TEST_F(PaginaReciboTest, PaginasDeLaDemo) {
    struct Caso {
        const char* tc;
        const char* sucursal;
        const char* numero;
        const char* letra;
        bool esVenta;
        const char* golden;
    };
    const Caso casos[] = {
        // Cash, cheque with bank and due date, card in three instalments and an
        // income-tax retention; two invoices settled; history of three actions.
        {"CB", "0001", "00000034", "X", true, "recibo_cb_0001_00000034_X.htm"},
        // The payment order: a cheque, O'Brien's invoice read on the purchase side.
        {"PG", "0001", "00000050", "X", true, "recibo_pg_0001_00000050_X.htm"},
        // The same order read on the purchase side: no discounts, retentions or
        // database user there, so those cells are empty.
        {"PG", "0001", "00000050", "X", false, "recibo_pg_0001_00000050_X_compras.htm"},
        // No such receipt, and a type without description: the key is the title.
        {"CBCT", "0001", "99999999", "X", true, "recibo_no_encontrado.htm"},
    };
    for (const Caso& c : casos) {
        guion->Limpiar();
        const QByteArray pagina = Escribir(c.tc, c.sucursal, c.numero, c.letra, c.esVenta);
        EXPECT_EQ(pagina, Golden(QString::fromLatin1(c.golden), pagina)) << c.golden;
        EXPECT_TRUE(guion->mensajes().empty()) << c.golden << ": " << guion->mensajes().front().texto.toStdString();
    }
}

// What the collection's page holds, read as text.
TEST_F(PaginaReciboTest, ContenidoDeLaCobranza) {
    const QString pagina = texto1252::Decodificar(Escribir("CB", "0001", "00000034", "X", true));
    // Every payment line but the customer's own, with its debit mark.
    EXPECT_TRUE(pagina.contains(QStringLiteral("1110301 - Valores a depositar</TD><TD CLASS=TableRowdETALLE>00045678</TD>"
                                               "<TD CLASS=TableRowdETALLE>007 Banco de Galicia</TD>"
                                               "<TD CLASS=TableRowdETALLE>15/04/2024</TD><TD CLASS=TableRowdETALLE></TD>"
                                               "<TD CLASS=TableRowdETALLE>D</TD>")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("<TD CLASS=TableRowdETALLE>3</TD><TD CLASS=TableRowdETALLE>D</TD>"
                                               "<TD CLASS=TableROWDetalle ALIGN=RIGHT  NOWRAP>33465,79</TD>")));
    EXPECT_FALSE(pagina.contains(QStringLiteral("CLI001 - ")));
    // Both invoices, linked by their key.
    EXPECT_TRUE(pagina.contains(QStringLiteral("<A HREF=_TC_FC_SUCURSAL_0001_NUMERO_00000013_LETRA_A>FC 000100000013A</TD>")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("<A HREF=_TC_FC_SUCURSAL_0001_NUMERO_00000014_LETRA_A>FC 000100000014A</TD>")));
    // The total in words, the retention, the history of complement 0 only.
    EXPECT_TRUE(pagina.contains(QStringLiteral("&nbsp;&nbsp;ochenta y cuatro mil setecientos con 35/100 (84700,35)")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("RETENCION GANACIAS   </B></td><td class=TableCABpIE>&nbsp1234,56</td>")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("<TD CLASS=TableRowDetalle>MODIFICACION</TD>")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("<TD CLASS=TableRowDetalle>I</TD>")));
    EXPECT_FALSE(pagina.contains(QStringLiteral("Complemento anulado")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("<A HREF=_VER_ASIENTOTC_CB_SUCURSAL_0001_NUMERO_00000034_LETRA_X> [VER ASIENTO]")));
}

// Database text is written escaped; a key with an apostrophe or markup neither breaks
// the statements nor reaches the page unescaped.
TEST_F(PaginaReciboTest, ValoresEscapados) {
    Ejecutar(QStringLiteral(
        "INSERT INTO V_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, CUENTA, NOMBRE, DOMICILIO, FECHA, COMENTARIOS, IMPORTE) "
        "VALUES ('CB', '000100000099X', 0, 'CLI''9', '<b>A&B</b>', 'Calle \"7\"', '15/03/2024', '<script>x</script>', 10.5)"));
    Ejecutar(QStringLiteral(
        "INSERT INTO MV_ASIENTOS (PERIODO, TC, SUCURSAL, NUMERO, LETRA, TIPO_REG, MES_OPERATIVO, [NUMERO ASIENTO], FECHA, "
        "CUENTA, [DEBE-HABER], IMPORTE, NROCOMPROBANTEBANCARIO) VALUES ('2024', 'CB', '0001', '00000099', 'X', 'TE', 3, 90, "
        "'15/03/2024', '1110101', 'D', 10.5, '<i>&')"));
    const QString pagina = texto1252::Decodificar(Escribir("CB", "0001", "00000099", "X", true));
    EXPECT_TRUE(guion->mensajes().empty());
    EXPECT_TRUE(pagina.contains(QStringLiteral("&lt;b&gt;A&amp;B&lt;/b&gt;")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("Calle &quot;7&quot;")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("&lt;script&gt;x&lt;/script&gt;")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("<TD CLASS=TableRowdETALLE>&lt;i&gt;&amp;</TD>")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("diez con 50/100 (10,5)")));
    EXPECT_FALSE(pagina.contains(QStringLiteral("<b>A&B")));
    EXPECT_FALSE(pagina.contains(QStringLiteral("<script>")));

    guion->Limpiar();
    const QString otra = texto1252::Decodificar(Escribir("CB", "0001' OR '1'='1", "<x>", "X", true));
    EXPECT_TRUE(guion->mensajes().empty());
    EXPECT_FALSE(otra.contains(QStringLiteral("Sr/s.:")));  // nothing found
    EXPECT_TRUE(otra.contains(QStringLiteral("Recibo de Cobranza - 0001' OR '1'='1&lt;x&gt; X")));
    EXPECT_TRUE(otra.contains(QStringLiteral("_SUCURSAL_0001~27~20OR~20~271~27~3D~271_NUMERO_~3Cx~3E_LETRA_X>")));
}

// The statements: the fitted key, the party's account left out, the settled
// documents read on the sales side only for a sales receipt.
TEST_F(PaginaReciboTest, Sentencias) {
    const PaginaRecibo cb("CB", "0001", "00000034", "X", true);
    EXPECT_EQ(cb.SentenciaMediosPago(QStringLiteral("CLI001")),
              QStringLiteral("SELECT CUENTA, MA_CUENTAS.DESCRIPCION,NROCOMPROBANTEBANCARIO,V_TA_BANCOS.IDBANCO,tj_cuotas, "
                             "V_TA_BANCOS.DESCRIPCION AS DESCRIPCIONBANCO, VENCIMIENTO,[DEBE-HABER],IMPORTE  from "
                             "MV_ASIENTOS  with(nolock) left join MA_CUENTAS on MA_CUENTAS.Codigo = MV_ASIENTOS.Cuenta "
                             "left join V_TA_BANCOS on V_TA_BANCOS.IdBanco = MV_ASIENTOS.IdBanco Where TC='CB  ' and "
                             "SUCURSAL='0001' and NUMERO='00000034' and LETRA='X   'and cuenta <> 'CLI001'"));
    EXPECT_EQ(cb.SentenciaTitulo(), QStringLiteral("SELECT DESCRIPCION FROM TA_COMPROBANTES  with(nolock) WHERE CODIGO='CB'"));
    EXPECT_TRUE(cb.SentenciaCabecera().endsWith(
        QStringLiteral("WHERE V_MV_Cpte.TC='CB  ' and V_MV_Cpte.idcomprobante='000100000034X'")));
    EXPECT_TRUE(cb.SentenciaHistorial(0).endsWith(
        QStringLiteral(" from V_MV_CPTEACCIONES  with(nolock) WHERE TC='CB  ' and IDCOMPROBANTE='000100000034X' AND "
                       "IDCOMPLEMENTO='0'")));

    struct Caso {
        const char* tc;
        bool esVenta;
        bool venta;
    };
    for (const Caso& c : {Caso{"CB", true, true}, Caso{"CBFP", true, true}, Caso{"pg", true, false},
                          Caso{"OPG", true, false}, Caso{"PGFP", true, false}, Caso{"CB", false, false}}) {
        const PaginaRecibo p(QString::fromLatin1(c.tc), "0001", "00000001", "X", c.esVenta);
        EXPECT_EQ(p.AplicacionesDeVenta(), c.venta) << c.tc;
        EXPECT_TRUE(p.SentenciaAplicaciones().contains(c.venta ? QStringLiteral(" from MV_APLICACION, V_MV_CPTE WHERE ")
                                                               : QStringLiteral(" from MV_APLICACION, C_MV_CPTE WHERE ")))
            << c.tc;
    }
    const PaginaRecibo compras("PG", "0001", "00000050", "X", false);
    EXPECT_TRUE(compras.SentenciaCabecera().contains(QStringLiteral(" FROM C_MV_Cpte  with(nolock) ")));
    EXPECT_FALSE(compras.SentenciaHistorial(QVariant()).contains(QStringLiteral("IDCOMPLEMENTO")));
}

// The total line spells the amount with its cents as hundredths.
TEST_F(PaginaReciboTest, TotalEnLetras) {
    struct Caso {
        QVariant importe;
        const char* texto;
    };
    const Caso casos[] = {
        {84700.35, "ochenta y cuatro mil setecientos con 35/100 (84700,35)"},
        {372680, "trescientos setenta y dos mil seiscientos ochenta con 00/100 (372680)"},
        {0, "cero con 00/100 (0)"},
        {1000000.5, "un millón con 50/100 (1000000,5)"},
        {21016, "veintiun mil dieciseis con 00/100 (21016)"},
    };
    for (const Caso& c : casos) {
        const QString linea = PaginaRecibo::LineaTotal(c.importe);
        EXPECT_TRUE(linea.contains(QStringLiteral("&nbsp;&nbsp;") + QString::fromUtf8(c.texto) + QStringLiteral("</td>")))
            << linea.toStdString();
    }
}

// The window: caption, the page file in the work folder with its style sheet, and
// the toolbar's buttons in order.
TEST_F(PaginaReciboTest, Ventana) {
    auto* w = FrmControlDiferenciasRECIBODetalle::Nueva();
    w->Mostrar("CB", "0001", "00000034", "X", true);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Detalle de CB 000100000034X"));
    EXPECT_EQ(QFileInfo(w->RutaPagina()).fileName(), QStringLiteral("FrmControlDiferenciasRECIBODetalle.htm"));
    EXPECT_TRUE(QFileInfo::exists(w->CarpetaTrabajo() + QStringLiteral("Style_CtrlDIFF.css")));
    const QByteArray pagina = soporte::LeerArchivo(w->RutaPagina());
    EXPECT_EQ(pagina, Golden(QStringLiteral("recibo_cb_0001_00000034_X.htm"), pagina));
    QStringList claves;
    for (QAction* a : w->Toolbar1->actions()) claves << a->objectName();
    EXPECT_EQ(claves, (QStringList{"BUSCAR_TEXTO", "VISTA_PRELIMINAR", "IMPRIMIR", "IMPR_CFG", "MAIL", "CONSULTAR", "SALIR"}));
    EXPECT_EQ(w->Boton("consultar")->text(), QStringLiteral("Consultar"));
    // Mail and Consultar do nothing.
    w->Toolbar1_ButtonClick("MAIL");
    w->Toolbar1_ButtonClick("CONSULTAR");
    EXPECT_TRUE(guion->mensajes().empty());
}

// The router: which window each link of a receipt page opens.
TEST_F(PaginaReciboTest, Enrutador) {
    auto* w = FrmControlDiferenciasRECIBODetalle::Nueva();
    w->Mostrar("CB", "0001", "00000034", "X", true);
    w->show();
    const QString carpeta = QUrl::fromLocalFile(w->CarpetaTrabajo()).toString();
    struct Caso {
        QString enlace;
        bool cancela;
        const char* comprobante;  // caption of the new voucher window
        const char* recibo;       // caption of the new receipt window
        const char* asiento;      // caption of the shared entry window
        const char* contiene;     // text of the opened window's page (the side it was read on)
    };
    const Caso casos[] = {
        {"_TC_FC_SUCURSAL_0001_NUMERO_00000013_LETRA_A", true, "Detalle del Comprobante FC 000100000013A", nullptr, nullptr,
         "Constructora Belgrano S.A."},
        {"_TC_FCC_SUCURSAL_0005_NUMERO_00000877_LETRA_A", true, "Detalle del Comprobante FCC 000500000877A", nullptr, nullptr,
         "O'Brien Hnos."},
        {"_TC_PG_SUCURSAL_0001_NUMERO_00000050_LETRA_X", true, nullptr, "Detalle de PG 000100000050X", nullptr, "Pago con cheque"},
        {"_tc_cb_sucursal_0001_numero_00000033_letra_x", true, nullptr, "Detalle de cb 000100000033x", nullptr,
         "Cobranza en efectivo"},
        {"_TC_CB_SUCURSAL_0001_NUMERO_00000034_LETRA_X#arriba", true, nullptr, "Detalle de CB 000100000034X#arriba", nullptr,
         nullptr},
        {"_TC_ZZ_SUCURSAL_0001_NUMERO_00000001_LETRA_A", true, nullptr, nullptr, nullptr, nullptr},
        {"_TC_NCPE_SUCURSAL_0001_NUMERO_00000007_LETRA_X", true, nullptr, nullptr, nullptr, nullptr},
        {"_VER_ASIENTOTC_CB_SUCURSAL_0001_NUMERO_00000034_LETRA_X", true, nullptr, nullptr,
         "Detalle del Comprobante Contable CB 000100000034X", "Tarjetas de cr"},
        {"ARTICULO_TOR-M8X40_TC_FC_SUCURSAL_0001_NUMERO_00000013_LETRA_A", true, nullptr, nullptr, nullptr, nullptr},
        {"FrmControlDiferenciasRECIBODetalle.htm", false, nullptr, nullptr, nullptr, nullptr},
    };
    for (const Caso& c : casos) {
        const auto comprobantes = Ventanas<FrmControlDiferenciasCBTEDetalle>();
        const auto recibos = Ventanas<FrmControlDiferenciasRECIBODetalle>();
        const auto asientos = Ventanas<FrmControlDiferenciasCBTECTABLE>();
        EXPECT_EQ(w->wbExplorer_BeforeNavigate2(QUrl(carpeta + c.enlace)), c.cancela) << c.enlace.toStdString();
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
        const auto nc = Nuevas(comprobantes);
        const auto nr = Nuevas(recibos);
        const auto na = Nuevas(asientos);
        ASSERT_EQ(nc.size(), c.comprobante ? 1u : 0u) << c.enlace.toStdString();
        ASSERT_EQ(nr.size(), c.recibo ? 1u : 0u) << c.enlace.toStdString();
        ASSERT_EQ(na.size(), c.asiento ? 1u : 0u) << c.enlace.toStdString();
        if (c.comprobante) {
            EXPECT_EQ(nc[0]->windowTitle(), QString::fromLatin1(c.comprobante));
        }
        if (c.recibo) {
            EXPECT_EQ(nr[0]->windowTitle(), QString::fromLatin1(c.recibo));
        }
        if (c.asiento) {
            EXPECT_EQ(na[0]->windowTitle(), QString::fromLatin1(c.asiento));
        }
        if (c.contiene) {
            detalle::MarcoDetalle* abierta = !nc.empty() ? static_cast<detalle::MarcoDetalle*>(nc[0])
                                             : !nr.empty() ? static_cast<detalle::MarcoDetalle*>(nr[0])
                                                           : static_cast<detalle::MarcoDetalle*>(na[0]);
            EXPECT_TRUE(texto1252::Decodificar(soporte::LeerArchivo(abierta->RutaPagina())).contains(QString::fromUtf8(c.contiene)))
                << c.enlace.toStdString();
        }
    }
    // The first receipt window stays open with its own page.
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Detalle de CB 000100000034X"));
    EXPECT_TRUE(guion->mensajes().empty());
}

// A payment-order link on a voucher page opens a receipt window with the order.
TEST_F(PaginaReciboTest, EnlaceDePagoEnPaginaDeComprobante) {
    auto* v = FrmControlDiferenciasCBTEDetalle::Nueva();
    v->Mostrar("FCC", "0005", "00000877", "A", false, "PROV002");
    v->show();
    const QString pagina = texto1252::Decodificar(soporte::LeerArchivo(v->RutaPagina()));
    const QRegularExpression enlace(QStringLiteral("HREF=(_TC_PG_[^>]*)>"));
    const auto m = enlace.match(pagina);
    ASSERT_TRUE(m.hasMatch()) << "no payment link on the voucher page";
    const auto antes = Ventanas<FrmControlDiferenciasRECIBODetalle>();
    EXPECT_TRUE(v->wbExplorer_BeforeNavigate2(QUrl(QUrl::fromLocalFile(v->CarpetaTrabajo()).toString() + m.captured(1))));
    ASSERT_TRUE(Esperar([&] { return !Nuevas(antes).empty(); }));
    auto* r = Nuevas(antes).front();
    EXPECT_EQ(r->windowTitle(), QStringLiteral("Detalle de PG 000100000050X"));
    const QString recibo = texto1252::Decodificar(soporte::LeerArchivo(r->RutaPagina()));
    EXPECT_TRUE(recibo.contains(QStringLiteral("Orden de Pago - 000100000050 X")));
    EXPECT_TRUE(recibo.contains(QStringLiteral("O'Brien Hnos.")));
    EXPECT_TRUE(recibo.contains(QStringLiteral("1110201 - Banco Nación cuenta corriente")));
    EXPECT_TRUE(recibo.contains(QStringLiteral(">FCC 000500000877A</TD>")));
}
