#pragma once
// The rewrite rules of a statement: its tokens as the rules edit them (text of their
// own, text written before or after, dropped), what the types said of each, and the
// rules over names and hints, functions and conversions, "+" and "-", literals,
// collations, values kept as their columns keep them, and TOP. The text the engine
// runs is written from the tokens and their edits.
#include "platform/ado/arbol.h"
#include "platform/ado/esquema.h"
#include "platform/ado/funciones.h"
#include "platform/ado/lexico.h"
#include "platform/ado/tipos.h"
#include "platform/ado/valores.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace ado::dialecto::interno {

using T = Clase;

// What a text's tokens hold, as read: a rewrite pass with nothing to act on is not
// run. For a statement of a batch, what the whole batch holds.
struct Presentes {
    bool variables = false;   // @variables, #names
    bool abre = false;        // "("
    bool punto = false;       // "."
    bool corchete = false;    // [names]
    bool suma = false;        // "+" or "-"
    bool conversion = false;  // CONVERT, CAST, TRY_CONVERT, TRY_CAST
    bool top = false;         // TOP
    bool ahora = false;       // CURRENT_TIMESTAMP
    bool colacion = false;    // COLLATE
    bool ejecucion = false;   // EXEC, EXECUTE, OUTPUT
    int uniones = 0;          // UNION operators
};
Presentes PresentesDe(const QString& texto, const std::vector<Token>& tokens);

// A statement's tree and what its types say.
struct Analisis {
    Arbol arbol;
    Tipado tipado;
    // The node that holds each node (-1: none), and by token the CAST or CONVERT node
    // of its word (-1: none), worked out when a rule first asks.
    std::vector<int> padres;
    std::vector<int> conversiones;
};

// What the rules did to a token and what the types said of it.
struct Estado {
    std::int32_t ordinal = -1;   // a literal: its place among the statement's literals (from 0)
    std::uint32_t edicion = 0;   // its edits' place in the list's edits, plus one (0: none)
    Lectura lectura = Lectura::FechaSiParece;  // a literal (and IN): how it is read
    Suma suma = Suma::Ninguna;   // a "+" or "-": what it is
    bool valor = false;          // a literal that becomes a parameter of the rewrite
    bool borrado = false;        // dropped from the text
};

// The tokens of a statement as the rules edit them.
class Lista {
public:
    // The statement whose tokens `leidos` reads (a statement of a batch: its range).
    Lista(const TokensLeidos& leidos, const Esquema* e, const Presentes& p);
    // A text read here (its own tokens).
    explicit Lista(const QString& s, const Esquema* e = nullptr);
    Lista(const Lista&) = delete;
    Lista& operator=(const Lista&) = delete;

    const Esquema* esquema = nullptr;
    // The types of the sources behind * kept under `esquema` (null: none kept).
    TiposDeFuentes* fuentes = nullptr;
    Presentes presentes;
    // The literals compared with or going into a value become parameters: what each
    // parameter takes (the literal's ordinal, and how it is read), and the literals left
    // in the text (ordinal, text as written).
    struct Parametro {
        int ordinal;
        Lectura lectura;
    };
    bool parametrizar = false;
    // The tokens are the condition of IF (an expression), not a statement.
    bool condicion = false;
    // A literal the server would not convert is not refused here: it is converted when a
    // row reaches it. (Such a rewrite only tells whether the engine finds the names the
    // statement uses, which the server checks before it converts any value.)
    bool sinRechazar = false;
    std::vector<Parametro> parametros;
    std::vector<std::pair<int, QString>> fijos;
    // The statement's tree and types, once read (AplicarTipos), held while the list is.
    std::shared_ptr<Analisis> analisis;

    const TokensLeidos& Leidos() const { return leidos_; }
    const QString& Fuente() const { return leidos_.Fuente(); }
    int size() const { return leidos_.size(); }
    [[gnu::always_inline]] bool EnRango(int i) const { return i >= 0 && i < size(); }

    // --- What a token is (out of range: a dropped blank) ---
    Clase ClaseDe(int i) const { return leidos_[i].clase; }
    int Prof(int i) const { return leidos_.Prof(i); }
    bool Borrado(int i) const { return !EnRango(i) || est_[static_cast<size_t>(i)].borrado; }
    Estado& Est(int i) { return est_[static_cast<size_t>(i)]; }
    const Estado& Est(int i) const { return est_[static_cast<size_t>(i)]; }
    // Its text as it now reads: a text of its own, or as written.
    QStringView Vista(int i) const {
        if (!EnRango(i)) return {};
        const std::uint32_t e = est_[static_cast<size_t>(i)].edicion;
        if (e && ed_[e - 1].propio) return ed_[e - 1].texto;
        return leidos_.Escrito(i);
    }
    QString Cadena(int i) const { return Vista(i).toString(); }
    bool Propio(int i) const {
        if (!EnRango(i)) return false;
        const std::uint32_t e = est_[static_cast<size_t>(i)].edicion;
        return e && ed_[e - 1].propio;
    }
    // The code of the word it now reads as.
    Clave Codigo(int i) const {
        if (!EnRango(i) || leidos_[i].clase != T::Palabra) return Clave::Ninguna;
        return Propio(i) ? ClaveDe(Vista(i)) : leidos_[i].clave;
    }
    bool EsTipo(int i, Clase c) const { return EnRango(i) && leidos_[i].clase == c && !est_[static_cast<size_t>(i)].borrado; }
    [[gnu::always_inline]] bool EsClave(int i, Clave c) const {
        if (!EsTipo(i, T::Palabra)) return false;
        if (!Propio(i)) [[likely]]
            return leidos_[i].clave == c;
        return ClaveDe(Vista(i)) == c;
    }
    bool EsSimbolo(int i, const char* s) const { return EsTipo(i, T::Simbolo) && IgualSimbolo(Vista(i), s); }
    bool EsNombreOPalabra(int i) const { return EsTipo(i, T::Palabra) || EsTipo(i, T::Nombre); }
    // Neither a blank nor a comment nor dropped.
    bool Significativo(int i) const {
        return EnRango(i) && leidos_[i].clase != T::Espacio && leidos_[i].clase != T::Comentario && !est_[static_cast<size_t>(i)].borrado;
    }

