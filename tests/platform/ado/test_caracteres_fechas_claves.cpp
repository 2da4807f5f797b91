// Characters, milliseconds and keys as the server counts them, case by case, through
// Execute, the client (static) recordset and the forward-only one, and through the
// recordset's own AddNew and Update. The answers are the server's documented ones:
// - a text's length in UTF-16 units, a character beyond the basic plane taking two
//   (LEN, and the length a char(n), nchar(n), varchar(n) or nvarchar(n) holds; too
//   long: 8152, as a database at compatibility level 140 answers);
// - LIKE between non-Unicode texts ignores the value's trailing blanks (a char(30)
//   holding 'Alice King' matches '% King'); when either side is Unicode (nchar,
//   nvarchar, N'...') the padded value is compared (an nchar(30) does not match);
// - a datetime keeps the fraction of a text to its 1/300 s (.000, .003, .007; .998 is
//   .997, 23:59:59.999 the next day, beyond 9999-12-31 242), DATEDIFF, DATEADD,
//   DATEPART and CONVERT's styles 109, 113, 121 and 126 see it; smalldatetime rounds
//   29.998 s down and 29.999 s up;
// - a duplicate in a unique index: 2601 "Cannot insert duplicate key row in object
//   'dbo.T' with unique index 'IX'. The duplicate key value is (v)."; in a PRIMARY KEY
//   or UNIQUE constraint: 2627 "Violation of PRIMARY KEY constraint 'PK'. Cannot insert
//   duplicate key in object 'dbo.T'. The duplicate key value is (v)." (UNIQUE KEY for
//   the other), nothing written.
#include "platform/ado/ado.h"
#include "support/soporte.h"
#include "support/tres_lecturas.h"

#include <QDateTime>

#include <vector>

using namespace ado;
using soporte::Lectura;

namespace {

struct Caso {
    const char* nombre;
    const char* sentencia;
    // The rows of `consulta` (run after the statement), or of the statement itself.
    const char* consulta = nullptr;
    std::vector<int> tipos;
    std::vector<std::vector<QVariant>> filas;
    long error = 0;                 // the server's native error (nothing written)
    const char* mensaje = nullptr;  // its message, whole
};

const QVariant kNulo;
QVariant Entero(qlonglong v) { return v; }
QVariant Texto(const char* t) { return QString::fromUtf8(t); }
QVariant Fecha(int a, int m, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(a, m, d), QTime(h, mi, s, ms));
}

class CaracteresFechasClaves : public soporte::PruebaConCarpeta {
protected:
    void Comprobar(const std::vector<const char*>& previos, const Caso& c, Lectura lectura, int vez) {
        SCOPED_TRACE(std::string(c.nombre) + " — " + soporte::NombreLectura(lectura));
        auto cn = soporte::AbrirEmbebida(Ruta(QStringLiteral("c%1.sqlite").arg(vez)));
        for (const char* p : previos) cn->Execute(QString::fromUtf8(p));
        if (c.error != 0) {
            soporte::EsperarError(cn, QString::fromUtf8(c.sentencia), lectura, c.error, [&](const plataforma::ErrorVB& e) {
                EXPECT_EQ(e.Number, c.error == 8152 ? DB_E_DATAOVERFLOW
                                    : c.error == 2627 || c.error == 2601 ? DB_E_INTEGRITYVIOLATION
                                                                         : DB_E_CANTCONVERTVALUE);
                if (c.mensaje) {
                    EXPECT_EQ(cn->errors()[0].Description.toStdString(), std::string(c.mensaje));
                }
            }, true);
            if (!c.consulta) return;
        }
        RecordsetPtr rs;
        if (c.error == 0) rs = soporte::Leer(cn, QString::fromUtf8(c.sentencia), lectura);
        if (c.consulta) rs = soporte::Leer(cn, QString::fromUtf8(c.consulta), lectura);
        if (c.tipos.empty()) return;
        soporte::CompararFilas(rs, c.tipos, c.filas, soporte::TipoComodin::CualquierTexto, soporte::Comparacion::PorTipo);
    }
    void ComprobarTodas(const std::vector<const char*>& previos, const std::vector<Caso>& casos) {
        soporte::PorCadaLectura(casos, [&](const Caso& c, Lectura l, int vez) { Comprobar(previos, c, l, vez); });
    }
};

