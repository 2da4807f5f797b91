/*
 * Builds the HTML detail page of one sales or purchase voucher and writes it through the detail
 * frame. Generar and Contenido each wrap Escribir in a single frame step, and Escribir sends every
 * line and query through Pagina (Linea, Paso, Condicion). The page runs in this order: company
 * line, the account to filter by, title, header query, and then, only when the header has a row,
 * the party block, seller and condition, item/task/observation sections, stored totals, related
 * vouchers, receipt reports, history and business unit. It ends with the closing table and the
 * entry link. The window kind (Orden or Comprobante) picks the tables, the use of with(nolock) and
 * whether purchase statements filter by account, while esVenta_ picks the V_ or C_ tables and
 * columns.
 */
#include "detail_pages/PaginaComprobante.h"

#include "database/DB_Dll.h"
#include "detail_pages/PaginasDetalle.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/ValorTexto.h"
#include "platform/lib/vb.h"

using namespace detalle;

namespace {

// Full-width borderless table opened right after a section's title; SeccionLineas closes it with
// "</TABLE>" after the last row.
const QString kTablaAncha = QStringLiteral("<TABLE ALIGN=BLEEDLEFT WIDTH=100% CELLSPACING=0 CELLPADDING=0 BORDER=0>");
// Opening row of every line section: a two-column spacer, then a cell spanning 60 columns and 61
// rows that holds the title and the table.
const QString kAperturaSeccion = QStringLiteral("<TR VALIGN=TOP><TD COLSPAN=2> </TD><TD COLSPAN=60 ROWSPAN=61><br>");
// Right-aligned, non-wrapping detail cell used by Numero for quantities, amounts and hours.
const QString kCeldaNumero = QStringLiteral("<TD CLASS=TableROWDetalle ALIGN=RIGHT  NOWRAP>");

// Bold caption cell over `columnas` columns; Caption(5, "Sr/s.:") gives `<TD
// class=TableCabeceraCaption COLSPAN=5><B>Sr/s.:</B></TD>`. The text is inserted as given, so
// callers pass markup or escaped text.
QString Caption(int columnas, const QString& texto) {
    return QStringLiteral("<TD class=TableCabeceraCaption COLSPAN=") + QString::number(columnas) + QStringLiteral("><B>") +
           texto + QStringLiteral("</B></TD>");
}
// Value cell over `columnas` columns; noWrap adds NOWRAP and `clase` replaces the class, e.g.
// Valor(10, x, true) gives `<TD class=TableCabeceraValor COLSPAN=10 NOWRAP>x</TD>`. The value is
// not escaped here; callers escape it (v, toHtmlEscaped).
QString Valor(int columnas, const QString& valor, bool noWrap = false, const QString& clase = QStringLiteral("TableCabeceraValor")) {
    return QStringLiteral("<TD class=") + clase + QStringLiteral(" COLSPAN=") + QString::number(columnas) +
           (noWrap ? QStringLiteral(" NOWRAP>") : QStringLiteral(">")) + valor + QStringLiteral("</TD>");
}
// Empty spacer cell used to pad the header rows to their column layout.
QString Espacio(int columnas) { return QStringLiteral("<TD COLSPAN=") + QString::number(columnas) + QStringLiteral("> </TD>"); }
QString Numero(const QString& valor) { return kCeldaNumero + valor + QStringLiteral("</TD>"); }
// Footer cell of the totals table; ALIGN is written only when `alineacion` is non-empty, e.g.
// Pie("x", "RIGHT") gives `<td CLASS=TableCABpIE ALIGN=RIGHT>x</td>` and Pie("x") gives `<td
// CLASS=TableCABpIE>x</td>`.
QString Pie(const QString& contenido, const QString& alineacion = QString()) {
    return QStringLiteral("<td CLASS=TableCABpIE") + (alineacion.isEmpty() ? QString() : QStringLiteral(" ALIGN=") + alineacion) +
           QStringLiteral(">") + contenido + QStringLiteral("</td>");
}

// A section of lines: nothing without rows; else its title and heading line, one
// line per row and "</TABLE>".
void SeccionLineas(Pagina& p, const QString& sql, const QString& titulo, const QString& encabezado,
                   const std::function<QString(const ado::RecordsetPtr&)>& fila) {
    // rs stays null when Abrir fails inside the step; the early return keeps the later steps from
    // touching it.
    ado::RecordsetPtr rs;
    if (!p.Paso([&] { rs = Abrir(sql); })) return;
    // An empty recordset starts at BOF, so `hay` is false and the section writes nothing, not even
    // its title or heading.
    bool hay = false;
    if (!p.Paso([&] {
            hay = !rs->Bof();
            if (hay) rs->MoveFirst();
        }))
        return;
    if (!hay) return;
    if (!p.Linea(kAperturaSeccion + QStringLiteral("<FONT SIZE=1 FACE=' Times New Roman '><B>") + titulo +
                 QStringLiteral("</B>") + kTablaAncha + encabezado))
        return;
    // The frame evaluates Eof on each pass, so a section with N rows writes N lines.
    while (p.Condicion([&] { return !rs->Eof(); })) {
        if (!p.Paso([&] {
                // Writing the row and MoveNext share one step, and a failing step returns; without
                // the return the loop would retry the same row forever because MoveNext was
                // skipped.
                p.Escritor().EscribirLinea(QStringLiteral("<TR VALIGN=TOP>") + fila(rs) + QStringLiteral("</TR>"));
                rs->MoveNext();
            }))
            return;
    }
    // Closes the kTablaAncha table opened with the title, once the rows run out.
    p.Linea(QStringLiteral("</TABLE>"));
}

}  // namespace

