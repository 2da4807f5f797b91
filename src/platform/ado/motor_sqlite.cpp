// The embedded engine: SQLite, opened through QtSql, run through the SQLite C API on
// the handle QtSql opened (declared column types, extended error codes, row counts),
// with the SQL Server dialect translated statement by statement.
#include "platform/ado/dialecto.h"
#include "platform/ado/motor.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QStringDecoder>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <deque>
#include <list>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include <sqlite3.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ado {
namespace {

const QString kOrigen = QStringLiteral("Microsoft OLE DB Provider for SQL Server");

Error ErrorProveedor(long numero, long nativo, const QString& estado, const QString& texto) {
    Error e;
    e.Number = numero;
    e.NativeError = nativo;
    e.SQLState = estado;
    e.Description = texto;
    e.Source = kOrigen;
    return e;
}

// SQLite failure → the error SQL Server would have raised.
Error MapearError(sqlite3* db, int rc, const QString& sentencia) {
    const int ext = db ? sqlite3_extended_errcode(db) : rc;
    const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    const int prim = ext & 0xff;
    if (prim == SQLITE_CONSTRAINT) {
        if (ext == SQLITE_CONSTRAINT_CHECK && msg.contains(QLatin1String(dialecto::kPrefijoLargo)))
            return ErrorProveedor(DB_E_DATAOVERFLOW, 8152, "22001", "String or binary data would be truncated.");
        if (ext == SQLITE_CONSTRAINT_PRIMARYKEY || ext == SQLITE_CONSTRAINT_UNIQUE)
            return ErrorProveedor(DB_E_INTEGRITYVIOLATION, 2627, "23000",
                                  "Violation of PRIMARY KEY constraint. Cannot insert duplicate key. (" + msg + ")");
        if (ext == SQLITE_CONSTRAINT_FOREIGNKEY)
            return ErrorProveedor(DB_E_INTEGRITYVIOLATION, 547, "23000",
                                  "The statement conflicted with a FOREIGN KEY constraint. (" + msg + ")");
        if (ext == SQLITE_CONSTRAINT_NOTNULL)
            return ErrorProveedor(DB_E_INTEGRITYVIOLATION, 515, "23000",
                                  "Cannot insert the value NULL into column. (" + msg + ")");
        return ErrorProveedor(DB_E_INTEGRITYVIOLATION, 547, "23000", msg);
    }
    if (prim == SQLITE_BUSY || prim == SQLITE_LOCKED)
        return ErrorProveedor(E_FAIL, 1222, "HYT00", "Lock request time out period exceeded. (" + msg + ")");
    if (prim == SQLITE_CANTOPEN || prim == SQLITE_NOTADB)
        return ErrorProveedor(E_FAIL, 4060, "42000", "Cannot open database requested by the login. The login failed. (" + msg + ")");
    if (prim == SQLITE_READONLY || prim == SQLITE_IOERR || prim == SQLITE_FULL || prim == SQLITE_CORRUPT)
        return ErrorProveedor(E_FAIL, 0, "HY000", msg);
    // SQLITE_ERROR: look at the text.
    if (msg.startsWith(QLatin1String("no such table")))
        return ErrorProveedor(DB_E_NOTABLE, 208, "42S02", "Invalid object name (" + msg + ").");
    if (msg.startsWith(QLatin1String("no such column")))
        return ErrorProveedor(DB_E_ERRORSINCOMMAND, 207, "42S22", "Invalid column name (" + msg + ").");
    if (msg.contains(QLatin1String("already exists")))
        return ErrorProveedor(DB_E_ERRORSINCOMMAND, 2714, "42S01", "There is already an object named in the database (" + msg + ").");
    if (msg.contains(QLatin1String("syntax error")) || msg.contains(QLatin1String("incomplete input")))
        return ErrorProveedor(DB_E_ERRORSINCOMMAND, 102, "42000", "Incorrect syntax (" + msg + "): " + sentencia.left(200));
    if (msg.startsWith(QLatin1String("no such function")))
        return ErrorProveedor(DB_E_ERRORSINCOMMAND, 195, "42000", msg);
    return ErrorProveedor(DB_E_ERRORSINCOMMAND, 0, "42000", msg);
}

QAtomicInt gSecuencia;

const QRegularExpression& reFecha() {
    static const QRegularExpression re(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}( \\d{2}:\\d{2}(:\\d{2}(\\.\\d{1,3})?)?)?$"));
    return re;
}

// "yyyy-MM-dd[ HH:mm[:ss[.zzz]]]" without the general parser, which costs more than
// the rest of the row together.
QDateTime LeerFecha(const QString& t) {
    auto num = [&](int desde, int largo, int* v) {
        int r = 0;
        for (int i = desde; i < desde + largo; ++i) {
            if (i >= t.size() || !t[i].isDigit()) return false;
            r = r * 10 + t[i].digitValue();
        }
        *v = r;
        return true;
    };
    int a, m, d, h = 0, mi = 0, se = 0;
    if (!num(0, 4, &a) || !num(5, 2, &m) || !num(8, 2, &d)) return QDateTime();
    if (t.size() >= 16 && (!num(11, 2, &h) || !num(14, 2, &mi))) return QDateTime();
    if (t.size() >= 19 && !num(17, 2, &se)) return QDateTime();
    const QDate fecha(a, m, d);
    const QTime hora(h, mi, se);
    if (!fecha.isValid() || !hora.isValid()) return QDateTime();
    return QDateTime(fecha, hora);
}

// Dates repeat across the rows of one result: each distinct text is converted once.
class CacheFechas {
public:
    QDateTime Leer(const QString& t) {
        auto it = cache_.constFind(t);
        if (it != cache_.constEnd()) return *it;
        QDateTime d = LeerFecha(t);
        if (cache_.size() < 8192) cache_.insert(t, d);
        return d;
    }

    // A date column's text as the engine hands it: the same text as the row before
    // (dates run in order through most results) is answered from its bytes alone.
    // Returns false when the text is no date (the caller keeps it as text).
    bool LeerBytes(const char* datos, int largo, QDateTime* fecha) {
        if (largo == ultimo_.size() && largo > 0 && std::memcmp(datos, ultimo_.constData(), static_cast<size_t>(largo)) == 0) {
            *fecha = ultima_;
            return ultima_.isValid();
        }
        const QDateTime d = Leer(QString::fromUtf8(datos, largo));
        ultimo_ = QByteArray(datos, largo);
        ultima_ = d;
        *fecha = d;
        return d.isValid();
    }

