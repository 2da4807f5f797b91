// Columns of the list lookup window: widths from the fields, headers of article
// lookups, the layout taken from the widths, the table name of a statement, and
// the width file CONSULTASLEN.QVX read and saved through the window.
#include "prueba_consulta.h"

#include "lookup/Columnas.h"
#include "platform/lib/Texto1252.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QPushButton>
#include <QScrollBar>

using namespace prueba_consulta;

namespace {

// Measures `caracteres` copies of "X" in the window's font, in pixels, and scales by 15 so it
// compares with the values that AnchoColumna returns.
double AnchoX(const Lib_FrmCons3& w, int caracteres) {
    return QFontMetrics(w.font()).horizontalAdvance(QString(caracteres, u'X')) * 15.0;
}

// Replaces the whole width file with `contenido` in Latin-1. If the open fails, the ASSERT returns
// only from this helper, and the calling test keeps running.
void EscribirAnchos(const QString& contenido) {
    QFile f(ArchivoAnchosColumnas());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(contenido.toLatin1());
}

}  // namespace

using Columnas = PruebaConsulta;

TEST(AnchoDeCampo, CaracteresSegunTipoYTamano) {
    // Expected characters by type and declared size. Varchar sizes above 60 give 60 (255 → 60, 60
    // → 60, 59 → 59), and so does the largest long varchar. Currency and numeric give 12 whatever
    // their size (8 or 19).
    struct Caso { int tipo; long largo; int esperado; };
    const Caso casos[] = {{ado::adVarChar, 30, 30},     {ado::adVarChar, 255, 60}, {ado::adVarChar, 60, 60},
                          {ado::adVarChar, 59, 59},     {ado::adCurrency, 8, 12},  {ado::adNumeric, 19, 12},
                          {ado::adInteger, 4, 4},       {ado::adLongVarChar, 2147483647, 60}};
    for (const Caso& c : casos) {
        ado::Field f;
        f.Type = c.tipo;
        f.DefinedSize = c.largo;
        EXPECT_EQ(AnchoCampoEnCaracteres(f), c.esperado) << c.tipo << " " << c.largo;
    }
}

TEST(NombreTabla, PrimeraPalabraDespuesDeFrom) {
    struct Caso { const char* sql; const char* tabla; };
    // FROM matches in either case, and the table is the word right after it. Two spaces after
    // "from" give an empty word, so the name is "". Nothing at all after "from " throws ErrorVB
    // instead.
    const Caso casos[] = {{"select DESCRIPCION,CODIGO from V_TA_Rubros where (ACTIVO = 1) ", "V_TA_Rubros"},
                          {"SELECT * FROM TA_RUBROS ", "TA_RUBROS"},
                          {"select a from  T where x ", ""},
                          {"select CODIGO from Stk_ma_articulos ", "Stk_ma_articulos"}};
    for (const Caso& c : casos) EXPECT_EQ(NombreTablaDeSentencia(c.sql), c.tabla) << c.sql;
    EXPECT_THROW(NombreTablaDeSentencia("select * from "), plataforma::ErrorVB);
}

TEST(Geometria, CajasListaPanelBarraYVentana) {
    // Lefts are the running sums of the widths (0, 1200, 3600) and each box is 50 narrower. The
    // list is the sum 4500 plus 360 = 4860. The bar's maximum is 6/10 of the list plus 480: (4860
    // + 480) × 0.6 = 3204. The window is the list plus 280 = 5140.
    const GeometriaColumnas g = CalcularGeometria({1200, 2400, 900}, 12000);
    EXPECT_EQ(g.izquierdaCajas, QList<double>({0, 1200, 3600}));
    EXPECT_EQ(g.anchoCajas, QList<double>({1150, 2350, 850}));
    EXPECT_EQ(g.anchoLista, 4860);
    EXPECT_EQ(g.anchoPanel, 4860);
    EXPECT_EQ(g.anchoBarra, 4500);
    EXPECT_EQ(g.maximoBarra, 3204);
    EXPECT_EQ(g.anchoVentana, 5140);
    // A screen not wider than the list + 360: the screen less 480.
    EXPECT_EQ(CalcularGeometria({1200, 2400, 900}, 5220).anchoVentana, 4740);
    EXPECT_EQ(CalcularGeometria({1200, 2400, 900}, 5221).anchoVentana, 5140);
    // A panel wider than 32700.
    EXPECT_EQ(CalcularGeometria({20000, 12400}, 100000).maximoBarra, 32700);
    EXPECT_EQ(CalcularGeometria({20000, 12339.6}, 100000).maximoBarra, (32700 + 480) * 6 / 10);
}

