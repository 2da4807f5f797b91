// The rewrite rules of a statement: names and hints, functions and conversions, "+"
// between texts, collations, TOP, DML, and the statement as a whole (IF, transactions,
// what is not supported).
#include "platform/ado/dialecto_interno.h"

#include <cmath>

namespace ado::dialecto {

using namespace interno;
namespace interno {
// `s` must outlive the tokens (their texts are views of it).
// `v` receives them (emptied first; its room is kept, so a reused vector allocates nothing).
void Tokenizar(const QString& s, std::vector<Tok>& v, Presentes* presentes) {
    thread_local std::vector<Token> leidos;
    Lexear(s, leidos);
    Tokenizar(s, leidos, v, presentes);
}

void Tokenizar(const QString& s, const std::vector<Token>& leidos, std::vector<Tok>& v, Presentes* presentes) {
    Presentes& p = *presentes;
    p = Presentes{};
    v.clear();
    v.reserve(leidos.size());
    int prof = 0;
    for (const Token& x : leidos) {
        Tok& k = v.emplace_back();
        k.tipo = x.clase;
        k.clave = x.clave;
        k.ini = static_cast<int>(x.ini);
        k.fin = static_cast<int>(x.fin());
        k.nacional = (x.marcas & kNacional) != 0;
        k.saltoLinea = (x.marcas & kSaltoLinea) != 0;
        k.texto.FijarVista(x.clase == T::Cadena ? TextoLiteral(s, x) : QStringView(s).mid(x.ini, x.largo));
        if (x.clase == T::Cierra && prof > 0) --prof;
        k.prof = prof;
        switch (x.clase) {
            case T::Abre: ++prof; p.abre = true; break;
            case T::Variable: p.variables = true; break;
            case T::Punto: p.punto = true; break;
            case T::Nombre: p.corchete = p.corchete || s[x.ini] == QLatin1Char('['); break;
            case T::Simbolo: p.suma = p.suma || (x.largo == 1 && (s[x.ini] == QLatin1Char('+') || s[x.ini] == QLatin1Char('-'))); break;
            case T::Palabra:
                if (s[x.ini] == QLatin1Char('#')) p.variables = true;
                switch (x.clave) {
                    case Clave::Top: p.top = true; break;
                    case Clave::Cast: case Clave::Convert: case Clave::TryCast: case Clave::TryConvert: p.conversion = true; break;
                    case Clave::CurrentTimestamp: p.ahora = true; break;
                    case Clave::Collate: p.colacion = true; break;
                    case Clave::Output: p.ejecucion = true; break;
                    case Clave::Ninguna:
                        if ((x.largo == 4 || x.largo == 7) && IgualPalabra(QStringView(s).mid(x.ini, 4), "EXEC")) p.ejecucion = true;
                        break;
                    default: break;
                }
                break;
            default: break;
        }
    }
    // the links over blanks and comments
    const int n = static_cast<int>(v.size());
    for (int j = n - 1, sig = n; j >= 0; --j) {
        if (v[static_cast<size_t>(j)].tipo != T::Espacio && v[static_cast<size_t>(j)].tipo != T::Comentario) sig = j;
        v[static_cast<size_t>(j)].sig = sig;
    }
    for (int j = 0, ant = -1; j < n; ++j) {
        if (v[static_cast<size_t>(j)].tipo != T::Espacio && v[static_cast<size_t>(j)].tipo != T::Comentario) ant = j;
        v[static_cast<size_t>(j)].ant = ant;
    }
}

}  // namespace interno

namespace interno {
// ---------------------------------------------------------------------------
// Statement rewriting
// ---------------------------------------------------------------------------

// Words that begin a statement (a batch is split before them at a line start).
const Palabras& PalabrasSentencia() {
    static const Palabras p = {"INSERT", "UPDATE", "DELETE", "BEGIN", "COMMIT", "ROLLBACK", "SET",   "IF",
                                    "CREATE", "DROP",   "ALTER",  "DECLARE", "EXEC", "EXECUTE",  "TRUNCATE", "SELECT",
                                    "PRINT",  "WHILE",  "GRANT",  "REVOKE", "USE",   "WITH"};
    return p;
}

bool EsPalabraSentencia(const Tok& t) { return t.tipo == T::Palabra && !t.borrado && EnMayusculas(PalabrasSentencia(), t.texto.Vista()); }

const Palabras& Sugerencias() {
    static const Palabras s = {"NOLOCK",        "READUNCOMMITTED", "ROWLOCK",      "UPDLOCK",  "HOLDLOCK", "READPAST",
                                    "NOWAIT",        "TABLOCK",         "TABLOCKX",     "PAGLOCK",  "XLOCK",    "READCOMMITTED",
                                    "SERIALIZABLE",  "REPEATABLEREAD",  "READCOMMITTEDLOCK", "NOEXPAND", "FASTFIRSTROW"};
    return s;
}

// True when the tokens between `abre` and `cierre` are table hints only.
bool SoloSugerencias(const Lista& L, int abre, int cierre) {
    bool alguna = false;
    for (int j = L.Sig(abre); j < cierre; j = L.Sig(j)) {
        const Tok& t = L[j];
        if (t.tipo == T::Coma) continue;
        if (t.tipo != T::Palabra || !EnMayusculas(Sugerencias(), t.texto.Vista())) return false;
        alguna = true;
    }
    return alguna;
}

void QuitarSugerencias(Lista& L) {
    for (int i = 0; i < L.size(); ++i) {
        if (L[i].tipo != T::Abre || L[i].borrado) continue;
        const int c = L.Cierre(i);
        if (c >= L.size() || !SoloSugerencias(L, i, c)) continue;
        const int a = L.Ant(i);
        int desde = i;
        if (L.EsClave(a, Clave::With)) desde = a;
        L.Borrar(desde, c);
        L[desde].antes = QStringLiteral(" ");
        i = c;
    }
}

bool EsNombreOPalabra(const Lista& L, int i) { return L.EsTipo(i, T::Palabra) || L.EsTipo(i, T::Nombre); }

bool EsDbo(const Lista& L, int i) {
    if (!L.EnRango(i) || L[i].borrado || (L[i].tipo != T::Palabra && L[i].tipo != T::Nombre)) return false;
    const QStringView v = L[i].texto.Vista();
    if (v.size() == 3) return IgualPalabra(v, "DBO");
    if (v.size() == 5 && ((v.front() == QLatin1Char('[') && v.back() == QLatin1Char(']')) ||
                          (v.front() == QLatin1Char('"') && v.back() == QLatin1Char('"'))))
        return IgualPalabra(v.mid(1, 3), "DBO");
    return false;
}

// database.dbo.name, database..name and dbo.name lose their prefixes.
void QuitarPrefijos(Lista& L) {
    for (int i = 0; i < L.size(); ++i) {
        if (!EsNombreOPalabra(L, i)) continue;
        const int p1 = i + 1;
        if (!L.EsTipo(p1, T::Punto)) continue;
        const int a = L.Ant(i);
        if (L.EsTipo(a, T::Punto)) continue;  // not the start of a name
        if (EsDbo(L, i)) {  // dbo.name
            if (EsNombreOPalabra(L, p1 + 1)) L.Borrar(i, p1);
            continue;
        }
        if (L.EsTipo(p1 + 1, T::Punto) && EsNombreOPalabra(L, p1 + 2)) {  // db..name
            L.Borrar(i, p1 + 1);
            continue;
        }
        if (EsDbo(L, p1 + 1) && L.EsTipo(p1 + 2, T::Punto) && EsNombreOPalabra(L, p1 + 3)) {  // db.dbo.name
            L.Borrar(i, p1 + 2);
            continue;
        }
    }
}

void Delimitadores(Lista& L) {
    for (int i = 0; i < L.size(); ++i) {
        Tok& t = L[i];
        if (t.tipo == T::Nombre && t.texto.startsWith('[')) t.texto = Citado(SinDelimitar(t.texto));
    }
}

void Variables(Lista& L) {
    for (int i = 0; i < L.size(); ++i) {
        Tok& t = L[i];
        if (t.borrado) continue;
        if (t.tipo == T::Variable) {
            const QString u = t.texto.toUpper();
            if (u == QLatin1String("@@IDENTITY")) t.texto = QStringLiteral("last_insert_rowid()");
            else if (u == QLatin1String("@@ROWCOUNT")) t.texto = QStringLiteral("changes()");
            else Fallar(QStringLiteral("variables are not supported (%1)").arg(t.texto));
        } else if (t.tipo == T::Palabra && t.texto.startsWith('#')) {
            Fallar(QStringLiteral("names beginning with # (temporary tables, #date# literals) are not supported (%1)").arg(t.texto));
        }
    }
}

// --- Types ---------------------------------------------------------------


// Reads a type at `i` (a word, optionally followed by "(n)", "(p,s)" or "(max)").
// Returns the index after it.
int LeerTipo(const Lista& L, int i, TipoSql* t) {
    if (!L.EsTipo(i, T::Palabra) && !L.EsTipo(i, T::Nombre)) Fallar(QStringLiteral("a type name was expected"));
    t->nombre = NombreMayusculas(L[i].texto.Vista()).toString();
    int j = L.Sig(i);
    if (t->nombre == QLatin1String("DOUBLE") && L.EsPal(j, "PRECISION")) j = L.Sig(j);
    if (t->nombre == QLatin1String("NATIONAL") || t->nombre == QLatin1String("CHARACTER"))
        Fallar(QStringLiteral("type %1 is not supported").arg(t->nombre));
    if (L.EsTipo(j, T::Abre)) {
        const int c = L.Cierre(j);
        QVarLengthArray<QStringView, 4> partes;  // views of the tokens
        for (int k = L.Sig(j); k < c; k = L.Sig(k))
            if (L[k].tipo != T::Coma) partes.push_back(L[k].texto.Vista());
        t->args.clear();
        for (qsizetype k = 0; k < partes.size(); ++k) {
            if (k > 0) t->args += QLatin1Char(',');
            t->args += partes[k];
        }
        if (!partes.isEmpty() && partes[0].compare(QLatin1String("max"), Qt::CaseInsensitive) == 0) t->max = true;
        else {
            if (partes.size() > 0) t->a = partes[0].toInt();
            if (partes.size() > 1) t->b = partes[1].toInt();
        }
        return L.Sig(c);
    }
    return j;
}

// --- Functions -----------------------------------------------------------

const Palabras& PartesFecha() {
    static const Palabras p = {"YEAR", "YY", "YYYY", "QUARTER", "QQ", "Q", "MONTH", "MM", "M", "DAYOFYEAR", "DY", "Y",
                                    "DAY", "DD", "D", "WEEK", "WK", "WW", "WEEKDAY", "DW", "HOUR", "HH", "MINUTE", "MI",
                                    "N", "SECOND", "SS", "S", "MILLISECOND", "MS"};
    return p;
}

const QSet<int>& EstilosConvert() {
    static const QSet<int> e = {0, 100, 1, 101, 2, 102, 3, 103, 4, 104, 5, 105, 6, 106, 7, 107, 8, 108, 9, 109, 10, 110,
                                11, 111, 12, 112, 13, 113, 14, 114, 20, 120, 21, 121, 23, 126};
    return e;
}

// Last significant token before `c` (the end of an argument).
int FinArgumento(const Lista& L, int c) { return L.Ant(c); }

// CONVERT(type, expr [, style]) and CAST(expr AS type).
void Conversiones(Lista& L) {
    for (int i = L.size() - 1; i >= 0; --i) {
        if (L[i].tipo != T::Palabra || L[i].borrado) continue;
        const bool esConvert = L.EsClave(i, Clave::Convert);
        const bool esCast = L.EsClave(i, Clave::Cast);
        const bool esTryConvert = L.EsClave(i, Clave::TryConvert) || L.EsClave(i, Clave::TryCast);
        if (esTryConvert) Fallar(QStringLiteral("%1 is not supported").arg(L[i].texto.toUpper()));
        if (!esConvert && !esCast) continue;
        const int a = L.Sig(i);
        if (!L.EsTipo(a, T::Abre)) continue;
        const int c = L.Cierre(a);
        if (c >= L.size()) Fallar(QStringLiteral("unbalanced parenthesis after %1").arg(L[i].texto));
        TipoSql tipo;
        int exprIni = 0, exprFin = 0;  // inclusive range of the expression
        QString estilo;                // style literal, or "NULL"
        if (esConvert) {
            const std::vector<int> comas = L.Comas(a, c);
            if (comas.empty() || comas.size() > 2) Fallar(QStringLiteral("CONVERT needs a type and an expression"));
            const int finTipo = LeerTipo(L, L.Sig(a), &tipo);
            if (finTipo != comas[0]) Fallar(QStringLiteral("CONVERT: unexpected text after the type"));
            exprIni = L.Sig(comas[0]);
            exprFin = FinArgumento(L, comas.size() > 1 ? comas[1] : c);
            if (comas.size() > 1) {
                const int e = L.Sig(comas[1]);
                if (!L.EsTipo(e, T::Numero) || L.Sig(e) != c) Fallar(QStringLiteral("CONVERT: the style must be a number"));
                const int n = L[e].texto.toInt();
                if (!EstilosConvert().contains(n)) Fallar(QStringLiteral("CONVERT style %1 is not supported").arg(n));
                estilo = L[e].texto;
                L.Borrar(comas[1], e);  // written again below where it is needed
            }
            L.Borrar(L.Sig(a), comas[0]);  // the type and its comma
        } else {
            int as = -1;
            for (int j = L.Sig(a); j < c; j = L.Sig(j))
                if (L[j].prof == L[a].prof + 1 && EsClave(L[j], Clave::As)) as = j;
            if (as < 0) Fallar(QStringLiteral("CAST without AS"));
            const int finTipo = LeerTipo(L, L.Sig(as), &tipo);
            if (finTipo != c) Fallar(QStringLiteral("CAST: unexpected text after the type"));
            exprIni = L.Sig(a);
            exprFin = L.Ant(as);
            L.Borrar(as, L.Ant(c));
        }
        if (exprIni > exprFin) Fallar(QStringLiteral("%1 without an expression").arg(L[i].texto.toUpper()));
        if (estilo.isEmpty()) estilo = QStringLiteral("NULL");
        Tok& f = L[i];
        Tok& ult = L[exprFin];
        if (tipo.Texto()) {
            f.texto = QStringLiteral("kal_texto");
            int n = tipo.Largo();
            if (n >= 0 && tipo.a < 0 && tipo.nombre != QLatin1String("SYSNAME")) n = 30;  // no length: 30
            ult.despues += QStringLiteral(", %1, %2").arg(estilo, n < 0 ? QStringLiteral("NULL") : QString::number(n));
        } else if (tipo.Fecha()) {
            f.texto = QStringLiteral("kal_fecha");
            ult.despues += QStringLiteral(", %1").arg(estilo);
        } else if (tipo.Entero()) {
            f.texto = QStringLiteral("CAST");
            ult.despues += QStringLiteral(" AS INTEGER");
        } else if (tipo.Bit()) {
            f.texto = QStringLiteral("(CAST");
            ult.despues += QStringLiteral(" AS REAL) <> 0");
        } else if (tipo.Decimal() || tipo.Moneda()) {
            const int escala = tipo.Moneda() ? 4 : (tipo.b < 0 ? 0 : tipo.b);
            ult.despues += QStringLiteral(" AS REAL), %1").arg(escala);
            if (escala == 0) {
                f.texto = QStringLiteral("CAST(round(CAST");
                L[c].despues += QStringLiteral(" AS INTEGER)");
            } else {
                f.texto = QStringLiteral("round(CAST");
            }
        } else if (tipo.Flotante()) {
            f.texto = QStringLiteral("CAST");
            ult.despues += QStringLiteral(" AS REAL");
        } else if (tipo.Binario()) {
            f.texto = QStringLiteral("CAST");
            ult.despues += QStringLiteral(" AS BLOB");
        } else {
            Fallar(QStringLiteral("conversion to %1 is not supported").arg(tipo.nombre));
        }
    }
}

void Funciones(Lista& L) {
    for (int i = 0; i < L.size(); ++i) {
        Tok& t = L[i];
        if (t.tipo != T::Palabra || t.borrado) continue;
        const int a = L.Sig(i);
        const bool llamada = L.EsTipo(a, T::Abre);
        const int ant = L.Ant(i);
        if (L.EsTipo(ant, T::Punto)) continue;  // a column named like a function
        if (!llamada) {
            if (IgualPalabra(t.texto.Vista(), "CURRENT_TIMESTAMP")) t.texto = QStringLiteral("getdate()");
            continue;
        }
        const QStringView u = t.texto.Vista();  // read before the token is rewritten
        if (IgualPalabra(u, "ISNULL")) t.texto = QStringLiteral("ifnull");
        else if (IgualPalabra(u, "LEFT")) t.texto = QStringLiteral("kal_left");
        else if (IgualPalabra(u, "RIGHT")) t.texto = QStringLiteral("kal_right");
        else if (IgualPalabra(u, "SCOPE_IDENTITY")) {
            t.texto = QStringLiteral("last_insert_rowid");
        } else if (IgualPalabra(u, "SYSDATETIME") || IgualPalabra(u, "GETDATE")) {
            t.texto = QStringLiteral("getdate");
        } else if (IgualPalabra(u, "DATEADD") || IgualPalabra(u, "DATEDIFF") || IgualPalabra(u, "DATEPART") ||
                   IgualPalabra(u, "DATENAME")) {
            if (IgualPalabra(u, "DATENAME")) Fallar(QStringLiteral("DATENAME is not supported"));
            const int p = L.Sig(a);
            if (!L.EsTipo(p, T::Palabra) || !PartesFecha().contains(L[p].texto.toUpper()))
                Fallar(QStringLiteral("%1: unknown date part").arg(u.toString().toUpper()));
            L[p].texto = '\'' + L[p].texto.toLower() + '\'';
            L[p].tipo = T::Cadena;
            t.texto = "kal_" + u.toString().toLower();
        } else if (IgualPalabra(u, "OBJECT_ID")) {
            if (L.Comas(a, L.Cierre(a)).size() > 0) Fallar(QStringLiteral("OBJECT_ID with an object type is not supported"));
        } else if (IgualPalabra(u, "IDENT_CURRENT") || IgualPalabra(u, "NEWID")) {
            Fallar(QStringLiteral("%1 is not supported").arg(u.toString().toUpper()));
        }
    }
}

// --- The types: "+" and "-", values kept as their columns keep them -----------------

std::shared_ptr<Analisis> TomarAnalisis() {
    // (each list holds one while it lives; one no list holds any more is taken again)
    thread_local std::vector<std::shared_ptr<Analisis>> reserva;
    for (const std::shared_ptr<Analisis>& a : reserva)
        if (a.use_count() == 1) return a;
    reserva.push_back(std::make_shared<Analisis>());
    return reserva.back();
}

void AplicarTipos(Lista& L) {
    if (L.analisis) return;
    L.analisis = TomarAnalisis();
    Arbol& a = L.analisis->arbol;
    Tipado& t = L.analisis->tipado;
    LeerArbol(L, L.esquema, a);
    Tipar(L, a, t);
    for (int i = 0; i < L.size(); ++i) {
        Tok& k = L[i];
        const size_t j = static_cast<size_t>(i);
        switch (k.tipo) {
            case T::Cadena:
                k.lectura = t.lecturas[j];
                k.valor = t.valores[j] != 0;
                break;
            case T::Simbolo: k.suma = t.sumas[j]; break;
            case T::Palabra:
                if (k.clave == Clave::In) k.lectura = t.lecturas[j];
                break;
            default: break;
        }
    }
}

const Palabras& PalabrasNoOperando() {
    static const Palabras p = {"SELECT", "WHERE", "AND", "OR", "NOT", "THEN", "WHEN", "ELSE", "AS", "ON", "SET", "BY",
                                    "CASE", "IN", "LIKE", "BETWEEN", "IS", "RETURN", "VALUES", "FROM", "HAVING", "DISTINCT",
                                    "ALL", "TOP", "ESCAPE", "EXISTS", "UNION", "JOIN", "INTO", "ORDER", "GROUP", "DEFAULT"};
    return p;
}

// Whether the token at `i` can end an operand (so a "+" or "-" after it is binary).
bool EsFinDeOperando(const Lista& L, int i) {
    if (!L.EnRango(i)) return false;
    const Tok& t = L[i];
    switch (t.tipo) {
        case T::Cadena: case T::Numero: case T::Nombre: case T::Cierra: case T::Variable: return true;
        case T::Palabra: return !EnMayusculas(PalabrasNoOperando(), t.texto.Vista());
        default: return false;
    }
}

// "+" is SQL Server's concatenation as well as its addition, and both "+" and "-"
// move dates by days: the types say which each one is. Between texts it joins ("||"),
// between numbers the engine's own operator adds; otherwise the registered kal_suma /
// kal_resta decide on the values, as the server decides on the types.
void Concatenaciones(Lista& L) {
    if (!L.analisis) return;
    const Arbol& a = L.analisis->arbol;
    // (a node's operands come before it: the inner calls are written first, the outer
    // ones around them)
    for (const Nodo& n : a.nodos) {
        if (n.clase != ClaseNodo::Operacion) continue;
        Tok& op = L[n.op];
        if (op.suma == Suma::Ninguna || op.suma == Suma::Nativa) continue;
        const bool mas = EsSimbolo(op, "+");
        if (op.suma == Suma::Concatenar) {
            if (mas) op.texto = QStringLiteral("||");
            continue;
        }
        const int x = n.hijo;
        const int y = x >= 0 ? a.nodos[static_cast<size_t>(x)].hermano : -1;
        if (y < 0) continue;
        Tok& primero = L[a.nodos[static_cast<size_t>(x)].ini];
        primero.antes = (mas ? QStringLiteral("kal_suma(") : QStringLiteral("kal_resta(")) + primero.antes.Texto();
        op.texto = QStringLiteral(",");
        L[a.nodos[static_cast<size_t>(y)].fin].despues += QStringLiteral(")");
    }
}

// The text of a float written into a text column, as the server writes a float: up
// to six significant digits, in exponent form when they do not hold it.
QString TextoDeFlotante(double v) {
    if (v == 0) return QStringLiteral("0");
    const double a = std::fabs(v);
    if (a >= 1e-4 && a < 1e6) {
        QString t = QString::number(v, 'f', std::max(0, 5 - static_cast<int>(std::floor(std::log10(a)))));
        if (t.contains(QLatin1Char('.'))) {
            while (t.endsWith(QLatin1Char('0'))) t.chop(1);
            if (t.endsWith(QLatin1Char('.'))) t.chop(1);
        }
        return t;
    }
    QString t = QString::number(v, 'e', 5);  // d.ddddde+xx
    const qsizetype e = t.indexOf(QLatin1Char('e'));
    QString mantisa = t.left(e), exponente = t.mid(e + 1);
    if (mantisa.contains(QLatin1Char('.'))) {
        while (mantisa.endsWith(QLatin1Char('0'))) mantisa.chop(1);
        if (mantisa.endsWith(QLatin1Char('.'))) mantisa.chop(1);
    }
    const QChar signo = exponente[0];
    QString cifras = exponente.mid(1);
    while (cifras.size() < 3) cifras.prepend(QLatin1Char('0'));
    return mantisa + QLatin1Char('e') + signo + cifras;
}

// A value going into a column is kept as the column keeps it: a text read as a date
// or a number when the column is one (refused as the server refuses it), a decimal
// number cut to a whole one in an integer column, a decimal or money at its scale
// (rounded half away from zero), a smalldatetime to the minute, a number written into
// a text column as it is written (1.50 stays "1.50").
void Almacenar(Lista& L, const Guardado& g) {
    const Esquema::Columna& c = *g.columna;
    const int a = g.ini, b = g.fin;
    if (a < 0 || b < a || b >= L.size()) return;
    const bool columnaEntera = EsTipoEntero(c.tipo) && c.tipo != adBoolean;
    if (g.numero && a == b) {
        Tok& t = L[a];
        const QStringView v = t.texto.Vista();
        if (c.clase == ClaseColumna::Texto) {
            if (v.contains(QLatin1Char('e')) || v.contains(QLatin1Char('E'))) {
                bool ok = false;
                const double d = v.toDouble(&ok);
                if (ok) t.texto = QLatin1Char('\'') + TextoDeFlotante(d) + QLatin1Char('\'');
                return;
            }
            bool decimal = true;
            for (const QChar ch : v) decimal = decimal && (ch.isDigit() || ch == QLatin1Char('.'));
            if (decimal) t.texto = QLatin1Char('\'') + v.toString() + QLatin1Char('\'');
            return;
        }
        if (columnaEntera && (v.contains(QLatin1Char('.')) || v.contains(QLatin1Char('e')) || v.contains(QLatin1Char('E')))) {
            bool ok = false;
            const double d = v.toDouble(&ok);
            if (ok && std::fabs(d) < 9.2e18) t.texto = QString::number(static_cast<qlonglong>(std::trunc(d)));
            return;
        }
    }
    if (!g.literal && !g.numero) {
        // a text into a date or a number, a decimal number into an integer
        const Lectura lectura = LecturaDeTipo(TipoDeColumna(c));
        QString antes, despues;
        if (EsTipoTextoProveedor(g.tipo) && (lectura == Lectura::Fecha || EsLecturaNumerica(lectura))) {
            antes = QStringLiteral("kal_convertir(");
            despues = QStringLiteral(", ") + QString::number(static_cast<int>(lectura)) + QLatin1Char(')');
        } else if (columnaEntera && (g.tipo == adNumeric || g.tipo == adDouble || g.tipo == adSingle || g.tipo == adCurrency)) {
            antes = QStringLiteral("CAST(");
            despues = QStringLiteral(" AS INTEGER)");
        }
        if (!antes.isEmpty()) {
            L[a].antes = antes + L[a].antes.Texto();
            L[b].despues += despues;
        }
    }
    if (c.escala >= 0 || c.minuto) {
        L[a].antes = (c.minuto ? QStringLiteral("kal_minuto(") : QStringLiteral("kal_redondear(")) + L[a].antes.Texto();
        L[b].despues += c.minuto ? QStringLiteral(")") : QStringLiteral(", ") + QString::number(c.escala) + QLatin1Char(')');
    }
}

// What the types ask of the values: kept as their columns keep them, a text compared
// with a date read as a date, and the columns of INSERT without a list into a table
// with an IDENTITY named.
void Guardar(Lista& L) {
    if (!L.analisis) return;
    const Tipado& t = L.analisis->tipado;
    for (const Guardado& g : t.guardados) Almacenar(L, g);
    for (const auto& [a, b] : t.fechasDeTexto) {
        L[a].antes = QStringLiteral("kal_convertir(") + L[a].antes.Texto();
        L[b].despues += QStringLiteral(", ") + QString::number(static_cast<int>(Lectura::Fecha)) + QLatin1Char(')');
    }
    // INSERT without a column list into a table with an IDENTITY: the server fills the
    // IDENTITY and takes the values for the other columns in order; the engine wants
    // them named.
    const Arbol& a = L.analisis->arbol;
    if (a.clase != ClaseSentencia::Insercion || a.conLista || !a.valores || !a.objetivo || a.finObjetivo < 0) return;
    bool identidad = false;
    for (const auto& c : *a.objetivo) identidad = identidad || c.identidad;
    if (!identidad || a.asignaciones.empty()) return;
    for (const Asignacion& x : a.asignaciones)
        if (x.columna && x.columna->identidad) return;  // the rows give every column
    QStringList nombres;
    for (const auto& c : *a.objetivo)
        if (!c.identidad) nombres << NombreSqlite(c.nombre);
    L[a.finObjetivo].despues += QStringLiteral(" (") + nombres.join(QStringLiteral(", ")) + QLatin1Char(')');
}

}  // namespace interno

namespace interno {
// --- Comparisons with text ------------------------------------------------------

// = <> != < > <= >= !< !>
bool EsComparacion(const Lista& L, int i) {
    if (!L.EsTipo(i, T::Simbolo)) return false;
    const QStringView v = L[i].texto.Vista();
    if (v.size() == 1) {
        const char16_t c = v[0].unicode();
        return c == '=' || c == '<' || c == '>';
    }
    if (v.size() != 2) return false;
    const char16_t a = v[0].unicode(), b = v[1].unicode();
    if (a == '<') return b == '>' || b == '=';
    if (a == '>') return b == '=';
    if (a == '!') return b == '=' || b == '<' || b == '>';
    return false;
}

// The server compares every text with the database's collation, also the result of
// a function (LTRIM(RTRIM(F)) = 'x ') or a column declared without one; the engine
// would compare those exactly. A text literal compared with something, and the left
// side of IN (list of literals), carry the collation CI_AS explicitly.
// COLLATE <server collation> in an expression: the embedded engine's CI_AS for the
// case-insensitive ones, exact comparison for the others.
void ColacionesExplicitas(Lista& L) {
    for (int i = 0; i < L.size(); ++i) {
        if (!EsClave(L[i], Clave::Collate)) continue;
        const int n = L.Sig(i);
        if (!EsNombreOPalabra(L, n)) Fallar(QStringLiteral("COLLATE without a collation name"));
        const QString c = SinDelimitar(L[n].texto).toUpper();
        L[n].tipo = T::Palabra;
        L[n].texto = c.contains(QLatin1String("_CI")) || c == QLatin1String(kColacion) ? QString::fromLatin1(kColacion)
                                                                                         : QStringLiteral("BINARY");
    }
}

void Colaciones(Lista& L) {
    if (L.presentes.colacion) ColacionesExplicitas(L);
    static const QString colacion0 = QStringLiteral(" COLLATE ") + QString::fromLatin1(kColacion);
    static const QString colacion1 = colacion0 + QLatin1Char(' ');
    // a word written right after the token ('x'and) needs a blank after the clause
    auto pegado = [&L](int i) {
        return L.EnRango(i + 1) && (L[i + 1].tipo == T::Palabra || L[i + 1].tipo == T::Numero || L[i + 1].tipo == T::Cadena ||
                                    L[i + 1].tipo == T::Nombre || L[i + 1].tipo == T::Variable);
    };
    auto colacion = [&](int i) -> const QString& { return pegado(i) ? colacion1 : colacion0; };
    for (int i = 0; i < L.size(); ++i) {
        const Tok& t = L[i];
        if (t.borrado) continue;
        if (t.tipo == T::Cadena) {
            const int p = L.Ant(i), n = L.Sig(i);
            if (L.EsClave(n, Clave::Collate)) continue;  // its own collation
            // compared with a date or a number: the value's own order (a date column's
            // index narrows the range)
            if (t.lectura == Lectura::Fecha || EsLecturaNumerica(t.lectura)) continue;
            const bool entreBetween = L.EsClave(p, Clave::And) && L.EsTipo(L.Ant(p), T::Cadena) && L.EsPal(L.Ant(L.Ant(p)), "BETWEEN");
            if (EsComparacion(L, p) || EsComparacion(L, n) || L.EsClave(p, Clave::Between) || entreBetween) L[i].despues += colacion(i);
        } else if (EsClave(t, Clave::In)) {
            const int a = L.Sig(i);
            if (!L.EsTipo(a, T::Abre) || L.EsClave(L.Sig(a), Clave::Select)) continue;
            if (t.lectura == Lectura::Fecha || EsLecturaNumerica(t.lectura)) continue;
            const int c = L.Cierre(a);
            bool literales = false;
            for (int j = L.Sig(a); j < c && !literales; j = L.Sig(j)) literales = L[j].tipo == T::Cadena && L[j].prof == L[a].prof + 1;
            if (!literales) continue;
            int izq = L.Ant(i);
            if (L.EsClave(izq, Clave::Not)) izq = L.Ant(izq);
            if (EsFinDeOperando(L, izq)) L[izq].despues += colacion(izq);
        }
    }
}

// --- TOP ----------------------------------------------------------------------

bool EsOperadorConjunto(const Tok& t) { return EsClave(t, Clave::Union) || EsClave(t, Clave::Except) || EsClave(t, Clave::Intersect); }

void Top(Lista& L) {
    for (int s = 0; s < L.size(); ++s) {
        if (!EsClave(L[s], Clave::Select)) continue;
        int j = L.Sig(s);
        if (L.EsClave(j, Clave::Distinct) || L.EsClave(j, Clave::All)) j = L.Sig(j);
        if (!L.EsClave(j, Clave::Top)) continue;
        const int top = j;
        int n = L.Sig(top);
        int finTop = n;
        QStringView cuenta;
        if (L.EsTipo(n, T::Abre)) {
            const int c = L.Cierre(n);
            const int dentro = L.Sig(n);
            if (!L.EsTipo(dentro, T::Numero) || L.Sig(dentro) != c) Fallar(QStringLiteral("TOP needs a number"));
            cuenta = L[dentro].texto.Vista();
            finTop = c;
        } else if (L.EsTipo(n, T::Numero)) {
            cuenta = L[n].texto.Vista();
        } else {
            Fallar(QStringLiteral("TOP needs a number"));
        }
        bool limitar = true;
        int k = L.Sig(finTop);
        if (L.EsClave(k, Clave::Percent)) {
            bool entera = false;
            const qlonglong c = cuenta.toLongLong(&entera);
            if (entera ? c < 100 : cuenta.toDouble() < 100) Fallar(QStringLiteral("TOP ... PERCENT is not supported"));
            limitar = false;
            finTop = k;
            k = L.Sig(k);
        }
        if (L.EsClave(k, Clave::With) && L.EsPal(L.Sig(k), "TIES")) Fallar(QStringLiteral("TOP ... WITH TIES is not supported"));
        bool entero = false;
        const qlonglong v = cuenta.toLongLong(&entero);
        if (!entero || v < 0) Fallar(QStringLiteral("TOP needs a whole number"));
        L.Borrar(top, finTop);
        if (!limitar) continue;
        // The extent of this SELECT at its depth.
        const int prof = L[s].prof;
        int fin = L.size();
        std::vector<int> conjuntos;
        int orden = -1;
        for (int x = s + 1; x < L.size(); ++x) {
            const Tok& t = L[x];
            if (t.tipo == T::Cierra && t.prof < prof) {
                fin = x;
                break;
            }
            if (t.prof != prof || !Significativo(t)) continue;
            if (EsOperadorConjunto(t)) conjuntos.push_back(x);
            if (EsClave(t, Clave::Order) && L.EsPal(L.Sig(x), "BY")) orden = x;
            if (t.tipo == T::PuntoComa) {
                fin = x;
                break;
            }
        }
        // Compound statements: set operators at this depth before or after the SELECT.
        bool compuesto = !conjuntos.empty();
        for (int x = L.Ant(s); x >= 0 && !compuesto; --x) {
            const Tok& t = L[x];
            if (t.tipo == T::Abre && t.prof < prof) break;
            if (t.prof == prof && EsOperadorConjunto(t)) compuesto = true;
        }
        const QString limite = QStringLiteral(" LIMIT ") + QString::number(v);
        if (!compuesto) {
            L[L.Ant(fin)].despues += limite;
        } else {
            int finMiembro = conjuntos.empty() ? (orden > s ? orden : fin) : conjuntos.front();
            L[s].antes = QStringLiteral("SELECT * FROM (") + L[s].antes.Texto();
            L[L.Ant(finMiembro)].despues += limite + QStringLiteral(")");
        }
    }
}

// --- Whole statements -----------------------------------------------------------

void Generales(Lista& L) {
    AplicarTipos(L);
    // (each pass is skipped when the statement holds nothing it acts on; what wraps a
    // whole value goes around what its parts became, and LIMIT after all)
    const Presentes& p = L.presentes;
    if (p.variables) Variables(L);
    if (p.abre) QuitarSugerencias(L);
    if (p.punto) QuitarPrefijos(L);
    if (p.corchete) Delimitadores(L);
    if (p.suma) Concatenaciones(L);
    Literales(L);
    Colaciones(L);
    if (p.abre || p.ahora) Funciones(L);
    if (p.conversion) Conversiones(L);
    Guardar(L);
    if (p.top) Top(L);
}

QString Limpio(const QString& s) { return s.trimmed(); }

// UPDATE with FROM: the engine's UPDATE names its columns without qualifier, and its
// target with its alias (UPDATE t SET t.X = 1 FROM XA t → UPDATE XA AS t SET X = 1);
// the target is not repeated in its FROM.
void ActualizacionConDesde(Lista& L, const Arbol& a) {
    for (const auto& [x, y] : a.calificadores) L.Borrar(x, y);
    if (a.desde < 0 || a.objetivoEnDesde < 0) return;
    const Fuente& f = a.fuentes[static_cast<size_t>(a.bloques[0].fuentes0 + a.objetivoEnDesde)];
    const int despues = L.Sig(f.fin);
    if (f.ini == L.Sig(a.desde) && (despues >= L.size() || L.EsClave(despues, Clave::Where) || L.EsTipo(despues, T::PuntoComa)))
        L.Borrar(a.desde, f.fin);  // FROM names the target alone
    else if (L.EsTipo(despues, T::Coma) && f.ini == L.Sig(a.desde))
        L.Borrar(f.ini, despues);  // the target first, other sources after it
    else
        Fallar(QStringLiteral("UPDATE ... FROM with its target joined to other sources is not supported"));
    if (f.alias >= 0)
        L[a.nombreObjetivo].texto = NombreSqlite(SinDelimitar(L[f.nombre].texto)) + QStringLiteral(" AS ") +
                                    NombreSqlite(SinDelimitar(L[f.alias].texto));
}

// DELETE name WHERE ... → DELETE FROM name WHERE ...; INSERT name → INSERT INTO name.
void Dml(Lista& L) {
    const int p = L.Primero();
    if (L.EsClave(p, Clave::Delete)) {
        const int a = L.Sig(p);
        if (L.EsClave(a, Clave::Top)) Fallar(QStringLiteral("DELETE TOP is not supported"));
        if (!L.EsClave(a, Clave::From)) {
            // DELETE alias FROM table ... is a joined delete.
            int x = L.Sig(a);
            while (L.EsTipo(x, T::Punto)) x = L.Sig(L.Sig(x));
            if (L.EsClave(x, Clave::From)) Fallar(QStringLiteral("DELETE with a joined FROM is not supported"));
            L[p].despues += QStringLiteral(" FROM");
        }
    } else if (L.EsClave(p, Clave::Insert)) {
        const int a = L.Sig(p);
        if (!L.EsClave(a, Clave::Into)) L[p].despues += QStringLiteral(" INTO");
        for (int x = a; L.presentes.ejecucion && x < L.size(); x = L.Sig(x))
            if (L[x].prof == 0 && (Es(L[x], "EXEC") || Es(L[x], "EXECUTE") || EsClave(L[x], Clave::Output)))
                Fallar(QStringLiteral("INSERT ... %1 is not supported").arg(L[x].texto.toUpper()));
    } else if (L.EsClave(p, Clave::Update)) {
        if (L.EsClave(L.Sig(p), Clave::Top)) Fallar(QStringLiteral("UPDATE TOP is not supported"));
        if (L.analisis && L.analisis->arbol.completo) ActualizacionConDesde(L, L.analisis->arbol);
    } else if (L.EsClave(p, Clave::Select)) {
        for (int x = p; x < L.size(); x = L.Sig(x)) {
            if (L[x].prof != 0) continue;
            if (EsClave(L[x], Clave::From)) break;
            if (EsClave(L[x], Clave::Into)) Fallar(QStringLiteral("SELECT ... INTO is not supported"));
        }
    }
}

}  // namespace interno

namespace interno {
// IF <condition> <statement> [ELSE <statement>]
Traduccion Condicion(const QString& fuente, Lista& L, int si) {
    Traduccion r;
    // The condition runs up to the first statement word at depth 0.
    int cuerpo = -1;
    for (int x = L.Sig(si); x < L.size(); x = L.Sig(x)) {
        if (L[x].prof == 0 && EsPalabraSentencia(L[x]) && !EsClave(L[x], Clave::With)) {
            cuerpo = x;
            break;
        }
    }
    if (cuerpo < 0) Fallar(QStringLiteral("IF without a statement"));
    const int c0 = L.Sig(si);
    const int c1 = L.Ant(cuerpo);
    if (c1 < c0) Fallar(QStringLiteral("IF without a condition"));
    // ELSE at depth 0 outside CASE, blocks and nested IFs.
    int sino = -1;
    int casos = 0, bloques = 0, ifs = 0;
    for (int x = cuerpo; x < L.size(); x = L.Sig(x)) {
        const Tok& t = L[x];
        if (t.prof != 0) continue;
        if (EsClave(t, Clave::Case)) ++casos;
        else if (EsClave(t, Clave::Begin) && !L.EsClave(L.Sig(x), Clave::Tran) && !L.EsClave(L.Sig(x), Clave::Transaction)) ++bloques;
        else if (EsClave(t, Clave::End)) {
            if (casos > 0) --casos;
            else if (bloques > 0) --bloques;
        } else if (casos == 0 && bloques == 0 && EsClave(t, Clave::If)) ++ifs;
        else if (casos == 0 && bloques == 0 && EsClave(t, Clave::Else)) {
            if (ifs > 0) --ifs;
            else {
                sino = x;
                break;
            }
        }
    }
    auto rama = [&](int a, int b) -> QString {
        if (a > b || a >= L.size()) return QString();
        int fin = b;
        if (L.EsTipo(fin, T::PuntoComa)) fin = L.Ant(fin);
        // BEGIN ... END around the statements
        if (L.EsClave(a, Clave::Begin) && !L.EsClave(L.Sig(a), Clave::Tran) && !L.EsClave(L.Sig(a), Clave::Transaction) && L.EsClave(fin, Clave::End)) {
            return L.Original(fuente, L.Sig(a), L.Ant(fin)).trimmed();
        }
        return L.Original(fuente, a, fin).trimmed();
    };
    int finTodo = L.size() - 1;
    while (finTodo >= 0 && !Significativo(L[finTodo])) --finTodo;
    r.entonces = rama(cuerpo, sino < 0 ? finTodo : L.Ant(sino));
    if (sino >= 0) r.sino = rama(L.Sig(sino), finTodo);
    if (r.entonces.isEmpty()) Fallar(QStringLiteral("IF without a statement"));
    if (sino >= 0 && r.sino.isEmpty()) Fallar(QStringLiteral("ELSE without a statement"));
    // The condition as a query giving 1 or 0.
    const QString cond = L.Original(fuente, c0, c1).trimmed();
    bool soloExiste = false;
    int e = c0;
    bool negado = false;
    if (L.EsClave(e, Clave::Not)) {
        negado = true;
        e = L.Sig(e);
    }
    if (L.EsClave(e, Clave::Exists) && L.EsTipo(L.Sig(e), T::Abre) && L.Cierre(L.Sig(e)) == c1) soloExiste = true;
    QString consulta;
    if (soloExiste)
        consulta = QStringLiteral("SELECT %1EXISTS %2").arg(negado ? QStringLiteral("NOT ") : QString(), L.Original(fuente, L.Sig(e), c1));
    else
        consulta = QStringLiteral("SELECT CASE WHEN %1 THEN 1 ELSE 0 END").arg(cond);
    Traduccion q = TraducirSqlite(consulta, L.esquema);
    if (q.tipo != Traduccion::Sentencia) Fallar(q.error);
    r.tipo = Traduccion::Condicional;
    r.sql = q.sql;
    return r;
}

bool EsSetSinEfecto(const Lista& L, int set) {
    const int o = L.Sig(set);
    if (!L.EnRango(o) || L[o].tipo != T::Palabra) return false;
    const QString u = L[o].texto.toUpper();
    static const Palabras opciones = {"NOCOUNT",  "ANSI_NULLS",  "ANSI_WARNINGS",  "ANSI_PADDING", "QUOTED_IDENTIFIER",
                                           "ARITHABORT", "CONCAT_NULL_YIELDS_NULL", "NUMERIC_ROUNDABORT", "XACT_ABORT",
                                           "LOCK_TIMEOUT", "DEADLOCK_PRIORITY", "ANSI_NULL_DFLT_ON", "IMPLICIT_TRANSACTIONS",
                                           "LANGUAGE", "IDENTITY_INSERT", "DATEFIRST", "TEXTSIZE"};
    if (opciones.contains(u)) return true;
    if (u == QLatin1String("TRANSACTION") && L.EsPal(L.Sig(o), "ISOLATION")) return true;
    if (u == QLatin1String("DATEFORMAT")) {
        const int f = L.Sig(o);
        if (L.EnRango(f) && SinDelimitar(L[f].texto).compare(QLatin1String("dmy"), Qt::CaseInsensitive) == 0) return true;
        Fallar(QStringLiteral("only SET DATEFORMAT dmy is supported: dates are read day first"));
    }
    return false;
}

Traduccion Traducir(Lista& L) {
    Traduccion r;
    int p = L.Primero();
    if (p >= L.size()) {
        r.tipo = Traduccion::Nada;
        return r;
    }
    // A trailing ";" is not part of the statement; one inside it means a batch, which
    // must be split first (the engine runs one statement and would drop the rest).
    {
        int u = L.Ant(L.size());
        while (L.EsTipo(u, T::PuntoComa)) {
            L[u].borrado = true;
            u = L.Ant(u);
        }
        for (int i = 0; i < L.size(); ++i)
            if (L.EsTipo(i, T::PuntoComa) && L[i].prof == 0 && !L.EsClave(p, Clave::If))
                Fallar(QStringLiteral("several statements in one: split the batch first"));
    }
    // The first two words in upper case.
    Mayusculas mayusculas0, mayusculas1;
    const QStringView u = L[p].tipo == T::Palabra ? mayusculas0.Poner(L[p].texto.Vista()) : QStringView();
    const int s1 = L.Sig(p);
    const QStringView u1 = L.EnRango(s1) && L[s1].tipo == T::Palabra ? mayusculas1.Poner(L[s1].texto.Vista()) : QStringView();
    // BEGIN TRAN[SACTION] [name], COMMIT / ROLLBACK [TRAN[SACTION] | WORK] [name]: nothing
    // else may follow, or it would be lost.
    auto soloTransaccion = [&](int desde, bool palabraObligatoria) {
        int x = desde;
        const bool palabra = L.EsClave(x, Clave::Tran) || L.EsClave(x, Clave::Transaction) || L.EsPal(x, "WORK");
        if (palabraObligatoria && !palabra) return false;
        if (palabra) x = L.Sig(x);
        if (EsNombreOPalabra(L, x) && !EsPalabraSentencia(L[x])) x = L.Sig(x);
        return x >= L.size();
    };
    if (u == QLatin1String("BEGIN")) {
        if (u1 == QLatin1String("TRAN") || u1 == QLatin1String("TRANSACTION")) {
            if (!soloTransaccion(s1, true)) Fallar(QStringLiteral("unexpected text after BEGIN TRANSACTION"));
            r.tipo = Traduccion::IniciarTransaccion;
            return r;
        }
        Fallar(QStringLiteral("BEGIN ... END blocks are supported only as the body of IF"));
    }
    if (u == QLatin1String("COMMIT") || u == QLatin1String("ROLLBACK")) {
        if (!soloTransaccion(s1, false)) Fallar(QStringLiteral("unexpected text after %1").arg(u));
        r.tipo = u == QLatin1String("COMMIT") ? Traduccion::ConfirmarTransaccion : Traduccion::DeshacerTransaccion;
        return r;
    }
    if (u == QLatin1String("SET")) {
        if (EsSetSinEfecto(L, p)) {
            r.tipo = Traduccion::Nada;
            return r;
        }
        Fallar(QStringLiteral("SET %1 is not supported").arg(u1));
    }
    if (u == QLatin1String("PRINT")) {
        r.tipo = Traduccion::Nada;
        return r;
    }
    if (u == QLatin1String("IF")) return Condicion(L.Fuente(), L, p);
    static const Palabras noSoportadas = {"DECLARE", "EXEC", "EXECUTE", "WHILE", "RETURN", "GOTO", "RAISERROR", "THROW",
                                               "OPEN",    "CLOSE", "FETCH",  "DEALLOCATE", "USE", "GRANT", "REVOKE", "DENY",
                                               "MERGE",   "BULK", "BACKUP",  "RESTORE", "DBCC", "WAITFOR", "SAVE", "ELSE", "END"};
    if (noSoportadas.contains(u)) Fallar(QStringLiteral("%1 is not supported by the embedded engine").arg(u));
    if (u == QLatin1String("TRUNCATE")) {
        if (u1 != QLatin1String("TABLE")) Fallar(QStringLiteral("TRUNCATE without TABLE"));
        QuitarPrefijos(L);
        Delimitadores(L);
        int x = 0;
        const QString t = NombreObjeto(L, L.Sig(s1), &x);
        r.sql = QStringLiteral("DELETE FROM ") + NombreSqlite(t);
        return r;
    }
    if (u == QLatin1String("CREATE") || u == QLatin1String("ALTER") || u == QLatin1String("DROP")) {
        L.parametrizar = false;  // a schema's text keeps its literals
        QuitarPrefijos(L);
        if (u == QLatin1String("CREATE")) {
            if (u1 == QLatin1String("TABLE")) {
                AplicarTipos(L);  // "+" of computed columns (SUCURSAL + NUMERO + LETRA)
                Variables(L);
                Funciones(L);
                Literales(L);
                Delimitadores(L);
                Concatenaciones(L);
                r.sql = CrearTabla(L, s1);
                return r;
            }
            if (u1 == QLatin1String("VIEW")) {
                r.sql = CrearVista(L, s1);
                return r;
            }
            if (u1 == QLatin1String("INDEX") || u1 == QLatin1String("UNIQUE") || u1 == QLatin1String("CLUSTERED") ||
                u1 == QLatin1String("NONCLUSTERED")) {
                Delimitadores(L);
                r.sql = CrearIndice(L, p);
                return r;
            }
            Fallar(QStringLiteral("CREATE %1 is not supported").arg(u1));
        }
        if (u == QLatin1String("ALTER")) {
            if (u1 != QLatin1String("TABLE")) Fallar(QStringLiteral("ALTER %1 is not supported").arg(u1));
            Variables(L);
            Funciones(L);
            Literales(L);
            Delimitadores(L);
            r.sql = AlterarTabla(L, p);
            return r;
        }
        r.sql = Eliminar(L, p);
        return r;
    }
    if (u == QLatin1String("SELECT") || u == QLatin1String("INSERT") || u == QLatin1String("UPDATE") || u == QLatin1String("DELETE") ||
        u == QLatin1String("WITH") || L[p].tipo == T::Abre) {
        AplicarTipos(L);
        r.tipos = L.analisis->tipado.resultado;
        Dml(L);
        Generales(L);
        r.sql = Limpio(L.Texto());
        return r;
    }
    Fallar(QStringLiteral("cannot translate a statement that begins with \"%1\"").arg(L[p].texto));
}

}  // namespace interno

namespace interno {

Traduccion TraducirLista(Lista& L) {
    try {
        return Traducir(L);
    } catch (const Falla& f) {
        Traduccion r;
        r.tipo = Traduccion::Error;
        r.error = f.mensaje;
        r.errorNativo = f.conversion.nativo;
        r.estado = f.conversion.estado;
        return r;
    }
}

}  // namespace interno

}  // namespace ado::dialecto
