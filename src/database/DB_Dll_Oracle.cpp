// DB_Dll: the Oracle dialect. Statements are written for SQL Server; on an Oracle
// connection they are rewritten by a fixed list of text rules, and a batch is cut
// into single statements, its transaction statements becoming connection calls.
#include "database/DB_Dll.h"

#include "database/DB_Dll_Texto.h"

#include <QStringList>
#include <algorithm>

using dbtexto::Contiene;
using dbtexto::Reemplazar;
using plataforma::ErrorVB;

namespace {

// Error number thrown by ReglaTop and ReglaFechas when a statement cannot be taken apart the way
// they need.
constexpr long kArgumentoNoValido = 5;

// Case-insensitive search from `desde`. It returns -1 when the text is absent, which every caller
// tests with `< 0` or `>= 0`.
int Buscar(const QString& texto, const QString& que, int desde = 0) {
    return static_cast<int>(texto.indexOf(que, desde, Qt::CaseInsensitive));
}

// Rule 1: TOP n becomes a ROWNUM condition placed before GROUP BY / ORDER BY.
QString ReglaTop(const QString& s) {
    if (Buscar(s, QStringLiteral("top ")) < 0) return s;
    // The rule fires only if "top " occurs somewhere. The cut is made at the first "top" without
    // the blank, and the three letters are dropped.
    const int p = Buscar(s, QStringLiteral("top"));
    const QString cabeza = s.left(p);
    // For "SELECT TOP 5 a FROM t WHERE x=1 ORDER BY a": cabeza is "SELECT ", resto is "5 a FROM t
    // WHERE x=1 ORDER BY a", n is "5" and cuerpo is "a FROM t WHERE x=1 ORDER BY a".
    const QString resto = s.mid(p + 3).trimmed();
    const int blanco = static_cast<int>(resto.indexOf(u' '));
    // With nothing after the count, as in "SELECT TOP 5", there is no blank to cut at, so the
    // statement is rejected.
    if (blanco < 0)
        throw ErrorVB(kArgumentoNoValido,
                      QStringLiteral("No se puede separar la cantidad de filas de TOP en la sentencia: ") + s);
    const QString n = resto.left(blanco);
    QString cuerpo = resto.mid(blanco + 1);
    QString colaGroup, colaOrder;
    // GROUP BY wins: its tail runs to the end and so carries any ORDER BY after it, and colaOrder
    // stays empty. ORDER BY is looked for without a leading blank.
    if (Buscar(s, QStringLiteral(" GROUP BY ")) >= 0)
        colaGroup = s.mid(Buscar(s, QStringLiteral(" GROUP BY ")));
    else if (Buscar(s, QStringLiteral("ORDER BY ")) >= 0)
        colaOrder = s.mid(Buscar(s, QStringLiteral("ORDER BY ")));
    const QString cola = (colaGroup + colaOrder).trimmed();
    // The tail is taken out of the body so it can be put back after the ROWNUM condition. In the
    // example the body becomes "a FROM t WHERE x=1 " and the result ends "AND ROWNUM <= 5  ORDER
    // BY a".
    if (!cola.isEmpty()) cuerpo = Reemplazar(cuerpo, cola, QStringLiteral(" "));
    // WHERE is looked for in the whole statement, so an existing filter gets AND and a statement
    // without one gets WHERE.
    const QString condicion = Buscar(s, QStringLiteral(" WHERE ")) < 0 ? QStringLiteral(" WHERE ROWNUM <= ") + n
                                                                       : QStringLiteral(" AND ROWNUM <= ") + n;
    return cabeza + QStringLiteral(" ") + cuerpo + QStringLiteral(" ") + condicion + QStringLiteral(" ") + colaGroup +
           QStringLiteral(" ") + colaOrder;
}

// Rule 4: quoted date literals become TO_DATE('dd/mm/yyyy','DD/MM/YYYY').
QString ReglaFechas(QString s) {
    // `i` is where the search for the next opening apostrophe starts. A literal that is not a date
    // is skipped whole.
    int i = 0;
    for (;;) {
        const int q1 = static_cast<int>(s.indexOf(u'\'', i));
        if (q1 < 0) break;
        const int q2 = static_cast<int>(s.indexOf(u'\'', q1 + 1));
        // An apostrophe with no partner stops the rewrite with an error rather than guessing where
        // the text ends.
        if (q2 < 0)
            throw ErrorVB(kArgumentoNoValido,
                          QStringLiteral("Falta la comilla que cierra un texto en la sentencia: ") + s);
        const QString literal = s.mid(q1 + 1, q2 - q1 - 1);
        QDate fecha;
        if (dbtexto::EsFecha(literal, &fecha)) {
            const QString citado = QStringLiteral("'") + literal + QStringLiteral("'");
            const QString nuevo = QStringLiteral("TO_DATE('") + fecha.toString(QStringLiteral("dd/MM/yyyy")) +
                                  QStringLiteral("','DD/MM/YYYY')");
            // Go on right after this literal's replacement, wherever the earlier
            // occurrences moved it.
            const int antes = static_cast<int>(s.left(q1).count(citado, Qt::CaseInsensitive));
            s = Reemplazar(s, citado, nuevo);
            i = q1 + antes * static_cast<int>(nuevo.size() - citado.size()) + static_cast<int>(nuevo.size());
        } else {
            i = q2 + 1;
        }
    }
    // A date already inside TO_DATE('…','DD/MM/YYYY') is wrapped a second time. The loop strips
    // the outer call and its extra mask until no double wrapper is left.
    while (Buscar(s, QStringLiteral("TO_DATE(TO_DATE(")) >= 0) {
        s = Reemplazar(s, QStringLiteral("TO_DATE(TO_DATE("), QStringLiteral("TO_DATE("));
        s = Reemplazar(s, QStringLiteral("'DD/MM/YYYY'),'DD/MM/YYYY')"), QStringLiteral("'DD/MM/YYYY')"));
    }
    return s;
}

// The arguments of a call whose "(" is at `abre`: split at the top-level commas,
// outside literals. Sets *cierra to the ")" position; false when it is missing.
bool Argumentos(const QString& s, int abre, QStringList* args, int* cierra) {
    // nivel counts the open inner parentheses. Only commas and a ")" at level 0 belong to this
    // call. Text between apostrophes is skipped, and a doubled apostrophe just closes and reopens
    // it.
    int nivel = 0;
    bool enTexto = false;
    int inicio = abre + 1;
    for (int k = abre + 1; k < s.size(); ++k) {
        const QChar c = s[k];
        if (enTexto) {
            if (c == u'\'') enTexto = false;
            continue;
        }
        if (c == u'\'') enTexto = true;
        else if (c == u'(') ++nivel;
        else if (c == u')') {
            if (nivel == 0) {
                args->append(s.mid(inicio, k - inicio));
                *cierra = k;
                return true;
            }
            --nivel;
        } else if (c == u',' && nivel == 0) {
            args->append(s.mid(inicio, k - inicio));
            inicio = k + 1;
        }
    }
    // The text ended before the matching ")". The caller then only renames the function.
    return false;
}

// Rule 5: CHARINDEX(needle, text[, start]) becomes InStr(text, needle[, start]).
QString ReglaCharindex(const QString& s) {
    static const QString kNombre = QStringLiteral("Charindex");
    QString salida;
    int i = 0;
    for (;;) {
        const int pos = Buscar(s, kNombre, i);
        if (pos < 0) {
            salida += s.mid(i);
            break;
        }
        salida += s.mid(i, pos - i);
        int j = pos + static_cast<int>(kNombre.size());
        while (j < s.size() && s[j] == u' ') ++j;
        QStringList args;
        int cierra = -1;
        // Each argument is rewritten first, so a nested CHARINDEX is converted too. Then the first
        // two are swapped: "CHARINDEX('a', nombre, 2)" becomes "InStr(nombre, 'a', 2)".
        if (j < s.size() && s[j] == u'(' && Argumentos(s, j, &args, &cierra) && args.size() >= 2) {
            for (QString& a : args) a = ReglaCharindex(a).trimmed();
            std::swap(args[0], args[1]);
            salida += QStringLiteral("InStr(") + args.join(QStringLiteral(", ")) + QStringLiteral(")");
            i = cierra + 1;
        } else {
            // Without "(" or with fewer than two arguments, only the name changes. The search goes
            // on after the name, so it is not found again.
            salida += QStringLiteral("InStr");
            i = pos + static_cast<int>(kNombre.size());
        }
    }
    return salida;
}

// Rule 7: "= ''" after the first WHERE becomes IS NULL.
QString ReglaVacios(const QString& s, const QString& patron) {
    // Only text from the first WHERE on is rewritten: "UPDATE t SET a='' WHERE b=''" becomes
    // "UPDATE t SET a='' WHERE b IS NULL ", and the SET part keeps its empty text.
    const int w = Buscar(s, QStringLiteral("WHERE "));
    if (w < 0) return s;
    return s.left(w) + Reemplazar(s.mid(w), patron, QStringLiteral(" IS NULL "));
}

// Rule 8: style 103 of a converted date becomes the DD/MM/YYYY mask.
QString Regla103(QString s) {
    // The search is case-sensitive. A 103 counts only when the nearest "(" before it is the
    // TO_CHAR( made from CONVERT(NVARCHAR,. For example, "CONVERT(NVARCHAR, f, 103)" ends as
    // "TO_CHAR( f, 'DD/MM/YYYY')".
    int pos = static_cast<int>(s.indexOf(QStringLiteral("103")));
    while (pos >= 0) {
        const int parentesis = static_cast<int>(s.lastIndexOf(u'(', pos));
        if (parentesis >= 7 && s.mid(parentesis - 7, 8).compare(QStringLiteral("TO_CHAR("), Qt::CaseInsensitive) == 0)
            s.replace(pos, 3, QStringLiteral("'DD/MM/YYYY'"));
        // Searching from pos + 3 lands inside the inserted mask, which holds no 103, so a replaced
        // spot is never visited twice.
        pos = static_cast<int>(s.indexOf(QStringLiteral("103"), pos + 3));
    }
    return s;
}

}  // namespace

