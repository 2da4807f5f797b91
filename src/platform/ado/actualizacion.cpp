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
#include <QMutex>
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

// A failure of the upgrade: what went wrong, in Spanish.
struct FallaActualizacion {
    QString motivo;
};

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
    [[noreturn]] void Fallo() { throw FallaActualizacion{QString::fromUtf8(sqlite3_errmsg(db_))}; }
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
};

void Correr(sqlite3* db, const QString& sql) { Consulta(db, sql).Correr(); }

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

// A database in memory with the registered functions.
struct Memoria {
    sqlite3* db = nullptr;
    Memoria() {
        if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr) != SQLITE_OK)
            throw FallaActualizacion{QStringLiteral("no se pudo abrir una base en memoria")};
        QString e;
        if (!RegistrarExtensiones(db, &e)) throw FallaActualizacion{e};
    }
    ~Memoria() { sqlite3_close(db); }
    Memoria(const Memoria&) = delete;
    Memoria& operator=(const Memoria&) = delete;
};

// The rewrite of a kept statement against the schema of `db` as it is now.
QString Reescribir(sqlite3* db, const Fuente& f) {
    Traductor t;
    t.FijarEnLinea(true);  // (a stored object has its literals in its text)
    t.FijarEsquema(std::make_shared<Esquema>(LeerEsquema(db)));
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
                                                                                   f.objeto, porque)};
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
// it (its own text: quotes, brackets, backquotes and comments skipped).
QStringList Comprobaciones(const QString& sql) {
    QStringList r;
    const qsizetype n = sql.size();
    auto saltar = [&](qsizetype i) -> qsizetype {  // past a quoted part or comment at i (i when none)
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar cierre = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            for (qsizetype j = i + 1; j < n; ++j)
                if (sql[j] == cierre) {
                    if (cierre != QLatin1Char(']') && j + 1 < n && sql[j + 1] == cierre) ++j;
                    else return j + 1;
                }
            return n;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const qsizetype j = sql.indexOf(QLatin1Char('\n'), i);
            return j < 0 ? n : j + 1;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype j = sql.indexOf(QLatin1String("*/"), i + 2);
            return j < 0 ? n : j + 2;
        }
        return i;
    };
    auto letra = [&](qsizetype i) { return i >= 0 && i < n && (sql[i].isLetterOrNumber() || sql[i] == QLatin1Char('_') || sql[i] == QLatin1Char('$')); };
    for (qsizetype i = 0; i < n;) {
        if (const qsizetype j = saltar(i); j != i) {
            i = j;
            continue;
        }
        if (!letra(i - 1) && sql.mid(i, 5).compare(QLatin1String("CHECK"), Qt::CaseInsensitive) == 0 && !letra(i + 5)) {
            qsizetype j = i + 5;
            while (j < n && (sql[j].isSpace() || saltar(j) != j)) j = sql[j].isSpace() ? j + 1 : saltar(j);
            if (j < n && sql[j] == QLatin1Char('(')) {
                int nivel = 0;
                qsizetype k = j;
                while (k < n) {
                    if (const qsizetype s = saltar(k); s != k) {
                        k = s;
                        continue;
                    }
                    if (sql[k] == QLatin1Char('(')) ++nivel;
                    else if (sql[k] == QLatin1Char(')') && --nivel == 0) break;
                    ++k;
                }
                r << sql.mid(j + 1, k - j - 1);
                i = k + 1;
                continue;
            }
        }
        ++i;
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
// before anything is written. A row whose check is false refuses the upgrade; a row
// whose check raises the server's overflow error (8115: a whole-number step an earlier
// rewrite did not check, now checked) is kept as it is, as the server's WITH NOCHECK
// keeps it, when the other checks of the row hold: true when there is one. Any other
// error refuses the upgrade.
bool ComprobarFilas(sqlite3* db, const QString& tabla, const QString& nueva) {
    const QStringList checks = Comprobaciones(nueva);
    if (checks.isEmpty()) return false;
    const QString t = Citado(tabla);
    auto falla = [&](const QString& porque) {
        return FallaActualizacion{QStringLiteral("la tabla %1 tiene filas que su nueva definición no admite (%2)").arg(tabla, porque)};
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
        Consulta c(db, QStringLiteral("SELECT 0%1 FROM main.%2").arg(columnas, t));
        try {
            while (c.Fila())
                for (int i = 1; i < c.Columnas(); ++i)
                    if (c.Entero(i)) throw falla(QStringLiteral("CHECK (%1)").arg(checks[i - 1]));
        } catch (const FallaActualizacion& e) {
            if (e.motivo.startsWith(QLatin1String("la tabla"))) throw;
            throw falla(e.motivo);
        }
        return false;
    }
    bool conservadas = false;
    qint64 ultima = std::numeric_limits<qint64>::min();
    for (;;) {
        Consulta c(db, QStringLiteral("SELECT rowid%1 FROM main.%2 WHERE rowid > ?1 ORDER BY rowid").arg(columnas, t));
        sqlite3_bind_int64(c.get(), 1, ultima);
        QString error;
        try {
            while (c.Fila()) {
                for (int i = 1; i < c.Columnas(); ++i)
                    if (c.Entero(i)) throw falla(QStringLiteral("CHECK (%1)").arg(checks[i - 1]));
                ultima = sqlite3_column_int64(c.get(), 0);
            }
            return conservadas;
        } catch (const FallaActualizacion& e) {
            if (e.motivo.startsWith(QLatin1String("la tabla"))) throw;
            error = e.motivo;
        }
        if (!EsDesborde(error)) throw falla(error);
        // The row that raised it (the next after the last one read): each check on its own.
        qint64 fila = 0;
        {
            Consulta s(db, QStringLiteral("SELECT rowid FROM main.%1 WHERE rowid > ?1 ORDER BY rowid LIMIT 1").arg(t));
            sqlite3_bind_int64(s.get(), 1, ultima);
            if (!s.Fila()) throw falla(error);
            fila = sqlite3_column_int64(s.get(), 0);
        }
        for (const QString& e : checks) {
            Consulta s(db, QStringLiteral("SELECT coalesce(NOT (%1), 0) FROM main.%2 WHERE rowid = ?1").arg(e, t));
            sqlite3_bind_int64(s.get(), 1, fila);
            try {
                if (s.Fila() && s.Entero(0)) throw falla(QStringLiteral("CHECK (%1)").arg(e));
            } catch (const FallaActualizacion& f) {
                if (f.motivo.startsWith(QLatin1String("la tabla"))) throw;
                if (!EsDesborde(f.motivo)) throw falla(f.motivo);
            }
        }
        conservadas = true;
        ultima = fila;
    }
}

// The tables and views of the file (not the engine's own, nor the layer's).
QStringList Objetos(sqlite3* db, const char* tipos = "'table', 'view'") {
    QStringList r;
    Consulta c(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type IN (%1) AND name NOT LIKE 'sqlite\\_%' "
                                  "ESCAPE '\\' AND name NOT IN ('%2', '%3') COLLATE NOCASE ORDER BY name")
                       .arg(QLatin1String(tipos), QLatin1String(kTablaFuentes), QLatin1String(kTablaIntento)));
    while (c.Fila()) r << c.Columna(0);
    return r;
}

