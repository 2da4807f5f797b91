// The types of a statement's tree: bottom-up from the columns, literals and the
// functions and operators above them, as the server types them (data type
// precedence); then top-down, what each literal meets.
#include "platform/ado/tipos.h"

#include "platform/ado/ado.h"
#include "platform/ado/conversiones.h"
#include "platform/ado/formato.h"

#include <QVarLengthArray>

#include <algorithm>


namespace ado::dialecto::interno {

namespace {
// The provider types, each a bit of a set (they are all below 256).
struct ConjuntoTipos {
    std::uint64_t bits[4] = {};
    constexpr ConjuntoTipos(std::initializer_list<int> tipos) {
        for (int t : tipos) bits[t / 64] |= std::uint64_t{1} << (t % 64);
    }
    constexpr bool Contiene(int t) const { return static_cast<unsigned>(t) < 256 && ((bits[t / 64] >> (t % 64)) & 1U); }
};
constexpr ConjuntoTipos kTextos = {adVarWChar, adVarChar, adChar, adWChar, adLongVarChar, adLongVarWChar};
constexpr ConjuntoTipos kEnteros = {adInteger, adSmallInt, adTinyInt, adBigInt, adBoolean};
constexpr ConjuntoTipos kFechas = {adDBTimeStamp, adDate, adDBDate};
constexpr ConjuntoTipos kNumeros = {adInteger, adSmallInt, adTinyInt, adBigInt, adBoolean, adNumeric, adCurrency, adDouble, adSingle};
}  // namespace

bool EsTipoTextoProveedor(int t) { return kTextos.Contiene(t); }
bool EsTipoEntero(int t) { return kEnteros.Contiene(t); }

namespace {

constexpr bool EsFechaProveedor(int t) { return kFechas.Contiene(t); }
constexpr bool EsNumeroProveedor(int t) { return kNumeros.Contiene(t); }

// The server's data type precedence: the higher wins.
int Rango(int t) {
    switch (t) {
        case adDBTimeStamp:
        case adDate: return 100;
        case adDBDate: return 98;
        case adDouble: return 90;
        case adSingle: return 89;
        case adNumeric: return 80;
        case adCurrency: return 79;
        case adBigInt: return 70;
        case adInteger: return 69;
        case adSmallInt: return 68;
        case adTinyInt: return 67;
        case adBoolean: return 66;
        case adLongVarWChar: return 50;
        case adLongVarChar: return 49;
        case adLongVarBinary: return 48;
        case adVarWChar: return 40;
        case adWChar: return 39;
        case adVarChar: return 38;
        case adChar: return 37;
        case adVarBinary: return 30;
        case adBinary: return 29;
        default: return 0;
    }
}

// The digits of a whole number's type.
constexpr int PrecisionEntera(int ad) {
    switch (ad) {
        case adBigInt: return 19;
        case adSmallInt: return 5;
        case adTinyInt: return 3;
        case adBoolean: return 1;
        default: return 10;
    }
}

constexpr Tipo CalcularDeProveedor(int ad) {
    Tipo r;
    r.ad = ad;
    r.numerico = EsNumeroProveedor(ad);
    r.textual = kTextos.Contiene(ad);
    if (ad == adCurrency) {
        r.precision = 19;
        r.escala = 4;
    } else if (ad == adNumeric) {
        r.precision = 18;  // decimal without its digits written
    } else if (kEnteros.Contiene(ad)) {
        r.precision = static_cast<std::int8_t>(PrecisionEntera(ad));
    }
    return r;
}
// (the types of the provider types, worked out when the program is built)
struct TiposDeProveedor {
    Tipo de[256];
    constexpr TiposDeProveedor() {
        for (int ad = 0; ad < 256; ++ad) de[ad] = CalcularDeProveedor(ad);
    }
};
constexpr TiposDeProveedor kTiposDeProveedor;

Tipo DeProveedor(int ad) {
    if (static_cast<unsigned>(ad) < 256) return kTiposDeProveedor.de[ad];
    return CalcularDeProveedor(ad);
}

// A decimal(p, s).
Tipo Decimal(int p, int s) {
    Tipo r = DeProveedor(adNumeric);
    r.escala = static_cast<std::int8_t>(std::clamp(s, 0, 38));
    r.precision = static_cast<std::int8_t>(std::clamp(std::max(p, s), 1, 38));
    return r;
}

// The type of two values that meet, when both are decimals: room for the integral
// digits and the decimals of both.
Tipo DecimalesDeEncuentro(const Tipo& a, const Tipo& b) {
    const int s = std::max(a.escala, b.escala);
    const int enteros = std::max(a.precision - a.escala, b.precision - b.escala);
    return Decimal(std::min(38, enteros + s), std::min(s, std::max(0, 38 - enteros)));
}

// The type of two values that meet (CASE's branches, COALESCE's arguments, a UNION's
// members): the one of higher precedence; a bare NULL takes the other's.
Tipo Precedencia(const Tipo& a, const Tipo& b) {
    if (a.nulo) return b;
    if (b.nulo) return a;
    if (a.ad == adEmpty || b.ad == adEmpty) {
        Tipo r;
        r.numerico = a.numerico && b.numerico;
        r.textual = a.textual && b.textual;
        return r;
    }
    const int ad = Rango(a.ad) >= Rango(b.ad) ? a.ad : b.ad;
    // (a datetime before a smalldatetime; money before smallmoney)
    if (a.ad == b.ad && (EsFechaProveedor(ad) || ad == adCurrency)) {
        const int pequena = EsFechaProveedor(ad) ? kMedidaFechaCorta : kPrecisionMonedaCorta;
        return a.precision == pequena ? b : a;
    }
    if (ad == adNumeric && a.numerico && b.numerico && a.ad != adDouble && b.ad != adDouble && a.ad != adSingle && b.ad != adSingle)
        return DecimalesDeEncuentro(a, b);
    return ad == a.ad ? a : b;
}

bool EsTexto(const Tipo& t) { return EsTipoTextoProveedor(t.ad) || (t.ad == adEmpty && t.textual); }
bool Desconocido(const Tipo& t) { return t.ad == adEmpty && !t.numerico && !t.textual; }

class Tipador {
public:
    Tipador(const TokensLeidos& l, const Arbol& a, Tipado& t, TiposDeFuentes* fuentes) : L(l), A(a), T(t), fuentes_(fuentes) {
        T.nodos.assign(A.nodos.size(), Tipo{});
        hechos_.assign(A.nodos.size(), 0);
    }
    ~Tipador() { TrabajoDeLectura() += pasos_; }
    Tipador(const Tipador&) = delete;
    Tipador& operator=(const Tipador&) = delete;

    // The types of the columns of the tree's query (ColumnasDeConsulta).
    bool Columnas(std::vector<Tipo>& tipos) { return A.consulta >= 0 && ColumnasDeConsulta(A.consulta, tipos, 0); }

