// The reader of the server's SQL text into tokens.
#include "platform/ado/lexico.h"

#include <QString>
#include <QtGlobal>

#include <array>
#include <cstring>

namespace ado::dialecto {


namespace {

// Words start with a letter, "_", "#", "@" or "$" and go on with those or digits
// (ASCII answered from a table).
struct ClasesAscii {
    // Each table holds one flag per ASCII code. `inicio` marks the characters that may begin a
    // word, and `parte` adds the digits for the characters that may continue one.
    bool inicio[128] = {};
    bool parte[128] = {};
    // The constexpr constructor fills both tables when the program is built, so a lookup at run
    // time is one array read.
    constexpr ClasesAscii() {
        for (int c = 0; c < 128; ++c) {
            const bool letra = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            inicio[c] = letra || c == '_' || c == '#' || c == '@' || c == '$';
            parte[c] = inicio[c] || (c >= '0' && c <= '9');
        }
    }
};
constexpr ClasesAscii kClases;

// Outside ASCII only a letter begins a word. A non-ASCII digit can therefore continue a word but
// never start one.
inline bool EsInicioPalabra(QChar c) {
    const char16_t u = c.unicode();
    return u < 128 ? kClases.inicio[u] : c.isLetter();
}
inline bool EsParteDePalabra(QChar c) {
    const char16_t u = c.unicode();
    return u < 128 ? kClases.parte[u] : c.isLetterOrNumber();
}

// The keywords by their length and first and last letters (open addressing), laid
// out when the program is built.
class TablaClaves {
public:
    // Keyword k is placed at its hashed slot and probes forward, wrapping by the mask because
    // kRanuras is a power of two. Numbering starts at 1 because value 0 marks an empty slot and
    // entry 0 of kTexto is the empty text. Lookups end only at an empty slot, so the words must
    // leave at least one free.
    constexpr TablaClaves() {
        for (size_t k = 1; k < static_cast<size_t>(Clave::Cuantas); ++k) {
            const char* p = kTexto[k];
            size_t n = 0;
            while (p[n]) ++n;
            // A one-letter word hashes with 0 as its second letter. Buscar does the same, so "D"
            // gets the same slot whether it is stored or searched.
            size_t r = Ranura(n, static_cast<unsigned char>(p[0]), static_cast<unsigned char>(n > 1 ? p[1] : 0),
                              static_cast<unsigned char>(p[n - 1]));
            while (ranuras_[r] != 0) r = (r + 1) & (kRanuras - 1);
            ranuras_[r] = static_cast<std::uint16_t>(k);
            largos_[r] = static_cast<std::uint8_t>(n);
        }
    }
    // The static_assert below checks every text against this limit. Buscar rejects longer input
    // before hashing.
    static constexpr size_t kLargoMaximo = 23;  // the longest word
    // `w` holds ASCII characters only.
    Clave Buscar(QStringView w) const {
        const size_t n = static_cast<size_t>(w.size());
        if (n < 1 || n > kLargoMaximo) return Clave::Ninguna;
        // Probing visits slots in the same order the constructor filled them. A word that is
        // stored is therefore met before the first empty slot, and a word that is not ends the
        // search there. The stored length is compared before the text.
        for (size_t r = Ranura(n, w[0].unicode(), n > 1 ? w[1].unicode() : 0, w.back().unicode()); ranuras_[r] != 0;
             r = (r + 1) & (kRanuras - 1))
            if (largos_[r] == n && IgualPalabra(w, kTexto[ranuras_[r]])) return static_cast<Clave>(ranuras_[r]);
        return Clave::Ninguna;
    }