    // Whether `actual` is the very date read last (the same representation, so the
    // same value) and `datos` the text it was read from: a value left from the row
    // before then stands as it is.
    bool EsLaUltima(const char* datos, int largo, const QDateTime& actual) const {
        return largo > 0 && largo == ultimo_.size() && ultima_.isValid() &&
               std::memcmp(&actual, &ultima_, sizeof(QDateTime)) == 0 &&
               std::memcmp(datos, ultimo_.constData(), static_cast<size_t>(largo)) == 0;
    }

private:
    QHash<QString, QDateTime> cache_;
    QByteArray ultimo_;
    QDateTime ultima_;
};

// A database that is not there: which file was looked for, and how the demo
// company is made.
QString MensajeBaseFaltante(const QString& nombre, const QString& ruta) {
    const QString nativa = QDir::toNativeSeparators(ruta);
    return QStringLiteral("No se encontró la base de datos \"") + nombre + QStringLiteral("\": no existe el archivo ") +
           nativa + QStringLiteral(". La base de demostración se crea con: kaldorine-demo \"") + nativa +
           QStringLiteral("\" (scripts/run.sh la crea si falta).");
}

bool EsTipoFecha(int t) { return t == adDBTimeStamp || t == adDate || t == adDBDate; }

// The provider's type and size of a declared column type as the engine hands it:
// each distinct text is read once per thread (statements name the same few types
// over and over).
void TipoDeclaradoTexto(const char* declarado, int* tipo, long* largo) {
    thread_local std::unordered_map<std::string, std::pair<int, long>> leidos;
    auto it = leidos.find(declarado);
    if (it == leidos.end()) {
        std::pair<int, long> t;
        TipoDeclarado(QString::fromUtf8(declarado), &t.first, &t.second);
        if (leidos.size() >= 1024) leidos.clear();
        it = leidos.emplace(declarado, t).first;
    }
    *tipo = it->second.first;
    *largo = it->second.second;
}

// The columns of a prepared statement with the provider's types; `sinDeclarar`
// marks the expressions (their type comes from the values they hold).
struct Columnas {
    std::vector<Field> campos;
    std::vector<bool> sinDeclarar;
    bool algunaSinDeclarar = false;
    std::shared_ptr<const IndiceCampos> indice;  // their names, for the recordsets that read them
};
using ColumnasPtr = std::shared_ptr<const Columnas>;

ColumnasPtr LeerCampos(sqlite3_stmt* st) {
    auto c = std::make_shared<Columnas>();
    const int ncol = sqlite3_column_count(st);
    c->campos.resize(static_cast<size_t>(ncol));
    c->sinDeclarar.resize(static_cast<size_t>(ncol));
    for (int i = 0; i < ncol; ++i) {
        Field& f = c->campos[static_cast<size_t>(i)];
        f.Name = QString::fromUtf8(sqlite3_column_name(st, i));
        const char* dt = sqlite3_column_decltype(st, i);
        c->sinDeclarar[static_cast<size_t>(i)] = dt == nullptr;
        if (dt) TipoDeclaradoTexto(dt, &f.Type, &f.DefinedSize);
        else f.Type = adEmpty;
        if (!dt) c->algunaSinDeclarar = true;
    }
    c->indice = IndexarNombres(c->campos);
    return c;
}

// The columns of a statement: those read when it was first prepared (a statement
// keeps its columns while it stays prepared; the cache is emptied when the schema
// changes), else read now.
ColumnasPtr ColumnasDe(sqlite3_stmt* st, ColumnasPtr guardadas) {
    if (guardadas && static_cast<int>(guardadas->campos.size()) == sqlite3_column_count(st)) return guardadas;
    return LeerCampos(st);
}

// ASCII bytes written as UTF-16 into `destino` (room for `largo`); false, with
// `destino` partly written, at the first byte that is not ASCII.
bool EnsancharAscii(const char* datos, int largo, char16_t* destino) {
    int k = 0;
#if defined(__SSE2__)
    const __m128i cero = _mm_setzero_si128();
    for (; k + 16 <= largo; k += 16) {  // sixteen bytes at a time
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(datos + k));
        if (_mm_movemask_epi8(b) != 0) return false;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destino + k), _mm_unpacklo_epi8(b, cero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destino + k + 8), _mm_unpackhi_epi8(b, cero));
    }
#endif
    for (; k < largo; ++k) {
        const unsigned char c = static_cast<unsigned char>(datos[k]);
        if (c >= 0x80) return false;
        destino[k] = c;
    }
    return true;
}

// A text into `valor`. `reutilizar`: the value holds the previous row's text of the
// column, and when nobody shares it any more and it has room, its buffer takes the
// new text (a forward-only cursor reads a column row after row).
void PonerTexto(Variant& valor, const char* datos, int largo, bool reutilizar) {
    if (reutilizar && valor.metaType() == QMetaType::fromType<QString>()) {
        QString* s = static_cast<QString*>(valor.data());
        if (s->isDetached() && s->capacity() >= largo) {
            s->resize(largo);
            if (EnsancharAscii(datos, largo, reinterpret_cast<char16_t*>(s->data()))) return;
            // Other letters, decoded as fromUtf8 decodes them (a byte order mark left
            // out, a cut or wrong sequence read as the replacement character).
            QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            if (s->capacity() >= utf8.requiredSpace(largo)) {
                s->resize(utf8.requiredSpace(largo));
                QChar* d = s->data();
                const QChar* fin = utf8.appendToBuffer(d, QByteArrayView(datos, largo));
                s->truncate(fin - d);
                return;
            }
        }
    }
    valor.setValue(QString::fromUtf8(datos, largo));
}

