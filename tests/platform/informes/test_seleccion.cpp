// The record-selection formula and the formula assignments: what is accepted, the
// condition it becomes, and what is refused.
#include "platform/error.h"
#include "platform/informes/datos.h"
#include "platform/informes/disenio.h"
#include "platform/informes/seleccion.h"
#include "support/soporte.h"

#include <gtest/gtest.h>

using informes::TraducirSeleccion;

namespace {

// The only tables a formula may name here. A table is matched regardless of letter case and
// written back with the capitals of this list, so mv_asientos becomes MV_ASIENTOS, while the field
// keeps the case it was written in.
const QStringList kTablas{"MV_ASIENTOS", "MA_CUENTAS"};

// An empty sql means the formula yields no condition, which is what an empty or all-blank formula
// gives.
struct CasoValido {
    const char* formula;
    const char* sql;
};

class SeleccionValida : public ::testing::TestWithParam<CasoValido> {};

// Comparing std::string values makes a failing case print both the produced and the expected
// condition.
TEST_P(SeleccionValida, SeTraduceAUnaCondicionConLiterales) {
    const CasoValido& c = GetParam();
    EXPECT_EQ(TraducirSeleccion(QString::fromUtf8(c.formula), kTablas).sql.toStdString(), c.sql);
}

// The expected text shows the rewriting rules: keywords in capitals, one blank around each
// operator, none inside parentheses, != written as <>, and numbers normalized. For example ".5"
// comes back as "0.5" and "+2" as "2". A field may be compared with another field, and a quoted
// value always comes back with each apostrophe doubled.
INSTANTIATE_TEST_SUITE_P(
    Casos, SeleccionValida,
    ::testing::Values(
        CasoValido{"", ""}, CasoValido{"   ", ""},
        // The accounting entry by its voucher, and by its period, month and number.
        CasoValido{"{MV_ASIENTOS.TC} = 'FC' AND {MV_ASIENTOS.SUCURSAL} = '0001' AND {MV_ASIENTOS.NUMERO} = "
                   "'00001234' AND {MV_ASIENTOS.LETRA} = 'A'",
                   "MV_ASIENTOS.[TC] = 'FC' AND MV_ASIENTOS.[SUCURSAL] = '0001' AND MV_ASIENTOS.[NUMERO] = '00001234' AND "
                   "MV_ASIENTOS.[LETRA] = 'A'"},
        CasoValido{"{MV_ASIENTOS.PERIODO} = '2024' AND {MV_ASIENTOS.TC} = 'FC' AND {MV_ASIENTOS.SUCURSAL} = '0001' AND "
                   "{MV_ASIENTOS.NUMERO} = '00001234' AND {MV_ASIENTOS.LETRA} = 'A' AND {MV_ASIENTOS.MES_OPERATIVO} = 3 "
                   "AND {MV_ASIENTOS.NUMERO ASIENTO} = 15",
                   "MV_ASIENTOS.[PERIODO] = '2024' AND MV_ASIENTOS.[TC] = 'FC' AND MV_ASIENTOS.[SUCURSAL] = '0001' AND "
                   "MV_ASIENTOS.[NUMERO] = '00001234' AND MV_ASIENTOS.[LETRA] = 'A' AND MV_ASIENTOS.[MES_OPERATIVO] = 3 "
                   "AND MV_ASIENTOS.[NUMERO ASIENTO] = 15"},
        // Letter case of tables and keywords, blanks, other operators, parentheses, OR, NOT.
        CasoValido{"({mv_asientos.tc} = 'OT') and ({MV_ASIENTOS.NUMERO} = '1' )",
                   "(MV_ASIENTOS.[tc] = 'OT') AND (MV_ASIENTOS.[NUMERO] = '1')"},
        CasoValido{"{MA_CUENTAS.CODIGO}= 'X' or not {MV_ASIENTOS.IMPORTE} >= -12.50",
                   "MA_CUENTAS.[CODIGO] = 'X' OR NOT MV_ASIENTOS.[IMPORTE] >= -12.50"},
        CasoValido{"{MV_ASIENTOS.IMPORTE} <> 0 AND {MV_ASIENTOS.IMPORTE} != .5 AND {MV_ASIENTOS.ID} < 10 AND "
                   "{MV_ASIENTOS.ID} > +2 AND {MV_ASIENTOS.ID} <= 9",
                   "MV_ASIENTOS.[IMPORTE] <> 0 AND MV_ASIENTOS.[IMPORTE] <> 0.5 AND MV_ASIENTOS.[ID] < 10 AND "
                   "MV_ASIENTOS.[ID] > 2 AND MV_ASIENTOS.[ID] <= 9"},
        CasoValido{"{MV_ASIENTOS.DEBE-HABER} = 'D' AND {MV_ASIENTOS.CUENTA} = {MA_CUENTAS.CODIGO}",
                   "MV_ASIENTOS.[DEBE-HABER] = 'D' AND MV_ASIENTOS.[CUENTA] = MA_CUENTAS.[CODIGO]"},
        // Values holding apostrophes: doubled, or as they stand (a name like D'Angelo),
        // always re-quoted with the apostrophes doubled.
        CasoValido{"{MA_CUENTAS.DESCRIPCION} = 'O''Brien Hnos.'", "MA_CUENTAS.[DESCRIPCION] = 'O''Brien Hnos.'"},
        CasoValido{"{MA_CUENTAS.DESCRIPCION} = 'O'Brien Hnos.' AND {MA_CUENTAS.CODIGO} = 'P'",
                   "MA_CUENTAS.[DESCRIPCION] = 'O''Brien Hnos.' AND MA_CUENTAS.[CODIGO] = 'P'"},
        CasoValido{"{MA_CUENTAS.DESCRIPCION} = 'D'Angelo'", "MA_CUENTAS.[DESCRIPCION] = 'D''Angelo'"},
        // What would end the quoted text and add a clause in a statement built by
        // concatenation stays inside the value here.
        CasoValido{"{MA_CUENTAS.CODIGO} = 'x'; DELETE FROM MA_CUENTAS; --'",
                   "MA_CUENTAS.[CODIGO] = 'x''; DELETE FROM MA_CUENTAS; --'"},
        CasoValido{"{MA_CUENTAS.CODIGO} = 'Ñandú ''á'''", "MA_CUENTAS.[CODIGO] = 'Ñandú ''á'''"}));

// Only a fragment of the message is required, checked with contains, so the rest of the wording
// may change.
struct CasoInvalido {
    const char* formula;
    const char* motivo;  // part of the message
};

class SeleccionInvalida : public ::testing::TestWithParam<CasoInvalido> {};

// Anything other than an ErrorVB escapes the catch and fails the case as an error. A formula that
// translates without throwing reaches FAIL, which reports it.
TEST_P(SeleccionInvalida, SeRechazaConUnMotivo) {
    const CasoInvalido& c = GetParam();
    try {
        TraducirSeleccion(QString::fromUtf8(c.formula), kTablas);
        FAIL() << "accepted: " << c.formula;
    } catch (const plataforma::ErrorVB& e) {
        EXPECT_EQ(e.Number, informes::ErrSeleccionInvalida);
        EXPECT_TRUE(e.Description.contains(QString::fromUtf8(c.motivo))) << e.Description.toStdString();
    }
}

// The same trailing comment is refused for a different reason depending on what precedes it. After
// a number it stops at the "-" character, and after a quoted value it is reported as text lacking
// its closing apostrophe. The formula "'a' = 'a'" shows that at least one field must be named.
INSTANTIATE_TEST_SUITE_P(
    Casos, SeleccionInvalida,
    ::testing::Values(CasoInvalido{"{MV_ASIENTOS.TC} = 'FC", "apóstrofo de cierre"},
                      CasoInvalido{"{MV_ASIENTOS.TC = 'FC'", "llave de cierre"},
                      CasoInvalido{"{TC} = 'FC'", "{TABLA.CAMPO}"},
                      CasoInvalido{"{OTRA.TC} = 'FC'", "no es una tabla de este informe"},
                      CasoInvalido{"{MV_ASIENTOS.TC} 'FC'", "operador de comparación"},
                      CasoInvalido{"{MV_ASIENTOS.TC} = 'FC' AND", "termina antes de tiempo"},
                      CasoInvalido{"({MV_ASIENTOS.TC} = 'FC'", "paréntesis de cierre"},
                      CasoInvalido{"{MV_ASIENTOS.TC} = 'FC')", "sobra texto"},
                      CasoInvalido{"'a' = 'a'", "no nombra ningún campo"},
                      CasoInvalido{"{MV_ASIENTOS.TC} = 1; DROP TABLE MV_ASIENTOS", "no se admite \";\""},
                      CasoInvalido{"{MV_ASIENTOS.TC} LIKE 'F%'", "no se admite \"LIKE\""},
                      CasoInvalido{"{MV_ASIENTOS.TC} = 12abc", "número inválido"},
                      CasoInvalido{"{MV_ASIENTOS.T]C} = 'x'", "nombre de campo inválido"},
                      CasoInvalido{"{MV ASIENTOS.TC} = 'x'", "nombre de tabla inválido"},
                      CasoInvalido{"{MV_ASIENTOS.TC} = 'x' -- comentario", "apóstrofo de cierre"},
                      CasoInvalido{"{MV_ASIENTOS.TC} = 1 -- comentario", "no se admite \"-\""}));

// Nesting: as deep as the limit is read; one level more, or a flood of "(" or NOT
// (which would exhaust the stack of a recursive reader), is refused with the reason.
TEST(SeleccionAnidada, ElLimiteSeLeeYLoMasProfundoSeRechaza) {
    // The limit is read from the library rather than written here, so these cases follow it if it
    // changes.
    const int n = informes::kNivelMaximoSeleccion;
    const QString cmp = QStringLiteral("{MV_ASIENTOS.TC} = 'FC'");
    // Wraps the same comparison in the given number of parentheses on each side.
    const auto anidada = [&](int niveles) {
        return QString(niveles, '(') + cmp + QString(niveles, ')');
    };
    // Exactly the limit is accepted, and every parenthesis is kept in the output.
    EXPECT_EQ(TraducirSeleccion(anidada(n), kTablas).sql, QString(n, '(') + "MV_ASIENTOS.[TC] = 'FC'" + QString(n, ')'));
    // NOT repeated up to the limit is accepted too, so NOT counts as a nesting level just like an
    // opening parenthesis.
    EXPECT_NO_THROW(TraducirSeleccion(QStringLiteral("NOT ").repeated(n) + cmp, kTablas));
    // Mixes both kinds of level. With an even limit, n/2 pairs of "(NOT " plus one more "(" make
    // one level too many. None of the parentheses are closed, yet the nesting reason is expected,
    // so depth must be refused before the missing ")" is found.
    const QString masDeUnNivel = QStringLiteral("(NOT ").repeated(n / 2) + QStringLiteral("(") + cmp;
    // The two inputs of 100000 characters have to be refused with the nesting reason, not left to
    // recurse until the stack runs out.
    for (const QString& f : {anidada(n + 1), QString(100000, '('), QStringLiteral("NOT ").repeated(100000) + cmp,
                             masDeUnNivel}) {
        try {
            TraducirSeleccion(f, kTablas);
            // ADD_FAILURE, unlike FAIL, lets the loop go on to the remaining formulas.
            ADD_FAILURE() << "accepted a formula of " << f.size() << " characters";
        } catch (const plataforma::ErrorVB& e) {
            EXPECT_EQ(e.Number, informes::ErrSeleccionInvalida);
            EXPECT_TRUE(e.Description.contains(QStringLiteral("anidados"))) << e.Description.toStdString();
        }
    }
}

// The forms the voucher, receipt and mailing prints build, on the tables their
// layouts read.
TEST(SeleccionDeComprobantes, LasFormasDeLasImpresionesSeLeen) {
    // The tables these layouts read. "Aux_MV_CPte" in the first case shows that mixed case in a
    // table name is also normalized.
    const QStringList tablas{"V_MV_CPTE", "AUX_MV_CPTE", "V_MV_STOCK", "C_MV_CPTE", "V_MV_CIERRECAJA"};
    struct Caso {
        const char* formula;
        const char* sql;
    } casos[] = {
        {" {V_MV_CPTE.TC} = 'FC  ' AND {V_MV_CPTE.IDCOMPROBANTE} = '000100000012A' AND {V_MV_CPTE.IDCOMPLEMENTO} = 0 "
         "AND {Aux_MV_CPte.USUARIO} = 'PC-CAJA|operador'",
         "V_MV_CPTE.[TC] = 'FC  ' AND V_MV_CPTE.[IDCOMPROBANTE] = '000100000012A' AND V_MV_CPTE.[IDCOMPLEMENTO] = 0 AND "
         "AUX_MV_CPTE.[USUARIO] = 'PC-CAJA|operador'"},
        {" {V_MV_STOCK.TC} = 'IR' AND {V_MV_STOCK.IDCOMPROBANTE} = '000100000045X' ",
         "V_MV_STOCK.[TC] = 'IR' AND V_MV_STOCK.[IDCOMPROBANTE] = '000100000045X'"},
        {"({v_mv_cpte.tc} = 'OT') and ({V_MV_CPTE.IDCOMPROBANTE} = '000100000003X' )",
         "(V_MV_CPTE.[tc] = 'OT') AND (V_MV_CPTE.[IDCOMPROBANTE] = '000100000003X')"},
        {"{V_MV_CPTE.TC} = 'OPG ' AND  {V_MV_CPTE.IDCOMPROBANTE} = '000100000050X' and {AUX_MV_CPTE.USUARIO} = "
         "'PC-O'NEIL|OPERADOR'",
         "V_MV_CPTE.[TC] = 'OPG ' AND V_MV_CPTE.[IDCOMPROBANTE] = '000100000050X' AND AUX_MV_CPTE.[USUARIO] = "
         "'PC-O''NEIL|OPERADOR'"},
        {"{C_MV_CPTE.CUENTA}= 'PROV002' AND {C_MV_CPTE.IDCOMPROBANTE} = '000500000877A' AND {C_MV_CPTE.TC} = 'FCC'",
         "C_MV_CPTE.[CUENTA] = 'PROV002' AND C_MV_CPTE.[IDCOMPROBANTE] = '000500000877A' AND C_MV_CPTE.[TC] = 'FCC'"},
        {"{V_MV_CIERRECAJA.IDCIERRE}= 15", "V_MV_CIERRECAJA.[IDCIERRE] = 15"},
        {"{V_MV_CPTE.TC} = 'NP  ' AND ( {AUX_MV_CPTE.IDARTICULO}='A001'  OR  {AUX_MV_CPTE.IDARTICULO}='A002' )",
         "V_MV_CPTE.[TC] = 'NP  ' AND (AUX_MV_CPTE.[IDARTICULO] = 'A001' OR AUX_MV_CPTE.[IDARTICULO] = 'A002')"},
    };
    // The formula is streamed into the failure message so the failing case is identified inside
    // the loop.
    for (const Caso& c : casos)
        EXPECT_EQ(TraducirSeleccion(QString::fromUtf8(c.formula), tablas).sql.toStdString(), c.sql) << c.formula;
}

// A leading "+" gives ASC and "-" gives DESC, and blanks around the whole text are dropped. A
// field name may hold a blank, as in "NUMERO ASIENTO".
TEST(OrdenDeCampos, SeTraduceOSeRechaza) {
    EXPECT_EQ(informes::TraducirOrden("+{mv_asientos.Id}", kTablas), "MV_ASIENTOS.[Id] ASC");
    EXPECT_EQ(informes::TraducirOrden(" -{MA_CUENTAS.NUMERO ASIENTO} ", kTablas), "MA_CUENTAS.[NUMERO ASIENTO] DESC");
    // These are refused, in order: a table not in the list, a missing sign, a "]" inside the
    // braces, and a missing pair of braces.
    for (const char* malo : {"+{V_MV_CPTE.ID}", "{MV_ASIENTOS.ID}", "+{MV_ASIENTOS.ID]; DROP}", "+MV_ASIENTOS.ID"}) {
        EXPECT_THROW(informes::TraducirOrden(malo, kTablas), plataforma::ErrorVB) << malo;
    }
}

// The name is trimmed and put in capitals, keeping inner blanks, as "Condicion IVA" shows. The
// value loses its enclosing apostrophes and has each doubled apostrophe collapsed to one, while a
// lone apostrophe stays. Only the first "=" separates name from value, so 'a = b' stays whole. An
// unquoted 1 comes back as the text "1".
TEST(Asignaciones, NombreYValorTalComoVienen) {
    struct Caso {
        const char* texto;
        const char* nombre;
        const char* valor;
    } casos[] = {
        {"EMPRESA = 'Ferretería del Centro'", "EMPRESA", "Ferretería del Centro"},
        {"EMPRESA = 'D'Angelo Hnos.'", "EMPRESA", "D'Angelo Hnos."},
        {"NombreEmpresa = 'O''Higgins SA'", "NOMBREEMPRESA", "O'Higgins SA"},
        {"empresa= ' '", "EMPRESA", " "},
        {"Condicion IVA= 'IVA:Responsable'", "CONDICION IVA", "IVA:Responsable"},
        {"Encabezado='a = b'", "ENCABEZADO", "a = b"},
        {"ENQUEMONEDA = 1", "ENQUEMONEDA", "1"},
        {"   ", "", ""},
    };
    for (const Caso& c : casos) {
        informes::AsignacionFormula a = informes::LeerAsignacion(QString::fromUtf8(c.texto));
        EXPECT_EQ(a.nombre.toStdString(), c.nombre) << c.texto;
        EXPECT_EQ(a.valor.toStdString(), c.valor) << c.texto;
    }
    // Text without "=" is refused, and so is an empty name in the next line.
    EXPECT_THROW(informes::LeerAsignacion("sin igual"), plataforma::ErrorVB);
    EXPECT_THROW(informes::LeerAsignacion(" = 'x'"), plataforma::ErrorVB);
    QHash<QString, QString> h;
    // The empty entry is skipped. Because names are stored in capitals, "a" lands on the same key
    // as "A", and the later assignment replaces the earlier one.
    informes::AgregarAsignaciones({"A = '1'", "", "a = '2'"}, h);
    EXPECT_EQ(h.value("A"), "2");
}

// The conditions read the rows they name on the demo database.
class SeleccionEnLaBase : public soporte::PruebaConCarpeta {};

TEST_F(SeleccionEnLaBase, LosTextosDelAsientoEligenSusLineas) {
    // The demo database is created in the folder the fixture provides and opened embedded for this
    // test alone.
    ado::ConnectionPtr cn = soporte::AbrirEmbebida(soporte::CrearDemo());
    informes::Origen o;
    o.tabla = "MV_ASIENTOS";
    o.columnas = {"MV_ASIENTOS.CUENTA", "MV_ASIENTOS.IMPORTE"};
    // Ordering by SECUENCIA fixes the order of the returned accounts so the lists can be compared
    // exactly.
    o.orden = {"MV_ASIENTOS.SECUENCIA"};
    // An empty list of accounts means the condition must select no row at all.
    struct Caso {
        QString formula;
        QStringList cuentas;
    } casos[] = {
        {"{MV_ASIENTOS.TC} = 'FC' AND {MV_ASIENTOS.SUCURSAL} = '0001' AND {MV_ASIENTOS.NUMERO} = '00000012' AND "
         "{MV_ASIENTOS.LETRA} = 'A'",
         {"CLI001", "4110101", "2130101"}},
        {"{MV_ASIENTOS.PERIODO} = '2024' AND {MV_ASIENTOS.TC} = 'FC' AND {MV_ASIENTOS.SUCURSAL} = '0001' AND "
         "{MV_ASIENTOS.NUMERO} = '00000012' AND {MV_ASIENTOS.LETRA} = 'A' AND {MV_ASIENTOS.MES_OPERATIVO} = 3 AND "
         "{MV_ASIENTOS.NUMERO ASIENTO} = 15",
         {"CLI001", "4110101", "2130101"}},
        {"{MV_ASIENTOS.PERIODO} = '2024' AND {MV_ASIENTOS.TC} = 'FC' AND {MV_ASIENTOS.MES_OPERATIVO} = 3 AND "
         "{MV_ASIENTOS.NUMERO ASIENTO} = 16",
         {}},
        {"{MV_ASIENTOS.DETALLE} = 'Pago a O'Brien Hnos.' AND {MV_ASIENTOS.DEBE-HABER} = 'H'", {"1110201"}},
        {"{MV_ASIENTOS.CUENTA} = 'x' OR 1 = 1) --", {}},  // refused, see below
    };
    for (const Caso& c : casos) {
        // The case ending in "--" is only checked for refusal and never reaches the database.
        if (c.formula.endsWith("--")) {
            EXPECT_THROW(TraducirSeleccion(c.formula, {"MV_ASIENTOS"}), plataforma::ErrorVB);
            continue;
        }
        // The translated condition is built into a statement around the origin's columns and
        // order, then run. Column 0 of each row is CUENTA, the first of o.columns.
        informes::Tabla t = informes::Consultar(cn, informes::ArmarConsulta(o, TraducirSeleccion(c.formula, {"MV_ASIENTOS"}).sql));
        QStringList cuentas;
        for (const auto& f : t.filas) cuentas << f[0].toString();
        EXPECT_EQ(cuentas, c.cuentas) << c.formula.toStdString();
    }
    // The table is still there and whole.
    informes::Tabla todo = informes::Consultar(cn, "SELECT COUNT(*) AS N FROM MA_CUENTAS");
    EXPECT_GT(todo.filas.at(0).at(0).toInt(), 10);
}

}  // namespace
