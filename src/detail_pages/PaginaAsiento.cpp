/*
 * Builds the detail page of an accounting entry, given a voucher key and an optional account. It
 * composes the SQL statements (title, account probe, header, lines, action history) and the HTML
 * lines. Escribir runs them in order through detalle::Pagina, each query and line as a step that
 * gets the frame's error answers. When an account is given, a probe reads the entry identity
 * (register type, operating month, entry number) of the first row carrying it, and that identity
 * narrows the header, lines and history queries. Contenido hands the whole writing to
 * GenerarPagina as one step.
 */
#include "detail_pages/PaginaAsiento.h"

#include "detail_pages/PaginasDetalle.h"

#include "platform/lib/LibFunciones.h"
#include "platform/lib/ValorTexto.h"
#include "platform/lib/vb.h"

using detalle::Campo;
using detalle::Html;
using detalle::Sql;
using detalle::SqlAncho;
using detalle::SqlNumero;

namespace {

// Opens the lines table that LineaTituloLineas writes; LineaTotales closes it together with the
// surrounding table.
const QString kTablaAncha = QStringLiteral("<TABLE ALIGN=BLEEDLEFT WIDTH=100% CELLSPACING=0 CELLPADDING=0 BORDER=0>");

// Turns a recordset that was never opened into VB error 91, so a step that reads it fails with the
// usual box instead of dereferencing null.
ado::RecordsetPtr Requerido(const ado::RecordsetPtr& rs) {
    if (!rs) throw plataforma::ErrorVB(91, QStringLiteral("Variable de objeto o bloque With no establecido"));
    return rs;
}

// A column of the entry's identity as text; an empty column has no text.
QString TextoIdentidad(const QVariant& v) {
    // A null or invalid column raises VB error 94. A non-null empty column passes and gives an
    // empty text, which the probe then treats as "no entry".
    if (v.isNull() || !v.isValid()) throw plataforma::ErrorVB(94, QStringLiteral("Uso no válido de Null"));
    return vb::ValorTexto(v);
}

// The last `n` characters of `relleno` followed by the value's text.
QString Rellenado(const QVariant& v, const QString& relleno, int n) { return (relleno + vb::ValorTexto(v)).right(n); }

// Case-insensitive match of the whole text against one letter: "d" and "D" match 'D', while "DH"
// or an empty value match neither letter.
bool EsLetra(const QVariant& v, QChar letra) {
    return vb::ValorTexto(v).compare(QString(letra), Qt::CaseInsensitive) == 0;
}

}  // namespace

// The four key parts form clave_; an empty Cuenta means the page shows the voucher's entry without
// an account probe.
PaginaAsiento::PaginaAsiento(const QString& TC, const QString& Sucursal, const QString& Numero, const QString& Letra,
                             const QString& Cuenta)
    : clave_{TC, Sucursal, Numero, Letra}, cuenta_(Cuenta) {}

// ---- Statements -------------------------------------------------------------------

QString PaginaAsiento::SentenciaTitulo() const {
    // Only the voucher type selects the title; Titulo uses it together with the key.
    return QStringLiteral("SELECT DESCRIPCION FROM TA_COMPROBANTES  with(nolock) WHERE CODIGO='") + Sql(clave_.Tc) +
           QStringLiteral("'");
}

// The statement is left open inside the quoted letra value, so every caller must close the quote
// (with "'" or with a further condition).
QString PaginaAsiento::Desde(const QString& columnas) const {
    return QStringLiteral("SELECT ") + columnas +
           QStringLiteral(" from mv_asientos  with(nolock) left outer join V_TA_UnidadNegocio on mv_asientos.unegocio= "
                          "V_TA_UnidadNegocio.codigo WHERE  TC='") +
           SqlAncho(clave_.Tc, 4) + QStringLiteral("' and sucursal='") + Sql(clave_.Sucursal) +
           QStringLiteral("' and numero='") + Sql(clave_.Numero) + QStringLiteral("' and letra='") + Sql(clave_.Letra);
}

