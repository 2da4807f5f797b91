#pragma once
// Lookup by table name: the display, key and third columns of a table settled from
// a fixed rule table of names and name prefixes, then a lookup through the shared
// controller gConsultas that returns the picked key.
#include <QString>
#include <QStringList>

// The columns of a table name. `Tabla` may be rewritten (TA_COMPROBANTES and
// V_TA_Cpte become VT_TA_Cpte). When no rule matches the three columns are left as
// passed. Returns true when a rule matched.
bool ReglaConsultaPorTabla(QString& Tabla, QString& CampoDisplay, QString& CampoDevuelto, QString& CampoExtra);

// Opens the lookup of a table. On return `CampoDevuelto` holds the picked key as
// text ("" when nothing was picked); with `MostrarConsulta` False and no mask file
// it returns right after the rules, holding the key column's name. `Where` is text
// appended after the table name.
void ConsultaPorTabla(QString& Tabla, QString& CampoDisplay, QString& CampoDevuelto, QString& CampoExtra,
                      bool MostrarConsulta, QString& Where);

// The mask route is taken when the mask file is present (in the program folder, or
// the per-user copy the lookups use when the program folder could not hold it) and
// the running program is none of these (names without extension, any case).
bool ConsultaPorTablaUsaMascaras();
QStringList ProgramasSinMascaras();
