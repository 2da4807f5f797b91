#pragma once
// What the stages of the SQL Server rewrite share: the tokens the rewrite edits (a view
// of the text read by the reader, a text of their own once rewritten, text added before
// or after), the list that walks them, the keyword sets, and the declarations of the
// stages' own routines (batch split, query blocks and column types, literals and dates,
// the rewrite rules, DDL). Internal to the rewrite.
#include "platform/ado/arbol.h"
#include "platform/ado/dialecto.h"
#include "platform/ado/lexico.h"
#include "platform/ado/motor.h"
#include "platform/ado/tipos.h"
#include <span>
#include <string_view>
#include <unordered_map>
#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <QVarLengthArray>
#include <sqlite3.h>
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace ado::dialecto::interno {
// ---------------------------------------------------------------------------
// Tokens
// ---------------------------------------------------------------------------

using T = Clase;  // the kinds of token, as the reader tells them

// A token's text: a view of the statement it was read from (tokens copy nothing)
// until a rewrite gives it a text of its own (kept apart, so a token stays small).
class TextoTok {
public:
    TextoTok() = default;
    explicit TextoTok(QStringView vista) : vista_(vista) {}
    TextoTok(const TextoTok& o) : vista_(o.vista_) {
        if (o.propio_) Fijar(QString(*o.propio_));
    }
    TextoTok& operator=(const TextoTok& o) {
        if (this == &o) return *this;
        propio_.reset();
        vista_ = o.vista_;
        if (o.propio_) Fijar(QString(*o.propio_));
        return *this;
    }
    // (a moved text keeps its characters where they were: the view stays valid)
    TextoTok(TextoTok&&) noexcept = default;
    TextoTok& operator=(TextoTok&&) noexcept = default;
    TextoTok& operator=(const QString& s) {
        Fijar(QString(s));
        return *this;
    }
    TextoTok& operator=(QString&& s) {
        Fijar(std::move(s));
        return *this;
    }
    void FijarVista(QStringView vista) { vista_ = vista; }
    QStringView Vista() const { return vista_; }
    // Whether a rewrite gave it a text of its own (it no longer reads as it was read).
    bool Propio() const { return propio_ != nullptr; }
    operator QString() const { return propio_ ? *propio_ : vista_.toString(); }
    qsizetype size() const { return vista_.size(); }
    bool isEmpty() const { return vista_.isEmpty(); }
    QChar operator[](qsizetype i) const { return vista_[i]; }
    bool startsWith(QChar c) const { return vista_.startsWith(c); }
    QString toUpper() const { return vista_.toString().toUpper(); }
    QString toLower() const { return vista_.toString().toLower(); }
    int toInt(bool* ok = nullptr) const { return vista_.toInt(ok); }
    QString mid(qsizetype a, qsizetype n) const { return vista_.mid(a, n).toString(); }
    bool operator==(QLatin1String s) const { return vista_ == s; }

private:
    void Fijar(QString&& s) {
        auto p = std::make_unique<QString>(std::move(s));
        vista_ = QStringView(*p);
        propio_ = std::move(p);
    }
    QStringView vista_;
    std::unique_ptr<QString> propio_;
};

// Text written before or after a token by a rewrite (most tokens have none).
class Agregado {
public:
    Agregado() = default;
    Agregado(const Agregado& o) : p_(o.p_ ? std::make_unique<QString>(*o.p_) : nullptr) {}
    Agregado& operator=(const Agregado& o) {
        if (this != &o) p_ = o.p_ ? std::make_unique<QString>(*o.p_) : nullptr;
        return *this;
    }
    Agregado(Agregado&&) noexcept = default;
    Agregado& operator=(Agregado&&) noexcept = default;
    Agregado& operator=(const QString& s) {
        if (p_) *p_ = s;
        else p_ = std::make_unique<QString>(s);
        return *this;
    }
    Agregado& operator+=(const QString& s) {
        if (p_) p_->append(s);
        else p_ = std::make_unique<QString>(s);
        return *this;
    }
    qsizetype size() const { return p_ ? p_->size() : 0; }
    QStringView Vista() const { return p_ ? QStringView(*p_) : QStringView(); }
    QString Texto() const { return p_ ? *p_ : QString(); }

private:
    std::unique_ptr<QString> p_;
};

struct Tok {
    T tipo = T::Simbolo;
    bool saltoLinea = false;  // Espacio / Comentario holding a line break
    bool nacional = false;    // N'...'
    Clave clave = Clave::Ninguna;  // the keyword it is
    bool borrado = false;
    // A literal: how it is read, by the type of what it meets.
    Lectura lectura = Lectura::FechaSiParece;
    bool valor = false;   // a literal compared with or going into a value (a parameter of the rewrite)
    Suma suma = Suma::Ninguna;  // a "+" or "-": what it is
    int ini = 0;         // position in the original text
    int fin = 0;         // one past the end in the original text
    int prof = 0;        // parenthesis depth (a parenthesis has the depth outside it)
    int ordinal = -1;     // a literal: its place among the statement's literals (from 0)
    // The first token from this one on, and the last up to it, that is not a blank or a
    // comment, in the list the reader made (a token never becomes or stops being a blank).
    int sig = 0, ant = 0;
    TextoTok texto;      // as it will be written
    Agregado antes, despues;
};

// What a text's tokens hold, as read (noted while reading it): a rewrite pass with
// nothing to act on is not run. For a statement of a batch, what the whole batch holds.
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
};

