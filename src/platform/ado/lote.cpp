// The split of a batch into its statements: at ";" and at the line breaks where a
// statement starts, outside literals, [names], comments, parentheses, CASE and BEGIN ... END.
#include "platform/ado/dialecto_interno.h"

namespace ado::dialecto {

using namespace interno;
namespace interno {

}  // namespace interno

namespace interno {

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

Division Dividir(const Lista& L, bool conTextos) {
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
                if (conTextos) piezas << L.Original(lote, inicio, hasta - 1).trimmed();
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
            if (si == 2 && L.EsClave(n, Clave::Else)) {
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
                vistaSinAs = L.EsClave(n, Clave::View);
            }
            if (w == kBegin && !L.EsClave(L.Sig(i), Clave::Tran) && !L.EsClave(L.Sig(i), Clave::Transaction)) ++bloques;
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
            const bool bloqueNuevo = w == kBegin && !L.EsClave(L.Sig(i), Clave::Tran) && !L.EsClave(L.Sig(i), Clave::Transaction);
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
                        if (w == kCreate) vistaSinAs = L.EsClave(L.Sig(i), Clave::View);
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

}  // namespace interno

}  // namespace ado::dialecto
