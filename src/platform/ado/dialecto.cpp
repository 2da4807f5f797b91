// The SQL Server dialect on the embedded engine: batch splitting and statement
// rewriting. Everything works on a small tokenizer, so literals, [names],
// comments and parenthesis depth are respected; the rewrites edit the token list
// (replace a token's text, drop it, or add text before or after it) and the
// statement is written back from it.
#include "platform/ado/dialecto.h"
#include "platform/ado/lexico.h"
#include "platform/ado/motor.h"

#include <span>
#include <string_view>
#include <unordered_map>
#include <QDate>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QVarLengthArray>

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace ado::dialecto {
namespace {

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
    // A literal: the kind of the column it goes into or is compared with (an IN: of
    // the column on its left); Otra when not known.
    ClaseColumna destino = ClaseColumna::Otra;
    bool valor = false;   // a literal compared with or going into a column
    int ini = 0;         // position in the original text
    int fin = 0;         // one past the end in the original text
    int prof = 0;        // parenthesis depth (a parenthesis has the depth outside it)
    int ordinal = -1;     // a literal: its place among the statement's literals (from 0)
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
};

// `s` must outlive the tokens (their texts are views of it).
// `v` receives them (emptied first; its room is kept, so a reused vector allocates nothing).
void Tokenizar(const QString& s, std::vector<Tok>& v, Presentes* presentes) {
    Presentes& p = *presentes;
    p = Presentes{};
    thread_local std::vector<Token> leidos;
    Lexear(s, leidos);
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
                    default: break;
                }
                break;
            default: break;
        }
    }
}

bool Significativo(const Tok& t) { return t.tipo != T::Espacio && t.tipo != T::Comentario && !t.borrado; }

// (The word's length is known where it is written, so most tokens are told apart by
// their length alone.)
template <size_t N>
inline bool Es(const Tok& t, const char (&palabra)[N]) {
    return t.tipo == T::Palabra && !t.borrado && t.texto.size() == static_cast<qsizetype>(N - 1) && IgualPalabra(t.texto.Vista(), palabra);
}

bool EsSimbolo(const Tok& t, const char* s) {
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
bool EnMayusculas(const Palabras& palabras, QStringView w) { return palabras.Contiene(w); }

// The text of a [bracketed] or "quoted" name without its delimiters.
QString SinDelimitar(const QString& nombre) {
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

QString Citado(const QString& nombre) { return '"' + QString(nombre).replace('"', QLatin1String("\"\"")) + '"'; }

// A name written so the embedded engine reads it: plain when it is a simple word.
QString NombreSqlite(const QString& nombre) {
    auto letra = [](char16_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; };
    bool simple = !nombre.isEmpty() && letra(nombre[0].unicode());
    for (qsizetype i = 1; i < nombre.size() && simple; ++i) {
        const char16_t c = nombre[i].unicode();
        simple = letra(c) || (c >= '0' && c <= '9');
    }
    return simple ? nombre : Citado(nombre);
}

class Lista {
public:
    explicit Lista(const QString& s, const Esquema* e = nullptr) : esquema(e), fuente_(s) {
        Tokenizar(fuente_, v_, &presentes);
        Numerar();
    }
    // Tokens already read from `fuente` (a statement of a batch: the views and positions
    // are the batch's).
    Lista(const QString& fuente, std::vector<Tok> v, const Esquema* e, const Presentes& p)
        : esquema(e), presentes(p), fuente_(fuente), v_(std::move(v)) {
        Numerar();
    }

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
    std::vector<Tok> Tomar() { return std::move(v_); }

    int size() const { return static_cast<int>(v_.size()); }
    // Out of range (incomplete statements) reads an empty, dropped token.
    Tok& operator[](int i) {
        if (static_cast<size_t>(i) < v_.size()) [[likely]]
            return v_[static_cast<size_t>(i)];
        return Fuera();
    }
    const Tok& operator[](int i) const {
        if (static_cast<size_t>(i) < v_.size()) [[likely]]
            return v_[static_cast<size_t>(i)];
        return vacio_;
    }

    int Sig(int i) const {
        const int n = size();
        for (int j = i < -1 ? 0 : i + 1; j < n; ++j)
            if (Significativo(v_[static_cast<size_t>(j)])) return j;
        return n;
    }
    int Ant(int i) const {
        for (int j = (i > size() ? size() : i) - 1; j >= 0; --j)
            if (Significativo(v_[static_cast<size_t>(j)])) return j;
        return -1;
    }
    int Primero() const { return Sig(-1); }
    bool EnRango(int i) const { return i >= 0 && i < size(); }
    template <size_t N>
    bool EsPal(int i, const char (&p)[N]) const {
        return EnRango(i) && Es((*this)[i], p);
    }
    bool EsTipo(int i, T t) const { return EnRango(i) && (*this)[i].tipo == t && !(*this)[i].borrado; }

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
    std::vector<Tok> v_;
    Tok fuera_;
    const Tok vacio_ = Vacio();
};

struct Falla {
    QString mensaje;
};

[[noreturn]] void Fallar(const QString& m) { throw Falla{m}; }

// ---------------------------------------------------------------------------
// Dates
// ---------------------------------------------------------------------------

// "yyyy-mm-dd hh:mm:ss" (a year of four digits, the rest of two).
QString Iso(int a, int m, int d, int h, int mi, int s) {
    QString r(19, Qt::Uninitialized);
    QChar* p = r.data();
    auto cifras = [&p](int v, int n) {
        for (int k = n - 1; k >= 0; --k, v /= 10) p[k] = QLatin1Char(static_cast<char>('0' + v % 10));
        p += n;
    };
    auto signo = [&p](char c) { *p++ = QLatin1Char(c); };
    cifras(a, 4);
    signo('-');
    cifras(m, 2);
    signo('-');
    cifras(d, 2);
    signo(' ');
    cifras(h, 2);
    signo(':');
    cifras(mi, 2);
    signo(':');
    cifras(s, 2);
    return r;
}

bool HoraValida(int h, int mi, int s) { return h >= 0 && h < 24 && mi >= 0 && mi < 60 && s >= 0 && s < 60; }

}  // namespace

QString FechaIso(const QString& texto, bool diaPrimero) {
    {  // one or two digits and "/", or four digits and "-" or "/", after the blanks, or it is none
        qsizetype i = 0;
        while (i < texto.size() && texto[i].isSpace()) ++i;
        const qsizetype inicio = i;
        while (i < texto.size() && i - inicio < 5 && texto[i].unicode() >= '0' && texto[i].unicode() <= '9') ++i;
        const qsizetype cifras = i - inicio;
        const char16_t sep = i < texto.size() ? texto[i].unicode() : 0;
        if (!((cifras >= 1 && cifras <= 2 && sep == '/') || (cifras == 4 && (sep == '-' || sep == '/')))) return QString();
    }
    static const QRegularExpression dmy(
        QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.\\d{1,7})?)?"
                       "\\s*((?:a|p)\\.?\\s?m\\.?)?)?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression ymd(
        QStringLiteral("^\\s*(\\d{4})[-/](\\d{1,2})[-/](\\d{1,2})(?:[ T](\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.\\d{1,7})?)?)?\\s*$"));
    int a = 0, m = 0, d = 0, h = 0, mi = 0, s = 0;
    // The usual forms, d/m/yyyy and d/m/yyyy h:mm[:ss], are read without the patterns.
    {
        const qsizetype n = texto.size();
        qsizetype i = 0;
        auto cifras = [&](int minimo, int maximo, int* v) {
            int k = 0;
            *v = 0;
            while (i < n && k < maximo && texto[i].unicode() >= '0' && texto[i].unicode() <= '9') {
                *v = *v * 10 + (texto[i].unicode() - '0');
                ++i;
                ++k;
            }
            return k >= minimo && (i >= n || texto[i].unicode() < '0' || texto[i].unicode() > '9');
        };
        auto signo = [&](char c) {
            if (i >= n || texto[i] != QLatin1Char(c)) return false;
            ++i;
            return true;
        };
        if (cifras(1, 2, &d) && signo('/') && cifras(1, 2, &m) && signo('/') && cifras(4, 4, &a)) {
            bool leida = i == n;
            if (!leida && signo(' ') && cifras(1, 2, &h) && signo(':') && cifras(2, 2, &mi)) {
                leida = i == n;
                if (!leida && signo(':') && cifras(2, 2, &s)) leida = i == n;
            }
            if (leida) {
                if (!diaPrimero) std::swap(d, m);
                if (!QDate::isValid(a, m, d) || a < 1753 || !HoraValida(h, mi, s)) return QString();
                return Iso(a, m, d, h, mi, s);
            }
            a = m = d = h = mi = s = 0;
        }
    }
    QRegularExpressionMatch r = dmy.match(texto);
    if (r.hasMatch()) {
        d = r.captured(1).toInt();
        m = r.captured(2).toInt();
        if (!diaPrimero) std::swap(d, m);
        a = r.captured(3).toInt();
        if (!r.captured(4).isEmpty()) {
            h = r.captured(4).toInt();
            mi = r.captured(5).toInt();
            s = r.captured(6).isEmpty() ? 0 : r.captured(6).toInt();
            const QString ap = r.captured(7).toLower();
            if (!ap.isEmpty()) {
                if (h < 1 || h > 12) return QString();
                if (ap.startsWith('p') && h != 12) h += 12;
                if (ap.startsWith('a') && h == 12) h = 0;
            }
        }
    } else {
        r = ymd.match(texto);
        if (!r.hasMatch()) return QString();
        a = r.captured(1).toInt();
        m = r.captured(2).toInt();
        d = r.captured(3).toInt();
        if (!r.captured(4).isEmpty()) {
            h = r.captured(4).toInt();
            mi = r.captured(5).toInt();
            s = r.captured(6).isEmpty() ? 0 : r.captured(6).toInt();
        }
    }
    if (!QDate::isValid(a, m, d) || a < 1753 || !HoraValida(h, mi, s)) return QString();
    return Iso(a, m, d, h, mi, s);
}

