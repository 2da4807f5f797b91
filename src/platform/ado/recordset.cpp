/*
 * Wraps a database connection in a recordset with two modes. Forward-only read-only opens pull one
 * row at a time from an engine cursor into a single-row buffer. Any other open loads every row at
 * once and can edit it. Each Field keeps a pointer back to its recordset, set by IndexarCampos,
 * and reads its value from the lazy cursor, the edit buffer or the stored row. Field names are
 * found through a case-folded hash table plus an 8-slot cache keyed by the caller's text pointer.
 * Edits go back as INSERT, UPDATE or DELETE text for the single table named in the source
 * statement, written in SQLite or bracket-quoted syntax.
 */
#include "platform/ado/cifras.h"
#include "platform/ado/dialecto.h"
#include "platform/ado/motor.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

namespace ado {
namespace {

// Source name given to every error raised through ErrorRs.
const QString kOrigenRs = QStringLiteral("ADODB.Recordset");

plataforma::ErrorVB ErrorRs(long n, const QString& t) { return plataforma::ErrorVB(n, t, kOrigenRs); }

// Only these column types count as text, so only they get the split date-like literal on SQLite.
bool EsTipoTexto(int tipo) {
    return tipo == adChar || tipo == adWChar || tipo == adVarChar || tipo == adVarWChar || tipo == adLongVarChar ||
           tipo == adLongVarWChar;
}

// `columnaTexto`: the value goes into (or is compared with) a text column. On the
// embedded engine the statement translation reads a literal that looks like a date
// ('05/03/2024') as a date; for a text column the text must stay as it is, so such a
// literal is written as two joined pieces, neither of which looks like a date.
QString Literal(const Variant& v, bool sqlite, bool columnaTexto = false) {
    // A null or invalid value becomes the bare keyword NULL, never a quoted text.
    if (v.isNull() || !v.isValid()) return QStringLiteral("NULL");
    if (sqlite && columnaTexto && v.typeId() == QMetaType::QString) {
        QString t = v.toString();
        // With no quote and 8 to 38 characters, the text is split if FechaIso reads it as a date.
        // For example, '05/03/2024' becomes ('05/0' + '3/2024'). Text with a quote skips this and
        // falls to the escaping default.
        if (!t.contains('\'') && t.size() >= 8 && t.size() <= 38 && !dialecto::FechaIso(t, true).isEmpty())
            return "('" + t.left(4) + "' + '" + t.mid(4) + "')";
    }
    switch (v.typeId()) {
        case QMetaType::Bool: return v.toBool() ? "1" : "0";
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        // Every integer type is printed through toLongLong.
        case QMetaType::Short: return QString::number(v.toLongLong());
        case QMetaType::Double:
        // Shortest text that reads back as the same double, so 0.1 is written as 0.1 and not with
        // 17 digits.
        case QMetaType::Float: return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
        case QMetaType::QDateTime: {
            // (its milliseconds when it has some: the datetime keeps them to its 1/300 s)
            const QDateTime d = v.toDateTime();
            const bool ms = d.time().msec() != 0;
            // For example, SQLite gets '2024-03-05 14:30:00', while the other dialect gets
            // '20240305 14:30:00.123' when milliseconds are present.
            return "'" + d.toString(sqlite ? (ms ? "yyyy-MM-dd HH:mm:ss.zzz" : "yyyy-MM-dd HH:mm:ss") : (ms ? "yyyyMMdd HH:mm:ss.zzz" : "yyyyMMdd HH:mm:ss")) + "'";
        }
        case QMetaType::QDate:
            // On SQLite a date carries a midnight time, so it is written in the same form as a
            // datetime literal.
            return "'" + v.toDate().toString(sqlite ? "yyyy-MM-dd 00:00:00" : "yyyyMMdd") + "'";
        case QMetaType::QByteArray: {
            const QByteArray h = v.toByteArray().toHex();
            // Bytes are written as hex, for example X'0aff' on SQLite and 0x0aff otherwise.
            return sqlite ? "X'" + QString::fromLatin1(h) + "'" : "0x" + QString::fromLatin1(h);
        }
        default: {
            // Single quotes are doubled, so O'Brien is written as 'O''Brien'.
            QString t = v.toString();
            t.replace('\'', QLatin1String("''"));
            return "'" + t + "'";
        }
    }
}

// A value written into a field: a real into a money or a decimal is the decimal it
// stands for at the field's decimals (rounded half away from zero), and the end of the
// type's range when it is that end's real (a field gives 922337203685477.5807 as the
// real nearest to it, which lies beyond it); anything else as Literal writes it.
QString ValorEscrito(const Variant& v, const Field& f, bool sqlite) {
    const bool real = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float;
    // Integers, texts, dates and reals going to other column types take the plain literal path,
    // keeping the text-column flag.
    if (!real || (f.Type != adCurrency && f.Type != adNumeric)) return Literal(v, sqlite, EsTipoTexto(f.Type));
    const bool moneda = f.Type == adCurrency;
    // Money always has 4 decimals; a decimal uses its scale, clamped to 0..38.
    const int escala = moneda ? 4 : std::clamp(f.NumericScale, 0, 38);
    dialecto::EnteroAncho r = 0;
    bool dudoso = false;
    // r is the value scaled by 10^escala, e.g. 12.345 at scale 2 gives 1235. If the conversion
    // fails, the real is written as a plain literal.
    if (!dialecto::RealEnCifras(v.toDouble(), escala, false, &r, &dudoso)) return Literal(v, sqlite);
    // For example, precision 5 gives 99999 scaled units, which is 999.99 at scale 2. A precision
    // of 0 or less means 38 digits.
    const dialecto::EnteroAncho limite = dialecto::PotenciaDiez(f.Precision > 0 ? std::min(f.Precision, 38) : 38) - 1;
    // Money is bounded by the full qint64 range, counted in ten-thousandths.
    if (moneda)
        dialecto::DentroDelRango(&r, escala, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), dudoso);
    else
        dialecto::DentroDelRango(&r, escala, -limite, limite, dudoso);
    char texto[dialecto::kLargoTextoExacto];
    // TextoExacto returns the number of characters it wrote into texto.
    return QString::fromLatin1(texto, dialecto::TextoExacto(r, escala, texto));
}

// Quotes an identifier for the dialect. On SQLite an inner " is doubled; otherwise an inner ] is
// doubled, so a]b becomes [a]]b].
QString Nombre(const QString& n, bool sqlite) {
    QString x = n;
    if (sqlite) return "\"" + x.replace('"', QLatin1String("\"\"")) + "\"";
    return "[" + x.replace(']', QLatin1String("]]")) + "]";
}

}  // namespace

