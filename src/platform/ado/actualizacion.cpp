// The SQL Server text of the stored objects kept in the file, and the upgrade of a file
// written by an older rewrite (see actualizacion.h).
#include "platform/ado/actualizacion.h"

#include "platform/ado/esquema.h"
#include "platform/ado/formato.h"
#include "platform/ado/arbol.h"
#include "platform/ado/funciones.h"
#include "platform/ado/lexico.h"
#include "platform/ado/traductor.h"
#include "platform/ado/valores.h"

#include <QDir>
#include <QFile>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <utility>

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ado::dialecto {
namespace {

std::function<void()>& DuranteActualizacion() {
    static std::function<void()> gancho;
    return gancho;
}
std::function<int(PasoDeActualizacion)>& FalloDeMotor() {
    static std::function<int(PasoDeActualizacion)> gancho;
    return gancho;
}

// A failure of the upgrade: what went wrong, in Spanish, and the engine's (extended)
// error code when the engine failed (0: a refusal of the upgrade's own checks).
struct FallaActualizacion {
    QString motivo;
    int codigo = 0;
    bool recordable = true;  // (false: a refusal the file is not to remember)
};

// An engine's failure that says nothing of the file's texts or rows, and may not happen
// again: a read or write error, a full disk, no memory, an interrupt, a file busy,
// locked, read-only, damaged or not there. Not remembered as a refused upgrade.
bool Pasajera(int codigo) {
    switch (codigo & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_READONLY:
        case SQLITE_INTERRUPT:
        case SQLITE_IOERR:
        case SQLITE_CORRUPT:
        case SQLITE_FULL:
        case SQLITE_CANTOPEN:
        case SQLITE_PROTOCOL:
        case SQLITE_NOTADB:
        case SQLITE_PERM:
        case SQLITE_ABORT:
        case SQLITE_AUTH: return true;
        default: return false;
    }
}

}  // namespace

QString MensajeMotor(int codigo, const char* texto) {
    switch (codigo & 0xff) {
        case SQLITE_FULL: return QStringLiteral("el disco está lleno");
        case SQLITE_IOERR: return QStringLiteral("falló la lectura o escritura del disco");
        case SQLITE_BUSY:
        case SQLITE_LOCKED: return QStringLiteral("otro programa tiene la base de datos bloqueada");
        case SQLITE_READONLY: return QStringLiteral("el archivo no se puede escribir");
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB: return QStringLiteral("el archivo está dañado");
        case SQLITE_NOMEM: return QStringLiteral("no hay memoria suficiente");
        case SQLITE_INTERRUPT: return QStringLiteral("la operación se interrumpió");
        case SQLITE_CANTOPEN: return QStringLiteral("no se pudo abrir el archivo");
        case SQLITE_PERM:
        case SQLITE_AUTH: return QStringLiteral("no tiene permiso sobre el archivo");
        default: return QString::fromUtf8(texto ? texto : sqlite3_errstr(codigo));
    }
}

namespace {

[[noreturn]] void FallaMotor(int codigo, const char* texto = nullptr) { throw FallaActualizacion{MensajeMotor(codigo, texto), codigo}; }

// The failure the tests ask for at `paso`, thrown as the engine's.
void ProbarFallo(PasoDeActualizacion paso) {
    if (FalloDeMotor()) [[unlikely]]
        if (const int rc = FalloDeMotor()(paso); rc != SQLITE_OK) FallaMotor(rc);
}

// One statement of the engine's own text with its parameters, stepped to its end.
// Throws FallaActualizacion with the engine's message.
class Consulta {
public:
    Consulta(sqlite3* db, const QString& sql) : db_(db) {
        const QByteArray u = sql.toUtf8();
        if (sqlite3_prepare_v2(db, u.constData(), static_cast<int>(u.size()), &st_, nullptr) != SQLITE_OK) Fallo();
    }
    ~Consulta() { sqlite3_finalize(st_); }
    Consulta(const Consulta&) = delete;
    Consulta& operator=(const Consulta&) = delete;
    Consulta& Texto(int i, const QString& v) {
        const QByteArray u = v.toUtf8();
        sqlite3_bind_text(st_, i, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
        return *this;
    }
    // The next row; false at the end.
    bool Fila() {
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) Fallo();
        return false;
    }
    void Correr() {
        while (Fila()) {
        }
    }
    QString Columna(int i) const {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st_, i)), sqlite3_column_bytes(st_, i));
    }
    int Entero(int i) const { return sqlite3_column_int(st_, i); }
    int Columnas() const { return sqlite3_column_count(st_); }
    sqlite3_stmt* get() const { return st_; }
    // The whole row as text (for comparing two rows).
    QStringList Todo() const {
        QStringList r;
        for (int i = 0; i < Columnas(); ++i)
            r << (sqlite3_column_type(st_, i) == SQLITE_NULL ? QStringLiteral("<null>") : Columna(i));
        return r;
    }

private:
    [[noreturn]] void Fallo() { FallaMotor(sqlite3_extended_errcode(db_), sqlite3_errmsg(db_)); }
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
};

void Correr(sqlite3* db, const QString& sql) { Consulta(db, sql).Correr(); }

// The definition of the record of a failed upgrade, as the program makes it and the
// engine keeps it: a table of that name with another definition is not the program's.
const QString& DefinicionIntento() {
    static const QString d = QStringLiteral("CREATE TABLE %1 (version INTEGER NOT NULL, compilacion TEXT NOT NULL, esquema TEXT NOT NULL, "
                                            "motivo TEXT NOT NULL, tabla TEXT NOT NULL)")
                                 .arg(QLatin1String(kTablaIntento));
    return d;
}
// The body of each trigger the program makes with the record.
constexpr const char* kCuerpoDisparador = "BEGIN DELETE FROM kal_intento; END";

// The rows of `sql` (one parameter: `nombre`), each as its texts.
QList<QStringList> Filas(sqlite3* db, const QString& sql, const QString& nombre) {
    QList<QStringList> r;
    Consulta c(db, sql);
    c.Texto(1, nombre);
    while (c.Fila()) r << c.Todo();
    return r;
}

bool HayTabla(sqlite3* db, const QString& nombre) {
    Consulta c(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"));
    c.Texto(1, nombre);
    return c.Fila();
}

// The name of an object as the rewrite writes it at `i` of its text (a plain word, or
// in double quotes with doubled quotes inside); `i` moves past it.
QString LeerNombre(const QString& sql, qsizetype& i) {
    while (i < sql.size() && sql[i].isSpace()) ++i;
    QString r;
    if (i < sql.size() && sql[i] == QLatin1Char('"')) {
        for (++i; i < sql.size(); ++i) {
            if (sql[i] == QLatin1Char('"')) {
                if (i + 1 < sql.size() && sql[i + 1] == QLatin1Char('"')) {
                    r += QLatin1Char('"');
                    ++i;
                    continue;
                }
                ++i;
                break;
            }
            r += sql[i];
        }
        return r;
    }
    while (i < sql.size() && (sql[i].isLetterOrNumber() || sql[i] == QLatin1Char('_'))) r += sql[i++];
    return r;
}
// The next word (letters) at `i`, upper case; `i` moves past it.
QString LeerPalabra(const QString& sql, qsizetype& i) {
    while (i < sql.size() && sql[i].isSpace()) ++i;
    QString r;
    while (i < sql.size() && sql[i].isLetter()) r += sql[i++].toUpper();
    return r;
}

void CrearTablaFuentes(sqlite3* db) {
    Correr(db, QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\n"
                              "    orden INTEGER PRIMARY KEY,\n"
                              "    objeto TEXT NOT NULL COLLATE NOCASE,\n"
                              "    clase TEXT NOT NULL,\n"
                              "    texto TEXT NOT NULL\n)")
                   .arg(QLatin1String(kTablaFuentes)));
}

void Insertar(sqlite3* db, const Fuente& f) {
    Consulta(db, QStringLiteral("INSERT INTO %1 (objeto, clase, texto) VALUES (?1, ?2, ?3)").arg(QLatin1String(kTablaFuentes)))
        .Texto(1, f.objeto)
        .Texto(2, f.clase)
        .Texto(3, f.texto)
        .Correr();
}