constexpr int kTexto = -1;

const std::vector<const char*> kTextos = {
    "CREATE TABLE TX (ID int NOT NULL PRIMARY KEY, C1 nchar(1) NULL, N2 nchar(2) NULL, V2 nvarchar(2) NULL, "
    "C30 char(30) NULL, N30 nchar(30) NULL, V30 varchar(30) NULL, W30 nvarchar(30) NULL)",
    "INSERT INTO TX (ID, C30, N30, V30, W30) VALUES (1, 'Alice King', N'Alice King', 'Alice King ', N'Alice King ')",
};

}  // namespace

// A character beyond the basic plane is two of the server's characters: in LEN and in
// the length a column holds (the padding counted them so already).
TEST_F(CaracteresFechasClaves, UnCaracterFueraDelPlanoBasicoCuentaPorDos) {
    ComprobarTodas(kTextos, {
        {"en un nchar(1)", "INSERT INTO TX (ID, C1) VALUES (2, N'😀')", "SELECT COUNT(*) AS N FROM TX", {adInteger},
         {{Entero(1)}}, 8152, "String or binary data would be truncated."},
        {"en un nchar(2), con otro", "INSERT INTO TX (ID, N2) VALUES (2, N'😀x')", "SELECT COUNT(*) AS N FROM TX", {adInteger},
         {{Entero(1)}}, 8152},
        {"en un nvarchar(2), con otro", "INSERT INTO TX (ID, V2) VALUES (2, N'😀x')", "SELECT COUNT(*) AS N FROM TX",
         {adInteger}, {{Entero(1)}}, 8152},
        {"un UPDATE en un nvarchar(2)", "UPDATE TX SET V2 = N'x😀' WHERE ID = 1", "SELECT V2 FROM TX", {adVarWChar}, {{kNulo}},
         8152},
        {"en un nchar(2), solo", "INSERT INTO TX (ID, N2, V2) VALUES (2, N'😀', N'😀')",
         "SELECT N2, V2, LEN(N2) AS L, DATALENGTH(N2) AS B FROM TX WHERE ID = 2", {adWChar, adVarWChar, adInteger, adInteger},
         {{Texto("😀"), Texto("😀"), Entero(2), Entero(4)}}},
        {"LEN", "SELECT LEN(N'😀') AS A, LEN(N'a😀 ') AS B, LEN('abc  ') AS C", nullptr, {adInteger, adInteger, adInteger},
         {{Entero(2), Entero(3), Entero(3)}}},
    });
}

