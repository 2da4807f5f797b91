// Statement builders and transaction scripts on an embedded database.
#include "ayuda_core.h"
#include "core/Scripts.h"

using prueba_core::PruebaCore;

namespace {

// A single carriage-return character. GActualizarDatoScript ends each part of the script text it
// returns with this character, and ScriptCorrectoSeConfirma builds its expected script from it.
const QString kCR(QChar(13));

// Each test gets a fresh embedded database SCRIPTS with two tables. AUX_ERR is where a failed
// script is recorded, and CLIENTES holds the single row C1. The main instance is then opened on
// that database.
class Scripts : public PruebaCore {
protected:
    void SetUp() override {
        PruebaCore::SetUp();
        // gListaCampos is shared by every builder call. It is cleared here and in TearDown so
        // pairs left by one test never reach another test's statement.
        gListaCampos.clear();
        // The tables are created through a separate connection, which is closed before the main
        // instance opens the same database.
        auto cn = soporte::AbrirEmbebida(QStringLiteral("SCRIPTS"));
        cn->Execute(QStringLiteral(
            "CREATE TABLE AUX_ERR (ID int IDENTITY(1,1) NOT NULL PRIMARY KEY, Proceso varchar(50) NULL, "
            "Fecha varchar(20) NULL, Error int NULL, Descripcion varchar(250) NULL, sql varchar(max) NULL, "
            "PC varchar(50) NULL, Usuario varchar(50) NULL)"));
        cn->Execute(QStringLiteral(
            "CREATE TABLE CLIENTES (Codigo varchar(10) NOT NULL PRIMARY KEY, Nombre varchar(50) NULL, Saldo money NULL)"));
        // The duplicate-key test collides with this C1 row, and the UPDATE scripts and cases
        // target it.
        cn->Execute(QStringLiteral("INSERT INTO CLIENTES (Codigo, Nombre) VALUES ('C1', 'Primero')"));
        cn->Close();
        gBaseDatos->gServidor = QStringLiteral("(localdb)");
        gBaseDatos->gDBName = QStringLiteral("SCRIPTS");
        gBaseDatos->gUsuario = QStringLiteral("operador");
        gBaseDatos->gUserPassWord = QStringLiteral("secreta1");
        // No parameters dialog, a client-side cursor, a connection string built from the members
        // above, the administrator check off, and the error box allowed. The assertion below stops
        // the test if the open failed.
        gBaseDatos->OpenServerADODB(false, ado::adUseClient, QString(), false, true);
        ASSERT_TRUE(gBaseDatos->gOpenFlag);
        gBaseDatos->gEsAdmin = true;
    }
    void TearDown() override {
        gListaCampos.clear();
        PruebaCore::TearDown();
    }
    // The file of the embedded SCRIPTS database. Contar runs a query against that file through
    // Valor and reads its first value as an integer.
    static QString Base() { return ado::ArchivoBaseEmbebida(QStringLiteral("SCRIPTS")); }
    static int Contar(const QString& sql) { return Valor(Base(), sql).toInt(); }

    // Collects what GActualizarDatoScript writes back. fallo starts false and numero starts at -1,
    // so a test can tell which outputs the call actually set.
    struct Resultado {
        bool fallo = false;
        int32_t numero = -1;
        QString script, mensaje;
    };
    // Forwards the statements and the two silencing flags. In
    // ClaveDuplicadaNoConfirmaNadaYQuedaEnAuxErr the first flag decides whether the message gets
    // the "2627 : " prefix. The last flag decides whether a box may be shown.
    Resultado Correr(const QStringList& sentencias, bool s2627 = false, bool s547 = false, bool mostrar = true) {
        Resultado r;
        GActualizarDatoScript(sentencias, r.fallo, r.numero, s2627, s547, r.script, r.mensaje, mostrar);
        return r;
    }
};

}  // namespace