// A database in memory with the registered functions, where the upgrade runs the
// rewrites of the file's kept texts before any of them reaches the file.
struct Memoria {
    sqlite3* db = nullptr;
    Memoria() {
        // What makes running a stored text here safe: SQLITE_OPEN_MEMORY keeps the
        // database in this process's memory only (no file is named, made or written,
        // whatever the text), no other database may be attached to it (its limit of
        // attached databases is 0, so an ATTACH in a text fails), and only the rewrite
        // of a kept text checked to be its object's CREATE TABLE, ALTER TABLE or CREATE
        // VIEW runs here (ComprobarFuente).
        if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr) != SQLITE_OK) {
            const int rc = db ? sqlite3_extended_errcode(db) : SQLITE_NOMEM;
            sqlite3_close(db);
            db = nullptr;
            FallaMotor(rc);
        }
        sqlite3_limit(db, SQLITE_LIMIT_ATTACHED, 0);
        QString e;
        if (!RegistrarExtensiones(db, &e)) {
            sqlite3_close(db);
            db = nullptr;
            throw FallaActualizacion{e, SQLITE_ERROR};
        }
    }
    ~Memoria() { sqlite3_close(db); }
    Memoria(const Memoria&) = delete;
    Memoria& operator=(const Memoria&) = delete;
};

// The rewrite of a kept statement by `t` (its schema that of the database in memory
// as it is now).
QString Reescribir(Traductor& t, const Fuente& f) {
    const Traduccion r = t.Traducir(f.texto);
    if (r.tipo != Traduccion::Sentencia || !r.parametros.isEmpty() || r.sql.isEmpty())
        throw FallaActualizacion{QStringLiteral("%1 %2: %3").arg(f.clase == QLatin1String("view") ? QStringLiteral("la vista")
                                                                                                   : QStringLiteral("la tabla"),
                                                                  f.objeto,
                                                                  r.error.isEmpty() ? QStringLiteral("su texto no se reescribe")
                                                                                    : r.error)};
    return r.sql;
}

