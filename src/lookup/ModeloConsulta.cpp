#include "lookup/ModeloConsulta.h"

#include "platform/lib/vb.h"

#include <algorithm>
#include <numeric>

ModeloConsulta::ModeloConsulta(QObject* parent) : ModeloMarcable(parent) {}

int ModeloConsulta::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : Filas();
}

QVariant ModeloConsulta::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Filas()) return {};
    const Fila& f = filas_[static_cast<size_t>(index.row())];
    switch (role) {
        case Qt::DisplayRole:
            return index.column() < f.textos.size() ? f.textos.at(index.column()) : QString();
        case Qt::CheckStateRole:
            if (casillas_ && index.column() == 0) return f.marcada ? Qt::Checked : Qt::Unchecked;
            return {};
        case Qt::ForegroundRole:
            if (f.color) return *f.color;
            return {};
        default:
            return {};
    }
}

void ModeloConsulta::LimpiarColumnas() {
    OlvidarOrden();
    if (encabezados_.isEmpty()) return;
    beginRemoveColumns({}, 0, Columnas() - 1);
    encabezados_.clear();
    endRemoveColumns();
}

void ModeloConsulta::AgregarColumna(const QString& encabezado) {
    beginInsertColumns({}, Columnas(), Columnas());
    encabezados_ << encabezado;
    endInsertColumns();
}

void ModeloConsulta::LimpiarFilas() {
    OlvidarOrden();
    if (filas_.empty()) return;
    beginRemoveRows({}, 0, Filas() - 1);
    filas_.clear();
    filas_.shrink_to_fit();
    endRemoveRows();
}

void ModeloConsulta::AgregarFila(Fila fila) {
    OlvidarOrden();
    beginInsertRows({}, Filas(), Filas());
    filas_.push_back(std::move(fila));
    endInsertRows();
}

void ModeloConsulta::AgregarFilas(std::vector<Fila> filas) {
    if (filas.empty()) return;
    OlvidarOrden();
    beginInsertRows({}, Filas(), Filas() + static_cast<int>(filas.size()) - 1);
    if (filas_.empty()) {
        filas_ = std::move(filas);
    } else {
        filas_.reserve(filas_.size() + filas.size());
        std::move(filas.begin(), filas.end(), std::back_inserter(filas_));
    }
    endInsertRows();
}

QString ModeloConsulta::Texto(int fila, int columna) const {
    const Fila& f = FilaEn(fila);
    return columna >= 0 && columna < f.textos.size() ? f.textos.at(columna) : QString();
}

void ModeloConsulta::FijarTexto(int fila, int columna, const QString& texto) {
    Fila& f = filas_.at(static_cast<size_t>(fila));
    while (f.textos.size() <= columna) f.textos << QString();
    f.textos[columna] = texto;
    if (columna == ordenColumna_) OlvidarOrden();
    const QModelIndex i = index(fila, columna);
    emit dataChanged(i, i, {Qt::DisplayRole});
}

void ModeloConsulta::Marcar(int fila, bool marcada) {
    Fila& f = filas_.at(static_cast<size_t>(fila));
    if (f.marcada == marcada) return;
    f.marcada = marcada;
    const QModelIndex i = index(fila, 0);
    emit dataChanged(i, i, {Qt::CheckStateRole});
}

void ModeloConsulta::InvertirMarcas() {
    if (filas_.empty()) return;
    for (Fila& f : filas_) f.marcada = !f.marcada;
    emit dataChanged(index(0, 0), index(Filas() - 1, 0), {Qt::CheckStateRole});
}

std::vector<int> ModeloConsulta::Ordenar(int columna, Qt::SortOrder orden) {
    std::vector<int> orden_(filas_.size());
    std::iota(orden_.begin(), orden_.end(), 0);
    OlvidarOrden();
    if (filas_.size() < 2) return orden_;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList antes = persistentIndexList();
    auto texto = [&](int i) -> const QString& {
        static const QString vacio;
        const QStringList& t = filas_[static_cast<size_t>(i)].textos;
        return columna < t.size() ? t.at(columna) : vacio;
    };
    // Compared on their case-folded copies: the order of a comparison that ignores case.
    std::vector<QString> claves(filas_.size());
    for (size_t i = 0; i < filas_.size(); ++i) claves[i] = texto(static_cast<int>(i)).toCaseFolded();
    std::stable_sort(orden_.begin(), orden_.end(), [&](int a, int b) {
        const QString& x = claves[static_cast<size_t>(a)];
        const QString& y = claves[static_cast<size_t>(b)];
        return orden == Qt::AscendingOrder ? x < y : y < x;
    });
    std::vector<Fila> nuevas;
    nuevas.reserve(filas_.size());
    for (int i : orden_) nuevas.push_back(std::move(filas_[static_cast<size_t>(i)]));
    filas_ = std::move(nuevas);
    std::vector<int> nuevaPosicion(orden_.size());
    for (size_t p = 0; p < orden_.size(); ++p) nuevaPosicion[static_cast<size_t>(orden_[p])] = static_cast<int>(p);
    QModelIndexList despues;
    despues.reserve(antes.size());
    for (const QModelIndex& i : antes)
        despues << index(nuevaPosicion[static_cast<size_t>(i.row())], i.column());
    changePersistentIndexList(antes, despues);
    if (orden == Qt::AscendingOrder) {
        bool sinBlancos = true;
        for (const Fila& f : filas_)
            if (columna < f.textos.size() && f.textos.at(columna).startsWith(u' ')) {
                sinBlancos = false;
                break;
            }
        if (sinBlancos) ordenColumna_ = columna;
    }
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    return orden_;
}

int ModeloConsulta::Buscar(int columna, const QString& prefijo) const {
    const QString buscado = vb::Trim(prefijo);
    const int n = Filas();
    if (columna < 0) return -1;
    static const QString vacio;
    auto texto = [&](int i) -> const QString& {
        const QStringList& t = filas_[static_cast<size_t>(i)].textos;
        return columna < t.size() ? t.at(columna) : vacio;
    };
    auto empieza = [&](const QString& s) {
        // The text without its surrounding blanks begins with the prefix.
        qsizetype a = 0;
        while (a < s.size() && s.at(a) == u' ') ++a;
        qsizetype b = s.size();
        while (b > a && s.at(b - 1) == u' ') --b;
        if (b - a < buscado.size()) return false;
        return QStringView(s).mid(a, buscado.size()).compare(buscado, Qt::CaseInsensitive) == 0;
    };
    if (columna == ordenColumna_) {
        // Sorted ascending without leading blanks: the rows that begin with the
        // prefix stand together from the first one not below it.
        int lo = 0, hi = n;
        while (lo < hi) {
            const int m = lo + (hi - lo) / 2;
            if (QString::compare(texto(m), buscado, Qt::CaseInsensitive) < 0) lo = m + 1;
            else hi = m;
        }
        return lo < n && empieza(texto(lo)) ? lo : -1;
    }
    const QChar primera = buscado.isEmpty() ? QChar() : buscado.at(0).toCaseFolded();
    for (int i = 0; i < n; ++i) {
        const QString& s = texto(i);
        if (!buscado.isEmpty()) {
            qsizetype a = 0;
            while (a < s.size() && s.at(a) == u' ') ++a;
            if (a >= s.size() || s.at(a).toCaseFolded() != primera) continue;
        }
        if (empieza(s)) return i;
    }
    return -1;
}
