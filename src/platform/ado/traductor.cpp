// The rewrite of one connection: its schema and its cache of statement forms.
#include "platform/ado/traductor.h"

#include "platform/ado/lote.h"
#include "platform/ado/reglas.h"
#include "platform/ado/resumen.h"
#include "platform/lib/Caracteres.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ado::dialecto {

using namespace interno;
namespace interno {
// What the statements of one form are rewritten to: the rewrite with its literals'
// values left out, which literal each parameter takes and how it is read, and the
// literals left in the text (the rewrite holds them: they must be the same).
struct Plantilla {
    Traduccion traduccion;  // (its `huella`: the schema it was made under)
    std::vector<std::pair<int, Lectura>> parametros;
    std::vector<std::pair<int, QString>> fijos;
    bool todosFijos = false;  // nothing parametrised: every literal is part of the rewrite
};

// A part of a text: where it starts, and its length.
struct Pieza {
    qsizetype ini, largo;
};

// A batch's form: how it splits (each statement's token range) and each statement's
// rewrite, made when first asked for.
struct Forma {
    // The text it was first read from and the reader's tokens of it: another text of
    // the form has the same text between its literals' contents, and the same tokens,
    // each moved by the lengths of the literals before it.
    QString texto;
    std::vector<Token> tokens;
    std::vector<int> literales;  // the token of each literal, in order
    // Each literal's class: 0 a text's, a number's its ClaseDeNumero (another text of
    // the form holds a number of that class there, of any digits).
    std::vector<std::uint32_t> clases;
    bool ultimoAbierto = false;  // its last literal runs to the end of the text
    std::vector<Pieza> piezas;   // the pieces of its text (PiezaDeForma), once worked out
    std::uint64_t inicio = 0;    // the hash of its texts' beginning (HashDeInicio)
    std::uint64_t hash = 0;      // the hash of its text's form (HashDeForma)
    // The filling of the connection's forms it was last put in (they are emptied when
    // full; a form found after that through the batch before, or the one it follows,
    // is put in again).
    std::uint64_t vuelta = 0;
    // The form of the batch read after one of this form, the last time: a connection
    // runs the statements of a task in the same order each time.
    std::weak_ptr<Forma> siguiente;
    std::vector<std::pair<int, int>> rangos;
    // Each statement's rewrites, once worked out, the one used last first (shared: a
    // batch that handed one out holds it, also when another text of the form takes its
    // place). A statement whose literals are part of its rewrite (TOP n, a style, a
    // length) has one for each of the last few values it came with.
    std::vector<std::vector<std::shared_ptr<const Plantilla>>> plantillas;
};

// The rewrites kept for each statement of a form.
constexpr size_t kPlantillasPorSentencia = 4;

// The pieces of a text's form, in order: the text before the first literal's
// contents (with its opening quote), then for each literal, from its closing quote
// (none when it runs to the end) to the next one's opening quote, or to the end. A
// number has no quotes: the pieces end where it starts and go on where it ends.
inline qsizetype AbreLiteral(const Token& t) {
    if (t.clase == Clase::Numero) return t.ini;
    return t.ini + ((t.marcas & kNacional) ? 1 : 0) + 1;
}
inline qsizetype CierraLiteral(const Token& t) {
    if (t.clase == Clase::Numero || (t.marcas & kAbierto)) return t.fin();
    return t.fin() - 1;
}
inline Pieza PiezaDeForma(const std::vector<Token>& tokens, const std::vector<int>& literales, size_t k, qsizetype largoTexto) {
    const qsizetype ini = k == 0 ? 0 : CierraLiteral(tokens[static_cast<size_t>(literales[k - 1])]);
    const qsizetype fin = k == literales.size() ? largoTexto : AbreLiteral(tokens[static_cast<size_t>(literales[k])]);
    return {ini, fin - ini};
}

// The class of token `t` of `texto` as a literal of a form (ClaseDeNumero for a
// number; 0 for a text literal); false when it is none.
inline bool LiteralDeForma(QStringView texto, const Token& t, std::uint32_t* clase) {
    if (t.clase == Clase::Cadena) {
        *clase = 0;
        return true;
    }
    if (t.clase != Clase::Numero) return false;
    *clase = ClaseDeNumero(texto.mid(t.ini, t.largo));
    return *clase != 0;
}

// Whether `texto` is of the form `f`, read against it: each piece of the form's text
// in its place, and between two of them a literal, whose end the reader's literal
// rule finds. Then `literales` are the text's literal tokens, in order (its other
// tokens are the form's, each moved by the lengths of the literals before it).
bool LeerConForma(const Forma& f, QStringView texto, std::vector<Token>& literales) {
    const QStringView modelo(f.texto);
    literales.resize(f.literales.size());
    qsizetype en = 0;
    for (size_t k = 0; k <= f.literales.size(); ++k) {
        // the piece up to and with the literal's opening quote, or the rest of the text
        const Pieza p = f.piezas[k];
        if (texto.size() - en < p.largo || !Iguales(texto.mid(en, p.largo), modelo.mid(p.ini, p.largo))) return false;
        en += p.largo;
        if (k == f.literales.size()) break;
        Token& t = literales[k];
        t = f.tokens[static_cast<size_t>(f.literales[k])];
        if (t.clase == Clase::Numero) {
            // a number of the form's class, where the reader starts one
            const bool empieza = en < texto.size() && (texto[en].isDigit() || (texto[en] == QLatin1Char('.') && en + 1 < texto.size() && texto[en + 1].isDigit()));
            if (!empieza) return false;
            const qsizetype fin = FinDeNumero(texto, en);
            if (ClaseDeNumero(texto.mid(en, fin - en)) != f.clases[k]) return false;
            t.ini = static_cast<std::uint32_t>(en);
            t.largo = static_cast<std::uint32_t>(fin - en);
            en = fin;
            continue;
        }
        // the literal: its end by the reader's rule (its closing quote is the next piece's)
        bool abierto = false;
        const qsizetype fin = FinDeLiteral(texto, en, &abierto);
        if (abierto != (f.ultimoAbierto && k + 1 == f.literales.size())) return false;
        const qsizetype inicio = en - 1 - ((t.marcas & kNacional) ? 1 : 0);
        t.ini = static_cast<std::uint32_t>(inicio);
        t.largo = static_cast<std::uint32_t>(fin - inicio);
        en = abierto ? fin : fin - 1;
    }
    return en == texto.size();
}

// (sixteen units at a time, then eight)
qsizetype PrefijoComun(const char16_t* a, const char16_t* b, qsizetype n) {
    qsizetype k = 0;
#if defined(__SSE2__)
    for (; k + 16 <= n; k += 16) {
        const __m128i x0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k));
        const __m128i y0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k));
        const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k + 8));
        const __m128i y1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k + 8));
        if (_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi16(x0, y0), _mm_cmpeq_epi16(x1, y1))) != 0xffff) break;
    }
    for (; k + 8 <= n; k += 8) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + k));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k));
        const unsigned distintos = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(x, y))) & 0xffffu;
        if (distintos != 0) return k + __builtin_ctz(distintos) / 2;
    }
    if (k < n && n >= 8) {
        // the last eight, over units already compared (alike: the first that differs is
        // at k or after it)
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + n - 8));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + n - 8));
        const unsigned distintos = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(x, y))) & 0xffffu;
        return distintos != 0 ? n - 8 + __builtin_ctz(distintos) / 2 : n;
    }