// The definition the engine keeps of a table (empty when there is none).
QString Definicion(sqlite3* db, const QString& tabla) {
    Consulta c(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE"));
    c.Texto(1, tabla);
    return c.Fila() ? c.Columna(0) : QString();
}

// What of a table decides how its rows and indexes are kept: its columns (names,
// declared types, NOT NULL, key, generated or not) with their collations, rowid or
// not, and the indexes its keys make, with their columns and collations. Two tables of
// the same shape keep their rows alike; only their defaults, checks and computed
// columns' expressions may differ.
QStringList Forma(sqlite3* db, const QString& tabla) {
    QStringList r;
    const QByteArray u = tabla.toUtf8();
    for (const QStringList& c : Filas(db, QStringLiteral("SELECT cid, name, type, \"notnull\", pk, hidden FROM pragma_table_xinfo(?1)"), tabla)) {
        r << c.join(QLatin1Char('|'));
        const char* tipo = nullptr;
        const char* colacion = nullptr;
        int noNulo = 0, clave = 0, autoincremento = 0;
        const QByteArray columna = c.value(1).toUtf8();
        if (sqlite3_table_column_metadata(db, "main", u.constData(), columna.constData(), &tipo, &colacion, &noNulo, &clave,
                                          &autoincremento) == SQLITE_OK)
            r << QStringLiteral("%1 %2").arg(QString::fromUtf8(colacion ? colacion : "")).arg(autoincremento);
    }
    for (const QStringList& c : Filas(db, QStringLiteral("SELECT wr, strict FROM pragma_table_list(?1) WHERE schema = 'main'"), tabla))
        r << c.join(QLatin1Char('|'));
    for (const QStringList& i : Filas(db, QStringLiteral("SELECT name, \"unique\", origin, partial FROM pragma_index_list(?1) "
                                                         "WHERE origin <> 'c' ORDER BY name"),
                                      tabla)) {
        r << i.join(QLatin1Char('|'));
        for (const QStringList& c : Filas(db, QStringLiteral("SELECT seqno, cid, name, \"desc\", coll, \"key\" FROM pragma_index_xinfo(?1)"), i[0]))
            r << c.join(QLatin1Char('|'));
    }
    return r;
}

// The object a kept text is the statement of, as its tree reads it: CREATE TABLE,
// ALTER TABLE or CREATE VIEW of the object it is kept for, one statement, a view's
// query read whole. Anything else (a DELETE, an INSERT, two statements, a view of
// another name) throws: the upgrade runs no kept text that is not its object's.
void ComprobarFuente(const Fuente& f) {
    auto falla = [&](const QString& porque) {
        return FallaActualizacion{QStringLiteral("%1 %2: su texto guardado %3").arg(f.clase == QLatin1String("view") ? QStringLiteral("la vista")
                                                                                                          : QStringLiteral("la tabla"),
                                                                                   f.objeto, porque),
                                  0, false};
    };
    std::vector<Token> tokens;
    std::vector<Enlace> enlaces;
    Lexear(f.texto, tokens);
    Enlazar(tokens, enlaces);
    const TokensLeidos L(f.texto, tokens, enlaces);
    for (const Token& t : tokens)
        if (t.marcas & kAbierto) throw falla(QStringLiteral("no está completo"));
    for (int i = L.Primero(); i < L.size(); i = L.Sig(i)) {
        // (one statement: a semicolon only at its end)
        if (L.ClaseDe(i) == Clase::PuntoComa)
            for (int j = L.Sig(i); j < L.size(); j = L.Sig(j))
                if (L.ClaseDe(j) != Clase::PuntoComa) throw falla(QStringLiteral("tiene más de una sentencia"));
    }
    const int verbo = L.Primero();
    const int clase = L.Sig(verbo);
    const bool vista = L.EsClave(verbo, Clave::Create) && L.EsClave(clase, Clave::View);
    const bool tabla = (L.EsClave(verbo, Clave::Create) || L.EsClave(verbo, Clave::Alter)) && L.EsClave(clase, Clave::Table);
    if (!(vista && f.clase == QLatin1String("view")) && !(tabla && f.clase == QLatin1String("table")))
        throw falla(QStringLiteral("no es su CREATE TABLE, ALTER TABLE o CREATE VIEW"));
    // The name: its last part ([dbo].[X], dbo.X), as the engine keeps it.
    int nombre = L.Sig(clase);
    while (L.EsTipo(L.Sig(nombre), Clase::Punto)) nombre = L.Sig(L.Sig(nombre));
    QString escrito;
    if (L.ClaseDe(nombre) == Clase::Nombre) {
        const QStringView e = L.Escrito(nombre);
        escrito = e.mid(1, e.size() - 2).toString();
        escrito.replace(e.front() == QLatin1Char('[') ? QStringLiteral("]]") : QStringLiteral("\"\""),
                        e.front() == QLatin1Char('[') ? QStringLiteral("]") : QStringLiteral("\""));
    } else if (L.ClaseDe(nombre) == Clase::Palabra) {
        escrito = L.Escrito(nombre).toString();
    }
    if (escrito.compare(f.objeto, Qt::CaseInsensitive) != 0) throw falla(QStringLiteral("es de otro objeto (%1)").arg(escrito));
    if (vista) {
        interno::Arbol a;
        interno::LeerArbol(L, nullptr, a);
        if (!a.completo || a.consulta < 0) throw falla(QStringLiteral("no es una vista que se lea entera"));
    }
}

// What the upgrade may do while it writes a view again: create that view (the engine
// writing its row of the schema), reading what its query reads; nothing else.
int AutorizarVista(void* vista, int accion, const char* a, const char*, const char*, const char*) {
    switch (accion) {
        case SQLITE_CREATE_VIEW: return a && sqlite3_stricmp(a, static_cast<const QByteArray*>(vista)->constData()) == 0 ? SQLITE_OK : SQLITE_DENY;
        case SQLITE_INSERT:
        case SQLITE_UPDATE: return a && (sqlite3_stricmp(a, "sqlite_master") == 0 || sqlite3_stricmp(a, "sqlite_schema") == 0) ? SQLITE_OK : SQLITE_DENY;
        case SQLITE_SELECT:
        case SQLITE_READ:
        case SQLITE_FUNCTION:
        case SQLITE_RECURSIVE: return SQLITE_OK;
        default: return SQLITE_DENY;
    }
}

// Runs `sql`, the rewrite of the view `vista`'s kept text, on `db`: it may only create
// that view.
void CrearVista(sqlite3* db, const QString& vista, const QString& sql) {
    const QByteArray nombre = vista.toUtf8();
    sqlite3_set_authorizer(db, &AutorizarVista, const_cast<QByteArray*>(&nombre));
    struct Quitar {
        sqlite3* db;
        ~Quitar() { sqlite3_set_authorizer(db, nullptr, nullptr); }
    } quitar{db};
    Correr(db, sql);
}

QString Citado(const QString& nombre) { return QLatin1Char('"') + QString(nombre).replace('"', QLatin1String("\"\"")) + QLatin1Char('"'); }

// The expressions of the CHECK constraints of a table's definition as the engine keeps
// it (the rewrite's text), read by the layer's lexer: the tokens between the
// parenthesis after each CHECK and the one that closes it. A definition left open (a
// literal, name, comment or parenthesis not closed) throws.
QStringList Comprobaciones(const QString& sql) {
    std::vector<Token> tokens;
    std::vector<Enlace> enlaces;
    Lexear(sql, tokens);
    Enlazar(tokens, enlaces);
    const TokensLeidos L(sql, tokens, enlaces);
    const FallaActualizacion abierta{QStringLiteral("su nueva definición no está completa")};
    for (const Token& t : tokens)
        if (t.marcas & kAbierto) throw abierta;
    QStringList r;
    for (int i = L.Primero(); i < L.size(); i = L.Sig(i)) {
        const int abre = L.Sig(i);
        if (!L.EsClave(i, Clave::Check) || !L.EsTipo(abre, Clase::Abre)) continue;
        const int cierra = L.Cierre(abre);
        if (cierra >= L.size()) throw abierta;
        r << L.Original(L.Sig(abre), L.Ant(cierra));
        i = cierra;
    }
    return r;
}

// Whether the engine's message is the server's overflow error (8115): what a checked
// whole-number step raises.
bool EsDesborde(const QString& mensaje) {
    ErrorConversion e;
    return ErrorDeMensaje(mensaje, &e) && e.nativo == 8115;
}

// The rows of `tabla` in `db` against the checks of its new definition `nueva`, read
// before anything is written. A row whose check is false, or raises an error other than
// the server's overflow error, refuses the upgrade (a refusal); a row whose check raises
// 8115 (a whole-number step an earlier rewrite did not check, now checked) is kept as
// it is when the other checks of the row hold: true when there is one. A failure of the
// engine while reading (Pasajera) refuses the upgrade too, as the engine's failure.
bool ComprobarFilas(sqlite3* db, const QString& tabla, const QString& nueva) {
    QStringList checks;
    try {
        checks = Comprobaciones(nueva);
    } catch (const FallaActualizacion& e) {
        throw FallaActualizacion{QStringLiteral("la tabla %1: %2").arg(tabla, e.motivo)};
    }
    if (checks.isEmpty()) return false;
    const QString t = Citado(tabla);
    auto falla = [&](const QString& porque) {
        return FallaActualizacion{QStringLiteral("la tabla %1 tiene filas que su nueva definición no admite (%2)").arg(tabla, porque)};
    };
    // A failure while reading a row: a row refused (thrown as it is), the engine's
    // failure (thrown, said of the table), or the error the row's check raised (returned).
    auto error = [&](const FallaActualizacion& e) {
        if (e.codigo == 0) throw e;
        if (Pasajera(e.codigo))
            throw FallaActualizacion{QStringLiteral("no se pudieron leer las filas de la tabla %1 (%2)").arg(tabla, e.motivo), e.codigo};
        return e.motivo;
    };
    // (each query only reads: what it runs is the checks' expressions over the rows)
    auto consulta = [&](const QString& sql) {
        auto c = std::make_unique<Consulta>(db, sql);
        if (!sqlite3_stmt_readonly(c->get())) throw falla(QStringLiteral("una restricción que no solo lee"));
        return c;
    };
    auto fila = [](Consulta& c) {
        ProbarFallo(PasoDeActualizacion::LecturaDeComprobacion);
        return c.Fila();
    };
    bool conFilas = false;
    {
        Consulta c(db, QStringLiteral("SELECT NOT wr FROM pragma_table_list(?1) WHERE schema = 'main'"));
        c.Texto(1, tabla);
        conFilas = c.Fila() && c.Entero(0) == 1;
    }
    QString columnas;
    for (const QString& e : checks) columnas += QStringLiteral(", coalesce(NOT (%1), 0)").arg(e);
    if (!conFilas) {
        // (a table without rowids: every check at once, any error refuses)
        try {
            const auto c = consulta(QStringLiteral("SELECT 0%1 FROM main.%2").arg(columnas, t));
            while (fila(*c))
                for (int i = 1; i < c->Columnas(); ++i)
                    if (c->Entero(i)) throw falla(QStringLiteral("CHECK (%1)").arg(checks[i - 1]));
        } catch (const FallaActualizacion& e) {
            throw falla(error(e));
        }
        return false;
    }
    // First every row at once, the engine keeping those whose checks all hold: none left
    // and no error, the table passes (the usual case). A row left, or the overflow error,
    // is looked at row by row below.
    try {
        QString alguna;
        for (const QString& e : checks)
            alguna += (alguna.isEmpty() ? QString() : QStringLiteral(" OR ")) + QStringLiteral("coalesce(NOT (%1), 0)").arg(e);
        const auto c = consulta(QStringLiteral("SELECT rowid FROM main.%1 WHERE %2 LIMIT 1").arg(t, alguna));
        if (!fila(*c)) return false;
    } catch (const FallaActualizacion& e) {
        if (const QString m = error(e); !EsDesborde(m)) throw falla(m);
    }
    bool conservadas = false;
    qint64 ultima = std::numeric_limits<qint64>::min();
    for (;;) {
        QString motivo;
        try {
            const auto c = consulta(QStringLiteral("SELECT rowid%1 FROM main.%2 WHERE rowid > ?1 ORDER BY rowid").arg(columnas, t));
            sqlite3_bind_int64(c->get(), 1, ultima);
            while (fila(*c)) {
                for (int i = 1; i < c->Columnas(); ++i)
                    if (c->Entero(i)) throw falla(QStringLiteral("CHECK (%1)").arg(checks[i - 1]));
                ultima = sqlite3_column_int64(c->get(), 0);
            }
            return conservadas;
        } catch (const FallaActualizacion& e) {
            motivo = error(e);
        }
        if (!EsDesborde(motivo)) throw falla(motivo);
        // The row that raised it (the next after the last one read): each check on its own.
        qint64 siguiente = 0;
        try {
            Consulta s(db, QStringLiteral("SELECT rowid FROM main.%1 WHERE rowid > ?1 ORDER BY rowid LIMIT 1").arg(t));
            sqlite3_bind_int64(s.get(), 1, ultima);
            if (!fila(s)) throw falla(motivo);
            siguiente = sqlite3_column_int64(s.get(), 0);
        } catch (const FallaActualizacion& e) {
            throw falla(error(e));
        }
        for (const QString& e : checks) {
            try {
                const auto s = consulta(QStringLiteral("SELECT coalesce(NOT (%1), 0) FROM main.%2 WHERE rowid = ?1").arg(e, t));
                sqlite3_bind_int64(s->get(), 1, siguiente);
                if (fila(*s) && s->Entero(0)) throw falla(QStringLiteral("CHECK (%1)").arg(e));
            } catch (const FallaActualizacion& f) {
                if (const QString m = error(f); !EsDesborde(m)) throw falla(m);
            }
        }
        conservadas = true;
        ultima = siguiente;
    }
}

// The tables and views of the file (not the engine's own, nor the layer's).
QStringList Objetos(sqlite3* db, const char* tipos = "'table', 'view'") {
    QStringList r;
    Consulta c(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type IN (%1) AND name NOT LIKE 'sqlite\\_%' "
                                  "ESCAPE '\\' AND name <> '%2' COLLATE NOCASE AND NOT (type = 'table' AND name = '%3' AND sql = ?1) "
                                  "ORDER BY name")
                       .arg(QLatin1String(tipos), QLatin1String(kTablaFuentes), QLatin1String(kTablaIntento)));
    c.Texto(1, DefinicionIntento());
    while (c.Fila()) r << c.Columna(0);
    return r;
}

