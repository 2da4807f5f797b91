// Query blocks and column types: each SELECT's FROM scope, the column each literal and
// value goes into or is compared with, the type of each result column, and the schema
// they are read from.
#include "platform/ado/dialecto_interno.h"

namespace ado::dialecto {

using namespace interno;
namespace interno {
// --- Where each literal goes ------------------------------------------------------

// The tables and views a statement reads or writes, by their names and aliases.
struct Fuentes {
    // name or alias (upper case) → the table's columns (null: not a known one); a few,
    // so kept in a list
    using Columnas = std::vector<Esquema::Columna>;
    struct Nombre {
        QString nombre;
        const Columnas* columnas;
    };
    QVarLengthArray<Nombre, 4> nombres;
    void Poner(QStringView nombre, const Columnas* columnas) {
        for (Nombre& n : nombres)
            if (QStringView(n.nombre) == nombre) {
                n.columnas = columnas;
                return;
            }
        nombres.push_back({nombre.toString(), columnas});
    }
    const Nombre* Buscar(QStringView nombre) const {
        for (const Nombre& n : nombres)
            if (n.nombre.size() == nombre.size() && QStringView(n.nombre) == nombre) return &n;
        return nullptr;
    }
    QVarLengthArray<const Columnas*, 4> tablas;  // the known ones
    bool desconocidas = false;  // a source the schema does not know (a derived table, a missing name)
};

bool EsNombreColumna(const Lista& L, int i) {
    if (L.EsTipo(i, T::Nombre)) return true;
    return L.EsTipo(i, T::Palabra) && !EnMayusculas(PalabrasNoOperando(), L[i].texto.Vista()) && !L.EsTipo(L.Sig(i), T::Abre);
}

// Words that end a table reference (no alias).
const Palabras& PalabrasTrasTabla() {
    static const Palabras p = {"WHERE", "ON", "JOIN", "INNER", "LEFT", "RIGHT", "FULL", "CROSS", "OUTER", "GROUP",
                                    "ORDER", "HAVING", "SET", "UNION", "EXCEPT", "INTERSECT", "VALUES", "SELECT", "WITH",
                                    "DEFAULT", "OUTPUT", "AS", "FROM", "LIMIT", "WHEN", "THEN", "ELSE", "END", "AND", "OR"};
    return p;
}

bool EsOperadorConjunto(const Tok& t);

// A query block: the statement itself (its target, for INSERT, UPDATE and DELETE), and
// each SELECT in it (a subquery, a derived table, each member of a UNION), with the
// tables and aliases its FROM names. A name is looked for in the block it stands in,
// then in the blocks around it.
struct Bloque {
    int ini = 0, fin = 0;  // tokens, inclusive
    int padre = -1;
    Fuentes fuentes;
};
struct Bloques {
    QVarLengthArray<Bloque, 4> v;
    QVarLengthArray<int, 128> dueno;  // the innermost block of each token
    int De(int i) const { return i >= 0 && i < dueno.size() ? dueno[i] : 0; }
};

void LeerFuentes(const Lista& L, int i, Fuentes& f);

void LeerBloques(const Lista& L, Bloques& B) {
    const int p = L.Primero();
    B.v.push_back({p, L.size() - 1, -1, {}});
    B.dueno.resize(L.size());
    std::fill(B.dueno.begin(), B.dueno.end(), 0);
    // One walk: a block is known from its SELECT on, so the block a FROM (JOIN, ...)
    // stands in is known when it is reached.
    for (int i = p; i < L.size(); i = L.Sig(i)) {
        const Tok& t = L[i];
        if (t.tipo != T::Palabra || (t.clave == Clave::Ninguna && !t.texto.Propio())) continue;
        if (EsClave(t, Clave::Select)) {
            // It ends before the UNION (EXCEPT, INTERSECT) at its depth, or the
            // parenthesis that closes it.
            const int d = t.prof;
            int fin = L.size() - 1;
            for (int j = L.Sig(i); j < L.size(); j = L.Sig(j))
                if ((L[j].tipo == T::Cierra && L[j].prof < d) ||
                    (L[j].prof == d && (EsClave(L[j], Clave::Union) || EsClave(L[j], Clave::Except) || EsClave(L[j], Clave::Intersect)))) {
                    fin = j - 1;
                    break;
                }
            const int b = static_cast<int>(B.v.size());
            B.v.push_back({i, fin, B.De(i), {}});
            for (int k = i; k <= fin; ++k) B.dueno[k] = b;
            continue;
        }
        if (L.esquema) LeerFuentes(L, i, B.v[B.De(i)].fuentes);
    }
}

// The statement's blocks, read the first time they are asked for.
const Bloques& BloquesDe(const Lista& L) {
    if (!L.bloques) {
        auto b = std::make_shared<Bloques>();
        LeerBloques(L, *b);
        L.bloques = std::move(b);
    }
    return *L.bloques;
}

// The tables a FROM, JOIN, UPDATE, INTO or DELETE (without FROM) at `i` names, into
// the sources `f` of its block.
void LeerFuentes(const Lista& L, int i, Fuentes& f) {
    const Tok& t = L[i];
    if (t.tipo != T::Palabra || t.borrado) return;
    const Clave c = t.texto.Propio() ? ClaveDe(t.texto.Vista()) : t.clave;
    const bool desde = c == Clave::From;
    const bool borrar = c == Clave::Delete && !L.EsClave(L.Sig(i), Clave::From);  // DELETE table WHERE ...
    if (!desde && !borrar && c != Clave::Join && c != Clave::Update && c != Clave::Into) return;
    {
        int j = L.Sig(i);
        while (L.EnRango(j)) {
            const Fuentes::Columnas* columnas = nullptr;
            if (L.EsTipo(j, T::Abre)) {  // a derived table
                f.desconocidas = true;
                j = L.Sig(L.Cierre(j));
            } else if (EsNombreOPalabra(L, j)) {
                int nombre = j;  // the last part of a qualified name
                j = L.Sig(j);
                while (L.EsTipo(j, T::Punto) && EsNombreOPalabra(L, L.Sig(j))) {
                    nombre = L.Sig(j);
                    j = L.Sig(L.Sig(j));
                }
                const NombreMayusculas tabla(L[nombre].texto.Vista());
                columnas = L.esquema->Tabla(tabla.Clave());
                if (columnas) f.tablas.push_back(columnas);
                else f.desconocidas = true;
                f.Poner(tabla.Vista(), columnas);
            } else {
                break;
            }
            if (L.EsClave(j, Clave::As)) j = L.Sig(j);
            if (L.EsTipo(j, T::Nombre) || (L.EsTipo(j, T::Palabra) && !EnMayusculas(PalabrasTrasTabla(), L[j].texto.Vista()) &&
                                           !EnMayusculas(PalabrasNoOperando(), L[j].texto.Vista()))) {
                f.Poner(NombreMayusculas(L[j].texto.Vista()).Vista(), columnas);
                j = L.Sig(j);
            }
            if (!desde || !L.EsTipo(j, T::Coma)) break;
            j = L.Sig(j);
        }
    }
}

const Esquema::Columna* ColumnaEn(const std::vector<Esquema::Columna>& columnas, QStringView nombre) {
    for (const Esquema::Columna& c : columnas)
        if (c.nombre.size() == nombre.size() && QStringView(c.nombre) == nombre) return &c;
    return nullptr;
}

// The column a name token names, as written (any letter case, delimited or not).
const Esquema::Columna* ColumnaDeNombre(const std::vector<Esquema::Columna>& columnas, QStringView escrito) {
    bool simple = !escrito.isEmpty() && escrito.front() != QLatin1Char('[') && escrito.front() != QLatin1Char('"');
    for (qsizetype i = 0; simple && i < escrito.size(); ++i) simple = escrito[i].unicode() < 128;
    if (!simple) return ColumnaEn(columnas, NombreMayusculas(escrito).Vista());
    // an ASCII word: compared with the names (in upper case) letter by letter
    const qsizetype n = escrito.size();
    for (const Esquema::Columna& c : columnas) {
        if (c.nombre.size() != n) continue;
        const QChar* a = c.nombre.constData();
        qsizetype i = 0;
        for (; i < n; ++i) {
            const char16_t x = escrito[i].unicode();
            if (a[i].unicode() != (x >= 'a' && x <= 'z' ? x - 32 : x)) break;
        }
        if (i == n) return &c;
    }
    return nullptr;
}

// A value going into a column is kept as the column keeps it: a decimal or money at
// its scale (rounded half away from zero), a smalldatetime to the minute, a number
// written into a text column as it is written (1.50 stays "1.50").
void Almacenar(Lista& L, int a, int b, const Esquema::Columna& c) {
    if (a < 0 || b < a || b >= L.size()) return;
    if (a == b && (EsClave(L[a], Clave::Default) || EsClave(L[a], Clave::Null))) return;
    if (c.escala >= 0 || c.minuto) {
        L[a].antes = (c.minuto ? QStringLiteral("kal_minuto(") : QStringLiteral("kal_redondear(")) + L[a].antes.Texto();
        L[b].despues += c.minuto ? QStringLiteral(")") : QStringLiteral(", ") + QString::number(c.escala) + QLatin1Char(')');
        return;
    }
    if (c.clase == ClaseColumna::Texto && L.EsTipo(a, T::Numero)) {
        if (a != b) return;
        const QStringView v = L[a].texto.Vista();
        bool decimal = true;
        for (const QChar ch : v) decimal = decimal && (ch.isDigit() || ch == QLatin1Char('.'));
        if (decimal) L[a].texto = QLatin1Char('\'') + v.toString() + QLatin1Char('\'');
    }
}


// The columns the tokens [a, b] (name, or qualifier . name) may name, looked for in
// the block they stand in, then in the blocks around it: the qualifier's table's, or
// for a name without its table, those of every table of the innermost block that has
// it. None when not known (a source of that block the schema does not know).
QVarLengthArray<const Esquema::Columna*, 4> ColumnasNombradas(const Lista& L, const Bloques& B, int a, int b) {
    QVarLengthArray<const Esquema::Columna*, 4> r;
    const NombreMayusculas nombreM(L[b].texto.Vista());
    const QStringView nombre = nombreM.Vista();
    if (a != b) {
        const NombreMayusculas calificador(L[a].texto.Vista());
        for (int k = B.De(a); k >= 0; k = B.v[k].padre) {
            const Fuentes::Nombre* fuente = B.v[k].fuentes.Buscar(calificador.Vista());
            if (!fuente) continue;
            const auto* columnas = fuente->columnas;
            if (const Esquema::Columna* c = columnas ? ColumnaEn(*columnas, nombre) : nullptr) r.push_back(c);
            return r;
        }
        return r;
    }
    for (int k = B.De(a); k >= 0; k = B.v[k].padre) {
        const Fuentes& f = B.v[k].fuentes;
        if (f.desconocidas) return r;
        for (const auto* columnas : f.tablas)
            if (const Esquema::Columna* c = ColumnaEn(*columnas, nombre)) r.push_back(c);
        if (!r.isEmpty()) return r;
    }
    return r;
}

// The kind of the column the tokens [a, b] name (unknown when its candidates differ).
ClaseColumna ClaseDeColumna(const Lista& L, const Bloques& B, int a, int b) {
    const auto columnas = ColumnasNombradas(L, B, a, b);
    if (columnas.isEmpty()) return ClaseColumna::Otra;
    for (const Esquema::Columna* c : columnas)
        if (c->clase != columnas[0]->clase) return ClaseColumna::Otra;
    return columnas[0]->clase;
}

// Whether the token at `i` stands where an operand ends (nothing joins it to more).
bool EsLimite(const Lista& L, int i) {
    if (!L.EnRango(i)) return true;
    const Tok& t = L[i];
    if (t.tipo == T::Abre || t.tipo == T::Cierra || t.tipo == T::Coma || t.tipo == T::PuntoComa) return true;
    if (t.tipo != T::Palabra) return false;
    return EnMayusculas(PalabrasNoOperando(), t.texto.Vista()) || EnMayusculas(PalabrasTrasTabla(), t.texto.Vista());
}

// A column reference alone ending at `b` (walking left): its first token, or -1.
int ColumnaQueTermina(const Lista& L, int b) {
    if (!EsNombreColumna(L, b)) return -1;
    int a = b;
    if (L.EsTipo(L.Ant(b), T::Punto) && EsNombreOPalabra(L, L.Ant(L.Ant(b)))) a = L.Ant(L.Ant(b));
    return EsLimite(L, L.Ant(a)) ? a : -1;
}

// A column reference alone starting at `a` (walking right): its last token, or -1.
int ColumnaQueEmpieza(const Lista& L, int a) {
    if (!EsNombreOPalabra(L, a)) return -1;
    int b = a;
    if (L.EsTipo(L.Sig(a), T::Punto) && EsNombreOPalabra(L, L.Sig(L.Sig(a)))) b = L.Sig(L.Sig(a));
    if (!EsNombreColumna(L, b)) return -1;
    return EsLimite(L, L.Sig(b)) ? b : -1;
}

bool EsComparacion(const Lista& L, int i);

// Marks each literal with the kind of the column it goes into or is compared with:
// comparisons (also LIKE, BETWEEN, IN lists, the assignments of UPDATE SET) with a
// column, and the values of INSERT (by its column list or the table's column order),
// also through INSERT ... SELECT.
void Destinos(Lista& L) {
    if (!L.esquema) return;
    const Bloques& f = BloquesDe(L);
    auto marcar = [&L](int lit, ClaseColumna c) {
        if (!L.EsTipo(lit, T::Cadena)) return;
        L[lit].destino = c;
        L[lit].valor = true;
    };
    for (int i = L.Primero(); i < L.size(); i = L.Sig(i)) {
        const Tok& t = L[i];
        if (t.tipo != T::Simbolo && t.tipo != T::Palabra) continue;  // (no comparison, LIKE, BETWEEN or IN)
        if (EsComparacion(L, i) || EsClave(t, Clave::Like)) {
            const int izq = L.Ant(EsClave(t, Clave::Like) && L.EsClave(L.Ant(i), Clave::Not) ? L.Ant(i) : i);
            const int der = L.Sig(i);
            // column op 'literal'
            if (L.EsTipo(der, T::Cadena) && EsLimite(L, L.Sig(der))) {
                const int a = ColumnaQueTermina(L, izq);
                if (a >= 0) marcar(der, ClaseDeColumna(L, f, a, izq));
            }
            // 'literal' op column
            if (L.EsTipo(izq, T::Cadena) && EsLimite(L, L.Ant(izq))) {
                const int b = ColumnaQueEmpieza(L, der);
                if (b >= 0) marcar(izq, ClaseDeColumna(L, f, der, b));
            }
        } else if (EsClave(t, Clave::Between)) {
            const int izq = L.Ant(L.EsClave(L.Ant(i), Clave::Not) ? L.Ant(i) : i);
            const int a = ColumnaQueTermina(L, izq);
            const int l1 = L.Sig(i), y = L.Sig(l1), l2 = L.Sig(y);
            if (a < 0 || !L.EsClave(y, Clave::And)) continue;
            const ClaseColumna c = ClaseDeColumna(L, f, a, izq);
            marcar(l1, c);
            if (EsLimite(L, L.Sig(l2))) marcar(l2, c);
        } else if (EsClave(t, Clave::In)) {
            const int abre = L.Sig(i);
            if (!L.EsTipo(abre, T::Abre)) continue;
            const int izq = L.Ant(L.EsClave(L.Ant(i), Clave::Not) ? L.Ant(i) : i);
            const int a = ColumnaQueTermina(L, izq);
            if (a < 0) continue;
            const ClaseColumna c = ClaseDeColumna(L, f, a, izq);
            L[i].destino = c;
            const int cierre = L.Cierre(abre);
            for (int j = L.Sig(abre); j < cierre; j = L.Sig(j))
                if (L[j].tipo == T::Cadena && L[j].prof == L[abre].prof + 1 && EsLimite(L, L.Ant(j)) && EsLimite(L, L.Sig(j)))
                    marcar(j, c);
        }
    }
    const int p = L.Primero();
    // UPDATE target [alias] SET column = value, ... [FROM ...] [WHERE ...]
    if (L.EsClave(p, Clave::Update)) {
        int x = L.Sig(p);
        QString objetivo;
        while (EsNombreOPalabra(L, x)) {
            objetivo = NombreMayusculas(L[x].texto.Vista()).toString();
            if (!L.EsTipo(L.Sig(x), T::Punto)) break;
            x = L.Sig(L.Sig(x));
        }
        const Fuentes::Nombre* fuente = f.v[0].fuentes.Buscar(objetivo);
        const auto* columnas = fuente ? fuente->columnas : nullptr;
        int set = x;
        while (set < L.size() && !(L[set].prof == L[p].prof && EsClave(L[set], Clave::Set))) set = L.Sig(set);
        for (int a = L.Sig(set); columnas && a < L.size();) {
            // column [qualifier.]name, "=", the value up to the next "," or clause at its depth
            int nombre = a;
            while (L.EsTipo(L.Sig(nombre), T::Punto)) nombre = L.Sig(L.Sig(nombre));
            const int igual = L.Sig(nombre);
            if (!L.EsTipo(igual, T::Simbolo) || !EsSimbolo(L[igual], "=")) break;
            int fin = L.Sig(igual), ultimo = -1;
            while (fin < L.size() && !(L[fin].prof == L[p].prof && (L[fin].tipo == T::Coma || EsClave(L[fin], Clave::Where) ||
                                                                     EsClave(L[fin], Clave::From) || EsClave(L[fin], Clave::Output)))) {
                ultimo = fin;
                fin = L.Sig(fin);
            }
            if (const Esquema::Columna* c = ColumnaDeNombre(*columnas, L[nombre].texto.Vista()))
                Almacenar(L, L.Sig(igual), ultimo, *c);
            if (!L.EsTipo(fin, T::Coma)) break;
            a = L.Sig(fin);
        }
        return;
    }
    // INSERT [INTO] table [(columns)] VALUES (...), ... | SELECT ...
    if (!L.EsClave(p, Clave::Insert)) return;
    int j = L.Sig(p);
    if (L.EsClave(j, Clave::Into)) j = L.Sig(j);
    if (!EsNombreOPalabra(L, j)) return;
    QString tabla = NombreMayusculas(L[j].texto.Vista()).toString();
    int finTabla = j;
    j = L.Sig(j);
    while (L.EsTipo(j, T::Punto) && EsNombreOPalabra(L, L.Sig(j))) {
        tabla = NombreMayusculas(L[L.Sig(j)].texto.Vista()).toString();
        finTabla = L.Sig(j);
        j = L.Sig(L.Sig(j));
    }
    const auto* columnas = L.esquema->Tabla(tabla);
    if (!columnas) return;
    bool sinIdentidadEnTodas = true;  // every row gives the values of the columns but the IDENTITY
    QVarLengthArray<const Esquema::Columna*, 32> destinos;  // of the values in order (null: not known)
    bool conLista = false;
    if (L.EsTipo(j, T::Abre)) {
        const int c = L.Cierre(j);
        conLista = true;
        for (int k = L.Sig(j); k < c; k = L.Sig(k)) {
            if (L[k].tipo == T::Coma) continue;
            destinos.push_back(ColumnaDeNombre(*columnas, L[k].texto.Vista()));
        }
        j = L.Sig(c);
    }
    // The values of one row [a, b): the element k of `clases`.
    auto asignar = [&](int abre, int cierre, bool parentesis) {
        // the commas at the list's own depth (inside the parenthesis, or the select list's)
        QVarLengthArray<int, 32> comas;
        const int prof = parentesis ? L[abre].prof + 1 : L[L.Sig(abre)].prof;
        for (int k = L.Sig(abre); k < cierre; k = L.Sig(k))
            if (L[k].tipo == T::Coma && L[k].prof == prof) comas.push_back(k);
        comas.push_back(cierre);
        QVarLengthArray<const Esquema::Columna*, 32> propias;
        const QVarLengthArray<const Esquema::Columna*, 32>* cl = &destinos;
        if (!conLista) {
            // The table's columns in order; an IDENTITY column takes no value.
            const size_t valores = comas.size();
            size_t sinIdentidad = 0;
            for (const auto& c : *columnas) sinIdentidad += c.identidad ? 0 : 1;
            for (const auto& c : *columnas)
                if (!c.identidad || valores != sinIdentidad) propias.push_back(&c);
            cl = &propias;
            if (valores != sinIdentidad || sinIdentidad == columnas->size()) sinIdentidadEnTodas = false;
        }
        if (cl->size() != comas.size()) return;
        int desde = L.Sig(abre);
        for (size_t k = 0; k < static_cast<size_t>(comas.size()); ++k) {
            const Esquema::Columna* destino = (*cl)[k];
            int hasta = L.Ant(comas[k]);
            int lit = desde;
            // 'x' or 'x' [AS] name in a select list
            if (L.EsTipo(lit, T::Cadena) && (hasta == lit || (!parentesis && (L.EsClave(L.Sig(lit), Clave::As) ? L.Sig(L.Sig(lit)) : L.Sig(lit)) == hasta)))
                marcar(lit, destino ? destino->clase : ClaseColumna::Otra);
            // the value without the name a select list gives it
            if (!parentesis && L.EsClave(L.Ant(hasta), Clave::As)) hasta = L.Ant(L.Ant(hasta));
            if (destino) Almacenar(L, desde, hasta, *destino);
            desde = L.Sig(comas[k]);
        }
    };
    if (L.EsClave(j, Clave::Values)) {
        for (int a = L.Sig(j); L.EsTipo(a, T::Abre);) {
            const int c = L.Cierre(a);
            if (c >= L.size()) return;
            asignar(a, c, true);
            const int n = L.Sig(c);
            if (!L.EsTipo(n, T::Coma)) break;
            a = L.Sig(n);
        }
        // INSERT without a column list into a table with an IDENTITY: the server fills
        // the IDENTITY and takes the values for the other columns in order; the engine
        // wants them named.
        if (!conLista && sinIdentidadEnTodas) {
            QStringList nombres;
            for (const auto& c : *columnas)
                if (!c.identidad) nombres << NombreSqlite(c.nombre);
            L[finTabla].despues += QStringLiteral(" (") + nombres.join(QStringLiteral(", ")) + QLatin1Char(')');
        }
    } else if (L.EsClave(j, Clave::Select)) {
        // Each member of a UNION (EXCEPT, INTERSECT) gives its values to the columns.
        const int prof = L[j].prof;
        for (int s = j; L.EsClave(s, Clave::Select);) {
            int a = s;  // the list starts after SELECT [DISTINCT | ALL] [TOP n]
            if (L.EsClave(L.Sig(a), Clave::Distinct) || L.EsClave(L.Sig(a), Clave::All)) a = L.Sig(a);
            if (L.EsClave(L.Sig(a), Clave::Top)) {
                a = L.Sig(L.Sig(a));
                if (L.EsTipo(a, T::Abre)) a = L.Cierre(a);
            }
            int fin = L.size();
            for (int k = L.Sig(a); k < L.size(); k = L.Sig(k))
                if (L[k].prof == prof && (EsClave(L[k], Clave::From) || EsOperadorConjunto(L[k]) || EsClave(L[k], Clave::Where) ||
                                          EsClave(L[k], Clave::Group) || EsClave(L[k], Clave::Having) || EsClave(L[k], Clave::Order))) {
                    fin = k;
                    break;
                }
            asignar(a, fin, false);
            // the next member
            int k = fin;
            while (k < L.size() && !(L[k].prof == prof && EsOperadorConjunto(L[k]))) k = L.Sig(k);
            if (k >= L.size()) break;
            s = L.Sig(k);
            if (L.EsClave(s, Clave::All)) s = L.Sig(s);
        }
    }
}

// --- The type of each result column --------------------------------------------

// The provider type of the expression of tokens [a, b] (adEmpty when not known), from
// the declared types of the columns it names and what its operators and functions give.
int TipoDeExpresion(const Lista& L, const Bloques& B, int a, int b);

int TipoDeTipoSql(const TipoSql& t) {
    if (t.Texto()) return adVarWChar;
    if (t.Fecha()) return adDBTimeStamp;
    if (t.Entero()) return adInteger;
    if (t.Decimal()) return adNumeric;
    if (t.Moneda()) return adCurrency;
    if (t.Flotante()) return adDouble;
    if (t.Bit()) return adBoolean;
    return adEmpty;
}

bool EsPalabraClave(const Tok& t) { return t.tipo == T::Palabra && t.clave != Clave::Ninguna; }

bool EsTipoTextoProveedor(int t) { return t == adVarWChar || t == adVarChar || t == adChar || t == adWChar || t == adLongVarChar || t == adLongVarWChar; }
bool EsTipoEntero(int t) { return t == adInteger || t == adSmallInt || t == adTinyInt || t == adBigInt || t == adBoolean; }

// What an arithmetic operator gives for two operands, as the server's type precedence.
int TipoDeOperacion(int x, int y, bool suma) {
    if (x == adEmpty || y == adEmpty) return adEmpty;
    if (EsTipoTextoProveedor(x) && EsTipoTextoProveedor(y)) return suma ? adVarWChar : adEmpty;
    if (x == adDBTimeStamp || y == adDBTimeStamp) return adDBTimeStamp;
    if (EsTipoTextoProveedor(x) || EsTipoTextoProveedor(y)) return adEmpty;
    if (x == adDouble || y == adDouble || x == adSingle || y == adSingle) return adDouble;
    if (x == adNumeric || y == adNumeric) return adNumeric;
    if (x == adCurrency || y == adCurrency) return adCurrency;
    if (EsTipoEntero(x) && EsTipoEntero(y)) return x == adBigInt || y == adBigInt ? adBigInt : adInteger;
    return adEmpty;
}

// The provider type of the column the tokens [a, b] name (unknown when its candidates differ).
int TipoDeColumnaNombrada(const Lista& L, const Bloques& B, int a, int b) {
    const auto columnas = ColumnasNombradas(L, B, a, b);
    if (columnas.isEmpty()) return adEmpty;
    for (const Esquema::Columna* c : columnas)
        if (c->tipo != columnas[0]->tipo) return adEmpty;
    return columnas[0]->tipo;
}

int TipoDeLlamada(const Lista& L, const Bloques& B, int f, int abre, int cierre) {
    const NombreMayusculas nombre(L[f].texto.Vista());
    const QStringView n = nombre.Vista();
    std::vector<std::pair<int, int>> args;
    {
        int desde = L.Sig(abre);
        for (int c : L.Comas(abre, cierre)) {
            args.emplace_back(desde, L.Ant(c));
            desde = L.Sig(c);
        }
        if (desde < cierre) args.emplace_back(desde, L.Ant(cierre));
    }
    auto arg = [&](size_t k) { return k < args.size() ? TipoDeExpresion(L, B, args[k].first, args[k].second) : adEmpty; };
    static const Palabras enteros = {"COUNT", "COUNT_BIG", "LEN", "DATALENGTH", "CHARINDEX", "PATINDEX", "DATEDIFF", "DATEPART",
                                     "YEAR", "MONTH", "DAY", "ASCII", "UNICODE", "ROW_NUMBER", "RANK", "DENSE_RANK", "SIGN"};
    static const Palabras textos = {"LTRIM", "RTRIM", "TRIM", "UPPER", "LOWER", "SUBSTRING", "LEFT", "RIGHT", "REPLACE",
                                    "REPLICATE", "SPACE", "STR", "CHAR", "NCHAR", "REVERSE", "STUFF", "QUOTENAME", "DATENAME"};
    static const Palabras mismos = {"SUM", "MIN", "MAX", "AVG", "ABS", "ROUND", "FLOOR", "CEILING"};
    if (n == QLatin1String("ISNULL") || n == QLatin1String("COALESCE")) {
        for (size_t k = 0; k < args.size(); ++k)
            if (const int t = arg(k); t != adEmpty) return t;
        return adEmpty;
    }
    if (n == QLatin1String("CAST") || n == QLatin1String("TRY_CAST")) {
        for (int k = L.Sig(abre); k < cierre; k = L.Sig(k))
            if (L[k].prof == L[abre].prof + 1 && EsClave(L[k], Clave::As)) {
                TipoSql t;
                LeerTipo(L, L.Sig(k), &t);
                return TipoDeTipoSql(t);
            }
        return adEmpty;
    }
    if (n == QLatin1String("CONVERT") || n == QLatin1String("TRY_CONVERT")) {
        TipoSql t;
        LeerTipo(L, L.Sig(abre), &t);
        return TipoDeTipoSql(t);
    }
    if (n == QLatin1String("GETDATE") || n == QLatin1String("DATEADD") || n == QLatin1String("FN_SOLO_FECHA")) return adDBTimeStamp;
    if (enteros.contains(n)) return adInteger;
    if (textos.contains(n)) return adVarWChar;
    if (mismos.contains(n)) return n == QLatin1String("SUM") || n == QLatin1String("AVG") ? [&] {
        const int t = arg(0);
        return t == adSmallInt || t == adTinyInt || t == adBoolean ? adInteger : t;
    }() : arg(0);
    return adEmpty;
}

int TipoDeExpresion(const Lista& L, const Bloques& B, int a, int b) {
    if (a < 0 || b < a || b >= L.size()) return adEmpty;
    // (expression), not a subquery
    if (L.EsTipo(a, T::Abre) && L.Cierre(a) == b) {
        if (L.EsClave(L.Sig(a), Clave::Select)) return adEmpty;
        return TipoDeExpresion(L, B, L.Sig(a), L.Ant(b));
    }
    // the last + or - at its depth that joins two operands, else the last * / %
    int suma = -1, producto = -1;
    for (int i = L.Sig(a); i <= b && i < L.size(); i = L.Sig(i)) {
        if (L[i].prof != L[a].prof || L[i].tipo != T::Simbolo) continue;
        const int antes = L.Ant(i);
        const bool operando = antes >= a && (L[antes].tipo == T::Cierra || L[antes].tipo == T::Numero || L[antes].tipo == T::Cadena ||
                                             L[antes].tipo == T::Nombre || (L[antes].tipo == T::Palabra && !EsClave(L[antes], Clave::Case)));
        if (!operando) continue;
        if (EsSuma(L[i])) suma = i;
        else if (EsProducto(L[i])) producto = i;
    }
    if (const int op = suma >= 0 ? suma : producto; op >= 0)
        return TipoDeOperacion(TipoDeExpresion(L, B, a, L.Ant(op)), TipoDeExpresion(L, B, L.Sig(op), b), EsSimbolo(L[op], "+"));
    if (EsClave(L[a], Clave::Case)) {
        // the first THEN's value that is known, else the ELSE's
        for (int i = L.Sig(a); i <= b; i = L.Sig(i)) {
            if (L[i].prof != L[a].prof || !(EsClave(L[i], Clave::Then) || EsClave(L[i], Clave::Else))) continue;
            int fin = L.Sig(i);
            int ultimo = i;
            int casos = 0;
            while (fin <= b) {
                if (L[fin].prof == L[a].prof) {
                    if (EsClave(L[fin], Clave::Case)) ++casos;
                    else if (EsClave(L[fin], Clave::End) && casos > 0) --casos;
                    else if (casos == 0 && (EsClave(L[fin], Clave::When) || EsClave(L[fin], Clave::Else) || EsClave(L[fin], Clave::End))) break;
                }
                ultimo = fin;
                fin = L.Sig(fin);
            }
            if (const int t = TipoDeExpresion(L, B, L.Sig(i), ultimo); t != adEmpty) return t;
        }
        return adEmpty;
    }
    if (EsSimbolo(L[a], "-") || EsSimbolo(L[a], "+")) return TipoDeExpresion(L, B, L.Sig(a), b);
    if (a == b) {
        switch (L[a].tipo) {
            case T::Cadena: return adVarWChar;
            case T::Numero: {
                const QStringView v = L[a].texto.Vista();
                if (v.contains(QLatin1Char('e')) || v.contains(QLatin1Char('E'))) return adDouble;
                return v.contains(QLatin1Char('.')) ? adNumeric : adInteger;
            }
            case T::Palabra:
                if (EsClave(L[a], Clave::Null)) return adEmpty;
                if (EsClave(L[a], Clave::CurrentTimestamp)) return adDBTimeStamp;
                return TipoDeColumnaNombrada(L, B, a, a);
            case T::Nombre: return TipoDeColumnaNombrada(L, B, a, a);
            default: return adEmpty;
        }
    }
    // qualifier.name
    if (L.Sig(L.Sig(a)) == b && L.EsTipo(L.Sig(a), T::Punto) && EsNombreOPalabra(L, b)) return TipoDeColumnaNombrada(L, B, a, b);
    // function(...)
    if (EsNombreOPalabra(L, a) && L.EsTipo(L.Sig(a), T::Abre) && L.Cierre(L.Sig(a)) == b) return TipoDeLlamada(L, B, a, L.Sig(a), b);
    return adEmpty;
}

// The types of the columns the statement returns: its first SELECT's list (a UNION's
// later members where the first one says nothing). Empty when a column is `*`.
std::vector<int> TiposDeResultado(const Lista& L) {
    std::vector<int> tipos;
    if (!L.esquema) return tipos;
    const int p = L.Primero();
    if (!L.EsClave(p, Clave::Select)) return tipos;
    const Bloques& B = BloquesDe(L);
    bool primero = true;
    for (size_t k = 1; k < static_cast<size_t>(B.v.size()); ++k) {
        const Bloque& bl = B.v[k];
        if (bl.padre != 0 || L[bl.ini].prof != L[p].prof) continue;  // the members of the statement's own SELECT
        int a = bl.ini;
        if (L.EsClave(L.Sig(a), Clave::Distinct) || L.EsClave(L.Sig(a), Clave::All)) a = L.Sig(a);
        if (L.EsClave(L.Sig(a), Clave::Top)) {
            a = L.Sig(L.Sig(a));
            if (L.EsTipo(a, T::Abre)) a = L.Cierre(a);
            if (L.EsClave(L.Sig(a), Clave::Percent)) a = L.Sig(a);
            if (L.EsClave(L.Sig(a), Clave::With)) a = L.Sig(L.Sig(a));
        }
        int fin = bl.fin + 1;
        for (int i = L.Sig(a); i <= bl.fin; i = L.Sig(i))
            if (L[i].prof == L[bl.ini].prof && (EsClave(L[i], Clave::From) || EsClave(L[i], Clave::Where) || EsClave(L[i], Clave::Group) || EsClave(L[i], Clave::Order) ||
                                               EsClave(L[i], Clave::Having) || EsClave(L[i], Clave::Into))) {
                fin = i;
                break;
            }
        std::vector<int> comas;
        for (int i = L.Sig(a); i < fin; i = L.Sig(i))
            if (L[i].tipo == T::Coma && L[i].prof == L[bl.ini].prof) comas.push_back(i);
        comas.push_back(fin);
        if (!primero && comas.size() != tipos.size()) return {};
        std::vector<int> propios;
        int desde = L.Sig(a);
        for (const int c : comas) {
            int hasta = L.Ant(c);
            if (desde > hasta) return {};
            if (EsSimbolo(L[hasta], "*")) return {};  // t.* or *: the columns are the engine's to tell
            // the name it is given: AS name, or a name after an expression
            if (L.EsClave(L.Ant(hasta), Clave::As)) hasta = L.Ant(L.Ant(hasta));
            else if (hasta != desde && EsNombreOPalabra(L, hasta) && !L.EsTipo(L.Ant(hasta), T::Punto) &&
                     !L.EsTipo(L.Ant(hasta), T::Simbolo) && !EsClave(L[hasta], Clave::End) && !EsPalabraClave(L[hasta]))
                hasta = L.Ant(hasta);
            // name = expression
            if (L.EsTipo(L.Sig(desde), T::Simbolo) && EsSimbolo(L[L.Sig(desde)], "=") && EsNombreOPalabra(L, desde))
                desde = L.Sig(L.Sig(desde));
            propios.push_back(TipoDeExpresion(L, B, desde, hasta));
            desde = L.Sig(c);
        }
        if (primero) tipos = std::move(propios);
        else
            for (size_t i = 0; i < tipos.size(); ++i)
                if (tipos[i] == adEmpty) tipos[i] = propios[i];
        primero = false;
    }
    for (const int t : tipos)
        if (t != adEmpty) return tipos;
    return {};
}

}  // namespace interno

namespace interno {
// A declared type's kind: the first word of the type, upper case.
ClaseColumna ClaseDeTipo(const char* declarado) {
    if (!declarado) return ClaseColumna::Otra;
    QByteArray base;
    for (const char* p = declarado; *p; ++p) {
        const char c = *p;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) base += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        else if (!base.isEmpty()) break;
    }
    static const QSet<QByteArray> textos = {"CHAR", "VARCHAR", "NCHAR", "NVARCHAR", "TEXT", "NTEXT", "CHARACTER", "CLOB", "SYSNAME"};
    static const QSet<QByteArray> fechas = {"DATETIME", "SMALLDATETIME", "DATE", "DATETIME2"};
    if (textos.contains(base)) return ClaseColumna::Texto;
    if (fechas.contains(base)) return ClaseColumna::Fecha;
    return ClaseColumna::Otra;
}

// What a declared type says of how its values are kept: the scale of a decimal
// (DECIMAL(p, s), NUMERIC(p, s); 0 when not given) or money (4), a smalldatetime.
void EscalaDeTipo(const char* declarado, Esquema::Columna* c) {
    if (!declarado) return;
    const QString t = QString::fromUtf8(declarado).simplified().toUpper();
    if (t.startsWith(QLatin1String("MONEY")) || t.startsWith(QLatin1String("SMALLMONEY"))) {
        c->escala = 4;
    } else if (t.startsWith(QLatin1String("DECIMAL")) || t.startsWith(QLatin1String("NUMERIC"))) {
        static const QRegularExpression re(QStringLiteral("^(?:DECIMAL|NUMERIC)\\s*(?:\\(\\s*\\d+\\s*(?:,\\s*(\\d+)\\s*)?\\))?$"));
        const QRegularExpressionMatch m = re.match(t);
        if (m.hasMatch()) c->escala = static_cast<std::int8_t>(std::min(38, m.captured(1).toInt()));
    } else if (t == QLatin1String("SMALLDATETIME")) {
        c->minuto = true;
    }
}

}  // namespace interno

