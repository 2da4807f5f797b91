// The engine itself: layouts read or refused, composition into pages (page breaks,
// groups and their sums, page sums and numbers, rolls, growing texts, pictures,
// sub-reports), value formats, and the PDF drawn from it.
#include "ayuda_informes.h"
#include "platform/error.h"
#include "platform/informes/composicion.h"
#include "platform/informes/disenio.h"
#include "platform/informes/motor.h"
#include "platform/informes/salida.h"
#include "support/soporte.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLocale>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using informes::Documento;
using informes::Trazo;

// Fixture shared by the composition tests: each test gets an embedded database in the fixture's
// folder (paths come from the base fixture's Ruta) holding table MOV with 120 rows, plus an empty
// "disenios" folder. A test writes its layouts with Disenio, then runs the engine with Componer,
// which reads the layout back from that folder and queries the same connection.
class Composicion : public soporte::PruebaConCarpeta {
protected:
    // The base SetUp runs first because Ruta is used right after it to place the database file.
    void SetUp() override {
        soporte::PruebaConCarpeta::SetUp();
        cn_ = soporte::AbrirEmbebida(Ruta("datos.sqlite"));
        // FOTO is an image column that the rows below leave NULL; only the picture test writes
        // one.
        cn_->Execute("CREATE TABLE MOV (ID int NOT NULL, GRUPO varchar(5), IMPORTE float, TEXTO varchar(200), FOTO image)");
        QStringList filas;
        // Row i gets ID = IMPORTE = i and TEXTO "Fila i", and its group is A for 1..50, B for
        // 51..90 and C for 91..120. The sums the tests expect follow from this: A = 1275, B =
        // 2820, C = 3165, all = 7260.
        for (int i = 1; i <= 120; ++i) {
            const char* g = i <= 50 ? "A" : i <= 90 ? "B" : "C";
            cn_->Execute(QString("INSERT INTO MOV (ID, GRUPO, IMPORTE, TEXTO) VALUES (%1, '%2', %1, 'Fila %1')").arg(i).arg(g));
        }
        // Disenio writes its files into this folder, and Componer passes it as the Trabajo's
        // folder.
        QDir().mkpath(Ruta("disenios"));
    }
    // The connection is closed before the base TearDown runs.
    void TearDown() override {
        cn_->Close();
        soporte::PruebaConCarpeta::TearDown();
    }
    // Saves a layout as disenios/<nombre>.json. ASSERT_TRUE here only returns from this helper
    // when the file cannot be opened; the test goes on and the later Componer call is what fails.
    void Disenio(const QString& nombre, const QByteArray& json) {
        QFile f(Ruta("disenios/" + nombre + ".json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(json);
    }
    // Builds a Trabajo and runs Preparar on it. The clock is fixed, so any date or time printed
    // from "ahora" is the same on every run. Names may differ in letter case from the file on disk
    // ("listado" finds Listado.json).
    informes::Resultado Componer(const QString& nombre, const QString& seleccion = QString(),
                                 const QStringList& formulas = {}, const QStringList& subSeleccion = {}) {
        // seleccion uses {TABLE.FIELD} terms, and formulas hold overrides written as "NAME =
        // 'value'".
        informes::Trabajo t;
        t.disenio = nombre;
        t.carpeta = Ruta("disenios");
        t.seleccion = seleccion;
        t.formulas = formulas;
        t.subinformesConSeleccion = subSeleccion;
        t.conexion = cn_;
        t.ahora = QDateTime(QDate(2024, 3, 15), QTime(10, 30));
        return informes::Preparar(t);
    }
    // The texts of one page's text strokes, in the order they were drawn. Pictures and other
    // stroke kinds are skipped.
    static QStringList TextosPagina(const Documento& d, int p) {
        QStringList l;
        for (const Trazo& t : d.paginas.at(p).trazos)
            if (t.tipo == Trazo::Texto) l << t.texto;
        return l;
    }
    ado::ConnectionPtr cn_;
};

// A4 listing with 10 mm margins, one group on GRUPO, a page header with page number and page
// count, a detail with a running sum, a page footer sum and a report footer with total and count.
// The number patterns use ',' for thousands and '.' for decimals, but print with the Spanish
// marks, so 7260 under "#,##0.00" comes out "7.260,00".
const QByteArray kListado = R"({
  "titulo": "Listado",
  "pagina": { "tamanio": "A4", "margenes": 10 },
  "origen": { "tabla": "MOV", "orden": ["MOV.ID"] },
  "encabezadoPagina": { "alto": 10, "items": [
    { "tipo": "texto", "texto": "Listado {#PAGINA}/{#PAGINAS}", "x": 0, "y": 0, "ancho": 100, "alto": 6 } ] },
  "grupos": [ { "campo": "GRUPO",
    "encabezado": { "alto": 6, "items": [ { "tipo": "texto", "texto": "Grupo {GRUPO}", "x": 0, "y": 0, "ancho": 60, "alto": 6 } ] },
    "pie": { "alto": 6, "items": [
      { "tipo": "suma", "campo": "IMPORTE", "formato": "0", "x": 0, "y": 0, "ancho": 40, "alto": 6 },
      { "tipo": "cuenta", "x": 50, "y": 0, "ancho": 40, "alto": 6 } ] } } ],
  "detalle": { "alto": 6, "items": [
    { "tipo": "campo", "campo": "MOV.TEXTO", "x": 0, "y": 0, "ancho": 60, "alto": 6 },
    { "tipo": "suma", "campo": "IMPORTE", "formato": "#,##0.00", "x": 100, "y": 0, "ancho": 40, "alto": 6 } ] },
  "piePagina": { "alto": 8, "items": [
    { "tipo": "suma", "campo": "IMPORTE", "formato": "pagina 0", "x": 0, "y": 0, "ancho": 60, "alto": 6 } ] },
  "pieInforme": { "alto": 6, "items": [
    { "tipo": "suma", "campo": "IMPORTE", "formato": "total 0", "x": 0, "y": 0, "ancho": 60, "alto": 6 },
    { "tipo": "cuenta", "campo": "TEXTO", "formato": "filas 0", "x": 80, "y": 0, "ancho": 60, "alto": 6 } ] }
})";