// A field with no recordset returns its own OriginalValue. Otherwise the current row is checked
// first. The lazy cursor is tried before anything else because in that mode filas_[0] is an empty
// vector.
const Variant& Field::ValorLeido() const {
    if (!rs_) return OriginalValue;
    rs_->ExigirFilaActual();
    if (rs_->perezoso_) return rs_->perezoso_->Valor(index_);
    if (rs_->modo_ != adEditNone) return rs_->edicion_[static_cast<size_t>(index_)];
    return rs_->filas_[static_cast<size_t>(rs_->pos_)][static_cast<size_t>(index_)];
}

// On the first change to a row, the stored row is copied into edicion_ and editing starts.
// cambiado_ marks which columns Update will write. In add mode, edicion_ was already prepared by
// AddNew.
void Field::SetValue(const Variant& v) {
    if (!rs_) {
        OriginalValue = v;
        return;
    }
    rs_->ExigirEditable();
    if (rs_->modo_ == adEditNone) {
        rs_->ExigirFilaActual();
        rs_->edicion_ = rs_->filas_[static_cast<size_t>(rs_->pos_)];
        rs_->cambiado_.assign(rs_->campos_.size(), false);
        rs_->modo_ = adEditInProgress;
    }
    rs_->edicion_[static_cast<size_t>(index_)] = v;
    rs_->cambiado_[static_cast<size_t>(index_)] = true;
}

Recordset::Recordset() = default;
Recordset::~Recordset() = default;

