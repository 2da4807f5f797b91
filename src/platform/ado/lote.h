#pragma once
// The split of a batch into its statements: at ";" and at the line breaks where a
// statement starts, outside literals, [names], comments, parentheses, CASE and BEGIN ... END.
#include "platform/ado/lexico.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace ado::dialecto {

// Splits a batch at ";" and at the line breaks where a new statement starts,
// outside literals, [names], comments and parentheses. Empty pieces are dropped.
QStringList DividirLote(const QString& lote);

namespace interno {
// Whether a word of that code begins a statement (a batch is split before it at a line start).
bool EsPalabraSentencia(Clave c);
// A batch's statements: each one's token range (inclusive) and, when asked for, text.
struct Division {
    QStringList textos;
    std::vector<std::pair<int, int>> rangos;
};
Division Dividir(const TokensLeidos& L, bool conTextos = true);
}  // namespace interno

}  // namespace ado::dialecto
