/*
 * Helpers for the mailing code: a temporary file path in a per-user folder, the export of a report
 * to a file, the Style_CtrlDIFF.css sheet, plain text wrapped as an HTML page, and a colour number
 * turned into "#RRGGBB". ExportarReporte and ExportarArchivo both go through AvisoFaltante, then
 * Exportar, and differ only in how a failure is handled. GenerarEstiloCtrlDiff writes fixed lines
 * before and after one row class per coloured classification, and gets each colour from ColorHtml.
 * Exportar changes the shared report object's destination and file options for the length of one
 * print and puts them back afterwards.
 */
#include "messaging/eMailAux.h"

#include "core/Archivos.h"
#include "core/Errores.h"
#include "core/Globales.h"
#include "database/DB_Dll.h"
#include "platform/dialogos.h"
#include "platform/entorno.h"
#include "platform/informes/disenio.h"
#include "platform/informes/salida.h"
#include "platform/lib/ArchivosPrivados.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/LibReporte.h"
#include "platform/lib/LibSistema.h"
#include "platform/lib/Texto1252.h"
#include "platform/lib/vb.h"

#include <QFile>
#include <QFileInfo>

using plataforma::ErrorVB;

QString ArchivoTemporal(const QString& Prefijo, QString& Extension) {
    // Extension is a reference, so the leading dot added here also stays in the caller's variable:
    // "pdf" becomes ".pdf" for both.
    if (!Extension.startsWith(QLatin1Char('.'))) Extension.prepend(QLatin1Char('.'));
    // This user's own folder inside the temporary one: the name is predictable, and a
    // shared folder would let another user put a link or a file of his under it.
    QString carpeta;
    try {
        // If the private folder cannot be had, the path falls back to the system's default folder,
        // normalized.
        carpeta = archivos_privados::CarpetaPrivada(CarpetaTemporal());
    } catch (...) {
        carpeta = gLibFunciones().NormalizarCarpeta(gLibSistema().CarpetaPredeterminada());
    }
    QString ruta;
    if (!Prefijo.isEmpty()) {
        ruta = carpeta + Prefijo + Extension;
    } else {
        const QString hora = plataforma::Entorno::Ahora().toString(QStringLiteral("HH:mm:ss"));
        // The time comes out as "HH:mm:ss" and the three two-digit pieces are joined with no
        // separators, so 14:05:09 gives "140509" + Extension. Two calls within the same second get
        // the same name.
        ruta = carpeta + hora.mid(0, 2).trimmed() + hora.mid(3, 2).trimmed() + hora.mid(6, 2).trimmed() + Extension;
    }
    // Whatever is under the name goes (a link itself, never its target).
    const QFileInfo info(ruta);
    // A directory under the name is left alone and the path is still returned. The result of the
    // removal is not checked.
    if ((info.exists() || info.isSymLink()) && !info.isDir()) QFile::remove(ruta);
    return ruta;
}