// 120 detail rows of 6 mm take 720 mm, and an A4 page leaves 297 - 20 - 10 - 8 = 259 mm between
// header and footer. With the group bands added, that needs at least three pages.
TEST_F(Composicion, PaginasGruposYSumas) {
    Disenio("Listado", kListado);
    informes::Resultado r = Componer("listado");
    const Documento& d = r.documento;
    const int n = int(d.paginas.size());
    ASSERT_GE(n, 3);
    int filasVistas = 0;
    for (int p = 0; p < n; ++p) {
        QStringList t = TextosPagina(d, p);
        // The page header is the first text drawn on each page, and its {#PAGINAS} already holds
        // the final page count.
        EXPECT_EQ(t.first(), QString("Listado %1/%2").arg(p + 1).arg(n));
        // The page footer adds up the rows of its own page.
        long suma = 0;
        // IMPORTE equals ID, so adding up the numbers in a page's "Fila n" texts gives the sum
        // that page's footer should print.
        for (const QString& s : t)
            if (s.startsWith("Fila ")) {
                suma += s.mid(5).toLong();
                ++filasVistas;
            }
        // The "pagina 0" pattern prints the word before the number, so a page whose rows add up to
        // 40 shows "pagina 40".
        EXPECT_TRUE(t.contains(QString("pagina %1").arg(suma))) << p;
        // Nothing is drawn below the bottom margin.
        for (const Trazo& tr : d.paginas[p].trazos) EXPECT_LE(tr.rect.bottom(), 297 - 10 + 0.01);
    }
    // Every row is printed once and none is repeated across a page break.
    EXPECT_EQ(filasVistas, 120);
    // Textos gathers the texts of all pages, in page order.
    QStringList todo = d.Textos();
    // Group sums and counts: A = 1..50, B = 51..90, C = 91..120.
    for (const char* e : {"Grupo A", "Grupo B", "Grupo C", "1275", "2820", "3165", "50", "40", "30", "total 7260",
                          "filas 120", "7.260,00"})
        EXPECT_TRUE(todo.contains(e)) << e;
    // The detail's sum is a running total.
    EXPECT_EQ(todo.at(todo.indexOf("Fila 3") + 1), "6,00");

    // The PDF has the same pages.
    informes::EscribirArchivo(d, Ruta("listado.pdf"), informes::TipoArchivo::Pdf);
    // The PDF writer makes one PDF page for each composed page.
    EXPECT_EQ(ayuda::LeerInfoPdf(Ruta("listado.pdf")).paginas, n);
    // The last page's header, "Listado n/n", survives in the PDF's text.
    EXPECT_TRUE(ayuda::TextoPdf(Ruta("listado.pdf")).contains(QString("Listado %1/%1").arg(n)));
}

// A break is forced after each group's footer. The replace only works while the footer text in
// kListado matches exactly; otherwise the json is left unchanged and the page count expected below
// fails.
TEST_F(Composicion, SeleccionYNuevaPaginaTrasCadaGrupo) {
    QByteArray json = kListado;
    json.replace(R"("pie": { "alto": 6,)", R"("pie": { "alto": 6, "nuevaPaginaDespues": true,)");
    Disenio("Listado", json);
    // The selection keeps B rows 51..60 (10 rows) and C rows 116..120 (5 rows), and no A row. The
    // lowercase "mov" in one term is also accepted.
    informes::Resultado r = Componer("Listado", "{MOV.GRUPO} <> 'A' AND ({MOV.ID} <= 60 OR {mov.ID} > 115)");
    EXPECT_EQ(r.filas, 10 + 5);
    // Two groups, each followed by a break, give two pages and no empty page after the last break.
    ASSERT_EQ(r.documento.paginas.size(), 2u);
    EXPECT_TRUE(TextosPagina(r.documento, 0).contains("Grupo B"));
    EXPECT_TRUE(TextosPagina(r.documento, 1).contains("Grupo C"));
    // No page of its own for the report footer after the last group's break.
    EXPECT_TRUE(TextosPagina(r.documento, 1).contains("total 1145"));
    // The {TABLE.FIELD} terms reach the SQL as TABLE.[FIELD], and the table name is written in
    // upper case even when the selection used lower case.
    EXPECT_TRUE(r.consulta.contains("WHERE MOV.[GRUPO] <> 'A' AND (MOV.[ID] <= 60 OR MOV.[ID] > 115)"));
}

// When no row matches, the page bands and the report footer still print once: the sum is 0 and the
// page count is 1.
TEST_F(Composicion, SinFilasSaleElFormularioVacio) {
    Disenio("Listado", kListado);
    informes::Resultado r = Componer("Listado", "{MOV.ID} = -1");
    EXPECT_EQ(r.filas, 0);
    ASSERT_EQ(r.documento.paginas.size(), 1u);
    EXPECT_TRUE(r.documento.Textos().contains("total 0"));
    EXPECT_TRUE(r.documento.Textos().contains("Listado 1/1"));
}

// A page size given as "80mm" makes a roll: a page 80 mm wide whose height follows its content.
// Each detail row is 8 mm tall (two 4 mm items). The TEXTO item grows within its 20 mm width, and
// the amount is placed 4 mm below it.
const QByteArray kRollo = R"({
  "pagina": { "tamanio": "80mm" },
  "origen": { "tabla": "MOV", "orden": ["MOV.ID"] },
  "formulas": { "TITULO": "sin titulo" },
  "encabezadoInforme": { "alto": 5, "items": [ { "tipo": "formula", "formula": "titulo", "x": 0, "y": 0, "ancho": 74, "alto": 5 } ] },
  "detalle": { "alto": 5, "items": [
    { "tipo": "campo", "campo": "TEXTO", "x": 0, "y": 0, "ancho": 20, "alto": 4, "crecer": true },
    { "tipo": "campo", "campo": "IMPORTE", "formato": "0.00", "x": 0, "y": 4, "ancho": 74, "alto": 4, "alinear": "derecha" } ] },
  "piePagina": { "alto": 5, "items": [ { "tipo": "texto", "texto": "fin {#PAGINA}/{#PAGINAS}", "x": 0, "y": 0, "ancho": 74, "alto": 5 } ] }
})";

