// The pending-order list page: style sheet, page head, the list statement with its
// filters, and the page written from the demo company.
#include "core/ast.h"
#include "pages/ProtocoloEnlaces.h"
#include "platform/lib/ValorTexto.h"
#include "invoicing/clsKaldo.h"
#include "platform/eventos.h"
#include "prueba_facturacion.h"

#include <QDir>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

using prueba_facturacion::PruebaFacturacion;

namespace {

class PaginaListado : public PruebaFacturacion {
protected:
    // Writes the list page with the filters and returns the order ids, in page order.
    QStringList Listar(clsKaldo::Filtros f = {}) {
        clsKaldo k;
        // Trabajo() ends with a separator: the style sheet test passes it with the last character
        // chopped to get the bare folder.
        const QString ruta = Trabajo() + QStringLiteral("CtrlDIFF.htm");
        k.writeHTML(ruta, QStringLiteral("Titulo"), QStringLiteral(" encabezado generico "), f.Fecha_Desde, f.Fecha_Hasta,
                    f.Cuenta_Desde, f.Cuenta_Hasta, f.NombreLike, f.Tc_Origen, f.Suc_Origen, f.Numero_Origen,
                    f.Letra_Origen, QVariant(), f.Usuario);
        // The page is kept in pagina so tests can inspect the whole text after Listar.
        pagina = Pagina(ruta);
        return Ids(pagina);
    }
    // Only the "Facturar_" link is matched. The other two links of a row start with "_TCorigen"
    // and are skipped, so each row yields its 13-character order id once, in page order.
    static QStringList Ids(const QString& html) {
        static const QRegularExpression re(QStringLiteral("HREF=\"Facturar_TCorigen_OC_CpteOrigen_(\\w{13})_Cuenta_"));
        QStringList ids;
        for (auto it = re.globalMatch(html); it.hasNext();) ids << it.next().captured(1);
        return ids;
    }
    QString pagina;
};

// Every list condition starts with this: only OC orders, and none whose id begins with branch
// 9990.
const QString kBase = QStringLiteral(" where tc='OC' AND NOT IDCOMPROBANTE LIKE '9990%' ");

}  // namespace

TEST_F(PaginaListado, HojaDeEstiloDeTreintaLineasEnWindows1252ConCrLf) {
    clsKaldo k;
    // The folder is given first without and then with the trailing separator. Both must reach the
    // same file, and the second write must replace the first.
    k.writeStyleCSS(Trabajo().chopped(1));  // without the final separator
    k.writeStyleCSS(Trabajo());             // twice: replaced, not appended
    const QByteArray bytes = soporte::LeerArchivo(Trabajo() + QStringLiteral("Style_CtrlDIFF.css"));
    ASSERT_FALSE(bytes.isEmpty());
    // Exactly 30 CR LF pairs, and as many LFs as pairs, so no line ends in a bare LF.
    EXPECT_EQ(bytes.count("\r\n"), 30);
    EXPECT_EQ(bytes.count('\n'), 30);
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    // The accented letters are stored as single bytes in the page's code page, not as UTF-8.
    EXPECT_TRUE(bytes.contains(QByteArray("/* Background de p\xE1gina */\r\n")));
    EXPECT_TRUE(bytes.contains(QByteArray("/* Barra de navegaci\xF3n */\r\n")));
    const QStringList lineas = texto1252::LeerLineas(Trabajo() + QStringLiteral("Style_CtrlDIFF.css"));
    ASSERT_EQ(lineas.size(), 30);
    EXPECT_EQ(lineas[0], QStringLiteral("/* Control de Diferencias: style sheet */"));
    EXPECT_EQ(lineas[16], QStringLiteral(".TableDetalles{ Border=0 CellPadding=3 CellSpacing=1;}"));
    EXPECT_EQ(lineas[29], QStringLiteral(".BotonDisabled {background-color:#CCCCFF; color:#000000;}"));
    EXPECT_EQ(lineas, clsKaldo::LineasEstilo());
}

TEST_F(PaginaListado, HojaDeEstiloEnCarpetaInexistenteLlegaAlLlamador) {
    clsKaldo k;
    // The write error reaches the caller as plataforma::ErrorVB.
    EXPECT_THROW(k.writeStyleCSS(Carpeta() + QStringLiteral("no/existe")), plataforma::ErrorVB);
}

