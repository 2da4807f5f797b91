// The detail pages' style sheet and head, the page-file frame with its error answers,
// and the private work folder.
#include "detail_pages/MarcoDetalle.h"
#include "detail_pages/clsCtrlDiff_HTM.h"

#include "platform/dialogos.h"
#include "platform/entorno.h"
#include "support/soporte.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace detalle;
using plataforma::ErrorVB;

namespace {

// The sheet as the workstation's code page writes it (á = E1, ó = F3).
const QByteArray kHoja =
    "/* Control de Diferencias: style sheet */\r\n"
    "/* Define colores, fuentes y atributos de estilo  */\r\n"
    "/* Background de p\xe1gina */\r\n"
    "body { background-color: #FFFFFF }\r\n"
    "/* Colores de los enlaces */\r\n"
    "A:active { COLOR: red; text-decoration: none}\r\n"
    "A:link { COLOR: black; text-decoration: none }\r\n"
    "A:visited { COLOR: black; text-decoration: none }\r\n"
    "A {COLOR: black; text-decoration: none }\r\n"
    "/* Colores generales */\r\n"
    ".Header { background: #EEEEEE; font-size: 17; FONT-WEIGHT: bolder; color: black;}\r\n"
    ".SubroutineHeader { COLOR: #3333cc; FONT-SIZE: 15; FONT-WEIGHT: bolder; Text-Decoration: Underline;}\r\n"
    "/* Colores de tabla */\r\n"
    ".TableTitulo{ background: #000066; font-size: 11; FONT-FAMILY: Verdana; Text-Decoration: Bold; color: #FFFFFF; }\r\n"
    ".TableCaption { background: #000066; font-size: 10; FONT-FAMILY: Verdana; color: #FFFFFF;}\r\n"
    ".TableSubcaption { background: #EEEEEE; font-size: 12; FONT-WEIGHT: bolder; color: #AA00AA;}\r\n"
    ".TableDetalles{ Border=0 CellPadding=3 CellSpacing=1;}\r\n"
    ".TableRow{ background: #34cccc; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}\r\n"
    ".TableRowAbierto{  font-size: 10; FONT-FAMILY: Verdana; font-color: black;}\r\n"
    ".TableRowColor { background: #FFFFFF; }\r\n"
    ".RowHeader { background: #EEEEFF;}\r\n"
    ".TableCABDetalle{ font-size: 10; FONT-FAMILY: verdana; font-color: black; Text-Decoration: Bold;}\r\n"
    ".TableRowDetalle{ font-size: 10; FONT-FAMILY: verdana; font-color: black; Text-Decoration: Italic;}\r\n"
    ".TableCabeceraCaption{ font-size: 11; FONT-FAMILY: arial; font-color: black; Text-Decoration: Bold;}\r\n"
    ".TableCabeceraValor{ font-size: 10; FONT-FAMILY: arial; font-color: black; Text-Decoration: Bold;}\r\n"
    ".TableCABpIE{ font-size: 10; FONT-FAMILY: verdana; font-color: black; Text-Decoration: Bold;}\r\n"
    "/* Barra de navegaci\xf3n */\r\n"
    ".BotonEnabled {background-color:#EEEEFF; color:#0000FF;}\r\n"
    ".BotonDisabled {background-color:#CCCCFF; color:#000000;}\r\n";

// Builds the expected one-line head for a title. The title goes in as given, with no escaping, and
// the callers append "<BODY>" for the no-frames form. The date inside must equal what the
// environment's clock reports before any FijarReloj call, because CabeceraDePagina compares whole
// strings against this text.
QString Cabeza(const QString& titulo) {
    return QStringLiteral(
               "<HTML><HEAD><META NAME=\"\"; GENERATOR; \"\"; CONTENT = \"\"KALDORINE\"\" > <META "
               "HTTP-EQUIV=\"\"Content-Type\"\"; CONTENT = \"\"; Text / html; Charset = iso - 8859 - 1; \"\" > <!-- "
               "Generado por Control de Diferencias - 15-03-2024--><TITLE> ") +
           titulo +
           QStringLiteral("</TITLE><LINK REL =\"stylesheet\" TYPE=\"text/css\" HREF=\"Style_CtrlDIFF.css\" "
                          "TITLE=\"Style\"></HEAD>");
}

// Dialogs whose message boxes run an action before answering.
class DialogosConAccion : public plataforma::DialogosGuionados {
public:
    // Runs at each message box, and its return value becomes the box's answer. When it is unset,
    // every box answers vbAbort.
    std::function<int()> accion;
    // Records the box in mostrados before running the action, so a test can still count the boxes
    // shown when the action changes the folder under the page.
    int MsgBox(const QString& texto, int estilo, const QString& titulo) override {
        mostrados.push_back({plataforma::DialogoMostrado::Mensaje, titulo, texto, estilo, 0});
        return accion ? accion() : plataforma::vbAbort;
    }
};

// Each test works in its own folder from PruebaConCarpeta. guion queues answers for the message
// boxes, used in the order they were given, and records every box shown, which the tests read
// through mensajes().
class MarcoDetalleTest : public soporte::PruebaConCarpeta {
protected:
    // Every page test writes the same file in the test folder, so a test that loops over cases
    // removes it before the next case.
    QString Pagina() const { return Ruta(QStringLiteral("pagina.htm")); }
    plataforma::GuionDialogos guion;
};

// Wraps one line write as a page step. The writer ends each line with "\r\n", as the byte
// comparisons show.
PasoPagina Linea(const QString& l) {
    return Paso([l](texto1252::Escritor& a) { a.EscribirLinea(l); });
}

// A step that fails the first `veces` runs.
PasoPagina Falla(int veces, const QString& l, int* corridas) {
    // corridas is captured by pointer, so the count lives outside the copied lambda and survives a
    // retry. With veces 1, run 1 sees 0<1, throws error 61 and leaves the count at 1. Run 2 sees
    // 1<1 false and writes the line, so the line appears once.
    return Paso([=](texto1252::Escritor& a) {
        if ((*corridas)++ < veces) throw ErrorVB(61, QStringLiteral("Disco lleno"));
        a.EscribirLinea(l);
    });
}

}  // namespace