namespace {

// Hash of a field name with letter case folded (the same for a name in UTF-16 and in
// Latin-1 text), so a lookup needs no lower-case copy of the caller's text.
// Names that differ only in letter case get the same hash (equal hashes are then
// told apart by MismoNombre); field lists are short, so a plain hash will do.
inline size_t PasoClave(size_t h, char32_t c) {
    // Non-ASCII characters are case folded. ASCII characters are only ORed with 0x20, so pairs
    // like '@' and '`' hash alike and are told apart by MismoNombre.
    if (c >= 128) c = QChar::toCaseFolded(c);
    return h * 31 + (c | 0x20);
}
template <typename Unidad>
size_t ClaveNombre(const Unidad* p, qsizetype n) {
    size_t h = 0;
    // The unsigned cast keeps Latin-1 bytes above 127 from turning negative.
    for (qsizetype i = 0; i < n; ++i) h = PasoClave(h, static_cast<std::make_unsigned_t<Unidad>>(p[i]));
    return h;
}
size_t ClaveNombre(QStringView n) { return ClaveNombre(n.utf16(), n.size()); }
size_t ClaveNombre(QLatin1String n) { return ClaveNombre(n.data(), n.size()); }

// A field's name and the caller's, letter case folded as the hash folds it.
template <typename Unidad>
bool MismoNombre(const QString& nombre, const Unidad* p, qsizetype n) {
    // Characters are compared one unit at a time, so names of different lengths never match.
    if (nombre.size() != n) return false;
    const char16_t* a = reinterpret_cast<const char16_t*>(nombre.constData());
    for (qsizetype i = 0; i < n; ++i) {
        char32_t x = a[i], y = static_cast<std::make_unsigned_t<Unidad>>(p[i]);
        if (x == y) continue;
        if (x < 128 && y < 128) {
            // Two different ASCII characters match only if they are the same letter in different
            // case, e.g. 'A' and 'a', but not '@' and '`'.
            if ((x | 32) != (y | 32) || (x | 32) < 'a' || (x | 32) > 'z') return false;
        } else if (QChar::toCaseFolded(x) != QChar::toCaseFolded(y)) {
            return false;
        }
    }
    return true;
}
// The same for an ASCII text ending in NUL.
bool MismoNombreAscii(const QString& nombre, const char* p) {
    const char16_t* a = reinterpret_cast<const char16_t*>(nombre.constData());
    const qsizetype n = nombre.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char32_t x = a[i], y = static_cast<unsigned char>(p[i]);
        if (x == y) continue;
        if (y == 0 || y >= 128 || x >= 128 || (x | 32) != (y | 32) || (x | 32) < 'a' || (x | 32) > 'z') return false;
    }
    return p[n] == 0;
}
// Picks one of the 8 cache slots from bits 3 to 5 of the text's address.
size_t Ranura(const void* p) { return (reinterpret_cast<quintptr>(p) >> 3) & 7; }
bool MismoNombre(const QString& nombre, QStringView n) { return MismoNombre(nombre, n.utf16(), n.size()); }
bool MismoNombre(const QString& nombre, QLatin1String n) { return MismoNombre(nombre, n.data(), n.size()); }

}  // namespace

// The table size is a power of two of at least 8 and at least twice the field count. For example,
// 10 fields give 32 slots. The table is never more than half full, so linear probing always
// reaches an empty slot.
std::shared_ptr<const IndiceCampos> IndexarNombres(const std::vector<Field>& campos) {
    auto r = std::make_shared<IndiceCampos>();
    size_t tam = 8;
    while (tam < campos.size() * 2) tam *= 2;
    r->indices.assign(tam, -1);
    r->claves.resize(campos.size());
    // The first field of a name (letter case ignored) is the one found.
    for (size_t i = 0; i < campos.size(); ++i) {
        const size_t clave = ClaveNombre(QStringView(campos[i].Name));
        r->claves[i] = clave;
        for (size_t j = clave & (tam - 1);; j = (j + 1) & (tam - 1)) {
            const int k = r->indices[j];
            if (k < 0) {
                r->indices[j] = static_cast<int>(i);
                break;
            }
            // A later field whose name equals an earlier one is not inserted.
            if (r->claves[static_cast<size_t>(k)] == clave &&
                MismoNombre(campos[static_cast<size_t>(k)].Name, QStringView(campos[i].Name)))
                break;
        }
    }
    return r;
}

