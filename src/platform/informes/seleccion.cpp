/*
 * Turns a selection formula into a SQL WHERE condition in two passes: Lexer cuts the whole text
 * into tokens that always end in one Fin token, and Parser walks them by recursive descent (OR
 * over AND over NOT and parentheses over single comparisons). The parser writes every literal
 * itself and records each table the formula names. Errors from both passes go through Falla with a
 * 1-based position. TraducirOrden and LeerAsignacion read sort fields and formula assignments
 * directly, with one regular expression or a split at the first "=".
 */
#include "platform/informes/seleccion.h"

#include "platform/error.h"
#include "platform/informes/disenio.h"

#include <QRegularExpression>

namespace informes {
namespace {

using plataforma::ErrorVB;

// Y, O and No are the keywords AND, OR and NOT; Fin closes every token list.
enum class Tok { Campo, Texto, Numero, Operador, Abre, Cierra, Y, O, No, Fin };

struct Token {
    Tok tipo = Tok::Fin;
    QString a, b;  // Campo: table, field; Texto/Numero: value; Operador: the operator
    int pos = 0;   // 1-based position in the formula
};

// Each lexing or parsing error ends here as ErrSeleccionInvalida; the message carries the position
// and the reason, not the formula's text.
[[noreturn]] void Falla(const QString& formula, int pos, const QString& motivo) {
    Q_UNUSED(formula);
    throw ErrorVB(ErrSeleccionInvalida,
                  QStringLiteral("La fórmula de selección no es válida (posición %1): %2").arg(pos).arg(motivo),
                  QStringLiteral("LibReporte"));
}

// Letters, digits and "_" count as part of a word: this keeps keywords standing alone and refuses
// a number glued to a name, such as "12ab".
bool EsLetra(QChar c) { return c.isLetterOrNumber() || c == '_'; }

class Lexer {
public:
    // Only a reference to the formula is kept, so the string must outlive the lexer, as it does
    // inside TraducirSeleccion.
    explicit Lexer(const QString& f) : f_(f) {}

    // A lexing error throws out of the loop, so a list is returned only when complete; the parser
    // relies on its last token being Fin.
    std::vector<Token> Todos() {
        std::vector<Token> v;
        for (;;) {
            Token t = Siguiente();
            v.push_back(t);
            if (t.tipo == Tok::Fin) break;
        }
        return v;
    }

private:
    // A keyword (AND / OR / NOT) starting at i, standing alone.
    bool Palabra(int i, const char* palabra) const {
        int n = int(qstrlen(palabra));
        if (i + n > f_.size()) return false;
        // The comparison ignores letter case, and the checks around it stop "ORDEN" or "XAND" from
        // reading as keywords.
        if (f_.mid(i, n).compare(QLatin1String(palabra), Qt::CaseInsensitive) != 0) return false;
        if (i > 0 && EsLetra(f_.at(i - 1))) return false;
        return i + n == f_.size() || !EsLetra(f_.at(i + n));
    }

    // Is the apostrophe at i the end of a quoted value?
    bool CierraTexto(int i) const {
        // Looks past blanks at what follows the apostrophe: the end, ")", the start of a
        // comparison operator, or a standalone AND/OR means the value has ended.
        int j = i + 1;
        while (j < f_.size() && f_.at(j).isSpace()) ++j;
        if (j >= f_.size()) return true;
        QChar c = f_.at(j);
        if (c == ')' || c == '=' || c == '<' || c == '>' || c == '!') return true;
        return Palabra(j, "AND") || Palabra(j, "OR");
    }

