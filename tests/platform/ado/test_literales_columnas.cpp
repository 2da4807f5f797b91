// Literals as the server reads them, by the column they go into or are compared
// with: text into a text column stays the text as written (also when it looks like
// a date), with a date column it is a date; comparisons of a date column keep the
// column's order, so its index narrows the range. Where the other side has no
// declared type (a function, a computed view column) a literal that looks like a
// date is read as a date.
#include "platform/ado/ado.h"
#include "support/soporte.h"

#include <QDateTime>

using namespace ado;

namespace {

class LiteralesPorColumna : public soporte::PruebaConCarpeta {
protected:
    void SetUp() override {
        soporte::PruebaConCarpeta::SetUp();
        cn = Connection::Crear();
        cn->Open("PROVIDER=SQLOLEDB;Server=(localdb);Database=" + Ruta("literales.sqlite") + ";Crear=1;UId=sa;Pwd=;");
        // The schema through the connection, as the server's DDL.
        cn->Execute("CREATE TABLE CAB (ID int IDENTITY(1,1) NOT NULL PRIMARY KEY, OBS varchar(40) NULL, "
                    "FECHA datetime NULL, IMPORTE money NULL)");
        cn->Execute("CREATE TABLE DET (CLAVE varchar(20) NOT NULL, DESCRIPCION nvarchar(60) NULL, FECHA smalldatetime NULL)");
        cn->Execute("CREATE INDEX IX_CAB_FECHA ON CAB (FECHA)");
        cn->Execute("CREATE VIEW V_CAB AS SELECT ID, OBS, FECHA, DBO.FN_SOLO_FECHA(FECHA) AS DIA FROM CAB");
    }
    void TearDown() override {
        cn->Close();
        soporte::PruebaConCarpeta::TearDown();
    }
    Variant Valor(const QString& sql) {
        auto rs = cn->Execute(sql);
        return rs->State() == adStateOpen && !rs->Eof() ? rs->Fields(0).Value() : Variant();
    }
    ConnectionPtr cn;
};

}  // namespace

// What each statement stores: the row read back as the server returns it.
TEST_F(LiteralesPorColumna, LoQueSeGuardaSegunLaColumna) {
    struct Caso {
        const char* sentencia;
        const char* consulta;
        QVariant esperado;
    };
    const QDateTime dic31(QDate(2024, 12, 31), QTime(0, 0));
    const Caso casos[] = {
        // INSERT with a column list: the text as written; the date as a date.
        {"INSERT INTO CAB (OBS, FECHA) VALUES ('31/12/2024', '31/12/2024')", "SELECT OBS FROM CAB WHERE ID = 1",
         QStringLiteral("31/12/2024")},
        {"", "SELECT FECHA FROM CAB WHERE ID = 1", dic31},
        // INSERT without a column list: by the table's order (the IDENTITY takes no value).
        {"INSERT INTO CAB VALUES ('15/8/2023', '15/8/2023 10:30', 5)", "SELECT OBS FROM CAB WHERE ID = 2",
         QStringLiteral("15/8/2023")},
        {"", "SELECT FECHA FROM CAB WHERE ID = 2", QDateTime(QDate(2023, 8, 15), QTime(10, 30))},
        // INSERT ... SELECT: the select list by the insert's columns.
        {"INSERT INTO DET (CLAVE, DESCRIPCION, FECHA) SELECT '14/03/2024', N'14/03/2024', '14/03/2024'",
         "SELECT CLAVE + '|' + DESCRIPCION FROM DET", QStringLiteral("14/03/2024|14/03/2024")},
        {"", "SELECT FECHA FROM DET", QDateTime(QDate(2024, 3, 14), QTime(0, 0))},
        // UPDATE SET, with [names] and an alias-free WHERE.
        {"UPDATE CAB SET [OBS] = '01/02/2024', FECHA = '01/02/2024' WHERE ID = 2", "SELECT OBS FROM CAB WHERE ID = 2",
         QStringLiteral("01/02/2024")},
        {"", "SELECT FECHA FROM CAB WHERE ID = 2", QDateTime(QDate(2024, 2, 1), QTime(0, 0))},
        // Comparisons with a text column: the text as written.
        {"", "SELECT COUNT(*) FROM CAB WHERE OBS = '31/12/2024'", 1},
        {"", "SELECT COUNT(*) FROM CAB WHERE '31/12/2024' = CAB.OBS", 1},
        {"", "SELECT COUNT(*) FROM CAB c WHERE c.OBS IN ('31/12/2024', '01/02/2024')", 2},
        {"", "SELECT COUNT(*) FROM CAB WHERE OBS LIKE '31/12/2024'", 1},
        {"", "SELECT COUNT(*) FROM CAB c INNER JOIN DET d ON d.CLAVE = '14/03/2024' WHERE c.OBS <> '01/02/2024'", 1},
        // ... and with a date column: a date, also in BETWEEN and IN.
        {"", "SELECT COUNT(*) FROM CAB WHERE FECHA = '31/12/2024'", 1},
        {"", "SELECT COUNT(*) FROM CAB WHERE FECHA BETWEEN '01/01/2024' AND '31/12/2024'", 2},
        {"", "SELECT COUNT(*) FROM CAB WHERE FECHA IN ('31/12/2024', '1/2/2024')", 2},
        {"", "SELECT COUNT(*) FROM CAB a WHERE a.FECHA >= '01/01/2024' AND a.FECHA < '31/12/2024'", 1},
        // A view: its plain column keeps the table's type; a computed one (no declared
        // type) and a function result read a date-looking literal as a date.
        {"", "SELECT COUNT(*) FROM V_CAB WHERE OBS = '31/12/2024'", 1},
        {"", "SELECT COUNT(*) FROM V_CAB WHERE FECHA > '31/01/2024'", 2},
        {"", "SELECT COUNT(*) FROM V_CAB WHERE DIA = '31/12/2024'", 1},
        {"", "SELECT COUNT(*) FROM CAB WHERE DBO.FN_SOLO_FECHA(FECHA) = '31/12/2024'", 1},
        {"", "SELECT COUNT(*) FROM CAB WHERE CASE WHEN ID = 1 THEN FECHA END = '31/12/2024'", 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.sentencia) + " / " + c.consulta);
        if (*c.sentencia) cn->Execute(QString::fromUtf8(c.sentencia));
        const Variant v = Valor(QString::fromUtf8(c.consulta));
        if (c.esperado.typeId() == QMetaType::Int) {
            EXPECT_EQ(v.toLongLong(), c.esperado.toInt());
        } else {
            EXPECT_EQ(v, c.esperado) << v.toString().toStdString();
        }
    }
}