// The sheet file is rewritten whole: the three earlier lines and TableRow2 vanish. The result must
// match kHoja byte for byte, in the single-byte code page with CRLF endings.
TEST_F(MarcoDetalleTest, HojaDeEstiloByteAByte) {
    // An earlier sheet (the list page's, with TableRow2) is replaced whole; the folder
    // is given without its final separator.
    texto1252::EscribirArchivo(Ruta("Style_CtrlDIFF.css"), {".TableRow2{ background: #EEEEEE; }", "x", "y"});
    clsCtrlDiff_HTM html;
    // Carpeta() ends in "/" (see CarpetaPredeterminadaPaginas below). chopped(1) drops it, so
    // writeStyleCSS has to add the separator itself.
    html.writeStyleCSS(Carpeta().chopped(1));
    const QByteArray hoja = soporte::LeerArchivo(Ruta("Style_CtrlDIFF.css"));
    EXPECT_EQ(hoja, kHoja);
    // 29 CRLF pairs equal the 29 entries of LineasEstilo. So each line, the last included, ends in
    // CRLF and nothing else is written.
    EXPECT_EQ(hoja.count("\r\n"), 29);
    EXPECT_FALSE(hoja.contains("TableRow2"));
    EXPECT_EQ(clsCtrlDiff_HTM::LineasEstilo().size(), 29);
}