// One value of the statement's current row, as the column's type reads it.
// The column's value is read through one call that locks the connection; what it
// holds is then read without further locks (the statement is stepped and read by one
// thread at a time, as every statement of a connection of the program).
void LeerValor(sqlite3_stmt* st, int i, int tipo, Variant& valor, CacheFechas& fechas, bool reutilizar = false) {
    sqlite3_value* sv = sqlite3_column_value(st, i);
    switch (sqlite3_value_type(sv)) {
        case SQLITE_NULL: valor = Variant(); break;
        case SQLITE_INTEGER: {
            const qlonglong v = sqlite3_value_int64(sv);
            if (tipo == adBoolean) valor.setValue(v != 0);
            else if (tipo == adCurrency || tipo == adNumeric || tipo == adDouble || tipo == adSingle)
                valor.setValue(static_cast<double>(v));
            else valor.setValue(v);
            break;
        }
        case SQLITE_FLOAT: valor.setValue(sqlite3_value_double(sv)); break;
        case SQLITE_TEXT: {
            const char* datos = reinterpret_cast<const char*>(sqlite3_value_text(sv));
            const int largo = sqlite3_value_bytes(sv);
            if (EsTipoFecha(tipo)) {
                if (reutilizar && valor.metaType() == QMetaType::fromType<QDateTime>() &&
                    fechas.EsLaUltima(datos, largo, *static_cast<const QDateTime*>(valor.constData())))
                    break;  // the date of the row before, read from the same text
                QDateTime f;
                if (fechas.LeerBytes(datos, largo, &f)) valor = f;
                else valor = QString::fromUtf8(datos, largo);
                break;
            }
            if (tipo == adEmpty) {
                QString s = QString::fromUtf8(datos, largo);
                if (reFecha().match(s).hasMatch()) {
                    QDateTime f = fechas.Leer(s);
                    valor = f.isValid() ? Variant(f) : Variant(s);
                } else {
                    valor = std::move(s);
                }
                break;
            }
            PonerTexto(valor, datos, largo, reutilizar);
            break;
        }
        case SQLITE_BLOB:
            valor = QByteArray(static_cast<const char*>(sqlite3_value_blob(sv)), sqlite3_value_bytes(sv));
            break;
    }
}

// The current row of the statement into `fila`, each value as the column's type reads.
void LeerFila(sqlite3_stmt* st, const std::vector<Field>& campos, std::vector<Variant>& fila, CacheFechas& fechas) {
    fila.resize(campos.size());
    for (size_t k = 0; k < campos.size(); ++k) LeerValor(st, static_cast<int>(k), campos[k].Type, fila[k], fechas);
}

// Type and size of an expression column from one value it holds (text: its length).
void TipoDeValor(const Variant& v, Field& f) {
    switch (v.isNull() ? QMetaType::UnknownType : v.typeId()) {
        case QMetaType::LongLong: f.Type = adInteger; f.DefinedSize = 4; break;
        case QMetaType::Double: f.Type = adDouble; f.DefinedSize = 8; break;
        case QMetaType::QDateTime: f.Type = adDBTimeStamp; f.DefinedSize = 16; break;
        case QMetaType::QByteArray: f.Type = adLongVarBinary; f.DefinedSize = std::max<long>(v.toByteArray().size(), 1); break;
        default: f.Type = adVarWChar; f.DefinedSize = std::max<long>(v.isNull() ? 0 : v.toString().size(), 1); break;
    }
}

// An expression column's type and size, from the value it holds on the statement's
// current row (`st` null: there is no row), that value read as a column without a
// type reads it.
void TipoDeExpresion(sqlite3_stmt* st, int i, Field& f, CacheFechas& fechas) {
    Variant v;
    if (st) LeerValor(st, i, adEmpty, v, fechas);
    TipoDeValor(v, f);
}

// A statement's text as it was written, for the messages of its errors: a part of
// the text handed in, cut out only when a message needs it.
struct TextoEscrito {
    QString texto;
    qsizetype desde = 0;
    qsizetype largo = -1;  // to the end
    QString Texto() const { return desde == 0 && largo < 0 ? texto : texto.mid(desde, largo); }
};

// A value bound to a statement's parameter: its text, and the UTF-8 bytes the
// statement reads. The statement is handed the bytes without copying them: they are
// held with it (in the cache, or by the cursor reading it) and kept until the parameter
// is bound again, its bindings are cleared, or the statement is finalized.
struct Ligado {
    QString texto;
    QByteArray utf8;
};
// The values bound to a statement's parameters ?1, ?2 ... (an empty list: none
// known, every value is bound at the next use).
using Ligados = std::vector<Ligado>;

// Prepared statements of one connection, by their text: a statement is prepared
// once and then reset and used again; it keeps its bindings with the list of their
// values, so its next use binds only the values that differ. A statement in use (a
// recordset still reading it) is out of the cache, so two readers of the same text
// get two statements. The statement given back last waits apart from the others (a
// lookup run row after row takes it back at once). Bounded: the least recently
// used go first. Emptied when the schema changes (the engine prepares a statement
// again by itself when another connection changed the schema; this covers the
// statements of a dropped object).
class CacheSentencias {
public:
    explicit CacheSentencias(size_t maximo = 128) : maximo_(maximo) {}
    ~CacheSentencias() { Vaciar(); }

