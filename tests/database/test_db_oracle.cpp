// The Oracle dialect: the rewriting rules as a table of statement -> text, and the
// batch runner on a connection that names Oracle, whose engine records what it is
// handed (no Oracle server runs here).
#include "prueba_db.h"

#include "platform/ado/motor.h"

namespace {

const QString kCadenaOracle = "Provider=OraOLEDB.Oracle.1;Data Source=ORCL;User Id=u;Password=p;";

// An engine that records the calls it gets. A statement holding "FALLA" fails; one
// holding "AVISO" leaves an informational message (265929) in the connection's
// error collection, as the Oracle provider does, without failing.
class MotorGrabador : public ado::Motor {
public:
    MotorGrabador(std::shared_ptr<QStringList> registro, ado::Connection* cn) : registro_(std::move(registro)), cn_(cn) {}
    QString Nombre() const override { return QStringLiteral("grabador"); }
    void Abrir(const ado::CadenaConexion&, const QString&, const QString&) override {}
    void Cerrar() override {}
    ado::ResultadoLote Ejecutar(const QString& lote) override {
        registro_->append(lote);
        if (lote.contains("FALLA"))
            throw ado::FalloMotor{{ado::E_FAIL, "ORA-00942: table or view does not exist", "OraOLEDB", "42S02", 942}};
        if (lote.contains("AVISO")) cn_->errors().Add({265929, "informativo", "OraOLEDB", "01000", 0});
        ado::ResultadoLote r;
        if (lote.trimmed().startsWith("SELECT", Qt::CaseInsensitive)) {
            r.conFilas = true;
            ado::Field f;
            f.Name = "Codigo";
            r.datos.campos.push_back(f);
            r.datos.filas.push_back({QVariant("X")});
        } else {
            r.afectadas = 1;
        }
        return r;
    }
    void IniciarTransaccion() override { registro_->append("<BEGIN>"); }
    void ConfirmarTransaccion() override { registro_->append("<COMMIT>"); }
    void DeshacerTransaccion() override { registro_->append("<ROLLBACK>"); }
    std::vector<std::pair<QString, QString>> Tablas() override { return {}; }
    std::vector<Columna> Columnas(const QString&) override { return {}; }

private:
    std::shared_ptr<QStringList> registro_;
    ado::Connection* cn_;
};

struct CasoDicc {
    const char* entrada;
    const char* salida;
};

}  // namespace

class Oracle : public PruebaDB {
protected:
    void SetUp() override {
        PruebaDB::SetUp();
        registro = std::make_shared<QStringList>();
    }
    // The main instance on the recording engine under an Oracle connection string.
    void AbrirOracle(const QString& cadena = kCadenaOracle) {
        DB_Dll& db = *gBaseDatos;
        db.gCnn->AbrirConMotor(std::make_unique<MotorGrabador>(registro, db.gCnn.get()), cadena);
        db.gConnString = cadena;
        db.gEsAdmin = true;
        db.gOpenFlag = true;
    }
    std::shared_ptr<QStringList> registro;
};