TEST_F(PaginaListado, CabeceraDeLaPagina) {
    clsKaldo k;
    const QString esperado = QStringLiteral(
        "<HTML><HEAD><META NAME=\"\"; GENERATOR; \"\"; CONTENT = \"\"KALDORINE\"\" > "
        "<META HTTP-EQUIV=\"\"Content-Type\"\"; CONTENT = \"\"; Text / html; Charset = iso - 8859 - 1; \"\" > "
        "<!-- Generado por Control de Diferencias - 15-03-2024--><TITLE> CtrlDiff</TITLE>"
        "<LINK REL =\"stylesheet\" TYPE=\"text/css\" HREF=\"Style_CtrlDIFF.css\" TITLE=\"Style\"></HEAD>");
    // With true the head ends at </HEAD>; with false "<BODY>" is appended.
    EXPECT_EQ(k.getCabeceraHTML(QStringLiteral("CtrlDiff"), true), esperado);
    EXPECT_EQ(k.getCabeceraHTML(QStringLiteral("CtrlDiff"), false), esperado + QStringLiteral("<BODY>"));
}

// One filter at a time, to see what each one adds to the condition.
TEST_F(PaginaListado, FiltrosDeLaCondicion) {
    struct Caso {
        clsKaldo::Filtros f;
        QString condicion;
    };
    // Takes a pointer to a member of Filtros and sets only that field, leaving the rest empty.
    auto F = [](auto campo, const char* v) {
        clsKaldo::Filtros f;
        f.*campo = QString::fromUtf8(v);
        return f;
    };
    using K = clsKaldo::Filtros;
    // Dates read as day/month/year become ISO text ("29/2/2024" gives '2024-02-29T00:00:00'),
    // while "hoy" does not parse and goes in as written. Single quotes are doubled. A name or user
    // with * or % becomes a LIKE with * turned into %, and without either becomes an equality. A
    // numeric branch is padded to 4 digits and a number to 8. "X1" is not numeric and stays as
    // given.
    const std::vector<Caso> casos = {
        {{}, kBase},
        {F(&K::Fecha_Desde, "01/02/2024"), kBase + " AND FECHA>='2024-02-01T00:00:00'"},
        {F(&K::Fecha_Hasta, "29/2/2024"), kBase + " AND FECHA<='2024-02-29T00:00:00'"},
        {F(&K::Fecha_Desde, "hoy"), kBase + " AND FECHA>='hoy'"},
        {F(&K::Cuenta_Desde, "PROV001"), kBase + " AND CUENTA>='PROV001'"},
        {F(&K::Cuenta_Hasta, "O'B"), kBase + " AND CUENTA<='O''B'"},
        {F(&K::NombreLike, "ACME"), kBase + " AND nombre = 'ACME'"},
        {F(&K::NombreLike, "AC*"), kBase + " AND nombre like 'AC%'"},
        {F(&K::NombreLike, "AC%"), kBase + " AND nombre like 'AC%'"},
        {F(&K::NombreLike, "O'Brien Hnos."), kBase + " AND nombre = 'O''Brien Hnos.'"},
        {F(&K::Tc_Origen, "OC"), kBase + " AND  tc='OC'"},
        {F(&K::Suc_Origen, "1"), kBase + " AND  substring(IDCOMPROBANTE,1,4)='0001'"},
        {F(&K::Suc_Origen, "X1"), kBase + " AND  substring(IDCOMPROBANTE,1,4)='X1'"},
        {F(&K::Numero_Origen, "123"), kBase + " AND  substring(IDCOMPROBANTE,5,8)='00000123'"},
        {F(&K::Letra_Origen, "A"), kBase + " AND  substring(IDCOMPROBANTE,13,1)='A'"},
        {F(&K::Usuario, "sa"), kBase + " AND usuario = 'sa'"},
        {F(&K::Usuario, "op*"), kBase + " AND usuario like 'op%'"},
    };
    for (const Caso& c : casos) EXPECT_EQ(clsKaldo::CondicionListado(c.f), c.condicion);

    // All at once, in the order of the filters.
    const clsKaldo::Filtros todos{"01/01/2024", "31/12/2024", "A", "Z", "N*", "OC", "1", "2", "A", "u"};
    EXPECT_EQ(clsKaldo::CondicionListado(todos),
              kBase + " AND FECHA>='2024-01-01T00:00:00' AND FECHA<='2024-12-31T00:00:00' AND CUENTA>='A' AND "
                      "CUENTA<='Z' AND nombre like 'N%' AND  tc='OC' AND  substring(IDCOMPROBANTE,1,4)='0001' AND  "
                      "substring(IDCOMPROBANTE,5,8)='00000002' AND  substring(IDCOMPROBANTE,13,1)='A' AND usuario = 'u'");
}