    // A statement for `sql` (taken out of the cache, or prepared): SQLite's result
    // code. `columnas`: the columns read when the statement was used before (null
    // for a statement prepared now); `ligados`: the values it holds bound.
    int Tomar(sqlite3* db, const QByteArray& sql, sqlite3_stmt** st, ColumnasPtr* columnas, Ligados* ligados) {
        // Whichever way it comes, no other statement of its text is left idle.
        tomadaSola_ = nullptr;
        if (reciente_.st && reciente_.sql == sql) {
            *st = reciente_.st;
            *columnas = std::move(reciente_.columnas);
            *ligados = std::move(reciente_.ligados);
            reciente_ = Reciente{};
            TomadaSola(*st);
            return SQLITE_OK;
        }
        auto it = libres_.find(sql);
        if (it != libres_.end()) {
            *st = it->second.st;
            *columnas = std::move(it->second.columnas);
            *ligados = std::move(it->second.ligados);
            orden_.erase(it->second.orden);
            libres_.erase(it);
            TomadaSola(*st);
            return SQLITE_OK;
        }
        *st = nullptr;
        columnas->reset();
        ligados->clear();
        const int rc =
            sqlite3_prepare_v3(db, sql.constData(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, st, nullptr);
        if (rc == SQLITE_OK && *st) TomadaSola(*st);
        return rc;
    }
    // Back into the cache, reset, with its columns and bound values; a statement of
    // the same text already there is finalized instead (one idle statement per text).
    // The statement taken last, given back before any other came back, has none there.
    void Devolver(const QByteArray& sql, sqlite3_stmt* st, ColumnasPtr columnas = nullptr, Ligados ligados = {}) {
        if (!st) return;
        const bool sola = st == tomadaSola_ && devueltas_ == devueltasAlTomar_;
        tomadaSola_ = nullptr;
        ++devueltas_;
        sqlite3_reset(st);
        if (sql.size() > 8192 || (!sola && ((reciente_.st && reciente_.sql == sql) || libres_.count(sql)))) {
            sqlite3_finalize(st);
            return;
        }
        if (reciente_.st) Guardar(std::move(reciente_.sql), reciente_.st, std::move(reciente_.columnas), std::move(reciente_.ligados));
        reciente_ = Reciente{sql, st, std::move(columnas), std::move(ligados)};
    }
    void Vaciar() {
        tomadaSola_ = nullptr;
        if (reciente_.st) sqlite3_finalize(reciente_.st);
        reciente_ = Reciente{};
        for (auto& [sql, libre] : libres_) sqlite3_finalize(libre.st);
        libres_.clear();
        orden_.clear();
    }

private:
    void Guardar(QByteArray sql, sqlite3_stmt* st, ColumnasPtr columnas, Ligados ligados) {
        orden_.push_front(sql);
        libres_.emplace(std::move(sql), Libre{st, std::move(columnas), std::move(ligados), orden_.begin()});
        while (libres_.size() > maximo_) {
            auto viejo = libres_.find(orden_.back());
            sqlite3_finalize(viejo->second.st);
            libres_.erase(viejo);
            orden_.pop_back();
        }
    }

    struct Libre {
        sqlite3_stmt* st;
        ColumnasPtr columnas;
        Ligados ligados;
        std::list<QByteArray>::iterator orden;
    };
    struct Reciente {
        QByteArray sql;
        sqlite3_stmt* st = nullptr;
        ColumnasPtr columnas;
        Ligados ligados;
    };
    void TomadaSola(sqlite3_stmt* st) {
        tomadaSola_ = st;
        devueltasAlTomar_ = devueltas_;
    }

    size_t maximo_;
    sqlite3_stmt* tomadaSola_ = nullptr;  // the statement taken last, when no other of its text was idle
    uint64_t devueltas_ = 0, devueltasAlTomar_ = 0;  // statements given back: in all, and when it was taken
    Reciente reciente_;            // the statement given back last
    std::list<QByteArray> orden_;  // the others, most recently returned first
    std::unordered_map<QByteArray, Libre> libres_;
};

class CursorSqlite;

// The row buffers a connection's last cursor left: the next cursor takes them (a
// lookup run row after row opens a cursor per row), and a text read into a value
// that nobody else holds goes into that value's memory.
struct ReservaFila {
    std::vector<Variant> fila;
    std::vector<char> leido;
};
using ReservaPtr = std::shared_ptr<ReservaFila>;

// The cursors a connection has open (a few at a time), and how many times the list
// has become empty: while it has not, some statement has been reading all along, so
// the connection's read transaction (and the schema it sees) is the same one.
class RegistroCursores {
public:
    void Agregar(CursorSqlite* c) { abiertos_.push_back(c); }
    void Quitar(CursorSqlite* c) {
        auto it = std::find(abiertos_.begin(), abiertos_.end(), c);
        if (it == abiertos_.end()) return;
        abiertos_.erase(it);
        if (abiertos_.empty()) ++vaciados_;
    }
    bool Vacio() const { return abiertos_.empty(); }
    std::vector<CursorSqlite*> Abiertos() const { return abiertos_; }
    unsigned Vaciados() const { return vaciados_; }

private:
    std::vector<CursorSqlite*> abiertos_;
    unsigned vaciados_ = 0;
};

// A statement stepped as the recordset moves; a value is converted when it is first
// read on its row. The engine lets go of the open cursors when it closes; reading
// one after that is an error, never a short result. Before the connection writes or
// starts, ends or rolls back a transaction, the rows not yet read are read into
// memory (Materializar): the statement then no longer holds its read open, so the
// write commits at once, a ROLLBACK cannot cut the rows short, and the rows are the
// ones the statement gave when it was opened, as a client cursor's.
class CursorSqlite : public CursorPerezoso {
public:
    CursorSqlite(sqlite3* db, sqlite3_stmt* st, QByteArray sql, TextoEscrito original, RegistroCursores* registro,
                 CacheSentencias* cache, ColumnasPtr columnas, Ligados ligados, ReservaPtr reserva)
        : db_(db), st_(st), sql_(std::move(sql)), original_(std::move(original)), registro_(registro), cache_(cache),
          columnas_(ColumnasDe(st, std::move(columnas))), ligados_(std::move(ligados)), reserva_(std::move(reserva)) {
        registro_->Agregar(this);
        // The statement's columns are shared with its later uses; a cursor whose
        // expressions take their types from its first row has a copy of its own.
        if (columnas_->algunaSinDeclarar) propios_ = columnas_->campos;
        campos_ = columnas_->algunaSinDeclarar ? &propios_ : &columnas_->campos;
        if (reserva_) {
            fila_ = std::move(reserva_->fila);
            leido_ = std::move(reserva_->leido);
        }
        fila_.resize(campos_->size());
        leido_.assign(campos_->size(), 0);
        // The first row is stepped to now: a failing statement fails when it is
        // opened, and the expressions take their types from it.
        pendiente_ = Paso();
        if (columnas_->algunaSinDeclarar)
            for (size_t k = 0; k < propios_.size(); ++k)
                if (columnas_->sinDeclarar[k]) TipoDeExpresion(pendiente_ ? st_ : nullptr, static_cast<int>(k), propios_[k], fechas_);
    }
    ~CursorSqlite() override {
        Soltar();
        if (reserva_ && !materializado_ && fila_.size() <= 256) {
            reserva_->fila = std::move(fila_);
            reserva_->leido = std::move(leido_);
        }
    }

    const std::vector<Field>& Campos() const override { return *campos_; }
    std::shared_ptr<const IndiceCampos> Indice() const override { return columnas_->indice; }

    bool Siguiente(std::vector<Variant>&) override {
        if (pendiente_) {
            pendiente_ = false;
            return true;
        }
        if (cerradoPorMotor_) throw FalloMotor{Cerrado()};
        if (materializado_) {
            if (!resto_ || resto_->empty()) {
                if (errorResto_) {
                    const Error e = *errorResto_;
                    errorResto_.reset();
                    throw FalloMotor{e};
                }
                return false;
            }
            fila_ = std::move(resto_->front());
            resto_->pop_front();
            return true;
        }
        if (!st_ || !Paso()) return false;
        std::fill(leido_.begin(), leido_.end(), 0);
        return true;
    }

    const Variant& Valor(int i) override {
        const size_t k = static_cast<size_t>(i);
        if (leido_[k]) return fila_[k];
        if (!st_) throw plataforma::ErrorVB(Cerrado().Number, Cerrado().Description, Cerrado().Source);
        LeerValor(st_, i, (*campos_)[k].Type, fila_[k], fechas_, true);
        leido_[k] = 1;
        return fila_[k];
    }