#endif
    while (k < n && a[k] == b[k]) ++k;
    return k;
}

// (eight units at a time)
qsizetype SufijoComun(const char16_t* a, const char16_t* b, qsizetype n) {
    qsizetype k = 0;
#if defined(__SSE2__)
    for (; k + 8 <= n; k += 8) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a - k - 8));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b - k - 8));
        const unsigned distintos = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(x, y))) & 0xffffu;
        if (distintos != 0) return k + (__builtin_clz(distintos) - 16) / 2;
    }
#endif
    while (k < n && a[-k - 1] == b[-k - 1]) ++k;
    return k;
}

// Whether `ahora` is the text `antes` (its literal tokens `literales`) with only the
// contents of one text literal changed: the two differ inside that literal's quotes,
// and what differs holds no quote in either. The reader then finds the same tokens in
// both (a doubled quote is not split, nor a new one made): `ahora` is of `antes`'s form,
// and `literales` are moved to it (that literal longer or shorter, those after it
// moved). A statement sent again with another value in one text (a lookup made for
// each row) is read so, without going over its pieces.
bool LeerComoAnterior(QStringView antes, QStringView ahora, std::vector<Token>& literales) {
    const qsizetype na = antes.size(), nb = ahora.size();
    const char16_t* a = antes.utf16();
    const char16_t* b = ahora.utf16();
    const qsizetype p = PrefijoComun(a, b, std::min(na, nb));
    if (p == na && na == nb) return true;  // the same text
    const qsizetype s = SufijoComun(a + na, b + nb, std::min(na, nb) - p);
    const qsizetype finA = na - s, finB = nb - s;  // antes[p, finA) became ahora[p, finB)
    for (size_t k = 0; k < literales.size(); ++k) {
        Token& t = literales[k];
        if (CierraLiteral(t) < finA) continue;
        if (t.clase != Clase::Cadena || (t.marcas & kAbierto) || AbreLiteral(t) > p) return false;
        if (vb::TieneAscii(antes.sliced(p, finA - p), '\'') || vb::TieneAscii(ahora.sliced(p, finB - p), '\'')) return false;
        // Nothing put between the two quotes of a doubled one.
        if (finA == p && a[p - 1] == u'\'' && a[p] == u'\'') return false;
        const qsizetype corrimiento = nb - na;
        t.largo = static_cast<std::uint32_t>(t.largo + corrimiento);
        for (size_t j = k + 1; j < literales.size(); ++j) literales[j].ini = static_cast<std::uint32_t>(literales[j].ini + corrimiento);
        return true;
    }
    return false;
}