// The texts `adoptadas` of the objects the file has; every table and view of the file
// must be among them.
std::vector<Fuente> Adoptables(sqlite3* db, const std::vector<Fuente>& adoptadas) {
    // (names compared as the engine compares them: letter case aside)
    const QStringList objetos = Objetos(db);
    QSet<QString> hay, conTexto;
    for (const QString& o : objetos) hay.insert(o.toCaseFolded());
    std::vector<Fuente> r;
    for (const Fuente& f : adoptadas) {
        const QString clave = f.objeto.toCaseFolded();
        if (!hay.contains(clave)) continue;
        conTexto.insert(clave);
        r.push_back(f);
    }
    QStringList faltan;
    for (const QString& o : objetos)
        if (!conTexto.contains(o.toCaseFolded())) faltan << o;
    if (!faltan.isEmpty())
        throw FallaActualizacion{QStringLiteral("no se conoce el texto de %1").arg(faltan.join(QStringLiteral(", ")))};
    return r;
}

// What the upgrade will write, worked out before anything is: each table that changes
// with its new definition, and the rewrite of each view, in order.
struct Plan {
    std::vector<std::pair<QString, QString>> tablas;  // name, new definition
    std::vector<std::pair<QString, QString>> vistas;  // name, the engine's text
    QStringList conservadas;  // tables whose rows a checked step would refuse, kept as they are
};

// The plan of the upgrade of `db` from its kept texts `fuentes` (each checked first):
// the file's schema made again in a database in memory (the tables with kept texts from
// them, the others as the engine keeps them), each table whose definition differs
// checked to keep its shape and its rows checked against the new definition, and each
// view written there from its text. Only reads `db`; throws FallaActualizacion (with the
// table) when the upgrade cannot be done whole.
Plan Planear(sqlite3* db, const std::vector<Fuente>& fuentes, QString* tablaFallida) {
    Plan p;
    Memoria m;
    // (names compared as the engine compares them: letter case aside)
    auto clave = [](const QString& nombre) { return nombre.toCaseFolded(); };
    const QStringList tablasArchivo = Objetos(db, "'table'");
    QSet<QString> enArchivo;
    for (const QString& t : tablasArchivo) enArchivo.insert(clave(t));
    QStringList tablas;
    QSet<QString> conTexto;
    for (const Fuente& f : fuentes)
        if (f.clase == QLatin1String("table") && !conTexto.contains(clave(f.objeto))) {
            tablas << f.objeto;
            conTexto.insert(clave(f.objeto));
        }
    // (the tables of the file that keep no text, as they are, as far as a database in
    // memory makes them: one it cannot, a virtual table say, is missing there)
    for (const QString& t : tablasArchivo)
        if (!conTexto.contains(clave(t))) sqlite3_exec(m.db, Definicion(db, t).toUtf8().constData(), nullptr, nullptr, nullptr);
    // The schema the rewrites read: read once, then each object again as a statement
    // makes it.
    auto esquema = std::make_shared<Esquema>(LeerEsquema(m.db));
    Traductor traductor;
    traductor.FijarEnLinea(true);  // (a stored object has its literals in its text)
    traductor.FijarEsquema(esquema);
    // (the rewrite is told of each object read again: what it kept of the schema before
    // is not used under the changed one)
    const auto releer = [&](const QString& objeto) {
        ReleerObjeto(m.db, objeto, esquema.get());
        traductor.FijarEsquema(esquema);
    };
    for (const Fuente& f : fuentes) {
        if (f.clase != QLatin1String("table")) continue;
        try {
            Correr(m.db, Reescribir(traductor, f));
        } catch (const FallaActualizacion& e) {
            *tablaFallida = f.objeto;
            throw FallaActualizacion{QStringLiteral("la tabla %1: %2").arg(f.objeto, e.motivo), e.codigo};
        }
        releer(f.objeto);
    }
    // (a table kept that the file no longer has)
    for (const QString& t : std::as_const(tablas))
        if (!enArchivo.contains(clave(t))) {
            Correr(m.db, QStringLiteral("DROP TABLE IF EXISTS %1").arg(Citado(t)));
            releer(t);
        }
    for (const QString& t : std::as_const(tablas)) {
        const QString nueva = Definicion(m.db, t);
        const QString vieja = Definicion(db, t);
        if (nueva.isEmpty() || vieja.isEmpty() || nueva == vieja) continue;
        *tablaFallida = t;
        if (Forma(m.db, t) != Forma(db, t))
            throw FallaActualizacion{QStringLiteral("la tabla %1 cambiaría sus columnas, claves o intercalaciones").arg(t)};
        if (ComprobarFilas(db, t, nueva)) p.conservadas << t;
        p.tablas.emplace_back(t, nueva);
    }
    tablaFallida->clear();
    // The views: those the file has, each from its kept text in order (one made by
    // another program, with no text, as it is, first).
    const QStringList vistasArchivo = Objetos(db, "'view'");
    QSet<QString> vistasEnArchivo;
    for (const QString& v : vistasArchivo) vistasEnArchivo.insert(clave(v));
    std::vector<const Fuente*> vistas;
    QSet<QString> guardadas;
    for (const Fuente& f : fuentes)
        if (f.clase == QLatin1String("view") && vistasEnArchivo.contains(clave(f.objeto))) {
            vistas.push_back(&f);
            guardadas.insert(clave(f.objeto));
        }
    for (const QString& v : vistasArchivo) {
        if (guardadas.contains(clave(v))) continue;
        Consulta c(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'view' AND name = ?1"));
        c.Texto(1, v);
        if (c.Fila()) sqlite3_exec(m.db, c.Columna(0).toUtf8().constData(), nullptr, nullptr, nullptr);
        releer(v);
    }
    for (const Fuente* f : vistas) {
        try {
            Correr(m.db, QStringLiteral("DROP VIEW IF EXISTS %1").arg(Citado(f->objeto)));
            releer(f->objeto);
            const QString sql = Reescribir(traductor, *f);
            CrearVista(m.db, f->objeto, sql);
            releer(f->objeto);
            p.vistas.emplace_back(f->objeto, sql);
        } catch (const FallaActualizacion& e) {
            throw FallaActualizacion{QStringLiteral("la vista %1: %2").arg(f->objeto, e.motivo), e.codigo};
        }
    }
    return p;
}

// Writes the plan into `db` (inside the upgrade's transaction).
void Escribir(sqlite3* db, const Plan& p) {
    if (!p.tablas.empty()) {
        // (the connection goes on being the program's: its schema is writable only here,
        // whatever fails)
        struct Escribible {
            explicit Escribible(sqlite3* db) : db(db) { Correr(db, QStringLiteral("PRAGMA writable_schema = ON")); }
            ~Escribible() { sqlite3_exec(db, "PRAGMA writable_schema = OFF", nullptr, nullptr, nullptr); }
            sqlite3* db;
        } escribible(db);
        for (const auto& [t, nueva] : p.tablas)
            Consulta(db, QStringLiteral("UPDATE sqlite_master SET sql = ?1 WHERE type = 'table' AND name = ?2 COLLATE NOCASE"))
                .Texto(1, nueva)
                .Texto(2, t)
                .Correr();
        // (the schema's version moves on: every connection reads the new definitions)
        int version = 0;
        {
            Consulta c(db, QStringLiteral("PRAGMA schema_version"));
            if (c.Fila()) version = c.Entero(0);
        }
        Correr(db, QStringLiteral("PRAGMA schema_version = %1").arg(version + 1));
    }
    // An index of a computed column of a table that changed holds the values its old
    // expression gave: each index of such a column (or of an expression, or partial) is
    // built again; the table's other indexes hold its stored columns, which stay.
    for (const auto& [t, nueva] : p.tablas) {
        const QList<QStringList> indices = Filas(db, QStringLiteral(
            "SELECT i.name FROM pragma_index_list(?1) AS i WHERE i.origin <> 'pk' AND (i.partial OR EXISTS "
            "(SELECT 1 FROM pragma_index_info(i.name) AS c WHERE c.cid = -2 OR c.cid IN "
            "(SELECT x.cid FROM pragma_table_xinfo(?1) AS x WHERE x.hidden >= 2))) ORDER BY i.name"), t);
        for (const QStringList& i : indices) Correr(db, QStringLiteral("REINDEX %1").arg(Citado(i.value(0))));
    }
    for (const auto& [v, sql] : p.vistas) Correr(db, QStringLiteral("DROP VIEW %1").arg(Citado(v)));
    for (const auto& [v, sql] : p.vistas) {
        try {
            CrearVista(db, v, sql);
        } catch (const FallaActualizacion& e) {
            throw FallaActualizacion{QStringLiteral("la vista %1: %2").arg(v, e.motivo)};
        }
    }
}

QString Nativa(const QString& ruta) { return QDir::toNativeSeparators(ruta); }

// --- What the file remembers of an upgrade that failed ------------------------------

// The build this is: the GNU build id of the program (or library) holding this code;
// without one, the size and time of the program's file.
QString Compilacion() {
    static const QString id = [] {
        struct Busqueda {
            ElfW(Addr) direccion;
            QByteArray id;
        } b{reinterpret_cast<ElfW(Addr)>(&Nativa), {}};
        dl_iterate_phdr(
            [](dl_phdr_info* info, size_t, void* datos) -> int {
                auto* b = static_cast<Busqueda*>(datos);
                bool dentro = false;
                for (int i = 0; i < info->dlpi_phnum; ++i) {
                    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                    const ElfW(Addr) ini = info->dlpi_addr + ph.p_vaddr;
                    if (ph.p_type == PT_LOAD && b->direccion >= ini && b->direccion < ini + ph.p_memsz) dentro = true;
                }
                if (!dentro) return 0;
                for (int i = 0; i < info->dlpi_phnum; ++i) {
                    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                    if (ph.p_type != PT_NOTE) continue;
                    const char* p = reinterpret_cast<const char*>(info->dlpi_addr + ph.p_vaddr);
                    const char* fin = p + ph.p_memsz;
                    while (p + sizeof(ElfW(Nhdr)) <= fin) {
                        ElfW(Nhdr) n;
                        std::memcpy(&n, p, sizeof n);
                        const char* nombre = p + sizeof n;
                        const char* desc = nombre + ((n.n_namesz + 3) & ~3U);
                        if (desc + n.n_descsz > fin) break;
                        if (n.n_type == NT_GNU_BUILD_ID && n.n_namesz == 4 && std::memcmp(nombre, "GNU", 4) == 0)
                            b->id = QByteArray(desc, static_cast<qsizetype>(n.n_descsz)).toHex();
                        p = desc + ((n.n_descsz + 3) & ~3U);
                    }
                }
                return 1;
            },
            &b);
        if (!b.id.isEmpty()) return QString::fromLatin1(b.id);
        struct stat st {};
        if (::stat("/proc/self/exe", &st) == 0) return QStringLiteral("%1-%2").arg(st.st_size).arg(st.st_mtime);
        return QString();
    }();
    return id;
}

struct Intento {
    int version = 0;
    QString compilacion;
    QString esquema;
    QString motivo;
    QString tabla;
};

// The longest reason the record keeps, or a message shows, of a failed upgrade (in
// characters); the longest message said of a file.
constexpr qsizetype kLargoMotivo = 1000;
constexpr qsizetype kLargoMensaje = 2000;

// The objects of the record that the program made, as a condition on sqlite_master
// (?1: DefinicionIntento()): the table, and each trigger of the name and body it gives
// them.
const QString& DelIntento() {
    static const QString c = QStringLiteral("((type = 'table' AND name = '%1' AND sql = ?1) OR (type = 'trigger' AND name LIKE '%2' ESCAPE '\\' "
                                            "AND sql LIKE '% %3' ESCAPE '\\' AND sql LIKE 'CREATE TRIGGER \"' || replace(name, '\"', '\"\"') || "
                                            "'\" AFTER %'))")
                                 .arg(QLatin1String(kTablaIntento),
                                      QString::fromLatin1(kTablaIntento).replace(QLatin1String("_"), QLatin1String("\\_")) + QStringLiteral("\\_%"),
                                      QString::fromLatin1(kCuerpoDisparador).replace(QLatin1String("_"), QLatin1String("\\_")));
    return c;
}

// What holds the record's name: nothing, the program's record, or an object of the
// company's (another table, a view, an index) that the program leaves alone.
enum class NombreIntento { Libre, Propio, Ajeno };
NombreIntento QuienTieneElIntento(sqlite3* db) {
    Consulta c(db, QStringLiteral("SELECT type = 'table' AND sql = ?1 FROM sqlite_master WHERE type <> 'trigger' AND name = '%1' COLLATE NOCASE")
                       .arg(QLatin1String(kTablaIntento)));
    c.Texto(1, DefinicionIntento());
    if (!c.Fila()) return NombreIntento::Libre;
    return c.Entero(0) ? NombreIntento::Propio : NombreIntento::Ajeno;
}

// The file's schema as the upgrade reads it (every object but the engine's own and the
// record's, with its text), as a fingerprint: what a failed upgrade was tried on.
QString HuellaEsquema(sqlite3* db) {
    QCryptographicHash h(QCryptographicHash::Sha1);
    Consulta c(db, QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND "
                                  "NOT %1 ORDER BY type, name")
                       .arg(DelIntento()));
    c.Texto(1, DefinicionIntento());
    while (c.Fila())
        for (int i = 0; i < 3; ++i) {
            h.addData(c.Columna(i).toUtf8());
            h.addData(QByteArrayView("\0", 1));
        }
    return QString::fromLatin1(h.result().toHex());
}