// Month and number enter the statement as numbers: their digits, or NULL for a text
// that is no number (which then finds nothing).
QString PaginaAsiento::Fijar(const Identidad& e, const QString& campoNumero, const QString& antes) const {
    // `antes` must already end with its closing quote. The month and the entry number come in
    // through SqlNumero, while the register type is quoted text.
    return antes + QStringLiteral(" and Tipo_Reg = '") + Sql(e.tipoReg) + QStringLiteral("' and Mes_Operativo = ") +
           SqlNumero(e.mesOperativo) + QStringLiteral(" and ") + campoNumero + QStringLiteral(" = ") +
           SqlNumero(e.numeroAsiento);
}

QString PaginaAsiento::SentenciaSonda() const {
    // Selects every column because the probe reads Tipo_Reg, Mes_Operativo and "Numero Asiento"
    // from it. Unlike the header statement, the account condition is always added here.
    return QStringLiteral("SELECT * from mv_asientos  with(nolock) left outer join V_TA_UnidadNegocio on "
                          "mv_asientos.unegocio= V_TA_UnidadNegocio.codigo WHERE  TC='") +
           SqlAncho(clave_.Tc, 4) + QStringLiteral("' and sucursal='") + Sql(clave_.Sucursal) +
           QStringLiteral("' and numero='") + Sql(clave_.Numero) + QStringLiteral("' and letra='") + Sql(clave_.Letra) +
           QStringLiteral("' and Cuenta = '") + Sql(cuenta_) + QStringLiteral("'");
}

QString PaginaAsiento::SentenciaCabecera(const std::optional<Identidad>& entrada) const {
    const QString s = Desde(QStringLiteral("fecha,detalle,[NUMERO ASIENTO], mes_operativo, unegocio, "
                                           "V_TA_UnidadNegocio.descripcion as unegociodescripcion"));
    // Three cases: with a probed identity, the header is narrowed to that entry; with no account,
    // only the voucher key is used; with an account the probe did not resolve, the rows are
    // filtered by the account itself.
    if (entrada) return Fijar(*entrada, QStringLiteral("[Numero Asiento]"), s + QStringLiteral("'"));
    if (cuenta_.isEmpty()) return s + QStringLiteral("'");
    return s + QStringLiteral("' and Cuenta='") + Sql(cuenta_) + QStringLiteral("' ");
}

QString PaginaAsiento::SentenciaLineas(const std::optional<Identidad>& entrada) const {
    const QString s =
        QStringLiteral("SELECT ") +
        QStringLiteral("CUENTA, MA_CUENTAS.DESCRIPCION,NROCOMPROBANTEBANCARIO, V_TA_BANCOS.IDBANCO, tj_cuotas, "
                       "V_TA_BANCOS.DESCRIPCION AS DESCRIPCIONBANCO,VENCIMIENTO,[DEBE-HABER],IMPORTE ") +
        QStringLiteral(" from MV_ASIENTOS  with(nolock) left join MA_CUENTAS on MA_CUENTAS.Codigo = MV_ASIENTOS.Cuenta "
                       "left join V_TA_BANCOS on ") +
        QStringLiteral("V_TA_BANCOS.IdBanco = MV_ASIENTOS.IdBanco Where ") + QStringLiteral("TC='") +
        SqlAncho(clave_.Tc, 4) + QStringLiteral("' and SUCURSAL='") + SqlAncho(clave_.Sucursal, 4) +
        QStringLiteral("' and NUMERO='") + SqlAncho(clave_.Numero, 8) + QStringLiteral("' and LETRA='") +
        SqlAncho(clave_.Letra, 4);
    // `entrada` is only ever set when an account was given, so the lines are narrowed exactly when
    // the probe found an entry. Otherwise every line of the voucher key is listed.
    if (entrada && !cuenta_.isEmpty()) return Fijar(*entrada, QStringLiteral("[Numero Asiento]"), s + QStringLiteral("'"));
    return s + QStringLiteral("'");
}

QString PaginaAsiento::SentenciaHistorial(const std::optional<Identidad>& entrada) const {
    const QString s = QStringLiteral("SELECT ") + QStringLiteral("TIPO_ACCION, FECHAHORA, USUARIO, PC,SYSTEMUSER") +
                      QStringLiteral(" from V_MV_CPTEACCIONES  with(nolock) WHERE TC='") + SqlAncho(clave_.Tc, 4) +
                      QStringLiteral("' and IDCOMPROBANTE='") + Sql(clave_.Id());
    // The history view names its entry column NumeroAsiento (no blank, no brackets) and is keyed
    // by the voucher id rather than by sucursal/numero/letra.
    if (entrada) return Fijar(*entrada, QStringLiteral("NumeroAsiento"), s + QStringLiteral("' "));
    return s + QStringLiteral("'");
}

