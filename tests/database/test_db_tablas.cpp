// Table lookups on a real database: type codes, trimming, conditions, apostrophes
// in typed values, the caller's recordset and the lookups' own error box.
#include "prueba_db.h"

namespace {

const char* kEsquema =
    "CREATE TABLE CLIENTES (Codigo varchar(10), Nombre varchar(40), Alta datetime, Saldo float, Nota varchar(20));"
    "INSERT INTO CLIENTES VALUES ('  C1 ', 'O''Brien', '15/03/2024', 12, 'uno');"
    "INSERT INTO CLIENTES VALUES ('C2', 'Perez', '16/03/2024', 0.5, '');"
    "INSERT INTO CLIENTES VALUES ('123', 'Numerico', '17/03/2024', 123, NULL);"
    "CREATE TABLE MA_CUENTAS (Codigo varchar(10), Nombre varchar(40));"
    "CREATE TABLE SS_MA_CUENTAS (Codigo varchar(10), Nombre varchar(40));"
    "INSERT INTO MA_CUENTAS VALUES ('1', 'REAL');"
    "INSERT INTO SS_MA_CUENTAS VALUES ('2', 'RESTRINGIDA');";

}  // namespace

class Tablas : public PruebaDB {
protected:
    void SetUp() override {
        PruebaDB::SetUp();
        CrearBase("PRUEBA", kEsquema);
        AbrirPrincipal("PRUEBA");
    }
};

TEST_F(Tablas, ExisteEnTablaPorTipo) {
    struct Caso {
        const char* valor;
        const char* campo;
        QVariant tipo;
        bool existe;
    } casos[] = {
        {" C1  ", "Codigo", 8, true},           // both sides trimmed
        {"C1", "Codigo", "8", true},            // the code compared as text
        {"C3", "Codigo", 8, false},
        {"O'Brien", "Nombre", 8, true},         // a typed apostrophe is a value
        {"x' OR '1'='1", "Nombre", 8, false},   // and never SQL
        {"'15/03/2024'", "Alta", 7, true},      // a ready literal
        {"'18/03/2024'", "Alta", 7, false},
        {"12abc", "Saldo", 3, true},            // the number the text begins with
        {"", "Saldo", 3, false},                // empty reads as 0
        {"0.5", "Saldo", 5, true},  // into the statement as 0.5 whatever the regional form
        {"12", "Saldo", 4, true},
        {"123", "Codigo", 20, true},            // any other code: the value as written
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor);
        EXPECT_EQ(gBaseDatos->ExisteEnTabla("CLIENTES", c.valor, c.campo, nullptr, c.tipo), c.existe);
    }
    EXPECT_TRUE(Mensajes().empty());
}

TEST_F(Tablas, ExisteEnTablaSTNoRecortaNiRedirige) {
    EXPECT_FALSE(gBaseDatos->ExisteEnTablaST("CLIENTES", "C1", "Codigo", nullptr, 8));
    EXPECT_TRUE(gBaseDatos->ExisteEnTablaST("CLIENTES", "  C1", "Codigo", nullptr, 8));  // trailing blanks ignored by the server
    EXPECT_TRUE(gBaseDatos->ExisteEnTablaST("CLIENTES", "O'Brien", "Nombre", nullptr, 8));
    EXPECT_TRUE(gBaseDatos->ExisteEnTablaST("CLIENTES", "123", "Saldo", nullptr, 3));
    // No synonyms: the real table is read by a non-administrator.
    EXPECT_TRUE(gBaseDatos->ExisteEnTablaST("MA_CUENTAS", "1", "Codigo", nullptr, 8));
    EXPECT_TRUE(gBaseDatos->ExisteEnTabla("MA_CUENTAS", "2", "Codigo", nullptr, 8));   // SS_MA_CUENTAS
    EXPECT_FALSE(gBaseDatos->ExisteEnTabla("MA_CUENTAS", "1", "Codigo", nullptr, 8));
    // The main instance's connection, whatever instance asks.
    DB_Dll otra;
    EXPECT_TRUE(otra.ExisteEnTablaST("CLIENTES", "C2", "Codigo", nullptr, 8));
}