// LIKE compares the padded value when either side is Unicode, and leaves the value's
// trailing blanks out between non-Unicode texts (the server's char(30) and nchar(30)
// examples).
TEST_F(CaracteresFechasClaves, LikeUnicodeComparaElValorRellenado) {
    ComprobarTodas(kTextos, {
        {"char(30), nchar(30) y su RTRIM",
         "SELECT (SELECT COUNT(*) FROM TX WHERE C30 LIKE '% King') AS C, (SELECT COUNT(*) FROM TX WHERE N30 LIKE '% King') AS N, "
         "(SELECT COUNT(*) FROM TX WHERE RTRIM(N30) LIKE '% King') AS R, (SELECT COUNT(*) FROM TX WHERE N30 LIKE '% King%') AS P",
         nullptr, {adInteger, adInteger, adInteger, adInteger}, {{Entero(1), Entero(0), Entero(1), Entero(1)}}},
        {"un patrón N'...' con un char y un varchar",
         "SELECT (SELECT COUNT(*) FROM TX WHERE C30 LIKE N'% King') AS C, (SELECT COUNT(*) FROM TX WHERE V30 LIKE '% King') AS V, "
         "(SELECT COUNT(*) FROM TX WHERE V30 LIKE N'% King') AS W, (SELECT COUNT(*) FROM TX WHERE W30 LIKE '% King') AS X, "
         "(SELECT COUNT(*) FROM TX WHERE W30 LIKE '% King ') AS Y",
         nullptr, {adInteger, adInteger, adInteger, adInteger, adInteger},
         {{Entero(0), Entero(1), Entero(0), Entero(0), Entero(1)}}},
        {"NOT LIKE, ESCAPE, una expresión y TOP",
         "SELECT TOP 1 (SELECT COUNT(*) FROM TX WHERE N30 NOT LIKE '% King') AS A, "
         "(SELECT COUNT(*) FROM TX WHERE N30 LIKE '%!_%' ESCAPE '!') AS B, "
         "(SELECT COUNT(*) FROM TX WHERE LEFT(N30, 12) LIKE '%g') AS C, "
         "(SELECT COUNT(*) FROM TX WHERE C30 + '' LIKE '%g') AS D FROM TX WHERE N30 LIKE 'Alice%'",
         nullptr, {adInteger, adInteger, adInteger, adInteger}, {{Entero(1), Entero(0), Entero(0), Entero(1)}}},
        {"un ESCAPE que viene de cada fila, con el mismo patrón",
         "SELECT (SELECT COUNT(*) FROM (SELECT 'x%y' AS V, '!' AS E UNION ALL SELECT 'x!zy', '#') t "
         "WHERE V LIKE 'x!%y' ESCAPE E) AS A, (SELECT COUNT(*) FROM (SELECT N'x%y' AS V, N'!' AS E UNION ALL "
         "SELECT N'x!zy', N'#') t WHERE V LIKE N'x!%y' ESCAPE E) AS B",
         nullptr, {adInteger, adInteger}, {{Entero(2), Entero(2)}}},
        {"un UPDATE por LIKE", "UPDATE TX SET V2 = 'si' WHERE N30 LIKE '%King' OR C30 LIKE '%King'",
         "SELECT V2 FROM TX", {adVarWChar}, {{Texto("si")}}},
    });
}

namespace {

const std::vector<const char*> kFechas = {
    "CREATE TABLE TF (ID int NOT NULL PRIMARY KEY, F datetime NULL, S smalldatetime NULL)",
    "INSERT INTO TF (ID, F) VALUES (1, '20240101 10:00:00')",
};

}  // namespace

