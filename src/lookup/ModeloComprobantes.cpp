/*
 * Keeps the voucher list's rows in shared UTF-16 text blocks and fixed blocks of `Fila` records. A
 * row is written in order: EmpezarFila, then per cell Escribir or Diferir followed by CerrarCelda
 * (or DejarCelda), then TerminarFila, which commits its characters and copies `enCurso_` into the
 * next row slot. Views see only the first `publicadas_` rows, which grow at Publicar. Completar
 * and QuitarFilas act only on rows not yet published. Ordenar reorders every row and moves the
 * views' persistent indexes with them.
 */
#include "lookup/ModeloComprobantes.h"

#include "platform/lib/Contenido.h"

#include <QDate>
#include <QDateTime>
#include <algorithm>
#include <cstring>
#include <numeric>

namespace {

// Characters of one block of texts (a row longer than this gets a block of its own).
constexpr size_t kBloque = 128 * 1024;

}  // namespace

ModeloComprobantes::ModeloComprobantes(QObject* parent) : ModeloMarcable(parent) {}

ModeloComprobantes::~ModeloComprobantes() = default;

// Rows written but not yet published stay invisible to views.
int ModeloComprobantes::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : publicadas_; }

// Cell ends are cumulative from `inicio`: with fin = {3, 8, ...}, column 1 is the slice 3..8, five
// characters. A cell given by Completar is read from its own place instead.
QStringView ModeloComprobantes::Vista(const Fila& f, int columna) const {
    if (columna < 0 || columna >= kMaxColumnas) return {};
    if (columna == f.dejada)
        return QStringView(bloques_[f.dejadaBloque].texto.get() + f.dejadaInicio, static_cast<qsizetype>(f.dejadaLargo));
    const uint32_t desde = columna == 0 ? 0 : f.fin[static_cast<size_t>(columna - 1)];
    const uint32_t hasta = f.fin[static_cast<size_t>(columna)];
    const char16_t* base = bloques_[f.bloque].texto.get() + f.inicio;
    return QStringView(base + desde, static_cast<qsizetype>(hasta - desde));
}

// Tries double, int, qlonglong, QDate and QDateTime in that order. On false the caller discards
// `d` and writes the text at once.
bool ModeloComprobantes::Diferida::Guardar(const QVariant& v, Formato f, int columna, Diferida* d) {
    d->formato = f;
    d->columna = static_cast<int8_t>(columna);
    d->tipo = static_cast<uint16_t>(v.typeId());
    if (const double* n = vb::Contenido<double>(v)) {
        d->numero = *n;
        return true;
    }
    if (const int* n = vb::Contenido<int>(v)) {
        d->entero = *n;
        return true;
    }
    if (const qlonglong* n = vb::Contenido<qlonglong>(v)) {
        d->entero = *n;
        return true;
    }
    if (const QDate* fecha = vb::Contenido<QDate>(v)) {
        d->entero = fecha->toJulianDay();
        return true;
    }
    if (const QDateTime* t = vb::Contenido<QDateTime>(v)) {
        // Only a local date and time is rebuilt the same from its date and its time.
        if (!t->isValid() || t->timeSpec() != Qt::LocalTime) return false;
        d->entero = t->date().toJulianDay();
        d->hora = t->time().msecsSinceStartOfDay();
        return true;
    }
    return false;
}

// Only the five kinds accepted by Guardar reach here; the default case rebuilds a date and time
// from its day number and milliseconds.
QVariant ModeloComprobantes::Diferida::Valor() const {
    switch (tipo) {
        case QMetaType::Double:
            return numero;
        case QMetaType::Int:
            return static_cast<int>(entero);
        case QMetaType::LongLong:
            return entero;
        case QMetaType::QDate:
            return QDate::fromJulianDay(entero);
        default:
            return QDateTime(QDate::fromJulianDay(entero), QTime::fromMSecsSinceStartOfDay(hora));
    }
}

// A value kept as read is formatted again on each call; nothing caches the text.
QString ModeloComprobantes::TextoDe(const Fila& f, int columna) const {
    for (const Diferida& d : f.diferidas)
        if (d.columna == columna) return d.formato(d.Valor());
    return Vista(f, columna).toString();
}

