#pragma once
// The record-selection formula and the formula assignments that callers hand to a
// print, read into safe forms.
//
// Selection: comparisons of a field written {TABLE.FIELD} (the field's name may hold
// blanks or a "-") with a text 'between apostrophes', a number, or another field, with
// the operators = <> != < > <= >=, joined by AND / OR (any letter case), negated by
// NOT, grouped by parentheses. Anything else is refused. The result is a WHERE
// condition whose every value is a literal built here: texts are re-quoted with their
// apostrophes doubled and numbers are re-written from their parsed digits, so no value
// can change the statement's shape.
//
// An apostrophe inside a quoted value (a company called D'Angelo) is taken as part of
// the value when it is doubled, and also when it is not followed by the end of the
// formula, a ")" or an AND / OR: callers put values between apostrophes as they stand.
#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace informes {

struct Condicion {
    QString sql;           // "" when the selection is empty
    QStringList tablas;    // tables named, upper-cased, in order of first use
};

// How deep parentheses and NOT may nest; deeper formulas are refused.
inline constexpr int kNivelMaximoSeleccion = 100;

// Parses `formula`. `tablasPermitidas` are the tables the layout reads (letter case
// ignored); naming another one is refused. Throws plataforma::ErrorVB
// (ErrSeleccionInvalida) with the reason and the position.
Condicion TraducirSeleccion(const QString& formula, const QStringList& tablasPermitidas);

// A sort field "+{TABLE.FIELD}" (ascending) or "-{TABLE.FIELD}" (descending) as an
// ORDER BY item; the table must be one of `tablasPermitidas`. Throws ErrSeleccionInvalida.
QString TraducirOrden(const QString& campo, const QStringList& tablasPermitidas);

// A literal for the layout's own SQL: a text between apostrophes with its apostrophes
// doubled.
QString LiteralTexto(const QString& valor);

// One formula assignment "NAME = 'value'" (or "NAME = value"): the name upper-cased
// and trimmed, the value without its enclosing apostrophes, taken as it stands except
// that a doubled apostrophe inside it reads as one.
struct AsignacionFormula {
    QString nombre;
    QString valor;
};
// Reads one assignment; blank texts give an empty name. Throws ErrFormulaInvalida for
// a text without "=" or without a name.
AsignacionFormula LeerAsignacion(const QString& texto);
// Reads a list into `destino` (later entries replace earlier ones).
void AgregarAsignaciones(const QStringList& textos, QHash<QString, QString>& destino);

}  // namespace informes
