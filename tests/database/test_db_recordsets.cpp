// Recordsets and statements: the synonym rewrite on open, the recovery of a lost
// connection, and the error-collection contract of the statements.
#include "prueba_db.h"

#include <QRegularExpression>

using plataforma::vbNo;
using plataforma::vbYes;

namespace {

// MA_CUENTAS and SS_MA_CUENTAS share columns but hold different Nombre values for Codigo '1', so
// the returned name shows which table a query really read. T.Texto is varchar(5), which the
// truncation cases depend on.
const char* kEsquema =
    "CREATE TABLE MA_CUENTAS (Codigo varchar(10), Nombre varchar(40));"
    "CREATE TABLE SS_MA_CUENTAS (Codigo varchar(10), Nombre varchar(40));"
    "INSERT INTO MA_CUENTAS VALUES ('1', 'REAL');"
    "INSERT INTO SS_MA_CUENTAS VALUES ('1', 'RESTRINGIDA');"
    "CREATE TABLE T (Id int, Texto varchar(5));"
    "INSERT INTO T VALUES (1, 'uno');";

// A dialog service that runs an action when a given box is shown, then answers.
class DialogosConAccion : public plataforma::DialogosGuionados {
public:
    // Called with the box's title before the box is recorded, and its result becomes the answer.
    // Every test that installs this service must set it, because an empty std::function throws
    // std::bad_function_call when called.
    std::function<int(const QString& titulo)> alMostrar;
    // The action runs before the box is stored in mostrados. It can therefore change state, such
    // as the connection string, that the code under test sees once the box returns.
    int MsgBox(const QString& texto, int estilo, const QString& titulo) override {
        plataforma::DialogoMostrado d;
        d.titulo = titulo;
        d.texto = texto;
        d.estilo = estilo;
        d.respuesta = alMostrar(titulo);
        mostrados.push_back(d);
        return d.respuesta;
    }
};

}  // namespace

// Each test starts with PRUEBA open as the main connection and VACIA available holding only OTRA.
// The working connection string is saved so a dialog action can put it back.
class Recordsets : public PruebaDB {
protected:
    void SetUp() override {
        PruebaDB::SetUp();
        CrearBase("PRUEBA", kEsquema);
        CrearBase("VACIA", "CREATE TABLE OTRA (x int);");
        AbrirPrincipal("PRUEBA");
        cadenaBuena_ = gBaseDatos->gCnn->ConnectionString;
    }
    QString cadenaBuena_;
    // The reconnection succeeds with this string but reaches a database without T, so the re-run
    // query still fails.
    const QString cadenaVacia_ = "PROVIDER=SQLOLEDB;Server=(localdb);Database =VACIA;UId=sa;Pwd=secreta;";
    // This names a database that CrearBase never made, so every reconnection with it fails.
    const QString cadenaRota_ = "PROVIDER=SQLOLEDB;Server=(localdb);Database =NOEXISTE;UId=sa;Pwd=secreta;";
};

// A second open on the same object succeeds after the first left it open. As a non-administrator,
// MA_CUENTAS is read through SS_MA_CUENTAS, and the caller's text is rewritten in place to name
// the table actually read.
TEST_F(Recordsets, AbrirCierraAntesYAplicaSinonimos) {
    auto rs = std::make_shared<ado::Recordset>();
    gBaseDatos->AbrirRecordset(QString("SELECT Texto FROM T"), rs, nullptr, 0, 1, -1, true);
    ASSERT_EQ(rs->State(), ado::adStateOpen);
    QString sql = "SELECT Nombre FROM MA_CUENTAS WHERE Codigo = '1'";
    gBaseDatos->AbrirRecordset(sql, rs, nullptr, 0, 1, -1, true);
    ASSERT_EQ(rs->State(), ado::adStateOpen);
    EXPECT_EQ(rs->Fields("Nombre").Value().toString(), "RESTRINGIDA");
    EXPECT_EQ(sql, "SELECT Nombre FROM SS_MA_CUENTAS WHERE Codigo = '1'");

    // The marker keeps the real table and leaves the caller's text without it.
    sql = "SELECT Nombre FROM @Admin_MA_CUENTAS WHERE Codigo = '1'";
    // With default arguments the @Admin_ marker still keeps the real table, and the caller's text
    // comes back with the marker removed.
    gBaseDatos->AbrirRecordset(sql, rs);
    EXPECT_EQ(rs->Fields("Nombre").Value().toString(), "REAL");
    EXPECT_EQ(sql, "SELECT Nombre FROM MA_CUENTAS WHERE Codigo = '1'");

    // An administrator reads the real table.
    gBaseDatos->gEsAdmin = true;
    sql = "SELECT Nombre FROM MA_CUENTAS WHERE Codigo = '1'";
    gBaseDatos->AbrirRecordset(sql, rs);
    EXPECT_EQ(rs->Fields("Nombre").Value().toString(), "REAL");
    gBaseDatos->CierraRecordset(rs);
    EXPECT_EQ(rs->State(), ado::adStateClosed);
    EXPECT_TRUE(Mensajes().empty());
}