// Rolls of 3 and 30 rows both stay on a single page, and only their height differs.
TEST_F(Composicion, UnRolloEsUnaPaginaTanAltaComoSuContenido) {
    Disenio("Rollo", kRollo);
    // The override doubles the apostrophe as SQL does. The layout item names the formula "titulo"
    // while the layout defines "TITULO", so formula names are matched regardless of letter case.
    informes::Resultado pocas = Componer("Rollo", "{MOV.ID} <= 3", {"TITULO = 'Ticket de D'Angelo'"});
    informes::Resultado muchas = Componer("Rollo", "{MOV.ID} <= 30");
    for (const auto* r : {&pocas, &muchas}) {
        ASSERT_EQ(r->documento.paginas.size(), 1u);
        EXPECT_DOUBLE_EQ(r->documento.ancho, 80);
    }
    // The 27 extra rows take at least 8 mm each, which is over 200 mm, so the gap is well above
    // 100 mm.
    EXPECT_GT(muchas.documento.alto, pocas.documento.alto + 100);
    EXPECT_EQ(pocas.documento.Textos().first(), "Ticket de D'Angelo");
    EXPECT_EQ(muchas.documento.Textos().first(), "sin titulo");
    EXPECT_EQ(pocas.documento.Textos().last(), "fin 1/1");
    informes::EscribirArchivo(pocas.documento, Ruta("rollo.pdf"), informes::TipoArchivo::Pdf);
    ayuda::InfoPdf info = ayuda::LeerInfoPdf(Ruta("rollo.pdf"));
    // pdfinfo gives points; multiplying by 25.4 / 72 turns them into millimetres. The 0.3 mm
    // tolerance allows for rounding.
    EXPECT_NEAR(info.paginaMm.width(), 80, 0.3);
    EXPECT_NEAR(info.paginaMm.height(), pocas.documento.alto, 0.3);
}

// The 600 extra rows, all in group D with amount 1, go in inside one transaction.
TEST_F(Composicion, UnRolloMuyLargoSigueEnOtraPagina) {
    cn_->Execute("BEGIN TRANSACTION");
    for (int i = 121; i <= 720; ++i)
        cn_->Execute(QString("INSERT INTO MOV (ID, GRUPO, IMPORTE, TEXTO) VALUES (%1, 'D', 1, 'Fila %1')").arg(i));
    cn_->Execute("COMMIT TRANSACTION");
    Disenio("Rollo", kRollo);
    Documento d = Componer("Rollo").documento;  // 720 rows of 8 mm: more than 5 m
    // A roll page is capped near 5000 mm (checked just below), so 5760 mm of rows continue on a
    // second, shorter roll page.
    ASSERT_EQ(d.paginas.size(), 2u);
    // The first page is filled to within 100 mm of the cap before the break.
    EXPECT_LE(d.AltoPagina(0), 5000);
    EXPECT_GT(d.AltoPagina(0), 4900);
    EXPECT_LT(d.AltoPagina(1), d.AltoPagina(0));
    EXPECT_EQ(d.Textos().filter(QRegularExpression("^Fila ")).size(), 720);
    // The page footer prints on both pages, and {#PAGINAS} counts the roll's two pages.
    EXPECT_EQ(d.Textos().last(), "fin 2/2");
    informes::EscribirArchivo(d, Ruta("largo.pdf"), informes::TipoArchivo::Pdf);
    QProcess p;
    // LeerInfoPdf reads only the first "Page size". Asking pdfinfo for pages 1 to 2 prints a size
    // line for each page, and the pages here differ in height.
    p.start("pdfinfo", {"-f", "1", "-l", "2", Ruta("largo.pdf")});
    p.waitForFinished();
    const QString info = QString::fromUtf8(p.readAllStandardOutput());
    // pdfinfo pads the page number, so the pattern allows any run of blanks between "Page" and
    // "2".
    auto m = QRegularExpression(R"(Page\s+2 size:\s+([\d.]+) x ([\d.]+) pts)").match(info);
    ASSERT_TRUE(m.hasMatch()) << info.toStdString();
    EXPECT_NEAR(m.captured(1).toDouble() * 25.4 / 72, 80, 0.3);
    EXPECT_NEAR(m.captured(2).toDouble() * 25.4 / 72, d.AltoPagina(1), 0.3);
}

// The long text of row 2 grows its 20 mm-wide box, and both that row's amount and the next row
// shift down by the extra height.
TEST_F(Composicion, UnTextoQueCreceEmpujaLoDeAbajo) {
    cn_->Execute("UPDATE MOV SET TEXTO = 'Una descripción bastante larga que no entra en veinte milímetros de ancho' WHERE ID = 2");
    Disenio("Rollo", kRollo);
    Documento d = Componer("Rollo", "{MOV.ID} <= 3").documento;
    const auto& t = d.paginas[0].trazos;
    // Returns the rectangle of the first stroke with exactly this text, or an empty rectangle if
    // there is none, so a missing text makes the checks below compare zeros.
    auto Rect = [&](const QString& texto) {
        for (const Trazo& x : t)
            if (x.texto == texto) return x.rect;
        return QRectF();
    };
    QRectF largo = Rect("Una descripción bastante larga que no entra en veinte milímetros de ancho");
    // kRollo formats IMPORTE as "0.00", so row 2's amount prints as "2,00".
    QRectF suImporte = Rect("2,00");
    QRectF corto = Rect("Fila 1"), importeCorto = Rect("1,00");
    EXPECT_GT(largo.height(), 8);                                  // several lines
    EXPECT_NEAR(suImporte.top() - largo.top(), largo.height(), 0.01);  // right below the text
    EXPECT_NEAR(importeCorto.top() - corto.top(), 4, 0.01);       // the plain row keeps its place
    EXPECT_NEAR(Rect("Fila 3").top() - suImporte.bottom(), 0, 0.01);  // the next row follows
}

// A 40 x 20 red PNG is stored in row 1's FOTO. Row 2 keeps FOTO NULL and must draw no picture.
TEST_F(Composicion, ImagenesDeUnCampoBinario) {
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    // The picture goes in through a recordset, as the print tables are filled.
    auto rs = std::make_shared<ado::Recordset>();
    // A keyset recordset with optimistic locking, so that SetValue followed by Update writes the
    // bytes back to the table.
    rs->Open("SELECT ID, FOTO FROM MOV WHERE ID = 1", cn_, ado::adOpenKeyset, ado::adLockOptimistic);
    rs->Fields("FOTO").SetValue(png);
    rs->Update();
    rs->Close();
    Disenio("Fotos", R"({ "origen": { "tabla": "MOV", "orden": ["ID"] },
      "detalle": { "alto": 12, "items": [ { "tipo": "imagen", "campo": "FOTO", "x": 0, "y": 0, "ancho": 30, "alto": 10 },
                                           { "tipo": "campo", "campo": "ID", "x": 40, "y": 0, "ancho": 10, "alto": 5 } ] } })");
    Documento d = Componer("Fotos", "{MOV.ID} <= 2").documento;
    int imagenes = 0;
    for (const Trazo& t : d.paginas[0].trazos)
        if (t.tipo == Trazo::Imagen) {
            ++imagenes;
            // The stroke keeps the picture's own pixels and size, 40 x 20, while the 30 x 10 mm
            // box decides only where it is drawn.
            EXPECT_EQ(t.imagen.size(), QSize(40, 20));
            EXPECT_EQ(QColor(t.imagen.pixel(5, 5)), QColor(Qt::red));
        }
    EXPECT_EQ(imagenes, 1);  // the row without a picture draws none
    informes::EscribirArchivo(d, Ruta("fotos.pdf"), informes::TipoArchivo::Pdf);
    QProcess p;
    p.start("pdfimages", {"-list", Ruta("fotos.pdf")});
    p.waitForFinished();
    // "pdfimages -list" prints one line per embedded image, so counting " image " counts the
    // images in the PDF.
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).count(" image "), 1);
    // Our document file keeps the picture.
    Documento leido = informes::LeerDocumento(informes::GuardarDocumento(d));
    int enLeido = 0;
    // The boolean adds 1 for each 40 x 20 picture found.
    for (const Trazo& t : leido.paginas[0].trazos) enLeido += t.tipo == Trazo::Imagen && t.imagen.size() == QSize(40, 20);
    EXPECT_EQ(enLeido, 1);
}