TEST_F(PaginaListado, SentenciaConTopDefault) {
    const QString resto = QStringLiteral(
        " fecha,TC,IDCOMPROBANTE,cuenta,nombre, importe, usuario from CO_OC_RecibidasPendienteFac2 ") + kBase +
        QStringLiteral("  GROUP BY fecha,TC,IDCOMPROBANTE,cuenta,nombre, importe, usuario  order by "
                       "FECHA,tc,idcomprobante,cuenta,nombre,usuario desc");
    // gTopDefault is used only when it is a plain number. Empty, blank, or text with anything
    // after the digits falls back to 1000.
    for (const auto& [top, esperado] : std::vector<std::pair<QString, QString>>{
             {"", "1000"}, {" ", "1000"}, {"25", "25"}, {"10; DROP TABLE X", "1000"}}) {
        gTopDefault = top;
        EXPECT_EQ(clsKaldo::SentenciaListado({}), QStringLiteral("Select top ") + esperado + resto) << top.toStdString();
    }
}

// The demo company has four pending orders (101, 102, 105 and 215 of branch 2) plus one of branch
// 9990, which kBase always hides.
TEST_F(PaginaListado, FiltrosSobreLaEmpresaDeDemostracion) {
    Iniciar();
    const QString o101 = "000100000101A", o102 = "000100000102A", o105 = "000100000105A", o215 = "000200000015A";
    struct Caso {
        clsKaldo::Filtros f;
        QStringList ids;
    };
    auto F = [](auto campo, const char* v) {
        clsKaldo::Filtros f;
        f.*campo = QString::fromUtf8(v);
        return f;
    };
    using K = clsKaldo::Filtros;
    clsKaldo::Filtros rango;
    rango.Cuenta_Desde = "PROV002";
    rango.Cuenta_Hasta = "PROV003";
    const std::vector<Caso> casos = {
        // In date order; the order of the purchasing office (9990) never shows.
        {{}, {o101, o102, o105, o215}},
        {F(&K::Fecha_Desde, "01/03/2024"), {o105, o215}},
        {F(&K::Fecha_Hasta, "12/02/2024"), {o101, o102}},
        {rango, {o102, o105}},
        {F(&K::NombreLike, "O'Brien Hnos."), {o102}},
        {F(&K::NombreLike, "*Sur*"), {o101}},
        {F(&K::Suc_Origen, "2"), {o215}},
        {F(&K::Numero_Origen, "105"), {o105}},
        {F(&K::Letra_Origen, "B"), {}},
        {F(&K::Usuario, "operador"), {o101, o102, o105, o215}},
        {F(&K::Usuario, "s*"), {}},
        {F(&K::Suc_Origen, "9990"), {}},
    };
    for (const Caso& c : casos) EXPECT_EQ(Listar(c.f), c.ids) << clsKaldo::CondicionListado(c.f).toStdString();
    // No message box may show during any of the twelve listings.
    EXPECT_TRUE(guion->mensajes().empty());
}