// ---- Lines ------------------------------------------------------------------------

QString PaginaAsiento::LineaEncabezado(const QVariant& mesOperativo, const QVariant& numeroAsiento,
                                       const QVariant& fecha, const QVariant& detalle) const {
    // Month and number are shown padded, e.g. month 3 and entry 1234 give "03-00001234". Longer
    // values lose their leading characters, because Rellenado keeps only the last 2 and 8
    // characters.
    return QStringLiteral("<TABLE><TR VALIGN=TOP><TD class=TableCabeceraCaption >") +
           QStringLiteral("<B>Asiento N°:</B></TD>") + QStringLiteral("<TD class=TableCabeceraValor>") +
           Rellenado(mesOperativo, QStringLiteral("00"), 2).toHtmlEscaped() + QStringLiteral("-") +
           Rellenado(numeroAsiento, QStringLiteral("00000000"), 8).toHtmlEscaped() + QStringLiteral("</TD></tr><tr>") +
           QStringLiteral("<TD class=TableCabeceracaption><B>Fecha:</B></TD>") +
           QStringLiteral("<TD class=TableCabeceraValor>") + QStringLiteral("&nbsp;") + Html(fecha) +
           QStringLiteral("</TD></tr><tr>") +
           QStringLiteral("<TD class=TableCabeceraCaption ><B> Comprobante: </TD><TD class=TableCabeceraValor>") +
           QStringLiteral("&nbsp;") + clave_.Tc.toHtmlEscaped() + QStringLiteral(" ") + clave_.Id().toHtmlEscaped() +
           QStringLiteral("</TD></tr><tr>") +
           QStringLiteral("<TD class=TableCabeceraCaption ><B> Concepto: </TD><TD class=TableCabeceraValor>") +
           QStringLiteral("&nbsp;") + Html(detalle) + QStringLiteral("</TD></tr>");
}

QString PaginaAsiento::LineaTituloLineas() {
    // The header row of the lines table, in the same seven columns that LineaAsiento fills.
    return QStringLiteral("<TR VALIGN=TOP><TD COLSPAN=2> </TD><TD COLSPAN=60 ROWSPAN=61><br>") +
           QStringLiteral("<FONT SIZE=1 FACE=' Times New Roman '><B>ASIENTOS </B>") + kTablaAncha +
           QStringLiteral("<TR VALIGN=TOP BGCOLOR=aeaaea>") + QStringLiteral("<TD CLASS=TableCABDetalle>CUENTA</TD>") +
           QStringLiteral("<TD CLASS=TableCABDetalle>DESCRIPCION</TD>") +
           QStringLiteral("<TD CLASS=TableCABDetalle>CHEQUE</TD>") +
           QStringLiteral("<TD CLASS=TableCABDetalle >VENCIMIENTO</TD>") +
           QStringLiteral("<TD CLASS=TableCABDetalle >CUOTAS</TD>") +
           QStringLiteral("<TD CLASS=TableCABDetalle ALIGN =RIGHT >DEBE</TD>") +
           QStringLiteral("<TD CLASS=TableCABDetalle ALIGN =RIGHT >HABER</TD>") + QStringLiteral("</TR>");
}

// The cheque cell joins the bank voucher number and the bank's description with no separator
// between them.
QString PaginaAsiento::LineaAsiento(const QVariant& cuenta, const QVariant& descripcion, const QVariant& nroBancario,
                                    const QVariant& banco, const QVariant& vencimiento, const QVariant& cuotas,
                                    const QVariant& debeHaber, const QVariant& importe) {
    // Each amount goes into only one side: the DEBE cell when the letter is D, the HABER cell when
    // it is H. A line with any other letter shows its amount in neither column.
    const QString celda = QStringLiteral("<TD CLASS=TableRowdETALLE>");
    const QString fin = QStringLiteral("</TD>");
    return QStringLiteral("<TR VALIGN=TOP>") + celda + Html(cuenta) + fin + celda + Html(descripcion) + fin + celda +
           Html(nroBancario) + Html(banco) + fin + celda + Html(vencimiento) + fin + celda +
           Html(gLibFunciones().ValorCampo(cuotas)) + fin + QStringLiteral("<TD CLASS=TableRowdETALLE ALIGN=RIGHT>") +
           (EsLetra(debeHaber, QLatin1Char('D')) ? Html(importe) : QString()) + fin +
           QStringLiteral("<TD CLASS=TableROWDetalle ALIGN=RIGHT  >") +
           (EsLetra(debeHaber, QLatin1Char('H')) ? Html(importe) : QString()) + fin + QStringLiteral("</TR>");
}