// The upgrade that failed, as the file remembers it, when it still stands: tried by
// this build, and the file not changed since (its schema the same, and the record
// there: a write to the kept texts or to the table it names removes it). Its reason is
// read to its bound, and shown cleaned.
bool IntentoVigente(sqlite3* db, Intento* i) {
    try {
        if (QuienTieneElIntento(db) != NombreIntento::Propio) return false;  // (none: the usual case)
        // (one character past the bound: a longer reason is shown cut)
        Consulta c(db, QStringLiteral("SELECT version, compilacion, esquema, substr(motivo, 1, %1), tabla FROM %2")
                           .arg(kLargoMotivo + 1)
                           .arg(QLatin1String(kTablaIntento)));
        if (!c.Fila()) return false;
        i->version = c.Entero(0);
        i->compilacion = c.Columna(1);
        i->esquema = c.Columna(2);
        i->motivo = TextoMostrable(c.Columna(3), kLargoMotivo);
        i->tabla = c.Columna(4);
        return i->version == kVersionCapa && i->compilacion == Compilacion() && i->esquema == HuellaEsquema(db);
    } catch (const FallaActualizacion&) {
        return false;
    }
}

// The record and its triggers gone (inside the caller's transaction): only what the
// program made, by its exact name and definition.
void OlvidarIntento(sqlite3* db) {
    QStringList disparadores;
    bool tabla = false;
    {
        Consulta c(db, QStringLiteral("SELECT type, name FROM sqlite_master WHERE %1").arg(DelIntento()));
        c.Texto(1, DefinicionIntento());
        while (c.Fila()) {
            if (c.Columna(0) == QLatin1String("trigger")) disparadores << c.Columna(1);
            else tabla = true;
        }
    }
    for (const QString& n : std::as_const(disparadores)) Correr(db, QStringLiteral("DROP TRIGGER %1").arg(Citado(n)));
    if (tabla) Correr(db, QStringLiteral("DROP TABLE %1").arg(QLatin1String(kTablaIntento)));
}

