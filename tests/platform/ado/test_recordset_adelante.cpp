// The forward-only recordset that steps its statement as it moves: the same rows,
// values and field types as the client recordset, lookups by name, the moves it
// refuses, and its failures (a bad statement, the connection closed under it).
#include "platform/ado/ado.h"
#include "support/soporte.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <sqlite3.h>

namespace {

class RecordsetAdelante : public soporte::PruebaConCarpeta {
protected:
    void SetUp() override {
        soporte::PruebaConCarpeta::SetUp();
        cn = soporte::AbrirEmbebida(Ruta("adelante.sqlite"));
        // (TC is a char(4): its values read padded with blanks to 4, as the server keeps them)
        cn->Execute("CREATE TABLE MOV (ID int IDENTITY(1,1) PRIMARY KEY, TC char(4) NOT NULL, FECHA datetime NULL, "
                    "IMPORTE money NULL, ANULADO bit NOT NULL DEFAULT 0, OBS varchar(20) NULL)");
        cn->Execute("INSERT INTO MOV (TC, FECHA, IMPORTE, ANULADO, OBS) VALUES ('FC', '15/03/2024 10:30:00', 1210.5, 0, 'uno')");
        cn->Execute("INSERT INTO MOV (TC, FECHA, IMPORTE, ANULADO, OBS) VALUES ('FCC', NULL, 10, 1, NULL)");
        cn->Execute("INSERT INTO MOV (TC, FECHA, IMPORTE, ANULADO, OBS) VALUES ('OC', '01/01/2024', NULL, 0, 'Muñoz')");
    }

    ado::RecordsetPtr Abrir(const QString& sql, int opciones = ado::adLeerAdelante) {
        auto rs = std::make_shared<ado::Recordset>();
        rs->Open(sql, cn, ado::adOpenForwardOnly, ado::adLockReadOnly, opciones);
        return rs;
    }
    // The client recordset: the whole result read at Open.
    ado::RecordsetPtr AbrirCliente(const QString& sql) {
        auto rs = std::make_shared<ado::Recordset>();
        rs->Open(sql, cn, ado::adOpenStatic, ado::adLockReadOnly, ado::adCmdText);
        return rs;
    }
    int Contar(ado::RecordsetPtr rs) {
        int n = 0;
        for (; !rs->Eof(); rs->MoveNext()) ++n;
        return n;
    }