TEST_F(PaginaListado, PaginaCompletaConFilasYEnlaces) {
    Iniciar();
    Listar();
    const QStringList lineas = pagina.split(QStringLiteral("\r\n"));
    ASSERT_GE(lineas.size(), 16);
    EXPECT_TRUE(lineas[0].startsWith(QStringLiteral("<HTML><HEAD>")));
    EXPECT_TRUE(lineas[0].endsWith(QStringLiteral("<TITLE> CtrlDiff</TITLE><LINK REL =\"stylesheet\" TYPE=\"text/css\" "
                                                  "HREF=\"Style_CtrlDIFF.css\" TITLE=\"Style\"></HEAD><BODY>")));
    EXPECT_EQ(lineas[1], QStringLiteral("<TABLE Border=0 CellPadding=3 CellSpacing=0 WIDTH=100%><TR CLASS=TableTitulo><td "
                                        "ALIGN=center >Titulo</td><TD ALIGN=right ></td></TR></TABLE>&nbsp"));
    EXPECT_EQ(lineas[2], QStringLiteral("<TABLE CLASS=TableDetalles WIDTH=100%>"));
    EXPECT_EQ(lineas[3], QStringLiteral("<TR> "));
    EXPECT_EQ(lineas[4], QStringLiteral("<TD CLASS=TableCaption>  </TD>"));
    EXPECT_EQ(lineas[10], QStringLiteral("<TD CLASS=TableCaption align=right> Importe </TD>"));
    EXPECT_EQ(lineas[12], QStringLiteral("</TR>"));
    // Each data row takes two lines: "<TR>" and then all its cells on one line.
    EXPECT_EQ(lineas[13], QStringLiteral("<TR>"));
    EXPECT_EQ(lineas[14],
              QStringLiteral("<TD CLASS=TableRow><A HREF=\"Facturar_TCorigen_OC_CpteOrigen_000100000101A_Cuenta_PROV001\"><B>"
                             "Facturar</B></TD></TD><TD CLASS=TableRow2>05/02/2024</TD>"
                             "<TD CLASS=TableRow2><A HREF=\"_TCorigen_OC_CpteOrigen_000100000101A_Cuenta_PROV001\"><B>OC</B></TD>"
                             "<TD CLASS=TableRow2><A HREF=\"_TCorigen_OC_CpteOrigen_000100000101A_Cuenta_PROV001\"><B>"
                             "000100000101A</B></TD><TD CLASS=TableRow2>PROV001</TD>"
                             "<TD CLASS=TableRow2>Distribuidora del Sur S.A.</TD><TD CLASS=TableRow2 align=right> ") +
                  vb::NumeroTexto(140360) + QStringLiteral("</TD><TD CLASS=TableRow2> operador</TD></TR>"));
    // Four rows, then the end of the table and of the page; CR LF after every line.
    EXPECT_EQ(lineas[lineas.size() - 3], QStringLiteral("</TABLE>"));
    EXPECT_EQ(lineas[lineas.size() - 2], QStringLiteral("</body></html>"));
    EXPECT_EQ(lineas.last(), QString());
    // 13 head and caption lines, 2 per each of the 4 rows, then "</TABLE>", "</body></html>" and
    // the empty piece after the final CR LF: 24 lines.
    EXPECT_EQ(lineas.size(), 13 + 4 * 2 + 3);
    // Written in the single-byte code page.
    const QByteArray bytes = soporte::LeerArchivo(Trabajo() + QStringLiteral("CtrlDIFF.htm"));
    EXPECT_TRUE(bytes.contains(QByteArray("Aceros Patag\xF3nicos S.R.L.")));
    EXPECT_EQ(bytes.count("\r\n"), bytes.count('\n'));
}

TEST_F(PaginaListado, SinFilasSoloTituloYColumnas) {
    Iniciar();
    clsKaldo::Filtros f;
    f.Letra_Origen = "Z";
    EXPECT_TRUE(Listar(f).isEmpty());
    const QStringList lineas = pagina.split(QStringLiteral("\r\n"));
    // With no rows: 13 lines, then the two closing lines and the empty piece, 16 in all.
    ASSERT_EQ(lineas.size(), 16);
    EXPECT_EQ(lineas[12], QStringLiteral("</TR>"));
    EXPECT_EQ(lineas[13], QStringLiteral("</TABLE>"));
    EXPECT_EQ(lineas[14], QStringLiteral("</body></html>"));
}

// The inserted row differs from order 101 only by IDCOMPLEMENTO, which the list does not select.
// The view therefore holds two rows for the order, and GROUP BY must fold them into one.
TEST_F(PaginaListado, GroupByReuneFilasIgualesYTopLimita) {
    Iniciar();
    // A second row of order 101 with every listed column equal (another complement).
    Ejecutar(QStringLiteral(
        "INSERT INTO C_MV_CPTE (TC, IDCOMPROBANTE, IDCOMPLEMENTO, CUENTA, NOMBRE, FECHA, IMPORTE, ANULADA, USUARIO) "
        "VALUES ('OC', '000100000101A', 1, 'PROV001', 'Distribuidora del Sur S.A.', '05/02/2024', 140360, 0, 'operador')"));
    ASSERT_EQ(Cuenta(QStringLiteral("SELECT COUNT(*) FROM CO_OC_RecibidasPendienteFac2 WHERE IDCOMPROBANTE='000100000101A'")), 2);
    EXPECT_EQ(Listar(), (QStringList{"000100000101A", "000100000102A", "000100000105A", "000200000015A"}));

    // A top of 2 keeps the first two rows in date order.
    gTopDefault = QStringLiteral("2");
    EXPECT_EQ(Listar(), (QStringList{"000100000101A", "000100000102A"}));
}