// The texts `adoptadas` of the objects the file has; every table and view of the file
// must be among them.
std::vector<Fuente> Adoptables(sqlite3* db, const std::vector<Fuente>& adoptadas) {
    const QStringList objetos = Objetos(db);
    QStringList faltan = objetos;
    std::vector<Fuente> r;
    for (const Fuente& f : adoptadas) {
        if (!objetos.contains(f.objeto, Qt::CaseInsensitive)) continue;
        faltan.removeIf([&](const QString& o) { return o.compare(f.objeto, Qt::CaseInsensitive) == 0; });
        r.push_back(f);
    }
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
    for (const Fuente& f : fuentes) ComprobarFuente(f);
    Plan p;
    Memoria m;
    const QStringList tablasArchivo = Objetos(db, "'table'");
    QStringList tablas;
    for (const Fuente& f : fuentes)
        if (f.clase == QLatin1String("table") && !tablas.contains(f.objeto, Qt::CaseInsensitive)) tablas << f.objeto;
    // (the tables of the file that keep no text, as they are, as far as a database in
    // memory makes them: one it cannot, a virtual table say, is missing there)
    for (const QString& t : tablasArchivo)
        if (!tablas.contains(t, Qt::CaseInsensitive))
            sqlite3_exec(m.db, Definicion(db, t).toUtf8().constData(), nullptr, nullptr, nullptr);
    for (const Fuente& f : fuentes) {
        if (f.clase != QLatin1String("table")) continue;
        try {
            Correr(m.db, Reescribir(m.db, f));
        } catch (const FallaActualizacion& e) {
            *tablaFallida = f.objeto;
            throw FallaActualizacion{QStringLiteral("la tabla %1: %2").arg(f.objeto, e.motivo)};
        }
    }
    // (a table kept that the file no longer has)
    for (const QString& t : std::as_const(tablas))
        if (!tablasArchivo.contains(t, Qt::CaseInsensitive)) Correr(m.db, QStringLiteral("DROP TABLE IF EXISTS %1").arg(Citado(t)));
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
    QStringList vistasArchivo = Objetos(db, "'view'");
    std::vector<const Fuente*> vistas;
    for (const Fuente& f : fuentes)
        if (f.clase == QLatin1String("view") && vistasArchivo.contains(f.objeto, Qt::CaseInsensitive)) vistas.push_back(&f);
    for (const QString& v : std::as_const(vistasArchivo)) {
        const bool guardada = std::any_of(vistas.begin(), vistas.end(), [&](const Fuente* f) { return f->objeto.compare(v, Qt::CaseInsensitive) == 0; });
        if (guardada) continue;
        Consulta c(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'view' AND name = ?1"));
        c.Texto(1, v);
        if (c.Fila()) sqlite3_exec(m.db, c.Columna(0).toUtf8().constData(), nullptr, nullptr, nullptr);
    }
    for (const Fuente* f : vistas) {
        try {
            Correr(m.db, QStringLiteral("DROP VIEW IF EXISTS %1").arg(Citado(f->objeto)));
            const QString sql = Reescribir(m.db, *f);
            CrearVista(m.db, f->objeto, sql);
            p.vistas.emplace_back(f->objeto, sql);
        } catch (const FallaActualizacion& e) {
            throw FallaActualizacion{QStringLiteral("la vista %1: %2").arg(f->objeto, e.motivo)};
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
    // expression gave.
    for (const auto& [t, nueva] : p.tablas) {
        bool calculada = false;
        for (const QStringList& c : Filas(db, QStringLiteral("SELECT hidden FROM pragma_table_xinfo(?1)"), t))
            calculada = calculada || c.value(0).toInt() >= 2;
        if (calculada) Correr(db, QStringLiteral("REINDEX %1").arg(Citado(t)));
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

// The file's schema as the upgrade reads it (every object but the engine's own and the
// record's, with its text), as a fingerprint: what a failed upgrade was tried on.
QString HuellaEsquema(sqlite3* db) {
    QCryptographicHash h(QCryptographicHash::Sha1);
    Consulta c(db, QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND "
                                  "name NOT LIKE '%1%' ESCAPE '\\' ORDER BY type, name")
                       .arg(QString::fromLatin1(kTablaIntento).replace(QLatin1String("_"), QLatin1String("\\_"))));
    while (c.Fila())
        for (int i = 0; i < 3; ++i) {
            h.addData(c.Columna(i).toUtf8());
            h.addData(QByteArrayView("\0", 1));
        }
    return QString::fromLatin1(h.result().toHex());
}

// The upgrade that failed, as the file remembers it, when it still stands: tried by
// this build, and the file not changed since (its schema the same, and the record
// there: a write to the kept texts or to the table it names removes it).
bool IntentoVigente(sqlite3* db, Intento* i) {
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QStringLiteral("SELECT version, compilacion, esquema, motivo, tabla FROM %1").arg(QLatin1String(kTablaIntento)).toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return false;  // (none: the usual case)
    }
    bool hay = false;
    if (sqlite3_step(st) == SQLITE_ROW) {
        hay = true;
        i->version = sqlite3_column_int(st, 0);
        i->compilacion = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        i->esquema = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
        i->motivo = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
        i->tabla = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 4)));
    }
    sqlite3_finalize(st);
    try {
        return hay && i->version == kVersionCapa && i->compilacion == Compilacion() && i->esquema == HuellaEsquema(db);
    } catch (const FallaActualizacion&) {
        return false;
    }
}