    ado::ConnectionPtr cn;
};

TEST_F(RecordsetAdelante, DaLasMismasFilasValoresYTiposQueElRecordsetCliente) {
    const char* sentencias[] = {
        "SELECT * FROM MOV ORDER BY ID",
        "SELECT TC + '-' + OBS AS X, COUNT(*) AS N, MAX(FECHA) AS F, SUM(IMPORTE) AS S FROM MOV GROUP BY TC, OBS ORDER BY TC",
        "SELECT * FROM MOV WHERE 1 = 0",
    };
    for (const char* sql : sentencias) {
        SCOPED_TRACE(sql);
        auto cliente = AbrirCliente(sql);
        auto adelante = Abrir(sql);
        ASSERT_EQ(adelante->FieldCount(), cliente->FieldCount());
        for (int i = 0; i < cliente->FieldCount(); ++i) {
            EXPECT_EQ(adelante->Fields(i).Name, cliente->Fields(i).Name);
            EXPECT_EQ(adelante->Fields(i).Type, cliente->Fields(i).Type) << cliente->Fields(i).Name.toStdString();
        }
        EXPECT_EQ(adelante->Bof(), cliente->Bof());
        int filas = 0;
        for (; !cliente->Eof(); cliente->MoveNext(), adelante->MoveNext(), ++filas) {
            ASSERT_FALSE(adelante->Eof());
            for (int i = 0; i < cliente->FieldCount(); ++i) {
                const QVariant a = adelante->Fields(i).Value(), c = cliente->Fields(i).Value();
                EXPECT_EQ(a.isNull(), c.isNull());
                EXPECT_EQ(a, c) << cliente->Fields(i).Name.toStdString();
            }
        }
        EXPECT_TRUE(adelante->Eof());
        EXPECT_EQ(filas, cliente->RecordCount());
    }
}

TEST_F(RecordsetAdelante, CamposPorNombreSinImportarMayusculas) {
    auto rs = Abrir("SELECT TC, OBS AS Obs, IMPORTE AS tc FROM MOV ORDER BY ID");
    EXPECT_EQ(rs->Fields("tc").Value().toString(), "FC  ");  // the first of the name
    EXPECT_EQ(rs->Fields("TC").Value().toString(), "FC  ");
    EXPECT_EQ(rs->Value("OBS").toString(), "uno");
    EXPECT_EQ(rs->Value("obs").toString(), "uno");
    EXPECT_TRUE(rs->HasField("oBs"));
    EXPECT_FALSE(rs->HasField("IMPORTE"));
    try {
        rs->Fields("IMPORTE");
        FAIL() << "a missing field is an error";
    } catch (const plataforma::ErrorVB& e) {
        EXPECT_EQ(e.Number, ado::adErrItemNotFound);
    }
}

// Names read as the code writes them (UTF-8 literals, reused buffers), and accented
// names in another letter case.
TEST_F(RecordsetAdelante, CamposPorNombreEscritoEnElCodigo) {
    auto rs = Abrir("SELECT OBS AS Descripción, TC, IMPORTE FROM MOV ORDER BY ID");
    EXPECT_EQ(rs->Fields("DESCRIPCIÓN").Value().toString(), "uno");
    EXPECT_EQ(rs->Fields(QStringLiteral("descripción")).Value().toString(), "uno");
    EXPECT_FALSE(rs->HasField("DESCRIPCION"));
    char nombre[16] = "tc";
    EXPECT_EQ(rs->Fields(nombre).Value().toString(), "FC  ");
    std::snprintf(nombre, sizeof nombre, "importe");  // the same address, another name
    EXPECT_DOUBLE_EQ(rs->Fields(nombre).Value().toDouble(), 1210.5);
    std::snprintf(nombre, sizeof nombre, "importes");
    EXPECT_THROW(rs->Fields(nombre), plataforma::ErrorVB);
    // The same literal on a recordset with other fields.
    for (int vez = 0; vez < 2; ++vez) {
        auto otro = Abrir(vez == 0 ? "SELECT IMPORTE, TC FROM MOV ORDER BY ID" : "SELECT TC, ID AS tc FROM MOV ORDER BY ID");
        EXPECT_EQ(otro->Fields("TC").Value().toString(), "FC  ");
        EXPECT_EQ(otro->Fields(QStringLiteral("TC")).Value().toString(), "FC  ");
    }
}

// Texts kept by the caller keep their row's value while the recordset moves on
// (a column's text buffer is reused only when nobody holds it).
TEST_F(RecordsetAdelante, ValoresGuardadosNoCambianAlAvanzar) {
    cn->Execute("INSERT INTO MOV (TC, OBS) VALUES ('FC', 'cuatro')");
    cn->Execute("INSERT INTO MOV (TC, OBS) VALUES ('FC', 'ñu')");
    auto rs = Abrir("SELECT TC, OBS FROM MOV ORDER BY ID");
    std::vector<QVariant> guardados;
    QStringList leidos;
    for (; !rs->Eof(); rs->MoveNext()) {
        guardados.push_back(rs->Value("OBS"));
        leidos << rs->Value("TC").toString();
    }
    ASSERT_EQ(guardados.size(), 5u);
    EXPECT_EQ(guardados[0].toString(), "uno");
    EXPECT_TRUE(guardados[1].isNull());
    EXPECT_EQ(guardados[2].toString(), QStringLiteral("Muñoz"));
    EXPECT_EQ(guardados[3].toString(), "cuatro");
    EXPECT_EQ(guardados[4].toString(), QStringLiteral("ñu"));
    EXPECT_EQ(leidos, QStringList({"FC  ", "FCC ", "OC  ", "FC  ", "FC  "}));
}

// A text column read row after row reuses the memory of the row before: every text,
// also bytes that are not valid UTF-8, reads as QString::fromUtf8 reads its bytes.
TEST_F(RecordsetAdelante, TextosLeidosFilaTrasFilaComoLosLeeFromUtf8) {
    const QByteArray textos[] = {
        "Distribuidora del Sur S.A. y compañía",  // long first: room for the ones after
        "Pinturerías Núñez",
        "O'Brien Hnos.",
        "",
        "Aceros Patagónicos S.R.L. (depósito 16)",
        "abcdefghijklmnopñ",                    // the letter past the first sixteen bytes
        "Muñoz e hijos",                        // a letter within a first eight
        "Pintor Núñez",                         // a letter right after a first eight
        "abcdefghijklmnopqrñstuvwxyz",          // a letter within the eight after sixteen
        "ABCDEFGHIJKLMNOPQRSTUVWX",             // sixteen and eight ASCII, to the end
        "\xEF\xBB\xBF" "A con marca de orden",     // a byte order mark
        "corte al final \xC3",                  // a sequence cut short
        "byte suelto \xFF y \x80 aquí",
        "larga \xC0\xAF y sustituto \xED\xA0\x80",
        "cara \xF0\x9F\x98\x80 sonriente",
        "ASCII otra vez",
        "ñ",
    };
    auto* db = static_cast<sqlite3*>(cn->ManejadorNativo());
    ASSERT_NE(db, nullptr);
    sqlite3_exec(db, "CREATE TABLE TEXTOS (ID INTEGER PRIMARY KEY, S varchar(80) NULL)", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO TEXTOS (ID, S) VALUES (?, ?)", -1, &st, nullptr), SQLITE_OK);
    int id = 0;
    for (const QByteArray& t : textos) {
        sqlite3_bind_int(st, 1, ++id);
        sqlite3_bind_text(st, 2, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);  // the bytes as they are
        ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);

    auto rs = Abrir("SELECT S FROM TEXTOS ORDER BY ID");
    size_t k = 0;
    for (; !rs->Eof(); rs->MoveNext(), ++k) {
        ASSERT_LT(k, std::size(textos));
        const QVariant v = rs->Fields(0).Value();
        ASSERT_EQ(v.metaType(), QMetaType::fromType<QString>()) << k;
        EXPECT_EQ(v.toString(), QString::fromUtf8(textos[k])) << k;
    }
    EXPECT_EQ(k, std::size(textos));
}

// Dates read row after row: a date repeated from the row before, after a null or
// another date, reads as the client recordset reads it, and a date kept stays.
TEST_F(RecordsetAdelante, FechasRepetidasFilaTrasFila) {
    for (const char* f : {"'15/03/2024 10:30:00'", "'15/03/2024 10:30:00'", "NULL", "'15/03/2024 10:30:00'",
                          "'16/03/2024'", "'15/03/2024 10:30:00'", "'16/03/2024'"})
        cn->Execute(QStringLiteral("INSERT INTO MOV (TC, FECHA) VALUES ('RF', %1)").arg(QLatin1String(f)));
    const QString sql = QStringLiteral("SELECT FECHA FROM MOV WHERE TC = 'RF' ORDER BY ID");
    auto cliente = AbrirCliente(sql);
    auto rs = Abrir(sql);
    std::vector<QVariant> guardados;
    for (; !rs->Eof(); rs->MoveNext(), cliente->MoveNext()) {
        ASSERT_FALSE(cliente->Eof());
        guardados.push_back(rs->Fields(0).Value());
        EXPECT_EQ(rs->Fields(0).Value(), cliente->Fields(0).Value()) << guardados.size();
    }
    ASSERT_EQ(guardados.size(), 7u);
    const QDateTime quince(QDate(2024, 3, 15), QTime(10, 30)), dieciseis(QDate(2024, 3, 16), QTime(0, 0));
    EXPECT_EQ(guardados[0].toDateTime(), quince);
    EXPECT_EQ(guardados[1].toDateTime(), quince);
    EXPECT_TRUE(guardados[2].isNull());
    EXPECT_EQ(guardados[3].toDateTime(), quince);
    EXPECT_EQ(guardados[4].toDateTime(), dieciseis);
    EXPECT_EQ(guardados[5].toDateTime(), quince);
    EXPECT_EQ(guardados[6].toDateTime(), dieciseis);
}

TEST_F(RecordsetAdelante, SoloAvanza) {
    auto rs = Abrir("SELECT TC FROM MOV ORDER BY ID");
    EXPECT_EQ(rs->RecordCount(), -1);
    EXPECT_NO_THROW(rs->MoveFirst());  // still on the first row
    rs->MoveNext();
    EXPECT_EQ(rs->Value("TC").toString(), "FCC ");
    const struct {
        const char* que;
        std::function<void()> mover;
        long error;
    } casos[] = {
        {"MoveFirst", [&] { rs->MoveFirst(); }, ado::adErrFeatureNotAvailable},
        {"MovePrevious", [&] { rs->MovePrevious(); }, ado::adErrFeatureNotAvailable},
        {"MoveLast", [&] { rs->MoveLast(); }, ado::adErrFeatureNotAvailable},
        {"Update", [&] { rs->Fields("TC").SetValue("X"); }, ado::adErrFeatureNotAvailable},
    };
    for (const auto& c : casos) {
        try {
            c.mover();
            ADD_FAILURE() << c.que << " must be refused";
        } catch (const plataforma::ErrorVB& e) {
            EXPECT_EQ(e.Number, c.error) << c.que;
        }
    }
    EXPECT_EQ(rs->Value("TC").toString(), "FCC ");  // the refused moves left it where it was
    rs->MoveNext();
    rs->MoveNext();
    EXPECT_TRUE(rs->Eof());
    EXPECT_FALSE(rs->Bof());
    try {
        rs->MoveNext();
        FAIL() << "past the end";
    } catch (const plataforma::ErrorVB& e) {
        EXPECT_EQ(e.Number, ado::adErrNoCurrentRecord);
    }
    auto vacio = Abrir("SELECT TC FROM MOV WHERE TC = 'ZZ'");
    EXPECT_TRUE(vacio->Eof());
    EXPECT_TRUE(vacio->Bof());
    // A statement that returns no rows runs and leaves the recordset closed.
    auto cambio = Abrir("UPDATE MOV SET OBS = 'dos' WHERE TC = 'FCC'");
    EXPECT_EQ(cambio->State(), ado::adStateClosed);
    EXPECT_EQ(Abrir("SELECT OBS FROM MOV WHERE TC = 'FCC'")->Value("OBS").toString(), "dos");
}

TEST_F(RecordsetAdelante, EscribirMientrasSeLeeYVolverALeer) {
    auto rs = Abrir("SELECT ID, TC FROM MOV ORDER BY ID");
    int vistas = 0;
    for (; !rs->Eof(); rs->MoveNext(), ++vistas)
        cn->Execute(QStringLiteral("UPDATE MOV SET OBS = 'visto' WHERE ID = %1").arg(rs->Value("ID").toInt()));
    EXPECT_EQ(vistas, 3);
    EXPECT_EQ(Abrir("SELECT COUNT(*) AS N FROM MOV WHERE OBS = 'visto'")->Value("N").toInt(), 3);
    rs->Requery();
    EXPECT_EQ(rs->Value("TC").toString(), "FC  ");
    rs->Close();
    EXPECT_EQ(rs->State(), ado::adStateClosed);
}

// A column without a declared type whose first values are NULL takes the type of its
// first value: the rows up to it are read ahead, and the reading goes on from there
// in order, also when a write of the connection reads the rest into memory, and with
// the failure of a later row raised when that row is reached.
TEST_F(RecordsetAdelante, ColumnaSinTipoConNullAlPrincipio) {
    for (int i = 0; i < 6; ++i)
        cn->Execute(QStringLiteral("INSERT INTO MOV (TC, IMPORTE, OBS) VALUES ('R', %1, 'x')").arg(i < 3 ? "NULL" : QString::number(i)));
    const QString sql = QStringLiteral("SELECT ID, CAST(IMPORTE AS int) * 2 AS D FROM MOV WHERE TC = 'R' ORDER BY ID");
    for (bool escribir : {false, true}) {
        SCOPED_TRACE(escribir ? "with a write after the first row" : "read through");
        auto rs = Abrir(sql);
        EXPECT_EQ(rs->Fields("D").Type, ado::adInteger);
        EXPECT_EQ(rs->Fields("D").DefinedSize, 4);
        QStringList valores;
        for (; !rs->Eof(); rs->MoveNext()) {
            valores << (rs->Value("D").isNull() ? QStringLiteral("NULL") : rs->Value("D").toString());
            if (escribir && valores.size() == 1) cn->Execute("UPDATE MOV SET OBS = 'y' WHERE TC = 'R'");
        }
        EXPECT_EQ(valores, QStringList({"NULL", "NULL", "NULL", "6", "8", "10"}));
        EXPECT_EQ(AbrirCliente(sql)->Fields("D").Type, ado::adInteger);
    }
    // A row that fails while the rows are read ahead: the rows before it are given,
    // then its failure.
    cn->Execute("CREATE TABLE NUM (ID int NOT NULL PRIMARY KEY, N int NULL, M bigint NULL)");
    cn->Execute("INSERT INTO NUM (ID, N, M) VALUES (1, NULL, 1)");
    cn->Execute("INSERT INTO NUM (ID, N, M) VALUES (2, NULL, -9223372036854775808)");  // ABS overflows
    cn->Execute("INSERT INTO NUM (ID, N, M) VALUES (3, 4, 1)");
    auto rs = Abrir("SELECT ID, N * 2 AS D, ABS(M) AS A FROM NUM ORDER BY ID");
    EXPECT_EQ(rs->Value("ID").toInt(), 1);
    EXPECT_TRUE(rs->Value("D").isNull());
    EXPECT_THROW(rs->MoveNext(), plataforma::ErrorVB);
    EXPECT_TRUE(rs->Eof());
}

// Forward-only and read-only is the stepped reading whatever the options say; the
// whole result is read at Open when the caller asks for a static cursor.
TEST_F(RecordsetAdelante, EsLaLecturaPorOmision) {
    const int opciones[] = {ado::adCmdUnspecified, ado::adCmdText, ado::adLeerAdelante};
    for (int o : opciones) {
        SCOPED_TRACE(o);
        auto rs = Abrir("SELECT TC FROM MOV ORDER BY ID", o);
        EXPECT_EQ(rs->RecordCount(), -1);
        EXPECT_THROW(rs->MoveLast(), plataforma::ErrorVB);
    }
    auto sinTipo = std::make_shared<ado::Recordset>();
    sinTipo->Open("SELECT TC FROM MOV", cn);
    EXPECT_EQ(sinTipo->RecordCount(), -1);
    auto cliente = AbrirCliente("SELECT TC FROM MOV ORDER BY ID");
    EXPECT_EQ(cliente->RecordCount(), 3);
    cliente->MoveLast();
    EXPECT_EQ(cliente->Value("TC").toString(), "OC  ");
    cliente->MoveFirst();
    EXPECT_EQ(cliente->Value("TC").toString(), "FC  ");
}

// What the connection does while a stepped read is open: a write commits at once
// (another workstation sees it), a transaction rolled back does not cut the read
// short, and the read gives the rows as they were when it was opened.
TEST_F(RecordsetAdelante, LaConexionTrabajaMientrasSeLee) {
    struct Caso {
        const char* que;
        std::function<void()> hacer;
    };
    auto otra = soporte::AbrirEmbebida(Ruta("adelante.sqlite"));
    const Caso casos[] = {
        {"una escritura sin transaccion",
         [&] {
             cn->Execute("INSERT INTO MOV (TC, OBS) VALUES ('XX', 'nueva')");
             EXPECT_EQ(otra->Execute("SELECT COUNT(*) FROM MOV WHERE TC = 'XX'")->Fields(0).Value().toInt(), 1);
             cn->Execute("DELETE FROM MOV WHERE TC = 'XX'");
         }},
        {"una transaccion deshecha",
         [&] {
             cn->BeginTrans();
             cn->Execute("DELETE FROM MOV");
             cn->RollbackTrans();
         }},
        {"una transaccion confirmada en un lote",
         [&] {
             cn->Execute("BEGIN TRANSACTION\nUPDATE MOV SET OBS = 'lote'\nCOMMIT TRANSACTION");
             EXPECT_EQ(otra->Execute("SELECT COUNT(*) FROM MOV WHERE OBS = 'lote'")->Fields(0).Value().toInt(), 3);
         }},
        {"una tabla nueva", [&] { cn->Execute("CREATE TABLE OTRA_MAS (X int NULL)"); }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        auto rs = Abrir("SELECT ID, TC FROM MOV ORDER BY ID");
        ASSERT_EQ(rs->Value("TC").toString(), "FC  ");
        c.hacer();
        EXPECT_EQ(rs->Value("TC").toString(), "FC  ");
        QStringList tipos;
        for (; !rs->Eof(); rs->MoveNext()) tipos << rs->Value("TC").toString();
        EXPECT_EQ(tipos, QStringList({"FC  ", "FCC ", "OC  "}));
    }
    otra->Close();
}

// Two readers of the same statement at once each step their own; the statement is
// used again after each one ends.
TEST_F(RecordsetAdelante, DosLecturasDeLaMismaSentencia) {
    const QString sql = "SELECT TC FROM MOV ORDER BY ID";
    auto a = Abrir(sql);
    a->MoveNext();
    auto b = Abrir(sql);
    EXPECT_EQ(a->Value("TC").toString(), "FCC ");
    EXPECT_EQ(b->Value("TC").toString(), "FC  ");
    EXPECT_EQ(Contar(b), 3);
    EXPECT_EQ(Contar(a), 2);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Contar(Abrir(sql)), 3);
    // The table dropped and made again with other columns: the statement is prepared anew.
    cn->Execute("DROP TABLE MOV");
    cn->Execute("CREATE TABLE MOV (EXTRA int NULL, TC varchar(4) NULL, ID int NULL)");
    cn->Execute("INSERT INTO MOV VALUES (1, 'ZZ', 7)");
    auto c = Abrir(sql);
    EXPECT_EQ(c->Value("TC").toString(), "ZZ");
    EXPECT_EQ(Contar(c), 1);
}

TEST_F(RecordsetAdelante, FallasDeLaSentenciaYDeLaConexion) {
    try {
        Abrir("SELECT X FROM NO_HAY");
        FAIL() << "a missing table is an error";
    } catch (const plataforma::ErrorVB&) {
        ASSERT_EQ(cn->errors().Count(), 1);
        EXPECT_EQ(cn->errors()[0].NativeError, 208);
    }
    // The connection closed while the rows are read: the next move fails, it does
    // not pass for the end of the rows.
    auto rs = Abrir("SELECT TC FROM MOV ORDER BY ID");
    EXPECT_EQ(rs->Value("TC").toString(), "FC  ");
    rs->MoveNext();  // the second row was read when the first was left
    cn->Close();
    EXPECT_THROW(rs->MoveNext(), plataforma::ErrorVB);
}

}  // namespace
