// The rewrite of one connection: its schema and its cache of statement forms.
#include "platform/ado/dialecto_interno.h"

#include <array>

namespace ado::dialecto {

using namespace interno;
namespace interno {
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
    // Each statement's rewrite, once worked out (shared: a batch that handed one out
    // holds it, also when another text of the form takes its place).
    std::vector<std::shared_ptr<const Plantilla>> plantillas;
    // The reader's tokens of the text it was first read from: another text of the form
    // has the same ones, each moved by the lengths of the literals before it.
    std::vector<Token> tokens;
    std::vector<int> literales;
    bool ultimoAbierto = false;  // its last literal runs to the end of the text
};

// Whether `texto` is of the form `f`, read against it: each piece of the form's text
// in its place, and between two of them a literal, whose end the reader's literal
// rule finds. Then `literales` are the text's literal tokens, in order, and
// `corrimientos` how far each literal moved the tokens after it (added up): the
// other tokens are the form's, moved by them (see MoverTokens), when asked for.
bool LeerConForma(const Forma& f, QStringView texto, std::vector<Token>& literales, std::vector<std::int64_t>& corrimientos) {
    const QStringView clave(f.clave);
    qsizetype en = 0, enClave = 0;
    literales.clear();
    corrimientos.clear();
    std::int64_t corrimiento = 0;
    for (size_t k = 0; k <= f.literales.size(); ++k) {
        // the piece up to and with the literal's opening quote, or the rest of the text
        const bool ultimo = k == f.literales.size();
        qsizetype largo = clave.size() - enClave;
        if (!ultimo) {
            const Token& t = f.tokens[static_cast<size_t>(f.literales[k])];
            // In the form's text the piece ends at the opening quote of this literal.
            const qsizetype abre = t.ini + ((t.marcas & kNacional) ? 1 : 0) + 1;
            const qsizetype inicioPieza = k == 0 ? 0 : f.tokens[static_cast<size_t>(f.literales[k - 1])].fin();
            largo = abre - inicioPieza;
        }
        if (texto.size() - en < largo || texto.mid(en, largo) != clave.mid(enClave, largo)) return false;
        en += largo;
        enClave += largo;
        if (ultimo) break;
        // the literal: its end by the reader's rule
        bool abierto = false;
        const qsizetype fin = FinDeLiteral(texto, en, &abierto);
        if (abierto != (f.ultimoAbierto && k + 1 == f.literales.size())) return false;
        Token t = f.tokens[static_cast<size_t>(f.literales[k])];
        const qsizetype inicio = en - 1 - ((t.marcas & kNacional) ? 1 : 0);
        const std::int64_t finAntes = static_cast<std::int64_t>(t.fin()) + corrimiento;
        t.ini = static_cast<std::uint32_t>(inicio);
        t.largo = static_cast<std::uint32_t>(fin - inicio);
        literales.push_back(t);
        corrimiento += static_cast<std::int64_t>(fin) - finAntes;
        corrimientos.push_back(corrimiento);
        en = fin;
        if (!abierto) ++enClave;  // the closing quote in the form's text
    }
    return en == texto.size() && enClave == clave.size();
}

// The tokens of a text read against the form `f` (LeerConForma): the form's, each
// moved by the literals before it, the literals the text's own.
void MoverTokens(const Forma& f, const std::vector<Token>& literales, const std::vector<std::int64_t>& corrimientos,
                 std::vector<Token>& tokens) {
    tokens = f.tokens;
    std::int64_t corrimiento = 0;
    size_t k = 0;  // the next literal
    for (size_t j = 0; j < tokens.size(); ++j) {
        if (k < f.literales.size() && static_cast<size_t>(f.literales[k]) == j) {
            tokens[j] = literales[k];
            corrimiento = corrimientos[k++];
            continue;
        }
        tokens[j].ini = static_cast<std::uint32_t>(tokens[j].ini + corrimiento);
    }
}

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

}  // namespace interno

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
    // The forms used last, the most recent first: a text of one of them is read against
    // it, not read whole.
    std::array<std::shared_ptr<Forma>, 4> recientes;
    void Usada(const std::shared_ptr<Forma>& f) {
        auto it = std::find(recientes.begin(), recientes.end(), f);
        if (it == recientes.end()) it = recientes.end() - 1;
        std::rotate(recientes.begin(), it, it + 1);
        recientes[0] = f;
    }
};

