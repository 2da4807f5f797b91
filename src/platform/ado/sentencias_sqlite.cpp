#include "platform/ado/sentencias_sqlite.h"

#include "platform/ado/actualizacion.h"
#include "platform/ado/dialecto.h"
#include "platform/ado/lexico.h"
#include "platform/ado/reglas.h"
#include "platform/ado/resumen.h"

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

// --- duplicate keys ---------------------------------------------------------------

using dialecto::interno::Lista;
using dialecto::interno::T;
using dialecto::Clave;
using dialecto::SinDelimitar;

// A statement run to its end on the engine: its rows (each value as text, NULL as a
// null text), or nothing when it fails.
std::vector<QStringList> Filas(sqlite3* db, const QString& sql) {
    std::vector<QStringList> r;
    sqlite3_stmt* st = nullptr;
    const QByteArray u = sql.toUtf8();
    if (sqlite3_prepare_v2(db, u.constData(), static_cast<int>(u.size()), &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return r;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList fila;
        for (int i = 0; i < sqlite3_column_count(st); ++i) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
            fila << (t ? QString::fromUtf8(t, sqlite3_column_bytes(st, i)) : QString());
        }
        r.push_back(fila);
    }
    sqlite3_finalize(st);
    return r;
}

bool Ejecutar(sqlite3* db, const QString& sql) {
    return sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

QString Nombrado(const QString& nombre) { return '"' + QString(nombre).replace('"', QLatin1String("\"\"")) + '"'; }

bool MismasColumnas(const QStringList& a, const QStringList& b) {
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].compare(b[i], Qt::CaseInsensitive) != 0) return false;
    return true;
}

// The key a duplicate broke: the unique index over its columns (as the engine names
// them), and what the server calls it.
struct ClaveRota {
    QString tabla;
    QStringList columnas;
    QString nombre;        // the index's or the constraint's name
    bool indice = false;   // a unique index (2601), not a constraint (2627)
    bool primaria = false; // the PRIMARY KEY constraint (else UNIQUE)
};

// The PRIMARY KEY or UNIQUE constraint over `columnas` in the table's definition as
// the engine keeps it: its name (empty when it has none), and whether it stands for the
// table's PRIMARY KEY (a key kept as UNIQUE beside an IDENTITY says so in a comment).
void RestriccionEnTabla(const QString& definicion, ClaveRota* k) {
    Lista L(definicion);
    int abre = L.Primero();
    while (L.EnRango(abre) && !L.EsTipo(abre, T::Abre)) abre = L.Sig(abre);
    if (!L.EnRango(abre)) return;
    const int cierre = L.Cierre(abre);
    std::vector<int> comas = L.Comas(abre, cierre);
    comas.push_back(cierre);
    auto listaDe = [&L](int a) {  // the column names of the parenthesis at `a`
        QStringList r;
        for (int x = L.Sig(a); L.EnRango(x) && x < L.Cierre(a); x = L.Sig(x))
            if ((L.ClaseDe(x) == T::Palabra || L.ClaseDe(x) == T::Nombre) && !L.EsClave(x, Clave::Asc) && !L.EsClave(x, Clave::Desc))
                r << SinDelimitar(L.Cadena(x));
        return r;
    };
    auto marcaPrimaria = [&L](int a, int b) { return L.Original(a, b).contains(QLatin1String(dialecto::kMarcaClavePrimaria)); };
    int desde = L.Sig(abre);
    for (int c : comas) {
        const int hasta = L.Ant(c);
        const int primero = desde;
        desde = L.Sig(c);
        if (primero > hasta) continue;
        int x = primero;
        QString nombre;
        if (L.EsClave(x, Clave::Constraint)) {
            nombre = SinDelimitar(L.Cadena(L.Sig(x)));
            x = L.Sig(L.Sig(x));
        }
        const bool primaria = L.EsClave(x, Clave::Primary);
        if (primaria || L.EsClave(x, Clave::Unique)) {  // a table's constraint
            int y = primaria ? L.Sig(L.Sig(x)) : L.Sig(x);
            if (!L.EsTipo(y, T::Abre) || !MismasColumnas(listaDe(y), k->columnas)) continue;
            k->nombre = nombre;
            k->primaria = k->primaria || primaria || marcaPrimaria(primero, hasta);
            return;
        }
        if (!nombre.isEmpty() || k->columnas.size() != 1) continue;
        // a column's own: CONSTRAINT n UNIQUE (a PRIMARY KEY keeps no name); the table's
        // constraints come after the columns
        if (SinDelimitar(L.Cadena(primero)).compare(k->columnas[0], Qt::CaseInsensitive) != 0) continue;
        for (int y = primero; y <= hasta && L.EnRango(y); y = L.Sig(y))
            if (L.EsClave(y, Clave::Constraint) && L.EsClave(L.Sig(L.Sig(y)), Clave::Unique)) k->nombre = SinDelimitar(L.Cadena(L.Sig(y)));
        k->primaria = k->primaria || marcaPrimaria(primero, hasta);
    }
}