// The icon position is 1-based into `imagenes_`. UserRole returns the position even when no image
// exists for it.
QVariant ModeloComprobantes::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= publicadas_ || index.column() >= Columnas()) return {};
    const Fila& f = FilaEn(static_cast<size_t>(index.row()));
    switch (role) {
        case Qt::DisplayRole:
            return TextoDe(f, index.column());
        case Qt::DecorationRole:
            if (index.column() == 0 && f.icono > 0 && f.icono <= imagenes_.size()) return imagenes_[f.icono - 1];
            return {};
        case Qt::UserRole:
            if (index.column() == 0 && f.icono > 0) return static_cast<int>(f.icono);
            return {};
        case Qt::CheckStateRole:
            if (casillas_ && index.column() == 0) return f.marcada ? Qt::Checked : Qt::Unchecked;
            return {};
        default:
            return {};
    }
}

void ModeloComprobantes::sort(int column, Qt::SortOrder order) { Ordenar(column, order); }

// Texts past the sixth are dropped. Column counts are announced before the header texts change.
void ModeloComprobantes::FijarEncabezados(const QStringList& encabezados) {
    const QStringList nuevos = encabezados.mid(0, kMaxColumnas);
    const int antes = Columnas(), despues = static_cast<int>(nuevos.size());
    if (despues < antes) {
        beginRemoveColumns({}, despues, antes - 1);
        encabezados_ = encabezados_.mid(0, despues);
        endRemoveColumns();
    } else if (despues > antes) {
        beginInsertColumns({}, antes, despues - 1);
        encabezados_ = nuevos;
        endInsertColumns();
    }
    encabezados_ = nuevos;
    if (despues > 0) emit headerDataChanged(Qt::Horizontal, 0, despues - 1);
}

// With `conservarMemoria`, `bloquesFilas_` stays allocated, so TerminarFila writes into the same
// row blocks again.
void ModeloComprobantes::LimpiarFilas(bool conservarMemoria) {
    // Rows removed, not a reset: the views keep their column widths.
    if (publicadas_ > 0) beginRemoveRows({}, 0, publicadas_ - 1);
    filas_ = 0;
    if (conservarMemoria) {
        // The blocks of texts wait, emptied, for the next rows.
        for (Bloque& b : bloques_) b.usado = 0;
        libres_ = std::move(bloques_);
        // A moved-from vector is valid but unspecified; clear makes it empty.
        bloques_.clear();
    } else {
        bloquesFilas_.clear();
        bloquesFilas_.shrink_to_fit();
        libres_.clear();
        libres_.shrink_to_fit();
    }
    bloques_.clear();
    if (!conservarMemoria) bloques_.shrink_to_fit();
    escribiendo_ = false;  // a row being written goes with the others
    largo_ = 0;
    // Read before `publicadas_` is reset, so endRemoveRows pairs with the begin above.
    const bool avisar = publicadas_ > 0;
    publicadas_ = 0;
    if (avisar) endRemoveRows();
}

// Every one of the six cells is closed, so empty texts still record their end.
void ModeloComprobantes::AgregarFila(int icono, const Celdas& celdas) {
    EmpezarFila(icono);
    for (const Celda& c : celdas) {
        if (c.formato) Diferir(c.valor, c.formato);
        else Escribir(c.texto);
        CerrarCelda();
    }
    TerminarFila();
}

// Resetting `largo_` drops any unfinished row: its characters past `usado` are overwritten by the
// next ones. Icon 300 is clamped to 255.
void ModeloComprobantes::EmpezarFila(int icono) {
    enCurso_ = Fila{};
    enCurso_.icono = static_cast<uint8_t>(std::clamp(icono, 0, 255));
    escribiendo_ = true;
    celda_ = 0;
    diferidas_ = 0;
    largo_ = 0;
}