    Token Siguiente() {
        while (i_ < f_.size() && f_.at(i_).isSpace()) ++i_;
        Token t;
        // The position is taken after the blanks, so an error points at the token's first
        // character; at the end, Fin gets the length plus one.
        t.pos = i_ + 1;
        if (i_ >= f_.size()) return t;
        QChar c = f_.at(i_);
        if (c == '{') {
            // The first "}" ends the field, so a field name cannot hold one; it is split at its
            // first dot, so any later dots stay in the field name.
            int fin = f_.indexOf('}', i_ + 1);
            if (fin < 0) Falla(f_, t.pos, QStringLiteral("falta la llave de cierre del campo"));
            QString dentro = f_.mid(i_ + 1, fin - i_ - 1);
            int punto = dentro.indexOf('.');
            if (punto < 0) Falla(f_, t.pos, QStringLiteral("el campo debe escribirse {TABLA.CAMPO}"));
            t.tipo = Tok::Campo;
            t.a = dentro.left(punto).trimmed();
            t.b = dentro.mid(punto + 1).trimmed();
            static const QRegularExpression reTabla(QStringLiteral("^[A-Za-z_@#][A-Za-z0-9_@#$]*$"));
            if (!reTabla.match(t.a).hasMatch()) Falla(f_, t.pos, QStringLiteral("nombre de tabla inválido"));
            if (t.b.isEmpty()) Falla(f_, t.pos, QStringLiteral("falta el nombre del campo"));
            // The field name is later written between [ ], so brackets, braces, quotes and control
            // characters are refused here.
            for (QChar x : t.b)
                if (x == '[' || x == ']' || x == '{' || x == '\'' || x == '"' || x.category() == QChar::Other_Control)
                    Falla(f_, t.pos, QStringLiteral("nombre de campo inválido"));
            i_ = fin + 1;
            return t;
        }
        if (c == '\'') {
            QString valor;
            int j = i_ + 1;
            for (;;) {
                if (j >= f_.size()) Falla(f_, t.pos, QStringLiteral("falta el apóstrofo de cierre"));
                QChar x = f_.at(j);
                if (x == '\'') {
                    // Example: 'O''Higgins' gives the value O'Higgins.
                    if (j + 1 < f_.size() && f_.at(j + 1) == '\'') {  // doubled: one apostrophe
                        valor += '\'';
                        j += 2;
                        continue;
                    }
                    // Example: in {C.NOMBRE} = 'D'Angelo', the apostrophe after D is followed by
                    // "Angelo", which is not a keyword, so it stays in the value; the last one is
                    // followed by the end and closes it.
                    if (CierraTexto(j)) break;
                    valor += '\'';  // an apostrophe inside the value
                    ++j;
                    continue;
                }
                valor += x;
                ++j;
            }
            // The value is kept without quotes; Operando re-quotes it through LiteralTexto.
            t.tipo = Tok::Texto;
            t.a = valor;
            i_ = j + 1;
            return t;
        }
        // A sign or a dot starts a number only when a digit or a dot follows, so a lone "-" falls
        // through to the final error.
        if (c.isDigit() || ((c == '-' || c == '+' || c == '.') && i_ + 1 < f_.size() &&
                            (f_.at(i_ + 1).isDigit() || f_.at(i_ + 1) == '.'))) {
            static const QRegularExpression reNum(QStringLiteral("^[-+]?(\\d+(\\.\\d*)?|\\.\\d+)"));
            auto m = reNum.match(f_.mid(i_));
            if (!m.hasMatch()) Falla(f_, t.pos, QStringLiteral("número inválido"));
            QString n = m.captured(0);
            int fin = i_ + int(n.size());
            // A number running straight into a word character or a dot is refused: "1.2.3" matches
            // "1.2" and then meets ".".
            if (fin < f_.size() && (EsLetra(f_.at(fin)) || f_.at(fin) == '.'))
                Falla(f_, t.pos, QStringLiteral("número inválido"));
            // The "+" goes first so that "+.5" still gets its leading zero: "+5" gives 5, "7."
            // gives 7, ".5" gives 0.5, "-.5" gives -0.5.
            if (n.startsWith('+')) n.remove(0, 1);
            if (n.endsWith('.')) n.chop(1);
            if (n.startsWith('.')) n.prepend('0');
            if (n.startsWith("-.")) n.insert(1, '0');
            t.tipo = Tok::Numero;
            t.a = n;
            i_ = fin;
            return t;
        }
        if (c == '(') { ++i_; t.tipo = Tok::Abre; return t; }
        if (c == ')') { ++i_; t.tipo = Tok::Cierra; return t; }
        // Two-character forms are <>, <=, >= and !=; "!=" is written as "<>", and a lone "!" is
        // refused.
        if (c == '=' || c == '<' || c == '>' || c == '!') {
            QString op(c);
            if (i_ + 1 < f_.size()) {
                QChar d = f_.at(i_ + 1);
                if ((c == '<' && (d == '>' || d == '=')) || (c == '>' && d == '=') || (c == '!' && d == '='))
                    op += d;
            }
            if (op == "!") Falla(f_, t.pos, QStringLiteral("operador \"!\" desconocido"));
            i_ += int(op.size());
            t.tipo = Tok::Operador;
            t.a = op == "!=" ? QStringLiteral("<>") : op;
            return t;
        }
        if (Palabra(i_, "AND")) { i_ += 3; t.tipo = Tok::Y; return t; }
        if (Palabra(i_, "OR")) { i_ += 2; t.tipo = Tok::O; return t; }
        if (Palabra(i_, "NOT")) { i_ += 3; t.tipo = Tok::No; return t; }
        // Anything else is refused, naming the whole word (for example LIKE) or, when no word
        // starts here, the single character.
        int j = i_;
        while (j < f_.size() && EsLetra(f_.at(j))) ++j;
        QString palabra = j > i_ ? f_.mid(i_, j - i_) : QString(c);
        Falla(f_, t.pos, QStringLiteral("no se admite \"%1\"").arg(palabra));
    }

