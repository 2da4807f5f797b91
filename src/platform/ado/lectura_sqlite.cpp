#include "platform/ado/lectura_sqlite.h"

#include "platform/ado/formato.h"
#include "platform/lib/Contenido.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

#include <sqlite3.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ado::sqlite {
namespace {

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
    int ms = 0;  // (a datetime's ticks, as a number converted into one keeps them)
    if (t.size() > 20 && t[19] == QLatin1Char('.')) {
        const int n = std::min<int>(3, static_cast<int>(t.size()) - 20);
        if (!num(20, n, &ms)) return QDateTime();
        for (int k = n; k < 3; ++k) ms *= 10;
    }
    const QDate fecha(a, m, d);
    const QTime hora(h, mi, se, ms);
    if (!fecha.isValid() || !hora.isValid()) return QDateTime();
    return QDateTime(fecha, hora);
}

// The provider's type and size of a declared column type as the engine hands it:
// each distinct text is read once per thread (statements name the same few types
// over and over).
void TipoDeclaradoTexto(const char* declarado, Field* f) {
    struct Declarado {
        int tipo;
        long largo;
        int precision, escala;
    };
    thread_local std::unordered_map<std::string, Declarado> leidos;
    auto it = leidos.find(declarado);
    if (it == leidos.end()) {
        Declarado t{};
        const QString texto = QString::fromUtf8(declarado);
        TipoDeclarado(texto, &t.tipo, &t.largo);
        DecimalesDeclarados(texto, &t.precision, &t.escala);
        if (leidos.size() >= 1024) leidos.clear();
        it = leidos.emplace(declarado, t).first;
    }
    f->Type = it->second.tipo;
    f->DefinedSize = it->second.largo;
    f->Precision = it->second.precision;
    f->NumericScale = it->second.escala;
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
    if (k + 8 <= largo) {  // then eight (most codes and names end within them)
        const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(datos + k));
        if (_mm_movemask_epi8(b) != 0) return false;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destino + k), _mm_unpacklo_epi8(b, cero));
        k += 8;
    }
#endif
    for (; k < largo; ++k) {
        const unsigned char c = static_cast<unsigned char>(datos[k]);
        if (c >= 0x80) return false;
        destino[k] = c;
    }
    return true;
}

// A text that is not plain ASCII into the memory of `s` (room for `largo` bytes'
// worth of UTF-16), decoded as fromUtf8 decodes it (a byte order mark left out, a
// cut or wrong sequence read as the replacement character); false when it has not
// the room.
[[gnu::noinline]] bool DecodificarEnSuLugar(QString& s, const char* datos, int largo) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    if (s.capacity() < utf8.requiredSpace(largo)) return false;
    s.resize(utf8.requiredSpace(largo));
    QChar* d = s.data();
    const QChar* fin = utf8.appendToBuffer(d, QByteArrayView(datos, largo));
    s.truncate(fin - d);
    return true;
}

// A text into `valor`. `reutilizar`: the value holds the previous row's text of the
// column, and when nobody shares it any more and it has room, its buffer takes the
// new text (a forward-only cursor reads a column row after row).
void PonerTexto(Variant& valor, const char* datos, int largo, bool reutilizar) {
    if (reutilizar && valor.isDetached()) {
        if (const QString* t = vb::Contenido<QString>(valor)) {
            // (the value is nobody else's: its text is written in place)
            QString& s = *const_cast<QString*>(t);
            if (s.isDetached() && s.capacity() >= largo) {
                s.resize(largo);
                if (EnsancharAscii(datos, largo, reinterpret_cast<char16_t*>(s.data()))) return;
                if (DecodificarEnSuLugar(s, datos, largo)) return;
            }
        }
    }
    valor.setValue(QString::fromUtf8(datos, largo));
}

