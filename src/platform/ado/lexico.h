#pragma once
// The one reader of the server's SQL text: it cuts a statement or a batch into tokens,
// each its kind, its place and length in the text (no copy of it), and the code of the
// keyword it is. Literals, [names], "names" and comments are told apart here and
// nowhere else in the data-access layer.
#include <QString>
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

// The words the reading of the text knows, each by its code: SQL Server's reserved
// words first, then the other words the rewrite looks for. A word that is none of them
// has the code Ninguna. Their text is in kTextoClaves, in this order. This is the one
// table of words of the data-access layer.
enum class Clave : std::uint16_t {
    Ninguna,
    // the reserved words (no name unless delimited)
    Select, From, Where, Group, Order, Having, Union, Except, Intersect, All, Distinct, Top, Percent, Join, Inner, Left,
    Right, Full, Cross, Outer, On, As, With, Exists, In, Not, And, Or, Like, Between, Is, Null, Case, When, Then, Else,
    End, Insert, Into, Values, Update, Set, Delete, Output, Default, Limit, Collate, Cast, Convert, TryCast, TryConvert,
    CurrentTimestamp, If, Begin, Tran, Transaction, Commit, Rollback, Create, Alter, Drop, Truncate, Table, View, Index,
    Isnull, Coalesce,
    // the other words the rewrite looks for (functions, types, options, date parts, hints...)
    Abs, Add, AnsiNulls, AnsiNullDfltOn, AnsiPadding, AnsiWarnings, Any, Apply, Arithabort, Asc, Ascii, Avg, Backup,
    Bigint, Binary, Bit, Blob, Bool, Boolean, Bulk, By, Ceiling, Changes, Char, Character, Charindex, Check, Clob,
    Close, Clustered, Column, Concat, ConcatNullYieldsNull, Constraint, Count, CountBig, Cube, D, Datalength, Date,
    Dateadd, Datediff, Datefirst, Dateformat, Datename, Datepart, Datetime, Datetime2, Datetimeoffset, Day, Dayofyear,
    Dbcc, Dbo, Dd, DeadlockPriority, Deallocate, Decimal, Declare, DenseRank, Deny, Desc, Double, Dw, Dy, Encryption,
    Escape, Exec, Execute, False, Fastfirstrow, Fetch, Filestream, Fillfactor, Float, Floor, FnSoloFecha, For, Foreign,
    Format, Getdate, Go, Goto, Grant, Grouping, Hh, Holdlock, Hour, Identity, IdentityInsert, IdentCurrent, Iif, Image,
    ImplicitTransactions, Include, Int, Integer, Isolation, Key, Language, LastInsertRowid, Len, Level, LockTimeout,
    Lower, Ltrim, M, Max, Merge, Mi, Millisecond, Min, Minute, Mm, Money, Month, Ms, N, National, Nchar, Newid, Nocheck,
    Nocount, Noexpand, Nolock, Nonclustered, Nowait, Ntext, Nullif, Numeric, NumericRoundabort, Nvarchar, ObjectId,
    Offset, Open, Option, Over, PadIndex, Paglock, Patindex, Persisted, Pivot, Power, Precision, Primary, Print, Q, Qq,
    Quarter, QuotedIdentifier, Quotename, Raiserror, Rank, Readcommitted, Readcommittedlock, Readpast, Readuncommitted,
    Real, References, Repeatableread, Replace, Replicate, Restore, Return, Reverse, Revoke, Rollup, Round, Rowguidcol,
    Rowlock, Rowversion, RowNumber, Rtrim, S, Save, Schemabinding, ScopeIdentity, Second, Serializable, Sign,
    Smalldatetime, Smallint, Smallmoney, Some, Space, Sparse, Sqrt, Ss, Str, Stuff, Substring, Sum, Sysdatetime,
    Sysname, Tablesample, Tablock, Tablockx, Text, TextimageOn, Textsize, Throw, Ties, Timestamp, Tinyint, Trim, True,
    Unicode, Unique, Uniqueidentifier, Unpivot, Updlock, Upper, Use, Using, Varbinary, Varchar, ViewMetadata, Waitfor,
    Week, Weekday, While, Wk, Work, Ww, XactAbort, Xlock, Xml, Y, Year, Yy, Yyyy,
    Cuantas
};
// The last reserved word: a word whose code is above it may still be a name.
inline constexpr Clave kUltimaReservada = Clave::Coalesce;
extern const char* const* const kTextoClaves;