// A datetime written as text keeps its fraction to the type's 1/300 s.
TEST_F(CaracteresFechasClaves, LosMilisegundosDeUnTexto) {
    ComprobarTodas(kFechas, {
        {".123", "INSERT INTO TF (ID, F) VALUES (2, '20240101 10:00:00.123')", "SELECT F FROM TF WHERE ID = 2",
         {adDBTimeStamp}, {{Fecha(2024, 1, 1, 10, 0, 0, 123)}}},
        {"23:59:59.999 es el día siguiente", "INSERT INTO TF (ID, F) VALUES (2, '20240101 23:59:59.999')",
         "SELECT F FROM TF WHERE ID = 2", {adDBTimeStamp}, {{Fecha(2024, 1, 2)}}},
        {"a 1/300 de segundo",
         "INSERT INTO TF (ID, F) SELECT 2, '2024-01-01 10:00:00.998' UNION ALL SELECT 3, '01/01/2024 10:00:00.001' UNION ALL "
         "SELECT 4, '20240101 10:00:00.002' UNION ALL SELECT 5, '20240101 10:00:00.005' UNION ALL SELECT 6, '20240101 10:00:00.1' "
         "UNION ALL SELECT 7, '20240101 10:00:00.991' UNION ALL SELECT 8, '20240101 10:00:00.992'",
         "SELECT F FROM TF WHERE ID > 1 ORDER BY ID", {adDBTimeStamp},
         {{Fecha(2024, 1, 1, 10, 0, 0, 997)}, {Fecha(2024, 1, 1, 10)}, {Fecha(2024, 1, 1, 10, 0, 0, 3)},
          {Fecha(2024, 1, 1, 10, 0, 0, 7)}, {Fecha(2024, 1, 1, 10, 0, 0, 100)}, {Fecha(2024, 1, 1, 10, 0, 0, 990)},
          {Fecha(2024, 1, 1, 10, 0, 0, 993)}}},
        {"un UPDATE", "UPDATE TF SET F = '20240101 10:00:00.5' WHERE ID = 1", "SELECT F FROM TF", {adDBTimeStamp},
         {{Fecha(2024, 1, 1, 10, 0, 0, 500)}}},
        {"fuera de rango por la fracción", "INSERT INTO TF (ID, F) VALUES (2, '99991231 23:59:59.999')",
         "SELECT COUNT(*) AS N FROM TF", {adInteger}, {{Entero(1)}}, 242},
        {"smalldatetime: 29,998 s abajo, 29,999 s arriba",
         "INSERT INTO TF (ID, S) SELECT 2, '20240101 10:00:29.998' UNION ALL SELECT 3, '20240101 10:00:29.999'",
         "SELECT S FROM TF WHERE ID > 1 ORDER BY ID", {adDBTimeStamp}, {{Fecha(2024, 1, 1, 10)}, {Fecha(2024, 1, 1, 10, 1)}}},
        {"CAST y CONVERT a datetime",
         "SELECT CAST('20240101 10:00:00.123' AS datetime) AS A, CONVERT(datetime, '2024-01-01 10:00:00.998', 121) AS B",
         nullptr, {adDBTimeStamp, adDBTimeStamp}, {{Fecha(2024, 1, 1, 10, 0, 0, 123), Fecha(2024, 1, 1, 10, 0, 0, 997)}}},
    });
}

// A colon before the seconds' fraction makes it thousandths (12:30:20:1 is 20 seconds
// and one thousandth), kept to the datetime's 1/300 s as any fraction; after a point
// the fraction has at most three digits, and a text with more is no datetime (241).
TEST_F(CaracteresFechasClaves, LaFraccionTrasDosPuntosSonMilesimas) {
    ComprobarTodas(kFechas, {
        {"CAST a datetime",
         "SELECT CAST('20240101 12:30:20:1' AS datetime) AS A, CAST('20240101 12:30:20:005' AS datetime) AS B, "
         "CAST('01/01/2000 14:30:20:999' AS datetime) AS C, CONVERT(datetime, '2024-01-01 10:00:00:10') AS D, "
         "CAST('20240101 10:00:00:2 PM' AS datetime) AS E",
         nullptr, {adDBTimeStamp, adDBTimeStamp, adDBTimeStamp, adDBTimeStamp, adDBTimeStamp},
         {{Fecha(2024, 1, 1, 12, 30, 20), Fecha(2024, 1, 1, 12, 30, 20, 7), Fecha(2000, 1, 1, 14, 30, 21),
           Fecha(2024, 1, 1, 10, 0, 0, 10), Fecha(2024, 1, 1, 22, 0, 0, 3)}}},
        {"guardado y comparado",
         "INSERT INTO TF (ID, F, S) VALUES (2, '20240101 10:00:00:123', '20240101 10:00:29:999')",
         "SELECT F, S, (SELECT COUNT(*) FROM TF WHERE F = '20240101 10:00:00:123') AS N FROM TF WHERE ID = 2",
         {adDBTimeStamp, adDBTimeStamp, adInteger}, {{Fecha(2024, 1, 1, 10, 0, 0, 123), Fecha(2024, 1, 1, 10, 1), Entero(1)}}},
        {"un texto que no es un literal",
         "SELECT CONVERT(datetime, '2024-01-01 ' + '10:00:00:5') AS A, CAST('01/02/2024 ' + '10:00:00:999' AS datetime) AS B",
         nullptr, {adDBTimeStamp, adDBTimeStamp}, {{Fecha(2024, 1, 1, 10, 0, 0, 7), Fecha(2024, 2, 1, 10, 0, 1)}}},
        {"cuatro cifras en un texto que no es un literal", "SELECT CAST('2024-01-01 ' + '10:00:00.1234' AS datetime) AS A", nullptr,
         {}, {}, 241},
        {"cuatro cifras tras el punto", "SELECT CAST('20240101 10:00:00.1234' AS datetime) AS A", nullptr, {}, {}, 241,
         "Conversion failed when converting date and/or time from character string."},
        {"cuatro cifras tras los dos puntos", "SELECT CAST('20240101 10:00:00:1234' AS datetime) AS A", nullptr, {}, {}, 241},
        {"siete cifras en ISO", "SELECT CAST('2024-01-01T10:00:00.1234567' AS datetime) AS A", nullptr, {}, {}, 241},
        {"cuatro cifras, guardado", "INSERT INTO TF (ID, F) VALUES (2, '20240101 10:00:00.1234')", "SELECT COUNT(*) AS N FROM TF",
         {adInteger}, {{Entero(1)}}, 241},
        {"cuatro cifras, comparado", "SELECT COUNT(*) AS N FROM TF WHERE F > '20240101 10:00:00.0000'", nullptr, {}, {}, 241},
    });
}