// ITEMS gives row 1 two items in group A, and row 3 one item in A and one in Z. Both links must
// hold: MOV_ID = ID and ITEMS.GRUPO = GRUPO. Row 3 is in group A, so "tres-z" is left out. Row 2
// has no items, so the sub-report prints nothing for it, not even its "items 0" footer.
TEST_F(Composicion, SubinformesVinculadosALaFila) {
    cn_->Execute("CREATE TABLE ITEMS (MOV_ID int, GRUPO varchar(5), ITEM varchar(20))");
    cn_->Execute("INSERT INTO ITEMS VALUES (1, 'A', 'uno-a'), (1, 'A', 'uno-b'), (3, 'A', 'tres-a'), (3, 'Z', 'tres-z')");
    Disenio("Items", R"({ "origen": { "tabla": "ITEMS", "orden": ["ITEM"] },
      "detalle": { "alto": 5, "items": [ { "tipo": "texto", "texto": "item {ITEM}", "x": 0, "y": 0, "ancho": 50, "alto": 5 } ] },
      "pieInforme": { "alto": 5, "items": [ { "tipo": "cuenta", "formato": "items 0", "x": 0, "y": 0, "ancho": 50, "alto": 5 } ] } })");
    Disenio("Cabecera", R"({ "origen": { "tabla": "MOV", "orden": ["ID"] },
      "detalle": { "alto": 5, "items": [ { "tipo": "campo", "campo": "TEXTO", "x": 0, "y": 0, "ancho": 50, "alto": 5 },
        { "tipo": "subinforme", "disenio": "Items", "x": 10, "ancho": 100, "vinculos": { "MOV_ID": "ID", "ITEMS.GRUPO": "GRUPO" } } ] } })");
    Documento d = Componer("Cabecera", "{MOV.ID} <= 3").documento;
    EXPECT_EQ(d.Textos(), QStringList({"Fila 1", "item uno-a", "item uno-b", "items 2", "Fila 2", "Fila 3", "item tres-a",
                                       "items 1"}));
    // Each item line starts at x 20: the 10 mm page margin plus the sub-report's x of 10.
    for (const Trazo& t : d.paginas[0].trazos)
        if (t.texto.startsWith("item")) EXPECT_NEAR(t.rect.left(), 10 + 10, 0.01);  // margin + indent

    // The selection names a table the main layout does not read.
    EXPECT_THROW(Componer("Cabecera", "{ITEMS.ITEM} = 'uno-a'"), plataforma::ErrorVB);
}

// ItemsGrupo joins MOV, so a selection on MOV can also apply to it. Its only link is the group, so
// each main row lists every item of its group.
TEST_F(Composicion, UnSubinformeNombradoTomaTambienLaSeleccion) {
    cn_->Execute("CREATE TABLE ITEMS (MOV_ID int, GRUPO varchar(5), ITEM varchar(20))");
    cn_->Execute("INSERT INTO ITEMS VALUES (1, 'A', 'uno-a'), (1, 'A', 'uno-b'), (3, 'A', 'tres-a')");
    // Items of the row's group, whatever row they belong to.
    Disenio("ItemsGrupo", R"({ "origen": { "tabla": "ITEMS",
        "uniones": [ { "tipo": "INNER", "tabla": "MOV", "en": "MOV.ID = ITEMS.MOV_ID" } ], "orden": ["ITEM"] },
      "detalle": { "alto": 5, "items": [ { "tipo": "texto", "texto": "item {ITEM}", "x": 0, "y": 0, "ancho": 50, "alto": 5 } ] } })");
    Disenio("PorGrupo", R"({ "origen": { "tabla": "MOV", "orden": ["ID"] },
      "detalle": { "alto": 5, "items": [ { "tipo": "campo", "campo": "TEXTO", "x": 0, "y": 0, "ancho": 50, "alto": 5 },
        { "tipo": "subinforme", "disenio": "ItemsGrupo", "x": 10, "ancho": 100, "vinculos": { "ITEMS.GRUPO": "GRUPO" } } ] } })");
    const QString seleccion = "{MOV.ID} <= 2";
    // Here the selection filters only the main layout. Rows 1 and 2 are both in group A, so each
    // one lists all three A items, sorted by ITEM.
    EXPECT_EQ(Componer("PorGrupo", seleccion).documento.Textos(),
              QStringList({"Fila 1", "item tres-a", "item uno-a", "item uno-b", "Fila 2", "item tres-a", "item uno-a",
                           "item uno-b"}));
    // Naming the sub-report in subinformesConSeleccion (in any letter case) applies {MOV.ID} <= 2
    // to its MOV join as well. That drops "tres-a", which belongs to MOV row 3.
    EXPECT_EQ(Componer("PorGrupo", seleccion, {}, {"itemsgrupo"}).documento.Textos(),
              QStringList({"Fila 1", "item uno-a", "item uno-b", "Fila 2", "item uno-a", "item uno-b"}));
}