// Remembers in the file, in a short transaction of its own, that this build's upgrade
// failed: the record, and triggers that remove it when the kept texts or the table
// named change. False when it cannot be written (`*ajeno`: the record's name holds an
// object of the company's).
bool RecordarIntento(sqlite3* db, const QString& motivo, const QString& tabla, bool* ajeno) {
    *ajeno = false;
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    try {
        OlvidarIntento(db);
        if (QuienTieneElIntento(db) != NombreIntento::Libre) {
            *ajeno = true;
            throw FallaActualizacion{};
        }
        Correr(db, DefinicionIntento());
        QStringList vigiladas;
        if (HayTabla(db, QLatin1String(kTablaFuentes))) vigiladas << QLatin1String(kTablaFuentes);
        if (!tabla.isEmpty() && HayTabla(db, tabla)) vigiladas << tabla;
        int n = 0;
        for (const QString& t : std::as_const(vigiladas))
            for (const char* suceso : {"INSERT", "UPDATE", "DELETE"}) {
                // (a name no trigger of the company's holds)
                QString nombre;
                do {
                    nombre = QStringLiteral("%1_%2").arg(QLatin1String(kTablaIntento)).arg(++n);
                } while (Consulta(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = ?1 COLLATE NOCASE")).Texto(1, nombre).Fila());
                Correr(db, QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 %4")
                               .arg(Citado(nombre), QLatin1String(suceso), Citado(t), QLatin1String(kCuerpoDisparador)));
            }
        Consulta(db, QStringLiteral("INSERT INTO %1 VALUES (%2, ?1, ?2, ?3, ?4)").arg(QLatin1String(kTablaIntento)).arg(kVersionCapa))
            .Texto(1, Compilacion())
            .Texto(2, HuellaEsquema(db))
            .Texto(3, motivo.left(kLargoMotivo))
            .Texto(4, tabla)
            .Correr();
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) throw FallaActualizacion{};
    } catch (const FallaActualizacion&) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    return true;
}

// --- Copies an earlier build left beside the file -----------------------------------

// Removes the copy `copia` an earlier build's upgrade left beside the company file
// `ruta`: only a regular file (not a link: read by lstat, opened without following one)
// of the company file's owner, with no other name, holding an SQLite file of an older
// version (its header read here, not through the engine); removed by its name in its
// folder (unlinkat follows no link). Empty when removed; otherwise why not.
QString QuitarCopia(const QString& ruta, const QString& copia, bool diario) {
    const QFileInfo info(copia);
    const int carpeta = ::open(QFile::encodeName(info.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (carpeta < 0) return QStringLiteral("no se pudo abrir su carpeta");
    struct Cerrar {
        int fd;
        ~Cerrar() { ::close(fd); }
    } cerrarCarpeta{carpeta};
    const QByteArray nombre = QFile::encodeName(info.fileName());
    struct stat st {}, propia {};
    if (::fstatat(carpeta, nombre.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) return {};
    if (!S_ISREG(st.st_mode)) return QStringLiteral("no es un archivo común (un enlace u otra cosa)");
    if (::stat(QFile::encodeName(ruta).constData(), &propia) != 0 || st.st_uid != propia.st_uid)
        return QStringLiteral("no es del dueño de la base de datos");
    if (st.st_nlink != 1) return QStringLiteral("tiene otros nombres");
    const int fd = ::openat(carpeta, nombre.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return QStringLiteral("no se pudo leer");
    Cerrar cerrarCopia{fd};
    struct stat abierta {};
    if (::fstat(fd, &abierta) != 0 || abierta.st_dev != st.st_dev || abierta.st_ino != st.st_ino || !S_ISREG(abierta.st_mode))
        return QStringLiteral("cambió mientras se leía");
    unsigned char cabecera[100] = {};
    const ssize_t leidos = ::pread(fd, cabecera, sizeof cabecera, 0);
    if (diario) {
        // (the log of a copy cut short: the engine's magic number, or nothing yet)
        static const unsigned char kMagia[8] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7};
        if (leidos != 0 && !(leidos >= 8 && std::memcmp(cabecera, kMagia, 8) == 0))
            return QStringLiteral("no es el diario de una copia de la base de datos");
    } else {
        const int version = leidos == 100 ? (cabecera[60] << 24 | cabecera[61] << 16 | cabecera[62] << 8 | cabecera[63]) : -1;
        if (leidos != 100 || std::memcmp(cabecera, "SQLite format 3", 16) != 0 || version < 0 || version >= kVersionCapa)
            return QStringLiteral("no es una base de datos de una versión anterior");
    }
    if (::unlinkat(carpeta, nombre.constData(), 0) != 0) return QString::fromLocal8Bit(std::strerror(errno));
    return {};
}

// The copies (and their logs) earlier builds' upgrades left beside `ruta`: removed when
// the file is now `actual` and each is what QuitarCopia removes; otherwise named once.
void Copias(const QString& ruta, bool actual) {
    for (int v = 0; v < kVersionCapa; ++v) {
        const QString copia = ruta + QStringLiteral(".respaldo-v%1").arg(v);
        for (const QString& f : {copia, copia + QStringLiteral("-journal")}) {
            struct stat st {};
            if (::lstat(QFile::encodeName(f).constData(), &st) != 0) continue;  // (none: the usual case)
            const QString porque = actual ? QuitarCopia(ruta, f, f != copia) : QStringLiteral("la base de datos no está al día");
            if (porque.isEmpty()) continue;
            AvisarUnaVez(f, QStringLiteral("Junto a la base de datos \"%1\" está \"%2\", que dejó la puesta al día de una versión "
                                           "anterior del programa; no se borra (%3). Revíselo y bórrelo si no lo necesita.")
                                .arg(Nativa(ruta), Nativa(f), porque));
        }
    }
}

// The demo company (demo/90_datos.sql), known by its tax number.
bool EsDemo(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    bool r = false;
    if (sqlite3_prepare_v2(db, "SELECT 1 FROM TA_CONFIGURACION WHERE Clave = 'CUIT' AND Valor = '30-71234567-9'", -1, &st, nullptr) == SQLITE_OK)
        r = sqlite3_step(st) == SQLITE_ROW;
    sqlite3_finalize(st);
    return r;
}

// The statements kept in the file, in order; throws when they cannot be read (a file
// read in part would be brought up to date without some of them).
std::vector<Fuente> FuentesDelArchivo(sqlite3* db) {
    std::vector<Fuente> r;
    if (!HayTabla(db, QLatin1String(kTablaFuentes))) return r;
    Consulta c(db, QStringLiteral("SELECT objeto, clase, texto FROM %1 ORDER BY orden").arg(QLatin1String(kTablaFuentes)));
    while (c.Fila()) r.push_back(Fuente{c.Columna(0), c.Columna(1), c.Columna(2)});
    return r;
}

// The kept texts checked before the upgrade reads them as SQL: none past kLargoFuente
// (a refusal, remembered), each its object's statement (ComprobarFuente: a refusal not
// remembered).
void ComprobarFuentes(const std::vector<Fuente>& fuentes) {
    for (const Fuente& f : fuentes)
        if (f.texto.size() > kLargoFuente) {
            throw FallaActualizacion{QStringLiteral("%1 %2: su texto guardado tiene %3 caracteres, más de los %4 que se leen")
                                         .arg(f.clase == QLatin1String("view") ? QStringLiteral("la vista") : QStringLiteral("la tabla"),
                                              f.objeto, QLocale(QLocale::Spanish).toString(f.texto.size()),
                                              QLocale(QLocale::Spanish).toString(kLargoFuente))};
        }
    for (const Fuente& f : fuentes) ComprobarFuente(f);
}

bool MismasFuentes(const std::vector<Fuente>& a, const std::vector<Fuente>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Fuente& x, const Fuente& y) { return x.objeto == y.objeto && x.clase == y.clase && x.texto == y.texto; });
}

// The version in the file's header: false when it cannot be read.
bool LeerVersion(sqlite3* db, int* version, int* codigo) {
    sqlite3_stmt* st = nullptr;
    *codigo = sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr);
    if (*codigo == SQLITE_OK) {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) *version = sqlite3_column_int(st, 0);
        else *codigo = sqlite3_extended_errcode(db);
    } else {
        *codigo = sqlite3_extended_errcode(db);
    }
    sqlite3_finalize(st);
    return *codigo == SQLITE_OK;
}

// The files whose copies beside them were looked for in this run, once the file was up
// to date: not looked for again.
bool CopiasBuscadas(const QString& ruta) {
    static QMutex cerrojo;
    static QSet<QString> buscadas;
    QMutexLocker l(&cerrojo);
    if (buscadas.contains(ruta)) return true;
    buscadas.insert(ruta);
    return false;
}

}  // namespace

bool GuardarFuente(sqlite3* db, const QString& original, const QString& sqlite, QString* error) {
    qsizetype i = 0;
    const QString verbo = LeerPalabra(sqlite, i);
    const QString clase = LeerPalabra(sqlite, i);
    if (clase != QLatin1String("TABLE") && clase != QLatin1String("VIEW")) return true;
    if (verbo != QLatin1String("CREATE") && verbo != QLatin1String("ALTER") && verbo != QLatin1String("DROP")) return true;
    if (verbo == QLatin1String("ALTER") && clase != QLatin1String("TABLE")) return true;
    if (verbo == QLatin1String("DROP")) {
        qsizetype j = i;
        if (LeerPalabra(sqlite, j) == QLatin1String("IF") && LeerPalabra(sqlite, j) == QLatin1String("EXISTS")) i = j;
    }
    const QString objeto = LeerNombre(sqlite, i);
    if (objeto.isEmpty()) return true;
    try {
        if (verbo == QLatin1String("DROP")) {
            if (HayTabla(db, QLatin1String(kTablaFuentes)))
                Consulta(db, QStringLiteral("DELETE FROM %1 WHERE objeto = ?1").arg(QLatin1String(kTablaFuentes))).Texto(1, objeto).Correr();
            return true;
        }
        CrearTablaFuentes(db);
        // (a new object of a name takes the place of what was kept of an old one)
        if (verbo == QLatin1String("CREATE"))
            Consulta(db, QStringLiteral("DELETE FROM %1 WHERE objeto = ?1").arg(QLatin1String(kTablaFuentes))).Texto(1, objeto).Correr();
        Insertar(db, Fuente{objeto, clase == QLatin1String("VIEW") ? QStringLiteral("view") : QStringLiteral("table"), original.trimmed()});
    } catch (const FallaActualizacion& e) {
        if (error) *error = e.motivo;
        return false;
    }
    return true;
}

