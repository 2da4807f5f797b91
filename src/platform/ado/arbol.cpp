// The reading of a statement into its tree: a recursive descent over the tokens as
// written, by the server's grammar of queries, INSERT, UPDATE and DELETE and of
// expressions (the precedence of its operators).
#include "platform/ado/arbol.h"

#include "platform/ado/conversiones.h"


#include <QVarLengthArray>

#include <algorithm>
#include <array>

namespace ado::dialecto::interno {

// Compares two names with letter case ignored by upper-casing both, so "Cliente" and "CLIENTE"
// match. This is how CTE names, update and delete targets and FROM aliases are matched against
// each other.
bool MismoNombre(QStringView a, QStringView b) {
    // (a plain ASCII name is put in upper case into a buffer of its own: no allocation)
    const NombreMayusculas x(a), y(b);
    return x.Vista() == y.Vista();
}

bool EsSugerencia(Clave c) {
    // Built once on first use; only a word in this set counts as a table hint, both after WITH and
    // in a bare parenthesis after a table.
    static const ConjuntoClaves s = {"NOLOCK",       "READUNCOMMITTED", "ROWLOCK",           "UPDLOCK",  "HOLDLOCK", "READPAST",
                                     "NOWAIT",       "TABLOCK",         "TABLOCKX",          "PAGLOCK",  "XLOCK",    "READCOMMITTED",
                                     "SERIALIZABLE", "REPEATABLEREAD",  "READCOMMITTEDLOCK", "NOEXPAND", "FASTFIRSTROW"};
    return s.Contiene(c);
}

// Returns the index of the ")" that closes a hint list opened at `abre`, or -1. For "(NOLOCK,
// ROWLOCK)" it returns the ")"; "()" gives -1 because no hint was seen; "(1)" gives -1 because the
// loop stops at a token that is not a hint.
int CierreDeSugerencias(const TokensLeidos& L, int abre) {
    // (read up to the first token that is neither a hint nor a comma: a parenthesis that
    // holds anything else is not looked at further)
    bool alguna = false;
    int j = L.Sig(abre);
    for (; j < L.size(); j = L.Sig(j)) {
        // Each token looked at is counted straight into the shared reading work, since this free
        // function has no Lector whose step count would carry it.
        ++TrabajoDeLectura();
        if (L[j].clase == Clase::Coma) continue;
        if (L[j].clase != Clase::Palabra || !EsSugerencia(L[j].clave)) break;
        alguna = true;
    }
    // Both conditions are needed. `alguna` rejects an empty parenthesis, and the closing check
    // rejects a list that stops at something other than ")", such as a function's arguments.
    return alguna && L.EsTipo(j, Clase::Cierra) ? j : -1;
}

// Reads the type whose name is at `i` into `t`. Returns the token after it, or -1 with the reason
// in `error` when one is given. For "decimal(10, 2)" it sets args to "10,2", a to 10 and b to 2.
// For "varchar(max)" it sets max and leaves a and b untouched.
int LeerTipo(const TokensLeidos& L, int i, TipoSql* t, QString* error) {
    auto fallar = [&](const QString& m) {
        if (error) *error = m;
        return -1;
    };
    if (!L.EsTipo(i, Clase::Palabra) && !L.EsTipo(i, Clase::Nombre)) return fallar(QStringLiteral("a type name was expected"));
    // The name is kept upper-cased so its key and provider type do not depend on how the statement
    // wrote it.
    t->nombre = NombreMayusculas(L.Escrito(i)).toString();
    t->clave = ClaveDe(t->nombre);
    int j = L.Sig(i);
    // DOUBLE PRECISION is two words; the second is stepped over so the arguments check below looks
    // at the token after it.
    if (t->clave == Clave::Double && L.EsClave(j, Clave::Precision)) j = L.Sig(j);
    if (t->clave == Clave::National || t->clave == Clave::Character)
        return fallar(QStringLiteral("type %1 is not supported").arg(t->nombre));
    // Commas are dropped and the remaining argument tokens are joined with a plain ",", so args
    // holds the arguments however they were spaced.
    if (L.EsTipo(j, Clase::Abre)) {
        const int c = L.Cierre(j);
        QVarLengthArray<QStringView, 4> partes;
        for (int k = L.Sig(j); k < c; k = L.Sig(k))
            if (L[k].clase != Clase::Coma) partes.push_back(L.Escrito(k));
        t->args.clear();
        for (qsizetype k = 0; k < partes.size(); ++k) {
            if (k > 0) t->args += QLatin1Char(',');
            t->args += partes[k];
        }
        if (!partes.isEmpty() && partes[0].compare(QLatin1String("max"), Qt::CaseInsensitive) == 0) t->max = true;
        else {
            // Qt's toInt gives 0 for text that is not a number, so a non-numeric first argument
            // other than "max" reads as 0.
            if (partes.size() > 0) t->a = partes[0].toInt();
            if (partes.size() > 1) t->b = partes[1].toInt();
        }
        // The token after the closing parenthesis, so the caller continues past the whole type.
        return L.Sig(c);
    }
    return j;
}

namespace {

// What the tree does not read: the statement is left without one.
struct NoLeido {};
// Nested deeper than kAnidamientoMaximo.
struct Profundo {};

using T = Clase;

// Words that end an expression or a table reference where they stand (no alias).
bool EsPalabraReservada(const Token& t) {
    if (t.clase != T::Palabra) return false;
    if (EsReservada(t.clave)) return true;
    // Words not in EsReservada that must still end an alias or expression where they stand. For
    // example, in "FROM t OPTION (...)" the word OPTION is not taken as t's alias.
    static const ConjuntoClaves p = {"APPLY", "PIVOT", "UNPIVOT", "OPTION", "FOR", "OFFSET", "FETCH", "TABLESAMPLE", "ESCAPE",
                                     "RETURN", "GO", "PRINT", "DECLARE", "EXEC", "EXECUTE", "WHILE", "MERGE", "USING", "OVER",
                                     "ASC", "DESC", "TIES", "ROLLUP", "CUBE", "GROUPING"};
    return p.Contiene(t.clave);
}

// Reads one statement's tokens into the Arbol by recursive descent. Any construct it does not read
// throws NoLeido and any nesting past the limit throws Profundo. Both leave the tree incomplete,
// and LeerArbol catches them. Nodes, blocks, sources and outputs are appended to the Arbol's
// vectors and referred to by index.
class Lector {
public:
    Lector(const TokensLeidos& l, const Esquema* e, Arbol& a) : L(l), E(e), A(a) {}

    void Sentencia() {
        i = L.Primero();
        // Block 0 spans every token of the statement and is the block of the top-level query or of
        // an INSERT, UPDATE or DELETE. Its sources are set by PonerFuentes at the end.
        A.bloques.push_back(Bloque{i, L.size() - 1, -1, 0, 0, 0, 0, false, -1, false});
        if (EsC(Clave::With)) Ctes();
        QVarLengthArray<Fuente, 4> fuentes;
        if (EsC(Clave::Select) || EsT(T::Abre)) {
            A.clase = ClaseSentencia::Consulta;
            A.consulta = Consulta(0);
        } else if (EsC(Clave::Insert)) {
            Insercion(fuentes);
        } else if (EsC(Clave::Update)) {
            Actualizacion(fuentes);
        } else if (EsC(Clave::Delete)) {
            Borrado(fuentes);
        } else if (EsC(Clave::Create) && L.EsClave(L.Sig(i), Clave::View)) {
            Vista();
        } else if ((EsC(Clave::Create) || EsC(Clave::Alter)) && L.EsClave(L.Sig(i), Clave::Table)) {
            // A table definition returns here, before the trailing-token check and before completo
            // is set below; A.definicion is what marks it as read.
            Definicion(EsC(Clave::Alter));
            return;  // (the rest of a table's definition is not read)
        } else {
            throw NoLeido{};
        }
        while (EsT(T::PuntoComa)) Sig();
        if (i < L.size()) throw NoLeido{};
        // Sources gathered by INSERT, UPDATE or DELETE go to block 0 only now, after every nested
        // query has appended its own, so block 0's slice of A.fuentes stays contiguous.
        PonerFuentes(0, fuentes);
        A.completo = true;
    }

