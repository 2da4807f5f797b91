// What a statement sees of the database when other connections change it: the
// schema its rewrite was made for is the one it runs against, whatever another
// connection changes between the two.
#include "platform/ado/ado.h"
#include "platform/ado/dialecto.h"
#include "platform/ado/motor.h"
#include "support/crudo.h"
#include "support/soporte.h"

#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <sqlite3.h>

using namespace ado;

namespace {

// Another program's connection to the same file, through the engine's own API.
class OtroPrograma : soporte::Crudo {
public:
    explicit OtroPrograma(const QString& archivo) : Crudo(archivo) {}

    // Runs `sql`; its error message (empty: it ran).
    std::string Ejecutar(const char* sql) { return Crudo::Ejecutar(QString::fromUtf8(sql)).toStdString(); }
    // The two tables trade their names: U becomes W and W becomes U, in one transaction.
    std::string CambiarNombres() {
        return Ejecutar("BEGIN IMMEDIATE; ALTER TABLE U RENAME TO U_TMP; ALTER TABLE W RENAME TO U; "
                        "ALTER TABLE U_TMP RENAME TO W; COMMIT");
    }
    // The first value of the first row of `sql`, as text ("" when none).
    QString Valor(const char* sql) { return Crudo::Valor(QString::fromUtf8(sql)).section(u'|', 0, 0); }
    // The name of the table whose D is a datetime, and of the one whose D is a text.
    QString TablaDeFechas() { return TablaCon("DATETIME"); }
    QString TablaDeTextos() { return TablaCon("VARCHAR(20)"); }

private:
    QString TablaCon(const char* tipo) {
        const std::string sql = std::string("SELECT m.name FROM sqlite_master m, pragma_table_info(m.name) p WHERE m.type = 'table' "
                                            "AND p.name = 'D' AND upper(p.type) = '") + tipo + "'";
        return Valor(sql.c_str());
    }
};

// The hook placed between the connection's look at the schema and the statement's run
// is taken out at the end of the test.
struct Gancho {
    explicit Gancho(std::function<void()> f) { FijarAntesDeCorrer(std::move(f)); }
    ~Gancho() { FijarAntesDeCorrer(nullptr); }
};

enum class Lectura { Execute, Cliente, Adelante };

class Instantaneas : public soporte::PruebaConCarpeta {
protected:
    void SetUp() override {
        PruebaConCarpeta::SetUp();
        NuevaBase();
    }
    // A new file, the connection `a` on it.
    void NuevaBase() {
        archivo = Ruta(QStringLiteral("inst%1.sqlite").arg(++bases_));
        a = soporte::AbrirEmbebida(archivo);
        // The same date in both tables, each kept as its column's type keeps it.
        a->Execute(QStringLiteral("CREATE TABLE U (ID int NOT NULL, D datetime NULL)"));
        a->Execute(QStringLiteral("CREATE TABLE W (ID int NOT NULL, D varchar(20) NULL)"));
        a->Execute(QStringLiteral("INSERT INTO U (ID, D) VALUES (7, '20240102')"));
        a->Execute(QStringLiteral("INSERT INTO W (ID, D) VALUES (7, '20240102')"));
    }
    RecordsetPtr Leer(const QString& sql, Lectura lectura) {
        if (lectura == Lectura::Execute) return a->Execute(sql);
        auto rs = std::make_shared<Recordset>();
        rs->Open(sql, a, lectura == Lectura::Cliente ? adOpenStatic : adOpenForwardOnly, adLockReadOnly);
        return rs;
    }
    QString archivo;
    ConnectionPtr a;

private:
    int bases_ = 0;
};

}  // namespace

