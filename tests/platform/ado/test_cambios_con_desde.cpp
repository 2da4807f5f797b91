// UPDATE and DELETE with a FROM of their own (the target by its alias or name, joined
// to other sources or alone), as the server runs them: the rows changed, the count of
// rows affected, through Execute and through the static and forward-only recordsets.
#include "platform/ado/ado.h"
#include "support/soporte.h"

#include <QDateTime>

#include <vector>

using namespace ado;

namespace {

// The three ways a statement and its read-back query are run; SCOPED_TRACE prints them by their
// integer values, 0 for Execute, 1 for the static recordset and 2 for the forward-only one.
enum class Lectura { Execute, Cliente, Adelante };

// One statement, the count Execute should report for it, and the query whose rows show what the
// statement left in the tables.
struct Caso {
    const char* nombre;
    const char* sentencia;
    long afectadas;  // Execute's RecordsAffected
    const char* consulta;  // what is left, read back
    // Each expected row is the text of the query's first two fields joined by a colon, so every
    // `consulta` must return at least two columns.
    std::vector<QString> filas;  // its rows, each "ID:V"
};

class CambiosConDesde : public soporte::PruebaConCarpeta {
protected:
    // Each call opens a new embedded database file, named by `vez`, and loads the same rows into
    // it, so every case and reading starts from identical data. T3 holds ID 1 twice; that is how
    // the cases check that a target row joined twice is counted once.
    ConnectionPtr Base(int vez) {
        // The name depends only on `vez`, so callers must pass a different number for each
        // database they want kept apart.
        auto cn = soporte::AbrirEmbebida(Ruta(QStringLiteral("c%1.sqlite").arg(vez)));
        // The dates in T1 are read day first. Row 1 (05/01/2025) is the only one in 2025, which is
        // why `t.F > '31/12/2024'` deletes only row 1.
        for (const char* sql : {
                 "CREATE TABLE T1 (ID int NOT NULL, N int NULL, V varchar(20) NULL, F datetime NULL)",
                 "CREATE TABLE T3 (ID int NOT NULL, K varchar(3) NULL)",
                 "INSERT INTO T1 (ID, N, V, F) VALUES (1, 10, 'a', '05/01/2025')",
                 "INSERT INTO T1 (ID, N, V, F) VALUES (2, 20, 'b', '02/01/2024')",
                 "INSERT INTO T1 (ID, N, V, F) VALUES (3, 30, 'c', '03/01/2024')",
                 "INSERT INTO T1 (ID, N, V, F) VALUES (4, 40, 'd', '04/01/2024')",
                 "INSERT INTO T1 (ID, N, V, F) VALUES (5, 50, 'e', NULL)",
                 "INSERT INTO T1 (ID, N, V, F) VALUES (6, 60, 'f', NULL)",
                 "INSERT INTO T1 (ID, N, V, F) VALUES (7, 70, 'g', NULL)",
                 "INSERT INTO T1 (ID, N, V, F) VALUES (8, 80, 'h', NULL)",
                 "INSERT INTO T3 (ID, K) VALUES (1, 'x')",
                 "INSERT INTO T3 (ID, K) VALUES (1, 'x')",
                 "INSERT INTO T3 (ID, K) VALUES (2, 'y')",
                 "INSERT INTO T3 (ID, K) VALUES (3, 'x')",
                 "INSERT INTO T3 (ID, K) VALUES (4, 'z')",
             })
            cn->Execute(QString::fromLatin1(sql));
        return cn;
    }
    // With Execute, the rows affected go to `afectadas`. The other two readings open a read-only
    // Recordset and leave `afectadas` untouched, so only the Execute path can report a count.
    RecordsetPtr Leer(const ConnectionPtr& cn, const QString& sql, Lectura lectura, long* afectadas = nullptr) {
        if (lectura == Lectura::Execute) return cn->Execute(sql, afectadas);
        auto rs = std::make_shared<Recordset>();
        rs->Open(sql, cn, lectura == Lectura::Cliente ? adOpenStatic : adOpenForwardOnly, adLockReadOnly);
        return rs;
    }
};

}  // namespace