    // The condition of IF: an expression, all the tokens.
    void Condicion() {
        i = L.Primero();
        A.bloques.push_back(Bloque{i, L.size() - 1, -1, 0, 0, 0, 0, false, -1, false});
        // Block 0 of a condition has no sources: every column in it is read without a FROM.
        Expresion(0);
        if (i < L.size()) throw NoLeido{};
        A.completo = true;
    }

private:
    const TokensLeidos& L;
    const Esquema* E;
    Arbol& A;
    int i = 0;  // the token being read
    int nivel_ = 0;  // the levels read into (see Nivel)

public:
    // Public so LeerArbol's guard can add it to the shared reading work when the reading ends,
    // whether it finished or threw.
    std::uint64_t pasos = 0;  // the tokens stepped over (TrabajoDeLectura)

private:

    // One more level of the reading for as long as it lives: every way the reading
    // goes back into itself passes through one (an expression, a prefix operator, a
    // query, a table reference), so the reading is never deeper than the limit.
    class Nivel {
    public:
        // Throws before incrementing, so a refused level leaves the counter unchanged; the
        // destructor gives the level back as the exception unwinds through each enclosing Nivel.
        explicit Nivel(int& n) : n_(n) {
            if (n_ >= kAnidamientoMaximo) throw Profundo{};
            ++n_;
        }
        ~Nivel() { --n_; }
        Nivel(const Nivel&) = delete;
        Nivel& operator=(const Nivel&) = delete;

    private:
        int& n_;
    };

    bool EsC(Clave c) const { return L.EsClave(i, c); }
    bool EsT(T t) const { return L.EsTipo(i, t); }
    bool EsS(const char* s) const { return L.EsSimbolo(i, s); }
    // Every step of the reader goes through here, so `pasos` counts each token consumed.
    void Sig() {
        i = L.Sig(i);
        ++pasos;
    }
    void Esperar(Clave c) {
        if (!EsC(c)) throw NoLeido{};
        Sig();
    }
    void EsperarT(T t) {
        if (!EsT(t)) throw NoLeido{};
        Sig();
    }
    int Anterior() const { return L.Ant(i); }
    bool EsNombre() const {
        // A bracketed or quoted name always counts; a bare word counts only when it is not
        // reserved and does not begin with "#", so temporary tables are never taken as names.
        return EsT(T::Nombre) || (EsT(T::Palabra) && !EsPalabraReservada(L[i]) && !L.Escrito(i).startsWith(QLatin1Char('#')));
    }

    // Returns the new node's index. Any Nodo& taken from N is good only until the next Nuevo,
    // since push_back may move the vector's elements; this is why callers fetch N(n) again after
    // reading children.
    int Nuevo(ClaseNodo c, int ini, int fin, int bloque) {
        Nodo n;
        n.clase = c;
        n.ini = ini;
        n.fin = fin;
        n.bloque = bloque;
        A.nodos.push_back(n);
        return static_cast<int>(A.nodos.size()) - 1;
    }
    Nodo& N(int n) { return A.nodos[static_cast<size_t>(n)]; }
    // Children in order.
    void Enlazar(int padre, std::initializer_list<int> hijos) {
        int ultimo = -1;
        for (int h : hijos) {
            if (h < 0) continue;
            if (ultimo < 0) N(padre).hijo = h;
            else N(ultimo).hermano = h;
            ultimo = h;
        }
    }
    template <typename C>
    void EnlazarTodos(int padre, const C& hijos) {
        int ultimo = -1;
        for (int h : hijos) {
            if (ultimo < 0) N(padre).hijo = h;
            else N(ultimo).hermano = h;
            ultimo = h;
        }
    }
    // The node spans from the first operand's first token to the second's last, with the
    // operator's token in `op`.
    int Binario(ClaseNodo c, int x, int y, int op, int bloque) {
        const int n = Nuevo(c, N(x).ini, N(y).fin, bloque);
        N(n).op = op;
        Enlazar(n, {x, y});
        return n;
    }

    // The block starts and ends at the current token. Miembro moves its end to the block's last
    // token once the SELECT is read.
    int NuevoBloque(int padre, bool seleccion) {
        Bloque b;
        b.ini = b.fin = i;
        b.padre = padre;
        b.seleccion = seleccion;
        A.bloques.push_back(b);
        return static_cast<int>(A.bloques.size()) - 1;
    }
    Bloque& B(int b) { return A.bloques[static_cast<size_t>(b)]; }
    template <typename C>
    void PonerFuentes(int b, const C& fuentes) {
        // A block's sources are a slice of A.fuentes: the offset of the first and the count.
        B(b).fuentes0 = static_cast<int>(A.fuentes.size());
        B(b).nfuentes = static_cast<int>(fuentes.size());
        A.fuentes.insert(A.fuentes.end(), fuentes.begin(), fuentes.end());
    }

    // CREATE VIEW name [(columns)] [WITH options] AS query [WITH CHECK OPTION]
    void Vista() {
        // Steps over CREATE and VIEW, which Sentencia has already checked.
        Sig();
        Sig();
        if (!EsNombre()) throw NoLeido{};
        Nombre();
        // A view's column list is skipped unread, together with its parentheses.
        if (EsT(T::Abre)) i = L.Sig(L.Cierre(i));
        if (EsC(Clave::With))
            while (L.EnRango(i) && !EsC(Clave::As)) Sig();
        Esperar(Clave::As);
        if (EsC(Clave::With)) Ctes();  // (a view's query may begin with its CTEs)
        A.consulta = Consulta(0);
        if (EsC(Clave::With) && L.EsClave(L.Sig(i), Clave::Check)) {
            Sig();
            Sig();
            if (!EsC(Clave::Option)) throw NoLeido{};
            Sig();
        }
    }

    // CREATE TABLE name (...), ALTER TABLE name ADD column: the expressions of its
    // computed columns (name AS expr), of its checks (CHECK (expr), of a column or of the
    // table) and of its columns' defaults (DEFAULT (expr)), their names those of the
    // table's columns as declared (ALTER: the schema's, and the one added).
    void Definicion(bool alterar) {
        // Steps over CREATE or ALTER and TABLE, which Sentencia has already checked.
        Sig();
        Sig();
        if (!EsNombre()) throw NoLeido{};
        const int nombre = Nombre();
        if (alterar) {
            if (E)
                if (const auto* t = E->Tabla(NombreMayusculas(L.Escrito(nombre)).Clave())) A.propias = *t;
            Esperar(Clave::Add);
            // The element runs to the last token that is not a semicolon, so "ALTER TABLE t ADD c
            // AS a + 1;" ends at "1".
            int fin = L.Ant(L.size());
            while (L.EsTipo(fin, T::PuntoComa)) fin = L.Ant(fin);
            Elemento(i, fin);  // (one column: the rewrite refuses more)
        } else {
            if (!EsT(T::Abre)) throw NoLeido{};
            const int cierre = L.Cierre(i);
            const int prof = L.Prof(i) + 1;
            // each element: up to a comma of its depth
            for (int desde = L.Sig(i); desde < cierre;) {
                int hasta = desde;
                while (hasta < cierre && !(L.EsTipo(hasta, T::Coma) && L.Prof(hasta) == prof)) hasta = L.Sig(hasta);
                Elemento(desde, L.Ant(hasta));
                if (hasta >= cierre) break;
                desde = L.Sig(hasta);
            }
        }
        Fuente f;
        f.nombre = nombre;
        // The single source of the statement is the table being defined, with the columns
        // collected in A.propias, so names in its expressions resolve to the declared columns.
        f.tabla = &A.propias;
        PonerFuentes(0, std::array<Fuente, 1>{f});
        A.definicion = true;
    }