TEST_F(Recordsets, AbrirEnOtraConexionYEditable) {
    auto otra = soporte::AbrirEmbebida("VACIA");
    // A null RecordsetPtr is filled with a new object by AbrirRecordset.
    ado::RecordsetPtr rs;  // no object yet: one is made
    gBaseDatos->AbrirRecordset(QString("SELECT x FROM OTRA"), rs, otra, ado::adOpenDynamic, ado::adLockOptimistic, -1, true);
    ASSERT_TRUE(rs);
    ASSERT_EQ(rs->State(), ado::adStateOpen);
    rs->AddNew();
    rs->Fields("x").SetValue(7);
    rs->Update();
    gBaseDatos->CierraRecordset(rs);
    // The count is read through the other connection, which shows the added row went to VACIA
    // rather than PRUEBA.
    auto r = otra->Execute("SELECT COUNT(*) FROM OTRA");
    EXPECT_EQ(r->Fields(0).Value().toInt(), 1);
}

TEST_F(Recordsets, ConexionPerdidaSeRecuperaSinMensaje) {
    // After the cut link, the open is expected to reconnect silently, keep gOpenFlag set and leave
    // CommandTimeout at 5 on the recovered connection.
    gBaseDatos->gCnn->CortarEnlace();
    auto rs = std::make_shared<ado::Recordset>();
    gBaseDatos->AbrirRecordset(QString("SELECT Texto FROM T"), rs);
    ASSERT_EQ(rs->State(), ado::adStateOpen);
    EXPECT_EQ(rs->Fields("Texto").Value().toString(), "uno");
    EXPECT_TRUE(Mensajes().empty());
    EXPECT_TRUE(gBaseDatos->gOpenFlag);
    EXPECT_EQ(gBaseDatos->gCnn->CommandTimeout, 5);
}

TEST_F(Recordsets, ConexionRecuperadaUnaVezYLuegoCajaDeError) {
    // The link drops; the reconnection reaches a database without the table, so
    // the re-run fails again: the error box comes, and no other message.
    gBaseDatos->gCnn->CortarEnlace();
    // Swapping the string before the call makes the automatic reconnection open VACIA.
    gBaseDatos->gCnn->ConnectionString = cadenaVacia_;
    Guion().ResponderMensaje(plataforma::vbAbort);
    auto rs = std::make_shared<ado::Recordset>();
    gBaseDatos->AbrirRecordset(QString("SELECT Texto FROM T"), rs);
    EXPECT_EQ(rs->State(), ado::adStateClosed);
    const auto m = Mensajes();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_TRUE(m[0].titulo.endsWith(" - AbrirRecordset Aviso al operador!!! - 5 ")) << m[0].titulo.toStdString();
    EXPECT_TRUE(m[0].texto.startsWith("Ha ocurrido el Siguiente Error (" + QString::number(ado::DB_E_NOTABLE) + ") "));
    EXPECT_EQ(m[0].estilo, 18);
    // The operator's Abort does not end the program.
    EXPECT_EQ(finesPrograma, 0);
}

