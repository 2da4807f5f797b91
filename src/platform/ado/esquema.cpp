// The schema the rewrite reads: the declared kind and type of each column of the
// database's tables and views, and a column found by its name as written.
#include "platform/ado/esquema.h"

#include "platform/ado/ado.h"
#include "platform/ado/motor.h"
#include "platform/ado/arbol.h"
#include "platform/ado/conversiones.h"
#include "platform/ado/exactos.h"
#include "platform/ado/formato.h"
#include "platform/ado/lexico.h"
#include "platform/ado/tipos.h"

#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>
#include <optional>

namespace ado::dialecto {

const Esquema::Columna* ColumnaEn(const std::vector<Esquema::Columna>& columnas, QStringView nombre) {
    for (const Esquema::Columna& c : columnas)
        if (c.nombre.size() == nombre.size() && QStringView(c.nombre) == nombre) return &c;
    return nullptr;
}

// The column a name token names, as written (any letter case, delimited or not).
const Esquema::Columna* ColumnaDeNombre(const std::vector<Esquema::Columna>& columnas, QStringView escrito) {
    if (escrito.isEmpty() || escrito.front() == QLatin1Char('[') || escrito.front() == QLatin1Char('"'))
        return ColumnaEn(columnas, NombreMayusculas(escrito).Vista());
    // compared with the names (in upper case) letter by letter, an ASCII letter in upper
    // case: a name the same so is the column (a name's letters beyond ASCII are those
    // that upper case leaves as they are, as in the schema's names)
    const qsizetype n = escrito.size();
    for (const Esquema::Columna& c : columnas) {
        if (c.nombre.size() != n) continue;
        const QChar* a = c.nombre.constData();
        qsizetype i = 0;
        for (; i < n; ++i) {
            const char16_t x = escrito[i].unicode();
            if (a[i].unicode() != (x >= 'a' && x <= 'z' ? x - 32 : x)) break;
        }
        if (i == n) return &c;
    }
    // none: an ASCII word names none; another in upper case by Qt's rules (its length
    // may change) may name one
    for (const QChar x : escrito)
        if (x.unicode() >= 128) return ColumnaEn(columnas, NombreMayusculas(escrito).Vista());
    return nullptr;
}

bool TipoSql::Texto() const {
    static const ConjuntoClaves t = {"CHAR", "VARCHAR", "NCHAR", "NVARCHAR", "TEXT", "NTEXT", "SYSNAME", "UNIQUEIDENTIFIER", "XML"};
    return t.Contiene(clave);
}
bool TipoSql::Fecha() const {
    static const ConjuntoClaves t = {"DATETIME", "SMALLDATETIME", "DATE", "DATETIME2", "DATETIMEOFFSET"};
    return t.Contiene(clave);
}
bool TipoSql::Entero() const {
    static const ConjuntoClaves t = {"INT", "INTEGER", "SMALLINT", "TINYINT", "BIGINT"};
    return t.Contiene(clave);
}
bool TipoSql::Binario() const {
    static const ConjuntoClaves t = {"IMAGE", "VARBINARY", "BINARY", "TIMESTAMP", "ROWVERSION"};
    return t.Contiene(clave);
}
int TipoSql::Largo() const {
    if (clave == Clave::Sysname) return 128;
    if (clave == Clave::Char || clave == Clave::Varchar || clave == Clave::Nchar || clave == Clave::Nvarchar)
        return max ? -1 : (a < 0 ? 1 : a);
    return -1;
}
int TipoSql::Proveedor() const {
    if (Texto()) return adVarWChar;
    if (Fecha()) return adDBTimeStamp;
    if (clave == Clave::Smallint) return adSmallInt;
    if (clave == Clave::Tinyint) return adTinyInt;
    if (clave == Clave::Bigint) return adBigInt;
    if (Entero()) return adInteger;
    if (Decimal()) return adNumeric;
    if (Moneda()) return adCurrency;
    if (Flotante()) return adDouble;
    if (Bit()) return adBoolean;
    return adEmpty;
}

// A declared type's kind: the first word of the type, upper case.
ClaseColumna ClaseDeTipo(const char* declarado) {
    if (!declarado) return ClaseColumna::Otra;
    QByteArray base;
    for (const char* p = declarado; *p; ++p) {
        const char c = *p;
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) base += c;
        else if (!base.isEmpty()) break;
    }
    static const ConjuntoClaves textos = {"CHAR", "VARCHAR", "NCHAR", "NVARCHAR", "TEXT", "NTEXT", "CHARACTER", "CLOB", "SYSNAME"};
    static const ConjuntoClaves fechas = {"DATETIME", "SMALLDATETIME", "DATE", "DATETIME2"};
    const Clave c = ClaveDe(QString::fromLatin1(base));
    if (textos.Contiene(c)) return ClaseColumna::Texto;
    if (fechas.Contiene(c)) return ClaseColumna::Fecha;
    return ClaseColumna::Otra;
}