    void Todo() {
        for (size_t n = 0; n < A.nodos.size(); ++n) De(static_cast<int>(n));
        for (size_t n = 0; n < A.nodos.size(); ++n) Visitar(static_cast<int>(n));
        // a UNION's members: a literal of a list meets the type of its column (each
        // column's type worked out once for all the members)
        std::vector<std::uint8_t> noPrimero(A.bloques.size(), 0);
        for (const Bloque& x : A.bloques)
            if (x.siguiente >= 0) noPrimero[static_cast<size_t>(x.siguiente)] = 1;
        std::vector<Tipo> columnas;
        for (size_t b = 0; b < A.bloques.size(); ++b) {
            const Bloque& bl = A.bloques[b];
            if (!bl.seleccion || bl.siguiente < 0 || noPrimero[b]) continue;
            columnas.clear();
            for (int m = static_cast<int>(b); m >= 0; m = A.bloques[static_cast<size_t>(m)].siguiente) {
                const Bloque& mb = A.bloques[static_cast<size_t>(m)];
                for (int k = 0; k < mb.nsalidas; ++k) {
                    while (static_cast<int>(columnas.size()) <= k) columnas.push_back(DeSalida(static_cast<int>(b), static_cast<int>(columnas.size())));
                    const Tipo& t = columnas[static_cast<size_t>(k)];
                    if (t.ad != adEmpty && !EsTipoTextoProveedor(t.ad)) Encuentra(SalidaDe(m, k).expr, t, false);
                }
            }
        }
        // the values going into columns
        for (const Asignacion& a : A.asignaciones) {
            if (a.expr < 0) continue;
            if (!a.columna) {  // a literal that looks like a date is one
                Encuentra(a.expr, Tipo{}, false);
                continue;
            }
            const Nodo& x = N(a.expr);
            if (x.clase == ClaseNodo::Defecto || x.clase == ClaseNodo::Nulo) continue;
            Encuentra(a.expr, TipoDeColumna(*a.columna), true);
            const Tipo t = De(a.expr);
            int d = a.expr;
            while (d >= 0 && N(d).clase == ClaseNodo::Parentesis) d = N(d).hijo;
            T.guardados.push_back(Guardado{x.ini, x.fin, a.columna, x.clase == ClaseNodo::Literal, x.clase == ClaseNodo::Numero,
                                           t.ad, t.textual, d >= 0 && N(d).clase == ClaseNodo::Columna});
        }
        // the values that take the type of what they stand in
        for (size_t n = 0; n < A.nodos.size(); ++n) Ramas(static_cast<int>(n));
        for (size_t b = 0; b < A.bloques.size(); ++b) {
            const Bloque& bl = A.bloques[b];
            if (!bl.seleccion || bl.siguiente < 0 || noPrimero[b]) continue;
            for (int k = 0; k < bl.nsalidas; ++k) {
                const Tipo t = DeSalida(static_cast<int>(b), k);
                if (t.ad == adEmpty) continue;
                for (int m = static_cast<int>(b); m >= 0; m = A.bloques[static_cast<size_t>(m)].siguiente) {
                    const Bloque& mb = A.bloques[static_cast<size_t>(m)];
                    if (k >= mb.nsalidas) continue;
                    const interno::Salida& s = SalidaDe(m, k);
                    if (s.expr < 0) continue;
                    if (m != static_cast<int>(b)) {
                        Convertida(s.expr, t);
                        continue;
                    }
                    // the first member's column: its type, not the one its column is
                    // declared with, is the field's (the engine tells the declared one),
                    // where its values read otherwise (a text, a date, a whole number, a
                    // bit, another number)
                    const Tipo o = De(s.expr);
                    const bool propio = s.nombre >= N(s.expr).ini && s.nombre <= N(s.expr).fin;
                    Convertida(s.expr, t, o.ad != adEmpty && Familia(o.ad) != Familia(t.ad), propio ? s.nombre : -1);
                }
            }
        }
        // the columns returned; a literal in their lists is no value: the engine names
        // a column after its expression as written, as the text without parameters has it
        if (A.clase == ClaseSentencia::Consulta && A.consulta >= 0) {
            Resultado();
            for (int m = A.consulta; m >= 0; m = A.bloques[static_cast<size_t>(m)].siguiente) {
                const Bloque& b = A.bloques[static_cast<size_t>(m)];
                for (int k = 0; k < b.nsalidas; ++k) {
                    const int e = SalidaDe(m, k).expr;
                    if (e < 0) continue;
                    for (int j = N(e).ini; j <= N(e).fin; ++j)
                        if (L.EsTipo(j, Clase::Cadena)) T.valores[static_cast<size_t>(j)] = 0;
                }
            }
        }
    }

private:
    const TokensLeidos& L;
    const Arbol& A;
    Tipado& T;
    TiposDeFuentes* fuentes_;
    std::uint64_t pasos_ = 0;  // the nodes stepped over (TrabajoDeLectura)
    std::vector<Tipo>& tipos_ = T.nodos;
    // 1 worked out, 2 being worked out (its room kept from one statement to the next)
    std::vector<std::uint8_t>& hechos_ = Hechos();
    static std::vector<std::uint8_t>& Hechos() {
        thread_local std::vector<std::uint8_t> h;
        return h;
    }

    const Nodo& N(int n) const { return A.nodos[static_cast<size_t>(n)]; }
    const interno::Salida& SalidaDe(int b, int k) const {
        return A.salidas[static_cast<size_t>(A.bloques[static_cast<size_t>(b)].salidas0 + k)];
    }
    QStringView Texto(int tok) const { return L.Escrito(tok); }
    // The children of n, in order, all of them (an IN list may hold hundreds).
    using ListaHijos = QVarLengthArray<int, 16>;
    ListaHijos Hijos(int n) const {
        ListaHijos h;
        A.Hijos(n, [&](int c) { h.push_back(c); });
        return h;
    }

    // --- Types, bottom-up ---------------------------------------------------------

    // The type of node n: its children's first, each node after its own children,
    // walked without recursion (an expression may be as deep as the tree is long: a
    // chain of "+" under a function's parenthesis). What a node's type asks of another
    // subtree (a column of a derived table, a subquery) is worked out the same way.
    // 1 worked out; 2 being worked out: its children are (a query that names itself
    // meets it so, and takes no type from it).
    Tipo De(int n) {
        if (n < 0) return Tipo{};
        const size_t k = static_cast<size_t>(n);
        if (hechos_[k] == 1) return tipos_[k];
        if (hechos_[k] == 2) return Tipo{};
        QVarLengthArray<int, 32> pila;
        pila.push_back(n);
        while (!pila.isEmpty()) {
            ++pasos_;
            const int m = pila.back();
            std::uint8_t& h = hechos_[static_cast<size_t>(m)];
            if (h == 0) {
                h = 2;
                A.Hijos(m, [&](int c) {
                    if (hechos_[static_cast<size_t>(c)] == 0) pila.push_back(c);
                });
                continue;
            }
            pila.pop_back();
            if (h == 2) {
                const Tipo t = Calcular(m);
                tipos_[static_cast<size_t>(m)] = t;
                hechos_[static_cast<size_t>(m)] = 1;
            }
        }
        return tipos_[k];
    }