// cuentaDada_ keeps the caller's account unchanged; cuenta_ starts equal to it and is set again by
// each Escribir.
PaginaComprobante::PaginaComprobante(Ventana ventana, const QString& iTc, const QString& iSucursal,
                                     const QString& iNumero, const QString& iLetra, bool EsVenta, const QString& Cuenta)
    : ventana_(ventana), clave_{iTc, iSucursal, iNumero, iLetra}, esVenta_(EsVenta), cuentaDada_(Cuenta), cuenta_(Cuenta) {}

// ---- Statements -------------------------------------------------------------------

QString PaginaComprobante::SentenciaTitulo() const {
    // The Orden window reads TA_COMPROBANTES and the other window reads V_TA_CPTE with nolock;
    // both filter on the voucher type only.
    return (ventana_ == Orden ? QStringLiteral("SELECT DESCRIPCION FROM TA_COMPROBANTES WHERE CODIGO='")
                              : QStringLiteral("SELECT DESCRIPCION FROM V_TA_CPTE  with(nolock) WHERE CODIGO='")) +
           Sql(clave_.Tc) + QStringLiteral("'");
}

// Header statement. Sales filter only by type and idcomprobante, in both windows. Purchases in the
// Comprobante window also require Cuenta = `cuenta`, so an empty account matches only rows whose
// Cuenta is ''.
QString PaginaComprobante::SentenciaCabecera(const QString& cuenta) const {
    const bool orden = ventana_ == Orden;
    // Type through SqlAncho with width 4 and the whole key (Id) through Sql, the same pair
    // FinLineas and SentenciaCuentas use.
    const QString tc = SqlAncho(clave_.Tc, 4);
    const QString id = Sql(clave_.Id());
    QString s = QStringLiteral("SELECT ");
    // Only the non-Orden sales list selects ANULADA, IdVendedor and IDCOND_CPRA_VTA. Escribir
    // reads IdVendedor and IDCOND_CPRA_VTA only in that same case (!orden && esVenta_).
    if (esVenta_) {
        s += orden ? QStringLiteral("NOMBRE, v_mv_cpte.DOMICILIO, v_mv_cpte.LOCALIDAD,CUENTA,IDCOMPLEMENTO, CODIGOPOSTAL, FECHA, "
                                    "v_mv_cpte.observaciones,v_mv_cpte.comentarios, v_mv_cpte.TELEFONO, MATRICULA,MODELO,SERIE, "
                                    "FECHAESTINICIO,FECHAESTFIN, ma_cuentasadic.contacto, unegocio, "
                                    "V_TA_UnidadNegocio.descripcion as unegociodescripcion,")
                   : QStringLiteral("NOMBRE, v_mv_cpte.DOMICILIO, v_mv_cpte.LOCALIDAD,CUENTA,IDCOMPLEMENTO, CODIGOPOSTAL, FECHA, "
                                    "v_mv_cpte.observaciones,v_mv_cpte.comentarios, v_mv_cpte.TELEFONO, MATRICULA,MODELO,SERIE, "
                                    "FECHAESTINICIO,FECHAESTFIN, ma_cuentasadic.contacto, unegocio, "
                                    "V_TA_UnidadNegocio.descripcion as unegociodescripcion,ANULADA,v_mv_cpte.IdVendedor, "
                                    "v_mv_cpte.IDCOND_CPRA_VTA,");
        s += orden ? QStringLiteral(" importe, V_MV_Cpte.importe_s_iva, V_MV_Cpte.porcdescuento1, V_MV_Cpte.impdescuento1 , "
                                    "V_MV_Cpte.porcdescuento2, V_MV_Cpte.impdescuento2 , V_MV_Cpte.porcdescuento3, "
                                    "V_MV_Cpte.impdescuento3, V_MV_Cpte.porcdescuento4, V_MV_Cpte.impdescuento4, "
                                    "V_MV_Cpte.ImporteImpuestosInternos,     V_MV_Cpte.AlicIva,V_MV_Cpte.AlicIva2,"
                                    "V_MV_Cpte.AlicIva3,V_MV_Cpte.AlicIva4, V_MV_Cpte.ImporteIva,v_mv_cpte.AlicIvaRec, "
                                    "V_MV_Cpte.ImporteIvaRec,V_MV_Cpte.ImporteIva2,V_MV_Cpte.ImpIVA3,V_MV_Cpte.ImpIVA4")
                   : QStringLiteral(" importe,v_mv_cpte.cotizacion, V_MV_Cpte.importe_s_iva, V_MV_Cpte.porcdescuento1, "
                                    "V_MV_Cpte.impdescuento1 , V_MV_Cpte.porcdescuento2, V_MV_Cpte.impdescuento2 , "
                                    "V_MV_Cpte.porcdescuento3, V_MV_Cpte.impdescuento3, V_MV_Cpte.porcdescuento4, "
                                    "V_MV_Cpte.impdescuento4, V_MV_Cpte.ImporteImpuestosInternos,     V_MV_Cpte.AlicIva,"
                                    "V_MV_Cpte.AlicIva2,V_MV_Cpte.AlicIva3,V_MV_Cpte.AlicIva4, V_MV_Cpte.ImporteIva,"
                                    "v_mv_cpte.AlicIvaRec, V_MV_Cpte.ImporteIvaRec,V_MV_Cpte.ImporteIva2,V_MV_Cpte.ImpIVA3,"
                                    "V_MV_Cpte.ImpIVA4,v_mv_cpte.MONEDA,RETIVA_IMPORTE,RETGAN_IMPORTE,RETIBR_IMPORTE");
        // The non-Orden window qualifies TC and idcomprobante with the view name below, while
        // Orden leaves them bare.
        s += orden ? QStringLiteral(" FROM V_MV_Cpte LEFT OUTER JOIN ") : QStringLiteral(" FROM V_MV_Cpte  with(nolock) LEFT OUTER JOIN ");
        s += QStringLiteral("MA_CUENTASADIC ON V_MV_Cpte.CUENTA = MA_CUENTASADIC.CODIGO LEFT OUTER JOIN ");
        s += QStringLiteral("V_TA_UnidadNegocio ON V_MV_Cpte.UNEGOCIO = V_TA_UnidadNegocio.Codigo ");
        s += orden ? QStringLiteral("WHERE TC='") : QStringLiteral("WHERE V_MV_Cpte.TC='");
        s += tc;
        s += orden ? QStringLiteral("' and idcomprobante='") : QStringLiteral("' and V_MV_Cpte.idcomprobante='");
        s += id + QStringLiteral("'");
        return s;
    }
    // Purchase columns: only the Orden list selects OBSERVACIONES, and Escribir writes that column
    // only in the Orden window.
    s += orden ? QStringLiteral("NOMBRE, c_mv_cpte.DOMICILIO, c_mv_cpte.LOCALIDAD,CUENTA, CODIGOPOSTAL, FECHA, "
                                "c_mv_cpte.comentarios,c_mv_cpte.OBSERVACIONES, c_mv_cpte.TELEFONO,  ma_cuentasadic.contacto, "
                                "unegocio, V_TA_UnidadNegocio.descripcion as unegociodescripcion,")
               : QStringLiteral("NOMBRE, c_mv_cpte.DOMICILIO, c_mv_cpte.LOCALIDAD,CUENTA, CODIGOPOSTAL, FECHA, "
                                "c_mv_cpte.comentarios, c_mv_cpte.TELEFONO,  ma_cuentasadic.contacto, unegocio, "
                                "V_TA_UnidadNegocio.descripcion as unegociodescripcion,");
    // Purchase amounts stop at AlicIva2/ImporteIva2; Escribir writes AlicIva3/4 and ImpIVA3/4 only
    // for sales and puts blank cells for purchases.
    s += QStringLiteral(" importe, c_mv_Cpte.importe_s_iva, c_mv_Cpte.porcdescuento1, c_mv_Cpte.impdescuento1 , "
                        "c_mv_Cpte.porcdescuento2, c_mv_Cpte.impdescuento2 , c_mv_Cpte.porcdescuento3, c_mv_Cpte.impdescuento3, "
                        "c_mv_Cpte.porcdescuento4, c_mv_Cpte.impdescuento4, c_mv_Cpte.ImporteImpuestosInternos, "
                        "C_MV_Cpte.AlicIva,C_MV_Cpte.AlicIva2,   c_mv_Cpte.ImporteIva,c_mv_cpte.AlicIvaRec, "
                        "c_mv_Cpte.ImporteIvaRec,c_mv_Cpte.ImporteIva2");
    s += orden ? QStringLiteral(" FROM C_MV_Cpte LEFT OUTER JOIN ") : QStringLiteral(" FROM C_MV_Cpte  with(nolock) LEFT OUTER JOIN ");
    s += QStringLiteral("MA_CUENTASADIC ON C_MV_Cpte.CUENTA = MA_CUENTASADIC.CODIGO LEFT OUTER JOIN ");
    s += QStringLiteral("V_TA_UnidadNegocio ON C_MV_Cpte.UNEGOCIO = V_TA_UnidadNegocio.Codigo ");
    s += orden ? QStringLiteral("WHERE  TC='") : QStringLiteral("WHERE  C_MV_Cpte.TC='");
    s += tc;
    s += orden ? QStringLiteral("' and idcomprobante='") : QStringLiteral("' and C_MV_Cpte.idcomprobante='");
    s += id;
    // Orden purchases end after the key; other purchases add the account filter.
    if (orden) return s + QStringLiteral("'");
    return s + QStringLiteral("' AND Cuenta = '") + Sql(cuenta) + QStringLiteral("'");
}

