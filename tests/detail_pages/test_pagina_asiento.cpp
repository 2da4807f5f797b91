// The accounting-entry page: whole pages of a demo collection's entries (every line of
// the voucher, the entry that holds an account, an account no line carries) against
// reviewed golden files; the account probe that picks the first entry; the debit and
// credit sums; the statements in their three forms; escaping; and the page read by a
// user who is not an administrator.
#include "detail_pages/FrmControlDiferenciasCBTECTABLE.h"
#include "detail_pages/PaginaAsiento.h"
#include "prueba_paginas_stk.h"

using prueba_paginas::PruebaPaginas;

namespace {

// Asiento builds the page for the voucher CB 0001 00000036 X by default and an account. An empty
// account asks for the whole voucher. It returns the text Escribir gives back.
class PaginaAsientoTest : public PruebaPaginas {
protected:
    QString Asiento(const QString& cuenta, const QString& tc = QStringLiteral("CB"),
                    const QString& suc = QStringLiteral("0001"), const QString& num = QStringLiteral("00000036"),
                    const QString& letra = QStringLiteral("X")) {
        return Escribir(PaginaAsiento(tc, suc, num, letra, cuenta));
    }
    // QString::count is case-sensitive by default, so the class spelling tells entry-line rows
    // ("TableRowdETALLE") apart from history rows ("TableRowDetalle").
    static int Filas(const QString& pagina, const QString& clase) {
        return static_cast<int>(pagina.count(QStringLiteral("<TR VALIGN=TOP><TD CLASS=") + clase + QStringLiteral(">")));
    }
    // The end of the totals line, debit cell then credit cell, as LineaTotales writes it.
    static QString Totales(const QString& debe, const QString& haber) {
        return QStringLiteral("<td class=TableCABpIE align=right>") + debe +
               QStringLiteral("</td><td class=TableCABpIE align=right>") + haber + QStringLiteral("</td></TR></TABLE>");
    }
};

// The heading label of the entry number. The value cell after it holds "month-number", for example
// "03-00000007".
const QString kEncabezado = QStringLiteral("<B>Asiento N°:</B></TD><TD class=TableCabeceraValor>");

// With no account, the heading comes from the first header row (entry 7), and the rows are those
// of both entries. The totals add up the two: 80000,75 + 1500,25 = 81501.
TEST_F(PaginaAsientoTest, ComprobanteCompletoSinCuenta) {
    Iniciar();
    const QString p = Asiento(QString());
    CompararGolden(QStringLiteral("asiento_completo.htm"));
    // The heading from the first header row; the lines of both entries; the whole history.
    EXPECT_TRUE(p.contains(kEncabezado + QStringLiteral("03-00000007</TD>")));
    // 5 line rows = 3 of entry 7 + 2 of entry 8; 3 history rows = 2 + 1, matching the single-entry
    // tests.
    EXPECT_EQ(Filas(p, QStringLiteral("TableRowdETALLE")), 5);
    EXPECT_EQ(Filas(p, QStringLiteral("TableRowDetalle")), 3);
    EXPECT_TRUE(p.contains(Totales(QStringLiteral("81501"), QStringLiteral("81501"))));
    EXPECT_TRUE(p.contains(QStringLiteral("Descuento por pronto pago &amp; redondeo")) == false);  // concept of entry 7
    EXPECT_TRUE(p.contains(QStringLiteral("&nbsp;Cobranza Juan Pérez</TD>")));
}

// 4210101 appears only in entry 8, so the heading, concept, lines and history all come from that
// entry alone. The business-unit code is padded to five characters ("    2").
TEST_F(PaginaAsientoTest, EntradaDeLaCuenta) {
    Iniciar();
    const QString p = Asiento(QStringLiteral("4210101"));
    CompararGolden(QStringLiteral("asiento_cuenta.htm"));
    EXPECT_TRUE(p.contains(kEncabezado + QStringLiteral("03-00000008</TD>")));
    EXPECT_TRUE(p.contains(QStringLiteral("&nbsp;Descuento por pronto pago &amp; redondeo</TD>")));
    EXPECT_EQ(Filas(p, QStringLiteral("TableRowdETALLE")), 2);  // every line of entry 8
    EXPECT_EQ(Filas(p, QStringLiteral("TableRowDetalle")), 1);  // its history only
    EXPECT_TRUE(p.contains(Totales(QStringLiteral("1500,25"), QStringLiteral("1500,25"))));
    EXPECT_TRUE(p.contains(QStringLiteral("Unidad de negocio:     2 - Sucursal Córdoba</b></font>")));
}

// CLI002 appears in entries 7 and 8. The probe takes the first row found, so entry 7 is shown with
// all its lines, not only CLI002's.
TEST_F(PaginaAsientoTest, CuentaEnDosEntradasEligeLaPrimera) {
    Iniciar();
    const QString p = Asiento(QStringLiteral("CLI002"));
    EXPECT_TRUE(p.contains(kEncabezado + QStringLiteral("03-00000007</TD>")));
    EXPECT_EQ(Filas(p, QStringLiteral("TableRowdETALLE")), 3);  // other accounts of entry 7 included
    EXPECT_EQ(Filas(p, QStringLiteral("TableRowDetalle")), 2);
    EXPECT_TRUE(p.contains(Totales(QStringLiteral("80000,75"), QStringLiteral("80000,75"))));
    // Cheque number and bank touch; due date; instalments; a lower-case d is a debit.
    EXPECT_TRUE(p.contains(QStringLiteral("<TD CLASS=TableRowdETALLE>1110301</TD><TD CLASS=TableRowdETALLE>Valores a "
                                          "depositar</TD><TD CLASS=TableRowdETALLE>00456789Banco de Galicia</TD><TD "
                                          "CLASS=TableRowdETALLE>15/04/2024</TD><TD CLASS=TableRowdETALLE></TD><TD "
                                          "CLASS=TableRowdETALLE ALIGN=RIGHT>50000</TD><TD CLASS=TableROWDetalle "
                                          "ALIGN=RIGHT  ></TD></TR>")));
    // The fifth cell holds the instalments (tj_cuotas, here 3). The amount 30000,75 uses the comma
    // as its decimal mark.
    EXPECT_TRUE(p.contains(QStringLiteral("<TD CLASS=TableRowdETALLE>1110101</TD><TD CLASS=TableRowdETALLE>Caja "
                                          "mostrador</TD><TD CLASS=TableRowdETALLE></TD><TD CLASS=TableRowdETALLE></TD><TD "
                                          "CLASS=TableRowdETALLE>3</TD><TD CLASS=TableRowdETALLE ALIGN=RIGHT>30000,75</TD>")));
}

// An unknown account yields four lines, the third holding the voucher title. A single blank is not
// treated as "no account", so it gives the same four lines.
TEST_F(PaginaAsientoTest, CuentaDesconocidaSoloElTitulo) {
    Iniciar();
    const QStringList casos[] = {{QStringLiteral("9999999"), QStringLiteral("cuenta_desconocida")},
                                 {QStringLiteral(" "), QString()}};  // blanks are an account too
    for (const QStringList& c : casos) {
        // Only the named case is checked against a golden file; the blank case is checked by its
        // line count and title alone.
        const QStringList l = Lineas(Asiento(c[0]));
        if (!c[1].isEmpty()) CompararGolden(QStringLiteral("asiento_") + c[1] + QStringLiteral(".htm"));
        ASSERT_EQ(l.size(), 4) << c[0].toStdString();
        EXPECT_TRUE(l[2].contains(QStringLiteral("<U>Recibo de Cobranza - 000100000036 X</U>")));
        EXPECT_EQ(l[3], QStringLiteral("</body></html>"));
    }
}

// One entry with four lines. Debit: 100 + 50,5 = 150,5 from D and d. Credit: 120 + 30,5 = 150,5
// from H and X.
TEST_F(PaginaAsientoTest, SumasDeDebeYHaber) {
    Iniciar();
    const QString ins = QStringLiteral(
        "INSERT INTO MV_ASIENTOS (PERIODO, TC, SUCURSAL, NUMERO, LETRA, TIPO_REG, MES_OPERATIVO, [NUMERO ASIENTO], "
        "SECUENCIA, FECHA, DETALLE, CUENTA, [DEBE-HABER], IMPORTE) VALUES ('2024', 'NCPE', '0009', '00000001', 'Z', "
        "'CO', 11, 123456789, %1, '01/11/2024', 'Ajuste', '%2', '%3', %4)");
    // Each arg replaces the lowest remaining marker. The two-string call fills %2 and %3 together,
    // and the last call fills %4.
    Ejecutar(ins.arg(1).arg(QStringLiteral("1110101"), QStringLiteral("D")).arg(100));
    Ejecutar(ins.arg(2).arg(QStringLiteral("1110102"), QStringLiteral("d")).arg(50.5));
    Ejecutar(ins.arg(3).arg(QStringLiteral("4110101"), QStringLiteral("H")).arg(120));
    Ejecutar(ins.arg(4).arg(QStringLiteral("4210102"), QStringLiteral("X")).arg(30.5));
    const QString p = Asiento(QString(), QStringLiteral("NCPE"), QStringLiteral("0009"), QStringLiteral("00000001"),
                              QStringLiteral("Z"));
    // Month 11 keeps two digits; the number its last eight.
    EXPECT_TRUE(p.contains(kEncabezado + QStringLiteral("11-23456789</TD>")));
    // D and d to the debit; H and the unknown X to the credit; X shows no amount.
    EXPECT_TRUE(p.contains(Totales(QStringLiteral("150,5"), QStringLiteral("150,5"))));
    // The X line adds to the credit sum, yet both of its amount cells stay empty.
    EXPECT_TRUE(p.contains(QStringLiteral("<TD CLASS=TableRowdETALLE>4210102</TD><TD CLASS=TableRowdETALLE>Descuentos "
                                          "obtenidos</TD><TD CLASS=TableRowdETALLE></TD><TD CLASS=TableRowdETALLE></TD><TD "
                                          "CLASS=TableRowdETALLE></TD><TD CLASS=TableRowdETALLE ALIGN=RIGHT></TD><TD "
                                          "CLASS=TableROWDetalle ALIGN=RIGHT  ></TD></TR>")));
    // No history, no business unit: the unit line follows the totals with nothing around " - ".
    const QStringList l = Lineas(p);
    ASSERT_GE(l.size(), 3);
    // Third line from the end starts the totals block; second from the end is the unit line, with
    // empty code and description around " - ".
    EXPECT_TRUE(l[l.size() - 3].startsWith(QStringLiteral("</table></table><br><hr HEIGHT=3 NOSHADE>")));
    EXPECT_EQ(l[l.size() - 2], QStringLiteral("<br> <HR NOSHADE> <font size=2 FACE=' Tahoma ' color=ff000e><b>  Unidad de "
                                              "negocio:   - </b></font>"));
}

// Dropping the history view makes its query fail. Abort answers the data layer's box. Ignore
// answers the page's "Generar" box, so only the history is skipped while the totals, the unit line
// and "</body></html>" still follow.
TEST_F(PaginaAsientoTest, UnaConsultaQueFallaSeContinuaConElPasoSiguiente) {
    Iniciar();
    Ejecutar(QStringLiteral("DROP TABLE V_MV_CPTEACCIONES"));
    // The data layer's box first (any answer leaves the statement unopened), then the
    // page's own box, answered "continue".
    guion_->ResponderMensaje(plataforma::vbAbort);
    guion_->ResponderMensaje(plataforma::vbIgnore);
    const QString ruta = Ruta(QStringLiteral("pagina.htm"));
    EXPECT_TRUE(PaginaAsiento(QStringLiteral("CB"), QStringLiteral("0001"), QStringLiteral("00000036"),
                              QStringLiteral("X"), QStringLiteral("4210101"))
                    .Generar(ruta, Cabecera(PaginaAsiento::IdPagina())));
    const auto cajas = guion_->mensajes();
    ASSERT_EQ(cajas.size(), 2u);
    EXPECT_TRUE(cajas[1].titulo.contains(QStringLiteral("Generar"))) << cajas[1].titulo.toStdString();
    const QStringList l = Lineas(texto1252::Decodificar(soporte::LeerArchivo(ruta)));
    ASSERT_GE(l.size(), 3);
    EXPECT_FALSE(l.join(QString()).contains(QStringLiteral("HISTORIAL DE ACCIONES")));
    EXPECT_TRUE(l[l.size() - 3].startsWith(QStringLiteral("</table></table>")));
    EXPECT_TRUE(l[l.size() - 2].contains(QStringLiteral("Unidad de negocio:     2 - Sucursal Córdoba")));
    EXPECT_EQ(l.last(), QStringLiteral("</body></html>"));
}

TEST(PaginaAsientoLineas, TotalesSinLineasYConLineas) {
    const QString inicio = QStringLiteral(
        "</table></table><br><hr HEIGHT=3 NOSHADE><table width=100% NOSHADE BORDER=0  CELLSPACING=0 CELLPADDING=0><tr "
        "BGCOLOR=FFFFFF><td class=TableCABpIE ><B> Suma de Debitos y Creditos: ");
    // With no debit (nullopt) and zero credit: 72 &nbsp; of padding, an empty debit cell, and "0"
    // in the credit cell.
    const QString l = PaginaAsiento::LineaTotales(std::nullopt, 0);
    EXPECT_EQ(l, inicio + QStringLiteral("&nbsp;").repeated(72) +
                     QStringLiteral(" </B></td><td></td> <td></td> <td></td> <td></td> <td class=TableCABpIE "
                                    "align=right></td><td class=TableCABpIE align=right>0</td></TR></TABLE> <hr HEIGHT=3 "
                                    "NOSHADE>"));
    // The sums: every line read adds to one side; a line without amount adds nothing.
    struct Caso {
        std::vector<std::pair<const char*, QVariant>> lineas;
        std::optional<double> debe;
        double haber;
    };
    // Iniciar sets the debit to 0, which the 0.0 cases show. Without it the debit stays nullopt. D
    // and d go to the debit; every other mark, "" included, goes to the credit. A null amount adds
    // nothing, and "2,5" reads as 2.5. The case 0.1+0.2 gives 0.30000000000000004 in double.
    const Caso casos[] = {
        {{}, std::nullopt, 0},
        {{{"D", 10}, {"H", 10}}, 10.0, 10},
        {{{"d", 0.1}, {"D", 0.2}, {"h", 0.3}}, 0.30000000000000004, 0.3},
        {{{"X", 7}, {"", 1}}, 0.0, 8},
        {{{"D", QVariant()}, {"H", QStringLiteral("2,5")}}, 0.0, 2.5},
    };
    for (const Caso& c : casos) {
        PaginaAsiento::Totales t;
        // Iniciar is called only when there are lines, mirroring a page that reads at least one
        // line before it shows a debit sum.
        if (!c.lineas.empty()) t.Iniciar();
        for (const auto& [dh, importe] : c.lineas) t.Sumar(QString::fromLatin1(dh), importe);
        EXPECT_EQ(t.debe.has_value(), c.debe.has_value());
        if (c.debe) {
            EXPECT_DOUBLE_EQ(*t.debe, *c.debe);
        }
        EXPECT_DOUBLE_EQ(t.haber, c.haber);
    }
}

// TC is padded to four characters ('CB  ') in every statement except the title query. LETRA is
// padded to four only in the lines query. IDCOMPROBANTE joins branch, number and letter. An
// Identidad filters by register type, month and entry number instead of by account.
TEST(PaginaAsientoLineas, Sentencias) {
    const PaginaAsiento a(QStringLiteral("CB"), QStringLiteral("0001"), QStringLiteral("00000036"), QStringLiteral("X"),
                          QStringLiteral("CLI002"));
    const PaginaAsiento::Identidad e{QStringLiteral("TE"), QStringLiteral("3"), QStringLiteral("7")};
    const QString desde = QStringLiteral(
        " from mv_asientos  with(nolock) left outer join V_TA_UnidadNegocio on mv_asientos.unegocio= "
        "V_TA_UnidadNegocio.codigo WHERE  TC='CB  ' and sucursal='0001' and numero='00000036' and letra='X");
    EXPECT_EQ(a.SentenciaTitulo(), QStringLiteral("SELECT DESCRIPCION FROM TA_COMPROBANTES  with(nolock) WHERE CODIGO='CB'"));
    // The probe writes "Cuenta = '…'" with spaces, while the header query writes "Cuenta='…' "
    // with a trailing blank.
    EXPECT_EQ(a.SentenciaSonda(), QStringLiteral("SELECT *") + desde + QStringLiteral("' and Cuenta = 'CLI002'"));
    const QString cab = QStringLiteral(
        "SELECT fecha,detalle,[NUMERO ASIENTO], mes_operativo, unegocio, V_TA_UnidadNegocio.descripcion as "
        "unegociodescripcion");
    EXPECT_EQ(a.SentenciaCabecera(std::nullopt), cab + desde + QStringLiteral("' and Cuenta='CLI002' "));
    EXPECT_EQ(a.SentenciaCabecera(e),
              cab + desde + QStringLiteral("' and Tipo_Reg = 'TE' and Mes_Operativo = 3 and [Numero Asiento] = 7"));
    const QString lin = QStringLiteral(
        "SELECT CUENTA, MA_CUENTAS.DESCRIPCION,NROCOMPROBANTEBANCARIO, V_TA_BANCOS.IDBANCO, tj_cuotas, "
        "V_TA_BANCOS.DESCRIPCION AS DESCRIPCIONBANCO,VENCIMIENTO,[DEBE-HABER],IMPORTE  from MV_ASIENTOS  with(nolock) "
        "left join MA_CUENTAS on MA_CUENTAS.Codigo = MV_ASIENTOS.Cuenta left join V_TA_BANCOS on V_TA_BANCOS.IdBanco = "
        "MV_ASIENTOS.IdBanco Where TC='CB  ' and SUCURSAL='0001' and NUMERO='00000036' and LETRA='X   ");
    EXPECT_EQ(a.SentenciaLineas(std::nullopt), lin + QStringLiteral("'"));
    EXPECT_EQ(a.SentenciaLineas(e), lin + QStringLiteral("' and Tipo_Reg = 'TE' and Mes_Operativo = 3 and [Numero Asiento] = 7"));
    const QString his = QStringLiteral(
        "SELECT TIPO_ACCION, FECHAHORA, USUARIO, PC,SYSTEMUSER from V_MV_CPTEACCIONES  with(nolock) WHERE TC='CB  ' and "
        "IDCOMPROBANTE='000100000036X");
    EXPECT_EQ(a.SentenciaHistorial(std::nullopt), his + QStringLiteral("'"));
    EXPECT_EQ(a.SentenciaHistorial(e), his + QStringLiteral("'  and Tipo_Reg = 'TE' and Mes_Operativo = 3 and NumeroAsiento = 7"));

    // Without an account: whole voucher. Quotes doubled; identity numbers never quoted text.
    const PaginaAsiento sin(QStringLiteral("CB"), QStringLiteral("0001"), QStringLiteral("00000036"), QStringLiteral("X"));
    EXPECT_EQ(sin.SentenciaCabecera(std::nullopt), cab + desde + QStringLiteral("'"));
    // "C'B" is padded to "C'B " first, and then its quote is doubled, giving 'C''B '. The number
    // "1" is not padded.
    const PaginaAsiento rara(QStringLiteral("C'B"), QStringLiteral("0'01"), QStringLiteral("1"), QStringLiteral("X"),
                             QStringLiteral("O'Brien"));
    EXPECT_TRUE(rara.SentenciaSonda().endsWith(QStringLiteral("TC='C''B ' and sucursal='0''01' and numero='1' and letra='X' and Cuenta = 'O''Brien'")));
    // A month or entry number that is not a plain integer ("3 or 1=1", "7;") is written as NULL,
    // unquoted. A quote in the register type is doubled.
    const PaginaAsiento::Identidad mala{QStringLiteral("T'E"), QStringLiteral("3 or 1=1"), QStringLiteral("7;")};
    EXPECT_TRUE(rara.SentenciaLineas(mala).endsWith(QStringLiteral("' and Tipo_Reg = 'T''E' and Mes_Operativo = NULL and [Numero Asiento] = NULL")));
}

TEST_F(PaginaAsientoTest, UsuarioNoAdministradorLeeLaMismaEntrada) {
    // Iniciar with "operador" reads as a user who is not an administrator. Entry, line count and
    // totals match the administrator's run of the same account.
    Iniciar(QStringLiteral("operador"));
    const QString p = Asiento(QStringLiteral("4210101"));
    EXPECT_TRUE(p.contains(kEncabezado + QStringLiteral("03-00000008</TD>")));
    EXPECT_EQ(Filas(p, QStringLiteral("TableRowdETALLE")), 2);
    EXPECT_TRUE(p.contains(Totales(QStringLiteral("1500,25"), QStringLiteral("1500,25"))));
}

TEST_F(PaginaAsientoTest, LaVentanaCompartidaEscribeLaPagina) {
    Iniciar();
    // Set before the window is created so the web view starts with these Chromium flags.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu");
    // Instancia returns the shared window. Liberar at the end releases it, so later tests get a
    // fresh one.
    auto* w = FrmControlDiferenciasCBTECTABLE::Instancia();
    w->Mostrar(QStringLiteral("CB"), QStringLiteral("0001"), QStringLiteral("00000036"), QStringLiteral("X"),
               QStringLiteral("4210101"));
    // The title joins the voucher type with branch, number and letter, run together as
    // "000100000036X".
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Detalle del Comprobante Contable CB 000100000036X"));
    EXPECT_TRUE(w->RutaPagina().endsWith(QStringLiteral("/FrmControlDiferenciasCBTECTABLE.htm")));
    bytes_ = soporte::LeerArchivo(w->RutaPagina());
    // The page the window writes matches the golden file of the same account written through the
    // test fixture.
    CompararGolden(QStringLiteral("asiento_cuenta.htm"));
    FrmControlDiferenciasCBTECTABLE::Liberar();
}

}  // namespace