std::vector<Fuente> LeerFuentes(sqlite3* db) {
    std::vector<Fuente> r;
    try {
        if (!HayTabla(db, QLatin1String(kTablaFuentes))) return r;
        Consulta c(db, QStringLiteral("SELECT objeto, clase, texto FROM %1 ORDER BY orden").arg(QLatin1String(kTablaFuentes)));
        while (c.Fila()) r.push_back(Fuente{c.Columna(0), c.Columna(1), c.Columna(2)});
    } catch (const FallaActualizacion&) {
    }
    return r;
}

int VersionDeArchivo(sqlite3* db) {
    int v = -1, codigo = 0;
    return LeerVersion(db, &v, &codigo) ? v : -1;
}

namespace {

// What the upgrade found of the file, step by step (PrepararVersion): the messages of
// each outcome.
class Apertor {
public:
    Apertor(sqlite3* db, const QString& ruta) : db_(db), ruta_(ruta) {}

    Apertura Preparar(bool actualizar, const std::vector<Fuente>* adoptadas, bool reintentar);

private:
    Apertura Posterior() {
        a_.estado = EstadoVersion::Posterior;
        a_.mensaje = QStringLiteral("La base de datos \"%1\" fue escrita por una versión más nueva del programa (formato %2 de sus "
                                    "vistas y restricciones; esta versión conoce hasta el %3) y no se abre, para no leerla mal. "
                                    "Ábrala con esa versión del programa o con una posterior.")
                         .arg(Nativa(ruta_))
                         .arg(a_.version)
                         .arg(kVersionCapa);
        return a_;
    }
    Apertura Anterior(EstadoVersion estado, const QString& porque) {
        a_.estado = estado;
        a_.mensaje = QStringLiteral("Las vistas y restricciones de la base de datos \"%1\" son de una versión anterior del programa "
                                    "(formato %2; el de esta versión es el %3) y se leen como esa versión las escribió: %4.")
                         .arg(Nativa(ruta_))
                         .arg(a_.version)
                         .arg(kVersionCapa)
                         .arg(porque);
        return a_;
    }
    // How a failed upgrade is tried again: at the next open, or, when the file remembers
    // it, by another build, once the file changes, and for the demo company by the demo
    // tool.
    QString ComoSeReintenta(bool recordada, bool yaIntentada) {
        if (!recordada) return QStringLiteral("se intentará de nuevo la próxima vez que se abra");
        QString r = yaIntentada ? QStringLiteral("no se intenta de nuevo hasta que cambie o lo abra otra versión del programa")
                                : QStringLiteral("se intentará de nuevo cuando cambie o lo abra otra versión del programa");
        return r + ConLaHerramienta();
    }
    // For the demo company, the demo tool's command that brings it up to date.
    QString ConLaHerramienta() {
        if (!EsDemo(db_)) return {};
        return QStringLiteral(" (la base de demostración se pone al día con: kaldorine-demo --actualizar \"%1\")").arg(Nativa(ruta_));
    }
    Apertura Fallida(const QString& motivo, bool recordada, bool yaIntentada = false, const QString& nota = {}) {
        return Anterior(EstadoVersion::Fallida, QStringLiteral("no se pudieron poner al día (%1); el archivo quedó como estaba, y %2%3")
                                                    .arg(TextoMostrable(motivo, kLargoMotivo), ComoSeReintenta(recordada, yaIntentada), nota));
    }
    // A refusal of the checks, remembered when `recordar` (and nothing else was).
    Apertura Rechazada(const FallaActualizacion& e, bool recordar, const QString& tabla) {
        bool ajeno = false;
        const bool recordada = recordar && e.recordable && !Pasajera(e.codigo) && RecordarIntento(db_, e.motivo, tabla, &ajeno);
        return Fallida(e.motivo, recordada, false,
                       ajeno ? QStringLiteral(" (el archivo no lo recuerda: tiene un objeto suyo llamado %1)").arg(QLatin1String(kTablaIntento))
                             : QString());
    }
    // The kept texts the upgrade uses (`textos`: the demo tool's, for a file that keeps
    // none), the objects the file has of them.
    std::vector<Fuente> Fuentes(const std::vector<Fuente>* textos) { return textos ? Adoptables(db_, *textos) : FuentesDelArchivo(db_); }
    Apertura AlDia() {
        a_.estado = EstadoVersion::Actual;
        Copias(ruta_, true);
        return a_;
    }

