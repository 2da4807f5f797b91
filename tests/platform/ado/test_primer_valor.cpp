// One field of a statement's first row read through the connection, without a
// recordset: each case gives what a forward-only recordset opened on the same
// statement gives (no result, no row, no such field, the value with its type), the
// same errors, and leaves the other cursors of the connection reading their rows.
#include "platform/ado/ado.h"
#include "support/soporte.h"

#include <gtest/gtest.h>

namespace {

class PrimerValor : public soporte::PruebaConCarpeta {
protected:
    void SetUp() override {
        soporte::PruebaConCarpeta::SetUp();
        cn = soporte::AbrirEmbebida(Ruta("primero.sqlite"));
        cn->Execute("CREATE TABLE MOV (ID int IDENTITY(1,1) PRIMARY KEY, TC char(4) NOT NULL, FECHA datetime NULL, "
                    "IMPORTE money NULL, ANULADO bit NOT NULL DEFAULT 0, OBS varchar(20) NULL, CANT int NULL)");
        cn->Execute("INSERT INTO MOV (TC, FECHA, IMPORTE, ANULADO, OBS, CANT) VALUES ('FC', '15/03/2024 10:30:00', 1210.5, 0, 'uno', 3)");
        cn->Execute("INSERT INTO MOV (TC, FECHA, IMPORTE, ANULADO, OBS, CANT) VALUES ('FCC', NULL, 10, 1, NULL, NULL)");
        cn->Execute("INSERT INTO MOV (TC, FECHA, IMPORTE, ANULADO, OBS, CANT) VALUES ('OC', '01/01/2024', NULL, 0, 'Muñoz', 7)");
        // Columns without a declared type: their type comes from the value they hold.
        cn->Execute("CREATE VIEW V_MOV AS SELECT ID, TC + '-' + OBS AS ETIQUETA, IMPORTE * 2 AS DOBLE, CANT + 1 AS SIGUIENTE, "
                    "(SELECT MAX(FECHA) FROM MOV) AS ULTIMA, NULL AS NADA FROM MOV");
    }

    // What a forward-only recordset of the statement gives for the field.
    ado::PrimerDato PorRecordset(const QString& sql, const QString& campo) {
        ado::PrimerDato r;
        auto rs = std::make_shared<ado::Recordset>();
        rs->Open(sql, cn, ado::adOpenForwardOnly, ado::adLockReadOnly);
        if (rs->State() == ado::adStateClosed) return r;
        if (rs->Eof()) {
            r.estado = ado::PrimerDato::SinFila;
            return r;
        }
        if (!rs->HasField(campo)) {
            r.estado = ado::PrimerDato::SinCampo;
            EXPECT_THROW(rs->Fields(campo), plataforma::ErrorVB);
            return r;
        }
        r.estado = ado::PrimerDato::ConValor;
        const ado::Field& f = rs->Fields(campo);
        r.valor = f.Value();
        r.campo.Name = f.Name;
        r.campo.Type = f.Type;
        r.campo.DefinedSize = f.DefinedSize;
        return r;
    }

    static void Igual(const ado::PrimerDato& a, const ado::PrimerDato& b) {
        ASSERT_EQ(a.estado, b.estado);
        EXPECT_EQ(a.valor.isNull(), b.valor.isNull());
        EXPECT_EQ(a.valor.typeId(), b.valor.typeId()) << a.valor.typeName() << " / " << b.valor.typeName();
        EXPECT_EQ(a.valor, b.valor) << a.valor.toString().toStdString() << " / " << b.valor.toString().toStdString();
        EXPECT_EQ(a.campo.Name, b.campo.Name);
        EXPECT_EQ(a.campo.Type, b.campo.Type);
        EXPECT_EQ(a.campo.DefinedSize, b.campo.DefinedSize);
    }