// A `debe` with no value leaves the debit total cell blank, while the credit total is always
// printed (0 when nothing was added).
QString PaginaAsiento::LineaTotales(const std::optional<double>& debe, double haber) {
    return QStringLiteral("</table></table><br><hr HEIGHT=3 NOSHADE><table width=100% NOSHADE BORDER=0  CELLSPACING=0 "
                          "CELLPADDING=0><tr BGCOLOR=FFFFFF>") +
           QStringLiteral("<td class=TableCABpIE ><B> Suma de Debitos y Creditos: ") +
           QStringLiteral("&nbsp;").repeated(72) + QStringLiteral(" </B></td>") +
           QStringLiteral("<td></td> <td></td> <td></td> <td></td> <td class=TableCABpIE align=right>") +
           (debe ? vb::NumeroTexto(*debe) : QString()) + QStringLiteral("</td>") +
           QStringLiteral("<td class=TableCABpIE align=right>") + vb::NumeroTexto(haber) +
           QStringLiteral("</td></TR></TABLE> <hr HEIGHT=3 NOSHADE>");
}

// Adds one line's amount to the running sums. The letter D goes to debe; every other value (H,
// empty, anything else) goes to haber.
void PaginaAsiento::Totales::Sumar(const QVariant& debeHaber, const QVariant& importe) {
    // A line without an amount adds nothing to either side.
    double v = 0;
    if (!importe.isNull() && importe.isValid()) {
        bool ok = false;
        // A text amount is parsed with the VB number rules and any other type is converted to
        // double. A value that converts in neither way raises VB error 13 inside the line's step.
        v = importe.typeId() == QMetaType::QString ? vb::TextoANumero(importe.toString(), &ok) : importe.toDouble(&ok);
        if (!ok) throw plataforma::ErrorVB(13, QStringLiteral("No coinciden los tipos"));
    }
    // debe gets a value on the first D line even when that line has no amount, so the debit total
    // then shows 0 rather than staying blank.
    if (EsLetra(debeHaber, QLatin1Char('D'))) debe = debe.value_or(0) + v;
    else haber += v;
}

// ---- The page ---------------------------------------------------------------------

bool PaginaAsiento::Generar(const QString& rutaPagina, const QString& cabecera) const {
    // True only when the page was written through its end, as GenerarPagina reports.
    return detalle::GenerarPagina(rutaPagina, cabecera, Contenido());
}

// The step keeps its own copy of the page. ContenidoAsiento builds a temporary PaginaAsiento, and
// the step runs after that object is gone.
std::vector<detalle::PasoPagina> PaginaAsiento::Contenido() const {
    // One step of the frame that writes the whole content, each line and query a step
    // of its own with the frame's answers (Pagina).
    const PaginaAsiento copia = *this;
    return {detalle::Paso([copia](texto1252::Escritor& a) {
        detalle::Pagina p(a);
        copia.Escribir(p);
    })};
}

