#pragma once
// The rows of the voucher lookup list, held compactly: the texts of every row's cells
// side by side in large shared blocks (no allocation per row or per cell), with an
// icon position and a check mark per row. A list of a hundred thousand vouchers then
// costs little more memory than its texts, and filling it little more than reading them.
//
// A date or a number may be kept as read and written out only when the cell is shown
// or sorted on: a list of many rows then formats the few rows it shows.
//
// Rows are added while the list fills and reach the views in batches (`Publicar`): a
// view told of every row as it comes lays its rows out again each time. The rows
// themselves stand in blocks of a fixed number of rows: a list that grows never moves
// the rows it holds, and a new fill writes into the blocks of the last one.
#include "lookup/ModeloMarcable.h"

#include <QIcon>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

class ModeloComprobantes : public ModeloMarcable {
    Q_OBJECT
public:
    static constexpr int kMaxColumnas = 6;
    // How a value kept as read becomes its cell's text.
    using Formato = QString (*)(const QVariant& valor);
    // One cell as the list fills: a text, or a value with its way of being written.
    struct Celda {
        Celda() = default;
        Celda(QString t) : texto(std::move(t)) {}
        static Celda Diferida(QVariant v, Formato f) {
            Celda c;
            c.valor = std::move(v);
            c.formato = f;
            return c;
        }
        QString texto;
        QVariant valor;
        Formato formato = nullptr;
    };
    using Celdas = std::array<Celda, kMaxColumnas>;

    explicit ModeloComprobantes(QObject* parent = nullptr);
    ~ModeloComprobantes() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The header row (at most kMaxColumnas texts); the rows keep their cells.
    void FijarEncabezados(const QStringList& encabezados);

    // The images of the icon positions: position 1 is the first image.
    void FijarImagenes(QVector<QIcon> imagenes) { imagenes_ = std::move(imagenes); }

    // Removes every row and gives their memory back, or keeps it for the rows of the
    // next fill (a new search over a list of about the same size).
    void LimpiarFilas(bool conservarMemoria = false);
    // Adds a row with its icon position (0: none) and its cells from the first; it
    // reaches the views at the next Publicar. A value to be written later is kept as
    // read when it holds a date or a number (at most two such cells a row), else it is
    // written now.
    void AgregarFila(int icono, const Celdas& celdas);

    // A row written straight into the list's memory, cell by cell, as AgregarFila adds
    // it: a cell's text is given in pieces (no text of its own is made for it), and a
    // date or a number may be kept as read. The row counts only once it is ended: one
    // begun again, or cut short by the rows being removed, leaves nothing behind.
    void EmpezarFila(int icono);
    // Appends to the current cell's text.
    void Escribir(QStringView texto) {
        if (!escribiendo_ || celda_ >= kMaxColumnas || texto.isEmpty()) return;
        const size_t n = static_cast<size_t>(texto.size());
        std::memcpy(Lugar(n), texto.utf16(), n * sizeof(char16_t));
        largo_ += n;
    }
    // The current cell is the value, kept as read when it holds a date or a number and
    // there is room for it (at most two such cells a row), else written now.
    void Diferir(const QVariant& valor, Formato formato);
    // Ends the current cell; the next piece goes to the next one.
    void CerrarCelda() {
        if (!escribiendo_ || celda_ >= kMaxColumnas) return;
        enCurso_.fin[celda_++] = static_cast<uint32_t>(largo_);
    }
    void TerminarFila();
    // Ends the current cell empty, its text to be given once the row is ended
    // (Completar): a value looked up elsewhere, for rows not yet shown. One such cell
    // a row.
    void DejarCelda() {
        if (!escribiendo_ || celda_ >= kMaxColumnas) return;
        enCurso_.dejada = static_cast<int8_t>(celda_);
        CerrarCelda();
    }
    // The text of a row's cell left to be given (also while another row is written).
    void Completar(int fila, QStringView texto);
    // Removes rows that the views do not know of yet, from `fila` on (`cuantas` of them).
    void QuitarFilas(int fila, int cuantas);
    // Tells the views of the rows added since the last call.
    void Publicar();

    // Rows held, shown to the views or not yet.
    int Filas() const { return static_cast<int>(filas_); }
    QString Texto(int fila, int columna) const;
    int Icono(int fila) const;
    bool Marcada(int fila) const;
    void Marcar(int fila, bool marcada) override;

    // Sorts the rows on the texts of a column as the list's header click does:
    // ordinal comparison of the texts, equal texts keep their order.
    void Ordenar(int columna, Qt::SortOrder orden);

private:
    static constexpr int kMaxDiferidas = 2;
    // A value kept as read, in plain form (so rows copy as plain memory).
    struct Diferida {
        Formato formato = nullptr;
        union {
            double numero;
            qint64 entero;  // a whole number, or a date's day number
        };
        int32_t hora = 0;    // a date and time's milliseconds since midnight
        uint16_t tipo = 0;   // the value's type (QMetaType)
        int8_t columna = -1;  // -1: none
        Diferida() : entero(0) {}
        static bool Guardar(const QVariant& v, Formato f, int columna, Diferida* d);
        QVariant Valor() const;
    };
    struct Fila {
        uint32_t bloque = 0;                  // the block that holds the row's texts
        uint32_t inicio = 0;                  // where its first cell begins there
        std::array<uint32_t, kMaxColumnas> fin{};  // each cell's end, counted from `inicio`
        uint8_t icono = 0;
        bool marcada = false;
        // The cell whose text was given after the row (-1: none), and where that text is.
        int8_t dejada = -1;
        uint32_t dejadaBloque = 0, dejadaInicio = 0, dejadaLargo = 0;
        std::array<Diferida, kMaxDiferidas> diferidas;
    };
    struct Bloque {
        std::unique_ptr<char16_t[]> texto;
        size_t capacidad = 0;
        size_t usado = 0;
    };
    // Rows per block of rows.
    static constexpr size_t kFilasPorBloque = 4096;
    Fila& FilaEn(size_t i) { return bloquesFilas_[i / kFilasPorBloque][i % kFilasPorBloque]; }
    const Fila& FilaEn(size_t i) const { return bloquesFilas_[i / kFilasPorBloque][i % kFilasPorBloque]; }

    QStringView Vista(const Fila& f, int columna) const;
    // The text of a cell, written now when it was kept as read.
    QString TextoDe(const Fila& f, int columna) const;

    // Room for `n` more characters of the row being written, in the last block; the
    // row written so far moves to a new block when it has not.
    char16_t* Lugar(size_t n) {
        if (!bloques_.empty()) {
            Bloque& b = bloques_.back();
            if (b.capacidad - b.usado - largo_ >= n) return b.texto.get() + b.usado + largo_;
        }
        return LugarNuevo(n);
    }
    char16_t* LugarNuevo(size_t n);

    QVector<QIcon> imagenes_;
    // The rows: the first `filas_` of the blocks (the blocks after them wait empty).
    std::vector<std::unique_ptr<Fila[]>> bloquesFilas_;
    size_t filas_ = 0;
    std::vector<Bloque> bloques_;
    std::vector<Bloque> libres_;  // blocks kept empty for the next fill
    int publicadas_ = 0;  // rows the views know of
    // The row being written: its cells' ends so far, the cell written to, the values
    // kept as read, and the characters written (from the last block's used part; none
    // between rows).
    Fila enCurso_;
    bool escribiendo_ = false;
    size_t celda_ = 0;
    size_t diferidas_ = 0;
    size_t largo_ = 0;
};