TEST_F(Oracle, DiccionarioReglaPorRegla) {
    gBaseDatos->gConnString = kCadenaOracle;
    const CasoDicc casos[] = {
        // Single words.
        {"len", "LENGTH"},
        {"Len", "LENGTH"},
        {"Nombre", "Nombre"},
        // 1: TOP becomes a ROWNUM condition, before GROUP BY / ORDER BY.
        {"SELECT top 10 Codigo, Nombre FROM T WHERE X = 1 ORDER BY Nombre",
         "SELECT  Codigo, Nombre FROM T WHERE X = 1    AND ROWNUM <= 10  ORDER BY Nombre"},
        {"SELECT TOP 5 * FROM T", "SELECT  * FROM T  WHERE ROWNUM <= 5  "},
        {"SELECT TOP 3 Rubro, COUNT(*) FROM T GROUP BY Rubro",
         "SELECT  Rubro, COUNT(*) FROM T    WHERE ROWNUM <= 3  GROUP BY Rubro "},
        // A name holding "top " sets the rule off from the first "top".
        {"SELECT stop FROM T WHERE A = 1", "SELECT s T WHERE A = 1  AND ROWNUM <= FROM  "},
        // 2: LEN with up to four blanks before the parenthesis.
        {"SELECT LEN(A), LEN (B), LEN  (C), LEN   (D), len    (E) FROM T",
         "SELECT LENGTH(A), LENGTH(B), LENGTH(C), LENGTH(D), LENGTH(E) FROM T"},
        // 3: brackets.
        {"SELECT [Mi Campo] FROM [T]", "SELECT \"Mi Campo\" FROM \"T\""},
        // 4: date literals; one already wrapped stays as it is.
        {"SELECT * FROM T WHERE F >= '01/03/2024' AND F <= '31/03/2024' AND N = 'abc'",
         "SELECT * FROM T WHERE F >= TO_DATE('01/03/2024','DD/MM/YYYY') AND F <= "
         "TO_DATE('31/03/2024','DD/MM/YYYY') AND N = 'abc'"},
        {"SELECT * FROM T WHERE F = '2024-03-15'", "SELECT * FROM T WHERE F = TO_DATE('15/03/2024','DD/MM/YYYY')"},
        {"SELECT * FROM T WHERE F = TO_DATE('15/03/2024','DD/MM/YYYY')",
         "SELECT * FROM T WHERE F = TO_DATE('15/03/2024','DD/MM/YYYY')"},
        {"SELECT * FROM T WHERE F = '1/3/2024' OR G = '1/3/2024'",
         "SELECT * FROM T WHERE F = TO_DATE('01/03/2024','DD/MM/YYYY') OR G = TO_DATE('01/03/2024','DD/MM/YYYY')"},
        // 5: CHARINDEX(needle, text) is InStr(text, needle).
        {"SELECT CHARINDEX('-', Codigo) FROM T", "SELECT InStr(Codigo, '-') FROM T"},
        {"SELECT charindex ('a,b', Codigo, 2) FROM T", "SELECT InStr(Codigo, 'a,b', 2) FROM T"},
        {"SELECT CHARINDEX('x', SUBSTRING(Codigo, CHARINDEX('-', Codigo), 5)) FROM T",
         "SELECT InStr(SUBSTR(Codigo, InStr(Codigo, '-'), 5), 'x') FROM T"},
        // 6 and 8: converted dates and numbers.
        {"SELECT CONVERT(NVARCHAR, Fecha, 103) FROM T", "SELECT TO_CHAR( Fecha, 'DD/MM/YYYY') FROM T"},
        {"SELECT CONVERT(INT, Numero), 103 FROM T", "SELECT TO_NUMBER( Numero), 103 FROM T"},
        // 7: empty-text comparisons after the first WHERE only.
        {"UPDATE T SET A = '' WHERE B = '' AND C=''", "UPDATE T SET A = '' WHERE B  IS NULL  AND C IS NULL "},
        {"UPDATE T SET A = ''", "UPDATE T SET A = ''"},
        // 9 and 10.
        {"SELECT SUBSTRING(A,1,2), ISNULL(B,0) FROM T", "SELECT SUBSTR(A,1,2), NVL(B,0) FROM T"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(gBaseDatos->ORACLE_Dicc(QString::fromUtf8(c.entrada)), QString::fromUtf8(c.salida)) << c.entrada;
}

TEST_F(Oracle, DiccionarioSinOracleDevuelveLoMismo) {
    gBaseDatos->gConnString = "PROVIDER=SQLOLEDB;Server=S;Database =D;UId=u;Pwd=p;";
    for (const char* s : {"len", "SELECT top 10 * FROM [T] WHERE F = '01/03/2024'", "SELECT 'sin cerrar"})
        EXPECT_EQ(gBaseDatos->ORACLE_Dicc(s), s);
}

TEST_F(Oracle, DiccionarioTextoQueNoSePuedeCortarEsUnErrorClaro) {
    gBaseDatos->gConnString = kCadenaOracle;
    for (const char* s : {"SELECT top 10", "SELECT * FROM T WHERE A = 'sin cerrar"}) {
        try {
            gBaseDatos->ORACLE_Dicc(s);
            ADD_FAILURE() << s;
        } catch (const plataforma::ErrorVB& e) {
            EXPECT_EQ(e.Number, 5);
            EXPECT_TRUE(e.Description.contains(s)) << e.Description.toStdString();
        }
    }
}

TEST_F(Oracle, LoteConTransaccion) {
    AbrirOracle();
    QString lote = "BEGIN TRANSACTION\r\nINSERT INTO A VALUES (1)\r\nUPDATE B SET X = 1\r\nCOMMIT TRANSACTION";
    long afectadas = 5;
    gBaseDatos->EjecutaConsultaSQL(lote, afectadas, nullptr);
    EXPECT_EQ(*registro, (QStringList{"<BEGIN>", "INSERT INTO A VALUES (1)", "UPDATE B SET X = 1", "<COMMIT>"}));
    EXPECT_EQ(afectadas, 7);  // added to, one per statement run
    EXPECT_EQ(lote, "");
    EXPECT_EQ(gBaseDatos->gCnn->errors().Count(), 0);
}

TEST_F(Oracle, LoteCortadoEnLasPalabrasClave) {
    AbrirOracle();
    struct Caso {
        const char* lote;
        QStringList esperado;
    } casos[] = {
        {"SET NOCOUNT ON\r\nIF NOT EXISTS (SELECT 1 FROM A) INSERT INTO A VALUES (1)\r\nGO\r\nDELETE FROM B",
         {"INSERT INTO A VALUES (1)", "DELETE FROM B"}},
        {"IF EXISTS (SELECT 1 FROM A) DROP TABLE A", {"IF EXISTS (SELECT 1 FROM A)", "DROP TABLE A"}},
        {"SELECT * FROM A", {}},
        {"BEGIN TRANS\r\nUPDATE [T] SET F = '15/03/2024'\r\nROLLBACK TRANS",
         {"<BEGIN>", "UPDATE \"T\" SET F = TO_DATE('15/03/2024','DD/MM/YYYY')", "<ROLLBACK>"}},
        {"texto previo INSERT INTO A VALUES (2) GO UPDATE B SET X = 2", {"INSERT INTO A VALUES (2)", "UPDATE B SET X = 2"}},
    };
    for (const auto& c : casos) {
        registro->clear();
        QString lote = c.lote;
        long n = 0;
        gBaseDatos->EjecutaConsultaSQL(lote, n, nullptr);
        EXPECT_EQ(*registro, c.esperado) << c.lote;
    }
}

TEST_F(Oracle, FalloEnMedioDelLote) {
    AbrirOracle();
    QString lote = "BEGIN TRANSACTION\r\nINSERT INTO A VALUES (1)\r\nINSERT INTO FALLA VALUES (2)\r\n"
                   "INSERT INTO C VALUES (3)\r\nCOMMIT TRANSACTION";
    long n = 0;
    gBaseDatos->EjecutaConsultaSQL(lote, n, nullptr);
    // The pieces before the failure stay run, the transaction stays open, the
    // caller learns of it through the main connection's errors.
    EXPECT_EQ(*registro, (QStringList{"<BEGIN>", "INSERT INTO A VALUES (1)", "INSERT INTO FALLA VALUES (2)"}));
    ASSERT_EQ(gBaseDatos->gCnn->errors().Count(), 1);
    EXPECT_EQ(gBaseDatos->gCnn->errors().Item(0).NativeError, 942);
    EXPECT_EQ(n, 1);
    EXPECT_TRUE(Mensajes().empty());
}

TEST_F(Oracle, AvisoInformativo265929SeDescarta) {
    AbrirOracle();
    QString uno = "INSERT INTO AVISO VALUES (1)";
    gBaseDatos->EjecutaConsultaSQL(uno);
    EXPECT_EQ(gBaseDatos->gCnn->errors().Count(), 0);
    QString dos = "INSERT INTO AVISO VALUES (1)\r\nINSERT INTO AVISO VALUES (2)";
    gBaseDatos->EjecutaConsultaSQL(dos);
    EXPECT_EQ(gBaseDatos->gCnn->errors().Count(), 2);  // only a lone one is dropped
}

TEST_F(Oracle, AbrirRecordsetYExisteEnTablaReescriben) {
    AbrirOracle();
    QString sql = "SELECT top 5 Codigo FROM [MA_CUENTAS] WHERE Codigo = ''";
    ado::RecordsetPtr rs;
    gBaseDatos->AbrirRecordset(sql, rs);
    ASSERT_EQ(rs->State(), ado::adStateOpen);
    EXPECT_EQ(registro->last(), "SELECT  Codigo FROM \"MA_CUENTAS\" WHERE Codigo  IS NULL   AND ROWNUM <= 5  ");
    EXPECT_EQ(sql, "SELECT top 5 Codigo FROM [MA_CUENTAS] WHERE Codigo = ''");  // the caller keeps the unconverted text

    gBaseDatos->AbrirRecordset(sql, rs, nullptr, 0, 1, -1, false);  // conversion not allowed
    EXPECT_EQ(registro->last(), sql);

    EXPECT_TRUE(gBaseDatos->ExisteEnTabla("T", "X", "Codigo", nullptr, 8));
    EXPECT_TRUE(registro->last().contains("AND ROWNUM <= 1")) << registro->last().toStdString();
    EXPECT_FALSE(registro->last().contains("TOP", Qt::CaseInsensitive));

    // The table lookup reads its field from the engine's rows, on the rewritten text.
    EXPECT_EQ(gBaseDatos->DatosTabla("T", "X", "codigo", "Codigo", 8), "X");
    EXPECT_TRUE(registro->last().contains("AND ROWNUM <= 1")) << registro->last().toStdString();
    EXPECT_FALSE(registro->last().contains("TOP", Qt::CaseInsensitive));
    EXPECT_EQ(gBaseDatos->DatosTabla("T", "X", "Otro", "Codigo", 8, QString(), true, true), "");
    EXPECT_TRUE(Mensajes().empty());
}

TEST_F(Oracle, CadenaQueEmpiezaConOracle) {
    // "ORACLE" at the first character: not Oracle for AbrirRecordset, Oracle for the
    // statements.
    AbrirOracle("Oracle=1;Provider=Otro;");
    QString sql = "SELECT TOP 1 Codigo FROM T";
    ado::RecordsetPtr rs;
    gBaseDatos->AbrirRecordset(sql, rs);
    EXPECT_EQ(registro->last(), sql);
    QString lote = "BEGIN TRANSACTION\r\nDELETE FROM T\r\nCOMMIT TRANSACTION";
    gBaseDatos->EjecutaConsultaSQL(lote);
    EXPECT_EQ(registro->mid(registro->size() - 3), (QStringList{"<BEGIN>", "DELETE FROM T", "<COMMIT>"}));
}