TEST_F(Scripts, InsertYUpdateExactos) {
    // The list starts with one empty entry. Each ArmarSentencia call appends its statement
    // followed by another empty entry, so one call gives {"", statement, ""}.
    QStringList sentencias{QString()};
    AgregarCampo(QStringLiteral("Codigo"), QStringLiteral("C2"), QStringLiteral("'"), true);
    // The apostrophe in the value is doubled inside the quotes, so O'Brien becomes 'O''Brien'.
    AgregarCampo(QStringLiteral("Nombre"), QStringLiteral("O'Brien"), QStringLiteral("'"), false);
    // "nUlL" is recognised in any mix of case. It becomes the bare word Null with no quotes, as
    // the check two lines below shows.
    AgregarCampo(QStringLiteral("Saldo"), QStringLiteral("nUlL"), QStringLiteral("'"), false);
    ASSERT_EQ(gListaCampos.size(), 3u);
    EXPECT_EQ(gListaCampos[2].ValorSQL, QStringLiteral("Null"));
    QString condicion;
    // false selects INSERT, so the condition is not used. The last argument true leaves the three
    // pairs in gListaCampos, so the UPDATE cases below reuse them.
    ArmarSentencia(gListaCampos, sentencias, QStringLiteral("CLIENTES"), false, condicion, true);
    // Column names and values are joined by commas with no spaces, in the order the pairs were
    // added.
    EXPECT_EQ(sentencias, (QStringList{QString(), "INSERT INTO CLIENTES (Codigo,Nombre,Saldo) VALUES ('C2','O''Brien',Null)",
                                       QString()}));

    struct Caso {
        QString condicion, esperada, condicionDespues;
    };
    // A condition with no WHERE gets " WHERE " put in front of it. For example, "Codigo = 'C1'"
    // becomes " WHERE Codigo = 'C1'", and the condition argument is overwritten with that text. A
    // condition that already begins with " where" is kept as it is. An empty condition yields a
    // bare " WHERE ". The SET list ends with a space before the condition text, which gives the
    // double blank.
    const Caso casos[] = {
        {"Codigo = 'C1'", "UPDATE CLIENTES SET Codigo = 'C2',Nombre = 'O''Brien',Saldo = Null  WHERE Codigo = 'C1'",
         " WHERE Codigo = 'C1'"},
        {" where Codigo = 'C1'", "UPDATE CLIENTES SET Codigo = 'C2',Nombre = 'O''Brien',Saldo = Null  where Codigo = 'C1'",
         " where Codigo = 'C1'"},
        {"", "UPDATE CLIENTES SET Codigo = 'C2',Nombre = 'O''Brien',Saldo = Null  WHERE ", " WHERE "},
    };
    for (const Caso& c : casos) {
        // Each case starts from a fresh {""} list, so exactly three entries are expected.
        QStringList s{QString()};
        QString cond = c.condicion;
        ArmarSentencia(gListaCampos, s, QStringLiteral("CLIENTES"), true, cond, true);
        ASSERT_EQ(s.size(), 3) << c.condicion.toStdString();
        EXPECT_EQ(s[1], c.esperada);
        EXPECT_EQ(cond, c.condicionDespues);
    }
}

