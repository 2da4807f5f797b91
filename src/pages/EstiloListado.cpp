/*
 * Makes the shared look of the list pages: the style sheet's lines, the writing of them as a file
 * in a given folder, and the head each page begins with. The head links the sheet by its bare file
 * name, so a page finds its style only when the sheet was written into the page's own folder by
 * EscribirEstiloListado.
 */
#include "pages/EstiloListado.h"

#include "platform/entorno.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/Texto1252.h"

namespace paginas {

namespace {
// The product name that the page head writes into its generator META tag.
const QString kNombreProducto = QStringLiteral("KALDORINE");
}  // namespace

QStringList LineasEstiloListado() {
    return {
        QStringLiteral("/* Control de Diferencias: style sheet */"),
        QStringLiteral("/* Define colores, fuentes y atributos de estilo  */"),
        QStringLiteral("/* Background de página */"),
        QStringLiteral("body { background-color: #FFFFFF }"),
        QStringLiteral("/* Colores de los enlaces */"),
        QStringLiteral("A:active { COLOR: red; text-decoration: none}"),
        QStringLiteral("A:link { COLOR: black; text-decoration: none }"),
        QStringLiteral("A:visited { COLOR: black; text-decoration: none }"),
        QStringLiteral("A {COLOR: black; text-decoration: none }"),
        QStringLiteral("/* Colores generales */"),
        QStringLiteral(".Header { background: #EEEEEE; font-size: 17; FONT-WEIGHT: bolder; color: black;}"),
        QStringLiteral(".SubroutineHeader { COLOR: #3333cc; FONT-SIZE: 15; FONT-WEIGHT: bolder; Text-Decoration: Underline;}"),
        QStringLiteral("/* Colores de tabla */"),
        QStringLiteral(".TableTitulo{ background: #000066; font-size: 11; FONT-FAMILY: Verdana; Text-Decoration: Bold; color: #FFFFFF; }"),
        QStringLiteral(".TableCaption { background: #000066; font-size: 10; FONT-FAMILY: Verdana; color: #FFFFFF;}"),
        QStringLiteral(".TableSubcaption { background: #EEEEEE; font-size: 12; FONT-WEIGHT: bolder; color: #AA00AA;}"),
        QStringLiteral(".TableDetalles{ Border=0 CellPadding=3 CellSpacing=1;}"),
        QStringLiteral(".TableRow{ background: #34cccc; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}"),
        QStringLiteral(".TableRow2{ background: #EEEEEE; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}"),
        QStringLiteral(".TableRowAbierto{  font-size: 10; FONT-FAMILY: Verdana; font-color: black;}"),
        QStringLiteral(".TableRowColor { background: #FFFFFF; }"),
        QStringLiteral(".RowHeader { background: #EEEEFF;}"),
        QStringLiteral(".TableCABDetalle{ font-size: 10; FONT-FAMILY: verdana; font-color: black; Text-Decoration: Bold;}"),
        QStringLiteral(".TableRowDetalle{ font-size: 10; FONT-FAMILY: verdana; font-color: black; Text-Decoration: Italic;}"),
        QStringLiteral(".TableCabeceraCaption{ font-size: 11; FONT-FAMILY: arial; font-color: black; Text-Decoration: Bold;}"),
        QStringLiteral(".TableCabeceraValor{ font-size: 10; FONT-FAMILY: arial; font-color: black; Text-Decoration: Bold;}"),
        QStringLiteral(".TableCABpIE{ font-size: 10; FONT-FAMILY: verdana; font-color: black; Text-Decoration: Bold;}"),
        QStringLiteral("/* Barra de navegación */"),
        QStringLiteral(".BotonEnabled {background-color:#EEEEFF; color:#0000FF;}"),
        QStringLiteral(".BotonDisabled {background-color:#CCCCFF; color:#000000;}"),
    };
}

void EscribirEstiloListado(const QString& carpeta) {
    // The folder is normalised first so the sheet's name can be appended directly. Any earlier
    // sheet of that name in the folder is replaced.
    texto1252::EscribirArchivo(gLibFunciones().NormalizarCarpeta(carpeta) + kHojaEstiloListado, LineasEstiloListado());
}

QString CabeceraListado(const QString& titulo, bool conMarcos) {
    // The META tags wrap their values in dq, which is two double quotes, while the LINK tag uses
    // q, a single one.
    const QString dq = QStringLiteral("\"\"");
    const QString q = QStringLiteral("\"");
    QString s;
    s += QStringLiteral("<HTML>") + QStringLiteral("<HEAD>");
    s += QStringLiteral("<META NAME=") + dq + QStringLiteral("; GENERATOR; ") + dq + QStringLiteral("; CONTENT = ") + dq;
    s += kNombreProducto;
    s += dq + QStringLiteral(" > ");
    s += QStringLiteral("<META HTTP-EQUIV=") + dq + QStringLiteral("Content-Type") + dq + QStringLiteral("; CONTENT = ") + dq +
         QStringLiteral("; Text / html; Charset = iso - 8859 - 1; ") + dq + QStringLiteral(" > ");
    // The date comes from Entorno::Ahora and is formatted as two-digit day, two-digit month and
    // four-digit year, joined by hyphens. Two heads built on different days therefore differ only
    // in this comment.
    s += QStringLiteral("<!-- Generado por Control de Diferencias - ") +
         plataforma::Entorno::Ahora().date().toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral("-->");
    // The title is escaped so its text cannot close the TITLE element early; "A & B<" becomes "A
    // &amp; B&lt;".
    s += QStringLiteral("<TITLE> ") + titulo.toHtmlEscaped() + QStringLiteral("</TITLE>");
    // The HREF has no folder, so the browser resolves it beside the page.
    s += QStringLiteral("<LINK REL =") + q + QStringLiteral("stylesheet") + q + QStringLiteral(" TYPE=") + q +
         QStringLiteral("text/css") + q + QStringLiteral(" HREF=") + q + kHojaEstiloListado + q + QStringLiteral(" TITLE=") + q +
         QStringLiteral("Style") + q + QStringLiteral(">");
    s += QStringLiteral("</HEAD>");
    // With conMarcos the head stops at "</HEAD>", and the caller writes everything that follows.
    if (!conMarcos) s += QStringLiteral("<BODY>");
    return s;
}

}  // namespace paginas