// The record and its triggers gone (inside the caller's transaction).
void OlvidarIntento(sqlite3* db) {
    for (const QStringList& n : Filas(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND name LIKE ?1 ESCAPE '\\'"),
                                  QString::fromLatin1(kTablaIntento).replace(QLatin1String("_"), QLatin1String("\\_")) + QStringLiteral("\\_%")))
        Correr(db, QStringLiteral("DROP TRIGGER %1").arg(Citado(n.value(0))));
    Correr(db, QStringLiteral("DROP TABLE IF EXISTS %1").arg(QLatin1String(kTablaIntento)));
}

// Remembers in the file, in a short transaction of its own, that this build's upgrade
// failed: the record, and triggers that remove it when the kept texts or the table
// named change. Nothing when it cannot be written.
void RecordarIntento(sqlite3* db, const QString& motivo, const QString& tabla) {
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) return;
    try {
        OlvidarIntento(db);
        Correr(db, QStringLiteral("CREATE TABLE %1 (version INTEGER NOT NULL, compilacion TEXT NOT NULL, esquema TEXT NOT NULL, "
                                  "motivo TEXT NOT NULL, tabla TEXT NOT NULL)")
                       .arg(QLatin1String(kTablaIntento)));
        QStringList vigiladas;
        if (HayTabla(db, QLatin1String(kTablaFuentes))) vigiladas << QLatin1String(kTablaFuentes);
        if (!tabla.isEmpty() && HayTabla(db, tabla)) vigiladas << tabla;
        int n = 0;
        for (const QString& t : std::as_const(vigiladas))
            for (const char* suceso : {"INSERT", "UPDATE", "DELETE"})
                Correr(db, QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 BEGIN DELETE FROM %4; END")
                               .arg(Citado(QStringLiteral("%1_%2").arg(QLatin1String(kTablaIntento)).arg(++n)), QLatin1String(suceso), Citado(t),
                                    QLatin1String(kTablaIntento)));
        Consulta(db, QStringLiteral("INSERT INTO %1 VALUES (%2, ?1, ?2, ?3, ?4)").arg(QLatin1String(kTablaIntento)).arg(kVersionCapa))
            .Texto(1, Compilacion())
            .Texto(2, HuellaEsquema(db))
            .Texto(3, motivo)
            .Texto(4, tabla)
            .Correr();
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) throw FallaActualizacion{};
    } catch (const FallaActualizacion&) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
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
    sqlite3_stmt* st = nullptr;
    int v = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return v;
}