// Back pointers are set on every field. The name cache is cleared because its indexes may no
// longer fit. A given index is used only when its key count equals the field count; otherwise a
// new one is built.
void Recordset::IndexarCampos(std::shared_ptr<const IndiceCampos> indice) {
    for (size_t i = 0; i < campos_.size(); ++i) {
        campos_[i].rs_ = this;
        campos_[i].index_ = static_cast<int>(i);
    }
    for (NombreVisto& v : vistos_) v = NombreVisto{};
    indice_ = indice && indice->claves.size() == campos_.size() ? std::move(indice) : IndexarNombres(campos_);
}

namespace {

template <typename Texto>
int BuscarEnIndice(const IndiceCampos& indice, const std::vector<Field>& campos, Texto nombre, size_t clave) {
    const std::vector<int>& indices = indice.indices;
    // An empty table finds nothing.
    if (indices.empty()) return -1;
    const size_t mascara = indices.size() - 1;
    for (size_t j = clave & mascara;; j = (j + 1) & mascara) {
        const int k = indices[j];
        // An empty slot ends the probe: the name was never inserted.
        if (k < 0) break;
        if (indice.claves[static_cast<size_t>(k)] == clave && MismoNombre(campos[static_cast<size_t>(k)].Name, nombre)) return k;
    }
    return -1;
}

}  // namespace

// Hashes the name, then probes as IndiceCampo does.
int BuscarNombre(const IndiceCampos& indice, const std::vector<Field>& campos, QStringView nombre) {
    return BuscarEnIndice(indice, campos, nombre, ClaveNombre(nombre));
}

plataforma::ErrorVB ErrorCampoInexistente() {
    return ErrorRs(adErrItemNotFound, "Item cannot be found in the collection corresponding to the requested name or ordinal.");
}

plataforma::ErrorVB ErrorConexionInvalida() {
    return ErrorRs(adErrInvalidConnection,
                   "The connection cannot be used to perform this operation. It is either closed or invalid in this context.");
}

template <typename Texto>
int Recordset::BuscarCampo(Texto nombre, size_t clave) const {
    // A recordset that was never loaded, or has been closed, has no index, so every lookup fails.
    if (!indice_) return -1;
    return BuscarEnIndice(*indice_, campos_, nombre, clave);
}

int Recordset::IndiceCampo(QStringView nombre) const { return BuscarCampo(nombre, ClaveNombre(nombre)); }
int Recordset::IndiceCampo(QLatin1String nombre) const { return BuscarCampo(nombre, ClaveNombre(nombre)); }

// Buffered mode: any cursor is dropped, a fresh name index is built, and the position is the first
// row.
void Recordset::Cargar(Datos datos) {
    cursor_.reset();
    perezoso_ = nullptr;
    adelante_ = false;
    finCursor_ = false;
    campos_ = std::move(datos.campos);
    filas_ = std::move(datos.filas);
    IndexarCampos();
    pos_ = 0;
    modo_ = adEditNone;
    abierto_ = true;
}

void Recordset::CargarCursor(std::unique_ptr<CursorMotor> cursor) {
    const std::vector<Field>& columnas = cursor->Campos();
    std::shared_ptr<const IndiceCampos> indice = cursor->Indice();
    // The columns of the last cursor again (the index of their names is made once
    // per list of columns, so the same index means the same names in the same
    // order): the kept fields, already this recordset's, take their types and sizes.
    if (indice && indice == indiceGuardado_ && camposGuardados_.size() == columnas.size()) {
        // The kept fields still point at this recordset from their earlier indexing, so only their
        // types and sizes are refreshed.
        campos_.swap(camposGuardados_);
        for (size_t i = 0; i < columnas.size(); ++i) {
            campos_[i].Type = columnas[i].Type;
            campos_[i].DefinedSize = columnas[i].DefinedSize;
            campos_[i].Precision = columnas[i].Precision;
            campos_[i].NumericScale = columnas[i].NumericScale;
        }
        indice_ = std::move(indice);
        for (NombreVisto& v : vistos_) v = NombreVisto{};
    } else {
        campos_ = columnas;
        IndexarCampos(std::move(indice));
    }
    // Cleared in both branches, so only the next Close stores fields to keep.
    camposGuardados_.clear();
    indiceGuardado_.reset();
    cursor_ = std::move(cursor);
    // perezoso_ is set only when the cursor is a CursorPerezoso; otherwise it is null.
    perezoso_ = dynamic_cast<CursorPerezoso*>(cursor_.get());
    adelante_ = true;
    finCursor_ = false;
    leidas_ = 0;
    // A cursor that converts its values as they are read keeps the row itself.
    if (perezoso_) filas_.assign(1, std::vector<Variant>());
    else filas_.assign(1, std::vector<Variant>(campos_.size()));
    pos_ = 0;
    modo_ = adEditNone;
    abierto_ = true;
    // Reads the first row now, so Eof is true straight after opening an empty result.
    Avanzar();
}