TEST_F(Tablas, ExisteEnTablaConCondicion) {
    for (bool st : {false, true}) {
        auto existe = [&](const QString& condicion) {
            return st ? gBaseDatos->ExisteEnTablaST("CLIENTES", "ignorado", "Nada", nullptr, 8, condicion)
                      : gBaseDatos->ExisteEnTabla("CLIENTES", "ignorado", "Nada", nullptr, 8, condicion);
        };
        EXPECT_TRUE(existe("Nombre = 'Perez'"));
        EXPECT_TRUE(existe(" WHERE Nombre = 'Perez'"));
        EXPECT_FALSE(existe("Nombre = 'Gomez'"));
    }
}

TEST_F(Tablas, ExisteEnTablaDejaElRecordsetAbierto) {
    auto rs = std::make_shared<ado::Recordset>();
    rs->Open("SELECT * FROM CLIENTES", gBaseDatos->gCnn, ado::adOpenDynamic, ado::adLockOptimistic);
    // Not read-only: reopened with the cursor and lock it had; rows editable.
    EXPECT_TRUE(gBaseDatos->ExisteEnTabla("CLIENTES", "C2", "Codigo", &rs, 8, QString(), false));
    ASSERT_EQ(rs->State(), ado::adStateOpen);
    EXPECT_EQ(rs->CursorType(), ado::adOpenDynamic);
    EXPECT_EQ(rs->LockType(), ado::adLockOptimistic);
    EXPECT_EQ(rs->Fields("Nombre").Value().toString(), "Perez");
    rs->Fields("Nota").SetValue("editada");
    rs->Update();
    EXPECT_EQ(gBaseDatos->DatosTabla("CLIENTES", "C2", "Nota", "Codigo", 8), "editada");
    // Read-only: forward-only, read-only.
    EXPECT_FALSE(gBaseDatos->ExisteEnTabla("CLIENTES", "C9", "Codigo", &rs, 8, QString(), true));
    EXPECT_EQ(rs->State(), ado::adStateOpen);
    EXPECT_EQ(rs->LockType(), ado::adLockReadOnly);
    // A null recordset gets one.
    ado::RecordsetPtr nuevo;
    EXPECT_TRUE(gBaseDatos->ExisteEnTablaST("CLIENTES", "C2", "Codigo", &nuevo, 8));
    ASSERT_TRUE(nuevo);
    EXPECT_EQ(nuevo->Fields("Nombre").Value().toString(), "Perez");
}

TEST_F(Tablas, ExisteEnTablaErrorConSuCaja) {
    Guion().ResponderMensaje(plataforma::vbRetry);
    Guion().ResponderMensaje(plataforma::vbAbort);
    EXPECT_FALSE(gBaseDatos->ExisteEnTabla("NOEXISTE", "1", "Codigo", nullptr, 8));
    const auto m = Mensajes();
    ASSERT_EQ(m.size(), 2u);
    for (const auto& d : m) {
        EXPECT_EQ(d.titulo, "Aviso al Operador");
        EXPECT_EQ(d.estilo, 18);
        EXPECT_TRUE(d.texto.contains("NOEXISTE"));
    }
    EXPECT_FALSE(QFile::exists(RutaLog()));  // nothing logged
}

