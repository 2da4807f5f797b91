#pragma once
// Where a composed report goes: a PDF or another file type, a printer, the screen's
// print preview, or a hand-off to whoever sends it by e-mail.
#include "platform/informes/documento.h"

#include <QString>
#include <functional>
#include <optional>

class QPainter;
class QPrinter;

namespace informes {

// Export file types, by the codes the suite's callers use.
enum class TipoArchivo {
    Documento = 7,  // our document file: the composed pages, convertible later
    Rtf = 15,
    Html = 22,
    Xls = 25,       // a spreadsheet (XML spreadsheet that spreadsheet programs open)
    Pdf = 31,
};
// Reads a type from its code ("31") or its name ("PDF", "HTM", "HTML", "RTF", "XLS",
// "RPT" for our document file), letter case ignored.
std::optional<TipoArchivo> TipoDesdeTexto(const QString& codigo);

// Draws one page on a painter whose device has `pxPorMm` device pixels per millimetre.
void DibujarPagina(const Documento& d, int pagina, QPainter& p, double pxPorMm);

// Writes the report to a file of the given type. Throws plataforma::ErrorVB (ErrSalida).
void EscribirArchivo(const Documento& d, const QString& archivo, TipoArchivo tipo);

// Converts our document file (type 7) into another file type: the second step of an
// export made first as a document and turned into, say, a PDF later. Throws ErrSalida
// when `origen` cannot be read or is not a document file.
void ConvertirDocumento(const QString& origen, const QString& destino, TipoArchivo tipo);

// Prints on a printer: the named one, else the workstation's default. Throws ErrDestino
// when there is no such printer.
void ImprimirDocumento(const Documento& d, const QString& impresora);

// Shows the report on screen (the print preview window, modal).
void MostrarDocumento(const Documento& d);

// Replaceable parts of the destinations, for the program's embedding and for tests.
// The screen destination: what shows a report (default: the print preview window).
using Presentador = std::function<void(const Documento&)>;
void FijarPresentador(Presentador p);  // empty: back to the default
// Called with the configured printer and the printer name asked for, right before it
// prints (a test points it at a file).
using PreparadorImpresora = std::function<void(QPrinter&, const QString& impresora)>;
void FijarPreparadorImpresora(PreparadorImpresora p);
// The e-mail destination: receives the report written as PDF and its title. Until the
// messaging module installs one, the destination reports that it cannot send.
using EnvioCorreo = std::function<void(const QString& archivoPdf, const QString& titulo)>;
void FijarEnvioCorreo(EnvioCorreo e);
bool HayEnvioCorreo();
void EntregarACorreo(const QString& archivoPdf, const QString& titulo);

}  // namespace informes
