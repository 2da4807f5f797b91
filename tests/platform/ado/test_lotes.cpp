// Batches in the server's dialect on the embedded engine: a transaction lands whole
// or leaves no trace; the error of a failing statement reaches the collection.
#include "platform/ado/ado.h"
#include "support/soporte.h"

using namespace ado;

namespace {

// Each test opens the embedded database file under its folder, creates three tables and seeds one
// V_MV_STOCK row whose nroFCC stays NULL; the rollback test checks that NULL again.
class Lotes : public soporte::PruebaConCarpeta {
protected:
    void SetUp() override {
        soporte::PruebaConCarpeta::SetUp();
        cn = soporte::AbrirEmbebida(Ruta("lotes.sqlite"));
        cn->Execute(
            "CREATE TABLE MV_APLICACION (TC varchar(4) NOT NULL, IdComprobante varchar(13) NOT NULL, "
            "TCAplica varchar(4), IdCompAplica varchar(13), Importe money)");
        cn->Execute("CREATE TABLE V_MV_STOCK (TC varchar(4), IdComprobante varchar(13), nroFCC varchar(13))");
        cn->Execute("CREATE TABLE V_MV_CPTEACCIONES (TC varchar(4), IdComprobante varchar(13), Accion varchar(50), "
                    "FECHAHORA datetime)");
        cn->Execute("INSERT INTO V_MV_STOCK (TC, IdComprobante) VALUES ('IR', '000100000001A')");
    }

    // Joins the table and condition into the SQL text as written, so the condition must be valid
    // SQL; the default 1=1 counts every row.
    int Contar(const QString& tabla, const QString& donde = "1=1") {
        return cn->Execute("SELECT COUNT(*) FROM " + tabla + " WHERE " + donde)->Fields(0).Value().toInt();
    }

    ConnectionPtr cn;
};

// Four CRLF-separated statements that open a transaction and never close it, so each caller must
// send COMMIT or ROLLBACK; %1 is spliced in raw as the Accion value, so the argument brings its
// own quotes.
const QString kLote = QStringLiteral(
    "BEGIN TRANSACTION\r\n"
    "INSERT INTO MV_APLICACION (TC, IdComprobante, TCAplica, IdCompAplica, Importe) "
    "VALUES ('FCC', '000200000015A', 'OC', '000100000001A', 0)\r\n"
    "UPDATE V_MV_STOCK with(nolock) SET nroFCC = '000200000015A' WHERE TC = 'IR' AND IdComprobante = '000100000001A'\r\n"
    "INSERT INTO V_MV_CPTEACCIONES (TC, IdComprobante, Accion, FECHAHORA) VALUES ('OC', '000100000001A', %1, getdate())\r\n");

}  // namespace

TEST_F(Lotes, ConfirmarDejaLasTresSentencias) {
    // The quotes are part of the argument because the batch inserts it into the SQL unquoted.
    cn->Execute(kLote.arg("'Facturada'"));
    EXPECT_EQ(cn->errors().Count(), 0);
    // The rows are counted only after this commit, since the batch left its transaction open.
    cn->Execute("COMMIT TRANSACTION");
    EXPECT_EQ(Contar("MV_APLICACION"), 1);
    EXPECT_EQ(Contar("V_MV_STOCK", "nroFCC = '000200000015A'"), 1);
    EXPECT_EQ(Contar("V_MV_CPTEACCIONES", "FECHAHORA = '2024-03-15 10:30:00'"), 1);  // the workstation's clock
}

TEST_F(Lotes, SentenciaQueFallaDetieneElLoteYDeshacerNoDejaNada) {
    // The third statement fails: a text longer than its column.
    try {
        // Sixty x's exceed Accion's varchar(50), so the last INSERT is the statement refused.
        cn->Execute(kLote.arg("'" + QString(60, 'x') + "'"));
        FAIL() << "the batch must fail";
    } catch (const plataforma::ErrorVB&) {
    }
    ASSERT_EQ(cn->errors().Count(), 1);
    EXPECT_EQ(cn->errors()[0].NativeError, 8152);
    // The transaction stays open for the caller's rollback.
    cn->Execute("ROLLBACK TRANSACTION");
    // After the rollback all three tables are back to the seeded state.
    EXPECT_EQ(Contar("MV_APLICACION"), 0);
    EXPECT_EQ(Contar("V_MV_STOCK", "nroFCC IS NULL"), 1);
    EXPECT_EQ(Contar("V_MV_CPTEACCIONES"), 0);
}

TEST_F(Lotes, SegundaEstacionEsperaElBloqueoYSigueTrasConfirmar) {
    auto otra = soporte::AbrirEmbebida(Ruta("lotes.sqlite"));
    // One second bounds how long this connection waits on the lock held by cn's open transaction
    // before failing with 1222.
    otra->CommandTimeout = 1;
    cn->Execute("BEGIN TRANSACTION\r\nUPDATE V_MV_STOCK SET nroFCC = 'A' WHERE TC = 'IR'");
    try {
        otra->Execute("BEGIN TRANSACTION\r\nUPDATE V_MV_STOCK SET nroFCC = 'B' WHERE TC = 'IR'");
        FAIL() << "the second workstation must wait for the lock, not write";
    } catch (const plataforma::ErrorVB&) {
        ASSERT_EQ(otra->errors().Count(), 1);
        EXPECT_EQ(otra->errors()[0].NativeError, 1222);
    }
    // The commit releases cn's lock, so the same update on otra now succeeds and B overwrites A.
    cn->Execute("COMMIT TRANSACTION");
    otra->Execute("BEGIN TRANSACTION\r\nUPDATE V_MV_STOCK SET nroFCC = 'B' WHERE TC = 'IR'");
    otra->Execute("COMMIT TRANSACTION");
    EXPECT_EQ(Contar("V_MV_STOCK", "nroFCC = 'B'"), 1);
}

TEST_F(Lotes, ConfirmarSinTransaccionEsUnError) {
    // With no BEGIN before it, COMMIT is refused with native error 3902.
    EXPECT_THROW(cn->Execute("COMMIT TRANSACTION"), plataforma::ErrorVB);
    EXPECT_EQ(cn->errors()[0].NativeError, 3902);
}

TEST_F(Lotes, TruncamientoFueraDeTransaccion) {
    try {
        // 'FACTU' has five characters for a varchar(4) column; outside a transaction nothing is
        // kept, so the count stays 0.
        cn->Execute("INSERT INTO MV_APLICACION (TC, IdComprobante) VALUES ('FACTU', '000200000015A')");
        FAIL();
    } catch (const plataforma::ErrorVB& e) {
        EXPECT_EQ(e.Number, DB_E_DATAOVERFLOW);
        EXPECT_EQ(cn->errors()[0].NativeError, 8152);
        EXPECT_EQ(cn->errors()[0].SQLState, "22001");
    }
    EXPECT_EQ(Contar("MV_APLICACION"), 0);
}

TEST_F(Lotes, MetodosDeTransaccionDeLaConexion) {
    // The connection's own methods behave like the batch statements: rolling back discards the
    // insert, committing keeps it.
    cn->BeginTrans();
    cn->Execute("INSERT INTO MV_APLICACION (TC, IdComprobante) VALUES ('FCC', '1')");
    cn->RollbackTrans();
    EXPECT_EQ(Contar("MV_APLICACION"), 0);
    cn->BeginTrans();
    cn->Execute("INSERT INTO MV_APLICACION (TC, IdComprobante) VALUES ('FCC', '1')");
    cn->CommitTrans();
    EXPECT_EQ(Contar("MV_APLICACION"), 1);
}