// What reads the value sees its milliseconds; a value without them still compares and
// sorts with those that have them.
TEST_F(CaracteresFechasClaves, LoQueVeLosMilisegundos) {
    std::vector<const char*> previos = kFechas;
    previos.push_back("INSERT INTO TF (ID, F) VALUES (2, '20240101 10:00:00.123')");
    previos.push_back("INSERT INTO TF (ID, F) VALUES (3, '20240101 09:59:59.997')");
    ComprobarTodas(previos, {
        {"DATEDIFF, DATEPART y DATEADD",
         "SELECT DATEDIFF(ms, '20240101 10:00:00', F) AS A, DATEDIFF(ms, F, '20240101 10:00:01') AS B, "
         "DATEPART(ms, F) AS C, DATEADD(ms, 3, F) AS D, DATEDIFF(second, '20240101 09:59:59.997', F) AS E, "
         "DATEDIFF(millisecond, '20240101 10:00:00.000', '20240101 10:00:00.123') AS G FROM TF WHERE ID = 2",
         nullptr, {adInteger, adInteger, adInteger, adDBTimeStamp, adInteger, adInteger},
         {{Entero(123), Entero(877), Entero(123), Fecha(2024, 1, 1, 10, 0, 0, 127), Entero(1), Entero(123)}}},
        {"CONVERT con los estilos que los muestran",
         "SELECT CONVERT(varchar(30), F, 121) AS A, CONVERT(varchar(30), F, 126) AS B, CONVERT(varchar(30), F, 113) AS C, "
         "CONVERT(varchar(30), F, 109) AS D, CONVERT(varchar(30), F, 120) AS E FROM TF WHERE ID = 2",
         nullptr, {kTexto, kTexto, kTexto, kTexto, kTexto},
         {{Texto("2024-01-01 10:00:00.123"), Texto("2024-01-01T10:00:00.123"), Texto("01 Jan 2024 10:00:00:123"),
           Texto("Jan  1 2024 10:00:00:123AM"), Texto("2024-01-01 10:00:00")}}},
        {"CONVERT 126 sin milisegundos", "SELECT CONVERT(varchar(30), F, 126) AS A, CONVERT(varchar(30), F, 121) AS B FROM TF WHERE ID = 1",
         nullptr, {kTexto, kTexto}, {{Texto("2024-01-01T10:00:00"), Texto("2024-01-01 10:00:00.000")}}},
        {"comparaciones",
         "SELECT (SELECT COUNT(*) FROM TF WHERE F = '20240101 10:00:00.123') AS A, "
         "(SELECT COUNT(*) FROM TF WHERE F = '2024-01-01 10:00:00.000') AS B, "
         "(SELECT COUNT(*) FROM TF WHERE F > '20240101 10:00:00') AS C, "
         "(SELECT COUNT(*) FROM TF WHERE F < '20240101 10:00:00.003') AS D, "
         "(SELECT COUNT(*) FROM TF WHERE F BETWEEN '20240101 09:59:59.996' AND '20240101 10:00:00.122') AS E",
         // ('.122' is .123 as a datetime: the row of .123 is within)
         nullptr, {adInteger, adInteger, adInteger, adInteger, adInteger},
         {{Entero(1), Entero(1), Entero(1), Entero(2), Entero(3)}}},
        {"ORDER BY", "SELECT ID FROM TF ORDER BY F DESC", nullptr, {adInteger}, {{Entero(2)}, {Entero(1)}, {Entero(3)}}},
    });
}