TEST_F(Composicion, BandasYElementosCondicionales) {
    // Row kinds printed differently, as the print tables' rows are: one detail band per
    // kind, an item shown by a formula, an empty field leaving its item out.
    cn_->Execute("UPDATE MOV SET TEXTO = NULL WHERE ID = 2");
    // Each detail band prints only for rows matching its "si", and a row that matches none prints
    // nothing. Row 3 matches both the A band and the ID = 3 band, and both print in layout order.
    // "igual": "a" matches group "A", so the comparison ignores letter case.
    Disenio("Tipos", R"({ "origen": { "tabla": "MOV", "orden": ["ID"] },
      "formulas": { "MOSTRAR": "no" },
      "detalle": [
        { "alto": 5, "si": { "campo": "GRUPO", "igual": "a" }, "items": [
          { "tipo": "texto", "texto": "A:{ID}", "x": 0, "y": 0, "ancho": 20, "alto": 5 },
          { "tipo": "campo", "campo": "TEXTO", "si": { "campo": "TEXTO", "vacio": false }, "x": 20, "y": 0, "ancho": 30, "alto": 5 } ] },
        { "alto": 8, "si": { "campo": "GRUPO", "en": ["B", "C"] }, "items": [
          { "tipo": "texto", "texto": "BC:{ID}", "x": 0, "y": 0, "ancho": 20, "alto": 5 },
          { "tipo": "texto", "texto": "extra", "si": { "formula": "mostrar", "igual": "SI" }, "x": 20, "y": 0, "ancho": 20, "alto": 5 } ] },
        { "alto": 3, "si": { "campo": "ID", "igual": 3 }, "items": [
          { "tipo": "texto", "texto": "tres", "x": 0, "y": 0, "ancho": 20, "alto": 3 } ] } ] })");
    Documento d = Componer("Tipos", "{MOV.ID} <= 3 OR {MOV.ID} = 60").documento;
    // Row 2's TEXTO is NULL, so its field item is left out while the rest of its band still prints
    // "A:2".
    EXPECT_EQ(d.Textos(), QStringList({"A:1", "Fila 1", "A:2", "A:3", "Fila 3", "tres", "BC:60"}));
    const auto& t = d.paginas[0].trazos;
    // The last two strokes are "tres" and "BC:60", so the gap between their tops is the height of
    // the "tres" band.
    EXPECT_NEAR(t.back().rect.top() - t[t.size() - 2].rect.top(), 3, 0.01);  // "tres" band is 3 mm tall
    // The formula default "no" hides "extra". The override 'si' shows it against "SI", so formula
    // values are also compared without regard to letter case.
    Documento d2 = Componer("Tipos", "{MOV.ID} = 60", {"MOSTRAR = 'si'"}).documento;
    EXPECT_EQ(d2.Textos(), QStringList({"BC:60", "extra"}));
}

// A word longer than its column wraps inside the word, whole, and the band grows; a
// text with words keeps breaking between them; line breaks of the text start lines.
TEST_F(Composicion, UnaPalabraMasLargaQueLaColumnaSeParteEntera) {
    // The alphabet repeated 7 times is 182 letters; cutting it to 180 leaves a single word with no
    // blank to break at.
    const QString palabra = QString("ABCDEFGHIJKLMNOPQRSTUVWXYZ").repeated(7).left(180);
    cn_->Execute("UPDATE MOV SET TEXTO = '" + palabra + "' WHERE ID = 1");
    cn_->Execute("UPDATE MOV SET TEXTO = 'uno dos tres cuatro cinco seis siete ocho nueve diez' WHERE ID = 2");
    // SQLite's || and char() build a value holding a real CR LF pair.
    cn_->Execute("UPDATE MOV SET TEXTO = 'primera' || char(13) || char(10) || 'segunda' WHERE ID = 3");
    Disenio("Rollo", kRollo);
    Documento d = Componer("Rollo", "{MOV.ID} <= 3").documento;
    auto Alto = [&](const QString& texto) {
        for (const Trazo& x : d.paginas[0].trazos)
            if (x.texto == texto) return x.rect.height();
        return -1.0;
    };
    // 180 capitals in 20 mm at 7.5 points: a dozen lines and more.
    EXPECT_GT(Alto(palabra), 12 * 3.0);
    // Ten words in 20 mm need more than three lines of about 3 mm each.
    EXPECT_GT(Alto("uno dos tres cuatro cinco seis siete ocho nueve diez"), 3 * 3.0);
    EXPECT_GT(Alto("primera\r\nsegunda"), 2 * 3.0);
    informes::EscribirArchivo(d, Ruta("palabra.pdf"), informes::TipoArchivo::Pdf);
    QString texto = ayuda::TextoPdf(Ruta("palabra.pdf"));
    // All whitespace is removed, so text split across lines joins up again. Finding the whole word
    // then shows that wrapping lost no character and added none.
    texto.remove(QRegularExpression("\\s"));
    EXPECT_TRUE(texto.contains(palabra)) << texto.toStdString();
    EXPECT_TRUE(texto.contains("unodostrescuatrocincoseissieteochonuevediez")) << texto.toStdString();
}