namespace {

const QString kAvisoOperador = QStringLiteral("Aviso al Operador!!!");

// The layout file behind a report name, or "" when there is none.
QString Disenio(const QString& reporte) {
    try {
        // An ErrorVB from the lookup counts as "no layout" and gives "", so HayReporte treats the
        // report as missing instead of raising.
        return informes::BuscarDisenio(reporte, gReporte().CarpetaReportes);
    } catch (const ErrorVB&) {
        return QString();
    }
}

bool HayReporte(const QString& reporte) {
    // A report exists if its name is an existing file or if a layout can be found for it in the
    // reports folder.
    return ExisteArchivo(reporte) || !Disenio(reporte).isEmpty();
}

// The export itself: a saved report document is converted, a layout is printed to the
// file on the main connection.
void Exportar(const QString& reporte, const QString& destino, int32_t formato) {
    // The numeric format is turned into text and mapped to an output type. An unknown number
    // raises ErrSalida before anything is touched.
    auto tipo = informes::TipoDesdeTexto(QString::number(formato));
    if (!tipo)
        throw ErrorVB(informes::ErrSalida, QStringLiteral("Formato de exportación desconocido: %1").arg(formato),
                      QStringLiteral("ExportarArchivo"));
    // Double quotes are stripped so that a quoted path still matches a file on disk. Only an
    // existing regular file takes the conversion branch.
    const QString archivo = QString(reporte).remove(QLatin1Char('"'));
    if (QFileInfo(archivo).isFile()) {
        informes::ConvertirDocumento(archivo, destino, *tipo);
        return;
    }
    LibReporte& r = gReporte();
    // The report object gets the main database connection only when it has none yet and the
    // database is open. A connection it already has is kept.
    if (!r.Conexion() && gBaseDatos->gOpenFlag) r.setConexion(gBaseDatos->gCnn);
    const int16_t destinoAnterior = r.Destino;
    const QVariant nombreAnterior = r.Opcion(QStringLiteral("PrintFileName"));
    const QVariant tipoAnterior = r.Opcion(QStringLiteral("PrintFileType"));
    r.Destino = r.DestinoArchivo();
    r.Opcion(QStringLiteral("PrintFileName"), destino);
    r.Opcion(QStringLiteral("PrintFileType"), formato);
    // Restores the destination and the two file options saved just above, so later prints by the
    // shared report object are not sent to this file.
    auto restaurar = [&] {
        r.Destino = destinoAnterior;
        r.Opcion(QStringLiteral("PrintFileName"), nombreAnterior);
        r.Opcion(QStringLiteral("PrintFileType"), tipoAnterior);
    };
    try {
        r.Imprimir(archivo, {}, QString(), gCadenaODBC);
    } catch (...) {
        // The settings are restored even when printing raises, and the same exception is then
        // rethrown to the caller.
        restaurar();
        throw;
    }
    restaurar();
}

bool AvisoFaltante(const QString& reporte) {
    // Returns true, after showing the notice, when the report is neither a file nor a layout.
    // Callers then return without exporting.
    if (HayReporte(reporte)) return false;
    plataforma::MsgBox(QStringLiteral("No se encontró el Reporte: ") + QStringLiteral("\r\n") + reporte,
                       plataforma::vbInformation | plataforma::vbOKOnly, kAvisoOperador);
    return true;
}

}  // namespace

void ExportarReporte(const QString& ArchivoReporte, const QString& ArchivoDestino, int32_t Formato) {
    if (AvisoFaltante(ArchivoReporte)) return;
    // Only ErrorVB and std::exception are swallowed here. Any other exception type still reaches
    // the caller.
    try {
        Exportar(ArchivoReporte, ArchivoDestino, Formato);
    } catch (const ErrorVB&) {
    } catch (const std::exception&) {
    }
}

void ExportarArchivo(const QString& ArchivoReporte, const QString& ArchivoDestino, int32_t Formato) {
    if (AvisoFaltante(ArchivoReporte)) return;
    // Loops for as long as the operator answers Retry. Abort and Ignore both just return. Only
    // ErrorVB is caught, so a std::exception leaves the loop and reaches the caller.
    for (;;) {
        try {
            Exportar(ArchivoReporte, ArchivoDestino, Formato);
            return;
        } catch (const ErrorVB& e) {
            const int r = plataforma::MsgBox(
                QStringLiteral("Ha ocurrido el siguiente error al intentar exportar el Archivo ") +
                    QString::number(e.Number) + QStringLiteral(" ") + e.Description,
                plataforma::vbQuestion | plataforma::vbAbortRetryIgnore, QStringLiteral("ExportarArchivo"));
            if (r != plataforma::vbRetry) return;
        }
    }
}

namespace {

// Fixed rules written before the classification rows.
QStringList LineasAntes() {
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
        QStringLiteral(".TableRow{ background: #E6E6E6; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}"),
        QStringLiteral(".TableRow2{ background: #f0dab9; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}"),
        QStringLiteral(".TableRowPar{ background: #E6E6E6; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}"),
        QStringLiteral(".TableRowImpar{ background: white; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}"),
        QStringLiteral(".TableNormal{ background: #E6E6E6; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}"),
    };
}