TEST_F(Scripts, DosSentenciasDejanUnVacioEntreEllasYLaListaSeVacia) {
    QStringList sentencias{QString()};
    AgregarCampo(QStringLiteral("Codigo"), QStringLiteral("C2"), QStringLiteral("'"), true);
    // The last argument false empties the pair list. As the checks below show, one pair with an
    // empty name is left behind.
    ArmarSentencia(gListaCampos, sentencias, QStringLiteral("CLIENTES"), false, QString(), false);
    // The list keeps one empty pair; a pair added after it makes a sound statement.
    ASSERT_EQ(gListaCampos.size(), 1u);
    EXPECT_TRUE(gListaCampos[0].NombreCampo.isEmpty());
    // A pair added after the leftover empty one produces a statement with only the Codigo column;
    // the empty pair adds no column.
    AgregarCampo(QStringLiteral("Codigo"), QStringLiteral("C3"), QStringLiteral("'"), false);
    ArmarSentencia(gListaCampos, sentencias, QStringLiteral("CLIENTES"), false, QString(), false);
    // The second statement is appended after the first call's trailing empty entry, so statements
    // and empty entries alternate in the list.
    EXPECT_EQ(sentencias, (QStringList{QString(), "INSERT INTO CLIENTES (Codigo) VALUES ('C2')", QString(),
                                       "INSERT INTO CLIENTES (Codigo) VALUES ('C3')", QString()}));

    // ArmarSentenciaInsert appends "(columns) VALUES (values)" to the text it is given. An empty
    // quote string leaves the value 1 unquoted.
    QString insert = QStringLiteral("INSERT INTO AUX_MV_CPTE ");
    AgregarCampo(QStringLiteral("A"), QStringLiteral("1"), QString(), true);
    AgregarCampo(QStringLiteral("B"), QStringLiteral("x"), QStringLiteral("'"), false);
    ArmarSentenciaInsert(insert, gListaCampos, true);
    EXPECT_EQ(insert, QStringLiteral("INSERT INTO AUX_MV_CPTE (A,B) VALUES (1,'x')"));
    EXPECT_TRUE(gListaCampos.empty());
    QString otra;
    // With no pairs left, building an insert throws ErrorVB.
    EXPECT_THROW(ArmarSentenciaInsert(otra, gListaCampos, true), plataforma::ErrorVB);
}

TEST_F(Scripts, ScriptCorrectoSeConfirma) {
    // The list holds empty and blank entries between the two real statements. The expected script
    // below contains only the two statements after BEGIN TRANSACTION, so the other entries add no
    // statement text.
    QStringList s{QString(), "INSERT INTO CLIENTES (Codigo, Nombre) VALUES ('C2', 'O''Brien')", "  ",
                  "UPDATE CLIENTES SET Nombre = 'Uno' WHERE Codigo = 'C1'", QString()};
    const Resultado r = Correr(s);
    EXPECT_FALSE(r.fallo);
    // A committed script sets numero to 0 and shows no message box.
    EXPECT_EQ(r.numero, 0);
    EXPECT_EQ(r.script, "BEGIN TRANSACTION " + kCR + kCR + kCR + s[1] + kCR + s[3] + kCR);
    EXPECT_TRUE(guion->mensajes().empty());
    // The checks below read the file through separate connections after the main connection is
    // closed, so they see only what the script committed.
    gBaseDatos->gCnn->Close();
    EXPECT_EQ(Valor(Base(), "SELECT Nombre FROM CLIENTES WHERE Codigo = 'C2'").toString(), QStringLiteral("O'Brien"));
    EXPECT_EQ(Valor(Base(), "SELECT Nombre FROM CLIENTES WHERE Codigo = 'C1'").toString(), QStringLiteral("Uno"));
    // Nothing is written to AUX_ERR when the script succeeds.
    EXPECT_EQ(Contar("SELECT COUNT(*) FROM AUX_ERR"), 0);
}