    // An element of a table's definition [a, b]: a column (its declared type, the
    // expressions of its definition) or a table constraint (a check's expression).
    void Elemento(int a, int b) {
        if (a > b) return;
        i = a;
        // A table constraint declares no column; it goes straight to the scan below, which finds
        // its CHECK after any CONSTRAINT name.
        const bool restriccion = EsC(Clave::Constraint) || EsC(Clave::Primary) || EsC(Clave::Unique) || EsC(Clave::Foreign) ||
                                 EsC(Clave::Check);
        if (!restriccion) {
            Esquema::Columna c;
            c.nombre = NombreMayusculas(L.Escrito(i)).toString();
            Sig();
            if (EsC(Clave::As)) {  // computed: its type is not read
                // A computed column is recorded before its expression is read, so the expression
                // can name it. Its type is left as Esquema::Columna sets it.
                A.propias.push_back(c);
                Sig();
                Leer([&] { Expresion(0); });
            } else {
                TipoSql t;
                const int tras = LeerTipo(L, i, &t);
                if (tras >= 0) {
                    c.tipo = t.Proveedor();
                    c.clase = t.Texto() ? ClaseColumna::Texto : (t.Fecha() ? ClaseColumna::Fecha : ClaseColumna::Otra);
                    if (t.Decimal()) {
                        // A decimal with no arguments becomes precision 18, scale 0. For
                        // decimal(50, 60), precision is clamped to 38 and the scale is then
                        // clamped to that precision, 38.
                        c.precision = static_cast<std::int8_t>(std::clamp(t.a < 0 ? 18 : t.a, 1, 38));
                        c.escala = static_cast<std::int8_t>(std::clamp(t.b < 0 ? 0 : t.b, 0, static_cast<int>(c.precision)));
                    } else if (t.Moneda()) {
                        // Money is 19 digits with 4 decimals. Smallmoney takes its precision from
                        // kPrecisionMonedaCorta.
                        c.precision = static_cast<std::int8_t>(t.clave == Clave::Smallmoney ? kPrecisionMonedaCorta : 19);
                        c.escala = 4;
                    }
                    c.minuto = t.clave == Clave::Smalldatetime;
                    if (t.Texto() && t.Largo() > 0) c.largo = t.Largo();
                    // When the type is not read (LeerTipo gives -1), `i` stays on the type's first
                    // token and the scan below steps over it.
                    i = tras;
                }
                // (a column already of the schema, added again: the engine refuses it)
                A.propias.push_back(c);
            }
        }
        // CHECK [NOT FOR REPLICATION] (expr), DEFAULT (expr)
        while (L.EnRango(i) && i <= b) {
            if (EsC(Clave::Check) || EsC(Clave::Default)) {
                int x = L.Sig(i);
                // Steps over NOT FOR REPLICATION, three tokens, to the parenthesis: CHECK NOT FOR
                // REPLICATION (a > 0).
                if (L.EsClave(x, Clave::Not) && L.EsClave(L.Sig(x), Clave::For)) x = L.Sig(L.Sig(L.Sig(x)));
                // Only a parenthesized expression that closes within this element is read. A bare
                // DEFAULT 0 is stepped over unread by the Sig below.
                if (L.EsTipo(x, T::Abre) && L.Cierre(x) <= b) {
                    i = x;
                    Leer([&] { Expresion(0); });
                    i = L.Sig(L.Cierre(x));
                    continue;
                }
            }
            Sig();
        }
    }

    // An expression of a table's definition: one that is not read leaves the others
    // read (what it holds is not typed).
    template <typename F>
    void Leer(F&& f) {
        try {
            f();
        } catch (const NoLeido&) {
        }
    }

    // WITH name [(columns)] AS (query), ...
    void Ctes() {
        Sig();
        for (;;) {
            if (!EsNombre()) throw NoLeido{};
            Cte c;
            c.nombre = i;
            Sig();
            if (EsT(T::Abre)) {
                Sig();
                // A CTE's column names are kept as token indices in a contiguous slice of
                // A.nombres, starting at columnas0.
                c.columnas0 = static_cast<int>(A.nombres.size());
                while (EsNombre()) {
                    A.nombres.push_back(i);
                    ++c.ncolumnas;
                    Sig();
                    if (!EsT(T::Coma)) break;
                    Sig();
                }
                EsperarT(T::Cierra);
            }
            Esperar(Clave::As);
            EsperarT(T::Abre);
            // Stored in A.ctes only after its query is read. A CTE's own query therefore cannot
            // resolve its name, but later CTEs and the main statement can.
            c.consulta = Consulta(0);
            EsperarT(T::Cierra);
            A.ctes.push_back(c);
            if (!EsT(T::Coma)) break;
            Sig();
        }
    }

    // A query: its members joined by UNION, EXCEPT, INTERSECT, and its ORDER BY. Its
    // first member's block.
    int Consulta(int padre) {
        // The Nivel counts a query as one level, so subqueries nested in subqueries are bounded by
        // the limit.
        const Nivel nivel(nivel_);
        const int primero = Miembro(padre);
        int anterior = primero;
        while (EsC(Clave::Union) || EsC(Clave::Except) || EsC(Clave::Intersect)) {
            Sig();
            if (EsC(Clave::All)) Sig();
            const int m = Miembro(padre);
            // UNION, EXCEPT and INTERSECT members are chained through each block's `siguiente`,
            // starting from the first member, whose block is returned.
            B(anterior).siguiente = m;
            anterior = m;
        }
        if (EsC(Clave::Order)) {
            Sig();
            if (!EsC(Clave::By)) throw NoLeido{};
            Sig();
            for (;;) {
                // ORDER BY expressions are read in the first member's block, since they name its
                // output columns.
                Expresion(primero);
                if (EsC(Clave::Asc) || EsC(Clave::Desc)) Sig();
                if (!EsT(T::Coma)) break;
                Sig();
            }
            // OFFSET/FETCH, FOR (XML and the like) and OPTION after ORDER BY are refused.
            if (EsC(Clave::Offset) || EsC(Clave::For) || EsC(Clave::Option)) throw NoLeido{};
        }
        return primero;
    }

    int Miembro(int padre) {
        if (EsT(T::Abre)) {
            Sig();
            // A parenthesized member is a whole query; the block of its first member stands for it
            // in the chain.
            const int q = Consulta(padre);
            EsperarT(T::Cierra);
            return q;
        }
        if (!EsC(Clave::Select)) throw NoLeido{};
        const int b = NuevoBloque(padre, true);
        Seleccion(b);
        // The block ends at the token before `i`, the last token the SELECT consumed.
        B(b).fin = Anterior();
        return b;
    }