// A text of a date column: the date it reads as, else the text.
[[gnu::noinline]] void PonerFecha(Variant& valor, const char* datos, int largo, CacheFechas& fechas, bool reutilizar) {
    if (reutilizar) {
        if (const QDateTime* f = vb::Contenido<QDateTime>(valor); f && fechas.EsLaUltima(datos, largo, *f))
            return;  // the date of the row before, read from the same text
    }
    QDateTime f;
    if (fechas.LeerBytes(datos, largo, &f)) valor = f;
    else valor = QString::fromUtf8(datos, largo);
}

// The values that are neither a whole number nor a text of a column that keeps
// texts as they are.
[[gnu::noinline]] void LeerOtroValor(sqlite3_value* sv, Lectura como, Variant& valor, CacheFechas& fechas, bool reutilizar) {
    switch (sqlite3_value_type(sv)) {
        case SQLITE_NULL: valor = Variant(); break;
        case SQLITE_FLOAT: valor.setValue(sqlite3_value_double(sv)); break;
        case SQLITE_BLOB:
            valor = QByteArray(static_cast<const char*>(sqlite3_value_blob(sv)), sqlite3_value_bytes(sv));
            break;
        case SQLITE_TEXT: {
            const char* datos = reinterpret_cast<const char*>(sqlite3_value_text(sv));
            const int largo = sqlite3_value_bytes(sv);
            if (como == Lectura::Fecha) {
                PonerFecha(valor, datos, largo, fechas, reutilizar);
            } else if (como == Lectura::SinTipo) {
                QString s = QString::fromUtf8(datos, largo);
                if (reFecha().match(s).hasMatch()) {
                    QDateTime f = fechas.Leer(s);
                    valor = f.isValid() ? Variant(f) : Variant(s);
                } else {
                    valor = std::move(s);
                }
            } else {
                PonerTexto(valor, datos, largo, reutilizar);
            }
            break;
        }
    }
}

}  // namespace

QDateTime CacheFechas::Leer(const QString& t) {
    auto it = cache_.constFind(t);
    if (it != cache_.constEnd()) return *it;
    QDateTime d = LeerFecha(t);
    if (cache_.size() < 8192) cache_.insert(t, d);
    return d;
}