    // The connection's read, checked against the recordset's.
    ado::PrimerDato Comparar(const QString& sql, const QString& campo) {
        const ado::PrimerDato esperado = PorRecordset(sql, campo);
        const ado::PrimerDato leido = cn->PrimerValor(sql, campo);
        Igual(leido, esperado);
        return leido;
    }

    ado::ConnectionPtr cn;
};

TEST_F(PrimerValor, DaLoQueDaElRecordset) {
    using E = ado::PrimerDato::Estado;
    struct Caso {
        const char* sql;
        const char* campo;
        E estado;
    } casos[] = {
        {"SELECT * FROM MOV WHERE TC = 'OC'", "OBS", E::ConValor},
        {"SELECT * FROM MOV WHERE TC = 'OC'", "obs", E::ConValor},                  // letter case ignored
        {"SELECT TC, OBS AS tc FROM MOV ORDER BY ID", "Tc", E::ConValor},           // the first of the name
        {"SELECT TOP 1 * FROM MOV with(nolock)  WHERE TC = 'FC'", "FECHA", E::ConValor},  // a date
        {"SELECT * FROM MOV WHERE TC = 'OC'", "FECHA", E::ConValor},                // a date without its time
        {"SELECT * FROM MOV WHERE TC = 'FCC'", "FECHA", E::ConValor},               // Null
        {"SELECT * FROM MOV WHERE TC = 'FC'", "IMPORTE", E::ConValor},              // money
        {"SELECT * FROM MOV WHERE TC = 'FCC'", "ANULADO", E::ConValor},             // bit
        {"SELECT * FROM MOV WHERE TC = 'FC'", "CANT", E::ConValor},                 // int
        {"SELECT COUNT(*) AS N, SUM(IMPORTE) AS S FROM MOV", "S", E::ConValor},     // expressions
        {"SELECT * FROM V_MOV WHERE ID = 1", "ETIQUETA", E::ConValor},              // view columns without a type
        {"SELECT * FROM V_MOV WHERE ID = 1", "DOBLE", E::ConValor},
        {"SELECT * FROM V_MOV WHERE ID = 1", "SIGUIENTE", E::ConValor},
        {"SELECT * FROM V_MOV WHERE ID = 1", "ULTIMA", E::ConValor},
        {"SELECT * FROM V_MOV WHERE ID = 2", "NADA", E::ConValor},
        {"SELECT * FROM V_MOV WHERE ID = 2", "DOBLE", E::ConValor},
        // Null on the first row: typed by the first value of the rows after it.
        {"SELECT * FROM V_MOV WHERE ID >= 2 ORDER BY ID", "SIGUIENTE", E::ConValor},
        {"SELECT * FROM V_MOV ORDER BY ID DESC", "DOBLE", E::ConValor},
        {"SELECT * FROM V_MOV WHERE ID = 2 ORDER BY ID DESC", "ETIQUETA", E::ConValor},
        {"SELECT * FROM MOV WHERE TC = 'OC'", "NOESTA", E::SinCampo},
        {"SELECT * FROM MOV WHERE 1 = 0", "TC", E::SinFila},
        {"SELECT * FROM MOV WHERE 1 = 0", "NOESTA", E::SinFila},  // no row: the field is not looked for
        {"SELECT 1 AS A; SELECT 2 AS B", "A", E::ConValor},       // a batch: the first result
        {"SELECT 1 AS A; SELECT 2 AS B", "B", E::SinCampo},
        {"IF EXISTS (SELECT * FROM MOV WHERE TC = 'OC') SELECT 'si' AS R ELSE SELECT 'no' AS R", "R", E::ConValor},
        {"UPDATE MOV SET CANT = CANT WHERE ID = 1", "CANT", E::SinResultado},
        {"   ", "X", E::SinResultado},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.sql) + " / " + c.campo);
        EXPECT_EQ(Comparar(QString::fromUtf8(c.sql), QString::fromUtf8(c.campo)).estado, c.estado);
    }
}

