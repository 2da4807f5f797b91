// Numbers written in a statement's text are its values, as its text literals are: the
// statements that differ only in their numbers (each of one type as the server types a
// number written so: an int, a wider whole number or a decimal of its digits) share
// one rewrite and one prepared statement, and answer as each one rewritten anew with
// its numbers in its text. A number whose digits the rewrite reads (TOP n, a length, a
// style, an ordinal, a step it works out, a column's name) or whose type changes it
// keeps a rewrite of its own.
#include "platform/ado/ado.h"
#include "platform/ado/dialecto.h"
#include "platform/error.h"
#include "support/soporte.h"

#include <sqlite3.h>

#include <functional>

using namespace ado;
using ado::dialecto::Traduccion;
using ado::dialecto::Traductor;

namespace {

// A table of every kind of column a number goes into, with a check and a computed column.
const char* const kTabla =
    "CREATE TABLE N (ID int IDENTITY(1,1) NOT NULL PRIMARY KEY, E int NULL CHECK (E IS NULL OR E > -1000000), C smallint NULL, "
    "B tinyint NULL, L bigint NULL, D decimal(12,2) NULL, M money NULL, F float NULL, X bit NULL, T varchar(12) NULL, "
    "K char(6) NULL, FE datetime NULL, TOTAL AS (E + D))";

class NumerosComoValores : public soporte::PruebaConCarpeta {
protected:
    void SetUp() override {
        soporte::PruebaConCarpeta::SetUp();
        cn = soporte::AbrirEmbebida(Ruta("numeros.sqlite"));
        cn->Execute(QString::fromUtf8(kTabla));
        cn->Execute("INSERT INTO N (E, C, B, L, D, M, F, X, T, K) VALUES (1, 1, 1, 1, 1.5, 1.5, 1.5, 1, 'uno', 'a')");
        esquema = std::make_shared<const dialecto::Esquema>(dialecto::LeerEsquema(static_cast<sqlite3*>(cn->ManejadorNativo())));
    }
    void TearDown() override {
        cn->Close();
        soporte::PruebaConCarpeta::TearDown();
    }
    // A connection's rewrite, with the table's schema.
    std::unique_ptr<Traductor> NuevoTraductor() {
        auto t = std::make_unique<Traductor>();
        t->FijarEsquema(esquema);
        return t;
    }
    ConnectionPtr cn;
    std::shared_ptr<const dialecto::Esquema> esquema;
};

void MismaTraduccion(const Traduccion& a, const Traduccion& b) {
    EXPECT_EQ(a.tipo, b.tipo);
    EXPECT_EQ(a.sql, b.sql);
    EXPECT_EQ(a.parametros, b.parametros);
    EXPECT_EQ(a.lecturas, b.lecturas);
    EXPECT_EQ(a.error, b.error);
    EXPECT_EQ(a.errorNativo, b.errorNativo);
}

// What a statement answers on a connection: its error, or the rows it affected and
// the rows it returned.
std::string Respuesta(const ConnectionPtr& c, const QString& sql) {
    try {
        long afectadas = 0;
        auto rs = c->Execute(sql, &afectadas);
        QString r = QStringLiteral("%1 filas").arg(afectadas);
        if (rs->State() != adStateOpen) return r.toStdString();
        for (int i = 0; i < rs->FieldCount(); ++i) r += QLatin1Char(' ') + rs->Fields(i).Name + QLatin1Char(':') + QString::number(rs->Fields(i).Type);
        for (; !rs->Eof(); rs->MoveNext()) {
            r += QLatin1Char('\n');
            for (int i = 0; i < rs->FieldCount(); ++i) r += rs->Fields(i).Value().toString() + QLatin1Char('|');
        }
        return r.toStdString();
    } catch (const plataforma::ErrorVB& e) {
        return QStringLiteral("error %1: %2").arg(e.Number).arg(e.Description).toStdString();
    }
}

}  // namespace