// The tokens the rewrite edits, read from `s` (which must outlive them: their texts
// are views of it) into `v` (emptied first; its room is kept).
void Tokenizar(const QString& s, std::vector<Tok>& v, Presentes* presentes);
// The same from the reader's tokens of `s`, already read.
void Tokenizar(const QString& s, const std::vector<Token>& leidos, std::vector<Tok>& v, Presentes* presentes);

[[gnu::always_inline]] inline bool Significativo(const Tok& t) { return t.tipo != T::Espacio && t.tipo != T::Comentario && !t.borrado; }

// (The word's length is known where it is written, so most tokens are told apart by
// their length alone.)
template <size_t N>
[[gnu::always_inline]] inline bool Es(const Tok& t, const char (&palabra)[N]) {
    return t.tipo == T::Palabra && !t.borrado && t.texto.size() == static_cast<qsizetype>(N - 1) && IgualPalabra(t.texto.Vista(), palabra);
}

// The same for a keyword the reader knows, told by its code (a token a rewrite gave
// a text of its own by that text).
[[gnu::always_inline]] inline bool EsClave(const Tok& t, Clave c) {
    if (t.tipo != T::Palabra || t.borrado) return false;
    if (!t.texto.Propio()) [[likely]]
        return t.clave == c;
    return IgualPalabra(t.texto.Vista(), kTextoClaves[static_cast<int>(c)]);
}

inline bool EsSimbolo(const Tok& t, const char* s) {
    if (t.tipo != T::Simbolo || t.borrado) return false;
    const QStringView v = t.texto.Vista();
    const qsizetype n = v.size();
    for (qsizetype i = 0; i < n; ++i)
        if (s[i] == 0 || v[i].unicode() != static_cast<unsigned char>(s[i])) return false;
    return s[n] == 0;
}

// A word in upper case: ASCII words into a buffer of its own (no allocation), any
// other text by Qt's Unicode rules (which may change its length: "ß" gives "SS").
class Mayusculas {
public:
    Mayusculas() = default;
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
    operator QStringView() const { return vista_; }
    bool operator==(QLatin1String s) const { return vista_ == s; }
    bool isEmpty() const { return vista_.isEmpty(); }
    QString toString() const { return vista_.toString(); }

private:
    static constexpr qsizetype kLargo = 48;
    char16_t b_[kLargo];
    QString propio_;
    QStringView vista_;
};

