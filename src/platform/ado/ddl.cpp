// The schema statements: CREATE TABLE / VIEW / INDEX, ALTER TABLE and DROP, written for
// the embedded engine (types, IDENTITY, constraints, declared lengths, collations).
#include "platform/ado/ddl.h"

#include "platform/ado/ado.h"
#include "platform/ado/conversiones.h"
#include "platform/ado/exactos.h"
#include "platform/ado/tipos.h"

#include <algorithm>
#include <cstring>

namespace ado::dialecto::interno {
// Name of an object as written after CREATE TABLE, ALTER TABLE (without quotes).
QString NombreObjeto(const Lista& L, int i, int* siguiente) {
    QString nombre;
    int j = i;
    while (L.EsNombreOPalabra(j)) {
        nombre = SinDelimitar(L.Cadena(j));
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

namespace {

// One column definition, [a, b] inclusive, written for the embedded engine.
struct Columna {
    QString nombre;
    QString texto;
    bool identidad = false;
    bool clavePrimaria = false;
    bool noNulo = false;
    // A column added NULL whose default the engine cannot work out when it adds the
    // column to a table with rows (it fails there): its definition without the default.
    QString sinDefecto;
};

// The type a column's values take, as the conversions read it (adEmpty: a text, a
// binary or a type the conversions leave as it is).
Tipo TipoDeDeclaracion(const TipoSql& t) {
    Tipo r;
    if (t.Texto() || t.Binario()) return r;
    r.ad = t.Proveedor();
    if (t.Decimal()) {
        r.escala = static_cast<std::int8_t>(std::clamp(t.b < 0 ? 0 : t.b, 0, 38));
        r.precision = static_cast<std::int8_t>(std::clamp(std::max<int>(t.a < 0 ? 18 : t.a, r.escala), 1, 38));
    } else if (t.Moneda()) {
        r.precision = static_cast<std::int8_t>(t.clave == Clave::Smallmoney ? kPrecisionMonedaCorta : 19);
        r.escala = 4;
    } else if (t.clave == Clave::Smalldatetime) {
        r.precision = kMedidaFechaCorta;
    }
    return r;
}

// A column's default [e, fin] when it is a constant (a number, signed or not, or a
// text, in parentheses or not): the literal as the engine reads it, and its own type.
bool DefectoConstante(const Lista& L, int e, int fin, QString* literal, int* origen) {
    while (L.EsTipo(e, T::Abre) && L.Cierre(e) == fin) {
        e = L.Sig(e);
        fin = L.Ant(fin);
    }
    QString signo;
    if (L.EsTipo(e, T::Simbolo) && (L.Cadena(e) == QLatin1String("-") || L.Cadena(e) == QLatin1String("+"))) {
        signo = L.Cadena(e) == QLatin1String("-") ? QStringLiteral("-") : QString();
        e = L.Sig(e);
        if (!L.EsTipo(e, T::Numero)) return false;
    }
    if (e != fin) return false;
    if (L.EsTipo(e, T::Cadena)) {
        *literal = L.Texto(e, e).trimmed();
        if (literal->startsWith(QLatin1Char('N')) || literal->startsWith(QLatin1Char('n'))) literal->remove(0, 1);
        *origen = adVarChar;
        return literal->startsWith(QLatin1Char('\''));
    }
    if (!L.EsTipo(e, T::Numero)) return false;
    const QString n = L.Texto(e, e).trimmed();
    if (n.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) return false;
    *literal = signo + n;
    *origen = n.contains(QLatin1Char('e'), Qt::CaseInsensitive) ? adDouble : (n.contains(QLatin1Char('.')) ? adNumeric : adInteger);
    return true;
}

// The value of a column's default made of whole numbers written, signs, parentheses
// and whole-number steps (node `n` of the statement's tree), as the server computes
// it: each step in the type it gives it, checked against that type's range, as the
// registered functions compute and check it (PasoEntero, RangoDeEntero). False when
// it holds anything else (or nests deeper than a default does); a step that leaves its
// type, or divides by zero, gives the server's message in `error`.
bool ValorDeDefecto(const Lista& L, int n, qint64* v, QString* error, int prof = 0) {
    if (!L.analisis || n < 0 || prof > 256) return false;
    const auto& nodos = L.analisis->arbol.nodos;
    const auto& tipos = L.analisis->tipado.nodos;
    if (static_cast<size_t>(n) >= nodos.size() || static_cast<size_t>(n) >= tipos.size()) return false;
    const Nodo& x = nodos[static_cast<size_t>(n)];
    const int tipo = tipos[static_cast<size_t>(n)].ad;
    const RangoEntero& g = RangoDeEntero(tipo);
    auto enRango = [&](__int128 r) {
        if (r < g.min || r > g.max) {
            *error = QString::fromLatin1(g.desborde);
            return false;
        }
        *v = static_cast<qint64>(r);
        return true;
    };
    // (each step as kal_entera computes it, the error the server's)
    auto paso = [&](qint64 a, qint64 b, char op) {
        std::int64_t r = 0;
        if (const char* e = PasoEntero(a, b, op, tipo, &r)) {
            *error = QString::fromLatin1(e);
            return false;
        }
        *v = r;
        return true;
    };
    const bool entero = tipo == adTinyInt || tipo == adSmallInt || tipo == adInteger || tipo == adBigInt;
    switch (x.clase) {
        case ClaseNodo::Parentesis: return ValorDeDefecto(L, x.hijo, v, error, prof + 1);
        case ClaseNodo::Conversion: {  // CAST(x AS tinyint) ...: x converted to that type
            qint64 a = 0;
            if (!entero || !ValorDeDefecto(L, x.hijo, &a, error, prof + 1)) return false;
            if (enRango(a)) return true;
            if (tipo == adTinyInt || tipo == adSmallInt)
                *error = QStringLiteral("Arithmetic overflow error for data type %1, value = %2.").arg(QLatin1String(g.nombre)).arg(a);
            return false;
        }
        case ClaseNodo::Numero: {
            const QStringView t = L.Leidos().Escrito(x.ini);
            if (t.isEmpty() || !std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); })) return false;
            bool ok = false;
            const qint64 r = t.toLongLong(&ok);
            if (!ok || r > 2147483647LL) return false;  // (a decimal)
            *v = r;
            return true;
        }
        case ClaseNodo::Signo: {
            qint64 a = 0;
            if (!entero || !ValorDeDefecto(L, x.hijo, &a, error, prof + 1)) return false;
            if (L.EsSimbolo(x.op, "+")) return enRango(a);
            if (!L.EsSimbolo(x.op, "-")) return false;
            int d = x.hijo;
            while (d >= 0 && nodos[static_cast<size_t>(d)].clase == ClaseNodo::Parentesis) d = nodos[static_cast<size_t>(d)].hijo;
            if (d >= 0 && nodos[static_cast<size_t>(d)].clase == ClaseNodo::Numero) {  // (a negative number as written)
                *v = -a;
                return true;
            }
            return paso(0, a, '-');
        }
        case ClaseNodo::Operacion: {
            const QStringView op = L.Leidos().Escrito(x.op);
            if (!entero || op.size() != 1 || x.hijo < 0) return false;
            const int y = nodos[static_cast<size_t>(x.hijo)].hermano;
            qint64 a = 0, b = 0;
            if (y < 0 || !ValorDeDefecto(L, x.hijo, &a, error, prof + 1) || !ValorDeDefecto(L, y, &b, error, prof + 1)) return false;
            const char c = static_cast<char>(op[0].unicode());
            if (c != '+' && c != '-' && c != '*' && c != '/' && c != '%') return false;
            return paso(a, b, c);
        }
        default: return false;
    }
}

// The node of the tree that is the expression [e, fin] (-1: none).
int NodoDe(const Lista& L, int e, int fin) {
    if (!L.analisis) return -1;
    const auto& nodos = L.analisis->arbol.nodos;
    for (size_t k = 0; k < nodos.size(); ++k)
        if (nodos[k].ini == e && nodos[k].fin == fin) return static_cast<int>(k);
    return -1;
}

// A text column's default that is a text written out ('x', N'x', ('x')), kept as the
// server keeps it: for a char(n) or nchar(n) padded with blanks to n; for any text
// column, the blanks at its end past n dropped (its characters counted as the server
// counts them, in UTF-16 units). Anything else as it is written.
QString DefectoRelleno(const Lista& L, int e, int finE, int largo, bool fija, const QString& expr) {
    int x = e, y = finE;
    while (L.EsTipo(x, T::Abre) && L.Cierre(x) == y && x != y) x = L.Sig(x), y = L.Ant(y);
    if (x != y || !L.EsTipo(x, T::Cadena) || largo <= 0) return expr;
    const QString literal = L.Texto(x, x).trimmed();
    if (!literal.endsWith(QLatin1Char('\''))) return expr;
    const qsizetype abre = literal.indexOf(QLatin1Char('\''));
    if (abre < 0 || abre == literal.size() - 1) return expr;
    QString contenido = literal.mid(abre + 1, literal.size() - abre - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    const qsizetype caracteres = contenido.size();
    if (caracteres > largo) {
        // (more than blanks past n: left for the column's length check to refuse)
        for (qsizetype i = largo; i < caracteres; ++i)
            if (contenido[i] != QLatin1Char(' ')) return expr;
        contenido.truncate(largo);
    } else if (caracteres == largo || !fija) {
        return expr;
    } else {
        contenido += QString(largo - caracteres, QLatin1Char(' '));
    }
    return literal.left(abre + 1) + contenido.replace(QStringLiteral("'"), QStringLiteral("''")) + QLatin1Char('\'');
}

Columna TraducirColumna(const Lista& L, int a, int b, const QString& tabla, bool agregada = false) {
    Columna col;
    col.nombre = SinDelimitar(L.Cadena(a));
    const QString nombreSql = NombreSqlite(col.nombre);
    int j = L.Sig(a);
    if (L.EsClave(j, Clave::As)) {  // computed column
        QString r = nombreSql;
        for (int x = j; x <= b; x = L.Sig(x)) {
            if (L.EsClave(x, Clave::Persisted)) continue;
            r += ' ' + L.Texto(x, x).trimmed();
        }
        // A text result compares as the text columns do (numbers are not affected).
        col.texto = r + QStringLiteral(" COLLATE ") + QString::fromLatin1(kColacion);
        return col;
    }
    TipoSql tipo;
    const int trasTipo = LeerTipoOFallar(L, j, &tipo);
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
    if (tipo.Fecha()) declarado = tipo.clave == Clave::Smalldatetime ? tipo.nombre : QStringLiteral("DATETIME");
    else if (tipo.Binario()) declarado = QStringLiteral("BLOB");
    else if (tipo.clave == Clave::Sysname) declarado = QStringLiteral("NVARCHAR(128)");
    else if (tipo.max) declarado = tipo.nombre.startsWith('N') ? QStringLiteral("NTEXT") : QStringLiteral("TEXT");
    else if (texto && tipo.a < 0 && (tipo.clave == Clave::Char || tipo.clave == Clave::Varchar ||
                                      tipo.clave == Clave::Nchar || tipo.clave == Clave::Nvarchar))
        declarado += QStringLiteral("(1)");
    QStringList partes;
    QString errorDefecto;    // the default does not convert to the column's type: the server's error
    int indiceDefecto = -1;  // its place among `partes`
    QLatin1String colacion = texto ? QLatin1String(kColacion) : QLatin1String();
    for (int x = trasTipo; x <= b && x < L.size(); x = L.Sig(x)) {
        if (L.EsClave(x, Clave::Identity)) {
            col.identidad = true;
            const int p = L.Sig(x);
            if (L.EsTipo(p, T::Abre)) {
                const int c = L.Cierre(p);
                QStringList args;
                for (int k = L.Sig(p); k < c; k = L.Sig(k))
                    if (L.ClaseDe(k) != T::Coma) args << L.Cadena(k);
                if (args.size() == 2 && (args[0] != QLatin1String("1") || args[1] != QLatin1String("1")))
                    Fallar(QStringLiteral("IDENTITY(%1) is not supported: only IDENTITY(1,1)").arg(args.join(',')));
                x = c;
            }
            continue;
        }
        if (L.EsClave(x, Clave::Clustered) || L.EsClave(x, Clave::Nonclustered) || L.EsClave(x, Clave::Rowguidcol) || L.EsClave(x, Clave::Sparse) || L.EsClave(x, Clave::Filestream))
            continue;
        if (L.EsClave(x, Clave::Not) && L.EsClave(L.Sig(x), Clave::For)) {  // NOT FOR REPLICATION
            x = L.Sig(L.Sig(x));
            continue;
        }
        if (L.EsClave(x, Clave::Not) && L.EsClave(L.Sig(x), Clave::Null)) {
            col.noNulo = true;
            partes << QStringLiteral("NOT NULL");
            x = L.Sig(x);
            continue;
        }
        if (L.EsClave(x, Clave::Null)) continue;  // nullable is the default
        if (L.EsClave(x, Clave::Primary) && L.EsClave(L.Sig(x), Clave::Key)) {
            col.clavePrimaria = true;
            x = L.Sig(x);
            continue;
        }
        if (L.EsClave(x, Clave::Collate)) {
            const int n = L.Sig(x);
            const QString c = L.EnRango(n) ? SinDelimitar(L.Cadena(n)).toUpper() : QString();
            if (!texto) Fallar(QStringLiteral("COLLATE on a column that is not text"));
            colacion = c.contains(QLatin1String("_CI")) ? QLatin1String(kColacion) : QLatin1String("BINARY");
            x = n;
            continue;
        }
        if (L.EsClave(x, Clave::Default)) {
            const int e = L.Sig(x);
            int finE = e;
            if (L.EsTipo(e, T::Abre)) finE = L.Cierre(e);
            else if (L.EsTipo(e, T::Simbolo) && (L.Cadena(e) == QLatin1String("-") || L.Cadena(e) == QLatin1String("+")))
                finE = L.Sig(e);
            else if (L.EsTipo(e, T::Palabra) && L.EsTipo(L.Sig(e), T::Abre))
                finE = L.Cierre(L.Sig(e));
            QString expr = L.Texto(e, finE).trimmed();
            if (tipo.Texto()) expr = DefectoRelleno(L, e, finE, largo, tipo.clave == Clave::Char || tipo.clave == Clave::Nchar, expr);
            if (!L.EsTipo(e, T::Abre) && !L.EsTipo(e, T::Cadena) && !L.EsTipo(e, T::Numero) && !L.EsClave(e, Clave::Null) &&
                !L.EsTipo(e, T::Simbolo))
                expr = '(' + expr + ')';
            // A constant is converted to the column's type, as the server converts the
            // default of a row that takes it (1.5 into an int is 1, '20240101' into a
            // datetime a date). One that does not convert is refused when a row takes it
            // (a column added NOT NULL takes it at once: see below).
            QString literal;
            int origen = adEmpty;
            const Tipo destino = TipoDeDeclaracion(tipo);
            // A column added to a table takes its default when it is added, as a constant
            // the engine works out then: one made of whole-number steps is computed here,
            // each step checked as the server checks it (past its type: its error, as a
            // constant that does not convert, below).
            bool calculado = false;
            if (agregada) {
                qint64 valor = 0;
                QString error;
                if (ValorDeDefecto(L, NodoDe(L, e, finE), &valor, &error)) {
                    literal = QString::number(valor);
                    origen = valor > 2147483647LL || valor < -2147483648LL ? adBigInt : adInteger;
                    expr = '(' + literal + ')';
                    calculado = true;
                } else if (!error.isEmpty()) {
                    errorDefecto = error;
                } else if (expr.contains(QLatin1String("kal_entera")) || expr.contains(QLatin1String("kal_divisor")) || expr.contains(QLatin1String("kal_exacta")) ||
                           expr.contains(QLatin1String("kal_numerica"))) {
                    // (anything else: the engine works it out as written, as before these
                    // steps were checked; it takes no call of the layer's functions)
                    expr = L.Original(e, finE).trimmed();
                }
            }
            if (destino.ad != adEmpty && !errorDefecto.isEmpty()) {
                // (refused below)
            } else if (destino.ad != adEmpty && (calculado || DefectoConstante(L, e, finE, &literal, &origen))) {
                QString convertido, error;
                const int codigo = CodigoDeTipo(destino);
                if (ConvertirConstante(literal, codigo, origen, &convertido, &error)) {
                    if (convertido != literal) expr = '(' + convertido + ')';  // (as written where it stays so)
                } else {
                    errorDefecto = error;
                    expr = QStringLiteral("(kal_a(%1, %2, %3))").arg(literal).arg(codigo).arg(origen);
                }
            }
            partes << QStringLiteral("DEFAULT ") + expr;
            indiceDefecto = static_cast<int>(partes.size()) - 1;
            x = finE;
            continue;
        }
        if (L.EsClave(x, Clave::Constraint)) {
            const int n = L.Sig(x);
            const int sig = L.Sig(n);
            // A named PRIMARY KEY is kept as a plain one (SQLite keeps no name for it).
            if (L.EsClave(sig, Clave::Primary)) {
                x = n;
                continue;
            }
            partes << QStringLiteral("CONSTRAINT ") + NombreSqlite(SinDelimitar(L.Cadena(n)));
            x = n;
            continue;
        }
        if (L.EsClave(x, Clave::Check) || L.EsClave(x, Clave::References) || L.EsClave(x, Clave::Unique) || L.EsClave(x, Clave::Foreign)) {
            // copy up to the next column constraint keyword
            int y = L.Sig(x);
            QString r = L.Cadena(x);
            while (y <= b && y < L.size() && !L.EsClave(y, Clave::Constraint) && !L.EsClave(y, Clave::Default) && !(L.EsClave(y, Clave::Not) && L.EsClave(L.Sig(y), Clave::Null)) &&
                   !L.EsClave(y, Clave::Null) && !L.EsClave(y, Clave::Primary) && !L.EsClave(y, Clave::Identity) && !L.EsClave(y, Clave::Collate) &&
                   !(y != L.Sig(x) && (L.EsClave(y, Clave::Check) || L.EsClave(y, Clave::Unique) || L.EsClave(y, Clave::References)))) {
                if (!L.EsClave(y, Clave::Clustered) && !L.EsClave(y, Clave::Nonclustered)) {
                    if (L.ClaseDe(y) == T::Abre) {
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
        Fallar(QStringLiteral("column %1: cannot translate \"%2\"").arg(col.nombre, L.Cadena(x)));
    }
    // A column added NOT NULL takes its default in every row there is: refused, the
    // table left as it was. One added NULL holds NULL in those rows, as the server leaves
    // them (no WITH VALUES), and keeps its default: a row inserted later that leaves the
    // column out fails as the server's does. The engine takes such a default only into
    // a table without rows: for one with rows the column is added without it, then given
    // it (see Traduccion::agregadaSinDefecto).
    const bool diferido = !errorDefecto.isEmpty() && agregada;
    if (diferido && col.noNulo) {
        ErrorConversion e;
        ErrorDeMensaje(errorDefecto, &e);
        throw Falla{errorDefecto, e};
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
    qsizetype defectoIni = -1, defectoLargo = 0;  // where the default stands in `r`
    for (qsizetype k = 0; k < partes.size(); ++k) {
        if (k == indiceDefecto) defectoIni = r.size();
        r += QLatin1Char(' ');
        r += partes[k];
        if (k == indiceDefecto) defectoLargo = r.size() - defectoIni;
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
        r += QLatin1String(" CHECK (kal_largo(");
        r += nombreSql;
        r += QLatin1String(") <= ");
        r += QString::number(largo);
        r += QLatin1Char(')');
    }
    col.texto = r;
    if (diferido && defectoIni >= 0) col.sinDefecto = QString(r).remove(defectoIni, defectoLargo);
    return col;
}

// Column names of a "(a ASC, b)" list.
QStringList ColumnasDeLista(const Lista& L, int abre, int cierre) {
    QStringList r;
    for (int x = L.Sig(abre); x < cierre; x = L.Sig(x))
        if ((L.ClaseDe(x) == T::Palabra || L.ClaseDe(x) == T::Nombre) && !L.EsClave(x, Clave::Asc) && !L.EsClave(x, Clave::Desc)) r << SinDelimitar(L.Cadena(x));
    return r;
}

// A table constraint [a, b]; `clave` receives the columns of a PRIMARY KEY.
QString TraducirRestriccion(const Lista& L, int a, int b, QStringList* clave) {
    QString nombre;
    int x = a;
    if (L.EsClave(x, Clave::Constraint)) {
        nombre = SinDelimitar(L.Cadena(L.Sig(x)));
        x = L.Sig(L.Sig(x));
    }
    QString r = nombre.isEmpty() ? QString() : QStringLiteral("CONSTRAINT ") + NombreSqlite(nombre) + ' ';
    if (L.EsClave(x, Clave::Primary) || L.EsClave(x, Clave::Unique)) {
        const bool primaria = L.EsClave(x, Clave::Primary);
        int y = primaria ? L.Sig(L.Sig(x)) : L.Sig(x);
        while (L.EsClave(y, Clave::Clustered) || L.EsClave(y, Clave::Nonclustered)) y = L.Sig(y);
        if (!L.EsTipo(y, T::Abre)) Fallar(QStringLiteral("a key needs its column list"));
        const int c = L.Cierre(y);
        const QStringList cols = ColumnasDeLista(L, y, c);
        if (primaria) *clave = cols;
        r += (primaria ? QStringLiteral("PRIMARY KEY ") : QStringLiteral("UNIQUE ")) + L.Texto(y, c).trimmed();
        return r;  // WITH (...) and ON [filegroup] after it are storage options
    }
    if (L.EsClave(x, Clave::Foreign) || L.EsClave(x, Clave::Check)) {
        QString resto;
        for (int y = x; y <= b; y = L.Sig(y)) {
            if (L.EsClave(y, Clave::Not) && L.EsClave(L.Sig(y), Clave::For)) {
                y = L.Sig(L.Sig(y));
                continue;
            }
            resto += ' ' + L.Texto(y, y).trimmed();
        }
        return r + resto.trimmed();
    }
    if (L.EsClave(x, Clave::Default)) Fallar(QStringLiteral("a table-level DEFAULT constraint is not supported"));
    Fallar(QStringLiteral("cannot translate the constraint \"%1\"").arg(L.Texto(a, b).trimmed()));
}

bool EsInicioRestriccion(const Lista& L, int x) {
    return L.EsClave(x, Clave::Constraint) || L.EsClave(x, Clave::Primary) || L.EsClave(x, Clave::Unique) || L.EsClave(x, Clave::Foreign) || L.EsClave(x, Clave::Check);
}

// Storage options after a closing parenthesis: ON [PRIMARY], TEXTIMAGE_ON ..., WITH (...).
bool SoloAlmacenamiento(const Lista& L, int desde) {
    for (int x = desde; x < L.size(); x = L.Sig(x)) {
        if (L.ClaseDe(x) == T::PuntoComa) continue;
        if ((L.EsClave(x, Clave::On) || L.EsClave(x, Clave::TextimageOn)) && L.EsNombreOPalabra(L.Sig(x))) {
            x = L.Sig(x);
            continue;
        }
        if (L.EsClave(x, Clave::With) && L.EsTipo(L.Sig(x), T::Abre)) {
            x = L.Cierre(L.Sig(x));
            continue;
        }
        return false;
    }
    return true;
}

}  // namespace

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
            c.texto.replace(QStringLiteral(" PRIMARY KEY"), QStringLiteral(" NOT NULL UNIQUE ") + QLatin1String(kMarcaClavePrimaria));
        }
        if (identidades == 1 && !claveEsIdentidad && clave.contains(c.nombre, Qt::CaseInsensitive) && !c.noNulo)
            c.texto += QStringLiteral(" NOT NULL");
        cuerpo << c.texto;
    }
    for (QString r : restricciones) {
        if (identidades == 1 && r.contains(QLatin1String("PRIMARY KEY"))) {
            if (claveEsIdentidad) continue;
            r.replace(QStringLiteral("PRIMARY KEY"), QStringLiteral("UNIQUE ") + QLatin1String(kMarcaClavePrimaria));
        }
        cuerpo << r;
    }
    return QStringLiteral("CREATE TABLE %1 (\n    %2\n)").arg(NombreSqlite(nombre), cuerpo.join(QStringLiteral(",\n    ")));
}

QString CrearIndice(Lista& L, int crear) {
    bool unico = false;
    int x = L.Sig(crear);
    while (!L.EsClave(x, Clave::Index)) {
        if (L.EsClave(x, Clave::Unique)) unico = true;
        else if (!L.EsClave(x, Clave::Clustered) && !L.EsClave(x, Clave::Nonclustered)) Fallar(QStringLiteral("CREATE INDEX: unexpected word"));
        x = L.Sig(x);
    }
    const int nombre = L.Sig(x);
    const int on = L.Sig(nombre);
    if (!L.EsClave(on, Clave::On)) Fallar(QStringLiteral("CREATE INDEX without ON"));
    int abre = 0;
    const QString tabla = NombreObjeto(L, L.Sig(on), &abre);
    if (!L.EsTipo(abre, T::Abre)) Fallar(QStringLiteral("CREATE INDEX without its columns"));
    const int cierre = L.Cierre(abre);
    int resto = L.Sig(cierre);
    if (L.EsClave(resto, Clave::Include) && L.EsTipo(L.Sig(resto), T::Abre)) resto = L.Sig(L.Cierre(L.Sig(resto)));
    if (L.EsClave(resto, Clave::Where)) Fallar(QStringLiteral("filtered indexes are not supported"));
    if (!SoloAlmacenamiento(L, resto)) Fallar(QStringLiteral("CREATE INDEX: unexpected text after the columns"));
    return QStringLiteral("CREATE %1INDEX %2 ON %3 %4")
        .arg(unico ? QStringLiteral("UNIQUE ") : QString(), NombreSqlite(SinDelimitar(L.Cadena(nombre))), NombreSqlite(tabla),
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
    if (L.EsClave(x, Clave::With)) {  // SCHEMABINDING, ENCRYPTION, VIEW_METADATA
        x = L.Sig(x);
        while (L.EsTipo(x, T::Palabra) && !L.EsClave(x, Clave::As)) x = L.Sig(x);
        while (L.EsTipo(x, T::Coma)) x = L.Sig(L.Sig(x));
    }
    if (!L.EsClave(x, Clave::As)) Fallar(QStringLiteral("CREATE VIEW without AS"));
    int fin = L.size() - 1;
    // WITH CHECK OPTION at the end
    int u = L.Ant(L.size());
    if (L.EsTipo(u, T::PuntoComa)) u = L.Ant(u);
    if (L.EsClave(u, Clave::Option) && L.EsClave(L.Ant(u), Clave::Check) && L.EsClave(L.Ant(L.Ant(u)), Clave::With)) fin = L.Ant(L.Ant(L.Ant(u)));
    return QStringLiteral("CREATE VIEW %1%2 AS %3").arg(NombreSqlite(nombre), columnas, L.Texto(L.Sig(x), fin).trimmed());
}

QString AlterarTabla(Lista& L, int alter, QString* sinDefecto) {
    int x = 0;
    const QString tabla = NombreObjeto(L, L.Sig(L.Sig(alter)), &x);
    if (L.EsClave(x, Clave::With) || L.EsClave(x, Clave::Nocheck) || L.EsClave(x, Clave::Check)) Fallar(QStringLiteral("ALTER TABLE ... CHECK is not supported"));
    if (L.EsClave(x, Clave::Add)) {
        const int c = L.Sig(x);
        if (EsInicioRestriccion(L, c)) Fallar(QStringLiteral("ALTER TABLE ... ADD CONSTRAINT is not supported"));
        int fin = L.size() - 1;
        while (fin >= 0 && !L.Significativo(fin)) --fin;
        if (L.EsTipo(fin, T::PuntoComa)) fin = L.Ant(fin);
        for (int y = c; y <= fin; y = L.Sig(y))
            if (L.ClaseDe(y) == T::Coma && L.Prof(y) == 0) Fallar(QStringLiteral("ALTER TABLE ... ADD of several columns is not supported"));
        Columna col = TraducirColumna(L, c, fin, tabla, true);
        if (col.identidad || col.clavePrimaria) Fallar(QStringLiteral("ALTER TABLE cannot add an IDENTITY or PRIMARY KEY column"));
        if (sinDefecto && !col.sinDefecto.isEmpty())
            *sinDefecto = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(NombreSqlite(tabla), col.sinDefecto);
        return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(NombreSqlite(tabla), col.texto);
    }
    if (L.EsClave(x, Clave::Drop) && L.EsClave(L.Sig(x), Clave::Column)) {
        const int c = L.Sig(L.Sig(x));
        if (L.Sig(c) < L.size() && !L.EsTipo(L.Sig(c), T::PuntoComa)) Fallar(QStringLiteral("ALTER TABLE ... DROP of several columns is not supported"));
        return QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(NombreSqlite(tabla), NombreSqlite(SinDelimitar(L.Cadena(c))));
    }
    Fallar(QStringLiteral("this ALTER TABLE is not supported"));
}

QString Eliminar(Lista& L, int drop) {
    const int que = L.Sig(drop);
    if (!L.EsClave(que, Clave::Table) && !L.EsClave(que, Clave::View) && !L.EsClave(que, Clave::Index))
        Fallar(QStringLiteral("DROP %1 is not supported").arg(L.EnRango(que) ? L.Cadena(que).toUpper() : QString()));
    int x = L.Sig(que);
    QString siExiste;
    if (L.EsClave(x, Clave::If) && L.EsClave(L.Sig(x), Clave::Exists)) {
        siExiste = QStringLiteral("IF EXISTS ");
        x = L.Sig(L.Sig(x));
    }
    int despues = 0;
    QString nombre = NombreObjeto(L, x, &despues);
    if (L.EsClave(que, Clave::Index) && L.EsClave(despues, Clave::On)) {  // DROP INDEX i ON t
        NombreObjeto(L, L.Sig(despues), &despues);
    }
    if (L.EsTipo(despues, T::PuntoComa)) despues = L.Sig(despues);
    if (despues < L.size()) Fallar(QStringLiteral("DROP of several objects is not supported"));
    if (nombre.isEmpty()) Fallar(QStringLiteral("DROP without a name"));
    return QStringLiteral("DROP %1 %2%3").arg(L.Cadena(que).toUpper(), siExiste, NombreSqlite(nombre));
}

}  // namespace ado::dialecto::interno