// What a declared type says of how its values are kept: the scale of a decimal
// (DECIMAL(p, s), NUMERIC(p, s); 0 when not given) or money (4), a smalldatetime.
void EscalaDeTipo(const char* declarado, Esquema::Columna* c) {
    if (!declarado) return;
    const QString t = QString::fromUtf8(declarado).simplified().toUpper();
    if (t.startsWith(QLatin1String("MONEY")) || t.startsWith(QLatin1String("SMALLMONEY"))) {
        c->escala = 4;
        c->precision = t.startsWith(QLatin1String("MONEY")) ? 19 : 10;
    } else if (t.startsWith(QLatin1String("DECIMAL")) || t.startsWith(QLatin1String("NUMERIC"))) {
        static const QRegularExpression re(QStringLiteral("^(?:DECIMAL|NUMERIC)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\))?$"));
        const QRegularExpressionMatch m = re.match(t);
        if (m.hasMatch()) {
            c->escala = static_cast<std::int8_t>(std::min(38, m.captured(2).toInt()));
            // (no precision written: 18)
            c->precision = static_cast<std::int8_t>(std::clamp(m.captured(1).isEmpty() ? 18 : m.captured(1).toInt(), 1, 38));
            if (c->precision < c->escala) c->precision = c->escala;
        }
    } else if (t == QLatin1String("SMALLDATETIME")) {
        c->minuto = true;
    }
}

