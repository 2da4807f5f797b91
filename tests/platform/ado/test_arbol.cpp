// The tree of a statement and its types: every statement the program sends is read
// whole, and each expression gets the type the server gives it (through derived
// tables, CTEs, CASE, ISNULL, COALESCE, UNION), which decides how each literal is read.
#include "platform/ado/arbol.h"
#include "platform/ado/lote.h"
#include "platform/ado/tipos.h"

#include "platform/ado/ado.h"

#include <QDir>
#include <QDate>
#include <QFile>
#include <gtest/gtest.h>

#include <functional>

using namespace ado;
using namespace ado::dialecto;
using namespace ado::dialecto::interno;

namespace {

struct Leido {
    QString texto;
    std::vector<Token> tokens;
    std::vector<Enlace> enlaces;
    Arbol arbol;
    Tipado tipado;
    explicit Leido(const QString& s, const Esquema* e = nullptr) : texto(s) {
        Lexear(texto, tokens);
        Enlazar(tokens, enlaces);
        const TokensLeidos L(texto, tokens, enlaces);
        LeerArbol(L, e, arbol);
        Tipar(L, arbol, tipado);
    }
    // How the literal whose text is `literal` is read (the first one so written).
    Lectura LecturaDe(const QString& literal) const {
        for (size_t k = 0; k < tokens.size(); ++k)
            if (tokens[k].clase == Clase::Cadena && QStringView(texto).mid(tokens[k].ini, tokens[k].largo) == literal)
                return tipado.lecturas[k];
        ADD_FAILURE() << "no literal " << literal.toStdString();
        return Lectura::Texto;
    }
};

Esquema EsquemaXAXB() {
    Esquema e;
    e.tablas.insert("XA", {{"ID", ClaseColumna::Otra, false, -1, false, adInteger}, {"X", ClaseColumna::Texto, false, -1, false, adVarChar}});
    e.tablas.insert("XB", {{"ID", ClaseColumna::Otra, false, -1, false, adInteger},
                           {"X", ClaseColumna::Fecha, false, -1, false, adDBTimeStamp},
                           {"N", ClaseColumna::Otra, false, -1, false, adInteger},
                           {"D", ClaseColumna::Otra, false, 2, false, adNumeric}});
    return e;
}

}  // namespace

// The statements the program sends (the seeds of the rewrite's fuzz harness are the
// program's own): each query, INSERT, UPDATE, DELETE and CREATE VIEW is read whole,
// or its literals would be read by their look alone.
TEST(Arbol, LasSentenciasDelProgramaSeLeenEnteras) {
    const QString fuente = qEnvironmentVariable("KAL_SOURCE_DIR");
    ASSERT_FALSE(fuente.isEmpty());
    QDir carpeta(fuente + QStringLiteral("/fuzz/semillas/formas"));
    int leidas = 0;
    for (const QString& nombre : carpeta.entryList(QDir::Files)) {
        QFile f(carpeta.filePath(nombre));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        for (const QString& s : DividirLote(QString::fromUtf8(f.readAll()))) {
            const Leido l(s);
            const TokensLeidos L(l.texto, l.tokens, l.enlaces);
            const Clave c = L[L.Primero()].clave;
            const bool consulta = c == Clave::Select || c == Clave::Insert || c == Clave::Update || c == Clave::Delete ||
                                  c == Clave::With || (c == Clave::Create && L.EsClave(L.Sig(L.Primero()), Clave::View));
            if (!consulta) continue;
            ++leidas;
            EXPECT_TRUE(l.arbol.completo) << nombre.toStdString() << ": " << s.toStdString();
        }
    }
    EXPECT_GT(leidas, 50);
    // what the tree does not read
    for (const char* s : {"SELECT * INTO #T FROM XA", "SELECT * FROM XA CROSS APPLY (SELECT 1) q", "SELECT 1 FOR XML PATH"})
        EXPECT_FALSE(Leido(QString::fromLatin1(s)).arbol.completo) << s;
}