bool CacheFechas::LeerBytes(const char* datos, int largo, QDateTime* fecha) {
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

bool CacheFechas::EsLaUltima(const char* datos, int largo, const QDateTime& actual) const {
    return largo > 0 && largo == ultimo_.size() && ultima_.isValid() &&
           std::memcmp(&actual, &ultima_, sizeof(QDateTime)) == 0 &&
           std::memcmp(datos, ultimo_.constData(), static_cast<size_t>(largo)) == 0;
}

ColumnasPtr LeerCampos(sqlite3_stmt* st, const std::vector<int>* tipos, std::uint64_t huella) {
    auto c = std::make_shared<Columnas>();
    c->huella = huella;
    if (tipos) c->tipos = *tipos;
    const int ncol = sqlite3_column_count(st);
    // (types for more columns than the statement gives are for another statement)
    if (tipos && static_cast<int>(tipos->size()) > ncol) tipos = nullptr;
    c->campos.resize(static_cast<size_t>(ncol));
    c->sinDeclarar.resize(static_cast<size_t>(ncol));
    c->largoDeValores.resize(static_cast<size_t>(ncol));
    for (int i = 0; i < ncol; ++i) {
        const size_t k = static_cast<size_t>(i);
        Field& f = c->campos[k];
        f.Name = QString::fromUtf8(sqlite3_column_name(st, i));
        if (const char* dt = sqlite3_column_decltype(st, i)) {
            TipoDeclaradoTexto(dt, &f);
            continue;
        }
        // (the statement's types: the provider type, and a decimal's digits and decimals
        // in the higher bits, see CodigoDeResultado)
        const dialecto::CodigoResultado codigo = dialecto::DesempaquetarResultado(tipos && k < tipos->size() ? (*tipos)[k] : adEmpty);
        const int tipo = codigo.tipo;
        f.Type = tipo;
        f.Precision = codigo.precision;
        f.NumericScale = codigo.escala;
        f.DefinedSize = LargoDeTipo(tipo);
        c->sinDeclarar[k] = tipo == adEmpty;
        c->largoDeValores[k] = f.DefinedSize == 0;
        if (c->largoDeValores[k]) c->algunaSinDeclarar = true;
    }
    c->indice = IndexarNombres(c->campos);
    return c;
}

ColumnasPtr ColumnasDe(sqlite3_stmt* st, ColumnasPtr guardadas, const std::vector<int>* tipos, std::uint64_t huella) {
    static const std::vector<int> ninguno;
    const std::vector<int>& t = tipos ? *tipos : ninguno;
    if (guardadas && guardadas->huella == huella && guardadas->tipos == t &&
        static_cast<int>(guardadas->campos.size()) == sqlite3_column_count(st))
        return guardadas;
    return LeerCampos(st, tipos, huella);
}

long LargoDeTipo(int tipo) {
    switch (tipo) {
        case adTinyInt: return 1;
        case adSmallInt:
        case adBoolean: return 2;
        case adInteger:
        case adSingle: return 4;
        case adBigInt:
        case adDouble:
        case adCurrency: return 8;
        case adNumeric: return 19;
        case adDBDate: return 3;
        case adDate:
        case adDBTimeStamp: return 16;
        default: return 0;
    }
}

long LargoDeValor(const Variant& v) {
    if (v.isNull()) return 1;
    if (v.typeId() == QMetaType::QByteArray) return std::max<long>(v.toByteArray().size(), 1);
    return std::max<long>(v.toString().size(), 1);
}

int TipoDeValorLeido(sqlite3_stmt* st, int i, CacheFechas& fechas) {
    switch (sqlite3_column_type(st, i)) {
        case SQLITE_INTEGER: return adInteger;
        case SQLITE_FLOAT: return adDouble;
        case SQLITE_BLOB: return adLongVarBinary;
        case SQLITE_TEXT: {
            const QString s = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
            return reFecha().match(s).hasMatch() && fechas.Leer(s).isValid() ? adDBTimeStamp : adVarWChar;
        }
        default: return adEmpty;
    }
}

Lectura LecturaDeTipo(int tipo) {
    switch (tipo) {
        case adBoolean: return Lectura::Logico;
        case adCurrency:
        case adNumeric:
        case adDouble:
        case adSingle: return Lectura::Real;
        case adDBTimeStamp:
        case adDate:
        case adDBDate: return Lectura::Fecha;
        case adEmpty: return Lectura::SinTipo;
        default: return Lectura::Comun;
    }
}

// One value of the statement's current row, as the column's type reads it: the
// whole numbers and the texts as they are come first, every other value is read
// apart. The column's value is read through one call that locks the connection; what
// it holds is then read without further locks (the statement is stepped and read by
// one thread at a time, as every statement of a connection of the program).
void LeerValor(sqlite3_stmt* st, int i, Lectura como, Variant& valor, CacheFechas& fechas, bool reutilizar) {
    sqlite3_value* sv = sqlite3_column_value(st, i);
    const int guardado = sqlite3_value_type(sv);
    if (guardado == SQLITE_INTEGER) {
        const qlonglong v = sqlite3_value_int64(sv);
        if (como == Lectura::Logico) valor.setValue(v != 0);
        else if (como == Lectura::Real) valor.setValue(static_cast<double>(v));
        else valor.setValue(v);
        return;
    }
    if (guardado == SQLITE_TEXT && como == Lectura::Comun) {
        const char* datos = reinterpret_cast<const char*>(sqlite3_value_text(sv));
        PonerTexto(valor, datos, sqlite3_value_bytes(sv), reutilizar);
        return;
    }
    LeerOtroValor(sv, como, valor, fechas, reutilizar);
}

// The current row of the statement into `fila`, each value as the column's type reads.
void LeerFila(sqlite3_stmt* st, const std::vector<Field>& campos, std::vector<Variant>& fila, CacheFechas& fechas) {
    fila.resize(campos.size());
    for (size_t k = 0; k < campos.size(); ++k) LeerValor(st, static_cast<int>(k), campos[k].Type, fila[k], fechas);
}



void RegistroCursores::Quitar(CursorSqlite* c) {
    auto it = std::find(abiertos_.begin(), abiertos_.end(), c);
    if (it == abiertos_.end()) return;
    abiertos_.erase(it);
    if (!abiertos_.empty()) return;
    ++vaciados_;
    if (alVaciarse_) alVaciarse_();
}

CursorSqlite::CursorSqlite(sqlite3* db, Sentencia st, QByteArray sql, TextoEscrito original, RegistroCursores* registro,
                           CacheSentencias* cache, ColumnasPtr columnas, Ligados ligados, ReservaPtr reserva)
    : db_(db), st_(std::move(st)), sql_(std::move(sql)), original_(std::move(original)), registro_(registro), cache_(cache),
      columnas_(columnas ? std::move(columnas) : LeerCampos(st_.get())), ligados_(std::move(ligados)), reserva_(std::move(reserva)) {
    registro_->Agregar(this);
    // The statement's columns are shared with its later uses; a cursor whose
    // columns take their types or sizes from their values has a copy of its own.
    if (columnas_->algunaSinDeclarar) propios_ = columnas_->campos;
    campos_ = columnas_->algunaSinDeclarar ? &propios_ : &columnas_->campos;
    if (reserva_) {
        fila_ = std::move(reserva_->fila);
        leido_ = std::move(reserva_->leido);
        lecturas_ = std::move(reserva_->lecturas);
    }
    fila_.resize(campos_->size());
    leido_.assign(campos_->size(), 0);
    // The first row is stepped to now: a failing statement fails when it is
    // opened, and the columns without a known type take theirs from it.
    pendiente_ = Paso();
    if (columnas_->algunaSinDeclarar) TiposDeValores();
    lecturas_.resize(campos_->size());
    for (size_t k = 0; k < lecturas_.size(); ++k) lecturas_[k] = LecturaDeTipo((*campos_)[k].Type);
}

void CursorSqlite::TiposDeValores() {
    // A column's size from the value of the row it was typed on.
    auto largo = [&](size_t k, const Variant& v) {
        Field& f = propios_[k];
        if (columnas_->largoDeValores[k]) f.DefinedSize = LargoDeTipo(f.Type) ? LargoDeTipo(f.Type) : LargoDeValor(v);
    };
    std::vector<size_t> faltan;  // NULL so far
    for (size_t k = 0; k < propios_.size(); ++k) {
        if (!columnas_->largoDeValores[k]) continue;
        if (columnas_->sinDeclarar[k]) {
            const int tipo = pendiente_ ? TipoDeValorLeido(st_.get(), static_cast<int>(k), fechas_) : adEmpty;
            if (tipo == adEmpty) {
                faltan.push_back(k);
                continue;
            }
            propios_[k].Type = tipo;
        }
        if (pendiente_) {
            LeerValor(st_.get(), static_cast<int>(k), propios_[k].Type, fila_[k], fechas_);
            leido_[k] = 1;
            largo(k, fila_[k]);
        } else {
            largo(k, Variant());
        }
    }
    if (!faltan.empty() && pendiente_) {
        // The rows up to the one where each of these columns holds a value are read
        // ahead (each value read as its column's type, known by then): the first
        // row whole, the others into the rows to come.
        for (size_t k = 0; k < fila_.size(); ++k)
            if (!leido_[k]) {
                LeerValor(st_.get(), static_cast<int>(k), propios_[k].Type, fila_[k], fechas_);
                leido_[k] = 1;
            }
        resto_ = std::make_unique<std::deque<std::vector<Variant>>>();
        while (!faltan.empty()) {
            bool hay = false;
            try {
                hay = Paso();
            } catch (const FalloMotor& f) {
                errorResto_ = f.error;  // after the rows read
            }
            if (!hay) break;
            for (size_t k : faltan) propios_[k].Type = TipoDeValorLeido(st_.get(), static_cast<int>(k), fechas_);
            resto_->emplace_back();
            LeerFila(st_.get(), propios_, resto_->back(), fechas_);
            for (auto it = faltan.begin(); it != faltan.end();) {
                if (propios_[*it].Type == adEmpty) {
                    ++it;
                    continue;
                }
                largo(*it, resto_->back()[*it]);
                it = faltan.erase(it);
            }
        }
    }
    for (size_t k : faltan) {
        propios_[k].Type = adVarWChar;  // NULL all through
        propios_[k].DefinedSize = 1;
    }
}

CursorSqlite::~CursorSqlite() {
    Soltar();
    if (reserva_ && !materializado_ && fila_.size() <= 256) {
        reserva_->fila = std::move(fila_);
        reserva_->leido = std::move(leido_);
        reserva_->lecturas = std::move(lecturas_);
    }
}

bool CursorSqlite::Siguiente(std::vector<Variant>&) {
    if (pendiente_) {
        pendiente_ = false;
        return true;
    }
    if (cerradoPorMotor_) throw FalloMotor{Cerrado()};
    if (resto_ && !resto_->empty()) {
        fila_ = std::move(resto_->front());
        resto_->pop_front();
        std::fill(leido_.begin(), leido_.end(), 1);
        return true;
    }
    if (errorResto_) {
        const Error e = *errorResto_;
        errorResto_.reset();
        throw FalloMotor{e};
    }
    if (materializado_ || !st_ || !Paso()) return false;
    std::fill(leido_.begin(), leido_.end(), 0);
    return true;
}

namespace {

[[noreturn, gnu::noinline, gnu::cold]] void FallarCerrado(const Error& e) {
    throw plataforma::ErrorVB(e.Number, e.Description, e.Source);
}

}  // namespace

const Variant& CursorSqlite::Valor(int i) {
    const size_t k = static_cast<size_t>(i);
    if (leido_[k]) return fila_[k];
    if (!st_) [[unlikely]] FallarCerrado(Cerrado());
    LeerValor(st_.get(), i, lecturas_[k], fila_[k], fechas_, true);
    leido_[k] = 1;
    return fila_[k];
}

void CursorSqlite::Materializar() {
    if (!st_ || materializado_) return;
    sqlite3_stmt* st = st_.get();
    const bool enFila = filaActual_;
    if (enFila)
        for (size_t k = 0; k < campos_->size(); ++k)
            if (!leido_[k]) {
                LeerValor(st, static_cast<int>(k), (*campos_)[k].Type, fila_[k], fechas_);
                leido_[k] = 1;
            }
    materializado_ = true;
    if (!resto_) resto_ = std::make_unique<std::deque<std::vector<Variant>>>();
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        resto_->emplace_back();
        LeerFila(st, *campos_, resto_->back(), fechas_);
    }
    if (rc != SQLITE_DONE) errorResto_ = MapearError(db_, rc, original_.Texto());
    std::fill(leido_.begin(), leido_.end(), 1);
    Soltar();
}

void CursorSqlite::CerrarPorMotor() {
    cache_ = nullptr;
    Soltar();
    cerradoPorMotor_ = true;
}

Error CursorSqlite::Cerrado() {
    return ErrorProveedor(E_FAIL, 0, "HY000", "The connection was closed while its rows were being read.");
}

bool CursorSqlite::Paso() {
    const int rc = sqlite3_step(st_.get());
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

void CursorSqlite::Soltar() {
    if (st_) {
        if (cache_) cache_->Devolver(sql_, std::move(st_), columnas_, std::move(ligados_));
        else st_.Finalizar();
    }
    if (registro_) registro_->Quitar(this);
    registro_ = nullptr;
}

}  // namespace ado::sqlite