// The cursor's next row into the current one; past the last, the statement is let go.
void Recordset::Avanzar() {
    bool hay = false;
    try {
        // Siguiente fills filas_[0] in place.
        hay = cursor_ && conexion_->Siguiente(*cursor_, filas_[0]);
    } catch (...) {
        // If the read throws, the cursor is released and the recordset marked at its end before
        // rethrowing, so it stays open at EOF.
        cursor_.reset();
        perezoso_ = nullptr;
        finCursor_ = true;
        throw;
    }
    if (!hay) {
        cursor_.reset();
        perezoso_ = nullptr;
        finCursor_ = true;
    }
}

// Cursor and lock default to forward-only and read-only. Only that exact pair streams rows through
// a cursor; every other pair loads all rows through Consultar.
void Recordset::Open(const QString& source, const ConnectionPtr& conexion, int cursorType, int lockType, int options) {
    if (abierto_) throw ErrorRs(adErrObjectOpen, "Operation is not allowed when the object is open.");
    ConnectionPtr cn = conexion ? conexion : conexion_;
    if (!cn || cn->State() != adStateOpen) throw ErrorConexionInvalida();
    const int cursor = cursorType == adOpenUnspecified ? adOpenForwardOnly : cursorType;
    const int bloqueo = lockType == adLockUnspecified ? adLockReadOnly : lockType;
    (void)options;  // adLeerAdelante and the command types change nothing
    if (cursor == adOpenForwardOnly && bloqueo == adLockReadOnly) {
        std::unique_ptr<CursorMotor> c = cn->AbrirCursor(source);
        // The connection and source are stored even when no rows come back, so Requery can use
        // them.
        conexion_ = cn;
        source_ = source;
        cursorType_ = cursor;
        lockType_ = bloqueo;
        if (c) CargarCursor(std::move(c));  // a statement that returns no rows leaves it closed
        return;
    }
    std::optional<Datos> d = cn->Consultar(source);
    conexion_ = cn;
    source_ = source;
    cursorType_ = cursor;
    lockType_ = bloqueo;
    if (d) Cargar(std::move(*d));  // a statement that returns no rows leaves it closed
}

void Recordset::Close() {
    if (!abierto_) throw ErrorRs(adErrObjectClosed, "Operation is not allowed when the object is closed.");
    // Close is refused while an edit or an add is pending.
    if (modo_ != adEditNone)
        throw ErrorRs(adErrIllegalOperation, "Operation is not allowed in this context.");
    abierto_ = false;
    cursor_.reset();
    perezoso_ = nullptr;
    // Only forward mode keeps its fields and index for reuse. After the swap, campos_ holds the
    // earlier kept list, which is cleared below.
    if (adelante_) {
        // Kept for a next cursor of the same columns.
        campos_.swap(camposGuardados_);
        indiceGuardado_ = std::move(indice_);
    }
    adelante_ = false;
    finCursor_ = false;
    campos_.clear();
    filas_.clear();
    indice_.reset();
    pos_ = 0;
}

// Forward mode opens a new cursor after releasing the old one; buffered mode reloads all rows. A
// statement that now returns no rows leaves the recordset closed.
void Recordset::Requery() {
    ExigirAbierto();
    if (adelante_) {
        cursor_.reset();
        perezoso_ = nullptr;
        std::unique_ptr<CursorMotor> c = conexion_->AbrirCursor(source_);
        if (c) CargarCursor(std::move(c));
        else abierto_ = false;
        return;
    }
    std::optional<Datos> d = conexion_->Consultar(source_);
    if (d) Cargar(std::move(*d));
    else abierto_ = false;
}

