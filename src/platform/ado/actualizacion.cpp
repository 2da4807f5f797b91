// The SQL Server text of the stored objects kept in the file, and the upgrade of a file
// written by an older rewrite (see actualizacion.h).
#include "platform/ado/actualizacion.h"

#include "platform/ado/esquema.h"
#include "platform/ado/formato.h"
#include "platform/ado/funciones.h"
#include "platform/ado/traductor.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSet>

#include <sqlite3.h>

#include <memory>
#include <utility>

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

// The tables, made again from their kept texts in a database in memory; each whose
// definition differs and whose shape is the same gets the new definition in place.
void RescribirTablas(sqlite3* db, const std::vector<Fuente>& fuentes) {
    Memoria m;
    QStringList tablas;
    for (const Fuente& f : fuentes) {
        if (f.clase != QLatin1String("table")) continue;
        try {
            Correr(m.db, Reescribir(m.db, f));
        } catch (const FallaActualizacion& e) {
            throw FallaActualizacion{QStringLiteral("la tabla %1: %2").arg(f.objeto, e.motivo)};
        }
        if (!tablas.contains(f.objeto, Qt::CaseInsensitive)) tablas << f.objeto;
    }
    // Every definition that changes is checked first: nothing is written when one cannot be.
    std::vector<std::pair<QString, QString>> nuevas;  // each table that changes, with its definition
    for (const QString& t : std::as_const(tablas)) {
        const QString nueva = Definicion(m.db, t);
        const QString vieja = Definicion(db, t);
        if (nueva.isEmpty() || vieja.isEmpty() || nueva == vieja) continue;
        if (Forma(m.db, t) != Forma(db, t))
            throw FallaActualizacion{QStringLiteral("la tabla %1 cambiaría sus columnas, claves o intercalaciones").arg(t)};
        nuevas.emplace_back(t, nueva);
    }
    if (nuevas.empty()) return;
    {
        // (the connection goes on being the program's: its schema is writable only here,
        // whatever fails)
        struct Escribible {
            explicit Escribible(sqlite3* db) : db(db) { Correr(db, QStringLiteral("PRAGMA writable_schema = ON")); }
            ~Escribible() { sqlite3_exec(db, "PRAGMA writable_schema = OFF", nullptr, nullptr, nullptr); }
            sqlite3* db;
        } escribible(db);
        for (const auto& [t, nueva] : nuevas)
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
    // The rows already there meet each new definition (its checks, its NOT NULLs), or
    // nothing is changed.
    for (const auto& [t, nueva] : nuevas) {
        const QList<QStringList> r = Filas(db, QStringLiteral("SELECT quick_check FROM pragma_quick_check(?1)"), t);
        if (r.empty() || r.front().value(0) != QLatin1String("ok"))
            throw FallaActualizacion{QStringLiteral("la tabla %1 tiene filas que su nueva definición no admite (%2)")
                                         .arg(t, r.empty() ? QString() : r.front().value(0))};
    }
    // An index of a computed column of a table that changed holds the values its old
    // expression gave.
    for (const auto& [t, nueva] : nuevas) {
        bool calculada = false;
        for (const QStringList& c : Filas(db, QStringLiteral("SELECT hidden FROM pragma_table_xinfo(?1)"), t))
            calculada = calculada || c.value(0).toInt() >= 2;
        if (calculada) Correr(db, QStringLiteral("REINDEX \"%1\"").arg(QString(t).replace('"', QLatin1String("\"\""))));
    }
}

// The views, dropped and written again from their kept texts, in the order they were made.
void RescribirVistas(sqlite3* db, const std::vector<Fuente>& fuentes) {
    std::vector<const Fuente*> vistas;
    for (const Fuente& f : fuentes) {
        if (f.clase != QLatin1String("view")) continue;
        Consulta c(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'view' AND name = ?1 COLLATE NOCASE"));
        c.Texto(1, f.objeto);
        if (c.Fila()) vistas.push_back(&f);
    }
    for (const Fuente* f : vistas) Correr(db, QStringLiteral("DROP VIEW \"%1\"").arg(QString(f->objeto).replace('"', QLatin1String("\"\""))));
    for (const Fuente* f : vistas) {
        try {
            Correr(db, Reescribir(db, *f));
        } catch (const FallaActualizacion& e) {
            throw FallaActualizacion{QStringLiteral("la vista %1: %2").arg(f->objeto, e.motivo)};
        }
    }
}

// The tables and views of the file (not the engine's own, nor the kept texts).
QStringList Objetos(sqlite3* db) {
    QStringList r;
    Consulta c(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite\\_%' "
                                  "ESCAPE '\\' AND name <> '%1' COLLATE NOCASE ORDER BY name")
                       .arg(QLatin1String(kTablaFuentes)));
    while (c.Fila()) r << c.Columna(0);
    return r;
}

// The texts `adoptadas` kept for the objects the file has; every table and view of the
// file must be among them.
void Adoptar(sqlite3* db, const std::vector<Fuente>& adoptadas) {
    const QStringList objetos = Objetos(db);
    QStringList faltan = objetos;
    CrearTablaFuentes(db);
    for (const Fuente& f : adoptadas) {
        if (!objetos.contains(f.objeto, Qt::CaseInsensitive)) continue;
        faltan.removeIf([&](const QString& o) { return o.compare(f.objeto, Qt::CaseInsensitive) == 0; });
        Insertar(db, f);
    }
    if (!faltan.isEmpty())
        throw FallaActualizacion{QStringLiteral("no se conoce el texto de %1").arg(faltan.join(QStringLiteral(", ")))};
}

QString Nativa(const QString& ruta) { return QDir::toNativeSeparators(ruta); }

// A copy of the database file `ruta` at `destino`, as it was last committed: read
// through a connection of its own (the upgrade's holds the write lock, and has written
// nothing yet: no other program can change it meanwhile).
void Copiar(const QString& ruta, const QString& destino) {
    QFile::remove(destino);
    sqlite3* origen = nullptr;
    sqlite3* copia = nullptr;
    auto cerrar = [&] {
        sqlite3_close(copia);
        sqlite3_close(origen);
    };
    if (sqlite3_open_v2(ruta.toUtf8().constData(), &origen, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_open_v2(destino.toUtf8().constData(), &copia, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        const QString error = QString::fromUtf8(sqlite3_errmsg(copia ? copia : origen));
        cerrar();
        QFile::remove(destino);
        throw FallaActualizacion{QStringLiteral("no se pudo copiar el archivo a %1: %2").arg(Nativa(destino), error)};
    }
    sqlite3_backup* b = sqlite3_backup_init(copia, "main", origen, "main");
    const int rc = b ? sqlite3_backup_step(b, -1) : SQLITE_ERROR;
    if (b) sqlite3_backup_finish(b);
    const QString error = QString::fromUtf8(sqlite3_errmsg(copia));
    cerrar();
    if (rc != SQLITE_DONE) {
        QFile::remove(destino);
        throw FallaActualizacion{QStringLiteral("no se pudo copiar el archivo a %1: %2").arg(Nativa(destino), error)};
    }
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

Apertura PrepararVersion(sqlite3* db, const QString& ruta, bool actualizar, const std::vector<Fuente>* adoptadas) {
    Apertura a;
    a.version = VersionDeArchivo(db);
    if (a.version == kVersionCapa && !adoptadas) [[likely]]
        return a;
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
    const bool soloLectura = sqlite3_db_readonly(db, "main") == 1;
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
    if (a.version == kVersionCapa && !adoptadas) return a;
    if (!actualizar) return anterior(EstadoVersion::Anterior, QStringLiteral("no se pone al día en esta conexión"));
    if (soloLectura) return anterior(EstadoVersion::Anterior, QStringLiteral("el archivo es de solo lectura y no se pone al día"));
    if (!conFuentes && !adoptadas && !vacio)
        return anterior(EstadoVersion::Anterior,
                        QStringLiteral("el archivo no guarda su texto de SQL Server para escribirlas de nuevo (la base de "
                                       "demostración se pone al día con: kaldorine-demo --actualizar \"%1\")")
                            .arg(Nativa(ruta)));
    // The write lock first: another program opening the file waits here, and finds it
    // up to date when it gets the lock.
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return anterior(EstadoVersion::Fallida,
                        QStringLiteral("no se pudo poner al día (%1); el archivo quedó como estaba").arg(QString::fromUtf8(sqlite3_errmsg(db))));
    const QString copia = ruta + QStringLiteral(".respaldo-v%1").arg(a.version);
    bool copiado = false;
    try {
        a.version = VersionDeArchivo(db);
        if (a.version > kVersionCapa) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            return posterior();
        }
        if (a.version == kVersionCapa && !adoptadas) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            a.estado = EstadoVersion::Actual;
            return a;
        }
        Consulta c(db, QStringLiteral("SELECT count(*) FROM sqlite_master"));
        vacio = c.Fila() && c.Entero(0) == 0;
        if (!vacio) {
            const bool guarda = HayTabla(db, QLatin1String(kTablaFuentes));
            if (guarda) adoptadas = nullptr;
            // (made meanwhile by a program that keeps no texts: read as it is)
            if (!guarda && !adoptadas) {
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
                return anterior(EstadoVersion::Anterior, QStringLiteral("el archivo no guarda su texto de SQL Server para escribirlas de nuevo"));
            }
            Copiar(ruta, copia);
            copiado = true;
            if (adoptadas) Adoptar(db, *adoptadas);
            const std::vector<Fuente> fuentes = LeerFuentes(db);
            RescribirTablas(db, fuentes);
            RescribirVistas(db, fuentes);
            if (DuranteActualizacion()) DuranteActualizacion()();
        }
        Correr(db, QStringLiteral("PRAGMA user_version = %1").arg(kVersionCapa));
        if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw FallaActualizacion{QString::fromUtf8(sqlite3_errmsg(db))};
    } catch (const FallaActualizacion& e) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        if (copiado) QFile::remove(copia);
        return anterior(EstadoVersion::Fallida, QStringLiteral("no se pudieron poner al día (%1); el archivo quedó como estaba").arg(e.motivo));
    }
    if (copiado) QFile::remove(copia);
    a.estado = vacio ? EstadoVersion::Actual : EstadoVersion::Actualizada;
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