// The key the engine's message names ("UNIQUE constraint failed: T.A, T.B", or "...: index
// 'X'"): its index, found among the table's unique ones by its columns; false when it is
// not found.
bool ClaveDeMensaje(sqlite3* db, const QString& msg, bool primariaDelMotor, ClaveRota* k) {
    const qsizetype dos = msg.indexOf(QLatin1String("failed: "));
    if (dos < 0) return false;
    const QString resto = msg.mid(dos + 8).trimmed();
    QString indice;
    if (resto.startsWith(QLatin1String("index '"))) {
        indice = resto.mid(7).chopped(1);
        const auto filas = Filas(db, QStringLiteral("SELECT tbl_name FROM sqlite_master WHERE type = 'index' AND name = %1")
                                         .arg(QLatin1Char('\'') + QString(indice).replace('\'', QLatin1String("''")) + QLatin1Char('\'')));
        if (filas.empty()) return false;
        k->tabla = filas[0][0];
    } else {
        for (const QString& parte : resto.split(QLatin1String(", "))) {
            const qsizetype punto = parte.indexOf(QLatin1Char('.'));
            if (punto <= 0) return false;
            k->tabla = parte.left(punto);
            k->columnas << parte.mid(punto + 1);
        }
    }
    // (the table's name as it was created)
    const auto tablas = Filas(db, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name = %1 COLLATE NOCASE")
                                      .arg(QLatin1Char('\'') + QString(k->tabla).replace('\'', QLatin1String("''")) + QLatin1Char('\'')));
    if (tablas.empty()) return false;
    k->tabla = tablas[0][0];
    const QString definicion = tablas[0][1];
    char origen = primariaDelMotor ? 'k' : 0;  // ('k': the table's rowid, its INTEGER PRIMARY KEY)
    for (const QStringList& i : Filas(db, QStringLiteral("PRAGMA index_list(%1)").arg(Nombrado(k->tabla)))) {
        if (i.size() < 4 || i[2] != QLatin1String("1")) continue;
        QStringList columnas;
        for (const QStringList& c : Filas(db, QStringLiteral("PRAGMA index_info(%1)").arg(Nombrado(i[1]))))
            if (c.size() >= 3) columnas << c[2];
        if (indice.isEmpty() ? !MismasColumnas(columnas, k->columnas) : i[1] != indice) continue;
        if (!indice.isEmpty()) k->columnas = columnas;
        k->nombre = i[1];
        origen = i[3].isEmpty() ? 'c' : i[3][0].toLatin1();
        break;
    }
    if (origen == 0) return false;
    k->indice = origen == 'c';
    if (k->indice) return true;
    k->nombre.clear();
    k->primaria = origen == 'p' || origen == 'k';
    RestriccionEnTabla(definicion, k);
    if (k->nombre.isEmpty()) {
        // (the server names a constraint declared without a name itself: PK__T__ and
        // sixteen hexadecimal digits of its own)
        const QString clave = k->tabla.toUpper() + QLatin1Char('|') + k->columnas.join(QLatin1Char(',')).toUpper();
        k->nombre = QStringLiteral("%1__%2__").arg(k->primaria ? QStringLiteral("PK") : QStringLiteral("UQ"), k->tabla) +
                    QStringLiteral("%1").arg(static_cast<quint64>(qHash(clave, 0x4b414c)), 16, 16, QLatin1Char('0')).toUpper();
    }
    return true;
}

