// The stock voucher page: whole pages of a demo stock receipt and of an annulled one
// against reviewed golden files, the history of the header's complement or of every
// complement, the annulled banner, the receipt reports of an order, the page of a
// voucher without stock rows, the statements, escaping, and the stock window with
// its [VER ASIENTO] link that opens the shared entry window on that entry.
#include "detail_pages/EnlacesDetalle.h"
#include "detail_pages/FrmControlDiferenciasCBTECTABLE.h"
#include "detail_pages/FrmControlDiferenciasTCSTOCK.h"
#include "detail_pages/PaginaStock.h"
#include "prueba_paginas_stk.h"

#include <QCoreApplication>
#include <QTimer>
#include <QRegularExpression>
#include <QUrl>

using prueba_paginas::PruebaPaginas;

namespace {

// Every test builds its page through Stock, which hands a PaginaStock to Escribir and returns the
// page as text. CompararGolden takes no page argument, so it checks what the last write left
// behind and must come after it. The window test fills bytes_ from the window's file for the same
// purpose.
class PaginaStockTest : public PruebaPaginas {
protected:
    void SetUp() override {
        PruebaPaginas::SetUp();
        Iniciar();
    }
    // venta defaults to true, the sales flag. With it the history keeps only complement 0; with
    // false it lists the actions of every complement. That is the 2 against 3 history rows the
    // first two tests count.
    QString Stock(const QString& tc, const QString& suc, const QString& num, const QString& letra, bool venta = true) {
        return Escribir(PaginaStock(tc, suc, num, letra, venta));
    }
    // The cast lets the count compare with plain int literals; QString::count counts every
    // occurrence of the whole text.
    static int Veces(const QString& pagina, const QString& texto) { return static_cast<int>(pagina.count(texto)); }
};

// The position of each text in the page (-1 when missing).
std::vector<qsizetype> Posiciones(const QString& pagina, const QStringList& textos) {
    // indexOf searches from the page's start each time, so a text that also appears earlier is
    // placed at that earlier spot.
    std::vector<qsizetype> r;
    for (const QString& t : textos) r.push_back(pagina.indexOf(t));
    return r;
}

TEST_F(PaginaStockTest, RecepcionDeStockDeLaDemo) {
    // Demo stock receipt IR, branch 0003, number 00000301, letter X, built with the default sales
    // flag.
    const QString p = Stock(QStringLiteral("IR"), QStringLiteral("0003"), QStringLiteral("00000301"), QStringLiteral("X"));
    CompararGolden(QStringLiteral("stock_recepcion.htm"));

    // Sections in the page's order; no receipt reports for a stock receipt.
    const auto pos = Posiciones(p, {QStringLiteral("<I>Fecha</I>"), QStringLiteral("Informe de Recepción - 000300000301 X"),
                                    QStringLiteral("<B>FECHA: </B>"), QStringLiteral("<B>DEPOSITO: </B>"),
                                    QStringLiteral("<B>INSUMOS</B>"), QStringLiteral("COMPROBANTES APLICADOS POR IR 000300000301 X"),
                                    QStringLiteral("COMPROBANTES QUE APLICAN A IR 000300000301 X"),
                                    QStringLiteral("HISTORIAL DE ACCIONES"), QStringLiteral("Unidad de negocio:  "),
                                    QStringLiteral("[VER ASIENTO]")});
    // Each text must be found, and the ASSERT stops the test before a -1 could be compared. Each
    // text must also lie strictly after the one before it: with positions {10, 40, 35} the check
    // fails at i = 2.
    for (size_t i = 0; i < pos.size(); ++i) {
        ASSERT_GE(pos[i], 0) << i;
        if (i) {
            EXPECT_GT(pos[i], pos[i - 1]) << i;
        }
    }
    // IR is not an order, so the receipt-report section is left out; the order cases further down
    // show when it appears.
    EXPECT_FALSE(p.contains(QStringLiteral("INFORMES DE RECEPCION")));
    EXPECT_FALSE(p.contains(QStringLiteral("ANULADO")));
    // Sales flag: only the actions of the header's complement (0), "m" read as MODIFICACION.
    EXPECT_EQ(Veces(p, QStringLiteral("<TR VALIGN=TOP><TD CLASS=TableRowDetalle>")), 2);
    EXPECT_TRUE(p.contains(QStringLiteral("<TD CLASS=TableRowDetalle>MODIFICACION</TD><TD CLASS=TableRowDetalle>Corrección de cantidades</TD>")));
    // Complement 1's action text must not show under the sales flag.
    EXPECT_FALSE(p.contains(QStringLiteral("Complemento 1")));
    // Database text escaped; article id and description trimmed.
    EXPECT_TRUE(p.contains(QStringLiteral("Rodillo de lana 23 cm &amp; bandeja &lt;kit&gt; </TD>")));
    EXPECT_TRUE(p.contains(QStringLiteral("<font color=BLACK>PINCEL-20</TD>")));
    EXPECT_TRUE(p.contains(QStringLiteral("<font color=BLACK>Pincel Nº 20 cerda blanca </TD>")));
    // The page ends with the entry link, whose key repeats type, branch, number and letter as
    // given, then the closing tags, each line ended by CR LF.
    EXPECT_TRUE(p.endsWith(QStringLiteral("<br> <HR NOSHADE> <A HREF=_VER_ASIENTOTC_IR_SUCURSAL_0003_NUMERO_00000301_LETRA_X> [VER ASIENTO] <HR NOSHADE>\r\n</body></html>\r\n")));
}

TEST_F(PaginaStockTest, ComprobanteDeCompraMuestraElHistorialDeTodosLosComplementos) {
    const QString p =
        Stock(QStringLiteral("IR"), QStringLiteral("0003"), QStringLiteral("00000301"), QStringLiteral("X"), false);
    // Under the purchase flag the history has three rows instead of two; the extra one comes from
    // complement 1.
    EXPECT_EQ(Veces(p, QStringLiteral("<TR VALIGN=TOP><TD CLASS=TableRowDetalle>")), 3);
    EXPECT_TRUE(p.contains(QStringLiteral("<TD CLASS=TableRowDetalle>Complemento 1: ajuste de costos</TD>")));
}

TEST_F(PaginaStockTest, ComprobanteAnulado) {
    const QString p = Stock(QStringLiteral("IR"), QStringLiteral("0003"), QStringLiteral("00000302"), QStringLiteral("X"));
    // The golden file holds the whole annulled page.
    CompararGolden(QStringLiteral("stock_anulado.htm"));
    const QStringList l = Lineas(p);
    const int banner = static_cast<int>(l.indexOf(PaginaStock::kBannerAnulado));
    // Greater than zero, not just found: the banner cannot be the first line, so l[banner - 1] is
    // a valid index.
    ASSERT_GT(banner, 0);
    EXPECT_EQ(l[banner - 1], QStringLiteral("</TABLE>"));  // right after the header table
    EXPECT_TRUE(l[banner + 1].contains(QStringLiteral("<B>INSUMOS</B>")));
    // No business unit: the line still comes, with nothing around " - ".
    EXPECT_TRUE(l.contains(QStringLiteral("<br> <HR NOSHADE> <font size=2 FACE=' Tahoma ' color=ff000e><b>  Unidad de negocio:   - </b></font>")));
    // The annulled voucher's history includes a BAJA action.
    EXPECT_TRUE(p.contains(QStringLiteral("<TD CLASS=TableRowDetalle>BAJA</TD>")));
}

TEST_F(PaginaStockTest, SoloLaPrimeraFilaDecideElAnulado) {
    // One template serves both rows: arg(n) fills every %1 (the sequence and the article id), and
    // the following arg fills %2, the ANULADO flag.
    const QString ins = QStringLiteral(
        "INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SECUENCIA, FECHA, IDDEPOSITO, IDARTICULO, CANTIDAD, "
        "ANULADO) VALUES ('IR', '000900000001X', 0, %1, '01/03/2024', '01', 'A%1', 1, %2)");
    // Row one gets SECUENCIA 1, article A1 and ANULADO 0; row two gets SECUENCIA 2, article A2 and
    // ANULADO 1.
    Ejecutar(ins.arg(1).arg(0));
    Ejecutar(ins.arg(2).arg(1));
    const QString p = Stock(QStringLiteral("IR"), QStringLiteral("0009"), QStringLiteral("00000001"), QStringLiteral("X"));
    // The row with SECUENCIA 1 is not annulled, so no banner shows even though the second row is
    // annulled.
    EXPECT_FALSE(p.contains(PaginaStock::kBannerAnulado));
    // Both rows are still listed as articles, annulled or not.
    EXPECT_EQ(Veces(p, QStringLiteral("<TD CLASS=TableROWDetalle>   <font color=BLACK>")), 2);
}

TEST_F(PaginaStockTest, SinFilasDeStockSoloTituloYEnlace) {
    // The voucher gets an application row and a history action but no V_MV_STOCK row.
    Ejecutar(QStringLiteral("INSERT INTO MV_APLICACION (CUENTA, TC, SUCURSAL, NUMERO, LETRA, TCO_ORIGEN, SUCURSAL_ORIGEN, "
                            "NUMERO_ORIGEN, LETRA_ORIGEN, IMPORTE) VALUES ('PROV001', 'IR', '0009', '00000002', 'X', "
                            "'OC', '0001', '00000101', 'A', 10)"));
    Ejecutar(QStringLiteral("INSERT INTO V_MV_CPTEACCIONES (TC, IDCOMPROBANTE, IDCOMPLEMENTO, TIPO_ACCION) VALUES "
                            "('IR', '000900000002X', 0, 'A')"));
    const QStringList l =
        Lineas(Stock(QStringLiteral("IR"), QStringLiteral("0009"), QStringLiteral("00000002"), QStringLiteral("X")));
    // Six lines in all. With no stock rows the header table, articles, application sections and
    // history are left out, even though rows exist for two of them. The size check also keeps the
    // indexing below in range.
    ASSERT_EQ(l.size(), 6);
    EXPECT_TRUE(l[0].startsWith(QStringLiteral("<HTML><HEAD>")));
    EXPECT_TRUE(l[1].contains(QStringLiteral("Ferretería Industrial del Centro S.A.")));
    EXPECT_TRUE(l[1].contains(QStringLiteral("<I>15/03/2024</I>")));
    // The heading joins branch and number, then a space and the letter.
    EXPECT_TRUE(l[2].contains(QStringLiteral("<U>Informe de Recepción - 000900000002 X</U>")));
    EXPECT_EQ(l[3], QStringLiteral("</TABLE>"));
    // The entry link is written even when the page has no stock rows.
    EXPECT_EQ(l[4], QStringLiteral("<br> <HR NOSHADE> <A HREF=_VER_ASIENTOTC_IR_SUCURSAL_0009_NUMERO_00000002_LETRA_X> [VER ASIENTO] <HR NOSHADE>"));
    EXPECT_EQ(l[5], QStringLiteral("</body></html>"));
}

TEST_F(PaginaStockTest, InformesDeRecepcionSoloParaOrdenes) {
    // A stock row kept under an order's key, and a receipt of that order.
    Ejecutar(QStringLiteral("INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SECUENCIA, FECHA, IDDEPOSITO, "
                            "IDARTICULO, CANTIDAD) VALUES ('OC', '000900000003A', 0, 1, '01/03/2024', '01', 'B1', 1)"));
    // The receipt IR 0009-00000004 X names the order as its origin, with SECUENCIA 1, the row the
    // report statement looks for.
    Ejecutar(QStringLiteral("INSERT INTO V_MV_STOCK (TC, IDCOMPROBANTE, IDCOMPLEMENTO, SECUENCIA, FECHA, IDDEPOSITO, "
                            "IDARTICULO, CANTIDAD, TC_ORIGEN, IDCOMPROBANTE_ORIGEN) VALUES ('IR', '000900000004X', 0, 1, "
                            "'02/03/2024', '01', 'B1', 1, 'OC', '000900000003A')"));
    // "OC" and "oc" both show the reports, so the type is matched without regard to case. "OC "
    // with a trailing blank shows none, so the type is not trimmed. IR never shows them.
    const struct {
        const char* tc;
        bool informes;
    } casos[] = {{"OC", true}, {"oc", true}, {"OC ", false}, {"IR", false}};
    for (const auto& c : casos) {
        // The order key stays the same in every case; only the type given to the page changes.
        const QString p = Stock(QString::fromLatin1(c.tc), QStringLiteral("0009"), QStringLiteral("00000003"),
                                QStringLiteral("A"));
        EXPECT_EQ(p.contains(QStringLiteral("INFORMES DE RECEPCION")), c.informes) << c.tc;
        if (c.informes) {
            // A report row gives the receipt's date and a link. The link's key splits
            // IDCOMPROBANTE 000900000004X into branch 0009, number 00000004 and letter X.
            EXPECT_TRUE(p.contains(QStringLiteral("<TD CLASS=TableRowdETALLE>02/03/2024</TD><TD CLASS=TableRowdETALLE><A "
                                                  "HREF=_TC_IR_SUCURSAL_0009_NUMERO_00000004_LETRA_X>IR 000900000004X</TD>")))
                << c.tc;
        }
    }
}

TEST_F(PaginaStockTest, Sentencias) {
    // The statements are built without touching the database.
    const PaginaStock s(QStringLiteral("IR"), QStringLiteral("0003"), QStringLiteral("00000301"), QStringLiteral("X"), true);
    // The title statement uses the type as given, with no padding.
    EXPECT_EQ(s.SentenciaTitulo(), QStringLiteral("SELECT DESCRIPCION FROM TA_COMPROBANTES  with(nolock) WHERE CODIGO='IR'"));
    // TC is padded with blanks to four characters ('IR  '). idcomprobante is branch + number +
    // letter: 0003 + 00000301 + X = 000300000301X.
    EXPECT_EQ(s.SentenciaCabecera(),
              QStringLiteral("SELECT TC, IDCOMPROBANTE, FECHA,CUENTAPROVEEDOR,IDCOMPLEMENTO, CONTROLADOPOR, UNEGOCIO, "
                             "V_TA_UnidadNegocio.descripcion as unegociodescripcion,V_MV_STOCK.IDDEPOSITO,"
                             "V_TA_DEPOSITO.DESCRIPCION AS DESCDEP FROM V_MV_STOCK  with(nolock) LEFT OUTER JOIN "
                             "V_TA_DEPOSITO ON V_MV_STOCK.IDDEPOSITO = V_TA_DEPOSITO.IDDEPOSITO LEFT OUTER JOIN "
                             "V_TA_UnidadNegocio ON V_MV_STOCK.UNEGOCIO = V_TA_UnidadNegocio.Codigo WHERE TC='IR  ' and "
                             "idcomprobante='000300000301X'"));
    EXPECT_EQ(s.SentenciaInsumos(),
              QStringLiteral("SELECT IDARTICULO,DESCRIPCION,IDUNIDAD,CANTIDAD,COSTO,PRECIOVENTA, ANULADO  from V_MV_STOCK "
                             " with(nolock) WHERE TC='IR  ' and idcomprobante='000300000301X'"));
    // Here the letter is padded too, to four characters ('X   '), and the key is compared field by
    // field instead of as idcomprobante.
    EXPECT_EQ(s.SentenciaAplicadosPor(),
              QStringLiteral("SELECT TCO_ORIGEN,SUCURSAL_ORIGEN,NUMERO_ORIGEN,LETRA_ORIGEN,IDCOMPROBANTE_ORIGEN, IMPORTE "
                             "from MV_APLICACION  with(nolock) WHERE TC='IR  ' and SUCURSAL='0003' and NUMERO='00000301' "
                             "and LETRA='X   '"));
    EXPECT_EQ(s.SentenciaQueAplicanA(),
              QStringLiteral("SELECT TC,sucursal,numero,letra,IDCOMPROBANTE, IMPORTE from MV_Aplicacion  with(nolock) "
                             "WHERE TCo_origen='IR  ' and idcomprobante_origen='000300000301X'"));
    // The origin key carries three trailing blanks, and SECUENCIA = 1 keeps one row per receipt.
    EXPECT_EQ(s.SentenciaInformesRecepcion(),
              QStringLiteral("SELECT V_MV_STOCK.FECHA, V_MV_STOCK.TC,V_MV_STOCK.IDCOMPROBANTE from V_MV_STOCK  "
                             "with(nolock) WHERE V_MV_STOCK.TC_ORIGEN='IR  ' and "
                             "V_MV_STOCK.IDCOMPROBANTE_ORIGEN='000300000301X   ' AND SECUENCIA = 1"));
    // Sales flag: the history is limited to complement '0', and the statement carries no
    // with(nolock) hint.
    EXPECT_EQ(s.SentenciaHistorial(0),
              QStringLiteral("SELECT TIPO_ACCION, FECHAHORA, USUARIO, PC, SYSTEMUSER from V_MV_CPTEACCIONES WHERE "
                             "TC='IR  ' and IDCOMPROBANTE='000300000301X' AND IDCOMPLEMENTO='0'"));
    const PaginaStock compra(QStringLiteral("IR"), QStringLiteral("0003"), QStringLiteral("00000301"), QStringLiteral("X"),
                             false);
    // Purchase flag: there is no complement filter, so every complement's actions come back, and
    // the with(nolock) hint is present.
    EXPECT_EQ(compra.SentenciaHistorial(0),
              QStringLiteral("SELECT TIPO_ACCION, FECHAHORA, USUARIO, PC, SYSTEMUSER from V_MV_CPTEACCIONES  "
                             "with(nolock) WHERE TC='IR  ' and IDCOMPROBANTE='000300000301X'"));
    // A key with an apostrophe stays inside its literal.
    const PaginaStock rara(QStringLiteral("I'R"), QStringLiteral("00'3"), QStringLiteral("1"), QStringLiteral("X"), true);
    // "I'R" is first padded to four characters and its apostrophe then doubled, giving 'I''R '.
    // The key 00'3 + 1 + X becomes '00''31X'.
    EXPECT_TRUE(rara.SentenciaCabecera().endsWith(QStringLiteral("WHERE TC='I''R ' and idcomprobante='00''31X'")));
    // The title statement doubles the apostrophe but does not pad.
    EXPECT_TRUE(rara.SentenciaTitulo().endsWith(QStringLiteral("CODIGO='I''R'")));
}

TEST_F(PaginaStockTest, ClaveConMarcadoYComillasNoRompeLaPagina) {
    // Every part of this key holds a character that means something in HTML or in a link.
    const QString p = Stock(QStringLiteral("I'R"), QStringLiteral("<b>"), QStringLiteral("0 1"), QStringLiteral("&"));
    // The heading escapes <, > and &, but leaves the apostrophe as it is.
    EXPECT_TRUE(p.contains(QStringLiteral("<U>I'R &lt;b&gt;0 1 &amp;</U>")));
    // In the link each such character becomes a tilde and its two-digit hex code, for example the
    // apostrophe as ~27 and the space as ~20, so none can end the HREF.
    EXPECT_TRUE(p.contains(QStringLiteral("<A HREF=_VER_ASIENTOTC_I~27R_SUCURSAL_~3Cb~3E_NUMERO_0~201_LETRA_~26>")));
}

TEST_F(PaginaStockTest, LaVentanaEscribeLaPaginaYSuEnlaceAbreElAsiento) {
    // These flags are set before the window makes its browser, which reads them when it starts.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    auto* w = FrmControlDiferenciasTCSTOCK::Nueva();
    // Same key and sales flag as the first test, so the window's file must match the same golden
    // file.
    w->Mostrar(QStringLiteral("IR"), QStringLiteral("0003"), QStringLiteral("00000301"), QStringLiteral("X"), true);
    EXPECT_TRUE(w->RutaPagina().endsWith(QStringLiteral("/FrmControlDiferenciasTCSTOCK.htm")));
    // The page file the window wrote becomes the bytes CompararGolden checks.
    bytes_ = soporte::LeerArchivo(w->RutaPagina());
    CompararGolden(QStringLiteral("stock_recepcion.htm"));

    // The page's entry link, as the browser reports it.
    static const QRegularExpression re(QStringLiteral("<A HREF=(_VER_ASIENTOTC_[^>]*)>"));
    // The file is in Windows-1252, so it is decoded before matching.
    const auto m = re.match(texto1252::Decodificar(bytes_));
    ASSERT_TRUE(m.hasMatch());
    // The link is resolved against the window's work folder as a local file URL, the way the
    // browser hands a clicked link to the window.
    const QUrl url = QUrl::fromLocalFile(w->CarpetaTrabajo() + m.captured(1));
    // The stock profile decodes the link and routes it to the entry window, as the one shared
    // instance.
    const detalle::Destino d = detalle::Rutear(detalle::Perfil::Stock, detalle::Decodificar(detalle::Perfil::Stock, url));
    EXPECT_EQ(d.ventana, detalle::Ventana::Asiento);
    EXPECT_EQ(d.instancia, detalle::Instancia::Compartida);

    EXPECT_TRUE(w->wbExplorer_BeforeNavigate2(url));  // the window cancels and opens the entry
    // The entry opens from an event the window posted: every event posted so far runs.
    bool hecho = false;
    // This is posted after whatever the window posted, so when it runs the earlier events have
    // run; WaitForMoreEvents blocks between events instead of spinning.
    QTimer::singleShot(0, [&hecho] { hecho = true; });
    while (!hecho) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    ASSERT_TRUE(FrmControlDiferenciasCBTECTABLE::Cargado());
    auto* asiento = FrmControlDiferenciasCBTECTABLE::Instancia();
    // The entry window shows the same key as the stock voucher.
    EXPECT_EQ(asiento->windowTitle(), QStringLiteral("Detalle del Comprobante Contable IR 000300000301X"));
    const QString pagina = texto1252::Decodificar(soporte::LeerArchivo(asiento->RutaPagina()));
    EXPECT_TRUE(pagina.contains(QStringLiteral("<B>Asiento N°:</B></TD><TD class=TableCabeceraValor>03-00000012</TD>")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("<td class=TableCABpIE align=right>71228</td><td class=TableCABpIE align=right>71228</td>")));
    // The shared entry window is released and the stock window, which the test made, is deleted,
    // so neither outlives the test.
    FrmControlDiferenciasCBTECTABLE::Liberar();
    delete w;
}

}  // namespace
