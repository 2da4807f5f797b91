/*
 * Writes the detail page of a collection receipt or payment order as one step of the detail frame.
 * Contenido copies the object into a step that builds a Pagina over the writer and runs Escribir,
 * where each query, condition and line is a frame step of its own, so a failure is reported for
 * that step. Escribir writes the company row and the title. Only when the header statement returns
 * a row does it add the party block, the payment and settled-document sections, the total, concept
 * and deduction tables, the history and the business unit. The closing tags and the entry link
 * follow either way.
 */
#include "detail_pages/PaginaRecibo.h"

#include "core/FormatosNumero.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/ValorTexto.h"
#include "platform/lib/vb.h"

using namespace detalle;

namespace {

// Full-width table opened both by the key-only title line and by each section heading, right after
// its caption.
const QString kTablaAncha = QStringLiteral("<TABLE ALIGN=BLEEDLEFT WIDTH=100% CELLSPACING=0 CELLPADDING=0 BORDER=0>");
// Opens a row whose wide cell holds one section; each Seccion heading starts with it and goes on
// with the section's caption and table.
const QString kAperturaSeccion = QStringLiteral("<TR VALIGN=TOP><TD COLSPAN=2> </TD><TD COLSPAN=60 ROWSPAN=61><br>");
const QString kCelda = QStringLiteral("<TD CLASS=TableRowdETALLE>");
const QString kCeldaNumero = QStringLiteral("<TD CLASS=TableROWDetalle ALIGN=RIGHT  NOWRAP>");

// Celda and CeldaNumero wrap the value as given, without escaping, so every caller passes text
// already through Html or toHtmlEscaped.
QString Celda(const QString& valor) { return kCelda + valor + QStringLiteral("</TD>"); }
QString CeldaNumero(const QString& valor) { return kCeldaNumero + valor + QStringLiteral("</TD>"); }

// True when the recordset holds a row; it then stands on the first one.
bool HayFilas(Pagina& p, const ado::RecordsetPtr& rs) {
    bool hay = false;
    p.Paso([&] {
        // A null recordset is raised as VB error 91 inside the step, so the frame reports it
        // through its error box and hay stays false.
        if (!rs) throw plataforma::ErrorVB(91, QStringLiteral("Variable de objeto o bloque With no establecido"));
        hay = !rs->Bof();
        if (hay) rs->MoveFirst();
    });
    // Also false when p.Activa() is false, even with rows present; callers then write nothing of
    // the section.
    return hay && p.Activa();
}

// A section of the receipt: nothing without rows; else its heading line, one line
// per row and "</TABLE>".
void Seccion(Pagina& p, const QString& sql, const QString& encabezado,
             const std::function<QString(const ado::RecordsetPtr&)>& fila) {
    ado::RecordsetPtr rs;
    // Each stage returns early. A failed query, no rows, or a heading that was not written leaves
    // nothing more of the section on the page.
    if (!p.Paso([&] { rs = Abrir(sql); })) return;
    if (!HayFilas(p, rs)) return;
    if (!p.Linea(encabezado)) return;
    // Eof is checked as a frame condition before every row. MoveNext shares the step with the
    // row's line, so a row that fails to write ends the section at once, without the closing
    // "</TABLE>".
    while (p.Condicion([&] { return !rs->Eof(); })) {
        if (!p.Paso([&] {
                p.Escritor().EscribirLinea(QStringLiteral("<TR VALIGN=TOP>") + fila(rs) + QStringLiteral("</TR>"));
                rs->MoveNext();
            }))
            return;
    }
    p.Linea(QStringLiteral("</TABLE>"));
}

}  // namespace

// The four key parts are kept as given. esVenta_ chooses the sales or purchase tables in the
// header, settled-document and history statements.
PaginaRecibo::PaginaRecibo(const QString& iTc, const QString& iSucursal, const QString& iNumero,
                           const QString& iLetra, bool EsVenta)
    : clave_{iTc, iSucursal, iNumero, iLetra}, esVenta_(EsVenta) {}