// The statements of a form that differ only in their numbers (of one type each) are
// split and rewritten once; each one's rewrite, its values bound, is the one a
// connection that never saw the form before makes of its text.
TEST_F(NumerosComoValores, LasSentenciasQueSoloDifierenEnSusNumerosCompartenLaReescritura) {
    const struct {
        const char* forma;
        std::vector<const char*> valores;
    } casos[] = {
        {"INSERT INTO N (E, C, B, L, D, M, F, X, T, K) VALUES (%1, %1, %1, %1, %1, %1, %1, %1, %1, %1)", {"1", "7", "42", "250", "0"}},
        {"INSERT INTO N (E, D, M, F, X, T) VALUES (%1, %1, %1, %1, %1, %1)", {"1.25", "7.50", "0.05", "9.99"}},
        {"INSERT INTO N (L, D, F) VALUES (%1, %1, %1)", {"3000000000", "4000000000", "9999999999"}},
        {"INSERT INTO N (FE, T) VALUES (%1, 'x')", {"45000", "1", "2958463"}},
        {"UPDATE N SET E = %1, L = %1, D = %1 WHERE ID = %1", {"1", "2", "3", "2147483647"}},
        {"UPDATE N SET X = %1, B = %1 WHERE E <> %1 AND D >= %1", {"0.5", "1.0", "9.9"}},
        {"SELECT ID, E FROM N WHERE E = %1 OR L > %1 OR %1 < D", {"1", "12", "100000"}},
        {"UPDATE N SET E = -%1, D = -%1, F = -%1 WHERE L > -%1", {"1", "12", "100000"}},
        {"DELETE FROM N WHERE ID = %1", {"5", "17", "123456"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.forma);
        auto t = NuevoTraductor();
        for (const char* v : c.valores) {
            const QString texto = QString::fromUtf8(c.forma).replace(QLatin1String("%1"), QLatin1String(v));
            SCOPED_TRACE(texto.toStdString());
            const Traduccion r = t->Traducir(texto);
            ASSERT_EQ(r.tipo, Traduccion::Sentencia) << r.error.toStdString();
            EXPECT_FALSE(r.parametros.isEmpty());
            EXPECT_FALSE(r.sql.contains(QLatin1String(v)) && QLatin1String(v).size() > 2) << r.sql.toStdString();
            MismaTraduccion(r, NuevoTraductor()->Traducir(texto));
        }
        EXPECT_EQ(t->Calculadas(), 2u);  // the split and the rewrite, once
    }
}

// Through a connection: the engine prepares the statements that differ only in their
// numbers once (a table with a check and a computed column compiles them once).
TEST_F(NumerosComoValores, ElMotorPreparaUnaVezLasSentenciasDeUnaForma) {
    sqlite3* db = static_cast<sqlite3*>(cn->ManejadorNativo());
    int preparadas = 0;
    // (a statement run for the first time has never run before)
    sqlite3_trace_v2(
        db, SQLITE_TRACE_STMT,
        [](unsigned, void* n, void* p, void*) {
            if (sqlite3_stmt_status(static_cast<sqlite3_stmt*>(p), SQLITE_STMTSTATUS_RUN, 0) == 0) ++*static_cast<int*>(n);
            return 0;
        },
        &preparadas);
    cn->BeginTrans();
    for (int i = 0; i < 200; ++i)
        cn->Execute(QStringLiteral("INSERT INTO N (E, L, D) VALUES (%1, %2, %3.%4)")
                        .arg(i)
                        .arg(5000000000LL + i)
                        .arg(i % 10)
                        .arg(i % 100, 2, 10, QLatin1Char('0')));
    for (int i = 0; i < 200; ++i) cn->Execute(QStringLiteral("UPDATE N SET C = %1 WHERE ID = %2").arg(i % 300).arg(i + 2));
    cn->CommitTrans();
    sqlite3_trace_v2(db, 0, nullptr, nullptr);
    EXPECT_LE(preparadas, 6);  // (the two forms, and the transaction's own statements)
    const std::string suma = Respuesta(cn, "SELECT COUNT(*), SUM(E), SUM(C), MAX(L), SUM(D), SUM(TOTAL) FROM N WHERE ID > 1");
    EXPECT_EQ(suma.substr(suma.find('\n')), "\n200|19900|19900|5000000199|999|20899|");
}

// Each statement through a connection that keeps its rewrites (its numbers bound into
// a rewrite made for other numbers) answers as the same statement rewritten anew with
// its numbers written in its text: what it stores (a whole-number column's range and
// the cut of a decimal, a bit, a text column's digits, a date from a number), what it
// finds, and every refusal, in each kind of column, values of one type one after
// another.
TEST_F(NumerosComoValores, CadaSentenciaRespondeComoReescritaDeNuevo) {
    auto nueva = Connection::Crear();
    nueva->Open("PROVIDER=SQLOLEDB;Server=(localdb);Database=" + Ruta("en_linea.sqlite") +
                ";Crear=1;UId=sa;Pwd=;Literales En Linea=1");
    nueva->Execute(QString::fromUtf8(kTabla));
    nueva->Execute("INSERT INTO N (E, C, B, L, D, M, F, X, T, K) VALUES (1, 1, 1, 1, 1.5, 1.5, 1.5, 1, 'uno', 'a')");
    // Values of a type in turn: whole numbers an int holds (past a tinyint's and a
    // smallint's ranges), wider ones (past an int's), and decimals of one and of two
    // places (cut into whole numbers, past a decimal(12,2)'s digits, a bit of 0.0).
    const std::vector<std::vector<const char*>> valores = {
        {"0", "1", "255", "256", "32767", "32768", "2147483647", "00012"},
        {"2147483648", "3000000000", "9999999999"},
        {"9223372036854775807", "123456789012345678"},
        {"0.0", "1.5", "9.9", "2.5"},
        {"10.25", "99.99", "-0.5"},
        {"1234567890123.5", "9999999999.9"},
        {"-1", "-255", "-32768", "-32769", "-2147483647", "-0"},
        {"-1.25", "-9.99", "-0.01"},
    };
    const char* const columnas[] = {"E", "C", "B", "L", "D", "M", "F", "X", "T", "K", "FE"};
    QStringList formas;
    for (const char* c : columnas) {
        formas << QStringLiteral("INSERT INTO N (%1) VALUES (%v)").arg(QLatin1String(c));
        formas << QStringLiteral("UPDATE N SET %1 = %v WHERE ID = 1").arg(QLatin1String(c));
        formas << QStringLiteral("SELECT ID, %1 FROM N WHERE %1 = %v OR %1 > %v ORDER BY ID").arg(QLatin1String(c));
    }
    formas << QStringLiteral("INSERT INTO N (E, C, B, T) VALUES (%v, %v, %v, 'x%v')");
    formas << QStringLiteral("INSERT INTO N (E, T) SELECT %v, T FROM N WHERE ID = 1");
    formas << QStringLiteral("SELECT TOTAL, E + %v, %v AS V FROM N WHERE TOTAL < %v ORDER BY ID");
    formas << QStringLiteral("DELETE FROM N WHERE ID = %v");
    for (const QString& forma : formas)
        for (const auto& tipo : valores)
            for (const char* v : tipo) {
                const QString texto = QString(forma).replace(QLatin1String("%v"), QLatin1String(v));
                SCOPED_TRACE(texto.toStdString());
                ASSERT_EQ(Respuesta(cn, texto), Respuesta(nueva, texto));
            }
    EXPECT_EQ(Respuesta(cn, "SELECT * FROM N ORDER BY ID"), Respuesta(nueva, "SELECT * FROM N ORDER BY ID"));
    // (the connection's statements of one form were one rewrite)
    EXPECT_EQ(cn->TextoMotor("UPDATE N SET C = 7 WHERE ID = 1").toStdString(), cn->TextoMotor("UPDATE N SET C = 300 WHERE ID = 1").toStdString());
    nueva->Close();
}

// A number whose value or type changes the rewrite keeps a rewrite of its own: the
// second text of each pair is worked out again, and is what a connection that never
// saw the first makes of it.
TEST_F(NumerosComoValores, UnNumeroQueCambiaLaReescrituraNoLaComparte) {
    const struct {
        const char* primera;
        const char* segunda;
    } casos[] = {
        {"SELECT TOP 5 ID FROM N ORDER BY ID", "SELECT TOP 6 ID FROM N ORDER BY ID"},
        {"SELECT CONVERT(varchar(10), FE, 103) FROM N", "SELECT CONVERT(varchar(10), FE, 112) FROM N"},
        {"SELECT CONVERT(varchar(10), FE, 103) FROM N", "SELECT CONVERT(varchar(12), FE, 103) FROM N"},
        {"SELECT CAST(T AS varchar(5)) FROM N", "SELECT CAST(T AS varchar(6)) FROM N"},
        {"SELECT CAST(D AS decimal(10, 2)) FROM N", "SELECT CAST(D AS decimal(10, 3)) FROM N"},
        {"SELECT ID, E FROM N ORDER BY 1", "SELECT ID, E FROM N ORDER BY 2"},
        {"SELECT ID FROM N WHERE E IN (1, 2)", "SELECT ID FROM N WHERE E IN (1, 2, 3)"},
        {"SELECT 5 FROM N", "SELECT 6 FROM N"},
        {"SELECT 2147483646 + 1 AS S FROM N", "SELECT 2147483647 + 1 AS S FROM N"},
        {"SELECT E + 1 FROM N", "SELECT E + 1.5 FROM N"},
        {"SELECT LEFT(T, 2), SUBSTRING(T, 1, 3) FROM N", "SELECT LEFT(T, 3), SUBSTRING(T, 1, 3) FROM N"},
        {"SELECT ROUND(D, 1) FROM N", "SELECT ROUND(D, 2) FROM N"},
        {"SELECT DATEADD(day, 1, FE) FROM N", "SELECT DATEADD(day, 2, FE) FROM N"},
        // the type: an int, a wider whole number, a decimal of other digits
        {"SELECT ID FROM N WHERE L = 2147483647", "SELECT ID FROM N WHERE L = 2147483648"},
        {"SELECT ID FROM N WHERE D = 1.5", "SELECT ID FROM N WHERE D = 1.55"},
        {"SELECT ID FROM N WHERE E = 1", "SELECT ID FROM N WHERE E = 1.0"},
        {"INSERT INTO N (D) VALUES (12.5)", "INSERT INTO N (D) VALUES (12.50)"},
        {"INSERT INTO N (T) VALUES (1)", "INSERT INTO N (T) VALUES (1.0)"},
        // a number of more digits than a real holds keeps its digits in the text
        {"INSERT INTO N (D) VALUES (1234567890.123456)", "INSERT INTO N (D) VALUES (1234567890.123457)"},
        {"INSERT INTO N (E) VALUES (1e3)", "INSERT INTO N (E) VALUES (2e3)"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.primera) + " / " + c.segunda);
        auto t = NuevoTraductor();
        t->Traducir(QString::fromUtf8(c.primera));
        const std::uint64_t antes = t->Calculadas();
        const Traduccion segunda = t->Traducir(QString::fromUtf8(c.segunda));
        EXPECT_GT(t->Calculadas(), antes);
        MismaTraduccion(segunda, NuevoTraductor()->Traducir(QString::fromUtf8(c.segunda)));
        // (and the first, when it comes back, is still its own)
        MismaTraduccion(t->Traducir(QString::fromUtf8(c.primera)), NuevoTraductor()->Traducir(QString::fromUtf8(c.primera)));
    }
}

// A number written into a text column is kept as it is written, negative or not (the
// digits after the point too), whether the statement's rewrite is shared or not.
TEST_F(NumerosComoValores, UnNumeroEnUnaColumnaDeTextoQuedaComoSeEscribe) {
    const struct {
        const char* valor;
        const char* texto;
    } casos[] = {{"1.50", "1.50"}, {"-1.50", "-1.50"}, {"- 2.50", "-2.50"}, {"-0.5", "-0.5"}, {"-12", "-12"}, {"7", "7"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor);
        cn->Execute(QStringLiteral("UPDATE N SET T = %1, K = %1 WHERE ID = 1").arg(QLatin1String(c.valor)));
        auto rs = cn->Execute("SELECT T, K FROM N WHERE ID = 1");
        EXPECT_EQ(rs->Fields(0).Value().toString().toStdString(), c.texto);
        EXPECT_EQ(rs->Fields(1).Value().toString().toStdString(), QString::fromUtf8(c.texto).leftJustified(6).toStdString());
    }
}