// Fixed rules written after the classification rows.
QStringList LineasDespues() {
    return {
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

}  // namespace

void GenerarEstiloCtrlDiff(const QString& Carpeta) {
    const QString ruta = gLibFunciones().NormalizarCarpeta(Carpeta) + QStringLiteral("Style_CtrlDIFF.css");
    // A link left under the sheet's name is replaced, never written through.
    if (QFileInfo(ruta).isSymLink()) QFile::remove(ruta);
    // The sheet is written from the start through the code-page writer. The fixed head lines are
    // already in it before the query runs.
    texto1252::Escritor a(ruta);
    for (const QString& l : LineasAntes()) a.EscribirLinea(l);
    ado::RecordsetPtr rs;
    gBaseDatos->AbrirRecordset(QStringLiteral("select * from ta_clasificaciones"), rs, nullptr, ado::adOpenForwardOnly,
                               ado::adLockReadOnly, ado::adCmdUnspecified, true);
    // When the table cannot be opened, the writer is closed, leaving just the head lines in the
    // file, and error 3704 is raised.
    if (!rs || rs->State() != ado::adStateOpen) {
        a.Cerrar();
        throw ErrorVB(3704, QStringLiteral("No se pudieron leer las clasificaciones (ta_clasificaciones)"),
                      QStringLiteral("GenerarEstiloCtrlDiff"));
    }
    const LibFunciones& f = gLibFunciones();
    while (!rs->Eof()) {
        // Rows whose Color is null give no line at all.
        if (!rs->Fields(QStringLiteral("Color")).IsNull()) {
            const QString codigo = f.ValorCampoTexto(rs->Fields(QStringLiteral("Codigo"))).trimmed();
            const QString color = f.ValorCampoTexto(rs->Fields(QStringLiteral("Color"))).trimmed();
            QString html;
            try {
                // A colour that is not a number makes ColorHtml raise. The error is absorbed, html
                // is left empty, and the row is skipped.
                html = ColorHtml(color);
            } catch (const ErrorVB&) {
                html.clear();
            }
            // Code "A1" with colour "255" gives ".TableRowClasificacionA1{ background: #FF0000;
            // ...}". The code is written in as it comes from the table, trimmed.
            if (!html.isEmpty())
                a.EscribirLinea(QStringLiteral(".TableRowClasificacion") + codigo + QStringLiteral("{ background: ") +
                                html + QStringLiteral("; font-size: 10; FONT-FAMILY: Verdana; font-color: black;}"));
        }
        rs->MoveNext();
    }
    gBaseDatos->CierraRecordset(rs);
    for (const QString& l : LineasDespues()) a.EscribirLinea(l);
    a.Cerrar();
}

QString TextoAHtml(QString& Texto) {
    // Only CR is replaced. In "a\r\nb" the LF stays: "a<BR>\nb".
    Texto.replace(QChar(13), QStringLiteral("<BR>"));
    return QStringLiteral("<HTML>") + QStringLiteral("<BODY>") + Texto + QStringLiteral("</BODY>") +
           QStringLiteral("</HTML>");
}

QString ColorHtml(const QString& Color) {
    bool ok = false;
    // Text that does not parse as a number, and blank text, both raise error 13.
    const double n = vb::TextoANumero(Color.trimmed(), &ok);
    if (!ok || Color.trimmed().isEmpty())
        throw ErrorVB(13, QStringLiteral("No coinciden los tipos"), QStringLiteral("ColorHtml"));
    // Pads the hex form to six digits and keeps the last six. 255 gives hex "FF", padded
    // "00000FF", right(6) "0000FF".
    const QString hex = (QStringLiteral("00000") + vb::Hex(vb::CLng(n))).right(6);
    // The byte pairs are swapped so that the lowest byte comes first as red: "0000FF" becomes
    // "#FF0000".
    return QStringLiteral("#") + hex.mid(4, 2) + hex.mid(2, 2) + hex.mid(0, 2);
}
