// Code searches on a real database, with the article-view rule.
#include "prueba_db.h"

// VACIA is empty. CODIGOS holds zero-padded text codes. ARTICULOS holds codes with leading blanks
// or a leading zero, and v_ma_articulos is a view over it. The main instance is opened as
// administrator.
class Codigos : public PruebaDB {
protected:
    void SetUp() override {
        PruebaDB::SetUp();
        CrearBase("PRUEBA",
                  "CREATE TABLE VACIA (Codigo varchar(10), Fecha datetime);"
                  "CREATE TABLE CODIGOS (Codigo varchar(10), Activo int);"
                  "INSERT INTO CODIGOS VALUES ('000123', 1);"
                  "INSERT INTO CODIGOS VALUES ('000045', 1);"
                  "INSERT INTO CODIGOS VALUES ('000200', 0);"
                  "CREATE TABLE ARTICULOS (idarticulo varchar(10), Rubro varchar(10), Activo int);"
                  "INSERT INTO ARTICULOS VALUES ('  12', '0A', 1);"
                  "INSERT INTO ARTICULOS VALUES (' 100', '0B', 1);"
                  "INSERT INTO ARTICULOS VALUES ('0999', '0C', 1);"
                  "INSERT INTO ARTICULOS VALUES (' 500', '0D', 0);"
                  "CREATE VIEW v_ma_articulos AS SELECT * FROM ARTICULOS;");
        AbrirPrincipal("PRUEBA", true);
    }
};

TEST_F(Codigos, TablaVaciaDaCero) {
    // An empty table gives 0.0 from all three searches. With type 7 the null maximum comes back as
    // empty text.
    EXPECT_EQ(gBaseDatos->BuscaMaximo("VACIA", "Codigo"), QVariant(0.0));
    EXPECT_EQ(gBaseDatos->BuscaMinimo("VACIA", "Codigo"), QVariant(0.0));
    EXPECT_EQ(gBaseDatos->BuscaUltimoCodigo("VACIA", "Codigo", QVariant(), ""), QVariant(0.0));
    // Type 7: the value as stored, a null read as the empty text.
    EXPECT_EQ(gBaseDatos->BuscaMaximo("VACIA", "Fecha", 7), QVariant(QString()));
}

TEST_F(Codigos, MaximoMinimoYUltimoComoNumero) {
    // Text codes are read as numbers, so "000200" gives 200. Type 8 gives the same number. Type 7,
    // even when passed as the text "7", returns the stored text.
    EXPECT_EQ(gBaseDatos->BuscaMaximo("CODIGOS", "Codigo").toDouble(), 200.0);
    EXPECT_EQ(gBaseDatos->BuscaMaximo("CODIGOS", "Codigo", 8).toDouble(), 200.0);
    EXPECT_EQ(gBaseDatos->BuscaMaximo("CODIGOS", "Codigo", "7"), QVariant("000200"));
    QString activos = " Activo = 1 ";
    // The condition limits the search to active rows, so the result is 123. The caller's condition
    // is left untouched because CODIGOS is not the article view.
    EXPECT_EQ(gBaseDatos->BuscaMaximo("CODIGOS", "Codigo", QVariant(), &activos).toDouble(), 123.0);
    EXPECT_EQ(activos, " Activo = 1 ");  // not the article view: unchanged
    EXPECT_EQ(gBaseDatos->BuscaMinimo("CODIGOS", "Codigo").toDouble(), 45.0);
    // BuscaMinimo ignores the type argument and still returns the number 200 for the inactive row.
    EXPECT_EQ(gBaseDatos->BuscaMinimo("CODIGOS", "Codigo", 7, "Activo = 0").toDouble(), 200.0);  // Tipo ignored
    // A blank condition given adds no WHERE.
    QString blanca = "  ";
    EXPECT_EQ(gBaseDatos->BuscaMaximo("CODIGOS", "Codigo", QVariant(), &blanca).toDouble(), 200.0);
    EXPECT_EQ(gBaseDatos->BuscaMinimo("CODIGOS", "Codigo", QVariant(), "").toDouble(), 45.0);
    EXPECT_EQ(gBaseDatos->BuscaUltimoCodigo("CODIGOS", "Codigo", QVariant(), "Activo = 1").toDouble(), 123.0);
    EXPECT_EQ(gBaseDatos->BuscaUltimoCodigo("CODIGOS", "Codigo", QVariant(), "   ").toDouble(), 200.0);  // no WHERE
}

TEST_F(Codigos, VistaDeArticulosSaltaCodigosConCero) {
    // The view name matches in any case. With no condition given, nothing is narrowed, so the
    // inactive " 500" wins.
    EXPECT_EQ(gBaseDatos->BuscaMaximo("V_MA_ARTICULOS", "idarticulo").toDouble(), 500.0);
    QString condicion = "Activo = 1";
    // The narrowing clause is appended with " and " and written back to the caller. '0999' is
    // dropped and ' 500' is inactive, leaving 100.
    EXPECT_EQ(gBaseDatos->BuscaMaximo("v_ma_articulos", "idarticulo", QVariant(), &condicion).toDouble(), 100.0);
    EXPECT_EQ(condicion, "Activo = 1 and substring(ltrim(idarticulo),1,1)<>'0'");
    QString vacia;
    // An empty condition receives the clause alone, with a leading blank. ' 500' is no longer
    // excluded, so the result is 500.
    EXPECT_EQ(gBaseDatos->BuscaMaximo("v_ma_articulos", "idarticulo", QVariant(), &vacia).toDouble(), 500.0);
    EXPECT_EQ(vacia, " substring(ltrim(idarticulo),1,1)<>'0'");
}

TEST_F(Codigos, VistaDeArticulosConOtraColumnaTermina) {
    // Every Rubro begins with "0": the narrowing on idarticulo cannot change that;
    // the search narrows once and answers with what it found.
    QString condicion = "Activo = 1";
    EXPECT_EQ(gBaseDatos->BuscaMaximo("V_MA_ARTICULOS", "Rubro", QVariant(), &condicion).toDouble(), 0.0);
    EXPECT_EQ(condicion, "Activo = 1 and substring(ltrim(idarticulo),1,1)<>'0'");
    // Type 7 without a condition returns the stored text, and "0D" is the largest.
    EXPECT_EQ(gBaseDatos->BuscaMaximo("V_MA_ARTICULOS", "Rubro", 7), QVariant("0D"));
}

TEST_F(Codigos, ErroresVanAlLlamador) {
    // An unknown column or table throws ErrorVB to the caller, and no box is shown.
    EXPECT_THROW(gBaseDatos->BuscaMaximo("CODIGOS", "NoEsColumna"), plataforma::ErrorVB);
    EXPECT_THROW(gBaseDatos->BuscaMinimo("NOEXISTE", "Codigo"), plataforma::ErrorVB);
    EXPECT_THROW(gBaseDatos->BuscaUltimoCodigo("NOEXISTE", "Codigo", QVariant(), ""), plataforma::ErrorVB);
    EXPECT_TRUE(Mensajes().empty());
}