namespace {

const std::vector<const char*> kClaves = {
    "CREATE TABLE K (ID int NOT NULL, A varchar(10) NULL, B int NULL, CONSTRAINT PK_K PRIMARY KEY (ID), "
    "CONSTRAINT UQ_K_B UNIQUE (B))",
    "CREATE UNIQUE INDEX IX_K_A ON K (A)",
    "CREATE TABLE K2 (P char(3) NOT NULL, Q int NOT NULL, CONSTRAINT PK_K2 PRIMARY KEY (P, Q))",
    "CREATE TABLE KI (ID int IDENTITY(1,1) NOT NULL, U varchar(5) NOT NULL, CONSTRAINT PK_KI PRIMARY KEY (U))",
    "CREATE TABLE KC (ID int NOT NULL PRIMARY KEY, C varchar(5) NULL UNIQUE)",
    "INSERT INTO K (ID, A, B) VALUES (1, 'x', 10)",
    "INSERT INTO K (ID, A, B) VALUES (2, 'y', 20)",
    "INSERT INTO K2 (P, Q) VALUES ('ab', 1)",
    "INSERT INTO KI (U) VALUES ('u')",
    "INSERT INTO KC (ID, C) VALUES (1, 'c')",
};
const char* const kFilasK = "SELECT ID, A, B FROM K ORDER BY ID";
const std::vector<int> kTiposK = {adInteger, adVarChar, adInteger};
const std::vector<std::vector<QVariant>> kValoresK = {{Entero(1), Texto("x"), Entero(10)}, {Entero(2), Texto("y"), Entero(20)}};

}  // namespace