// For a missing folder, writeStyleCSS throws ErrorVB to its caller and creates no file.
TEST_F(MarcoDetalleTest, HojaEnCarpetaInexistenteFallaAlLlamador) {
    clsCtrlDiff_HTM html;
    EXPECT_THROW(html.writeStyleCSS(Ruta("no/existe")), ErrorVB);
    EXPECT_FALSE(QFileInfo::exists(Ruta("no/existe/Style_CtrlDIFF.css")));
}

// marcos true leaves out "<BODY>". The empty title and "<b>&" pass through unchanged, so titles
// are never escaped here.
TEST_F(MarcoDetalleTest, CabeceraDePagina) {
    clsCtrlDiff_HTM html;
    struct Caso {
        QString titulo;
        bool marcos;
        QString esperado;
    };
    const std::vector<Caso> casos = {
        {"BSC001CBTEdetalle", false, Cabeza("BSC001CBTEdetalle") + "<BODY>"},
        {"ControlDiferenciasCBTEctable", false, Cabeza("ControlDiferenciasCBTEctable") + "<BODY>"},
        {"BSC001CBTEdetalle", true, Cabeza("BSC001CBTEdetalle")},
        {"", false, Cabeza("") + "<BODY>"},
        {"<b>&", false, Cabeza("<b>&") + "<BODY>"},
    };
    for (const Caso& k : casos) EXPECT_EQ(html.getCabeceraHTML(k.titulo, k.marcos), k.esperado);
    // The one-argument call is the no-frames form, and the whole head stays on a single line with
    // no newline.
    EXPECT_TRUE(html.getCabeceraHTML("x").endsWith("<BODY>"));
    EXPECT_FALSE(html.getCabeceraHTML("x").contains('\n'));
    // The date is the one at the call.
    plataforma::Entorno::FijarReloj([] { return QDateTime(QDate(2024, 3, 16), QTime(0, 0, 1)); });
    EXPECT_TRUE(html.getCabeceraHTML("x").contains("Diferencias - 16-03-2024-->"));
}

// ñ and € map to single bytes of the code page (F1 and 80). U+4E2D has no byte there, so it
// becomes the decimal reference &#20013;. The head line, then each step, then "</body></html>" are
// written, each with CRLF.
TEST_F(MarcoDetalleTest, PaginaCompletaConCaracteresFueraDelCodigo) {
    EXPECT_TRUE(GenerarPagina(Pagina(), "<HEAD>", {Linea("uno ñ"), Linea("dos €"), Linea("tres \u4e2d")}));
    EXPECT_EQ(soporte::LeerArchivo(Pagina()),
              QByteArray("<HEAD>\r\nuno \xf1\r\ndos \x80\r\ntres &#20013;\r\n</body></html>\r\n"));
    EXPECT_TRUE(guion->mensajes().empty());
    // An existing page is emptied first.
    EXPECT_TRUE(GenerarPagina(Pagina(), "<H>", {}));
    EXPECT_EQ(soporte::LeerArchivo(Pagina()), QByteArray("<H>\r\n</body></html>\r\n"));
}