// A fixed set of ASCII words (upper case), looked up by a word in any letter case
// without a copy of its text when the word is ASCII; others are put in upper case by
// Qt's rules first, as the server folds them. Each word has a code: its place in the
// list, from 1.
class Palabras {
public:
    Palabras(std::initializer_list<const char*> palabras) {
        int codigo = 0;
        for (const char* p : palabras) {
            ++codigo;
            const size_t n = std::strlen(p);
            if (n == 0 || n > kLargoMaximo) continue;
            size_t r = Ranura(n, static_cast<unsigned char>(p[0]), static_cast<unsigned char>(p[n - 1]));
            while (ranuras_[r].palabra) r = (r + 1) & (kRanuras - 1);
            ranuras_[r] = {p, static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(codigo)};
        }
    }
    // The word's code, 0 when it is none of the set.
    int Codigo(QStringView w) const {
        if (const int c = CodigoAscii(w)) return c;
        for (const QChar c : w)
            if (c.unicode() >= 128) return CodigoAscii(w.toString().toUpper());
        return 0;
    }
    bool Contiene(QStringView w) const { return Codigo(w) != 0; }
    bool contains(QStringView w) const { return Contiene(w); }

private:
    static constexpr size_t kRanuras = 128;  // a power of two, well above the largest set
    static constexpr size_t kLargoMaximo = 40;
    static size_t Ranura(size_t n, char16_t primera, char16_t ultima) { return (n * 31 + primera * 7 + ultima) & (kRanuras - 1); }
    static char16_t Mayuscula(char16_t c) { return c >= 'a' && c <= 'z' ? static_cast<char16_t>(c - 32) : c; }
    // The code of an ASCII word in any case (a word holding other characters matches none).
    int CodigoAscii(QStringView w) const {
        const size_t n = static_cast<size_t>(w.size());
        if (n == 0 || n > kLargoMaximo) return 0;
        size_t r = Ranura(n, Mayuscula(w.front().unicode()), Mayuscula(w.back().unicode()));
        for (; ranuras_[r].palabra; r = (r + 1) & (kRanuras - 1))
            if (ranuras_[r].largo == n && IgualPalabra(w, ranuras_[r].palabra)) return ranuras_[r].codigo;
        return 0;
    }
    struct Entrada {
        const char* palabra = nullptr;
        std::uint8_t largo = 0;
        std::uint8_t codigo = 0;
    };
    Entrada ranuras_[kRanuras];
};

// Whether a word, in upper case, is one of `palabras`.
inline bool EnMayusculas(const Palabras& palabras, QStringView w) { return palabras.Contiene(w); }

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

inline QString Citado(const QString& nombre) { return '"' + QString(nombre).replace('"', QLatin1String("\"\"")) + '"'; }