// The tokens of a text of the form `f` whose literal tokens are `literales`: the
// form's, each moved by the lengths of the literals before it.
void TokensDeForma(const Forma& f, const std::vector<Token>& literales, std::vector<Token>& tokens) {
    tokens = f.tokens;
    std::int64_t corrimiento = 0;
    size_t siguiente = 0;
    for (size_t k = 0; k <= f.literales.size(); ++k) {
        const size_t hasta = k < f.literales.size() ? static_cast<size_t>(f.literales[k]) : tokens.size();
        for (; siguiente < hasta; ++siguiente) tokens[siguiente].ini = static_cast<std::uint32_t>(tokens[siguiente].ini + corrimiento);
        if (k == f.literales.size()) break;
        corrimiento = static_cast<std::int64_t>(literales[k].fin()) - f.tokens[hasta].fin();
        tokens[siguiente++] = literales[k];
    }
}

// The hash of a text's form: of its pieces (see PiezaDeForma) and its numbers' classes, in order.
std::uint64_t HashDeForma(QStringView texto, const std::vector<Token>& tokens, const std::vector<int>& literales,
                          const std::vector<std::uint32_t>& clases) {
    std::uint64_t h = 0x9e3779b97f4a7c15ULL;
    for (size_t k = 0; k <= literales.size(); ++k) {
        const Pieza p = PiezaDeForma(tokens, literales, k, texto.size());
        const std::uint64_t x = qHash(texto.mid(p.ini, p.largo), 0x51ed27) + (k < clases.size() ? clases[k] : 0);
        h = (h ^ (x + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2))) * 0xff51afd7ed558ccdULL;
    }
    return h;
}

// Whether the text (read into `tokens`, its literals `literales`) is of the form `f`:
// the same pieces, one by one.
bool EsLaForma(const Forma& f, QStringView texto, const std::vector<Token>& tokens, const std::vector<int>& literales,
               const std::vector<std::uint32_t>& clases) {
    if (literales.size() != f.literales.size() || clases != f.clases) return false;
    for (size_t k = 0; k <= literales.size(); ++k) {
        const Pieza a = PiezaDeForma(f.tokens, f.literales, k, f.texto.size());
        const Pieza b = PiezaDeForma(tokens, literales, k, texto.size());
        if (!Iguales(QStringView(f.texto).mid(a.ini, a.largo), texto.mid(b.ini, b.largo))) return false;
    }
    return true;
}