// A tab is drawn and measured as blank space, wherever it stands in a value: one blank
// between words (with the blanks beside it), none at either end. A text in a box just
// wide enough for it prints whole (before, a tab's advance to the next stop made it
// wider than its box and cut what followed), a growing text takes the lines of the
// text as drawn, and the HTML export holds that text.
TEST_F(Composicion, UnTabSeDibujaComoUnBlanco) {
    // Each case pairs a value holding tabs with the text expected to be drawn for it.
    const struct {
        const char* valor;
        const char* dibujado;
    } casos[] = {
        {"\tSanta Fe\tTel:\t0341 440-2020\t", "Santa Fe Tel: 0341 440-2020"},  // around and between the values
        {"Bv. Oroño 1450\t(2000) Rosario", "Bv. Oroño 1450 (2000) Rosario"},   // inside a value
        {"\t\t\tRosario - Santa Fe", "Rosario - Santa Fe"},                     // several before it
        {"Tel: \t 0341\t\r\n\t(2000)", "Tel: 0341\r\n(2000)"},                  // blanks beside it, a line break
    };
    // The table is emptied, and each case inserts two rows, its value and then its drawn form,
    // with IDs 1 to 8.
    cn_->Execute("DELETE FROM MOV");
    int id = 0;
    for (const auto& c : casos)  // each value with its tabs, then as it is drawn
        for (const char* t : {c.valor, c.dibujado})
            cn_->Execute(QString("INSERT INTO MOV (ID, GRUPO, TEXTO) VALUES (%1, 'A', '%2')").arg(++id).arg(QString::fromUtf8(t)));
    // Each row is printed twice: in a 70 mm one-line box, and in a 30 mm growing box 6 mm below
    // it.
    Disenio("Tabs", R"({
  "pagina": { "tamanio": "A4", "margenes": 10 },
  "origen": { "tabla": "MOV", "orden": ["MOV.ID"] },
  "detalle": { "alto": 12, "items": [
    { "tipo": "campo", "campo": "TEXTO", "x": 0, "y": 0, "ancho": 70, "alto": 5 },
    { "tipo": "campo", "campo": "TEXTO", "x": 0, "y": 6, "ancho": 30, "alto": 5, "crecer": true } ] }
})");
    Documento d = Componer("Tabs").documento;
    ASSERT_EQ(d.paginas.size(), 1u);
    // Height of the first stroke with this text whose ajustar flag is set, or -1 if there is none.
    auto Alto = [&](const QString& texto) {
        for (const Trazo& t : d.paginas[0].trazos)
            if (t.texto == texto && t.ajustar) return t.rect.height();
        return -1.0;
    };
    informes::EscribirArchivo(d, Ruta("tabs.pdf"), informes::TipoArchivo::Pdf);
    informes::EscribirArchivo(d, Ruta("tabs.html"), informes::TipoArchivo::Html);
    // Blanks in pdftotext's layout output are collapsed, so a phrase matches whatever spacing the
    // columns got.
    const QString pdf = ayuda::Compacto(ayuda::TextoPdf(Ruta("tabs.pdf")));
    QFile html(Ruta("tabs.html"));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const QString paginaHtml = QString::fromUtf8(html.readAll());
    for (const auto& c : casos) {
        const QString valor = QString::fromUtf8(c.valor), dibujado = QString::fromUtf8(c.dibujado);
        SCOPED_TRACE(c.dibujado);
        // TextoDibujado turns the stored value into the text that is drawn.
        EXPECT_EQ(informes::TextoDibujado(valor), dibujado);
        // The one-line box and the growing one, for the value with tabs and as drawn.
        EXPECT_EQ(pdf.count(dibujado.simplified()), 4) << pdf.toStdString();
        EXPECT_GT(Alto(valor), 0);
        // Equal heights show that a value with tabs is measured exactly like its drawn form.
        EXPECT_DOUBLE_EQ(Alto(valor), Alto(dibujado));
        // Two rows per case, each printed in two boxes, give four escaped copies in the HTML.
        EXPECT_EQ(paginaHtml.count(dibujado.toHtmlEscaped()), 4);
    }
    // No ellipsis appears in the PDF, so no box had its text cut short.
    EXPECT_FALSE(pdf.contains(QString::fromUtf8("…"))) << pdf.toStdString();
    EXPECT_FALSE(paginaHtml.contains('\t'));
    // Blanks without a tab are the text's own.
    EXPECT_EQ(informes::TextoDibujado(" a  b "), " a  b ");
}

// Texts around a value printed only with it, the currency symbol of the row before a
// number, and conditions that must all hold.
TEST_F(Composicion, ParentesisCondicionalesMonedaYCondicionesJuntas) {
    // Row 1 gets a symbol and TEXTO '2000'. Row 2 gets a symbol, a NULL text and a negative
    // amount. Row 3 gets no symbol and a text of one blank.
    cn_->Execute("ALTER TABLE MOV ADD SIMBOLO varchar(5)");
    cn_->Execute("UPDATE MOV SET SIMBOLO = 'U$S', TEXTO = '2000' WHERE ID = 1");
    cn_->Execute("UPDATE MOV SET SIMBOLO = '$', TEXTO = NULL, IMPORTE = -10.5 WHERE ID = 2");
    cn_->Execute("UPDATE MOV SET SIMBOLO = NULL, TEXTO = ' ', IMPORTE = 1234.5 WHERE ID = 3");
    // "{? (|TEXTO|)}" prints " (" value ")" only when the value is not empty, and row 3's single
    // blank counts as empty. "@CP" does the same with a formula. "{?x|MAL|}" stays as written in
    // every row. "moneda" puts the row's symbol before the number and the minus sign before both,
    // giving "-$ 10,50". A list in "si" needs every condition to hold.
    Disenio("Cond", R"({ "origen": { "tabla": "MOV", "orden": ["ID"] },
      "formulas": { "CP": "", "VER": "SI" },
      "detalle": { "alto": 5, "items": [
        { "tipo": "texto", "texto": "Rosario{? (|TEXTO|)}", "x": 0, "y": 0, "ancho": 40, "alto": 5 },
        { "tipo": "texto", "texto": "[{?<|@CP|>}]{?x|MAL|}", "x": 40, "y": 0, "ancho": 20, "alto": 5 },
        { "tipo": "campo", "campo": "IMPORTE", "formato": "#,##0.00", "moneda": "SIMBOLO", "x": 60, "y": 0, "ancho": 40, "alto": 5 },
        { "tipo": "texto", "texto": "ambas {ID}", "x": 100, "y": 0, "ancho": 20, "alto": 5,
          "si": [ { "formula": "VER", "igual": "SI" }, { "campo": "SIMBOLO", "vacio": false } ] } ] } })");
    struct Caso {
        QStringList formulas;
        QStringList textos;
    } casos[] = {
        {{}, {"Rosario (2000)", "[]{?x|MAL|}", "U$S 1,00", "ambas 1", "Rosario", "[]{?x|MAL|}", "-$ 10,50", "ambas 2",
              "Rosario", "[]{?x|MAL|}", "1.234,50"}},
        {{"CP = '2000'", "VER = 'no'"},
         {"Rosario (2000)", "[<2000>]{?x|MAL|}", "U$S 1,00", "Rosario", "[<2000>]{?x|MAL|}", "-$ 10,50", "Rosario",
          "[<2000>]{?x|MAL|}", "1.234,50"}},
    };
    // The texts are joined with '|', so a failure shows the whole sequence in one message.
    for (const Caso& c : casos)
        EXPECT_EQ(Componer("Cond", "{MOV.ID} <= 3", c.formulas).documento.Textos().join('|').toStdString(),
                  c.textos.join('|').toStdString());
}