TEST(Geometria, DisposicionAlCambiarElTamano) {
    MedidasVentana m;
    m.ancho = 7260;
    m.alto = 5115;
    m.frameAlto = 375;
    m.barraAlto = 255;
    m.aceptarAncho = 1695;
    m.cancelarAncho = 1695;
    m.nuevoAncho = 1095;
    DisposicionVentana d = CalcularDisposicion(m);
    // The panel is 120 narrower than the window (7260 → 7140) and the list 20 narrower than the
    // panel. The bar sits one frame height above the panel's bottom: 4260 − 375 = 3885.
    EXPECT_EQ(d.picAlto, 4260);
    EXPECT_EQ(d.listaAlto, 3285);
    EXPECT_EQ(d.picAncho, 7140);
    EXPECT_EQ(d.listaAncho, 7120);
    EXPECT_EQ(d.frameArriba, 4220);
    EXPECT_EQ(d.barraArriba, 3885);
    EXPECT_EQ(d.barraAncho, 7140);
    EXPECT_EQ(d.frameAncho, 7260);
    EXPECT_EQ(d.aceptarIzquierda, 100);
    // Cancel is centred in the window: (7260 − 1695) / 2 = 2782.5. The right-hand slot starts at
    // the width less 1695 less 150: 7260 − 1845 = 5415.
    EXPECT_EQ(d.cancelarIzquierda, 2782.5);
    EXPECT_EQ(d.nuevaIzquierda, 5415);
    EXPECT_EQ(d.etiquetaAncho, 6025);
    // "Nueva Busqueda" hidden: cancel takes its place.
    m.nuevaVisible = false;
    d = CalcularDisposicion(m);
    EXPECT_EQ(d.cancelarIzquierda, 5415);
    EXPECT_EQ(d.aceptarAncho, 1695);
    // ... and on a narrow window both buttons take half the width.
    m.ancho = 3000;
    d = CalcularDisposicion(m);
    // Each button takes half of its own 1695. The right-hand slot then starts at 3000 − 847.5 −
    // 150 = 2002.5, for cancel and for "Nueva Busqueda" alike.
    EXPECT_EQ(d.aceptarAncho, 847.5);
    EXPECT_EQ(d.cancelarAncho, 847.5);
    EXPECT_EQ(d.cancelarIzquierda, 2002.5);
    EXPECT_EQ(d.nuevaIzquierda, 2002.5);
}

TEST_F(Columnas, AnchosDeLosCamposEnLaVentana) {
    // With no saved widths, each column gets the character count of its field: 10, 30 and 12.
    // DESCRIPCION of the article table gets 60.
    auto w = Ventana("select CODIGO,DESCRIPCION,IMPORTE from TA_RUBROS");
    EXPECT_EQ(w->AnchoColumna(0), AnchoX(*w, 10));
    EXPECT_EQ(w->AnchoColumna(1), AnchoX(*w, 30));
    EXPECT_EQ(w->AnchoColumna(2), AnchoX(*w, 12));
    auto a = Ventana("select IDARTICULO,DESCRIPCION from MA_ARTICULOS");
    EXPECT_EQ(a->AnchoColumna(1), AnchoX(*a, 60));
}

