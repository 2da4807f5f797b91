// The data-access layer on real databases: connection strings, recordsets on both
// routes (embedded engine and ODBC), batches and transactions, the error collection.
#include "platform/ado/ado.h"
#include "platform/ado/motor.h"
#include "support/soporte.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>

using namespace ado;

namespace {

// A small table written straight through SQLite, so both routes read the same file.
void CrearTablaPrueba(const QString& archivo) {
    // A fatal assertion here returns only from this helper, not from the test that called it.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(archivo).constData(), &db), SQLITE_OK);
    // Row 2110002 has a doubled quote, stored as one apostrophe, and a NULL Saldo. Row 2110003 has
    // an empty Descripcion, a zero Saldo and a NULL Alta. The tests below read each of these
    // cases.
    const char* sql =
        "CREATE TABLE MA_CUENTAS (Codigo VARCHAR(10) PRIMARY KEY, Descripcion VARCHAR(40), Saldo FLOAT, Alta DATETIME);"
        "INSERT INTO MA_CUENTAS VALUES ('2110001', 'Distribuidora del Sur S.A.', 1500.5, '2024-01-10 00:00:00');"
        "INSERT INTO MA_CUENTAS VALUES ('2110002', 'O''Brien Hnos.', NULL, '2024-02-01 09:15:00');"
        "INSERT INTO MA_CUENTAS VALUES ('2110003', '', 0, NULL);";
    char* err = nullptr;
    // sqlite3_exec runs the four statements in order. On failure err holds the engine's message,
    // which is printed with the assertion (an empty text when none was set).
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_close(db);
}

// Parameterised on the route name: each TEST_P below runs once with "sqlite" and once with "odbc",
// as set by the instantiation further down.
class Rutas : public soporte::PruebaConCarpeta, public ::testing::WithParamInterface<const char*> {
protected:
    ConnectionPtr Abrir() {
        // Each test calls Abrir once, so the table is created once in that test's file and every
        // test starts from the same three rows.
        const QString archivo = Ruta("rutas.sqlite");
        CrearTablaPrueba(archivo);
        auto cn = Connection::Crear();
        // Both routes use the same connection string shape. Only the server name and the driver
        // environment variable differ.
        if (QString(GetParam()) == "odbc") {
            // The variable is set just around Open and unset right after, so only this opening
            // sees it.
            qputenv("KALDORINE_ODBC_DRIVER", "SQLite3");
            cn->Open("PROVIDER=SQLOLEDB;Server=SRV1\\VELBRIX;Database =" + archivo + ";UId=sa;Pwd=secreto;");
            qunsetenv("KALDORINE_ODBC_DRIVER");
        } else {
            // "(localdb)" as the server selects the embedded route, which opens the file named by
            // Database.
            cn->Open("PROVIDER=SQLOLEDB;Server=(localdb);Database =" + archivo + ";UId=sa;Pwd=;");
        }
        // Checks the route actually taken, so the two instantiations cannot both run on one
        // engine.
        EXPECT_EQ(cn->NombreMotor(), QString(GetParam()));
        return cn;
    }
};

}  // namespace

