/*
 * Writes the detail page of a stock movement read from V_MV_STOCK as one frame step. Contenido
 * copies the object into a step that builds a Pagina over the writer and runs Escribir, where each
 * query, condition and line is its own frame step. After the company row and title, and only when
 * the header query returns a row, it writes the date and deposit block and the item table. The
 * table takes its annulled banner from the first item. The application and reception-report
 * sections, the history and the business unit come next. Closing tags and the entry link follow
 * either way.
 */
#include "detail_pages/PaginaStock.h"

#include "detail_pages/PaginasDetalle.h"

#include "platform/lib/vb.h"

using detalle::Campo;
using detalle::Html;
using detalle::HtmlRecortado;
using detalle::Sql;
using detalle::SqlAncho;

// Written just before the item table when the first item row's ANULADO reads as true.
const QString PaginaStock::kBannerAnulado = QStringLiteral("<BR> **** ESTE COMPROBANTE SE ENCUENTRA ANULADO **** <BR>");

namespace {

// Full-width table opened by the items heading and closed after the last item.
const QString kTablaAncha = QStringLiteral("<TABLE ALIGN=BLEEDLEFT WIDTH=100% CELLSPACING=0 CELLPADDING=0 BORDER=0>");

// Turns a null recordset into VB error 91 within the calling step, so the frame reports it like
// any other step failure; otherwise the same pointer is returned for chaining.
ado::RecordsetPtr Requerido(const ado::RecordsetPtr& rs) {
    if (!rs) throw plataforma::ErrorVB(91, QStringLiteral("Variable de objeto o bloque With no establecido"));
    return rs;
}

}  // namespace

PaginaStock::PaginaStock(const QString& iTc, const QString& iSucursal, const QString& iNumero, const QString& iLetra,
                         bool EsVenta)
    : clave_{iTc, iSucursal, iNumero, iLetra}, esVenta_(EsVenta) {}

// ---- Statements -------------------------------------------------------------------

QString PaginaStock::SentenciaTitulo() const {
    return QStringLiteral("SELECT DESCRIPCION FROM TA_COMPROBANTES  with(nolock) WHERE CODIGO='") + Sql(clave_.Tc) +
           QStringLiteral("'");
}

QString PaginaStock::SentenciaCabecera() const {
    // Selects the movement's lines by type and id. Escribir reads only the first row, so date,
    // deposit, complement and business unit come from it.
    return QStringLiteral("SELECT ") +
           QStringLiteral("TC, IDCOMPROBANTE, FECHA,CUENTAPROVEEDOR,IDCOMPLEMENTO, CONTROLADOPOR, UNEGOCIO, "
                          "V_TA_UnidadNegocio.descripcion as unegociodescripcion,V_MV_STOCK.IDDEPOSITO,"
                          "V_TA_DEPOSITO.DESCRIPCION AS DESCDEP") +
           QStringLiteral(" FROM V_MV_STOCK  with(nolock) LEFT OUTER JOIN ") +
           QStringLiteral("V_TA_DEPOSITO ON V_MV_STOCK.IDDEPOSITO = V_TA_DEPOSITO.IDDEPOSITO LEFT OUTER JOIN ") +
           QStringLiteral("V_TA_UnidadNegocio ON V_MV_STOCK.UNEGOCIO = V_TA_UnidadNegocio.Codigo ") +
           QStringLiteral("WHERE TC='") + SqlAncho(clave_.Tc, 4) + QStringLiteral("' and idcomprobante='") +
           Sql(clave_.Id()) + QStringLiteral("'");
}

QString PaginaStock::SentenciaInsumos() const {
    // The same rows as the header statement, one per item line. COSTO is selected, while the page
    // shows PRECIOVENTA.
    return QStringLiteral("SELECT ") + QStringLiteral("IDARTICULO,DESCRIPCION,IDUNIDAD,CANTIDAD,COSTO,PRECIOVENTA, ANULADO ") +
           QStringLiteral(" from V_MV_STOCK  with(nolock) WHERE TC='") + SqlAncho(clave_.Tc, 4) +
           QStringLiteral("' and idcomprobante='") + Sql(clave_.Id()) + QStringLiteral("'");
}

// The sections after the items reuse the shared detalle statements with the same key.
QString PaginaStock::SentenciaAplicadosPor() const { return detalle::SentenciaAplicadosPor(clave_, true); }

QString PaginaStock::SentenciaQueAplicanA() const { return detalle::SentenciaQueAplicanA(clave_, true); }

QString PaginaStock::SentenciaInformesRecepcion() const { return detalle::SentenciaInformesRecepcion(clave_, true); }

