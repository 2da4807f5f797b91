#pragma once
// The schema the rewrite reads: the declared kind and type of each column of the
// database's tables and views, a column found by its name as written, and the model of
// a declared type (its name, arguments and what kind of value it holds).
#include "platform/ado/lexico.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

struct sqlite3;

namespace ado::dialecto {

// The declared kind of each column of the database's tables and views, read once per
// connection (and again after a change of the schema), so the rewrite treats a
// literal as the server would.
enum class ClaseColumna : std::uint8_t {
    Otra,   // numbers, binaries, and view columns computed from expressions (no declared type)
    Texto,  // char, varchar, nchar, nvarchar, text, ntext
    Fecha   // datetime, smalldatetime, date
};
struct Esquema {
    struct Columna {
        QString nombre;  // upper case
        ClaseColumna clase = ClaseColumna::Otra;
        bool identidad = false;  // the table's IDENTITY column (not given by INSERT without a column list)
        std::int8_t escala = -1;  // decimal and money: the decimals its values are kept with
        bool minuto = false;      // smalldatetime: kept to the minute
        int tipo = 0;             // the provider type of its declared type (adEmpty: none)
        int largo = 0;            // a text's declared length (0: none or unbounded)
        std::int8_t precision = -1;  // decimal and money: the digits its values hold
        bool calculada = false;      // a computed column (only in `estrellas`)
    };
    // By the table's or view's name in upper case, the columns in order.
    QHash<QString, std::vector<Columna>> tablas;
    // The tables (upper case) whose * gives columns their list above does not hold
    // (computed columns, which the engine keeps apart).
    QSet<QString> conCalculadas;
    // By the name of such a table: all its columns as * gives them, its computed ones
    // among them (`calculada`), each typed as the server types its expression where the
    // expression the engine keeps says it (a whole-number step, an operation between
    // money and decimals, a column).
    QHash<QString, std::vector<Columna>> estrellas;
    // A fingerprint of the definitions it was read from: two schemas that differ have
    // different ones, whatever their version numbers (a change rolled back, another
    // connection's change).
    std::uint64_t huella = 0;
    const std::vector<Columna>* Tabla(const QString& nombreMayusculas) const {
        auto it = tablas.constFind(nombreMayusculas);
        return it == tablas.constEnd() ? nullptr : &*it;
    }
    const std::vector<Columna>* Estrella(const QString& nombreMayusculas) const {
        auto it = estrellas.constFind(nombreMayusculas);
        return it == estrellas.constEnd() ? nullptr : &*it;
    }
};

namespace interno {
struct Arbol;
}
// The type the layer's own function called at node `n` of a stored text's tree gives
// (money, decimal(p, s), a whole number), read from its numbers as the function reads
// them: false when it says none.
bool TipoDeCalculo(const TokensLeidos& L, const interno::Arbol& a, int n, Esquema::Columna* c, int nivel = 0);
// Reads the declared kinds of every table's and view's columns of a SQLite database
// (a view column gives the type of the table column it names; an expression has none).
Esquema LeerEsquema(sqlite3* db);
// Reads again into `e` the table or view `nombre` of `db` (any letter case), as
// LeerEsquema reads each (gone from `e` when `db` no longer has it), and gives `e`
// another fingerprint: for a schema read once and then kept up to date object by object.
void ReleerObjeto(sqlite3* db, const QString& nombre, Esquema* e);

// The column of `columnas` named `nombre` (upper case, as the schema keeps it).
const Esquema::Columna* ColumnaEn(const std::vector<Esquema::Columna>& columnas, QStringView nombre);
// The column a name token names, as written (any letter case, delimited or not).
const Esquema::Columna* ColumnaDeNombre(const std::vector<Esquema::Columna>& columnas, QStringView escrito);

// A declared type: its name and arguments.
struct TipoSql {
    QString nombre;  // upper case, no arguments
    Clave clave = Clave::Ninguna;  // the name's code
    QString args;    // "50", "18,2", "MAX" or empty
    int a = -1, b = -1;
    bool max = false;
    bool Texto() const;
    bool Fecha() const;
    bool Entero() const;
    bool Decimal() const { return clave == Clave::Decimal || clave == Clave::Numeric; }
    bool Moneda() const { return clave == Clave::Money || clave == Clave::Smallmoney; }
    bool Flotante() const { return clave == Clave::Float || clave == Clave::Real || clave == Clave::Double; }
    bool Bit() const { return clave == Clave::Bit; }
    bool Binario() const;
    // Declared length of a text type (-1 when unbounded).
    int Largo() const;
    // The provider type of its values (adEmpty: none known).
    int Proveedor() const;
};

// A declared type's kind (from the text the engine keeps).
ClaseColumna ClaseDeTipo(const char* declarado);
// What a declared type says of how its values are kept: the scale of a decimal or
// money, a smalldatetime.
void EscalaDeTipo(const char* declarado, Esquema::Columna* c);

}  // namespace ado::dialecto