TEST_F(PrimerValor, ElValorDeCadaTipo) {
    // What the recordset gives, spelled out once, so a fault shared by both roads shows.
    EXPECT_EQ(cn->PrimerValor("SELECT * FROM MOV WHERE TC = 'FC'", "FECHA").valor,
              QVariant(QDateTime(QDate(2024, 3, 15), QTime(10, 30))));
    EXPECT_EQ(cn->PrimerValor("SELECT * FROM MOV WHERE TC = 'FC'", "IMPORTE").valor, QVariant(1210.5));
    EXPECT_EQ(cn->PrimerValor("SELECT * FROM MOV WHERE TC = 'FCC'", "ANULADO").valor, QVariant(true));
    EXPECT_EQ(cn->PrimerValor("SELECT * FROM MOV WHERE TC = 'FCC'", "importe").valor, QVariant(10.0));
    const ado::PrimerDato etiqueta = cn->PrimerValor("SELECT * FROM V_MOV WHERE ID = 3", "etiqueta");
    // (TC is a char(4): 'OC' is kept padded, and concatenation keeps the blanks)
    EXPECT_EQ(etiqueta.valor.toString(), QStringLiteral("OC  -Muñoz")) << etiqueta.valor.toString().toStdString();
    EXPECT_EQ(etiqueta.campo.Type, ado::adVarWChar);
    EXPECT_EQ(etiqueta.campo.Name, "ETIQUETA");
    const ado::PrimerDato ultima = cn->PrimerValor("SELECT * FROM V_MOV WHERE ID = 3", "ULTIMA");
    EXPECT_EQ(ultima.campo.Type, ado::adDBTimeStamp);
    EXPECT_EQ(ultima.valor.typeId(), QMetaType::QDateTime);
    const ado::PrimerDato siguiente = cn->PrimerValor("SELECT * FROM V_MOV WHERE ID = 3", "SIGUIENTE");
    EXPECT_EQ(siguiente.campo.Type, ado::adInteger);
    EXPECT_EQ(siguiente.valor, QVariant(qlonglong(8)));
}

TEST_F(PrimerValor, LaMismaSentenciaConOtroValorBuscado) {
    // Lookups that differ only in the value looked for, and one that finds nothing,
    // one after the other.
    const char* valores[] = {"FC", "OC", "FCC", "XX", "OC", "FC"};
    for (const char* v : valores) {
        SCOPED_TRACE(v);
        const QString sql = QStringLiteral("SELECT TOP 1 * FROM MOV with(nolock)  WHERE TC ='%1' ").arg(QLatin1String(v));
        Comparar(sql, "OBS");
        Comparar(sql, "FECHA");
    }
    EXPECT_EQ(cn->PrimerValor("SELECT TOP 1 * FROM MOV with(nolock)  WHERE TC ='OC' ", "ID").valor.toInt(), 3);
    EXPECT_EQ(cn->PrimerValor("SELECT TOP 1 * FROM MOV with(nolock)  WHERE TC ='FCC' ", "ID").valor.toInt(), 2);
}

TEST_F(PrimerValor, SentenciaSinResultadoSeEjecuta) {
    const ado::PrimerDato r = cn->PrimerValor("UPDATE MOV SET OBS = 'cambiada' WHERE ID = 2", "OBS");
    EXPECT_EQ(r.estado, ado::PrimerDato::SinResultado);
    EXPECT_EQ(cn->PrimerValor("SELECT OBS FROM MOV WHERE ID = 2", "OBS").valor.toString(), "cambiada");
    // A batch that writes and then reads.
    const ado::PrimerDato lote =
        cn->PrimerValor("UPDATE MOV SET CANT = 40 WHERE ID = 2; SELECT CANT FROM MOV WHERE ID = 2", "cant");
    EXPECT_EQ(lote.estado, ado::PrimerDato::ConValor);
    EXPECT_EQ(lote.valor.toInt(), 40);
}