// The order matters: the probe must run before the header, lines and history statements, since all
// three depend on the identity it finds.
void PaginaAsiento::Escribir(detalle::Pagina& p) const {
    using namespace detalle;
    p.Paso([&] { p.Escritor().EscribirLinea(LineaEmpresa()); });
    Titulo(p, SentenciaTitulo(), clave_);

    // The account probe: the entry of the first line that carries the account.
    std::optional<Identidad> entrada;
    // Without an account, `entrada` stays empty and every statement uses only the voucher key.
    if (!cuenta_.isEmpty()) {
        ado::RecordsetPtr sonda;
        p.Paso([&] { sonda = Abrir(SentenciaSonda()); });
        p.Paso([&] {
            // No row for the account leaves `entrada` empty, and the header then falls back to
            // filtering by the account.
            if (Requerido(sonda)->Bof()) return;
            sonda->MoveFirst();
            Identidad e{TextoIdentidad(Campo(sonda, QStringLiteral("Tipo_Reg"))),
                        TextoIdentidad(Campo(sonda, QStringLiteral("Mes_Operativo"))),
                        TextoIdentidad(Campo(sonda, QStringLiteral("Numero Asiento")))};
            // An entry number that is empty is not used, for the same fallback.
            if (!e.numeroAsiento.isEmpty()) entrada = e;
        });
    }

    // The entry header: without a row the page ends after the voucher's title.
    ado::RecordsetPtr cab;
    p.Paso([&] { cab = Abrir(SentenciaCabecera(entrada)); });
    // Condicion reads whether the header has a row and leaves the cursor on it. The unit line at
    // the end reads the same row.
    const bool hayCabecera = p.Condicion([&] {
        if (Requerido(cab)->Bof()) return false;
        cab->MoveFirst();
        return true;
    });
    // Without a header row, the page stops after the voucher title: no lines, totals or history
    // are written.
    if (!hayCabecera) return;
    p.Paso([&] {
        p.Escritor().EscribirLinea(LineaEncabezado(Campo(cab, QStringLiteral("mes_operativo")),
                                                   Campo(cab, QStringLiteral("NUMERO ASIENTO")),
                                                   Campo(cab, QStringLiteral("fecha")), Campo(cab, QStringLiteral("detalle"))));
    });
    // Closes the header table that LineaEncabezado opens.
    p.Linea(QStringLiteral("</TABLE>"));

    // The lines and their sums.
    Totales totales;
    // Lines and totals are kept separate from the header because the lines query is narrowed
    // differently (see SentenciaLineas).
    ado::RecordsetPtr lin;
    p.Paso([&] { lin = Abrir(SentenciaLineas(entrada)); });
    const bool hayLineas = p.Condicion([&] {
        if (Requerido(lin)->Bof()) return false;
        lin->MoveFirst();
        return true;
    });
    if (hayLineas) {
        // The totals are reset only when there are lines. With none, the totals row shows the
        // values Totales starts with.
        totales.Iniciar();
        p.Linea(LineaTituloLineas());
        // Each row is one step. A step that reports failure (Paso returns false) ends the loop,
        // and the closing table and totals are still written.
        while (p.Condicion([&] { return !lin->Eof(); })) {
            if (!p.Paso([&] {
                    const QVariant debeHaber = Campo(lin, QStringLiteral("DEBE-HABER"));
                    const QVariant importe = Campo(lin, QStringLiteral("IMPORTE"));
                    p.Escritor().EscribirLinea(LineaAsiento(
                        Campo(lin, QStringLiteral("CUENTA")), Campo(lin, QStringLiteral("DESCRIPCION")),
                        Campo(lin, QStringLiteral("NROCOMPROBANTEBANCARIO")),
                        Campo(lin, QStringLiteral("DESCRIPCIONBANCO")), Campo(lin, QStringLiteral("VENCIMIENTO")),
                        Campo(lin, QStringLiteral("tj_cuotas")), debeHaber, importe));
                    // The sum is added only after the row's line has been written, and the cursor
                    // moves last, so a failure earlier in the step leaves the cursor on this row.
                    totales.Sumar(debeHaber, importe);
                    lin->MoveNext();
                }))
                break;
        }
        p.Linea(QStringLiteral("</TABLE>"));
    }
    // The totals row is written even when the entry has no lines.
    p.Linea(LineaTotales(totales.debe, totales.haber));

    // The history uses the same identity as the header, so with an account it lists only that
    // entry's actions.
    Historial(p, SentenciaHistorial(entrada));

    // The business unit comes from the header row read above; its cursor has not moved since then.
    p.Paso([&] {
        p.Escritor().EscribirLinea(
            LineaUnidadNegocio(Campo(cab, QStringLiteral("unegocio")), Campo(cab, QStringLiteral("unegociodescripcion"))));
    });
}

namespace detalle {

// The entry point used by the page table: it builds the entry page from a page key and returns its
// single content step.
std::vector<PasoPagina> ContenidoAsiento(const ClavePagina& c) {
    return PaginaAsiento(c.tc, c.sucursal, c.numero, c.letra, c.cuenta).Contenido();
}

}  // namespace detalle