    Tipo Calcular(int n) {
        const Nodo& x = N(n);
        switch (x.clase) {
            case ClaseNodo::Literal: return DeProveedor(adVarWChar);
            case ClaseNodo::Numero: {
                const QStringView v = Texto(x.ini);
                if (v.size() > 1 && v[0] == QLatin1Char('0') && (v[1] == QLatin1Char('x') || v[1] == QLatin1Char('X')))
                    return DeProveedor(adVarBinary);
                if (v.contains(QLatin1Char('e')) || v.contains(QLatin1Char('E'))) return DeProveedor(adDouble);
                // a number written with its digits: the digits it has (12.345: decimal(5, 3))
                int enteros = 0, decimales = 0;
                bool punto = false, cero = true;
                for (const QChar ch : v) {
                    if (ch == QLatin1Char('.')) punto = true;
                    else if (punto) ++decimales;
                    else if (!(cero && ch == QLatin1Char('0'))) cero = false, ++enteros;
                }
                if (punto) return Decimal(std::max(1, enteros + decimales), decimales);
                bool ok = false;
                const qlonglong valor = v.toLongLong(&ok);
                if (ok && valor <= 2147483647LL) {
                    Tipo t = DeProveedor(adInteger);
                    t.precision = static_cast<std::int8_t>(std::max(1, enteros));
                    return t;
                }
                return Decimal(std::max(1, enteros), 0);
            }
            case ClaseNodo::Nulo: {
                Tipo t;
                t.nulo = true;
                return t;
            }
            case ClaseNodo::Columna: return DeColumna(x);
            case ClaseNodo::Llamada: return DeLlamada(n);
            case ClaseNodo::Conversion: {
                if (x.escala >= 0 && x.tipoDestino == adNumeric) return Decimal(x.precision, x.escala);
                if (x.escala >= 0 && x.tipoDestino == adCurrency) {
                    Tipo t = DeProveedor(adCurrency);
                    t.precision = x.precision;
                    return t;
                }
                Tipo t = DeProveedor(x.tipoDestino);
                if (EsFechaProveedor(x.tipoDestino) && x.precision == kMedidaFechaCorta) t.precision = kMedidaFechaCorta;
                return t;
            }
            case ClaseNodo::Caso: return DeCaso(n);
            case ClaseNodo::Signo: {
                if (L.EsSimbolo(x.op, "~")) return DeProveedor(adInteger);
                // (a tinyint has no sign: its negative is a smallint)
                const Tipo t = De(x.hijo);
                if (t.ad == adTinyInt && L.EsSimbolo(x.op, "-")) return DeProveedor(adSmallInt);
                return t;
            }
            case ClaseNodo::Operacion: return DeOperacion(n);
            case ClaseNodo::Parentesis: return De(x.hijo);
            case ClaseNodo::Subconsulta: return x.consulta >= 0 ? DeSalida(x.consulta, 0) : Tipo{};
            default: return Tipo{};
        }
    }

    // The type of column k of the query whose first member is block q: the precedence
    // of its members' (not known when a member's is not).
    Tipo DeSalida(int q, int k) {
        Tipo r;
        bool primero = true;
        for (int m = q; m >= 0; m = A.bloques[static_cast<size_t>(m)].siguiente) {
            const Bloque& b = A.bloques[static_cast<size_t>(m)];
            if (b.estrella || k >= b.nsalidas) return Tipo{};
            const Tipo t = De(SalidaDe(m, k).expr);
            r = primero ? t : Precedencia(r, t);
            primero = false;
        }
        return r;
    }

    // Whether the source `f` has a column named as the token `nombre`: then its type.
    // Unknown sources and queries that list "*" say neither.
    enum class Hallada { Si, No, NoSeSabe };
    Hallada Buscar(const Fuente& f, int nombre, Tipo* t) {
        if (f.tabla) {
            // (a table's computed columns by their types, where the schema says them)
            const std::vector<Esquema::Columna>& lista = f.estrella ? *f.estrella : *f.tabla;
            const Esquema::Columna* c = ColumnaDeNombre(lista, Texto(nombre));
            if (!c) return Hallada::No;
            // (the types of the source's columns, when the connection keeps them)
            *t = fuentes_ ? fuentes_->De(lista).tipos[static_cast<size_t>(c - lista.data())] : TipoDeColumna(*c);
            return Hallada::Si;
        }
        if (f.consulta < 0) return Hallada::NoSeSabe;
        const Bloque& b = A.bloques[static_cast<size_t>(f.consulta)];
        if (f.cte >= 0 && A.ctes[static_cast<size_t>(f.cte)].ncolumnas > 0) {
            const Cte& c = A.ctes[static_cast<size_t>(f.cte)];
            for (int k = 0; k < c.ncolumnas; ++k)
                if (MismoNombre(Texto(A.nombres[static_cast<size_t>(c.columnas0 + k)]), Texto(nombre))) {
                    *t = DeSalida(f.consulta, k);
                    return Hallada::Si;
                }
            return Hallada::No;
        }
        if (b.estrella) return Hallada::NoSeSabe;
        for (int k = 0; k < b.nsalidas; ++k) {
            const int s = SalidaDe(f.consulta, k).nombre;
            if (s >= 0 && L[s].clase != Clase::Cadena && MismoNombre(Texto(s), Texto(nombre))) {
                *t = DeSalida(f.consulta, k);
                return Hallada::Si;
            }
        }
        return Hallada::No;
    }

    // A column: looked for in the block it stands in, then in the blocks around it.
    Tipo DeColumna(const Nodo& x) {
        if (x.calificador >= 0) {
            const QStringView q = Texto(x.calificador);
            for (int b = x.bloque; b >= 0; b = A.bloques[static_cast<size_t>(b)].padre) {
                const Bloque& bl = A.bloques[static_cast<size_t>(b)];
                for (int k = 0; k < bl.nfuentes; ++k) {
                    const Fuente& f = A.fuentes[static_cast<size_t>(bl.fuentes0 + k)];
                    const int nombre = f.alias >= 0 ? f.alias : f.nombre;
                    if (nombre < 0 || !MismoNombre(Texto(nombre), q)) continue;
                    Tipo t;
                    return Buscar(f, x.op, &t) == Hallada::Si ? t : Tipo{};
                }
            }
            return Tipo{};
        }
        for (int b = x.bloque; b >= 0; b = A.bloques[static_cast<size_t>(b)].padre) {
            const Bloque& bl = A.bloques[static_cast<size_t>(b)];
            Tipo encontrado;
            int cuantas = 0;
            for (int k = 0; k < bl.nfuentes; ++k) {
                Tipo t;
                switch (Buscar(A.fuentes[static_cast<size_t>(bl.fuentes0 + k)], x.op, &t)) {
                    case Hallada::NoSeSabe: return Tipo{};
                    case Hallada::No: break;
                    case Hallada::Si:
                        if (cuantas++ == 0) encontrado = t;
                        else if (t.ad != encontrado.ad) encontrado = Tipo{};
                        break;
                }
            }
            if (cuantas > 0) return encontrado;
        }
        return Tipo{};
    }

    Tipo DeCaso(int n) {
        const ListaHijos h = Hijos(n);
        const int k = static_cast<int>(h.size());
        const Nodo& x = N(n);
        Tipo r;
        bool primero = true, algunTexto = false, otro = false;
        auto valor = [&](int c) {
            const Tipo t = De(c);
            if (t.nulo) return;
            algunTexto = algunTexto || EsTexto(t);
            otro = otro || t.numerico || (t.ad != adEmpty && !EsTipoTextoProveedor(t.ad));
            r = primero ? t : Precedencia(r, t);
            primero = false;
        };
        const int desde = x.simple ? 1 : 0;
        const int pares = (k - desde - (x.conElse ? 1 : 0)) / 2;
        for (int p = 0; p < pares; ++p) valor(h[desde + 2 * p + 1]);
        if (x.conElse && k > 0) valor(h[k - 1]);
        if (primero) {
            Tipo t;
            t.nulo = true;
            return t;
        }
        if (r.ad == adEmpty && algunTexto && !otro) r.textual = true;
        return r;
    }