QString DB_Dll::ORACLE_Dicc(const QString& Valor) const {
    // On any other connection the text goes back untouched.
    if (!Contiene(gConnString, QStringLiteral("ORACLE"))) return Valor;
    // A lone word is a name, not a statement. Only LEN, in any case, is renamed.
    if (dbtexto::CantidadPalabras(Valor) < 2)
        return Valor.toUpper() == QLatin1String("LEN") ? QStringLiteral("LENGTH") : Valor;

    // The order counts. TOP needs the original SQL Server text, and the 103 rule needs the
    // TO_CHAR( that the CONVERT rule creates before it.
    QString s = ReglaTop(Valor);
    // LEN is matched only after a blank and with up to four blanks before "(". Other spacings are
    // left as they are.
    for (const char* len : {" LEN(", " LEN (", " LEN  (", " LEN   (", " LEN    ("})
        s = Reemplazar(s, QString::fromLatin1(len), QStringLiteral(" LENGTH("));
    s.replace(u'[', u'"');
    s.replace(u']', u'"');
    s = ReglaFechas(s);
    s = ReglaCharindex(s);
    s = Reemplazar(s, QStringLiteral("CONVERT(NVARCHAR,"), QStringLiteral("TO_CHAR("));
    s = Reemplazar(s, QStringLiteral("CONVERT(INT,"), QStringLiteral("TO_NUMBER("));
    if (Buscar(s, QStringLiteral("WHERE ")) >= 0) {
        s = ReglaVacios(s, QStringLiteral("= ''"));
        s = ReglaVacios(s, QStringLiteral("=''"));
    }
    s = Regla103(s);
    s = Reemplazar(s, QStringLiteral("SUBSTRING("), QStringLiteral("SUBSTR("));
    s = Reemplazar(s, QStringLiteral("ISNULL("), QStringLiteral("NVL("));
    return s;
}