    // SELECT [ALL | DISTINCT] [TOP n [PERCENT] [WITH TIES]] list [FROM ...] [WHERE ...]
    // [GROUP BY ...] [HAVING ...]
    void Seleccion(int b) {
        Sig();
        if (EsC(Clave::Distinct) || EsC(Clave::All)) Sig();
        if (EsC(Clave::Top)) {
            Sig();
            // TOP's count is skipped unread: the whole parenthesis for TOP (expr), or a single
            // number otherwise.
            if (EsT(T::Abre)) i = L.Sig(L.Cierre(i));
            else EsperarT(T::Numero);
            if (EsC(Clave::Percent)) Sig();
            if (EsC(Clave::With) && L.EsClave(L.Sig(i), Clave::Ties)) i = L.Sig(L.Sig(i));
        }
        // Outputs are collected locally and appended only at the end, because subqueries in the
        // list append their own outputs while it is read. This keeps block b's slice of A.salidas
        // contiguous.
        QVarLengthArray<Salida, 16> salidas;
        for (;;) {
            salidas.push_back(ElementoDeLista(b));
            if (!EsT(T::Coma)) break;
            Sig();
        }
        B(b).salidas0 = static_cast<int>(A.salidas.size());
        B(b).nsalidas = static_cast<int>(salidas.size());
        A.salidas.insert(A.salidas.end(), salidas.begin(), salidas.end());
        // SELECT ... INTO is refused.
        if (EsC(Clave::Into)) throw NoLeido{};
        QVarLengthArray<Fuente, 4> fuentes;
        if (EsC(Clave::From)) {
            Sig();
            Desde(b, fuentes);
        }
        // As with the outputs, the sources are set only after Desde, since derived tables inside
        // it append their own first.
        PonerFuentes(b, fuentes);
        if (EsC(Clave::Where)) {
            Sig();
            Expresion(b);
        }
        if (EsC(Clave::Group)) {
            Sig();
            if (!EsC(Clave::By)) throw NoLeido{};
            Sig();
            for (;;) {
                Expresion(b);
                if (!EsT(T::Coma)) break;
                Sig();
            }
        }
        if (EsC(Clave::Having)) {
            Sig();
            Expresion(b);
        }
    }

    Salida ElementoDeLista(int b) {
        Salida s;
        // A bare "*" gives an output with no expression; the block is marked as selecting every
        // column.
        if (EsS("*")) {
            B(b).estrella = true;
            Sig();
            return s;
        }
        // t.*
        if (EsNombre() && L.EsTipo(L.Sig(i), T::Punto)) {
            int j = i;
            // Walks a qualified name part by part looking for ".*". For "s.t.*", j stops on "t"
            // and becomes the qualifier. A part that is neither a name nor a word stops the walk
            // and the item is read as an expression.
            while (L.EsTipo(L.Sig(j), T::Punto) && L.EnRango(L.Sig(L.Sig(j)))) {
                const int k = L.Sig(L.Sig(j));
                if (L.EsSimbolo(k, "*")) {
                    B(b).estrella = true;
                    s.calificador = j;
                    i = L.Sig(k);
                    return s;
                }
                if (!(L[k].clase == T::Nombre || L[k].clase == T::Palabra)) break;
                j = k;
            }
        }
        // name = expression
        if (EsNombre() && L.EnRango(L.Sig(i)) && L.EsSimbolo(L.Sig(i), "=")) {
            // The "alias = expression" form: the output's name is the token before "=".
            s.nombre = i;
            i = L.Sig(L.Sig(i));
            s.expr = Expresion(b);
            return s;
        }
        s.expr = Expresion(b);
        if (EsC(Clave::As)) {
            Sig();
            if (!EsNombre() && !EsT(T::Cadena)) throw NoLeido{};
            s.nombre = i;
            Sig();
        } else if (EsNombre() || EsT(T::Cadena)) {
            s.nombre = i;
            Sig();
        } else if (N(s.expr).clase == ClaseNodo::Columna) {
            // With no alias, a column's output takes its name from the last part of the column's
            // name.
            s.nombre = N(s.expr).op;
        }
        return s;
    }

    // The sources of a FROM: table references joined, separated by commas.
    template <typename C>
    void Desde(int b, C& fuentes) {
        for (;;) {
            Referencia(b, fuentes);
            if (!EsT(T::Coma)) break;
            Sig();
        }
    }

    template <typename C>
    void Referencia(int b, C& fuentes) {
        // The Nivel bounds references nested in parentheses, which Primaria reads by calling back
        // into Referencia.
        const Nivel nivel(nivel_);
        Primaria(b, fuentes);
        for (;;) {
            if (EsC(Clave::Cross)) {
                Sig();
                // Only CROSS JOIN is read after CROSS; CROSS APPLY fails here because JOIN is
                // expected.
                Esperar(Clave::Join);
                Primaria(b, fuentes);
                continue;
            }
            if (EsC(Clave::Inner) || EsC(Clave::Left) || EsC(Clave::Right) || EsC(Clave::Full)) {
                Sig();
                if (EsC(Clave::Outer)) Sig();
            }
            if (!EsC(Clave::Join)) break;
            Sig();
            Primaria(b, fuentes);  // (joins nested without parentheses are read by this loop)
            Esperar(Clave::On);
            Expresion(b);
        }
        // OUTER APPLY, and an APPLY left after the joins, are refused.
        if (EsC(Clave::Outer) || EsC(Clave::Apply)) throw NoLeido{};
    }
    template <typename C>
    void Primaria(int b, C& fuentes) {
        if (EsT(T::Abre)) {
            const int dentro = L.Sig(i);
            // Decides between a derived table and a reference in parentheses by skipping any
            // further "(" to see whether SELECT follows. For "((SELECT ...) x)" it is a derived
            // table.
            if (L.EsClave(dentro, Clave::Select) || L.EsTipo(dentro, T::Abre)) {
                // a derived table, or a reference in parentheses
                bool consulta = L.EsClave(dentro, Clave::Select);
                if (!consulta) {
                    int k = dentro;
                    while (L.EsTipo(k, T::Abre)) k = L.Sig(k);
                    consulta = L.EsClave(k, Clave::Select);
                }
                if (consulta) {
                    Sig();
                    Fuente f;
                    f.consulta = Consulta(b);
                    EsperarT(T::Cierra);
                    if (EsC(Clave::As)) Sig();
                    // A derived table needs an alias; one with its own column list, "(SELECT ...)
                    // x (a, b)", is refused.
                    if (!EsNombre()) throw NoLeido{};
                    f.alias = i;
                    Sig();
                    if (EsT(T::Abre)) throw NoLeido{};  // (a column list of its own)
                    fuentes.push_back(f);
                    return;
                }
            }
            Sig();
            Referencia(b, fuentes);
            EsperarT(T::Cierra);
            return;
        }
        if (!EsNombre()) throw NoLeido{};
        Fuente f;
        f.ini = i;
        f.nombre = Nombre();
        // A "(" after the name that does not hold table hints is a table-valued function's
        // arguments, which is refused. When it does hold hints, this call has already consumed
        // them.
        if (EsT(T::Abre) && !Sugerencias()) throw NoLeido{};  // a function of rows
        Sugerencias();
        // Hints, AS and the alias can appear as "t WITH (NOLOCK) x" or "t x WITH (NOLOCK)"; both
        // orders are read.
        if (EsC(Clave::As)) {
            Sig();
            if (!EsNombre()) throw NoLeido{};
        }
        if (EsNombre()) {
            f.alias = i;
            Sig();
        }
        Sugerencias();
        // The source spans from its name's first token to its last token (hints included), as the
        // rewrite will need.
        f.fin = Anterior();
        Resolver(f);
        fuentes.push_back(f);
    }

    // A qualified name (up to four parts, "db..name" too): its last part's token.
    int Nombre() {
        // Returns the last part's token: for "db.dbo.t" that is "t". For "db..t" the empty schema
        // is stepped over. A fifth part makes the name refused.
        int ultimo = i;
        Sig();
        int partes = 1;
        while (EsT(T::Punto)) {
            Sig();
            if (EsT(T::Punto)) continue;  // db..name
            // After a dot even a reserved word is taken as a part, so names like dbo.[Order] or
            // x.Key pass.
            if (!EsNombre() && !EsT(T::Palabra)) throw NoLeido{};
            ultimo = i;
            Sig();
            if (++partes > 4) throw NoLeido{};
        }
        return ultimo;
    }

