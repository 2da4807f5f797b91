#pragma once
// The rewrite of one connection: its schema, and what it has already rewritten, by the
// form of the text (its tokens with each literal's contents left out).
#include "platform/ado/esquema.h"
#include "platform/ado/sentencia.h"
#include "platform/ado/valores.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace ado::dialecto {

// A parameter of a statement's rewrite as the statement gives it: its literal as
// written (part of the text it was read from) and how the literal is read.
struct ParametroEscrito {
    QStringView escrito;
    Lectura lectura = Lectura::Texto;
};
// The value such a parameter takes (as `Traduccion::parametros` holds it): false, with
// the server's error, when the literal does not convert into what it meets.
bool ValorDeParametro(const ParametroEscrito& p, QString* valor, ErrorConversion* error = nullptr);


struct LoteLeido;
namespace interno {
struct Forma;
// How many units `a` and `b` have alike from their start (at most `n`); and how many
// the `n` units before `a` and before `b` have alike from their end.
qsizetype PrefijoComun(const char16_t* a, const char16_t* b, qsizetype n);
qsizetype SufijoComun(const char16_t* a, const char16_t* b, qsizetype n);
}  // namespace interno

// The rewrite of one connection: its schema, and what it has already rewritten, by
// the form of the text (its tokens with each literal's contents left out): a text of
// a known form is read into tokens once, its literals become the parameters of the
// form's rewrite, and nothing else is worked out again. Bounded: when it holds
// kFormas forms it is emptied and starts again. A rewrite is kept with the fingerprint
// of the schema and used only under that schema.
class Traductor {
public:
    Traductor();
    ~Traductor();
    Traductor(const Traductor&) = delete;
    Traductor& operator=(const Traductor&) = delete;

    // The schema the rewrite reads (null: none). A rewrite kept is used only under the
    // schema it was made under (the same fingerprint); those of another are forgotten,
    // and so are the types kept of its sources' columns. A schema changed in place (the
    // upgrade's, as each object is read again) is given again after each change.
    void FijarEsquema(std::shared_ptr<const Esquema> esquema);
    // Forgets what was rewritten (after a change of the schema).
    void Olvidar();

    // A batch split into statements, each one then rewritten on demand.
    class Lote {
    public:
        int Cantidad() const;
        const QString& Texto(int i) const;  // the statement's SQL Server text
        // The batch's text, and where statement i lies in it (start and length; its
        // text is that part, trimmed): for its messages, nothing cut out before.
        const QString& TextoLote() const;
        std::pair<qsizetype, qsizetype> Lugar(int i) const;
        Traduccion Traducir(int i);         // its rewrite
        // The same rewrite without copying it: the rewrite of the statement's form,
        // held while the Lote is, and its parameters as written in `parametros` (emptied
        // first, its room kept). The values of the rewrite's parameters ?1, ?2 ... are
        // the rewrite's own `parametros` (most often none) followed by those of
        // `parametros` (ValorDeParametro), which Traducir gives in one list.
        const Traduccion& TraducirEscritos(int i, std::vector<ParametroEscrito>& parametros);
    private:
        friend class Traductor;
        Traductor* dueno_ = nullptr;
        std::shared_ptr<LoteLeido> lote_;
        // The statements' texts, made when first asked for: the first one's, the others'.
        mutable QString primero_;
        mutable QStringList textos_;
        mutable bool textosHechos_ = false;
    };
    Lote Dividir(const QString& lote);
    // One statement (a batch of several is worked out whole, as TraducirSqlite does).
    Traduccion Traducir(const QString& sentencia);
    // How many splits and statement rewrites were worked out, not taken from the cache.
    std::uint64_t Calculadas() const { return calculadas_; }
    // Every statement worked out anew with its literals written in its text (none made
    // a parameter, nothing kept): what the kept rewrites are checked against.
    void FijarEnLinea(bool enLinea);

private:
    // `forma` is the form of the batch read now, after the one read before.
    void Seguida(const std::shared_ptr<interno::Forma>& forma);

    struct Datos;
    std::unique_ptr<Datos> d_;
    std::shared_ptr<const Esquema> esquema_;
    std::uint64_t huellaVista_ = 0;  // esquema_'s fingerprint when it was given
    std::uint64_t calculadas_ = 0;
};

}  // namespace ado::dialecto