// A failing step shows one Abort/Retry/Ignore box titled "Aviso al operador - Generar", with the
// error number and text. GenerarPagina returns false only for Abort. On Abort the page stops after
// the last written line and gets no closing line.
TEST_F(MarcoDetalleTest, RespuestasAUnErrorDeEscritura) {
    struct Caso {
        int respuesta;
        bool completa;
        QByteArray contenido;
    };
    const std::vector<Caso> casos = {
        // Abort: the page ends after what was written, closed.
        {plataforma::vbAbort, false, "<H>\r\nuno\r\n"},
        // Retry: the failing step runs again and writes its line once.
        {plataforma::vbRetry, true, "<H>\r\nuno\r\ndos\r\ntres\r\n</body></html>\r\n"},
        // Ignore: the failing step is passed over.
        {plataforma::vbIgnore, true, "<H>\r\nuno\r\ntres\r\n</body></html>\r\n"},
    };
    for (const Caso& k : casos) {
        SCOPED_TRACE(k.respuesta);
        // Each case clears the recorded boxes and queues its single answer, and corridas starts at
        // 0 so Falla fails exactly once.
        guion->Limpiar();
        guion->ResponderMensaje(k.respuesta);
        int corridas = 0;
        // Retry runs "dos" a second time and it succeeds. Ignore moves on to "tres", so "dos" is
        // never written.
        EXPECT_EQ(GenerarPagina(Pagina(), "<H>", {Linea("uno"), Falla(1, "dos", &corridas), Linea("tres")}), k.completa);
        ASSERT_EQ(guion->mensajes().size(), 1u);
        EXPECT_EQ(guion->mensajes()[0].texto, QStringLiteral("Ha ocurrido el Siguiente Error (61) Disco lleno"));
        EXPECT_EQ(guion->mensajes()[0].titulo, QStringLiteral("Aviso al operador - Generar"));
        EXPECT_EQ(guion->mensajes()[0].botones(), plataforma::vbAbortRetryIgnore);
        EXPECT_EQ(soporte::LeerArchivo(Pagina()), k.contenido);
        // Closed: it can be replaced at once.
        EXPECT_TRUE(QFile::remove(Pagina()));
    }
}

// AbandonarPagina is not an error: no box appears, the remaining steps are dropped, the result is
// false, and the page keeps only what was written, without "</body></html>".
TEST_F(MarcoDetalleTest, UnPasoQueAbandonaCierraLaPaginaSinOtroCuadro) {
    EXPECT_FALSE(GenerarPagina(Pagina(), "<H>",
                               {Linea("uno"), Paso([](texto1252::Escritor&) { throw AbandonarPagina{}; }), Linea("dos")}));
    EXPECT_TRUE(guion->mensajes().empty());
    EXPECT_EQ(soporte::LeerArchivo(Pagina()), QByteArray("<H>\r\nuno\r\n"));
    EXPECT_TRUE(QFile::remove(Pagina()));
}

// A row step's escribir returns true while rows remain. On Ignore, saltar moves past the failed
// row. Trace: fila 0 writes "fila 0" and returns true. Fila 1 throws error 13, and Ignore calls
// saltar, which makes fila 2 and returns true. Fila 2 is written, fila becomes 3 and the result is
// false, ending the step.
TEST_F(MarcoDetalleTest, PasoDeFilasQueSaltaUnaFila) {
    // A step that writes one row per run; "continue" on a failed row goes on with the next.
    int fila = 0;
    PasoPagina filas;
    filas.escribir = [&](texto1252::Escritor& a) {
        if (fila == 1) throw ErrorVB(13, QStringLiteral("Type mismatch"));
        a.EscribirLinea(QStringLiteral("fila %1").arg(fila));
        return ++fila < 3;
    };
    filas.saltar = [&] { return ++fila < 3; };
    guion->ResponderMensaje(plataforma::vbIgnore);
    EXPECT_TRUE(GenerarPagina(Pagina(), "<H>", {filas}));
    EXPECT_EQ(soporte::LeerArchivo(Pagina()), QByteArray("<H>\r\nfila 0\r\nfila 2\r\n</body></html>\r\n"));
}

// A directory at the page path makes the open fail. The action removes it and answers Retry, so
// the open is tried again and succeeds after exactly one box.
TEST_F(MarcoDetalleTest, ReintentarLaAperturaReabreYCompleta) {
    // The page path is taken by a folder: opening fails until it is cleared.
    ASSERT_TRUE(QDir().mkpath(Pagina()));
    // Instalar takes a shared pointer. The test keeps its own handle so it can read mostrados
    // after the dialogs are replaced.
    auto dialogos = std::make_shared<DialogosConAccion>();
    dialogos->accion = [this] {
        QDir().rmdir(Pagina());
        return plataforma::vbRetry;
    };
    plataforma::ServicioDialogos::Instalar(dialogos);
    const bool ok = GenerarPagina(Pagina(), "<H>", {Linea("uno")});
    // Puts back plain scripted dialogs, so no later box runs this action, which captures this
    // test.
    plataforma::ServicioDialogos::Instalar(std::make_shared<plataforma::DialogosGuionados>());
    EXPECT_TRUE(ok);
    EXPECT_EQ(dialogos->mostrados.size(), 1u);
    EXPECT_EQ(soporte::LeerArchivo(Pagina()), QByteArray("<H>\r\nuno\r\n</body></html>\r\n"));
}