Apertura PrepararVersion(sqlite3* db, const QString& ruta, bool actualizar, const std::vector<Fuente>* adoptadas, bool reintentar) {
    Apertura a;
    a.version = VersionDeArchivo(db);
    const bool soloLectura = sqlite3_db_readonly(db, "main") == 1;
    if (a.version == kVersionCapa) [[likely]] {
        if (actualizar && !soloLectura) Copias(ruta, true);
        return a;
    }
    auto posterior = [&] {
        a.estado = EstadoVersion::Posterior;
        a.mensaje = QStringLiteral("La base de datos \"%1\" fue escrita por una versión más nueva del programa (formato %2 de sus "
                                   "vistas y restricciones; esta versión conoce hasta el %3) y no se abre, para no leerla mal. "
                                   "Ábrala con esa versión del programa o con una posterior.")
                        .arg(Nativa(ruta))
                        .arg(a.version)
                        .arg(kVersionCapa);
        return a;
    };
    if (a.version > kVersionCapa) return posterior();
    if (a.version < 0) {
        a.estado = EstadoVersion::Fallida;
        a.mensaje = QStringLiteral("No se pudo leer la versión de la base de datos \"%1\": %2").arg(Nativa(ruta), QString::fromUtf8(sqlite3_errmsg(db)));
        return a;
    }
    auto anterior = [&](EstadoVersion estado, const QString& porque) {
        a.estado = estado;
        a.mensaje = QStringLiteral("Las vistas y restricciones de la base de datos \"%1\" son de una versión anterior del programa "
                                   "(formato %2; el de esta versión es el %3) y se leen como esa versión las escribió: %4.")
                        .arg(Nativa(ruta))
                        .arg(a.version)
                        .arg(kVersionCapa)
                        .arg(porque);
        return a;
    };
    auto fallida = [&](const QString& motivo) {
        return anterior(EstadoVersion::Fallida, QStringLiteral("no se pudieron poner al día (%1); el archivo quedó como estaba").arg(motivo));
    };
    bool vacio = false, conFuentes = false;
    try {
        Consulta c(db, QStringLiteral("SELECT count(*) FROM sqlite_master"));
        vacio = c.Fila() && c.Entero(0) == 0;
        conFuentes = HayTabla(db, QLatin1String(kTablaFuentes));
    } catch (const FallaActualizacion& e) {
        return anterior(EstadoVersion::Fallida, e.motivo);
    }
    // (a file that keeps its texts is brought up to date from them)
    if (conFuentes) adoptadas = nullptr;
    if (!actualizar) return anterior(EstadoVersion::Anterior, QStringLiteral("no se pone al día en esta conexión"));
    Copias(ruta, false);
    if (soloLectura) return anterior(EstadoVersion::Anterior, QStringLiteral("el archivo se abrió solo para lectura y no se pone al día"));
    if (!conFuentes && !adoptadas && !vacio) {
        QString porque = QStringLiteral("el archivo no guarda su texto de SQL Server para escribirlas de nuevo, y las sumas de dinero "
                                        "de sus vistas pueden diferir en los últimos decimales de las de una base nueva");
        if (EsDemo(db))
            porque += QStringLiteral(" (la base de demostración se pone al día con: kaldorine-demo --actualizar \"%1\")").arg(Nativa(ruta));
        return anterior(EstadoVersion::Anterior, porque);
    }
    // What the file remembers of this build's failed upgrade: said again, nothing tried.
    if (!adoptadas && !reintentar) {
        Intento i;
        if (IntentoVigente(db, &i))
            return anterior(EstadoVersion::Fallida, QStringLiteral("no se pudieron poner al día (%1); el archivo quedó como estaba, y no "
                                                                   "se intenta de nuevo hasta que cambie o lo abra otra versión del programa")
                                                        .arg(i.motivo));
    }
    // The kept texts are their objects' statements, or nothing is tried (nor written:
    // such a file is not remembered, it is refused each time it is opened).
    if (!vacio) {
        try {
            for (const Fuente& f : adoptadas ? *adoptadas : LeerFuentes(db)) ComprobarFuente(f);
        } catch (const FallaActualizacion& e) {
            return fallida(e.motivo);
        }
    }
    // The write lock first: another program opening the file waits here, and finds it
    // up to date when it gets the lock.
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return anterior(EstadoVersion::Fallida,
                        QStringLiteral("no se pudo poner al día (%1); el archivo quedó como estaba").arg(QString::fromUtf8(sqlite3_errmsg(db))));
    QString tabla;  // the table a failure is about
    bool escribiendo = false;
    Plan plan;
    try {
        a.version = VersionDeArchivo(db);
        if (a.version > kVersionCapa) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return posterior();
        }
        // (brought up to date meanwhile by another program: left alone, whoever asks)
        if (a.version == kVersionCapa) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            a.estado = EstadoVersion::Actual;
            Copias(ruta, true);
            return a;
        }
        {
            Consulta c(db, QStringLiteral("SELECT count(*) FROM sqlite_master"));
            vacio = c.Fila() && c.Entero(0) == 0;
        }
        std::vector<Fuente> fuentes;
        if (!vacio) {
            const bool guarda = HayTabla(db, QLatin1String(kTablaFuentes));
            if (guarda) adoptadas = nullptr;
            // (made meanwhile by a program that keeps no texts: read as it is)
            if (!guarda && !adoptadas) {
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                return anterior(EstadoVersion::Anterior, QStringLiteral("el archivo no guarda su texto de SQL Server para escribirlas de nuevo"));
            }
            fuentes = adoptadas ? Adoptables(db, *adoptadas) : LeerFuentes(db);
            // Everything that can refuse the upgrade, before anything is written.
            plan = Planear(db, fuentes, &tabla);
            escribiendo = true;
            if (adoptadas) {
                CrearTablaFuentes(db);
                for (const Fuente& f : fuentes) Insertar(db, f);
            }
            Escribir(db, plan);
            OlvidarIntento(db);
            if (DuranteActualizacion()) DuranteActualizacion()();
        }
        Correr(db, QStringLiteral("PRAGMA user_version = %1").arg(kVersionCapa));
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw FallaActualizacion{QString::fromUtf8(sqlite3_errmsg(db))};
    } catch (const FallaActualizacion& e) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        // (a refusal of the checks of the file's own texts is remembered; a write that
        // failed, a full disk say, is tried again at the next open, and a file that keeps
        // no texts is not tried by the program at all)
        if (!escribiendo && !adoptadas) RecordarIntento(db, e.motivo, tabla);
        return fallida(e.motivo);
    }
    a.estado = vacio ? EstadoVersion::Actual : EstadoVersion::Actualizada;
    if (!plan.conservadas.isEmpty())
        a.mensaje = QStringLiteral("La base de datos \"%1\" se puso al día; %2 %3 filas que sus nuevas restricciones no admitirían "
                                   "(un cálculo de números enteros que se desborda) y se conservan como estaban, como las deja el "
                                   "servidor con WITH NOCHECK: al modificarlas se rechazan.")
                        .arg(Nativa(ruta),
                             plan.conservadas.size() == 1 ? QStringLiteral("la tabla") : QStringLiteral("las tablas"),
                             plan.conservadas.join(QStringLiteral(", ")) + (plan.conservadas.size() == 1 ? QStringLiteral(" tiene") : QStringLiteral(" tienen")));
    Copias(ruta, true);
    return a;
}

bool AvisarUnaVez(const QString& ruta, const QString& mensaje) {
    static QMutex cerrojo;
    static QSet<QString> dichos;
    {
        QMutexLocker l(&cerrojo);
        if (dichos.contains(ruta)) return false;
        dichos.insert(ruta);
    }
    qWarning("%s", qPrintable(mensaje));
    return true;
}

void FijarDuranteActualizacion(std::function<void()> gancho) { DuranteActualizacion() = std::move(gancho); }

}  // namespace ado::dialecto