TEST_F(Scripts, ClaveDuplicadaNoConfirmaNadaYQuedaEnAuxErr) {
    struct Caso {
        bool silenciar;
        bool mostrar;
        int cajas;
    };
    // Each case is {silence 2627, show, expected boxes}. A box appears only when the error is not
    // silenced and showing is allowed.
    const Caso casos[] = {{false, true, 1}, {true, true, 0}, {false, false, 0}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.silenciar);
        // The scripted dialogs and the AUX_ERR table are cleared in every case, so the box count
        // and the single logged row belong to this case alone.
        guion->Limpiar();
        gBaseDatos->EjecutaConsultaSQL(QStringLiteral("DELETE FROM AUX_ERR"));
        // The C9 insert is valid and the C1 insert collides with the existing key. The checks
        // further on find no C9 row, so neither statement is kept.
        const QStringList s{QString(), "INSERT INTO CLIENTES (Codigo, Nombre) VALUES ('C9', 'Nuevo')",
                            "INSERT INTO CLIENTES (Codigo, Nombre) VALUES ('C1', 'Repetido')"};
        const Resultado r = Correr(s, c.silenciar, false, c.mostrar);
        EXPECT_TRUE(r.fallo);
        EXPECT_EQ(r.numero, 2627);
        const auto cajas = guion->mensajes();
        ASSERT_EQ(static_cast<int>(cajas.size()), c.cajas);
        // When silenced, the message is the bare driver text containing "duplicate key". Otherwise
        // it starts with "2627 : " and ends with CR LF.
        if (c.silenciar) {
            EXPECT_FALSE(r.mensaje.startsWith(QStringLiteral("2627 : ")));
            EXPECT_TRUE(r.mensaje.contains(QStringLiteral("duplicate key")));
        } else {
            EXPECT_TRUE(r.mensaje.startsWith(QStringLiteral("2627 : ")));
            EXPECT_TRUE(r.mensaje.endsWith(QStringLiteral("\r\n")));
        }
        if (c.cajas) {
            EXPECT_EQ(cajas[0].titulo, QStringLiteral("Aviso al Operador!"));
            // The box is OK-only plus critical, and its text is exactly the returned message.
            EXPECT_EQ(cajas[0].estilo, plataforma::vbOKOnly + plataforma::vbCritical);
            EXPECT_EQ(cajas[0].texto, r.mensaje);
        }
        // The connection is no longer inside the script's transaction: a later
        // statement is kept on its own.
        gBaseDatos->EjecutaConsultaSQL(QStringLiteral("UPDATE CLIENTES SET Saldo = 1 WHERE Codigo = 'C1'"));
        EXPECT_EQ(gBaseDatos->gCnn->errors().Count(), 0);
        auto cn = soporte::AbrirEmbebida(Base());
        auto rs = cn->Execute(QStringLiteral("SELECT COUNT(*) FROM CLIENTES WHERE Codigo = 'C9'"));
        EXPECT_EQ(rs->Fields(0).Value().toInt(), 0);
        rs = cn->Execute(QStringLiteral("SELECT Saldo FROM CLIENTES WHERE Codigo = 'C1'"));
        EXPECT_EQ(rs->Fields(0).Value().toDouble(), 1.0);
        // Exactly one AUX_ERR row is expected, because the table was cleared at the start of the
        // case.
        rs = cn->Execute(QStringLiteral("SELECT Proceso, Fecha, Error, Descripcion, sql, PC, Usuario FROM AUX_ERR"));
        ASSERT_FALSE(rs->Eof());
        EXPECT_EQ(rs->Value("Proceso").toString(), QStringLiteral("KALDORINE"));
        EXPECT_EQ(rs->Value("Fecha").toString(), QStringLiteral("15/03/24 10:30"));
        EXPECT_EQ(rs->Value("Error").toInt(), 2627);
        const QString descripcion = rs->Value("Descripcion").toString();
        // Descripcion always comes back 250 characters long. In the silenced case it is blank
        // throughout.
        EXPECT_EQ(descripcion.size(), 250);
        if (c.silenciar) {
            EXPECT_TRUE(descripcion.trimmed().isEmpty());
        } else {
            EXPECT_TRUE(descripcion.startsWith(QStringLiteral("2627 : ")));
        }
        // The sql column holds the full script text that was sent, the same text returned in
        // r.script.
        EXPECT_EQ(rs->Value("sql").toString(), r.script);
        EXPECT_EQ(rs->Value("PC").toString(), QStringLiteral("PC-PRUEBA"));
        EXPECT_EQ(rs->Value("Usuario").toString(), QStringLiteral("operador"));
        rs->MoveNext();
        EXPECT_TRUE(rs->Eof());
        cn->Close();
    }
}