// The hash of a text's beginning: up to its first quote, with it, or up to its first
// digit (the whole text when it has neither). Every text of a form begins alike,
// whatever its literals hold: the form a text is first tried against is the last one
// seen beginning so. (Its end is looked for eight units at a time, and its units are
// hashed four at a time.)
std::uint64_t HashDeInicio(QStringView texto) {
    const char16_t* p = texto.utf16();
    const qsizetype n = texto.size();
    qsizetype k = 0;
#if defined(__SSE2__)
    {
        const __m128i comilla = _mm_set1_epi16('\'');
        const __m128i cero = _mm_set1_epi16('0');
        const __m128i signo = _mm_set1_epi16(static_cast<short>(0x8000));
        const __m128i diez = _mm_set1_epi16(static_cast<short>(0x8000 + 10));
        const __m128i altos = _mm_set1_epi16(static_cast<short>(0xff80));
        const __m128i nada = _mm_setzero_si128();
        for (; k + 8 <= n; k += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
            // a quote, an ASCII digit ((v - '0') < 10 unsigned), or a unit beyond ASCII
            // (told apart one at a time below)
            const __m128i q = _mm_cmpeq_epi16(v, comilla);
            const __m128i d = _mm_cmplt_epi16(_mm_xor_si128(_mm_sub_epi16(v, cero), signo), diez);
            const __m128i a = _mm_cmpeq_epi16(_mm_and_si128(v, altos), nada);
            const int marcas = _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(q, d), _mm_andnot_si128(a, _mm_cmpeq_epi16(v, v))));
            if (marcas != 0) {
                k += __builtin_ctz(static_cast<unsigned>(marcas)) / 2;
                break;
            }
        }
    }
#endif
    for (; k < n; ++k) {
        const char16_t c = p[k];
        if (c == u'\'') {
            ++k;
            break;
        }
        if (c < 128 ? (c >= u'0' && c <= u'9') : QChar::isDigit(static_cast<char32_t>(c))) break;
    }
    return ResumenDeBytes(reinterpret_cast<const char*>(p), static_cast<size_t>(k) * sizeof(char16_t));
}

Traduccion TraducirParametrizada(Lista& L, Plantilla* plantilla) {
    L.parametrizar = plantilla != nullptr;
    Traduccion r = TraducirLista(L);
    if (plantilla) {
        plantilla->parametros.reserve(L.parametros.size());
        for (const Lista::Parametro& q : L.parametros) plantilla->parametros.emplace_back(q.ordinal, q.lectura);
        plantilla->fijos = std::move(L.fijos);
    }
    return r;
}

}  // namespace interno

// The forms a connection keeps.
constexpr qsizetype kFormas = 1024;
// Longer texts (generated batches, multi-row inserts) are worked out each time.
constexpr qsizetype kLargoMaximo = 8192;

struct Traductor::Datos {
    bool enLinea = false;  // nothing kept, no literal made a parameter
    // The types of the columns behind * of the schema's sources, for its schema
    // object alone (they are found by their place in it).
    TiposDeFuentes fuentes;
    // The forms by the hash of their text (a form whose text differs is worked out and
    // takes the place).
    std::unordered_map<std::uint64_t, std::shared_ptr<Forma>> formas;
    std::uint64_t vuelta = 1;  // counts the times `formas` was emptied
    // The reading of the last batch, whose room the next one takes when it is free.
    std::shared_ptr<LoteLeido> libre;
    // The forms used last, the most recent first: a text of one of them is read against
    // it, not read whole.
    std::array<std::shared_ptr<Forma>, 4> recientes;
    // The form last seen for each beginning of a text (HashDeInicio): a text of one of
    // the many forms a connection runs in turn is read against it, not read whole.
    std::unordered_map<std::uint64_t, std::shared_ptr<Forma>> porInicio;
    // The form of the last batch kept (its `siguiente` is the form a text is read
    // against first).
    std::shared_ptr<Forma> ultima;
    void Indexar(std::uint64_t inicio, const std::shared_ptr<Forma>& f) {
        if (porInicio.size() >= static_cast<size_t>(kFormas)) porInicio.clear();  // bounded as the forms are
        porInicio[inicio] = f;
    }
    void Guardar(const std::shared_ptr<Forma>& f) {
        if (formas.size() >= static_cast<size_t>(kFormas)) {
            formas.clear();  // bounded: started again when full
            ++vuelta;
        }
        formas[f->hash] = f;
        f->vuelta = vuelta;
        Indexar(f->inicio, f);
    }
    void Usada(const std::shared_ptr<Forma>& f) {
        if (recientes[0] == f) return;
        auto it = std::find(recientes.begin(), recientes.end(), f);
        if (it == recientes.end()) it = recientes.end() - 1;
        std::rotate(recientes.begin(), it, it + 1);
        recientes[0] = f;
    }
};