// Start of every line statement: " from <vista>", with "  with(nolock)" outside the Orden window,
// then " WHERE TC='". For example, Desde("V_MV_CPTETareas") in the Comprobante window gives " from
// V_MV_CPTETareas  with(nolock) WHERE TC='". FinLineas supplies the rest.
QString PaginaComprobante::Desde(const QString& vista) const {
    return QStringLiteral(" from ") + vista + (ventana_ == Orden ? QString() : QStringLiteral("  with(nolock)")) +
           QStringLiteral(" WHERE TC='");
}

// Closes the TC quote and adds the key. Sales then filter by idcomplemento as an unquoted number
// (SqlNumero). Orden purchases stop at the key, and other purchases add cuenta. The sales check
// comes first, so sales never filter by account, even in the Comprobante window.
QString PaginaComprobante::FinLineas(const QVariant& idComplemento, const QString& cuenta) const {
    QString s = SqlAncho(clave_.Tc, 4) + QStringLiteral("' and idcomprobante='") + Sql(clave_.Id());
    if (esVenta_) return s + QStringLiteral("' and idcomplemento=") + SqlNumero(idComplemento);
    if (ventana_ == Orden) return s + QStringLiteral("'");
    return s + QStringLiteral("' and cuenta = '") + Sql(cuenta) + QStringLiteral("'");
}