TEST_F(PrimerValor, LosErroresComoLosDelRecordset) {
    const char* sentencias[] = {
        "SELECT * FROM NO_HAY WHERE TC = 'FC'",
        "SELECT NOCOL FROM MOV WHERE TC = 'FC'",
        "SELECT * FROM MOV WHERE",
        "SELECT * FROM MOV WHERE TC = 'FC'; SELECT * FROM NO_HAY",
    };
    for (const char* s : sentencias) {
        SCOPED_TRACE(s);
        const QString sql = QString::fromUtf8(s);
        std::optional<plataforma::ErrorVB> porRecordset, porConexion;
        std::vector<ado::Error> erroresRecordset;
        try {
            PorRecordset(sql, "TC");
        } catch (const plataforma::ErrorVB& e) {
            porRecordset = e;
            for (int i = 0; i < cn->errors().Count(); ++i) erroresRecordset.push_back(cn->errors()[i]);
        }
        cn->errors().Clear();
        try {
            cn->PrimerValor(sql, "TC");
        } catch (const plataforma::ErrorVB& e) {
            porConexion = e;
        }
        ASSERT_TRUE(porRecordset);
        ASSERT_TRUE(porConexion);
        EXPECT_EQ(porConexion->Number, porRecordset->Number);
        EXPECT_EQ(porConexion->Description, porRecordset->Description);
        EXPECT_EQ(porConexion->Source, porRecordset->Source);
        ASSERT_EQ(cn->errors().Count(), static_cast<int>(erroresRecordset.size()));
        for (int i = 0; i < cn->errors().Count(); ++i) {
            EXPECT_EQ(cn->errors()[i].Number, erroresRecordset[static_cast<size_t>(i)].Number);
            EXPECT_EQ(cn->errors()[i].Description, erroresRecordset[static_cast<size_t>(i)].Description);
            EXPECT_EQ(cn->errors()[i].SQLState, erroresRecordset[static_cast<size_t>(i)].SQLState);
            EXPECT_EQ(cn->errors()[i].NativeError, erroresRecordset[static_cast<size_t>(i)].NativeError);
        }
        // The connection goes on.
        EXPECT_EQ(cn->PrimerValor("SELECT * FROM MOV WHERE TC = 'FC'", "OBS").valor.toString(), "uno");
    }
    // A closed connection, as AbrirCursor refuses it.
    cn->Close();
    EXPECT_THROW(cn->PrimerValor("SELECT * FROM MOV", "TC"), plataforma::ErrorVB);
}

// A statement the engine refuses names itself in the message as it was written,
// without the blanks around it, whether its text is read whole or against the form
// of the one before it.
TEST_F(PrimerValor, ElErrorNombraLaSentenciaComoSeEscribio) {
    const char* sentencias[] = {
        "  SELECT * FROM MOV WHERE TC = 'FC' AND\r\n",
        "  SELECT * FROM MOV WHERE TC = 'it''s' AND\r\n",  // the same form, another literal
        "\tSELECT * FROM MOV WHERE OBS = 'x' AND TC = ",
    };
    for (const char* s : sentencias) {
        SCOPED_TRACE(s);
        const QString sql = QString::fromUtf8(s);
        for (const bool porConexion : {true, false}) {
            try {
                if (porConexion) cn->PrimerValor(sql, "TC");
                else PorRecordset(sql, "TC");
                ADD_FAILURE() << "no error";
            } catch (const plataforma::ErrorVB& e) {
                EXPECT_TRUE(e.Description.endsWith(QStringLiteral(": ") + sql.trimmed())) << e.Description.toStdString();
            }
        }
    }
}