// The type of each column returned and how each literal is read, as the server types
// the expressions around it.
TEST(Arbol, CadaExpresionConElTipoDelServidor) {
    const Esquema e = EsquemaXAXB();
    struct Caso {
        const char* sql;
        std::vector<int> tipos;  // of the columns returned
        const char* literal;     // and how this literal is read
        Lectura lectura;
    };
    const Caso casos[] = {
        {"SELECT d.X FROM (SELECT ID, X FROM XA) d WHERE d.X = '31/12/2024'", {adVarChar}, "'31/12/2024'", Lectura::Texto},
        {"SELECT d.X FROM (SELECT X FROM XB) d WHERE d.X = '20241231'", {adDBTimeStamp}, "'20241231'", Lectura::Fecha},
        {"WITH t (F) AS (SELECT X FROM XB) SELECT F FROM t WHERE F > '2024'", {adDBTimeStamp}, "'2024'", Lectura::Fecha},
        {"WITH t AS (SELECT X FROM XA) SELECT X FROM t WHERE X LIKE '3%'", {adVarChar}, "'3%'", Lectura::Texto},
        // CASE: the precedence of its branches (a date over a text)
        {"SELECT CASE WHEN ID = 1 THEN '20250102' ELSE X END FROM XB", {adDBTimeStamp}, "'20250102'", Lectura::Fecha},
        {"SELECT CASE WHEN ID = 1 THEN 'a' ELSE 'b' END FROM XB", {adVarWChar}, "'a'", Lectura::Texto},
        // ISNULL: its first argument's type, the second's after a bare NULL
        {"SELECT ISNULL(X, '31/12/2024') FROM XA", {adVarChar}, "'31/12/2024'", Lectura::Texto},
        {"SELECT ISNULL(X, '31/12/2024') FROM XB", {adDBTimeStamp}, "'31/12/2024'", Lectura::Fecha},
        {"SELECT ISNULL(NULL, '31/12/2024')", {adVarWChar}, "'31/12/2024'", Lectura::Texto},
        // COALESCE and arithmetic by precedence; a number met by a text literal
        {"SELECT COALESCE(N, D) FROM XB WHERE N = '12'", {adNumeric}, "'12'", Lectura::Entero},
        {"SELECT D * 2 FROM XB WHERE D > '1.5'", {adNumeric}, "'1.5'", Lectura::Decimal},
        // a literal that meets nothing, or a text function, stays a text
        {"SELECT '31/12/2024' AS L, LEN('31/12/2024') AS N", {adVarWChar, adInteger}, "'31/12/2024'", Lectura::Texto},
        {"SELECT CONVERT(varchar(20), '31/12/2024')", {adVarWChar}, "'31/12/2024'", Lectura::Texto},
        {"SELECT DATEADD(day, 1, '31/12/2024')", {adDBTimeStamp}, "'31/12/2024'", Lectura::Fecha},
        // UNION: the precedence of its members
        {"SELECT X FROM XA UNION ALL SELECT X FROM XB", {adDBTimeStamp}, nullptr, Lectura::Texto},
        {"SELECT '2024' UNION SELECT X FROM XB", {adDBTimeStamp}, "'2024'", Lectura::Fecha},
        // a table the schema does not know: a literal is read by its look
        {"SELECT Y FROM NADA WHERE Y = '31/12/2024'", {}, "'31/12/2024'", Lectura::FechaSiParece},
        // a subquery's, and a correlated name's
        {"SELECT (SELECT MAX(X) FROM XB b WHERE b.ID = a.ID) FROM XA a WHERE a.X = '1'", {adDBTimeStamp}, "'1'", Lectura::Texto},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        const Leido l(QString::fromLatin1(c.sql), &e);
        ASSERT_TRUE(l.arbol.completo);
        std::vector<int> proveedor;  // (a decimal's digits and decimals apart)
        for (const int t : l.tipado.resultado) proveedor.push_back(t & 0xffff);
        EXPECT_EQ(proveedor, c.tipos);
        if (c.literal) {
            EXPECT_EQ(l.LecturaDe(QString::fromLatin1(c.literal)), c.lectura);
        }
    }
}

// What each "+" and "-" is: addition between numbers, concatenation between texts (a
// text and a value of no known type join too), a choice made on the values otherwise.
TEST(Arbol, CadaSumaSegunSusOperandos) {
    const Esquema e = EsquemaXAXB();
    struct Caso {
        const char* sql;
        Suma suma;
    };
    const Caso casos[] = {
        {"SELECT N + 1 FROM XB", Suma::Nativa},        {"SELECT X + 'a' FROM XA", Suma::Concatenar},
        {"SELECT Y + 'a' FROM NADA", Suma::Concatenar}, {"SELECT X + 1 FROM XB", Suma::Funcion},
        {"SELECT X + N FROM XA, XB", Suma::Funcion},    {"SELECT Y + Z FROM NADA", Suma::Funcion},
        {"SELECT N - D FROM XB", Suma::Nativa},         {"SELECT '1' + 2", Suma::Funcion},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        const Leido l(QString::fromLatin1(c.sql), &e);
        ASSERT_TRUE(l.arbol.completo);
        Suma s = Suma::Ninguna;
        for (size_t k = 0; k < l.tokens.size(); ++k)
            if (l.tipado.sumas[k] != Suma::Ninguna) s = l.tipado.sumas[k];
        EXPECT_EQ(static_cast<int>(s), static_cast<int>(c.suma));
    }
}