    // Table hints: WITH (NOLOCK, ...) or (NOLOCK). True when some were read.
    bool Sugerencias() {
        int abre = i;
        // Either "WITH (" or a bare "(". Nothing is consumed unless CierreDeSugerencias finds a
        // closing hint list.
        if (EsC(Clave::With) && L.EsTipo(L.Sig(i), T::Abre)) abre = L.Sig(i);
        if (!L.EsTipo(abre, T::Abre)) return false;
        const int c = CierreDeSugerencias(L, abre);
        if (c < 0) return false;
        i = L.Sig(c);
        return true;
    }

    // A source named `f.nombre`: a CTE, a table or view of the schema, or not known.
    void Resolver(Fuente& f) {
        const QStringView nombre = L.Escrito(f.nombre);
        // A CTE shadows a schema table of the same name (case ignored). Its source takes the CTE's
        // query and no table.
        for (size_t k = 0; k < A.ctes.size(); ++k)
            if (MismoNombre(L.Escrito(A.ctes[k].nombre), nombre)) {
                f.cte = static_cast<int>(k);
                f.consulta = A.ctes[k].consulta;
                return;
            }
        if (E) {
            const NombreMayusculas m(nombre);
            f.tabla = E->Tabla(m.Clave());
            // Only a table listed in conCalculadas is marked as having computed columns, and only
            // then is its star expansion fetched.
            f.calculadas = f.tabla && E->conCalculadas.contains(m.Clave());
            if (f.calculadas) f.estrella = E->Estrella(m.Clave());
        }
        // Without a schema, every source that is not a CTE is unknown.
        if (!f.tabla) f.desconocida = true;
    }

    // INSERT [INTO] table [(columns)] VALUES (...), ... | query | DEFAULT VALUES
    template <typename C>
    void Insercion(C& fuentes) {
        A.clase = ClaseSentencia::Insercion;
        Sig();
        if (EsC(Clave::Into)) Sig();
        if (!EsNombre()) throw NoLeido{};
        Fuente f;
        f.nombre = Nombre();
        // The target ends at the last token of its name, before any hints.
        A.finObjetivo = Anterior();
        Sugerencias();
        Resolver(f);
        fuentes.push_back(f);
        A.objetivo = f.tabla;
        QVarLengthArray<const Esquema::Columna*, 32> columnas;
        // A "(" followed by SELECT is the inserted query, not a column list.
        if (EsT(T::Abre) && !L.EsClave(L.Sig(i), Clave::Select)) {
            A.conLista = true;
            Sig();
            for (;;) {
                if (!EsNombre()) throw NoLeido{};
                int nombre = i;
                Sig();
                while (EsT(T::Punto)) {  // (a qualified column)
                    Sig();
                    nombre = i;
                    Sig();
                }
                // A qualified column keeps only its last part; a column the table lacks, or any
                // column of an unknown table, is recorded as null.
                columnas.push_back(A.objetivo ? ColumnaDeNombre(*A.objetivo, L.Escrito(nombre)) : nullptr);
                if (!EsT(T::Coma)) break;
                Sig();
            }
            EsperarT(T::Cierra);
        }
        // OUTPUT is refused.
        if (EsC(Clave::Output)) throw NoLeido{};
        if (EsC(Clave::Values)) {
            A.valores = true;
            Sig();
            for (int fila = 0;; ++fila) {
                EsperarT(T::Abre);
                QVarLengthArray<int, 32> valores;
                for (;;) {
                    valores.push_back(Expresion(0));
                    if (!EsT(T::Coma)) break;
                    Sig();
                }
                EsperarT(T::Cierra);
                // Each VALUES row is assigned separately, with its row number, so a multi-row
                // insert ties each value to its column and row.
                Asignar(columnas, valores, fila);
                if (!EsT(T::Coma)) break;
                Sig();
            }
            return;
        }
        if (EsC(Clave::Default)) {
            Sig();
            Esperar(Clave::Values);
            return;
        }
        if (!EsC(Clave::Select) && !EsT(T::Abre)) throw NoLeido{};
        const int q = Consulta(0);
        // each member of the query gives its list to the columns
        for (int m = q; m >= 0; m = B(m).siguiente) {
            // Members that select "*" are skipped, since their outputs cannot be matched one by
            // one to the columns.
            if (B(m).estrella) continue;
            QVarLengthArray<int, 32> valores;
            for (int k = 0; k < B(m).nsalidas; ++k) valores.push_back(A.salidas[static_cast<size_t>(B(m).salidas0 + k)].expr);
            Asignar(columnas, valores, 0);
        }
    }

    // The values of one row of INSERT to the columns: those of the list, or the table's
    // in order (an IDENTITY column takes no value when the row gives one less).
    template <typename C, typename V>
    void Asignar(const C& columnas, const V& valores, int fila) {
        QVarLengthArray<const Esquema::Columna*, 32> propias;
        auto sinColumnas = [&] {  // (values into columns not known)
            for (qsizetype k = 0; k < valores.size(); ++k) A.asignaciones.push_back({nullptr, valores[k], fila});
        };
        if (!A.conLista) {
            if (!A.objetivo) return sinColumnas();
            size_t sinIdentidad = 0;
            for (const auto& c : *A.objetivo) sinIdentidad += c.identidad ? 0 : 1;
            for (const auto& c : *A.objetivo)
                if (!c.identidad || static_cast<size_t>(valores.size()) != sinIdentidad) propias.push_back(&c);
            if (static_cast<size_t>(propias.size()) != static_cast<size_t>(valores.size())) return sinColumnas();
            for (qsizetype k = 0; k < valores.size(); ++k) A.asignaciones.push_back({propias[k], valores[k], fila});
            return;
        }
        // A list whose length differs from the row's gives every value an unknown column.
        if (columnas.size() != valores.size()) return sinColumnas();
        for (qsizetype k = 0; k < valores.size(); ++k) A.asignaciones.push_back({columnas[k], valores[k], fila});
    }

    // UPDATE target SET column = value, ... [FROM ...] [WHERE ...]
    template <typename C>
    void Actualizacion(C& fuentes) {
        A.clase = ClaseSentencia::Actualizacion;
        Sig();
        if (EsC(Clave::Top)) throw NoLeido{};
        if (!EsNombre()) throw NoLeido{};
        Fuente objetivo;
        objetivo.ini = i;
        objetivo.nombre = Nombre();
        A.nombreObjetivo = objetivo.nombre;
        Sugerencias();
        objetivo.fin = Anterior();
        Esperar(Clave::Set);
        QVarLengthArray<std::pair<int, int>, 16> sets;  // (column's token, value)
        for (;;) {
            if (!EsNombre()) throw NoLeido{};
            const int primero = i;
            int columna = i;
            Sig();
            while (EsT(T::Punto)) {
                Sig();
                if (!EsNombre()) throw NoLeido{};
                columna = i;
                Sig();
            }
            // A qualified SET column records the range of its qualifier, from the first token to
            // the dot before the column. For "t.a = 1" that is "t" and the dot.
            if (columna != primero) A.calificadores.emplace_back(primero, L.Ant(columna));
            if (!EsS("=")) throw NoLeido{};
            Sig();
            sets.push_back({columna, Expresion(0)});
            if (!EsT(T::Coma)) break;
            Sig();
        }
        if (EsC(Clave::Output)) throw NoLeido{};
        if (EsC(Clave::From)) {
            // The FROM keyword's token is kept so the rewrite can find where the statement's own
            // sources begin.
            A.desde = i;
            Sig();
            Desde(0, fuentes);
        }
        if (EsC(Clave::Where)) {
            Sig();
            Expresion(0);
        }
        // The target: a source of FROM by its alias or name, else the table it names.
        const Fuente* deDesde = nullptr;
        for (const Fuente& f : fuentes) {
            const int nombre = f.alias >= 0 ? f.alias : f.nombre;
            if (nombre >= 0 && MismoNombre(L.Escrito(nombre), L.Escrito(objetivo.nombre))) {
                deDesde = &f;
                // The target's position among the FROM sources. It is left as it was when the
                // target is not among them.
                A.objetivoEnDesde = static_cast<int>(&f - fuentes.begin());
                break;
            }
        }
        if (deDesde) {
            A.objetivo = deDesde->tabla;
        } else {
            Resolver(objetivo);
            A.objetivo = objetivo.tabla;
            // A target not named in FROM is resolved by its own name and added as a source, so its
            // columns can be found in SET and WHERE.
            fuentes.push_back(objetivo);
        }
        for (const auto& [columna, valor] : sets)
            A.asignaciones.push_back({A.objetivo ? ColumnaDeNombre(*A.objetivo, L.Escrito(columna)) : nullptr, valor, 0});
    }