TEST_F(CambiosConDesde, ComoLosCorreElServidor) {
    const char* const todas = "SELECT ID, V FROM T1 ORDER BY ID";
    // Worked example for the first case: T3's IDs plus 5 are 6, 6, 7, 8 and 9, so T1 loses rows 6,
    // 7 and 8. The count is 3 even though 6 appears twice. Likewise, K = 'x' joins T3 rows (1, 1,
    // 3) to T1 rows 1 and 3, giving 2.
    const Caso casos[] = {
        {"DELETE alias FROM con una subconsulta", "DELETE t FROM T1 t WHERE t.ID IN (SELECT ID + 5 FROM T3)", 3, todas,
         {"1:a", "2:b", "3:c", "4:d", "5:e"}},
        {"UPDATE alias con INNER JOIN", "UPDATE t SET t.V = 'q' FROM T1 t INNER JOIN T3 u ON u.ID = t.ID WHERE u.K = 'x'", 2,
         todas, {"1:q", "2:b", "3:q", "4:d", "5:e", "6:f", "7:g", "8:h"}},
        {"DELETE alias con INNER JOIN", "DELETE t FROM T1 t INNER JOIN T3 u ON u.ID = t.ID WHERE u.K = 'x'", 2, todas,
         {"2:b", "4:d", "5:e", "6:f", "7:g", "8:h"}},
        {"DELETE FROM alias FROM", "DELETE FROM t FROM T1 t INNER JOIN T3 u ON u.ID = t.ID", 4, todas,
         {"5:e", "6:f", "7:g", "8:h"}},
        {"DELETE por el nombre de la tabla", "DELETE T1 FROM T1 INNER JOIN T3 ON T3.ID = T1.ID WHERE T3.K = 'y';", 1, todas,
         {"1:a", "3:c", "4:d", "5:e", "6:f", "7:g", "8:h"}},
        {"DELETE con el objetivo segundo", "DELETE t FROM T3 u INNER JOIN T1 t ON t.ID = u.ID + 4 WHERE u.K <> 'y'", 3,
         todas, {"1:a", "2:b", "3:c", "4:d", "6:f"}},
        {"UPDATE con LEFT JOIN y valores del objetivo",
         "UPDATE T1 SET N = N + 1, V = T1.V + '!' FROM T1 LEFT JOIN T3 u ON u.ID = T1.ID WHERE u.ID IS NULL", 4,
         "SELECT ID, CONVERT(varchar(10), N) + V AS V FROM T1 WHERE ID >= 4 ORDER BY ID",
         {"4:40d", "5:51e!", "6:61f!", "7:71g!", "8:81h!"}},
        {"una fecha del día primero, por el tipo de su columna",
         "DELETE t FROM T1 t INNER JOIN T3 u ON u.ID = t.ID WHERE t.F > '31/12/2024'", 1, todas,
         {"2:b", "3:c", "4:d", "5:e", "6:f", "7:g", "8:h"}},
        {"UPDATE con valores de otra fuente",
         "UPDATE t SET t.V = u.K + CONVERT(varchar(5), t.N), N = t.N + 1 FROM T1 t INNER JOIN T3 u ON u.ID = t.ID "
         "WHERE u.K <> 'y'",
         3, "SELECT ID, V + '/' + CONVERT(varchar(5), N) AS V FROM T1 WHERE ID <= 5 ORDER BY ID",
         {"1:x10/11", "2:b/20", "3:x30/31", "4:z40/41", "5:e/50"}},
        {"UPDATE con una fecha de otra fuente en el día primero",
         "UPDATE T1 SET F = CASE WHEN u.K = 'x' THEN '31/12/2023' ELSE T1.F END FROM T3 u INNER JOIN T1 ON T1.ID = u.ID "
         "WHERE T1.F > '01/01/2024'",
         4, "SELECT ID, CONVERT(varchar(10), F, 103) AS V FROM T1 WHERE ID <= 4 ORDER BY ID",
         {"1:31/12/2023", "2:02/01/2024", "3:31/12/2023", "4:04/01/2024"}},
        {"ninguna fila", "UPDATE t SET t.V = 'q' FROM T1 t INNER JOIN T3 u ON u.ID = t.ID WHERE u.K = 'w'", 0, todas,
         {"1:a", "2:b", "3:c", "4:d", "5:e", "6:f", "7:g", "8:h"}},
        // Columns written without their source's name, each of one source only.
        {"UPDATE con columnas sin prefijo", "UPDATE t SET V = 'q' FROM T1 t INNER JOIN T3 u ON u.ID = t.ID WHERE K = 'x'", 2,
         todas, {"1:q", "2:b", "3:q", "4:d", "5:e", "6:f", "7:g", "8:h"}},
        {"UPDATE con un valor de otra fuente sin prefijo",
         "UPDATE t SET V = K + CONVERT(varchar(5), N), N = N + 1 FROM T1 t INNER JOIN T3 u ON u.ID = t.ID WHERE K <> 'y'", 3,
         "SELECT ID, V + '/' + CONVERT(varchar(5), N) AS V FROM T1 WHERE ID <= 5 ORDER BY ID",
         {"1:x10/11", "2:b/20", "3:x30/31", "4:z40/41", "5:e/50"}},
        {"UPDATE por el nombre con columnas sin prefijo",
         "UPDATE T1 SET V = V + K FROM T1 INNER JOIN T3 ON T3.ID = T1.ID WHERE K = 'y'", 1, todas,
         {"1:a", "2:by", "3:c", "4:d", "5:e", "6:f", "7:g", "8:h"}},
        {"DELETE con columnas sin prefijo", "DELETE t FROM T1 t INNER JOIN T3 u ON u.ID = t.ID WHERE K = 'x' AND N < 30", 1,
         todas, {"2:b", "3:c", "4:d", "5:e", "6:f", "7:g", "8:h"}},
    };
    // Numbers every case-and-reading pair from 1 upward, so each one gets its own database file.
    int vez = 0;
    for (const Caso& c : casos)
        for (Lectura lectura : {Lectura::Execute, Lectura::Cliente, Lectura::Adelante}) {
            SCOPED_TRACE(std::string(c.nombre) + " / " + std::to_string(static_cast<int>(lectura)));
            auto cn = Base(++vez);
            // The -5 is not a valid count, so the check after an Execute fails if the call never
            // wrote the count.
            long afectadas = -5;
            // A refused statement is reported and the read-back is skipped, since there is no
            // defined state left to compare.
            try {
                Leer(cn, QString::fromLatin1(c.sentencia), lectura, &afectadas);
            } catch (const plataforma::ErrorVB& e) {
                ADD_FAILURE() << e.what();
                continue;
            }
            // The count is compared only for Execute, because `Leer` gives the recordset readings
            // no way to return it.
            if (lectura == Lectura::Execute) {
                EXPECT_EQ(afectadas, c.afectadas);
            }
            // The read-back uses the same reading as the statement, so each cursor type is also
            // checked on reading the changed rows.
            RecordsetPtr rs = Leer(cn, QString::fromLatin1(c.consulta), lectura);
            std::vector<QString> filas;
            // Only MoveNext is used, which lets the same loop serve the forward-only recordset.
            for (; !rs->Eof(); rs->MoveNext())
                filas.push_back(rs->Fields(0).Value().toString() + ":" + rs->Fields(1).Value().toString());
            EXPECT_EQ(filas, c.filas);
        }
}