    // The rows not yet read, into memory; the statement goes back to the cache.
    void Materializar() {
        if (!st_ || materializado_) return;
        const bool enFila = filaActual_;
        if (enFila)
            for (size_t k = 0; k < campos_->size(); ++k)
                if (!leido_[k]) {
                    LeerValor(st_, static_cast<int>(k), (*campos_)[k].Type, fila_[k], fechas_);
                    leido_[k] = 1;
                }
        materializado_ = true;
        resto_ = std::make_unique<std::deque<std::vector<Variant>>>();
        int rc;
        while ((rc = sqlite3_step(st_)) == SQLITE_ROW) {
            resto_->emplace_back();
            LeerFila(st_, *campos_, resto_->back(), fechas_);
        }
        if (rc != SQLITE_DONE) errorResto_ = MapearError(db_, rc, original_.Texto());
        std::fill(leido_.begin(), leido_.end(), 1);
        Soltar();
    }

    // The engine closes: the statement goes before the handle does.
    void CerrarPorMotor() {
        cache_ = nullptr;
        Soltar();
        cerradoPorMotor_ = true;
    }

private:
    static Error Cerrado() {
        return ErrorProveedor(E_FAIL, 0, "HY000", "The connection was closed while its rows were being read.");
    }
    bool Paso() {
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) {
            filaActual_ = true;
            return true;
        }
        filaActual_ = false;
        Error e;
        const bool fallo = rc != SQLITE_DONE;
        if (fallo) e = MapearError(db_, rc, original_.Texto());
        Soltar();  // past the last row the read lock is let go at once
        if (fallo) throw FalloMotor{e};
        return false;
    }
    void Soltar() {
        if (st_) {
            if (cache_) cache_->Devolver(sql_, st_, columnas_, std::move(ligados_));
            else sqlite3_finalize(st_);
        }
        st_ = nullptr;
        if (registro_) registro_->Quitar(this);
        registro_ = nullptr;
    }

    sqlite3* db_;
    sqlite3_stmt* st_;
    QByteArray sql_;
    TextoEscrito original_;
    RegistroCursores* registro_;
    CacheSentencias* cache_;
    ColumnasPtr columnas_;
    Ligados ligados_;  // the values bound to the statement
    ReservaPtr reserva_;  // where the row buffers go for the connection's next cursor
    std::vector<Field> propios_;
    const std::vector<Field>* campos_ = nullptr;
    std::vector<Variant> fila_;
    std::vector<char> leido_;
    bool pendiente_ = false;
    bool filaActual_ = false;
    bool cerradoPorMotor_ = false;
    bool materializado_ = false;
    std::unique_ptr<std::deque<std::vector<Variant>>> resto_;  // the rows read at Materializar
    std::optional<Error> errorResto_;
    CacheFechas fechas_;
};

// The values of a statement's parameters ?1, ?2 ... (texts, as the literals they
// stand for). `ligados`: the values the statement holds bound (empty: none known);
// only those that differ are bound again, and the list is brought up to date.
int Enlazar(sqlite3_stmt* st, const QStringList& parametros, Ligados& ligados) {
    const bool conocidos = ligados.size() == static_cast<size_t>(parametros.size()) &&
                           sqlite3_bind_parameter_count(st) == parametros.size();
    if (!conocidos) {
        sqlite3_clear_bindings(st);  // a parameter without a value is NULL
        ligados.assign(static_cast<size_t>(parametros.size()), Ligado{});
    }
    for (int i = 0; i < parametros.size(); ++i) {
        Ligado& antes = ligados[static_cast<size_t>(i)];
        // A value bound before is most often the very text kept then (the statement's
        // rewrite reused with one value changed).
        if (conocidos && (parametros[i].isSharedWith(antes.texto) || QStringView(parametros[i]) == QStringView(antes.texto)))
            continue;
        const QString& t = parametros[i];
        // An ASCII value goes into the bytes bound before when nobody else holds them
        // (bound again at once, below, so nothing reads them half written).
        bool ascii = antes.utf8.isDetached() && !antes.utf8.isNull();
        for (qsizetype k = 0; ascii && k < t.size(); ++k) ascii = t[k].unicode() < 0x80;
        QByteArray u;
        if (ascii) {
            antes.utf8.resize(t.size());
            char* d = antes.utf8.data();
            for (qsizetype k = 0; k < t.size(); ++k) d[k] = static_cast<char>(t[k].unicode());
        } else {
            u = t.toUtf8();
        }
        const QByteArray& bytes = ascii ? antes.utf8 : u;
        const int rc = sqlite3_bind_text(st, i + 1, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_STATIC);
        if (rc != SQLITE_OK) {
            // What it holds is not known any more; nothing bound is left pointing at
            // the bytes let go.
            sqlite3_clear_bindings(st);
            ligados.clear();
            return rc;
        }
        if (!ascii) antes.utf8 = std::move(u);  // the bytes bound before are let go once no longer bound
        antes.texto = t;
    }
    return SQLITE_OK;
}


class MotorSqlite : public Motor {
public:
    ~MotorSqlite() override { Cerrar(); }
    QString Nombre() const override { return QStringLiteral("sqlite"); }

