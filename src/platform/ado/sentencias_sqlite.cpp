#include "platform/ado/sentencias_sqlite.h"

#include "platform/ado/dialecto.h"
#include "platform/ado/lexico.h"
#include "platform/ado/reglas.h"

#include <sqlite3.h>

#include <cstring>

namespace ado::sqlite {
namespace {

const QString kOrigen = QStringLiteral("Microsoft OLE DB Provider for SQL Server");

// Whether two statement texts are the same (most often the very bytes of the rewrite
// handed out again, then not compared byte by byte).
bool MismoTexto(const QByteArray& a, const QByteArray& b) {
    return a.size() == b.size() && (a.constData() == b.constData() || a == b);
}

}  // namespace

Error ErrorProveedor(long numero, long nativo, const QString& estado, const QString& texto) {
    Error e;
    e.Number = numero;
    e.NativeError = nativo;
    e.SQLState = estado;
    e.Description = texto;
    e.Source = kOrigen;
    return e;
}

Error ErrorDeConversion(const dialecto::ErrorConversion& e) {
    // (a statement nested too deeply is an error of the command, not of a value)
    if (e.nativo == dialecto::interno::kErrorAnidamiento) return ErrorProveedor(DB_E_ERRORSINCOMMAND, e.nativo, e.estado, e.mensaje);
    return ErrorProveedor(DB_E_CANTCONVERTVALUE, e.nativo, e.estado, e.mensaje);
}

Error MapearError(sqlite3* db, int rc, const QString& sentencia) {
    const int ext = db ? sqlite3_extended_errcode(db) : rc;
    const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    const int prim = ext & 0xff;
    // A value the server would not convert (the registered conversions give its message).
    if (dialecto::ErrorConversion conversion; prim == SQLITE_ERROR && dialecto::ErrorDeMensaje(msg, &conversion))
        return ErrorDeConversion(conversion);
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
    if (msg.startsWith(QLatin1String("ambiguous column name: ")))
        return ErrorProveedor(DB_E_ERRORSINCOMMAND, 209, "42000",
                              "Ambiguous column name '" + msg.mid(23).section(QLatin1Char('.'), -1) + "'.");
    if (msg.contains(QLatin1String("already exists")))
        return ErrorProveedor(DB_E_ERRORSINCOMMAND, 2714, "42S01", "There is already an object named in the database (" + msg + ").");
    if (msg.contains(QLatin1String("syntax error")) || msg.contains(QLatin1String("incomplete input")))
        return ErrorProveedor(DB_E_ERRORSINCOMMAND, 102, "42000", "Incorrect syntax (" + msg + "): " + sentencia.left(200));
    if (msg.startsWith(QLatin1String("no such function")))
        return ErrorProveedor(DB_E_ERRORSINCOMMAND, 195, "42000", msg);
    // The engine's own limits on how deep a statement nests (an expression's depth, its
    // reader's stack): what the server says of a statement nested too deeply.
    if (msg.startsWith(QLatin1String("Expression tree is too large")) || msg.contains(QLatin1String("parser stack overflow")))
        return ErrorProveedor(DB_E_ERRORSINCOMMAND, dialecto::interno::kErrorAnidamiento, "42000",
                              QString::fromLatin1(dialecto::interno::kMensajeAnidamiento));
    return ErrorProveedor(DB_E_ERRORSINCOMMAND, 0, "42000", msg);
}

void Sentencia::Finalizar() {
    if (st_) sqlite3_finalize(st_);
    st_ = nullptr;
}

int Sentencia::Preparar(sqlite3* db, const char* sql, int largo, unsigned flags) {
    Finalizar();
    return sqlite3_prepare_v3(db, sql, largo, flags, &st_, nullptr);
}

namespace {

// `texto` into `destino`, in the memory it has when nobody else holds it.
void Copiar(QString& destino, QStringView texto) {
    if (destino.isDetached() && destino.capacity() >= texto.size()) {
        destino.resize(texto.size());
        if (!texto.isEmpty()) std::memcpy(destino.data(), texto.data(), static_cast<size_t>(texto.size()) * sizeof(QChar));
    } else {
        destino = texto.toString();
    }
}

// Binds `t` to parameter i (from 0) in place of what `antes` held.
int Ligar(sqlite3_stmt* st, int i, const QString& t, Ligado& antes) {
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
    if (rc != SQLITE_OK) return rc;
    if (!ascii) antes.utf8 = std::move(u);  // the bytes bound before are let go once no longer bound
    return SQLITE_OK;
}

// Binds the value of the text literal `escrito` ('...', from its opening quote; a
// doubled quote taken once) to parameter i when it is ASCII, written straight into the bytes bound
// before (nobody else holds them). False, with nothing bound, otherwise.
bool LigarLiteral(sqlite3_stmt* st, int i, QStringView escrito, Ligado& antes) {
    if (!antes.utf8.isDetached() || antes.utf8.isNull() || escrito.isEmpty() || escrito[0] != QLatin1Char('\''))
        return false;
    const QStringView cuerpo = dialecto::CuerpoDeLiteral(escrito);
    for (const QChar c : cuerpo)
        if (c.unicode() >= 0x80) return false;
    antes.utf8.resize(cuerpo.size());
    char* d = antes.utf8.data();
    qsizetype n = 0;
    for (qsizetype k = 0; k < cuerpo.size(); ++k) {
        const char c = static_cast<char>(cuerpo[k].unicode());
        d[n++] = c;
        if (c == '\'' && k + 1 < cuerpo.size() && cuerpo[k + 1] == QLatin1Char('\'')) ++k;
    }
    antes.utf8.truncate(n);
    return sqlite3_bind_text(st, i + 1, antes.utf8.constData(), static_cast<int>(n), SQLITE_STATIC) == SQLITE_OK;
}

// Binds the number `t` (its text as the conversion gave it) to parameter i (from 0).
int LigarNumero(sqlite3_stmt* st, int i, const QString& t, dialecto::Lectura lectura) {
    if (dialecto::EsLecturaEntera(lectura) || lectura == dialecto::Lectura::Bit) {
        bool ok = false;
        const qlonglong v = t.toLongLong(&ok);
        if (ok) return sqlite3_bind_int64(st, i + 1, v);
    }
    return sqlite3_bind_double(st, i + 1, t.toDouble());
}

}  // namespace

int Enlazar(sqlite3_stmt* st, const QStringList& parametros, Ligados& ligados, const std::vector<dialecto::ParametroEscrito>& escritos,
            const std::vector<dialecto::Lectura>* lecturas, dialecto::ErrorConversion* conversion) {
    const qsizetype n = parametros.size() + static_cast<qsizetype>(escritos.size());
    const bool conocidos = ligados.size() == static_cast<size_t>(n) && sqlite3_bind_parameter_count(st) == n;
    if (!conocidos) {
        sqlite3_clear_bindings(st);  // a parameter without a value is NULL
        ligados.assign(static_cast<size_t>(n), Ligado{});
    }
    auto fallo = [&](int rc) {
        // What it holds is not known any more; nothing bound is left pointing at
        // the bytes let go.
        sqlite3_clear_bindings(st);
        ligados.clear();
        return rc;
    };
    for (qsizetype i = 0; i < parametros.size(); ++i) {
        Ligado& antes = ligados[static_cast<size_t>(i)];
        const QString& t = parametros[i];
        const dialecto::Lectura lectura =
            lecturas && static_cast<size_t>(i) < lecturas->size() ? (*lecturas)[static_cast<size_t>(i)] : dialecto::Lectura::Texto;
        // A value bound before is most often the very text kept then (the statement's
        // rewrite reused with one value changed). (A value bound from a literal as
        // written is known by that literal, not by its text.)
        if (conocidos && !antes.deEscrito && antes.lectura == lectura && (t.isSharedWith(antes.texto) || dialecto::Iguales(t, antes.texto)))
            continue;
        const int rc = dialecto::EsLecturaNumerica(lectura) ? LigarNumero(st, static_cast<int>(i), t, lectura)
                                                           : Ligar(st, static_cast<int>(i), t, antes);
        if (rc != SQLITE_OK) return fallo(rc);
        antes.texto = t;
        antes.lectura = lectura;
        antes.deEscrito = false;
    }
    for (size_t k = 0; k < escritos.size(); ++k) {
        const size_t i = static_cast<size_t>(parametros.size()) + k;
        Ligado& antes = ligados[i];
        const dialecto::ParametroEscrito& p = escritos[k];
        // The same literal read the same way: the value bound.
        if (conocidos && antes.deEscrito && antes.lectura == p.lectura && dialecto::Iguales(antes.escrito, p.escrito)) continue;
        antes.deEscrito = false;  // until it is bound
        if (p.lectura == dialecto::Lectura::Texto && LigarLiteral(st, static_cast<int>(i), p.escrito, antes)) {
            antes.texto = QString();  // its value is the literal's
        } else {
            QString t;
            dialecto::ErrorConversion error;
            if (!dialecto::ValorDeParametro(p, &t, &error)) {
                if (conversion) *conversion = error;
                return fallo(SQLITE_MISMATCH);
            }
            const int rc = dialecto::EsLecturaNumerica(p.lectura) ? LigarNumero(st, static_cast<int>(i), t, p.lectura)
                                                                 : Ligar(st, static_cast<int>(i), t, antes);
            if (rc != SQLITE_OK) return fallo(rc);
            antes.texto = std::move(t);
        }
        Copiar(antes.escrito, p.escrito);
        antes.lectura = p.lectura;
        antes.deEscrito = true;
    }
    return SQLITE_OK;
}

int CacheSentencias::Tomar(sqlite3* db, const QByteArray& sql, Sentencia* st, ColumnasPtr* columnas, Ligados* ligados) {
    // Whichever way it comes, no other statement of its text is left idle.
    tomadaSola_ = nullptr;
    if (reciente_.st && MismoTexto(reciente_.sql, sql)) {
        // (its text stays: the statement most often comes back at once)
        *st = std::move(reciente_.st);
        *columnas = std::move(reciente_.columnas);
        *ligados = std::move(reciente_.ligados);
        TomadaSola(*st);
        return SQLITE_OK;
    }
    auto it = libres_.find(ClaveTexto(sql));
    if (it != libres_.end()) {
        *st = std::move(it->second.st);
        *columnas = std::move(it->second.columnas);
        *ligados = std::move(it->second.ligados);
        orden_.erase(it->second.orden);
        libres_.erase(it);
        TomadaSola(*st);
        return SQLITE_OK;
    }
    columnas->reset();
    ligados->clear();
    const int rc = st->Preparar(db, sql.constData(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT);
    if (rc == SQLITE_OK && *st) TomadaSola(*st);
    return rc;
}

void CacheSentencias::Devolver(const QByteArray& sql, Sentencia st, ColumnasPtr columnas, Ligados ligados) {
    if (!st) return;
    const bool sola = st.get() == tomadaSola_ && devueltas_ == devueltasAlTomar_;
    tomadaSola_ = nullptr;
    ++devueltas_;
    sqlite3_reset(st.get());
    if (sql.size() > 8192 || (!sola && ((reciente_.st && MismoTexto(reciente_.sql, sql)) || libres_.count(ClaveTexto(sql)))))
        return;  // finalized as it goes
    if (reciente_.st) Guardar(std::move(reciente_.sql), std::move(reciente_.st), std::move(reciente_.columnas), std::move(reciente_.ligados));
    if (!MismoTexto(reciente_.sql, sql)) reciente_.sql = sql;
    reciente_.st = std::move(st);
    reciente_.columnas = std::move(columnas);
    reciente_.ligados = std::move(ligados);
}

CacheSentencias::ClaveTexto::ClaveTexto(QByteArray t) : sql(std::move(t)) {
    const char* p = sql.constData();
    const size_t n = static_cast<size_t>(sql.size());
    std::uint64_t h = 0x9e3779b97f4a7c15ULL ^ n;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * 0xff51afd7ed558ccdULL;
        h ^= h >> 32;
    }
    std::uint64_t resto = 0;
    std::memcpy(&resto, p + i, n - i);
    h = (h ^ resto) * 0xc4ceb9fe1a85ec53ULL;
    hash = static_cast<size_t>(h ^ (h >> 29));
}

bool CacheSentencias::ClaveTexto::operator==(const ClaveTexto& o) const { return hash == o.hash && MismoTexto(sql, o.sql); }

void CacheSentencias::Vaciar() {
    tomadaSola_ = nullptr;
    reciente_ = Reciente{};
    libres_.clear();
    orden_.clear();
}

void CacheSentencias::Guardar(QByteArray sql, Sentencia st, ColumnasPtr columnas, Ligados ligados) {
    orden_.emplace_front(std::move(sql));
    libres_.emplace(orden_.front(), Libre{std::move(st), std::move(columnas), std::move(ligados), orden_.begin()});
    while (libres_.size() > maximo_) {
        libres_.erase(orden_.back());
        orden_.pop_back();
    }
}

}  // namespace ado::sqlite
