#pragma once
// The one reader of the server's SQL text: it cuts a statement or a batch into tokens,
// each its kind, its place and length in the text (no copy of it), and the code of the
// keyword it is. Literals, [names], "names" and comments are told apart here and
// nowhere else in the data-access layer.
#include <QStringView>

#include <cstdint>
#include <cstring>
#include <vector>

namespace ado::dialecto {

enum class Clase : std::uint8_t {
    Espacio,
    Comentario,
    Palabra,    // a word: a keyword, a name, a function (also #temporary)
    Nombre,     // [name] or "name"
    Cadena,     // 'text' or N'text'
    Numero,     // 12, 1.5, .5, 1e3, 0x1F
    Variable,   // @name, @@name
    Simbolo,    // operators: = <> <= + || ...
    Abre,       // (
    Cierra,     // )
    Coma,
    PuntoComa,
    Punto
};

// The keywords the reading of a statement's structure needs (a word that is none of
// them has the code Ninguna). Their text is in kTextoClaves, in this order.
enum class Clave : std::uint8_t {
    Ninguna,
    Select, From, Where, Group, Order, Having, Union, Except, Intersect, All, Distinct, Top, Percent,
    Join, Inner, Left, Right, Full, Cross, Outer, On, As, With, Exists, In, Not, And, Or, Like,
    Between, Is, Null, Case, When, Then, Else, End, Insert, Into, Values, Update, Set, Delete,
    Output, Default, Limit, Collate, Cast, Convert, TryCast, TryConvert, CurrentTimestamp, If, Begin,
    Tran, Transaction, Commit, Rollback, Create, Alter, Drop, Truncate, Table, View, Index,
    Isnull, Coalesce,
    Cuantas
};
extern const char* const* const kTextoClaves;

struct Token {
    std::uint32_t ini = 0;    // position in the text
    std::uint32_t largo = 0;  // length in the text
    Clase clase = Clase::Simbolo;
    Clave clave = Clave::Ninguna;
    std::uint8_t marcas = 0;  // kSaltoLinea, kNacional, kAbierto
    std::uint32_t fin() const { return ini + largo; }
};
// A blank or comment holding a line break.
inline constexpr std::uint8_t kSaltoLinea = 1;
// N'...' (the literal's text starts after the N).
inline constexpr std::uint8_t kNacional = 2;
// A literal, [name], "name" or comment left open at the end of the text.
inline constexpr std::uint8_t kAbierto = 4;

// The tokens of `texto` into `tokens` (emptied first; its room is kept).
void Lexear(QStringView texto, std::vector<Token>& tokens);

// One past the quote that closes the literal whose text starts at `desde` (just after
// its opening quote), as the reader reads it (a doubled quote is part of it); the end
// of the text, with `*abierto`, when nothing closes it.
qsizetype FinDeLiteral(QStringView texto, qsizetype desde, bool* abierto);

// The code of a word (any letter case; a word with letters beyond ASCII is put in
// upper case by Qt's rules first, as the server folds it).
Clave ClaveDe(QStringView palabra);

// The word is the ASCII word `mayusculas` (upper case), letter case ignored.
constexpr bool IgualPalabra(QStringView w, const char* mayusculas) {
    const qsizetype n = w.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = w[i].unicode();
        const char p = mayusculas[i];
        if (p == 0) return false;
        if (c != static_cast<unsigned char>(p) && !(c >= 'a' && c <= 'z' && c - 32 == static_cast<unsigned char>(p))) return false;
    }
    return mayusculas[n] == 0;
}

// The literal's text as written, from its opening quote (N'...' without the N).
inline QStringView TextoLiteral(QStringView texto, const Token& t) {
    const std::uint32_t n = (t.marcas & kNacional) ? 1 : 0;
    return texto.mid(t.ini + n, t.largo - n);
}

// Whether two texts are the same, character for character (compared as their bytes).
inline bool Iguales(QStringView a, QStringView b) {
    return a.size() == b.size() &&
           (a.isEmpty() || std::memcmp(a.data(), b.data(), static_cast<size_t>(a.size()) * sizeof(char16_t)) == 0);
}

// The contents of a literal's text (from its opening quote): what stands between its
// quotes, or to the end when nothing closes it, a doubled quote still doubled.
inline QStringView CuerpoDeLiteral(QStringView escrito) {
    if (escrito.size() < 2) return {};
    const bool cerrado = escrito.back() == QLatin1Char('\'');
    return escrito.mid(1, escrito.size() - (cerrado ? 2 : 1));
}

// The value a literal's text stands for ('it''s' gives it's).
QString ValorDeLiteral(QStringView escrito);

}  // namespace ado::dialecto
