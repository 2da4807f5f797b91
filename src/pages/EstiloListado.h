#pragma once
// The look shared by the pending-order list page and the order's detail page: the
// style sheet Style_CtrlDIFF.css that both link beside themselves, and the page head
// each of them starts with.
#include <QString>
#include <QStringList>

namespace paginas {

inline const QString kHojaEstiloListado = QStringLiteral("Style_CtrlDIFF.css");

// The 30 lines of the style sheet, in order.
QStringList LineasEstiloListado();

// Writes the style sheet into the folder (given with or without its final separator),
// Windows-1252 with CR LF line ends, replacing any file of that name. Failures
// (plataforma::ErrorVB) reach the caller.
void EscribirEstiloListado(const QString& carpeta);

// The page head as one line, the title HTML-escaped; ends with "<BODY>" unless
// `conMarcos`. The date in its comment is the workstation's date at the call.
QString CabeceraListado(const QString& titulo, bool conMarcos);

}  // namespace paginas