// A layout made from another: its own keys replace the base's, formulas merge by name
// (letter case ignored); a base of a base; a missing base or a chain that comes back.
TEST_F(Composicion, UnDisenioHechoSobreOtro) {
    // Base sets no page, and its document comes out 210 mm wide. Its formulas A and B are printed
    // next to the ID.
    Disenio("Base", R"({ "titulo": "Base", "origen": { "tabla": "MOV", "orden": ["ID"] },
      "formulas": { "A": "a de la base", "B": "b de la base" },
      "detalle": { "alto": 5, "items": [
        { "tipo": "texto", "texto": "{@A} {@B} {ID}", "x": 0, "y": 0, "ancho": 80, "alto": 5 } ] } })");
    // Hijo replaces the title, and its "b" replaces the base's "B", since formula names are merged
    // regardless of letter case.
    Disenio("Hijo", R"({ "base": "Base", "titulo": "Hijo", "formulas": { "b": "b del hijo" } })");
    // Nieto's base "hijo" is found regardless of letter case. Nieto's page and its A apply, while
    // the title and B come through Hijo.
    Disenio("Nieto", R"({ "base": "hijo", "pagina": { "tamanio": "80mm" }, "formulas": { "A": "a del nieto" } })");
    struct Caso {
        const char* disenio;
        const char* titulo;
        const char* texto;
        double ancho;
    } casos[] = {{"Base", "Base", "a de la base b de la base 1", 210},
                 {"Hijo", "Hijo", "a de la base b del hijo 1", 210},
                 {"Nieto", "Hijo", "a del nieto b del hijo 1", 80}};
    for (const Caso& c : casos) {
        Documento d = Componer(c.disenio, "{MOV.ID} = 1").documento;
        EXPECT_EQ(d.titulo.toStdString(), c.titulo);
        EXPECT_EQ(d.Textos().join('|').toStdString(), c.texto);
        EXPECT_EQ(d.ancho, c.ancho);
    }
    // Ciclo1 and Ciclo2 name each other as base, and Huerfano names a base that does not exist.
    // Composing either must throw, with the word "base" in the error's description.
    Disenio("Ciclo1", R"({ "base": "Ciclo2" })");
    Disenio("Ciclo2", R"({ "base": "Ciclo1" })");
    Disenio("Huerfano", R"({ "base": "NoEsta" })");
    for (const char* n : {"Ciclo1", "Huerfano"}) {
        // ADD_FAILURE is reached only if Componer returned instead of throwing.
        try {
            Componer(n);
            ADD_FAILURE() << n;
        } catch (const plataforma::ErrorVB& e) {
            EXPECT_TRUE(e.Description.contains(QStringLiteral("base"))) << e.Description.toStdString();
        }
    }
}

// Each bad json overwrites "Malo" in turn. Composing it must throw ErrDisenioInvalido, and the
// description must hold both the given reason and the layout's name. Page bands of 150 + 150 mm
// exceed the 297 mm of an A4 page, and the sub-report case makes "Malo" include itself.
TEST_F(Composicion, DiseniosRechazados) {
    struct Caso {
        const char* json;
        const char* motivo;
    } casos[] = {
        {"{ no es json", "JSON mal formado"},
        {"{}", "falta el objeto \"origen\""},
        {R"({ "origen": { "tabla": "MOV; DROP TABLE MOV" } })", "debe nombrar una tabla"},
        {R"({ "origen": { "tabla": "MOV" }, "pagina": { "tamanio": "B7" } })", "tamaño de página"},
        {R"({ "origen": { "tabla": "MOV" }, "pagina": { "tamanio": "80mm", "orientacion": "horizontal" } })", "rollo"},
        {R"({ "origen": { "tabla": "MOV" }, "detalle": { "items": [ { "tipo": "grafico" } ] } })", "tipo de elemento"},
        {R"({ "origen": { "tabla": "MOV" }, "detalle": { "items": [ { "tipo": "campo" } ] } })", "necesita \"campo\""},
        {R"({ "origen": { "tabla": "MOV" }, "detalle": { "items": [ { "tipo": "texto", "alinear": "arriba" } ] } })", "alineación"},
        {R"({ "origen": { "tabla": "MOV" }, "detalle": { "alto": "cinco" } })", "debe ser un número"},
        {R"({ "origen": { "tabla": "MOV" }, "encabezadoPagina": { "alto": 150 }, "piePagina": { "alto": 150 } })", "no dejan lugar"},
        {R"({ "origen": { "tabla": "MOV" }, "detalle": { "items": [ { "tipo": "subinforme", "disenio": "Malo" } ] } })", "se incluye a sí mismo"},
        {R"({ "origen": { "tabla": "MOV", "uniones": [ { "tipo": "CROSS", "tabla": "X", "en": "1=1" } ] } })", "unión"},
        {R"({ "origen": { "tabla": "MOV" }, "detalle": { "si": { "igual": "x" } } })", "necesita \"campo\" o \"formula\""},
        {R"({ "origen": { "tabla": "MOV" }, "detalle": { "si": { "campo": "A", "igual": "x", "vacio": true } } })", "una sola"},
        {R"({ "origen": { "tabla": "MOV" }, "detalle": [ 5 ] })", "debe ser un objeto"},
    };
    for (const Caso& c : casos) {
        Disenio("Malo", c.json);
        try {
            Componer("Malo");
            ADD_FAILURE() << "accepted: " << c.json;
        } catch (const plataforma::ErrorVB& e) {
            EXPECT_EQ(e.Number, informes::ErrDisenioInvalido) << c.json;
            EXPECT_TRUE(e.Description.contains(QString::fromUtf8(c.motivo))) << e.Description.toStdString();
            EXPECT_TRUE(e.Description.contains("Malo"));
        }
    }
    // A sub-report naming a layout that is not there raises a different code,
    // ErrDisenioNoEncontrado, and the description names the missing layout.
    Disenio("SinSub", R"({ "origen": { "tabla": "MOV" }, "detalle": { "items": [ { "tipo": "subinforme", "disenio": "NoEsta" } ] } })");
    try {
        Componer("SinSub");
        ADD_FAILURE();
    } catch (const plataforma::ErrorVB& e) {
        EXPECT_EQ(e.Number, informes::ErrDisenioNoEncontrado);
        EXPECT_TRUE(e.Description.contains("NoEsta"));
    }
}

