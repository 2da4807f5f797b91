#pragma once
// The rows of the list lookup window: a report-style list of texts (the row's own
// text, then its further columns) with an optional check box per row and an
// optional colour per row. Rows are kept in display order: sorting reorders them.
#include <QAbstractTableModel>
#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class ModeloConsulta : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Fila {
        QStringList textos;           // position 0 the row's text, then the further columns
        bool marcada = false;         // checked
        std::optional<QColor> color;  // shown in this colour
    };

    explicit ModeloConsulta(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Columns (headers).
    void LimpiarColumnas();
    void AgregarColumna(const QString& encabezado);
    int Columnas() const { return static_cast<int>(encabezados_.size()); }
    QString Encabezado(int columna) const;

    // Check boxes shown on the rows' first column.
    void FijarCasillas(bool casillas);
    bool Casillas() const { return casillas_; }

    // Rows.
    void LimpiarFilas();
    void AgregarFila(Fila fila);
    // Adds the rows at once (one insertion for the views).
    void AgregarFilas(std::vector<Fila> filas);
    int Filas() const { return static_cast<int>(filas_.size()); }
    const Fila& FilaEn(int fila) const { return filas_.at(static_cast<size_t>(fila)); }
    // The text in a column (0 the row's text); "" beyond the row's texts.
    QString Texto(int fila, int columna) const;
    void FijarTexto(int fila, int columna, const QString& texto);
    bool Marcada(int fila) const { return FilaEn(fila).marcada; }
    void Marcar(int fila, bool marcada);
    void InvertirMarcas();

    // Sorts the rows on a column, comparing texts without regard to case (equal
    // texts keep their order). Returns, for every new position, the old one.
    std::vector<int> Ordenar(int columna, Qt::SortOrder orden);

    // The first row (from 0) whose text in `columna`, without its surrounding
    // blanks, begins with `prefijo` (ignoring case); -1 when none does. On the
    // column the rows stand sorted on, ascending, the search halves the list.
    int Buscar(int columna, const QString& prefijo) const;

private:
    void OlvidarOrden() { ordenColumna_ = -1; }

    QStringList encabezados_;
    std::vector<Fila> filas_;
    bool casillas_ = false;
    // The column the rows stand sorted on, ascending, with no text of it beginning
    // with a blank (-1: none); searches on it take the fast path.
    int ordenColumna_ = -1;
};