namespace {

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
        if (L.EsPal(a, "WITH")) desde = a;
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
        const bool esConvert = L.EsPal(i, "CONVERT");
        const bool esCast = L.EsPal(i, "CAST");
        const bool esTryConvert = L.EsPal(i, "TRY_CONVERT") || L.EsPal(i, "TRY_CAST");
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
                if (L[j].prof == L[a].prof + 1 && Es(L[j], "AS")) as = j;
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

// --- "+" between texts ------------------------------------------------------

const Palabras& FuncionesTexto() {
    static const Palabras f = {"LTRIM", "RTRIM", "TRIM", "UPPER", "LOWER", "SUBSTRING", "LEFT", "RIGHT", "REPLACE", "STR",
                                    "CHAR", "NCHAR", "SPACE", "REPLICATE", "QUOTENAME", "REVERSE", "STUFF", "FORMAT", "CONCAT"};
    return f;
}

bool EsTipoTexto(const QString& nombre) {
    static const Palabras t = {"CHAR", "VARCHAR", "NCHAR", "NVARCHAR", "TEXT", "NTEXT", "SYSNAME"};
    return t.contains(SinDelimitar(nombre).toUpper());
}

struct Operando {
    int ini = -1, fin = -1;
    bool texto = false;
};

bool RangoTexto(const Lista& L, int a, int b);
const Palabras& PalabrasNoOperando();

// Whether a CASE ... END yields text: a literal right after one of its THEN / ELSE.
bool CasoTexto(const Lista& L, int a, int b) {
    for (int j = a; j <= b; j = L.Sig(j)) {
        if ((Es(L[j], "THEN") || Es(L[j], "ELSE")) && L.EsTipo(L.Sig(j), T::Cadena)) return true;
    }
    return false;
}

int FinCaso(const Lista& L, int i) {
    int nivel = 0;
    for (int j = i; j < L.size(); j = L.Sig(j)) {
        if (Es(L[j], "CASE")) ++nivel;
        else if (Es(L[j], "END") && --nivel == 0) return j;
    }
    return L.size() - 1;
}

int InicioCaso(const Lista& L, int i) {
    int nivel = 0;
    for (int j = i; j >= 0; j = L.Ant(j)) {
        if (Es(L[j], "END")) ++nivel;
        else if (Es(L[j], "CASE") && --nivel == 0) return j;
    }
    return 0;
}

bool LlamadaTexto(const Lista& L, int f, int abre, int cierre) {
    const QStringView u = L[f].texto.Vista();
    if (EnMayusculas(FuncionesTexto(), u)) return true;
    if (IgualPalabra(u, "CONVERT")) {
        const int t = L.Sig(abre);
        return L.EnRango(t) && EsTipoTexto(L[t].texto);
    }
    if (IgualPalabra(u, "CAST")) {
        for (int j = L.Sig(abre); j < cierre; j = L.Sig(j))
            if (L[j].prof == L[abre].prof + 1 && Es(L[j], "AS")) return EsTipoTexto(L[L.Sig(j)].texto);
        return false;
    }
    if (IgualPalabra(u, "ISNULL") || IgualPalabra(u, "COALESCE") || IgualPalabra(u, "IFNULL") || IgualPalabra(u, "IIF")) {
        for (int j = L.Sig(abre); j < cierre; j = L.Sig(j))
            if (L[j].prof == L[abre].prof + 1 && L[j].tipo == T::Cadena) return true;
    }
    return false;
}

// The operand that ends at `fin` (walking left).
Operando OperandoIzquierdo(const Lista& L, int fin) {
    Operando o;
    if (!L.EnRango(fin)) return o;
    const Tok& t = L[fin];
    o.fin = fin;
    if (t.tipo == T::Cadena) {
        o.ini = fin;
        o.texto = true;
    } else if (t.tipo == T::Numero) {
        o.ini = fin;
    } else if (t.tipo == T::Cierra) {
        const int abre = L.Apertura(fin);
        if (abre < 0) return Operando{};
        const int f = L.Ant(abre);
        if (L.EsTipo(f, T::Palabra) && !EnMayusculas(PalabrasSentencia(), L[f].texto.Vista()) && !Es(L[f], "IN") &&
            !Es(L[f], "EXISTS") && !Es(L[f], "AND") && !Es(L[f], "OR") && !Es(L[f], "NOT") && !Es(L[f], "WHERE")) {
            o.ini = f;
            o.texto = LlamadaTexto(L, f, abre, fin);
        } else {
            o.ini = abre;
            o.texto = RangoTexto(L, L.Sig(abre), L.Ant(fin));
        }
    } else if (Es(t, "END")) {
        o.ini = InicioCaso(L, fin);
        o.texto = CasoTexto(L, o.ini, fin);
    } else if (t.tipo == T::Palabra && EnMayusculas(PalabrasNoOperando(), t.texto.Vista())) {
        return Operando{};
    } else if (t.tipo == T::Palabra || t.tipo == T::Nombre) {
        o.ini = fin;
        while (L.EsTipo(L.Ant(o.ini), T::Punto) && EsNombreOPalabra(L, L.Ant(L.Ant(o.ini)))) o.ini = L.Ant(L.Ant(o.ini));
    } else {
        return Operando{};
    }
    return o;
}

// The operand that starts at `ini` (walking right).
Operando OperandoDerecho(const Lista& L, int ini) {
    Operando o;
    if (!L.EnRango(ini)) return o;
    const Tok& t = L[ini];
    o.ini = ini;
    if (t.tipo == T::Cadena) {
        o.fin = ini;
        o.texto = true;
    } else if (t.tipo == T::Numero) {
        o.fin = ini;
    } else if (t.tipo == T::Abre) {
        o.fin = L.Cierre(ini);
        if (o.fin >= L.size()) return Operando{};
        o.texto = RangoTexto(L, L.Sig(ini), L.Ant(o.fin));
    } else if (t.tipo == T::Palabra && !Es(t, "CASE") && EnMayusculas(PalabrasNoOperando(), t.texto.Vista())) {
        return Operando{};
    } else if (Es(t, "CASE")) {
        o.fin = FinCaso(L, ini);
        o.texto = CasoTexto(L, ini, o.fin);
    } else if (t.tipo == T::Palabra || t.tipo == T::Nombre) {
        const int a = L.Sig(ini);
        if (t.tipo == T::Palabra && L.EsTipo(a, T::Abre)) {
            o.fin = L.Cierre(a);
            if (o.fin >= L.size()) return Operando{};
            o.texto = LlamadaTexto(L, ini, a, o.fin);
        } else {
            o.fin = ini;
            while (L.EsTipo(L.Sig(o.fin), T::Punto) && EsNombreOPalabra(L, L.Sig(L.Sig(o.fin)))) o.fin = L.Sig(L.Sig(o.fin));
        }
    } else {
        return Operando{};
    }
    return o;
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

bool EsProducto(const Tok& t) { return EsSimbolo(t, "*") || EsSimbolo(t, "/") || EsSimbolo(t, "%"); }
bool EsSuma(const Tok& t) { return EsSimbolo(t, "+") || EsSimbolo(t, "-"); }

const Palabras& FuncionesNumero() {
    static const Palabras f = {"COUNT", "SUM", "AVG", "ROUND", "ABS", "LEN", "CHARINDEX", "DATEDIFF", "DATEPART", "YEAR",
                                    "MONTH", "DAY", "CEILING", "FLOOR", "POWER", "SQRT", "SIGN", "LAST_INSERT_ROWID", "CHANGES",
                                    "SCOPE_IDENTITY", "ASCII", "UNICODE", "DATALENGTH"};
    return f;
}

bool LlamadaNumero(const Lista& L, int f, int abre, int cierre) {
    const QStringView u = L[f].texto.Vista();
    if (EnMayusculas(FuncionesNumero(), u)) return true;
    if (IgualPalabra(u, "CONVERT") || IgualPalabra(u, "CAST")) {
        int t = -1;
        if (IgualPalabra(u, "CONVERT")) t = L.Sig(abre);
        else
            for (int j = L.Sig(abre); j < cierre; j = L.Sig(j))
                if (L[j].prof == L[abre].prof + 1 && Es(L[j], "AS")) t = L.Sig(j);
        if (!L.EnRango(t)) return false;
        static const Palabras n = {"INT", "INTEGER", "SMALLINT", "TINYINT", "BIGINT", "BIT", "MONEY", "SMALLMONEY", "DECIMAL",
                                        "NUMERIC", "FLOAT", "REAL"};
        return n.contains(SinDelimitar(L[t].texto).toUpper());
    }
    return false;
}

// One term of a sum: [sign] primary {(* / %) [sign] primary}.
struct Termino {
    int ini = -1, fin = -1;
    bool texto = false;   // known to be text
    bool numero = false;  // known to be a number
};

Termino TerminoIzquierdo(const Lista& L, int fin) {
    Termino t;
    int f = fin;
    int primarios = 0;
    while (true) {
        Operando o = OperandoIzquierdo(L, f);
        if (o.ini < 0) return Termino{};
        ++primarios;
        t.ini = o.ini;
        if (t.fin < 0) t.fin = fin;
        t.texto = o.texto;
        if (L[o.ini].tipo == T::Numero) t.numero = true;
        else if (L.EsTipo(o.ini, T::Palabra) && L.EsTipo(L.Sig(o.ini), T::Abre))
            t.numero = t.numero || LlamadaNumero(L, o.ini, L.Sig(o.ini), L.Cierre(L.Sig(o.ini)));
        const int q = L.Ant(o.ini);
        if (L.EnRango(q) && EsSuma(L[q]) && !EsFinDeOperando(L, L.Ant(q))) {  // a sign
            t.ini = q;
            return t;
        }
        if (L.EnRango(q) && EsProducto(L[q]) && L[q].prof == L[fin].prof) {
            t.numero = true;
            t.texto = false;
            f = L.Ant(q);
            continue;
        }
        if (primarios > 1) t.texto = false;
        return t;
    }
}

Termino TerminoDerecho(const Lista& L, int ini) {
    Termino t;
    int i = ini;
    t.ini = ini;
    bool primero = true;
    while (true) {
        if (L.EnRango(i) && EsSuma(L[i])) i = L.Sig(i);  // a sign
        Operando o = OperandoDerecho(L, i);
        if (o.ini < 0) return Termino{};
        if (primero) t.texto = o.texto;
        if (L[o.ini].tipo == T::Numero) t.numero = true;
        else if (L.EsTipo(o.ini, T::Palabra) && L.EsTipo(L.Sig(o.ini), T::Abre))
            t.numero = t.numero || LlamadaNumero(L, o.ini, L.Sig(o.ini), L.Cierre(L.Sig(o.ini)));
        t.fin = o.fin;
        const int n = L.Sig(o.fin);
        if (L.EnRango(n) && EsProducto(L[n]) && L[n].prof == L[ini].prof) {
            t.numero = true;
            t.texto = false;
            i = L.Sig(n);
            primero = false;
            continue;
        }
        return t;
    }
}

// A chain of terms joined by "+" and "-" at one depth, read left to right.
struct Suma {
    std::vector<Termino> terminos;
    std::vector<int> signos;  // signos[k] joins terminos[k] and terminos[k + 1]
    bool texto = false;
};

// The chain around the "+" at `p`.
bool LeerSuma(const Lista& L, int p, Suma* s) {
    // leftmost term
    Termino t = TerminoIzquierdo(L, L.Ant(p));
    if (t.ini < 0) return false;
    std::vector<Termino> izq{t};
    std::vector<int> signosIzq;
    while (true) {
        const int q = L.Ant(izq.back().ini);
        if (!L.EnRango(q) || !EsSuma(L[q]) || L[q].prof != L[p].prof || !EsFinDeOperando(L, L.Ant(q))) break;
        Termino u = TerminoIzquierdo(L, L.Ant(q));
        if (u.ini < 0) break;
        signosIzq.push_back(q);
        izq.push_back(u);
    }
    s->terminos.assign(izq.rbegin(), izq.rend());
    s->signos.assign(signosIzq.rbegin(), signosIzq.rend());
    int q = p;
    while (true) {
        Termino u = TerminoDerecho(L, L.Sig(q));
        if (u.ini < 0) return false;
        s->signos.push_back(q);
        s->terminos.push_back(u);
        const int n = L.Sig(u.fin);
        if (!L.EnRango(n) || !EsSuma(L[n]) || L[n].prof != L[p].prof) break;
        q = n;
    }
    for (const Termino& u : s->terminos) s->texto = s->texto || u.texto;
    return true;
}

bool RangoTexto(const Lista& L, int a, int b) {
    if (a < 0 || b < a) return false;
    if (a == b && L[a].tipo == T::Cadena) return true;
    if (Es(L[a], "SELECT")) return false;
    const int prof = L[a].prof;
    for (int j = a; j <= b; j = L.Sig(j)) {
        if (L[j].prof != prof) continue;
        if (EsSimbolo(L[j], "||")) return true;
        if (EsSimbolo(L[j], "+")) {
            Suma s;
            if (LeerSuma(L, j, &s) && s.texto) return true;
        }
    }
    Operando o = OperandoDerecho(L, a);
    return o.fin == b && o.texto;
}

// "+" is SQL Server's concatenation as well as its addition, and both "+" and "-"
// move dates by days. A chain with a known text operand (a literal, a text function,
// a CASE giving literals) concatenates; between two known numbers the engine's own
// operator adds; otherwise the registered kal_suma / kal_resta decide on the values,
// as the server decides on the types.
void Concatenaciones(Lista& L) {
    std::vector<bool> hecho(static_cast<size_t>(L.size()), false);
    for (int i = 0; i < L.size(); ++i) {
        if (!L.EsTipo(i, T::Simbolo) || !EsSuma(L[i]) || hecho[static_cast<size_t>(i)] || !EsFinDeOperando(L, L.Ant(i))) continue;
        Suma s;
        if (!LeerSuma(L, i, &s)) continue;
        for (int g : s.signos) hecho[static_cast<size_t>(g)] = true;
        if (s.texto) {
            for (int g : s.signos)
                if (EsSimbolo(L[g], "+")) L[g].texto = QStringLiteral("||");
            continue;
        }
        bool izquierdaNumero = s.terminos[0].numero;
        QString envolturas;
        for (size_t k = 0; k < s.signos.size(); ++k) {
            Tok& g = L[s.signos[k]];
            const Termino& der = s.terminos[k + 1];
            if (izquierdaNumero && der.numero) continue;
            envolturas = (g.texto == QLatin1String("+") ? QStringLiteral("kal_suma(") : QStringLiteral("kal_resta(")) + envolturas;
            g.texto = QStringLiteral(",");
            L[der.fin].despues += QStringLiteral(")");
            izquierdaNumero = false;
        }
        if (!envolturas.isEmpty()) L[s.terminos[0].ini].antes = envolturas + L[s.terminos[0].ini].antes.Texto();
    }
}

// --- Where each literal goes ------------------------------------------------------

// The tables and views a statement reads or writes, by their names and aliases.
struct Fuentes {
    // name or alias (upper case) → table (upper case; empty: not a known one); a few, so
    // kept in a list
    std::vector<std::pair<QString, QString>> nombres;
    void Poner(QString nombre, const QString& tabla) {
        for (auto& [n, t] : nombres)
            if (n == nombre) {
                t = tabla;
                return;
            }
        nombres.emplace_back(std::move(nombre), tabla);
    }
    const QString* Buscar(QStringView nombre) const {
        for (const auto& [n, t] : nombres)
            if (n.size() == nombre.size() && QStringView(n) == nombre) return &t;
        return nullptr;
    }
    std::vector<const std::vector<Esquema::Columna>*> tablas;  // the known ones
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
    std::vector<Bloque> v;
    std::vector<int> dueno;  // the innermost block of each token
    int De(int i) const { return i >= 0 && static_cast<size_t>(i) < dueno.size() ? dueno[static_cast<size_t>(i)] : 0; }
};

Fuentes LeerFuentes(const Lista& L, const Bloques& B, int bloque);

Bloques LeerBloques(const Lista& L) {
    Bloques B;
    const int p = L.Primero();
    B.v.push_back({p, L.size() - 1, -1, {}});
    B.dueno.assign(static_cast<size_t>(L.size()), 0);
    for (int i = p; i < L.size(); i = L.Sig(i)) {
        if (!Es(L[i], "SELECT")) continue;
        // It ends before the UNION (EXCEPT, INTERSECT) at its depth, or the parenthesis
        // that closes it.
        const int d = L[i].prof;
        int fin = L.size() - 1;
        for (int j = L.Sig(i); j < L.size(); j = L.Sig(j))
            if ((L[j].tipo == T::Cierra && L[j].prof < d) || (L[j].prof == d && EsOperadorConjunto(L[j]))) {
                fin = j - 1;
                break;
            }
        const int b = static_cast<int>(B.v.size());
        B.v.push_back({i, fin, B.De(i), {}});
        for (int k = i; k <= fin; ++k) B.dueno[static_cast<size_t>(k)] = b;
    }
    if (L.esquema)
        for (size_t b = 0; b < B.v.size(); ++b) B.v[b].fuentes = LeerFuentes(L, B, static_cast<int>(b));
    return B;
}

Fuentes LeerFuentes(const Lista& L, const Bloques& B, int bloque) {
    Fuentes f;
    if (!L.esquema) return f;
    const Bloque& bl = B.v[static_cast<size_t>(bloque)];
    for (int i = L.Sig(bl.ini - 1); i <= bl.fin && i < L.size(); i = L.Sig(i)) {
        if (B.De(i) != bloque) continue;
        const bool desde = Es(L[i], "FROM");
        const bool borrar = Es(L[i], "DELETE") && !L.EsPal(L.Sig(i), "FROM");  // DELETE table WHERE ...
        if (!desde && !borrar && !Es(L[i], "JOIN") && !Es(L[i], "UPDATE") && !Es(L[i], "INTO")) continue;
        int j = L.Sig(i);
        while (L.EnRango(j)) {
            QString tabla;
            if (L.EsTipo(j, T::Abre)) {  // a derived table
                f.desconocidas = true;
                j = L.Sig(L.Cierre(j));
            } else if (EsNombreOPalabra(L, j)) {
                tabla = NombreMayusculas(L[j].texto.Vista()).toString();
                j = L.Sig(j);
                while (L.EsTipo(j, T::Punto) && EsNombreOPalabra(L, L.Sig(j))) {
                    tabla = NombreMayusculas(L[L.Sig(j)].texto.Vista()).toString();
                    j = L.Sig(L.Sig(j));
                }
                const auto* columnas = L.esquema->Tabla(tabla);
                if (columnas) f.tablas.push_back(columnas);
                else f.desconocidas = true;
                f.Poner(tabla, columnas ? tabla : QString());
                if (!columnas) tabla.clear();
            } else {
                break;
            }
            if (L.EsPal(j, "AS")) j = L.Sig(j);
            if (L.EsTipo(j, T::Nombre) || (L.EsTipo(j, T::Palabra) && !EnMayusculas(PalabrasTrasTabla(), L[j].texto.Vista()) &&
                                           !EnMayusculas(PalabrasNoOperando(), L[j].texto.Vista()))) {
                f.Poner(NombreMayusculas(L[j].texto.Vista()).toString(), tabla);
                j = L.Sig(j);
            }
            if (!desde || !L.EsTipo(j, T::Coma)) break;
            j = L.Sig(j);
        }
    }
    return f;
}

const Esquema::Columna* ColumnaEn(const std::vector<Esquema::Columna>& columnas, QStringView nombre) {
    for (const Esquema::Columna& c : columnas)
        if (c.nombre.size() == nombre.size() && QStringView(c.nombre) == nombre) return &c;
    return nullptr;
}

// A value going into a column is kept as the column keeps it: a decimal or money at
// its scale (rounded half away from zero), a smalldatetime to the minute, a number
// written into a text column as it is written (1.50 stays "1.50").
void Almacenar(Lista& L, int a, int b, const Esquema::Columna& c) {
    if (a < 0 || b < a || b >= L.size()) return;
    if (a == b && (Es(L[a], "DEFAULT") || Es(L[a], "NULL"))) return;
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

ClaseColumna ClaseEn(const std::vector<Esquema::Columna>& columnas, QStringView nombre, bool* hallada) {
    for (const Esquema::Columna& c : columnas)
        if (c.nombre.size() == nombre.size() && QStringView(c.nombre) == nombre) {
            *hallada = true;
            return c.clase;
        }
    *hallada = false;
    return ClaseColumna::Otra;
}

// The kind of the column named by the tokens [a, b] (name, or qualifier . name),
// looked for in the block it stands in, then in the blocks around it.
ClaseColumna ClaseDeColumna(const Lista& L, const Bloques& B, int a, int b) {
    const NombreMayusculas nombreM(L[b].texto.Vista());
    const QStringView nombre = nombreM.Vista();
    bool hallada = false;
    if (a != b) {
        const NombreMayusculas calificador(L[a].texto.Vista());
        for (int k = B.De(a); k >= 0; k = B.v[static_cast<size_t>(k)].padre) {
            const QString* tabla = B.v[static_cast<size_t>(k)].fuentes.Buscar(calificador.Vista());
            if (!tabla) continue;
            const auto* columnas = tabla->isEmpty() ? nullptr : L.esquema->Tabla(*tabla);
            return columnas ? ClaseEn(*columnas, nombre, &hallada) : ClaseColumna::Otra;
        }
        return ClaseColumna::Otra;
    }
    // A name without its table: the kind it has in every table of the innermost block
    // that has it (unknown when they differ, or when a source of that block is not known).
    for (int k = B.De(a); k >= 0; k = B.v[static_cast<size_t>(k)].padre) {
        const Fuentes& f = B.v[static_cast<size_t>(k)].fuentes;
        if (f.desconocidas) return ClaseColumna::Otra;
        std::optional<ClaseColumna> clase;
        for (const auto* columnas : f.tablas) {
            const ClaseColumna c = ClaseEn(*columnas, nombre, &hallada);
            if (!hallada) continue;
            if (clase && *clase != c) return ClaseColumna::Otra;
            clase = c;
        }
        if (clase) return *clase;
    }
    return ClaseColumna::Otra;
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
    const Bloques f = LeerBloques(L);
    auto marcar = [&L](int lit, ClaseColumna c) {
        if (!L.EsTipo(lit, T::Cadena)) return;
        L[lit].destino = c;
        L[lit].valor = true;
    };
    for (int i = L.Primero(); i < L.size(); i = L.Sig(i)) {
        const Tok& t = L[i];
        if (EsComparacion(L, i) || Es(t, "LIKE")) {
            const int izq = L.Ant(Es(t, "LIKE") && L.EsPal(L.Ant(i), "NOT") ? L.Ant(i) : i);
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
        } else if (Es(t, "BETWEEN")) {
            const int izq = L.Ant(L.EsPal(L.Ant(i), "NOT") ? L.Ant(i) : i);
            const int a = ColumnaQueTermina(L, izq);
            const int l1 = L.Sig(i), y = L.Sig(l1), l2 = L.Sig(y);
            if (a < 0 || !L.EsPal(y, "AND")) continue;
            const ClaseColumna c = ClaseDeColumna(L, f, a, izq);
            marcar(l1, c);
            if (EsLimite(L, L.Sig(l2))) marcar(l2, c);
        } else if (Es(t, "IN")) {
            const int abre = L.Sig(i);
            if (!L.EsTipo(abre, T::Abre)) continue;
            const int izq = L.Ant(L.EsPal(L.Ant(i), "NOT") ? L.Ant(i) : i);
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
    if (L.EsPal(p, "UPDATE")) {
        int x = L.Sig(p);
        QString objetivo;
        while (EsNombreOPalabra(L, x)) {
            objetivo = NombreMayusculas(L[x].texto.Vista()).toString();
            if (!L.EsTipo(L.Sig(x), T::Punto)) break;
            x = L.Sig(L.Sig(x));
        }
        const QString* tabla = f.v[0].fuentes.Buscar(objetivo);
        const auto* columnas = tabla && !tabla->isEmpty() ? L.esquema->Tabla(*tabla) : nullptr;
        int set = x;
        while (set < L.size() && !(L[set].prof == L[p].prof && Es(L[set], "SET"))) set = L.Sig(set);
        for (int a = L.Sig(set); columnas && a < L.size();) {
            // column [qualifier.]name, "=", the value up to the next "," or clause at its depth
            int nombre = a;
            while (L.EsTipo(L.Sig(nombre), T::Punto)) nombre = L.Sig(L.Sig(nombre));
            const int igual = L.Sig(nombre);
            if (!L.EsTipo(igual, T::Simbolo) || !EsSimbolo(L[igual], "=")) break;
            int fin = L.Sig(igual), ultimo = -1;
            while (fin < L.size() && !(L[fin].prof == L[p].prof && (L[fin].tipo == T::Coma || Es(L[fin], "WHERE") ||
                                                                     Es(L[fin], "FROM") || Es(L[fin], "OUTPUT")))) {
                ultimo = fin;
                fin = L.Sig(fin);
            }
            if (const Esquema::Columna* c = ColumnaEn(*columnas, NombreMayusculas(L[nombre].texto.Vista()).Vista()))
                Almacenar(L, L.Sig(igual), ultimo, *c);
            if (!L.EsTipo(fin, T::Coma)) break;
            a = L.Sig(fin);
        }
        return;
    }
    // INSERT [INTO] table [(columns)] VALUES (...), ... | SELECT ...
    if (!L.EsPal(p, "INSERT")) return;
    int j = L.Sig(p);
    if (L.EsPal(j, "INTO")) j = L.Sig(j);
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
    std::vector<const Esquema::Columna*> destinos;  // of the values in order (null: not known)
    bool conLista = false;
    if (L.EsTipo(j, T::Abre)) {
        const int c = L.Cierre(j);
        conLista = true;
        for (int k = L.Sig(j); k < c; k = L.Sig(k)) {
            if (L[k].tipo == T::Coma) continue;
            destinos.push_back(ColumnaEn(*columnas, NombreMayusculas(L[k].texto.Vista()).Vista()));
        }
        j = L.Sig(c);
    }
    // The values of one row [a, b): the element k of `clases`.
    auto asignar = [&](int abre, int cierre, bool parentesis) {
        std::vector<int> comas = L.Comas(abre, cierre);
        if (!parentesis) {  // a select list: commas at its own depth
            comas.clear();
            for (int k = L.Sig(abre); k < cierre; k = L.Sig(k))
                if (L[k].tipo == T::Coma && L[k].prof == L[L.Sig(abre)].prof) comas.push_back(k);
        }
        comas.push_back(cierre);
        std::vector<const Esquema::Columna*> propias;
        const std::vector<const Esquema::Columna*>* cl = &destinos;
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
        for (size_t k = 0; k < comas.size(); ++k) {
            const Esquema::Columna* destino = (*cl)[k];
            int hasta = L.Ant(comas[k]);
            int lit = desde;
            // 'x' or 'x' [AS] name in a select list
            if (L.EsTipo(lit, T::Cadena) && (hasta == lit || (!parentesis && (L.EsPal(L.Sig(lit), "AS") ? L.Sig(L.Sig(lit)) : L.Sig(lit)) == hasta)))
                marcar(lit, destino ? destino->clase : ClaseColumna::Otra);
            // the value without the name a select list gives it
            if (!parentesis && L.EsPal(L.Ant(hasta), "AS")) hasta = L.Ant(L.Ant(hasta));
            if (destino) Almacenar(L, desde, hasta, *destino);
            desde = L.Sig(comas[k]);
        }
    };
    if (L.EsPal(j, "VALUES")) {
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
    } else if (L.EsPal(j, "SELECT")) {
        // Each member of a UNION (EXCEPT, INTERSECT) gives its values to the columns.
        const int prof = L[j].prof;
        for (int s = j; L.EsPal(s, "SELECT");) {
            int a = s;  // the list starts after SELECT [DISTINCT | ALL] [TOP n]
            if (L.EsPal(L.Sig(a), "DISTINCT") || L.EsPal(L.Sig(a), "ALL")) a = L.Sig(a);
            if (L.EsPal(L.Sig(a), "TOP")) {
                a = L.Sig(L.Sig(a));
                if (L.EsTipo(a, T::Abre)) a = L.Cierre(a);
            }
            int fin = L.size();
            for (int k = L.Sig(a); k < L.size(); k = L.Sig(k))
                if (L[k].prof == prof && (Es(L[k], "FROM") || EsOperadorConjunto(L[k]) || Es(L[k], "WHERE") ||
                                          Es(L[k], "GROUP") || Es(L[k], "HAVING") || Es(L[k], "ORDER"))) {
                    fin = k;
                    break;
                }
            asignar(a, fin, false);
            // the next member
            int k = fin;
            while (k < L.size() && !(L[k].prof == prof && EsOperadorConjunto(L[k]))) k = L.Sig(k);
            if (k >= L.size()) break;
            s = L.Sig(k);
            if (L.EsPal(s, "ALL")) s = L.Sig(s);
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

int TipoDeColumnaNombrada(const Lista& L, const Bloques& B, int a, int b) {
    const NombreMayusculas nombreM(L[b].texto.Vista());
    auto en = [&](const std::vector<Esquema::Columna>& columnas, bool* hallada) {
        const Esquema::Columna* c = ColumnaEn(columnas, nombreM.Vista());
        *hallada = c != nullptr;
        return c ? c->tipo : adEmpty;
    };
    bool hallada = false;
    if (a != b) {
        const NombreMayusculas calificador(L[a].texto.Vista());
        for (int k = B.De(a); k >= 0; k = B.v[static_cast<size_t>(k)].padre) {
            const QString* tabla = B.v[static_cast<size_t>(k)].fuentes.Buscar(calificador.Vista());
            if (!tabla) continue;
            const auto* columnas = tabla->isEmpty() ? nullptr : L.esquema->Tabla(*tabla);
            return columnas ? en(*columnas, &hallada) : adEmpty;
        }
        return adEmpty;
    }
    for (int k = B.De(a); k >= 0; k = B.v[static_cast<size_t>(k)].padre) {
        const Fuentes& f = B.v[static_cast<size_t>(k)].fuentes;
        if (f.desconocidas) return adEmpty;
        std::optional<int> tipo;
        for (const auto* columnas : f.tablas) {
            const int t = en(*columnas, &hallada);
            if (!hallada) continue;
            if (tipo && *tipo != t) return adEmpty;
            tipo = t;
        }
        if (tipo) return *tipo;
    }
    return adEmpty;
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
            if (L[k].prof == L[abre].prof + 1 && Es(L[k], "AS")) {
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
        if (L.EsPal(L.Sig(a), "SELECT")) return adEmpty;
        return TipoDeExpresion(L, B, L.Sig(a), L.Ant(b));
    }
    // the last + or - at its depth that joins two operands, else the last * / %
    int suma = -1, producto = -1;
    for (int i = L.Sig(a); i <= b && i < L.size(); i = L.Sig(i)) {
        if (L[i].prof != L[a].prof || L[i].tipo != T::Simbolo) continue;
        const int antes = L.Ant(i);
        const bool operando = antes >= a && (L[antes].tipo == T::Cierra || L[antes].tipo == T::Numero || L[antes].tipo == T::Cadena ||
                                             L[antes].tipo == T::Nombre || (L[antes].tipo == T::Palabra && !Es(L[antes], "CASE")));
        if (!operando) continue;
        if (EsSuma(L[i])) suma = i;
        else if (EsProducto(L[i])) producto = i;
    }
    if (const int op = suma >= 0 ? suma : producto; op >= 0)
        return TipoDeOperacion(TipoDeExpresion(L, B, a, L.Ant(op)), TipoDeExpresion(L, B, L.Sig(op), b), EsSimbolo(L[op], "+"));
    if (Es(L[a], "CASE")) {
        // the first THEN's value that is known, else the ELSE's
        for (int i = L.Sig(a); i <= b; i = L.Sig(i)) {
            if (L[i].prof != L[a].prof || !(Es(L[i], "THEN") || Es(L[i], "ELSE"))) continue;
            int fin = L.Sig(i);
            int ultimo = i;
            int casos = 0;
            while (fin <= b) {
                if (L[fin].prof == L[a].prof) {
                    if (Es(L[fin], "CASE")) ++casos;
                    else if (Es(L[fin], "END") && casos > 0) --casos;
                    else if (casos == 0 && (Es(L[fin], "WHEN") || Es(L[fin], "ELSE") || Es(L[fin], "END"))) break;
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
                if (Es(L[a], "NULL")) return adEmpty;
                if (Es(L[a], "CURRENT_TIMESTAMP")) return adDBTimeStamp;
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
    if (!L.EsPal(p, "SELECT")) return tipos;
    const Bloques B = LeerBloques(L);
    bool primero = true;
    for (size_t k = 1; k < B.v.size(); ++k) {
        const Bloque& bl = B.v[k];
        if (bl.padre != 0 || L[bl.ini].prof != L[p].prof) continue;  // the members of the statement's own SELECT
        int a = bl.ini;
        if (L.EsPal(L.Sig(a), "DISTINCT") || L.EsPal(L.Sig(a), "ALL")) a = L.Sig(a);
        if (L.EsPal(L.Sig(a), "TOP")) {
            a = L.Sig(L.Sig(a));
            if (L.EsTipo(a, T::Abre)) a = L.Cierre(a);
            if (L.EsPal(L.Sig(a), "PERCENT")) a = L.Sig(a);
            if (L.EsPal(L.Sig(a), "WITH")) a = L.Sig(L.Sig(a));
        }
        int fin = bl.fin + 1;
        for (int i = L.Sig(a); i <= bl.fin; i = L.Sig(i))
            if (L[i].prof == L[bl.ini].prof && (Es(L[i], "FROM") || Es(L[i], "WHERE") || Es(L[i], "GROUP") || Es(L[i], "ORDER") ||
                                               Es(L[i], "HAVING") || Es(L[i], "INTO"))) {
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
            if (L.EsPal(L.Ant(hasta), "AS")) hasta = L.Ant(L.Ant(hasta));
            else if (hasta != desde && EsNombreOPalabra(L, hasta) && !L.EsTipo(L.Ant(hasta), T::Punto) &&
                     !L.EsTipo(L.Ant(hasta), T::Simbolo) && !Es(L[hasta], "END") && !EsPalabraClave(L[hasta]))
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

// --- Literals ---------------------------------------------------------------

// The literal at `i` is the expression of CONVERT(type, expr, style).
bool ArgumentoDeConvertConEstilo(const Lista& L, int i) {
    const int coma = L.Ant(i);
    if (!L.EsTipo(coma, T::Coma)) return false;
    int abre = -1;
    for (int j = coma; j >= 0; --j)
        if (L[j].tipo == T::Abre && L[j].prof == L[i].prof - 1) {
            abre = j;
            break;
        }
    if (abre < 0 || !L.EsPal(L.Ant(abre), "CONVERT")) return false;
    const int cierre = L.Cierre(abre);
    return cierre < L.size() && L.Comas(abre, cierre).size() == 2;
}

// The server's unambiguous compact form, yyyymmdd [hh:mm[:ss[.fff]]], as a date
// (empty when it is not one).
QString FechaCompacta(QStringView cuerpo) {
    {  // eight digits after the blanks, then the end or a blank, or it is none
        qsizetype i = 0;
        while (i < cuerpo.size() && cuerpo[i].isSpace()) ++i;
        for (int k = 0; k < 8; ++k, ++i)
            if (i >= cuerpo.size() || cuerpo[i].unicode() < '0' || cuerpo[i].unicode() > '9') return QString();
        if (i < cuerpo.size() && !cuerpo[i].isSpace()) return QString();
    }
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{4})(\\d{2})(\\d{2})(?:\\s+(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:\\.\\d{1,7})?)?)?\\s*$"));
    const QRegularExpressionMatch r = re.match(cuerpo);
    if (!r.hasMatch()) return QString();
    const int a = r.capturedView(1).toInt(), m = r.capturedView(2).toInt(), d = r.capturedView(3).toInt();
    const int h = r.capturedView(4).toInt(), mi = r.capturedView(5).toInt(), sg = r.capturedView(6).toInt();
    if (!QDate::isValid(a, m, d) || a < 1753 || !HoraValida(h, mi, sg)) return QString();
    return Iso(a, m, d, h, mi, sg);
}

// The date a literal's text (with its quotes) stands for, or an empty text when the
// literal is read as text: d/m/yyyy [h:mm[:ss]] and yyyy-mm-dd[Thh:mm:ss]; going into
// or compared with a date column (`columnaFecha`) also yyyymmdd [hh:mm[:ss]], and a
// blank text, which the server reads as its first day, 1/1/1900.
QString FechaDeLiteral(QStringView texto, bool columnaFecha) {
    if (texto.size() < 2 || texto.size() > 40) return QString();
    const QStringView cuerpo = texto.mid(1, texto.size() - 2);
    if (columnaFecha) {
        if (cuerpo.trimmed().isEmpty()) return QStringLiteral("1900-01-01 00:00:00");
        const QString compacta = FechaCompacta(cuerpo);
        if (!compacta.isEmpty()) return compacta;
    }
    if (texto.size() < 10) return QString();
    if (!texto[1].isDigit() && !texto[1].isSpace()) return QString();  // no date begins so
    if (cuerpo.contains(QLatin1Char('\''))) return QString();
    return FechaIso(cuerpo.toString(), true);
}

// The tokens of the statement's main select lists (their literals name result columns).
std::vector<std::pair<int, int>> ListasPrincipales(const Lista& L) {
    std::vector<std::pair<int, int>> r;
    const int p = L.Primero();
    if (L.EsPal(p, "INSERT")) return r;
    for (int i = p; i < L.size(); i = L.Sig(i)) {
        if (L[i].prof != L[p].prof || !Es(L[i], "SELECT")) continue;
        int fin = L.size();
        for (int j = L.Sig(i); j < L.size(); j = L.Sig(j))
            if (L[j].prof == L[i].prof && Es(L[j], "FROM")) {
                fin = j;
                break;
            }
        r.emplace_back(i, fin);
    }
    return r;
}

// "?n", the mark of the parameter n in the text (the first ones written once).
QString MarcaDeParametro(int n) {
    static const std::vector<QString> marcas = [] {
        std::vector<QString> m;
        for (int k = 0; k < 64; ++k) m.push_back(QStringLiteral("?") + QString::number(k));
        return m;
    }();
    return n >= 0 && n < static_cast<int>(marcas.size()) ? marcas[static_cast<size_t>(n)] : QStringLiteral("?") + QString::number(n);
}

void Literales(Lista& L) {
    std::vector<std::pair<int, int>> listas;
    if (L.parametrizar) listas = ListasPrincipales(L);
    for (int i = 0; i < L.size(); ++i) {
        Tok& t = L[i];
        if (t.tipo != T::Cadena || t.borrado) continue;
        if (t.nacional) {
            t.nacional = false;
            t.texto = t.texto;  // already without the N
        }
        const bool conEstilo = t.destino != ClaseColumna::Texto && ArgumentoDeConvertConEstilo(L, i);
        if (L.parametrizar && t.ordinal >= 0) {
            bool enLista = false;
            for (const auto& [a, b] : listas) enLista = enLista || (i > a && i < b);
            if (t.valor && !enLista && !conEstilo) {
                // A value: a parameter, read as a date (when it looks like one) unless
                // it goes into or is compared with a text column.
                L.parametros.push_back({t.ordinal, t.destino == ClaseColumna::Texto   ? Lectura::Texto
                                                   : t.destino == ClaseColumna::Fecha ? Lectura::Fecha
                                                                                      : Lectura::FechaSiParece});
                t.texto = MarcaDeParametro(static_cast<int>(L.parametros.size()));
                continue;
            }
            L.fijos.emplace_back(t.ordinal, t.texto);
        }
        if (t.destino == ClaseColumna::Texto) continue;  // text into a text column stays as written
        if (conEstilo) continue;  // read with its own style
        const QString iso = FechaDeLiteral(t.texto.Vista(), t.destino == ClaseColumna::Fecha);
        if (!iso.isEmpty()) t.texto = '\'' + iso + '\'';
    }
}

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
        if (!Es(L[i], "COLLATE")) continue;
        const int n = L.Sig(i);
        if (!EsNombreOPalabra(L, n)) Fallar(QStringLiteral("COLLATE without a collation name"));
        const QString c = SinDelimitar(L[n].texto).toUpper();
        L[n].tipo = T::Palabra;
        L[n].texto = c.contains(QLatin1String("_CI")) || c == QLatin1String(kColacion) ? QString::fromLatin1(kColacion)
                                                                                         : QStringLiteral("BINARY");
    }
}

void Colaciones(Lista& L) {
    ColacionesExplicitas(L);
    const QString colacion0 = QStringLiteral(" COLLATE ") + QString::fromLatin1(kColacion);
    // a word written right after the token ('x'and) needs a blank after the clause
    auto pegado = [&L](int i) {
        return L.EnRango(i + 1) && (L[i + 1].tipo == T::Palabra || L[i + 1].tipo == T::Numero || L[i + 1].tipo == T::Cadena ||
                                    L[i + 1].tipo == T::Nombre || L[i + 1].tipo == T::Variable);
    };
    auto colacion = [&](int i) { return pegado(i) ? colacion0 + ' ' : colacion0; };
    for (int i = 0; i < L.size(); ++i) {
        const Tok& t = L[i];
        if (t.borrado) continue;
        if (t.tipo == T::Cadena) {
            const int p = L.Ant(i), n = L.Sig(i);
            if (L.EsPal(n, "COLLATE")) continue;  // its own collation
            // compared with a date column: the column's own order, so its index narrows the range
            if (t.destino == ClaseColumna::Fecha) continue;
            const bool entreBetween = L.EsPal(p, "AND") && L.EsTipo(L.Ant(p), T::Cadena) && L.EsPal(L.Ant(L.Ant(p)), "BETWEEN");
            if (EsComparacion(L, p) || EsComparacion(L, n) || L.EsPal(p, "BETWEEN") || entreBetween) L[i].despues += colacion(i);
        } else if (Es(t, "IN")) {
            const int a = L.Sig(i);
            if (!L.EsTipo(a, T::Abre) || L.EsPal(L.Sig(a), "SELECT")) continue;
            if (t.destino == ClaseColumna::Fecha) continue;
            const int c = L.Cierre(a);
            bool literales = false;
            for (int j = L.Sig(a); j < c && !literales; j = L.Sig(j)) literales = L[j].tipo == T::Cadena && L[j].prof == L[a].prof + 1;
            if (!literales) continue;
            int izq = L.Ant(i);
            if (L.EsPal(izq, "NOT")) izq = L.Ant(izq);
            if (EsFinDeOperando(L, izq)) L[izq].despues += colacion(izq);
        }
    }
}

// --- TOP ----------------------------------------------------------------------

bool EsOperadorConjunto(const Tok& t) { return Es(t, "UNION") || Es(t, "EXCEPT") || Es(t, "INTERSECT"); }

void Top(Lista& L) {
    for (int s = 0; s < L.size(); ++s) {
        if (!Es(L[s], "SELECT")) continue;
        int j = L.Sig(s);
        if (L.EsPal(j, "DISTINCT") || L.EsPal(j, "ALL")) j = L.Sig(j);
        if (!L.EsPal(j, "TOP")) continue;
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
        if (L.EsPal(k, "PERCENT")) {
            bool entera = false;
            const qlonglong c = cuenta.toLongLong(&entera);
            if (entera ? c < 100 : cuenta.toDouble() < 100) Fallar(QStringLiteral("TOP ... PERCENT is not supported"));
            limitar = false;
            finTop = k;
            k = L.Sig(k);
        }
        if (L.EsPal(k, "WITH") && L.EsPal(L.Sig(k), "TIES")) Fallar(QStringLiteral("TOP ... WITH TIES is not supported"));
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
            if (Es(t, "ORDER") && L.EsPal(L.Sig(x), "BY")) orden = x;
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
    // (each pass is skipped when the statement holds nothing it acts on)
    const Presentes& p = L.presentes;
    if (p.variables) Variables(L);
    if (p.abre) QuitarSugerencias(L);
    if (p.punto) QuitarPrefijos(L);
    if (p.corchete) Delimitadores(L);
    Destinos(L);
    if (p.suma) Concatenaciones(L);
    Literales(L);
    Colaciones(L);
    if (p.top) Top(L);
    if (p.abre || p.ahora) Funciones(L);
    if (p.conversion) Conversiones(L);
}

QString Limpio(const QString& s) { return s.trimmed(); }

// DELETE name WHERE ... → DELETE FROM name WHERE ...; INSERT name → INSERT INTO name.
void Dml(Lista& L) {
    const int p = L.Primero();
    if (L.EsPal(p, "DELETE")) {
        const int a = L.Sig(p);
        if (L.EsPal(a, "TOP")) Fallar(QStringLiteral("DELETE TOP is not supported"));
        if (!L.EsPal(a, "FROM")) {
            // DELETE alias FROM table ... is a joined delete.
            int x = L.Sig(a);
            while (L.EsTipo(x, T::Punto)) x = L.Sig(L.Sig(x));
            if (L.EsPal(x, "FROM")) Fallar(QStringLiteral("DELETE with a joined FROM is not supported"));
            L[p].despues += QStringLiteral(" FROM");
        }
    } else if (L.EsPal(p, "INSERT")) {
        const int a = L.Sig(p);
        if (!L.EsPal(a, "INTO")) L[p].despues += QStringLiteral(" INTO");
        for (int x = a; x < L.size(); x = L.Sig(x))
            if (L[x].prof == 0 && (Es(L[x], "EXEC") || Es(L[x], "EXECUTE") || Es(L[x], "OUTPUT")))
                Fallar(QStringLiteral("INSERT ... %1 is not supported").arg(L[x].texto.toUpper()));
    } else if (L.EsPal(p, "UPDATE")) {
        if (L.EsPal(L.Sig(p), "TOP")) Fallar(QStringLiteral("UPDATE TOP is not supported"));
    } else if (L.EsPal(p, "SELECT")) {
        for (int x = p; x < L.size(); x = L.Sig(x)) {
            if (L[x].prof != 0) continue;
            if (Es(L[x], "FROM")) break;
            if (Es(L[x], "INTO")) Fallar(QStringLiteral("SELECT ... INTO is not supported"));
        }
    }
}

// Name of an object as written after CREATE TABLE, ALTER TABLE (without quotes).
QString NombreObjeto(const Lista& L, int i, int* siguiente) {
    QString nombre;
    int j = i;
    while (EsNombreOPalabra(L, j)) {
        nombre = SinDelimitar(L[j].texto);
        const int p = L.Sig(j);
        if (L.EsTipo(p, T::Punto)) j = L.Sig(p);
        else {
            j = p;
            break;
        }
    }
    if (siguiente) *siguiente = j;
    return nombre;
}

// One column definition, [a, b] inclusive, written for the embedded engine.
struct Columna {
    QString nombre;
    QString texto;
    bool identidad = false;
    bool clavePrimaria = false;
    bool noNulo = false;
};

Columna TraducirColumna(const Lista& L, int a, int b, const QString& tabla) {
    Columna col;
    col.nombre = SinDelimitar(L[a].texto);
    const QString nombreSql = NombreSqlite(col.nombre);
    int j = L.Sig(a);
    if (L.EsPal(j, "AS")) {  // computed column
        QString r = nombreSql;
        for (int x = j; x <= b; x = L.Sig(x)) {
            if (Es(L[x], "PERSISTED")) continue;
            r += ' ' + L.Texto(x, x).trimmed();
        }
        // A text result compares as the text columns do (numbers are not affected).
        col.texto = r + QStringLiteral(" COLLATE ") + QString::fromLatin1(kColacion);
        return col;
    }
    TipoSql tipo;
    const int trasTipo = LeerTipo(L, j, &tipo);
    QString declarado = L.Texto(j, L.Ant(trasTipo)).trimmed();
    if (declarado.contains(QLatin1Char('"')) || std::any_of(declarado.cbegin(), declarado.cend(), [](QChar c) { return c.isSpace(); })) {
        // blanks in a row become one, and the quotes around the whole go
        QString d;
        d.reserve(declarado.size());
        for (qsizetype k = 0; k < declarado.size(); ++k) {
            if (!declarado[k].isSpace()) d += declarado[k];
            else if (k == 0 || !declarado[k - 1].isSpace()) d += QLatin1Char(' ');
        }
        if (d.startsWith('"')) d.remove(0, 1);
        if (d.endsWith('"')) d.chop(1);
        declarado = d;
    }
    bool texto = tipo.Texto();
    int largo = tipo.Largo();
    if (tipo.Fecha()) declarado = tipo.nombre == QLatin1String("SMALLDATETIME") ? tipo.nombre : QStringLiteral("DATETIME");
    else if (tipo.Binario()) declarado = QStringLiteral("BLOB");
    else if (tipo.nombre == QLatin1String("SYSNAME")) declarado = QStringLiteral("NVARCHAR(128)");
    else if (tipo.max) declarado = tipo.nombre.startsWith('N') ? QStringLiteral("NTEXT") : QStringLiteral("TEXT");
    else if (texto && tipo.a < 0 && (tipo.nombre == QLatin1String("CHAR") || tipo.nombre == QLatin1String("VARCHAR") ||
                                      tipo.nombre == QLatin1String("NCHAR") || tipo.nombre == QLatin1String("NVARCHAR")))
        declarado += QStringLiteral("(1)");
    QStringList partes;
    QLatin1String colacion = texto ? QLatin1String(kColacion) : QLatin1String();
    for (int x = trasTipo; x <= b && x < L.size(); x = L.Sig(x)) {
        const Tok& t = L[x];
        if (Es(t, "IDENTITY")) {
            col.identidad = true;
            const int p = L.Sig(x);
            if (L.EsTipo(p, T::Abre)) {
                const int c = L.Cierre(p);
                QStringList args;
                for (int k = L.Sig(p); k < c; k = L.Sig(k))
                    if (L[k].tipo != T::Coma) args << L[k].texto;
                if (args.size() == 2 && (args[0] != QLatin1String("1") || args[1] != QLatin1String("1")))
                    Fallar(QStringLiteral("IDENTITY(%1) is not supported: only IDENTITY(1,1)").arg(args.join(',')));
                x = c;
            }
            continue;
        }
        if (Es(t, "CLUSTERED") || Es(t, "NONCLUSTERED") || Es(t, "ROWGUIDCOL") || Es(t, "SPARSE") || Es(t, "FILESTREAM"))
            continue;
        if (Es(t, "NOT") && L.EsPal(L.Sig(x), "FOR")) {  // NOT FOR REPLICATION
            x = L.Sig(L.Sig(x));
            continue;
        }
        if (Es(t, "NOT") && L.EsPal(L.Sig(x), "NULL")) {
            col.noNulo = true;
            partes << QStringLiteral("NOT NULL");
            x = L.Sig(x);
            continue;
        }
        if (Es(t, "NULL")) continue;  // nullable is the default
        if (Es(t, "PRIMARY") && L.EsPal(L.Sig(x), "KEY")) {
            col.clavePrimaria = true;
            x = L.Sig(x);
            continue;
        }
        if (Es(t, "COLLATE")) {
            const int n = L.Sig(x);
            const QString c = L.EnRango(n) ? SinDelimitar(L[n].texto).toUpper() : QString();
            if (!texto) Fallar(QStringLiteral("COLLATE on a column that is not text"));
            colacion = c.contains(QLatin1String("_CI")) ? QLatin1String(kColacion) : QLatin1String("BINARY");
            x = n;
            continue;
        }
        if (Es(t, "DEFAULT")) {
            const int e = L.Sig(x);
            int finE = e;
            if (L.EsTipo(e, T::Abre)) finE = L.Cierre(e);
            else if (L.EsTipo(e, T::Simbolo) && (L[e].texto == QLatin1String("-") || L[e].texto == QLatin1String("+")))
                finE = L.Sig(e);
            else if (L.EsTipo(e, T::Palabra) && L.EsTipo(L.Sig(e), T::Abre))
                finE = L.Cierre(L.Sig(e));
            QString expr = L.Texto(e, finE).trimmed();
            if (!L.EsTipo(e, T::Abre) && !L.EsTipo(e, T::Cadena) && !L.EsTipo(e, T::Numero) && !L.EsPal(e, "NULL") &&
                !L.EsTipo(e, T::Simbolo))
                expr = '(' + expr + ')';
            partes << QStringLiteral("DEFAULT ") + expr;
            x = finE;
            continue;
        }
        if (Es(t, "CONSTRAINT")) {
            const int n = L.Sig(x);
            const int sig = L.Sig(n);
            // A named PRIMARY KEY is kept as a plain one (SQLite keeps no name for it).
            if (L.EsPal(sig, "PRIMARY")) {
                x = n;
                continue;
            }
            partes << QStringLiteral("CONSTRAINT ") + NombreSqlite(SinDelimitar(L[n].texto));
            x = n;
            continue;
        }
        if (Es(t, "CHECK") || Es(t, "REFERENCES") || Es(t, "UNIQUE") || Es(t, "FOREIGN")) {
            // copy up to the next column constraint keyword
            int y = L.Sig(x);
            QString r = t.texto;
            while (y <= b && y < L.size() && !Es(L[y], "CONSTRAINT") && !Es(L[y], "DEFAULT") && !(Es(L[y], "NOT") && L.EsPal(L.Sig(y), "NULL")) &&
                   !Es(L[y], "NULL") && !Es(L[y], "PRIMARY") && !Es(L[y], "IDENTITY") && !Es(L[y], "COLLATE") &&
                   !(y != L.Sig(x) && (Es(L[y], "CHECK") || Es(L[y], "UNIQUE") || Es(L[y], "REFERENCES")))) {
                if (!Es(L[y], "CLUSTERED") && !Es(L[y], "NONCLUSTERED")) {
                    if (L[y].tipo == T::Abre) {
                        const int c = L.Cierre(y);
                        r += ' ' + L.Texto(y, c).trimmed();
                        y = L.Sig(c);
                        continue;
                    }
                    r += ' ' + L.Texto(y, y).trimmed();
                }
                y = L.Sig(y);
            }
            partes << r;
            x = L.Ant(y);
            continue;
        }
        Fallar(QStringLiteral("column %1: cannot translate \"%2\"").arg(col.nombre, t.texto));
    }
    if (col.identidad && !tipo.Entero() && !((tipo.Decimal()) && tipo.b <= 0))
        Fallar(QStringLiteral("IDENTITY on a column that is not a whole number"));
    QString r;
    r.reserve(192);  // the column's definition, written in place
    r += nombreSql;
    r += QLatin1Char(' ');
    if (col.identidad) {
        r += QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
        partes.removeAll(QStringLiteral("NOT NULL"));
    } else {
        r += declarado;
        if (!colacion.isEmpty()) {
            r += QLatin1String(" COLLATE ");
            r += colacion;
        }
        if (col.clavePrimaria) r += QLatin1String(" PRIMARY KEY");
    }
    for (const QString& parte : std::as_const(partes)) {
        r += QLatin1Char(' ');
        r += parte;
    }
    if (texto && largo > 0) {
        QString restriccion;
        restriccion.reserve(static_cast<qsizetype>(std::strlen(kPrefijoLargo)) + tabla.size() + 1 + col.nombre.size());
        restriccion += QLatin1String(kPrefijoLargo);
        restriccion += tabla;
        restriccion += QLatin1Char('_');
        restriccion += col.nombre;
        r += QLatin1String(" CONSTRAINT ");
        r += NombreSqlite(restriccion);
        r += QLatin1String(" CHECK (length(rtrim(");
        r += nombreSql;
        r += QLatin1String(", ' ')) <= ");
        r += QString::number(largo);
        r += QLatin1Char(')');
    }
    col.texto = r;
    return col;
}

// Column names of a "(a ASC, b)" list.
QStringList ColumnasDeLista(const Lista& L, int abre, int cierre) {
    QStringList r;
    for (int x = L.Sig(abre); x < cierre; x = L.Sig(x))
        if ((L[x].tipo == T::Palabra || L[x].tipo == T::Nombre) && !Es(L[x], "ASC") && !Es(L[x], "DESC")) r << SinDelimitar(L[x].texto);
    return r;
}

// A table constraint [a, b]; `clave` receives the columns of a PRIMARY KEY.
QString TraducirRestriccion(const Lista& L, int a, int b, QStringList* clave) {
    QString nombre;
    int x = a;
    if (Es(L[x], "CONSTRAINT")) {
        nombre = SinDelimitar(L[L.Sig(x)].texto);
        x = L.Sig(L.Sig(x));
    }
    QString r = nombre.isEmpty() ? QString() : QStringLiteral("CONSTRAINT ") + NombreSqlite(nombre) + ' ';
    if (Es(L[x], "PRIMARY") || Es(L[x], "UNIQUE")) {
        const bool primaria = Es(L[x], "PRIMARY");
        int y = primaria ? L.Sig(L.Sig(x)) : L.Sig(x);
        while (L.EsPal(y, "CLUSTERED") || L.EsPal(y, "NONCLUSTERED")) y = L.Sig(y);
        if (!L.EsTipo(y, T::Abre)) Fallar(QStringLiteral("a key needs its column list"));
        const int c = L.Cierre(y);
        const QStringList cols = ColumnasDeLista(L, y, c);
        if (primaria) *clave = cols;
        r += (primaria ? QStringLiteral("PRIMARY KEY ") : QStringLiteral("UNIQUE ")) + L.Texto(y, c).trimmed();
        return r;  // WITH (...) and ON [filegroup] after it are storage options
    }
    if (Es(L[x], "FOREIGN") || Es(L[x], "CHECK")) {
        QString resto;
        for (int y = x; y <= b; y = L.Sig(y)) {
            if (Es(L[y], "NOT") && L.EsPal(L.Sig(y), "FOR")) {
                y = L.Sig(L.Sig(y));
                continue;
            }
            resto += ' ' + L.Texto(y, y).trimmed();
        }
        return r + resto.trimmed();
    }
    if (Es(L[x], "DEFAULT")) Fallar(QStringLiteral("a table-level DEFAULT constraint is not supported"));
    Fallar(QStringLiteral("cannot translate the constraint \"%1\"").arg(L.Texto(a, b).trimmed()));
}

bool EsInicioRestriccion(const Lista& L, int x) {
    return L.EsPal(x, "CONSTRAINT") || L.EsPal(x, "PRIMARY") || L.EsPal(x, "UNIQUE") || L.EsPal(x, "FOREIGN") || L.EsPal(x, "CHECK");
}

// Storage options after a closing parenthesis: ON [PRIMARY], TEXTIMAGE_ON ..., WITH (...).
bool SoloAlmacenamiento(const Lista& L, int desde) {
    for (int x = desde; x < L.size(); x = L.Sig(x)) {
        if (L[x].tipo == T::PuntoComa) continue;
        if ((Es(L[x], "ON") || Es(L[x], "TEXTIMAGE_ON")) && EsNombreOPalabra(L, L.Sig(x))) {
            x = L.Sig(x);
            continue;
        }
        if (Es(L[x], "WITH") && L.EsTipo(L.Sig(x), T::Abre)) {
            x = L.Cierre(L.Sig(x));
            continue;
        }
        return false;
    }
    return true;
}

QString CrearTabla(Lista& L, int tabla) {
    int abre = 0;
    const QString nombre = NombreObjeto(L, L.Sig(tabla), &abre);
    if (nombre.isEmpty() || !L.EsTipo(abre, T::Abre)) Fallar(QStringLiteral("CREATE TABLE without its column list"));
    const int cierre = L.Cierre(abre);
    if (cierre >= L.size()) Fallar(QStringLiteral("CREATE TABLE: unbalanced parenthesis"));
    if (!SoloAlmacenamiento(L, L.Sig(cierre))) Fallar(QStringLiteral("CREATE TABLE: unexpected text after the column list"));
    std::vector<int> comas = L.Comas(abre, cierre);
    comas.push_back(cierre);
    std::vector<Columna> columnas;
    QStringList restricciones;
    QStringList clave;
    int desde = L.Sig(abre);
    for (int c : comas) {
        const int hasta = L.Ant(c);
        if (desde <= hasta) {
            if (EsInicioRestriccion(L, desde)) restricciones << TraducirRestriccion(L, desde, hasta, &clave);
            else columnas.push_back(TraducirColumna(L, desde, hasta, nombre));
        }
        desde = L.Sig(c);
    }
    // IDENTITY: the identity column is the engine's INTEGER PRIMARY KEY AUTOINCREMENT.
    // A primary key declared on other columns keeps their uniqueness as UNIQUE.
    int identidades = 0;
    QString columnaIdentidad;
    for (const Columna& c : columnas)
        if (c.identidad) {
            ++identidades;
            columnaIdentidad = c.nombre;
        }
    if (identidades > 1) Fallar(QStringLiteral("a table can have only one IDENTITY column"));
    QStringList cuerpo;
    const bool claveEsIdentidad = identidades == 1 && clave.size() == 1 && clave[0].compare(columnaIdentidad, Qt::CaseInsensitive) == 0;
    for (Columna& c : columnas) {
        if (identidades == 1 && !c.identidad && c.clavePrimaria) {
            c.texto.replace(QStringLiteral(" PRIMARY KEY"), QStringLiteral(" NOT NULL UNIQUE"));
        }
        if (identidades == 1 && !claveEsIdentidad && clave.contains(c.nombre, Qt::CaseInsensitive) && !c.noNulo)
            c.texto += QStringLiteral(" NOT NULL");
        cuerpo << c.texto;
    }
    for (QString r : restricciones) {
        if (identidades == 1 && r.contains(QLatin1String("PRIMARY KEY"))) {
            if (claveEsIdentidad) continue;
            r.replace(QStringLiteral("PRIMARY KEY"), QStringLiteral("UNIQUE"));
        }
        cuerpo << r;
    }
    return QStringLiteral("CREATE TABLE %1 (\n    %2\n)").arg(NombreSqlite(nombre), cuerpo.join(QStringLiteral(",\n    ")));
}

QString CrearIndice(Lista& L, int crear) {
    bool unico = false;
    int x = L.Sig(crear);
    while (!L.EsPal(x, "INDEX")) {
        if (L.EsPal(x, "UNIQUE")) unico = true;
        else if (!L.EsPal(x, "CLUSTERED") && !L.EsPal(x, "NONCLUSTERED")) Fallar(QStringLiteral("CREATE INDEX: unexpected word"));
        x = L.Sig(x);
    }
    const int nombre = L.Sig(x);
    const int on = L.Sig(nombre);
    if (!L.EsPal(on, "ON")) Fallar(QStringLiteral("CREATE INDEX without ON"));
    int abre = 0;
    const QString tabla = NombreObjeto(L, L.Sig(on), &abre);
    if (!L.EsTipo(abre, T::Abre)) Fallar(QStringLiteral("CREATE INDEX without its columns"));
    const int cierre = L.Cierre(abre);
    int resto = L.Sig(cierre);
    if (L.EsPal(resto, "INCLUDE") && L.EsTipo(L.Sig(resto), T::Abre)) resto = L.Sig(L.Cierre(L.Sig(resto)));
    if (L.EsPal(resto, "WHERE")) Fallar(QStringLiteral("filtered indexes are not supported"));
    if (!SoloAlmacenamiento(L, resto)) Fallar(QStringLiteral("CREATE INDEX: unexpected text after the columns"));
    return QStringLiteral("CREATE %1INDEX %2 ON %3 %4")
        .arg(unico ? QStringLiteral("UNIQUE ") : QString(), NombreSqlite(SinDelimitar(L[nombre].texto)), NombreSqlite(tabla),
             L.Texto(abre, cierre).trimmed());
}

QString CrearVista(Lista& L, int vista) {
    Generales(L);
    int x = 0;
    const QString nombre = NombreObjeto(L, L.Sig(vista), &x);
    QString columnas;
    if (L.EsTipo(x, T::Abre)) {
        const int c = L.Cierre(x);
        columnas = ' ' + L.Texto(x, c).trimmed();
        x = L.Sig(c);
    }
    if (L.EsPal(x, "WITH")) {  // SCHEMABINDING, ENCRYPTION, VIEW_METADATA
        x = L.Sig(x);
        while (L.EsTipo(x, T::Palabra) && !Es(L[x], "AS")) x = L.Sig(x);
        while (L.EsTipo(x, T::Coma)) x = L.Sig(L.Sig(x));
    }
    if (!L.EsPal(x, "AS")) Fallar(QStringLiteral("CREATE VIEW without AS"));
    int fin = L.size() - 1;
    // WITH CHECK OPTION at the end
    int u = L.Ant(L.size());
    if (L.EsTipo(u, T::PuntoComa)) u = L.Ant(u);
    if (L.EsPal(u, "OPTION") && L.EsPal(L.Ant(u), "CHECK") && L.EsPal(L.Ant(L.Ant(u)), "WITH")) fin = L.Ant(L.Ant(L.Ant(u)));
    return QStringLiteral("CREATE VIEW %1%2 AS %3").arg(NombreSqlite(nombre), columnas, L.Texto(L.Sig(x), fin).trimmed());
}

QString AlterarTabla(Lista& L, int alter) {
    int x = 0;
    const QString tabla = NombreObjeto(L, L.Sig(L.Sig(alter)), &x);
    if (L.EsPal(x, "WITH") || L.EsPal(x, "NOCHECK") || L.EsPal(x, "CHECK")) Fallar(QStringLiteral("ALTER TABLE ... CHECK is not supported"));
    if (L.EsPal(x, "ADD")) {
        const int c = L.Sig(x);
        if (EsInicioRestriccion(L, c)) Fallar(QStringLiteral("ALTER TABLE ... ADD CONSTRAINT is not supported"));
        int fin = L.size() - 1;
        while (fin >= 0 && !Significativo(L[fin])) --fin;
        if (L.EsTipo(fin, T::PuntoComa)) fin = L.Ant(fin);
        for (int y = c; y <= fin; y = L.Sig(y))
            if (L[y].tipo == T::Coma && L[y].prof == 0) Fallar(QStringLiteral("ALTER TABLE ... ADD of several columns is not supported"));
        Columna col = TraducirColumna(L, c, fin, tabla);
        if (col.identidad || col.clavePrimaria) Fallar(QStringLiteral("ALTER TABLE cannot add an IDENTITY or PRIMARY KEY column"));
        return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(NombreSqlite(tabla), col.texto);
    }
    if (L.EsPal(x, "DROP") && L.EsPal(L.Sig(x), "COLUMN")) {
        const int c = L.Sig(L.Sig(x));
        if (L.Sig(c) < L.size() && !L.EsTipo(L.Sig(c), T::PuntoComa)) Fallar(QStringLiteral("ALTER TABLE ... DROP of several columns is not supported"));
        return QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(NombreSqlite(tabla), NombreSqlite(SinDelimitar(L[c].texto)));
    }
    Fallar(QStringLiteral("this ALTER TABLE is not supported"));
}

QString Eliminar(Lista& L, int drop) {
    const int que = L.Sig(drop);
    if (!L.EsPal(que, "TABLE") && !L.EsPal(que, "VIEW") && !L.EsPal(que, "INDEX"))
        Fallar(QStringLiteral("DROP %1 is not supported").arg(L.EnRango(que) ? L[que].texto.toUpper() : QString()));
    int x = L.Sig(que);
    QString siExiste;
    if (L.EsPal(x, "IF") && L.EsPal(L.Sig(x), "EXISTS")) {
        siExiste = QStringLiteral("IF EXISTS ");
        x = L.Sig(L.Sig(x));
    }
    int despues = 0;
    QString nombre = NombreObjeto(L, x, &despues);
    if (L.EsPal(que, "INDEX") && L.EsPal(despues, "ON")) {  // DROP INDEX i ON t
        NombreObjeto(L, L.Sig(despues), &despues);
    }
    if (L.EsTipo(despues, T::PuntoComa)) despues = L.Sig(despues);
    if (despues < L.size()) Fallar(QStringLiteral("DROP of several objects is not supported"));
    if (nombre.isEmpty()) Fallar(QStringLiteral("DROP without a name"));
    return QStringLiteral("DROP %1 %2%3").arg(L[que].texto.toUpper(), siExiste, NombreSqlite(nombre));
}

// IF <condition> <statement> [ELSE <statement>]
Traduccion Condicion(const QString& fuente, Lista& L, int si) {
    Traduccion r;
    // The condition runs up to the first statement word at depth 0.
    int cuerpo = -1;
    for (int x = L.Sig(si); x < L.size(); x = L.Sig(x)) {
        if (L[x].prof == 0 && EsPalabraSentencia(L[x]) && !Es(L[x], "WITH")) {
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
        if (Es(t, "CASE")) ++casos;
        else if (Es(t, "BEGIN") && !L.EsPal(L.Sig(x), "TRAN") && !L.EsPal(L.Sig(x), "TRANSACTION")) ++bloques;
        else if (Es(t, "END")) {
            if (casos > 0) --casos;
            else if (bloques > 0) --bloques;
        } else if (casos == 0 && bloques == 0 && Es(t, "IF")) ++ifs;
        else if (casos == 0 && bloques == 0 && Es(t, "ELSE")) {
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
        if (L.EsPal(a, "BEGIN") && !L.EsPal(L.Sig(a), "TRAN") && !L.EsPal(L.Sig(a), "TRANSACTION") && L.EsPal(fin, "END")) {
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
    if (L.EsPal(e, "NOT")) {
        negado = true;
        e = L.Sig(e);
    }
    if (L.EsPal(e, "EXISTS") && L.EsTipo(L.Sig(e), T::Abre) && L.Cierre(L.Sig(e)) == c1) soloExiste = true;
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
            if (L.EsTipo(i, T::PuntoComa) && L[i].prof == 0 && !L.EsPal(p, "IF"))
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
        const bool palabra = L.EsPal(x, "TRAN") || L.EsPal(x, "TRANSACTION") || L.EsPal(x, "WORK");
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
                Variables(L);
                Funciones(L);
                Literales(L);
                Delimitadores(L);
                Concatenaciones(L);  // "+" of computed columns (SUCURSAL + NUMERO + LETRA)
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
        try {
            r.tipos = TiposDeResultado(L);
        } catch (const Falla&) {
            r.tipos.clear();  // a type it cannot read: the rewrite says what is wrong
        }
        Dml(L);
        Generales(L);
        r.sql = Limpio(L.Texto());
        return r;
    }
    Fallar(QStringLiteral("cannot translate a statement that begins with \"%1\"").arg(L[p].texto));
}

}  // namespace

namespace {

Traduccion TraducirLista(Lista& L) {
    try {
        return Traducir(L);
    } catch (const Falla& f) {
        Traduccion r;
        r.tipo = Traduccion::Error;
        r.error = f.mensaje;
        return r;
    }
}

}  // namespace

namespace {

// A batch read into tokens, and its statements: each one's token range and text.
struct Division {
    QStringList textos;
    std::vector<std::pair<int, int>> rangos;  // inclusive token ranges
};

Division Dividir(const Lista& L);

}  // namespace

namespace {

// The words the batch split looks at, by their codes (a word's code is 0 when it is
// none of them; words that are none of them are told apart from no word at all).
enum PalabraLote {
    kNinguna = 0,
    // the words that begin a statement, in the order of PalabrasSentencia()
    kInsert, kUpdate, kDelete, kBegin, kCommit, kRollback, kSet, kIf, kCreate, kDrop, kAlter, kDeclare, kExec, kExecute,
    kTruncate, kSelect, kPrint, kWhile, kGrant, kRevoke, kUse, kWith,
    // others
    kCase, kEnd, kElse, kValues, kAs, kUnion, kAll, kExcept, kIntersect
};
const Palabras& PalabrasLote() {
    static const Palabras p = {"INSERT",  "UPDATE", "DELETE", "BEGIN", "COMMIT",   "ROLLBACK", "SET",   "IF",    "CREATE",
                               "DROP",    "ALTER",  "DECLARE", "EXEC", "EXECUTE",  "TRUNCATE", "SELECT", "PRINT", "WHILE",
                               "GRANT",   "REVOKE", "USE",    "WITH",  "CASE",     "END",      "ELSE",  "VALUES", "AS",
                               "UNION",   "ALL",    "EXCEPT", "INTERSECT"};
    return p;
}
bool EsSentencia(int codigo) { return codigo >= kInsert && codigo <= kWith; }

Division Dividir(const Lista& L) {
    const QString& lote = L.Fuente();
    Division division;
    QStringList& piezas = division.textos;
    int inicio = -1;           // first token of the current piece
    bool lineaNueva = true;    // a line break since the last significant token
    // State of the current piece.
    int primera = kNinguna;    // its first word
    bool insertEsperando = false;
    bool updateSinSet = false;
    bool vistaSinAs = false;
    int si = 0;                // 0 none, 1 condition, 2 body, 3 expecting the ELSE body, 4 ELSE body
    bool alterTabla = false;
    bool cteEsperando = false;  // WITH name AS (...) before its SELECT
    int casos = 0, bloques = 0;
    int anterior = kNinguna;   // previous significant word

    auto cerrar = [&](int hasta) {  // hasta: exclusive
        if (inicio >= 0) {
            // drop pieces that are only comments
            bool significativa = false;
            for (int k = inicio; k < hasta && !significativa; ++k) significativa = Significativo(L[k]);
            if (significativa) {
                piezas << L.Original(lote, inicio, hasta - 1).trimmed();
                division.rangos.emplace_back(inicio, hasta - 1);
            }
        }
        inicio = -1;
        primera = kNinguna;
        insertEsperando = updateSinSet = vistaSinAs = alterTabla = cteEsperando = false;
        si = 0;
        casos = bloques = 0;
        anterior = kNinguna;
    };
    // Sub-state of the statement now being read (the IF body restarts it).
    auto empezarSentencia = [&](int w) {
        insertEsperando = w == kInsert;
        updateSinSet = w == kUpdate;
        vistaSinAs = false;
        alterTabla = w == kAlter;
        cteEsperando = w == kWith;
    };
    const Palabras& palabras = PalabrasLote();
    for (int i = 0; i < L.size(); ++i) {
        const Tok& t = L[i];
        if (t.tipo == T::Espacio || t.tipo == T::Comentario) {
            if (t.saltoLinea) lineaNueva = true;
            continue;
        }
        // GO on a line of its own
        if (lineaNueva && Es(t, "GO") && t.prof == 0) {
            int n = i + 1;
            while (n < L.size() && L[n].tipo == T::Espacio && !L[n].saltoLinea) ++n;
            if (n < L.size() && L[n].tipo == T::Numero) {
                ++n;
                while (n < L.size() && L[n].tipo == T::Espacio && !L[n].saltoLinea) ++n;
            }
            if (n >= L.size() || L[n].saltoLinea || (L[n].tipo == T::Comentario)) {
                cerrar(i);
                i = n - 1;
                lineaNueva = false;
                continue;
            }
        }
        if (t.tipo == T::PuntoComa && t.prof == 0 && casos == 0 && bloques == 0) {
            // "IF ... stmt; ELSE ..." stays one piece
            const int n = L.Sig(i);
            if (si == 2 && L.EsPal(n, "ELSE")) {
                lineaNueva = false;
                continue;
            }
            cerrar(i);
            lineaNueva = false;
            continue;
        }
        const bool palabra = t.tipo == T::Palabra;
        const int w = palabra ? palabras.Codigo(t.texto.Vista()) : kNinguna;
        if (inicio < 0) {
            inicio = i;
            primera = w;
            empezarSentencia(w);
            if (w == kIf) si = 1;
            if (w == kCreate) {
                const int n = L.Sig(i);
                vistaSinAs = L.EsPal(n, "VIEW");
            }
            if (w == kBegin && !L.EsPal(L.Sig(i), "TRAN") && !L.EsPal(L.Sig(i), "TRANSACTION")) ++bloques;
            anterior = w;
            lineaNueva = false;
            continue;
        }
        if (t.prof == 0 && palabra) {
            // Blocks and CASE
            if (w == kCase) ++casos;
            else if (w == kEnd) {
                if (casos > 0) --casos;
                else if (bloques > 0) --bloques;
            }
            const bool bloqueNuevo = w == kBegin && !L.EsPal(L.Sig(i), "TRAN") && !L.EsPal(L.Sig(i), "TRANSACTION");
            if (casos == 0 && bloques == 0) {
                if (w == kElse && (si == 2)) {
                    si = 3;
                    anterior = w;
                    lineaNueva = false;
                    continue;
                }
                if (EsSentencia(w) && w != kWith) {
                    bool parte = false;
                    if (si == 1 || si == 3) {  // the body of IF / ELSE starts
                        si = w == kIf ? 1 : (si == 1 ? 2 : 4);  // a nested IF takes the ELSE that follows
                        empezarSentencia(w);
                        if (bloqueNuevo) ++bloques;
                        anterior = w;
                        lineaNueva = false;
                        continue;
                    }
                    if (w == kSelect) {
                        if (insertEsperando || vistaSinAs || cteEsperando || anterior == kUnion || anterior == kAll ||
                            anterior == kExcept || anterior == kIntersect || anterior == kAs)
                            parte = true;
                        insertEsperando = false;
                        cteEsperando = false;
                    } else if (w == kSet && updateSinSet) {
                        parte = true;
                        updateSinSet = false;
                    } else if (alterTabla && (w == kDrop || w == kAlter) &&
                               (L.EsPal(L.Sig(i), "COLUMN") || L.EsPal(L.Sig(i), "CONSTRAINT"))) {
                        parte = true;
                    } else if (w == kSelect) {
                        parte = false;
                    }
                    const bool trasTransaccion = primera == kCommit || primera == kRollback || (primera == kBegin && bloques == 0);
                    if (!parte && (lineaNueva || trasTransaccion)) {
                        cerrar(i);
                        inicio = i;
                        primera = w;
                        empezarSentencia(w);
                        if (w == kIf) si = 1;
                        if (w == kCreate) vistaSinAs = L.EsPal(L.Sig(i), "VIEW");
                        if (bloqueNuevo) ++bloques;
                        anterior = w;
                        lineaNueva = false;
                        continue;
                    }
                    if (w == kSet) updateSinSet = false;
                } else if (w == kValues) {
                    insertEsperando = false;
                } else if (w == kAs && vistaSinAs) {
                    vistaSinAs = false;
                    anterior = kAs;
                    lineaNueva = false;
                    continue;
                }
            } else if (bloqueNuevo) {
                ++bloques;
            }
        }
        if (palabra) anterior = w;
        else if (t.tipo != T::Abre && t.tipo != T::Cierra) anterior = kNinguna;
        lineaNueva = false;
    }
    cerrar(L.size());
    return division;
}

}  // namespace

// ---------------------------------------------------------------------------
// The rewrite of one connection
// ---------------------------------------------------------------------------

namespace {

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

}  // namespace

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

namespace {

// What the statements of one form are rewritten to: the rewrite with its literals'
// values left out, which literal each parameter takes and how it is read, and the
// literals left in the text (the rewrite holds them: they must be the same).
struct Plantilla {
    Traduccion traduccion;
    std::vector<std::pair<int, Lectura>> parametros;
    std::vector<std::pair<int, QString>> fijos;
    bool todosFijos = false;  // nothing parametrised: every literal is part of the rewrite
};

// A batch's form: how it splits (each statement's token range) and each statement's
// rewrite, made when first asked for.
struct Forma {
    QString clave;  // the text of the form (see ClaveDeForma)
    std::vector<std::pair<int, int>> rangos;
    std::vector<std::optional<Plantilla>> plantillas;
};

// The key of a text's form: its text with the contents of its literals left out.
QString ClaveDeForma(const QString& texto, const std::vector<Token>& tokens) {
    QString clave;
    clave.reserve(texto.size());
    qsizetype desde = 0;
    for (const Token& t : tokens) {
        if (t.clase != Clase::Cadena) continue;
        const qsizetype comilla = t.ini + ((t.marcas & kNacional) ? 1 : 0);
        clave.append(QStringView(texto).mid(desde, comilla + 1 - desde));
        if (!(t.marcas & kAbierto)) clave.append(QLatin1Char('\''));
        desde = t.fin();
    }
    clave.append(QStringView(texto).mid(desde));
    return clave;
}

// The pieces of a text's form, in order: the text between its literals' contents (a
// literal's quotes belong to the pieces around it), read from its tokens.
template <typename F>
void PiezasDeForma(QStringView texto, const std::vector<Token>& tokens, F&& pieza) {
    static const QString comilla = QStringLiteral("'");
    qsizetype desde = 0;
    for (const Token& t : tokens) {
        if (t.clase != Clase::Cadena) continue;
        const qsizetype abre = t.ini + ((t.marcas & kNacional) ? 1 : 0);
        pieza(texto.mid(desde, abre + 1 - desde));
        if (!(t.marcas & kAbierto)) pieza(QStringView(comilla));
        desde = t.fin();
    }
    pieza(texto.mid(desde));
}

std::uint64_t HashDeForma(QStringView texto, const std::vector<Token>& tokens) {
    std::uint64_t h = 0x9e3779b97f4a7c15ULL;
    PiezasDeForma(texto, tokens, [&h](QStringView v) {
        const std::uint64_t x = std::hash<std::u16string_view>{}(std::u16string_view(v.utf16(), static_cast<size_t>(v.size())));
        h = (h ^ (x + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2))) * 0xff51afd7ed558ccdULL;
    });
    return h;
}

// Whether the text's form is `clave`.
bool EsLaForma(const QString& clave, QStringView texto, const std::vector<Token>& tokens) {
    qsizetype en = 0;
    bool igual = true;
    PiezasDeForma(texto, tokens, [&](QStringView v) {
        igual = igual && en + v.size() <= clave.size() && QStringView(clave).mid(en, v.size()) == v;
        en += v.size();
    });
    return igual && en == clave.size();
}

// The text of the statement of tokens [a, b] as the split gives it.
QString TextoDePieza(const QString& texto, const std::vector<Token>& tokens, int a, int b) {
    const Token& x = tokens[static_cast<size_t>(a)];
    const Token& y = tokens[static_cast<size_t>(b)];
    return texto.mid(x.ini, y.fin() - x.ini).trimmed();
}

// The value a parameter takes from the literal as written.
QString ValorDeParametro(QStringView escrito, Lectura lectura) {
    if (lectura != Lectura::Texto) {
        const QString iso = FechaDeLiteral(escrito, lectura == Lectura::Fecha);
        if (!iso.isEmpty()) return iso;
    }
    return ValorDeLiteral(escrito);
}

Traduccion TraducirParametrizada(Lista& L, Plantilla* plantilla) {
    L.parametrizar = plantilla != nullptr;
    Traduccion r = TraducirLista(L);
    if (plantilla) {
        for (const Lista::Parametro& q : L.parametros) plantilla->parametros.emplace_back(q.ordinal, q.lectura);
        plantilla->fijos = std::move(L.fijos);
    }
    return r;
}

}  // namespace

Traduccion TraducirSqlite(const QString& sentencia, const Esquema* esquema) {
    Lista L(sentencia, esquema);
    return TraducirLista(L);
}

QStringList DividirLote(const QString& lote) {
    Lista L(lote);
    return Dividir(L).textos;
}

// The forms a connection keeps.
constexpr qsizetype kFormas = 1024;
// Longer texts (generated batches, multi-row inserts) are worked out each time.
constexpr qsizetype kLargoMaximo = 8192;

struct Traductor::Datos {
    // The forms by the hash of their text (a form whose text differs is worked out and
    // takes the place).
    std::unordered_map<std::uint64_t, std::shared_ptr<Forma>> formas;
    // The reading of the last batch, whose room the next one takes when it is free.
    std::shared_ptr<LoteLeido> libre;
};

struct LoteLeido {
    QString texto;
    std::vector<Token> tokens;
    std::vector<int> literales;  // the token of each literal, in order
    std::shared_ptr<Forma> forma;
    // The batch's tokens as the rewrite edits them, read when a statement must be
    // worked out.
    std::vector<Tok> editables;
    Presentes presentes;
    bool leidos = false;
};

Traductor::Traductor() : d_(std::make_unique<Datos>()) {}
Traductor::~Traductor() = default;

void Traductor::FijarEsquema(std::shared_ptr<const Esquema> esquema) {
    esquema_ = std::move(esquema);
    Olvidar();
}

void Traductor::Olvidar() {
    d_->formas.clear();
    d_->libre.reset();
}

Traductor::Lote Traductor::Dividir(const QString& lote) {
    Lote r;
    r.dueno_ = this;
    // The reading of the batch before, when nothing holds it any more, lends its room.
    std::shared_ptr<LoteLeido> l = d_->libre;
    if (l && l.use_count() == 2) {
        l->forma.reset();
        l->literales.clear();
        l->leidos = false;
    } else {
        l = std::make_shared<LoteLeido>();
        d_->libre = l;
    }
    l->texto = lote;
    Lexear(l->texto, l->tokens);
    for (size_t k = 0; k < l->tokens.size(); ++k)
        if (l->tokens[k].clase == Clase::Cadena) l->literales.push_back(static_cast<int>(k));
    const bool guardar = lote.size() <= kLargoMaximo;
    std::uint64_t hash = 0;
    if (guardar) {
        hash = HashDeForma(l->texto, l->tokens);
        if (auto it = d_->formas.find(hash); it != d_->formas.end() && EsLaForma(it->second->clave, l->texto, l->tokens))
            l->forma = it->second;
    }
    if (!l->forma) {
        ++calculadas_;
        l->forma = std::make_shared<Forma>();
        Tokenizar(l->texto, l->editables, &l->presentes);
        l->leidos = true;
        {
            Lista L(l->texto, std::move(l->editables), nullptr, l->presentes);
            l->forma->rangos = ado::dialecto::Dividir(L).rangos;
            l->editables = L.Tomar();
        }
        l->forma->plantillas.resize(l->forma->rangos.size());
        if (guardar) {
            l->forma->clave = ClaveDeForma(l->texto, l->tokens);
            if (d_->formas.size() >= static_cast<size_t>(kFormas)) d_->formas.clear();  // bounded: started again when full
            d_->formas[hash] = l->forma;
        }
    }
    for (const auto& [a, b] : l->forma->rangos) r.textos_ << TextoDePieza(l->texto, l->tokens, a, b);
    r.lote_ = std::move(l);
    return r;
}

Traduccion Traductor::Traducir(const QString& sentencia) {
    Lote l = Dividir(sentencia);
    if (l.Cantidad() == 1) return l.Traducir(0);
    return TraducirSqlite(sentencia, esquema_.get());
}

int Traductor::Lote::Cantidad() const { return static_cast<int>(textos_.size()); }
const QString& Traductor::Lote::Texto(int i) const { return textos_[i]; }

Traduccion Traductor::Lote::Traducir(int i) {
    LoteLeido& l = *lote_;
    Forma& forma = *l.forma;
    const auto [a, b] = forma.rangos[static_cast<size_t>(i)];
    // The literals of the statement, by their ordinal in it.
    const auto primero = std::lower_bound(l.literales.begin(), l.literales.end(), a);
    const auto ultimo = std::upper_bound(primero, l.literales.end(), b);
    const std::span<const int> literales(l.literales.data() + (primero - l.literales.begin()), static_cast<size_t>(ultimo - primero));
    auto escrito = [&](int ordinal) { return TextoLiteral(l.texto, l.tokens[static_cast<size_t>(literales[static_cast<size_t>(ordinal)])]); };
    auto valores = [&](const Plantilla& p, Traduccion* r) {
        if (p.todosFijos) {
            if (p.fijos.size() != literales.size()) return false;
            for (size_t k = 0; k < literales.size(); ++k)
                if (escrito(static_cast<int>(k)) != p.fijos[k].second) return false;
        } else {
            for (const auto& [ordinal, texto] : p.fijos)
                if (ordinal >= static_cast<int>(literales.size()) || escrito(ordinal) != texto) return false;
        }
        r->parametros.clear();
        r->parametros.reserve(static_cast<qsizetype>(p.parametros.size()));
        for (const auto& [ordinal, lectura] : p.parametros) {
            if (ordinal >= static_cast<int>(literales.size())) return false;
            r->parametros << ValorDeParametro(escrito(ordinal), lectura);
        }
        return true;
    };
    std::optional<Plantilla>& guardada = forma.plantillas[static_cast<size_t>(i)];
    if (guardada) {
        Traduccion r = guardada->traduccion;
        if (valores(*guardada, &r)) return r;
    }
    // Worked out with its values as parameters, and kept for the statements of its form.
    if (!l.leidos) {
        Tokenizar(l.texto, l.editables, &l.presentes);
        l.leidos = true;
    }
    std::vector<Tok> propios(l.editables.begin() + a, l.editables.begin() + b + 1);
    Lista L(l.texto, std::move(propios), dueno_->esquema_.get(), l.presentes);
    Plantilla p;
    Traduccion r = TraducirParametrizada(L, &p);
    p.traduccion = r;
    p.traduccion.parametros.clear();
    ++dueno_->calculadas_;
    if (p.parametros.empty() || r.tipo != Traduccion::Sentencia) {
        // Nothing shared by the statements of the form (or a text that may quote its
        // literals): kept for this one's literals.
        p.parametros.clear();
        p.todosFijos = true;
        p.fijos.clear();
        for (size_t k = 0; k < literales.size(); ++k) p.fijos.emplace_back(static_cast<int>(k), escrito(static_cast<int>(k)).toString());
    }
    if (!valores(p, &r)) return r;  // (cannot happen: the literals are the rewrite's own)
    guardada = std::move(p);
    return r;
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