    void Abrir(const CadenaConexion& cadena, const QString&, const QString&) override {
        QString archivo;
        if (cadena.Tiene("Data Source") && !cadena.Tiene("Database")) archivo = cadena.Valor("Data Source");
        else archivo = cadena.Valor("Database");
        if (archivo.trimmed().isEmpty()) archivo = cadena.Valor("Initial Catalog");
        if (archivo.trimmed().isEmpty())
            throw FalloMotor{ErrorProveedor(E_FAIL, 4060, "42000", "Cannot open database \"\". No database name was given.")};
        ruta_ = ArchivoBaseEmbebida(archivo);
        const bool crear = cadena.Valor("Crear") == "1";
        if (!crear && !QFileInfo::exists(ruta_))
            throw FalloMotor{ErrorProveedor(E_FAIL, 4060, "42000", MensajeBaseFaltante(archivo.trimmed(), ruta_))};
        nombre_ = QStringLiteral("kal_sqlite_%1").arg(gSecuencia.fetchAndAddRelaxed(1));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), nombre_);
            db.setDatabaseName(ruta_);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(tiempo_ * 1000));
            if (!db.open()) {
                QString t = db.lastError().text();
                db = QSqlDatabase();
                QSqlDatabase::removeDatabase(nombre_);
                nombre_.clear();
                throw FalloMotor{ErrorProveedor(E_FAIL, 4060, "42000", "Cannot open database: " + t)};
            }
            QVariant h = db.driver()->handle();
            if (h.isValid() && qstrcmp(h.typeName(), "sqlite3*") == 0) db_ = *static_cast<sqlite3* const*>(h.constData());
        }
        if (!db_) throw FalloMotor{ErrorProveedor(E_FAIL, 0, "HY000", "The embedded engine gave no handle.")};
        QString err;
        if (!dialecto::RegistrarExtensiones(db_, &err))
            throw FalloMotor{ErrorProveedor(E_FAIL, 0, "HY000", "The embedded engine refused an extension: " + err)};
        sqlite3_busy_timeout(db_, tiempo_ * 1000);
        EjecutarDirecto("PRAGMA journal_mode=WAL");
        EjecutarDirecto("PRAGMA foreign_keys=ON");
        ReunirEstadisticas();
        profundidad_ = 0;
        RegistrarMotorAbierto(this);
    }

    void Cerrar() override {
        OlvidarMotor(this);
        const std::vector<CursorSqlite*> abiertos = cursores_.Abiertos();
        for (CursorSqlite* c : abiertos) c->CerrarPorMotor();
        sentencias_.Vaciar();
        if (versionSt_) sqlite3_finalize(versionSt_);
        versionSt_ = nullptr;
        esquemaLeido_ = false;
        traductor_.FijarEsquema(nullptr);
        if (!nombre_.isEmpty()) {
            // Statistics of the tables this connection's statements used, refreshed
            // where they have grown apart from the data (cheap when nothing changed).
            if (db_ && sqlite3_get_autocommit(db_) && !sqlite3_db_readonly(db_, "main")) {
                sqlite3_busy_timeout(db_, 0);
                EjecutarDirecto("PRAGMA optimize");
            }
            db_ = nullptr;
            {
                QSqlDatabase db = QSqlDatabase::database(nombre_, false);
                if (db.isOpen()) db.close();
            }
            QSqlDatabase::removeDatabase(nombre_);
            nombre_.clear();
        }
        profundidad_ = 0;
    }

    void FijarTiempoEspera(int segundos) override {
        const int tiempo = segundos <= 0 ? 3600 : segundos;
        if (tiempo == tiempo_) return;  // the handle has it already (each statement sets it again)
        tiempo_ = tiempo;
        if (db_) sqlite3_busy_timeout(db_, tiempo_ * 1000);
    }

    void FijarAislamiento(long nivel) override {
        if (db_) EjecutarDirecto(nivel == adXactReadUncommitted ? "PRAGMA read_uncommitted=1" : "PRAGMA read_uncommitted=0");
    }

    void* Manejador() const override { return db_; }

    ResultadoLote Ejecutar(const QString& lote) override {
        ResultadoLote r;
        AsegurarEsquema();
        dialecto::Traductor::Lote piezas = traductor_.Dividir(lote);
        for (int i = 0; i < piezas.Cantidad(); ++i) EjecutarSentencia(piezas.Texto(i), piezas.Traducir(i), r, 0);
        return r;
    }

    void IniciarTransaccion() override {
        MaterializarCursores();
        if (profundidad_ == 0) EjecutarDirecto("BEGIN IMMEDIATE", true);
        ++profundidad_;
    }
    void ConfirmarTransaccion() override {
        if (profundidad_ == 0)
            throw FalloMotor{ErrorProveedor(DB_E_ERRORSINCOMMAND, 3902, "25000",
                                            "The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION.")};
        MaterializarCursores();
        if (profundidad_ == 1) EjecutarDirecto("COMMIT", true);
        --profundidad_;
    }
    void DeshacerTransaccion() override {
        if (profundidad_ == 0 && sqlite3_get_autocommit(db_))
            throw FalloMotor{ErrorProveedor(DB_E_ERRORSINCOMMAND, 3903, "25000",
                                            "The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION.")};
        MaterializarCursores();
        if (!sqlite3_get_autocommit(db_)) EjecutarDirecto("ROLLBACK", true);
        profundidad_ = 0;
    }

    std::vector<std::pair<QString, QString>> Tablas() override {
        std::vector<std::pair<QString, QString>> r;
        Recordset::Datos d = Consultar(QStringLiteral(
            "SELECT name, type FROM sqlite_master WHERE type IN ('table','view') AND name NOT LIKE 'sqlite_%' ORDER BY name"));
        for (auto& f : d.filas) r.emplace_back(f[0].toString(), f[1].toString().toUpper());
        return r;
    }

    std::vector<Columna> Columnas(const QString& tabla) override {
        std::vector<Columna> r;
        QString t = tabla;
        t.replace('\'', QLatin1String("''"));
        Recordset::Datos d = Consultar("SELECT name, type, \"notnull\" FROM pragma_table_info('" + t + "') ORDER BY cid");
        for (auto& f : d.filas) {
            Columna c;
            c.nombre = f[0].toString();
            TipoDeclarado(f[1].toString(), &c.tipo, &c.largo);
            c.nulos = f[2].toInt() == 0;
            r.push_back(c);
        }
        return r;
    }

    std::unique_ptr<CursorMotor> AbrirCursor(const QString& sql) override {
        Preparada p;
        switch (Preparar(sql, p)) {
            case Camino::Lote: return Motor::AbrirCursor(sql);
            case Camino::Vacia: return nullptr;
            case Camino::Sentencia: break;
        }
        return std::make_unique<CursorSqlite>(db_, p.st, std::move(p.sql), std::move(p.original), &cursores_, &sentencias_,
                                              std::move(p.columnas), std::move(p.ligados), reserva_);
    }

    // The statement's first row stepped to and read as a cursor reads it, without one:
    // the statement goes back to the cache at once, the open cursors are not touched.
    PrimerDato PrimerValor(const QString& sql, const QString& campo) override {
        Preparada p;
        switch (Preparar(sql, p)) {
            case Camino::Lote: return Motor::PrimerValor(sql, campo);
            case Camino::Vacia: return PrimerDato{};
            case Camino::Sentencia: break;
        }
        struct Fin {
            CacheSentencias& cache;
            Preparada& p;
            ~Fin() { cache.Devolver(p.sql, p.st, std::move(p.columnas), std::move(p.ligados)); }
        } fin{sentencias_, p};
        p.columnas = ColumnasDe(p.st, std::move(p.columnas));
        const auto& columnas = *p.columnas;
        PrimerDato r;
        const int rc = sqlite3_step(p.st);
        if (rc != SQLITE_ROW) {
            if (rc != SQLITE_DONE) throw FalloMotor{MapearError(db_, rc, p.original.Texto())};
            r.estado = PrimerDato::SinFila;
            return r;
        }
        // A lookup run row after row asks the same statement for the same field.
        if (campoVisto_.indice != columnas.indice || campoVisto_.nombre != campo)
            campoVisto_ = {columnas.indice, campo, BuscarNombre(*columnas.indice, columnas.campos, QStringView(campo))};
        const int i = campoVisto_.posicion;
        if (i < 0) {
            r.estado = PrimerDato::SinCampo;
            return r;
        }
        const size_t k = static_cast<size_t>(i);
        r.estado = PrimerDato::ConValor;
        r.campo.Name = columnas.campos[k].Name;
        r.campo.Type = columnas.campos[k].Type;
        r.campo.DefinedSize = columnas.campos[k].DefinedSize;
        CacheFechas fechas;
        if (columnas.sinDeclarar[k]) TipoDeExpresion(p.st, i, r.campo, fechas);
        // The text read last goes into the same memory, once its reader has let it go.
        LeerValor(p.st, i, r.campo.Type, valorVisto_, fechas, true);
        r.valor = valorVisto_;
        if (valorVisto_.metaType() != QMetaType::fromType<QString>() ||
            static_cast<const QString*>(valorVisto_.constData())->size() > 1024)
            valorVisto_ = Variant();  // only a short text's memory is kept
        return r;
    }

    QString TextoMotor(const QString& sentencia) override {
        AsegurarEsquema();
        const dialecto::Traduccion t = traductor_.Traducir(sentencia);
        return t.tipo == dialecto::Traduccion::Sentencia ? t.sql : QString();
    }

    // One SQLite statement, rows read.
    Recordset::Datos Consultar(const QString& sql) {
        ResultadoLote r;
        Paso(sql, sql, r);
        return std::move(r.datos);
    }