// A view's column computed by the registered functions of money, decimals and whole
// numbers has no declared type, but the function says the server's type of what it
// computes (its code): money, decimal(p, s), a whole number. `n`: the column's
// expression in the tree of the view's text as the engine keeps it.
bool TipoDeCalculo(const TokensLeidos& L, const interno::Arbol& a, int n, Esquema::Columna* c, int nivel) {
    using interno::ClaseNodo;
    while (n >= 0 && a.nodos[static_cast<size_t>(n)].clase == ClaseNodo::Parentesis) n = a.nodos[static_cast<size_t>(n)].hijo;
    if (n < 0 || nivel > 8) return false;
    const interno::Nodo& x = a.nodos[static_cast<size_t>(n)];
    if (x.clase == ClaseNodo::Subconsulta) {
        if (x.consulta < 0) return false;
        const interno::Bloque& b = a.bloques[static_cast<size_t>(x.consulta)];
        return b.nsalidas == 1 && TipoDeCalculo(L, a, a.salidas[static_cast<size_t>(b.salidas0)].expr, c, nivel + 1);
    }
    if (x.clase != ClaseNodo::Llamada) return false;
    std::vector<int> argumentos;
    a.Hijos(n, [&](int h) { argumentos.push_back(h); });
    // (a code as written; -1, which no reader of codes takes, when it is no number)
    auto numero = [&](size_t k) -> std::int64_t {
        if (k >= argumentos.size()) return -1;
        const interno::Nodo& y = a.nodos[static_cast<size_t>(argumentos[k])];
        if (y.clase != ClaseNodo::Numero) return -1;
        bool ok = false;
        const qlonglong v = L.Escrito(y.ini).toLongLong(&ok);
        return ok && v >= 0 ? v : -1;
    };
    auto fijar = [&](int tipo, int precision, int escala) {
        if (tipo != adNumeric && tipo != adCurrency && tipo != adInteger && tipo != adBigInt && tipo != adSmallInt && tipo != adTinyInt)
            return false;
        c->tipo = tipo;
        c->clase = ClaseColumna::Otra;
        if (tipo == adCurrency) precision = 19, escala = 4;
        if (tipo == adNumeric || tipo == adCurrency) {
            c->precision = static_cast<std::int8_t>(std::clamp(precision, 1, 38));
            c->escala = static_cast<std::int8_t>(std::clamp(escala, 0, static_cast<int>(c->precision)));
        }
        return true;
    };
    const QString f = L.Escrito(x.op).toString().toLower();
    // ISNULL (the engine's ifnull) has its first argument's type
    if (f == QLatin1String("ifnull") && !argumentos.empty()) return TipoDeCalculo(L, a, argumentos[0], c, nivel + 1);
    if (f == QLatin1String("kal_suma_moneda") || f == QLatin1String("kal_media_moneda")) return fijar(adCurrency, 19, 4);
    if (f == QLatin1String("kal_suma_entero") || f == QLatin1String("kal_media_entero")) return fijar(adInteger, 0, 0);
    if (f == QLatin1String("kal_suma_entero_largo") || f == QLatin1String("kal_media_entero_largo")) return fijar(adBigInt, 0, 0);
    for (const bool suma : {true, false}) {
        const QLatin1String prefijo = suma ? QLatin1String("kal_suma_") : QLatin1String("kal_media_");
        bool ok = false;
        const int escala = f.startsWith(prefijo) ? QStringView(f).mid(prefijo.size()).toInt(&ok) : -1;
        if (ok && escala >= 0) return fijar(adNumeric, 38, suma ? escala : std::max(escala, 6));
    }
    // (the codes read as the registered functions read them, formato.h: a code that is
    // none leaves the column's type unknown, and the call fails when a row reaches it)
    if (f == QLatin1String("kal_exacta")) {
        CodigoExacta e;
        if (!LeerExacta(numero(2), &e)) return false;
        const OperacionDecimal o = OperacionDeCodigo(e);
        return fijar(o.moneda ? adCurrency : adNumeric, o.precision, o.escala);
    }
    if (f == QLatin1String("kal_entera")) {
        CodigoEntera e;
        return LeerEntera(numero(2), &e) && fijar(e.tipo, 0, 0);
    }
    // (a chain's steps: the text of its literal)
    auto texto = [&](int h, QByteArray* contenido) {
        const interno::Nodo& y = a.nodos[static_cast<size_t>(h)];
        if (y.clase != ClaseNodo::Literal) return false;
        const QStringView escrito = L.Escrito(y.ini);
        if (escrito.size() < 2 || escrito.front() != QLatin1Char('\'') || escrito.back() != QLatin1Char('\'')) return false;
        *contenido = escrito.mid(1, escrito.size() - 2).toLatin1();
        return true;
    };
    if (f == QLatin1String("kal_exactas") && argumentos.size() >= 3) {
        // the chain's type: its last step's, its steps read back as the function reads them
        QByteArray pasos;
        PasosExactos p;
        if (!texto(argumentos[1], &pasos) ||
            !LeerPasosExactos(reinterpret_cast<const unsigned char*>(pasos.constData()), pasos.size(), static_cast<int>(argumentos.size()) - 1, &p))
            return false;
        const OperacionDecimal o = OperacionDeCodigo(p.ultimo);
        return fijar(o.moneda ? adCurrency : adNumeric, o.precision, o.escala);
    }
    if (f == QLatin1String("kal_enteras")) {
        // the chain's type: its steps read back where the function finds them
        QByteArray pasos;
        auto leer = [&](int k, const unsigned char** p, std::int64_t* n) {
            if (!texto(argumentos[static_cast<size_t>(k)], &pasos)) return false;
            *p = reinterpret_cast<const unsigned char*>(pasos.constData());
            *n = pasos.size();
            return true;
        };
        int en = 0;
        return fijar(LeerCadenaEntera(static_cast<int>(argumentos.size()), leer, &en), 0, 0);
    }
    if (f == QLatin1String("kal_numerica")) {
        CodigoNumerica n;
        if (!LeerNumerica(numero(0), &n)) return false;
        const bool sinDecimales = n.funcion == static_cast<int>(FuncionNumerica::Floor) || n.funcion == static_cast<int>(FuncionNumerica::Ceiling);
        return fijar(n.tipo, n.precision, sinDecimales ? 0 : n.escala);
    }
    if (f == QLatin1String("kal_a")) {
        CodigoTipo t;
        if (!LeerTipo(numero(1), &t)) return false;
        return fijar(t.ad, t.medida, t.escala);
    }
    return false;
}