// A key value as the server writes it in its message.
QString ValorDeClave(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
        case SQLITE_NULL: return QStringLiteral("<NULL>");
        case SQLITE_INTEGER: return QString::number(sqlite3_value_int64(v));
        case SQLITE_FLOAT: return QString::number(sqlite3_value_double(v), 'g', 15);
        case SQLITE_BLOB:
            return QStringLiteral("0x") +
                   QString::fromLatin1(QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)).toHex().toUpper());
        default:
            return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
    }
}

// The key value of the first row the statement `st` (just failed on the key `k`) would
// have written twice: the statement is run again in a savepoint, with temporary
// triggers that keep the key of the first row that finds its key taken and stop it
// there; then everything it did is undone. Empty when it is not found so.
QString ValorDuplicado(sqlite3* db, sqlite3_stmt* st, const ClaveRota& k) {
    if (!st || k.columnas.isEmpty()) return QString();
    QStringList iguales, nuevos, columnas;
    for (qsizetype i = 0; i < k.columnas.size(); ++i) {
        const QString c = Nombrado(k.columnas[i]);
        iguales << c + QStringLiteral(" = NEW.") + c;
        nuevos << QStringLiteral("NEW.") + c;
        columnas << QStringLiteral("v%1").arg(i);
    }
    const QString tabla = QStringLiteral("main.") + Nombrado(k.tabla);
    const QString cuerpo = QStringLiteral(" BEGIN INSERT INTO kal_clave_valor VALUES (%1); SELECT RAISE(FAIL, 'kal_clave'); END")
                               .arg(nuevos.join(QStringLiteral(", ")));
    const QString donde = iguales.join(QStringLiteral(" AND "));
    if (!Ejecutar(db, QStringLiteral("SAVEPOINT kal_clave"))) return QString();
    QString r;
    if (Ejecutar(db, QStringLiteral("CREATE TEMP TABLE kal_clave_valor (%1)").arg(columnas.join(QStringLiteral(", ")))) &&
        Ejecutar(db, QStringLiteral("CREATE TEMP TRIGGER kal_clave_alta BEFORE INSERT ON %1 WHEN EXISTS (SELECT 1 FROM %1 WHERE %2)%3")
                         .arg(tabla, donde, cuerpo)) &&
        Ejecutar(db, QStringLiteral("CREATE TEMP TRIGGER kal_clave_cambio BEFORE UPDATE ON %1 WHEN EXISTS (SELECT 1 FROM %1 WHERE %2 "
                                    "AND rowid <> OLD.rowid)%3")
                         .arg(tabla, donde, cuerpo))) {
        sqlite3_reset(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
        }
        sqlite3_reset(st);
        sqlite3_stmt* leer = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT * FROM temp.kal_clave_valor LIMIT 1", -1, &leer, nullptr) == SQLITE_OK &&
            sqlite3_step(leer) == SQLITE_ROW) {
            QStringList valores;
            for (int i = 0; i < sqlite3_column_count(leer); ++i) valores << ValorDeClave(sqlite3_column_value(leer, i));
            r = QLatin1Char('(') + valores.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
        sqlite3_finalize(leer);
    }
    Ejecutar(db, QStringLiteral("ROLLBACK TO kal_clave"));
    Ejecutar(db, QStringLiteral("RELEASE kal_clave"));
    return r;
}