QString PaginaStock::SentenciaHistorial(const QVariant& idComplemento) const {
    // A sales voucher: the actions of its complement, read without the lock hint.
    if (esVenta_) return detalle::SentenciaHistorial(clave_, false, idComplemento);
    // A purchase movement gets the shared statement with the lock hint and no complement, so the
    // IDCOMPLEMENTO that Escribir reads has no effect here.
    return detalle::SentenciaHistorial(clave_, true, std::nullopt);
}

// ---- Lines ------------------------------------------------------------------------

QStringList PaginaStock::LineasCabecera(const QVariant& fecha, const QVariant& idDeposito, const QVariant& descDeposito) {
    // Three lines. The first opens a table with the date row and the deposit row, shown as id, " -
    // " and description. The second ends the row with an empty centred cell, and the third closes
    // the table. Values are escaped through Html.
    return {QStringLiteral("<TABLE><TR VALIGN=TOP><TD class=TableCabeceraCaption COLSPAN=5>") +
                QStringLiteral("<B>FECHA: </B></TD>") +
                QStringLiteral("<TD COLSPAN=2> </TD><TD class=TableCabeceraValor COLSPAN=27 NOWRAP>") + Html(fecha) +
                QStringLiteral("</TD>") + QStringLiteral("<TR VALIGN=TOP><TD class=TableCabeceraCaption COLSPAN=5>") +
                QStringLiteral("<B>DEPOSITO: </B></TD>") +
                QStringLiteral("<TD COLSPAN=2> </TD><TD class=TableCabeceraValor COLSPAN=27 NOWRAP>") + Html(idDeposito) +
                QStringLiteral(" - ") + Html(descDeposito) + QStringLiteral("</TD>"),
            QStringLiteral("<TD class=TableCabeceraValor ALIGN=CENTER COLSPAN=6 NOWRAP></TD></TR>"),
            QStringLiteral("</TABLE>")};
}

QString PaginaStock::LineaTituloInsumos() {
    // Heading of the item table: the section cell, the INSUMOS caption and the five column titles.
    return QStringLiteral("<TR VALIGN=TOP><TD COLSPAN=2> </TD><TD COLSPAN=60 ROWSPAN=61><br>") +
           QStringLiteral("<FONT SIZE=1 FACE=' Times New Roman '><B>INSUMOS</B>") + kTablaAncha +
           QStringLiteral("<TR VALIGN=TOP BGCOLOR=aeaaea><TD CLASS=TableCABDetalle>CODIGO</TD>") +
           QStringLiteral("<TD CLASS=TableCABDetalle>DESCRIPCION</TD>") +
           QStringLiteral("<TD CLASS=TableCABDetalle >UNIDAD</TD>") +
           QStringLiteral("<TD CLASS=TableCABDetalle ALIGN=right >CANTIDAD</TD>") +
           QStringLiteral("<TD CLASS=TableCABDetalle ALIGN=RIGHT >IMPORTE</TD></TR>");
}

QString PaginaStock::LineaInsumo(const QVariant& idArticulo, const QVariant& descripcion, const QVariant& idUnidad,
                                 const QVariant& cantidad, const QVariant& precio) {
    // Code and description go through HtmlRecortado; unit, quantity and price go through Html.
    // Escribir passes PRECIOVENTA as the price, so the IMPORTE column shows the sale price.
    return QStringLiteral("<TR VALIGN=TOP>") + QStringLiteral("<TD CLASS=TableROWDetalle>   <font color=BLACK>") +
           HtmlRecortado(idArticulo) + QStringLiteral("</TD>") +
           QStringLiteral("<TD CLASS=TableROWDetalle> <font color=BLACK>") + HtmlRecortado(descripcion) +
           QStringLiteral(" </TD>") + QStringLiteral("<TD CLASS=TableROWDetalle>") + Html(idUnidad) +
           QStringLiteral("</TD>") + QStringLiteral("<TD CLASS=TableROWDetalle ALIGN=RIGHT  NOWRAP>") + Html(cantidad) +
           QStringLiteral("</TD>") + QStringLiteral("<TD CLASS=TableROWDetalle ALIGN=RIGHT  NOWRAP>") + Html(precio) +
           QStringLiteral("</TD>") + QStringLiteral("</TR>");
}

bool PaginaStock::EsAnulado(const QVariant& anulado) {
    // Null or invalid gives false and a bool is taken as it is. Text is first read as a number,
    // where non-zero means true: "1" gives true and "0" false. Text that is not a number is true
    // only for "True" or "Verdadero" in any letter case. Any other type is converted to a double
    // and compared with 0.
    if (anulado.isNull() || !anulado.isValid()) return false;
    if (anulado.typeId() == QMetaType::Bool) return anulado.toBool();
    if (anulado.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = vb::TextoANumero(anulado.toString(), &ok);
        if (ok) return d != 0;
        return anulado.toString().compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0 ||
               anulado.toString().compare(QStringLiteral("Verdadero"), Qt::CaseInsensitive) == 0;
    }
    return anulado.toDouble() != 0;
}