TEST_P(Rutas, RecorreFilasYLeeCamposPorNombre) {
    auto cn = Abrir();
    auto rs = std::make_shared<Recordset>();
    // The static cursor: the whole result read at Open, with its count.
    rs->Open("SELECT Codigo, Descripcion, Saldo FROM MA_CUENTAS ORDER BY Codigo", cn, adOpenStatic, adLockReadOnly,
             adCmdUnspecified);
    // ASSERT stops the test here if Open failed, before any field is read.
    ASSERT_EQ(rs->State(), adStateOpen);
    // A static cursor knows its count right after Open: three rows, with no WHERE.
    EXPECT_EQ(rs->RecordCount(), 3);
    EXPECT_FALSE(rs->Eof());
    EXPECT_EQ(rs->Fields("codigo").Value().toString(), "2110001");  // letter case ignored
    // Fields by index counts from 0, so 1 is Descripcion, the second selected column.
    EXPECT_EQ(rs->Fields(1).Name, "Descripcion");
    EXPECT_DOUBLE_EQ(rs->Fields("SALDO").Value().toDouble(), 1500.5);
    rs->MoveNext();
    // The doubled quote in the inserted literal comes back as a single apostrophe.
    EXPECT_EQ(rs->Fields("Descripcion").Value().toString(), "O'Brien Hnos.");
    EXPECT_TRUE(rs->Fields("Saldo").Value().isNull());  // a null ...
    rs->MoveNext();
    EXPECT_FALSE(rs->Fields("Descripcion").Value().isNull());  // ... is not an empty text
    EXPECT_EQ(rs->Fields("Descripcion").Value().toString(), "");
    rs->MoveNext();
    // The third MoveNext leaves row 2110003, so the cursor is past the end.
    EXPECT_TRUE(rs->Eof());
    // A read at EOF throws ErrorVB with adErrNoCurrentRecord instead of returning an empty value.
    // FAIL marks the test as failed if no exception arrives.
    try {
        rs->Fields("Codigo").Value();
        FAIL() << "a field read at EOF must fail";
    } catch (const plataforma::ErrorVB& e) {
        EXPECT_EQ(e.Number, adErrNoCurrentRecord);
    }
    try {
        // An unknown name throws in Fields itself, before any Value call.
        rs->Fields("NoExiste");
        FAIL();
    } catch (const plataforma::ErrorVB& e) {
        EXPECT_EQ(e.Number, adErrItemNotFound);
    }
    rs->Close();
    EXPECT_EQ(rs->State(), adStateClosed);
}

TEST_P(Rutas, ResultadoVacioTieneEofYBof) {
    auto cn = Abrir();
    auto rs = std::make_shared<Recordset>();
    // No row matches, so the static recordset sits at both Bof and Eof and counts 0.
    rs->Open("SELECT Codigo FROM MA_CUENTAS WHERE Codigo = 'ninguno'", cn, adOpenStatic, adLockReadOnly);
    EXPECT_TRUE(rs->Eof());
    EXPECT_TRUE(rs->Bof());
    EXPECT_EQ(rs->RecordCount(), 0);
}

TEST_P(Rutas, MovimientosEnCursorEstatico) {
    auto cn = Abrir();
    auto rs = std::make_shared<Recordset>();
    rs->Open("SELECT Codigo FROM MA_CUENTAS ORDER BY Codigo", cn, adOpenStatic, adLockReadOnly);
    // Under ORDER BY Codigo the last row is 2110003.
    rs->MoveLast();
    EXPECT_EQ(rs->Fields(0).Value().toString(), "2110003");
    rs->MovePrevious();
    EXPECT_EQ(rs->Fields(0).Value().toString(), "2110002");
    rs->MovePrevious();
    // The first MovePrevious reaches 2110001. The second goes before the first row, which sets
    // Bof.
    rs->MovePrevious();
    EXPECT_TRUE(rs->Bof());
    rs->MoveFirst();
    // AbsolutePosition counts from 1.
    EXPECT_EQ(rs->AbsolutePosition(), 1);
}

TEST_P(Rutas, ExecuteDevuelveFilasAfectadas) {
    auto cn = Abrir();
    // n starts at -7, so the check proves that Execute wrote the count instead of leaving n
    // unchanged.
    long n = -7;
    // Two of the three codes differ from 2110001, so 2 rows are affected.
    cn->Execute("UPDATE MA_CUENTAS SET Saldo = 1 WHERE Codigo <> '2110001'", &n);
    EXPECT_EQ(n, 2);
    // A SELECT through Execute returns a recordset already on its first row. The alias N names the
    // count column.
    auto rs = cn->Execute("SELECT COUNT(*) AS N FROM MA_CUENTAS WHERE Saldo = 1");
    EXPECT_EQ(rs->Fields("N").Value().toInt(), 2);
}

