// Schema operations on a real database.
#include "prueba_db.h"

class Esquema : public PruebaDB {
protected:
    // Builds PRUEBA with a users table, an MV_X table holding one row and a view over it, then
    // opens it as the main instance, so every test starts from the same schema.
    void SetUp() override {
        PruebaDB::SetUp();
        CrearBase("PRUEBA",
                  "CREATE TABLE TA_USUARIOS (nombre varchar(30), Administrador varchar(10));"
                  "CREATE TABLE MV_X (Id int);"
                  "INSERT INTO MV_X VALUES (1);"
                  "CREATE VIEW V_X AS SELECT Id FROM MV_X;");
        AbrirPrincipal("PRUEBA");
    }
};

// The lookup trims the name and ignores letter case; an empty name is never found.
TEST_F(Esquema, ExisteTablaDB) {
    EXPECT_TRUE(gBaseDatos->ExisteTablaDB(" ta_usuarios "));
    EXPECT_TRUE(gBaseDatos->ExisteTablaDB("TA_USUARIOS"));
    EXPECT_TRUE(gBaseDatos->ExisteTablaDB("v_x"));  // views count
    EXPECT_FALSE(gBaseDatos->ExisteTablaDB("TA_OTRA"));
    EXPECT_FALSE(gBaseDatos->ExisteTablaDB(""));
}

// Field names are trimmed and matched in any case; an unknown table answers False.
TEST_F(Esquema, ExisteCampoDB) {
    EXPECT_TRUE(gBaseDatos->ExisteCampoDB("ta_usuarios", " ADMINISTRADOR "));
    EXPECT_FALSE(gBaseDatos->ExisteCampoDB("ta_usuarios", "Clave"));
    EXPECT_FALSE(gBaseDatos->ExisteCampoDB("NOEXISTE", "nombre"));
    // An Oracle provider on the main instance answers True without looking.
    gBaseDatos->gProveedor = "OraOLEDB.Oracle.1";
    EXPECT_TRUE(gBaseDatos->ExisteCampoDB("NOEXISTE", "nada"));
}

// Not Null columns get a DEFAULT constraint named DF_<table>_<field>, here defaulting to 0, while
// a nullable column without a default gets none. Names are pasted unchanged, blanks included.
TEST_F(Esquema, TextoDeAddField) {
    EXPECT_EQ(DB_Dll::TextoAddField("MV_X", "Importe", "float", false, 0),
              "ALTER TABLE dbo.MV_X ADD Importe float Not Null  CONSTRAINT DF_MV_X_Importe DEFAULT (0)");
    EXPECT_EQ(DB_Dll::TextoAddField(" MV_X ", "Nota", "varchar(10)", true),
              "ALTER TABLE dbo. MV_X  ADD Nota varchar(10) Null ");
    EXPECT_EQ(DB_Dll::TextoAddField("MV_X", " Nota ", "varchar(10)", true, "'x'"),
              "ALTER TABLE dbo.MV_X ADD  Nota  varchar(10) Null  CONSTRAINT DF_MV_X_Nota DEFAULT ('x')");
}

// VerCampoDB answers True whether it added the column, was not asked to, or found no table; only
// ExisteCampoDB shows what changed, and none of these paths opens a box.
TEST_F(Esquema, AddFieldYVerCampoDBEnLaBase) {
    gBaseDatos->AddField("MV_X", "Importe", "float", false, 0);
    EXPECT_EQ(gBaseDatos->gCnn->errors().Count(), 0);
    EXPECT_TRUE(gBaseDatos->ExisteCampoDB("MV_X", "Importe"));
    EXPECT_EQ(gBaseDatos->DatosTabla("MV_X", "1", "Importe", "Id", 3), "0");  // the default filled the row

    EXPECT_TRUE(gBaseDatos->VerCampoDB("MV_X", "Nota", true, "varchar(10)", true, "'sin nota'"));
    EXPECT_TRUE(gBaseDatos->ExisteCampoDB("MV_X", "Nota"));
    EXPECT_EQ(gBaseDatos->DatosTabla("MV_X", "1", "Nota", "Id", 3), "sin nota");

    EXPECT_TRUE(gBaseDatos->VerCampoDB("MV_X", "Otra", false, "int", true));  // not asked to add
    EXPECT_FALSE(gBaseDatos->ExisteCampoDB("MV_X", "Otra"));
    EXPECT_TRUE(gBaseDatos->VerCampoDB("NOEXISTE", "Otra", true, "int", true));  // missing table: nothing
    EXPECT_FALSE(gBaseDatos->ExisteTablaDB("NOEXISTE"));
    EXPECT_TRUE(Mensajes().empty());
}

// With the connection closed the check itself errors, so the box comes from the main instance's
// error handler.
TEST_F(Esquema, ErroresVanALaCajaDeLaInstanciaPrincipal) {
    // A closed connection: the check fails, the box names the routine, and leaving
    // answers False.
    gBaseDatos->gCnn->Close();
    Guion().ResponderMensaje(plataforma::vbAbort);
    EXPECT_FALSE(gBaseDatos->ExisteTablaDB("TA_USUARIOS"));
    ASSERT_EQ(Mensajes().size(), 1u);
    EXPECT_TRUE(Mensajes()[0].titulo.contains(" - VerificaCampos Aviso al operador!!! - 5 "));
}
