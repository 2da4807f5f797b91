/*
 * Builds the shared pieces of the detail pages: escaping values for HTML, links and SQL text, a
 * page file whose every write runs as a guarded step, and the sections the page writers build from
 * query results. Each write or query goes through Pagina::Paso, which shows a failure in the error
 * box under "Generar". Unless the answer repeats or skips the step, the page is then deactivated,
 * so every later step returns false without running. The list sections follow one order: open the
 * recordset, stop quietly when it has no rows, write the heading line, write one line per row,
 * then write "</TABLE>".
 */
#include "detail_pages/SeccionesDetalle.h"

#include "core/Configuracion.h"
#include "database/DB_Dll.h"
#include "pages/ProtocoloEnlaces.h"
#include "platform/entorno.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/ValorTexto.h"
#include "platform/lib/vb.h"

#include <QUrl>

#include <cmath>

namespace detalle {

// ---- Values -------------------------------------------------------------------

QString Html(const QVariant& valor) { return vb::ValorTexto(valor).toHtmlEscaped(); }

// Like Html, but trims the text before escaping it, so padded database columns print without their
// spaces.
QString HtmlRecortado(const QVariant& valor) { return vb::Trim(vb::ValorTexto(valor)).toHtmlEscaped(); }

// The value is encoded so that it cannot contain the "_TC_"-style markers that EnlaceComprobante
// and LineaVerAsiento use to split a link into fields.
QString Enlace(const QVariant& valor) {
    // Escaped so that no value, however the browser rewrites the address, reads as a marker.
    return enlaces::Codificar(vb::ValorTexto(valor));
}

// Doubles each single quote so the text can sit inside a quoted SQL literal; for example, it's
// becomes it''s.
QString Sql(const QString& texto) {
    QString t = texto;
    t.replace('\'', QStringLiteral("''"));
    return t;
}

// The text goes through CompletarAncho with the column width before quoting, so keys match the
// stored width of their columns.
QString SqlAncho(const QString& texto, int ancho) { return Sql(gLibFunciones().CompletarAncho(texto, ancho)); }

// Gives "NULL" for a null or invalid value, for dates and byte arrays, for text that TextoANumero
// rejects, and for infinities or NaN. Any other value is printed with up to 15 significant digits;
// for example, 0.1 gives "0.1" and 1e20 gives "1e+20".
QString SqlNumero(const QVariant& valor) {
    if (valor.isNull() || !valor.isValid()) return QStringLiteral("NULL");
    bool ok = false;
    double d = 0;
    switch (valor.typeId()) {
    case QMetaType::QString: d = vb::TextoANumero(valor.toString(), &ok); break;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
    case QMetaType::QByteArray: ok = false; break;
    default: d = valor.toDouble(&ok); break;
    }
    if (!ok || !std::isfinite(d)) return QStringLiteral("NULL");
    return QString::number(d, 'g', 15);
}

// A null recordset raises ErrorVB 91 instead of being dereferenced, so the failure reaches the
// error box through Paso.
QVariant Campo(const ado::RecordsetPtr& rs, const QString& nombre) {
    if (!rs) throw plataforma::ErrorVB(91, QStringLiteral("Variable de objeto o bloque With no establecido"));
    return rs->Value(nombre);
}

ado::RecordsetPtr Abrir(QString sql) {
    ado::RecordsetPtr rs;
    // The recordset is opened forward-only and read-only. Sections therefore read rows once, in
    // order, with MoveNext, and never step back.
    gBaseDatos->AbrirRecordset(sql, rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, ado::adLeerAdelante, true);
    if (!rs) throw plataforma::ErrorVB(91, QStringLiteral("Variable de objeto o bloque With no establecido"));
    return rs;
}

// ---- The page file --------------------------------------------------------------

Pagina::~Pagina() {
    // The page closes only a writer it owns. Exceptions are swallowed because a destructor must
    // not throw.
    if (escritor_ != &propio_) return;
    try {
        propio_.Cerrar();
    } catch (...) {
    }
}

bool Pagina::Abrir() {
    // Opening runs as a step, so a failure to create the file shows in the error box and
    // deactivates the page.
    return Paso([&] { propio_.Abrir(ruta_, texto1252::Escritor::Crear, texto1252::Fuera::EntidadHtml); });
}

void Pagina::Cerrar() {
    // If the guarded close did not run, because the page was already inactive, or it failed, the
    // file is closed once more directly and any error is ignored.
    if (!Paso([&] { propio_.Cerrar(); })) {
        try {
            propio_.Cerrar();
        } catch (...) {
        }
    }
}

bool Pagina::Paso(const std::function<void()>& paso) {
    // Once the page is inactive, no step runs again and each one reports failure.
    if (!activa_) return false;
    for (;;) {
        try {
            try {
                paso();
                return true;
            } catch (const plataforma::ErrorVB&) {
                throw;
            } catch (const std::exception& e) {
                // Other standard exceptions become ErrorVB code 5 with their message, so one
                // handler shows every failure.
                throw plataforma::ErrorVB(5, QString::fromLocal8Bit(e.what()));
            }
        } catch (const plataforma::ErrorVB& e) {
            const int r = gLibFunciones().MostrarError(e, QVariant(), QStringLiteral("Generar"));
            // An answer of 4 runs the same step again from the start. An answer of 5 returns true
            // without running it again. Any other answer deactivates the page, closes an owned
            // writer and returns false.
            if (r == 4) continue;
            if (r == 5) return true;
            activa_ = false;
            if (escritor_ == &propio_) {
                try {
                    propio_.Cerrar();
                } catch (...) {
                }
            }
            return false;
        }
    }
}

bool Pagina::Linea(const QString& linea) {
    return Paso([&] { escritor_->EscribirLinea(linea); });
}

// The line is built inside the step, so a failure while building it, such as a missing field, is
// handled like a failed write.
bool Pagina::Linea(const std::function<QString()>& linea) {
    return Paso([&] { escritor_->EscribirLinea(linea()); });
}

bool Pagina::Lineas(const QStringList& lineas) {
    // Stops at the first line that fails; later lines are not attempted.
    for (const QString& l : lineas)
        if (!Linea(l)) return false;
    return true;
}

// Returns false both when the condition is false and when its step failed, so a loop guarded by it
// also ends when the page fails.
bool Pagina::Condicion(const std::function<bool()>& condicion) {
    bool resultado = false;
    if (!Paso([&] { resultado = condicion(); })) return false;
    return resultado;
}

// ---- Lines ----------------------------------------------------------------------

namespace {

const QString kTablaAncha = QStringLiteral("<TABLE ALIGN=BLEEDLEFT WIDTH=100% CELLSPACING=0 CELLPADDING=0 BORDER=0>");
const QString kEspacio77 = QStringLiteral("<TR VALIGN=TOP><TD COLSPAN=77><FONT SIZE=1>&nbsp;</FONT></TD></TR>");
const QString kAperturaSeccion = QStringLiteral("<TR VALIGN=TOP><TD COLSPAN=2> </TD><TD COLSPAN=60 ROWSPAN=61><br>");

// True when the recordset holds a row; then it stands on the first one.
bool HayFilas(Pagina& p, const ado::RecordsetPtr& rs) {
    bool hay = false;
    if (!p.Paso([&] {
            if (!rs) throw plataforma::ErrorVB(91, QStringLiteral("Variable de objeto o bloque With no establecido"));
            // Bof being false counts as "has rows" here; an empty recordset stands at Bof.
            hay = !rs->Bof();
            if (hay) rs->MoveFirst();
        }))
        return false;
    return hay;
}

// Writes one line per row (built by `fila`) while rows are left, then "</TABLE>".
void Filas(Pagina& p, const ado::RecordsetPtr& rs, const std::function<QString()>& fila) {
    // Building the line and moving to the next row form one step. When the error box asks to
    // repeat, the same row is rebuilt before the move. If a row step fails, the function returns
    // without writing "</TABLE>".
    while (p.Condicion([&] { return !rs->Eof(); })) {
        if (!p.Paso([&] {
                p.Escritor().EscribirLinea(fila());
                rs->MoveNext();
            }))
            return;
    }
    p.Linea(QStringLiteral("</TABLE>"));
}

// A section of applications: heading with `titulo` and the key, rows of link cells.
void Aplicaciones(Pagina& p, const QString& sql, const Clave& clave, const std::optional<QString>& cuentaEnlace,
                  const QString& titulo, const QString& cT, const QString& cS, const QString& cN, const QString& cL,
                  const QString& cI) {
    ado::RecordsetPtr rs;
    if (!p.Paso([&] { rs = Abrir(sql); })) return;
    if (!HayFilas(p, rs)) return;
    if (!p.Linea(kAperturaSeccion + QStringLiteral("<FONT SIZE=1 FACE=' Times New Roman '><B>") + titulo + QStringLiteral(" ") +
                 clave.Tc.toHtmlEscaped() + QStringLiteral(" ") + (clave.Sucursal + clave.Numero).toHtmlEscaped() +
                 QStringLiteral(" ") + clave.Letra.toHtmlEscaped() + QStringLiteral("</B>") + kTablaAncha +
                 QStringLiteral("<TR VALIGN=TOP BGCOLOR=E0EFE0><TD CLASS=TableCABDetalle>TC</TD>") +
                 QStringLiteral("<TD CLASS=TableCABDetalle>COMPROBANTE</TD>") +
                 QStringLiteral("<TD CLASS=TableCABDetalle ALIGN =RIGHT >IMPORTE</TD></TR>")))
        return;
    Filas(p, rs, [&] {
        // The TC cell and the voucher-id cell both link to the same voucher, taken from the
        // columns named by cT, cS, cN and cL. The account is added to the link only when
        // cuentaEnlace holds one.
        const QString enlace = EnlaceComprobante(Campo(rs, cT), Campo(rs, cS), Campo(rs, cN), Campo(rs, cL), cuentaEnlace);
        const QString abre = QStringLiteral("<TD CLASS=TableRowdETALLE><A HREF=") + enlace + QStringLiteral(">");
        return QStringLiteral("<TR VALIGN=TOP>") + abre + Html(Campo(rs, cT)) + QStringLiteral("</TD>") + abre +
               Html(Campo(rs, cI)) + QStringLiteral("</TD>") + QStringLiteral("<TD CLASS=TableROWDetalle ALIGN=RIGHT  NOWRAP>") +
               Html(Campo(rs, QStringLiteral("IMPORTE"))) + QStringLiteral("</TD>") + QStringLiteral("</TR>");
    });
}

}  // namespace

// The company name comes from the NOMBRE setting. The date cell shows the date part of the current
// time from the platform environment.
QString LineaEmpresa() {
    return kTablaAncha + QStringLiteral("<TR VALIGN=TOP>") +
           QStringLiteral("<TD COLSPAN=40 ROWSPAN=2 NOWRAP><FONT SIZE=4 COLOR=0000FF FACE=' Times New Roman '><B><I>") +
           Cfg(QStringLiteral("NOMBRE")).toHtmlEscaped() + QStringLiteral("</I></B></FONT></TD> ") +
           QStringLiteral("<TD COLSPAN=15> </TD>") +
           QStringLiteral("<TD COLSPAN=10><FONT SIZE=1 FACE=' Times New Roman'><I>Fecha</I></FONT></TD>") +
           QStringLiteral("<TD> </TD> ") + QStringLiteral("<TD COLSPAN=7 NOWRAP><FONT SIZE=2 FACE=' Times New Roman'><I>") +
           Html(plataforma::Entorno::Ahora().date()) + QStringLiteral("</I></FONT></TD> ") + QStringLiteral("</TR> ") +
           QStringLiteral("<TR VALIGN=TOP> ") + QStringLiteral("</TR> </TABLE>");
}

// With a description the title reads "description - branch+number letter"; for example, FACTURA,
// 0001, 00001234 and A give "FACTURA - 000100001234 A". Without one it shows the TC in its place,
// as in "FC 000100001234 A".
QString LineaTitulo(const Clave& clave, const std::optional<QVariant>& descripcion) {
    QString s = kTablaAncha + kEspacio77 +
                QStringLiteral("<TR VALIGN=TOP><TD ALIGN=CENTER COLSPAN=76 ROWSPAN=2><FONT SIZE=4 FACE=' Times New Roman '><B><I><U>");
    if (descripcion) {
        s += Html(*descripcion) + QStringLiteral(" - ") + (clave.Sucursal + clave.Numero).toHtmlEscaped() +
             QStringLiteral(" ") + clave.Letra.toHtmlEscaped() + QStringLiteral("</U></I></B></FONT></TD>") +
             QStringLiteral("</TR><TR VALIGN=TOP></TR><TR VALIGN=TOP BGCOLOR=E8E8E8>") +
             QStringLiteral("<TD ALIGN=CENTER COLSPAN=76><FONT SIZE=2 FACE=' Garamond '>(Detallado)</FONT></TD>") +
             QStringLiteral("<TD><FONT SIZE=1>&nbsp;</FONT></TD></TR><TR VALIGN=TOP><TD COLSPAN=77><FONT SIZE=1>&nbsp;</FONT></TD>") +
             QStringLiteral("</TR><TR VALIGN=TOP><TD COLSPAN=77><FONT SIZE=1>&nbsp;</FONT></TD></TR>");
    } else {
        s += clave.Tc.toHtmlEscaped() + QStringLiteral(" ") + (clave.Sucursal + clave.Numero).toHtmlEscaped() +
             QStringLiteral(" ") + clave.Letra.toHtmlEscaped() + QStringLiteral("</U></I></B></FONT></TD>") +
             QStringLiteral("</TR><TR VALIGN=TOP></TR><TR VALIGN=TOP BGCOLOR=E8E8E8>") +
             QStringLiteral("<TD ALIGN=CENTER COLSPAN=76><FONT SIZE=2 FACE=' Garamond '>(Detallado)</FONT></TD>") +
             QStringLiteral("</TR></TABLE>");
    }
    return s;
}

bool Titulo(Pagina& p, const QString& sql, const Clave& clave) {
    ado::RecordsetPtr rs;
    if (!p.Paso([&] { rs = Abrir(sql); })) return false;
    std::optional<QVariant> descripcion;
    // The first row's DESCRIPCION is read only when the query returned a row. With no row,
    // descripcion stays empty and the title falls back to the TC.
    if (!p.Paso([&] {
            if (!rs->Bof()) {
                rs->MoveFirst();
                descripcion = Campo(rs, QStringLiteral("DESCRIPCION"));
            }
        }))
        return false;
    // The title is written either way. The result tells the caller only whether a description row
    // was found, not whether the write succeeded.
    p.Linea(LineaTitulo(clave, descripcion));
    return descripcion.has_value();
}

// Each field follows its marker, for example "_TC_FC_SUCURSAL_0001_NUMERO_00001234_LETRA_A". When
// an account is given, "_CUENTA_" and the encoded account are appended.
QString EnlaceComprobante(const QVariant& tc, const QVariant& sucursal, const QVariant& numero, const QVariant& letra,
                          const std::optional<QString>& cuenta) {
    QString s = QStringLiteral("_TC_") + Enlace(tc) + QStringLiteral("_SUCURSAL_") + Enlace(sucursal) +
                QStringLiteral("_NUMERO_") + Enlace(numero) + QStringLiteral("_LETRA_") + Enlace(letra);
    if (cuenta) s += QStringLiteral("_CUENTA_") + Enlace(*cuenta);
    return s;
}

QString LineaVerAsiento(const Clave& clave, const QString& marcaCuenta, const QString& cuenta) {
    QString s = QStringLiteral("<br> <HR NOSHADE> <A HREF=_VER_ASIENTOTC_") + Enlace(clave.Tc) + QStringLiteral("_SUCURSAL_") +
                Enlace(clave.Sucursal) + QStringLiteral("_NUMERO_") + Enlace(clave.Numero) + QStringLiteral("_LETRA_") +
                Enlace(clave.Letra);
    // marcaCuenta is the marker the caller puts before the account. When it is empty, no account
    // part is written at all.
    if (!marcaCuenta.isEmpty()) s += marcaCuenta + Enlace(cuenta);
    return s + QStringLiteral("> [VER ASIENTO] <HR NOSHADE>");
}

QString LineaUnidadNegocio(const QVariant& unegocio, const QVariant& descripcion) {
    return QStringLiteral("<br> <HR NOSHADE> <font size=2 FACE=' Tahoma ' color=ff000e><b>  Unidad de negocio:  ") +
           Html(unegocio) + QStringLiteral(" - ") + Html(descripcion) + QStringLiteral("</b></font>");
}

// ---- Sections -------------------------------------------------------------------

void AplicadosPor(Pagina& p, const QString& sql, const Clave& clave, const std::optional<QString>& cuentaEnlace) {
    Aplicaciones(p, sql, clave, cuentaEnlace, QStringLiteral("COMPROBANTES APLICADOS POR"), QStringLiteral("TCO_ORIGEN"),
                 QStringLiteral("SUCURSAL_ORIGEN"), QStringLiteral("NUMERO_ORIGEN"), QStringLiteral("LETRA_ORIGEN"),
                 QStringLiteral("IDCOMPROBANTE_ORIGEN"));
}

void QueAplicanA(Pagina& p, const QString& sql, const Clave& clave, const std::optional<QString>& cuentaEnlace) {
    Aplicaciones(p, sql, clave, cuentaEnlace, QStringLiteral("COMPROBANTES QUE APLICAN A"), QStringLiteral("TC"),
                 QStringLiteral("SUCURSAL"), QStringLiteral("NUMERO"), QStringLiteral("LETRA"), QStringLiteral("IDCOMPROBANTE"));
}

void InformesRecepcion(Pagina& p, const QString& sql) {
    ado::RecordsetPtr rs;
    if (!p.Paso([&] { rs = Abrir(sql); })) return;
    if (!HayFilas(p, rs)) return;
    if (!p.Linea(kAperturaSeccion + QStringLiteral("<FONT SIZE=1 FACE=' Times New Roman '><B>INFORMES DE RECEPCION</B>") +
                 kTablaAncha + QStringLiteral("<TR VALIGN=TOP BGCOLOR=E0EFE0><TD CLASS=TableCABDetalle>FECHA</TD>") +
                 QStringLiteral("<TD CLASS=TableCABDetalle>COMPROBANTE</TD>") +
                 QStringLiteral("<TD CLASS=TableCABDetalle ALIGN =RIGHT>IMPORTE</TD>")))
        return;
    Filas(p, rs, [&] {
        const QVariant tc = Campo(rs, QStringLiteral("TC"));
        // IDCOMPROBANTE is cut into a 4-character branch, an 8-character number and a 1-character
        // letter; for example, "000100001234A" gives 0001, 00001234 and A.
        const QString id = vb::ValorTexto(Campo(rs, QStringLiteral("IDCOMPROBANTE")));
        return QStringLiteral("<TR VALIGN=TOP>") + QStringLiteral("<TD CLASS=TableRowdETALLE>") +
               Html(Campo(rs, QStringLiteral("FECHA"))) + QStringLiteral("</TD>") +
               QStringLiteral("<TD CLASS=TableRowdETALLE><A HREF=") +
               EnlaceComprobante(tc, id.mid(0, 4), id.mid(4, 8), id.mid(12, 1)) + QStringLiteral(">") + Html(tc) +
               QStringLiteral(" ") + id.toHtmlEscaped() + QStringLiteral("</TD>") + QStringLiteral("</TR>");
    });
}

QString PalabraAccion(const QVariant& tipo) {
    const QString t = vb::ValorTexto(tipo);
    // A, B and M, in either case, become their action words. Any other value is shown as it came.
    if (t.compare(QStringLiteral("A"), Qt::CaseInsensitive) == 0) return QStringLiteral("ALTA");
    if (t.compare(QStringLiteral("B"), Qt::CaseInsensitive) == 0) return QStringLiteral("BAJA");
    if (t.compare(QStringLiteral("M"), Qt::CaseInsensitive) == 0) return QStringLiteral("MODIFICACION");
    return t;
}

void Historial(Pagina& p, const QString& sql) {
    ado::RecordsetPtr rs;
    if (!p.Paso([&] { rs = Abrir(sql); })) return;
    if (!HayFilas(p, rs)) return;
    // The heading begins by closing the table left open before it, then opens the history table.
    if (!p.Linea(QStringLiteral("<TR VALIGN=TOP><TD COLSPAN=2> </TD><TD COLSPAN=60 ROWSPAN=61></TABLE><br><FONT SIZE=1 FACE=' Times New Roman '>") +
                 QStringLiteral("<B>HISTORIAL DE ACCIONES</B>") + kTablaAncha + QStringLiteral("<TR VALIGN=TOP BGCOLOR=E0EFE0>") +
                 QStringLiteral("<TD CLASS=TableCABDetalle>TIPO ACCION</TD>") +
                 QStringLiteral("<TD CLASS=TableCABDetalle>COMENTARIO</TD>") +
                 QStringLiteral("<TD CLASS=TableCABDetalle>FECHA HORA</TD>") +
                 QStringLiteral("<TD CLASS=TableCABDetalle>USUARIO</TD>") + QStringLiteral("<TD CLASS=TableCABDetalle>PC</TD></TR>")))
        return;
    Filas(p, rs, [&] {
        const auto celda = [](const QString& v) {
            return QStringLiteral("<TD CLASS=TableRowDetalle>") + v + QStringLiteral("</TD>");
        };
        return QStringLiteral("<TR VALIGN=TOP>") + celda(PalabraAccion(Campo(rs, QStringLiteral("TIPO_ACCION"))).toHtmlEscaped()) +
               celda(Html(Campo(rs, QStringLiteral("SYSTEMUSER")))) + celda(Html(Campo(rs, QStringLiteral("FECHAHORA")))) +
               celda(Html(Campo(rs, QStringLiteral("USUARIO")))) + celda(Html(Campo(rs, QStringLiteral("PC")))) +
               QStringLiteral("</TR>");
    });
}

// Only vouchers of type OC, in any letter case, have receipt reports.
bool TieneInformesRecepcion(const QString& tc) { return tc.compare(QStringLiteral("OC"), Qt::CaseInsensitive) == 0; }

namespace {
// When the flag is set, the SQL Server table hint " with(nolock)" is placed right after the table
// name.
QString Nolock(bool nolock) { return nolock ? QStringLiteral("  with(nolock)") : QString(); }
}  // namespace

QString SentenciaAplicadosPor(const Clave& c, bool nolock) {
    // Finds the vouchers this one applies, matching TC, SUCURSAL, NUMERO and LETRA at widths 4, 4,
    // 8 and 4.
    return QStringLiteral("SELECT ") +
           QStringLiteral("TCO_ORIGEN,SUCURSAL_ORIGEN,NUMERO_ORIGEN,LETRA_ORIGEN,IDCOMPROBANTE_ORIGEN, IMPORTE") +
           QStringLiteral(" from MV_APLICACION") + Nolock(nolock) + QStringLiteral(" WHERE TC='") + SqlAncho(c.Tc, 4) +
           QStringLiteral("' and SUCURSAL='") + SqlAncho(c.Sucursal, 4) + QStringLiteral("' and NUMERO='") +
           SqlAncho(c.Numero, 8) + QStringLiteral("' and LETRA='") + SqlAncho(c.Letra, 4) + QStringLiteral("'");
}

QString SentenciaQueAplicanA(const Clave& c, bool nolock) {
    // The reverse lookup: finds the rows whose origin is this voucher, matched by origin TC and
    // the voucher's Id().
    return QStringLiteral("SELECT ") + QStringLiteral("TC,sucursal,numero,letra,IDCOMPROBANTE, IMPORTE") +
           QStringLiteral(" from MV_Aplicacion") + Nolock(nolock) + QStringLiteral(" WHERE TCo_origen='") + SqlAncho(c.Tc, 4) +
           QStringLiteral("' and idcomprobante_origen='") + Sql(c.Id()) + QStringLiteral("'");
}

QString SentenciaInformesRecepcion(const Clave& c, bool nolock) {
    // Finds the first line (SECUENCIA = 1) of each stock voucher whose origin is this one. The
    // origin id is built as branch, number and letter padded to widths 4, 8 and 4.
    return QStringLiteral("SELECT ") + QStringLiteral("V_MV_STOCK.FECHA, V_MV_STOCK.TC,V_MV_STOCK.IDCOMPROBANTE") +
           QStringLiteral(" from V_MV_STOCK") + Nolock(nolock) + QStringLiteral(" WHERE V_MV_STOCK.TC_ORIGEN='") +
           SqlAncho(c.Tc, 4) + QStringLiteral("' and V_MV_STOCK.IDCOMPROBANTE_ORIGEN='") + SqlAncho(c.Sucursal, 4) +
           SqlAncho(c.Numero, 8) + SqlAncho(c.Letra, 4) + QStringLiteral("' AND SECUENCIA = 1");
}

QString SentenciaHistorial(const Clave& c, bool nolock, const std::optional<QVariant>& idComplemento) {
    QString s = QStringLiteral("SELECT ") + QStringLiteral("TIPO_ACCION, FECHAHORA, USUARIO, PC, SYSTEMUSER") +
                QStringLiteral(" from V_MV_CPTEACCIONES") + Nolock(nolock) + QStringLiteral(" WHERE TC='") + SqlAncho(c.Tc, 4) +
                QStringLiteral("' and IDCOMPROBANTE='") + Sql(c.Id());
    // The closing quote is added once at the end, so it ends either the IDCOMPROBANTE value or the
    // optional IDCOMPLEMENTO value. For example, complement 7 ends the query with "… AND
    // IDCOMPLEMENTO='7'".
    if (idComplemento) s += QStringLiteral("' AND IDCOMPLEMENTO='") + Sql(vb::ValorTexto(*idComplemento));
    return s + QStringLiteral("'");
}

}  // namespace detalle