void Recordset::ExigirAbierto() const {
    if (!abierto_) throw ErrorRs(adErrObjectClosed, "Operation is not allowed when the object is closed.");
}

void Recordset::ExigirFilaActual() const {
    ExigirAbierto();
    // While adding, the new row is always the current one.
    if (modo_ == adEditAdd) return;
    if (adelante_) {
        if (finCursor_)
            throw ErrorRs(adErrNoCurrentRecord,
                          "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record.");
        return;
    }
    // In buffered mode, pos_ -1 (BOF) and pos_ equal to the row count (EOF) are both outside any
    // row.
    if (pos_ < 0 || pos_ >= static_cast<long>(filas_.size()))
        throw ErrorRs(adErrNoCurrentRecord,
                      "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record.");
}

void Recordset::ExigirEditable() const {
    ExigirAbierto();
    // Both a writable lock and a non-forward cursor are needed, so a streaming (forward-only)
    // recordset is never editable.
    if (lockType_ == adLockReadOnly || cursorType_ == adOpenForwardOnly)
        throw ErrorRs(adErrFeatureNotAvailable,
                      "Current Recordset does not support updating. This may be a limitation of the provider, or of the selected locktype.");
}

bool Recordset::Eof() const {
    ExigirAbierto();
    // In forward mode, EOF is simply whether the cursor has run out.
    if (adelante_) return finCursor_;
    return filas_.empty() || pos_ >= static_cast<long>(filas_.size());
}

bool Recordset::Bof() const {
    ExigirAbierto();
    // In forward mode, BOF is true only for a result that ended before any MoveNext, i.e. an empty
    // one.
    if (adelante_) return finCursor_ && leidas_ == 0;
    return filas_.empty() || pos_ < 0;
}

void Recordset::MoveFirst() {
    ExigirAbierto();
    if (adelante_) {
        // MoveFirst is allowed only before any MoveNext.
        if (leidas_ == 0) return;  // still on the first row
        throw ErrorRs(adErrFeatureNotAvailable, "Rowset position cannot be restarted.");
    }
    // A pending edit or add is saved before moving, so moving can fail with Update's errors.
    if (modo_ != adEditNone) Update();
    pos_ = 0;
}

void Recordset::MoveNext() {
    ExigirAbierto();
    if (adelante_) {
        if (finCursor_)
            throw ErrorRs(adErrNoCurrentRecord,
                          "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record.");
        // leidas_ counts rows moved past; AbsolutePosition is built from it.
        ++leidas_;
        Avanzar();
        return;
    }
    if (pos_ >= static_cast<long>(filas_.size()))
        throw ErrorRs(adErrNoCurrentRecord,
                      "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record.");
    if (modo_ != adEditNone) Update();
    ++pos_;
}

void Recordset::MovePrevious() {
    ExigirAbierto();
    if (cursorType_ == adOpenForwardOnly)
        throw ErrorRs(adErrFeatureNotAvailable, "Rowset does not support fetching backward.");
    // pos_ can step from 0 to -1 (BOF); stepping again from -1 raises.
    if (pos_ < 0)
        throw ErrorRs(adErrNoCurrentRecord,
                      "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record.");
    if (modo_ != adEditNone) Update();
    --pos_;
}

void Recordset::MoveLast() {
    ExigirAbierto();
    if (adelante_) throw ErrorRs(adErrFeatureNotAvailable, "Rowset does not support fetching backward.");
    if (modo_ != adEditNone) Update();
    // With no rows this gives 0, which is also EOF because the size is 0.
    pos_ = filas_.empty() ? 0 : static_cast<long>(filas_.size()) - 1;
}

long Recordset::RecordCount() const {
    ExigirAbierto();
    if (adelante_) return -1;  // not known until the last row is read
    return static_cast<long>(filas_.size());
}

long Recordset::AbsolutePosition() const {
    ExigirAbierto();
    // In forward mode, after two MoveNext calls leidas_ is 2, so the position is 3.
    if (adelante_) return finCursor_ ? -1 : leidas_ + 1;
    if (pos_ < 0 || pos_ >= static_cast<long>(filas_.size())) return -1;
    return pos_ + 1;
}

int Recordset::FieldCount() const {
    ExigirAbierto();
    return static_cast<int>(campos_.size());
}