Esquema LeerEsquema(sqlite3* db) {
    Esquema e;
    if (!db) return e;
    // Objects one by one: a view that no longer reads (a table it names was dropped)
    // leaves only its own columns unknown.
    std::vector<std::pair<QString, bool>> objetos;  // name, AUTOINCREMENT in its text
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db,
                           "SELECT name, type = 'table' AND instr(upper(sql), 'AUTOINCREMENT') > 0 FROM sqlite_master "
                           "WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                           -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            objetos.emplace_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
                                 sqlite3_column_int(st, 1) != 0);
    sqlite3_finalize(st);
    st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name, type, pk FROM pragma_table_info(?1)", -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return e;
    }
    for (const auto& [nombre, autoincremento] : objetos) {
        const QByteArray u = nombre.toUtf8();
        sqlite3_reset(st);
        sqlite3_bind_text(st, 1, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
        std::vector<Esquema::Columna> columnas;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            Esquema::Columna c;
            c.nombre = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))).toUpper();
            const char* tipo = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            c.clase = ClaseDeTipo(tipo);
            EscalaDeTipo(tipo, &c);
            if (tipo && *tipo) {
                long largo = 0;
                TipoDeclarado(QString::fromUtf8(tipo), &c.tipo, &largo);
            }
            c.identidad = autoincremento && sqlite3_column_int(st, 2) == 1 && tipo && qstricmp(tipo, "INTEGER") == 0;
            columnas.push_back(std::move(c));
        }
        if (rc == SQLITE_DONE) e.tablas.insert(nombre.toUpper(), std::move(columnas));
    }
    sqlite3_finalize(st);
    return e;
}


}  // namespace ado::dialecto