    // DELETE [FROM] target [FROM ...] [WHERE ...]: with a FROM of its own, the target
    // is one of its sources, by its alias or name (else the table it names).
    template <typename C>
    void Borrado(C& fuentes) {
        // For example, "DELETE FROM t FROM t x JOIN u ON ..." takes the FROM source named t as the
        // target.
        A.clase = ClaseSentencia::Borrado;
        Sig();
        if (EsC(Clave::Top)) throw NoLeido{};
        if (EsC(Clave::From)) Sig();
        if (!EsNombre()) throw NoLeido{};
        Fuente f;
        f.ini = i;
        f.nombre = Nombre();
        A.nombreObjetivo = f.nombre;
        Sugerencias();
        f.fin = Anterior();
        if (EsC(Clave::From)) {
            A.desde = i;
            Sig();
            Desde(0, fuentes);
            for (const Fuente& g : fuentes) {
                const int nombre = g.alias >= 0 ? g.alias : g.nombre;
                if (nombre >= 0 && MismoNombre(L.Escrito(nombre), L.Escrito(f.nombre))) {
                    A.objetivo = g.tabla;
                    A.objetivoEnDesde = static_cast<int>(&g - fuentes.begin());
                    break;
                }
            }
        }
        // When the target was not found among the FROM sources (or there is no FROM), it is
        // resolved by its name and added as a source.
        if (A.objetivoEnDesde < 0) {
            Resolver(f);
            A.objetivo = f.tabla;
            fuentes.push_back(f);
        }
        if (EsC(Clave::Where)) {
            Sig();
            Expresion(0);
        }
    }

    // --- Expressions, by the server's precedence: OR, AND, NOT, the predicates, + - & | ^,
    // * / %, the signs.

    // x op y op z ...: the operands read by `operando` (the next level of precedence),
    // joined from the left while the token at i is one of the level's operators.
    template <typename Es>
    int Encadenar(int b, ClaseNodo c, Es esOperador, int (Lector::*operando)(int)) {
        // Operators at one level join from the left: "a - b - c" becomes ((a - b) - c). Each right
        // operand is read by the next level down.
        int x = (this->*operando)(b);
        while (esOperador()) {
            const int op = i;
            Sig();
            x = Binario(c, x, (this->*operando)(b), op, b);
        }
        return x;
    }

    int Expresion(int b) {
        const Nivel nivel(nivel_);
        // A lone operand is read directly, without descending through every level of precedence.
        // This saves steps and keeps long lists from using nesting levels.
        if (Suelto(true)) return Primario(b);
        return Encadenar(b, ClaseNodo::Logica, [&] { return EsC(Clave::Or); }, &Lector::Conjuncion);
    }
    // Whether the token at i is an operand alone (a literal, a number, a column, the
    // last part of its name not followed by "("), which no operator after it joins to
    // another: then each level of the reading would give what Primario reads, as it is
    // (a list's column, a side of a comparison). `expresion`: no operator of any level
    // follows it; else none of a sum's, a product's or COLLATE (a comparison, NOT,
    // AND... may).
    bool Suelto(bool expresion) const {
        // For example, "x" before "," is alone at every level. "a.b" before "=" is alone for a sum
        // (true with expresion false) but not for a whole expression. "f" before "(" is never
        // alone.
        if (!L.EnRango(i)) return false;
        const Token& t = L[i];
        int k = L.Sig(i);
        switch (t.clase) {
            case T::Cadena:
            case T::Numero: break;
            case T::Palabra:
                // (NULL, DEFAULT, CASE, CAST, CONVERT, functions and what the reader
                // refuses are reserved words; #temporary is refused)
                if (EsReservada(t.clave) || L.Escrito(i).startsWith(QLatin1Char('#'))) return false;
                [[fallthrough]];
            case T::Nombre:
                while (L.EsTipo(k, T::Punto)) {
                    k = L.Sig(k);
                    if (L.EsTipo(k, T::Punto)) continue;
                    if (!L.EsTipo(k, T::Nombre) && !L.EsTipo(k, T::Palabra)) return false;
                    k = L.Sig(k);
                }
                if (L.EsTipo(k, T::Abre)) return false;
                break;
            default: return false;
        }
        if (!L.EnRango(k)) return true;
        const Token& y = L[k];
        // A symbol after the operand only leaves it alone at the sum level, and only when it is a
        // comparison. "+", "*" or "=" at the top level all need the full reading.
        if (y.clase == T::Simbolo) return !expresion && EsComparacionTok(k);  // (a comparison is read above a sum)
        if (y.clase != T::Palabra) return true;
        switch (y.clave) {
            case Clave::Collate: return false;
            case Clave::Not:
            case Clave::Is:
            case Clave::Between:
            case Clave::In:
            case Clave::Like:
            case Clave::And:
            // Inside a sum these words end the operand; for a whole expression they join it to a
            // predicate or to AND/OR.
            case Clave::Or: return !expresion;
            default: return true;
        }
    }
    int Conjuncion(int b) { return Encadenar(b, ClaseNodo::Logica, [&] { return EsC(Clave::And); }, &Lector::Negacion); }
    // op x: the operator at i over what `operando` reads (the same level again: NOT NOT x, - -x).
    int Prefijo(int b, ClaseNodo c, int (Lector::*operando)(int)) {
        // The prefix's operand is read at the same level, so "NOT NOT x" and "- -x" nest. The
        // Nivel bounds how many prefixes in a row can be read.
        const Nivel nivel(nivel_);
        const int op = i;
        Sig();
        const int x = (this->*operando)(b);
        // The node spans from the operator's token to its operand's last token.
        const int n = Nuevo(c, op, N(x).fin, b);
        N(n).op = op;
        Enlazar(n, {x});
        return n;
    }

