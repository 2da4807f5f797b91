#pragma once
// What the lookup lists' models share: the header row, an optional check box on each
// row's first cell, and rows that are selected but never edited in place.
#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

class ModeloMarcable : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    // Checks or unchecks a row's first cell; no cell is edited in place.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    int Columnas() const { return static_cast<int>(encabezados_.size()); }
    QString Encabezado(int columna) const;

    // Check boxes shown on the rows' first cell.
    void FijarCasillas(bool casillas);
    bool Casillas() const { return casillas_; }
    virtual void Marcar(int fila, bool marcada) = 0;

protected:
    QStringList encabezados_;
    bool casillas_ = false;
};