struct LoteLeido {
    QString texto;
    std::shared_ptr<Forma> forma;
    // The literal tokens of the text, in order (the tokens the form's `literales` name).
    std::vector<Token> literales;
    // All the text's tokens, once asked for (a text read against a known form has
    // only its literals read: the rest are the form's, moved).
    std::vector<Token> tokens;
    bool tokensLeidos = false;
    std::vector<int> indices;  // a text read whole: the token of each literal
    std::vector<std::uint32_t> clases;  // and its class (Forma::clases)
    // The links of the batch's tokens and what they hold, read when a statement must be
    // worked out.
    std::vector<Enlace> enlaces;
    Presentes presentes;
    bool leidos = false;
    void Leer() {
        if (leidos) return;
        Enlazar(Tokens(), enlaces);
        presentes = PresentesDe(texto, Tokens());
        leidos = true;
    }
    // The rewrites this batch handed out (each stays while the batch is held): the
    // first `entregadas`. Those after them were handed out by the batch read before in
    // this room; they stay until their place is taken.
    std::vector<std::shared_ptr<const Plantilla>> usadas;
    size_t entregadas = 0;

    const std::vector<Token>& Tokens() {
        if (!tokensLeidos) {
            TokensDeForma(*forma, literales, tokens);
            tokensLeidos = true;
        }
        return tokens;
    }
    // Where token j of the text starts, or ends.
    qsizetype Inicio(int j) const { return Posicion(j, false); }
    qsizetype Fin(int j) const { return Posicion(j, true); }

private:
    qsizetype Posicion(int j, bool fin) const {
        const Token* t = nullptr;
        std::int64_t corrimiento = 0;
        if (tokensLeidos) {
            t = &tokens[static_cast<size_t>(j)];
        } else {
            // a literal as read; another token as the form has it, moved by the literals before it
            const std::vector<int>& L = forma->literales;
            const size_t k = static_cast<size_t>(std::lower_bound(L.begin(), L.end(), j) - L.begin());
            if (k < L.size() && L[k] == j) {
                t = &literales[k];
            } else {
                t = &forma->tokens[static_cast<size_t>(j)];
                if (k > 0) corrimiento = static_cast<std::int64_t>(literales[k - 1].fin()) - forma->tokens[static_cast<size_t>(L[k - 1])].fin();
            }
        }
        return static_cast<qsizetype>((fin ? t->fin() : t->ini) + corrimiento);
    }
};

Traductor::Traductor() : d_(std::make_unique<Datos>()) {}
Traductor::~Traductor() = default;

void Traductor::FijarEsquema(std::shared_ptr<const Esquema> esquema) {
    const std::uint64_t huella = esquema ? esquema->huella : 0;
    const bool igual = esquema && esquema_ && huella == huellaVista_;
    // (the types of the sources' columns are kept by where the schema holds them: another
    // schema, or this one changed in place, may hold other columns there)
    if (esquema != esquema_ || !igual) d_->fuentes.Vaciar();
    esquema_ = std::move(esquema);
    huellaVista_ = huella;
    if (!igual) Olvidar();
}

void Traductor::FijarEnLinea(bool enLinea) {
    d_->enLinea = enLinea;
    Olvidar();
}

void Traductor::Olvidar() {
    d_->formas.clear();
    ++d_->vuelta;
    d_->porInicio.clear();
    d_->recientes.fill(nullptr);
    d_->ultima.reset();
    // (the reading kept for its room holds no form: its next use reads its text again)
    if (d_->libre && d_->libre.use_count() == 1) d_->libre->forma.reset();
    else d_->libre.reset();
}