TEST_F(PaginaListado, TextoDeLaBaseEscapadoYEnlacesCodificados) {
    Iniciar();
    // The name carries HTML markup and an ampersand, and the account carries a space, # and %, to
    // test both escaping and link encoding.
    Ejecutar(QStringLiteral("UPDATE C_MV_CPTE SET NOMBRE='<b>Díaz & Cía</b>', CUENTA='PR V#1%' "
                            "WHERE TC='OC' AND IDCOMPROBANTE='000100000101A'"));
    Listar();
    EXPECT_TRUE(pagina.contains(QStringLiteral("<TD CLASS=TableRow2>&lt;b&gt;Díaz &amp; Cía&lt;/b&gt;</TD>")));
    EXPECT_FALSE(pagina.contains(QStringLiteral("<b>Díaz")));
    // In the link the account is encoded with ~ and the hex code: space gives ~20, # gives ~23 and
    // % gives ~25. The visible cell shows it unchanged.
    const QString href = QStringLiteral("Facturar_TCorigen_OC_CpteOrigen_000100000101A_Cuenta_PR~20V~231~25");
    ASSERT_TRUE(pagina.contains(QStringLiteral("HREF=\"") + href + QStringLiteral("\"")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("<TD CLASS=TableRow2>PR V#1%</TD>")));
    // The address the browser resolves against the page comes back whole.
    const QUrl direccion = QUrl::fromLocalFile(Trabajo() + QStringLiteral("CtrlDIFF.htm")).resolved(QUrl(href));
    const enlaces::Enlace e = enlaces::DecodificarEnlace(direccion);
    EXPECT_EQ(e.verbo, enlaces::Enlace::Facturar);
    EXPECT_EQ(e.cuenta, QStringLiteral("PR V#1%"));
    EXPECT_EQ(e.idComprobante, QStringLiteral("000100000101A"));
}

// Dialogs that run a step of the test when the error box shows, then answer.
class DialogosConAccion : public plataforma::DialogosGuionados {
public:
    // Step to run when the box shows; when unset, the scripted answer stands.
    std::function<int()> alError;
    int MsgBox(const QString& texto, int estilo, const QString& titulo) override {
        // The base call still records the message, so mensajes() sees it even when alError
        // overrides the answer.
        const int r = plataforma::DialogosGuionados::MsgBox(texto, estilo, titulo);
        return alError ? alError() : r;
    }
};

TEST_F(PaginaListado, ReintentoTrasFallaDeEscrituraReabreElArchivo) {
    Iniciar();
    const QString ruta = Trabajo() + QStringLiteral("CtrlDIFF.htm");
    // A folder sits where the page file goes, so the first open fails.
    ASSERT_TRUE(QDir().mkpath(ruta));  // a folder where the page goes: it cannot be opened
    auto d = std::make_shared<DialogosConAccion>();
    int veces = 0;
    // On the error box the blocking folder is removed and Retry is answered, so the next attempt
    // opens a new file.
    d->alError = [&] {
        ++veces;
        QDir(ruta).removeRecursively();
        return plataforma::RespuestaReintentar;
    };
    // The fixture's scripted dialogs are put back afterwards with a deleter that does nothing,
    // because guion stays owned by the fixture.
    plataforma::ServicioDialogos::Instalar(d);
    clsKaldo k;
    QString fd, fh, cd, ch, no, tc, su, nu, le, us;
    k.writeHTML(ruta, QStringLiteral("T"), QString(), fd, fh, cd, ch, no, tc, su, nu, le, QVariant(), us);
    plataforma::ServicioDialogos::Instalar(std::shared_ptr<plataforma::ServicioDialogos>(&*guion, [](auto*) {}));
    // A single failure and a single box: the retry succeeded and wrote the whole page, with four
    // rows and the closing lines.
    EXPECT_EQ(veces, 1);
    ASSERT_EQ(d->mensajes().size(), 1u);
    EXPECT_TRUE(d->mensajes()[0].titulo.contains(QStringLiteral("Generar")));
    EXPECT_EQ(Ids(Pagina(ruta)).size(), 4);
    EXPECT_TRUE(Pagina(ruta).endsWith(QStringLiteral("</TABLE>\r\n</body></html>\r\n")));
}

