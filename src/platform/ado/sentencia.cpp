// The rewrite of one statement as a whole: its kind by its first words (a query or a
// change of rows, a schema statement, a transaction, an option, IF), the checks of what
// the engine cannot run, and the rules that kind takes.
#include "platform/ado/sentencia.h"

#include "platform/ado/ddl.h"
#include "platform/ado/reglas.h"

namespace ado::dialecto {

namespace interno {

namespace {

// The last token of the statement, before a closing ";".
int UltimoDeSentencia(const Lista& L) {
    int fin = L.Ant(L.size());
    while (fin >= 0 && L.EsTipo(fin, T::PuntoComa)) fin = L.Ant(fin);
    return fin;
}

// The target of UPDATE or DELETE with a FROM of its own, found among its sources:
// the rows it changes are those of the target's rows the FROM and WHERE give, named by
// their rowid, the whole FROM and WHERE kept as a query (joins of any kind, the
// target's own conditions where the server has them):
// ... WHERE rowid IN (SELECT target.rowid FROM ... WHERE ...).
void FilasDelObjetivo(Lista& L, const Arbol& a, const Fuente& f) {
    const int ref = f.alias >= 0 ? f.alias : f.nombre;
    L.Anteponer(a.desde, QStringLiteral("WHERE rowid IN (SELECT ") + NombreSqlite(SinDelimitar(L.Cadena(ref))) +
                             QStringLiteral(".rowid "));
    L.Agregar(UltimoDeSentencia(L), QStringLiteral(")"));
}

// Whether a value of an UPDATE's SET names, without its source's name, a column that
// may be another source's than the target: one the target does not hold, or one that
// another source holds too or may hold (its columns not known), which the server
// refuses as ambiguous (209). Worked out by the join, the engine finds it there, or
// refuses it as the server does.
bool ValoresSinPrefijoDeOtraFuente(const Lista& L, const Arbol& a, const Fuente& objetivo) {
    const Bloque& b = a.bloques[0];
    auto deOtra = [&](int nombre) {
        const QStringView escrito = L.Vista(nombre);
        if (!objetivo.tabla || !ColumnaDeNombre(*objetivo.tabla, escrito)) return true;
        for (int k = 0; k < b.nfuentes; ++k) {
            if (k == a.objetivoEnDesde) continue;
            const Fuente& g = a.fuentes[static_cast<size_t>(b.fuentes0 + k)];
            if (!g.tabla || ColumnaDeNombre(*g.tabla, escrito)) return true;
        }
        return false;
    };
    std::vector<int> pendientes;
    for (const Asignacion& v : a.asignaciones)
        if (v.expr >= 0) pendientes.push_back(v.expr);
    while (!pendientes.empty()) {
        const int n = pendientes.back();
        pendientes.pop_back();
        const Nodo& nodo = a.nodos[static_cast<size_t>(n)];
        if (nodo.clase == ClaseNodo::Columna && nodo.calificador < 0 && nodo.bloque == 0 && nodo.op >= 0 && deOtra(nodo.op))
            return true;
        a.Hijos(n, [&](int h) { pendientes.push_back(h); });
    }
    return false;
}

// UPDATE with FROM: the engine's UPDATE names its columns without qualifier, and its
// target with its alias (UPDATE t SET t.X = 1 FROM XA t → UPDATE XA AS t SET X = 1);
// the target is not repeated in its FROM. A target joined to other sources changes
// the rows the join gives (FilasDelObjetivo) when its values name no other source;
// else the values come from the join as a query of its own (ValoresDeLaUnion, once
// the other rules have rewritten them): true then.
bool ActualizacionConDesde(Lista& L, const Arbol& a) {
    for (const auto& [x, y] : a.calificadores) L.Borrar(x, y);
    if (a.desde < 0 || a.objetivoEnDesde < 0) return false;
    bool deOtra = false;
    const Fuente& f = a.fuentes[static_cast<size_t>(a.bloques[0].fuentes0 + a.objetivoEnDesde)];
    const int despues = L.Sig(f.fin);
    if (f.ini == L.Sig(a.desde) && (despues >= L.size() || L.EsClave(despues, Clave::Where) || L.EsTipo(despues, T::PuntoComa))) {
        L.Borrar(a.desde, f.fin);  // FROM names the target alone
    } else if (L.EsTipo(despues, T::Coma) && f.ini == L.Sig(a.desde)) {
        L.Borrar(f.ini, despues);  // the target first, other sources after it
    } else {
        // The values set may name no other source of the FROM (they are set from the
        // target's row alone): the other sources are in the query that picks the rows.
        const Bloque& b = a.bloques[0];
        auto otraFuente = [&](int x) {
            const QString q = SinDelimitar(L.Cadena(x));
            for (int k = 0; k < b.nfuentes; ++k) {
                if (k == a.objetivoEnDesde) continue;
                const Fuente& g = a.fuentes[static_cast<size_t>(b.fuentes0 + k)];
                const int nombre = g.alias >= 0 ? g.alias : g.nombre;
                if (nombre >= 0 && SinDelimitar(L.Cadena(nombre)).compare(q, Qt::CaseInsensitive) == 0) return true;
            }
            return false;
        };
        for (int x = L.Sig(a.nombreObjetivo); x < a.desde && !deOtra; x = L.Sig(x))
            deOtra = L.EsNombreOPalabra(x) && L.EsTipo(L.Sig(x), T::Punto) && otraFuente(x);
        if (!deOtra) deOtra = ValoresSinPrefijoDeOtraFuente(L, a, f);
        if (!deOtra) FilasDelObjetivo(L, a, f);
    }
    if (f.alias >= 0)
        L.Reemplazar(a.nombreObjetivo, NombreSqlite(SinDelimitar(L.Cadena(f.nombre))) + QStringLiteral(" AS ") +
                                           NombreSqlite(SinDelimitar(L.Cadena(f.alias))));
    return deOtra;
}

// UPDATE target SET c = value ... FROM sources WHERE ..., the values naming other
// sources than the target: each value worked out by the join, beside the target's
// rowid, and the target's rows set from it:
// UPDATE table AS target SET c = kal_j.kal_valor1 ... FROM (SELECT target.rowid AS
// kal_fila, value AS kal_valor1 ... FROM sources WHERE ...) AS kal_j WHERE
// target.rowid = kal_j.kal_fila.
void ValoresDeLaUnion(Lista& L, const Arbol& a) {
    const Fuente& f = a.fuentes[static_cast<size_t>(a.bloques[0].fuentes0 + a.objetivoEnDesde)];
    const QString ref = NombreSqlite(SinDelimitar(L.Cadena(f.alias >= 0 ? f.alias : f.nombre)));
    int set = L.Sig(a.nombreObjetivo);
    while (set < a.desde && !L.EsClave(set, Clave::Set)) set = L.Sig(set);
    const int prof = L.Prof(set);
    QString columnas = ref + QStringLiteral(".rowid AS kal_fila");
    int k = 0;
    for (int x = L.Sig(set); x < a.desde;) {
        int igual = x;
        while (igual < a.desde && !(L.EsSimbolo(igual, "=") && L.Prof(igual) == prof)) igual = L.Sig(igual);
        const int v0 = L.Sig(igual);
        int v1 = v0, y = v0;
        while (y < a.desde && !(L.EsTipo(y, T::Coma) && L.Prof(y) == prof)) {
            v1 = y;
            y = L.Sig(y);
        }
        if (v0 >= a.desde) break;
        const QString n = QString::number(++k);
        columnas += QStringLiteral(", ") + L.Texto(v0, v1).trimmed() + QStringLiteral(" AS kal_valor") + n;
        L.Quitar(v0, v1);
        L.Agregar(igual, QStringLiteral(" kal_j.kal_valor") + n + QStringLiteral(" "));
        x = y < a.desde ? L.Sig(y) : y;
    }
    L.Anteponer(a.desde, QStringLiteral("FROM (SELECT ") + columnas + QStringLiteral(" "));
    L.Agregar(UltimoDeSentencia(L), QStringLiteral(") AS kal_j WHERE ") + ref + QStringLiteral(".rowid = kal_j.kal_fila"));
}

// DELETE target FROM ...: DELETE FROM table WHERE rowid IN (SELECT target.rowid FROM ...).
void BorradoConDesde(Lista& L, const Arbol& a, int primero) {
    if (a.objetivoEnDesde < 0)
        Fallar(QStringLiteral("DELETE with a FROM of its own that does not name its target is not supported"));
    const Fuente& f = a.fuentes[static_cast<size_t>(a.bloques[0].fuentes0 + a.objetivoEnDesde)];
    // DELETE [FROM] target → DELETE FROM table
    L.Borrar(primero + 1, a.desde - 1);
    L.Agregar(primero, QStringLiteral(" FROM ") + NombreSqlite(SinDelimitar(L.Cadena(f.nombre))) + QStringLiteral(" "));
    FilasDelObjetivo(L, a, f);
}

// DELETE name WHERE ... → DELETE FROM name WHERE ...; INSERT name → INSERT INTO name.
// True when an UPDATE's values are to be taken from its join once the other rules
// have run (ValoresDeLaUnion).
bool Dml(Lista& L) {
    const int p = L.Primero();
    if (L.EsClave(p, Clave::Delete)) {
        const int a = L.Sig(p);
        if (L.EsClave(a, Clave::Top)) Fallar(QStringLiteral("DELETE TOP is not supported"));
        // DELETE [FROM] target FROM sources ...: the target's rows that the sources give.
        int x = L.EsClave(a, Clave::From) ? L.Sig(a) : a;
        x = L.Sig(x);
        while (L.EsTipo(x, T::Punto)) x = L.Sig(L.Sig(x));
        if (L.EsClave(x, Clave::From)) {
            if (!L.analisis || !L.analisis->arbol.completo || L.analisis->arbol.desde != x)
                Fallar(QStringLiteral("DELETE with a joined FROM is not supported"));
            BorradoConDesde(L, L.analisis->arbol, p);
        } else if (!L.EsClave(a, Clave::From)) {
            L.Agregar(p, QStringLiteral(" FROM"));
        }
    } else if (L.EsClave(p, Clave::Insert)) {
        const int a = L.Sig(p);
        if (!L.EsClave(a, Clave::Into)) L.Agregar(p, QStringLiteral(" INTO"));
        for (int x = a; L.presentes.ejecucion && x < L.size(); x = L.Sig(x))
            if (L.Prof(x) == 0 && (L.EsClave(x, Clave::Exec) || L.EsClave(x, Clave::Execute) || L.EsClave(x, Clave::Output)))
                Fallar(QStringLiteral("INSERT ... %1 is not supported").arg(L.Cadena(x).toUpper()));
    } else if (L.EsClave(p, Clave::Update)) {
        if (L.EsClave(L.Sig(p), Clave::Top)) Fallar(QStringLiteral("UPDATE TOP is not supported"));
        if (L.analisis && L.analisis->arbol.completo) return ActualizacionConDesde(L, L.analisis->arbol);
    } else if (L.EsClave(p, Clave::Select)) {
        for (int x = p; x < L.size(); x = L.Sig(x)) {
            if (L.Prof(x) != 0) continue;
            if (L.EsClave(x, Clave::From)) break;
            if (L.EsClave(x, Clave::Into)) Fallar(QStringLiteral("SELECT ... INTO is not supported"));
        }
    }
    return false;
}

// IF <condition> <statement> [ELSE <statement>]: the condition rewritten from its own
// tokens as a query giving 1 or 0; each branch kept as the server's text, rewritten
// when it runs.
Traduccion Condicion(Lista& L, int si) {
    Traduccion r;
    // The condition runs up to the first statement word at depth 0.
    int cuerpo = -1;
    for (int x = L.Sig(si); x < L.size(); x = L.Sig(x)) {
        if (L.Prof(x) == 0 && EsPalabraSentencia(L, x) && !L.EsClave(x, Clave::With)) {
            cuerpo = x;
            break;
        }
    }
    if (cuerpo < 0) Fallar(QStringLiteral("IF without a statement"));
    const int c0 = L.Sig(si);
    const int c1 = L.Ant(cuerpo);
    if (c1 < c0) Fallar(QStringLiteral("IF without a condition"));
    // ELSE at depth 0 outside CASE, blocks and nested IFs.
    auto abreBloque = [&](int x) {
        return L.EsClave(x, Clave::Begin) && !L.EsClave(L.Sig(x), Clave::Tran) && !L.EsClave(L.Sig(x), Clave::Transaction);
    };
    int sino = -1;
    int casos = 0, bloques = 0, ifs = 0;
    for (int x = cuerpo; x < L.size(); x = L.Sig(x)) {
        if (L.Prof(x) != 0) continue;
        if (L.EsClave(x, Clave::Case)) ++casos;
        else if (abreBloque(x)) ++bloques;
        else if (L.EsClave(x, Clave::End)) {
            if (casos > 0) --casos;
            else if (bloques > 0) --bloques;
        } else if (casos == 0 && bloques == 0 && L.EsClave(x, Clave::If)) ++ifs;
        else if (casos == 0 && bloques == 0 && L.EsClave(x, Clave::Else)) {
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
        if (abreBloque(a) && L.EsClave(fin, Clave::End)) return L.Original(L.Sig(a), L.Ant(fin)).trimmed();
        return L.Original(a, fin).trimmed();
    };
    int finTodo = L.size() - 1;
    while (finTodo >= 0 && !L.Significativo(finTodo)) --finTodo;
    r.entonces = rama(cuerpo, sino < 0 ? finTodo : L.Ant(sino));
    if (sino >= 0) r.sino = rama(L.Sig(sino), finTodo);
    if (r.entonces.isEmpty()) Fallar(QStringLiteral("IF without a statement"));
    if (sino >= 0 && r.sino.isEmpty()) Fallar(QStringLiteral("ELSE without a statement"));
    // The condition: [NOT] EXISTS (...) alone is the query's value, else CASE WHEN.
    Lista condicion(L.Leidos().Tramo(c0, c1), L.esquema, L.presentes);
    condicion.condicion = true;
    int e = condicion.Primero();
    if (condicion.EsClave(e, Clave::Not)) e = condicion.Sig(e);
    const bool soloExiste = condicion.EsClave(e, Clave::Exists) && condicion.EsTipo(condicion.Sig(e), T::Abre) &&
                            condicion.Cierre(condicion.Sig(e)) == condicion.Ant(condicion.size());
    Generales(condicion);
    const QString texto = condicion.Texto().trimmed();
    r.tipo = Traduccion::Condicional;
    r.sql = soloExiste ? QStringLiteral("SELECT ") + texto : QStringLiteral("SELECT CASE WHEN ") + texto + QStringLiteral(" THEN 1 ELSE 0 END");
    return r;
}

// The rules of a column's definition (its default, a computed column's expression).
void ReglasDeDefinicion(Lista& L) {
    Variables(L);
    Funciones(L);
    Literales(L);
    Delimitadores(L);
}

bool EsSetSinEfecto(const Lista& L, int set) {
    const int o = L.Sig(set);
    if (!L.EsTipo(o, T::Palabra)) return false;
    static const ConjuntoClaves opciones = {"NOCOUNT",    "ANSI_NULLS",  "ANSI_WARNINGS",     "ANSI_PADDING",      "QUOTED_IDENTIFIER",
                                            "ARITHABORT", "CONCAT_NULL_YIELDS_NULL", "NUMERIC_ROUNDABORT", "XACT_ABORT",
                                            "LOCK_TIMEOUT", "DEADLOCK_PRIORITY", "ANSI_NULL_DFLT_ON", "IMPLICIT_TRANSACTIONS",
                                            "LANGUAGE",   "IDENTITY_INSERT", "DATEFIRST", "TEXTSIZE"};
    const Clave u = L.Codigo(o);
    if (opciones.Contiene(u)) return true;
    if (u == Clave::Transaction && L.EsClave(L.Sig(o), Clave::Isolation)) return true;
    if (u == Clave::Dateformat) {
        const int f = L.Sig(o);
        if (L.EnRango(f) && SinDelimitar(L.Cadena(f)).compare(QLatin1String("dmy"), Qt::CaseInsensitive) == 0) return true;
        Fallar(QStringLiteral("only SET DATEFORMAT dmy is supported: dates are read day first"));
    }
    return false;
}

Traduccion Traducir(Lista& L) {
    Traduccion r;
    const int p = L.Primero();
    if (p >= L.size()) {
        r.tipo = Traduccion::Nada;
        return r;
    }
    LimitarAnidamiento(L);
    // A trailing ";" is not part of the statement; one inside it means a batch, which
    // must be split first (the engine runs one statement and would drop the rest).
    {
        int u = L.Ant(L.size());
        while (L.EsTipo(u, T::PuntoComa)) {
            L.Borrar(u, u);
            u = L.Ant(u);
        }
        for (int i = 0; i < L.size(); ++i)
            if (L.EsTipo(i, T::PuntoComa) && L.Prof(i) == 0 && !L.EsClave(p, Clave::If))
                Fallar(QStringLiteral("several statements in one: split the batch first"));
    }
    // The first two words.
    const Clave u = L.Codigo(p);
    const int s1 = L.Sig(p);
    const Clave u1 = L.Codigo(s1);
    auto palabra = [&](int i) { return L.EsTipo(i, T::Palabra) ? L.Cadena(i).toUpper() : QString(); };
    // BEGIN TRAN[SACTION] [name], COMMIT / ROLLBACK [TRAN[SACTION] | WORK] [name]: nothing
    // else may follow, or it would be lost.
    auto soloTransaccion = [&](int desde, bool palabraObligatoria) {
        int x = desde;
        const bool conPalabra = L.EsClave(x, Clave::Tran) || L.EsClave(x, Clave::Transaction) || L.EsClave(x, Clave::Work);
        if (palabraObligatoria && !conPalabra) return false;
        if (conPalabra) x = L.Sig(x);
        if (L.EsNombreOPalabra(x) && !EsPalabraSentencia(L, x)) x = L.Sig(x);
        return x >= L.size();
    };
    switch (u) {
        case Clave::Begin:
            if (u1 == Clave::Tran || u1 == Clave::Transaction) {
                if (!soloTransaccion(s1, true)) Fallar(QStringLiteral("unexpected text after BEGIN TRANSACTION"));
                r.tipo = Traduccion::IniciarTransaccion;
                return r;
            }
            Fallar(QStringLiteral("BEGIN ... END blocks are supported only as the body of IF"));
        case Clave::Commit:
        case Clave::Rollback:
            if (!soloTransaccion(s1, false)) Fallar(QStringLiteral("unexpected text after %1").arg(palabra(p)));
            r.tipo = u == Clave::Commit ? Traduccion::ConfirmarTransaccion : Traduccion::DeshacerTransaccion;
            return r;
        case Clave::Set:
            if (EsSetSinEfecto(L, p)) {
                r.tipo = Traduccion::Nada;
                return r;
            }
            Fallar(QStringLiteral("SET %1 is not supported").arg(palabra(s1)));
        case Clave::Print: r.tipo = Traduccion::Nada; return r;
        case Clave::If: return Condicion(L, p);
        default: break;
    }
    static const ConjuntoClaves noSoportadas = {"DECLARE", "EXEC",  "EXECUTE", "WHILE",      "RETURN", "GOTO",  "RAISERROR", "THROW",
                                                "OPEN",    "CLOSE", "FETCH",   "DEALLOCATE", "USE",    "GRANT", "REVOKE",    "DENY",
                                                "MERGE",   "BULK",  "BACKUP",  "RESTORE",    "DBCC",   "WAITFOR", "SAVE",    "ELSE", "END"};
    if (L.EsTipo(p, T::Palabra) && noSoportadas.Contiene(u))
        Fallar(QStringLiteral("%1 is not supported by the embedded engine").arg(palabra(p)));
    if (u == Clave::Truncate) {
        if (u1 != Clave::Table) Fallar(QStringLiteral("TRUNCATE without TABLE"));
        QuitarPrefijos(L);
        Delimitadores(L);
        int x = 0;
        const QString t = NombreObjeto(L, L.Sig(s1), &x);
        r.sql = QStringLiteral("DELETE FROM ") + NombreSqlite(t);
        return r;
    }
    if (u == Clave::Create || u == Clave::Alter || u == Clave::Drop) {
        L.parametrizar = false;  // a schema's text keeps its literals
        QuitarPrefijos(L);
        if (u == Clave::Create) {
            if (u1 == Clave::Table) {
                // "+" of computed columns (SUCURSAL + NUMERO + LETRA), the whole-number
                // steps of computed columns, checks and defaults
                AplicarTipos(L);
                ReglasDeDefinicion(L);
                Concatenaciones(L);
                r.sql = CrearTabla(L, s1);
                return r;
            }
            if (u1 == Clave::View) {
                r.sql = CrearVista(L, s1);
                return r;
            }
            if (u1 == Clave::Index || u1 == Clave::Unique || u1 == Clave::Clustered || u1 == Clave::Nonclustered) {
                Delimitadores(L);
                r.sql = CrearIndice(L, p);
                return r;
            }
            Fallar(QStringLiteral("CREATE %1 is not supported").arg(palabra(s1)));
        }
        if (u == Clave::Alter) {
            if (u1 != Clave::Table) Fallar(QStringLiteral("ALTER %1 is not supported").arg(palabra(s1)));
            AplicarTipos(L);
            ReglasDeDefinicion(L);
            Concatenaciones(L);
            r.sql = AlterarTabla(L, p, &r.agregadaSinDefecto);
            return r;
        }
        r.sql = Eliminar(L, p);
        return r;
    }
    if (u == Clave::Select || u == Clave::Insert || u == Clave::Update || u == Clave::Delete || u == Clave::With ||
        L.ClaseDe(p) == T::Abre) {
        AplicarTipos(L);
        r.tipos = L.analisis->tipado.resultado;
        const bool valoresDeLaUnion = Dml(L);
        Generales(L);
        if (valoresDeLaUnion) ValoresDeLaUnion(L, L.analisis->arbol);
        r.sql = L.Texto().trimmed();
        return r;
    }
    Fallar(QStringLiteral("cannot translate a statement that begins with \"%1\"").arg(L.Cadena(p)));
}

}  // namespace

Traduccion TraducirLista(Lista& L) {
    try {
        return Traducir(L);
    } catch (const Falla& f) {
        Traduccion r;
        r.tipo = Traduccion::Error;
        r.error = f.mensaje;
        r.errorNativo = f.conversion.nativo;
        r.estado = f.conversion.estado;
        if (r.errorNativo != 0 && !L.sinRechazar) {
            // The server refuses a name it does not find before it converts a value: the
            // rewrite without the refused value goes with the error (see Traduccion).
            Lista M(L.Leidos(), L.esquema, L.presentes);
            M.condicion = L.condicion;
            M.sinRechazar = true;
            const Traduccion sin = TraducirLista(M);
            if (sin.tipo == Traduccion::Sentencia) r.sql = sin.sql;
        }
        return r;
    }
}

}  // namespace interno

Traduccion TraducirSqlite(const QString& sentencia, const Esquema* esquema) {
    interno::Lista L(sentencia, esquema);
    return interno::TraducirLista(L);
}

}  // namespace ado::dialecto