TEST_P(Rutas, ErrorLlenaLaColeccion) {
    auto cn = Abrir();
    try {
        cn->Execute("SELECT * FROM TABLA_QUE_NO_ESTA");
        FAIL();
    } catch (const plataforma::ErrorVB& e) {
        // The failed Execute leaves exactly one entry, and its Number matches the thrown
        // exception.
        ASSERT_EQ(cn->errors().Count(), 1);
        EXPECT_EQ(cn->errors()[0].Number, e.Number);
        EXPECT_FALSE(cn->errors()[0].Description.isEmpty());
    }
    // A later success leaves the collection as it was; the caller clears it.
    cn->Execute("SELECT 1");
    EXPECT_EQ(cn->errors().Count(), 1);
    cn->errors().Clear();
    EXPECT_EQ(cn->errors().Count(), 0);
}

// Runs every TEST_P of Rutas twice, first with "sqlite" and then with "odbc". Each value must
// equal what NombreMotor reports for that route.
INSTANTIATE_TEST_SUITE_P(Motores, Rutas, ::testing::Values("sqlite", "odbc"));

// ---- connection strings and the embedded engine ----

TEST(CadenaConexion, LeeClavesComoLasArmaElSistema) {
    // One connection string, a key to look up in it, and the value expected.
    struct Caso {
        const char* cadena;
        const char* clave;
        const char* valor;
    } casos[] = {
        {"PROVIDER=SQLOLEDB;Server=SRV1\\VELBRIX;Database =EMPRESA;UId=sa;Pwd=clave;", "Database", "EMPRESA"},
        {"PROVIDER=SQLOLEDB;Server=SRV1\\VELBRIX;Database =EMPRESA;UId=sa;Pwd=clave;", "server", "SRV1\\VELBRIX"},
        {"PROVIDER=SQLOLEDB;Server=(localdb);Database =EMPRESA;UId=sa;Pwd=;", "Pwd", ""},
        {"Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=scott;Password=tiger;", "Data Source", "ORCL"},
        {"Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=scott;Password=tiger;", "user id", "scott"},
        {"PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =C:\\datos\\base.mdb;", "Data Source", "C:\\datos\\base.mdb"},
        {"DRIVER={SQL Server;raro};SERVER=x", "Driver", "SQL Server;raro"},
    };
    // Keys match regardless of letter case ("server", "user id"), and a space before "=" is not
    // part of the key. "Pwd=;" gives an empty value. A braced value keeps the semicolon inside it.
    for (auto& c : casos)
        EXPECT_EQ(CadenaConexion::Leer(c.cadena).Valor(c.clave), QString(c.valor)) << c.cadena << " / " << c.clave;
    // A key absent from the string makes Tiene return false.
    EXPECT_FALSE(CadenaConexion::Leer("Server=x").Tiene("Database"));
}

TEST(CadenaConexion, ServidorEmbebido) {
    // "(localdb)" is accepted in any letter case, with surrounding spaces, or with a backslash
    // instance suffix.
    for (auto s : {"(localdb)", "(LocalDB)", "(localdb)\\MSSQLLocalDB", " (LOCALDB) "}) EXPECT_TRUE(EsServidorEmbebido(s)) << s;
    // Rejected: an empty name, the bare word without parentheses, characters glued after the
    // parentheses, and "(localdb)" placed after another server name.
    for (auto s : {"", "localdb", "SRV1", "(localdb)x", "SRV1\\(localdb)"}) EXPECT_FALSE(EsServidorEmbebido(s)) << s;
}

class Embebido : public soporte::PruebaConCarpeta {};