namespace ado {

void TipoDeclarado(const QString& declarado, int* tipo, long* largo) {
    static const QRegularExpression re(QStringLiteral("^\\s*([A-Za-z0-9]+(?: [A-Za-z]+)*)\\s*(\\(\\s*(\\d+|max)\\s*(,\\s*\\d+\\s*)?\\))?"),
                                       QRegularExpression::CaseInsensitiveOption);
    auto m = re.match(declarado);
    const QString base = m.captured(1).trimmed().toUpper();
    const QString n = m.captured(3);
    *largo = 0;
    if (base.isEmpty()) { *tipo = adVarWChar; return; }
    if (base == "VARCHAR") { *tipo = adVarChar; *largo = n.compare("max", Qt::CaseInsensitive) == 0 ? 2147483647 : n.toLong(); }
    else if (base == "NVARCHAR") { *tipo = adVarWChar; *largo = n.compare("max", Qt::CaseInsensitive) == 0 ? 1073741823 : n.toLong(); }
    else if (base == "CHAR" || base == "CHARACTER") { *tipo = adChar; *largo = n.isEmpty() ? 1 : n.toLong(); }
    else if (base == "NCHAR") { *tipo = adWChar; *largo = n.isEmpty() ? 1 : n.toLong(); }
    else if (base == "TEXT" || base == "NTEXT" || base == "CLOB") { *tipo = adLongVarChar; *largo = 2147483647; }
    else if (base == "INT" || base == "INTEGER") { *tipo = adInteger; *largo = 4; }
    else if (base == "SMALLINT") { *tipo = adSmallInt; *largo = 2; }
    else if (base == "TINYINT") { *tipo = adTinyInt; *largo = 1; }
    else if (base == "BIGINT") { *tipo = adBigInt; *largo = 8; }
    else if (base == "BIT" || base == "BOOLEAN" || base == "BOOL") { *tipo = adBoolean; *largo = 2; }
    else if (base == "MONEY" || base == "SMALLMONEY") { *tipo = adCurrency; *largo = 8; }
    else if (base == "DECIMAL" || base == "NUMERIC") { *tipo = adNumeric; *largo = 19; }
    else if (base == "FLOAT" || base == "DOUBLE" || base == "DOUBLE PRECISION") { *tipo = adDouble; *largo = 8; }
    else if (base == "REAL") { *tipo = adSingle; *largo = 4; }
    else if (base == "DATETIME" || base == "SMALLDATETIME" || base == "DATETIME2" || base == "TIMESTAMP") { *tipo = adDBTimeStamp; *largo = 16; }
    else if (base == "DATE") { *tipo = adDBDate; *largo = 3; }
    else if (base == "IMAGE" || base == "VARBINARY" || base == "BLOB" || base == "BINARY") { *tipo = adLongVarBinary; *largo = 2147483647; }
    else { *tipo = adVarWChar; }
}

}  // namespace ado