// A duplicate key: 2601 for a unique index, 2627 for a PRIMARY KEY or UNIQUE
// constraint, each named with its object and the duplicate key value.
TEST_F(CaracteresFechasClaves, ClavesRepetidas) {
    ComprobarTodas(kClaves, {
        {"PRIMARY KEY", "INSERT INTO K (ID, A, B) VALUES (1, 'z', 30)", kFilasK, kTiposK, kValoresK, 2627,
         "Violation of PRIMARY KEY constraint 'PK_K'. Cannot insert duplicate key in object 'dbo.K'. The duplicate key value is (1)."},
        {"índice único, otra letra", "INSERT INTO K (ID, A, B) VALUES (3, 'X', 30)", kFilasK, kTiposK, kValoresK, 2601,
         "Cannot insert duplicate key row in object 'dbo.K' with unique index 'IX_K_A'. The duplicate key value is (X)."},
        {"UNIQUE", "INSERT INTO K (ID, A, B) VALUES (3, 'z', 10)", kFilasK, kTiposK, kValoresK, 2627,
         "Violation of UNIQUE KEY constraint 'UQ_K_B'. Cannot insert duplicate key in object 'dbo.K'. The duplicate key value is (10)."},
        {"un UPDATE en el índice", "UPDATE K SET A = 'x' WHERE ID = 2", kFilasK, kTiposK, kValoresK, 2601,
         "Cannot insert duplicate key row in object 'dbo.K' with unique index 'IX_K_A'. The duplicate key value is (x)."},
        {"dos filas iguales de un INSERT ... SELECT", "INSERT INTO K (ID, A, B) SELECT 5, 'p', 50 UNION ALL SELECT 6, 'q', 50",
         kFilasK, kTiposK, kValoresK, 2627,
         "Violation of UNIQUE KEY constraint 'UQ_K_B'. Cannot insert duplicate key in object 'dbo.K'. The duplicate key value is (50)."},
        {"una clave de dos columnas", "INSERT INTO K2 (P, Q) VALUES ('AB', 1)", "SELECT COUNT(*) AS N FROM K2", {adInteger},
         {{Entero(1)}}, 2627,
         "Violation of PRIMARY KEY constraint 'PK_K2'. Cannot insert duplicate key in object 'dbo.K2'. The duplicate key value is (AB , 1)."},
        {"la PRIMARY KEY de una tabla con IDENTITY", "INSERT INTO KI (U) VALUES ('u')", "SELECT COUNT(*) AS N FROM KI",
         {adInteger}, {{Entero(1)}}, 2627,
         "Violation of PRIMARY KEY constraint 'PK_KI'. Cannot insert duplicate key in object 'dbo.KI'. The duplicate key value is (u)."},
        {"dentro de una transacción", "BEGIN TRANSACTION\r\nINSERT INTO K (ID, A, B) VALUES (7, 'y', 70)\r\nCOMMIT TRANSACTION",
         kFilasK, kTiposK, kValoresK, 2601},
    });
}

// A constraint declared without a name gets one from the server (PK__, UQ__, the
// table's name and digits of its own): only its kind and the value are looked at.
TEST_F(CaracteresFechasClaves, ClavesSinNombre) {
    for (Lectura l : soporte::kTresLecturas) {
        auto cn = soporte::AbrirEmbebida(Ruta(QStringLiteral("sn%1.sqlite").arg(static_cast<int>(l))));
        for (const char* p : kClaves) cn->Execute(QString::fromUtf8(p));
        soporte::EsperarError(cn, QStringLiteral("INSERT INTO KC (ID, C) VALUES (1, 'd')"), l, 2627, [&](const plataforma::ErrorVB&) {
            const QString d = cn->errors()[0].Description;
            EXPECT_TRUE(d.startsWith(QStringLiteral("Violation of PRIMARY KEY constraint 'PK__KC__"))) << d.toStdString();
            EXPECT_TRUE(d.endsWith(QStringLiteral("'. Cannot insert duplicate key in object 'dbo.KC'. The duplicate key value is (1)."))) << d.toStdString();
        });
        soporte::EsperarError(cn, QStringLiteral("INSERT INTO KC (ID, C) VALUES (2, 'C')"), l, 2627, [&](const plataforma::ErrorVB&) {
            const QString d = cn->errors()[0].Description;
            EXPECT_TRUE(d.startsWith(QStringLiteral("Violation of UNIQUE KEY constraint 'UQ__KC__"))) << d.toStdString();
            EXPECT_TRUE(d.endsWith(QStringLiteral("The duplicate key value is (C)."))) << d.toStdString();
        });
        EXPECT_EQ(cn->Execute(QStringLiteral("SELECT COUNT(*) FROM KC"))->Fields(0).Value().toInt(), 1);
    }
}