// The empty text tells EjecutaScriptOracle to skip the piece, because these SQL Server constructs
// have no rewrite.
QString DB_Dll::FiltraSentenciaOracle(const QString& Sentencia) {
    if (Contiene(Sentencia, QStringLiteral("SET NOCOUNT")) || Contiene(Sentencia, QStringLiteral("IF NOT EXIST")))
        return QString();
    return Sentencia;
}

QString DB_Dll::EjecutaScriptOracle(QString& Sentencia, long& RecordsAffected) {
    const QString crlf = QStringLiteral("\r\n");
    QString t = Sentencia;
    // GO separators and line breaks become blanks, so the batch is one line that the keyword
    // search below can cut.
    t = Reemplazar(t, QStringLiteral("SET NOCOUNT ON"), QString());
    t = Reemplazar(t, QStringLiteral("SET NOCOUNT OFF"), QString());
    t = Reemplazar(t, QStringLiteral(" GO "), QStringLiteral(" "));
    t = Reemplazar(t, crlf + QStringLiteral("GO "), QStringLiteral(" "));
    t = Reemplazar(t, crlf + QStringLiteral("GO "), QStringLiteral(" "));
    t = Reemplazar(t, crlf + QStringLiteral("GO") + crlf, QStringLiteral(" "));
    t = Reemplazar(t, crlf, QStringLiteral(" "));
    t = Reemplazar(t, QStringLiteral("\r"), QStringLiteral(" "));
    // Each long form is replaced before its short form. Otherwise "BEGIN TRANS" would turn "BEGIN
    // TRANSACTION" into "SET TRANSACTIONACTION".
    t = Reemplazar(t, QStringLiteral("BEGIN TRANSACTION"), QStringLiteral("SET TRANSACTION"));
    t = Reemplazar(t, QStringLiteral("BEGIN TRANS"), QStringLiteral("SET TRANSACTION"));
    t = Reemplazar(t, QStringLiteral("COMMIT TRANSACTION"), QStringLiteral("COMMIT"));
    t = Reemplazar(t, QStringLiteral("COMMIT TRANS"), QStringLiteral("COMMIT"));
    t = Reemplazar(t, QStringLiteral("ROLLBACK TRANSACTION"), QStringLiteral("ROLLBACK"));
    t = Reemplazar(t, QStringLiteral("ROLLBACK TRANS"), QStringLiteral("ROLLBACK"));
    // The caller's text now holds the normalised batch. The loop below then cuts it down piece by
    // piece.
    Sentencia = t;

    static const QStringList kClaves{
        QStringLiteral("INSERT "), QStringLiteral("DELETE "),          QStringLiteral("UPDATE "),
        QStringLiteral("CREATE "), QStringLiteral("DROP "),            QStringLiteral("ALTER "),
        QStringLiteral("SET TRANSACTION"), QStringLiteral("COMMIT"),   QStringLiteral("ROLLBACK"),
        QStringLiteral("IF NOT EXIST"),    QStringLiteral("IF EXIST"), QStringLiteral("GRANT ")};
    // Returns the earliest position of any keyword at or after `desde`, or -1 when there is none.
    auto primera = [](const QString& texto, int desde) {
        int menor = -1;
        for (const QString& k : kClaves) {
            const int p = Buscar(texto, k, desde);
            if (p >= 0 && (menor < 0 || p < menor)) menor = p;
        }
        return menor;
    };
    constexpr int kUltimaPosicion = 1999999;

    for (;;) {
        const int inicio = primera(Sentencia, 0);
        if (inicio < 0) break;
        // The search starts one past this piece's own keyword so it does not find that keyword
        // again. The next keyword marks where this piece ends.
        const int fin = primera(Sentencia, inicio + 1);
        // With no later keyword, the piece runs to the end of the text, counted at most up to
        // kUltimaPosicion.
        const int largo = fin >= 0 ? fin - inicio : std::max(0, std::min<int>(Sentencia.size(), kUltimaPosicion) - inicio);
        const QString pieza = Sentencia.mid(inicio, largo).trimmed();
        // "BEGIN TRANSACTION INSERT INTO t VALUES (1) COMMIT TRANSACTION" gives three pieces:
        // BeginTrans, the INSERT run through ORACLE_Dicc, then CommitTrans.
        if (pieza.compare(QStringLiteral("SET TRANSACTION"), Qt::CaseInsensitive) == 0) {
            gCnn->BeginTrans();
        } else if (pieza.compare(QStringLiteral("COMMIT"), Qt::CaseInsensitive) == 0) {
            gCnn->CommitTrans();
        } else if (pieza.compare(QStringLiteral("ROLLBACK"), Qt::CaseInsensitive) == 0) {
            gCnn->RollbackTrans();
        } else {
            const QString sql = FiltraSentenciaOracle(ORACLE_Dicc(pieza));
            if (!sql.trimmed().isEmpty()) {
                long afectados = 0;
                gCnn->Execute(sql, &afectados, ado::adCmdUnspecified);
                // RecordsAffected is added to, not set, so it also keeps the value it had before
                // this call.
                RecordsAffected += afectados;  // only pieces that ran count
            }
        }
        // Text before the first keyword is dropped with the piece. Once no keyword is left,
        // Sentencia holds only the remainder.
        Sentencia = Sentencia.mid(inicio + largo);
    }
    ado::Errors& errores = gCnn->errors();
    // One leftover error with number 265929 is cleared. Any other set of errors stays for the
    // caller.
    if (errores.Count() == 1 && errores.Item(0).Number == 265929) errores.Clear();
    return QString();
}