// A column written without its source's name that two sources of the FROM hold is
// refused as the server refuses it (209), and nothing is changed.
TEST_F(CambiosConDesde, UnaColumnaDeDosFuentesSinPrefijoEsAmbigua) {
    // Each case pairs a statement with the column name that the expected error message must quote.
    const struct {
        const char* sentencia;
        const char* columna;
    } casos[] = {
        {"UPDATE t SET V = 'q' FROM T1 t INNER JOIN T3 u ON u.ID = t.ID WHERE ID = 1", "ID"},
        {"UPDATE t SET N = ID + 1 FROM T1 t INNER JOIN T3 u ON u.ID = t.ID", "ID"},
        {"UPDATE T1 SET V = 'q' FROM T1 INNER JOIN T3 ON T3.ID = T1.ID WHERE ID > 2", "ID"},
        {"DELETE t FROM T1 t INNER JOIN T3 u ON u.ID = t.ID WHERE ID = 1", "ID"},
    };
    // Starts at 101, past the 45 numbers (15 cases times 3 readings) used by the first test, so
    // the file names do not repeat.
    int vez = 100;
    for (const auto& c : casos)
        for (Lectura lectura : {Lectura::Execute, Lectura::Cliente, Lectura::Adelante}) {
            SCOPED_TRACE(std::string(c.sentencia) + " / " + std::to_string(static_cast<int>(lectura)));
            auto cn = Base(++vez);
            // `Leer` must throw here; reaching the next line means the statement ran.
            try {
                Leer(cn, QString::fromLatin1(c.sentencia), lectura);
                ADD_FAILURE() << "not refused";
            } catch (const plataforma::ErrorVB& e) {
                // ASSERT_GT ends the test before `errors()[0]` is indexed when the connection
                // holds no error.
                ASSERT_GT(cn->errors().Count(), 0);
                EXPECT_EQ(cn->errors()[0].NativeError, 209);
                EXPECT_EQ(cn->errors()[0].SQLState, QStringLiteral("42000"));
                EXPECT_EQ(e.Description, QStringLiteral("Ambiguous column name '%1'.").arg(QString::fromLatin1(c.columna)));
            }
            // The check always uses Execute, whatever the reading, and compares all eight rows
            // with N and V, so an UPDATE that changed either column before failing would show.
            RecordsetPtr rs = cn->Execute(QStringLiteral("SELECT ID, N, V FROM T1 ORDER BY ID"));
            QString filas;
            for (; !rs->Eof(); rs->MoveNext())
                filas += rs->Fields(0).Value().toString() + ":" + rs->Fields(1).Value().toString() + ":" + rs->Fields(2).Value().toString() + " ";
            // Every row, the last included, ends with one space, as the loop above appends it.
            EXPECT_EQ(filas, QStringLiteral("1:10:a 2:20:b 3:30:c 4:40:d 5:50:e 6:60:f 7:70:g 8:80:h "));
        }
}
