#pragma once
// The rows of the list lookup window: a report-style list of texts (the row's own
// text, then its further columns) with an optional check box per row and an
// optional colour per row. Rows are kept in display order: sorting reorders them.
#include "lookup/ModeloMarcable.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class ModeloConsulta : public ModeloMarcable {
    Q_OBJECT
public:
    struct Fila {
        QStringList textos;           // position 0 the row's text, then the further columns
        bool marcada = false;         // checked
        std::optional<QColor> color;  // shown in this colour
    };

    explicit ModeloConsulta(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Columns (headers).
    void LimpiarColumnas();
    void AgregarColumna(const QString& encabezado);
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
    void Marcar(int fila, bool marcada) override;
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

    std::vector<Fila> filas_;
    // The column the rows stand sorted on, ascending, with no text of it beginning
    // with a blank (-1: none); searches on it take the fast path.
    int ordenColumna_ = -1;
};