// The recordset's own writes: AddNew and Update keep a date's milliseconds (and find
// the row again by them), refuse a character too many and a duplicate key as the
// statements do.
TEST_F(CaracteresFechasClaves, ElRecordsetEscribeComoLasSentencias) {
    auto cn = soporte::AbrirEmbebida(Ruta(QStringLiteral("rs.sqlite")));
    for (const char* p : kFechas) cn->Execute(QString::fromUtf8(p));
    for (const char* p : kTextos) cn->Execute(QString::fromUtf8(p));
    for (const char* p : kClaves) cn->Execute(QString::fromUtf8(p));
    auto rs = std::make_shared<Recordset>();
    rs->Open("SELECT * FROM TF", cn, adOpenDynamic, adLockOptimistic);
    rs->AddNew();
    rs->Fields("ID").SetValue(2);
    rs->Fields("F").SetValue(QDateTime(QDate(2024, 1, 1), QTime(10, 0, 0, 998)));
    rs->Update();
    rs->AddNew();
    rs->Fields("ID").SetValue(3);
    rs->Fields("F").SetValue(QDateTime(QDate(2024, 1, 1), QTime(23, 59, 59, 999)));
    rs->Update();
    rs->Close();
    // (the row found again by its milliseconds)
    rs->Open("SELECT * FROM TF WHERE ID = 2", cn, adOpenDynamic, adLockOptimistic);
    EXPECT_EQ(rs->Fields("F").Value().toDateTime(), QDateTime(QDate(2024, 1, 1), QTime(10, 0, 0, 997)));
    rs->Fields("S").SetValue(QDateTime(QDate(2024, 1, 1), QTime(10, 0, 29, 999)));
    rs->Update();
    rs->Close();
    auto chk = cn->Execute("SELECT F, S, DATEDIFF(ms, '20240101 10:00:00', F) AS D FROM TF WHERE ID >= 2 ORDER BY ID");
    ASSERT_FALSE(chk->Eof());
    EXPECT_EQ(chk->Fields(0).Value().toDateTime(), QDateTime(QDate(2024, 1, 1), QTime(10, 0, 0, 997)));
    EXPECT_EQ(chk->Fields(1).Value().toDateTime(), QDateTime(QDate(2024, 1, 1), QTime(10, 1)));
    EXPECT_EQ(chk->Fields(2).Value().toInt(), 997);
    chk->MoveNext();
    EXPECT_EQ(chk->Fields(0).Value().toDateTime(), QDateTime(QDate(2024, 1, 2), QTime(0, 0)));

    auto escribir = [&](const char* sql, const char* campo, const QVariant& v, long error, const char* mensaje) {
        SCOPED_TRACE(campo);
        auto r = std::make_shared<Recordset>();
        r->Open(QString::fromUtf8(sql), cn, adOpenDynamic, adLockOptimistic);
        try {
            if (r->Eof()) {
                r->AddNew();
                r->Fields("ID").SetValue(9);
            }
            r->Fields(QString::fromUtf8(campo)).SetValue(v);
            r->Update();
            ADD_FAILURE() << "the write did not fail";
        } catch (const plataforma::ErrorVB&) {
            ASSERT_GT(cn->errors().Count(), 0);
            EXPECT_EQ(cn->errors()[0].NativeError, error);
            if (mensaje) {
                EXPECT_EQ(cn->errors()[0].Description.toStdString(), std::string(mensaje));
            }
        }
    };
    escribir("SELECT * FROM TX WHERE ID = 9", "C1", QString::fromUtf8("😀"), 8152, nullptr);
    escribir("SELECT * FROM TX WHERE ID = 1", "V2", QString::fromUtf8("😀x"), 8152, nullptr);
    escribir("SELECT * FROM K WHERE ID = 9", "A", QStringLiteral("Y"), 2601,
             "Cannot insert duplicate key row in object 'dbo.K' with unique index 'IX_K_A'. The duplicate key value is (Y).");
    escribir("SELECT * FROM K WHERE ID = 2", "B", 10, 2627,
             "Violation of UNIQUE KEY constraint 'UQ_K_B'. Cannot insert duplicate key in object 'dbo.K'. The duplicate key value is (10).");
    EXPECT_EQ(cn->Execute("SELECT COUNT(*) FROM TX")->Fields(0).Value().toInt(), 1);
    EXPECT_EQ(cn->Execute("SELECT COUNT(*) FROM K WHERE ID = 9 OR B = 10")->Fields(0).Value().toInt(), 1);
}