TEST_F(Scripts, SoloBlancosNoEnviaNada) {
    Resultado r;
    // The outputs are preset so the test can see which ones the call writes. With only blank
    // entries, fallo is reset to false while numero and script keep their old values.
    r.fallo = true;
    r.numero = 77;
    r.script = QStringLiteral("antes");
    GActualizarDatoScript({QString(), QStringLiteral("   "), QString()}, r.fallo, r.numero, false, false, r.script,
                          r.mensaje, true);
    EXPECT_FALSE(r.fallo);
    EXPECT_EQ(r.numero, 77);
    EXPECT_EQ(r.script, QStringLiteral("antes"));
    // No transaction was opened: a COMMIT now has nothing to close.
    gBaseDatos->EjecutaConsultaSQL(QStringLiteral("COMMIT TRANSACTION"));
    EXPECT_EQ(gBaseDatos->gCnn->errors().Count(), 1);
}

TEST_F(Scripts, CondicionLista) {
    struct Caso {
        QStringList valores;
        QString comillas;
        QVariant nulos;
        bool omitir;
        QString esperada;
    };
    // The arguments are field, operator, values, joiner, quote, nulls and omit. Each value becomes
    // field, operator, quoted value; the field's leading blank gives the double space after " OR
    // ". With omit, the blank " " is dropped and the empty first value stays. nulos true appends "
    // OR field is null ". nulos that is null or text, or an empty list, gives "1=1".
    const Caso casos[] = {
        {{"A"}, "", false, false, " mv_asientos.estado=A"},
        {{"A", "B"}, "", false, false, " mv_asientos.estado=A OR  mv_asientos.estado=B"},
        {{"", " ", "B"}, "'", false, true, " mv_asientos.estado='' OR  mv_asientos.estado='B'"},
        {{"", " "}, "'", false, false, " mv_asientos.estado='' OR  mv_asientos.estado=' '"},
        {{"A"}, "", true, false, " mv_asientos.estado=A OR  mv_asientos.estado is null "},
        {{"A"}, "", QVariant(), false, "1=1"},
        {{"A"}, "", QStringLiteral("quizas"), false, "1=1"},
        {{}, "", false, false, "1=1"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ArmarCondicionLista(QStringLiteral(" mv_asientos.estado"), QStringLiteral("="), c.valores,
                                      QStringLiteral(" OR "), c.comillas, c.nulos, c.omitir),
                  c.esperada)
            << c.valores.join('|').toStdString();
}

TEST_F(Scripts, AdaptarSQLMotor) {
    const QString acceso = QStringLiteral("Select TOP 1 * from Control_Acceso  with(nolock) ");
    // With the connection string on SQL Server, statements and function names pass through
    // unchanged.
    EXPECT_EQ(AdaptarSQLMotor(acceso), acceso);
    EXPECT_EQ(AdaptarSQLMotor(QStringLiteral("len")), QStringLiteral("len"));
    // With the Oracle provider in gConnString, "TOP 1" is removed and " WHERE ROWNUM <=  1 " is
    // appended. "len" becomes "LENGTH", and other names and plain selects are unchanged.
    gBaseDatos->gConnString = QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=u;Password=p;");
    EXPECT_EQ(AdaptarSQLMotor(acceso), QStringLiteral("Select  *  from Control_Acceso  with(nolock)  WHERE ROWNUM <=  1 "));
    EXPECT_EQ(AdaptarSQLMotor(QStringLiteral("len")), QStringLiteral("LENGTH"));
    EXPECT_EQ(AdaptarSQLMotor(QStringLiteral("LEFT")), QStringLiteral("LEFT"));
    EXPECT_EQ(AdaptarSQLMotor(QStringLiteral("SELECT a FROM b")), QStringLiteral("SELECT a FROM b"));
    EXPECT_THROW(AdaptarSQLMotor(QStringLiteral("SELECT top 5 a FROM b")), plataforma::ErrorVB);
}