Field& Recordset::CampoFueraDeLugar(int i) {
    ExigirAbierto();
    // Ordinal lookup: an index outside 0..count-1 raises the same error as an unknown name.
    if (i < 0 || i >= static_cast<int>(campos_.size()))
        throw ErrorCampoInexistente();
    return campos_[static_cast<size_t>(i)];
}

Field& Recordset::Fields(const QString& nombre) {
    ExigirAbierto();
    // The cache is keyed by the address of the caller's characters, so repeated calls with the
    // same string object skip hashing. The name is compared again because another text may now sit
    // at that address.
    NombreVisto& visto = vistos_[Ranura(nombre.constData())];
    if (visto.texto == nombre.constData() && visto.indice >= 0 && visto.indice < static_cast<int>(campos_.size()) &&
        MismoNombre(campos_[static_cast<size_t>(visto.indice)].Name, QStringView(nombre)))
        return campos_[static_cast<size_t>(visto.indice)];
    const int i = IndiceCampo(QStringView(nombre));
    if (i >= 0) visto = NombreVisto{nombre.constData(), i};
    if (i >= 0) return campos_[static_cast<size_t>(i)];
    throw ErrorCampoInexistente();
}

Field& Recordset::Fields(const char* nombre) {
    ExigirAbierto();
    NombreVisto& visto = vistos_[Ranura(nombre)];
    // A null pointer is checked before comparing; Ranura(nullptr) uses slot 0.
    if (nombre && visto.texto == nombre && visto.indice >= 0 && visto.indice < static_cast<int>(campos_.size()) &&
        MismoNombreAscii(campos_[static_cast<size_t>(visto.indice)].Name, nombre))
        return campos_[static_cast<size_t>(visto.indice)];
    // One pass over an ASCII name gives its length and its hash.
    qsizetype n = 0;
    size_t h = 0;
    unsigned char altos = 0;
    if (nombre)
        for (; nombre[n]; ++n) {
            const unsigned char c = static_cast<unsigned char>(nombre[n]);
            altos |= c;
            // For ASCII text this equals ClaveNombre, because PasoClave leaves characters below
            // 128 unfolded.
            h = h * 31 + (c | 0x20);
        }
    int i;
    // Any byte of 0x80 or above sends the name through UTF-8 decoding. That path is not cached
    // because the decoded string is temporary.
    if (altos < 0x80) {
        i = BuscarCampo(QLatin1String(nombre, n), h);  // ClaveNombre's hash
        if (i >= 0 && nombre) visto = NombreVisto{nombre, i};
    } else {
        i = IndiceCampo(QStringView(QString::fromUtf8(nombre, n)));
    }
    if (i >= 0) return campos_[static_cast<size_t>(i)];
    throw ErrorCampoInexistente();
}

// HasField makes no open check; a closed recordset has no index, so it gives false.
bool Recordset::HasField(const QString& nombre) const { return IndiceCampo(QStringView(nombre)) >= 0; }

