// Names read by the query block they stand in: an alias means its own table in each
// member of a UNION and in each subquery; the members of INSERT ... SELECT ... UNION
// each give their values to the insert's columns. Each statement is read through
// Execute, a static recordset and a forward-only one, and twice (the second time from
// the connection's rewrites), with other literal values in between.
#include "platform/ado/ado.h"
#include "support/soporte.h"

#include <QDateTime>

using namespace ado;

namespace {

class BloquesDeConsulta : public soporte::PruebaConCarpeta {
protected:
    void SetUp() override {
        soporte::PruebaConCarpeta::SetUp();
        cn = Connection::Crear();
        cn->Open("PROVIDER=SQLOLEDB;Server=(localdb);Database=" + Ruta("bloques.sqlite") + ";Crear=1;UId=sa;Pwd=;");
        cn->Execute("CREATE TABLE XA (ID int NOT NULL, X varchar(20) NULL)");
        cn->Execute("CREATE TABLE XB (ID int NOT NULL, X datetime NULL)");
        cn->Execute("INSERT INTO XA (ID, X) VALUES (1, 'abc')");
        cn->Execute("INSERT INTO XA (ID, X) VALUES (2, '31/12/2024')");
        cn->Execute("INSERT INTO XB (ID, X) VALUES (1, '31/12/2024')");
        cn->Execute("CREATE TABLE TU (V varchar(20), F datetime)");
    }
    void TearDown() override {
        cn->Close();
        soporte::PruebaConCarpeta::TearDown();
    }
    // The rows of `sql`, each row's fields joined by "|", read in the three ways.
    std::vector<QStringList> Leer(const QString& sql) {
        std::vector<QStringList> r;
        auto filas = [](const RecordsetPtr& rs) {
            QStringList l;
            while (rs->State() == adStateOpen && !rs->Eof()) {
                QStringList campos;
                for (int i = 0; i < rs->FieldCount(); ++i) {
                    const Variant v = rs->Fields(i).Value();
                    if (v.typeId() == QMetaType::QDateTime) campos << v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
                    else if (v.typeId() == QMetaType::Double) campos << QString::number(v.toDouble(), 'g', 15);
                    else campos << v.toString();
                }
                l << campos.join(QLatin1Char('|'));
                rs->MoveNext();
            }
            return l;
        };
        r.push_back(filas(cn->Execute(sql)));
        for (const int cursor : {adOpenStatic, adOpenForwardOnly}) {
            auto rs = std::make_shared<Recordset>();
            rs->Open(sql, cn, cursor, adLockReadOnly);
            r.push_back(filas(rs));
        }
        return r;
    }
    ConnectionPtr cn;
};

}  // namespace

TEST_F(BloquesDeConsulta, UnAliasEsSuTablaEnCadaBloque) {
    struct Caso {
        const char* consulta;
        QStringList filas;
    };
    const Caso casos[] = {
        // The same alias for a date table and a text table in two UNION members.
        {"SELECT 'B' AS S, t.ID FROM XB t WHERE t.X = '31/12/2024' UNION ALL SELECT 'A', t.ID FROM XA t WHERE t.X = 'abc'",
         {"B|1", "A|1"}},
        {"SELECT 'A' AS S, t.ID FROM XA t WHERE t.X = '31/12/2024' UNION ALL SELECT 'B', t.ID FROM XB t WHERE t.X = '31/12/2024'",
         {"A|2", "B|1"}},
        // ... and in two subqueries.
        {"SELECT COUNT(*) FROM XA WHERE EXISTS (SELECT 1 FROM XB t WHERE t.X = '31/12/2024') AND EXISTS (SELECT 1 FROM XA t "
         "WHERE t.X = 'abc')",
         {"2"}},
        // A name without its table: the block's own table, not the one around it.
        {"SELECT a.ID FROM XA a WHERE a.ID IN (SELECT ID FROM XB WHERE X = '31/12/2024')", {"1"}},
        {"SELECT b.ID FROM XB b WHERE EXISTS (SELECT 1 FROM XA WHERE X = '31/12/2024' AND XA.ID = 2)", {"1"}},
        // A correlated name: the block around it.
        {"SELECT a.ID FROM XA a WHERE EXISTS (SELECT 1 FROM XB b WHERE b.ID = a.ID AND a.X = 'abc')", {"1"}},
        // SQL Server's unambiguous date forms against a date column; with a text column
        // they stay text.
        {"SELECT COUNT(*) FROM XB WHERE X = '20241231'", {"1"}},
        {"SELECT COUNT(*) FROM XB WHERE X >= '20250101'", {"0"}},
        {"SELECT COUNT(*) FROM XB WHERE X < '20240315'", {"0"}},
        {"SELECT COUNT(*) FROM XB WHERE X > '20240315 10:30'", {"1"}},
        {"SELECT COUNT(*) FROM XB WHERE X = '2024-12-31T00:00:00'", {"1"}},
        {"SELECT COUNT(*) FROM XA WHERE X = '20241231'", {"0"}},
    };
    for (const Caso& c : casos)
        for (int vez = 0; vez < 2; ++vez) {
            const std::vector<QStringList> leidas = Leer(QString::fromUtf8(c.consulta));
            for (size_t k = 0; k < leidas.size(); ++k)
                EXPECT_EQ(leidas[k].join(QLatin1String("; ")).toStdString(), c.filas.join(QLatin1String("; ")).toStdString())
                    << c.consulta << " (lectura " << k << ", vez " << vez << ")";
            // another value in the same form in between
            Leer(QString::fromUtf8(c.consulta).replace(QLatin1String("abc"), QLatin1String("xyz")));
        }
}