// The name matches regardless of letter case, and ".rpt" is looked up as ".json". A name with its
// own folder, with '/' or '\' separators, takes precedence over the given folder. Names not in the
// folder fall back to built-in resources under ":/reportes/", matched regardless of letter case. A
// name found nowhere, or a blank name, gives an empty string.
TEST_F(Composicion, DondeSeBuscaUnDisenio) {
    Disenio("FC-A", R"({ "origen": { "tabla": "MOV" } })");
    const QString carpeta = Ruta("disenios");
    const QString esperado = QDir(carpeta).filePath("FC-A.json");
    struct Caso {
        QString nombre;
        QString carpeta;
        QString resultado;
    } casos[] = {
        {"FC-A", carpeta, esperado},
        {"fc-a", carpeta, esperado},
        {"FC-A.rpt", carpeta, esperado},
        {"fc-a.RPT", carpeta, esperado},
        {carpeta + "/FC-A.rpt", Ruta("otra"), esperado},
        {carpeta + "/fc-a.json", QString(), esperado},
        {QString(carpeta).replace('/', '\\') + "\\FC-A.RPT", QString(), esperado},
        {"Asientos", carpeta, ":/reportes/Asientos.json"},
        {"ASIENTOS_80MM.rpt", QString(), ":/reportes/Asientos_80mm.json"},
        {"NoExiste", carpeta, ""},
        {"  ", carpeta, ""},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(informes::BuscarDisenio(c.nombre, c.carpeta).toStdString(), c.resultado.toStdString()) << c.nombre.toStdString();
    // The built-in layouts are all readable.
    for (const char* n : {"Asientos", "Asientos_80mm", "AsientoCCosto", "AsientoSueldosCC"}) {
        // Each built-in layout is found with no folder given, and all of them read from
        // MV_ASIENTOS.
        auto d = informes::LeerDisenio(informes::BuscarDisenio(n, QString()));
        EXPECT_EQ(d->origen.tabla, "MV_ASIENTOS") << n;
    }
}

// A layout without separators of its own prints numbers in the program's regional form,
// the print rows' amount texts (written in that form) included; one that fixes them
// keeps them.
TEST_F(Composicion, LosNumerosEnLaFormaDelPrograma) {
    // Two amount texts: row 500 (group Z) is written with a decimal comma, and row 501 (group Y)
    // with a decimal point.
    cn_->Execute("INSERT INTO MOV (ID, GRUPO, IMPORTE, TEXTO) VALUES (500, 'Z', 1234.5, '4500,00')");
    cn_->Execute("INSERT INTO MOV (ID, GRUPO, IMPORTE, TEXTO) VALUES (501, 'Y', 1234.5, '4500.00')");
    // The body lacks its opening brace, so each layout below adds "{ " either on its own or with
    // fixed separators.
    const QByteArray cuerpo = R"("origen": { "tabla": "MOV" },
  "detalle": { "alto": 6, "items": [
    { "tipo": "campo", "campo": "IMPORTE", "formato": "#,##0.00", "x": 0, "y": 0, "ancho": 40, "alto": 6 },
    { "tipo": "campo", "campo": "IMPORTE", "x": 40, "y": 0, "ancho": 40, "alto": 6 },
    { "tipo": "campo", "campo": "TEXTO", "formato": "#,##0.00", "x": 80, "y": 0, "ancho": 40, "alto": 6 } ] } })";
    Disenio("Programa", "{ " + cuerpo);
    Disenio("Fijo", R"({ "numeros": { "decimal": ",", "miles": "." }, )" + cuerpo);
    // setDefault changes the locale for the whole process, so the previous default is kept and
    // restored once the loop ends, and later tests still see it.
    const QLocale anterior;
    struct Caso {
        QLocale locale;
        const char* disenio;
        const char* grupo;  // the row's group
        QStringList textos;
    } casos[] = {
        {QLocale(QLocale::Spanish, QLocale::Argentina), "Programa", "Z", {"1.234,50", "1234,5", "4.500,00"}},
        {QLocale(QLocale::Spanish, QLocale::Argentina), "Programa", "Y", {"1.234,50", "1234,5", "4.500,00"}},
        {QLocale(QLocale::Spanish, QLocale::UnitedStates), "Programa", "Y", {"1,234.50", "1234.5", "4,500.00"}},
        {QLocale(QLocale::Spanish, QLocale::UnitedStates), "Fijo", "Z", {"1.234,50", "1234,5", "4.500,00"}},
    };
    // With the Argentine locale, "#,##0.00" gives "1.234,50", no pattern gives "1234,5", and both
    // "4500,00" and "4500.00" read as 4500. With Spanish for the United States the marks swap.
    // "Fijo" keeps ',' and '.' under any locale.
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.disenio) + " " + c.locale.name().toStdString() + " " + c.grupo);
        QLocale::setDefault(c.locale);
        const informes::Resultado r =
            Componer(QString::fromLatin1(c.disenio), QStringLiteral("{MOV.GRUPO} = '%1'").arg(c.grupo));
        EXPECT_EQ(r.documento.Textos(), c.textos);
    }
    QLocale::setDefault(anterior);
}

// FormatearValor takes the decimal mark and then the thousands mark. The cases cover these rules:
// numbers round half up (0.6 under "0" gives "1"); -0.001 prints without a sign; numeric strings
// are read with either mark; non-numeric strings pass through unchanged; null gives an empty
// string; an empty pattern gives a plain decimal comma with no grouping, or dd/MM/yyyy for dates;
// date strings are formatted as dates.
TEST(FormatosDeValores, NumerosFechasYTextos) {
    struct Caso {
        QVariant valor;
        const char* formato;
        const char* esperado;
    } casos[] = {
        {1234567.891, "#,##0.00", "1.234.567,89"},
        {-1234.5, "#,##0.00", "-1.234,50"},
        {-0.001, "#,##0.00", "0,00"},
        {0.6, "0", "1"},
        {12, "0.000", "12,000"},
        {QString("147680.5"), "#,##0.00", "147.680,50"},
        {QString("4500,5"), "#,##0.00", "4.500,50"},  // a print row's amount
        {1500, "$ #,##0", "$ 1.500"},
        {QString("abc"), "#,##0.00", "abc"},
        {QVariant(), "#,##0.00", ""},
        {1500.25, "", "1500,25"},
        {qlonglong(42), "", "42"},
        {QDateTime(QDate(2024, 3, 5), QTime(0, 0)), "", "05/03/2024"},
        {QDateTime(QDate(2024, 3, 5), QTime(14, 7)), "dd/MM/yyyy HH:mm", "05/03/2024 14:07"},
        {QString("2024-03-05 00:00:00"), "dd/MM/yyyy", "05/03/2024"},
        {QString("2024-03-05"), "dd-MM-yy", "05-03-24"},
        {QString("texto"), "", "texto"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(informes::FormatearValor(c.valor, c.formato, ',', '.').toStdString(), c.esperado)
            << c.valor.toString().toStdString() << " " << c.formato;
    // The same value with the marks swapped.
    EXPECT_EQ(informes::FormatearValor(1234.5, "#,##0.00", '.', ',').toStdString(), "1,234.50");
    // LiteralValor writes SQL literals: strings are quoted with inner quotes doubled, numbers are
    // left bare, and null becomes NULL.
    EXPECT_EQ(informes::LiteralValor(QString("D'Angelo")), "'D''Angelo'");
    EXPECT_EQ(informes::LiteralValor(7), "7");
    EXPECT_EQ(informes::LiteralValor(QVariant()), "NULL");
}

}  // namespace