TEST_F(Embebido, BaseDeLaCarpetaDeDatosOFalta) {
    auto cn = Connection::Crear();
    try {
        // Without the create key, a missing database throws E_FAIL, leaves one error with native
        // code 4060, and leaves the connection closed.
        cn->Open("PROVIDER=SQLOLEDB;Server=(localdb);Database =FALTA;UId=sa;Pwd=;");
        FAIL() << "a missing database must not open";
    } catch (const plataforma::ErrorVB& e) {
        EXPECT_EQ(e.Number, E_FAIL);
        ASSERT_EQ(cn->errors().Count(), 1);
        EXPECT_EQ(cn->errors()[0].NativeError, 4060);
    }
    EXPECT_EQ(cn->State(), adStateClosed);
    // Crear=1 lets Open create the file, named after the database with .sqlite, in the fixture's
    // folder.
    cn->Open("PROVIDER=SQLOLEDB;Server=(localdb);Database =EMPRESA;UId=sa;Pwd=;Crear=1;");
    EXPECT_TRUE(QFile::exists(Ruta("EMPRESA.sqlite")));
    EXPECT_EQ(cn->DefaultDatabase(), "EMPRESA");
    try {
        // Open on an already open connection is refused with adErrObjectOpen.
        cn->Open("PROVIDER=SQLOLEDB;Server=(localdb);Database =EMPRESA;UId=sa;Pwd=;");
        FAIL();
    } catch (const plataforma::ErrorVB& e) {
        EXPECT_EQ(e.Number, adErrObjectOpen);
    }
    cn->Close();
    try {
        // A second Close on a closed connection throws adErrObjectClosed.
        cn->Close();
        FAIL();
    } catch (const plataforma::ErrorVB& e) {
        EXPECT_EQ(e.Number, adErrObjectClosed);
    }
    // Reopened by name, without the create key.
    cn->Open("PROVIDER=SQLOLEDB;Server=(localdb);Database =EMPRESA;UId=sa;Pwd=;");
    EXPECT_EQ(cn->State(), adStateOpen);
}

TEST_F(Embebido, LaFaltaNombraElArchivoYComoCrearLaDemo) {
    auto cn = Connection::Crear();
    try {
        cn->Open("PROVIDER=SQLOLEDB;Server=(localdb);Database =DEMO;UId=sa;Pwd=;");
        FAIL() << "a missing database must not open";
    } catch (const plataforma::ErrorVB&) {
        ASSERT_EQ(cn->errors().Count(), 1);
        const QString texto = cn->errors()[0].Description;
        // The message quotes the database name, gives the native path of the file it looked for,
        // and includes the text that tells how to create the demo.
        EXPECT_TRUE(texto.contains("\"DEMO\"")) << texto.toStdString();
        EXPECT_TRUE(texto.contains(QDir::toNativeSeparators(ArchivoBaseEmbebida("DEMO")))) << texto.toStdString();
        EXPECT_TRUE(texto.contains("kaldorine-demo")) << texto.toStdString();
    }
}

TEST_F(Embebido, ElNombreDeLaBaseNoDistingueMayusculas) {
    {
        // cn leaves scope at the end of this block, before the loop opens new connections on the
        // same file.
        auto cn = Connection::Crear();
        cn->Open("PROVIDER=SQLOLEDB;Server=(localdb);Database =DEMO;UId=sa;Pwd=;Crear=1;");
        cn->Execute("CREATE TABLE T (A INT)");
        cn->Execute("INSERT INTO T VALUES (7)");
    }
    for (const char* nombre : {"DEMO", "demo", "Demo"}) {
        // Every spelling resolves to the file already on disk, DEMO.sqlite, so the 7 written above
        // is read back.
        EXPECT_EQ(ArchivoBaseEmbebida(nombre), Ruta("DEMO.sqlite")) << nombre;
        auto cn = Connection::Crear();
        cn->Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=(localdb);Database =%1;UId=sa;Pwd=;").arg(nombre));
        EXPECT_EQ(cn->Execute("SELECT A FROM T")->Fields(0).Value().toInt(), 7) << nombre;
    }
    // A name that no file has in any case stays as it was given.
    EXPECT_EQ(ArchivoBaseEmbebida("Otra"), Ruta("Otra.sqlite"));
}

TEST_F(Embebido, ArchivoJetSeAbreConElMismoMotor) {
    CrearTablaPrueba(Ruta("local.mdb"));
    auto cn = Connection::Crear();
    // A file given as Data Source under the other provider opens with the same embedded engine.
    // CrearTablaPrueba wrote it, so three rows are counted.
    cn->Open("PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source =" + Ruta("local.mdb") + ";");
    EXPECT_EQ(cn->NombreMotor(), "sqlite");
    EXPECT_EQ(cn->Execute("SELECT COUNT(*) FROM MA_CUENTAS")->Fields(0).Value().toInt(), 3);
}

