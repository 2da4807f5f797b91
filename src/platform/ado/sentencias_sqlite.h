#pragma once
// The embedded engine's prepared statements: the owner that finalizes each one, the
// values bound to them, the cache of a connection's statements, and the errors of
// the engine shaped as the provider's.
#include "platform/ado/dialecto.h"
#include "platform/ado/motor.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace ado::sqlite {

// A provider error with the source of the SQL Server provider.
Error ErrorProveedor(long numero, long nativo, const QString& estado, const QString& texto);
// A failure of the engine (result code `rc`) as the error SQL Server would have raised.
// `st`: the statement that failed, when a duplicate key may have stopped it (run again,
// in a savepoint undone at once, to find the key value the server names).
Error MapearError(sqlite3* db, int rc, const QString& sentencia, sqlite3_stmt* st = nullptr);

// A prepared statement, finalized when its owner goes (or is given another one).
class Sentencia {
public:
    Sentencia() = default;
    explicit Sentencia(sqlite3_stmt* st) : st_(st) {}
    ~Sentencia() { Finalizar(); }
    Sentencia(Sentencia&& o) noexcept : st_(std::exchange(o.st_, nullptr)) {}
    Sentencia& operator=(Sentencia&& o) noexcept {
        if (this != &o) {
            Finalizar();
            st_ = std::exchange(o.st_, nullptr);
        }
        return *this;
    }
    Sentencia(const Sentencia&) = delete;
    Sentencia& operator=(const Sentencia&) = delete;

    sqlite3_stmt* get() const { return st_; }
    explicit operator bool() const { return st_ != nullptr; }
    void Finalizar();

    // Prepares `sql` (SQLITE_PREPARE_* flags) in place of what it held: SQLite's result code.
    int Preparar(sqlite3* db, const char* sql, int largo = -1, unsigned flags = 0);

private:
    sqlite3_stmt* st_ = nullptr;
};

// A statement's text as it was written, for the messages of its errors: a part of
// the text handed in (its blanks around left out), cut out only when a message needs it.
struct TextoEscrito {
    QString texto;
    qsizetype desde = 0;
    qsizetype largo = -1;  // to the end
    QString Texto() const { return texto.mid(desde, largo).trimmed(); }
};

// A value bound to a statement's parameter: its text, and the UTF-8 bytes the
// statement reads. The statement is handed the bytes without copying them: they are
// held with it (in the cache, or by the cursor reading it) and kept until the parameter
// is bound again, its bindings are cleared, or the statement is finalized. A value
// that came from a literal as written keeps that literal and its reading: the same
// literal read the same way is the same value, which is then not worked out again.
struct Ligado {
    QString texto;  // the value bound (none kept when it was bound straight from a literal as written)
    QByteArray utf8;
    QString escrito;
    dialecto::Lectura lectura = dialecto::Lectura::Texto;  // how it was read (a number is bound as one)
    bool deEscrito = false;  // `escrito` and `lectura` give the value
};
// The values bound to a statement's parameters ?1, ?2 ... (an empty list: none
// known, every value is bound at the next use).
using Ligados = std::vector<Ligado>;

// The values of a statement's parameters ?1, ?2 ...: the texts `parametros` (read as
// `lecturas` says; null: texts), then the values of the literals `escritos` as the
// rewrite reads them. `ligados`: the values the statement holds bound (empty: none
// known); only those that differ are bound again, and the list is brought up to date.
// A literal the server would not convert into what it meets gives SQLITE_MISMATCH,
// with the server's error in `*conversion`.
int Enlazar(sqlite3_stmt* st, const QStringList& parametros, Ligados& ligados,
            const std::vector<dialecto::ParametroEscrito>& escritos = {}, const std::vector<dialecto::Lectura>* lecturas = nullptr,
            dialecto::ErrorConversion* conversion = nullptr);
// The provider error of a value the server would not convert.
Error ErrorDeConversion(const dialecto::ErrorConversion& e);