// A symbolic link at the page path and at the sheet path is replaced by a regular file. Writing
// never goes through the link, so its target keeps "intacto".
TEST_F(MarcoDetalleTest, UnEnlaceEnLugarDeLaPaginaSeReemplaza) {
    const QString otro = Ruta("otro.txt");
    texto1252::EscribirArchivo(otro, {"intacto"});
    ASSERT_TRUE(QFile::link(otro, Pagina()));
    ASSERT_TRUE(QFile::link(otro, Ruta("Style_CtrlDIFF.css")));
    EXPECT_TRUE(GenerarPagina(Pagina(), "<H>", {}));
    clsCtrlDiff_HTM().writeStyleCSS(Carpeta());
    EXPECT_EQ(soporte::LeerArchivo(otro), QByteArray("intacto\r\n"));
    EXPECT_FALSE(QFileInfo(Pagina()).isSymLink());
    EXPECT_EQ(soporte::LeerArchivo(Pagina()), QByteArray("<H>\r\n</body></html>\r\n"));
    EXPECT_EQ(soporte::LeerArchivo(Ruta("Style_CtrlDIFF.css")), kHoja);
}

// CarpetaPrivada returns the folder with "/" appended, a trailing backslash included. Folders with
// mode 0700 or 0755 are used as they are.
TEST_F(MarcoDetalleTest, CarpetaPrivadaDeTrabajo) {
    // A private folder is used as it is.
    const QString privada = Ruta("privada");
    QDir().mkpath(privada);
    ::chmod(QFile::encodeName(privada).constData(), 0700);
    EXPECT_EQ(CarpetaPrivada(privada), privada + "/");
    EXPECT_EQ(CarpetaPrivada(privada + "\\"), privada + "/");
    // So is one that others may read but not write.
    const QString legible = Ruta("legible");
    QDir().mkpath(legible);
    ::chmod(QFile::encodeName(legible).constData(), 0755);
    EXPECT_EQ(CarpetaPrivada(legible), legible + "/");
    // A folder others can write into gets a private folder of this user inside it.
    const QString abierta = Ruta("abierta");
    QDir().mkpath(abierta);
    ::chmod(QFile::encodeName(abierta).constData(), 0777);
    // The subfolder name ends in the effective user id, so each user of a shared folder gets a
    // separate one.
    const QString sub = abierta + "/kaldorine-" + QString::number(::geteuid());
    EXPECT_EQ(CarpetaPrivada(abierta), sub + "/");
    // lstat, unlike stat, reports a link itself rather than its target, so the checks prove a real
    // directory with mode 0700 was made.
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(sub).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(CarpetaPrivada(abierta), sub + "/");  // the second time too
    // A link planted where that folder goes is never followed.
    const QString otra = Ruta("otra");
    QDir().mkpath(otra);
    ::chmod(QFile::encodeName(otra).constData(), 0777);
    QDir().mkpath(Ruta("destino"));
    // The link points to an existing directory, yet CarpetaPrivada throws ErrorVB instead of using
    // it.
    ASSERT_TRUE(QFile::link(Ruta("destino"), otra + "/kaldorine-" + QString::number(::geteuid())));
    EXPECT_THROW(CarpetaPrivada(otra), ErrorVB);
    // The default folder of the workstation is private.
    EXPECT_EQ(CarpetaPredeterminadaPaginas(), Carpeta() + "usuario/");
}
