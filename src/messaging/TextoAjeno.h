#pragma once
// Texts that come from outside the program (a server's answers, notes read back from
// disk, names of files on the server or in a local folder) as a message, a line of the
// batch job's failure text or a question shows them: on one line, with nothing that
// could end it or pass for another entry.
#include <QString>

// `texto` with every character that could break its line as "?": control characters
// (CR, LF and U+0085 among them) and the line and paragraph separators (U+2028, U+2029).
QString TextoAjeno(QString texto);

// A name as an entry of a list shows it: cleaned as TextoAjeno, between double quotes,
// a quote or a backslash inside it preceded by a backslash (so no name ends its quotes
// early and looks like another entry).
QString NombreEntreComillas(const QString& nombre);
