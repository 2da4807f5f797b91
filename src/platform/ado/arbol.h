#pragma once
// The tree of a statement: its query blocks (the statement itself, each SELECT, each
// member of a UNION, each subquery, derived table and CTE) with their sources and
// their select lists, and the expressions under them, each over the tokens it was
// read from. Read from the tokens as written, before any rewrite; what it cannot read
// leaves the tree incomplete (nothing is then known of the statement's types).
#include "platform/ado/esquema.h"
#include "platform/ado/lexico.h"

#include <QStringView>

#include <cstdint>
#include <vector>

namespace ado::dialecto::interno {

// What an expression node is.
enum class ClaseNodo : std::uint8_t {
    Literal,      // 'text' or N'text'
    Numero,       // 12, 1.5, 1e3, 0x1F
    Nulo,         // NULL
    Defecto,      // DEFAULT (a value of INSERT or UPDATE)
    Columna,      // [qualifier.]name: `op` is the name's token, `calificador` the qualifier's
    Variable,     // @name, @@IDENTITY
    Estrella,     // * or t.* in a select list
    Llamada,      // name(args): `op` is the name's token; the arguments are the children
    Conversion,   // CAST(x AS type), CONVERT(type, x[, style]): `tipoDestino`; the child is x
    Caso,         // CASE [x] WHEN ... THEN ... [ELSE ...] END (children in order; see `simple`)
    Signo,        // -x, +x, ~x
    Operacion,    // x op y, op in * / % + - & | ^ (`op` is its token)
    Comparacion,  // x op y, op in = <> != < > <= >= !< !>
    Entre,        // x [NOT] BETWEEN y AND z
    En,           // x [NOT] IN (list) or IN (subquery: `bloque`)
    Como,         // x [NOT] LIKE y [ESCAPE z]
    EsNulo,       // x IS [NOT] NULL
    Existe,       // EXISTS (subquery: `bloque`)
    No,           // NOT x
    Logica,       // x AND y, x OR y
    Parentesis,   // (x)
    Subconsulta,  // (SELECT ...) as a value: `bloque`
    Parte,        // the date part of DATEADD, DATEDIFF, DATEPART (a word, no column)
};

struct Nodo {
    ClaseNodo clase = ClaseNodo::Literal;
    bool simple = false;   // Caso: CASE x WHEN ... (the first child is x)
    bool conElse = false;  // Caso: with ELSE (its value is the last child)
    bool negado = false;   // En, Entre, Como, EsNulo: with NOT
    bool conEstilo = false;  // Conversion: CONVERT with a style
    int ini = 0, fin = 0;  // its first and last token (significant)
    int op = -1;           // see ClaseNodo
    int calificador = -1;  // Columna: the token of the table or alias that qualifies it
    int hijo = -1;         // its first child; the others follow through `hermano`
    int hermano = -1;
    int bloque = -1;       // the query block it stands in, or (subqueries) the one it holds
    int consulta = -1;     // Subconsulta, Existe, En of a subquery: the query's first block
    int tipoDestino = 0;   // Conversion: the provider type of the type named (adEmpty: none known)
    std::int8_t precision = -1, escala = -1;  // Conversion to a decimal or money: its digits and decimals (a smalldatetime: 16)
};

// A source of a block's FROM (or the target of INSERT, UPDATE, DELETE).
struct Fuente {
    int ini = -1, fin = -1;  // its tokens (name, alias and hints)
    int nombre = -1;  // the token of its name (the last part of a qualified one)
    int alias = -1;   // the token of its alias (-1: none)
    const std::vector<Esquema::Columna>* tabla = nullptr;  // a table or view of the schema
    bool calculadas = false;  // a table whose * gives computed columns beside `tabla`'s
    const std::vector<Esquema::Columna>* estrella = nullptr;  // then: those * gives (Esquema::estrellas)
    int consulta = -1;  // a derived table's or a CTE's query (its columns are its select list)
    int cte = -1;       // a CTE's place in Arbol::ctes
    bool desconocida = false;  // neither: its columns are not known
};

// A column of a select list: its expression and the name it is given.
struct Salida {
    int expr = -1;     // the expression node (-1: *)
    int nombre = -1;   // the token of its name: the alias, or the column's own name; -1: none
    int calificador = -1;  // t.*: the token of t (the last part of its name); -1: none
};

struct Bloque {
    int ini = 0, fin = 0;
    int padre = -1;        // the block it stands in: names not found here are looked for there
    int fuentes0 = 0, nfuentes = 0;  // into Arbol::fuentes
    int salidas0 = 0, nsalidas = 0;  // into Arbol::salidas (a SELECT's list)
    bool estrella = false;  // its list holds * or t.*
    int siguiente = -1;     // the next member of its UNION (EXCEPT, INTERSECT)
    bool seleccion = false; // a SELECT (not the statement's own block of INSERT, UPDATE, DELETE)
};

struct Cte {
    int nombre = -1;     // the token of its name
    int consulta = -1;   // its query's first block
    int columnas0 = -1, ncolumnas = 0;  // the tokens of the names of its column list, into Arbol::nombres
};

// A value going into a column: INSERT's values (of VALUES or of its SELECT's lists),
// UPDATE's SET.
struct Asignacion {
    const Esquema::Columna* columna = nullptr;  // null: not known
    int expr = -1;
    int fila = 0;  // INSERT ... VALUES: the row it belongs to
};

enum class ClaseSentencia : std::uint8_t { Consulta, Insercion, Actualizacion, Borrado, Otra };

struct Arbol {
    std::vector<Nodo> nodos;
    std::vector<Bloque> bloques;  // bloques[0]: the statement's own block
    std::vector<Fuente> fuentes;
    std::vector<Salida> salidas;
    std::vector<Cte> ctes;
    std::vector<int> nombres;
    std::vector<Asignacion> asignaciones;
    ClaseSentencia clase = ClaseSentencia::Otra;
    int consulta = -1;  // the query the statement returns (its first block), -1 for INSERT, UPDATE, DELETE
    const std::vector<Esquema::Columna>* objetivo = nullptr;  // INSERT, UPDATE, DELETE: the target's columns
    int finObjetivo = -1;  // INSERT: the last token of the target's name
    bool conLista = false;  // INSERT: with a list of columns
    // UPDATE: the token of the target's name, of FROM, the target's place among the
    // statement's sources when FROM names it (-1: it does not), and the qualifiers of
    // the columns of SET (first and last token, the "." included)
    int nombreObjetivo = -1;
    int desde = -1;
    int objetivoEnDesde = -1;
    std::vector<std::pair<int, int>> calificadores;
    bool valores = false;   // INSERT ... VALUES
    // CREATE TABLE, ALTER TABLE ... ADD: the table's columns as declared (ALTER: the
    // schema's and the one added), the source of the names its expressions use
    std::vector<Esquema::Columna> propias;
    // A table's definition whose expressions were read (computed columns, checks and
    // defaults), over its columns as declared: the tree is not complete, but the types
    // of those expressions are known
    bool definicion = false;
    bool completo = false;  // read whole
    bool profundo = false;  // nested deeper than kAnidamientoMaximo: not read (the statement is refused)