TEST_F(Columnas, ArrobaDiezEnsanchaFueraDeArticulos) {
    // "@10" adds ten characters to each column of an ordinary table (10→20, 30→40, 12→22). On the
    // article view the first column gets 25 and DESCRIPCION stays at 60.
    auto w = std::make_unique<Lib_FrmCons3>();
    w->sql = "select CODIGO,DESCRIPCION,IMPORTE from TA_RUBROS";
    w->ValoresDefault = "@10";
    w->Load();
    EXPECT_EQ(w->AnchoColumna(0), AnchoX(*w, 20));
    EXPECT_EQ(w->AnchoColumna(1), AnchoX(*w, 40));
    EXPECT_EQ(w->AnchoColumna(2), AnchoX(*w, 22));
    auto a = std::make_unique<Lib_FrmCons3>();
    a->sql = "select IDARTICULO,DESCRIPCION from V_MA_ARTICULOS";
    a->ValoresDefault = "@10";
    a->Load();
    EXPECT_EQ(a->AnchoColumna(0), AnchoX(*a, 25));
    EXPECT_EQ(a->AnchoColumna(1), AnchoX(*a, 60));
}

TEST_F(Columnas, PreciosDeArticulosConElNombreDeLaLista) {
    auto a = Ventana("select IDARTICULO,PRECIO1,PRECIO3 from V_MA_ARTICULOS");
    // On V_MA_ARTICULOS, PRECIO1 and PRECIO3 are shown under their price lists' names.
    // IndiceColumna finds a header by blank-trimmed, case-insensitive text and counts from 1, so
    // the third column gives 3. MA_ARTICULOS keeps the field names.
    EXPECT_EQ(Encabezados(*a), QStringList({"IDARTICULO", "Lista Mayorista", "Lista Minorista"}));
    EXPECT_EQ(a->IndiceColumna(" lista minorista "), 3);
    auto b = Ventana("select IDARTICULO,PRECIO1 from MA_ARTICULOS");
    EXPECT_EQ(Encabezados(*b), QStringList({"IDARTICULO", "PRECIO1"}));
}

TEST_F(Columnas, LeeLosAnchosGuardados) {
    // Each line of the file is a quoted table name and quoted widths ended by "|". The widths come
    // from the exact "TA_RUBROS" entry, not the lowercase one, and the statement's WHERE part does
    // not change the name.
    EscribirAnchos("\"OTRA\",\"100|\"\r\n\"ta_rubros\",\"1500|1500|1500|\"\r\n\"TA_RUBROS\",\"1200|2400|900|\"\r\n");
    auto w = Ventana("select CODIGO,DESCRIPCION,IMPORTE from TA_RUBROS where IMPORTE > 0");
    EXPECT_EQ(w->AnchoColumna(0), 1200);
    EXPECT_EQ(w->AnchoColumna(1), 2400);
    EXPECT_EQ(w->AnchoColumna(2), 900);
    const GeometriaColumnas& g = w->UltimaGeometria();
    EXPECT_EQ(g.anchoLista, 4860);
    EXPECT_EQ(g.maximoBarra, 3204);
    EXPECT_EQ(g.anchoVentana, 5140);
    // 343 pixels by the widths alone: narrower than the buttons, so their minimum.
    EXPECT_EQ(w->width(), w->AnchoMinimoVentana());
    EXPECT_GT(w->AnchoMinimoVentana(), 343);
    // Search boxes follow the saved widths divided by 15. The second starts at 1200 / 15 = 80 and
    // is 2350 / 15 ≈ 156.7 → 157 wide. The third starts at 3600 / 15 = 240.
    EXPECT_EQ(w->CmbSearch[1]->x(), 80);
    EXPECT_EQ(w->CmbSearch[1]->width(), 157);
    EXPECT_EQ(w->CmbSearch[2]->x(), 240);
    // The scroll bar slides the panel.
    w->HScroll1->setValue(480);
    EXPECT_EQ(w->picFields->x(), -32);
}

