#pragma once
// Two small pickers over the list lookup window, without any database statement:
// CheckOpciones lets the operator tick any number of options, MenuOpciones lets
// him pick one. The lookup controller offers both.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// Shows the options with check boxes. Each option's first character gives its
// initial state ("1" ticked, anything else not) and is not shown. `Titulo` is the
// window's caption and the list's one column header. `Valores` receives the texts
// of the options ticked when the operator accepts, in list order (no collection
// after a cancel). `CmpsDevueltos` is not used. Always returns the empty text.
QString CheckOpciones(const QString& Titulo, const QVariant& CmpsDevueltos, const QStringList& Opc,
                      std::optional<QStringList>& Valores);

// Shows the options unchanged; returns the one accepted, "" on cancel.
QString MenuOpciones(const QString& Titulo, const QStringList& Opc);

namespace opciones_consulta {
// Sets up the shared list window as both pickers use it: caption and one column
// `Titulo`, no "Nueva Busqueda", no statement, check boxes or not. Returns the
// width measure (the title's length) the rows then widen.
int PrepararVentana(const QString& Titulo, bool casillas);
// Makes the shared window as wide as 120 twips a character of `medida` (at most
// the screen's width) and shows it modally; the caller then reads its results and
// releases it.
void MostrarVentana(int medida);
}  // namespace opciones_consulta