// A column is the same column however its name is written: any letter case,
// [delimited] or "quoted"; a name with letters beyond ASCII as it was declared (the
// engine matches names in other letter cases only in ASCII).
TEST_F(LiteralesPorColumna, ElNombreDeUnaColumnaEnCualquierEscritura) {
    cn->Execute(QStringLiteral("CREATE TABLE NOMBRES (ID int NOT NULL, NOTA varchar(20) NULL, AÑO varchar(20) NULL, "
                               "VENCE datetime NULL)"));
    const char* const escrituras[][3] = {
        {"NOTA", "AÑO", "VENCE"},           {"nota", "[AÑO]", "vence"},     {"[Nota]", "\"AÑO\"", "[Vence]"},
        {"\"nota\"", "AÑO", "\"VENCE\""}, {"NoTa", "[AÑO]", "VeNcE"},
    };
    const QString leer = QStringLiteral("SELECT %1 FROM NOMBRES WHERE ID = %2");
    int id = 0;
    for (const auto& [nota, anio, vence] : escrituras) {
        SCOPED_TRACE(std::string(nota) + ", " + anio + ", " + vence);
        ++id;
        const QString columnas = QString::fromUtf8(nota) + ", " + QString::fromUtf8(anio) + ", " + QString::fromUtf8(vence);
        cn->Execute(QStringLiteral("INSERT INTO NOMBRES (ID, %1) VALUES (%2, '1/2/2024', '1/2/2024', '1/2/2024')").arg(columnas).arg(id));
        for (const char* texto : {"NOTA", "AÑO"})
            EXPECT_EQ(Valor(leer.arg(QString::fromUtf8(texto)).arg(id)), Variant(QStringLiteral("1/2/2024")));
        EXPECT_EQ(Valor(leer.arg(QStringLiteral("VENCE")).arg(id)), Variant(QDateTime(QDate(2024, 2, 1), QTime(0, 0))));
        cn->Execute(QStringLiteral("UPDATE NOMBRES SET %1 = '3/4/2025', %2 = '3/4/2025', %3 = '3/4/2025' WHERE ID = %4")
                        .arg(QString::fromUtf8(nota), QString::fromUtf8(anio), QString::fromUtf8(vence))
                        .arg(id));
        for (const char* texto : {"NOTA", "AÑO"})
            EXPECT_EQ(Valor(leer.arg(QString::fromUtf8(texto)).arg(id)), Variant(QStringLiteral("3/4/2025")));
        EXPECT_EQ(Valor(leer.arg(QStringLiteral("VENCE")).arg(id)), Variant(QDateTime(QDate(2025, 4, 3), QTime(0, 0))));
    }
}