Traductor::Lote Traductor::Dividir(const QString& lote) {
    Lote r;
    r.dueno_ = this;
    // The reading of the batch before, when nothing holds it any more, lends its room.
    // (Its form stays in it until another is found: a batch most often comes again
    // with other values.)
    std::shared_ptr<LoteLeido> l = d_->libre;
    std::shared_ptr<Forma> anterior;
    QString previo;  // the text read then (`anterior` its form, the reading's literals its own)
    if (l && l.use_count() == 2) {
        anterior = std::move(l->forma);
        if (anterior) previo = std::move(l->texto);
        l->tokensLeidos = false;
        l->leidos = false;
        l->entregadas = 0;
    } else {
        l = std::make_shared<LoteLeido>();
        d_->libre = l;
    }
    l->texto = lote;
    const bool guardar = !d_->enLinea && lote.size() <= kLargoMaximo;
    std::uint64_t inicio = 0;
    // The form that came after the last one the last time, first.
    std::shared_ptr<Forma> prevista = guardar && d_->ultima ? d_->ultima->siguiente.lock() : nullptr;
    // (the batch before's form is of use only when it was kept: a text too long to keep
    // has no form's text to be read against)
    if (guardar && anterior && !anterior->piezas.empty() && LeerComoAnterior(previo, l->texto, l->literales)) {
        l->forma = std::move(anterior);
    } else if (prevista && LeerConForma(*prevista, l->texto, l->literales)) {
        if (prevista == anterior) l->forma = std::move(anterior);
        else l->forma = std::move(prevista);
    } else if (guardar) {
        // (only a form whose texts begin as this one does can be its form)
        inicio = HashDeInicio(l->texto);
        for (const std::shared_ptr<Forma>& f : d_->recientes)
            if (f && f->inicio == inicio && LeerConForma(*f, l->texto, l->literales)) {
                if (f == anterior) l->forma = std::move(anterior);
                else l->forma = f;
                d_->Usada(f);
                break;
            }
        if (!l->forma) {
            if (auto it = d_->porInicio.find(inicio); it != d_->porInicio.end() && LeerConForma(*it->second, l->texto, l->literales)) {
                const std::shared_ptr<Forma> f = it->second;
                if (f == anterior) l->forma = std::move(anterior);
                else l->forma = f;
                d_->Usada(f);
            }
        }
    }
    if (l->forma) {
        // (a form kept before the forms were last emptied is kept again)
        if (l->forma->vuelta != d_->vuelta) d_->Guardar(l->forma);
        Seguida(l->forma);
        r.lote_ = std::move(l);
        return r;
    }
    // Read whole: its tokens, and the form they make.
    Lexear(l->texto, l->tokens);
    l->tokensLeidos = true;
    std::vector<int>& literales = l->indices;
    literales.clear();
    l->literales.clear();
    l->clases.clear();
    for (size_t k = 0; k < l->tokens.size(); ++k) {
        std::uint32_t clase = 0;
        if (LiteralDeForma(l->texto, l->tokens[k], &clase)) {
            literales.push_back(static_cast<int>(k));
            l->literales.push_back(l->tokens[k]);
            l->clases.push_back(clase);
        }
    }
    std::uint64_t hash = 0;
    if (guardar) {
        hash = HashDeForma(l->texto, l->tokens, literales, l->clases);
        if (auto it = d_->formas.find(hash); it != d_->formas.end() && EsLaForma(*it->second, l->texto, l->tokens, literales, l->clases)) {
            l->forma = it->second;
            d_->Usada(l->forma);
            d_->Indexar(inicio, l->forma);
        }
    }
    if (!l->forma) {
        ++calculadas_;
        l->forma = std::make_shared<Forma>();
        l->Leer();
        l->forma->rangos = interno::Dividir(TokensLeidos(l->texto, l->tokens, l->enlaces), false).rangos;
        l->forma->plantillas.resize(l->forma->rangos.size());
        Forma& f = *l->forma;
        f.literales = literales;
        f.clases = l->clases;
        if (guardar) {
            f.texto = l->texto;
            f.tokens = l->tokens;
            f.ultimoAbierto = !f.literales.empty() && (l->tokens[static_cast<size_t>(f.literales.back())].marcas & kAbierto);
            f.inicio = inicio;
            f.hash = hash;
            f.piezas.resize(f.literales.size() + 1);
            for (size_t k = 0; k <= f.literales.size(); ++k) f.piezas[k] = PiezaDeForma(f.tokens, f.literales, k, f.texto.size());
            d_->Guardar(l->forma);
            d_->Usada(l->forma);
        }
    }
    if (guardar) Seguida(l->forma);
    r.lote_ = std::move(l);
    return r;
}

