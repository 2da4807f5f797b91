#pragma once
// The types of a statement's tree, as the server types them: each expression's type
// worked out from its children (columns by the schema, through derived tables and
// CTEs), and then what each literal meets: the type it is converted to, whether it
// is a value compared with or going into something (a parameter of the rewrite),
// what each "+" and "-" is (addition, concatenation, or a choice made on the
// values), what a value going into a column needs to be kept as the column keeps it,
// and the types of the columns the statement returns.
#include "platform/ado/arbol.h"
#include "platform/ado/esquema.h"
#include "platform/ado/valores.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace ado::dialecto::interno {

// An expression's type: the provider type (adEmpty: not known), and what is known of
// it when that is not: a bare NULL, some number, some text.
struct Tipo {
    int ad = 0;
    bool nulo = false;
    bool numerico = false;
    bool textual = false;
    // What a column's declared type says beyond it: a text's length (0: not known).
    int largo = 0;
    // A number's digits and decimals (a whole number's: its type's, or a literal's own
    // digits; money: 19 and 4; a decimal: those of its decimal(p, s)).
    std::int8_t precision = 0;
    std::int8_t escala = 0;
};

// Whether a type's values are computed exactly at their decimals: money and decimal.
bool EsExacto(const Tipo& t);

// What a "+" or "-" of the tree is.
enum class Suma : std::uint8_t {
    Ninguna,     // not an operator the tree read
    Nativa,      // between numbers: the engine's own operator
    Concatenar,  // between texts: "||"
    Funcion,     // kal_suma / kal_resta decide on the values (a date moved by days, ...)
};

// A value going into a column, and what it needs on its way.
struct Guardado {
    int ini = 0, fin = 0;  // its tokens
    const Esquema::Columna* columna = nullptr;
    bool literal = false;  // a literal (the literal itself is converted)
    bool numero = false;   // a number as written
    int tipo = 0;          // the value's provider type (adEmpty: not known)
    bool textual = false;
    bool esColumna = false;  // a column as it is (no expression over it)
};

// A value that takes the type of what it stands in (a branch of CASE, COALESCE, IIF or
// ISNULL, a column of a UNION's member) and is converted to it, row by row.
struct Rama {
    int ini = 0, fin = 0;  // its tokens
    Tipo destino;
    int origen = 0;        // its own provider type
    int nombre = -1;       // the first member of a UNION: the token of the name its column keeps (-1: none)
    bool nombrar = false;  // the first member of a UNION, its column named by the expression
    bool comoSeEscribe = false;  // a column the engine names by its expression's text: the name kept
};

// What the types say of one statement.
struct Tipado {
    // By token (a literal's): how it is read, and whether it is a value.
    std::vector<Lectura> lecturas;
    std::vector<std::uint8_t> valores;
    // By token (a "+" or "-"'s).
    std::vector<Suma> sumas;
    std::vector<Guardado> guardados;
    // The values converted to the type of what they stand in, and by token, the literals
    // among them: converted when the rewrite is written if they can be, when a row
    // reaches them otherwise (the server's error only for a value a row reaches).
    std::vector<Rama> ramas;
    std::vector<std::uint8_t> porFila;
    // CAST and CONVERT into a whole number of a value that needs converting, and into a
    // decimal or money of a text or of a number the engine's own conversion would not
    // give exactly: the token of CAST or CONVERT, the type (CodigoDeTipo; a decimal's
    // precision and decimals are the rewrite's) and the value's own type.
    struct Explicita {
        int token;
        int codigo;
        int origen;
    };
    std::vector<Explicita> explicitas;
    // Comparisons of a date with a text that is no literal: the text's tokens, read as a date.
    std::vector<std::pair<int, int>> fechasDeTexto;
    // The tokens a comparison's collation goes after: a literal next to a comparison's
    // operator, a bound of BETWEEN, the left side of IN (a list of literals); each with
    // how what it is compared with is read.
    std::vector<std::pair<int, Lectura>> comparados;
    std::vector<int> resultado;  // the type of each column returned, CodigoDeResultado (empty: not known)
    std::vector<Tipo> nodos;     // the type of each node of the tree
    bool completo = false;       // the tree was read whole: what is not set above is known not to be
    bool definicion = false;     // a table's definition: the types of its expressions are known (Arbol::definicion)
};

// A returned column's type as the reads take it: the provider type, and a decimal's or
// money's digits and decimals (EmpaquetarResultado, formato.h).
int CodigoDeResultado(const Tipo& t);

// The types of the columns of a schema's tables and views as * gives them, worked out
// once per source and kept while the schema is the one they were read from (the
// connection drops them with its statement forms when its schema changes).
class TiposDeFuentes {
public:
    struct Columnas {
        std::vector<Tipo> tipos;     // each column's, in the schema's order
        std::vector<int> resultado;  // each one's CodigoDeResultado; none when no type is known
    };
    // The columns of a table or view of the schema (`tabla`: its place in the schema).
    const Columnas& De(const std::vector<Esquema::Columna>& tabla);
    void Vaciar() { porTabla_.clear(); }

private:
    std::unordered_map<const std::vector<Esquema::Columna>*, Columnas> porTabla_;
};

// Types the tree `a` of the statement of `L` into `t`. `fuentes`: the types of the
// sources behind * already worked out under the tree's schema (null: none kept).
void Tipar(const TokensLeidos& L, const Arbol& a, Tipado& t, TiposDeFuentes* fuentes = nullptr);
// The types of the columns the query of the tree `a` gives (a view's, as the engine
// keeps its text: the layer's functions typed by what they compute), in order, as *
// gives them; false when they are not known.
bool TiposDeConsulta(const TokensLeidos& L, const Arbol& a, std::vector<Tipo>* tipos);

// How a literal that meets a value of type `t` is read.
Lectura LecturaDeTipo(const Tipo& t);
// The digits and decimals of the result of x op y (op one of + - * / %) between two
// money, decimal or whole-number types, as the server's rules give them (the result
// of a decimal: at most 38 digits, its decimals cut as the server cuts them).
void DecimalesDeOperacion(const Tipo& x, const Tipo& y, char op, Tipo* r);

// The type of a column of the schema.
Tipo TipoDeColumna(const Esquema::Columna& c);

// The provider type an operator gives for two operands of known types, as the server's
// data type precedence (adEmpty when it does not say).
int TipoDeOperacion(int x, int y, bool suma);
bool EsTipoTextoProveedor(int t);
bool EsTipoEntero(int t);

// Whether a value of type `origen` changes when converted to `destino` as the server
// converts it (a text read as a number, a decimal cut to a whole number or rounded to
// fewer decimals, a text cut to a shorter length, a wider integer checked against a
// narrower range); false when either is not known.
bool NecesitaConversion(const Tipo& origen, const Tipo& destino);
// A type as the registered conversion kal_a takes it: the provider type, the length or
// precision and the decimals (EmpaquetarTipo, formato.h).
int CodigoDeTipo(const Tipo& t);
// A value's own type as kal_a and kal_texto take it: CodigoDeTipo, a text of unknown
// type as nvarchar, a decimal of unknown decimals as the bare provider type.
int CodigoDeOrigen(const Tipo& o);

}  // namespace ado::dialecto::interno