TEST_F(Columnas, UnaEntradaCortaDejaLasDemasColumnas) {
    // The first TA_RUBROS entry is used even though it holds one width and a later entry holds
    // three. Columns it does not cover fall back to their field widths.
    EscribirAnchos("\"TA_RUBROS\",\"1500|\"\r\n\"TA_RUBROS\",\"3000|3000|3000|\"\r\n");
    auto w = Ventana("select CODIGO,DESCRIPCION,IMPORTE from TA_RUBROS");
    EXPECT_EQ(w->AnchoColumna(0), 1500);
    EXPECT_EQ(w->AnchoColumna(1), AnchoX(*w, 30));
    EXPECT_EQ(w->AnchoColumna(2), AnchoX(*w, 12));
}

TEST_F(Columnas, GrabarReemplazaLaEntradaAlFinal) {
    // On unload, the table's old entry is dropped and the new one is appended after the other
    // entries. The entries keep CRLF endings and trailing "|". The auxiliary file does not remain
    // afterwards, and no message is shown.
    EscribirAnchos("\"A\",\"1|\"\r\n\"TA_RUBROS\",\"5|5|5|\"\r\n\"B\",\"2|\"\r\n");
    auto w = std::make_unique<Lib_FrmCons3>();
    w->sql = "select CODIGO,DESCRIPCION,IMPORTE from TA_RUBROS";
    w->GrabarCfg = true;
    w->Load();
    w->FijarAnchoColumna(0, 1200);
    w->FijarAnchoColumna(1, 2400);
    w->FijarAnchoColumna(2, 900);
    w->Descargar();
    EXPECT_EQ(soporte::LeerArchivo(ArchivoAnchosColumnas()),
              QByteArray("\"A\",\"1|\"\r\n\"B\",\"2|\"\r\n\"TA_RUBROS\",\"1200|2400|900|\"\r\n"));
    EXPECT_FALSE(QFile::exists(ArchivoAnchosAuxiliar()));
    // Read back by the next lookup of the table.
    auto v = Ventana("select CODIGO,DESCRIPCION,IMPORTE from TA_RUBROS");
    EXPECT_EQ(v->AnchoColumna(1), 2400);
    EXPECT_TRUE(Mensajes().empty());
}

TEST_F(Columnas, SinGrabarCfgNoSeEscribe) {
    // Without GrabarCfg, unloading writes no file. With it set, a statement with two spaces after
    // "from" has the table name "", and its widths are saved under "".
    auto w = Ventana("select CODIGO,DESCRIPCION from TA_RUBROS");
    w->Descargar();
    EXPECT_FALSE(QFile::exists(ArchivoAnchosColumnas()));
    auto v = std::make_unique<Lib_FrmCons3>();
    v->sql = "select CODIGO,DESCRIPCION from  TA_RUBROS";
    v->GrabarCfg = true;
    v->Load();
    EXPECT_EQ(v->NombreTablaLista(), "");
    v->FijarAnchoColumna(0, 600);
    v->FijarAnchoColumna(1, 750);
    v->Descargar();
    EXPECT_EQ(soporte::LeerArchivo(ArchivoAnchosColumnas()), QByteArray("\"\",\"600|750|\"\r\n"));
}

TEST_F(Columnas, ArticulosDeStockSeGuardanComoVtMaArticulos) {
    // Statements on Stk_ma_articulos read and save their widths under VT_MA_ARTICULOS. Saving
    // replaces that single entry in place with the new first width.
    EscribirAnchos("\"VT_MA_ARTICULOS\",\"900|1800|\"\r\n");
    auto w = std::make_unique<Lib_FrmCons3>();
    w->sql = "select CODIGO,DESCRIPCION from Stk_ma_articulos where CODIGO <> ''";
    w->GrabarCfg = true;
    w->Load();
    EXPECT_EQ(w->NombreTablaLista(), "VT_MA_ARTICULOS");
    EXPECT_EQ(w->AnchoColumna(0), 900);
    EXPECT_EQ(w->AnchoColumna(1), 1800);
    w->FijarAnchoColumna(0, 1050);
    w->Descargar();
    EXPECT_EQ(soporte::LeerArchivo(ArchivoAnchosColumnas()), QByteArray("\"VT_MA_ARTICULOS\",\"1050|1800|\"\r\n"));
}