// Another connection trades the two tables' names after the connection has looked at
// the schema and rewritten the statement, before the statement runs: the statement
// runs against the tables as they are then, with the literal read by the type of the
// column it now meets.
TEST_F(Instantaneas, ElEsquemaCambiadoAntesDeCorrerSeRespeta) {
    OtroPrograma b(archivo);
    ASSERT_EQ(b.TablaDeFechas(), QStringLiteral("U"));
    struct Caso {
        const char* nombre;
        const char* sentencia;
        long afectadas;
        // What the text table (named U once the names are traded) holds afterwards for ID 7 and ID 1.
        const char* d7;
        const char* d1;
    };
    const Caso escrituras[] = {
        {"INSERT", "INSERT INTO U (ID, D) VALUES (1, '20240103')", 1, "20240102", "20240103"},
        {"UPDATE", "UPDATE U SET D = '20240104' WHERE ID = 7", 1, "20240104", ""},
    };
    for (const Caso& c : escrituras) {
        SCOPED_TRACE(c.nombre);
        NuevaBase();
        OtroPrograma otro(archivo);
        int veces = 0;
        Gancho g([&] {
            if (veces++ == 0) {
                EXPECT_EQ(otro.CambiarNombres(), "");
            }
        });
        long afectadas = -5;
        a->Execute(QString::fromLatin1(c.sentencia), &afectadas);
        EXPECT_EQ(afectadas, c.afectadas);
        EXPECT_EQ(otro.TablaDeTextos(), QStringLiteral("U"));
        EXPECT_EQ(otro.Valor("SELECT D FROM U WHERE ID = 7"), QString::fromLatin1(c.d7));
        EXPECT_EQ(otro.Valor("SELECT D FROM U WHERE ID = 1"), QString::fromLatin1(c.d1));
        // The datetime table (now W) got nothing of it.
        EXPECT_EQ(otro.Valor("SELECT COUNT(*) FROM W WHERE ID = 1 OR D > '2024-01-02 23:59'"), QStringLiteral("0"));
    }
    // A read: the row compared by the type of the column it meets (each table holds one
    // row equal to the literal by its own type).
    for (Lectura lectura : {Lectura::Execute, Lectura::Cliente, Lectura::Adelante}) {
        SCOPED_TRACE(static_cast<int>(lectura));
        NuevaBase();
        OtroPrograma otro(archivo);
        int veces = 0;
        Gancho g([&] {
            if (veces++ == 0) {
                EXPECT_EQ(otro.CambiarNombres(), "");
            }
        });
        RecordsetPtr rs = Leer(QStringLiteral("SELECT COUNT(*) AS N, MAX(D) AS D FROM U WHERE D = '20240102'"), lectura);
        ASSERT_EQ(rs->State(), adStateOpen);
        ASSERT_FALSE(rs->Eof());
        EXPECT_EQ(rs->Fields("N").Value().toInt(), 1);
        EXPECT_EQ(rs->Fields("D").Value().toString(), QStringLiteral("20240102"));
        rs->Close();
        EXPECT_GE(veces, 1);
    }
}

// An ALTER TABLE ... ADD that fails (its default does not fit the new column: the
// server's 8152) leaves the table as it was, in the transaction that goes on: the next statements of the
// transaction read it with its columns of before.
TEST_F(Instantaneas, UnaColumnaQueNoSePudoAgregarNoQuedaEnLaTabla) {
    for (const bool transaccion : {true, false}) {
        SCOPED_TRACE(transaccion ? "en una transacción" : "suelta");
        NuevaBase();
        a->Execute(QStringLiteral("CREATE TABLE T3 (ID int NOT NULL PRIMARY KEY, C datetime NULL, M money NULL)"));
        a->Execute(QStringLiteral("INSERT T3 VALUES (1, '20240101', 2.5)"));
        if (transaccion) a->BeginTrans();
        // (the default, 21 characters, does not fit the column the row already there takes it in)
        try {
            a->Execute(QStringLiteral("ALTER TABLE T3 ADD X1 varchar(20) NOT NULL CONSTRAINT DF_T3_X1 "
                                      "DEFAULT (N'-922337203685477.5808')"));
            ADD_FAILURE() << "the column was added";
        } catch (const plataforma::ErrorVB& e) {
            ASSERT_GT(a->errors().Count(), 0);
            EXPECT_EQ(a->errors()[0].NativeError, 8152) << e.Description.toStdString();
        }
        long n = 0;
        a->Execute(QStringLiteral("INSERT T3 VALUES (2, '20240102', 0.1)"), &n);
        EXPECT_EQ(n, 1);
        EXPECT_EQ(a->Execute(QStringLiteral("SELECT * FROM T3"))->FieldCount(), 3);
        if (transaccion) a->CommitTrans();
        OtroPrograma otro(archivo);
        EXPECT_EQ(otro.Valor("SELECT group_concat(name) FROM pragma_table_info('T3')"), QStringLiteral("ID,C,M"));
        EXPECT_EQ(otro.Valor("SELECT COUNT(*) FROM T3"), QStringLiteral("2"));
    }
}