// ---- The page ---------------------------------------------------------------------

bool PaginaStock::Generar(const QString& rutaPagina, const QString& cabecera) const {
    // Hands the steps from Contenido to GenerarPagina, which writes them under the given head
    // line.
    return detalle::GenerarPagina(rutaPagina, cabecera, Contenido());
}

std::vector<detalle::PasoPagina> PaginaStock::Contenido() const {
    // One step of the frame that writes the whole content, each line and query a step
    // of its own with the frame's answers (Pagina).
    const PaginaStock copia = *this;
    return {detalle::Paso([copia](texto1252::Escritor& a) {
        detalle::Pagina p(a);
        copia.Escribir(p);
    })};
}

void PaginaStock::Escribir(detalle::Pagina& p) const {
    using namespace detalle;
    p.Paso([&] { p.Escritor().EscribirLinea(LineaEmpresa()); });
    Titulo(p, SentenciaTitulo(), clave_);

    // The stock header: its first row gives date, deposit, complement and business
    // unit; without it the page goes on with its closing lines.
    ado::RecordsetPtr cab;
    p.Paso([&] { cab = Abrir(SentenciaCabecera()); });
    // Requerido inside the condition reports a null recordset through the frame. When a row
    // exists, MoveFirst places the cursor for every later Campo read of the header.
    const bool hayCabecera = p.Condicion([&] {
        if (Requerido(cab)->Bof()) return false;
        cab->MoveFirst();
        return true;
    });
    if (hayCabecera) {
        QStringList lineas;
        // The lines are built in one step and written only if that step succeeded, so a failing
        // Campo writes no part of the block.
        if (p.Paso([&] {
                lineas = LineasCabecera(Campo(cab, QStringLiteral("FECHA")), Campo(cab, QStringLiteral("IDDEPOSITO")),
                                        Campo(cab, QStringLiteral("DESCDEP")));
            }))
            p.Lineas(lineas);

        // Annulled banner (first row only) and the item lines.
        ado::RecordsetPtr ins;
        p.Paso([&] { ins = Abrir(SentenciaInsumos()); });
        const bool hayInsumos = p.Condicion([&] {
            if (Requerido(ins)->Bof()) return false;
            ins->MoveFirst();
            return true;
        });
        if (hayInsumos) {
            // Checked before the loop moves the cursor, so only the first item row decides the
            // banner.
            if (p.Condicion([&] { return EsAnulado(Campo(ins, QStringLiteral("ANULADO"))); })) p.Linea(kBannerAnulado);
            p.Linea(LineaTituloInsumos());
            while (p.Condicion([&] { return !ins->Eof(); })) {
                // A row that fails ends the loop with break, and the table is still closed below.
                if (!p.Paso([&] {
                        p.Escritor().EscribirLinea(LineaInsumo(
                            Campo(ins, QStringLiteral("IDARTICULO")), Campo(ins, QStringLiteral("DESCRIPCION")),
                            Campo(ins, QStringLiteral("IDUNIDAD")), Campo(ins, QStringLiteral("CANTIDAD")),
                            Campo(ins, QStringLiteral("PRECIOVENTA"))));
                        ins->MoveNext();
                    }))
                    break;
            }
            p.Linea(QStringLiteral("</TABLE>"));
        }

        // Both application sections are always attempted. Reception reports appear only when
        // TieneInformesRecepcion accepts the type.
        AplicadosPor(p, SentenciaAplicadosPor(), clave_, std::nullopt);
        QueAplicanA(p, SentenciaQueAplicanA(), clave_, std::nullopt);
        if (TieneInformesRecepcion(clave_.Tc)) InformesRecepcion(p, SentenciaInformesRecepcion());

        QString historial;
        // The statement is built in its own step because it reads IDCOMPLEMENTO from the header;
        // Historial runs only when that step succeeded.
        if (p.Paso([&] { historial = SentenciaHistorial(Campo(cab, QStringLiteral("IDCOMPLEMENTO"))); }))
            Historial(p, historial);

        p.Paso([&] {
            // The description column is asked for under the lowercase alias the header statement
            // gives it.
            p.Escritor().EscribirLinea(
                LineaUnidadNegocio(Campo(cab, QStringLiteral("UNEGOCIO")), Campo(cab, QStringLiteral("unegociodescripcion"))));
        });
    }

    // Written whether or not the header had a row, followed by the link to the accounting entry.
    p.Linea(QStringLiteral("</TABLE>"));
    p.Linea(LineaVerAsiento(clave_));
}

namespace detalle {

std::vector<PasoPagina> ContenidoStock(const ClavePagina& c) {
    // Builds a temporary PaginaStock from the page key and returns its steps. They hold their own
    // copy of the object, so the temporary may go.
    return PaginaStock(c.tc, c.sucursal, c.numero, c.letra, c.esVenta).Contenido();
}

}  // namespace detalle