    sqlite3* db_;
    const QString& ruta_;
    Apertura a_;
};

Apertura Apertor::Preparar(bool actualizar, const std::vector<Fuente>* adoptadas, bool reintentar) {
    int codigo = 0;
    if (!LeerVersion(db_, &a_.version, &codigo)) {
        a_.estado = EstadoVersion::Fallida;
        a_.mensaje = QStringLiteral("No se pudo leer la versión de la base de datos \"%1\": %2.")
                         .arg(Nativa(ruta_), MensajeMotor(codigo, sqlite3_errmsg(db_)));
        return a_;
    }
    const bool soloLectura = sqlite3_db_readonly(db_, "main") == 1;
    if (a_.version == kVersionCapa) [[likely]] {
        if (actualizar && !soloLectura && !CopiasBuscadas(ruta_)) Copias(ruta_, true);
        return a_;
    }
    if (a_.version > kVersionCapa) return Posterior();
    if (a_.version < 0) {
        a_.estado = EstadoVersion::Fallida;
        a_.mensaje = QStringLiteral("La cabecera de la base de datos \"%1\" tiene una versión que no es válida (%2): el archivo está "
                                    "dañado o no lo escribió este programa; se lee como está y no se pone al día.")
                         .arg(Nativa(ruta_))
                         .arg(a_.version);
        return a_;
    }
    // Check: what the file is, and its kept texts, before the write lock.
    bool vacio = false, conFuentes = false;
    try {
        Consulta c(db_, QStringLiteral("SELECT count(*) FROM sqlite_master"));
        vacio = c.Fila() && c.Entero(0) == 0;
        conFuentes = HayTabla(db_, QLatin1String(kTablaFuentes));
    } catch (const FallaActualizacion& e) {
        return Fallida(e.motivo, false);
    }
    // (a file that keeps its texts is brought up to date from them)
    const std::vector<Fuente>* textos = conFuentes ? nullptr : adoptadas;
    if (!actualizar) return Anterior(EstadoVersion::Anterior, QStringLiteral("no se pone al día en esta conexión"));
    Copias(ruta_, false);
    if (soloLectura) return Anterior(EstadoVersion::Anterior, QStringLiteral("el archivo se abrió solo para lectura y no se pone al día"));
    if (!conFuentes && !textos && !vacio) {
        return Anterior(EstadoVersion::Anterior,
                        QStringLiteral("el archivo no guarda el texto original de sus vistas y restricciones para escribirlas de nuevo, "
                                       "y las sumas de dinero de sus vistas pueden diferir en los últimos decimales de las de una base nueva") +
                            ConLaHerramienta());
    }
    // What the file remembers of this build's failed upgrade: said again, nothing tried.
    if (!textos && !reintentar) {
        Intento i;
        if (IntentoVigente(db_, &i)) return Fallida(i.motivo, true, true);
    }
    // The kept texts are their objects' statements, or nothing is tried (nor written:
    // such a file is not remembered, it is refused each time it is opened); one past the
    // bound is not read as SQL, and is remembered.
    std::vector<Fuente> comprobadas;
    if (!vacio) {
        try {
            comprobadas = textos ? *textos : FuentesDelArchivo(db_);
            ComprobarFuentes(comprobadas);
        } catch (const FallaActualizacion& e) {
            return Rechazada(e, !textos, {});
        }
    }
    // The write lock first: another program opening the file waits here, and finds it
    // up to date when it gets the lock.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return Fallida(MensajeMotor(sqlite3_extended_errcode(db_), sqlite3_errmsg(db_)), false);
    struct Deshacer {  // (whatever ends the steps below before the commit rolls back)
        sqlite3* db;
        bool hecho = false;
        void Ahora() {
            if (!hecho) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            hecho = true;
        }
        ~Deshacer() { Ahora(); }
    } deshacer{db_};
    // Plan: everything that can refuse the upgrade, reading only.
    QString tabla;  // the table a refusal is about
    Plan plan;
    std::vector<Fuente> fuentes;
    try {
        if (!LeerVersion(db_, &a_.version, &codigo)) FallaMotor(codigo, sqlite3_errmsg(db_));
        if (a_.version > kVersionCapa) return Posterior();
        // (brought up to date meanwhile by another program: left alone, whoever asks)
        if (a_.version == kVersionCapa) {
            deshacer.Ahora();
            return AlDia();
        }
        {
            Consulta c(db_, QStringLiteral("SELECT count(*) FROM sqlite_master"));
            vacio = c.Fila() && c.Entero(0) == 0;
        }
        if (!vacio) {
            const bool guarda = HayTabla(db_, QLatin1String(kTablaFuentes));
            // (made meanwhile by a program that keeps no texts: read as it is)
            if (!guarda && !textos)
                return Anterior(EstadoVersion::Anterior, QStringLiteral("el archivo no guarda el texto original de sus vistas y "
                                                                        "restricciones para escribirlas de nuevo"));
            if (guarda) textos = nullptr;
            // (the texts are checked again only when another program changed them meanwhile)
            std::vector<Fuente> leidas = textos ? *textos : FuentesDelArchivo(db_);
            if (!MismasFuentes(leidas, comprobadas)) {
                ComprobarFuentes(leidas);
                comprobadas = std::move(leidas);
            }
            fuentes = textos ? Adoptables(db_, *textos) : std::move(comprobadas);
            plan = Planear(db_, fuentes, &tabla);
        }
    } catch (const FallaActualizacion& e) {
        // (a refusal of the checks of the file's own texts is remembered; a file that
        // keeps no texts is not tried by the program at all)
        deshacer.Ahora();
        return Rechazada(e, !textos, tabla);
    }
    // Write: every check passed; a failure here (a full disk, say) is not remembered.
    try {
        if (!vacio) {
            if (textos) {
                CrearTablaFuentes(db_);
                for (const Fuente& f : fuentes) Insertar(db_, f);
            }
            Escribir(db_, plan);
            OlvidarIntento(db_);
            if (DuranteActualizacion()) DuranteActualizacion()();
            ProbarFallo(PasoDeActualizacion::Escritura);
        }
        Correr(db_, QStringLiteral("PRAGMA user_version = %1").arg(kVersionCapa));
        if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            FallaMotor(sqlite3_extended_errcode(db_), sqlite3_errmsg(db_));
        deshacer.hecho = true;
    } catch (const FallaActualizacion& e) {
        return Fallida(e.motivo, false);
    }
    // Remember: nothing (a successful upgrade forgets what failed before, above).
    a_.estado = vacio ? EstadoVersion::Actual : EstadoVersion::Actualizada;
    if (!plan.conservadas.isEmpty())
        a_.mensaje = QStringLiteral("La base de datos \"%1\" se puso al día; %2 %3 filas que sus nuevas restricciones no admitirían "
                                    "(un cálculo de números enteros que se desborda) y se conservan como estaban, sin comprobarlas: "
                                    "al modificarlas se rechazan.")
                         .arg(Nativa(ruta_),
                              plan.conservadas.size() == 1 ? QStringLiteral("la tabla") : QStringLiteral("las tablas"),
                              plan.conservadas.join(QStringLiteral(", ")) + (plan.conservadas.size() == 1 ? QStringLiteral(" tiene") : QStringLiteral(" tienen")));
    Copias(ruta_, true);
    return a_;
}

}  // namespace

Apertura PrepararVersion(sqlite3* db, const QString& ruta, bool actualizar, const std::vector<Fuente>* adoptadas, bool reintentar) {
    Apertura a = Apertor(db, ruta).Preparar(actualizar, adoptadas, reintentar);
    // (every text of the file it names, cleaned; the whole bounded)
    if (!a.mensaje.isEmpty()) a.mensaje = TextoMostrable(a.mensaje, kLargoMensaje);
    return a;
}

QString MensajeDeObjetoDanado(sqlite3* db, const QString& mensaje) {
    static const QRegularExpression codigo(QStringLiteral("^(kal_[a-z_0-9]+): (.+) is not a valid (type|operation|function|reading|[a-z]+) code$"));
    static const QRegularExpression pasos(QStringLiteral("^(kal_enteras): the steps do not match the values$"));
    QRegularExpressionMatch m = codigo.match(mensaje);
    if (!m.hasMatch()) m = pasos.match(mensaje);
    if (!m.hasMatch() || !db) return {};
    const QString funcion = m.captured(1);
    // (the value as the stored text writes it: a number, NULL, or a literal's first characters)
    QString valor = m.captured(2);
    if (valor.startsWith(QLatin1Char('\''))) valor = valor.mid(1).section(QLatin1Char('\''), 0, 0);
    if (valor.startsWith(QLatin1String("a value of "))) valor.clear();
    QStringList objetos;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT type, name FROM sqlite_master WHERE type IN ('view', 'table') AND instr(lower(sql), ?1) > 0 "
                           "AND instr(sql, ?2) > 0 ORDER BY type DESC, name LIMIT 4",
                           -1, &st, nullptr) == SQLITE_OK) {
        const QByteArray f = (funcion + QLatin1Char('(')).toUtf8(), v = valor.toUtf8();
        sqlite3_bind_text(st, 1, f.constData(), static_cast<int>(f.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, v.constData(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW)
            objetos << QStringLiteral("%1 \"%2\"").arg(qstrcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "view") == 0
                                                          ? QStringLiteral("la vista")
                                                          : QStringLiteral("la tabla"),
                                                      TextoMostrable(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))), 128));
    }
    sqlite3_finalize(st);
    if (objetos.isEmpty()) return {};
    const QString clase = m.captured(3);
    const QString de = clase == QLatin1String("type")        ? QStringLiteral(" de tipo")
                       : clase == QLatin1String("operation") ? QStringLiteral(" de operación")
                       : clase == QLatin1String("function")  ? QStringLiteral(" de función")
                       : clase == QLatin1String("reading")   ? QStringLiteral(" de lectura")
                                                             : QString();
    const QString que = m.lastCapturedIndex() >= 3
                            ? QStringLiteral("un código%1 que no es válido (%2: %3)").arg(de, funcion, TextoMostrable(m.captured(2), 40))
                            : QStringLiteral("pasos de un cálculo que no corresponden a sus valores (%1)").arg(funcion);
    // (more than one holding the call: which of them is not known here)
    const QString cual = objetos.size() == 1 ? objetos[0]
                                             : QStringLiteral("una de estas vistas o tablas (%1)")
                                                   .arg(objetos.mid(0, 3).join(QStringLiteral(", ")) + (objetos.size() > 3 ? QStringLiteral("…") : QString()));
    return QStringLiteral("La base de datos está dañada: %1 tiene en su definición %2, que ninguna versión del programa escribe. "
                          "Restaure la base de datos desde una copia de seguridad.")
        .arg(cual, que);
}

QString TextoMostrable(QStringView texto, qsizetype largo) {
    const bool cortado = texto.size() > largo;
    QString r = texto.left(cortado ? std::max<qsizetype>(largo - 1, 0) : texto.size()).toString();
    for (QChar& c : r) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029) c = QLatin1Char(' ');
    }
    if (cortado) r += QChar(0x2026);
    return r;
}

bool AvisarUnaVez(const QString& ruta, const QString& mensaje) {
    static QMutex cerrojo;
    static QSet<QString> dichos;
    {
        QMutexLocker l(&cerrojo);
        if (dichos.contains(ruta)) return false;
        dichos.insert(ruta);
    }
    qWarning("%s", qPrintable(TextoMostrable(mensaje, kLargoMensaje)));
    return true;
}

void FijarDuranteActualizacion(std::function<void()> gancho) { DuranteActualizacion() = std::move(gancho); }

void FijarFalloDeMotor(std::function<int(PasoDeActualizacion)> gancho) { FalloDeMotor() = std::move(gancho); }

}  // namespace ado::dialecto