struct Token {
    std::uint32_t ini = 0;    // position in the text
    std::uint32_t largo = 0;  // length in the text
    Clase clase = Clase::Simbolo;
    std::uint8_t marcas = 0;  // kSaltoLinea, kNacional, kAbierto
    Clave clave = Clave::Ninguna;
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

// One past the last character of the number that starts at `desde` (a digit, or a
// point before one), as the reader reads it: 12, 1.5, .5, 1e3, 0x1F.
qsizetype FinDeNumero(QStringView texto, qsizetype desde);

// A number written with its digits alone (12, 1.50, .5, 00012: no exponent, not
// hexadecimal, ASCII digits) short enough that a whole one a 64-bit integer holds and
// one with a point a real holds exactly as written: the class of its type by how it
// is written, never 0 (0: any other number). A whole number an int holds is an int
// (1), whatever its digits; a wider one, or one with a point, is a decimal of the
// digits written before and after the point. Two numbers of one class are the same
// type to every rule of the rewrite: the text's form holds the class, not the digits.
std::uint32_t ClaseDeNumero(QStringView escrito);
inline constexpr int kDigitosDeNumeroDeForma = 18;

// The code of a word (any letter case; a word with letters beyond ASCII is put in
// upper case by Qt's rules first, as the server folds it).
Clave ClaveDe(QStringView palabra);
// Whether a word of that code is reserved (a name only when delimited).
constexpr bool EsReservada(Clave c) { return c != Clave::Ninguna && c <= kUltimaReservada; }

// A set of words, by their codes (a word is looked for by its code, never by its text).
class ConjuntoClaves {
public:
    ConjuntoClaves(std::initializer_list<const char*> palabras);
    bool Contiene(Clave c) const {
        const auto k = static_cast<unsigned>(c);
        return (bits_[k / 64] >> (k % 64)) & 1U;
    }
    // A word as written (not a token's): its code, then the set.
    bool Contiene(QStringView palabra) const { return Contiene(ClaveDe(palabra)); }

private:
    std::uint64_t bits_[(static_cast<unsigned>(Clave::Cuantas) + 63) / 64] = {};
};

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

// The text is the ASCII text `s`, character for character (a symbol, as written).
constexpr bool IgualSimbolo(QStringView v, const char* s) {
    const qsizetype n = v.size();
    for (qsizetype k = 0; k < n; ++k)
        if (s[k] == 0 || v[k].unicode() != static_cast<unsigned char>(s[k])) return false;
    return s[n] == 0;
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

// Whether a number as written (digits, a point among them or not; no exponent, not
// hexadecimal) has more digits than a whole number of 64 bits or a real gives back:
// more than 18 without a point, more than 15 with one, counted from the first that is
// not 0 to the last written, zeros after the point included. Such a number keeps its
// digits, as their text, until its type is known: 10000000000000000.00 is
// decimal(19,2), one past a decimal(18,2)'s end, where a real of it would be 10^16,
// the real of that end. A number bound as a value follows the same rule.
bool NumeroAncho(QStringView escrito);

// --- Names -----------------------------------------------------------------------

// A word in upper case: ASCII words into a buffer of its own (no allocation), any
// other text by Qt's Unicode rules (which may change its length: "ß" gives "SS").
class Mayusculas {
public:
    explicit Mayusculas(QStringView w) { Poner(w); }
    Mayusculas(const Mayusculas&) = delete;
    Mayusculas& operator=(const Mayusculas&) = delete;
    // Holds `w` in upper case from now on (the buffer is reused).
    QStringView Poner(QStringView w) {
        const qsizetype n = w.size();
        if (n <= kLargo) {
            qsizetype i = 0;
            for (; i < n; ++i) {
                const char16_t c = w[i].unicode();
                if (c >= 128) break;
                b_[i] = c >= 'a' && c <= 'z' ? static_cast<char16_t>(c - 32) : c;
            }
            if (i == n) {
                vista_ = QStringView(b_, n);
                return vista_;
            }
        }
        propio_ = w.toString().toUpper();
        vista_ = propio_;
        return vista_;
    }
    QStringView Vista() const { return vista_; }
    QString toString() const { return vista_.toString(); }

private:
    static constexpr qsizetype kLargo = 48;
    char16_t b_[kLargo];
    QString propio_;
    QStringView vista_;
};

// The text of a [bracketed] or "quoted" name without its delimiters.
inline QString SinDelimitar(const QString& nombre) {
    if (nombre.size() >= 2 && nombre.startsWith('[') && nombre.endsWith(']'))
        return nombre.mid(1, nombre.size() - 2).replace(QLatin1String("]]"), QLatin1String("]"));
    if (nombre.size() >= 2 && nombre.startsWith('"') && nombre.endsWith('"'))
        return nombre.mid(1, nombre.size() - 2).replace(QLatin1String("\"\""), QLatin1String("\""));
    return nombre;
}

// The text of a name without its delimiters, in upper case (a view of the token or of
// a buffer of its own: nothing is allocated for a plain ASCII name).
class NombreMayusculas {
public:
    explicit NombreMayusculas(QStringView v) : m_(SinDelimitarVista(v, &propio_)) {}
    NombreMayusculas(const NombreMayusculas&) = delete;
    NombreMayusculas& operator=(const NombreMayusculas&) = delete;
    QStringView Vista() const { return m_.Vista(); }
    // For a lookup only: a text over the buffer, valid while this lives.
    QString Clave() const { return QString::fromRawData(reinterpret_cast<const QChar*>(m_.Vista().data()), m_.Vista().size()); }
    QString toString() const { return m_.toString(); }

private:
    static QStringView SinDelimitarVista(QStringView v, QString* propio) {
        if (v.size() >= 2 && ((v.front() == QLatin1Char('[') && v.back() == QLatin1Char(']')) ||
                              (v.front() == QLatin1Char('"') && v.back() == QLatin1Char('"')))) {
            const QStringView dentro = v.mid(1, v.size() - 2);
            if (!dentro.contains(v.back())) return dentro;
            *propio = SinDelimitar(v.toString());
            return *propio;
        }
        return v;
    }
    QString propio_;
    Mayusculas m_;
};

// The work of reading statements on this thread: the tokens and tree nodes the stages
// step over (the tree's reader, the types, the scans for a closing parenthesis) and the
// numbered parameters the engine looks through for each numbered mark the rewrite
// writes. Counted so tests can tell that the work grows with a statement's length,
// not faster.
std::uint64_t& TrabajoDeLectura();

// What every later stage reads with a token: its depth in parentheses (a parenthesis
// has the depth outside it), and the first token from it on and the last up to it that
// are no blank or comment.
struct Enlace {
    std::int32_t prof = 0;
    std::int32_t sig = 0, ant = 0;
};
// The links of a text's tokens into `enlaces` (its room kept).
void Enlazar(const std::vector<Token>& tokens, std::vector<Enlace>& enlaces);

// A text's tokens as the later stages read them: a whole batch, or one statement of it
// (its range of the batch's tokens, each still known by its place in the batch's
// links). Nothing here changes a token.
class TokensLeidos {
public:
    TokensLeidos() = default;
    // `texto`, `tokens` and `enlaces` (the whole batch's) must outlive it; it reads
    // tokens [base, base + cuantos).
    TokensLeidos(const QString& texto, const std::vector<Token>& tokens, const std::vector<Enlace>& enlaces, int base = 0,
                 int cuantos = -1)
        : texto_(&texto), t_(tokens.data() + base), e_(enlaces.data() + base), n_(cuantos < 0 ? static_cast<int>(tokens.size()) - base : cuantos),
          base_(base) {}

    int size() const { return n_; }
    bool EnRango(int i) const { return i >= 0 && i < n_; }
    const QString& Fuente() const { return *texto_; }
    // Token i (an empty one out of range: an incomplete statement reads nothing there).
    const Token& operator[](int i) const {
        if (EnRango(i)) [[likely]]
            return t_[i];
        return vacio_;
    }
    Clase ClaseDe(int i) const { return (*this)[i].clase; }
    int Prof(int i) const { return EnRango(i) ? e_[i].prof : 0; }
    // The token's text as written (a literal from its opening quote, N'...' without the N).
    QStringView Escrito(int i) const {
        if (!EnRango(i)) return {};
        const Token& t = t_[i];
        const std::uint32_t n = (t.clase == Clase::Cadena && (t.marcas & kNacional)) ? 1 : 0;
        return QStringView(*texto_).mid(t.ini + n, t.largo - n);
    }
    bool Significativo(int i) const { return EnRango(i) && t_[i].clase != Clase::Espacio && t_[i].clase != Clase::Comentario; }
    // The next (previous) token that is no blank or comment; size() (-1) past the ends.
    [[gnu::always_inline]] int Sig(int i) const {
        const int j = i < -1 ? 0 : i + 1;
        if (j >= n_) return n_;
        const int k = e_[j].sig - base_;
        return k > n_ ? n_ : k;
    }
    [[gnu::always_inline]] int Ant(int i) const {
        const int j = (i > n_ ? n_ : i) - 1;
        if (j < 0) return -1;
        const int k = e_[j].ant - base_;
        return k < 0 ? -1 : k;
    }
    int Primero() const { return Sig(-1); }
    bool EsTipo(int i, Clase c) const { return EnRango(i) && t_[i].clase == c; }
    bool EsClave(int i, Clave c) const { return EnRango(i) && t_[i].clase == Clase::Palabra && t_[i].clave == c; }
    bool EsSimbolo(int i, const char* s) const { return EsTipo(i, Clase::Simbolo) && IgualSimbolo(Escrito(i), s); }
    // The parenthesis that closes the one at `i` (size() when none does).
    int Cierre(int i) const {
        int nivel = 0;
        int j = i;
        for (; j < n_; ++j) {
            if (t_[j].clase == Clase::Abre) ++nivel;
            else if (t_[j].clase == Clase::Cierra && --nivel == 0) break;
        }
        TrabajoDeLectura() += static_cast<std::uint64_t>(j - i);
        return j;
    }
    // Tokens [a, b] of these, read the same way (each one's index from 0 there).
    TokensLeidos Tramo(int a, int b) const {
        TokensLeidos r = *this;
        r.t_ = t_ + a;
        r.e_ = e_ + a;
        r.n_ = b - a + 1;
        r.base_ = base_ + a;
        return r;
    }
    // The text of tokens [a, b] as written.
    QString Original(int a, int b) const {
        if (a >= n_ || b < a) return QString();
        return texto_->mid(t_[a].ini, t_[b].fin() - t_[a].ini);
    }

private:
    static constexpr Token vacio_{0, 0, Clase::Espacio, 0, Clave::Ninguna};
    const QString* texto_ = nullptr;
    const Token* t_ = nullptr;
    const Enlace* e_ = nullptr;
    int n_ = 0;
    int base_ = 0;
};

}  // namespace ado::dialecto