    int Negacion(int b) { return EsC(Clave::Not) ? Prefijo(b, ClaseNodo::No, &Lector::Negacion) : Predicado(b); }
    bool EsComparacionTok(int k) const {
        if (!L.EsTipo(k, T::Simbolo)) return false;
        const QStringView v = L.Escrito(k);
        if (v.size() == 1) return v[0] == QLatin1Char('=') || v[0] == QLatin1Char('<') || v[0] == QLatin1Char('>');
        return v == QLatin1String("<>") || v == QLatin1String("<=") || v == QLatin1String(">=") || v == QLatin1String("!=") ||
               v == QLatin1String("!<") || v == QLatin1String("!>");
    }
    // Reads EXISTS, one comparison, or IS [NOT] NULL, [NOT] BETWEEN, [NOT] IN or [NOT] LIKE over
    // operands read at the sum level. This is why the AND inside BETWEEN is not taken as a
    // conjunction.
    int Predicado(int b) {
        if (EsC(Clave::Exists)) {
            const int op = i;
            Sig();
            EsperarT(T::Abre);
            const int q = Consulta(b);
            const int fin = i;
            EsperarT(T::Cierra);
            // An EXISTS node has no children; its query is reached through its block index in
            // `consulta`.
            const int n = Nuevo(ClaseNodo::Existe, op, fin, b);
            N(n).op = op;
            N(n).consulta = q;
            return n;
        }
        const int x = Suma(b);
        if (EsComparacionTok(i)) {
            const int op = i;
            Sig();
            // Comparisons with ANY, SOME or ALL are refused.
            if (EsC(Clave::Any) || EsC(Clave::Some) || EsC(Clave::All)) throw NoLeido{};
            return Binario(ClaseNodo::Comparacion, x, Suma(b), op, b);
        }
        bool negado = false;
        // NOT before a predicate word negates that predicate instead of starting a NOT node.
        if (EsC(Clave::Not) && (L.EsClave(L.Sig(i), Clave::Between) || L.EsClave(L.Sig(i), Clave::In) || L.EsClave(L.Sig(i), Clave::Like))) {
            negado = true;
            Sig();
        }
        if (EsC(Clave::Is)) {
            const int op = i;
            Sig();
            if (EsC(Clave::Not)) {
                negado = true;
                Sig();
            }
            const int fin = i;
            Esperar(Clave::Null);
            // The node ends at the NULL token, taken before Esperar steps over it.
            const int n = Nuevo(ClaseNodo::EsNulo, N(x).ini, fin, b);
            N(n).op = op;
            N(n).negado = negado;
            Enlazar(n, {x});
            return n;
        }
        if (EsC(Clave::Between)) {
            const int op = i;
            Sig();
            const int y = Suma(b);
            Esperar(Clave::And);
            const int z = Suma(b);
            const int n = Nuevo(ClaseNodo::Entre, N(x).ini, N(z).fin, b);
            N(n).op = op;
            N(n).negado = negado;
            Enlazar(n, {x, y, z});
            return n;
        }
        if (EsC(Clave::In)) {
            const int op = i;
            Sig();
            if (!EsT(T::Abre)) throw NoLeido{};
            const int abre = i;
            Sig();
            // The node ends at the "(" for now; once the list or subquery is read, its end is
            // moved to the closing ")".
            const int n = Nuevo(ClaseNodo::En, N(x).ini, abre, b);
            N(n).op = op;
            N(n).negado = negado;
            // A subquery, possibly with extra parentheses as in "IN ((SELECT ...))", gives a node
            // whose only child is the tested operand. A value list gives the operand followed by
            // each value as children.
            if (EsC(Clave::Select) || (EsT(T::Abre) && EsConsultaEntreParentesis(i))) {
                N(n).consulta = Consulta(b);
                Enlazar(n, {x});
            } else {
                QVarLengthArray<int, 16> hijos;
                hijos.push_back(x);
                for (;;) {
                    hijos.push_back(Expresion(b));
                    if (!EsT(T::Coma)) break;
                    Sig();
                }
                EnlazarTodos(n, hijos);
            }
            N(n).fin = i;
            EsperarT(T::Cierra);
            return n;
        }
        if (EsC(Clave::Like)) {
            const int op = i;
            Sig();
            const int y = Suma(b);
            int z = -1;
            if (EsC(Clave::Escape)) {
                Sig();
                z = Suma(b);
            }
            // Without ESCAPE the node ends at the pattern. The -1 for a missing escape is skipped
            // by Enlazar.
            const int n = Nuevo(ClaseNodo::Como, N(x).ini, N(z >= 0 ? z : y).fin, b);
            N(n).op = op;
            N(n).negado = negado;
            Enlazar(n, {x, y, z});
            return n;
        }
        if (negado) throw NoLeido{};
        return x;
    }
    // Skips every "(" to see whether a SELECT begins inside: "((SELECT" is a query, "((1" is not.
    bool EsConsultaEntreParentesis(int k) const {
        while (L.EsTipo(k, T::Abre)) k = L.Sig(k);
        return L.EsClave(k, Clave::Select);
    }
    bool EsSumaTok(int k) const {
        return L.EsSimbolo(k, "+") || L.EsSimbolo(k, "-") || L.EsSimbolo(k, "&") || L.EsSimbolo(k, "|") || L.EsSimbolo(k, "^");
    }
    int Suma(int b) {
        // Same shortcut as Expresion, at sum level: an operand followed by a comparison is
        // returned without reading products and signs.
        if (Suelto(false)) return Primario(b);
        return Encadenar(b, ClaseNodo::Operacion, [&] { return EsSumaTok(i); }, &Lector::Producto);
    }
    int Producto(int b) {
        return Encadenar(b, ClaseNodo::Operacion, [&] { return EsS("*") || EsS("/") || EsS("%"); }, &Lector::Unario);
    }
    int Unario(int b) {
        // A sign binds tighter than "*": "-a * b" reads as (-a) * b.
        if (EsS("-") || EsS("+") || EsS("~")) return Prefijo(b, ClaseNodo::Signo, &Lector::Unario);
        const int x = Primario(b);
        if (EsC(Clave::Collate)) {
            Sig();
            if (!EsNombre() && !EsT(T::Palabra)) throw NoLeido{};
            // COLLATE and its name are folded into the operand's node by moving its end, without a
            // node of its own.
            N(x).fin = i;
            Sig();
        }
        return x;
    }

    int Primario(int b) {
        if (!L.EnRango(i)) throw NoLeido{};
        const Token& t = L[i];
        const int ini = i;
        switch (t.clase) {
            case T::Cadena: Sig(); return Nuevo(ClaseNodo::Literal, ini, ini, b);
            case T::Numero: Sig(); return Nuevo(ClaseNodo::Numero, ini, ini, b);
            case T::Variable: {
                Sig();
                const int n = Nuevo(ClaseNodo::Variable, ini, ini, b);
                N(n).op = ini;
                return n;
            }
            case T::Abre: {
                Sig();
                // A parenthesis holding a query is a scalar subquery spanning "(" to ")"; any
                // other parenthesis holds an expression.
                if (EsC(Clave::Select) || (EsT(T::Abre) && EsConsultaEntreParentesis(i))) {
                    const int q = Consulta(b);
                    const int n = Nuevo(ClaseNodo::Subconsulta, ini, i, b);
                    N(n).consulta = q;
                    EsperarT(T::Cierra);
                    return n;
                }
                const int x = Expresion(b);
                const int n = Nuevo(ClaseNodo::Parentesis, ini, i, b);
                Enlazar(n, {x});
                EsperarT(T::Cierra);
                return n;
            }
            case T::Palabra:
            case T::Nombre: break;
            default: throw NoLeido{};
        }
        if (t.clase == T::Palabra) {
            switch (t.clave) {
                case Clave::Null: Sig(); return Nuevo(ClaseNodo::Nulo, ini, ini, b);
                case Clave::Default: Sig(); return Nuevo(ClaseNodo::Defecto, ini, ini, b);
                case Clave::Case: return Caso(b);
                case Clave::Cast:
                case Clave::TryCast:
                case Clave::Convert:
                case Clave::TryConvert:
                    // CAST, CONVERT and their TRY_ forms are conversions only before "(";
                    // otherwise the word is read below as a name.
                    if (L.EsTipo(L.Sig(i), T::Abre)) return Conversion(b);
                    break;
                case Clave::CurrentTimestamp: {
                    Sig();
                    const int n = Nuevo(ClaseNodo::Llamada, ini, ini, b);
                    N(n).op = ini;
                    return n;
                }
                case Clave::Left:
                case Clave::Right:
                case Clave::Isnull:
                // These are reserved words that are also functions, so they are read below as
                // calls.
                case Clave::Coalesce: break;
                default:
                    if (EsReservada(t.clave)) throw NoLeido{};  // (no value begins so)
                    break;
            }
            // A word starting with "#" (a temporary object) is refused as a value.
            if (L.Escrito(ini).startsWith(QLatin1Char('#'))) throw NoLeido{};
        }
        // name(...), a.b.name(...), or a column
        int ultimo = i;
        int calificador = -1;
        Sig();
        while (EsT(T::Punto)) {
            Sig();
            if (EsT(T::Punto)) continue;
            if (!EsT(T::Nombre) && !EsT(T::Palabra)) throw NoLeido{};
            // After "a.b.c", `calificador` is "b" and `ultimo` is "c"; a bare name keeps -1.
            calificador = ultimo;
            ultimo = i;
            Sig();
        }
        // Only a word as the last part makes a call; a bracketed or quoted name before "(" is read
        // as a column.
        if (EsT(T::Abre) && L[ultimo].clase == T::Palabra) return Llamada(b, ini, ultimo);
        const int n = Nuevo(ClaseNodo::Columna, ini, ultimo, b);
        N(n).op = ultimo;
        N(n).calificador = calificador;
        return n;
    }