// Sales select IMPORTEDTO as well, matching the DTO column that the item section writes only for
// sales.
QString PaginaComprobante::SentenciaInsumos(const QVariant& idComplemento, const QString& cuenta) const {
    return QStringLiteral("SELECT ") +
           (esVenta_ ? QStringLiteral("IDARTICULO,DESCRIPCION,IDUNIDAD,CANTIDAD,IMPORTE,TOTAL,IMPORTEDTO")
                     : QStringLiteral("IDARTICULO,DESCRIPCION,IDUNIDAD,CANTIDAD,IMPORTE,TOTAL")) +
           Desde(esVenta_ ? QStringLiteral("V_MV_CPTEInsumos") : QStringLiteral("C_mv_CPTEInsumos")) +
           FinLineas(idComplemento, cuenta);
}

// Tasks of the voucher; the same key tail as items and observations.
QString PaginaComprobante::SentenciaTareas(const QVariant& idComplemento, const QString& cuenta) const {
    return QStringLiteral("SELECT IDTAREA,DESCRIPCION,HORAS,VALORHORA,TOTAL") +
           Desde(esVenta_ ? QStringLiteral("V_MV_CPTETareas") : QStringLiteral("C_mv_CPTETareas")) +
           FinLineas(idComplemento, cuenta);
}

QString PaginaComprobante::SentenciaObservaciones(const QVariant& idComplemento, const QString& cuenta) const {
    return QStringLiteral("SELECT TIPO_OBS,OBSERVACION,IMPORTE") +
           Desde(esVenta_ ? QStringLiteral("V_MV_CPTE_Observ") : QStringLiteral("C_mv_CPTE_Observ")) +
           FinLineas(idComplemento, cuenta);
}

// Vouchers applied by this one. The Comprobante window uses the shared detalle statement and
// appends the account. Orden reads MV_APLICACION by the header's account and by type, branch,
// number and letter, each through SqlAncho (widths 4, 4, 8, 4).
QString PaginaComprobante::SentenciaAplicadosPor(const QVariant& cuentaCabecera, const QString& cuenta) const {
    if (ventana_ == Comprobante)
        return detalle::SentenciaAplicadosPor(clave_, true) + QStringLiteral(" and cuenta = '") + Sql(cuenta) +
               QStringLiteral("'");
    return QStringLiteral("SELECT ") +
           QStringLiteral("TCO_ORIGEN,SUCURSAL_ORIGEN,NUMERO_ORIGEN,LETRA_ORIGEN,IDCOMPROBANTE_ORIGEN, IMPORTE") +
           QStringLiteral(" from MV_APLICACION WHERE CUENTA = '") + Sql(vb::ValorTexto(cuentaCabecera)) +
           QStringLiteral("' AND TC='") + SqlAncho(clave_.Tc, 4) + QStringLiteral("' and SUCURSAL='") +
           SqlAncho(clave_.Sucursal, 4) + QStringLiteral("' and NUMERO='") + SqlAncho(clave_.Numero, 8) +
           QStringLiteral("' and LETRA='") + SqlAncho(clave_.Letra, 4) + QStringLiteral("'");
}

// The reverse direction: MV_Aplicacion rows whose origin (TCo_origen, idcomprobante_origen) is
// this voucher. The Comprobante window again uses the shared statement plus the account.
QString PaginaComprobante::SentenciaQueAplicanA(const QVariant& cuentaCabecera, const QString& cuenta) const {
    if (ventana_ == Comprobante)
        return detalle::SentenciaQueAplicanA(clave_, true) + QStringLiteral(" and cuenta = '") + Sql(cuenta) +
               QStringLiteral("'");
    return QStringLiteral("SELECT ") + QStringLiteral("TC,sucursal,numero,letra,IDCOMPROBANTE, IMPORTE") +
           QStringLiteral(" from MV_Aplicacion WHERE CUENTA = '") + Sql(vb::ValorTexto(cuentaCabecera)) +
           QStringLiteral("' AND TCo_origen='") + SqlAncho(clave_.Tc, 4) + QStringLiteral("' and idcomprobante_origen='") +
           Sql(clave_.Id()) + QStringLiteral("'");
}

// The shared flag is true only in the Comprobante window, as for the history.
QString PaginaComprobante::SentenciaInformesRecepcion() const {
    return detalle::SentenciaInformesRecepcion(clave_, ventana_ == Comprobante);
}

// The complement is passed only for sales; purchases pass nullopt, even when idComplemento holds a
// value.
QString PaginaComprobante::SentenciaHistorial(const QVariant& idComplemento) const {
    return detalle::SentenciaHistorial(clave_, ventana_ == Comprobante,
                                       esVenta_ ? std::optional<QVariant>(idComplemento) : std::nullopt);
}

// Always reads C_MV_Cpte with nolock, whatever the window; only CuentaPropia uses it.
QString PaginaComprobante::SentenciaCuentas() const {
    return QStringLiteral("SELECT DISTINCT CUENTA FROM C_MV_Cpte  with(nolock) WHERE TC='") + SqlAncho(clave_.Tc, 4) +
           QStringLiteral("' and idcomprobante='") + Sql(clave_.Id()) + QStringLiteral("'");
}