TEST_F(Recordsets, ConexionPerdidaDosVecesMuestraLaCajaDeError) {
    // Each failure cuts the link again: the second one, after the one automatic
    // re-run, goes to the error box; Ignore leaves the recordset closed.
    gBaseDatos->gCnn->CortarEnlace();
    plataforma::GuionDialogos guion;
    auto servicio = std::make_shared<DialogosConAccion>();
    servicio->alMostrar = [&](const QString&) { return plataforma::vbIgnore; };
    plataforma::ServicioDialogos::Instalar(servicio);
    // Cut again right after the automatic reconnection, through a recordset on a
    // connection that fails the way a lost link does.
    auto cortada = soporte::AbrirEmbebida("VACIA");
    // cortada has its link cut, so the open on it fails as a lost link does. The single box shows
    // E_FAIL, the number from the error added to the main connection below.
    cortada->CortarEnlace();
    auto rs = std::make_shared<ado::Recordset>();
    gBaseDatos->gCnn->errors().Add({ado::E_FAIL, "General network error.", "prueba", "08S01", 11});
    gBaseDatos->AbrirRecordset(QString("SELECT x FROM OTRA"), rs, cortada);
    EXPECT_EQ(rs->State(), ado::adStateClosed);
    ASSERT_EQ(servicio->mostrados.size(), 1u);
    EXPECT_TRUE(servicio->mostrados[0].titulo.contains("AbrirRecordset"));
    EXPECT_TRUE(servicio->mostrados[0].texto.startsWith("Ha ocurrido el Siguiente Error (" + QString::number(ado::E_FAIL) + ") "));
    EXPECT_TRUE(gBaseDatos->gOpenFlag);
}

TEST_F(Recordsets, ConexionPerdidaYNoTerminaElPrograma) {
    gBaseDatos->gCnn->CortarEnlace();
    gBaseDatos->gCnn->ConnectionString = cadenaRota_;
    // Answers are used in order. Yes retries with the broken string and brings the notice again,
    // then No ends the program, so finesPrograma becomes 1 and both boxes match.
    Guion().ResponderMensaje(vbYes);  // still lost: asked again
    Guion().ResponderMensaje(vbNo);
    auto rs = std::make_shared<ado::Recordset>();
    gBaseDatos->AbrirRecordset(QString("SELECT Texto FROM T"), rs);
    EXPECT_EQ(finesPrograma, 1);
    EXPECT_EQ(rs->State(), ado::adStateClosed);
    const auto m = Mensajes();
    ASSERT_EQ(m.size(), 2u);
    // The notice names PRUEBA and (localdb) even though the connection string now names NOEXISTE.
    const QString esperado =
        "\r\n\r\n\r\nSe perdio la conexion con la base de datos PRUEBA\r\n Servidor (localdb)\r\n\r\n"
        "Elija SI para reintentar conectarse\r\nElija NO para cerrar la aplicacion\r\n\r\n\r\n";
    for (const auto& d : m) {
        EXPECT_EQ(d.titulo, "AVISO AL OPERADOR");
        EXPECT_EQ(d.texto, esperado);
        EXPECT_EQ(d.estilo, plataforma::vbYesNo + plataforma::vbCritical);
    }
}

TEST_F(Recordsets, ConexionPerdidaSiReintentaYVuelve) {
    gBaseDatos->gCnn->CortarEnlace();
    gBaseDatos->gCnn->ConnectionString = cadenaRota_;
    plataforma::GuionDialogos guion;
    auto servicio = std::make_shared<DialogosConAccion>();
    // The server comes back while the operator reads the notice.
    servicio->alMostrar = [&](const QString&) {
        gBaseDatos->gCnn->ConnectionString = cadenaBuena_;
        return vbYes;
    };
    plataforma::ServicioDialogos::Instalar(servicio);
    auto rs = std::make_shared<ado::Recordset>();
    gBaseDatos->AbrirRecordset(QString("SELECT Texto FROM T"), rs);
    ASSERT_EQ(rs->State(), ado::adStateOpen);
    EXPECT_EQ(rs->Fields("Texto").Value().toString(), "uno");
    ASSERT_EQ(servicio->mostrados.size(), 1u);
    EXPECT_EQ(servicio->mostrados[0].titulo, "AVISO AL OPERADOR");
    EXPECT_EQ(finesPrograma, 0);
}