struct LoteLeido {
    QString texto;
    // The reader's tokens of the text; read against a known form, they are moved from
    // the form's only when asked for (`tokensAlDia` false until then).
    std::vector<Token> tokens;
    bool tokensAlDia = false;
    std::vector<int> literales;  // the token of each literal, in order (while the form is looked for)
    std::vector<Token> lits;     // the literals' tokens, in order
    std::vector<std::int64_t> corrimientos;  // read against the form: see LeerConForma
    std::shared_ptr<Forma> forma;
    // The rewrites this batch handed out (each stays while the batch is held).
    std::vector<std::shared_ptr<const Plantilla>> usadas;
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
    d_->recientes.fill(nullptr);
}

Traductor::Lote Traductor::Dividir(const QString& lote) {
    Lote r;
    r.dueno_ = this;
    // The reading of the batch before, when nothing holds it any more, lends its room.
    std::shared_ptr<LoteLeido> l = d_->libre;
    if (l && l.use_count() == 2) {
        l->forma.reset();
        l->literales.clear();
        l->usadas.clear();
        l->leidos = false;
    } else {
        l = std::make_shared<LoteLeido>();
        d_->libre = l;
    }
    l->texto = lote;
    const bool guardar = lote.size() <= kLargoMaximo;
    if (guardar)
        for (const std::shared_ptr<Forma>& f : d_->recientes)
            if (f && LeerConForma(*f, l->texto, l->lits, l->corrimientos)) {
                l->forma = f;
                l->tokensAlDia = false;
                d_->Usada(f);
                break;
            }
    if (!l->forma) {
        Lexear(l->texto, l->tokens);
        l->tokensAlDia = true;
        l->lits.clear();
        for (size_t k = 0; k < l->tokens.size(); ++k)
            if (l->tokens[k].clase == Clase::Cadena) {
                l->literales.push_back(static_cast<int>(k));
                l->lits.push_back(l->tokens[k]);
            }
    }
    std::uint64_t hash = 0;
    if (guardar && !l->forma) {
        hash = HashDeForma(l->texto, l->tokens);
        if (auto it = d_->formas.find(hash); it != d_->formas.end() && EsLaForma(it->second->clave, l->texto, l->tokens)) {
            l->forma = it->second;
            d_->Usada(l->forma);
        }
    }
    if (!l->forma) {
        ++calculadas_;
        l->forma = std::make_shared<Forma>();
        Tokenizar(l->texto, l->tokens, l->editables, &l->presentes);
        l->leidos = true;
        {
            Lista L(l->texto, std::move(l->editables), nullptr, l->presentes);
            l->forma->rangos = ado::dialecto::Dividir(L).rangos;
            l->editables = L.Tomar();
        }
        l->forma->plantillas.resize(l->forma->rangos.size());
        l->forma->literales = l->literales;  // (also a text too long to be kept: its statements read them)
        if (guardar) {
            Forma& f = *l->forma;
            f.clave = ClaveDeForma(l->texto, l->tokens);
            f.tokens = l->tokens;
            f.ultimoAbierto = !f.literales.empty() && (l->tokens[static_cast<size_t>(f.literales.back())].marcas & kAbierto);
            if (d_->formas.size() >= static_cast<size_t>(kFormas)) d_->formas.clear();  // bounded: started again when full
            d_->formas[hash] = l->forma;
            d_->Usada(l->forma);
        }
    }
    r.lote_ = std::move(l);
    return r;
}

Traduccion Traductor::Traducir(const QString& sentencia) {
    Lote l = Dividir(sentencia);
    if (l.Cantidad() == 1) return l.Traducir(0);
    return TraducirSqlite(sentencia, esquema_.get());
}

namespace {

// The batch's tokens, moved from its form's when it was read against it.
void AlDia(LoteLeido& l) {
    if (l.tokensAlDia) return;
    MoverTokens(*l.forma, l.lits, l.corrimientos, l.tokens);
    l.tokensAlDia = true;
}

// One token of the batch, without moving the others.
Token TokenDe(const LoteLeido& l, int j) {
    if (l.tokensAlDia) return l.tokens[static_cast<size_t>(j)];
    const std::vector<int>& literales = l.forma->literales;
    const size_t k = static_cast<size_t>(std::lower_bound(literales.begin(), literales.end(), j) - literales.begin());
    if (k < literales.size() && literales[k] == j) return l.lits[k];
    Token t = l.forma->tokens[static_cast<size_t>(j)];
    if (k > 0) t.ini = static_cast<std::uint32_t>(t.ini + l.corrimientos[k - 1]);
    return t;
}

}  // namespace

int Traductor::Lote::Cantidad() const { return lote_ ? static_cast<int>(lote_->forma->rangos.size()) : 0; }