// Hours from a stored minute count: the text value divided by 60 and formatted with "0.00", so 90
// gives 1.5 shown with two decimals. A null or invalid value gives an empty cell.
QString PaginaComprobante::Horas(const QVariant& minutos) {
    if (minutos.isNull() || !minutos.isValid()) return QString();
    return vb::Format(vb::Val(vb::ValorTexto(minutos)) / 60.0, QStringLiteral("0.00"));
}

// The account of a purchase voucher asked for without one: the voucher's own when
// only one account holds that type and key; otherwise none (the page then finds no
// voucher, as for any account that does not match).
QString PaginaComprobante::CuentaPropia() const {
    ado::RecordsetPtr rs = Abrir(SentenciaCuentas());
    // No account row at all gives an empty account.
    if (rs->Bof()) return QString();
    rs->MoveFirst();
    const QString cuenta = vb::ValorTexto(rs->Value(QStringLiteral("CUENTA")));
    // After the first distinct account, stepping once more and landing on EOF means there was
    // exactly one; two or more give an empty account.
    rs->MoveNext();
    return rs->Eof() ? cuenta : QString();
}

// ---- The page ---------------------------------------------------------------------

bool PaginaComprobante::Generar(const QString& rutaPagina, const QString& cabecera) {
    // The whole page content is a single frame step; its Pagina wraps the step's writer, so every
    // line and query below goes through it.
    return GenerarPagina(rutaPagina, cabecera, {detalle::Paso([this](texto1252::Escritor& a) {
                             Pagina p(a);
                             Escribir(p);
                         })});
}

std::vector<PasoPagina> PaginaComprobante::Contenido() const {
    // One step of the frame that writes the whole content, each line and query a step
    // of its own with the frame's answers (Pagina).
    PaginaComprobante copia = *this;
    // The step captures a copy, so it never refers back to this object; it is mutable because
    // Escribir sets cuenta_ on the copy.
    return {detalle::Paso([copia](texto1252::Escritor& a) mutable {
        Pagina p(a);
        copia.Escribir(p);
    })};
}