// A table created after the connection read its schema is known to the rewrite.
TEST_F(LiteralesPorColumna, UnaTablaNuevaSeConoceEnSeguida) {
    cn->Execute("CREATE TABLE NUEVA (NOTA varchar(20) NULL)\nINSERT INTO NUEVA VALUES ('31/12/2024')");
    EXPECT_EQ(Valor("SELECT NOTA FROM NUEVA").toString(), QStringLiteral("31/12/2024"));
    // A view keeps the literals of its text.
    cn->Execute("CREATE VIEW V_NUEVA AS SELECT NOTA FROM NUEVA WHERE NOTA <> 'otra'");
    EXPECT_EQ(Valor("SELECT NOTA FROM V_NUEVA WHERE NOTA = '31/12/2024'").toString(), QStringLiteral("31/12/2024"));
    cn->Execute("ALTER TABLE NUEVA ADD VENCE datetime NULL");
    cn->Execute("UPDATE NUEVA SET VENCE = '5/1/2025' WHERE NOTA = '31/12/2024'");
    EXPECT_EQ(Valor("SELECT VENCE FROM NUEVA").toDateTime(), QDateTime(QDate(2025, 1, 5), QTime(0, 0)));
    // Another connection's table: the schema version tells.
    auto otra = Connection::Crear();
    otra->Open("PROVIDER=SQLOLEDB;Server=(localdb);Database=" + Ruta("literales.sqlite") + ";UId=sa;Pwd=;");
    otra->Execute("CREATE TABLE AJENA (NOTA varchar(20) NULL)");
    otra->Close();
    cn->Execute("INSERT INTO AJENA (NOTA) VALUES ('15/8/2023')");
    EXPECT_EQ(Valor("SELECT NOTA FROM AJENA").toString(), QStringLiteral("15/8/2023"));
}

// Date filters are compared in the column's order: the index narrows the range.
TEST_F(LiteralesPorColumna, LosFiltrosDeFechaAcotanElIndice) {
    const QStringList plan =
        soporte::PlanDeConsulta(cn, "SELECT ID FROM CAB WHERE FECHA >= '01/03/2024' AND FECHA <= '31/03/2024'");
    EXPECT_TRUE(plan.join('\n').contains(QStringLiteral("IX_CAB_FECHA (FECHA>? AND FECHA<?)"))) << plan.join('\n').toStdString();
    // A text column keeps the server's collation on the literal.
    EXPECT_TRUE(cn->TextoMotor("SELECT ID FROM CAB WHERE OBS = 'a'").contains(QStringLiteral("COLLATE CI_AS")));
    EXPECT_FALSE(cn->TextoMotor("SELECT ID FROM CAB WHERE FECHA = '01/03/2024'").contains(QStringLiteral("COLLATE")));
}