const QString& Traductor::Lote::Texto(int i) const {
    if (textos_.isEmpty() && lote_) {
        LoteLeido& l = *lote_;
        AlDia(l);
        for (const auto& [a, b] : l.forma->rangos) textos_ << TextoDePieza(l.texto, l.tokens, a, b);
    }
    return textos_[i];
}

const QString& Traductor::Lote::TextoLote() const {
    static const QString vacio;
    return lote_ ? lote_->texto : vacio;
}

std::pair<qsizetype, qsizetype> Traductor::Lote::Lugar(int i) const {
    const LoteLeido& l = *lote_;
    const auto [a, b] = l.forma->rangos[static_cast<size_t>(i)];
    const Token x = TokenDe(l, a);
    const Token y = TokenDe(l, b);
    return {x.ini, static_cast<qsizetype>(y.fin()) - x.ini};
}

Traduccion Traductor::Lote::Traducir(int i) {
    std::vector<ParametroEscrito> escritos;
    Traduccion r = TraducirEscritos(i, escritos);
    r.parametros.reserve(r.parametros.size() + static_cast<qsizetype>(escritos.size()));
    for (const ParametroEscrito& p : escritos) r.parametros << ValorDeParametro(p);
    return r;
}

const Traduccion& Traductor::Lote::TraducirEscritos(int i, std::vector<ParametroEscrito>& parametros) {
    LoteLeido& l = *lote_;
    Forma& forma = *l.forma;
    const auto [a, b] = forma.rangos[static_cast<size_t>(i)];
    // The literals of the statement, by their ordinal in it.
    const auto primero = std::lower_bound(forma.literales.begin(), forma.literales.end(), a);
    const auto ultimo = std::upper_bound(primero, forma.literales.end(), b);
    const size_t base = static_cast<size_t>(primero - forma.literales.begin());
    const int cuantos = static_cast<int>(ultimo - primero);
    auto escrito = [&](int ordinal) { return TextoLiteral(l.texto, l.lits[base + static_cast<size_t>(ordinal)]); };
    // Whether the statement's literals fit the rewrite `p`; then its parameters as written.
    auto valores = [&](const Plantilla& p) {
        if (p.todosFijos) {
            if (static_cast<int>(p.fijos.size()) != cuantos) return false;
            for (int k = 0; k < cuantos; ++k)
                if (escrito(k) != p.fijos[static_cast<size_t>(k)].second) return false;
        } else {
            for (const auto& [ordinal, texto] : p.fijos)
                if (ordinal >= cuantos || escrito(ordinal) != texto) return false;
        }
        parametros.clear();
        for (const auto& [ordinal, lectura] : p.parametros) {
            if (ordinal >= cuantos) return false;
            parametros.push_back(ParametroEscrito{escrito(ordinal), lectura});
        }
        return true;
    };
    auto entregar = [&](std::shared_ptr<const Plantilla> p) -> const Traduccion& {
        l.usadas.push_back(std::move(p));
        return l.usadas.back()->traduccion;
    };
    std::shared_ptr<const Plantilla>& guardada = forma.plantillas[static_cast<size_t>(i)];
    if (guardada && valores(*guardada)) return entregar(guardada);
    // Worked out with its values as parameters, and kept for the statements of its form.
    if (!l.leidos) {
        AlDia(l);
        Tokenizar(l.texto, l.tokens, l.editables, &l.presentes);
        l.leidos = true;
    }
    std::vector<Tok> propios(l.editables.begin() + a, l.editables.begin() + b + 1);
    Lista L(l.texto, std::move(propios), dueno_->esquema_.get(), l.presentes);
    auto p = std::make_shared<Plantilla>();
    p->traduccion = TraducirParametrizada(L, p.get());
    p->traduccion.parametros.clear();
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
    if (!valores(*p)) {
        // (Cannot happen: the literals are the rewrite's own.) Worked out again with its
        // literals left in the text, not kept.
        std::vector<Tok> otra(l.editables.begin() + a, l.editables.begin() + b + 1);
        Lista M(l.texto, std::move(otra), dueno_->esquema_.get(), l.presentes);
        auto sola = std::make_shared<Plantilla>();
        sola->traduccion = TraducirParametrizada(M, nullptr);
        parametros.clear();
        return entregar(std::move(sola));
    }
    guardada = p;
    return entregar(std::move(p));
}

QString ValorDeParametro(const ParametroEscrito& p) { return interno::ValorDeParametro(p.escrito, p.lectura); }

}  // namespace ado::dialecto