void Traductor::Seguida(const std::shared_ptr<interno::Forma>& forma) {
    std::shared_ptr<Forma>& ultima = d_->ultima;
    if (ultima == forma) {
        // A form that comes again at once (a lookup made for each row) is its own
        // follower.
        if (ultima->siguiente.owner_before(forma) || forma.owner_before(ultima->siguiente)) ultima->siguiente = forma;
        return;
    }
    if (ultima) ultima->siguiente = forma;
    ultima = forma;
}

Traduccion Traductor::Traducir(const QString& sentencia) {
    Lote l = Dividir(sentencia);
    if (l.Cantidad() == 1) return l.Traducir(0);
    return TraducirSqlite(sentencia, esquema_.get());
}

int Traductor::Lote::Cantidad() const { return lote_ ? static_cast<int>(lote_->forma->rangos.size()) : 0; }

const QString& Traductor::Lote::Texto(int i) const {
    if (!textosHechos_ && lote_) {
        textosHechos_ = true;
        // (where each statement lies, without the text's other tokens: a statement that
        // is the whole text is that text, not a copy)
        const QString& texto = lote_->texto;
        const int n = Cantidad();
        if (n > 1) textos_.reserve(n - 1);
        for (int k = 0; k < n; ++k) {
            const auto [desde, largo] = Lugar(k);
            QString t = (desde == 0 && largo == texto.size() ? texto : texto.mid(desde, largo)).trimmed();
            if (k == 0) primero_ = std::move(t);
            else textos_ << std::move(t);
        }
    }
    return i == 0 ? primero_ : textos_[i - 1];
}

const QString& Traductor::Lote::TextoLote() const {
    static const QString vacio;
    return lote_ ? lote_->texto : vacio;
}

std::pair<qsizetype, qsizetype> Traductor::Lote::Lugar(int i) const {
    const LoteLeido& l = *lote_;
    const auto [a, b] = l.forma->rangos[static_cast<size_t>(i)];
    const qsizetype desde = l.Inicio(a);
    return {desde, l.Fin(b) - desde};
}

Traduccion Traductor::Lote::Traducir(int i) {
    std::vector<ParametroEscrito> escritos;
    Traduccion r = TraducirEscritos(i, escritos);
    if (escritos.empty()) return r;
    r.parametros.reserve(r.parametros.size() + static_cast<qsizetype>(escritos.size()));
    // (how each is read is told only when a number is among them: the others are texts)
    bool numeros = false;
    for (const ParametroEscrito& p : escritos) numeros = numeros || EsLecturaNumerica(p.lectura);
    if (numeros) r.lecturas.assign(static_cast<size_t>(r.parametros.size()), Lectura::Texto);
    for (const ParametroEscrito& p : escritos) {
        QString valor;
        ErrorConversion error;
        if (!ValorDeParametro(p, &valor, &error)) {
            // A value the server would not convert is refused when a row reaches it (a
            // later member of a UNION, a branch), not before the rows before it: the
            // statement is worked out with its literals written in its text, which
            // converts each one where a row reaches it, or refuses it at once where the
            // server does.
            return TraducirSqlite(Texto(i), dueno_->esquema_.get());
        }
        r.parametros << valor;
        if (numeros) r.lecturas.push_back(p.lectura);
    }
    return r;
}

