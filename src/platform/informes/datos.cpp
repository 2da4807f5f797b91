/*
 * Holds the rows read for a report and finds their columns by name. Consultar runs a query on an
 * open connection and indexes the columns; ArmarConsulta builds the SELECT text from a layout's
 * source.
 */
#include "platform/informes/datos.h"

#include "platform/error.h"

namespace informes {

// Keys are the upper-cased names, and the first of any duplicate names wins. It must run again
// whenever columnas changes.
void Tabla::Indexar() {
    indice_.clear();
    for (int i = 0; i < columnas.size(); ++i) {
        QString n = columnas.at(i).toUpper();
        if (!indice_.contains(n)) indice_.insert(n, i);
    }
}

int Tabla::Columna(const QString& nombre) const {
    QString n = nombre.trimmed().toUpper();
    // One pair of braces is stripped. When the full name is not found, the part after the first
    // dot is tried without brackets: "{Pedidos.[Total]}" falls back to "TOTAL".
    if (n.startsWith('{') && n.endsWith('}')) n = n.mid(1, n.size() - 2).trimmed();
    auto it = indice_.find(n);
    if (it != indice_.end()) return it.value();
    int punto = n.indexOf('.');
    if (punto >= 0) {
        QString campo = n.mid(punto + 1).trimmed();
        if (campo.startsWith('[') && campo.endsWith(']')) campo = campo.mid(1, campo.size() - 2);
        it = indice_.find(campo);
        if (it != indice_.end()) return it.value();
    }
    return -1;
}

QString ArmarConsulta(const Origen& origen, const QString& condicion) {
    QString sql = QStringLiteral("SELECT ");
    sql += origen.columnas.isEmpty() ? QStringLiteral("*") : origen.columnas.join(QStringLiteral(", "));
    sql += QStringLiteral(" FROM ") + origen.tabla;
    for (const Union& u : origen.uniones)
        sql += QStringLiteral(" %1 JOIN %2 ON %3").arg(u.tipo, u.tabla, u.en);
    if (!condicion.trimmed().isEmpty()) sql += QStringLiteral(" WHERE ") + condicion;
    if (!origen.orden.isEmpty()) sql += QStringLiteral(" ORDER BY ") + origen.orden.join(QStringLiteral(", "));
    return sql;
}

Tabla Consultar(const ado::ConnectionPtr& conexion, const QString& sql) {
    if (!conexion || conexion->State() != ado::adStateOpen)
        throw plataforma::ErrorVB(ErrConexion, QStringLiteral("El informe no tiene una conexión abierta"),
                                  QStringLiteral("LibReporte"));
    Tabla t;
    try {
        std::optional<ado::Recordset::Datos> d = conexion->Consultar(sql);
        if (!d)
            throw plataforma::ErrorVB(ErrDatos, QStringLiteral("La consulta del informe no devolvió filas"),
                                      QStringLiteral("LibReporte"));
        for (const ado::Field& f : d->campos) t.columnas << f.Name;
        t.filas = std::move(d->filas);
    } catch (const plataforma::ErrorVB& e) {
        throw plataforma::ErrorVB(ErrDatos, QStringLiteral("No se pudieron leer los datos del informe: %1").arg(e.Description),
                                  QStringLiteral("LibReporte"));
    }
    t.Indexar();
    return t;
}

}  // namespace informes