// The type is trimmed and compared without regard to letter case against each payment code. " opg
// " matches OPG and gives true, while "PGX" or "CB" give false.
bool PaginaRecibo::EsPago(const QString& tc) {
    const QString t = vb::Trim(tc);
    for (const char* pago : {"PG", "OPG", "PGFP"})
        if (t.compare(QLatin1String(pago), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// ---- Statements -------------------------------------------------------------------

QString PaginaRecibo::SentenciaTitulo() const {
    // Keyed by the type alone, passed through Sql without the width that SqlAncho gives the type
    // in the other statements.
    return QStringLiteral("SELECT DESCRIPCION FROM TA_COMPROBANTES  with(nolock) WHERE CODIGO='") + Sql(clave_.Tc) +
           QStringLiteral("'");
}

// The two sides select different column sets. Only the sales side reads IDCOMPLEMENTO, DESCUENTOS
// (the sum of the four discount amounts) and the three retentions, with isnull turning a missing
// total or retention into 0. Escribir reads those columns only when esVenta_ is set.
QString PaginaRecibo::SentenciaCabecera() const {
    const QString tc = SqlAncho(clave_.Tc, 4);
    const QString id = Sql(clave_.Id());
    if (esVenta_)
        return QStringLiteral("SELECT ") +
               QStringLiteral("NOMBRE,COMENTARIOS, v_mv_cpte.DOMICILIO, v_mv_cpte.LOCALIDAD,CUENTA,IDCOMPLEMENTO, "
                              "CODIGOPOSTAL, FECHA, v_mv_cpte.comentarios, v_mv_cpte.TELEFONO, MATRICULA,MODELO,SERIE, "
                              "FECHAESTINICIO,FECHAESTFIN, ma_cuentasadic.contacto,unegocio, "
                              "V_TA_UnidadNegocio.descripcion as unegociodescripcion,") +
               QStringLiteral(" isnull(importe,0) as importe, isnull(RETGAN_Importe,0) as RETGAN_Importe "
                              ",isnull(RETIBR_Importe,0) as RETIBR_Importe,isnull(RETIVA_Importe,0) as RETIVA_Importe,  "
                              "(V_MV_Cpte.impdescuento1 + V_MV_Cpte.impdescuento2 + V_MV_Cpte.impdescuento3 + "
                              "V_MV_Cpte.impdescuento4) AS DESCUENTOS ,   V_MV_Cpte.ImporteIva,v_mv_cpte.AlicIvaRec, "
                              "V_MV_Cpte.ImporteIvaRec,V_MV_Cpte.ImporteIva2,V_MV_Cpte.ImpIVA3,V_MV_Cpte.ImpIVA4") +
               QStringLiteral(" FROM V_MV_Cpte  with(nolock) LEFT OUTER JOIN ") +
               QStringLiteral("MA_CUENTASADIC ON V_MV_Cpte.CUENTA = MA_CUENTASADIC.CODIGO LEFT OUTER JOIN ") +
               QStringLiteral("V_TA_UnidadNegocio ON V_MV_Cpte.UNEGOCIO = V_TA_UnidadNegocio.Codigo ") +
               QStringLiteral("WHERE V_MV_Cpte.TC='") + tc + QStringLiteral("' and V_MV_Cpte.idcomprobante='") + id +
               QStringLiteral("'");
    // The purchase header comes from C_MV_Cpte, joined to the same account-detail and
    // business-unit tables. Its discount columns are selected one by one and never summed.
    return QStringLiteral("SELECT ") +
           QStringLiteral("NOMBRE,COMENTARIOS, c_mv_cpte.DOMICILIO, c_mv_cpte.LOCALIDAD,CUENTA, CODIGOPOSTAL, FECHA, "
                          "c_mv_cpte.comentarios, c_mv_cpte.TELEFONO,  ma_cuentasadic.contacto,unegocio, "
                          "V_TA_UnidadNegocio.descripcion as unegociodescripcion,") +
           QStringLiteral(" isnull(importe,0) as importe, c_mv_Cpte.importe_s_iva, c_mv_Cpte.porcdescuento1, "
                          "c_mv_Cpte.impdescuento1 , c_mv_Cpte.porcdescuento2, c_mv_Cpte.impdescuento2 , "
                          "c_mv_Cpte.porcdescuento3, c_mv_Cpte.impdescuento3, c_mv_Cpte.porcdescuento4, "
                          "c_mv_Cpte.impdescuento4, c_mv_Cpte.ImporteImpuestosInternos,   c_mv_Cpte.ImporteIva,"
                          "c_mv_cpte.AlicIvaRec, c_mv_Cpte.ImporteIvaRec,c_mv_Cpte.ImporteIva2") +
           QStringLiteral(" FROM C_MV_Cpte  with(nolock) LEFT OUTER JOIN ") +
           QStringLiteral("MA_CUENTASADIC ON C_MV_Cpte.CUENTA = MA_CUENTASADIC.CODIGO LEFT OUTER JOIN ") +
           QStringLiteral("V_TA_UnidadNegocio ON C_MV_Cpte.UNEGOCIO = V_TA_UnidadNegocio.Codigo ") +
           QStringLiteral("WHERE  C_MV_Cpte.TC='") + tc + QStringLiteral("' and C_MV_Cpte.idcomprobante='") + id +
           QStringLiteral("'");
}

// Reads the lines of the voucher's entry in MV_ASIENTOS by its four key parts, sized 4, 4, 8 and 4
// through SqlAncho, and leaves out the line whose account equals the header's CUENTA. Bank and
// account names come through left joins, so a line without a bank still appears, with an empty
// bank cell.
QString PaginaRecibo::SentenciaMediosPago(const QVariant& cuentaCabecera) const {
    return QStringLiteral("SELECT ") +
           QStringLiteral("CUENTA, MA_CUENTAS.DESCRIPCION,NROCOMPROBANTEBANCARIO,V_TA_BANCOS.IDBANCO,tj_cuotas, "
                          "V_TA_BANCOS.DESCRIPCION AS DESCRIPCIONBANCO, VENCIMIENTO,[DEBE-HABER],IMPORTE ") +
           QStringLiteral(" from MV_ASIENTOS  with(nolock) left join MA_CUENTAS on MA_CUENTAS.Codigo = "
                          "MV_ASIENTOS.Cuenta left join V_TA_BANCOS on ") +
           QStringLiteral("V_TA_BANCOS.IdBanco = MV_ASIENTOS.IdBanco Where ") + QStringLiteral("TC='") +
           SqlAncho(clave_.Tc, 4) + QStringLiteral("' and SUCURSAL='") + SqlAncho(clave_.Sucursal, 4) +
           QStringLiteral("' and NUMERO='") + SqlAncho(clave_.Numero, 8) + QStringLiteral("' and LETRA='") +
           SqlAncho(clave_.Letra, 4) + QStringLiteral("'") + QStringLiteral("and cuenta <> '") +
           Sql(vb::ValorTexto(cuentaCabecera)) + QStringLiteral("'");
}

// Joins MV_APLICACION to the origin documents' view on type and id. The view is V_MV_CPTE only for
// a sales receipt whose type is not a payment: a sales "CB" reads V_MV_CPTE, while a sales "PG",
// or any purchase receipt, reads C_MV_CPTE.
QString PaginaRecibo::SentenciaAplicaciones() const {
    const QString vista = AplicacionesDeVenta() ? QStringLiteral("V_MV_CPTE") : QStringLiteral("C_MV_CPTE");
    return QStringLiteral("SELECT ") + vista + QStringLiteral(".FECHA,") + vista +
           QStringLiteral(".IMPORTE, MV_APLICACION.TCO_ORIGEN,MV_APLICACION.SUCURSAL_ORIGEN,MV_APLICACION.NUMERO_ORIGEN,"
                          "MV_APLICACION.LETRA_ORIGEN,MV_APLICACION.IDCOMPROBANTE_ORIGEN, MV_APLICACION.IMPORTE AS APLICADO") +
           QStringLiteral(" from MV_APLICACION, ") + vista + QStringLiteral(" WHERE MV_APLICACION.TCO_ORIGEN=") + vista +
           QStringLiteral(".TC AND MV_APLICACION.IDCOMPROBANTE_ORIGEN=") + vista +
           QStringLiteral(".IDCOMPROBANTE AND MV_APLICACION.TC='") + SqlAncho(clave_.Tc, 4) +
           QStringLiteral("' and MV_APLICACION.SUCURSAL='") + SqlAncho(clave_.Sucursal, 4) +
           QStringLiteral("' and MV_APLICACION.NUMERO='") + SqlAncho(clave_.Numero, 8) +
           QStringLiteral("' and MV_APLICACION.LETRA='") + SqlAncho(clave_.Letra, 4) + QStringLiteral("'");
}

// The sales side hands the complement to the shared history statement; on the purchase side
// idComplemento is not used at all.
QString PaginaRecibo::SentenciaHistorial(const QVariant& idComplemento) const {
    if (esVenta_) return detalle::SentenciaHistorial(clave_, true, idComplemento);
    // The purchase side keeps no database user of the action: its column stays empty.
    return QStringLiteral("SELECT ") + QStringLiteral("TIPO_ACCION, FECHAHORA, USUARIO, PC, NULL AS SYSTEMUSER") +
           QStringLiteral(" from V_MV_CPTEACCIONES  with(nolock) WHERE TC='") + SqlAncho(clave_.Tc, 4) +
           QStringLiteral("' and IDCOMPROBANTE='") + Sql(clave_.Id()) + QStringLiteral("'");
}

// ---- Lines ------------------------------------------------------------------------

QString PaginaRecibo::LineaTitulo(const std::optional<QVariant>& descripcion) const {
    // Any description read from the column, even a null one, takes the shared title line. Only an
    // absent optional, left when the title query gave no row, falls back to the key.
    if (descripcion) return detalle::LineaTitulo(clave_, descripcion);
    // The key alone, in the same title table, which stays open for the header rows.
    return kTablaAncha + QStringLiteral("<TR VALIGN=TOP><TD COLSPAN=77><FONT SIZE=1>&nbsp;</FONT></TD></TR>") +
           QStringLiteral("<TR VALIGN=TOP><TD ALIGN=CENTER COLSPAN=76 ROWSPAN=2><FONT SIZE=4 FACE=' Times New Roman '><B><I><U>") +
           clave_.Tc.toHtmlEscaped() + QStringLiteral(" ") + (clave_.Sucursal + clave_.Numero).toHtmlEscaped() +
           QStringLiteral(" ") + clave_.Letra.toHtmlEscaped() + QStringLiteral("</U></I></B></FONT></TD>") +
           QStringLiteral("</TR><TR VALIGN=TOP></TR><TR VALIGN=TOP BGCOLOR=E8E8E8>") +
           QStringLiteral("<TD ALIGN=CENTER COLSPAN=76><FONT SIZE=2 FACE=' Garamond '>(Detallado)</FONT></TD>") +
           QStringLiteral("<TD><FONT SIZE=1>&nbsp;</FONT></TD></TR><TR VALIGN=TOP><TD COLSPAN=77><FONT SIZE=1>&nbsp;</FONT></TD>") +
           QStringLiteral("</TR><TR VALIGN=TOP><TD COLSPAN=77><FONT SIZE=1>&nbsp;</FONT></TD></TR>");
}

// The amount's text is used twice: ImporteEnLetras turns it into words, and it is repeated in
// parentheses, both escaped. The line first closes two tables, then draws the rule and opens the
// total's own table.
QString PaginaRecibo::LineaTotal(const QVariant& importe) {
    const QString texto = vb::ValorTexto(importe);
    return QStringLiteral("</table></table><br><hr HEIGHT=3 NOSHADE><table  NOSHADE BORDER=0  CELLSPACING=0 "
                          "CELLPADDING=0><tr BGCOLOR=FFFFFF>") +
           QStringLiteral("<td class=TableCABpIE ><B> TOTAL:   </B></td>") + QStringLiteral("<td class=TableCABpIE>") +
           QStringLiteral("&nbsp;&nbsp;") + ImporteEnLetras(texto).toHtmlEscaped() + QStringLiteral(" (") +
           texto.toHtmlEscaped() + QStringLiteral(")") + QStringLiteral("</td> </TR></TABLE>");
}

// ---- The page ---------------------------------------------------------------------

bool PaginaRecibo::Generar(const QString& rutaPagina, const QString& cabecera) {
    // Hands the steps from Contenido to GenerarPagina, which writes them under the given head
    // line.
    return GenerarPagina(rutaPagina, cabecera, Contenido());
}

std::vector<PasoPagina> PaginaRecibo::Contenido() const {
    // One step of the frame that writes the whole content, each line and query a step
    // of its own with the frame's answers (Pagina).
    const PaginaRecibo copia = *this;
    return {detalle::Paso([copia](texto1252::Escritor& a) {
        Pagina p(a);
        copia.Escribir(p);
    })};
}

void PaginaRecibo::Escribir(Pagina& p) const {
    p.Linea([] { return LineaEmpresa(); });

    // Title: the type's description, else the key alone.
    {
        ado::RecordsetPtr rs;
        std::optional<QVariant> descripcion;
        // Opening and reading are separate steps. When the query returns no row, descripcion stays
        // empty and LineaTitulo writes the key alone.
        p.Paso([&] { rs = Abrir(SentenciaTitulo()); });
        p.Paso([&] {
            if (!rs) throw plataforma::ErrorVB(91, QStringLiteral("Variable de objeto o bloque With no establecido"));
            if (!rs->Bof()) {
                rs->MoveFirst();
                descripcion = Campo(rs, QStringLiteral("DESCRIPCION"));
            }
        });
        p.Linea([&] { return LineaTitulo(descripcion); });
    }

    ado::RecordsetPtr cab;
    p.Paso([&] { cab = Abrir(SentenciaCabecera()); });
    // Every line from here through the business unit needs the header's first row. Without it the
    // page goes straight to its closing lines.
    if (HayFilas(p, cab)) {
        // v reads a header column and escapes it for the page.
        const auto v = [&](const char* columna) { return Html(Campo(cab, QString::fromLatin1(columna))); };
        // The key shown in bold in the party row: the type, a space, then clave_.Id(), each
        // escaped.
        const QString claveTexto = clave_.Tc.toHtmlEscaped() + QStringLiteral(" ") + clave_.Id().toHtmlEscaped();

        // The party block, in the title table.
        p.Linea([&] {
            return QStringLiteral("<TR VALIGN=TOP><TD> </TD><TD class=TableCabeceraCaption COLSPAN=5>") +
                   QStringLiteral("<B>Sr/s.:</B></TD>") +
                   QStringLiteral("<TD COLSPAN=2> </TD><TD class=TableCabeceraValor COLSPAN=27 NOWRAP>") + v("NOMBRE") +
                   QStringLiteral("</TD>") + QStringLiteral("<TD> </TD><TD class=TableCabeceraValor COLSPAN=10 NOWRAP>") +
                   v("CUENTA") + QStringLiteral("</TD>") +
                   QStringLiteral("<TD> </TD><TD class=TableCabeceraValor COLSPAN=14>") + QStringLiteral("<B>") +
                   claveTexto + QStringLiteral("</B></TD>");
        });
        p.Linea([&] {
            // IDCOMPLEMENTO is read only on the sales side, because the purchase header statement
            // does not select it; the purchase cell is left empty.
            return QStringLiteral("<TD class=TableCabeceraValor ALIGN=CENTER COLSPAN=6 NOWRAP>") +
                   (esVenta_ ? v("IDCOMPLEMENTO") : QString()) + QStringLiteral("</TD></TR>");
        });
        p.Linea([&] {
            return QStringLiteral("<TR VALIGN=TOP><TD> </TD><TD class=TableCabeceraCaption COLSPAN=8>") +
                   QStringLiteral("<B>Domicilio:</B></TD>") +
                   QStringLiteral("<TD class=TableCabeceravalor COLSPAN=15 NOWRAP>") + v("DOMICILIO") +
                   QStringLiteral("</TD>") +
                   QStringLiteral("</TR><TR VALIGN=TOP><TD> </TD><TD class=TableCabeceraCaption COLSPAN=8>") +
                   QStringLiteral("<B>Localidad:</B></TD>") +
                   QStringLiteral("<TD class=TableCabeceravalor COLSPAN=27 NOWRAP>") + v("LOCALIDAD") +
                   QStringLiteral("</TD>") + QStringLiteral("<TD cOLSPAN=4> </TD><TD class=TableCabeceraCaption COLSPAN=5>") +
                   QStringLiteral("<B>Cp.</B></TD>") + QStringLiteral("<TD class=TableCabeceraValor COLSPAN=4 NOWRAP>") +
                   v("CODIGOPOSTAL") + QStringLiteral("</TD>") +
                   QStringLiteral("<TD COLSPAN=3> </TD><TD class=TableCabeceraCaption COLSPAN=11>") +
                   QStringLiteral("<B>Fecha:</B></TD>") +
                   QStringLiteral("<TD COLSPAN=3> </TD><TD class=TableCabeceraValor COLSPAN=5 NOWRAP>") + v("FECHA") +
                   QStringLiteral("</TD></TR>");
        });
        p.Linea([&] {
            return QStringLiteral("<TR VALIGN=TOP><TD class=TableCabeceraCaption COLSPAN=15>") +
                   QStringLiteral("<B>Observaciones:</B></TD>") +
                   QStringLiteral("<TD class=TableCabeceraValor COLSPAN=1><B>") + v("COMENTARIOS") +
                   QStringLiteral("</B></TD>") +
                   QStringLiteral("</TR><TR VALIGN=TOP><TD class=TableCabeceraCaption COLSPAN=4>") +
                   QStringLiteral("<B>Contacto:</B></TD><TD COLSPAN=3> </TD>") +
                   QStringLiteral("<TD class=TableCabeceraValor COLSPAN=19>") + v("CONTACTO") + QStringLiteral("</TD>") +
                   QStringLiteral("<TD COLSPAN=8> </TD><TD class=TableCabeceraCaption COLSPAN=4>") +
                   QStringLiteral("<B>Tel:</B></TD><TD COLSPAN=3> </TD><TD class=TableCabeceraValor COLSPAN=6>") +
                   v("TELEFONO") + QStringLiteral("</TD><TD COLSPAN=3> </TD></TR>");
        });
        // Closes the title table that LineaTitulo left open for the header rows.
        p.Linea(QStringLiteral("</TABLE>"));

        // Means of payment: the entry's lines but the party's own.
        QVariant cuenta;
        // The account is read before the statement is built, since SentenciaMediosPago leaves out
        // the entry line of exactly this account.
        p.Paso([&] { cuenta = Campo(cab, QStringLiteral("CUENTA")); });
        Seccion(p, SentenciaMediosPago(cuenta),
                kAperturaSeccion + QStringLiteral("<FONT SIZE=1 FACE=' Times New Roman '><B>DETALLES DEL PAGO </B>") +
                    kTablaAncha + QStringLiteral("<TR VALIGN=TOP BGCOLOR=aeaaea><TD CLASS=TableCABDetalle>MEDIO DE PAGO</TD>") +
                    QStringLiteral("<TD CLASS=TableCABDetalle>NUMERO</TD>") +
                    QStringLiteral("<TD CLASS=TableCABDetalle >BANCO</TD>") +
                    QStringLiteral("<TD CLASS=TableCABDetalle >VENCIMIENTO</TD>") +
                    QStringLiteral("<TD CLASS=TableCABDetalle >CUOTAS</TD>") +
                    QStringLiteral("<TD CLASS=TableCABDetalle ALIGN=RIGHT ></TD>") +
                    QStringLiteral("<TD CLASS=TableCABDetalle ALIGN =RIGHT >IMPORTE</TD>") + QStringLiteral("</TR>"),
                [](const ado::RecordsetPtr& rs) {
                    const auto c = [&](const char* n) { return Html(Campo(rs, QString::fromLatin1(n))); };
                    // Instalments are read through gLibFunciones().ValorCampo and escaped here,
                    // not through Html like the other cells.
                    const QString cuotas =
                        vb::ValorTexto(gLibFunciones().ValorCampo(rs->Fields(QStringLiteral("TJ_CUOTAS")))).toHtmlEscaped();
                    // Seven cells per entry line: the account with its description, the bank
                    // voucher number, the bank id and name, the due date, the instalments, the
                    // DEBE-HABER value and the right-aligned amount.
                    return Celda(c("CUENTA") + QStringLiteral(" - ") + c("DESCRIPCION")) +
                           Celda(c("NROCOMPROBANTEBANCARIO")) +
                           Celda(c("IDBANCO") + QStringLiteral(" ") + c("DESCRIPCIONBANCO")) + Celda(c("VENCIMIENTO")) +
                           Celda(cuotas) + Celda(c("DEBE-HABER")) + CeldaNumero(c("IMPORTE"));
                });

        // Documents settled.
        Seccion(p, SentenciaAplicaciones(),
                kAperturaSeccion + QStringLiteral("<FONT SIZE=1 FACE=' Times New Roman '><B>COMPROBANTES AFECTADOS</B>") +
                    kTablaAncha + QStringLiteral("<TR VALIGN=TOP BGCOLOR=aeaaea><TD CLASS=TableCABDetalle>FECHA</TD>") +
                    QStringLiteral("<TD CLASS=TableCABDetalle>COMPROBANTE</TD>") +
                    QStringLiteral("<TD CLASS=TableCABDetalle ALIGN =RIGHT>IMPORTE ORIGINAL</TD>") +
                    QStringLiteral("<TD CLASS=TableCABDetalle ALIGN =RIGHT >APLICADO</TD></TR>"),
                [](const ado::RecordsetPtr& rs) {
                    const auto c = [&](const char* n) { return Campo(rs, QString::fromLatin1(n)); };
                    // The document cell links to the origin voucher, with EnlaceComprobante
                    // building the target from the four origin key parts. The link text is the
                    // origin type and IDCOMPROBANTE_ORIGEN.
                    return Celda(Html(c("FECHA"))) + kCelda + QStringLiteral("<A HREF=") +
                           EnlaceComprobante(c("TCO_ORIGEN"), c("SUCURSAL_ORIGEN"), c("NUMERO_ORIGEN"),
                                             c("LETRA_ORIGEN")) +
                           QStringLiteral(">") + Html(c("TCO_ORIGEN")) + QStringLiteral(" ") +
                           Html(c("IDCOMPROBANTE_ORIGEN")) + QStringLiteral("</TD>") + CeldaNumero(Html(c("IMPORTE"))) +
                           CeldaNumero(Html(c("APLICADO")));
                });

        // Total in words, concept, discounts and retentions.
        p.Linea([&] { return LineaTotal(Campo(cab, QStringLiteral("IMPORTE"))); });
        // The concept repeats the header's COMENTARIOS, the same value shown in the Observaciones
        // row.
        p.Linea([&] {
            return QStringLiteral("<table NOSHADE BORDER=0  CELLSPACING=0 CELLPADDING=0><tr BGCOLOR=FFFFFF>") +
                   QStringLiteral("<td class=TableCABpIE ><B> EN CONCEPTO DE:   </B></td>") +
                   QStringLiteral("<td class=TableCABpIE>") + QStringLiteral("&nbsp;&nbsp;") + v("COMENTARIOS") +
                   QStringLiteral("</td> </TR></TABLE>");
        });
        p.Linea([&] {
            // The purchase side's header holds none of these amounts.
            const auto importe = [&](const char* columna) { return esVenta_ ? v(columna) : QString(); };
            // The deductions table always has its four rows. On the purchase side each amount cell
            // holds only the "&nbsp" prefix.
            return QStringLiteral("<BR><table  NOSHADE BORDER=1 CELLSPACING=0 CELLPADDING=0><tr BGCOLOR=FFFFFF>") +
                   QStringLiteral("<td class=TableCABpIE > <B> DESCUENTOS OTORGADOS &nbsp;</B></td>") +
                   QStringLiteral("<td class=TableCABpIE>&nbsp") + importe("DESCUENTOS") + QStringLiteral("</td></TR><TR>") +
                   QStringLiteral("<td class=TableCABpIE> <B> RETENCION GANACIAS   </B></td>") +
                   QStringLiteral("<td class=TableCABpIE>&nbsp") + importe("RETGAN_IMPORTE") +
                   QStringLiteral("</td></TR><TR>") + QStringLiteral("<td class=TableCABpIE> <B> RETENCION I. BRUTOS  </B></td>") +
                   QStringLiteral("<td class=TableCABpIE>&nbsp") + importe("RETIBR_IMPORTE") +
                   QStringLiteral("</td></TR><TR>") + QStringLiteral("<td class=TableCABpIE> <B> RETENCION IVA   </B></td>") +
                   QStringLiteral("<td class=TableCABpIE>&nbsp") + importe("RETIVA_IMPORTE") + QStringLiteral("</td></TR>") +
                   QStringLiteral("</table> <hr HEIGHT=3 NOSHADE>");
        });

        // Action history.
        QVariant idComplemento;
        // Only the sales side reads IDCOMPLEMENTO. On the purchase side idComplemento stays a null
        // QVariant, which SentenciaHistorial does not use there.
        if (esVenta_) p.Paso([&] { idComplemento = Campo(cab, QStringLiteral("IDCOMPLEMENTO")); });
        Historial(p, SentenciaHistorial(idComplemento));

        // Business unit.
        p.Linea([&] {
            // Code and description come from the header's join with V_TA_UnidadNegocio.
            return LineaUnidadNegocio(Campo(cab, QStringLiteral("UNEGOCIO")),
                                      Campo(cab, QStringLiteral("UNEGOCIODESCRIPCION")));
        });
    }

    // Written whether or not the header had a row, closing the open font and table.
    p.Linea(QStringLiteral("</font></TABLE>"));
    // The link to the accounting entry, built from the key alone, ends every page.
    p.Linea([&] { return LineaVerAsiento(clave_); });
}