// The columns of a prepared statement with the provider's types: a column's declared
// type, else the type the statement's rewrite worked out for it, else (`sinDeclarar`)
// the type of the first value it holds that is not NULL. `largoDeValores` marks the
// texts and binaries without a declared size: theirs comes from the values.
struct Columnas {
    // What they were read under: the schema's fingerprint and the types the rewrite
    // worked out (the same SQLite text may stand for other types: money and decimal).
    std::uint64_t huella = 0;
    std::vector<int> tipos;
    std::vector<Field> campos;
    std::vector<bool> sinDeclarar;
    std::vector<bool> largoDeValores;
    bool algunaSinDeclarar = false;  // some column's type or size comes from its values
    std::shared_ptr<const IndiceCampos> indice;  // their names, for the recordsets that read them
};
using ColumnasPtr = std::shared_ptr<const Columnas>;

// Prepared statements of one connection, by their text: a statement is prepared
// once and then reset and used again; it keeps its bindings with the list of their
// values, so its next use binds only the values that differ. A statement in use (a
// recordset still reading it) is out of the cache, so two readers of the same text
// get two statements. The statements given back last wait in a few places apart from
// the others, found by their text without a hash (a connection runs the same few
// statements in turn: a lookup run row after row, the statements of one task).
// Bounded: the least recently used go first. A statement's columns are kept with the
// schema's fingerprint and the types the rewrite worked out, and read again when
// either differs (the engine prepares a statement again by itself when the schema
// changed). Emptied when the schema changes (the statements of a dropped object go).
class CacheSentencias {
public:
    explicit CacheSentencias(size_t maximo = 128) : maximo_(maximo) {}
    ~CacheSentencias() { Vaciar(); }
    CacheSentencias(const CacheSentencias&) = delete;
    CacheSentencias& operator=(const CacheSentencias&) = delete;

    // A statement for `sql` (taken out of the cache, or prepared): SQLite's result
    // code. `columnas`: the columns read when the statement was used before (null
    // for a statement prepared now); `ligados`: the values it holds bound.
    int Tomar(sqlite3* db, const QByteArray& sql, Sentencia* st, ColumnasPtr* columnas, Ligados* ligados);
    // Back into the cache, reset, with its columns and bound values; a statement of
    // the same text already there is finalized instead (one idle statement per text).
    // The statement taken last, given back before any other came back, has none there.
    void Devolver(const QByteArray& sql, Sentencia st, ColumnasPtr columnas = nullptr, Ligados ligados = {});
    void Vaciar();

private:
    void Guardar(QByteArray sql, Sentencia st, ColumnasPtr columnas, Ligados ligados);

    // A statement's text with its hash, worked out once (the texts run to hundreds of
    // bytes): 8 bytes at a time.
    struct ClaveTexto {
        QByteArray sql;
        size_t hash;
        explicit ClaveTexto(QByteArray t);
        bool operator==(const ClaveTexto& o) const;
    };
    struct HashClaveTexto {
        size_t operator()(const ClaveTexto& c) const noexcept { return c.hash; }
    };

    struct Libre {
        Sentencia st;
        ColumnasPtr columnas;
        Ligados ligados;
        std::list<ClaveTexto>::iterator orden;
    };
    // A place for a statement given back lately (empty: no statement), and when it
    // was given back.
    struct Reciente {
        QByteArray sql;
        Sentencia st;
        ColumnasPtr columnas;
        Ligados ligados;
        uint64_t devuelta = 0;
    };
    static constexpr size_t kRecientes = 16;
    // The place holding an idle statement of `sql`, or -1.
    int BuscarReciente(const QByteArray& sql) const;
    void TomadaSola(const Sentencia& st, size_t de = kRecientes) {
        tomadaSola_ = st.get();
        devueltasAlTomar_ = devueltas_;
        tomadaDe_ = de;
    }

    size_t maximo_;  // idle statements kept, in all
    sqlite3_stmt* tomadaSola_ = nullptr;  // the statement taken last, when no other of its text was idle
    uint64_t devueltas_ = 0, devueltasAlTomar_ = 0;  // statements given back: in all, and when it was taken
    size_t tomadaDe_ = kRecientes;  // the place it was taken from (kRecientes: none)
    std::array<Reciente, kRecientes> recientes_;  // the statements given back last
    std::list<ClaveTexto> orden_;  // the others, most recently returned first
    std::unordered_map<ClaveTexto, Libre, HashClaveTexto> libres_;
};

}  // namespace ado::sqlite