TEST_F(Embebido, ConexionCerradaYEnlacePerdido) {
    auto cn = soporte::AbrirEmbebida(Ruta("e.sqlite"));
    auto rs = std::make_shared<Recordset>();
    // After CortarEnlace the next use throws E_FAIL and records SQLState 08S01, while State still
    // reports open.
    cn->CortarEnlace();
    try {
        rs->Open("SELECT 1", cn, adOpenForwardOnly, adLockReadOnly);
        FAIL();
    } catch (const plataforma::ErrorVB& e) {
        EXPECT_EQ(e.Number, E_FAIL);
        ASSERT_EQ(cn->errors().Count(), 1);
        EXPECT_EQ(cn->errors()[0].SQLState, "08S01");
    }
    EXPECT_EQ(cn->State(), adStateOpen);  // still looks open, as after a network fault
    cn->Close();
    // Close followed by Open with no argument reuses the stored connection string and restores the
    // link.
    cn->Open();  // same connection string
    rs->Open("SELECT 1", cn, adOpenForwardOnly, adLockReadOnly);
    EXPECT_EQ(rs->Fields(0).Value().toInt(), 1);
    rs->Close();
    cn->Close();
    try {
        // On a closed connection, opening a recordset reports adErrInvalidConnection, whereas
        // Execute reports adErrObjectClosed.
        rs->Open("SELECT 1", cn, adOpenForwardOnly, adLockReadOnly);
        FAIL();
    } catch (const plataforma::ErrorVB& e) {
        EXPECT_EQ(e.Number, adErrInvalidConnection);
    }
    try {
        cn->Execute("SELECT 1");
        FAIL();
    } catch (const plataforma::ErrorVB& e) {
        EXPECT_EQ(e.Number, adErrObjectClosed);
    }
}

TEST_F(Embebido, ListasDeTablasYColumnas) {
    CrearTablaPrueba(Ruta("s.sqlite"));
    auto cn = soporte::AbrirEmbebida(Ruta("s.sqlite"));
    cn->Execute("CREATE VIEW V_CUENTAS AS SELECT Codigo FROM MA_CUENTAS");
    auto t = cn->OpenSchema(adSchemaTables);
    QStringList nombres;
    // The tables schema lists both tables and views, each with its TABLE_TYPE, MA_CUENTAS before
    // V_CUENTAS.
    for (; !t->Eof(); t->MoveNext())
        nombres << t->Fields("TABLE_NAME").Value().toString() + ":" + t->Fields("TABLE_TYPE").Value().toString();
    EXPECT_EQ(nombres, QStringList({"MA_CUENTAS:TABLE", "V_CUENTAS:VIEW"}));
    // The third restriction names the table in lower case and still matches MA_CUENTAS.
    auto c = cn->OpenSchema(adSchemaColumns, {"", "", "ma_cuentas"});
    // MA_CUENTAS has four columns. The first row is Codigo, with its declared VARCHAR(10).
    ASSERT_EQ(c->RecordCount(), 4);
    EXPECT_EQ(c->Fields("COLUMN_NAME").Value().toString(), "Codigo");
    EXPECT_EQ(c->Fields("DATA_TYPE").Value().toInt(), adVarChar);
    EXPECT_EQ(c->Fields("CHARACTER_MAXIMUM_LENGTH").Value().toInt(), 10);
}

