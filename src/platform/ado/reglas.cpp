// The rewrite rules of a statement: the tokens as the rules edit them, names and
// hints, functions and conversions, "+" and "-" by the types, literals, collations,
// values kept as their columns keep them, and TOP.
#include "platform/ado/reglas.h"

#include "platform/ado/ado.h"
#include "platform/ado/cifras.h"
#include "platform/ado/conversiones.h"
#include "platform/ado/exactos.h"
#include "platform/ado/formato.h"
#include "platform/ado/lote.h"

#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace ado::dialecto::interno {

// ---------------------------------------------------------------------------
// The tokens as the rules edit them
// ---------------------------------------------------------------------------

Presentes PresentesDe(const QString& s, const std::vector<Token>& tokens) {
    Presentes p;
    for (const Token& x : tokens) {
        switch (x.clase) {
            case T::Abre: p.abre = true; break;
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
                    case Clave::Output: case Clave::Exec: case Clave::Execute: p.ejecucion = true; break;
                    case Clave::Union: ++p.uniones; break;
                    default: break;
                }
                break;
            default: break;
        }
    }
    return p;
}

namespace {
std::shared_ptr<Lista::Memoria> TomarMemoria() {
    // (each list holds one while it lives; one no list holds any more is taken again)
    thread_local std::vector<std::shared_ptr<Lista::Memoria>> reserva;
    for (const std::shared_ptr<Lista::Memoria>& m : reserva)
        if (m.use_count() == 1) {
            m->ed.clear();
            return m;
        }
    reserva.push_back(std::make_shared<Lista::Memoria>());
    return reserva.back();
}
}  // namespace

Lista::Lista(const TokensLeidos& leidos, const Esquema* e, const Presentes& p)
    : esquema(e), presentes(p), leidos_(leidos), memoria_(TomarMemoria()), est_(memoria_->est), ed_(memoria_->ed) {
    Iniciar();
}

Lista::Lista(const QString& s, const Esquema* e)
    : esquema(e), propioTexto_(s), memoria_(TomarMemoria()), est_(memoria_->est), ed_(memoria_->ed) {
    Lexear(propioTexto_, propios_);
    Enlazar(propios_, enlaces_);
    leidos_ = TokensLeidos(propioTexto_, propios_, enlaces_);
    presentes = PresentesDe(propioTexto_, propios_);
    Iniciar();
}

void Lista::Iniciar() {
    est_.assign(static_cast<size_t>(size()), Estado{});
    int k = 0;
    // (the literals of the text's form: its text literals and the numbers of a class)
    for (int i = 0; i < size(); ++i)
        if (leidos_[i].clase == T::Cadena || (leidos_[i].clase == T::Numero && ClaseDeNumero(leidos_.Escrito(i)) != 0))
            est_[static_cast<size_t>(i)].ordinal = k++;
}

Lista::Edicion& Lista::Ed(int i) {
    Estado& e = est_[static_cast<size_t>(i)];
    if (!e.edicion) {
        ed_.emplace_back();
        e.edicion = static_cast<std::uint32_t>(ed_.size());
    }
    return ed_[e.edicion - 1];
}

void Lista::Reemplazar(int i, QString texto) {
    if (!EnRango(i)) return;
    Edicion& e = Ed(i);
    e.texto = std::move(texto);
    e.propio = true;
}

void Lista::FijarAntes(int i, QString texto) {
    if (EnRango(i)) Ed(i).antes = std::move(texto);
}

void Lista::Anteponer(int i, const QString& texto) {
    if (!EnRango(i)) return;
    Edicion& e = Ed(i);
    e.antes.prepend(texto);
}

void Lista::Agregar(int i, const QString& texto) {
    if (EnRango(i)) Ed(i).despues += texto;
}

void Lista::Quitar(int a, int b) {
    Borrar(a, b);
    for (int j = std::max(a, 0); j <= b && j < size(); ++j)
        if (est_[static_cast<size_t>(j)].edicion) ed_[est_[static_cast<size_t>(j)].edicion - 1] = Edicion{};
}

std::vector<int> Lista::Comas(int abre, int cierre) const {
    std::vector<int> r;
    const int p = Prof(abre) + 1;
    for (int j = abre + 1; j < cierre; ++j)
        if (leidos_[j].clase == T::Coma && Prof(j) == p && !Borrado(j)) r.push_back(j);
    return r;
}

QString Lista::Texto(int a, int b) const {
    if (b < 0) b = size() - 1;
    if (b >= size()) b = size() - 1;
    if (a < 0) a = 0;
    // A token neither edited nor dropped reads as written: a run of such tokens is the
    // text between the first one's start and the last one's end (the tokens cover the
    // text, one after the other), copied at once. (N'...' reads without its N.)
    auto comoSeEscribe = [&](int j) {
        const Token& t = leidos_[j];
        const Estado& e = est_[static_cast<size_t>(j)];
        return !e.edicion && !e.borrado && !(t.clase == T::Cadena && (t.marcas & kNacional));
    };
    qsizetype largo = 0;
    for (int j = a; j <= b; ++j) {
        if (comoSeEscribe(j)) {
            largo += leidos_[j].largo;
            continue;
        }
        const Estado& e = est_[static_cast<size_t>(j)];
        if (!e.borrado) largo += Vista(j).size();
        if (e.edicion) largo += ed_[e.edicion - 1].antes.size() + ed_[e.edicion - 1].despues.size();
    }
    if (largo == 0) return QString();
    QString r(largo, Qt::Uninitialized);
    QChar* p = r.data();
    auto copiar = [&p](QStringView v) {
        if (v.isEmpty()) return;
        std::memcpy(static_cast<void*>(p), v.data(), static_cast<size_t>(v.size()) * sizeof(QChar));
        p += v.size();
    };
    const QStringView fuente(leidos_.Fuente());
    for (int j = a; j <= b; ++j) {
        if (comoSeEscribe(j)) {
            int k = j;
            while (k < b && comoSeEscribe(k + 1)) ++k;
            copiar(fuente.mid(leidos_[j].ini, leidos_[k].fin() - leidos_[j].ini));
            j = k;
            continue;
        }
        const Estado& e = est_[static_cast<size_t>(j)];
        if (e.edicion) copiar(ed_[e.edicion - 1].antes);
        if (!e.borrado) copiar(Vista(j));
        if (e.edicion) copiar(ed_[e.edicion - 1].despues);
    }
    return r;
}

QString Citado(const QString& nombre) { return '"' + QString(nombre).replace('"', QLatin1String("\"\"")) + '"'; }