    // The next (previous) token that is neither a blank nor a comment nor dropped: the
    // blanks are skipped by the links read with the tokens, the dropped ones (a few)
    // one by one.
    [[gnu::always_inline]] int Sig(int i) const {
        const int n = size();
        int j = leidos_.Sig(i);
        while (j < n && est_[static_cast<size_t>(j)].borrado) j = leidos_.Sig(j);
        return j;
    }
    [[gnu::always_inline]] int Ant(int i) const {
        int j = leidos_.Ant(i);
        while (j >= 0 && est_[static_cast<size_t>(j)].borrado) j = leidos_.Ant(j);
        return j;
    }
    int Primero() const { return Sig(-1); }
    // The parenthesis closing the one at `i` (size() when unbalanced).
    int Cierre(int i) const { return leidos_.Cierre(i); }
    // The commas of a parenthesis pair's own depth.
    std::vector<int> Comas(int abre, int cierre) const;

    // --- Edits ---
    void Reemplazar(int i, QString texto);
    void Borrar(int a, int b) {  // inclusive
        for (int j = a; j <= b && j < size(); ++j)
            if (j >= 0) est_[static_cast<size_t>(j)].borrado = true;
    }
    // Text written before the token (in place of what was), before what was, after.
    void FijarAntes(int i, QString texto);
    void Anteponer(int i, const QString& texto);
    void Agregar(int i, const QString& texto);
    // Drops tokens [a, b] (inclusive) with what the rules wrote around them.
    void Quitar(int a, int b);

    // The text of tokens [a, b] as the rules left it (all of them by default).
    QString Texto(int a = 0, int b = -1) const;
    // The text of tokens [a, b] as written.
    QString Original(int a, int b) const { return leidos_.Original(a, b); }

    struct Edicion {
        QString texto;
        bool propio = false;
        QString antes, despues;
    };
    // The room of the states and edits, taken from the lists that came before (a list
    // rewritten for the first time allocates nothing more once one of its size has been).
    struct Memoria {
        std::vector<Estado> est;
        std::vector<Edicion> ed;
    };

private:
    Edicion& Ed(int i);
    void Iniciar();

    // A text read here: its own tokens and their links.
    QString propioTexto_;
    std::vector<Token> propios_;
    std::vector<Enlace> enlaces_;
    TokensLeidos leidos_;
    std::shared_ptr<Memoria> memoria_;
    std::vector<Estado>& est_;
    std::vector<Edicion>& ed_;
};

struct Falla {
    QString mensaje;
    ErrorConversion conversion;  // a value the server would not convert (its error)
};

[[noreturn]] inline void Fallar(const QString& m) { throw Falla{m, {}}; }

// A name written so the embedded engine reads it: plain when it is a simple word.
QString Citado(const QString& nombre);
QString NombreSqlite(const QString& nombre);

// The server's refusal of a statement nested too deeply (deeper than
// kAnidamientoMaximo): its error, thrown as a Falla.
inline constexpr int kErrorAnidamiento = 191;
// A number written with more digits than a decimal holds (kPrecisionMaxima): the
// server's refusal of the statement.
inline constexpr int kErrorPrecision = 1007;
inline constexpr int kPrecisionMaxima = 38;
inline constexpr const char* kMensajeAnidamiento =
    "Some part of your SQL statement is nested too deeply. Rewrite the query or break it up into smaller queries.";
[[noreturn]] void FallarAnidamiento();
// Fails with it when the statement's parentheses nest deeper (before anything reads
// them as a tree).
void LimitarAnidamiento(const Lista& L);

// The statement's tree and its types, read once: each literal's reading and whether it
// is a value, and what each "+" and "-" is, go into its tokens' states. A statement
// nested too deeply for the tree fails (FallarAnidamiento).
void AplicarTipos(Lista& L);

// A type read at `i` (Fallar when there is none): the token after it.
int LeerTipoOFallar(const Lista& L, int i, TipoSql* t);

// The most parameters the engine takes in one statement: a statement with more values
// keeps them written in its text.
inline constexpr int kParametrosMaximos = 32766;

// The rules, in the order Generales runs them (each over the whole statement).
void Variables(Lista& L);
void QuitarSugerencias(Lista& L);
void QuitarPrefijos(Lista& L);
void Delimitadores(Lista& L);
// `enteros`: whole numbers computed in their type and checked against its range, and
// divisors checked for zero (also in a table's definition: its checks, defaults and
// computed columns, whose columns' types the tree reads from it).
void Concatenaciones(Lista& L, bool enteros = true);
void Literales(Lista& L);
void Colaciones(Lista& L);
void Funciones(Lista& L);
void Conversiones(Lista& L);
void Guardar(Lista& L);
// LIKE with a Unicode side (nchar, nvarchar, N'...'): the value's trailing blanks count.
void ComoUnicode(Lista& L);
void Top(Lista& L);
void UnionesLargas(Lista& L);
// Every rule of an expression or a query, in its order.
void Generales(Lista& L);

// Whether the word at `i` begins a statement (a batch is split before it at a line start).
bool EsPalabraSentencia(const Lista& L, int i);

}  // namespace ado::dialecto::interno