// The text the engine keeps of the table or view `nombre`, read into a tree against
// the schema `e` (null: none): false when it does not read.
struct TextoLeido {
    QString texto;
    std::vector<Token> tokens;
    std::vector<Enlace> enlaces;
    std::optional<TokensLeidos> L;
    interno::Arbol a;
    bool Leer(sqlite3* db, const QString& nombre, const Esquema* e) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT sql FROM sqlite_master WHERE type IN ('table', 'view') AND name = ?1", -1, &st, nullptr) ==
            SQLITE_OK) {
            const QByteArray u = nombre.toUtf8();
            sqlite3_bind_text(st, 1, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW) texto = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        }
        sqlite3_finalize(st);
        if (texto.isEmpty()) return false;
        Lexear(texto, tokens);
        Enlazar(tokens, enlaces);
        L.emplace(texto, tokens, enlaces);
        interno::LeerArbol(*L, e, a);
        return true;
    }
};

// A column of the schema of the type `t` (a text's, a date's kind; a number's digits
// and decimals).
void FijarTipo(const interno::Tipo& t, Esquema::Columna* c) {
    if (t.ad == adEmpty) return;
    const bool fecha = t.ad == adDBTimeStamp || t.ad == adDate || t.ad == adDBDate;
    c->tipo = t.ad;
    c->clase = interno::EsTipoTextoProveedor(t.ad) ? ClaseColumna::Texto : (fecha ? ClaseColumna::Fecha : ClaseColumna::Otra);
    if (t.ad == adNumeric && t.precision > 0) {
        c->precision = t.precision;
        c->escala = std::max<std::int8_t>(t.escala, 0);
    } else if (t.ad == adCurrency) {
        c->precision = t.precision == kPrecisionMonedaCorta ? kPrecisionMonedaCorta : 19;
        c->escala = 4;
    }
    c->minuto = fecha && t.precision == kMedidaFechaCorta;
    if (c->clase == ClaseColumna::Texto && t.largo > 0) c->largo = t.largo;
}

// The columns of the view `nombre` that have no declared type (a view's column that is
// no column of a table, of a view at any depth, through derived tables and CTEs),
// typed as the rewrite types its query against the schema read so far (the layer's
// functions by what they compute, TipoDeCalculo). Whether one was typed.
bool TiposDeVista(sqlite3* db, const QString& nombre, std::vector<Esquema::Columna>& columnas, const Esquema& e) {
    TextoLeido t;
    if (!t.Leer(db, nombre, &e) || !t.a.completo || t.a.consulta < 0) return false;
    std::vector<interno::Tipo> tipos;
    if (!interno::TiposDeConsulta(*t.L, t.a, &tipos) || tipos.size() != columnas.size()) return false;
    bool alguna = false;
    for (size_t k = 0; k < columnas.size(); ++k) {
        Esquema::Columna& c = columnas[k];
        if (c.tipo != adEmpty || tipos[k].ad == adEmpty) continue;
        FijarTipo(tipos[k], &c);
        alguna = true;
    }
    return alguna;
}