    Tipo DeOperacion(int n) {
        const Nodo& x = N(n);
        const ListaHijos h = Hijos(n);
        if (h.size() != 2) return Tipo{};
        const Tipo a = De(h[0]), b = De(h[1]);
        const QStringView op = Texto(x.op);
        const bool mas = op == QLatin1String("+");
        if (mas || op == QLatin1String("-")) {
            Suma s;
            Tipo r;
            if (mas && ((EsTexto(a) && (EsTexto(b) || Desconocido(b) || b.nulo)) || (EsTexto(b) && (Desconocido(a) || a.nulo)))) {
                s = Suma::Concatenar;
                if (EsTipoTextoProveedor(a.ad) && EsTipoTextoProveedor(b.ad)) r = DeProveedor(adVarWChar);
                else r.textual = true;
            } else if (a.numerico && b.numerico) {
                s = Suma::Nativa;
                if (a.ad != adEmpty && b.ad != adEmpty) {
                    r = DeProveedor(TipoDeOperacion(a.ad, b.ad, mas));
                    if (r.ad == adNumeric) DecimalesDeOperacion(a, b, mas ? '+' : '-', &r);
                } else {
                    r.numerico = true;
                }
            } else {
                s = Suma::Funcion;
                if (a.ad != adEmpty && b.ad != adEmpty) r = DeProveedor(TipoDeOperacion(a.ad, b.ad, mas));
            }
            T.sumas[static_cast<size_t>(x.op)] = s;
            return r;
        }
        if (op == QLatin1String("&") || op == QLatin1String("|") || op == QLatin1String("^")) return DeProveedor(adInteger);
        // * / %
        if (a.ad != adEmpty && b.ad != adEmpty) {
            const int t = TipoDeOperacion(a.ad, b.ad, false);
            if (t != adEmpty) {
                Tipo r = DeProveedor(t);
                if (t == adNumeric) DecimalesDeOperacion(a, b, op.isEmpty() ? '*' : static_cast<char>(op[0].unicode()), &r);
                return r;
            }
        }
        Tipo r;
        r.numerico = true;
        return r;
    }

    Tipo DeLlamada(int n) {
        const Nodo& x = N(n);
        const Clave f = L[x.op].clave;
        // one of the layer's own functions (a stored text: a view, a computed column)
        // has the type its numbers say
        if (f == Clave::Ninguna) {
            const QStringView nombre = Texto(x.op);
            if (nombre.startsWith(QLatin1String("kal_"), Qt::CaseInsensitive)) {
                Esquema::Columna c;
                return TipoDeCalculo(L, A, n, &c) ? TipoDeColumna(c) : Tipo{};
            }
            // (ISNULL as the engine's ifnull: its first argument's type)
            if (nombre.compare(QLatin1String("ifnull"), Qt::CaseInsensitive) == 0) {
                const int h0 = x.hijo;
                return h0 >= 0 ? De(h0) : Tipo{};
            }
        }
        const ListaHijos h = Hijos(n);
        const int k = static_cast<int>(h.size());
        static const ConjuntoClaves enteros = {"COUNT", "LEN", "DATALENGTH", "CHARINDEX", "PATINDEX", "DATEDIFF", "DATEPART", "YEAR",
                                         "MONTH", "DAY", "ASCII", "UNICODE", "ROW_NUMBER", "RANK", "DENSE_RANK", "OBJECT_ID"};
        static const ConjuntoClaves textos = {"LTRIM", "RTRIM", "TRIM", "UPPER", "LOWER", "SUBSTRING", "LEFT", "RIGHT", "REPLACE",
                                        "REPLICATE", "SPACE", "STR", "CHAR", "NCHAR", "REVERSE", "STUFF", "QUOTENAME", "DATENAME",
                                        "CONCAT", "FORMAT"};
        static const ConjuntoClaves mismos = {"SUM", "MIN", "MAX", "AVG", "ABS", "ROUND", "FLOOR", "CEILING", "SIGN"};
        static const ConjuntoClaves fechas = {"GETDATE", "SYSDATETIME", "CURRENT_TIMESTAMP", "DATEADD", "FN_SOLO_FECHA"};
        if (f == Clave::Isnull) {
            // the first argument's type; the second's when the first is a bare NULL (or,
            // when the first is not known, what the second says)
            const Tipo a = k > 0 ? De(h[0]) : Tipo{};
            if (a.ad != adEmpty) return a;
            const Tipo b = k > 1 ? De(h[1]) : Tipo{};
            if (a.nulo) return b;
            Tipo r = b;
            r.nulo = false;
            return r;
        }
        if (f == Clave::Coalesce || f == Clave::Iif || f == Clave::Nullif) {
            const int desde = f == Clave::Iif ? 1 : 0;
            const int hasta = f == Clave::Nullif ? std::min(k, 1) : k;
            Tipo r;
            bool primero = true, todos = true;
            Tipo primeroConocido;
            for (int j = desde; j < hasta; ++j) {
                const Tipo t = De(h[j]);
                if (t.nulo) continue;
                if (t.ad == adEmpty) todos = false;
                else if (primeroConocido.ad == adEmpty) primeroConocido = t;
                r = primero ? t : Precedencia(r, t);
                primero = false;
            }
            if (!todos && primeroConocido.ad != adEmpty && f == Clave::Coalesce) return primeroConocido;
            return r;
        }
        if (fechas.Contiene(f)) return DeProveedor(adDBTimeStamp);
        if (enteros.Contiene(f)) return DeProveedor(adInteger);
        if (f == Clave::CountBig) return DeProveedor(adBigInt);
        if (textos.Contiene(f)) return DeProveedor(adVarWChar);
        if (mismos.Contiene(f)) {
            const Tipo a = k > 0 ? De(h[0]) : Tipo{};
            if ((f == Clave::Sum || f == Clave::Avg) &&
                (a.ad == adSmallInt || a.ad == adTinyInt || a.ad == adBoolean))
                return DeProveedor(adInteger);
            // the sum of decimals keeps their decimals in 38 digits; their average at
            // least 6 decimals
            if (a.ad == adNumeric && f == Clave::Sum) return Decimal(38, a.escala);
            if (a.ad == adNumeric && f == Clave::Avg) return Decimal(38, std::max<int>(a.escala, 6));
            if (a.ad == adCurrency && (f == Clave::Sum || f == Clave::Avg)) return DeProveedor(adCurrency);
            // ROUND of a tinyint or smallint is an int; FLOOR and CEILING of a decimal
            // keep its digits and no decimals
            if (f == Clave::Round && (a.ad == adSmallInt || a.ad == adTinyInt)) return DeProveedor(adInteger);
            if (a.ad == adNumeric && (f == Clave::Floor || f == Clave::Ceiling)) return Decimal(a.precision, 0);
            return a.nulo ? Tipo{} : a;
        }
        if (f == Clave::ScopeIdentity || f == Clave::LastInsertRowid) {
            Tipo r;
            r.numerico = true;
            return r;
        }
        return Tipo{};
    }

    // --- The values converted to the type of what they stand in ------------------------