TEST_F(BloquesDeConsulta, CadaMiembroDeUnInsertSelectDaSusValores) {
    cn->Execute("INSERT INTO TU (V, F) SELECT '31/12/2024', '31/12/2024' UNION ALL SELECT '31/12/2024', '31/12/2024'");
    cn->Execute("INSERT INTO TU SELECT '1/2/2024', '1/2/2024' UNION SELECT '2/2/2024', '20240202' EXCEPT SELECT 'x', '1/1/2000'");
    EXPECT_EQ(Leer("SELECT V, F FROM TU ORDER BY F, V")[0],
              QStringList({"1/2/2024|2024-02-01 00:00", "2/2/2024|2024-02-02 00:00", "31/12/2024|2024-12-31 00:00", "31/12/2024|2024-12-31 00:00"}));
    // The date column holds dates the server's way: a range finds them all.
    EXPECT_EQ(Leer("SELECT COUNT(*) FROM TU WHERE F BETWEEN '20240101' AND '31/12/2024'")[1], QStringList({"4"}));
    // Into a date column: SQL Server's compact form and a blank text (its first day).
    cn->Execute("INSERT INTO XB (ID, X) VALUES (5, '20241231 10:30')");
    cn->Execute("INSERT INTO XB (ID, X) VALUES (6, '')");
    cn->Execute("UPDATE XB SET X = '20230102' WHERE ID = 1");
    EXPECT_EQ(Leer("SELECT ID, X FROM XB ORDER BY ID")[2], QStringList({"1|2023-01-02 00:00", "5|2024-12-31 10:30", "6|1900-01-01 00:00"}));
    EXPECT_EQ(Leer("SELECT typeof(X) FROM XB ORDER BY ID")[0], QStringList({"text", "text", "text"}));
}

// Values are kept as their column keeps them: a decimal at its scale and money at four
// decimals (half away from zero), a smalldatetime to the minute, a blank text into a
// date as the first day, a number written into a text column as written.
TEST_F(BloquesDeConsulta, CadaColumnaGuardaComoElServidor) {
    cn->Execute("CREATE TABLE TD (ID int NOT NULL, D decimal(12,2) NULL, M money NULL, V varchar(10) NULL, S smalldatetime NULL, "
                "F datetime NULL, N numeric(5) NULL)");
    cn->Execute("INSERT INTO TD VALUES (1, 14.999, 14.99995, 1.50, '31/12/2024 10:29:31', '', 7.5)");
    cn->Execute("INSERT INTO TD (ID, D, M, V, S) VALUES (2, 0.005, '0.00005', 12, '31/12/2024 10:29:29')");
    cn->Execute("INSERT INTO TD (ID, D, M) SELECT 3, 2.675, -0.00005 UNION ALL SELECT 4, -2.675, 1");
    cn->Execute("UPDATE TD SET D = D * 1.0051, S = '1/3/2024 23:59:45' WHERE ID = 1");
    struct Caso {
        const char* consulta;
        QStringList filas;
    };
    const Caso casos[] = {
        {"SELECT ID, D, M FROM TD ORDER BY ID", {"1|15.08|15", "2|0.01|0.0001", "3|2.68|-0.0001", "4|-2.68|1"}},
        {"SELECT V, N FROM TD WHERE ID = 1", {"1.50|8"}},
        {"SELECT V FROM TD WHERE ID = 2", {"12"}},
        {"SELECT S, F FROM TD WHERE ID = 1", {"2024-03-02 00:00|1900-01-01 00:00"}},
        {"SELECT S FROM TD WHERE ID = 2", {"2024-12-31 10:29"}},
    };
    for (const Caso& c : casos) {
        const std::vector<QStringList> leidas = Leer(QString::fromUtf8(c.consulta));
        for (size_t k = 0; k < leidas.size(); ++k)
            EXPECT_EQ(leidas[k].join(QLatin1String("; ")).toStdString(), c.filas.join(QLatin1String("; ")).toStdString())
                << c.consulta << " (lectura " << k << ")";
    }
}