// A name written so the embedded engine reads it: plain when it is a simple word.
inline QString NombreSqlite(const QString& nombre) {
    auto letra = [](char16_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    bool simple = !nombre.isEmpty() && letra(nombre[0].unicode());
    for (qsizetype i = 1; i < nombre.size() && simple; ++i) {
        const char16_t c = nombre[i].unicode();
        simple = letra(c) || (c >= '0' && c <= '9');
    }
    return simple ? nombre : Citado(nombre);
}

// A statement's tree and what its types say (reglas.cpp reads and applies them).
struct Analisis {
    Arbol arbol;
    Tipado tipado;
};

class Lista {
public:
    explicit Lista(const QString& s, const Esquema* e = nullptr) : esquema(e), fuente_(s) {
        Tokenizar(fuente_, propios_, &presentes);
        v_ = propios_;
        Numerar();
    }
    // Tokens already read from `fuente`, where they are: a batch's (`base` 0), or a
    // statement of it, rewritten on the batch's own tokens (each statement's are its
    // own: they are rewritten once).
    Lista(const QString& fuente, std::span<Tok> v, int base, const Esquema* e, const Presentes& p)
        : esquema(e), presentes(p), fuente_(fuente), v_(v), base_(base) {
        Numerar();
    }
    Lista(const Lista&) = delete;
    Lista& operator=(const Lista&) = delete;

    const Esquema* esquema = nullptr;
    // What the statement's tokens hold, as read (a rewrite pass with nothing to act on
    // is not run).
    Presentes presentes;
    // The literals compared with or going into a column become parameters: what each
    // parameter takes (the literal's ordinal, and whether a date-looking text is read
    // as a date), and the literals left in the text (ordinal, text as written).
    struct Parametro {
        int ordinal;
        Lectura lectura;
    };
    bool parametrizar = false;
    std::vector<Parametro> parametros;
    std::vector<std::pair<int, QString>> fijos;
    const QString& Fuente() const { return fuente_; }
    // The statement's tree and types, once read (AplicarTipos), held while the list is.
    std::shared_ptr<struct Analisis> analisis;
    int size() const { return static_cast<int>(v_.size()); }
    // Out of range (incomplete statements) reads an empty, dropped token.
    [[gnu::always_inline]] Tok& operator[](int i) {
        if (static_cast<size_t>(i) < v_.size()) [[likely]]
            return v_[static_cast<size_t>(i)];
        return Fuera();
    }
    [[gnu::always_inline]] const Tok& operator[](int i) const {
        if (static_cast<size_t>(i) < v_.size()) [[likely]]
            return v_[static_cast<size_t>(i)];
        return vacio_;
    }

    // The next (previous) token that is neither a blank nor a comment nor dropped: the
    // blanks are skipped by the links read with the tokens, the dropped ones (a few)
    // one by one.
    [[gnu::always_inline]] int Sig(int i) const {
        const int n = size();
        int j = i < -1 ? 0 : i + 1;
        while (j < n) {
            j = v_[static_cast<size_t>(j)].sig - base_;
            if (j >= n) return n;
            if (!v_[static_cast<size_t>(j)].borrado) return j;
            ++j;
        }
        return n;
    }
    [[gnu::always_inline]] int Ant(int i) const {
        int j = (i > size() ? size() : i) - 1;
        while (j >= 0) {
            j = v_[static_cast<size_t>(j)].ant - base_;
            if (j < 0) return -1;
            if (!v_[static_cast<size_t>(j)].borrado) return j;
            --j;
        }
        return -1;
    }
    int Primero() const { return Sig(-1); }
    [[gnu::always_inline]] bool EnRango(int i) const { return i >= 0 && i < size(); }
    template <size_t N>
    bool EsPal(int i, const char (&p)[N]) const {
        return EnRango(i) && Es((*this)[i], p);
    }
    [[gnu::always_inline]] bool EsClave(int i, Clave c) const { return EnRango(i) && interno::EsClave((*this)[i], c); }
    [[gnu::always_inline]] bool EsTipo(int i, T t) const { return EnRango(i) && (*this)[i].tipo == t && !(*this)[i].borrado; }

    // Index of the parenthesis closing the one at `i` (size() when unbalanced).
    int Cierre(int i) const {
        int nivel = 0;
        for (int j = i; j < size(); ++j) {
            const Tok& t = (*this)[j];
            if (t.tipo == T::Abre) ++nivel;
            else if (t.tipo == T::Cierra && --nivel == 0) return j;
        }
        return size();
    }
    int Apertura(int i) const {
        int nivel = 0;
        for (int j = i; j >= 0; --j) {
            const Tok& t = (*this)[j];
            if (t.tipo == T::Cierra) ++nivel;
            else if (t.tipo == T::Abre && --nivel == 0) return j;
        }
        return -1;
    }

    void Borrar(int a, int b) {  // inclusive
        for (int j = a; j <= b && j < size(); ++j) (*this)[j].borrado = true;
    }

    QString Texto(int a = 0, int b = -1) const {
        if (b < 0) b = size() - 1;
        if (b >= size()) b = size() - 1;
        if (a < 0) a = 0;  // tokens out of range hold nothing
        qsizetype largo = 0;
        for (int j = a; j <= b; ++j) {
            const Tok& t = v_[static_cast<size_t>(j)];
            largo += t.antes.size() + (t.borrado ? 0 : t.texto.size()) + t.despues.size();
        }
        if (largo == 0) return QString();
        QString r(largo, Qt::Uninitialized);
        QChar* p = r.data();
        auto copiar = [&p](QStringView v) {
            if (v.isEmpty()) return;
            std::memcpy(static_cast<void*>(p), v.data(), static_cast<size_t>(v.size()) * sizeof(QChar));
            p += v.size();
        };
        for (int j = a; j <= b; ++j) {
            const Tok& t = v_[static_cast<size_t>(j)];
            copiar(t.antes.Vista());
            if (!t.borrado) copiar(t.texto.Vista());
            copiar(t.despues.Vista());
        }
        return r;
    }

    // Original text of a range, as written.
    QString Original(const QString& fuente, int a, int b) const {
        if (a >= size() || b < a) return QString();
        return fuente.mid((*this)[a].ini, (*this)[b].fin - (*this)[a].ini);
    }

    // Top-level (depth of `abre` + 1) comma positions inside a parenthesis pair.
    std::vector<int> Comas(int abre, int cierre) const {
        std::vector<int> r;
        const int p = (*this)[abre].prof + 1;
        for (int j = abre + 1; j < cierre; ++j)
            if ((*this)[j].tipo == T::Coma && (*this)[j].prof == p && !(*this)[j].borrado) r.push_back(j);
        return r;
    }

private:
    void Numerar() {
        int k = 0;
        for (Tok& t : v_)
            if (t.tipo == T::Cadena) t.ordinal = k++;
    }
    [[gnu::noinline]] Tok& Fuera() {
        fuera_ = Tok{};
        fuera_.borrado = true;
        return fuera_;
    }
    static Tok Vacio() {
        Tok t;
        t.borrado = true;
        return t;
    }
    QString fuente_;  // the text the tokens are views of
    std::vector<Tok> propios_;  // the tokens, when they are its own
    std::span<Tok> v_;
    int base_ = 0;  // the place of its first token in the list the reader made
    Tok fuera_;
    const Tok vacio_ = Vacio();
};

struct Falla {
    QString mensaje;
    ErrorConversion conversion;  // a value the server would not convert (its error)
};

[[noreturn]] inline void Fallar(const QString& m) { throw Falla{m, {}}; }


// --- Stages ------------------------------------------------------------------

// A declared type: its name and arguments.
struct TipoSql {
    QString nombre;  // upper case, no arguments
    QString args;    // "50", "18,2", "MAX" or empty
    int a = -1, b = -1;
    bool max = false;
    bool Texto() const {
        static const Palabras t = {"CHAR", "VARCHAR", "NCHAR", "NVARCHAR", "TEXT", "NTEXT", "SYSNAME", "UNIQUEIDENTIFIER", "XML"};
        return t.contains(nombre);
    }
    bool Fecha() const {
        static const Palabras t = {"DATETIME", "SMALLDATETIME", "DATE", "DATETIME2", "DATETIMEOFFSET"};
        return t.contains(nombre);
    }
    bool Entero() const {
        static const Palabras t = {"INT", "INTEGER", "SMALLINT", "TINYINT", "BIGINT"};
        return t.contains(nombre);
    }
    bool Decimal() const { return nombre == QLatin1String("DECIMAL") || nombre == QLatin1String("NUMERIC"); }
    bool Moneda() const { return nombre == QLatin1String("MONEY") || nombre == QLatin1String("SMALLMONEY"); }
    bool Flotante() const { return nombre == QLatin1String("FLOAT") || nombre == QLatin1String("REAL") || nombre == QLatin1String("DOUBLE"); }
    bool Bit() const { return nombre == QLatin1String("BIT"); }
    bool Binario() const {
        static const Palabras t = {"IMAGE", "VARBINARY", "BINARY", "TIMESTAMP", "ROWVERSION"};
        return t.contains(nombre);
    }
    // Declared length of a text type (-1 when unbounded).
    int Largo() const {
        if (nombre == QLatin1String("SYSNAME")) return 128;
        if (nombre == QLatin1String("CHAR") || nombre == QLatin1String("VARCHAR") || nombre == QLatin1String("NCHAR") ||
            nombre == QLatin1String("NVARCHAR"))
            return max ? -1 : (a < 0 ? 1 : a);
        return -1;
    }
};

// The routines each stage offers the others, by the file that holds them.
// lote.cpp
const Palabras& PalabrasLote();
bool EsSentencia(int codigo);
// literales.cpp
QString Iso(int a, int m, int d, int h, int mi, int s);
bool HoraValida(int h, int mi, int s);
bool ArgumentoDeConvertConEstilo(const Lista& L, int i);
QString FechaDeLiteral(QStringView texto);
std::vector<std::pair<int, int>> ListasPrincipales(const Lista& L);
QString MarcaDeParametro(int n);
void Literales(Lista& L);
// reglas.cpp
void AplicarTipos(Lista& L);
// bloques.cpp
const Esquema::Columna* ColumnaEn(const std::vector<Esquema::Columna>& columnas, QStringView nombre);
const Esquema::Columna* ColumnaDeNombre(const std::vector<Esquema::Columna>& columnas, QStringView escrito);
int TipoDeTipoSql(const TipoSql& t);
ClaseColumna ClaseDeTipo(const char* declarado);
void EscalaDeTipo(const char* declarado, Esquema::Columna* c);
// reglas.cpp
const Palabras& PalabrasSentencia();
bool EsPalabraSentencia(const Tok& t);
const Palabras& Sugerencias();
bool SoloSugerencias(const Lista& L, int abre, int cierre);
void QuitarSugerencias(Lista& L);
bool EsNombreOPalabra(const Lista& L, int i);
bool EsDbo(const Lista& L, int i);
void QuitarPrefijos(Lista& L);
void Delimitadores(Lista& L);
void Variables(Lista& L);
int LeerTipo(const Lista& L, int i, TipoSql* t);
const Palabras& PartesFecha();
const QSet<int>& EstilosConvert();
int FinArgumento(const Lista& L, int c);
void Conversiones(Lista& L);
void Funciones(Lista& L);
const Palabras& FuncionesTexto();
bool EsTipoTexto(const QString& nombre);
bool CasoTexto(const Lista& L, int a, int b);
int FinCaso(const Lista& L, int i);
int InicioCaso(const Lista& L, int i);
bool LlamadaTexto(const Lista& L, int f, int abre, int cierre);
const Palabras& PalabrasNoOperando();
bool EsFinDeOperando(const Lista& L, int i);
bool EsProducto(const Tok& t);
bool EsSuma(const Tok& t);
const Palabras& FuncionesNumero();
bool LlamadaNumero(const Lista& L, int f, int abre, int cierre);
bool RangoTexto(const Lista& L, int a, int b);
void Concatenaciones(Lista& L);
bool EsComparacion(const Lista& L, int i);
void ColacionesExplicitas(Lista& L);
void Colaciones(Lista& L);
bool EsOperadorConjunto(const Tok& t);
void Top(Lista& L);
void Generales(Lista& L);
QString Limpio(const QString& s);
void Dml(Lista& L);
Traduccion Condicion(const QString& fuente, Lista& L, int si);
bool EsSetSinEfecto(const Lista& L, int set);
Traduccion Traducir(Lista& L);
Traduccion TraducirLista(Lista& L);
// ddl.cpp
QString NombreObjeto(const Lista& L, int i, int* siguiente);
QStringList ColumnasDeLista(const Lista& L, int abre, int cierre);
QString TraducirRestriccion(const Lista& L, int a, int b, QStringList* clave);
bool EsInicioRestriccion(const Lista& L, int x);
bool SoloAlmacenamiento(const Lista& L, int desde);
QString CrearTabla(Lista& L, int tabla);
QString CrearIndice(Lista& L, int crear);
QString CrearVista(Lista& L, int vista);
QString AlterarTabla(Lista& L, int alter);
QString Eliminar(Lista& L, int drop);
// traductor.cpp
QString TextoDePieza(const QString& texto, const std::vector<Token>& tokens, int a, int b);
bool ValorDeParametro(QStringView escrito, Lectura lectura, QString* valor, ErrorConversion* error);


// The rewrite of a statement's tokens (reglas.cpp); a failure is an Error rewrite.
Traduccion TraducirLista(Lista& L);

// A batch's statements: each one's token range and, when asked for, text (lote.cpp).
struct Division {
    QStringList textos;
    std::vector<std::pair<int, int>> rangos;  // inclusive token ranges
};
Division Dividir(const Lista& L, bool conTextos = true);

}  // namespace ado::dialecto::interno