private:
    // A statement bound and ready to step, taken out of the cache.
    struct Preparada {
        sqlite3_stmt* st = nullptr;
        QByteArray sql;
        ColumnasPtr columnas;
        Ligados ligados;
        TextoEscrito original;
    };
    enum class Camino {
        Sentencia,  // one statement that reads, in the Preparada
        Vacia,      // nothing to run
        Lote,       // it runs as Execute runs it: a batch, a condition, a change of the
                    // schema, a statement without columns or one that writes
    };
    // One statement of the server's dialect is stepped as it is read; a batch or a
    // condition runs whole, as Execute runs it.
    Camino Preparar(const QString& sql, Preparada& p) {
        AsegurarEsquema();
        dialecto::Traductor::Lote partes = traductor_.Dividir(sql);
        if (partes.Cantidad() != 1) return Camino::Lote;
        dialecto::Traduccion t = partes.Traducir(0);
        if (t.tipo != dialecto::Traduccion::Sentencia || EsCambioDeEsquema(t.sql)) return Camino::Lote;
        p.sql = t.sql.toUtf8();
        const QStringList propios = std::move(t.parametros);
        const QStringList* parametros = &propios;
        p.original = TextoEscrito{partes.Texto(0)};
        int rc = sentencias_.Tomar(db_, p.sql, &p.st, &p.columnas, &p.ligados);
        if (rc != SQLITE_OK) throw FalloMotor{MapearError(db_, rc, p.original.Texto())};
        if (!p.st) return Camino::Vacia;
        if ((rc = Enlazar(p.st, *parametros, p.ligados)) != SQLITE_OK) {
            sentencias_.Devolver(p.sql, p.st, std::move(p.columnas), std::move(p.ligados));
            throw FalloMotor{MapearError(db_, rc, p.original.Texto())};
        }
        if (sqlite3_column_count(p.st) == 0 || !sqlite3_stmt_readonly(p.st)) {
            sentencias_.Devolver(p.sql, p.st, std::move(p.columnas), std::move(p.ligados));
            return Camino::Lote;  // no rows, or it writes: it runs as any statement
        }
        return Camino::Sentencia;
    }

    // A database without planner statistics gets them when it is opened, so that
    // its statements pick their indexes from the first run; a sample of each index
    // is enough. Another workstation holding the write lock is not waited for: the
    // next opening gathers them.
    void ReunirEstadisticas() {
        if (sqlite3_db_readonly(db_, "main")) return;
        sqlite3_stmt* st = nullptr;
        bool hay = false;
        if (sqlite3_prepare_v2(db_, "SELECT 1 FROM sqlite_master WHERE name = 'sqlite_stat1'", -1, &st, nullptr) == SQLITE_OK)
            hay = sqlite3_step(st) == SQLITE_ROW;
        sqlite3_finalize(st);
        sqlite3_busy_timeout(db_, 0);
        if (!hay) {
            EjecutarDirecto("PRAGMA analysis_limit=1000");
            EjecutarDirecto("ANALYZE");
            EjecutarDirecto("PRAGMA analysis_limit=0");
        }
        sqlite3_busy_timeout(db_, tiempo_ * 1000);
    }

    void EjecutarDirecto(const char* sql, bool fallar = false) {
        char* err = nullptr;
        int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &err);
        if (err) sqlite3_free(err);
        if (rc != SQLITE_OK && fallar) throw FalloMotor{MapearError(db_, rc, QString::fromUtf8(sql))};
    }

    void MaterializarCursores() {
        if (cursores_.Vacio()) return;
        const std::vector<CursorSqlite*> abiertos = cursores_.Abiertos();
        for (CursorSqlite* c : abiertos) c->Materializar();
    }

    // The schema the rewrite reads: once per connection, again after a change of it
    // (through this connection, or another one: the database's schema version).
    void AsegurarEsquema(bool cambiado = false) {
        if (!db_) return;
        // A statement has been reading since the last look, made while it read: the
        // connection is still in that read transaction and sees the same schema.
        if (esquemaLeido_ && !cambiado && vistoLeyendo_ && !cursores_.Vacio() && cursores_.Vaciados() == vaciadosVistos_)
            return;
        const int version = VersionEsquema();
        vistoLeyendo_ = !cursores_.Vacio();
        vaciadosVistos_ = cursores_.Vaciados();
        if (esquemaLeido_ && version == versionEsquema_) return;
        if (esquemaLeido_) sentencias_.Vaciar();
        traductor_.FijarEsquema(std::make_shared<dialecto::Esquema>(dialecto::LeerEsquema(db_)));
        versionEsquema_ = version;
        esquemaLeido_ = true;
    }
    int VersionEsquema() {
        if (!versionSt_ && sqlite3_prepare_v3(db_, "PRAGMA schema_version", -1, SQLITE_PREPARE_PERSISTENT, &versionSt_, nullptr) != SQLITE_OK)
            return -1;
        int v = -1;
        if (sqlite3_step(versionSt_) == SQLITE_ROW) v = sqlite3_column_int(versionSt_, 0);
        sqlite3_reset(versionSt_);
        return v;
    }
    static bool EsCambioDeEsquema(const QString& sql) {
        return sql.startsWith(QLatin1String("CREATE "), Qt::CaseInsensitive) || sql.startsWith(QLatin1String("ALTER "), Qt::CaseInsensitive) ||
               sql.startsWith(QLatin1String("DROP "), Qt::CaseInsensitive);
    }

    void EjecutarSentencia(const QString& original, const dialecto::Traduccion& t, ResultadoLote& r, int nivel) {
        switch (t.tipo) {
            case dialecto::Traduccion::Nada: return;
            case dialecto::Traduccion::IniciarTransaccion: IniciarTransaccion(); return;
            case dialecto::Traduccion::ConfirmarTransaccion: ConfirmarTransaccion(); return;
            case dialecto::Traduccion::DeshacerTransaccion: DeshacerTransaccion(); return;
            case dialecto::Traduccion::Error:
                throw FalloMotor{ErrorProveedor(DB_E_ERRORSINCOMMAND, 0, "42000",
                                                "The embedded engine cannot run this statement: " + t.error)};
            case dialecto::Traduccion::Condicional: {
                if (nivel > 16)
                    throw FalloMotor{ErrorProveedor(DB_E_ERRORSINCOMMAND, 0, "42000", "Conditions nested too deep.")};
                ResultadoLote c;
                Paso(t.sql, original, c);
                const bool si = !c.datos.filas.empty() && !c.datos.filas[0].empty() && c.datos.filas[0][0].toLongLong() != 0;
                const QString& rama = si ? t.entonces : t.sino;
                if (!rama.trimmed().isEmpty()) {
                    dialecto::Traductor::Lote piezas = traductor_.Dividir(rama);
                    for (int i = 0; i < piezas.Cantidad(); ++i) EjecutarSentencia(piezas.Texto(i), piezas.Traducir(i), r, nivel + 1);
                }
                return;
            }
            case dialecto::Traduccion::Sentencia:
                Paso(t.sql, original, r, t.parametros);
                // A new table, column or view: the rewrite reads the schema again.
                if (EsCambioDeEsquema(t.sql)) AsegurarEsquema(true);
                return;
        }
    }

    // Prepares and steps one SQLite statement.
    void Paso(const QString& sql, const QString& original, ResultadoLote& r, const QStringList& parametros = {}) {
        const QByteArray u = sql.toUtf8();
        sqlite3_stmt* st = nullptr;
        ColumnasPtr columnas;
        Ligados ligados;
        int rc = sentencias_.Tomar(db_, u, &st, &columnas, &ligados);
        if (rc != SQLITE_OK) throw FalloMotor{MapearError(db_, rc, original)};
        if (!st) return;  // blank
        struct Fin {
            CacheSentencias& cache;
            const QByteArray& sql;
            sqlite3_stmt* s;
            ColumnasPtr& columnas;
            Ligados& ligados;
            ~Fin() { cache.Devolver(sql, s, std::move(columnas), std::move(ligados)); }
        } fin{sentencias_, u, st, columnas, ligados};
        if ((rc = Enlazar(st, parametros, ligados)) != SQLITE_OK) throw FalloMotor{MapearError(db_, rc, original)};
        const int ncol = sqlite3_column_count(st);
        const bool soloLectura = sqlite3_stmt_readonly(st);
        if (!soloLectura) MaterializarCursores();
        Recordset::Datos d;
        CacheFechas fechas;
        std::vector<bool> sinDeclarar;
        if (ncol > 0) {
            columnas = ColumnasDe(st, std::move(columnas));
            d.campos = columnas->campos;
            sinDeclarar = columnas->sinDeclarar;
        }
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            d.filas.emplace_back();
            LeerFila(st, d.campos, d.filas.back(), fechas);
        }
        if (rc != SQLITE_DONE) throw FalloMotor{MapearError(db_, rc, original)};
        // Columns of expressions take their type from what they hold.
        for (int i = 0; i < ncol; ++i) {
            const size_t k = static_cast<size_t>(i);
            if (!sinDeclarar[k]) continue;
            int t = adVarWChar;
            for (auto& f : d.filas) {
                const Variant& v = f[k];
                if (v.isNull()) continue;
                switch (v.typeId()) {
                    case QMetaType::LongLong: t = adInteger; break;
                    case QMetaType::Double: t = adDouble; break;
                    case QMetaType::QDateTime: t = adDBTimeStamp; break;
                    case QMetaType::QByteArray: t = adLongVarBinary; break;
                    default: t = adVarWChar; break;
                }
                break;
            }
            d.campos[k].Type = t;
            // The size the server would give the expression: its type's, or for text
            // the longest value.
            long largo = 0;
            switch (t) {
                case adInteger: largo = 4; break;
                case adDouble: largo = 8; break;
                case adDBTimeStamp: largo = 16; break;
                default:
                    for (auto& f : d.filas)
                        if (!f[k].isNull())
                            largo = std::max<long>(largo, t == adLongVarBinary ? f[k].toByteArray().size()
                                                                               : f[k].toString().size());
                    largo = std::max<long>(largo, 1);
                    break;
            }
            d.campos[k].DefinedSize = largo;
        }
        if (ncol > 0) {
            if (!r.conFilas) {
                r.conFilas = true;
                r.datos = std::move(d);
            }
        } else if (!soloLectura) {
            const long n = sqlite3_changes(db_);
            r.afectadas = (r.afectadas < 0 ? 0 : r.afectadas) + n;
        }
    }

    QString nombre_;
    QString ruta_;
    RegistroCursores cursores_;
    CacheSentencias sentencias_;
    dialecto::Traductor traductor_;
    // The last field PrimerValor looked for, by its name's text, in the columns of the
    // index it was found with (held, so no other list of columns takes its place).
    struct CampoVisto {
        std::shared_ptr<const IndiceCampos> indice;
        QString nombre;
        int posicion = -1;
    } campoVisto_;
    Variant valorVisto_;      // the value PrimerValor read last (a short text: its memory)
    ReservaPtr reserva_ = std::make_shared<ReservaFila>();  // row buffers left by the last cursor
    bool esquemaLeido_ = false;
    int versionEsquema_ = -1;
    bool vistoLeyendo_ = false;    // the schema version was last read while a cursor was open,
    unsigned vaciadosVistos_ = 0;  // and the cursor list had become empty so many times then
    sqlite3_stmt* versionSt_ = nullptr;
    sqlite3* db_ = nullptr;
    int tiempo_ = 30;
    int profundidad_ = 0;
};

}  // namespace

std::unique_ptr<Motor> CrearMotorSqlite() { return std::make_unique<MotorSqlite>(); }


}  // namespace ado