TEST_F(Tablas, DatosTablaPorTipoYCondicion) {
    struct Caso {
        const char* valor;
        const char* devuelto;
        const char* campo;
        QVariant tipo;
        const char* condicion;
        bool usaTrim;
        const char* esperado;
    } casos[] = {
        {" C1 ", "Nombre", "Codigo", 8, "", true, "O'Brien"},
        {"C1", "Nombre", "Codigo", 8, "", false, ""},           // untrimmed field does not match
        {"  C1 ", "Nombre", "Codigo", 8, "", false, "O'Brien"},
        {"O'Brien", "Codigo", "Nombre", 8, "", true, "  C1 "},  // the value is not trimmed
        {"123", "Nombre", "Saldo", 3, "", true, "Numerico"},
        {"0.5", "Codigo", "Saldo", 5, "", true, "C2"},
        {"C2", "Nota", "Codigo", 8, "", true, ""},             // an empty field
        {"C9", "Nombre", "Codigo", 8, "", true, ""},           // no row
        {"123", "Nota", "Codigo", 8, "", true, ""},            // Null
        {"C2", "Nombre", "Codigo", 8, "Saldo > 1", true, ""},  // " AND " + condition
        {"C2", "Nombre", "Codigo", 8, "Saldo < 1", true, "Perez"},
        {"C2", "Nombre", "Codigo", 8, "   ", true, "Perez"},   // blank condition: nothing added
        {"12", "Nombre", "Saldo", 20, "", true, "O'Brien"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.valor) + " / " + c.devuelto);
        EXPECT_EQ(gBaseDatos->DatosTabla("CLIENTES", c.valor, c.devuelto, c.campo, c.tipo, c.condicion, c.usaTrim),
                  QString::fromUtf8(c.esperado));
    }
    EXPECT_TRUE(Mensajes().empty());
}

TEST_F(Tablas, DatosTablaRedirigeYNoEscapaDelLiteral) {
    EXPECT_EQ(gBaseDatos->DatosTabla("MA_CUENTAS", "2", "Nombre", "Codigo", 8), "RESTRINGIDA");
    EXPECT_EQ(gBaseDatos->DatosTabla("@Admin_MA_CUENTAS", "1", "Nombre", "Codigo", 8), "REAL");
    EXPECT_EQ(gBaseDatos->DatosTabla("CLIENTES", "x' OR Codigo = 'C2", "Nombre", "Codigo", 8), "");
    EXPECT_TRUE(Mensajes().empty());
}

TEST_F(Tablas, DatosTablaErrores) {
    // A field that is not in the row: its own box unless ignored.
    EXPECT_EQ(gBaseDatos->DatosTabla("CLIENTES", "C2", "NoEsCampo", "Codigo", 8, QString(), true, true), "");
    EXPECT_TRUE(Mensajes().empty());
    Guion().ResponderMensaje(plataforma::vbAbort);
    EXPECT_EQ(gBaseDatos->DatosTabla("CLIENTES", "C2", "NoEsCampo", "Codigo", 8, QString(), true, false), "");
    ASSERT_EQ(Mensajes().size(), 1u);
    EXPECT_EQ(Mensajes()[0].titulo, "Aviso al Operador");
    EXPECT_EQ(Mensajes()[0].estilo, 18);
    // The text of the recordset's error for a field it does not have.
    EXPECT_EQ(Mensajes()[0].texto, ado::ErrorCampoInexistente().Description);
    EXPECT_EQ(ado::ErrorCampoInexistente().Number, ado::adErrItemNotFound);
    // Retry reads again (the same error, the same box), Ignore goes on to the close;
    // the next lookup finds its row.
    Guion().Limpiar();
    Guion().ResponderMensaje(plataforma::vbRetry);
    Guion().ResponderMensaje(plataforma::vbIgnore);
    EXPECT_EQ(gBaseDatos->DatosTabla("CLIENTES", "C2", "NoEsCampo", "Codigo", 8, QString(), true, false), "");
    ASSERT_EQ(Mensajes().size(), 2u);
    EXPECT_EQ(Mensajes()[1].titulo, "Aviso al Operador");
    EXPECT_EQ(gBaseDatos->DatosTabla("CLIENTES", "C2", "Nombre", "Codigo", 8), "Perez");
    EXPECT_EQ(Mensajes().size(), 2u);

    // A date between "#" signs is not SQL Server text: the open fails in
    // AbrirRecordset's own box and the answer is empty.
    Guion().Limpiar();
    EXPECT_EQ(gBaseDatos->DatosTabla("CLIENTES", " 15/03/2024 ", "Codigo", "Alta", 7), "");
    ASSERT_EQ(Mensajes().size(), 1u);
    EXPECT_TRUE(Mensajes()[0].titulo.contains("AbrirRecordset"));

    // An instance that was never opened gives the empty text.
    Guion().Limpiar();
    DB_Dll cerrada;
    EXPECT_EQ(cerrada.DatosTabla("CLIENTES", "C2", "Nombre", "Codigo", 8), "");
}