    // name(args) [OVER (...)]: `nombre` is the name's token, the parenthesis is at i.
    int Llamada(int b, int ini, int nombre) {
        const int n = Nuevo(ClaseNodo::Llamada, ini, ini, b);
        N(n).op = nombre;
        Sig();
        QVarLengthArray<int, 8> args;
        const Clave f = L[nombre].clave;
        // For DATEADD, DATEDIFF, DATEPART and DATENAME, a first argument that is a word or a
        // string is a date part ("day"), not a column.
        const bool parte = f == Clave::Dateadd || f == Clave::Datediff || f == Clave::Datepart || f == Clave::Datename;
        if (!EsT(T::Cierra)) {
            if (EsC(Clave::Distinct) || EsC(Clave::All)) Sig();
            for (bool primero = true;; primero = false) {
                if (primero && parte && (EsT(T::Palabra) || EsT(T::Cadena))) {
                    args.push_back(Nuevo(ClaseNodo::Parte, i, i, b));
                    Sig();
                } else if (EsS("*")) {
                    // COUNT(*): the "*" gets a node of its own among the arguments.
                    args.push_back(Nuevo(ClaseNodo::Estrella, i, i, b));
                    Sig();
                } else {
                    args.push_back(Expresion(b));
                }
                if (!EsT(T::Coma)) break;
                Sig();
            }
        }
        N(n).fin = i;
        EsperarT(T::Cierra);
        EnlazarTodos(n, args);
        if (EsC(Clave::Over)) {
            Sig();
            if (!EsT(T::Abre)) throw NoLeido{};
            // A window specification is skipped whole. A "(" with no close within the tokens is
            // refused; otherwise the call's end moves to the window's ")".
            const int c = L.Cierre(i);
            if (c >= L.size()) throw NoLeido{};
            N(n).fin = c;
            i = L.Sig(c);
        }
        return n;
    }

    // CAST(x AS type), CONVERT(type, x [, style])
    int Conversion(int b) {
        const int op = i;
        const bool cast = EsC(Clave::Cast) || EsC(Clave::TryCast);
        Sig();
        EsperarT(T::Abre);
        const int n = Nuevo(ClaseNodo::Conversion, op, op, b);
        N(n).op = op;
        int x = -1, estilo = -1;
        // CAST(x AS type) reads the value first; CONVERT(type, x [, style]) reads the type first.
        // Both give children in the order value, then style, when there is one.
        if (cast) {
            x = Expresion(b);
            Esperar(Clave::As);
            TipoDe(n);
        } else {
            TipoDe(n);
            EsperarT(T::Coma);
            x = Expresion(b);
            if (EsT(T::Coma)) {
                Sig();
                estilo = Expresion(b);
                N(n).conEstilo = true;
            }
        }
        N(n).fin = i;
        EsperarT(T::Cierra);
        Enlazar(n, {x, estilo});
        return n;
    }

    // A type's name and arguments: its provider type.
    // The type a conversion names (a decimal's or money's digits and decimals with it).
    void TipoDe(int n) {
        TipoSql t;
        const int despues = LeerTipo(L, i, &t);
        if (despues < 0) throw NoLeido{};
        i = despues;
        Nodo& x = N(n);
        x.tipoDestino = t.Proveedor();
        // Smalldatetime is marked with kMedidaFechaCorta in precision.
        if (t.clave == Clave::Smalldatetime) x.precision = kMedidaFechaCorta;
        if (t.Moneda()) {
            // Money is 19 digits, smallmoney 10, both with 4 decimals.
            x.precision = t.clave == Clave::Money ? 19 : 10;
            x.escala = 4;
        } else if (t.Decimal()) {
            // decimal(p[, s]): s 0 when not given, p 18
            x.escala = static_cast<std::int8_t>(std::clamp(t.b < 0 ? 0 : t.b, 0, 38));
            x.precision = static_cast<std::int8_t>(std::clamp(t.a < 0 ? 18 : t.a, 1, 38));
            // The precision is raised to the scale if needed: decimal(5, 8) becomes precision 8,
            // scale 8.
            if (x.precision < x.escala) x.precision = x.escala;
        }
    }

    int Caso(int b) {
        const int op = i;
        const int n = Nuevo(ClaseNodo::Caso, op, op, b);
        N(n).op = op;
        Sig();
        QVarLengthArray<int, 16> hijos;
        // With no WHEN straight after CASE it is a simple CASE, and the value compared is the
        // first child.
        if (!EsC(Clave::When)) {
            N(n).simple = true;
            hijos.push_back(Expresion(b));
        }
        // A CASE with no WHEN at all is refused.
        if (!EsC(Clave::When)) throw NoLeido{};
        while (EsC(Clave::When)) {
            Sig();
            hijos.push_back(Expresion(b));
            Esperar(Clave::Then);
            hijos.push_back(Expresion(b));
        }
        if (EsC(Clave::Else)) {
            Sig();
            hijos.push_back(Expresion(b));
            N(n).conElse = true;
        }
        N(n).fin = i;
        Esperar(Clave::End);
        // Children in order: [value], each WHEN and its THEN, [ELSE]. The flags `simple` and
        // `conElse` tell a reader which children are which.
        EnlazarTodos(n, hijos);
        return n;
    }
};

}  // namespace

// Empties the tree and reads the tokens as a statement, or as an IF condition when `condicion` is
// set. Refused constructs and excessive nesting end in an incomplete tree instead of propagating.
void LeerArbol(const TokensLeidos& L, const Esquema* esquema, Arbol& a, bool condicion) {
    a.Vaciar();
    Lector lector(L, esquema, a);
    struct Cuenta {
        const Lector& l;
        // Added in the destructor so the steps are counted whether the reading ends normally,
        // through a caught exception, or through any other exception.
        ~Cuenta() { TrabajoDeLectura() += l.pasos; }
    } cuenta{lector};
    try {
        if (condicion) lector.Condicion();
        else lector.Sentencia();
    } catch (const NoLeido&) {
        a.completo = false;
    } catch (const Profundo&) {
        a.completo = false;
        // Marks that the statement nested too deeply, as distinct from one the reader does not
        // understand.
        a.profundo = true;
    }
}

}  // namespace ado::dialecto::interno