// A duplicate key as the server reports it: 2601 for a unique index, 2627 with the
// constraint's kind for a PRIMARY KEY or UNIQUE constraint, with the key value.
Error ErrorDeClaveDuplicada(sqlite3* db, int ext, const QString& msg, sqlite3_stmt* st) {
    ClaveRota k;
    if (!ClaveDeMensaje(db, msg, ext == SQLITE_CONSTRAINT_PRIMARYKEY, &k))
        return ErrorProveedor(DB_E_INTEGRITYVIOLATION, ext == SQLITE_CONSTRAINT_PRIMARYKEY ? 2627 : 2601, "23000",
                              "Cannot insert duplicate key. (" + msg + ")");
    const QString valor = ValorDuplicado(db, st, k);
    const QString fin = valor.isEmpty() ? QString() : QStringLiteral(" The duplicate key value is %1.").arg(valor);
    const QString objeto = QStringLiteral("dbo.") + k.tabla;
    if (k.indice)
        return ErrorProveedor(DB_E_INTEGRITYVIOLATION, 2601, "23000",
                              QStringLiteral("Cannot insert duplicate key row in object '%1' with unique index '%2'.").arg(objeto, k.nombre) + fin);
    return ErrorProveedor(DB_E_INTEGRITYVIOLATION, 2627, "23000",
                          QStringLiteral("Violation of %1 constraint '%2'. Cannot insert duplicate key in object '%3'.")
                                  .arg(k.primaria ? QStringLiteral("PRIMARY KEY") : QStringLiteral("UNIQUE KEY"), k.nombre, objeto) +
                              fin);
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
    // (a statement nested too deeply, or a number written with too many digits, is an
    // error of the command, not of a value)
    if (e.nativo == dialecto::interno::kErrorAnidamiento || e.nativo == dialecto::interno::kErrorPrecision)
        return ErrorProveedor(DB_E_ERRORSINCOMMAND, e.nativo, e.estado, e.mensaje);
    return ErrorProveedor(DB_E_CANTCONVERTVALUE, e.nativo, e.estado, e.mensaje);
}