// Whether the operator left the lookup at one of its boxes, told to a caller that
// makes one lookup after another: the open's box (a table that is not there) and the
// read's own box (a field the row does not have), by answer.
TEST_F(Tablas, DatosTablaDiceSiSeLaInterrumpio) {
    using plataforma::vbAbort, plataforma::vbCancel, plataforma::vbIgnore, plataforma::vbRetry;
    struct Caso {
        const char* tabla;
        const char* campo;
        std::vector<int> respuestas;
        const char* titulo;  // a part of every box's title
        bool interrumpida;
    } casos[] = {
        {"NOESTA", "Nombre", {vbAbort}, "AbrirRecordset", true},
        {"NOESTA", "Nombre", {vbCancel}, "AbrirRecordset", true},  // a box closed some other way
        {"NOESTA", "Nombre", {vbIgnore}, "AbrirRecordset", false},
        {"NOESTA", "Nombre", {vbRetry, vbAbort}, "AbrirRecordset", true},
        {"NOESTA", "Nombre", {vbRetry, vbIgnore}, "AbrirRecordset", false},
        {"CLIENTES", "NoEsCampo", {vbAbort}, "Aviso al Operador", true},
        {"CLIENTES", "NoEsCampo", {vbRetry, vbAbort}, "Aviso al Operador", true},
        {"CLIENTES", "NoEsCampo", {vbIgnore}, "Aviso al Operador", false},
        {"CLIENTES", "Nombre", {}, "", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.tabla) + " " + c.campo + " " + std::to_string(c.respuestas.empty() ? 0 : c.respuestas.front()));
        Guion().Limpiar();
        for (int r : c.respuestas) Guion().ResponderMensaje(r);
        bool interrumpida = !c.interrumpida;
        const QString valor = gBaseDatos->DatosTabla(QString::fromLatin1(c.tabla), "C2", QString::fromLatin1(c.campo),
                                                     "Codigo", 8, QString(), true, false, interrumpida);
        EXPECT_EQ(interrumpida, c.interrumpida);
        EXPECT_EQ(valor, c.respuestas.empty() ? QStringLiteral("Perez") : QString());
        const auto m = Mensajes();
        EXPECT_EQ(m.size(), c.respuestas.size());
        for (const auto& caja : m) EXPECT_TRUE(caja.titulo.contains(QString::fromLatin1(c.titulo))) << caja.titulo.toStdString();
    }
}

TEST_F(Tablas, DatosTablaMientrasOtraLecturaSigueAbierta) {
    // A list read forward row by row, each row looking up another table (and its own)
    // on the same connection: the list reads all its rows.
    ado::RecordsetPtr lista;
    gBaseDatos->AbrirRecordset(QStringLiteral("SELECT Codigo, Nombre FROM CLIENTES ORDER BY Nombre"), lista);
    ASSERT_EQ(lista->State(), ado::adStateOpen);
    QStringList vistos;
    for (; !lista->Eof(); lista->MoveNext()) {
        const QString codigo = lista->Fields("Codigo").Value().toString();
        vistos << codigo;
        EXPECT_EQ(gBaseDatos->DatosTabla("CLIENTES", codigo, "nombre", "Codigo", 8, QString(), false),
                  lista->Fields("Nombre").Value().toString());
        EXPECT_EQ(gBaseDatos->DatosTabla("MA_CUENTAS", "9", "Nombre", "Codigo", 8), "");  // no row
        EXPECT_EQ(gBaseDatos->DatosTabla("CLIENTES", codigo, "NoEsCampo", "Codigo", 8, QString(), false, true), "");
    }
    EXPECT_EQ(vistos, (QStringList{"123", "  C1 ", "C2"}));
    EXPECT_TRUE(Mensajes().empty());
}