TEST_F(Embebido, TiposDeclaradosYFechas) {
    CrearTablaPrueba(Ruta("t.sqlite"));
    auto cn = soporte::AbrirEmbebida(Ruta("t.sqlite"));
    // MAX over the single matching row still yields a datetime, just like the plain Alta column.
    auto rs = cn->Execute("SELECT Codigo, Alta, MAX(Alta) AS Ultima FROM MA_CUENTAS WHERE Codigo = '2110002'");
    EXPECT_EQ(rs->Fields("Codigo").Type, adVarChar);
    EXPECT_EQ(rs->Fields("Codigo").DefinedSize, 10);
    EXPECT_EQ(rs->Fields("Alta").Type, adDBTimeStamp);
    EXPECT_EQ(rs->Fields("Alta").Value().toDateTime(), QDateTime(QDate(2024, 2, 1), QTime(9, 15)));
    EXPECT_EQ(rs->Fields("Ultima").Value().toDateTime(), QDateTime(QDate(2024, 2, 1), QTime(9, 15)));
    // Expression columns get a size, as the server gives them one.
    auto ex = cn->Execute("SELECT Codigo || '-' || Descripcion AS Texto, COUNT(*) AS N FROM MA_CUENTAS GROUP BY Codigo, Descripcion");
    // A computed text column's size is its longest value. "2110001-Distribuidora del Sur S.A." is
    // longer than "2110002-O'Brien Hnos." or "2110003-".
    EXPECT_EQ(ex->Fields("Texto").DefinedSize, QString("2110001-Distribuidora del Sur S.A.").size());
    EXPECT_EQ(ex->Fields("N").Type, adInteger);
    // COUNT(*) comes back as adInteger with a size of 4.
    EXPECT_EQ(ex->Fields("N").DefinedSize, 4);
}

TEST_F(Embebido, EdicionEnCursorDinamico) {
    CrearTablaPrueba(Ruta("w.sqlite"));
    auto cn = soporte::AbrirEmbebida(Ruta("w.sqlite"));
    auto rs = std::make_shared<Recordset>();
    // A dynamic cursor with optimistic locking accepts SetValue, Update and AddNew.
    rs->Open("SELECT * FROM MA_CUENTAS WHERE Codigo = '2110002'", cn, adOpenDynamic, adLockOptimistic);
    rs->Fields("Saldo").SetValue(99.25);
    rs->Update();
    // The new row sets only Codigo and Descripcion before Update writes it.
    rs->AddNew();
    rs->Fields("Codigo").SetValue("2110009");
    rs->Fields("Descripcion").SetValue("Nuevo");
    rs->Update();
    rs->Close();
    auto chk = cn->Execute("SELECT Saldo FROM MA_CUENTAS WHERE Codigo = '2110002'");
    EXPECT_DOUBLE_EQ(chk->Fields(0).Value().toDouble(), 99.25);
    EXPECT_EQ(cn->Execute("SELECT COUNT(*) FROM MA_CUENTAS WHERE Descripcion = 'Nuevo'")->Fields(0).Value().toInt(), 1);
    // A text that looks like a date stays as written in a text column, and the row
    // is found again by it.
    rs->Open("SELECT * FROM MA_CUENTAS WHERE Codigo = '2110009'", cn, adOpenDynamic, adLockOptimistic);
    rs->Fields("Descripcion").SetValue("05/03/2024");
    rs->Update();
    // This second Update must find the row again after its Descripcion became "05/03/2024". The
    // later Saldo check of 1.5 proves that it did.
    rs->Fields("Saldo").SetValue(1.5);
    rs->Update();
    rs->AddNew();
    // A date-like text in a text key column is stored unchanged.
    rs->Fields("Codigo").SetValue("1/2/2024 10:30");
    rs->Fields("Descripcion").SetValue("2024-03-05");
    rs->Update();
    rs->Close();
    // As text, "1/2/2024 10:30" sorts before "2110009", so the new row comes first.
    auto fechas = cn->Execute("SELECT Codigo, Descripcion, Saldo FROM MA_CUENTAS WHERE Codigo = '2110009' OR Codigo LIKE '1/2%' ORDER BY Codigo");
    EXPECT_EQ(fechas->Fields(0).Value().toString(), "1/2/2024 10:30");
    EXPECT_EQ(fechas->Fields(1).Value().toString(), "2024-03-05");
    fechas->MoveNext();
    EXPECT_EQ(fechas->Fields(1).Value().toString(), "05/03/2024");
    EXPECT_DOUBLE_EQ(fechas->Fields(2).Value().toDouble(), 1.5);
    // A read-only recordset refuses edits.
    rs->Open("SELECT * FROM MA_CUENTAS", cn, adOpenForwardOnly, adLockReadOnly);
    // A forward-only, read-only recordset throws ErrorVB on SetValue.
    EXPECT_THROW(rs->Fields("Saldo").SetValue(1), plataforma::ErrorVB);
}