    const QString& f_;
    int i_ = 0;
};

class Parser {
public:
    // Permitted tables are keyed by their upper-cased name and keep the spelling given; names
    // differing only in case keep the last one.
    Parser(const QString& f, std::vector<Token> toks, const QStringList& permitidas)
        : f_(f), t_(std::move(toks)) {
        for (const QString& p : permitidas) permitidas_.insert(p.toUpper(), p);
    }

    // A formula that is empty or only blanks gives an empty Condicion; tokens left after a full
    // expression are refused.
    Condicion Traducir() {
        Condicion c;
        if (t_.front().tipo == Tok::Fin) return c;
        c.sql = Expresion();
        if (Actual().tipo != Tok::Fin) Falla(f_, Actual().pos, QStringLiteral("sobra texto al final"));
        c.tablas = tablas_;
        return c;
    }

private:
    const Token& Actual() const { return t_[k_]; }
    Token Tomar() { return t_[k_ < t_.size() - 1 ? k_++ : k_]; }

    // OR binds loosest and AND tighter, the same order SQL uses, so rewriting the terms in their
    // own order keeps the meaning.
    QString Expresion() {
        QString s = Conjuncion();
        while (Actual().tipo == Tok::O) {
            Tomar();
            s += QStringLiteral(" OR ") + Conjuncion();
        }
        return s;
    }
    QString Conjuncion() {
        QString s = Unario();
        while (Actual().tipo == Tok::Y) {
            Tomar();
            s += QStringLiteral(" AND ") + Unario();
        }
        return s;
    }
    // Every NOT and "(" goes one level deeper; a formula nested deeper than any
    // selection needs is refused before it can exhaust the stack.
    struct Nivel {
        Parser& p;
        explicit Nivel(Parser& parser) : p(parser) {
            // Example: the 101st nested "(" or NOT is refused; the destructor undoes the count as
            // each level returns.
            if (++p.nivel_ > kNivelMaximoSeleccion)
                Falla(p.f_, p.Actual().pos,
                      QStringLiteral("tiene más de %1 paréntesis o NOT anidados").arg(kNivelMaximoSeleccion));
        }
        ~Nivel() { --p.nivel_; }
    };
    QString Unario() {
        if (Actual().tipo == Tok::No) {
            Nivel n(*this);
            Tomar();
            // NOT takes only the next unary term, so NOT A AND B reads as (NOT A) AND B.
            return QStringLiteral("NOT ") + Unario();
        }
        if (Actual().tipo == Tok::Abre) {
            Nivel n(*this);
            Tomar();
            QString s = Expresion();
            if (Actual().tipo != Tok::Cierra) Falla(f_, Actual().pos, QStringLiteral("falta el paréntesis de cierre"));
            Tomar();
            return QStringLiteral("(") + s + QStringLiteral(")");
        }
        return Comparacion();
    }
    QString Operando(bool* esCampo) {
        Token t = Tomar();
        *esCampo = false;
        switch (t.tipo) {
            case Tok::Campo: {
                // Example: with "Clientes" permitted, {clientes.Nombre} gives Clientes.[Nombre],
                // and tablas gets CLIENTES once, in order of first use.
                auto it = permitidas_.find(t.a.toUpper());
                if (it == permitidas_.end())
                    Falla(f_, t.pos, QStringLiteral("la tabla %1 no es una tabla de este informe").arg(t.a));
                if (!tablas_.contains(it.key())) tablas_ << it.key();
                *esCampo = true;
                return it.value() + QStringLiteral(".[") + t.b + QStringLiteral("]");
            }
            case Tok::Texto: return LiteralTexto(t.a);
            case Tok::Numero: return t.a;
            // Fin means the formula ran out; any other token (an operator, a parenthesis, a
            // keyword) is out of place.
            case Tok::Fin: Falla(f_, t.pos, QStringLiteral("la fórmula termina antes de tiempo"));
            default: Falla(f_, t.pos, QStringLiteral("se esperaba un campo o un valor"));
        }
    }
    QString Comparacion() {
        // Saved before the operands are taken, so the no-field error points at the start of the
        // comparison.
        int pos = Actual().pos;
        bool c1 = false, c2 = false;
        QString izq = Operando(&c1);
        if (Actual().tipo != Tok::Operador)
            Falla(f_, Actual().pos, QStringLiteral("se esperaba un operador de comparación"));
        QString op = Tomar().a;
        QString der = Operando(&c2);
        // Each comparison is exactly operand, operator, operand, with at least one field: '1' =
        // '1' is refused.
        if (!c1 && !c2) Falla(f_, pos, QStringLiteral("la comparación no nombra ningún campo"));
        return izq + QLatin1Char(' ') + op + QLatin1Char(' ') + der;
    }