    // A word's position here is its Clave value. The static_assert below ties the entry count to
    // Clave::Cuantas.
    static constexpr const char* kTexto[] = {
        "",
        "SELECT", "FROM", "WHERE", "GROUP", "ORDER", "HAVING", "UNION", "EXCEPT", "INTERSECT", "ALL", "DISTINCT", "TOP",
        "PERCENT", "JOIN", "INNER", "LEFT", "RIGHT", "FULL", "CROSS", "OUTER", "ON", "AS", "WITH", "EXISTS", "IN",
        "NOT", "AND", "OR", "LIKE", "BETWEEN", "IS", "NULL", "CASE", "WHEN", "THEN", "ELSE", "END", "INSERT", "INTO",
        "VALUES", "UPDATE", "SET", "DELETE", "OUTPUT", "DEFAULT", "LIMIT", "COLLATE", "CAST", "CONVERT", "TRY_CAST",
        "TRY_CONVERT", "CURRENT_TIMESTAMP", "IF", "BEGIN", "TRAN", "TRANSACTION", "COMMIT", "ROLLBACK", "CREATE",
        "ALTER", "DROP", "TRUNCATE", "TABLE", "VIEW", "INDEX", "ISNULL", "COALESCE", "ABS", "ADD", "ANSI_NULLS",
        "ANSI_NULL_DFLT_ON", "ANSI_PADDING", "ANSI_WARNINGS", "ANY", "APPLY", "ARITHABORT", "ASC", "ASCII", "AVG",
        "BACKUP", "BIGINT", "BINARY", "BIT", "BLOB", "BOOL", "BOOLEAN", "BULK", "BY", "CEILING", "CHANGES", "CHAR",
        "CHARACTER", "CHARINDEX", "CHECK", "CLOB", "CLOSE", "CLUSTERED", "COLUMN", "CONCAT", "CONCAT_NULL_YIELDS_NULL",
        "CONSTRAINT", "COUNT", "COUNT_BIG", "CUBE", "D", "DATALENGTH", "DATE", "DATEADD", "DATEDIFF", "DATEFIRST",
        "DATEFORMAT", "DATENAME", "DATEPART", "DATETIME", "DATETIME2", "DATETIMEOFFSET", "DAY", "DAYOFYEAR", "DBCC",
        "DBO", "DD", "DEADLOCK_PRIORITY", "DEALLOCATE", "DECIMAL", "DECLARE", "DENSE_RANK", "DENY", "DESC", "DOUBLE",
        "DW", "DY", "ENCRYPTION", "ESCAPE", "EXEC", "EXECUTE", "FALSE", "FASTFIRSTROW", "FETCH", "FILESTREAM",
        "FILLFACTOR", "FLOAT", "FLOOR", "FN_SOLO_FECHA", "FOR", "FOREIGN", "FORMAT", "GETDATE", "GO", "GOTO", "GRANT",
        "GROUPING", "HH", "HOLDLOCK", "HOUR", "IDENTITY", "IDENTITY_INSERT", "IDENT_CURRENT", "IIF", "IMAGE",
        "IMPLICIT_TRANSACTIONS", "INCLUDE", "INT", "INTEGER", "ISOLATION", "KEY", "LANGUAGE", "LAST_INSERT_ROWID",
        "LEN", "LEVEL", "LOCK_TIMEOUT", "LOWER", "LTRIM", "M", "MAX", "MERGE", "MI", "MILLISECOND", "MIN", "MINUTE",
        "MM", "MONEY", "MONTH", "MS", "N", "NATIONAL", "NCHAR", "NEWID", "NOCHECK", "NOCOUNT", "NOEXPAND", "NOLOCK",
        "NONCLUSTERED", "NOWAIT", "NTEXT", "NULLIF", "NUMERIC", "NUMERIC_ROUNDABORT", "NVARCHAR", "OBJECT_ID", "OFFSET",
        "OPEN", "OPTION", "OVER", "PAD_INDEX", "PAGLOCK", "PATINDEX", "PERSISTED", "PIVOT", "POWER", "PRECISION",
        "PRIMARY", "PRINT", "Q", "QQ", "QUARTER", "QUOTED_IDENTIFIER", "QUOTENAME", "RAISERROR", "RANK",
        "READCOMMITTED", "READCOMMITTEDLOCK", "READPAST", "READUNCOMMITTED", "REAL", "REFERENCES", "REPEATABLEREAD",
        "REPLACE", "REPLICATE", "RESTORE", "RETURN", "REVERSE", "REVOKE", "ROLLUP", "ROUND", "ROWGUIDCOL", "ROWLOCK",
        "ROWVERSION", "ROW_NUMBER", "RTRIM", "S", "SAVE", "SCHEMABINDING", "SCOPE_IDENTITY", "SECOND", "SERIALIZABLE",
        "SIGN", "SMALLDATETIME", "SMALLINT", "SMALLMONEY", "SOME", "SPACE", "SPARSE", "SQRT", "SS", "STR", "STUFF",
        "SUBSTRING", "SUM", "SYSDATETIME", "SYSNAME", "TABLESAMPLE", "TABLOCK", "TABLOCKX", "TEXT", "TEXTIMAGE_ON",
        "TEXTSIZE", "THROW", "TIES", "TIMESTAMP", "TINYINT", "TRIM", "TRUE", "UNICODE", "UNIQUE", "UNIQUEIDENTIFIER",
        "UNPIVOT", "UPDLOCK", "UPPER", "USE", "USING", "VARBINARY", "VARCHAR", "VIEW_METADATA", "WAITFOR", "WEEK",
        "WEEKDAY", "WHILE", "WK", "WORK", "WW", "XACT_ABORT", "XLOCK", "XML", "Y", "YEAR", "YY", "YYYY",
    };

private:
    // (a table a few times the words' number, and a hash that mixes the length and three
    // letters: a word that is none, most names of a statement, meets an empty slot at
    // once or after a slot or two, each told apart by its length first)
    static constexpr size_t kBitsRanuras = 11;
    // The table has 2048 slots, and Ranura returns the top 11 bits of its product, so every slot
    // index falls in that range.
    static constexpr size_t kRanuras = size_t{1} << kBitsRanuras;
    // (the letters are taken without their case bit: a word's slot is the same in any
    // letter case; a few other characters share one, which only the words tell apart)
    static constexpr size_t Ranura(size_t n, char16_t primera, char16_t segunda, char16_t ultima) {
        // The length goes in the low bits and the three folded letters are shifted 5, 12 and 19
        // bits apart. The product is then cut to its top kBitsRanuras bits.
        const std::uint32_t x = static_cast<std::uint32_t>(n) ^ (std::uint32_t{Plegada(primera)} << 5) ^
                                (std::uint32_t{Plegada(segunda)} << 12) ^ (std::uint32_t{Plegada(ultima)} << 19);
        return (x * 0x9E3779B1U) >> (32 - kBitsRanuras);
    }
    // Clearing bit 0x20 maps 'a' (0x61) to 'A' (0x41), so upper and lower case land on the same
    // slot.
    static constexpr std::uint32_t Plegada(char16_t c) { return c & 0x5FU; }
    // Zero in `ranuras_` means an empty slot. `largos_` keeps the length of the word in each
    // filled slot.
    std::uint16_t ranuras_[kRanuras] = {};
    std::uint8_t largos_[kRanuras] = {};
};
// If a word were added to or dropped from this list without matching Clave, the build would stop
// here.
static_assert(sizeof(TablaClaves::kTexto) / sizeof(TablaClaves::kTexto[0]) == static_cast<size_t>(Clave::Cuantas));
// This lambda runs at compile time over every text, including the empty entry 0.
static_assert(
    [] {
        for (const char* p : TablaClaves::kTexto) {
            size_t n = 0;
            while (p[n]) ++n;
            if (n > TablaClaves::kLargoMaximo) return false;
        }
        return true;
    }(),
    "a word longer than kLargoMaximo would never be found");

// Built entirely at compile time, so no start-up work is done for the keyword table.
constexpr TablaClaves kClaves;

// One past the delimiter `cierre` that closes what starts before `j` (a doubled one
// stands for itself); `*abierto` when the text ends first.
qsizetype Hasta(const QChar* d, qsizetype n, qsizetype j, char16_t cierre, bool* abierto) {
    // The scan starts inside the delimited text. With `cierre` = '\'' and the text `it''s'`, the
    // doubled quote is skipped as one character and the result is one past the last quote.
    while (j < n) {
        if (d[j].unicode() == cierre) {
            if (j + 1 < n && d[j + 1].unicode() == cierre) {
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    *abierto = true;
    // When the closer never comes, the token runs to the end of the text. Callers reset `*abierto`
    // beforehand, because it is only ever set here.
    return n;
}

}  // namespace

// Gives the keyword texts indexed by Clave to code outside this unit.
const char* const* const kTextoClaves = TablaClaves::kTexto;

// Returns one past the number that starts at `desde`. For "1.5e+3x" the scan takes 1, the point,
// 5, and then e+3 because a digit follows the sign, and returns 6. For "1e" the e is left alone.
qsizetype FinDeNumero(QStringView texto, qsizetype desde) {
    const QChar* d = texto.data();
    const qsizetype n = texto.size();
    auto esDigito = [&](qsizetype j) { return j < n && d[j].isDigit(); };
    qsizetype j = desde;
    const char16_t u = j < n ? d[j].unicode() : 0;
    const char16_t sig = j + 1 < n ? d[j + 1].unicode() : 0;
    // The hex form takes hex digits after "0x" and ignores the point and exponent. A bare "0x"
    // still ends two characters on.
    if (u == '0' && (sig == 'x' || sig == 'X')) {
        j += 2;
        while (j < n && (d[j].isDigit() || (d[j].toLower() >= QLatin1Char('a') && d[j].toLower() <= QLatin1Char('f')))) ++j;
        return j;
    }
    while (esDigito(j)) ++j;
    if (j < n && d[j] == QLatin1Char('.')) {
        ++j;
        while (esDigito(j)) ++j;
    }
    if (j < n && (d[j] == QLatin1Char('e') || d[j] == QLatin1Char('E'))) {
        qsizetype k = j + 1;
        if (k < n && (d[k] == QLatin1Char('+') || d[k] == QLatin1Char('-'))) ++k;
        if (esDigito(k)) {
            j = k;
            while (esDigito(j)) ++j;
        }
    }
    return j;
}

// Returns 0 for anything but plain ASCII decimals. A whole number that fits in an int gives 1. A
// wider whole number gives a flag bit with the digit count before the point shifted 8. A number
// with a point gives another flag bit with the digits before shifted 8 and the digits after in the
// low byte.
std::uint32_t ClaseDeNumero(QStringView v) {
    // The bound allows kDigitosDeNumeroDeForma digits plus one point.
    if (v.isEmpty() || v.size() > kDigitosDeNumeroDeForma + 1) return 0;
    int antes = 0, despues = 0;
    bool punto = false;
    for (const QChar ch : v) {
        const char16_t c = ch.unicode();
        // Only the first point is accepted. A second one falls to the last branch, so "1.2.3"
        // gives 0.
        if (c == '.' && !punto) {
            punto = true;
        } else if (c >= '0' && c <= '9') {
            (punto ? despues : antes) += 1;
        } else {
            return 0;  // (1e3, 0x1F, digits beyond ASCII)
        }
    }
    // A point with no digits, ".", is not a number.
    if (antes + despues == 0) return 0;
    // "12.50" counts 2 digits before and 2 after. It is classed only when 4 does not exceed
    // kDigitosDeNumeroDeForma - 3.
    if (punto) return antes + despues <= kDigitosDeNumeroDeForma - 3 ? 0x20000U | static_cast<std::uint32_t>(antes << 8) | static_cast<std::uint32_t>(despues) : 0;
    if (antes > kDigitosDeNumeroDeForma) return 0;
    // a whole number an int holds is an int, whatever its digits; a wider one a decimal
    // of its digits (leading zeros apart, the value decides)
    qsizetype k = 0;
    while (k + 1 < v.size() && v[k] == QLatin1Char('0')) ++k;
    // Leading zeros are stripped but one character always stays, so "000" becomes "0" and "007"
    // becomes "7", which returns 1.
    const QStringView cifras = v.mid(k);
    // Both sides of the compare have ten ASCII digits, so text order equals numeric order.
    // "2147483647" gives 1, while "2147483648" falls to the wide class.
    if (cifras.size() < 10 || (cifras.size() == 10 && cifras.compare(QLatin1String("2147483647")) <= 0)) return 1;
    return 0x10000U | static_cast<std::uint32_t>(antes << 8);
}

// `desde` is the first character inside the literal, one past the opening quote, as Lexear passes
// it.
qsizetype FinDeLiteral(QStringView texto, qsizetype desde, bool* abierto) {
    *abierto = false;
    return Hasta(texto.data(), texto.size(), desde, '\'', abierto);
}

// Each word's Clave value k sets bit k%64 of word k/64 in `bits_`. For example, k = 70 sets bit 6
// of bits_[1].
ConjuntoClaves::ConjuntoClaves(std::initializer_list<const char*> palabras) {
    for (const char* p : palabras) {
        const auto k = static_cast<unsigned>(kClaves.Buscar(QString::fromLatin1(p)));
        Q_ASSERT(k != 0);  // (a word of the table)
        // (a word missing from the table must not put in the set every word that is none)
        if (k != 0) bits_[k / 64] |= std::uint64_t{1} << (k % 64);
    }
}

// ASCII text is looked up as it stands. Any character from 128 up makes the lookup use an
// upper-cased copy, because Buscar takes ASCII only.
Clave ClaveDe(QStringView w) {
    for (const QChar x : w)
        if (x.unicode() >= 128) return kClaves.Buscar(w.toString().toUpper());
    return kClaves.Buscar(w);
}

// Counts digits from the first one that is not 0, so "0.0000123" counts 3. The result is true past
// 15 digits with a point, or past 18 without, so "1234567890123456789" (19 digits) is wide. Any
// other character gives false.
bool NumeroAncho(QStringView escrito) {
    int cifras = 0;  // from the first that is not 0
    bool punto = false;
    for (const QChar ch : escrito) {
        if (ch == QLatin1Char('.')) {
            punto = true;
            continue;
        }
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return false;  // (1e3, 0x1F)
        if (cifras == 0 && ch == QLatin1Char('0')) continue;
        ++cifras;
    }
    return punto ? cifras > 15 : cifras > 18;
}

// Text shorter than two characters gives an empty QString.
QString ValorDeLiteral(QStringView escrito) {
    if (escrito.size() < 2) return QString();
    const QStringView cuerpo = CuerpoDeLiteral(escrito);
    // copied in one pass, a doubled quote taken once
    QString v(cuerpo.size(), Qt::Uninitialized);
    QChar* d = v.data();
    qsizetype n = 0;
    for (qsizetype i = 0; i < cuerpo.size(); ++i) {
        d[n++] = cuerpo[i];
        if (cuerpo[i] == QLatin1Char('\'') && i + 1 < cuerpo.size() && cuerpo[i + 1] == QLatin1Char('\'')) ++i;
    }
    v.truncate(n);
    return v;
}

namespace {
// What a character starts (ASCII answered from a table).
enum class Inicio : std::uint8_t { Simbolo, Espacio, Menos, Barra, Comilla, Ene, Delimitado, Digito, Punto, Arroba, Letra, Abre, Cierra, Coma, PuntoComa };
// The order of the checks decides overlaps. 'N'/'n' is tested before letters so that N'..' can be
// taken as a string, and '@' is tested before letters although kClases counts it as a word start.
// The control codes outside 9–13 and any unlisted punctuation become Simbolo.
struct TablaInicios {
    Inicio de[128] = {};
    constexpr TablaInicios() {
        for (int c = 0; c < 128; ++c) {
            Inicio x = Inicio::Simbolo;
            if (c == ' ' || (c >= 9 && c <= 13)) x = Inicio::Espacio;
            else if (c >= '0' && c <= '9') x = Inicio::Digito;
            else if (c == 'N' || c == 'n') x = Inicio::Ene;
            else if (c == '@') x = Inicio::Arroba;
            else if (kClases.inicio[c]) x = Inicio::Letra;
            else if (c == '-') x = Inicio::Menos;
            else if (c == '/') x = Inicio::Barra;
            else if (c == '\'') x = Inicio::Comilla;
            else if (c == '[' || c == '"') x = Inicio::Delimitado;
            else if (c == '.') x = Inicio::Punto;
            else if (c == '(') x = Inicio::Abre;
            else if (c == ')') x = Inicio::Cierra;
            else if (c == ',') x = Inicio::Coma;
            else if (c == ';') x = Inicio::PuntoComa;
            de[c] = x;
        }
    }
};
constexpr TablaInicios kInicios;

// Outside ASCII, spaces, digits and letters keep their kind and everything else is a symbol. A
// non-ASCII digit therefore starts a Numero token.
inline Inicio InicioDe(QChar c) {
    const char16_t u = c.unicode();
    if (u < 128) return kInicios.de[u];
    if (c.isSpace()) return Inicio::Espacio;
    if (c.isDigit()) return Inicio::Digito;
    if (c.isLetter()) return Inicio::Letra;
    return Inicio::Simbolo;
}
}  // namespace

// Every character lands in exactly one token and each token takes at least one character. Tokens
// are laid end to end from 0 to n, so their spans rebuild the whole text, with comments and spaces
// kept.
[[gnu::flatten]] void Lexear(QStringView s, std::vector<Token>& v) {
    v.clear();
    // The reserve guesses one token per two characters plus a few, which avoids most regrowth.
    v.reserve(static_cast<size_t>(s.size() / 2 + 8));
    const QChar* d = s.data();
    const qsizetype n = s.size();
    qsizetype i = 0;
    auto agregar = [&](Clase c, qsizetype a, qsizetype b, std::uint8_t marcas = 0) {
        Token& t = v.emplace_back();
        t.ini = static_cast<std::uint32_t>(a);
        t.largo = static_cast<std::uint32_t>(b - a);
        t.clase = c;
        t.marcas = marcas;
    };
    // Returns kSaltoLinea when [a, b) holds a line break. Block comments use it, because their
    // breaks are hidden inside the token.
    auto salto = [&](qsizetype a, qsizetype b) -> std::uint8_t {
        for (qsizetype x = a; x < b; ++x)
            if (d[x] == QLatin1Char('\n') || d[x] == QLatin1Char('\r')) return kSaltoLinea;
        return 0;
    };
    auto esDigito = [&](qsizetype j) { return j < n && d[j].isDigit(); };
    // `j` is the first character after the start. A non-ASCII letter or number extends the word
    // and sends the lookup through ClaveDe, while ASCII characters need the `parte` flag.
    auto palabra = [&](qsizetype j) {
        bool ascii = d[i].unicode() < 128;
        for (; j < n; ++j) {
            const char16_t c = d[j].unicode();
            if (c < 128) {
                if (!kClases.parte[c]) break;
            } else if (d[j].isLetterOrNumber()) {
                ascii = false;
            } else {
                break;
            }
        }
        agregar(Clase::Palabra, i, j);
        v.back().clave = ascii ? kClaves.Buscar(s.mid(i, j - i)) : ClaveDe(s.mid(i, j - i));
        i = j;
    };
    // One of the listed pairs becomes a single two-character token, so "<>" is one symbol. Any
    // other character, including a lone '|', stands alone.
    auto simbolo = [&](char16_t u) {
        // Two-character operators: <= >= <> != !< !> || += -= *= /=
        const char16_t b = i + 1 < n ? d[i + 1].unicode() : 0;
        const bool doble = (b == '=' && (u == '<' || u == '>' || u == '!' || u == '+' || u == '-' || u == '*' || u == '/')) ||
                           (u == '<' && b == '>') || (u == '!' && (b == '<' || b == '>')) || (u == '|' && b == '|');
        agregar(Clase::Simbolo, i, doble ? i + 2 : i + 1);
        i += doble ? 2 : 1;
    };
    while (i < n) {
        const char16_t u = d[i].unicode();
        const Inicio inicio = InicioDe(d[i]);
        switch (inicio) {
            // A run of spaces becomes one token. It is marked when it holds a line break.
            case Inicio::Espacio: {
                qsizetype j = i;
                std::uint8_t marca = 0;
                while (j < n && d[j].isSpace()) {
                    if (d[j] == QLatin1Char('\n') || d[j] == QLatin1Char('\r')) marca = kSaltoLinea;
                    ++j;
                }
                agregar(Clase::Espacio, i, j, marca);
                i = j;
                break;
            }
            case Inicio::Menos:
                // A "--" comment stops before the break. The break then opens the next Espacio
                // token, which carries the line mark.
                if (i + 1 < n && d[i + 1] == QLatin1Char('-')) {
                    qsizetype j = i;
                    while (j < n && d[j] != QLatin1Char('\n') && d[j] != QLatin1Char('\r')) ++j;
                    agregar(Clase::Comentario, i, j);
                    i = j;
                } else {
                    simbolo(u);
                }
                break;
            case Inicio::Barra:
                if (i + 1 < n && d[i + 1] == QLatin1Char('*')) {
                    qsizetype j = i + 2;
                    int nivel = 1;
                    while (j < n && nivel > 0) {
                        if (d[j] == QLatin1Char('/') && j + 1 < n && d[j + 1] == QLatin1Char('*')) {
                            ++nivel;
                            j += 2;
                        } else if (d[j] == QLatin1Char('*') && j + 1 < n && d[j + 1] == QLatin1Char('/')) {
                            --nivel;
                            j += 2;
                        } else {
                            ++j;
                        }
                    }
                    agregar(Clase::Comentario, i, j, static_cast<std::uint8_t>(salto(i, j) | (nivel > 0 ? kAbierto : 0)));
                    i = j;
                } else {
                    simbolo(u);
                }
                break;
            case Inicio::Ene:
                // An N not followed by a quote begins an ordinary word, such as NULL. N'abc' is a
                // national string whose scan starts after both N and quote.
                if (!(i + 1 < n && d[i + 1] == QLatin1Char('\''))) {
                    palabra(i + 1);
                    break;
                }
                [[fallthrough]];
            case Inicio::Comilla: {
                const bool nacional = u != '\'';
                bool abierto = false;
                const qsizetype j = Hasta(d, n, nacional ? i + 2 : i + 1, '\'', &abierto);
                agregar(Clase::Cadena, i, j, static_cast<std::uint8_t>((nacional ? kNacional : 0) | (abierto ? kAbierto : 0)));
                i = j;
                break;
            }
            case Inicio::Delimitado: {
                bool abierto = false;
                // A [name] closes on ']' and a "name" closes on '"'. A doubled closer stays
                // inside, so [a]]b] is one name.
                const qsizetype j = Hasta(d, n, i + 1, u == '[' ? u']' : u'"', &abierto);
                agregar(Clase::Nombre, i, j, abierto ? kAbierto : 0);
                i = j;
                break;
            }
            case Inicio::Punto:
                // A point followed by a digit opens a number such as ".5". Otherwise it is a
                // Punto, as in dbo.t.
                if (!esDigito(i + 1)) {
                    agregar(Clase::Punto, i, i + 1);
                    ++i;
                    break;
                }
                [[fallthrough]];
            case Inicio::Digito: {
                const qsizetype j = FinDeNumero(s, i);
                agregar(Clase::Numero, i, j);
                i = j;
                break;
            }
            case Inicio::Arroba: {
                // `kClases.parte` includes '@', so "@@ROWCOUNT" is one variable. A lone '@' gives
                // a variable one character long.
                qsizetype j = i + 1;
                while (j < n && EsParteDePalabra(d[j])) ++j;
                agregar(Clase::Variable, i, j);
                i = j;
                break;
            }
            case Inicio::Letra:
                palabra(i + 1);
                break;
            case Inicio::Abre:
            case Inicio::Cierra:
            case Inicio::Coma:
            case Inicio::PuntoComa: {
                // a token of one character
                agregar(inicio == Inicio::Abre     ? Clase::Abre
                        : inicio == Inicio::Cierra ? Clase::Cierra
                        : inicio == Inicio::Coma   ? Clase::Coma
                                                   : Clase::PuntoComa,
                        i, i + 1);
                ++i;
                break;
            }
            case Inicio::Simbolo:
                simbolo(u);
                break;
        }
    }
}

}  // namespace ado::dialecto

namespace ado::dialecto {

// Each thread has its own counter, which starts at 0. It is returned by reference so callers can
// change it in place.
std::uint64_t& TrabajoDeLectura() {
    thread_local std::uint64_t n = 0;
    return n;
}

// For each token, `prof` is its parenthesis depth, with an opening and its closing parenthesis
// both at the outer depth. `ant` and `sig` are the nearest tokens at or before, and at or after,
// that are neither space nor comment. For "(", " ", "a", ")", `prof` is 0,1,1,0, `ant` is 0,0,2,3
// and `sig` is 0,2,2,3.
void Enlazar(const std::vector<Token>& tokens, std::vector<Enlace>& enlaces) {
    const int n = static_cast<int>(tokens.size());
    enlaces.resize(static_cast<size_t>(n));
    const Token* t = tokens.data();
    Enlace* e = enlaces.data();
    for (int j = 0, prof = 0, ant = -1; j < n; ++j) {
        const Clase c = t[j].clase;
        // A ')' with no open parenthesis leaves the depth at 0 instead of going below it.
        if (c == Clase::Cierra && prof > 0) --prof;
        e[j].prof = prof;
        if (c == Clase::Abre) ++prof;
        if (c != Clase::Espacio && c != Clase::Comentario) ant = j;
        e[j].ant = ant;
    }
    // `sig` stays n after the last significant token, just as `ant` stays -1 before the first one.
    for (int j = n - 1, sig = n; j >= 0; --j) {
        const Clase c = t[j].clase;
        if (c != Clase::Espacio && c != Clase::Comentario) sig = j;
        e[j].sig = sig;
    }
}

}  // namespace ado::dialecto