// Needs room for the partial row plus `n`. Only the last kept block is tried. Example: largo_ 100,
// n 50 needs 150, so a fresh block gets max(131072, 150) characters. The old block's unused tail
// stays unused.
char16_t* ModeloComprobantes::LugarNuevo(size_t n) {
    // The last block has no room: the row written so far moves to another one.
    const size_t hace = largo_ + n;
    Bloque b;
    if (!libres_.empty() && libres_.back().capacidad >= hace) {
        b = std::move(libres_.back());  // a block kept from the last fill
        libres_.pop_back();
    } else {
        b.capacidad = std::max(kBloque, hace);
        b.texto = std::make_unique_for_overwrite<char16_t[]>(b.capacidad);
    }
    // The partial row starts at the old block's `usado`, since uncommitted characters always
    // follow it.
    if (largo_ > 0) {
        const Bloque& viejo = bloques_.back();
        std::memcpy(b.texto.get(), viejo.texto.get() + viejo.usado, largo_ * sizeof(char16_t));
    }
    bloques_.push_back(std::move(b));
    Bloque& nuevo = bloques_.back();
    return nuevo.texto.get() + nuevo.usado + largo_;
}

// A third value, or one Guardar rejects, becomes text now. The cell is left open for CerrarCelda.
void ModeloComprobantes::Diferir(const QVariant& valor, Formato formato) {
    if (!escribiendo_ || celda_ >= kMaxColumnas) return;
    if (Diferida d; diferidas_ < enCurso_.diferidas.size() && Diferida::Guardar(valor, formato, static_cast<int>(celda_), &d))
        enCurso_.diferidas[diferidas_++] = d;
    else
        Escribir(formato(valor));
}

// Cells never closed get the final length, so they read as empty.
void ModeloComprobantes::TerminarFila() {
    if (!escribiendo_) return;
    escribiendo_ = false;
    for (; celda_ < kMaxColumnas; ++celda_) enCurso_.fin[celda_] = static_cast<uint32_t>(largo_);
    Lugar(0);  // a block to point at, also for a row without text
    Bloque& b = bloques_.back();
    enCurso_.bloque = static_cast<uint32_t>(bloques_.size() - 1);
    enCurso_.inicio = static_cast<uint32_t>(b.usado);
    b.usado += largo_;
    largo_ = 0;
    // A row block is added only when every existing one is full: 4096 rows in one block add a
    // second. Blocks kept by LimpiarFilas are reused first.
    if (filas_ == bloquesFilas_.size() * kFilasPorBloque)
        bloquesFilas_.push_back(std::make_unique_for_overwrite<Fila[]>(kFilasPorBloque));
    FilaEn(filas_++) = enCurso_;
}

// Works only on unpublished rows that have a cell left by DejarCelda.
void ModeloComprobantes::Completar(int fila, QStringView texto) {
    if (fila < publicadas_ || fila >= Filas()) return;
    Fila& f = FilaEn(static_cast<size_t>(fila));
    if (f.dejada < 0) return;
    // The text goes where the next row's would, after the rows written so far; a row
    // in the making moves up after it.
    const size_t n = static_cast<size_t>(texto.size());
    // Lugar may move the partial row to a new block. Afterwards it begins at `b.usado`, so
    // shifting it up by `n` makes room for the text just before it.
    Lugar(n);
    Bloque& b = bloques_.back();
    char16_t* lugar = b.texto.get() + b.usado;
    if (n > 0) {
        std::memmove(lugar + n, lugar, largo_ * sizeof(char16_t));
        std::memcpy(lugar, texto.utf16(), n * sizeof(char16_t));
    }
    // Completing the same row twice leaves the earlier text as dead space in its block.
    f.dejadaBloque = static_cast<uint32_t>(bloques_.size() - 1);
    f.dejadaInicio = static_cast<uint32_t>(b.usado);
    f.dejadaLargo = static_cast<uint32_t>(n);
    b.usado += n;
}

// Shown rows are never touched. The count is clipped to what remains: with 10 rows, fila 7 and
// cuantas 5 remove 3, and nothing moves. Their texts stay in the blocks.
void ModeloComprobantes::QuitarFilas(int fila, int cuantas) {
    if (fila < publicadas_ || cuantas <= 0 || fila >= Filas()) return;
    // The rows after them move up (rows not yet shown: those of the last few lookups).
    const size_t desde = static_cast<size_t>(fila), n = static_cast<size_t>(std::min(cuantas, Filas() - fila));
    for (size_t i = desde; i + n < filas_; ++i) FilaEn(i) = FilaEn(i + n);
    filas_ -= n;
}