// Row after row written while another program keeps trading the two tables' names:
// every row is kept by the type of the table it lands in.
TEST_F(Instantaneas, CadaFilaSeGuardaPorElTipoDeSuTabla) {
    constexpr int kFilas = 3000;
    std::atomic<bool> fin{false};
    std::atomic<int> cambios{0};
    std::string errorOtro;
    std::thread otro([&] {
        OtroPrograma b(archivo);
        while (!fin.load()) {
            const std::string e = b.CambiarNombres();
            if (!e.empty()) {
                errorOtro = e;
                break;
            }
            cambios.fetch_add(1);
            // (a breath between two trades, so the writer is not starved of the lock)
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    // (The other program may hold the database past the lock's wait on a loaded
    // machine: a row that met the lock is written again, as the program's user would.)
    int escritas = 0;
    for (int i = 0; i < kFilas; ++i) {
        for (int intento = 0;; ++intento) {
            try {
                long n = 0;
                a->Execute(QStringLiteral("INSERT INTO U (ID, D) VALUES (%1, '20240102')").arg(100 + i), &n);
                escritas += static_cast<int>(n);
                break;
            } catch (const plataforma::ErrorVB& e) {
                if (intento < 50 && a->errors().Count() > 0 && a->errors()[0].NativeError == 1222) {
                    std::this_thread::yield();
                    continue;
                }
                ADD_FAILURE() << i << ": " << e.what();
                i = kFilas;
                break;
            }
        }
    }
    fin = true;
    otro.join();
    EXPECT_EQ(errorOtro, "");
    EXPECT_EQ(escritas, kFilas);
    EXPECT_GT(cambios.load(), 0);
    OtroPrograma b(archivo);
    const QString fechas = b.TablaDeFechas(), textos = b.TablaDeTextos();
    const QByteArray enFechas = ("SELECT COUNT(*) FROM " + fechas + " WHERE ID >= 100").toUtf8();
    const QByteArray enTextos = ("SELECT COUNT(*) FROM " + textos + " WHERE ID >= 100").toUtf8();
    EXPECT_EQ(b.Valor(enFechas.constData()).toInt() + b.Valor(enTextos.constData()).toInt(), kFilas);
    // The text table holds the literal as written; the datetime table never does.
    const QByteArray malEnTextos = ("SELECT COUNT(*) FROM " + textos + " WHERE ID >= 100 AND D <> '20240102'").toUtf8();
    const QByteArray malEnFechas = ("SELECT COUNT(*) FROM " + fechas + " WHERE ID >= 100 AND D = '20240102'").toUtf8();
    EXPECT_EQ(b.Valor(malEnTextos.constData()), QStringLiteral("0"));
    EXPECT_EQ(b.Valor(malEnFechas.constData()), QStringLiteral("0"));
}

namespace {

// A connection with a forward-only read left open on its first row, and another
// program's connection to the same file.
class LecturaAbierta : public soporte::PruebaConCarpeta {
protected:
    void SetUp() override {
        PruebaConCarpeta::SetUp();
        archivo = Ruta(QStringLiteral("abierta.sqlite"));
        a = soporte::AbrirEmbebida(archivo);
        a->Execute(QStringLiteral("CREATE TABLE T (ID int NOT NULL, V varchar(20) NULL)"));
        for (int i = 1; i <= 3; ++i) a->Execute(QStringLiteral("INSERT INTO T (ID, V) VALUES (%1, 'v%1')").arg(i));
        lista = std::make_shared<Recordset>();
        lista->Open(QStringLiteral("SELECT ID, V FROM T ORDER BY ID"), a, adOpenForwardOnly, adLockReadOnly);
        ASSERT_FALSE(lista->Eof());
        otro = std::make_unique<OtroPrograma>(archivo);
    }
    void TearDown() override {
        lista.reset();
        otro.reset();
        a.reset();
        PruebaConCarpeta::TearDown();
    }
    // The first value of `sql`'s first row on `a`, through one kind of read (Execute, a
    // static or a forward-only recordset, or the connection's PrimerValor).
    QVariant Primero(const QString& sql, int como) {
        if (como == 3) {
            const PrimerDato d = a->PrimerValor(sql, QStringLiteral("X"));
            return d.estado == PrimerDato::ConValor ? d.valor : QVariant(QStringLiteral("(sin valor)"));
        }
        RecordsetPtr rs;
        if (como == 0) {
            rs = a->Execute(sql);
        } else {
            rs = std::make_shared<Recordset>();
            rs->Open(sql, a, como == 1 ? adOpenStatic : adOpenForwardOnly, adLockReadOnly);
        }
        if (rs->State() != adStateOpen || rs->Eof()) return QStringLiteral("(sin filas)");
        return rs->Fields(0).Value();
    }
    // The rows left to read in the open list, with the one it stands on.
    QStringList RestoDeLaLista() {
        QStringList r;
        for (; !lista->Eof(); lista->MoveNext()) r << lista->Fields("V").Value().toString();
        return r;
    }
    QString archivo;
    ConnectionPtr a;
    RecordsetPtr lista;
    std::unique_ptr<OtroPrograma> otro;
};

}  // namespace

// What another program commits while a read of the connection is open is seen by the
// connection's next statements, whatever the kind of read; the open read goes on with
// the rows as they were when it began.
TEST_F(LecturaAbierta, UnaLecturaAbiertaNoOcultaLoQueOtrosConfirmaron) {
    ASSERT_EQ(otro->Ejecutar("CREATE VIEW VX AS SELECT ID AS X FROM T; UPDATE T SET V = 'cambiado' WHERE ID = 2; "
                             "INSERT INTO T (ID, V) VALUES (4, 'v4')"),
              "");
    for (int como = 0; como < 4; ++como) {
        SCOPED_TRACE(como);
        EXPECT_EQ(Primero(QStringLiteral("SELECT COUNT(*) AS X FROM VX"), como).toInt(), 4);
        EXPECT_EQ(Primero(QStringLiteral("SELECT V AS X FROM T WHERE ID = 2"), como).toString(), QStringLiteral("cambiado"));
    }
    // A write through the connection, on the rows as they are now.
    long n = 0;
    a->Execute(QStringLiteral("UPDATE T SET V = V + '!' WHERE ID >= 2"), &n);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(otro->Valor("SELECT group_concat(V, ',') FROM (SELECT V FROM T ORDER BY ID)"),
              QStringLiteral("v1,cambiado!,v3!,v4!"));
    EXPECT_EQ(RestoDeLaLista(), (QStringList{"v1", "v2", "v3"}));
    // The read over, the connection itself sees the same.
    EXPECT_EQ(Primero(QStringLiteral("SELECT V AS X FROM T WHERE ID = 3"), 0).toString(), QStringLiteral("v3!"));
}

// Statement after statement while the list's read stays open, with another program
// committing between them: each statement sees every commit made before it, also a new
// view, and one made while a second read of the connection is open too; a write of the
// connection after reads that saw an older commit lands on the rows as they are. Once
// the reads are over the connection holds no view of the database back: another
// program can fold the whole log into the file.
TEST_F(LecturaAbierta, CadaSentenciaVeLoConfirmadoAntesDeElla) {
    RecordsetPtr segunda;
    for (int ronda = 1; ronda <= 6; ++ronda) {
        SCOPED_TRACE(ronda);
        ASSERT_EQ(otro->Ejecutar(("INSERT INTO T (ID, V) VALUES (" + std::to_string(100 + ronda) + ", 'otro')").c_str()), "");
        if (ronda == 3) {
            ASSERT_EQ(otro->Ejecutar("CREATE VIEW VY AS SELECT ID AS X FROM T WHERE ID > 100"), "");
        }
        if (ronda == 4) {
            // a second read of the connection, open from here to the end
            segunda = std::make_shared<Recordset>();
            segunda->Open(QStringLiteral("SELECT ID FROM T ORDER BY ID"), a, adOpenForwardOnly, adLockReadOnly);
            ASSERT_EQ(otro->Ejecutar(("UPDATE T SET V = 'ronda " + std::to_string(ronda) + "' WHERE ID = 101").c_str()), "");
        }
        for (int como : {3, 2, 3, 0, 1, 3}) {
            SCOPED_TRACE(como);
            EXPECT_EQ(Primero(QStringLiteral("SELECT COUNT(*) AS X FROM T WHERE ID > 100"), como).toInt(), ronda);
            if (ronda >= 3) {
                EXPECT_EQ(Primero(QStringLiteral("SELECT MAX(X) AS X FROM VY"), como).toInt(), 100 + ronda);
            }
        }
        if (ronda >= 4) {
            EXPECT_EQ(Primero(QStringLiteral("SELECT V AS X FROM T WHERE ID = 101"), 3).toString(), QStringLiteral("ronda 4"));
        }
    }
    ASSERT_EQ(otro->Ejecutar("UPDATE T SET V = 'de otro' WHERE ID = 106"), "");
    long n = 0;
    a->Execute(QStringLiteral("UPDATE T SET V = V + '!' WHERE ID >= 105"), &n);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(otro->Valor("SELECT group_concat(V, ',') FROM (SELECT V FROM T WHERE ID >= 105 ORDER BY ID)"),
              QStringLiteral("otro!,de otro!"));
    EXPECT_EQ(RestoDeLaLista(), (QStringList{"v1", "v2", "v3"}));
    lista->Close();
    segunda->Close();
    ASSERT_EQ(otro->Ejecutar("PRAGMA busy_timeout = 0"), "");
    EXPECT_EQ(otro->Valor("PRAGMA wal_checkpoint(TRUNCATE)"), QStringLiteral("0"));  // not kept waiting by a reader
    EXPECT_EQ(QFileInfo(archivo + QStringLiteral("-wal")).size(), 0);
}

// Inside a transaction every statement stays on the transaction's connection, whether
// it began with BeginTrans or with a statement, and whatever reads are open: it sees
// its own changes, nobody else does before the commit, and a rollback undoes them.
TEST_F(LecturaAbierta, DentroDeUnaTransaccionTodoQuedaEnSuConexion) {
    // Begun by a statement while the list's read is open, ended after the read is over.
    a->Execute(QStringLiteral("BEGIN TRANSACTION"));
    a->Execute(QStringLiteral("INSERT INTO T (ID, V) VALUES (11, 'confirmada')"));
    EXPECT_EQ(RestoDeLaLista(), (QStringList{"v1", "v2", "v3"}));
    lista->Close();
    EXPECT_EQ(Primero(QStringLiteral("SELECT COUNT(*) AS X FROM T WHERE ID = 11"), 1).toInt(), 1);
    EXPECT_EQ(otro->Valor("SELECT COUNT(*) FROM T WHERE ID = 11"), QStringLiteral("0"));
    a->Execute(QStringLiteral("COMMIT TRANSACTION"));
    EXPECT_EQ(otro->Valor("SELECT COUNT(*) FROM T WHERE ID = 11"), QStringLiteral("1"));
    for (int forma = 0; forma < 2; ++forma) {
        SCOPED_TRACE(forma);
        if (forma == 0) a->BeginTrans();
        else a->Execute(QStringLiteral("BEGIN TRANSACTION"));
        a->Execute(QStringLiteral("INSERT INTO T (ID, V) VALUES (10, 'nueva')"));
        auto otraLectura = std::make_shared<Recordset>();
        otraLectura->Open(QStringLiteral("SELECT ID FROM T ORDER BY ID"), a, adOpenForwardOnly, adLockReadOnly);
        EXPECT_EQ(Primero(QStringLiteral("SELECT COUNT(*) AS X FROM T WHERE ID = 10"), 2).toInt(), 1);
        EXPECT_EQ(Primero(QStringLiteral("SELECT V AS X FROM T WHERE ID = 10"), 3).toString(), QStringLiteral("nueva"));
        EXPECT_EQ(otro->Valor("SELECT COUNT(*) FROM T WHERE ID = 10"), QStringLiteral("0"));
        otraLectura->Close();
        a->Execute(QStringLiteral("UPDATE T SET V = 'dentro' WHERE ID = 10"));
        if (forma == 0) a->RollbackTrans();
        else a->Execute(QStringLiteral("ROLLBACK TRANSACTION"));
        EXPECT_EQ(Primero(QStringLiteral("SELECT COUNT(*) AS X FROM T WHERE ID = 10"), 0).toInt(), 0);
        EXPECT_EQ(otro->Valor("SELECT COUNT(*) FROM T WHERE ID = 10"), QStringLiteral("0"));
    }
}

// A batch that begins a transaction while reads are open, and fails after it, leaves
// the transaction open where the batch ran (the server keeps it open): the connection
// says so, its next statements run in it, whether the reads are still open or not, and
// COMMIT or ROLLBACK ends it, as a statement or through the connection. Here the batch
// may run two connections away: a second read opened after another program committed
// runs on the connection's second one, and the batch, after another commit, on a third.
TEST_F(LecturaAbierta, UnaTransaccionQueEmpiezaBajoUnaLecturaSigueHastaSuFin) {
    enum Fin { kCommitSentencia, kRollbackSentencia, kCommitTrans, kRollbackTrans };
    for (int fin : {kCommitSentencia, kRollbackSentencia, kCommitTrans, kRollbackTrans}) {
        for (bool tercera : {false, true}) {
            SCOPED_TRACE(testing::Message() << "fin " << fin << (tercera ? ", en una tercera" : ""));
            const int id = 20 + fin * 2 + (tercera ? 1 : 0);
            if (!lista || lista->State() != adStateOpen) {
                lista = std::make_shared<Recordset>();
                lista->Open(QStringLiteral("SELECT ID, V FROM T ORDER BY ID"), a, adOpenForwardOnly, adLockReadOnly);
            }
            ASSERT_EQ(otro->Ejecutar(("INSERT INTO T (ID, V) VALUES (" + std::to_string(100 + id) + ", 'otro')").c_str()), "");
            RecordsetPtr segunda;
            if (tercera) {
                segunda = std::make_shared<Recordset>();
                segunda->Open(QStringLiteral("SELECT ID FROM T ORDER BY ID"), a, adOpenForwardOnly, adLockReadOnly);
                ASSERT_EQ(otro->Ejecutar(("INSERT INTO T (ID, V) VALUES (" + std::to_string(200 + id) + ", 'otro')").c_str()), "");
            }
            EXPECT_FALSE(a->EnTransaccion());
            const QString lote = QStringLiteral("BEGIN TRANSACTION\r\nINSERT INTO T (ID, V) VALUES (%1, 'dentro')\r\n"
                                                "INSERT INTO NO_EXISTE (ID) VALUES (1)")
                                     .arg(id);
            try {
                a->Execute(lote);
                ADD_FAILURE() << "the batch ran";
            } catch (const plataforma::ErrorVB&) {
                EXPECT_EQ(a->errors()[0].NativeError, 208);
            }
            EXPECT_TRUE(a->EnTransaccion());
            const QString cuenta = QStringLiteral("SELECT COUNT(*) AS X FROM T WHERE ID = %1").arg(id);
            const QByteArray cuentaOtro = cuenta.toUtf8();
            // With the reads open and after they are over, every kind of read sees the row.
            for (int como = 0; como < 4; ++como) EXPECT_EQ(Primero(cuenta, como).toInt(), 1) << "read " << como;
            lista->Close();
            if (segunda) segunda->Close();
            for (int como = 0; como < 4; ++como) EXPECT_EQ(Primero(cuenta, como).toInt(), 1) << "read " << como;
            a->Execute(QStringLiteral("UPDATE T SET V = 'cambiada' WHERE ID = %1").arg(id));
            EXPECT_TRUE(a->EnTransaccion());
            EXPECT_EQ(otro->Valor(cuentaOtro.constData()), QStringLiteral("0"));
            switch (fin) {
                case kCommitSentencia: a->Execute(QStringLiteral("COMMIT TRANSACTION")); break;
                case kRollbackSentencia: a->Execute(QStringLiteral("ROLLBACK TRANSACTION")); break;
                case kCommitTrans: a->CommitTrans(); break;
                case kRollbackTrans: a->RollbackTrans(); break;
            }
            EXPECT_FALSE(a->EnTransaccion());
            const bool confirmada = fin == kCommitSentencia || fin == kCommitTrans;
            EXPECT_EQ(otro->Valor(cuentaOtro.constData()), confirmada ? QStringLiteral("1") : QStringLiteral("0"));
            EXPECT_EQ(Primero(cuenta, 0).toInt(), confirmada ? 1 : 0);
            // Nothing is left open: another program may write at once.
            EXPECT_EQ(otro->Ejecutar("DELETE FROM T WHERE ID >= 100"), "");
        }
    }
}

// A transaction begun after another program traded the names (nothing of this
// connection's reading the schema since) meets the tables as they are then; one begun
// with nothing committed in between keeps what it knew.
TEST_F(Instantaneas, UnaTransaccionEmpezadaTrasUnCambioDeEsquemaLoVe) {
    OtroPrograma otro(archivo);
    a->Execute(QStringLiteral("INSERT INTO U (ID, D) VALUES (2, '20240103')"));  // the schema read: U holds dates
    a->BeginTrans();
    a->Execute(QStringLiteral("INSERT INTO U (ID, D) VALUES (3, '20240103')"));
    a->CommitTrans();
    ASSERT_EQ(otro.CambiarNombres(), "");
    a->BeginTrans();
    a->Execute(QStringLiteral("INSERT INTO U (ID, D) VALUES (4, '20240103')"));
    a->CommitTrans();
    // The date table (now W) has the first two, as dates; the text table (now U) the last, as written.
    EXPECT_EQ(otro.Valor("SELECT COUNT(*) FROM W WHERE ID IN (2, 3) AND D > '2024-01-02 23:59'"), QStringLiteral("2"));
    EXPECT_EQ(otro.Valor("SELECT D FROM U WHERE ID = 4"), QStringLiteral("20240103"));
    EXPECT_EQ(otro.Valor("SELECT COUNT(*) FROM W WHERE ID = 4"), QStringLiteral("0"));
}