// The computed columns of the table `nombre` (among `columnas`, as * gives them),
// typed as the rewrite types their expressions in the table's definition.
void TiposDeCalculadas(sqlite3* db, const QString& nombre, std::vector<Esquema::Columna>& columnas) {
    TextoLeido t;
    if (!t.Leer(db, nombre, nullptr) || !t.a.definicion) return;
    interno::Tipado tipado;
    interno::Tipar(*t.L, t.a, tipado);
    const TokensLeidos& L = *t.L;
    for (Esquema::Columna& c : columnas) {
        if (!c.calculada) continue;
        // (its name at the start of an element of the definition, AS after it: its
        // expression the widest node that starts after AS)
        for (int i = L.Primero(); L.EnRango(i); i = L.Sig(i)) {
            const int as = L.Sig(i);
            if (!L.EsClave(as, Clave::As) || NombreMayusculas(L.Escrito(i)).Vista() != QStringView(c.nombre)) continue;
            const int ini = L.Sig(as);
            int nodo = -1;
            for (size_t n = 0; n < t.a.nodos.size(); ++n)
                if (t.a.nodos[n].ini == ini && (nodo < 0 || t.a.nodos[n].fin > t.a.nodos[static_cast<size_t>(nodo)].fin)) nodo = static_cast<int>(n);
            if (nodo >= 0 && static_cast<size_t>(nodo) < tipado.nodos.size()) FijarTipo(tipado.nodos[static_cast<size_t>(nodo)], &c);
            break;
        }
    }
}

// The columns of each table and view, read by pragma_table_xinfo.
constexpr const char* kColumnas = "SELECT name, type, pk, hidden FROM pragma_table_xinfo(?1)";

// The columns of the table or view `nombre` (`st`: kColumnas prepared) into `e`; a view
// with a column of no declared type is added to `vistas`.
void LeerColumnas(sqlite3* db, sqlite3_stmt* st, const QString& nombre, bool autoincremento, Esquema& e,
                  std::vector<QString>& vistas) {
    const QByteArray u = nombre.toUtf8();
    sqlite3_reset(st);
    sqlite3_bind_text(st, 1, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
    std::vector<Esquema::Columna> columnas, todas;
    bool calculadas = false;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        // (a computed column is no column a row is written with: it stands only
        // among those * gives)
        if (sqlite3_column_int(st, 3) != 0) {
            calculadas = true;
            Esquema::Columna c;
            c.nombre = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))).toUpper();
            c.calculada = true;
            todas.push_back(std::move(c));
            continue;
        }
        Esquema::Columna c;
        c.nombre = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))).toUpper();
        const char* tipo = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        c.clase = ClaseDeTipo(tipo);
        EscalaDeTipo(tipo, &c);
        if (tipo && *tipo) {
            long largo = 0;
            TipoDeclarado(QString::fromUtf8(tipo), &c.tipo, &largo);
            if (c.clase == ClaseColumna::Texto && largo > 0 && largo < 1073741823) c.largo = static_cast<int>(largo);
        }
        c.identidad = autoincremento && sqlite3_column_int(st, 2) == 1 && tipo && qstricmp(tipo, "INTEGER") == 0;
        todas.push_back(c);
        columnas.push_back(std::move(c));
    }
    if (rc == SQLITE_DONE) {
        bool sinTipo = false;
        for (const Esquema::Columna& c : columnas) sinTipo = sinTipo || c.tipo == adEmpty;
        if (sinTipo) vistas.push_back(nombre);
        if (calculadas) {
            e.conCalculadas.insert(nombre.toUpper());
            TiposDeCalculadas(db, nombre, todas);
            e.estrellas.insert(nombre.toUpper(), std::move(todas));
        }
        e.tablas.insert(nombre.toUpper(), std::move(columnas));
    }
}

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
    // The fingerprint: the definitions of the tables and views, in order (FNV-1a).
    e.huella = 0xcbf29ce484222325ULL;
    if (sqlite3_prepare_v2(db,
                           "SELECT type, name, sql FROM sqlite_master WHERE type IN ('table', 'view') ORDER BY type, name",
                           -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int k = 0; k < 3; ++k) {
                const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(st, k));
                const int n = sqlite3_column_bytes(st, k);
                for (int j = 0; j < n; ++j) e.huella = (e.huella ^ p[j]) * 0x100000001b3ULL;
                e.huella = (e.huella ^ 0xff) * 0x100000001b3ULL;  // (a separator no text holds)
            }
    sqlite3_finalize(st);
    st = nullptr;
    if (e.huella == 0) e.huella = 1;  // (0 stands for no schema)
    if (sqlite3_prepare_v2(db, kColumnas, -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return e;
    }
    std::vector<QString> vistas;  // (whose columns computed have no declared type)
    for (const auto& [nombre, autoincremento] : objetos) LeerColumnas(db, st, nombre, autoincremento, e, vistas);
    sqlite3_finalize(st);
    // (a view of views is typed once those it reads are: again while one is typed)
    for (size_t vuelta = 0; vuelta <= vistas.size(); ++vuelta) {
        bool alguna = false;
        for (const QString& v : vistas) {
            auto it = e.tablas.find(v.toUpper());
            if (it == e.tablas.end()) continue;
            bool sinTipo = false;
            for (const Esquema::Columna& c : *it) sinTipo = sinTipo || c.tipo == adEmpty;
            if (sinTipo && TiposDeVista(db, v, *it, e)) alguna = true;
        }
        if (!alguna) break;
    }
    return e;
}