    // The branches of CASE, COALESCE, IIF and ISNULL take the expression's type; the
    // value of CAST and CONVERT into a whole number (or into a decimal or money, of a
    // text or of a number it may round or not hold) is read and checked as the server
    // does.
    void Ramas(int n) {
        const Nodo& x = N(n);
        if (x.clase == ClaseNodo::Conversion) {
            if (x.hijo < 0) return;
            int d = x.hijo;
            while (d >= 0 && N(d).clase == ClaseNodo::Parentesis) d = N(d).hijo;
            if (EsTipoTextoProveedor(x.tipoDestino)) {
                // into a text: the value written as its own type is written (a date by
                // the style, a float in six digits, a money with two decimals ...)
                const Tipo o = De(x.hijo);
                if (o.ad != adEmpty || o.textual) T.explicitas.push_back({x.op, CodigoDeTipo(DeProveedor(x.tipoDestino)), CodigoDeOrigen(o)});
                return;
            }
            if (d >= 0 && (x.tipoDestino == adNumeric || x.tipoDestino == adCurrency)) {
                // a text into a decimal or money: read and checked against its range (any
                // value into a smallmoney: checked against its narrower one)
                const Tipo o = De(x.hijo);
                if (N(d).clase == ClaseNodo::Literal || EsTipoTextoProveedor(o.ad) || (o.ad == adEmpty && o.textual)) {
                    T.explicitas.push_back({x.op, CodigoDeTipo(De(n)), adVarWChar});
                } else if (N(d).clase != ClaseNodo::Nulo && !TalComoReal(o, x)) {
                    // a number the engine's own conversion would not give exactly (its
                    // decimals rounded, its digits beyond a real's or the type's; any into
                    // a smallmoney): read exactly, rounded to the type's decimals and
                    // checked against its range (its own type whole: a real its column
                    // keeps at the type's end is that end)
                    T.explicitas.push_back({x.op, CodigoDeTipo(De(n)), CodigoDeOrigen(o)});
                }
                return;
            }
            if (d >= 0 && !x.conEstilo && (x.tipoDestino == adBoolean || (EsFechaProveedor(x.tipoDestino) && x.precision == kMedidaFechaCorta))) {
                // into a smalldatetime: to the minute, within its range; into a bit, a value
                // that is not known to be a number: a text read as the server reads it
                const Tipo o = De(x.hijo);
                if (N(d).clase == ClaseNodo::Nulo) return;
                if (x.tipoDestino == adBoolean && EsNumeroProveedor(o.ad)) return;
                const bool texto = N(d).clase == ClaseNodo::Literal || EsTipoTextoProveedor(o.ad) || (o.ad == adEmpty && o.textual);
                T.explicitas.push_back({x.op, CodigoDeTipo(De(n)), texto ? adVarWChar : o.ad});
                return;
            }
            if (!EsTipoEntero(x.tipoDestino) || x.tipoDestino == adBoolean) return;
            if (d >= 0 && N(d).clase == ClaseNodo::Literal) {
                T.porFila[static_cast<size_t>(N(d).ini)] = 1;
                return;
            }
            const Tipo o = De(x.hijo), t = DeProveedor(x.tipoDestino);
            if (NecesitaConversion(o, t))
                T.explicitas.push_back({x.op, CodigoDeTipo(t), o.ad != adEmpty ? o.ad : (o.textual ? adVarWChar : adEmpty)});
            return;
        }
        if (x.clase != ClaseNodo::Caso && x.clase != ClaseNodo::Llamada) return;
        const ListaHijos h = Hijos(n);
        const int k = static_cast<int>(h.size());
        if (x.clase == ClaseNodo::Caso) {
            const Tipo t = De(n);
            const int desde = x.simple ? 1 : 0;
            const int pares = (k - desde - (x.conElse ? 1 : 0)) / 2;
            for (int p = 0; p < pares; ++p) Convertida(h[desde + 2 * p + 1], t);
            if (x.conElse && k > 0) Convertida(h[k - 1], t);
            return;
        }
        const Clave f = L[x.op].clave;
        if (f == Clave::Isnull) {
            if (k == 2 && !De(h[0]).nulo) Convertida(h[1], De(n));
        } else if (f == Clave::Coalesce || f == Clave::Iif) {
            const Tipo t = De(n);
            for (int j = f == Clave::Iif ? 1 : 0; j < k; ++j) Convertida(h[j], t);
        }
    }

    // Whether every value of type `o` is held whole by a real and goes into the decimal
    // or money of the conversion `x` as it is: no decimals to round, its integral digits
    // within the type's (false when `o` is not known, a money, a float).
    static bool TalComoReal(const Tipo& o, const Nodo& x) {
        int enteros = 0, escala = 0;  // the integral digits and decimals `o` may have
        if (o.ad == adNumeric && o.precision > 0) enteros = o.precision - o.escala, escala = o.escala;
        else if (EsTipoEntero(o.ad) && o.ad != adEmpty) enteros = o.precision > 0 ? o.precision : PrecisionEntera(o.ad);
        else return false;
        if (enteros + escala > 15) return false;  // (a bigint's ends, a decimal(20,0) ...)
        if (x.tipoDestino == adCurrency)  // (money holds 15 digits, not every one of them)
            return x.precision != kPrecisionMonedaCorta && enteros <= 14 && escala <= 4;
        const int p = x.escala >= 0 ? x.precision : 18, s = x.escala >= 0 ? x.escala : 0;
        return enteros <= p - s && escala <= s;
    }

    // The value `c` takes the type `t`: a literal read as `t` is marked (converted when a
    // row reaches it if the rewrite cannot), anything else is converted when its type
    // differs (or `siempre`); `nombre`: the name its column keeps.
    void Convertida(int c, const Tipo& t, bool siempre = false, int nombre = -1) {
        int d = c;
        while (d >= 0 && N(d).clase == ClaseNodo::Parentesis) d = N(d).hijo;
        if (d < 0 || t.ad == adEmpty) return;
        const Nodo& x = N(d);
        if (x.clase == ClaseNodo::Nulo || x.clase == ClaseNodo::Defecto) return;
        const Tipo o = De(c);
        if (x.clase == ClaseNodo::Literal) {
            T.porFila[static_cast<size_t>(x.ini)] = 1;
            if (!EsTipoTextoProveedor(t.ad)) return;  // (read as `t` by the rewrite)
            if (t.largo <= 0 || ValorDeLiteral(Texto(x.ini)).size() <= t.largo) return;  // it fits
        }
        if (!siempre && !NecesitaConversion(o, t)) return;
        Rama r;
        r.ini = N(c).ini;
        r.fin = N(c).fin;
        r.destino = t;
        r.origen = CodigoDeOrigen(o);
        r.nombre = nombre;
        r.nombrar = siempre || nombre >= 0;
        T.ramas.push_back(r);
    }

    // How the values of a type read.
    static int Familia(int ad) {
        if (EsTipoTextoProveedor(ad)) return 1;
        if (EsFechaProveedor(ad)) return 2;
        if (ad == adBoolean) return 3;
        if (EsTipoEntero(ad)) return 4;
        if (EsNumeroProveedor(ad)) return 5;
        return 6;
    }

    // --- What each literal meets, top-down -------------------------------------------

    bool EsLiteral(int n) const {
        while (n >= 0 && N(n).clase == ClaseNodo::Parentesis) n = N(n).hijo;
        return n >= 0 && N(n).clase == ClaseNodo::Literal;
    }

    // The node n, when it is a literal (in parentheses or not), meets a value of type t.
    void Encuentra(int n, const Tipo& t, bool valor) {
        while (n >= 0 && N(n).clase == ClaseNodo::Parentesis) {
            n = N(n).hijo;
            valor = false;
        }
        if (n < 0) return;
        const Nodo& x = N(n);
        if (x.clase != ClaseNodo::Literal) return;
        T.lecturas[static_cast<size_t>(x.ini)] = LecturaDeTipo(t);
        T.valores[static_cast<size_t>(x.ini)] = valor ? 1 : 0;
    }
    // `a` compared with `b`: a literal meets the other's type (a value when the other is
    // no literal).
    void Compara(int a, int b) {
        if (a < 0 || b < 0) return;
        if (EsLiteral(a) && !EsLiteral(b) && N(b).clase != ClaseNodo::Nulo) Encuentra(a, De(b), true);
    }
    // A comparison of a date with a text that is no literal: the text is read as a date.
    void FechaConTexto(int a, int b) {
        if (a < 0 || b < 0 || EsLiteral(b)) return;
        if (EsFechaProveedor(De(a).ad) && EsTipoTextoProveedor(De(b).ad)) T.fechasDeTexto.emplace_back(N(b).ini, N(b).fin);
    }