    const QString& f_;
    std::vector<Token> t_;
    size_t k_ = 0;
    int nivel_ = 0;
    QHash<QString, QString> permitidas_;
    QStringList tablas_;
};

}  // namespace

// Example: O'Higgins gives 'O''Higgins'; an empty value gives ''.
QString LiteralTexto(const QString& valor) {
    QString v = valor;
    v.replace('\'', QStringLiteral("''"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// The whole formula is lexed before parsing, so a lexical error anywhere is reported ahead of a
// grammar error earlier in the text.
Condicion TraducirSeleccion(const QString& formula, const QStringList& tablasPermitidas) {
    Lexer lx(formula);
    Parser p(formula, lx.Todos(), tablasPermitidas);
    return p.Traducir();
}

QString TraducirOrden(const QString& campo, const QStringList& tablasPermitidas) {
    // The sign is required; the lazy field match leaves trailing blanks outside the name, and
    // quotes, brackets and braces are refused in it.
    static const QRegularExpression re(
        QStringLiteral("^\\s*([+-])\\s*\\{\\s*([A-Za-z_@#][A-Za-z0-9_@#$]*)\\s*\\.\\s*([^\\[\\]{}'\"]+?)\\s*\\}\\s*$"));
    auto m = re.match(campo);
    if (!m.hasMatch())
        throw ErrorVB(ErrSeleccionInvalida,
                      QStringLiteral("El campo de orden \"%1\" no tiene la forma +{TABLA.CAMPO}").arg(campo.left(60)),
                      QStringLiteral("LibReporte"));
    // Example: with "VENTAS" permitted, -{ventas.Fecha} gives VENTAS.[Fecha] DESC, spelled as in
    // the list; the first case-insensitive match wins.
    for (const QString& t : tablasPermitidas)
        if (t.compare(m.captured(2), Qt::CaseInsensitive) == 0)
            return t + QStringLiteral(".[") + m.captured(3) + QStringLiteral("]") +
                   (m.captured(1) == "-" ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    throw ErrorVB(ErrSeleccionInvalida,
                  QStringLiteral("El campo de orden nombra la tabla %1, que no es una tabla de este informe").arg(m.captured(2)),
                  QStringLiteral("LibReporte"));
}

AsignacionFormula LeerAsignacion(const QString& texto) {
    AsignacionFormula a;
    if (texto.trimmed().isEmpty()) return a;
    // The split is at the first "=", so the value may hold more: TITULO = 'A=B' gives TITULO and
    // A=B.
    int igual = texto.indexOf('=');
    if (igual < 0)
        throw ErrorVB(ErrFormulaInvalida,
                      QStringLiteral("La fórmula \"%1\" no tiene la forma NOMBRE = 'valor'").arg(texto.left(60)),
                      QStringLiteral("LibReporte"));
    a.nombre = texto.left(igual).trimmed().toUpper();
    if (a.nombre.isEmpty())
        throw ErrorVB(ErrFormulaInvalida, QStringLiteral("A la fórmula \"%1\" le falta el nombre").arg(texto.left(60)),
                      QStringLiteral("LibReporte"));
    // Blanks outside the quotes are dropped before they are looked at; blanks inside them are
    // kept.
    QString v = texto.mid(igual + 1).trimmed();
    // The value stands between the first and the last apostrophe, whatever it holds.
    // A doubled apostrophe inside it stands for one (O''Higgins); a single one is taken
    // as it stands (D'Angelo).
    if (v.size() >= 2 && v.startsWith('\'') && v.endsWith('\''))
        v = v.mid(1, v.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    else if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"')) v = v.mid(1, v.size() - 2);
    // A double-quoted value loses its quotes only, and an unquoted value is kept trimmed as it
    // stands.
    a.valor = v;
    return a;
}

void AgregarAsignaciones(const QStringList& textos, QHash<QString, QString>& destino) {
    // Blank texts are skipped, and insert lets a later name replace an earlier one; a malformed
    // text throws, leaving the entries before it already inserted.
    for (const QString& t : textos) {
        AsignacionFormula a = LeerAsignacion(t);
        if (!a.nombre.isEmpty()) destino.insert(a.nombre, a.valor);
    }
}

}  // namespace informes
