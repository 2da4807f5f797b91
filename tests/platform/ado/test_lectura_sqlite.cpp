// The engine's reading of a statement's columns and values: a column without a
// declared type takes the type its statement's rewrite gives it, and each of its
// values is read as that type (a text that looks like a date stays a text, an integer
// column whose first value is NULL is an integer), row by row and through the cursor.
#include "platform/ado/lectura_sqlite.h"
#include "support/soporte.h"

#include <QFile>

#include <sqlite3.h>

using namespace ado;

namespace {

class LecturaSqlite : public soporte::PruebaConCarpeta {
protected:
    void SetUp() override {
        soporte::PruebaConCarpeta::SetUp();
        ASSERT_EQ(sqlite3_open(QFile::encodeName(Ruta("lectura.sqlite")).constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TABLE TE (ID INT, V VARCHAR(20), N INT);"
                               "INSERT INTO TE VALUES (1, '2024-12-31', NULL), (2, 'abc', 3), (3, NULL, 4);",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    void TearDown() override {
        sqlite3_close(db);
        soporte::PruebaConCarpeta::TearDown();
    }
    sqlite::Sentencia Preparar(const char* sql) {
        sqlite::Sentencia st;
        EXPECT_EQ(st.Preparar(db, sql), SQLITE_OK) << sqlite3_errmsg(db);
        return st;
    }

    static constexpr const char* kSql = "SELECT ifnull(V, '') AS W, N * 2 AS D, ID FROM TE ORDER BY ID";
    sqlite3* db = nullptr;
};

}  // namespace

TEST_F(LecturaSqlite, LasColumnasTomanElTipoDeLaSentencia) {
    const std::vector<int> tipos = {adVarWChar, adInteger, adEmpty};
    sqlite::Sentencia st = Preparar(kSql);
    const sqlite::ColumnasPtr c = sqlite::LeerCampos(st.get(), &tipos);
    ASSERT_EQ(c->campos.size(), 3u);
    EXPECT_EQ(c->campos[0].Type, adVarWChar);
    EXPECT_EQ(c->campos[1].Type, adInteger);
    EXPECT_EQ(c->campos[1].DefinedSize, 4);
    EXPECT_EQ(c->campos[2].Type, adInteger);  // declared: the rewrite's adEmpty does not matter
    EXPECT_EQ(c->sinDeclarar, std::vector<bool>({false, false, false}));
    EXPECT_EQ(c->largoDeValores, std::vector<bool>({true, false, false}));  // a text's size comes from its values

    // Rows read whole (Execute, the client recordset).
    sqlite::CacheFechas fechas;
    std::vector<Variant> fila;
    ASSERT_EQ(sqlite3_step(st.get()), SQLITE_ROW);
    sqlite::LeerFila(st.get(), c->campos, fila, fechas);
    EXPECT_EQ(fila[0].typeId(), QMetaType::QString);
    EXPECT_EQ(fila[0].toString(), "2024-12-31");
    EXPECT_TRUE(fila[1].isNull());

    // Without the statement's types, the first value tells: that text reads as a date.
    sqlite3_reset(st.get());
    const sqlite::ColumnasPtr sinTipos = sqlite::LeerCampos(st.get());
    EXPECT_EQ(sinTipos->sinDeclarar, std::vector<bool>({true, true, false}));
    ASSERT_EQ(sqlite3_step(st.get()), SQLITE_ROW);
    EXPECT_EQ(sqlite::TipoDeValorLeido(st.get(), 0, fechas), adDBTimeStamp);
    EXPECT_EQ(sqlite::TipoDeValorLeido(st.get(), 1, fechas), adEmpty);
}

TEST_F(LecturaSqlite, ElCursorLeeCadaValorComoSuTipo) {
    const std::vector<int> tipos = {adVarWChar, adInteger};
    sqlite::Sentencia st = Preparar(kSql);
    sqlite::ColumnasPtr c = sqlite::LeerCampos(st.get(), &tipos);
    sqlite::RegistroCursores registro;
    sqlite::CursorSqlite cursor(db, std::move(st), kSql, sqlite::TextoEscrito{kSql}, &registro, nullptr, c, {}, nullptr);
    EXPECT_FALSE(registro.Vacio());
    const std::vector<Field>& campos = cursor.Campos();
    EXPECT_EQ(campos[0].Type, adVarWChar);
    EXPECT_EQ(campos[0].DefinedSize, 10);  // the first row's text
    EXPECT_EQ(campos[1].Type, adInteger);
    std::vector<Variant> nada;
    QStringList leido;
    while (cursor.Siguiente(nada)) {
        const Variant& w = cursor.Valor(0);
        EXPECT_EQ(w.typeId(), QMetaType::QString);
        leido << w.toString() + "|" + (cursor.Valor(1).isNull() ? QStringLiteral("NULL") : cursor.Valor(1).toString());
    }
    EXPECT_EQ(leido, QStringList({"2024-12-31|NULL", "abc|6", "|8"}));
    EXPECT_TRUE(registro.Vacio());  // past the last row the statement is let go
}