    void Visitar(int n) {
        const Nodo& x = N(n);
        const ListaHijos h = Hijos(n);
        pasos_ += static_cast<std::uint64_t>(h.size()) + 1;
        const int k = static_cast<int>(h.size());
        switch (x.clase) {
            case ClaseNodo::Comparacion: {
                if (k != 2) return;
                Compara(h[0], h[1]);
                Compara(h[1], h[0]);
                FechaConTexto(h[0], h[1]);
                FechaConTexto(h[1], h[0]);
                // a literal written next to the operator
                const int antes = L.Ant(x.op), despues = L.Sig(x.op);
                if (L.EsTipo(antes, Clase::Cadena)) T.comparados.emplace_back(antes, LecturaDeTipo(De(h[1])));
                if (L.EsTipo(despues, Clase::Cadena)) T.comparados.emplace_back(despues, LecturaDeTipo(De(h[0])));
                return;
            }
            case ClaseNodo::Entre:
                if (k != 3) return;
                Compara(h[1], h[0]);
                Compara(h[2], h[0]);
                if (EsLiteral(h[0])) Encuentra(h[0], De(h[1]).ad != adEmpty ? De(h[1]) : De(h[2]), false);
                for (int j = 1; j < 3; ++j)
                    if (N(h[j]).clase == ClaseNodo::Literal) T.comparados.emplace_back(N(h[j]).ini, LecturaDeTipo(De(h[0])));
                return;
            case ClaseNodo::En: {
                if (k < 1) return;
                if (x.consulta >= 0) {
                    if (EsLiteral(h[0])) Encuentra(h[0], DeSalida(x.consulta, 0), false);
                    return;
                }
                bool literales = false;
                for (int j = 1; j < k; ++j) {
                    Compara(h[j], h[0]);
                    literales = literales || N(h[j]).clase == ClaseNodo::Literal;
                }
                const Lectura izquierda = LecturaDeTipo(De(h[0]));
                T.lecturas[static_cast<size_t>(x.op)] = izquierda;
                if (literales) T.comparados.emplace_back(N(h[0]).fin, izquierda);
                return;
            }
            case ClaseNodo::Como:
                for (int j = 1; j < k; ++j)
                    if (EsLiteral(h[j])) Encuentra(h[j], DeProveedor(adVarWChar), j == 1 && !EsLiteral(h[0]));
                return;
            case ClaseNodo::Operacion: {
                if (k != 2) return;
                const Suma s = T.sumas[static_cast<size_t>(x.op)];
                if (s == Suma::Concatenar) return;  // texts stay as written
                for (int j = 0; j < 2; ++j) {
                    if (!EsLiteral(h[j])) continue;
                    const Tipo otro = De(h[1 - j]);
                    if (otro.ad != adEmpty && !EsTipoTextoProveedor(otro.ad)) Encuentra(h[j], otro, false);
                    else if (Desconocido(otro)) Encuentra(h[j], Tipo{}, false);
                }
                return;
            }
            case ClaseNodo::Caso: {
                const int desde = x.simple ? 1 : 0;
                const int pares = (k - desde - (x.conElse ? 1 : 0)) / 2;
                if (x.simple)
                    for (int p = 0; p < pares; ++p) {
                        Compara(h[1 + 2 * p], h[0]);
                        Compara(h[0], h[1 + 2 * p]);
                    }
                const Tipo t = De(n);
                for (int p = 0; p < pares; ++p) Encuentra(h[desde + 2 * p + 1], t, false);
                if (x.conElse && k > 0) Encuentra(h[k - 1], t, false);
                return;
            }
            case ClaseNodo::Conversion:
                if (k > 0 && !x.conEstilo) Encuentra(h[0], DeProveedor(x.tipoDestino), false);
                return;
            case ClaseNodo::Llamada: VisitarLlamada(n, h); return;
            default: return;
        }
    }

    void VisitarLlamada(int n, const ListaHijos& h) {
        const int k = static_cast<int>(h.size());
        const Clave f = L[N(n).op].clave;
        const Tipo fecha = DeProveedor(adDBTimeStamp);
        static const ConjuntoClaves textos = {"LTRIM", "RTRIM", "TRIM", "UPPER", "LOWER", "SUBSTRING", "LEFT", "RIGHT", "REPLACE",
                                        "REPLICATE", "REVERSE", "STUFF", "QUOTENAME", "CONCAT", "LEN", "DATALENGTH", "CHARINDEX",
                                        "PATINDEX", "ASCII", "UNICODE", "OBJECT_ID", "CHAR", "NCHAR", "SPACE", "STR"};
        if (f == Clave::Isnull) {
            if (k < 2) return;
            const Tipo a = De(h[0]);
            if (!a.nulo) Encuentra(h[1], a, false);
            return;
        }
        if (f == Clave::Coalesce || f == Clave::Nullif) {
            const Tipo t = De(n);
            for (int j = 0; j < k; ++j) Encuentra(h[j], t, false);
            if (f == Clave::Nullif && k == 2) Compara(h[1], h[0]);
            return;
        }
        if (f == Clave::Iif) {
            const Tipo t = De(n);
            for (int j = 1; j < k; ++j) Encuentra(h[j], t, false);
            return;
        }
        if (f == Clave::Dateadd) {
            if (k == 3) {
                Encuentra(h[1], DeProveedor(adInteger), false);
                Encuentra(h[2], fecha, false);
            }
            return;
        }
        if (f == Clave::Datediff) {
            for (int j = 1; j < k; ++j) Encuentra(h[j], fecha, false);
            return;
        }
        if (f == Clave::Datepart || f == Clave::Datename) {
            if (k == 2) Encuentra(h[1], fecha, false);
            return;
        }
        if (f == Clave::Year || f == Clave::Month || f == Clave::Day ||
            f == Clave::FnSoloFecha) {
            if (k == 1) Encuentra(h[0], fecha, false);
            return;
        }
        // DATALENGTH counts bytes by its argument's type (a wide text two a character)
        if (f == Clave::Datalength && k == 1) T.explicitas.push_back({N(n).op, CodigoDeTipo(De(h[0])), De(h[0]).ad});
        if (textos.Contiene(f)) return;  // texts stay as written
        // a function the types do not know: a literal that looks like a date is one
        for (int j = 0; j < k; ++j) Encuentra(h[j], Tipo{}, false);
    }

