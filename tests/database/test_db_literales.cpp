// SQL literals, ADO type classifiers and object-name functions.
#include "prueba_db.h"

#include <QLocale>

class Literales : public PruebaDB {};

// The second argument picks the form: "'" quotes text and doubles apostrophes, "@" yields a plain
// number with a point and at most four decimals, and "" passes the value through. Empty values
// become NULL except under "@", where they and any non-numeric text become 0; for example,
// 1234.56789 rounds to 1234.5679.
TEST_F(Literales, SQLValue) {
    struct Caso {
        QVariant valor;
        const char* tipo;
        const char* esperado;
    } casos[] = {
        {QVariant("Perez"), "'", "'Perez'"},
        {QVariant("O'Brien"), "'", "'O''Brien'"},  // the apostrophe doubled: still a value
        {QVariant(""), "'", "''"},
        {QVariant(), "'", "NULL"},
        {QVariant(), "", "NULL"},
        {QVariant(), "@", "0"},
        {QVariant(QMetaType(QMetaType::QString)), "'", "NULL"},
        {QVariant("12,5"), "@", "12.5"},  // the program's form in, the SQL form out
        {QVariant(1234.5678), "@", "1234.5678"},
        {QVariant(1234.56789), "@", "1234.5679"},  // currency keeps four decimals
        {QVariant(""), "@", "0"},
        {QVariant("abc"), "@", "0"},
        {QVariant(-3), "@", "-3"},
        {QVariant(42), "", "42"},
        {QVariant("texto"), "", "texto"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tipo);
        EXPECT_EQ(gBaseDatos->SQLValue(c.valor, c.tipo), QString::fromUtf8(c.esperado)) << c.valor.toString().toStdString();
    }
}

// Under a Spanish locale "1.234,5" reads as 1234.5, while the output still uses a point; the old
// default is restored by hand at the end.
TEST_F(Literales, SQLValueImporteConComaDecimal) {
    const QLocale anterior;
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
    EXPECT_EQ(gBaseDatos->SQLValue(QVariant("12,50"), "@"), "12.5");
    EXPECT_EQ(gBaseDatos->SQLValue(QVariant(0.25), "@"), "0.25");
    EXPECT_EQ(gBaseDatos->SQLValue(QVariant("1.234,5"), "@"), "1234.5");
    QLocale::setDefault(anterior);
}

// A round trip: the literals build a working INSERT, and reading the amount back yields the
// program's comma form, 12,75.
TEST_F(Literales, SQLValueEnUnaSentenciaReal) {
    CrearBase("PRUEBA", "CREATE TABLE P (Nombre varchar(20), Importe float);");
    AbrirPrincipal("PRUEBA");
    QString sql = "INSERT INTO P VALUES (" + gBaseDatos->SQLValue("O'Brien", "'") + ", " +
                  gBaseDatos->SQLValue("12,75", "@") + ")";
    gBaseDatos->EjecutaConsultaSQL(sql);
    EXPECT_EQ(gBaseDatos->gCnn->errors().Count(), 0);
    EXPECT_EQ(gBaseDatos->DatosTabla("P", "O'Brien", "Importe", "Nombre", 8), "12,75");
}

// Every type code from 0 to 300 is checked against the lists, so each classifier must be true only
// for its listed codes. Currency is only 6, boolean only 11, and the quote is returned for date
// and text codes alone.
TEST_F(Literales, ClasificadoresDeTipos) {
    const int fechas[] = {7, 133, 134, 135, 137, 64};
    const int textos[] = {8, 200, 201, 202, 203, 129, 130};
    const int numeros[] = {20, 14, 5, 3, 131, 4, 2, 16, 21, 19, 18, 17};
    for (int t = 0; t <= 300; ++t) {
        const bool esFecha = std::find(std::begin(fechas), std::end(fechas), t) != std::end(fechas);
        const bool esTexto = std::find(std::begin(textos), std::end(textos), t) != std::end(textos);
        const bool esNumero = std::find(std::begin(numeros), std::end(numeros), t) != std::end(numeros);
        EXPECT_EQ(DB_Dll::adodate(t), esFecha) << t;
        EXPECT_EQ(DB_Dll::ADOText(t), esTexto) << t;
        EXPECT_EQ(DB_Dll::ADONumeric(t), esNumero) << t;
        EXPECT_EQ(DB_Dll::ADOCurrency(t), t == 6) << t;
        EXPECT_EQ(DB_Dll::ADOBoolean(t), t == 11) << t;
        EXPECT_EQ(DB_Dll::ADOComilla(t), (esFecha || esTexto) ? "'" : "") << t;
    }
    // Compared as text.
    EXPECT_TRUE(DB_Dll::adodate("135"));
    EXPECT_TRUE(DB_Dll::ADOText(QVariant(8.0)));
    // Text that matches no code, and a null value, are simply false.
    EXPECT_FALSE(DB_Dll::ADONumeric("x"));
    EXPECT_FALSE(DB_Dll::ADOBoolean(QVariant()));
}