// However many children a node has (an IN list of a hundred values, a CASE of forty
// branches, a COALESCE of twenty arguments), each one is typed and each literal read
// by what it meets, the last as the first.
TEST(Arbol, NodosDeMuchosHijosSeTipanEnteros) {
    const Esquema e = EsquemaXAXB();
    auto repetir = [](int n, const QString& uno) {
        QStringList r;
        for (int k = 0; k < n; ++k) r << uno.arg(k + 1);
        return r;
    };
    {
        QStringList fechas;
        for (int k = 0; k < 100; ++k) fechas << "'" + QDate(2024, 1, 1).addDays(k).toString(QStringLiteral("yyyyMMdd")) + "'";
        const Leido l("SELECT ID FROM XB WHERE X IN (" + fechas.join(", ") + ")", &e);
        ASSERT_TRUE(l.arbol.completo);
        for (const QString& f : fechas) EXPECT_EQ(l.LecturaDe(f), Lectura::Fecha) << f.toStdString();
    }
    {
        const Leido l("SELECT CASE " + repetir(40, QStringLiteral("WHEN ID = %1 THEN NULL")).join(' ') +
                          " WHEN ID = 0 THEN '20250102' ELSE X END FROM XB",
                      &e);
        ASSERT_TRUE(l.arbol.completo);
        EXPECT_EQ(l.tipado.resultado, std::vector<int>{adDBTimeStamp});
        EXPECT_EQ(l.LecturaDe("'20250102'"), Lectura::Fecha);
    }
    {
        const Leido l("SELECT COALESCE(" + repetir(20, QStringLiteral("NULL")).join(", ") + ", X) FROM XB", &e);
        ASSERT_TRUE(l.arbol.completo);
        EXPECT_EQ(l.tipado.resultado, std::vector<int>{adDBTimeStamp});
    }
}

// A name is the same name in any letter case, delimited or not, however long, and
// beyond ASCII as the server folds it.
TEST(Arbol, MismoNombreEnCualquierForma) {
    const QString largo = QString(60, QLatin1Char('c'));
    struct Caso {
        QString a, b;
        bool mismo;
    };
    const Caso casos[] = {
        {"Cuenta", "CUENTA", true},         {"cuenta", "cuentas", false},     {"[Cuenta]", "cuenta", true},
        {"\"cUENTA\"", "[CUENTA]", true},   {"[Cuenta x]", "cuenta x", true}, {"[a]]b]", "A]B", true},
        {"Año", "AÑO", true},               {"año", "ano", false},            {"calle", "Straße", false},
        {"[straße]", "STRASSE", true},      {largo, largo.toUpper(), true},   {largo, largo + "d", false},
        {"_x1", "_X1", true},               {"a", "", false},                 {"[]", "", true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE((c.a + " / " + c.b).toStdString());
        EXPECT_EQ(MismoNombre(c.a, c.b), c.mismo);
        EXPECT_EQ(MismoNombre(c.b, c.a), c.mismo);
    }
}

// The operators by the server's precedence: * / % over + - & | ^, over the comparisons,
// over NOT, over AND, over OR; each level joined from the left.
TEST(Arbol, OperadoresPorSuPrecedencia) {
    const std::pair<const char*, const char*> casos[] = {
        {"a OR b AND c", "(a OR (b AND c))"},
        {"a AND b OR c AND d", "((a AND b) OR (c AND d))"},
        {"a OR b OR c", "((a OR b) OR c)"},
        {"NOT a = 1 AND b = 2", "((NOT (a = 1)) AND (b = 2))"},
        {"1 + 2 * 3 - 4", "((1 + (2 * 3)) - 4)"},
        {"1 - 2 - 3", "((1 - 2) - 3)"},
        {"a * b / c % d", "(((a * b) / c) % d)"},
        {"a & b | c ^ d + e", "((((a & b) | c) ^ d) + e)"},
        {"x + 1 > y * 2 OR z = 0", "(((x + 1) > (y * 2)) OR (z = 0))"},
        {"-a * (b + c)", "((- a) * ((b + c)))"},
        {"NOT NOT a = - -1", "(NOT (NOT (a = (- (- 1)))))"},
    };
    for (const auto& [sql, forma] : casos) {
        SCOPED_TRACE(sql);
        const QString texto = QString::fromLatin1(sql);
        std::vector<Token> tokens;
        std::vector<Enlace> enlaces;
        Lexear(texto, tokens);
        Enlazar(tokens, enlaces);
        const TokensLeidos L(texto, tokens, enlaces);
        Arbol a;
        LeerArbol(L, nullptr, a, true);
        ASSERT_TRUE(a.completo);
        std::function<QString(int)> escribir = [&](int n) -> QString {
            const Nodo& x = a.nodos[static_cast<size_t>(n)];
            QStringList hijos;
            a.Hijos(n, [&](int h) { hijos << escribir(h); });
            switch (x.clase) {
                case ClaseNodo::Logica:
                case ClaseNodo::Operacion:
                case ClaseNodo::Comparacion: return "(" + hijos.value(0) + " " + L.Escrito(x.op).toString() + " " + hijos.value(1) + ")";
                case ClaseNodo::No:
                case ClaseNodo::Signo: return "(" + L.Escrito(x.op).toString() + " " + hijos.value(0) + ")";
                case ClaseNodo::Parentesis: return "(" + hijos.value(0) + ")";
                default: return L.Escrito(x.ini).toString();
            }
        };
        // (the whole expression is the last node read)
        EXPECT_EQ(escribir(static_cast<int>(a.nodos.size()) - 1).toStdString(), forma);
    }
}