TEST_F(Recordsets, ErrorDeSentenciaVaALaCajaYSeRegistra) {
    // Retry reruns the open, which fails the same way, and Ignore leaves the recordset closed.
    // Each answer also adds one line to the log ending in the answer's name.
    Guion().ResponderMensaje(plataforma::vbRetry);
    Guion().ResponderMensaje(plataforma::vbIgnore);
    auto rs = std::make_shared<ado::Recordset>();
    gBaseDatos->AbrirRecordset(QString("SELECT * FROM NOEXISTE"), rs);
    EXPECT_EQ(rs->State(), ado::adStateClosed);
    EXPECT_EQ(Mensajes().size(), 2u);
    // The log is read as Latin-1 and split on CRLF, dropping empty pieces, so exactly one line per
    // box is expected.
    const QStringList lineas = QString::fromLatin1(soporte::LeerArchivo(RutaLog())).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lineas.size(), 2);
    EXPECT_TRUE(lineas[0].endsWith("Reintentar"));
    EXPECT_TRUE(lineas[1].endsWith("Ignorar"));
}

TEST_F(Recordsets, CierraRecordsetConEdicionPendiente) {
    auto rs = std::make_shared<ado::Recordset>();
    // A dynamic cursor with optimistic locking allows AddNew below.
    gBaseDatos->AbrirRecordset(QString("SELECT Id, Texto FROM T"), rs, nullptr, ado::adOpenDynamic, ado::adLockOptimistic, -1, true);
    rs->AddNew();
    rs->Fields("Id").SetValue(2);
    gBaseDatos->CierraRecordset(rs);
    EXPECT_EQ(rs->State(), ado::adStateClosed);
    // The pending AddNew is not saved by CierraRecordset, so T keeps its single row.
    EXPECT_EQ(Columna("SELECT COUNT(*) FROM T"), QStringList{"1"});  // the edit was dropped
    ado::RecordsetPtr nulo;
    // Closing a null pointer shows no box.
    gBaseDatos->CierraRecordset(nulo);  // nothing to close
    EXPECT_TRUE(Mensajes().empty());
}

// Both the 'demasiado largo' and 'TRANSFERENCIA' inserts overflow the five-character column. The
// first is expected to leave no error and the second to keep one. No case shows a box.
TEST_F(Recordsets, RegladeTruncamiento8152) {
    struct Caso {
        const char* sql;
        bool quedaError;
    } casos[] = {
        {"INSERT INTO T (Id, Texto) VALUES (2, 'demasiado largo')", false},
        {"INSERT INTO T (Id, Texto) VALUES (2, 'TRANSFERENCIA')", true},
        {"insert into T (Id, Texto) values (2, 'trans')", false},  // fits: no error at all
        {"INSERT INTO NOEXISTE VALUES (1)", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.sql);
        QString sql = QString::fromUtf8(c.sql);
        long afectadas = 77;
        gBaseDatos->EjecutaConsultaSQL(sql, afectadas, nullptr);
        EXPECT_EQ(gBaseDatos->gCnn->errors().Count() > 0, c.quedaError);
        // QString::contains is case-sensitive here, so only the lowercase statement takes this
        // branch. The 'TRANSFERENCIA' case expects the untouched 77.
        if (QString(c.sql).contains("trans")) {
            // The count is set to the rows affected (1), not added to the 77 passed in.
            EXPECT_EQ(afectadas, 1);
        } else {
            EXPECT_EQ(afectadas, 77);  // a failed statement leaves the count alone
        }
    }
    EXPECT_TRUE(Mensajes().empty());
}

// Errors left by one statement are expected to be gone once the next statement succeeds.
TEST_F(Recordsets, EjecutaConsultaSQLLimpiaErroresAnteriores) {
    QString mala = "INSERT INTO NOEXISTE VALUES (1)";
    gBaseDatos->EjecutaConsultaSQL(mala);
    ASSERT_EQ(gBaseDatos->gCnn->errors().Count(), 1);
    QString buena = "UPDATE T SET Texto = 'dos' WHERE Id = 1";
    long afectadas = 0;
    gBaseDatos->EjecutaConsultaSQL(buena, afectadas, nullptr);
    EXPECT_EQ(gBaseDatos->gCnn->errors().Count(), 0);
    EXPECT_EQ(afectadas, 1);
    EXPECT_EQ(Columna("SELECT Texto FROM T"), QStringList{"dos"});
}