// Brackets are added only around a name that holds a blank and is not already bracketed.
// StripConnect keeps what comes before " -> ". StripOwner drops the first dotted part and also
// writes the result back into its argument.
TEST_F(Literales, NombresDeObjetos) {
    struct Caso {
        const char* entrada;
        const char* brackets;
        const char* connect;
        const char* strip;
        const char* owner;
    } casos[] = {
        {"MA_CUENTAS", "MA_CUENTAS", "MA_CUENTAS", "MA_CUENTAS", "MA_CUENTAS"},
        {"Mis Cuentas", "[Mis Cuentas]", "Mis Cuentas", "Mis Cuentas", "Mis Cuentas"},
        {"[Mis Cuentas]", "[Mis Cuentas]", "[Mis Cuentas]", "Mis Cuentas", "[Mis Cuentas]"},
        {"dbo.MA_CUENTAS", "dbo.MA_CUENTAS", "dbo.MA_CUENTAS", "dbo.MA_CUENTAS", "MA_CUENTAS"},
        {"base.dbo.MA_CUENTAS", "base.dbo.MA_CUENTAS", "base.dbo.MA_CUENTAS", "base.dbo.MA_CUENTAS", "dbo.MA_CUENTAS"},
        {"CLIENTES -> Conexion", "[CLIENTES -> Conexion]", "CLIENTES", "CLIENTES -> Conexion", "CLIENTES -> Conexion"},
    };
    for (const auto& c : casos) {
        const QString e = QString::fromUtf8(c.entrada);
        EXPECT_EQ(DB_Dll::AddBrackets(e), c.brackets) << c.entrada;
        EXPECT_EQ(DB_Dll::StripConnect(e), c.connect) << c.entrada;
        EXPECT_EQ(DB_Dll::StripBrackets(e), c.strip) << c.entrada;
        QString arg = e;
        EXPECT_EQ(DB_Dll::StripOwner(arg), c.owner) << c.entrada;
        EXPECT_EQ(arg, c.owner);  // the argument changes too
    }
}

// With True, a two-part name gives its part after the dot. With False, a two-part name gives its
// first part, while a three-part name loses its first part and that result is also written back
// into the argument.
TEST_F(Literales, StSTFYStripFileName) {
    struct Caso {
        const char* nombre;
        bool parte;
        const char* resultado;
        const char* argumento;
    } casos[] = {
        {"dbo.MA_CUENTAS", true, "MA_CUENTAS", "dbo.MA_CUENTAS"},
        {"dbo.MA_CUENTAS", false, "dbo", "dbo.MA_CUENTAS"},
        {"base.dbo.MA_CUENTAS", false, "dbo.MA_CUENTAS", "dbo.MA_CUENTAS"},
        {"MA_CUENTAS", true, "MA_CUENTAS", "MA_CUENTAS"},
    };
    for (const auto& c : casos) {
        QString n = QString::fromUtf8(c.nombre);
        EXPECT_EQ(gBaseDatos->stSTF(n, c.parte), c.resultado) << c.nombre;
        EXPECT_EQ(n, c.argumento);
    }
    // Cuts that cannot be made are errors for the caller's handler.
    QString sinPunto = "MA_CUENTAS";
    EXPECT_THROW(gBaseDatos->stSTF(sinPunto, false), plataforma::ErrorVB);
    EXPECT_THROW(DB_Dll::StripConnect("->X"), plataforma::ErrorVB);

    // StripFileName drops the last backslash or slash and what follows it; a name with no
    // separator gives an empty string.
    EXPECT_EQ(DB_Dll::StripFileName("C:\\Programa\\Datos\\base.mdb"), "C:\\Programa\\Datos");
    EXPECT_EQ(DB_Dll::StripFileName("C:\\Programa\\Datos\\"), "C:\\Programa\\Datos");
    EXPECT_EQ(DB_Dll::StripFileName("/var/datos/base.mdb"), "/var/datos");
    EXPECT_EQ(DB_Dll::StripFileName("base.mdb"), "");
    // These two calls have no result to check; the test only needs them to return without
    // throwing.
    gBaseDatos->QConsulta(1, 2, 3, 4, 5, 6);
    gBaseDatos->QGridConsulta(1, 2, 3, 4, 5);
}
