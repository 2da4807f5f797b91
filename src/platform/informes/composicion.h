#pragma once
// Composition: a layout and its rows made into pages (bands, groups, sums, page
// breaks, sub-reports, a roll's single page).
#include "platform/informes/datos.h"
#include "platform/informes/documento.h"

#include <QDateTime>
#include <QHash>
#include <functional>

namespace informes {

// Reads the rows of a sub-report for one row of its parent: the sub-report's layout
// and the condition (safe SQL) that links it to that row.
using ConsultaSubinforme = std::function<Tabla(const Disenio& sub, const QString& condicionVinculo)>;

struct Entrada {
    std::shared_ptr<Disenio> disenio;
    const Tabla* datos = nullptr;
    QHash<QString, QString> formulas;  // assigned values, names upper-cased
    ConsultaSubinforme subinformes;    // needed when the layout has sub-reports
    QDateTime ahora;
};

Documento Componer(const Entrada& entrada);

// A field value as the layout prints it: `formato` for numbers ("#,##0.00", "0.000",
// with a prefix or suffix) and dates ("dd/MM/yyyy"), the layout's separators.
QString FormatearValor(const QVariant& valor, const QString& formato, QChar decimal, QChar miles);

// A literal of the layout's SQL for a value read from a row (links of sub-reports).
QString LiteralValor(const QVariant& valor);

}  // namespace informes
