// The record selection, first sort field and layout request of every voucher family,
// exactly as the report class receives them, and the stock step before it.
#include "printing/SeleccionComprobante.h"

#include <gtest/gtest.h>

namespace {

using impresion::PedidoDisenio;

// The station key as the caller holds it; the rows expect it inside the {Aux_MV_CPte.USUARIO} term
// of FC, NP, PE and AutOt.
const QString kCruda = "PC-PRUEBA|operador";
// The upper-case key; OPG, PG and CBCT put this one in their user term, and T3 and LQ hand it back
// as the request's station.
const QString kEstacion = "PC-PRUEBA|OPERADOR";

// One table row: the type, report type, filter flag and seeded selection go in; the selection,
// first sort entry, layout name, station and id are what must come out.
struct Familia {
    const char* tc;
    const char* archivoReporte;  // ArchivoReporte before the step (the report type)
    // Passed as SinFiltroComprobante. For FC, PE and RETIVA it leaves only the type term. For T3
    // it keeps the caller's selection as it is.
    bool sinFiltro;
    const char* sembrada;  // the caller's selection
    const char* seleccion;
    const char* orden;  // CamposOrden(0) afterwards; the caller's list is {"+{X.Y}"}
    const char* disenio;  // "" when no layout is asked for
    // Expected only for T3 and LQ; every other family returns an empty station.
    const char* estacion;
    // Expected only for FC and NP. It lacks the trailing space of the id passed in, so the id
    // comes back trimmed.
    const char* id;
};

// Each row runs through SeleccionFamilia, and then both in-place outputs and every field of the
// returned request are checked against it.
TEST(SeleccionFamilia, CadaFamiliaDaSuSeleccionOrdenYDisenio) {
    // ZZ, an unknown type, leaves selection and sort as given and asks for no layout. STK5 asks
    // for one only when the report type is STK5 itself.
    const Familia casos[] = {
        {"FC", "FC", false, "",
         " {V_MV_CPTE.TC} = 'FC  ' AND {V_MV_CPTE.IDCOMPROBANTE} = '000100000012A' AND {V_MV_CPTE.IDCOMPLEMENTO} = 0 "
         "AND {Aux_MV_CPte.USUARIO} = 'PC-PRUEBA|operador'",
         "+{X.Y}", "FC-A", "", "000100000012A"},
        {"FC", "FC", true, "", " {V_MV_CPTE.TC} = 'FC  '", "+{X.Y}", "FC-A", "", "000100000012A"},
        // The type as the print-row builder hands it back (4 characters): the layout is
        // still the one of "FC-A".
        {"FC  ", "FC  ", true, "", " {V_MV_CPTE.TC} = 'FC  '", "+{X.Y}", "FC-A", "", "000100000012A"},
        {"NP", "NP", false, "{V_MV_CPTE.CUENTA} = 'C1'",
         "{V_MV_CPTE.CUENTA} = 'C1' AND  {V_MV_CPTE.TC} = 'NP  ' AND {V_MV_CPTE.IDCOMPROBANTE} = '000100000012A' AND "
         "{V_MV_CPTE.IDCOMPLEMENTO} = 0 AND {Aux_MV_CPte.USUARIO} = 'PC-PRUEBA|operador'",
         "+{X.Y}", "NP-A", "", "000100000012A"},
        {"OP", "OP", false, "",
         " {V_MV_CPTE.TC} = 'OP  ' AND {V_MV_CPTE.IDCOMPROBANTE} = '000100000012A' ", "+{V_Mv_CpteInsumos.Id}", "OP-A",
         "", ""},
        // The table order's consumption report: the order's print rows of this station,
        // after the caller's terms; with SinFiltroComprobante only the type.
        {"PE", "PE", false, "x",
         "x AND  {V_MV_CPTE.TC} = 'PE  ' AND {V_MV_CPTE.IDCOMPROBANTE} = '000100000012A' AND "
         "{V_MV_CPTE.IDCOMPLEMENTO} = 0 AND {Aux_MV_CPte.USUARIO} = 'PC-PRUEBA|operador'",
         "", "ParteConsumoPE", "", ""},
        {"PE", "PE", true, "", " {V_MV_CPTE.TC} = 'PE  '", "", "ParteConsumoPE", "", ""},
        {"IR", "IR", false, "",
         " {V_MV_STOCK.TC} = 'IR' AND {V_MV_STOCK.IDCOMPROBANTE} = '000100000012A' ", "", "IR-OC", "", ""},
        {"PEC", "PEC", true, "",
         "{V_MV_CPTE.IDCOMPROBANTE} = '000100000012A' AND {V_MV_CPTE.TC} = 'PE'", "+{X.Y}", "COMANDA", "", ""},
        {"PECO", "PECO", false, "", "{V_MV_CPTE.IDCOMPROBANTE} = '000100000012A' AND {V_MV_CPTE.TC} = 'PE'", "+{X.Y}",
         "COMANDA_COCINA", "", ""},
        {"PEBA", "PEBA", false, "", "{V_MV_CPTE.IDCOMPROBANTE} = '000100000012A' AND {V_MV_CPTE.TC} = 'PE'", "+{X.Y}",
         "COMANDA_BAR", "", ""},
        {"PEBR", "PEBR", false, "", "{V_MV_CPTE.IDCOMPROBANTE} = '000100000012A' AND {V_MV_CPTE.TC} = 'PE'", "+{X.Y}",
         "COMANDA_BAR2", "", ""},
        {"T3", "T3", false, "{V_MV_CPTE.CUENTA} = 'C1'",
         "({v_mv_cpte.tc} = 'OT') and ({V_MV_CPTE.IDCOMPROBANTE} = '000100000012A' )", "+{X.Y}", "RP_MV_3ros",
         "PC-PRUEBA|OPERADOR", ""},
        {"T3", "T3", true, "{V_MV_CPTE.CUENTA} = 'C1'", "{V_MV_CPTE.CUENTA} = 'C1'", "+{X.Y}", "RP_MV_3ros",
         "PC-PRUEBA|OPERADOR", ""},
        {"LQ", "LQ", true, "{V_MV_CPTE.CUENTA} = 'C1'",
         "{V_MV_CPTE.IDCOMPROBANTE} = '000100000012A' AND {V_MV_CPTE.TC} = 'OT'", "+{X.Y}", "RP_Liq_Com",
         "PC-PRUEBA|OPERADOR", ""},
        {"STK5", "STK5", false, "x", "x", "+{X.Y}", "STK5-A", "", ""},
        {"STK5", "STK5CLIENTE", false, "x", "x", "+{X.Y}", "", "", ""},
        {"OPG", "OPG", false, "x",
         "{V_MV_CPTE.TC} = 'OPG ' AND  {V_MV_CPTE.IDCOMPROBANTE} = '000100000012A' and {AUX_MV_CPTE.USUARIO} = "
         "'PC-PRUEBA|OPERADOR'",
         "+{X.Y}", "OPG-A", "", ""},
        {"OPG", "RETIGAN", false, "x", "{V_MV_CPTE.TC} = 'OPG ' AND  {V_MV_CPTE.IDCOMPROBANTE} = '000100000012A'",
         "+{X.Y}", "", "", ""},
        {"OPG", "RETIVA", true, "x", "{V_MV_CPTE.TC} = 'OPG '", "+{X.Y}", "", "", ""},
        {"PG", "PG", false, "x",
         "{AUX_MV_CPTE.TC} = 'PG  ' AND {AUX_MV_CPTE.USUARIO} = 'PC-PRUEBA|OPERADOR' AND  "
         "{AUX_MV_CPTE.IDCOMPROBANTE} = '000100000012A' AND {AUX_MV_CPTE.IDCOMPLEMENTO} = 0",
         "+{X.Y}", "LiqOPG", "", ""},
        {"PGFP", "RETSUSS", false, "x",
         "{V_MV_CPTE.TC} = 'PGFP' AND  {V_MV_CPTE.IDCOMPROBANTE} = '000100000012A'", "+{X.Y}", "RETSUSS", "", ""},
        {"CBCT", "CBCT", true, "",
         " {AUX_MV_CPTE.TC} = 'CBCT' AND  {AUX_MV_CPTE.IDCOMPROBANTE} = '000100000012A' AND "
         "{AUX_MV_CPTE.IDCOMPLEMENTO} = 0 AND  {AUX_MV_CPTE.USUARIO} = 'PC-PRUEBA|OPERADOR'",
         "", "CBCT-A", "", ""},
        {"AutOt", "AutOt", false, "",
         " {V_MV_CPTE.TC} = 'OT  ' AND {V_MV_CPTE.IDCOMPROBANTE} = '000100000012A' AND {V_MV_CPTE.IDCOMPLEMENTO} = 0 "
         "AND {Aux_MV_CPte.USUARIO} = 'PC-PRUEBA|operador'",
         "+{Aux_Mv_Cpte.ID}", "AutOT", "", ""},
        {"FCC", "FCC", true, "{C_MV_CPTE.CUENTA}= 'PRV001'",
         "{C_MV_CPTE.CUENTA}= 'PRV001' AND {C_MV_CPTE.IDCOMPROBANTE} = '000100000012A' AND {C_MV_CPTE.TC} = 'FCC'",
         "+{X.Y}", "FCC-A", "", ""},
        {"NCCP", "NCCP", false, "", "{C_MV_CPTE.IDCOMPROBANTE} = '000100000012A' AND {C_MV_CPTE.TC} = 'NCCP'", "+{X.Y}",
         "NCCP-A", "", ""},
        {"LQCO", "LQCO", false, "", "{C_MV_CPTE.IDCOMPROBANTE} = '000100000012A' AND {C_MV_CPTE.TC} = 'LQCO'", "+{X.Y}",
         "LQCO-A", "", ""},
        {"ZZ", "ZZ", false, "x", "x", "+{X.Y}", "", "", ""},
    };
    for (const Familia& c : casos) {
        // Rebuilt on each pass because the call edits the list in place: OP swaps the entry, and
        // PE, IR and CBCT blank it.
        QStringList orden{"+{X.Y}"};
        QString seleccion = c.sembrada;
        // The id goes in with a trailing space and complement "0"; the expected terms show
        // '000100000012A' without the space.
        PedidoDisenio p = impresion::SeleccionFamilia(c.tc, "000100000012A ", "0", c.archivoReporte, c.sinFiltro, "A",
                                                      kCruda, kEstacion, orden, seleccion);
        const std::string caso = std::string(c.tc) + "/" + c.archivoReporte + (c.sinFiltro ? " sin filtro" : "");
        EXPECT_EQ(seleccion.toStdString(), c.seleccion) << caso;
        ASSERT_FALSE(orden.isEmpty()) << caso;
        EXPECT_EQ(orden[0].toStdString(), c.orden) << caso;
        // Across all these rows only the first entry changes; the list stays at one entry.
        EXPECT_EQ(orden.size(), 1) << caso;
        // A request is flagged exactly when a name is expected, so an empty name always means
        // nothing is asked for.
        EXPECT_EQ(p.pedir, QString(c.disenio) != "") << caso;
        EXPECT_EQ(p.nombre.toStdString(), c.disenio) << caso;
        EXPECT_EQ(p.estacion.toStdString(), c.estacion) << caso;
        EXPECT_EQ(p.idComprobante.toStdString(), c.id) << caso;
        EXPECT_EQ(p.destinoComanda, QString(c.tc) == "PEC") << caso;
        EXPECT_EQ(p.mismoParaTodas, QString(c.tc) == "AutOt") << caso;
        // No row of this table turns the OT2 rule on; only OT with an ot2 report type does, as the
        // next test shows.
        EXPECT_FALSE(p.reglaOT2) << caso;
    }
}

TEST(SeleccionFamilia, ReglaOT2YRecibosQueVacianElOrden) {
    QStringList orden{"+{A.B}", "+{C.D}"};
    QString seleccion;
    // The report type " ot2 ", with padding and in lower case, still sets the rule, gives layout
    // OT-A and leaves both sort entries untouched.
    PedidoDisenio p = impresion::SeleccionFamilia("OT", "000100000012A", "0", " ot2 ", false, "A", kCruda, kEstacion,
                                                  orden, seleccion);
    EXPECT_TRUE(p.reglaOT2);
    EXPECT_EQ(p.nombre, "OT-A");
    EXPECT_EQ(orden, (QStringList{"+{A.B}", "+{C.D}"}));
    // The 2 goes in before the extension. A path without one, like "abc", comes back unchanged.
    EXPECT_EQ(impresion::DisenioOT2("/prog/OT-A.rpt"), "/prog/OT-A2.rpt");
    // An empty position stays empty instead of failing.
    EXPECT_EQ(impresion::DisenioOT2(""), "");
    EXPECT_EQ(impresion::DisenioOT2("abc"), "abc");

    // CB cuts the two-entry list down to a single blank entry, so the report gets no sort field.
    impresion::SeleccionFamilia("CB", "000100000012A", "0", "CB", false, "A", kCruda, kEstacion, orden, seleccion);
    EXPECT_EQ(orden, QStringList{""});
    // An empty sort list gets its first entry.
    QStringList vacia;
    seleccion.clear();
    // With an empty list, OP adds its sort field as the first entry instead of replacing one.
    impresion::SeleccionFamilia("OP", "000100000012A", "0", "OP", false, "A", kCruda, kEstacion, vacia, seleccion);
    EXPECT_EQ(vacia, QStringList{"+{V_Mv_CpteInsumos.Id}"});
}

// Values quoted into the selection double their apostrophes, so "0001000000'2A" becomes
// '0001000000''2A'.
TEST(SeleccionFamilia, LosApostrofosDeLosValoresVanDuplicados) {
    QStringList orden{""};
    QString seleccion;
    // The raw station "PC|O'Neil" is the one FC puts in its user term.
    impresion::SeleccionFamilia("FC", "0001000000'2A", "0", "FC", false, "A", "PC|O'Neil", "PC|O'NEIL", orden,
                                seleccion);
    EXPECT_EQ(seleccion, " {V_MV_CPTE.TC} = 'FC  ' AND {V_MV_CPTE.IDCOMPROBANTE} = '0001000000''2A' AND "
                         "{V_MV_CPTE.IDCOMPLEMENTO} = 0 AND {Aux_MV_CPte.USUARIO} = 'PC|O''Neil'");
    seleccion.clear();
    // PG without the filter still keeps the type and upper-case station terms, and drops only id
    // and complement.
    impresion::SeleccionFamilia("PG", "000100000012A", "0", "PG", true, "A", "PC|O'Neil", "PC|O'NEIL", orden,
                                seleccion);
    EXPECT_EQ(seleccion, "{AUX_MV_CPTE.TC} = 'PG  ' AND {AUX_MV_CPTE.USUARIO} = 'PC|O''NEIL'");
}

// SeleccionStock writes the stock-view terms that the family step then builds on.
TEST(SeleccionStock, TerminosDeStockAntesDeLosDeLaFamilia) {
    QStringList orden{"+{X.Y}"};
    QString seleccion;
    impresion::SeleccionStock("IR", "000100000012A", false, orden, seleccion);
    EXPECT_EQ(seleccion, " {V_MV_STOCK.TC} = 'IR' AND {V_MV_STOCK.IDCOMPROBANTE} = '000100000012A' ");
    // The stock step blanks the sort list to one empty entry.
    EXPECT_EQ(orden, QStringList{""});
    // The family step adds its IR terms after the existing selection, joined by " AND ", rather
    // than replacing it. The result therefore holds the stock terms twice.
    PedidoDisenio p =
        impresion::SeleccionFamilia("IR", "000100000012A", "0", "IR", false, "A", kCruda, kEstacion, orden, seleccion);
    EXPECT_EQ(seleccion, " {V_MV_STOCK.TC} = 'IR' AND {V_MV_STOCK.IDCOMPROBANTE} = '000100000012A'  AND  "
                         "{V_MV_STOCK.TC} = 'IR' AND {V_MV_STOCK.IDCOMPROBANTE} = '000100000012A' ");
    EXPECT_EQ(p.nombre, "IR-OC");
    seleccion = "{V_MV_STOCK.DEPOSITO} = '01'";
    // With the filter flag set, STK5 adds only the type term after the caller's deposit term.
    impresion::SeleccionStock("STK5", "000100000012A", true, orden, seleccion);
    EXPECT_EQ(seleccion, "{V_MV_STOCK.DEPOSITO} = '01' AND  {V_MV_STOCK.TC} = 'STK5'");
}

}  // namespace