    // The columns of the source f as * gives them: a table's or a view's in the
    // schema's order, a derived table's or a CTE's as its query gives them. False when
    // they are not known (a table's computed columns stand among them where the
    // schema does not say).
    bool ColumnasDeFuente(const Fuente& f, std::vector<Tipo>& tipos, int nivel) {
        if (f.calculadas && !f.estrella) return false;
        if (f.tabla) {
            const std::vector<Esquema::Columna>& lista = f.estrella ? *f.estrella : *f.tabla;
            if (fuentes_) {
                const std::vector<Tipo>& guardados = fuentes_->De(lista).tipos;
                tipos.insert(tipos.end(), guardados.begin(), guardados.end());
            } else {
                for (const Esquema::Columna& c : lista) tipos.push_back(TipoDeColumna(c));
            }
            return true;
        }
        if (f.consulta < 0) return false;
        std::vector<Tipo> propias;
        if (!ColumnasDeConsulta(f.consulta, propias, nivel + 1)) return false;
        // (a CTE's list of names names as many columns)
        if (f.cte >= 0 && A.ctes[static_cast<size_t>(f.cte)].ncolumnas > 0 &&
            A.ctes[static_cast<size_t>(f.cte)].ncolumnas != static_cast<int>(propias.size()))
            return false;
        tipos.insert(tipos.end(), propias.begin(), propias.end());
        return true;
    }

    // The types of the columns the member m of a query gives, in order: each of its
    // list's, * and t.* as the columns of the sources they stand for (the engine gives
    // a view's computed column no type of its own: read by * it is typed as when it is
    // named). False when some are not known.
    bool ListaDe(int m, std::vector<Tipo>& tipos, int nivel) {
        const Bloque& b = A.bloques[static_cast<size_t>(m)];
        for (int k = 0; k < b.nsalidas; ++k) {
            const Salida& s = SalidaDe(m, k);
            if (s.expr >= 0) {
                tipos.push_back(De(s.expr));
                continue;
            }
            bool alguna = false;
            for (int j = 0; j < b.nfuentes; ++j) {
                const Fuente& f = A.fuentes[static_cast<size_t>(b.fuentes0 + j)];
                const int nombre = f.alias >= 0 ? f.alias : f.nombre;
                if (s.calificador >= 0 && (nombre < 0 || !MismoNombre(Texto(nombre), Texto(s.calificador)))) continue;
                if (!ColumnasDeFuente(f, tipos, nivel)) return false;
                alguna = true;
                if (s.calificador >= 0) break;
            }
            if (!alguna) return false;
        }
        return true;
    }

    // The types of the columns of the query whose first member is block q: each one's
    // type by the precedence of the UNION's members; where that is not known, the first
    // member that says one. False when they are not known (a source not known, or
    // a * that reaches no end: a CTE that reads itself).
    bool ColumnasDeConsulta(int q, std::vector<Tipo>& tipos, int nivel) {
        constexpr int kNivelesDeFuentes = 32;
        if (nivel > kNivelesDeFuentes) return false;
        if (q >= 0 && A.bloques[static_cast<size_t>(q)].siguiente < 0) {
            // one member: its list's types as they are
            const size_t antes = tipos.size();
            if (ListaDe(q, tipos, nivel)) return true;
            tipos.resize(antes);
            return false;
        }
        std::vector<std::vector<Tipo>> miembros;
        for (int m = q; m >= 0; m = A.bloques[static_cast<size_t>(m)].siguiente) {
            std::vector<Tipo> lista;
            if (!ListaDe(m, lista, nivel) || (!miembros.empty() && lista.size() != miembros.front().size())) return false;
            miembros.push_back(std::move(lista));
        }
        if (miembros.empty()) return false;
        for (size_t k = 0; k < miembros.front().size(); ++k) {
            Tipo t = miembros.front()[k];
            for (size_t m = 1; m < miembros.size(); ++m) t = Precedencia(t, miembros[m][k]);
            for (size_t m = 0; t.ad == adEmpty && m < miembros.size(); ++m) t = miembros[m][k];
            tipos.push_back(t);
        }
        return true;
    }