// Does nothing when no row was added since the last call, so it is cheap to call often.
void ModeloComprobantes::Publicar() {
    const int n = Filas();
    if (n <= publicadas_) return;
    beginInsertRows({}, publicadas_, n - 1);
    publicadas_ = n;
    endInsertRows();
}

// Unlike data, reaches rows not yet published.
QString ModeloComprobantes::Texto(int fila, int columna) const {
    if (fila < 0 || fila >= Filas()) return QString();
    return TextoDe(FilaEn(static_cast<size_t>(fila)), columna);
}

int ModeloComprobantes::Icono(int fila) const {
    return fila >= 0 && fila < Filas() ? FilaEn(static_cast<size_t>(fila)).icono : 0;
}

bool ModeloComprobantes::Marcada(int fila) const {
    return fila >= 0 && fila < Filas() && FilaEn(static_cast<size_t>(fila)).marcada;
}

// Only published rows are announced; the others are shown with their mark once published.
void ModeloComprobantes::Marcar(int fila, bool marcada) {
    if (fila < 0 || fila >= Filas()) return;
    Fila& f = FilaEn(static_cast<size_t>(fila));
    if (f.marcada == marcada) return;
    f.marcada = marcada;
    if (fila < publicadas_) {
        const QModelIndex i = index(fila, 0);
        emit dataChanged(i, i, {Qt::CheckStateRole});
    }
}

// Publishing first puts every row inside the layout change that follows.
void ModeloComprobantes::Ordenar(int columna, Qt::SortOrder orden) {
    Publicar();
    if (filas_ < 2 || columna < 0 || columna >= kMaxColumnas) return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> orden_(filas_);  // for each new position, the old one
    std::iota(orden_.begin(), orden_.end(), 0);
    // The sort keys: the texts as shown, written once for the cells kept as read.
    std::vector<QString> escritas(filas_);
    std::vector<QStringView> claves(filas_);
    for (size_t i = 0; i < filas_; ++i) {
        const Fila& f = FilaEn(i);
        bool diferida = false;
        for (const Diferida& d : f.diferidas) diferida = diferida || d.columna == columna;
        if (diferida) {
            escritas[i] = TextoDe(f, columna);
            claves[i] = escritas[i];
        } else {
            claves[i] = Vista(f, columna);
        }
    }
    // Sorts row numbers, not rows. The comparison is ordinal on UTF-16, and stability keeps equal
    // keys in their old order.
    std::stable_sort(orden_.begin(), orden_.end(), [&](int a, int b) {
        const QStringView x = claves[static_cast<size_t>(a)];
        const QStringView y = claves[static_cast<size_t>(b)];
        return orden == Qt::AscendingOrder ? x.compare(y) < 0 : y.compare(x) < 0;
    });
    std::vector<Fila> nuevas;
    nuevas.reserve(filas_);
    // Copying out to `nuevas` first avoids overwriting rows that are still to be read.
    for (int i : orden_) nuevas.push_back(FilaEn(static_cast<size_t>(i)));
    for (size_t i = 0; i < filas_; ++i) FilaEn(i) = nuevas[i];
    // The current and selected rows follow their vouchers.
    std::vector<int> nuevaPosicion(orden_.size());
    // Inverts the permutation: orden_ = {2, 0, 1} gives nuevaPosicion = {1, 2, 0}.
    for (size_t p = 0; p < orden_.size(); ++p) nuevaPosicion[static_cast<size_t>(orden_[p])] = static_cast<int>(p);
    const QModelIndexList antes = persistentIndexList();
    QModelIndexList despues;
    despues.reserve(antes.size());
    for (const QModelIndex& i : antes) despues << index(nuevaPosicion[static_cast<size_t>(i.row())], i.column());
    changePersistentIndexList(antes, despues);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