TEST_F(Columnas, UnErrorAlGrabarSeMuestraAlDescargar) {
    // The width file's name taken by a folder: the save fails.
    QDir().mkpath(ArchivoAnchosColumnas());
    auto w = std::make_unique<Lib_FrmCons3>();
    w->sql = "select CODIGO from TA_RUBROS";
    w->GrabarCfg = true;
    w->Load();
    // The script is cleared before unloading, so the single message counted comes from the save.
    Guion().Limpiar();
    w->Descargar();
    ASSERT_EQ(Mensajes().size(), 1u);
    EXPECT_EQ(Mensajes()[0].titulo, "Aviso al Operador");
    EXPECT_EQ(Mensajes()[0].icono(), plataforma::vbCritical);
}

TEST_F(Columnas, LaVentanaMuestraSusBotonesYLoQueTraenSusColumnas) {
    // A voucher's type and id: as many "X" of the window's font as their declared
    // sizes are narrower than their texts in the list's bold font.
    gBaseDatos->gCnn->Execute("CREATE TABLE CPTES (TC varchar(3) NULL, IDCOMPROBANTE varchar(13) NULL)");
    gBaseDatos->gCnn->Execute("INSERT INTO CPTES VALUES ('FCC', '000300004530A')");
    // The checks run once without check boxes and once with them.
    for (const bool conCasillas : {false, true}) {
        SCOPED_TRACE(conCasillas);
        auto w = std::make_unique<Lib_FrmCons3>();
        w->sql = "select TC, IDCOMPROBANTE from CPTES";
        w->CheckBoxes = conCasillas;
        w->Load();
        QTableView* lista = w->ListView1();
        const QFontMetrics letra(lista->font());
        const QFontMetrics encabezado(lista->horizontalHeader()->font());
        for (int c = 0; c < 2; ++c) {
            // Each section must be wider than its first cell in the list's font and wider than its
            // header in the header's bold font.
            const int ancho = lista->horizontalHeader()->sectionSize(c);
            EXPECT_GT(ancho, letra.horizontalAdvance(w->Modelo()->Texto(0, c))) << c;
            EXPECT_GT(ancho, encabezado.horizontalAdvance(w->Modelo()->Encabezado(c))) << c;
        }
        // The three bottom buttons, whole, side by side inside the window.
        w->show();
        QApplication::processEvents();
        const QList<QPushButton*> botones = {w->CmdAceptar, w->CmdCancelar, w->CmdNueva};
        // Each button is at least its size hint, lies inside Frame1, and starts after the previous
        // button ends, so none overlap.
        for (int i = 0; i < botones.size(); ++i) {
            QPushButton* b = botones[i];
            EXPECT_GE(b->width(), b->sizeHint().width()) << i;
            EXPECT_GE(b->x(), 0) << i;
            EXPECT_LE(b->x() + b->width(), w->Frame1->width()) << i;
            if (i > 0) {
                EXPECT_LT(botones[i - 1]->x() + botones[i - 1]->width(), b->x()) << i;
            }
        }
        EXPECT_LE(w->Frame1->x() + w->Frame1->width(), w->width());
        EXPECT_GE(w->width(), w->AnchoMinimoVentana());
        // Made narrower by hand, it stops at that width.
        w->resize(100, w->height());
        EXPECT_EQ(w->width(), w->AnchoMinimoVentana());
    }
}