    // The types of the columns the statement returns (none when the engine tells).
    void Resultado() {
        // The most common form, a bare * over one table or view: its columns as kept.
        if (fuentes_ && A.consulta >= 0) {
            const Bloque& b = A.bloques[static_cast<size_t>(A.consulta)];
            if (b.siguiente < 0 && b.nsalidas == 1 && b.nfuentes == 1) {
                const Salida& s = SalidaDe(A.consulta, 0);
                const Fuente& f = A.fuentes[static_cast<size_t>(b.fuentes0)];
                if (s.expr < 0 && s.calificador < 0 && f.tabla && !f.calculadas) {
                    const std::vector<int>& guardados = fuentes_->De(*f.tabla).resultado;
                    T.resultado.assign(guardados.begin(), guardados.end());
                    return;
                }
            }
        }
        std::vector<Tipo> columnas;
        if (!ColumnasDeConsulta(A.consulta, columnas, 0)) return;
        bool alguno = false;
        for (const Tipo& t : columnas) alguno = alguno || t.ad != adEmpty;
        if (!alguno) return;
        for (const Tipo& t : columnas) T.resultado.push_back(CodigoDeResultado(t));
    }
};

}  // namespace

bool EsExacto(const Tipo& t) { return t.ad == adCurrency || t.ad == adNumeric; }

int CodigoDeResultado(const Tipo& t) {
    if (t.ad == adCurrency) return EmpaquetarResultado(adCurrency, 19, 4);
    if (t.ad == adNumeric && t.precision > 0)
        return EmpaquetarResultado(adNumeric, std::clamp<int>(t.precision, 1, 38), std::clamp<int>(t.escala, 0, 38));
    return t.ad;
}

void DecimalesDeOperacion(const Tipo& x, const Tipo& y, char op, Tipo* r) {
    // each operand as a decimal: money decimal(19, 4), a whole number its digits
    auto decimales = [](const Tipo& t, int* p, int* s) {
        if (t.ad == adCurrency) *p = 19, *s = 4;
        else if (t.ad == adNumeric) *p = t.precision, *s = t.escala;
        else *p = t.precision > 0 ? t.precision : PrecisionEntera(t.ad), *s = 0;
        if (*p < 1) *p = 1;
    };
    int p1, s1, p2, s2;
    decimales(x, &p1, &s1);
    decimales(y, &p2, &s2);
    int p = 0, s = 0;
    switch (op) {
        case '+':
        case '-': {
            s = std::max(s1, s2);
            const int enteros = std::max(p1 - s1, p2 - s2);
            p = enteros + s + 1;
            if (p > 38 && enteros + s > 38) s = std::max(0, 38 - enteros);  // room for the integral digits first
            break;
        }
        case '%':
            s = std::max(s1, s2);
            p = std::min(p1 - s1, p2 - s2) + s;
            break;
        case '/':
            s = std::max(6, s1 + p2 + 1);
            p = p1 - s1 + s2 + s;
            break;
        default:  // *
            p = p1 + p2 + 1;
            s = s1 + s2;
            break;
    }
    if ((op == '*' || op == '/') && p > 38) {
        // integral digits first; the decimals cut to what is left, not below 6 unless
        // the integral digits need the room
        const int enteros = p - s;
        s = enteros < 32 ? std::min(s, 38 - enteros) : std::min(s, 6);
    }
    *r = Decimal(std::min(p, 38), s);
}

Tipo TipoDeColumna(const Esquema::Columna& c) {
    if (c.tipo == adNumeric && c.precision > 0) {
        Tipo t = Decimal(c.precision, std::max<int>(c.escala, 0));
        return t;
    }
    if (c.tipo != adEmpty) {
        Tipo t = DeProveedor(c.tipo);
        t.largo = c.largo;
        if (c.minuto) t.precision = kMedidaFechaCorta;
        if (c.tipo == adCurrency && c.precision == kPrecisionMonedaCorta) t.precision = kPrecisionMonedaCorta;
        return t;
    }
    if (c.clase == ClaseColumna::Texto) return DeProveedor(adVarWChar);
    if (c.clase == ClaseColumna::Fecha) return DeProveedor(adDBTimeStamp);
    return Tipo{};
}

Lectura LecturaDeTipo(const Tipo& t) {
    if (t.ad == adEmpty) return t.textual ? Lectura::Texto : Lectura::FechaSiParece;
    if (EsFechaProveedor(t.ad)) return Lectura::Fecha;
    if (EsTipoTextoProveedor(t.ad)) return Lectura::Texto;
    switch (t.ad) {
        case adBoolean: return Lectura::Bit;
        case adInteger: return Lectura::Entero;
        case adSmallInt: return Lectura::EnteroCorto;
        case adTinyInt: return Lectura::Byte;
        case adBigInt: return Lectura::EnteroLargo;
        case adNumeric: return Lectura::Decimal;
        case adCurrency: return Lectura::Moneda;
        case adDouble:
        case adSingle: return Lectura::Flotante;
        default: return Lectura::Texto;
    }
}

int TipoDeOperacion(int x, int y, bool suma) {
    if (x == adEmpty || y == adEmpty) return adEmpty;
    if (EsTipoTextoProveedor(x) && EsTipoTextoProveedor(y)) return suma ? adVarWChar : adEmpty;
    if (EsFechaProveedor(x) || EsFechaProveedor(y)) return adDBTimeStamp;
    if (EsTipoTextoProveedor(x) || EsTipoTextoProveedor(y)) return adEmpty;
    if (x == adDouble || y == adDouble || x == adSingle || y == adSingle) return adDouble;
    if (x == adNumeric || y == adNumeric) return adNumeric;
    if (x == adCurrency || y == adCurrency) return adCurrency;
    if (EsTipoEntero(x) && EsTipoEntero(y)) {
        // the one of higher precedence (bigint, int, smallint, tinyint: tinyint and
        // tinyint are a tinyint); a bit with a bit, an int
        auto rango = [](int t) { return t == adBigInt ? 4 : t == adInteger ? 3 : t == adSmallInt ? 2 : t == adTinyInt ? 1 : 0; };
        const int r = std::max(rango(x), rango(y));
        return r == 4 ? adBigInt : r == 2 ? adSmallInt : r == 1 ? adTinyInt : adInteger;
    }
    return adEmpty;
}

bool NecesitaConversion(const Tipo& o, const Tipo& d) {
    if (o.nulo || d.ad == adEmpty) return false;
    const bool texto = EsTipoTextoProveedor(o.ad) || (o.ad == adEmpty && o.textual);
    if (o.ad == adEmpty && !texto) return false;
    if (EsTipoTextoProveedor(d.ad)) {
        if (texto) return d.largo > 0 && (o.largo == 0 || o.largo > d.largo);
        return EsNumeroProveedor(o.ad) || EsFechaProveedor(o.ad);  // a number or a date written as a text
    }
    if (texto) return EsFechaProveedor(d.ad) || EsNumeroProveedor(d.ad);
    if (EsFechaProveedor(d.ad))  // days from 1900-01-01; a datetime to a smalldatetime's minute and range
        return EsNumeroProveedor(o.ad) || (d.precision == kMedidaFechaCorta && EsFechaProveedor(o.ad) && o.precision != kMedidaFechaCorta);
    if (d.ad == adBoolean) return EsNumeroProveedor(o.ad) && o.ad != adBoolean;  // any value but 0 is 1
    if (EsTipoEntero(d.ad) && d.ad != adBoolean) {
        if (EsTipoEntero(o.ad)) return Rango(o.ad) > Rango(d.ad);  // a narrower range
        return EsNumeroProveedor(o.ad);  // cut (a money rounded) to a whole number
    }
    const bool flotante = o.ad == adDouble || o.ad == adSingle;
    if (d.ad == adCurrency && d.precision == kPrecisionMonedaCorta)  // a smallmoney's narrower range
        return EsNumeroProveedor(o.ad) && !(o.ad == adCurrency && o.precision == kPrecisionMonedaCorta) && o.ad != adTinyInt &&
               o.ad != adSmallInt && o.ad != adBoolean;
    if (d.ad == adCurrency) return flotante || (o.ad == adNumeric && (o.escala < 0 || o.escala > 4));
    if (d.ad == adNumeric && d.escala >= 0) {
        if (o.ad == adNumeric) return o.escala < 0 || o.escala > d.escala;
        if (o.ad == adCurrency) return d.escala < 4;
        return flotante;
    }
    return false;
}

int CodigoDeOrigen(const Tipo& o) {
    if (o.ad == adEmpty) return o.textual ? adVarWChar : adEmpty;
    if (o.ad == adNumeric && o.precision <= 0) return adNumeric;  // (its decimals not known)
    return CodigoDeTipo(o);
}

int CodigoDeTipo(const Tipo& t) {
    int medida = EsTipoTextoProveedor(t.ad) ? t.largo : (t.ad == adNumeric ? std::max<int>(t.precision, 0) : 0);
    // (a smalldatetime, a smallmoney)
    if ((EsFechaProveedor(t.ad) && t.precision == kMedidaFechaCorta) || (t.ad == adCurrency && t.precision == kPrecisionMonedaCorta))
        medida = t.precision;
    const int escala = t.ad == adCurrency ? 4 : (t.ad == adNumeric ? t.escala : -1);
    return EmpaquetarTipo(t.ad, medida, escala);
}

const TiposDeFuentes::Columnas& TiposDeFuentes::De(const std::vector<Esquema::Columna>& tabla) {
    auto [it, nueva] = porTabla_.try_emplace(&tabla);
    Columnas& c = it->second;
    if (!nueva) return c;
    c.tipos.reserve(tabla.size());
    bool alguno = false;
    for (const Esquema::Columna& columna : tabla) {
        c.tipos.push_back(TipoDeColumna(columna));
        alguno = alguno || c.tipos.back().ad != adEmpty;
    }
    // (as a statement of these columns alone gives them: none when no type is known)
    if (alguno)
        for (const Tipo& t : c.tipos) c.resultado.push_back(CodigoDeResultado(t));
    return c;
}

namespace {
void Preparar(const TokensLeidos& L, const Arbol& a, Tipado& t) {
    const size_t n = static_cast<size_t>(L.size());
    t.completo = a.completo;
    t.definicion = a.definicion;
    t.lecturas.assign(n, a.completo ? Lectura::Texto : Lectura::FechaSiParece);
    t.valores.assign(n, 0);
    t.sumas.assign(n, Suma::Ninguna);
    t.guardados.clear();
    t.ramas.clear();
    t.explicitas.clear();
    t.porFila.assign(n, 0);
    t.fechasDeTexto.clear();
    t.comparados.clear();
    t.resultado.clear();
}
}  // namespace

void Tipar(const TokensLeidos& L, const Arbol& a, Tipado& t, TiposDeFuentes* fuentes) {
    Preparar(L, a, t);
    Tipador(L, a, t, fuentes).Todo();
    // (found by their token)
    std::sort(t.explicitas.begin(), t.explicitas.end(), [](const Tipado::Explicita& x, const Tipado::Explicita& y) { return x.token < y.token; });
}

bool TiposDeConsulta(const TokensLeidos& L, const Arbol& a, std::vector<Tipo>* tipos) {
    Tipado t;
    Preparar(L, a, t);
    return Tipador(L, a, t, nullptr).Columnas(*tipos);
}

}  // namespace ado::dialecto::interno