TEST_F(Recordsets, EjecutaConsultaSQLDevuelveElRecordset) {
    QString sql = "SELECT Texto FROM T";
    long afectadas = 0;
    auto rs = std::make_shared<ado::Recordset>();
    // Passing a recordset pointer makes the SELECT's rows come back in it.
    gBaseDatos->EjecutaConsultaSQL(sql, afectadas, &rs);
    ASSERT_EQ(rs->State(), ado::adStateOpen);
    EXPECT_EQ(rs->Fields(0).Value().toString(), "uno");
}

// A CRLF-separated script is run, and the SELECT inside CREATE VIEW is redirected. The caller's
// text shows SS_MA_CUENTAS, and the view returns RESTRINGIDA.
TEST_F(Recordsets, ScriptsQueRecreanVistasUsanSinonimos) {
    QString vista =
        "DROP VIEW IF EXISTS V_PRUEBA\r\nCREATE VIEW V_PRUEBA AS SELECT Nombre FROM MA_CUENTAS WHERE Codigo = '1'";
    gBaseDatos->EjecutaConsultaSQL(vista);
    EXPECT_EQ(gBaseDatos->gCnn->errors().Count(), 0);
    EXPECT_TRUE(vista.contains("FROM SS_MA_CUENTAS WHERE"));
    EXPECT_EQ(Columna("SELECT Nombre FROM V_PRUEBA"), QStringList{"RESTRINGIDA"});

    QString conMarca =
        "DROP VIEW IF EXISTS V_PRUEBA\r\nCREATE VIEW V_PRUEBA AS SELECT Nombre FROM @Admin_MA_CUENTAS WHERE Codigo = '1'";
    gBaseDatos->EjecutaConsultaSQL(conMarca);
    // The marker is removed from the caller's text, and the view is built on the real table.
    EXPECT_FALSE(conMarca.contains("@Admin_", Qt::CaseInsensitive));
    EXPECT_EQ(Columna("SELECT Nombre FROM V_PRUEBA"), QStringList{"REAL"});

    // A statement that writes data is never redirected.
    QString update = "UPDATE MA_CUENTAS SET Nombre = 'CAMBIADA' WHERE Codigo IN (SELECT Codigo FROM @admin_MA_CUENTAS )";
    // The marker is removed, matched regardless of case ('@admin_'), yet MA_CUENTAS is not
    // redirected in the statement. CAMBIADA is expected in the real table.
    gBaseDatos->EjecutaConsultaSQL(update);
    EXPECT_EQ(update, "UPDATE MA_CUENTAS SET Nombre = 'CAMBIADA' WHERE Codigo IN (SELECT Codigo FROM MA_CUENTAS )");
    gBaseDatos->gEsAdmin = true;
    EXPECT_EQ(Columna("SELECT Nombre FROM MA_CUENTAS"), QStringList{"CAMBIADA"});
}

// Unlike EjecutaConsultaSQL, this variant shows a box whose text is the first error's description.
// DB_E_NOTABLE and DB_E_ERRORSINCOMMAND failures show none.
TEST_F(Recordsets, EjecutaConsultaRSQLAvisaSalvoErroresExentos) {
    QString larga = "INSERT INTO T (Id, Texto) VALUES (2, 'demasiado largo')";
    long n = 0;
    gBaseDatos->EjecutaConsultaRSQL(larga, n, nullptr);
    auto m = Mensajes();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].titulo, "Aviso al operador!!!");
    EXPECT_EQ(m[0].estilo, plataforma::vbOKOnly + plataforma::vbCritical);
    EXPECT_EQ(m[0].texto, gBaseDatos->gCnn->errors().Item(0).Description);

    // Limpiar clears the recorded boxes so that only boxes from the following calls are counted.
    Guion().Limpiar();
    QString sinTabla = "INSERT INTO NOEXISTE VALUES (1)";  // DB_E_NOTABLE: exempt
    gBaseDatos->EjecutaConsultaRSQL(sinTabla, n, nullptr);
    QString sintaxis = "INSERT INTO T VALUES (";  // DB_E_ERRORSINCOMMAND: exempt
    gBaseDatos->EjecutaConsultaRSQL(sintaxis, n, nullptr);
    EXPECT_TRUE(Mensajes().empty());
}