TEST_F(PaginaListado, NivelesDeCuenta) {
    Iniciar();
    clsKaldo k;
    // An empty account gives the first color, the next account is gFinCapitulo and the previous is
    // 0.
    EXPECT_EQ(k.ObtenerColorNivel(QString()), QStringLiteral("#f9aba9"));
    EXPECT_EQ(k.ObtenerProximaCuenta(QString()), gFinCapitulo);
    EXPECT_EQ(k.ObtenerAnteriorCuenta(QString()), 0);
    // An account one character longer than gFinSubCuenta gives the other color, and both neighbors
    // are gFinSubCuenta.
    const QString larga(gFinSubCuenta + 1, '9');
    EXPECT_EQ(k.ObtenerColorNivel(larga), QStringLiteral("#f0cac0"));
    EXPECT_EQ(k.ObtenerProximaCuenta(larga), gFinSubCuenta);
    EXPECT_EQ(k.ObtenerAnteriorCuenta(larga), gFinSubCuenta);
}

TEST_F(PaginaListado, UnaPaginaNoSeEscribeDentroDeOtra) {
    Iniciar();
    clsKaldo k;
    const QString ruta = Trabajo() + QStringLiteral("CtrlDIFF.htm");
    QString a, b, c, d, e, f, g, h, i, j;
    std::optional<bool> interna;
    // The timer fires while the outer write lets events run. The inner call must find Escribiendo
    // true and return false without writing.
    QTimer::singleShot(0, [&] {
        EXPECT_TRUE(k.Escribiendo());
        interna = k.writeHTML(ruta, QStringLiteral("otra"), QString(), a, b, c, d, e, f, g, h, i, QVariant(), j);
    });
    EXPECT_TRUE(k.writeHTML(ruta, QStringLiteral("T"), QString(), a, b, c, d, e, f, g, h, i, QVariant(), j));
    ASSERT_TRUE(interna.has_value());
    EXPECT_FALSE(*interna);
    // Once the outer write returns, Escribiendo is false again. The file holds only the outer
    // page, with its four rows and no "otra" title.
    EXPECT_FALSE(k.Escribiendo());
    const QString html = Pagina(ruta);
    EXPECT_EQ(Ids(html).size(), 4);
    EXPECT_FALSE(html.contains(QStringLiteral(">otra<")));
}

// The window's events run before the first row and again once the interval has gone
// by: an event posted by a handler that kept the first row's turn busy runs while
// the rows are still being written.
TEST_F(PaginaListado, LosEventosCorrenDeNuevoMientrasSeEscriben) {
    Iniciar();
    clsKaldo k;
    const QString ruta = Trabajo() + QStringLiteral("CtrlDIFF.htm");
    QString a, b, c, d, e, f, g, h, i, j;
    std::optional<bool> segundoDuranteLaEscritura;
    // The turns read a clock that moves only when the test moves it.
    struct Reloj {
        // Current time as the turns see it; it changes only when the test adds to it.
        qint64 ahora = 0;
        Reloj() { plataforma::TurnosDeEventos::FijarReloj([this] { return ahora; }); }
        // The empty function puts back the normal clock, so later tests do not inherit this one.
        ~Reloj() { plataforma::TurnosDeEventos::FijarReloj({}); }
    } reloj;
    QTimer::singleShot(0, [&] {
        // This handler keeps the first turn busy for longer than the interval.
        reloj.ahora += 40 * 1000000LL;
        // Posted from inside the first turn. It records Escribiendo when it runs: true only if
        // writeHTML ran it during a later turn.
        QTimer::singleShot(0, [&] { segundoDuranteLaEscritura = k.Escribiendo(); });
    });
    EXPECT_TRUE(k.writeHTML(ruta, QStringLiteral("T"), QString(), a, b, c, d, e, f, g, h, i, QVariant(), j));
    EXPECT_EQ(Ids(Pagina(ruta)).size(), 4);
    // If the second handler had not run during the write, it runs here instead. The optional is
    // then set but false, and the last check fails.
    QCoreApplication::processEvents();
    ASSERT_TRUE(segundoDuranteLaEscritura.has_value());
    EXPECT_TRUE(*segundoDuranteLaEscritura);
}