// Statements that differ only in the values they compare or write are one prepared
// statement with the values bound: each one gives its own rows, also with values
// that look like dates, apostrophes, N'...' texts and quotes in comments or names.
TEST_F(LiteralesPorColumna, LosValoresCambianYLaSentenciaEsLaMisma) {
    cn->Execute("INSERT INTO CAB (OBS, FECHA) VALUES ('31/12/2024', '31/12/2024')");
    cn->Execute("INSERT INTO CAB (OBS, FECHA) VALUES (N'O''Brien', '15/8/2023')");
    cn->Execute("INSERT INTO CAB (OBS, FECHA) VALUES ('uno', '2024-01-10')");
    EXPECT_EQ(cn->TextoMotor("SELECT ID FROM CAB WHERE OBS = 'uno'"), cn->TextoMotor("SELECT ID FROM CAB WHERE OBS = 'dos'"));
    struct Caso {
        const char* consulta;
        QVariant esperado;
    };
    const Caso casos[] = {
        {"SELECT ID FROM CAB WHERE OBS = '31/12/2024'", 1},
        {"SELECT ID FROM CAB WHERE OBS = 'O''Brien'", 2},
        {"SELECT ID FROM CAB WHERE OBS = N'uno'", 3},
        {"SELECT ID FROM CAB WHERE FECHA = '15/08/2023'", 2},
        {"SELECT ID FROM CAB WHERE FECHA = '2024-01-10'", 3},
        {"SELECT ID FROM CAB WHERE FECHA > '1/1/2024' AND OBS <> 'uno'", 1},
        {"SELECT ID FROM CAB /* it's a comment */ WHERE OBS = 'uno' -- 'x'", 3},
        {"SELECT ID FROM CAB WHERE \"OBS\" = 'uno' AND [OBS] <> 'it''s'", 3},
        {"SELECT ID FROM CAB WHERE OBS IN ('x', 'uno')", 3},
        {"SELECT ID FROM CAB WHERE OBS IN ('x', 'O''Brien')", 2},
        // A literal of the select list names its column and stays in the text.
        {"SELECT 'a' AS X FROM CAB WHERE OBS = 'uno'", QStringLiteral("a")},
        {"SELECT 'b' AS X FROM CAB WHERE OBS = 'uno'", QStringLiteral("b")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.consulta);
        const Variant v = Valor(QString::fromUtf8(c.consulta));
        if (c.esperado.typeId() == QMetaType::Int) {
            EXPECT_EQ(v.toLongLong(), c.esperado.toInt());
        } else {
            EXPECT_EQ(v.toString(), c.esperado.toString());
        }
    }
    auto rs = cn->Execute("SELECT 'lit' FROM CAB WHERE OBS = 'uno'");
    EXPECT_EQ(rs->Fields(0).Name, QStringLiteral("'lit'"));
    // Through a stepped recordset too, one statement after another.
    for (const char* obs : {"uno", "O''Brien", "31/12/2024", "nada"}) {
        auto r = std::make_shared<Recordset>();
        r->Open(QStringLiteral("SELECT OBS FROM CAB WHERE OBS = '%1'").arg(QString::fromUtf8(obs)), cn);
        if (QString::fromUtf8(obs) == "nada") {
            EXPECT_TRUE(r->Eof());
        } else {
            EXPECT_EQ(r->Value("OBS").toString(), QString::fromUtf8(obs).replace("''", "'"));
        }
    }
}

// A batch of one statement is cut as the batches of its form were: what a literal
// holds (";", a line with GO, a comment's start, a quote) never cuts it, blanks
// around it and a final ";" stay out of it, and a form first seen as two statements
// is still run as two.
TEST_F(LiteralesPorColumna, UnLoteDeUnaSentenciaSeCortaComoLosDeSuForma) {
    const QString valores[] = {QStringLiteral("uno"), QStringLiteral("dos; DELETE FROM DET"),
                               QStringLiteral("tres\r\nGO\r\nDELETE FROM DET"), QStringLiteral("cuatro -- x"),
                               QStringLiteral("cinco /* y"), QStringLiteral("seis'' ; SELECT 1"), QStringLiteral("")};
    for (const QString& v : valores)
        cn->Execute(QStringLiteral("INSERT INTO DET (CLAVE, DESCRIPCION) VALUES ('u', '") + v + QStringLiteral("')"));
    for (const QString& v : valores)
        cn->Execute(QStringLiteral("  INSERT INTO DET (CLAVE, DESCRIPCION) VALUES ('b', '") + v + QStringLiteral("') ;  "));
    for (const char* clave : {"u", "b"}) {
        SCOPED_TRACE(clave);
        auto rs = std::make_shared<Recordset>();
        rs->Open(QStringLiteral("SELECT DESCRIPCION FROM DET WHERE CLAVE = '%1' ORDER BY rowid").arg(QLatin1String(clave)), cn,
                 adOpenStatic);
        ASSERT_EQ(rs->RecordCount(), 7);
        for (const QString& v : valores) {
            EXPECT_EQ(rs->Value("DESCRIPCION").toString(), QString(v).replace(QLatin1String("''"), QLatin1String("'")));
            rs->MoveNext();
        }
    }
    for (const char* clave : {"x", "y"})
        cn->Execute(QStringLiteral("INSERT INTO DET (CLAVE) VALUES ('%1')\r\nINSERT INTO DET (CLAVE) VALUES ('%1%1')")
                        .arg(QLatin1String(clave)));
    EXPECT_EQ(Valor("SELECT COUNT(*) FROM DET WHERE CLAVE IN ('x', 'xx', 'y', 'yy')").toInt(), 4);
}