TEST_F(PrimerValor, DespuesDeUnCambioDeEsquema) {
    cn->Execute("CREATE TABLE T (A int, B varchar(5))");
    cn->Execute("INSERT INTO T VALUES (1, 'b')");
    const QString sql = "SELECT * FROM T WHERE A = 1";
    EXPECT_EQ(Comparar(sql, "B").valor.toString(), "b");
    // The same text again, on a table made again with other columns.
    cn->Execute("DROP TABLE T");
    cn->Execute("CREATE TABLE T (A int, C datetime, D money)");
    cn->Execute("INSERT INTO T VALUES (1, '02/01/2024', 5)");
    EXPECT_EQ(cn->PrimerValor(sql, "B").estado, ado::PrimerDato::SinCampo);
    EXPECT_EQ(Comparar(sql, "C").valor, QVariant(QDateTime(QDate(2024, 1, 2), QTime(0, 0))));
    EXPECT_EQ(Comparar(sql, "D").valor, QVariant(5.0));
    Comparar(sql, "B");
}

TEST_F(PrimerValor, OtroCursorSigueLeyendoSusFilas) {
    auto rs = std::make_shared<ado::Recordset>();
    rs->Open("SELECT * FROM MOV ORDER BY ID", cn, ado::adOpenForwardOnly, ado::adLockReadOnly);
    QStringList leidos;
    for (; !rs->Eof(); rs->MoveNext()) {
        leidos << rs->Fields("TC").Value().toString().trimmed();
        // Lookups while it reads: another statement, the same statement, a missing
        // row, a failing one.
        const QString tc = rs->Fields("TC").Value().toString();
        EXPECT_EQ(cn->PrimerValor("SELECT * FROM MOV WHERE TC = '" + tc.trimmed() + "'", "ID").valor,
                  rs->Fields("ID").Value());
        EXPECT_EQ(cn->PrimerValor("SELECT * FROM MOV ORDER BY ID", "TC").valor.toString().trimmed(), "FC");
        EXPECT_EQ(cn->PrimerValor("SELECT * FROM MOV WHERE 1 = 0", "TC").estado, ado::PrimerDato::SinFila);
        EXPECT_THROW(cn->PrimerValor("SELECT * FROM NO_HAY", "TC"), plataforma::ErrorVB);
        EXPECT_EQ(cn->PrimerValor("SELECT * FROM V_MOV WHERE ID = 1", "DOBLE").valor, QVariant(2421.0));
    }
    EXPECT_EQ(leidos, (QStringList{"FC", "FCC", "OC"}));
}

}  // namespace

// The same statement asked for one field after another, row after row, and again
// once its table has the same names in another order: each answer is that field's.
TEST_F(PrimerValor, CadaCampoDeLaMismaSentencia) {
    const QString sql = QStringLiteral("SELECT * FROM P WHERE K = 1");
    cn->Execute("CREATE TABLE P (K int, A varchar(5), B varchar(5))");
    cn->Execute("INSERT INTO P VALUES (1, 'a', 'b')");
    const QString a = QStringLiteral("A");  // the same text object asked again
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        EXPECT_EQ(cn->PrimerValor(sql, a).valor, QVariant(QStringLiteral("a")));
        EXPECT_EQ(cn->PrimerValor(sql, a).valor, QVariant(QStringLiteral("a")));
        EXPECT_EQ(cn->PrimerValor(sql, "b").valor, QVariant(QStringLiteral("b")));
        EXPECT_EQ(cn->PrimerValor(sql, "C").estado, ado::PrimerDato::SinCampo);
        EXPECT_EQ(cn->PrimerValor(sql, a).valor, QVariant(QStringLiteral("a")));
    }
    cn->Execute("DROP TABLE P");
    cn->Execute("CREATE TABLE P (K int, B varchar(5), A varchar(5))");
    cn->Execute("INSERT INTO P VALUES (1, 'b2', 'a2')");
    EXPECT_EQ(cn->PrimerValor(sql, a).valor, QVariant(QStringLiteral("a2")));
    EXPECT_EQ(cn->PrimerValor(sql, "B").valor, QVariant(QStringLiteral("b2")));
    Comparar(sql, "A");
}