QString NombreSqlite(const QString& nombre) {
    auto letra = [](char16_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    bool simple = !nombre.isEmpty() && letra(nombre[0].unicode());
    for (qsizetype i = 1; i < nombre.size() && simple; ++i) {
        const char16_t c = nombre[i].unicode();
        simple = letra(c) || (c >= '0' && c <= '9');
    }
    return simple ? nombre : Citado(nombre);
}

// ---------------------------------------------------------------------------
// The types
// ---------------------------------------------------------------------------

namespace {
std::shared_ptr<Analisis> TomarAnalisis() {
    // (each list holds one while it lives; one no list holds any more is taken again)
    thread_local std::vector<std::shared_ptr<Analisis>> reserva;
    for (const std::shared_ptr<Analisis>& a : reserva)
        if (a.use_count() == 1) return a;
    reserva.push_back(std::make_shared<Analisis>());
    return reserva.back();
}
}  // namespace

[[noreturn]] void FallarAnidamiento() {
    ErrorConversion e;
    e.nativo = kErrorAnidamiento;
    e.estado = QStringLiteral("42000");
    e.mensaje = QString::fromLatin1(kMensajeAnidamiento);
    throw Falla{e.mensaje, e};
}

void LimitarAnidamiento(const Lista& L) {
    const TokensLeidos& t = L.Leidos();
    for (int i = 0, n = t.size(); i < n; ++i)
        if (t.Prof(i) > kAnidamientoMaximo) FallarAnidamiento();
}

void AplicarTipos(Lista& L) {
    if (L.analisis) return;
    L.analisis = TomarAnalisis();
    L.analisis->padres.clear();
    L.analisis->conversiones.clear();
    Arbol& a = L.analisis->arbol;
    Tipado& t = L.analisis->tipado;
    LeerArbol(L.Leidos(), L.esquema, a, L.condicion);
    if (a.profundo) FallarAnidamiento();
    Tipar(L.Leidos(), a, t, L.fuentes);
    for (int i = 0; i < L.size(); ++i) {
        Estado& e = L.Est(i);
        const size_t j = static_cast<size_t>(i);
        switch (L.ClaseDe(i)) {
            case T::Cadena:
                // (what a tree not read whole says of a literal is not taken)
                if (t.completo) {
                    e.lectura = t.lecturas[j];
                    e.valor = t.valores[j] != 0;
                }
                break;
            case T::Simbolo: e.suma = t.sumas[j]; break;
            case T::Palabra:
                if (t.completo && L.Leidos()[i].clave == Clave::In) e.lectura = t.lecturas[j];
                break;
            default: break;
        }
    }
}

// ---------------------------------------------------------------------------
// Names, hints, variables
// ---------------------------------------------------------------------------

bool EsPalabraSentencia(const Lista& L, int i) { return L.EsTipo(i, T::Palabra) && EsPalabraSentencia(L.Codigo(i)); }

void QuitarSugerencias(Lista& L) {
    for (int i = 0; i < L.size(); ++i) {
        if (!L.EsTipo(i, T::Abre)) continue;
        const int c = CierreDeSugerencias(L.Leidos(), i);
        if (c < 0) continue;
        const int a = L.Ant(i);
        int desde = i;
        if (L.EsClave(a, Clave::With)) desde = a;
        L.Borrar(desde, c);
        L.FijarAntes(desde, QStringLiteral(" "));
        i = c;
    }
}

namespace {
bool EsDbo(const Lista& L, int i) {
    if (!L.EsNombreOPalabra(i)) return false;
    const QStringView v = L.Vista(i);
    if (v.size() == 3) return IgualPalabra(v, "DBO");
    if (v.size() == 5 && ((v.front() == QLatin1Char('[') && v.back() == QLatin1Char(']')) ||
                          (v.front() == QLatin1Char('"') && v.back() == QLatin1Char('"'))))
        return IgualPalabra(v.mid(1, 3), "DBO");
    return false;
}
}  // namespace

// database.dbo.name, database..name and dbo.name lose their prefixes.
void QuitarPrefijos(Lista& L) {
    for (int i = 0; i < L.size(); ++i) {
        if (!L.EsNombreOPalabra(i)) continue;
        const int p1 = i + 1;
        if (!L.EsTipo(p1, T::Punto)) continue;
        const int a = L.Ant(i);
        if (L.EsTipo(a, T::Punto)) continue;  // not the start of a name
        if (EsDbo(L, i)) {  // dbo.name
            if (L.EsNombreOPalabra(p1 + 1)) L.Borrar(i, p1);
            continue;
        }
        if (L.EsTipo(p1 + 1, T::Punto) && L.EsNombreOPalabra(p1 + 2)) {  // db..name
            L.Borrar(i, p1 + 1);
            continue;
        }
        if (EsDbo(L, p1 + 1) && L.EsTipo(p1 + 2, T::Punto) && L.EsNombreOPalabra(p1 + 3)) {  // db.dbo.name
            L.Borrar(i, p1 + 2);
            continue;
        }
    }
}

void Delimitadores(Lista& L) {
    for (int i = 0; i < L.size(); ++i)
        if (L.ClaseDe(i) == T::Nombre && L.Vista(i).startsWith(QLatin1Char('['))) L.Reemplazar(i, Citado(SinDelimitar(L.Cadena(i))));
}

void Variables(Lista& L) {
    for (int i = 0; i < L.size(); ++i) {
        if (L.Borrado(i)) continue;
        if (L.ClaseDe(i) == T::Variable) {
            const QString u = L.Cadena(i).toUpper();
            if (u == QLatin1String("@@IDENTITY")) L.Reemplazar(i, QStringLiteral("last_insert_rowid()"));
            else if (u == QLatin1String("@@ROWCOUNT")) L.Reemplazar(i, QStringLiteral("changes()"));
            else Fallar(QStringLiteral("variables are not supported (%1)").arg(L.Cadena(i)));
        } else if (L.ClaseDe(i) == T::Palabra && L.Vista(i).startsWith(QLatin1Char('#'))) {
            Fallar(QStringLiteral("names beginning with # (temporary tables, #date# literals) are not supported (%1)").arg(L.Cadena(i)));
        }
    }
}

int LeerTipoOFallar(const Lista& L, int i, TipoSql* t) {
    QString error;
    const int despues = LeerTipo(L.Leidos(), i, t, &error);
    if (despues < 0) Fallar(error);
    return despues;
}

// ---------------------------------------------------------------------------
// Functions and conversions
// ---------------------------------------------------------------------------

namespace {

bool EsParteDeFecha(Clave c) {
    static const ConjuntoClaves p = {"YEAR", "YY", "YYYY", "QUARTER", "QQ", "Q", "MONTH", "MM", "M", "DAYOFYEAR", "DY", "Y",
                                     "DAY", "DD", "D", "WEEK", "WK", "WW", "WEEKDAY", "DW", "HOUR", "HH", "MINUTE", "MI",
                                     "N", "SECOND", "SS", "S", "MILLISECOND", "MS"};
    return p.Contiene(c);
}

const QSet<int>& EstilosConvert() {
    static const QSet<int> e = {0, 100, 1, 101, 2, 102, 3, 103, 4, 104, 5, 105, 6, 106, 7, 107, 8, 108, 9, 109, 10, 110,
                                11, 111, 12, 112, 13, 113, 14, 114, 20, 120, 21, 121, 23, 126};
    return e;
}

}  // namespace

namespace {
// The conversion the types ask for of the CAST or CONVERT at `i` (null: none).
const Tipado::Explicita* Explicita(const Lista& L, int i) {
    if (!L.analisis || !L.analisis->tipado.completo) return nullptr;
    const auto& v = L.analisis->tipado.explicitas;  // (by token)
    const auto x = std::lower_bound(v.begin(), v.end(), i, [](const Tipado::Explicita& e, int t) { return e.token < t; });
    return x != v.end() && x->token == i ? &*x : nullptr;
}
}  // namespace

// ---------------------------------------------------------------------------
// Numbers wider than a real, between the layer's own functions
// ---------------------------------------------------------------------------

namespace {

// Money and decimals are read and computed exactly by the registered functions
// (kal_exacta, kal_a, kal_texto, the aggregates of SUM and AVG, kal_numerica), whatever
// the engine holds. A number as written that neither a whole number of 64 bits nor a
// real holds (more than 18 digits without a point, more than 15 digits
// with one) reaches them as the text of its digits; one of them whose value goes
// straight into another gives a result a real would not hold whole as its digits too
// (the fourth argument of kal_exacta and kal_a). Anywhere else (the engine's own
// comparisons, sorting, CASE, columns) a number meets the engine as a number. (Which
// number is wider than a real: lexico.h's NumeroAncho, zeros after the point counted.)

// The tokens [ini, fin] of a number as written (a sign or parentheses around it or
// not): when it is wider than a real, written as the text of its digits, its sign
// taken in.
void NumeroEnCifras(Lista& L, int ini, int fin) {
    int numero = -1;
    bool negativo = false;
    std::vector<int> signos;
    for (int j = ini; j <= fin && j < L.size(); j = L.Sig(j)) {
        if (L.EsTipo(j, T::Numero)) {
            if (numero >= 0) return;
            numero = j;
        } else if (L.EsSimbolo(j, "-") || L.EsSimbolo(j, "+")) {
            if (numero >= 0) return;
            negativo = negativo != L.EsSimbolo(j, "-");
            signos.push_back(j);
        } else if (!L.EsTipo(j, T::Abre) && !L.EsTipo(j, T::Cierra)) {
            return;
        }
    }
    if (numero < 0 || !NumeroAncho(L.Vista(numero))) return;
    for (const int j : signos) L.Reemplazar(j, QString());
    L.Reemplazar(numero, QLatin1Char('\'') + (negativo ? QStringLiteral("-") : QString()) + L.Vista(numero).toString() + QLatin1Char('\''));
}

bool OperandoExacto(const Tipo& t) { return EsExacto(t) || (EsTipoEntero(t.ad) && t.ad != adEmpty); }

// The operator of x op y that is computed by kal_exacta (0: none).
char OperadorExacto(const Lista& L, const Nodo& n, const std::vector<Tipo>& tipos) {
    if (n.clase != ClaseNodo::Operacion) return 0;
    const QStringView op = L.Leidos().Escrito(n.op);
    if (op.size() != 1) return 0;
    const char c = static_cast<char>(op[0].unicode());
    if (c != '+' && c != '-' && c != '*' && c != '/' && c != '%') return 0;
    if ((c == '+' || c == '-') && L.Est(n.op).suma != Suma::Nativa) return 0;
    const int x = n.hijo;
    const int y = x >= 0 ? L.analisis->arbol.nodos[static_cast<size_t>(x)].hermano : -1;
    if (y < 0 || L.analisis->arbol.nodos[static_cast<size_t>(y)].hermano >= 0) return 0;
    if (!OperandoExacto(tipos[static_cast<size_t>(x)]) || !OperandoExacto(tipos[static_cast<size_t>(y)])) return 0;
    return c;
}

// The functions that read the value of node `k` straight from the function it became
// (kal_a, kal_exacta, kal_texto, an aggregate or kal_numerica of money or decimals):
// whether the node's own function may hand it its digits.
bool LeidoEnCifras(Lista& L, int k) {
    if (k < 0 || !L.analisis || !L.analisis->tipado.completo) return false;
    const Arbol& a = L.analisis->arbol;
    const std::vector<Tipo>& tipos = L.analisis->tipado.nodos;
    // the node that holds k (through parentheses)
    std::vector<int>& padres = L.analisis->padres;
    if (padres.size() != a.nodos.size()) {
        padres.assign(a.nodos.size(), -1);
        for (size_t n = 0; n < a.nodos.size(); ++n) a.Hijos(static_cast<int>(n), [&](int h) { padres[static_cast<size_t>(h)] = static_cast<int>(n); });
    }
    int p = padres[static_cast<size_t>(k)];
    while (p >= 0 && a.nodos[static_cast<size_t>(p)].clase == ClaseNodo::Parentesis) {
        k = p;
        p = padres[static_cast<size_t>(p)];
    }
    if (p < 0 || static_cast<size_t>(p) >= tipos.size()) return false;
    const Nodo& n = a.nodos[static_cast<size_t>(p)];
    switch (n.clase) {
        case ClaseNodo::Operacion: return EsExacto(tipos[static_cast<size_t>(p)]) && OperadorExacto(L, n, tipos) != 0;
        case ClaseNodo::Conversion:
            // (kal_texto; kal_a into a number: not into a date or a bit, which read a text as one)
            return EsTipoTextoProveedor(n.tipoDestino) ||
                   ((n.tipoDestino == adNumeric || n.tipoDestino == adCurrency || (EsTipoEntero(n.tipoDestino) && n.tipoDestino != adBoolean)) &&
                    Explicita(L, n.op) != nullptr);
        case ClaseNodo::Llamada: {
            // (its first argument)
            if (n.hijo != k || !EsExacto(tipos[static_cast<size_t>(k)])) return false;
            switch (L.Leidos()[n.op].clave) {
                case Clave::Sum:
                case Clave::Avg: return a.nodos[static_cast<size_t>(k)].hermano < 0;
                case Clave::Round: {
                    const int largo = a.nodos[static_cast<size_t>(k)].hermano;
                    return largo >= 0 && EsExacto(tipos[static_cast<size_t>(p)]);
                }
                case Clave::Abs:
                case Clave::Floor:
                case Clave::Ceiling:
                case Clave::Sign: return a.nodos[static_cast<size_t>(k)].hermano < 0 && EsExacto(tipos[static_cast<size_t>(p)]);
                default: return false;
            }
        }
        default: return false;
    }
}

// The node of the CAST or CONVERT whose word is the token `i` (-1: none).
int NodoDeConversion(Lista& L, int i) {
    if (!L.analisis || !L.analisis->tipado.completo || !L.EnRango(i)) return -1;
    std::vector<int>& v = L.analisis->conversiones;
    if (v.size() != static_cast<size_t>(L.size())) {
        v.assign(static_cast<size_t>(L.size()), -1);
        const auto& nodos = L.analisis->arbol.nodos;
        for (size_t n = 0; n < nodos.size(); ++n)
            if (nodos[n].clase == ClaseNodo::Conversion && L.EnRango(nodos[n].op)) v[static_cast<size_t>(nodos[n].op)] = static_cast<int>(n);
    }
    return v[static_cast<size_t>(i)];
}

}  // namespace

// CONVERT(type, expr [, style]) and CAST(expr AS type).
void Conversiones(Lista& L) {
    for (int i = L.size() - 1; i >= 0; --i) {
        if (!L.EsTipo(i, T::Palabra)) continue;
        const bool esConvert = L.EsClave(i, Clave::Convert);
        const bool esCast = L.EsClave(i, Clave::Cast);
        const bool esTryConvert = L.EsClave(i, Clave::TryConvert) || L.EsClave(i, Clave::TryCast);
        if (esTryConvert) Fallar(QStringLiteral("%1 is not supported").arg(L.Cadena(i).toUpper()));
        if (!esConvert && !esCast) continue;
        const int a = L.Sig(i);
        if (!L.EsTipo(a, T::Abre)) continue;
        const int c = L.Cierre(a);
        if (c >= L.size()) Fallar(QStringLiteral("unbalanced parenthesis after %1").arg(L.Cadena(i)));
        TipoSql tipo;
        int exprIni = 0, exprFin = 0;  // inclusive range of the expression
        QString estilo;                // style literal, or "NULL"
        if (esConvert) {
            const std::vector<int> comas = L.Comas(a, c);
            if (comas.empty() || comas.size() > 2) Fallar(QStringLiteral("CONVERT needs a type and an expression"));
            const int finTipo = LeerTipoOFallar(L, L.Sig(a), &tipo);
            if (finTipo != comas[0]) Fallar(QStringLiteral("CONVERT: unexpected text after the type"));
            exprIni = L.Sig(comas[0]);
            exprFin = L.Ant(comas.size() > 1 ? comas[1] : c);
            if (comas.size() > 1) {
                const int e = L.Sig(comas[1]);
                if (!L.EsTipo(e, T::Numero) || L.Sig(e) != c) Fallar(QStringLiteral("CONVERT: the style must be a number"));
                const int n = L.Vista(e).toInt();
                if (!EstilosConvert().contains(n)) Fallar(QStringLiteral("CONVERT style %1 is not supported").arg(n));
                estilo = L.Cadena(e);
                L.Borrar(comas[1], e);  // written again below where it is needed
            }
            L.Borrar(L.Sig(a), comas[0]);  // the type and its comma
        } else {
            int as = -1;
            for (int j = L.Sig(a); j < c; j = L.Sig(j))
                if (L.Prof(j) == L.Prof(a) + 1 && L.EsClave(j, Clave::As)) as = j;
            if (as < 0) Fallar(QStringLiteral("CAST without AS"));
            const int finTipo = LeerTipoOFallar(L, L.Sig(as), &tipo);
            if (finTipo != c) Fallar(QStringLiteral("CAST: unexpected text after the type"));
            exprIni = L.Sig(a);
            exprFin = L.Ant(as);
            L.Borrar(as, L.Ant(c));
        }
        if (exprIni > exprFin) Fallar(QStringLiteral("%1 without an expression").arg(L.Cadena(i).toUpper()));
        if (estilo.isEmpty()) estilo = QStringLiteral("NULL");
        if (tipo.Texto()) {
            NumeroEnCifras(L, exprIni, exprFin);
            L.Reemplazar(i, QStringLiteral("kal_texto"));
            int n = tipo.Largo();
            if (n >= 0 && tipo.a < 0 && tipo.clave != Clave::Sysname) n = 30;  // no length: 30
            // (the value's own type, where the types know it, tells how it is written)
            const Tipado::Explicita* e = Explicita(L, i);
            // char(n) and nchar(n): padded to n
            const bool relleno = (tipo.clave == Clave::Char || tipo.clave == Clave::Nchar) && n > 0;
            L.Agregar(exprFin, QStringLiteral(", %1, %2").arg(estilo, n < 0 ? QStringLiteral("NULL") : QString::number(n)) +
                                   (e || relleno ? QStringLiteral(", %1").arg(e ? e->origen : 0) : QString()) +
                                   (relleno ? QStringLiteral(", 1") : QString()));
        } else if (tipo.Fecha() && Explicita(L, i)) {
            // a smalldatetime: to the minute, within its range (kal_a)
            L.Reemplazar(i, QStringLiteral("kal_a"));
            L.Agregar(exprFin, QStringLiteral(", %1, %2").arg(Explicita(L, i)->codigo).arg(Explicita(L, i)->origen));
        } else if (tipo.Fecha() && tipo.clave == Clave::Smalldatetime) {
            // read with its style, then to a smalldatetime's minute and range (kal_a)
            Tipo t;
            t.ad = adDBTimeStamp;
            t.precision = kMedidaFechaCorta;
            L.Reemplazar(i, QStringLiteral("kal_a(kal_fecha"));
            L.Agregar(exprFin, QStringLiteral(", %1), %2, %3").arg(estilo).arg(CodigoDeTipo(t)).arg(adVarWChar));
        } else if (tipo.Fecha()) {
            L.Reemplazar(i, QStringLiteral("kal_fecha"));
            L.Agregar(exprFin, QStringLiteral(", %1").arg(estilo));
        } else if (tipo.Entero()) {
            // a value whose type the range does not hold is read and checked as the server
            // does (kal_a); a whole number that fits is left to the engine
            if (const Tipado::Explicita* e = Explicita(L, i)) {
                NumeroEnCifras(L, exprIni, exprFin);
                L.Reemplazar(i, QStringLiteral("kal_a"));
                L.Agregar(exprFin, QStringLiteral(", %1, %2").arg(e->codigo).arg(e->origen));
            } else {
                L.Reemplazar(i, QStringLiteral("CAST"));
                L.Agregar(exprFin, QStringLiteral(" AS INTEGER"));
            }
        } else if (tipo.Bit() && Explicita(L, i)) {
            // a text: 'TRUE', 'FALSE' or a whole number, refused otherwise (kal_a)
            L.Reemplazar(i, QStringLiteral("kal_a"));
            L.Agregar(exprFin, QStringLiteral(", %1, %2").arg(Explicita(L, i)->codigo).arg(Explicita(L, i)->origen));
        } else if (tipo.Bit()) {
            L.Reemplazar(i, QStringLiteral("(CAST"));
            L.Agregar(exprFin, QStringLiteral(" AS REAL) <> 0"));
        } else if ((tipo.Decimal() || tipo.Moneda()) && Explicita(L, i)) {
            // a text read as the server reads it, a number exactly: rounded to the
            // type's decimals and checked against its range (kal_a)
            NumeroEnCifras(L, exprIni, exprFin);
            Tipo t;
            t.ad = tipo.Moneda() ? adCurrency : adNumeric;
            t.precision = static_cast<std::int8_t>(tipo.Moneda() ? (tipo.clave == Clave::Smallmoney ? kPrecisionMonedaCorta : -1)
                                                                 : std::clamp(tipo.a < 0 ? 18 : tipo.a, 1, 38));
            t.escala = static_cast<std::int8_t>(tipo.Moneda() ? 4 : std::clamp(tipo.b < 0 ? 0 : tipo.b, 0, 38));
            L.Reemplazar(i, QStringLiteral("kal_a"));
            L.Agregar(exprFin, QStringLiteral(", %1, %2").arg(CodigoDeTipo(t)).arg(Explicita(L, i)->origen) +
                                   (LeidoEnCifras(L, NodoDeConversion(L, i)) ? QStringLiteral(", 1") : QString()));
        } else if (tipo.Decimal() || tipo.Moneda()) {
            const int escala = tipo.Moneda() ? 4 : (tipo.b < 0 ? 0 : tipo.b);
            L.Agregar(exprFin, QStringLiteral(" AS REAL), %1").arg(escala));
            if (escala == 0) {
                // (written before the closing parenthesis, not after it: what wraps the
                // whole value goes there)
                L.Reemplazar(i, QStringLiteral("CAST(round(CAST"));
                L.Anteponer(c, QStringLiteral(") AS INTEGER"));
            } else {
                L.Reemplazar(i, QStringLiteral("round(CAST"));
            }
        } else if (tipo.Flotante()) {
            L.Reemplazar(i, QStringLiteral("CAST"));
            L.Agregar(exprFin, QStringLiteral(" AS REAL"));
        } else if (tipo.Binario()) {
            L.Reemplazar(i, QStringLiteral("CAST"));
            L.Agregar(exprFin, QStringLiteral(" AS BLOB"));
        } else {
            Fallar(QStringLiteral("conversion to %1 is not supported").arg(tipo.nombre));
        }
    }
}

void Funciones(Lista& L) {
    for (int i = 0; i < L.size(); ++i) {
        if (!L.EsTipo(i, T::Palabra)) continue;
        const int a = L.Sig(i);
        const bool llamada = L.EsTipo(a, T::Abre);
        if (L.EsTipo(L.Ant(i), T::Punto)) continue;  // a column named like a function
        const Clave f = L.Codigo(i);  // read before the token is rewritten
        if (!llamada) {
            if (f == Clave::CurrentTimestamp) L.Reemplazar(i, QStringLiteral("getdate()"));
            continue;
        }
        switch (f) {
            case Clave::Isnull: L.Reemplazar(i, QStringLiteral("ifnull")); break;
            case Clave::Left: L.Reemplazar(i, QStringLiteral("kal_left")); break;
            case Clave::Right: L.Reemplazar(i, QStringLiteral("kal_right")); break;
            case Clave::ScopeIdentity: L.Reemplazar(i, QStringLiteral("last_insert_rowid")); break;
            case Clave::Sysdatetime:
            case Clave::Getdate: L.Reemplazar(i, QStringLiteral("getdate")); break;
            case Clave::Datename: Fallar(QStringLiteral("DATENAME is not supported"));
            case Clave::Dateadd:
            case Clave::Datediff:
            case Clave::Datepart: {
                const QString nombre = L.Cadena(i).toUpper();
                const int p = L.Sig(a);
                if (!L.EsTipo(p, T::Palabra) || !EsParteDeFecha(L.Codigo(p)))
                    Fallar(QStringLiteral("%1: unknown date part").arg(nombre));
                L.Reemplazar(p, QLatin1Char('\'') + L.Cadena(p).toLower() + QLatin1Char('\''));
                L.Reemplazar(i, QStringLiteral("kal_") + nombre.toLower());
                break;
            }
            case Clave::ObjectId:
                if (!L.Comas(a, L.Cierre(a)).empty()) Fallar(QStringLiteral("OBJECT_ID with an object type is not supported"));
                break;
            case Clave::Datalength: {
                // kal_datalength(value, type): the bytes the server keeps the value in
                const Tipado::Explicita* e = Explicita(L, i);
                L.Reemplazar(i, QStringLiteral("kal_datalength"));
                L.Anteponer(L.Cierre(a), QStringLiteral(", %1").arg(e ? e->codigo : 0));
                break;
            }
            case Clave::IdentCurrent:
            case Clave::Newid: Fallar(QStringLiteral("%1 is not supported").arg(L.Cadena(i).toUpper()));
            default: break;
        }
    }
}

// ---------------------------------------------------------------------------
// "+" and "-", values kept as their columns keep them
// ---------------------------------------------------------------------------

namespace {

// Money and decimals are computed exactly at their decimals, whatever the engine keeps
// (a real, or a whole number): an operator between them becomes kal_exacta(x, y, how)
// and SUM and AVG of them the registered aggregates of their decimals, as the types
// of the tree say. Between whole numbers, reals and what the types do not know, the
// engine's own operators and aggregates are left.
// The operation of such a node (its operator `c`, its type `r`): its number, as
// kal_exacta and each step of kal_exactas take it.
int CodigoDeNodoExacto(const Nodo& n, char c, const Tipo& r, const std::vector<Tipo>& tipos, const Arbol& a) {
    const int x = n.hijo;
    const int y = a.nodos[static_cast<size_t>(x)].hermano;
    const Tipo& tx = tipos[static_cast<size_t>(x)];
    const Tipo& ty = tipos[static_cast<size_t>(y)];
    auto escala = [](const Tipo& t) { return t.ad == adCurrency ? 4 : (t.ad == adNumeric ? static_cast<int>(t.escala) : 0); };
    return CodigoDeOperacion(OperacionDecimal{c, escala(tx), escala(ty), escala(r), r.ad == adCurrency ? 19 : static_cast<int>(r.precision),
                                              r.ad == adCurrency});
}

bool OperacionExacta(Lista& L, const Nodo& n, const Tipo& r, const std::vector<Tipo>& tipos) {
    const char c = OperadorExacto(L, n, tipos);
    if (c == 0) return false;
    const int x = n.hijo;
    const int y = L.analisis->arbol.nodos[static_cast<size_t>(x)].hermano;
    const int codigo = CodigoDeNodoExacto(n, c, r, tipos, L.analisis->arbol);
    const auto& nodos = L.analisis->arbol.nodos;
    NumeroEnCifras(L, nodos[static_cast<size_t>(x)].ini, nodos[static_cast<size_t>(x)].fin);
    NumeroEnCifras(L, nodos[static_cast<size_t>(y)].ini, nodos[static_cast<size_t>(y)].fin);
    const bool enCifras = LeidoEnCifras(L, static_cast<int>(&n - nodos.data()));
    L.Anteponer(nodos[static_cast<size_t>(x)].ini, QStringLiteral("kal_exacta("));
    L.Reemplazar(n.op, QStringLiteral(","));
    L.Agregar(nodos[static_cast<size_t>(y)].fin,
              QStringLiteral(", ") + QString::number(codigo) + (enCifras ? QStringLiteral(", 1)") : QStringLiteral(")")));
    return true;
}

bool SumaExacta(Lista& L, const Nodo& n, const std::vector<Tipo>& tipos) {
    const Clave f = L.Leidos()[n.op].clave;
    if (f != Clave::Sum && f != Clave::Avg) return false;
    if (n.hijo < 0 || L.analisis->arbol.nodos[static_cast<size_t>(n.hijo)].hermano >= 0) return false;
    const Tipo& t = tipos[static_cast<size_t>(n.hijo)];
    if (!EsExacto(t)) return false;  // (whole numbers and reals: the engine's own)
    const bool enCifras = LeidoEnCifras(L, static_cast<int>(&n - L.analisis->arbol.nodos.data()));
    L.Reemplazar(n.op, QString::fromLatin1(NombreAgregadoExacto(f == Clave::Sum, t.ad == adCurrency, t.escala, enCifras)));
    return true;
}

bool EsEnteroDelServidor(int ad) { return ad == adTinyInt || ad == adSmallInt || ad == adInteger || ad == adBigInt; }

// The operands of a node with two children (-1 when it has not two).
std::pair<int, int> Operandos(const Lista& L, const Nodo& n) {
    const int x = n.hijo;
    const int y = x >= 0 ? L.analisis->arbol.nodos[static_cast<size_t>(x)].hermano : -1;
    if (y < 0 || L.analisis->arbol.nodos[static_cast<size_t>(y)].hermano >= 0) return {-1, -1};
    return {x, y};
}

// The operator of a node of + - * / % (0: another one, or a "+" or "-" that is not the
// engine's addition).
char OperadorAritmetico(const Lista& L, const Nodo& n) {
    const QStringView op = L.Leidos().Escrito(n.op);
    if (op.size() != 1) return 0;
    const char c = static_cast<char>(op[0].unicode());
    if (c != '+' && c != '-' && c != '*' && c != '/' && c != '%') return 0;
    if ((c == '+' || c == '-') && L.Est(n.op).suma != Suma::Nativa) return 0;
    return c;
}

// A whole number as written (in parentheses, with a sign or not).
bool EnteroEscrito(const Lista& L, int n, qint64* v) {
    const auto& nodos = L.analisis->arbol.nodos;
    bool negativo = false;
    while (n >= 0) {
        const Nodo& x = nodos[static_cast<size_t>(n)];
        if (x.clase == ClaseNodo::Parentesis) {
            n = x.hijo;
        } else if (x.clase == ClaseNodo::Signo && L.EsSimbolo(x.op, "-")) {
            negativo = !negativo;
            n = x.hijo;
        } else {
            break;
        }
    }
    if (n < 0 || nodos[static_cast<size_t>(n)].clase != ClaseNodo::Numero) return false;
    const QStringView t = L.Leidos().Escrito(nodos[static_cast<size_t>(n)].ini);
    for (const QChar ch : t)
        if (!ch.isDigit()) return false;
    bool ok = false;
    const qint64 x = t.toLongLong(&ok);
    if (!ok || x > 2147483648LL) return false;
    *v = negativo ? -x : x;
    return true;
}

// Whole numbers are computed in the type the server gives each step (tinyint and
// tinyint: tinyint; int and bigint: bigint) and checked against its range, wherever
// the expression stands. The step of node `n` (whose type is `r`): its operator (+ - *
// / %, or 'n' for the negative of one value), or 0 when it is no such step.
char PasoEntero(const Lista& L, const Nodo& n, const Tipo& r, const std::vector<Tipo>& tipos) {
    if (!EsEnteroDelServidor(r.ad)) return 0;
    const auto& nodos = L.analisis->arbol.nodos;
    if (n.clase == ClaseNodo::Signo) {
        if (!L.EsSimbolo(n.op, "-") || n.hijo < 0) return 0;
        int d = n.hijo;
        while (d >= 0 && nodos[static_cast<size_t>(d)].clase == ClaseNodo::Parentesis) d = nodos[static_cast<size_t>(d)].hijo;
        // (a negative number as written is the number itself)
        if (d < 0 || nodos[static_cast<size_t>(d)].clase == ClaseNodo::Numero) return 0;
        return EsTipoEntero(tipos[static_cast<size_t>(n.hijo)].ad) ? 'n' : 0;
    }
    if (n.clase != ClaseNodo::Operacion) return 0;
    const char c = OperadorAritmetico(L, n);
    if (c == 0) return 0;
    const auto [x, y] = Operandos(L, n);
    if (x < 0) return 0;
    const Tipo& tx = tipos[static_cast<size_t>(x)];
    const Tipo& ty = tipos[static_cast<size_t>(y)];
    if (!EsTipoEntero(tx.ad) || !EsTipoEntero(ty.ad) || tx.ad == adEmpty || ty.ad == adEmpty) return 0;
    // two ints as written whose result is known to fit: the engine's own operator (the
    // same whole number)
    qint64 a = 0, b = 0, valor = 0;
    if (r.ad == adInteger && EnteroEscrito(L, x, &a) && EnteroEscrito(L, y, &b)) {
        bool desborde = false;
        switch (c) {
            case '+': desborde = __builtin_add_overflow(a, b, &valor); break;
            case '-': desborde = __builtin_sub_overflow(a, b, &valor); break;
            case '*': desborde = __builtin_mul_overflow(a, b, &valor); break;
            default: desborde = b == 0 || b == -1; break;  // (a division: by zero, or the lowest value by -1)
        }
        if (!desborde && (c == '/' || c == '%' || (valor >= -2147483648LL && valor <= 2147483647LL))) return 0;
    }
    return c;
}

// The steps of a statement's chains, and the calls they are written as: whole-number
// steps (kal_enteras), and operations between money and decimals (kal_exactas). A chain
// is made of steps of one kind; a step of the other kind is one of its values.
struct Cadenas {
    // by node: its step's operator (PasoEntero, OperadorExacto), 'p' for parentheses
    // around a step, or 0; and whether the step is one of money and decimals
    std::vector<char> paso;
    std::vector<std::uint8_t> exacta;
    std::vector<int> padre;
    // by node of the chain being written: its values (those of a part written as a call
    // of its own count as one), and whether it is such a part
    std::vector<int> valores;
    std::vector<std::uint8_t> aparte;
    std::vector<int> pila, llamadas;
    QString pasos;
};

Cadenas& LasCadenas() {
    thread_local Cadenas c;
    return c;
}

// The most values of one kal_enteras or kal_exactas (its second argument is the steps).
constexpr int kValoresPorLlamada = kArgumentosDelMotor - 1;

// Whether node `i` is a step of the chain whose topmost step is `raiz` (a part written as
// a call of its own is a value of it).
bool EnCadena(const Cadenas& k, int raiz, int i) {
    const auto u = static_cast<size_t>(i);
    return i == raiz || (k.paso[u] != 0 && !k.aparte[u] && k.exacta[u] == k.exacta[static_cast<size_t>(raiz)]);
}

// The step under node n's parentheses (n itself when it has none).
int SinParentesis(const Lista& L, const Cadenas& k, int n) {
    const auto& nodos = L.analisis->arbol.nodos;
    while (k.paso[static_cast<size_t>(n)] == 'p') n = nodos[static_cast<size_t>(n)].hijo;
    return n;
}

// Writes the part of the chain that starts at step `raiz` as one call: its steps in the
// order the server computes them, its operators as the commas between its values, the
// parentheses within it and its signs dropped. A part written as a call of its own is
// one value here.
void EscribirLlamada(Lista& L, Cadenas& k, int raiz, const std::vector<Tipo>& tipos) {
    const auto& nodos = L.analisis->arbol.nodos;
    auto nodo = [&](int i) -> const Nodo& { return nodos[static_cast<size_t>(i)]; };
    auto enCadena = [&](int i) { return EnCadena(k, raiz, i); };
    const bool exacta = k.exacta[static_cast<size_t>(raiz)] != 0;
    if (exacta) {
        // one operation between two values: kal_exacta, as before chains
        bool solo = true;
        for (int h = nodo(raiz).hijo; h >= 0; h = nodo(h).hermano) solo = solo && !enCadena(h);
        if (solo) {
            OperacionExacta(L, nodo(raiz), tipos[static_cast<size_t>(raiz)], tipos);
            return;
        }
    }
    k.pasos.clear();
    // (in post-order without recursion, a chain being as long as the statement: a
    // complemented node on the stack has its operands above it)
    std::vector<int>& pila = k.pila;
    pila.clear();
    pila.push_back(raiz);
    int primero = -1;  // the first value
    while (!pila.empty()) {
        const int i = pila.back();
        pila.pop_back();
        if (i < 0) {  // its operands are written: the step
            const int m = ~i;
            const char op = k.paso[static_cast<size_t>(m)];
            if (op == 'p') {
                L.Reemplazar(nodo(m).ini, QString());
                L.Reemplazar(nodo(m).fin, QString());
                continue;
            }
            L.Reemplazar(nodo(m).op, op == 'n' ? QString() : QStringLiteral(","));
            k.pasos += QLatin1Char(op);
            if (exacta) k.pasos += QString::number(CodigoDeNodoExacto(nodo(m), op, tipos[static_cast<size_t>(m)], tipos, L.analisis->arbol));
            else k.pasos += QLatin1Char(LetraDeTipoEntero(tipos[static_cast<size_t>(m)].ad));
            continue;
        }
        if (!enCadena(i)) {
            if (primero < 0) primero = i;
            // (a number wider than a real goes in as its digits, as into kal_exacta)
            if (exacta) NumeroEnCifras(L, nodo(i).ini, nodo(i).fin);
            k.pasos += QLatin1Char('.');
            continue;
        }
        pila.push_back(~i);
        // (the first operand on top: written first)
        int hijos[2] = {-1, -1};
        int h = nodo(i).hijo;
        for (int j = 0; j < 2 && h >= 0; ++j, h = nodo(h).hermano) hijos[j] = h;
        for (int j = 1; j >= 0; --j)
            if (hijos[j] >= 0) pila.push_back(hijos[j]);
    }
    const Nodo& r = nodo(raiz);
    if (exacta) {
        if (LeidoEnCifras(L, raiz)) k.pasos += QLatin1Char('#');
        L.Anteponer(r.ini, QStringLiteral("kal_exactas("));
        L.Agregar(nodo(primero).fin, QStringLiteral(", '") + k.pasos + QStringLiteral("'"));
        L.Agregar(r.fin, QStringLiteral(")"));
        return;
    }
    // one step between two values (the negative of one): kal_entera, as before chains
    if (k.pasos.size() == 4 && k.pasos[0] == QLatin1Char('.') && k.pasos[1] == QLatin1Char('.')) {
        const int tipo = tipos[static_cast<size_t>(raiz)].ad;
        L.Anteponer(r.ini, QStringLiteral("kal_entera("));
        L.Agregar(r.fin, QStringLiteral(", %1)").arg(CodigoDeOperacionEntera(k.pasos[2].toLatin1(), tipo)));
        return;
    }
    if (k.pasos.size() == 3 && k.pasos[0] == QLatin1Char('.')) {
        L.Anteponer(r.ini, QStringLiteral("kal_entera(0, "));
        L.Agregar(r.fin, QStringLiteral(", %1)").arg(CodigoDeOperacionEntera('-', tipos[static_cast<size_t>(raiz)].ad)));
        return;
    }
    // The steps second: a part written as a call of its own is most often the first
    // value, where the engine's reader nests calls deepest; and a constant among its
    // first 32 arguments has the engine keep the call's arguments in registers of
    // their own (with the steps past them, it takes registers that another call of
    // the statement reuses, and may hand this one that call's values as its steps).
    L.Anteponer(r.ini, QStringLiteral("kal_enteras("));
    L.Agregar(nodo(primero).fin, QStringLiteral(", '") + k.pasos + QStringLiteral("'"));
    L.Agregar(r.fin, QStringLiteral(")"));
}

// The chain of whole-number steps whose topmost step (or parentheses around one) is
// node `raiz`: one call (kal_enteras, exactos.h), or, past the engine's arguments, a
// call whose values hold calls of parts of it.
void EscribirCadena(Lista& L, Cadenas& k, int raiz, const std::vector<Tipo>& tipos) {
    const auto& nodos = L.analisis->arbol.nodos;
    raiz = SinParentesis(L, k, raiz);
    // The values of each step, from its operands up; where they pass what one call
    // takes, the operand with the most becomes a call of its own (then the other).
    k.llamadas.clear();
    std::vector<int>& pila = k.pila;
    pila.clear();
    pila.push_back(raiz);
    while (!pila.empty()) {
        const int i = pila.back();
        pila.pop_back();
        if (i >= 0) {
            pila.push_back(~i);
            for (int h = nodos[static_cast<size_t>(i)].hijo; h >= 0; h = nodos[static_cast<size_t>(h)].hermano)
                if (EnCadena(k, raiz, h)) pila.push_back(h);
            continue;
        }
        const int m = ~i;
        int hijos[2] = {-1, -1}, cuantos = 0;
        for (int h = nodos[static_cast<size_t>(m)].hijo; h >= 0 && cuantos < 2; h = nodos[static_cast<size_t>(h)].hermano)
            hijos[cuantos++] = h;
        auto valores = [&](int h) { return EnCadena(k, raiz, h) ? k.valores[static_cast<size_t>(h)] : 1; };
        int total = 0;
        for (int j = 0; j < cuantos; ++j) total += valores(hijos[j]);
        while (total > kValoresPorLlamada) {
            const int mayor = cuantos > 1 && valores(hijos[1]) > valores(hijos[0]) ? hijos[1] : hijos[0];
            total -= valores(mayor) - 1;
            k.aparte[static_cast<size_t>(mayor)] = 1;
            k.valores[static_cast<size_t>(mayor)] = 1;
            k.llamadas.push_back(mayor);
        }
        k.valores[static_cast<size_t>(m)] = total;
    }
    // (the parts first: what a call holds is written before the call around it)
    for (const int c : k.llamadas) EscribirLlamada(L, k, SinParentesis(L, k, c), tipos);
    EscribirLlamada(L, k, raiz, tipos);
    for (const int c : k.llamadas) k.aparte[static_cast<size_t>(c)] = 0;
}

// SUM and AVG of whole numbers (not bits) into an int or a bigint, checked against it.
bool SumaEntera(Lista& L, const Nodo& n, const Tipo& r, const std::vector<Tipo>& tipos) {
    const Clave f = L.Leidos()[n.op].clave;
    if (f != Clave::Sum && f != Clave::Avg) return false;
    if (r.ad != adInteger && r.ad != adBigInt) return false;
    if (n.hijo < 0 || L.analisis->arbol.nodos[static_cast<size_t>(n.hijo)].hermano >= 0) return false;
    if (!EsEnteroDelServidor(tipos[static_cast<size_t>(n.hijo)].ad)) return false;
    L.Reemplazar(n.op, QString::fromLatin1(NombreAgregadoEntero(f == Clave::Sum, r.ad)));
    return true;
}

// ROUND, ABS, FLOOR, CEILING and SIGN of money and decimals computed exactly, in the
// type the server gives them; ROUND and ABS of whole numbers checked against theirs.
bool FuncionExacta(Lista& L, const Nodo& n, const Tipo& r, const std::vector<Tipo>& tipos) {
    FuncionNumerica f;
    switch (L.Leidos()[n.op].clave) {
        case Clave::Round: f = FuncionNumerica::Round; break;
        case Clave::Abs: f = FuncionNumerica::Abs; break;
        case Clave::Floor: f = FuncionNumerica::Floor; break;
        case Clave::Ceiling: f = FuncionNumerica::Ceiling; break;
        case Clave::Sign: f = FuncionNumerica::Sign; break;
        default: return false;
    }
    if (n.hijo < 0) return false;
    const Tipo& a = tipos[static_cast<size_t>(n.hijo)];
    const bool exacto = EsExacto(a) && EsExacto(r);
    const bool entero = EsEnteroDelServidor(a.ad) && EsEnteroDelServidor(r.ad) && (f == FuncionNumerica::Round || f == FuncionNumerica::Abs);
    if (!exacto && !entero) return false;
    int argumentos = 0;
    for (int h = n.hijo; h >= 0; h = L.analisis->arbol.nodos[static_cast<size_t>(h)].hermano) ++argumentos;
    if (argumentos != (f == FuncionNumerica::Round ? argumentos : 1) || (f == FuncionNumerica::Round && (argumentos < 2 || argumentos > 3)))
        return false;
    const int escala = a.ad == adCurrency ? 4 : (a.ad == adNumeric ? static_cast<int>(a.escala) : 0);
    const int precision = r.ad == adCurrency ? 19 : (r.ad == adNumeric ? static_cast<int>(r.precision) : 0);
    const int abre = L.Sig(n.op);
    if (!L.EsTipo(abre, T::Abre)) return false;
    L.Reemplazar(n.op, QStringLiteral("kal_numerica"));
    // (after the parenthesis, which is the call's own: what the arguments became is
    // written around their own tokens)
    L.Agregar(abre, QString::number(CodigoDeFuncionNumerica(f, escala, precision, r.ad)) + QStringLiteral(", "));
    if (exacto && LeidoEnCifras(L, static_cast<int>(&n - L.analisis->arbol.nodos.data()))) {
        // (the fifth argument: the length and the function of ROUND before it)
        static const QString kRelleno[] = {QStringLiteral(", NULL, NULL, 1"), QStringLiteral(", NULL, 1"), QStringLiteral(", 1")};
        L.Anteponer(L.Cierre(abre), kRelleno[std::clamp(argumentos - 1, 0, 2)]);
    }
    return true;
}

// A division or modulo the engine computes itself (reals, values of types not known):
// its divisor refused when it is zero, as the server refuses it (the engine gives NULL).
bool DivisorComprobado(Lista& L, const Nodo& n) {
    const char c = OperadorAritmetico(L, n);
    if (c != '/' && c != '%') return false;
    const auto [x, y] = Operandos(L, n);
    if (x < 0) return false;
    const auto& nodos = L.analisis->arbol.nodos;
    L.Anteponer(nodos[static_cast<size_t>(y)].ini, QStringLiteral("kal_divisor("));
    L.Agregar(nodos[static_cast<size_t>(y)].fin, QStringLiteral(")"));
    return true;
}

// A column the statement returns without a name of its own is named by the engine
// after its expression's text: one computed exactly keeps the name its text as
// written gives it (not the functions it became).
void NombresDeExactas(Lista& L, const QVarLengthArray<int, 8>& exactas) {
    const Arbol& a = L.analisis->arbol;
    if (a.clase != ClaseSentencia::Consulta || a.consulta < 0) return;
    const Bloque& b = a.bloques[static_cast<size_t>(a.consulta)];
    for (int k = 0; k < b.nsalidas; ++k) {
        const Salida& s = a.salidas[static_cast<size_t>(b.salidas0 + k)];
        if (s.expr < 0 || s.nombre >= 0) continue;
        const Nodo& e = a.nodos[static_cast<size_t>(s.expr)];
        bool editada = false;
        for (const int j : exactas) editada = editada || (j >= e.ini && j <= e.fin);
        // (a value converted whole is named by its conversion)
        for (const Rama& r : L.analisis->tipado.ramas) editada = editada && !(r.ini <= e.ini && r.fin >= e.fin);
        if (editada) L.Agregar(e.fin, QStringLiteral(" AS ") + Citado(L.Original(e.ini, e.fin)));
    }
}

}  // namespace

// "+" is SQL Server's concatenation as well as its addition, and both "+" and "-"
// move dates by days: the types say which each one is. Between texts it joins ("||"),
// between numbers the engine's own operator adds; otherwise the registered kal_suma /
// kal_resta decide on the values, as the server decides on the types.
void Concatenaciones(Lista& L, bool enteros) {
    if (!L.analisis) return;
    const Arbol& a = L.analisis->arbol;
    const std::vector<Tipo>& tipos = L.analisis->tipado.nodos;
    const bool completo = L.analisis->tipado.completo;
    // the first tokens of the expressions computed exactly
    QVarLengthArray<int, 8> exactas;
    // (a node's operands come before it: the inner calls are written first, the outer
    // ones around them)
    // The whole-number steps, and the parentheses around them: a chain of them is
    // written whole at its topmost one, as one call however long it is.
    const size_t nodos = a.nodos.size();
    const bool pasos = (completo || L.analisis->tipado.definicion) && enteros && nodos <= tipos.size();
    // (and the operations between money and decimals, where the types are known: a
    // table's definition too, whose computed columns have the server's types)
    const bool operaciones = (completo || L.analisis->tipado.definicion) && nodos <= tipos.size();
    Cadenas& cadenas = LasCadenas();
    if (pasos || operaciones) {
        cadenas.paso.assign(nodos, 0);
        cadenas.exacta.assign(nodos, 0);
        cadenas.padre.assign(nodos, -1);
        if (cadenas.valores.size() < nodos) cadenas.valores.resize(nodos);
        cadenas.aparte.assign(nodos, 0);  // (whatever an earlier statement left, had it failed midway)
        for (size_t k = 0; k < nodos; ++k) {
            const Nodo& n = a.nodos[k];
            for (int h = n.hijo; h >= 0; h = a.nodos[static_cast<size_t>(h)].hermano) cadenas.padre[static_cast<size_t>(h)] = static_cast<int>(k);
            if (n.clase == ClaseNodo::Parentesis) {
                const bool exacta = n.hijo >= 0 && cadenas.exacta[static_cast<size_t>(n.hijo)] != 0;
                cadenas.paso[k] = n.hijo >= 0 && cadenas.paso[static_cast<size_t>(n.hijo)] != 0 &&
                                          (exacta ? EsExacto(tipos[k]) : EsEnteroDelServidor(tipos[k].ad))
                                      ? 'p'
                                      : 0;
                cadenas.exacta[k] = exacta && cadenas.paso[k] != 0;
            } else if (pasos && (n.clase == ClaseNodo::Operacion || n.clase == ClaseNodo::Signo)) {
                cadenas.paso[k] = PasoEntero(L, n, tipos[k], tipos);
            }
            if (operaciones && cadenas.paso[k] == 0 && n.clase == ClaseNodo::Operacion && EsExacto(tipos[k])) {
                cadenas.paso[k] = OperadorExacto(L, n, tipos);
                cadenas.exacta[k] = cadenas.paso[k] != 0;
            }
        }
    }
    for (size_t k = 0; k < nodos; ++k) {
        const Nodo& n = a.nodos[k];
        if ((pasos || operaciones) && cadenas.paso[k] != 0) {
            const int padre = cadenas.padre[k];
            if (padre < 0 || cadenas.paso[static_cast<size_t>(padre)] == 0 || cadenas.exacta[static_cast<size_t>(padre)] != cadenas.exacta[k]) {
                EscribirCadena(L, cadenas, static_cast<int>(k), tipos);
                exactas.push_back(n.ini);
            }
            continue;
        }
        if (completo && k < tipos.size() && EsExacto(tipos[k])) {
            if (n.clase == ClaseNodo::Llamada) {
                if (SumaExacta(L, n, tipos) || FuncionExacta(L, n, tipos[k], tipos)) exactas.push_back(n.ini);
                continue;
            }
            if (n.clase == ClaseNodo::Operacion && OperacionExacta(L, n, tipos[k], tipos)) {
                exactas.push_back(n.ini);
                continue;
            }
        }
        if (pasos) {
            const bool hecha = n.clase == ClaseNodo::Llamada ? SumaEntera(L, n, tipos[k], tipos) || FuncionExacta(L, n, tipos[k], tipos)
                               : n.clase == ClaseNodo::Operacion && DivisorComprobado(L, n);
            if (hecha) {
                exactas.push_back(n.ini);
                continue;
            }
        }
        if (n.clase != ClaseNodo::Operacion) continue;
        const Suma s = L.Est(n.op).suma;
        if (s == Suma::Ninguna || s == Suma::Nativa) continue;
        const bool mas = L.EsSimbolo(n.op, "+");
        if (s == Suma::Concatenar) {
            if (mas) L.Reemplazar(n.op, QStringLiteral("||"));
            continue;
        }
        const int x = n.hijo;
        const int y = x >= 0 ? a.nodos[static_cast<size_t>(x)].hermano : -1;
        if (y < 0) continue;
        L.Anteponer(a.nodos[static_cast<size_t>(x)].ini, mas ? QStringLiteral("kal_suma(") : QStringLiteral("kal_resta("));
        L.Reemplazar(n.op, QStringLiteral(","));
        L.Agregar(a.nodos[static_cast<size_t>(y)].fin, QStringLiteral(")"));
    }
    if (!exactas.isEmpty()) NombresDeExactas(L, exactas);
}

namespace {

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

// How a whole number of the provider type `tipo` is read (an int unless it is a
// smallint, a tinyint or a bigint).
Lectura LecturaEntera(int tipo) {
    switch (tipo) {
        case adSmallInt: return Lectura::EnteroCorto;
        case adTinyInt: return Lectura::Byte;
        case adBigInt: return Lectura::EnteroLargo;
        default: return Lectura::Entero;
    }
}

// A number as written going into a whole-number column of type `tipo`: cut to a whole
// number, and refused as the server refuses it when out of the column's range (an int
// written, or a decimal, a float).
void NumeroEnEntero(Lista& L, int i, int tipo) {
    const QStringView v = L.Vista(i);
    qint64 n = 0;
    ErrorConversion e;
    if (!EnteroDeNumero(v, LecturaEntera(tipo), &n, &e)) {
        if (e.nativo != 0) throw Falla{e.mensaje, e};
        return;
    }
    if (v.contains(QLatin1Char('e')) || v.contains(QLatin1Char('E')) || v.contains(QLatin1Char('.'))) L.Reemplazar(i, QString::number(n));
}

// A value of a type the server converts into another only when asked (CAST or
// CONVERT): a date into a number or a bit. The statement is refused as a whole (257).
[[noreturn]] void FallarConversionImplicita(const QString& desde, int ad) {
    const QString hacia = NombreDeTipo(ad);
    ErrorConversion e;
    e.nativo = 257;
    e.estado = QStringLiteral("42000");
    e.mensaje = QStringLiteral("Implicit conversion from data type %1 to %2 is not allowed. Use the CONVERT function to run this query.")
                    .arg(desde, hacia);
    throw Falla{e.mensaje, e};
}

// A value going into a column is kept as the column keeps it: a text read as a date
// or a number when the column is one (refused as the server refuses it), a decimal
// number cut to a whole one in an integer column, a decimal or money at its scale
// (rounded half away from zero), a smalldatetime to the minute, a number written into
// a text column as it is written (1.50 stays "1.50"), a char(n) or nchar(n) padded with
// blanks to n.
void Almacenar(Lista& L, const Guardado& g) {
    const Esquema::Columna& c = *g.columna;
    const int a = g.ini, b = g.fin;
    if (a < 0 || b < a || b >= L.size()) return;
    const bool columnaEntera = EsTipoEntero(c.tipo) && c.tipo != adBoolean;
    if ((g.tipo == adDBTimeStamp || g.tipo == adDate || g.tipo == adDBDate) && !g.literal &&
        (EsTipoEntero(c.tipo) || c.tipo == adCurrency || c.tipo == adNumeric || c.tipo == adDouble || c.tipo == adSingle))
        FallarConversionImplicita(QStringLiteral("datetime"), c.tipo);
    const bool fija = (c.tipo == adChar || c.tipo == adWChar) && c.largo > 0;
    // a varchar(n) or nvarchar(n): the blanks at the end of a text that go past n are
    // dropped (only blanks: anything more is refused by the column's length)
    const bool variable = (c.tipo == adVarChar || c.tipo == adVarWChar) && c.largo > 0 && !g.numero;
    auto rellenar = [&] {
        if (!fija && !variable) return;
        L.Anteponer(a, QStringLiteral("kal_relleno("));
        L.Agregar(b, fija ? QStringLiteral(", %1)").arg(c.largo) : QStringLiteral(", %1, 0)").arg(c.largo));
    };
    if (c.clase == ClaseColumna::Texto && L.EsSimbolo(a, "-") && L.Sig(a) == b && L.EsTipo(b, T::Numero)) {
        // a negative number into a text column: as it is written too (-1.50 stays "-1.50")
        const QStringView v = L.Vista(b);
        bool decimal = !v.isEmpty();
        for (const QChar ch : v) decimal = decimal && (ch.isDigit() || ch == QLatin1Char('.'));
        if (decimal) {
            L.Reemplazar(a, QString());
            L.Reemplazar(b, QStringLiteral("'-") + v.toString() + QLatin1Char('\''));
        }
        return rellenar();
    }
    if (g.numero && a == b) {
        const QStringView v = L.Vista(a);
        if (c.clase == ClaseColumna::Texto) {
            if (v.contains(QLatin1Char('e')) || v.contains(QLatin1Char('E'))) {
                bool ok = false;
                const double d = v.toDouble(&ok);
                if (ok) L.Reemplazar(a, QLatin1Char('\'') + TextoDeFlotante(d) + QLatin1Char('\''));
                return rellenar();
            }
            bool decimal = true;
            for (const QChar ch : v) decimal = decimal && (ch.isDigit() || ch == QLatin1Char('.'));
            if (decimal) L.Reemplazar(a, QLatin1Char('\'') + v.toString() + QLatin1Char('\''));
            return rellenar();
        }
        if (columnaEntera) {
            NumeroEnEntero(L, a, c.tipo);
            return;
        }
    }
    const Tipo destino = TipoDeColumna(c);
    if (c.tipo == adBoolean) {
        // a bit: any number but 0 is 1 (a number written so is written as its bit); a
        // value of another type converted as the server converts it (a text: 'TRUE',
        // 'FALSE' or a whole number)
        if (g.numero && a == b) {
            const QStringView v = L.Vista(a);
            if (v != QLatin1String("0") && v != QLatin1String("1")) {
                bool ok = false;
                const double d = v.toDouble(&ok);
                if (ok) L.Reemplazar(a, d != 0 ? QStringLiteral("1") : QStringLiteral("0"));
            }
            return;
        }
        if (g.literal) return;  // (read into the type as it is bound)
        Tipo origen;
        origen.ad = g.tipo;
        origen.textual = g.textual;
        if (!NecesitaConversion(origen, destino)) return;
        L.Anteponer(a, QStringLiteral("kal_a("));
        L.Agregar(b, QStringLiteral(", %1, %2)").arg(CodigoDeTipo(destino)).arg(g.tipo != adEmpty ? g.tipo : adVarWChar));
        return;
    }
    const bool numero = EsTipoEntero(g.tipo) || g.tipo == adNumeric || g.tipo == adCurrency || g.tipo == adDouble || g.tipo == adSingle;
    const bool fecha = g.tipo == adDBTimeStamp || g.tipo == adDate || g.tipo == adDBDate;
    if (c.clase == ClaseColumna::Fecha && !g.literal && (g.numero || numero || (c.minuto && fecha))) {
        // a number: the server's date (days from 1900-01-01), refused beyond the type's
        // range; a date into a smalldatetime: to its minute, within its range
        L.Anteponer(a, QStringLiteral("kal_a("));
        L.Agregar(b, QStringLiteral(", %1, %2)").arg(CodigoDeTipo(destino)).arg(g.numero && g.tipo == adEmpty ? adDouble : g.tipo));
        return;
    }
    if (columnaEntera || c.escala >= 0) {
        // a number column: converted into its type and checked against its range (a
        // decimal or money rounded to its decimals), unless it is a column of a type
        // that fits, or a text literal (read into the type as it is bound)
        Tipo origen;
        origen.ad = g.tipo;
        origen.textual = g.textual;
        if (g.literal && columnaEntera) return;
        if (g.esColumna && g.tipo != adEmpty && !NecesitaConversion(origen, destino)) return;
        NumeroEnCifras(L, a, b);
        L.Anteponer(a, QStringLiteral("kal_a("));
        L.Agregar(b, QStringLiteral(", %1, %2)").arg(CodigoDeTipo(destino)).arg(g.literal ? adVarChar : g.tipo));
        return;
    }
    if (!g.literal && !g.numero) {
        // a text into a date
        const Lectura lectura = LecturaDeTipo(destino);
        if (EsTipoTextoProveedor(g.tipo) && (lectura == Lectura::Fecha || EsLecturaNumerica(lectura))) {
            L.Anteponer(a, QStringLiteral("kal_convertir("));
            L.Agregar(b, QStringLiteral(", ") + QString::number(static_cast<int>(lectura)) + QLatin1Char(')'));
        }
    }
    if (c.minuto) {
        L.Anteponer(a, QStringLiteral("kal_minuto("));
        L.Agregar(b, QStringLiteral(")"));
    }
    rellenar();
}

}  // namespace

// What the types ask of the values: kept as their columns keep them, a text compared
// with a date read as a date, and the columns of INSERT without a list into a table
// with an IDENTITY named.
void Guardar(Lista& L) {
    if (!L.analisis) return;
    const Tipado& t = L.analisis->tipado;
    for (const Guardado& g : t.guardados) Almacenar(L, g);
    for (const auto& [a, b] : t.fechasDeTexto) {
        L.Anteponer(a, QStringLiteral("kal_convertir("));
        L.Agregar(b, QStringLiteral(", ") + QString::number(static_cast<int>(Lectura::Fecha)) + QLatin1Char(')'));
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
        if (!x.columna || x.columna->identidad) return;  // the rows give every column (or not known)
    QStringList nombres;
    for (const auto& c : *a.objetivo)
        if (!c.identidad) nombres << NombreSqlite(c.nombre);
    L.Agregar(a.finObjetivo, QStringLiteral(" (") + nombres.join(QStringLiteral(", ")) + QLatin1Char(')'));
}

// ---------------------------------------------------------------------------
// Literals
// ---------------------------------------------------------------------------

namespace {

// The literal at `i` is the expression of CONVERT(type, expr, style) (what a statement
// the tree did not read says of it).
bool ArgumentoDeConvertConEstilo(const Lista& L, int i) {
    const int coma = L.Ant(i);
    if (!L.EsTipo(coma, T::Coma)) return false;
    // (its parenthesis is a few tokens back, before the type: no further is looked at)
    int abre = -1;
    for (int j = coma; j >= 0 && j >= coma - 64; --j)
        if (L.ClaseDe(j) == T::Abre && L.Prof(j) == L.Prof(i) - 1) {
            abre = j;
            break;
        }
    if (abre < 0 || !L.EsClave(L.Ant(abre), Clave::Convert)) return false;
    const int cierre = L.Cierre(abre);
    return cierre < L.size() && L.Comas(abre, cierre).size() == 2;
}

// "?n", the mark of the parameter n in the text (the first ones written once). From
// the 100th on, "?": the engine numbers it next, as every mark before it stands in the
// text in the order of the parameters (a numbered mark is looked up among those before
// it, each time: a long list of them costs the square of its length); `antesDeCifra`:
// the text goes on with a digit right after it, the number is written.
QString MarcaDeParametro(int n, bool antesDeCifra) {
    // "?1" to "?99" written once; each mark a text over them (nothing counted or copied)
    static const struct Marcas {
        char16_t texto[99 * 3];
        qsizetype ini[100], largo[100];
        Marcas() {
            qsizetype k = 0;
            for (int m = 1; m < 100; ++m) {
                ini[m] = k;
                texto[k++] = u'?';
                if (m >= 10) texto[k++] = static_cast<char16_t>(u'0' + m / 10);
                texto[k++] = static_cast<char16_t>(u'0' + m % 10);
                largo[m] = k - ini[m];
            }
        }
    } marcas;
    if (n >= 1 && n < 100) return QString::fromRawData(reinterpret_cast<const QChar*>(marcas.texto + marcas.ini[n]), marcas.largo[n]);
    if (!antesDeCifra) return QStringLiteral("?");
    return QStringLiteral("?") + QString::number(n);
}

// The literals read as money or decimals whose value goes straight into kal_a, which
// reads a text as the server does, with every digit: the value of a CAST or CONVERT
// into a decimal or money (kal_a of the conversions), and one stored into a money or
// decimal column (kal_a of the stored values). By token: 1 for each.
std::vector<std::uint8_t> LiteralesAConversion(const Lista& L) {
    std::vector<std::uint8_t> r(static_cast<size_t>(L.size()), 0);
    for (const Guardado& g : L.analisis->tipado.guardados)
        if (g.literal && g.ini == g.fin && L.EnRango(g.ini) && g.columna && g.columna->escala >= 0 &&
            (g.columna->tipo == adCurrency || g.columna->tipo == adNumeric))
            r[static_cast<size_t>(g.ini)] = 1;
    const std::vector<Nodo>& nodos = L.analisis->arbol.nodos;
    for (const Nodo& n : nodos) {
        if (n.clase != ClaseNodo::Conversion || (n.tipoDestino != adNumeric && n.tipoDestino != adCurrency) || !Explicita(L, n.op))
            continue;
        int x = n.hijo;
        while (x >= 0 && nodos[static_cast<size_t>(x)].clase == ClaseNodo::Parentesis) x = nodos[static_cast<size_t>(x)].hijo;
        if (x >= 0 && nodos[static_cast<size_t>(x)].clase == ClaseNodo::Literal && L.EnRango(nodos[static_cast<size_t>(x)].ini))
            r[static_cast<size_t>(nodos[static_cast<size_t>(x)].ini)] = 1;
    }
    return r;
}

// The numbers as written (of a class: ClaseDeNumero) that become parameters of the
// rewrite, by token: how each is read (its Lectura plus one; 0: none). A number going
// straight into a column, which the column's conversion (Almacenar) takes by its type
// alone, or on its value as it is bound (ConvertirNumero does what Almacenar does to
// the text: a whole-number column's range and cut, a bit, a text column's digits as
// written); and a number compared with a column of numbers, which stays as written.
// Any other keeps its digits in the rewrite (TOP n, a length, a style, a step of whole
// numbers the rewrite works out, an argument of a function): its text is part of what
// the statements that share the rewrite hold.
std::vector<std::uint8_t> NumerosComoValores(const Lista& L) {
    std::vector<std::uint8_t> r(static_cast<size_t>(L.size()), 0);
    if (!L.analisis || !L.analisis->tipado.completo) return r;
    const Tipado& t = L.analisis->tipado;
    auto comoSeEscribe = [&](int i) {
        return static_cast<std::uint8_t>(
            1 + static_cast<int>(L.Leidos().Escrito(i).contains(QLatin1Char('.')) ? Lectura::Flotante : Lectura::EnteroLargo));
    };
    auto deClase = [&](int i) { return L.EnRango(i) && L.ClaseDe(i) == T::Numero && L.Est(i).ordinal >= 0; };
    const std::vector<Nodo>& nodos = L.analisis->arbol.nodos;
    // (a number in a column of a select list, also one INSERT ... SELECT stores, keeps
    // its digits: the engine names a column by its text)
    std::vector<std::uint8_t> salida(static_cast<size_t>(L.size()), 0);
    for (const Salida& x : L.analisis->arbol.salidas) {
        if (x.expr < 0) continue;
        const Nodo& e = nodos[static_cast<size_t>(x.expr)];
        for (int j = std::max(e.ini, 0); j <= e.fin && j < L.size(); ++j) salida[static_cast<size_t>(j)] = 1;
    }
    for (const Guardado& g : t.guardados) {
        if (!g.columna || !L.EnRango(g.ini) || salida[static_cast<size_t>(g.ini)]) continue;
        // (a negative number: converted by its type alone, kal_a of it or as it is; a
        // text column keeps its digits as written, which the rewrite writes)
        if (L.EsSimbolo(g.ini, "-") && L.Sig(g.ini) == g.fin && deClase(g.fin)) {
            if (g.columna->clase != ClaseColumna::Texto) r[static_cast<size_t>(g.fin)] = comoSeEscribe(g.fin);
            continue;
        }
        if (!g.numero || g.ini != g.fin || !deClase(g.ini)) continue;
        const Esquema::Columna& c = *g.columna;
        std::uint8_t lectura = 0;
        if (c.clase == ClaseColumna::Texto) lectura = 1 + static_cast<int>(Lectura::Texto);
        else if (c.tipo == adInteger || c.tipo == adSmallInt || c.tipo == adTinyInt || c.tipo == adBigInt)
            lectura = static_cast<std::uint8_t>(1 + static_cast<int>(LecturaEntera(c.tipo)));
        else if (c.tipo == adBoolean) lectura = 1 + static_cast<int>(Lectura::Bit);
        else if (c.escala >= 0 || c.clase == ClaseColumna::Fecha || c.tipo == adDouble || c.tipo == adSingle) lectura = comoSeEscribe(g.ini);
        r[static_cast<size_t>(g.ini)] = lectura;
    }
    auto numerica = [&](int n) {
        const int ad = t.nodos[static_cast<size_t>(n)].ad;
        return ad == adInteger || ad == adSmallInt || ad == adTinyInt || ad == adBigInt || ad == adNumeric || ad == adCurrency ||
               ad == adDouble || ad == adSingle;
    };
    // (the token of a number as written, or of a negative one, at node `n`; -1: none)
    auto numero = [&](int n) {
        const Nodo* x = &nodos[static_cast<size_t>(n)];
        if (x->clase == ClaseNodo::Signo && L.EsSimbolo(x->op, "-") && x->hijo >= 0) x = &nodos[static_cast<size_t>(x->hijo)];
        return x->clase == ClaseNodo::Numero && deClase(x->ini) && !salida[static_cast<size_t>(x->ini)] ? x->ini : -1;
    };
    for (const Nodo& n : nodos) {
        if (n.clase != ClaseNodo::Comparacion || n.hijo < 0) continue;
        const int x = n.hijo, y = nodos[static_cast<size_t>(x)].hermano;
        if (y < 0 || static_cast<size_t>(y) >= t.nodos.size()) continue;
        const Nodo& a = nodos[static_cast<size_t>(x)];
        const Nodo& b = nodos[static_cast<size_t>(y)];
        if (const int i = numero(x); i >= 0 && b.clase == ClaseNodo::Columna && numerica(y)) r[static_cast<size_t>(i)] = comoSeEscribe(i);
        if (const int i = numero(y); i >= 0 && a.clase == ClaseNodo::Columna && numerica(x)) r[static_cast<size_t>(i)] = comoSeEscribe(i);
    }
    return r;
}

// A number as written with more digits than a decimal holds (38, those before the
// point from the first that is not 0, and all after it): the server refuses the
// statement (1007). A real (with an exponent) or a binary (0x...) has no such bound.
void PrecisionDeNumero(QStringView v) {
    int cifras = 0;
    bool punto = false;
    for (const QChar ch : v) {
        if (ch == QLatin1Char('.')) {
            punto = true;
            continue;
        }
        if (!ch.isDigit()) return;  // (1e3, 0x1F)
        if (cifras == 0 && !punto && ch == QLatin1Char('0')) continue;
        ++cifras;
    }
    if (cifras <= kPrecisionMaxima) return;
    ErrorConversion e;
    e.nativo = kErrorPrecision;
    e.estado = QStringLiteral("42000");
    e.mensaje = QStringLiteral("The number '%1' is out of the range for numeric representation (maximum precision 38).").arg(v);
    throw Falla{e.mensaje, e};
}

}  // namespace

// Each literal as the types read it: a value becomes a parameter of the rewrite (when
// the list makes them), the others are written as the engine keeps their values (a
// date, a number, the text as written); one the server would not convert fails the
// statement with the server's error.
void Literales(Lista& L) {
    const bool completo = L.analisis && L.analisis->tipado.completo;
    if (L.parametrizar) {
        int valores = 0;
        for (int i = 0; i < L.size(); ++i)
            valores += (L.ClaseDe(i) == T::Cadena && L.Est(i).valor) || (L.ClaseDe(i) == T::Numero && L.Est(i).ordinal >= 0) ? 1 : 0;
        // More than the engine takes (a long IN list): all of them written in the text.
        if (valores > kParametrosMaximos) L.parametrizar = false;
        else L.parametros.reserve(static_cast<size_t>(valores));
    }
    // (by token: a literal of money or decimals whose value goes straight into kal_a)
    std::vector<std::uint8_t> aConversion;
    auto directo = [&](int i, Lectura lectura) {
        if (!completo || (lectura != Lectura::Decimal && lectura != Lectura::Moneda)) return false;
        if (aConversion.empty()) aConversion = LiteralesAConversion(L);
        return aConversion[static_cast<size_t>(i)] != 0;
    };
    // (by token: how a number that becomes a parameter is read)
    std::vector<std::uint8_t> numeros;
    for (int i = 0; i < L.size(); ++i) {
        if (L.parametrizar && L.Borrado(i) && L.Est(i).ordinal >= 0) {
            // (a literal an earlier rule took out of its place, its value written
            // elsewhere or read: its text is the rewrite's)
            L.fijos.emplace_back(L.Est(i).ordinal, L.Leidos().Escrito(i).toString());
            continue;
        }
        if (!L.EsTipo(i, T::Cadena)) {
            if (!L.EsTipo(i, T::Numero)) continue;
            if (L.Leidos().Escrito(i).size() > kPrecisionMaxima) PrecisionDeNumero(L.Leidos().Escrito(i));
            if (!L.parametrizar || L.Est(i).ordinal < 0) continue;
            if (numeros.empty()) numeros = NumerosComoValores(L);
            const QStringView escrito = L.Leidos().Escrito(i);
            if (const std::uint8_t n = numeros[static_cast<size_t>(i)]; n != 0 && !L.Propio(i)) {
                // (one the column refuses stays in the text: refused where the rule that
                // converts it fails, after the literals before it)
                const Lectura lectura = static_cast<Lectura>(n - 1);
                QString valor;
                if (ConvertirNumero(escrito, lectura, &valor)) {
                    L.parametros.push_back({L.Est(i).ordinal, lectura});
                    L.Reemplazar(i, MarcaDeParametro(static_cast<int>(L.parametros.size()), L.ClaseDe(i + 1) == T::Numero));
                    continue;
                }
            }
            L.fijos.emplace_back(L.Est(i).ordinal, escrito.toString());
            continue;
        }
        Estado& e = L.Est(i);
        const bool conEstilo = !completo && ArgumentoDeConvertConEstilo(L, i);  // read with its own style
        if (L.parametrizar && e.ordinal >= 0) {
            // (a value the server would not convert fails here, in the order of the
            // text, as it fails when written in the text; one converted when a row
            // reaches it stays in the text, converted there)
            bool porFila = false;
            if (e.valor && e.lectura != Lectura::Texto && e.lectura != Lectura::FechaSiParece) {
                QString valor;
                ErrorConversion error;
                if (!ConvertirLiteral(L.Vista(i), e.lectura, &valor, &error) && !L.sinRechazar) {
                    porFila = completo && L.analisis->tipado.porFila[static_cast<size_t>(i)];
                    if (!porFila) throw Falla{error.mensaje, error};
                }
            }
            if (e.valor && !porFila) {
                // (one that goes straight into kal_a is bound as its text: kal_a reads
                // every digit of it; a real would not hold them)
                L.parametros.push_back({e.ordinal, directo(i, e.lectura) ? Lectura::Texto : e.lectura});
                L.Reemplazar(i, MarcaDeParametro(static_cast<int>(L.parametros.size()), L.ClaseDe(i + 1) == T::Numero));
                continue;
            }
            L.fijos.emplace_back(e.ordinal, L.Cadena(i));
        }
        if (conEstilo) continue;
        switch (e.lectura) {
            case Lectura::Texto: break;  // as written (N'...' without its N)
            case Lectura::FechaSiParece: {
                const QString iso = FechaDeLiteral(L.Vista(i));
                if (!iso.isEmpty()) L.Reemplazar(i, QLatin1Char('\'') + iso + QLatin1Char('\''));
                break;
            }
            default: {
                QString valor;
                ErrorConversion error;
                if (!ConvertirLiteral(L.Vista(i), e.lectura, &valor, &error)) {
                    // a branch's value is converted when a row reaches it: refused then
                    if (!L.sinRechazar && (!completo || !L.analisis->tipado.porFila[static_cast<size_t>(i)]))
                        throw Falla{error.mensaje, error};
                    L.Anteponer(i, QStringLiteral("kal_convertir("));
                    L.Agregar(i, QStringLiteral(", ") + QString::number(static_cast<int>(e.lectura)) + QLatin1Char(')'));
                    break;
                }
                // a number with more digits than a real holds that goes straight into
                // kal_a: written as the text of its digits, which kal_a reads whole
                const QStringView cifras = valor.startsWith(QLatin1Char('-')) ? QStringView(valor).mid(1) : QStringView(valor);
                const bool ancho = directo(i, e.lectura) && NumeroAncho(cifras);
                L.Reemplazar(i, e.lectura == Lectura::Fecha || ancho ? QLatin1Char('\'') + valor + QLatin1Char('\'') : valor);
                break;
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Collations
// ---------------------------------------------------------------------------

namespace {

// COLLATE <server collation> in an expression: the embedded engine's CI_AS for the
// case-insensitive ones, exact comparison for the others.
void ColacionesExplicitas(Lista& L) {
    for (int i = 0; i < L.size(); ++i) {
        if (!L.EsClave(i, Clave::Collate)) continue;
        const int n = L.Sig(i);
        if (!L.EsNombreOPalabra(n)) Fallar(QStringLiteral("COLLATE without a collation name"));
        const QString c = SinDelimitar(L.Cadena(n)).toUpper();
        L.Reemplazar(n, c.contains(QLatin1String("_CI")) || c == QLatin1String(kColacion) ? QString::fromLatin1(kColacion)
                                                                                          : QStringLiteral("BINARY"));
    }
}

}  // namespace

// The server compares every text with the database's collation, also the result of a
// function (LTRIM(RTRIM(F)) = 'x ') or a column declared without one; the engine would
// compare those exactly. A text literal compared with something (the tree says which),
// and the left side of IN (a list of literals), carry the collation CI_AS explicitly;
// not one that meets a date or a number (compared as such: a date column's index
// narrows the range).
void Colaciones(Lista& L) {
    if (L.presentes.colacion) ColacionesExplicitas(L);
    if (!L.analisis) return;
    static const QString colacion0 = QStringLiteral(" COLLATE ") + QString::fromLatin1(kColacion);
    static const QString colacion1 = colacion0 + QLatin1Char(' ');
    // a word written right after the token ('x'and) needs a blank after the clause
    auto pegado = [&L](int i) {
        const T c = L.ClaseDe(i + 1);
        return L.EnRango(i + 1) && (c == T::Palabra || c == T::Numero || c == T::Cadena || c == T::Nombre || c == T::Variable);
    };
    const Tipado& t = L.analisis->tipado;
    for (const auto& [i, lectura] : t.comparados) {
        if (L.Borrado(i)) continue;
        const Lectura l = t.completo ? lectura : Lectura::FechaSiParece;
        if (l == Lectura::Fecha || EsLecturaNumerica(l)) continue;
        if (L.ClaseDe(i) == T::Cadena && L.EsClave(L.Sig(i), Clave::Collate)) continue;  // its own collation
        L.Agregar(i, pegado(i) ? colacion1 : colacion0);
    }
}

// ---------------------------------------------------------------------------
// LIKE between Unicode texts
// ---------------------------------------------------------------------------

namespace {

bool EsTipoAncho(int ad) { return ad == adWChar || ad == adVarWChar || ad == adLongVarWChar; }

// Whether an expression is a Unicode text as the server types it: an N'...' literal,
// a column of nchar, nvarchar or ntext, a conversion into one, or an expression over
// one (a function, a concatenation, CASE, a subquery's value).
bool EsUnicode(const Lista& L, const Arbol& a, const Tipado& t, int n) {
    const Nodo& x = a.nodos[static_cast<size_t>(n)];
    switch (x.clase) {
        case ClaseNodo::Literal: return (L.Leidos()[x.ini].marcas & kNacional) != 0;
        case ClaseNodo::Columna: return EsTipoAncho(t.nodos[static_cast<size_t>(n)].ad);
        case ClaseNodo::Conversion: return EsTipoAncho(x.tipoDestino);
        case ClaseNodo::Parentesis:
        case ClaseNodo::Llamada:
        case ClaseNodo::Operacion:
        case ClaseNodo::Caso: {
            bool r = false;
            a.Hijos(n, [&](int h) { r = r || EsUnicode(L, a, t, h); });
            return r;
        }
        case ClaseNodo::Subconsulta: {
            if (x.consulta < 0) return false;
            const Bloque& b = a.bloques[static_cast<size_t>(x.consulta)];
            if (b.nsalidas < 1) return false;
            const int e = a.salidas[static_cast<size_t>(b.salidas0)].expr;
            return e >= 0 && EsUnicode(L, a, t, e);
        }
        default: return false;
    }
}

}  // namespace

// x [NOT] LIKE y [ESCAPE z] with a Unicode side: kal_como(x, y[, z]), which counts the
// value's trailing blanks as the server's Unicode LIKE does (the engine's like, as
// registered, leaves them out, as the server's LIKE between non-Unicode texts does).
void ComoUnicode(Lista& L) {
    if (!L.analisis || !L.analisis->tipado.completo) return;
    const Arbol& a = L.analisis->arbol;
    const Tipado& t = L.analisis->tipado;
    for (size_t n = 0; n < a.nodos.size(); ++n) {
        const Nodo& x = a.nodos[n];
        if (x.clase != ClaseNodo::Como) continue;
        int h[3] = {-1, -1, -1};
        int k = 0;
        a.Hijos(static_cast<int>(n), [&](int c) {
            if (k < 3) h[k++] = c;
        });
        if (k < 2) continue;
        bool unicode = false;
        for (int j = 0; j < k && !unicode; ++j) unicode = EsUnicode(L, a, t, h[j]);
        if (!unicode) continue;
        const int valor = a.nodos[static_cast<size_t>(h[0])].ini;
        const int fin = a.nodos[static_cast<size_t>(h[k - 1])].fin;
        if (!L.EnRango(valor) || !L.EnRango(fin) || !L.EnRango(x.op)) continue;
        if (x.negado) L.Borrar(L.Ant(x.op), L.Ant(x.op));
        L.Anteponer(valor, x.negado ? QStringLiteral("NOT kal_como(") : QStringLiteral("kal_como("));
        L.Reemplazar(x.op, QStringLiteral(","));
        if (k == 3) L.Reemplazar(L.Ant(a.nodos[static_cast<size_t>(h[2])].ini), QStringLiteral(","));
        L.Agregar(fin, QStringLiteral(")"));
    }
}

// ---------------------------------------------------------------------------
// TOP
// ---------------------------------------------------------------------------

namespace {
// " LIMIT n", written at once (n is not negative).
[[gnu::noinline]] QString Limite(qlonglong n) {
    char cifras[24];
    int k = 0;
    do {
        cifras[k++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    static constexpr char kPalabra[] = " LIMIT ";
    constexpr int kLargo = sizeof(kPalabra) - 1;
    QString r(kLargo + k, Qt::Uninitialized);
    QChar* p = r.data();
    for (int j = 0; j < kLargo; ++j) *p++ = QLatin1Char(kPalabra[j]);
    while (k > 0) *p++ = QLatin1Char(cifras[--k]);
    return r;
}

bool EsOperadorConjunto(const Lista& L, int i) {
    if (!L.EsTipo(i, T::Palabra)) return false;
    const Clave c = L.Codigo(i);
    return c == Clave::Union || c == Clave::Except || c == Clave::Intersect;
}
}  // namespace

// TOP n of each SELECT becomes LIMIT n at the end of that SELECT (of its member, in
// parentheses, when it is one of a UNION's); TOP 100 PERCENT is dropped.
void Top(Lista& L) {
    for (int s = 0; s < L.size(); ++s) {
        if (!L.EsClave(s, Clave::Select)) continue;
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
            cuenta = L.Vista(dentro);
            finTop = c;
        } else if (L.EsTipo(n, T::Numero)) {
            cuenta = L.Vista(n);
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
        if (L.EsClave(k, Clave::With) && L.EsClave(L.Sig(k), Clave::Ties)) Fallar(QStringLiteral("TOP ... WITH TIES is not supported"));
        bool entero = false;
        const qlonglong v = cuenta.toLongLong(&entero);
        if (!entero || v < 0) Fallar(QStringLiteral("TOP needs a whole number"));
        L.Borrar(top, finTop);
        if (!limitar) continue;
        // The extent of this SELECT at its depth.
        const int prof = L.Prof(s);
        int fin = L.size();
        std::vector<int> conjuntos;
        int orden = -1;
        // (up to the set operator after it, when there is one: a long UNION is read once
        // whatever the number of its members with TOP)
        int x = s + 1;
        for (; x < L.size(); ++x) {
            if (L.ClaseDe(x) == T::Cierra && L.Prof(x) < prof) {
                fin = x;
                break;
            }
            if (L.Prof(x) != prof || !L.Significativo(x)) continue;
            if (EsOperadorConjunto(L, x)) {
                conjuntos.push_back(x);
                break;
            }
            if (L.EsClave(x, Clave::Order) && L.EsClave(L.Sig(x), Clave::By)) orden = x;
            if (L.ClaseDe(x) == T::PuntoComa) {
                fin = x;
                break;
            }
        }
        TrabajoDeLectura() += static_cast<std::uint64_t>(x - s);
        // Compound statements: set operators at this depth before or after the SELECT.
        bool compuesto = !conjuntos.empty();
        for (x = L.Ant(s); x >= 0 && !compuesto; --x) {
            ++TrabajoDeLectura();
            if (L.ClaseDe(x) == T::Abre && L.Prof(x) < prof) break;
            if (L.Prof(x) == prof && EsOperadorConjunto(L, x)) compuesto = true;
        }
        const QString limite = Limite(v);
        if (!compuesto) {
            L.Agregar(L.Ant(fin), limite);
        } else {
            const int finMiembro = conjuntos.empty() ? (orden > s ? orden : fin) : conjuntos.front();
            L.Anteponer(s, QStringLiteral("SELECT * FROM ("));
            L.Agregar(L.Ant(finMiembro), limite + QStringLiteral(")"));
        }
    }
}

// ---------------------------------------------------------------------------
// UNIONs longer than the engine takes
// ---------------------------------------------------------------------------

namespace {

// The engine takes at most 500 members in one compound SELECT; the server has no such
// limit. A longer UNION is written as nested derived tables of at most kMiembrosGrupo
// members each (a few levels at most: 240 groups of 240 are already 57,600 members).
// The whole then holds its first member and at most two lists of such groups.
constexpr int kMiembrosCompuesto = 500;
constexpr int kMiembrosGrupo = 240;

// A member of a UNION (or a group of them, once written as one): its first and last
// tokens.
struct Miembro {
    int desde, hasta;
};

// `miembros` become groups of at most kMiembrosGrupo, each one member of the whole; the
// operators between groups (`ops[k]` between members k and k+1) are `distinto` when
// asked (UNION that removes duplicates), or left as they are.
void AgruparMiembros(Lista& L, std::vector<Miembro>& miembros, std::vector<int>& ops, bool distinto) {
    while (static_cast<int>(miembros.size()) > kMiembrosGrupo) {
        std::vector<Miembro> grupos;
        std::vector<int> entre;
        for (size_t a = 0; a < miembros.size(); a += kMiembrosGrupo) {
            const size_t b = std::min(miembros.size(), a + kMiembrosGrupo) - 1;
            if (b > a) {
                L.Anteponer(miembros[a].desde, QStringLiteral("SELECT * FROM ("));
                L.Agregar(miembros[b].hasta, QStringLiteral(")"));
            }
            grupos.push_back({miembros[a].desde, miembros[b].hasta});
            if (b + 1 < miembros.size()) {
                const int op = ops[b];
                if (distinto && L.EsClave(L.Sig(op), Clave::All)) L.Borrar(L.Sig(op), L.Sig(op));
                entre.push_back(op);
            }
            TrabajoDeLectura() += static_cast<std::uint64_t>(b - a + 1);
        }
        miembros = std::move(grupos);
        ops = std::move(entre);
    }
}

// One UNION at its depth: the operators (`ops`) and the token after it (`fin`: the
// closing parenthesis, the ORDER BY of the whole, the semicolon or the end).
void EscribirUnionLarga(Lista& L, const std::vector<int>& ops, int fin) {
    for (int op : ops)
        if (!L.EsClave(op, Clave::Union)) return;  // (EXCEPT and INTERSECT: left to the engine)
    // The first member's SELECT: the last one at the UNION's depth before its first operator.
    const int prof = L.Prof(ops.front());
    int primero = -1;
    for (int x = L.Ant(ops.front()); x >= 0; x = L.Ant(x)) {
        ++TrabajoDeLectura();
        if (L.ClaseDe(x) == T::Abre && L.Prof(x) < prof) break;
        if (L.Prof(x) == prof && L.EsClave(x, Clave::Select)) {
            primero = x;
            break;
        }
    }
    if (primero < 0) return;
    const int n = static_cast<int>(ops.size()) + 1;
    std::vector<Miembro> miembros;
    miembros.reserve(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
        const int desde = k == 0 ? primero : (L.EsClave(L.Sig(ops[k - 1]), Clave::All) ? L.Sig(L.Sig(ops[k - 1])) : L.Sig(ops[k - 1]));
        const int hasta = L.Ant(k + 1 < n ? ops[k] : fin);
        miembros.push_back({desde, hasta});
    }
    // UNIONs are read left to right: a UNION that removes duplicates removes them from
    // all the members before it. So the members up to the last such UNION are one set
    // (grouped in any way, joined by UNION), and those after it are added as they are
    // (UNION ALL). The first member stays first as it is: the engine gives the whole
    // the declared types of its columns.
    int ultimoDistinto = -1;
    for (int k = 0; k < n - 1; ++k)
        if (!L.EsClave(L.Sig(ops[k]), Clave::All)) ultimoDistinto = k;
    const auto corte = static_cast<std::ptrdiff_t>(ultimoDistinto + 2);  // members of the set, the first one's included
    std::vector<Miembro> conjunto(miembros.begin() + 1, miembros.begin() + corte);
    std::vector<Miembro> resto(miembros.begin() + corte, miembros.end());
    std::vector<int> opsConjunto(ops.begin() + 1, ops.begin() + std::max<std::ptrdiff_t>(corte - 1, 1));
    std::vector<int> opsResto(ops.begin() + std::min<std::ptrdiff_t>(corte, static_cast<std::ptrdiff_t>(ops.size())), ops.end());
    if (!conjunto.empty() && L.EsClave(L.Sig(ops[0]), Clave::All)) L.Borrar(L.Sig(ops[0]), L.Sig(ops[0]));
    AgruparMiembros(L, conjunto, opsConjunto, true);
    AgruparMiembros(L, resto, opsResto, false);
}

}  // namespace

// A UNION of more members than the engine takes, at any depth, is written as nested
// derived tables that give the same rows.
void UnionesLargas(Lista& L) {
    // The operators of the UNION open at each depth, read once over the statement.
    std::vector<std::vector<int>> abiertas;
    auto terminar = [&](int prof, int fin) {
        if (prof < static_cast<int>(abiertas.size())) {
            std::vector<int>& ops = abiertas[static_cast<size_t>(prof)];
            if (static_cast<int>(ops.size()) >= kMiembrosCompuesto) EscribirUnionLarga(L, ops, fin);
            ops.clear();
        }
    };
    for (int x = L.Primero(); x < L.size(); x = L.Sig(x)) {
        ++TrabajoDeLectura();
        const int prof = L.Prof(x);
        if (L.ClaseDe(x) == T::Cierra) {
            for (int p = static_cast<int>(abiertas.size()) - 1; p > prof; --p) terminar(p, x);
        } else if (L.ClaseDe(x) == T::PuntoComa || (L.EsClave(x, Clave::Order) && L.EsClave(L.Sig(x), Clave::By))) {
            terminar(prof, x);
        } else if (EsOperadorConjunto(L, x)) {
            if (static_cast<int>(abiertas.size()) <= prof) abiertas.resize(static_cast<size_t>(prof) + 1);
            abiertas[static_cast<size_t>(prof)].push_back(x);
        }
    }
    for (int p = static_cast<int>(abiertas.size()) - 1; p >= 0; --p) terminar(p, L.size());
}

// ---------------------------------------------------------------------------

void Generales(Lista& L) {
    AplicarTipos(L);
    // (each pass is skipped when the statement holds nothing it acts on; what wraps a
    // whole value goes around what its parts became, and LIMIT after all)
    const Presentes& p = L.presentes;
    if (p.variables) Variables(L);
    if (p.abre) QuitarSugerencias(L);
    if (p.punto) QuitarPrefijos(L);
    if (p.corchete) Delimitadores(L);
    Concatenaciones(L);  // (also money and decimals computed exactly)
    Literales(L);
    Colaciones(L);
    if (p.abre || p.ahora) Funciones(L);
    if (p.conversion) Conversiones(L);
    ConvertirRamas(L);
    Guardar(L);
    ComoUnicode(L);  // (around what its sides became, inside LIMIT)
    if (p.top) Top(L);
    if (p.uniones >= kMiembrosCompuesto) UnionesLargas(L);
}

}  // namespace ado::dialecto::interno