    void Vaciar() {
        nodos.clear();
        bloques.clear();
        fuentes.clear();
        salidas.clear();
        ctes.clear();
        nombres.clear();
        asignaciones.clear();
        clase = ClaseSentencia::Otra;
        consulta = -1;
        objetivo = nullptr;
        finObjetivo = -1;
        nombreObjetivo = desde = objetivoEnDesde = -1;
        calificadores.clear();
        propias.clear();
        conLista = valores = definicion = completo = profundo = false;
    }
    // The children of node n, in order.
    template <typename F>
    void Hijos(int n, F&& f) const {
        for (int h = nodos[static_cast<size_t>(n)].hijo; h >= 0; h = nodos[static_cast<size_t>(h)].hermano) f(h);
    }
};

// How deep a statement may nest: parentheses, and the reader's own levels (an
// expression in parentheses or as an argument, NOT, a sign, CASE, a query, a table
// reference). Deeper is refused with the server's error 191 before anything reads it
// further: every stage over the tokens and the tree stays well inside a thread's stack
// (also a secondary thread's, also in the sanitizer build). (The engine's own reader
// goes less deep into some forms, nested functions, CASE, queries: what it refuses
// fails with the same error.)
inline constexpr int kAnidamientoMaximo = 200;

// Reads the statement of `L` into `a` (emptied first): a query, INSERT, UPDATE, DELETE or
// CREATE VIEW, or (`condicion`) the condition of IF, an expression. What the tree does
// not read leaves it incomplete (of CREATE TABLE and ALTER TABLE ... ADD the expressions
// of computed columns, checks and defaults are read, nothing else of them).
void LeerArbol(const TokensLeidos& L, const Esquema* esquema, Arbol& a, bool condicion = false);

// A type at `i` (a word, optionally followed by "(n)", "(p,s)" or "(max)"): the token
// after it, or -1 with what is wrong in `*error`.
int LeerTipo(const TokensLeidos& L, int i, TipoSql* t, QString* error = nullptr);

// Whether the word is a table hint (NOLOCK, READUNCOMMITTED ...).
bool EsSugerencia(Clave c);
// The parenthesis closing the one at `abre` when it holds hints only (-1 when not):
// what it holds is read only as far as the first token that is no hint.
int CierreDeSugerencias(const TokensLeidos& L, int abre);

// Whether the name a token holds (as written: any letter case, delimited or not) is
// the name another token holds.
bool MismoNombre(QStringView a, QStringView b);

}  // namespace ado::dialecto::interno