void PaginaComprobante::Escribir(Pagina& p) {
    // The company line comes first; it is built inside the Linea call so the frame also handles
    // its failure.
    p.Linea([] { return LineaEmpresa(); });

    // Reset on each call, so a second Escribir starts from the caller's account and not from one
    // CuentaPropia found earlier.
    cuenta_ = cuentaDada_;
    // Only a purchase in the Comprobante window given no account looks up its own. If that lookup
    // throws inside the step, cuenta_ keeps the empty value.
    if (ventana_ == Comprobante && !esVenta_ && cuentaDada_.isEmpty()) p.Paso([&] { cuenta_ = CuentaPropia(); });

    // The title is written before the header query, so it appears even when the voucher has no
    // header row.
    Titulo(p, SentenciaTitulo(), clave_);

    ado::RecordsetPtr cab;
    bool hay = false;
    // Opening and checking are separate steps: a null cab raises error 91 inside the second step
    // for the frame to handle, `hay` stays false, and the page jumps to its closing lines.
    p.Paso([&] { cab = Abrir(SentenciaCabecera(cuenta_)); });
    p.Paso([&] {
        if (!cab) throw plataforma::ErrorVB(91, QStringLiteral("Variable de objeto o bloque With no establecido"));
        hay = !cab->Bof();
    });

    if (hay) {
        // Reads a header column by name and HTML-escapes it through Html(Campo(...)); every header
        // value below goes through this.
        const auto v = [&](const char* columna) { return Html(Campo(cab, QString::fromLatin1(columna))); };
        const bool orden = ventana_ == Orden;
        // Type and key (Id) joined by a space, both escaped, shown in bold in the party row.
        const QString claveTexto = clave_.Tc.toHtmlEscaped() + QStringLiteral(" ") + clave_.Id().toHtmlEscaped();

        // Party block.
        p.Paso([&] {
            // Opens the party table and its first row; the next step's cell closes that row.
            p.Escritor().EscribirLinea(QStringLiteral("<TABLE><TR VALIGN=TOP>") + Caption(5, QStringLiteral("Sr/s.:")) +
                                       Espacio(2) + Valor(27, v("NOMBRE"), true) + Espacio(1) +
                                       Valor(10, v("CUENTA"), true) + Espacio(1) +
                                       Valor(14, QStringLiteral("<B>") + claveTexto + QStringLiteral("</B>")));
        });
        // Sales show the complement centred here; purchases get the same cell empty, so the row
        // keeps its width.
        p.Paso([&] {
            p.Escritor().EscribirLinea(
                QStringLiteral("<TD class=TableCabeceraValor ALIGN=CENTER COLSPAN=6 NOWRAP>") +
                (esVenta_ ? v("IDCOMPLEMENTO") : QString()) + QStringLiteral("</TD></TR>"));
        });
        p.Paso([&] {
            p.Escritor().EscribirLinea(
                QStringLiteral("<TR VALIGN=TOP>") + Caption(8, QStringLiteral("Domicilio:")) +
                Valor(27, v("DOMICILIO"), true, QStringLiteral("TableCabeceravalor")) + QStringLiteral("</TR>") +
                QStringLiteral("<TR VALIGN=TOP>") + Caption(8, QStringLiteral("Localidad:")) +
                Valor(27, v("LOCALIDAD"), true, QStringLiteral("TableCabeceravalor")) + Espacio(4) +
                Caption(5, QStringLiteral("Cp.")) + Valor(4, v("CODIGOPOSTAL"), true) + Espacio(3) +
                Caption(11, QStringLiteral("Fecha:")) + Espacio(3) + Valor(5, v("FECHA"), true) + QStringLiteral("</TR>"));
        });
        // OBSERVACIONES is written only in the Orden window, next to comentarios.
        p.Paso([&] {
            QString l = QStringLiteral("<TR VALIGN=TOP>") + Caption(15, QStringLiteral("Observaciones:")) +
                        Valor(1, QStringLiteral("<B>") + v("comentarios") + QStringLiteral("</B>"));
            if (orden) l += Valor(1, QStringLiteral("<B>") + v("OBSERVACIONES") + QStringLiteral("</B>"));
            // The contact row is left open; the next step either adds the start-date cell or just
            // closes it.
            l += QStringLiteral("</TR>") + QStringLiteral("<TR VALIGN=TOP>") + Caption(4, QStringLiteral("Contacto:")) +
                 Espacio(3) + Valor(19, v("contacto")) + Espacio(8) + Caption(4, QStringLiteral("Tel:")) + Espacio(3) +
                 Valor(6, v("TELEFONO")) + Espacio(3);
            p.Escritor().EscribirLinea(l);
        });
        // Sales finish the open row with FECHAESTINICIO; purchases only close it.
        p.Paso([&] {
            if (esVenta_)
                p.Escritor().EscribirLinea(
                    QStringLiteral("<TD class=TableCabeceraCaption COLSPAN=7><B><I>Inicio</I></B></TD>") + Espacio(2) +
                    QStringLiteral("<TD class=TableCabeceraValor COLSPAN=10 NOWRAP><FONT SIZE=2>") + v("FECHAESTINICIO") +
                    QStringLiteral("</FONT></TD></TR>"));
            else
                p.Escritor().EscribirLinea(QStringLiteral("</TR>"));
        });
        // The vehicle row (registration, model, serial, expiry) is written only for sales, whose
        // header statements alone select these columns.
        if (esVenta_)
            p.Paso([&] {
                p.Escritor().EscribirLinea(
                    QStringLiteral("<TR VALIGN=TOP>") + Caption(7, QStringLiteral("Matrícula:")) + Espacio(2) +
                    Valor(17, v("MATRICULA") + QStringLiteral(" ")) + Caption(6, QStringLiteral("Modelo:")) + Espacio(2) +
                    Valor(6, v("MODELO")) + Caption(4, QStringLiteral("Serie:")) + Espacio(2) + Valor(10, v("SERIE")) +
                    Caption(7, QStringLiteral("Vence:")) + Espacio(2) + Valor(9, v("FECHAESTFIN"), true) +
                    QStringLiteral("</TR>"));
            });
        // Closes the party table whatever rows it got.
        p.Linea(QStringLiteral("</TABLE>"));

        // Seller and sales condition.
        if (!orden && esVenta_)
            p.Paso([&] {
                // The raw ids come through ValorCampo and are looked up in v_ta_vendedores and
                // v_ta_cpra_vta; ids and found names are escaped before they go into the row.
                const QString vendedor = vb::ValorTexto(gLibFunciones().ValorCampo(cab->Fields(QStringLiteral("IdVendedor"))));
                const QString condicion =
                    vb::ValorTexto(gLibFunciones().ValorCampo(cab->Fields(QStringLiteral("IDCOND_CPRA_VTA"))));
                const QString nombre = gBaseDatos->DatosTabla(QStringLiteral("v_ta_vendedores"), vendedor,
                                                              QStringLiteral("Nombre"), QStringLiteral("IdVendedor"), 8,
                                                              QString(), true, false);
                const QString descripcion = gBaseDatos->DatosTabla(QStringLiteral("v_ta_cpra_vta"), condicion,
                                                                   QStringLiteral("Descripcion"),
                                                                   QStringLiteral("IdCond_Cpra_Vta"), 8, QString(), true, false);
                p.Escritor().EscribirLinea(
                    QStringLiteral("<TABLE><TR VALIGN=TOP>") + Caption(7, QStringLiteral("Vendedor:")) + Espacio(2) +
                    Valor(17, vendedor.toHtmlEscaped() + QStringLiteral(" ") + nombre.toHtmlEscaped() + QStringLiteral(" ")) +
                    Caption(6, QStringLiteral("Cond. Venta:")) + Espacio(2) +
                    Valor(6, condicion.toHtmlEscaped() + QStringLiteral(" ") + descripcion.toHtmlEscaped()) +
                    QStringLiteral("</TR> </TABLE>"));
            });

        // Item lines, tasks and observations.
        QVariant idComplemento;
        // The complement is read only for sales; for purchases it stays an empty QVariant, which
        // FinLineas never uses.
        if (esVenta_) p.Paso([&] { idComplemento = Campo(cab, QStringLiteral("IDCOMPLEMENTO")); });
        {
            // Item heading; the DTO column is added only for sales, so the header count matches
            // the row cells built below.
            QString encabezado = QStringLiteral("<TR VALIGN=TOP BGCOLOR=aeaaea><TD CLASS=TableCABDetalle>CODIGO</TD>") +
                                 QStringLiteral("<TD CLASS=TableCABDetalle>DESCRIPCION</TD>") +
                                 QStringLiteral("<TD CLASS=TableCABDetalle >UNIDAD</TD>") +
                                 QStringLiteral("<TD CLASS=TableCABDetalle ALIGN=right >CANTIDAD</TD>") +
                                 QStringLiteral("<TD CLASS=TableCABDetalle ALIGN=RIGHT >IMPORTE</TD>");
            if (esVenta_) encabezado += QStringLiteral("<TD CLASS=TableCABDetalle ALIGN=RIGHT >DTO</TD>");
            encabezado += QStringLiteral("<TD CLASS=TableCABDetalle ALIGN=RIGHT >TOTAL</TD></TR>");
            // Each of the three sections is written only when its statement returns rows, filtered
            // by the same complement and resolved account.
            SeccionLineas(p, SentenciaInsumos(idComplemento, cuenta_), QStringLiteral("INSUMOS"), encabezado,
                          [&](const ado::RecordsetPtr& rs) {
                              // Code and description go through HtmlRecortado, the other cells
                              // through Html; sales add the discount cell before the total.
                              QString f = (esVenta_ ? QStringLiteral("<TD CLASS=TableROWDetalle>   <font color=BLACK>")
                                                    : QStringLiteral("<TD CLASS=TableROWDetalle>  <font color=BLACK>")) +
                                          HtmlRecortado(Campo(rs, QStringLiteral("IdArticulo"))) +
                                          (esVenta_ ? QStringLiteral("</TD>") : QStringLiteral(" </TD>")) +
                                          QStringLiteral("<TD CLASS=TableROWDetalle> <font color=BLACK>") +
                                          HtmlRecortado(Campo(rs, QStringLiteral("Descripcion"))) + QStringLiteral(" </TD>") +
                                          QStringLiteral("<TD CLASS=TableROWDetalle>") + Html(Campo(rs, QStringLiteral("IdUnidad"))) +
                                          QStringLiteral("</TD>") + Numero(Html(Campo(rs, QStringLiteral("Cantidad")))) +
                                          Numero(Html(Campo(rs, QStringLiteral("Importe"))));
                              if (esVenta_) f += Numero(Html(Campo(rs, QStringLiteral("ImporteDto"))));
                              return f + Numero(Html(Campo(rs, QStringLiteral("Total"))));
                          });
        }
        // Hours go through Horas and then toHtmlEscaped, because Horas returns plain text rather
        // than a field.
        SeccionLineas(p, SentenciaTareas(idComplemento, cuenta_), QStringLiteral("TAREAS"),
                      QStringLiteral("<TR VALIGN=TOP BGCOLOR=aeaaea><TD CLASS=TableCABDetalle>CODIGO</TD>") +
                          QStringLiteral("<TD CLASS=TableCABDetalle>DESCRIPCION</TD>") +
                          QStringLiteral("<TD CLASS=TableCABDetalle ALIGN=RIGHT >HORAS</TD>") +
                          QStringLiteral("<TD CLASS=TableCABDetalle ALIGN=RIGHT >VALOR</TD>") +
                          QStringLiteral("<TD CLASS=TableCABDetalle ALIGN=RIGHT >TOTAL</TD></TR>"),
                      [&](const ado::RecordsetPtr& rs) {
                          return QStringLiteral("<TD CLASS=TableROWDetalle>   ") +
                                 HtmlRecortado(Campo(rs, QStringLiteral("IdTarea"))) + QStringLiteral(" </TD>") +
                                 QStringLiteral("<TD CLASS=TableROWDetalle> ") +
                                 HtmlRecortado(Campo(rs, QStringLiteral("Descripcion"))) + QStringLiteral(" </TD>") +
                                 Numero(Horas(Campo(rs, QStringLiteral("Horas"))).toHtmlEscaped()) +
                                 Numero(Html(Campo(rs, QStringLiteral("ValorHora")))) +
                                 Numero(Html(Campo(rs, QStringLiteral("Total"))));
                      });
        // Observation rows: type, text and amount, with only the amount right-aligned.
        SeccionLineas(p, SentenciaObservaciones(idComplemento, cuenta_), QStringLiteral("OBSERVACIONES"),
                      QStringLiteral("<TR VALIGN=TOP BGCOLOR=aeaaea><TD CLASS=TableCABDetalle>TIPO</TD>") +
                          QStringLiteral("<TD CLASS=TableCABDetalle>OBSERVACIONES</TD>") +
                          QStringLiteral("<TD CLASS=TableCABDetalle ALIGN =RIGHT >IMPORTE</TD></TR>"),
                      [&](const ado::RecordsetPtr& rs) {
                          return QStringLiteral("<TD CLASS=TableROWDetalle>  ") +
                                 HtmlRecortado(Campo(rs, QStringLiteral("Tipo_Obs"))) + QStringLiteral(" </TD>") +
                                 QStringLiteral("<TD CLASS=TableROWDetalle>") + Html(Campo(rs, QStringLiteral("Observacion"))) +
                                 QStringLiteral("</TD>") + Numero(Html(Campo(rs, QStringLiteral("Importe"))));
                      });

        // Totals: stored figures, nothing computed.
        const auto descuento = [&](int n) {
            // Footer cell for discount n, e.g. n=2 reads porcdescuento2 and impdescuento2 and
            // writes "2 (<porc>) % <imp> $".
            return Pie(QString::number(n) + QStringLiteral(" (") + v(qPrintable(QStringLiteral("porcdescuento%1").arg(n))) +
                       QStringLiteral(") % ") + v(qPrintable(QStringLiteral("impdescuento%1").arg(n))) + QStringLiteral(" $"));
        };
        // Filler cell; each footer row keeps six cells under the six headings. Row three, for
        // example, is filler, discount 2, filler, IVA 2, filler, filler.
        const QString vacia = Pie(QString());
        // Closes the open tables, draws a rule, writes the six headings, then the first row of
        // stored figures and the second row with discount 2 and IVA 2.
        p.Paso([&] {
            p.Escritor().EscribirLinea(
                QStringLiteral("</table></table><br><hr HEIGHT=3 NOSHADE><table WIDTH=100% NOSHADE BORDER=0  CELLSPACING=0 "
                               "CELLPADDING=0><tr BGCOLOR=C0C0C0>") +
                Pie(QStringLiteral("<b>SUBTOTAL:</b>")) + Pie(QStringLiteral("<b>DESCUENTOS:</b>")) +
                Pie(QStringLiteral("<b>IMPUESTOS:</b>")) + Pie(QStringLiteral("<b>IVA:</b>")) +
                Pie(QStringLiteral("<b>IVA RECARGO:</b>")) + Pie(QStringLiteral("<b>TOTAL $:</b>"), QStringLiteral("RIGHT")) +
                QStringLiteral("</tr>") + QStringLiteral("<tr>") + Pie(v("importe_s_iva"), QStringLiteral("CENTER")) +
                descuento(1) + Pie(v("ImporteImpuestosInternos"), QStringLiteral("CENTER")) +
                Pie(v("AlicIva") + QStringLiteral("% ") + v("ImporteIva"), QStringLiteral("CENTER")) +
                Pie(QStringLiteral("(") + v("AlicIvaRec") + QStringLiteral(") % ") + v("ImporteIvaRec") + QStringLiteral(" $"),
                    QStringLiteral("CENTER")) +
                Pie(QStringLiteral("<b>") + v("importe") + QStringLiteral("</b>"), QStringLiteral("RIGHT")) +
                QStringLiteral("</tr>") + QStringLiteral("<tr>") + vacia + descuento(2) + vacia +
                Pie(v("AlicIva2") + QStringLiteral("% ") + v("ImporteIva2"), QStringLiteral("CENTER")) + vacia + vacia +
                QStringLiteral("</tr>"));
        });
        // The third row shows IVA 3 only for sales, because the purchase header selects no
        // AlicIva3 or ImpIVA3.
        p.Paso([&] {
            p.Escritor().EscribirLinea(
                QStringLiteral("<tr>") + vacia + descuento(3) + vacia +
                (esVenta_ ? Pie(v("AlicIva3") + QStringLiteral("% ") + v("ImpIVA3"), QStringLiteral("CENTER")) : vacia) +
                vacia + vacia + QStringLiteral("</tr>"));
        });
        // The fourth row (discount 4, IVA 4 for sales) closes the totals table and draws the
        // closing rule.
        p.Paso([&] {
            p.Escritor().EscribirLinea(
                QStringLiteral("<tr>") + vacia + descuento(4) + vacia +
                (esVenta_ ? Pie(v("AlicIva4") + QStringLiteral("% ") + v("ImpIVA4"), QStringLiteral("CENTER")) : vacia) +
                vacia + vacia + QStringLiteral("</tr>") + QStringLiteral("</table> <hr HEIGHT=3 NOSHADE>"));
        });

        // Related vouchers, receipt reports and history.
        QVariant cuentaCabecera;
        // The header's account is read in its own step; the Orden statements for applications
        // filter MV_APLICACION by it.
        p.Paso([&] { cuentaCabecera = Campo(cab, QStringLiteral("CUENTA")); });
        // Both application lists also get the resolved account, which the Comprobante-window
        // statements append as a filter.
        AplicadosPor(p, SentenciaAplicadosPor(cuentaCabecera, cuenta_), clave_, cuenta_);
        QueAplicanA(p, SentenciaQueAplicanA(cuentaCabecera, cuenta_), clave_, cuenta_);
        // Receipt reports appear only for voucher types that TieneInformesRecepcion accepts.
        if (TieneInformesRecepcion(clave_.Tc)) InformesRecepcion(p, SentenciaInformesRecepcion());
        // For sales the history is tied to the complement read from the header; purchases pass
        // none.
        Historial(p, SentenciaHistorial(idComplemento));

        // The business unit code and description come from the header's V_TA_UnidadNegocio join.
        p.Paso([&] {
            p.Escritor().EscribirLinea(
                LineaUnidadNegocio(Campo(cab, QStringLiteral("unegocio")), Campo(cab, QStringLiteral("unegociodescripcion"))));
        });
    }

    // Written whether or not a header row was found, closing the page's table.
    p.Linea(QStringLiteral("</TABLE>"));
    // The last line links to the entry: the marker is "_CUENTA_" in the Orden window and
    // "_CABCUENTA_" otherwise, with the account as resolved above.
    p.Linea(LineaVerAsiento(clave_, ventana_ == Orden ? QStringLiteral("_CUENTA_") : QStringLiteral("_CABCUENTA_"), cuenta_));
}

namespace detalle {

// Content of a Comprobante-window voucher page built from a page key. The temporary object can go
// away right after the call, since Contenido's step holds its own copy.
std::vector<PasoPagina> ContenidoComprobante(const ClavePagina& c) {
    return PaginaComprobante(PaginaComprobante::Comprobante, c.tc, c.sucursal, c.numero, c.letra, c.esVenta, c.cuenta)
        .Contenido();
}

}  // namespace detalle
