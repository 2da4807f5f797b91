#include "lookup/ModeloMarcable.h"

int ModeloMarcable::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Columnas(); }

bool ModeloMarcable::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() >= rowCount()) return false;
    if (role == Qt::CheckStateRole && casillas_ && index.column() == 0) {
        Marcar(index.row(), value.toInt() == Qt::Checked);
        return true;
    }
    return false;
}

Qt::ItemFlags ModeloMarcable::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (casillas_ && index.column() == 0) f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant ModeloMarcable::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < Columnas())
        return encabezados_.at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

QString ModeloMarcable::Encabezado(int columna) const {
    return columna >= 0 && columna < Columnas() ? encabezados_.at(columna) : QString();
}

void ModeloMarcable::FijarCasillas(bool casillas) {
    if (casillas_ == casillas) return;
    // No reset: the views keep their column widths.
    casillas_ = casillas;
    if (rowCount() > 0 && Columnas() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
}
