#pragma once
// The rows a layout prints: the statement built from the layout's data source and
// the caller's selection, run on a connection of the data-access layer.
#include "platform/ado/ado.h"
#include "platform/informes/disenio.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <vector>

namespace informes {

struct Tabla {
    QStringList columnas;                     // as the statement returns them
    std::vector<std::vector<QVariant>> filas;
    // Index of a column by name, letter case ignored; "TABLA.CAMPO" also matches
    // CAMPO. -1 when missing.
    int Columna(const QString& nombre) const;
    void Indexar();

private:
    QHash<QString, int> indice_;
};

// The statement that reads a layout's rows: its columns, tables and joins, the
// condition (already safe SQL, may be empty) and its order.
QString ArmarConsulta(const Origen& origen, const QString& condicion);

// Runs a statement and reads all its rows. Throws plataforma::ErrorVB (ErrDatos) with
// the engine's message.
Tabla Consultar(const ado::ConnectionPtr& conexion, const QString& sql);

}  // namespace informes