void ReleerObjeto(sqlite3* db, const QString& nombre, Esquema* e) {
    const QString clave = nombre.toUpper();
    e->tablas.remove(clave);
    e->conCalculadas.remove(clave);
    e->estrellas.remove(clave);
    // (another fingerprint: what was worked out under the schema before is not reused)
    e->huella = (e->huella ^ 0x9e3779b97f4a7c15ULL) * 0x100000001b3ULL;
    if (e->huella == 0) e->huella = 1;
    sqlite3_stmt* st = nullptr;
    QString guardado;
    bool autoincremento = false;
    if (sqlite3_prepare_v2(db,
                           "SELECT name, type = 'table' AND instr(upper(sql), 'AUTOINCREMENT') > 0 FROM sqlite_master "
                           "WHERE type IN ('table', 'view') AND name = ?1 COLLATE NOCASE",
                           -1, &st, nullptr) == SQLITE_OK) {
        const QByteArray u = nombre.toUtf8();
        sqlite3_bind_text(st, 1, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(st) == SQLITE_ROW) {
            guardado = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            autoincremento = sqlite3_column_int(st, 1) != 0;
        }
    }
    sqlite3_finalize(st);
    st = nullptr;
    if (guardado.isEmpty()) return;
    std::vector<QString> vistas;
    if (sqlite3_prepare_v2(db, kColumnas, -1, &st, nullptr) == SQLITE_OK) LeerColumnas(db, st, guardado, autoincremento, *e, vistas);
    sqlite3_finalize(st);
    auto it = e->tablas.find(clave);
    if (!vistas.empty() && it != e->tablas.end()) TiposDeVista(db, guardado, *it, *e);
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

void DecimalesDeclarados(const QString& declarado, int* precision, int* escala) {
    static const QRegularExpression re(QStringLiteral("^\\s*(decimal|numeric|money|smallmoney)\\b\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\))?"),
                                       QRegularExpression::CaseInsensitiveOption);
    *precision = *escala = 0;
    const auto m = re.match(declarado);
    if (!m.hasMatch()) return;
    const QString base = m.captured(1).toLower();
    if (base == QLatin1String("money")) *precision = 19, *escala = 4;
    else if (base == QLatin1String("smallmoney")) *precision = 10, *escala = 4;
    else {
        *precision = m.captured(2).isEmpty() ? 18 : std::clamp(m.captured(2).toInt(), 1, 38);
        *escala = m.captured(3).isEmpty() ? 0 : std::clamp(m.captured(3).toInt(), 0, *precision);
    }
}

}  // namespace ado
