// The split of a batch into its statements: at ";" and at the line breaks where a
// statement starts, outside literals, [names], comments, parentheses, CASE and BEGIN ... END.
#include "platform/ado/lote.h"

namespace ado::dialecto {

namespace interno {

bool EsPalabraSentencia(Clave c) {
    static const ConjuntoClaves p = {"INSERT", "UPDATE", "DELETE",  "BEGIN", "COMMIT", "ROLLBACK", "SET",   "IF",
                                     "CREATE", "DROP",   "ALTER",   "DECLARE", "EXEC", "EXECUTE",  "TRUNCATE", "SELECT",
                                     "PRINT",  "WHILE",  "GRANT",   "REVOKE", "USE",   "WITH"};
    return p.Contiene(c);
}

namespace {
// A text of one line without ";" (most statements the program sends) is one piece, from
// its first significant token to its end: nothing splits it but ";", a line break
// before a statement's word or GO, or a statement's word after COMMIT, ROLLBACK or
// BEGIN. (-1: it may be split, or holds nothing significant; -2: it must be read.)
int PiezaUnica(const TokensLeidos& L) {
    int primero = -1;
    for (int i = 0; i < L.size(); ++i) {
        const Token& t = L[i];
        if (t.clase == Clase::Espacio || t.clase == Clase::Comentario) {
            if (t.marcas & kSaltoLinea) return -2;
            continue;
        }
        if (t.clase == Clase::PuntoComa) return -2;
        if (primero < 0) primero = i;
    }
    if (primero < 0) return -1;
    const Token& p = L[primero];
    if (p.clase == Clase::Palabra &&
        (p.clave == Clave::Go || p.clave == Clave::Commit || p.clave == Clave::Rollback || p.clave == Clave::Begin))
        return -2;
    return primero;
}
}  // namespace

Division Dividir(const TokensLeidos& L, bool conTextos) {
    Division division;
    QStringList& piezas = division.textos;
    if (const int unica = PiezaUnica(L); unica != -2) {
        if (unica >= 0) {
            if (conTextos) piezas << L.Original(unica, L.size() - 1).trimmed();
            division.rangos.emplace_back(unica, L.size() - 1);
        }
        return division;
    }
    int inicio = -1;           // first token of the current piece
    bool lineaNueva = true;    // a line break since the last significant token
    // State of the current piece.
    Clave primera = Clave::Ninguna;    // its first word
    bool insertEsperando = false;
    bool updateSinSet = false;
    bool vistaSinAs = false;
    int si = 0;                // 0 none, 1 condition, 2 body, 3 expecting the ELSE body, 4 ELSE body
    bool alterTabla = false;
    bool cteEsperando = false;  // WITH name AS (...) before its SELECT
    int casos = 0, bloques = 0;
    Clave anterior = Clave::Ninguna;   // previous significant word

    auto cerrar = [&](int hasta) {  // hasta: exclusive
        if (inicio >= 0) {
            // drop pieces that are only comments
            bool significativa = false;
            for (int k = inicio; k < hasta && !significativa; ++k) significativa = L.Significativo(k);
            if (significativa) {
                if (conTextos) piezas << L.Original(inicio, hasta - 1).trimmed();
                division.rangos.emplace_back(inicio, hasta - 1);
            }
        }
        inicio = -1;
        primera = Clave::Ninguna;
        insertEsperando = updateSinSet = vistaSinAs = alterTabla = cteEsperando = false;
        si = 0;
        casos = bloques = 0;
        anterior = Clave::Ninguna;
    };
    // Sub-state of the statement now being read (the IF body restarts it).
    auto empezarSentencia = [&](Clave w) {
        insertEsperando = w == Clave::Insert;
        updateSinSet = w == Clave::Update;
        vistaSinAs = false;
        alterTabla = w == Clave::Alter;
        cteEsperando = w == Clave::With;
    };
    // BEGIN that opens a block (not BEGIN TRAN[SACTION]).
    auto abreBloque = [&](int i) {
        return L.EsClave(i, Clave::Begin) && !L.EsClave(L.Sig(i), Clave::Tran) && !L.EsClave(L.Sig(i), Clave::Transaction);
    };
    for (int i = 0; i < L.size(); ++i) {
        const Token& t = L[i];
        if (t.clase == Clase::Espacio || t.clase == Clase::Comentario) {
            if (t.marcas & kSaltoLinea) lineaNueva = true;
            continue;
        }
        // GO on a line of its own
        if (lineaNueva && L.EsClave(i, Clave::Go) && L.Prof(i) == 0) {
            int n = i + 1;
            while (n < L.size() && L[n].clase == Clase::Espacio && !(L[n].marcas & kSaltoLinea)) ++n;
            if (n < L.size() && L[n].clase == Clase::Numero) {
                ++n;
                while (n < L.size() && L[n].clase == Clase::Espacio && !(L[n].marcas & kSaltoLinea)) ++n;
            }
            if (n >= L.size() || (L[n].marcas & kSaltoLinea) || L[n].clase == Clase::Comentario) {
                cerrar(i);
                i = n - 1;
                lineaNueva = false;
                continue;
            }
        }
        if (t.clase == Clase::PuntoComa && L.Prof(i) == 0 && casos == 0 && bloques == 0) {
            // "IF ... stmt; ELSE ..." stays one piece
            if (si == 2 && L.EsClave(L.Sig(i), Clave::Else)) {
                lineaNueva = false;
                continue;
            }
            cerrar(i);
            lineaNueva = false;
            continue;
        }
        const bool palabra = t.clase == Clase::Palabra;
        const Clave w = palabra ? t.clave : Clave::Ninguna;
        if (inicio < 0) {
            inicio = i;
            primera = w;
            empezarSentencia(w);
            if (w == Clave::If) si = 1;
            if (w == Clave::Create) vistaSinAs = L.EsClave(L.Sig(i), Clave::View);
            if (abreBloque(i)) ++bloques;
            anterior = w;
            lineaNueva = false;
            continue;
        }
        if (L.Prof(i) == 0 && palabra) {
            // Blocks and CASE
            if (w == Clave::Case) ++casos;
            else if (w == Clave::End) {
                if (casos > 0) --casos;
                else if (bloques > 0) --bloques;
            }
            const bool bloqueNuevo = abreBloque(i);
            if (casos == 0 && bloques == 0) {
                if (w == Clave::Else && si == 2) {
                    si = 3;
                    anterior = w;
                    lineaNueva = false;
                    continue;
                }
                if (EsPalabraSentencia(w) && w != Clave::With) {
                    bool parte = false;
                    if (si == 1 || si == 3) {  // the body of IF / ELSE starts
                        si = w == Clave::If ? 1 : (si == 1 ? 2 : 4);  // a nested IF takes the ELSE that follows
                        empezarSentencia(w);
                        if (bloqueNuevo) ++bloques;
                        anterior = w;
                        lineaNueva = false;
                        continue;
                    }
                    if (w == Clave::Select) {
                        if (insertEsperando || vistaSinAs || cteEsperando || anterior == Clave::Union || anterior == Clave::All ||
                            anterior == Clave::Except || anterior == Clave::Intersect || anterior == Clave::As)
                            parte = true;
                        insertEsperando = false;
                        cteEsperando = false;
                    } else if (w == Clave::Set && updateSinSet) {
                        parte = true;
                        updateSinSet = false;
                    } else if (alterTabla && (w == Clave::Drop || w == Clave::Alter) &&
                               (L.EsClave(L.Sig(i), Clave::Column) || L.EsClave(L.Sig(i), Clave::Constraint))) {
                        parte = true;
                    }
                    const bool trasTransaccion =
                        primera == Clave::Commit || primera == Clave::Rollback || (primera == Clave::Begin && bloques == 0);
                    if (!parte && (lineaNueva || trasTransaccion)) {
                        cerrar(i);
                        inicio = i;
                        primera = w;
                        empezarSentencia(w);
                        if (w == Clave::If) si = 1;
                        if (w == Clave::Create) vistaSinAs = L.EsClave(L.Sig(i), Clave::View);
                        if (bloqueNuevo) ++bloques;
                        anterior = w;
                        lineaNueva = false;
                        continue;
                    }
                    if (w == Clave::Set) updateSinSet = false;
                } else if (w == Clave::Values) {
                    insertEsperando = false;
                } else if (w == Clave::As && vistaSinAs) {
                    vistaSinAs = false;
                    anterior = Clave::As;
                    lineaNueva = false;
                    continue;
                }
            } else if (bloqueNuevo) {
                ++bloques;
            }
        }
        if (palabra) anterior = w;
        else if (t.clase != Clase::Abre && t.clase != Clase::Cierra) anterior = Clave::Ninguna;
        lineaNueva = false;
    }
    cerrar(L.size());
    return division;
}

}  // namespace interno

QStringList DividirLote(const QString& lote) {
    std::vector<Token> tokens;
    std::vector<Enlace> enlaces;
    Lexear(lote, tokens);
    Enlazar(tokens, enlaces);
    return interno::Dividir(TokensLeidos(lote, tokens, enlaces), true).textos;
}

}  // namespace ado::dialecto