const Traduccion& Traductor::Lote::TraducirEscritos(int i, std::vector<ParametroEscrito>& parametros) {
    LoteLeido& l = *lote_;
    Forma& forma = *l.forma;
    const int a = forma.rangos[static_cast<size_t>(i)].first, b = forma.rangos[static_cast<size_t>(i)].second;
    // The literals of the statement, by their ordinal in it.
    const std::vector<int>& todos = forma.literales;
    const auto primero = std::lower_bound(todos.begin(), todos.end(), a);
    const auto ultimo = std::upper_bound(primero, todos.end(), b);
    const Token* literales = l.literales.data() + (primero - todos.begin());
    const int cuantos = static_cast<int>(ultimo - primero);
    auto escrito = [&](int ordinal) { return TextoLiteral(l.texto, literales[ordinal]); };
    // Whether the statement's literals fit the rewrite `p`; then its parameters as written.
    auto valores = [&](const Plantilla& p) {
        if (p.todosFijos) {
            if (static_cast<int>(p.fijos.size()) != cuantos) return false;
            for (int k = 0; k < cuantos; ++k)
                if (!Iguales(escrito(k), p.fijos[static_cast<size_t>(k)].second)) return false;
        } else {
            for (const auto& [ordinal, texto] : p.fijos)
                if (ordinal >= cuantos || !Iguales(escrito(ordinal), texto)) return false;
        }
        parametros.clear();
        for (const auto& [ordinal, lectura] : p.parametros) {
            if (ordinal >= cuantos) return false;
            parametros.push_back(ParametroEscrito{escrito(ordinal), lectura});
        }
        return true;
    };
    auto entregar = [&](const std::shared_ptr<const Plantilla>& p) -> const Traduccion& {
        // (in the place of one handed out before, unless it is that one)
        if (l.entregadas == l.usadas.size()) l.usadas.push_back(p);
        else if (l.usadas[l.entregadas] != p) l.usadas[l.entregadas] = p;
        return l.usadas[l.entregadas++]->traduccion;
    };
    const std::uint64_t huella = dueno_->esquema_ ? dueno_->esquema_->huella : 0;
    std::vector<std::shared_ptr<const Plantilla>>& guardadas = forma.plantillas[static_cast<size_t>(i)];
    if (!dueno_->d_->enLinea)
        for (size_t k = 0; k < guardadas.size(); ++k)
            if (guardadas[k]->traduccion.huella == huella && valores(*guardadas[k])) {
                if (k > 0) std::rotate(guardadas.begin(), guardadas.begin() + static_cast<std::ptrdiff_t>(k), guardadas.begin() + static_cast<std::ptrdiff_t>(k) + 1);
                return entregar(guardadas[0]);
            }
    l.Leer();
    const TokensLeidos leidos(l.texto, l.Tokens(), l.enlaces, a, b - a + 1);
    // Worked out with its literals left in the text, not kept.
    auto enLinea = [&]() -> const Traduccion& {
        Lista M(leidos, dueno_->esquema_.get(), l.presentes);
        M.fuentes = &dueno_->d_->fuentes;
        auto sola = std::make_shared<Plantilla>();
        sola->traduccion = TraducirParametrizada(M, nullptr);
        sola->traduccion.huella = huella;
        if (sola->traduccion.tipo == Traduccion::Sentencia) sola->traduccion.sqlUtf8 = sola->traduccion.sql.toUtf8();
        parametros.clear();
        return entregar(sola);
    };
    if (dueno_->d_->enLinea) {
        ++dueno_->calculadas_;
        return enLinea();
    }
    // Worked out with its values as parameters, and kept for the statements of its form.
    auto p = std::make_shared<Plantilla>();
    {
        Lista L(leidos, dueno_->esquema_.get(), l.presentes);
        L.fuentes = &dueno_->d_->fuentes;
        p->traduccion = TraducirParametrizada(L, p.get());
    }
    p->traduccion.parametros.clear();
    p->traduccion.huella = huella;
    if (p->traduccion.tipo == Traduccion::Sentencia) p->traduccion.sqlUtf8 = p->traduccion.sql.toUtf8();
    ++dueno_->calculadas_;
    if (p->parametros.empty() || p->traduccion.tipo != Traduccion::Sentencia) {
        // Nothing shared by the statements of the form (or a text that may quote its
        // literals): kept for this one's literals.
        p->parametros.clear();
        p->todosFijos = true;
        p->fijos.clear();
        for (int k = 0; k < cuantos; ++k) p->fijos.emplace_back(k, escrito(k).toString());
    }
    if (!valores(*p)) return enLinea();  // (cannot happen: the literals are the rewrite's own)
    // (those made under another schema are of no more use)
    std::erase_if(guardadas, [&](const std::shared_ptr<const Plantilla>& g) { return g->traduccion.huella != huella; });
    if (guardadas.size() >= kPlantillasPorSentencia) guardadas.pop_back();
    guardadas.insert(guardadas.begin(), p);
    return entregar(guardadas[0]);
}

bool ValorDeParametro(const ParametroEscrito& p, QString* valor, ErrorConversion* error) {
    return ConvertirLiteral(p.escrito, p.lectura, valor, error);
}

}  // namespace ado::dialecto