Error MapearError(sqlite3* db, int rc, const QString& sentencia, sqlite3_stmt* st) {
    const int ext = db ? sqlite3_extended_errcode(db) : rc;
    const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    const int prim = ext & 0xff;
    // A value the server would not convert (the registered conversions give its message).
    if (dialecto::ErrorConversion conversion; prim == SQLITE_ERROR && dialecto::ErrorDeMensaje(msg, &conversion))
        return ErrorDeConversion(conversion);
    if (prim == SQLITE_CONSTRAINT) {
        if (ext == SQLITE_CONSTRAINT_CHECK && msg.contains(QLatin1String(dialecto::kPrefijoLargo)))
            return ErrorProveedor(DB_E_DATAOVERFLOW, 8152, "22001", "String or binary data would be truncated.");
        if (ext == SQLITE_CONSTRAINT_PRIMARYKEY || ext == SQLITE_CONSTRAINT_UNIQUE) return ErrorDeClaveDuplicada(db, ext, msg, st);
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
    // A number no rewrite writes, in a stored view or table's text: the file is damaged.
    if (const QString danado = dialecto::MensajeDeObjetoDanado(db, msg); !danado.isEmpty())
        return ErrorProveedor(DB_E_ERRORSINCOMMAND, 0, "42000", danado);
    if (msg.startsWith(QLatin1String("no such function")))
        return ErrorProveedor(DB_E_ERRORSINCOMMAND, 195, "42000", msg);
    // A NOT NULL column added with ALTER TABLE whose constraints the rows already there
    // break (they take its default): the engine names no constraint. When the column's
    // only check is its length, the default does not fit it: the server's truncation.
    if (msg == QLatin1String("CHECK constraint failed") && st) {
        const QString sql = QString::fromUtf8(sqlite3_sql(st));
        if (sql.startsWith(QLatin1String("ALTER TABLE"), Qt::CaseInsensitive) &&
            sql.contains(QLatin1String(" NOT NULL "), Qt::CaseInsensitive) &&
            sql.count(QLatin1String(" CHECK ("), Qt::CaseInsensitive) == 1 &&
            sql.contains(QLatin1String(" CONSTRAINT ") + QLatin1String(dialecto::kPrefijoLargo), Qt::CaseInsensitive))
            return ErrorProveedor(DB_E_DATAOVERFLOW, 8152, "22001", "String or binary data would be truncated.");
    }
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

int CacheSentencias::BuscarReciente(const QByteArray& sql) const {
    for (size_t k = 0; k < kRecientes; ++k)
        if (recientes_[k].st && MismoTexto(recientes_[k].sql, sql)) return static_cast<int>(k);
    return -1;
}

int CacheSentencias::Tomar(sqlite3* db, const QByteArray& sql, Sentencia* st, ColumnasPtr* columnas, Ligados* ligados) {
    // Whichever way it comes, no other statement of its text is left idle.
    tomadaSola_ = nullptr;
    if (const int k = BuscarReciente(sql); k >= 0) {
        // (its text stays in the place: the statement most often comes back to it)
        Reciente& r = recientes_[static_cast<size_t>(k)];
        *st = std::move(r.st);
        *columnas = std::move(r.columnas);
        *ligados = std::move(r.ligados);
        TomadaSola(*st, static_cast<size_t>(k));
        return SQLITE_OK;
    }
    if (!libres_.empty()) {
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
    if (sql.size() > 8192 || (!sola && (BuscarReciente(sql) >= 0 || (!libres_.empty() && libres_.count(ClaveTexto(sql))))))
        return;  // finalized as it goes
    // Its place: the one of its text, else an empty one, else the one given back
    // longest ago, whose statement goes among the others. (The place it was taken
    // from, when none came back since, is still empty.)
    size_t en = kRecientes, vacia = kRecientes, antigua = 0;
    if (sola && tomadaDe_ < kRecientes && MismoTexto(recientes_[tomadaDe_].sql, sql)) en = tomadaDe_;
    for (size_t k = 0; en == kRecientes && k < kRecientes; ++k) {
        const Reciente& r = recientes_[k];
        if (!r.st) {
            if (r.sql.constData() == sql.constData() && r.sql.size() == sql.size()) {
                en = k;
                break;
            }
            if (vacia == kRecientes) vacia = k;
        } else if (r.devuelta < recientes_[antigua].devuelta || !recientes_[antigua].st) {
            antigua = k;
        }
    }
    if (en == kRecientes) en = vacia != kRecientes ? vacia : antigua;
    Reciente& r = recientes_[en];
    if (r.st) Guardar(std::move(r.sql), std::move(r.st), std::move(r.columnas), std::move(r.ligados));
    if (!MismoTexto(r.sql, sql)) r.sql = sql;
    r.st = std::move(st);
    r.columnas = std::move(columnas);
    r.ligados = std::move(ligados);
    r.devuelta = devueltas_;
}

CacheSentencias::ClaveTexto::ClaveTexto(QByteArray t) : sql(std::move(t)) {
    hash = static_cast<size_t>(ResumenDeBytes(sql.constData(), static_cast<size_t>(sql.size())));
}

bool CacheSentencias::ClaveTexto::operator==(const ClaveTexto& o) const { return hash == o.hash && MismoTexto(sql, o.sql); }

void CacheSentencias::Vaciar() {
    tomadaSola_ = nullptr;
    for (Reciente& r : recientes_) r = Reciente{};
    libres_.clear();
    orden_.clear();
}

void CacheSentencias::Guardar(QByteArray sql, Sentencia st, ColumnasPtr columnas, Ligados ligados) {
    orden_.emplace_front(std::move(sql));
    libres_.emplace(orden_.front(), Libre{std::move(st), std::move(columnas), std::move(ligados), orden_.begin()});
    while (libres_.size() + kRecientes > maximo_ && !libres_.empty()) {
        libres_.erase(orden_.back());
        orden_.pop_back();
    }
}

}  // namespace ado::sqlite