QString Recordset::TablaEditable() const {
    // Only "select ... from table" is matched, with an optional WITH (NOLOCK) and an optional
    // trailing WHERE or ORDER BY. A source with anything else after the table, such as a join,
    // raises.
    static const QRegularExpression re(
        QStringLiteral("^\\s*select\\s+.+?\\s+from\\s+((?:\\[[^\\]]+\\]|[\\w.]+))(?:\\s+with\\s*\\(\\s*nolock\\s*\\))?"
                       "\\s*(?:where\\b.*|order\\s+by\\b.*)?$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    auto m = re.match(source_);
    if (!m.hasMatch())
        throw ErrorRs(adErrFeatureNotAvailable, "Insufficient base table information for updating or refreshing.");
    QString t = m.captured(1);
    // Brackets are stripped, then only the last dotted part is kept. For example, dbo.Clientes
    // gives Clientes.
    if (t.startsWith('[')) t = t.mid(1, t.size() - 2);
    const int punto = t.lastIndexOf('.');
    if (punto >= 0) t = t.mid(punto + 1);
    return t;
}

void Recordset::AddNew() {
    ExigirEditable();
    // A pending edit is saved first. The table is checked before the new buffer is made, so an
    // unsupported source fails with no add started.
    if (modo_ != adEditNone) Update();
    TablaEditable();
    edicion_.assign(campos_.size(), Variant());
    cambiado_.assign(campos_.size(), false);
    modo_ = adEditAdd;
}

void Recordset::CancelUpdate() {
    ExigirAbierto();
    // Drops any pending edit or add in every mode, even when none is pending.
    modo_ = adEditNone;
    edicion_.clear();
    cambiado_.clear();
}

void Recordset::Update() {
    ExigirEditable();
    if (modo_ == adEditNone) return;
    const bool sqlite = conexion_->NombreMotor() == "sqlite";
    const QString tabla = Nombre(TablaEditable(), sqlite);
    QString sql;
    if (modo_ == adEditAdd) {
        QStringList cols, vals;
        for (size_t i = 0; i < campos_.size(); ++i)
            if (cambiado_[i]) {
                cols << Nombre(campos_[i].Name, sqlite);
                vals << ValorEscrito(edicion_[i], campos_[i], sqlite);
            }
        // An add with no fields set inserts a row of defaults.
        sql = cols.isEmpty() ? "INSERT INTO " + tabla + " DEFAULT VALUES"
                             : "INSERT INTO " + tabla + " (" + cols.join(", ") + ") VALUES (" + vals.join(", ") + ")";
    } else {
        QStringList sets, conds;
        // The UPDATE finds its row by every original value, with long text and long binary columns
        // left out. Nulls use IS NULL because = NULL never matches.
        const auto& original = filas_[static_cast<size_t>(pos_)];
        for (size_t i = 0; i < campos_.size(); ++i) {
            const bool texto = EsTipoTexto(campos_[i].Type);
            if (cambiado_[i]) sets << Nombre(campos_[i].Name, sqlite) + " = " + ValorEscrito(edicion_[i], campos_[i], sqlite);
            if (campos_[i].Type == adLongVarBinary || campos_[i].Type == adLongVarChar) continue;
            if (original[i].isNull()) conds << Nombre(campos_[i].Name, sqlite) + " IS NULL";
            else conds << Nombre(campos_[i].Name, sqlite) + " = " + Literal(original[i], sqlite, texto);
        }
        // An edit with no changed column ends without running any statement.
        if (sets.isEmpty()) {
            CancelUpdate();
            return;
        }
        sql = "UPDATE " + tabla + " SET " + sets.join(", ") + (conds.isEmpty() ? QString() : " WHERE " + conds.join(" AND "));
    }
    long n = 0;
    conexion_->Execute(sql, &n);
    // Zero rows affected by an edit means no row still holds the original values.
    if (modo_ == adEditInProgress && n == 0)
        throw ErrorRs(E_FAIL, "Row cannot be located for updating. Some values may have been changed since it was last read.");
    if (modo_ == adEditAdd) {
        // The added row is stored as the values given here, with unset columns left as null
        // Variants, and it becomes the current row.
        filas_.push_back(edicion_);
        pos_ = static_cast<long>(filas_.size()) - 1;
    } else {
        filas_[static_cast<size_t>(pos_)] = edicion_;
    }
    modo_ = adEditNone;
    edicion_.clear();
    cambiado_.clear();
}

void Recordset::Delete() {
    ExigirEditable();
    ExigirFilaActual();
    const bool sqlite = conexion_->NombreMotor() == "sqlite";
    QStringList conds;
    // The row to delete is matched by its original values in the same way as Update.
    const auto& original = filas_[static_cast<size_t>(pos_)];
    for (size_t i = 0; i < campos_.size(); ++i) {
        if (campos_[i].Type == adLongVarBinary || campos_[i].Type == adLongVarChar) continue;
        if (original[i].isNull()) conds << Nombre(campos_[i].Name, sqlite) + " IS NULL";
        else conds << Nombre(campos_[i].Name, sqlite) + " = " + Literal(original[i], sqlite, EsTipoTexto(campos_[i].Type));
    }
    conexion_->Execute("DELETE FROM " + Nombre(TablaEditable(), sqlite) + " WHERE " + conds.join(" AND "));
    // pos_ stays where it was, so the following row becomes current; deleting the last row leaves
    // the recordset at EOF.
    filas_.erase(filas_.begin() + pos_);
}

}  // namespace ado
