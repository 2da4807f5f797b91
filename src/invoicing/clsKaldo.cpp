/*
 * Builds the pending-order list page, the HTML file the window shows, from the filter texts, and
 * maps account code lengths to plan levels. `CondicionListado` turns each non-empty filter into an
 * extra condition and `SentenciaListado` wraps it in a limited, grouped select. `writeHTML` then
 * writes the page as a chain of steps over a forward-only recordset, escaping each value with
 * `Html`. Any failure closes the file and lets the user retry the step, skip it or stop. The
 * account routines re-read the plan's digit and level settings on every call before comparing code
 * lengths with the level ends.
 */
#include "invoicing/clsKaldo.h"

#include "core/Globales.h"
#include "core/ast.h"
#include "database/DB_Dll.h"
#include "pages/EstiloListado.h"
#include "pages/EnlacesListado.h"
#include "platform/error.h"
#include "platform/eventos.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/Texto1252.h"
#include "platform/lib/ValorTexto.h"
#include "platform/lib/vb.h"

#include <QCoreApplication>
#include <QRegularExpression>

using plataforma::ErrorVB;

namespace {

// A text filter with the name and user rule: "=" unless it holds "*" or "%", then
// "like" with every "*" as "%".
QString FiltroTexto(const QString& columna, const QString& v) {
    // A value without wildcards is compared with "="; otherwise each "*" becomes "%" and "like" is
    // used, so "ab*" gives " AND nombre like 'ab%'" and "a%b" keeps its own "%".
    if (!v.contains('*') && !v.contains('%'))
        return QStringLiteral(" AND ") + columna + QStringLiteral(" = ") + clsKaldo::Literal(v);
    QString patron = v;
    patron.replace('*', '%');
    return QStringLiteral(" AND ") + columna + QStringLiteral(" like ") + clsKaldo::Literal(patron);
}

// A number filter formatted with the mask (a text that is no number stays as typed).
QString Formateado(const QString& v, const QString& mascara) { return vb::Format(QVariant(v), mascara); }

}  // namespace

// Each single quote is doubled inside the quotes, so O'Neil becomes 'O''Neil'.
QString clsKaldo::Literal(const QString& texto) {
    QString t = texto;
    t.replace('\'', QStringLiteral("''"));
    return '\'' + t + '\'';
}

// Only text shaped like day/month/year digits with an optional time is parsed, and the result is
// written as 'yyyy-MM-ddTHH:mm:ss'. Text of any other shape, or one that gives no valid date, is
// quoted as typed through `Literal`.
QString clsKaldo::LiteralFecha(const QString& texto) {
    static const QRegularExpression forma(
        QStringLiteral("^\\s*\\d{1,2}[/-]\\d{1,2}[/-]\\d{2,4}(\\s+\\d{1,2}:\\d{2}(:\\d{2})?)?\\s*$"));
    if (forma.match(texto).hasMatch()) {
        const QDateTime f = vb::TextoAFechaHora(texto);
        if (f.isValid()) return '\'' + f.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + '\'';
    }
    return Literal(texto);
}

// Escaping only happens when one of the four characters < > & " appears; any other text is
// returned as it came.
QString clsKaldo::Html(const QString& texto) {
    for (const QChar c : texto)
        if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('&') || c == QLatin1Char('"')) return texto.toHtmlEscaped();
    return texto;  // nothing to escape: the same text
}

QStringList clsKaldo::LineasEstilo() { return paginas::LineasEstiloListado(); }

void clsKaldo::writeStyleCSS(const QString& strDirectorio) { paginas::EscribirEstiloListado(strDirectorio); }

QString clsKaldo::getCabeceraHTML(const QString& Titulo, bool blnWithFrames) {
    return paginas::CabeceraListado(Titulo, blnWithFrames);
}

// The base condition always keeps type 'OC' and drops vouchers whose id starts with 9990. The id
// is read as branch (characters 1–4), number (5–12) and letter (13), so a branch of 5 is padded to
// '0005' and a number of 123 to '00000123' before comparing.
QString clsKaldo::CondicionListado(const Filtros& f) {
    QString w = QStringLiteral(" where tc='OC' AND NOT IDCOMPROBANTE LIKE '9990%' ");
    if (!f.Fecha_Desde.isEmpty()) w += QStringLiteral(" AND FECHA>=") + LiteralFecha(f.Fecha_Desde);
    if (!f.Fecha_Hasta.isEmpty()) w += QStringLiteral(" AND FECHA<=") + LiteralFecha(f.Fecha_Hasta);
    if (!f.Cuenta_Desde.isEmpty()) w += QStringLiteral(" AND CUENTA>=") + Literal(f.Cuenta_Desde);
    if (!f.Cuenta_Hasta.isEmpty()) w += QStringLiteral(" AND CUENTA<=") + Literal(f.Cuenta_Hasta);
    if (!f.NombreLike.isEmpty()) w += FiltroTexto(QStringLiteral("nombre"), f.NombreLike);
    if (!f.Tc_Origen.isEmpty()) w += QStringLiteral(" AND  tc=") + Literal(f.Tc_Origen);
    if (!f.Suc_Origen.isEmpty())
        w += QStringLiteral(" AND  substring(IDCOMPROBANTE,1,4)=") + Literal(Formateado(f.Suc_Origen, QStringLiteral("0000")));
    if (!f.Numero_Origen.isEmpty())
        w += QStringLiteral(" AND  substring(IDCOMPROBANTE,5,8)=") +
             Literal(Formateado(f.Numero_Origen, QStringLiteral("00000000")));
    if (!f.Letra_Origen.isEmpty()) w += QStringLiteral(" AND  substring(IDCOMPROBANTE,13,1)=") + Literal(f.Letra_Origen);
    if (!f.Usuario.isEmpty()) w += FiltroTexto(QStringLiteral("usuario"), f.Usuario);
    return w;
}

// The trimmed global limit is kept only when it reads as a non-negative whole number. " 250 "
// gives "top 250", while empty, "abc" or "-3" give "top 1000".
QString clsKaldo::SentenciaListado(const Filtros& f) {
    QString top = vb::Trim(gTopDefault);
    bool ok = false;
    const long n = top.toLong(&ok);
    // The limit goes into the statement as a number only.
    if (top.isEmpty() || !ok || n < 0) top = QStringLiteral("1000");
    return QStringLiteral("Select top ") + top +
           QStringLiteral(" fecha,TC,IDCOMPROBANTE,cuenta,nombre, importe, usuario from CO_OC_RecibidasPendienteFac2 ") +
           CondicionListado(f) +
           QStringLiteral("  GROUP BY fecha,TC,IDCOMPROBANTE,cuenta,nombre, importe, usuario  order by "
                          "FECHA,tc,idcomprobante,cuenta,nombre,usuario desc");
}

// A call made while another is still writing returns false at once. The `Fin` guard clears the
// flag on every exit, including returns from inside the error handler. Every other path returns
// true, also when the user stops after an error. The two unnamed parameters are not read.
bool clsKaldo::writeHTML(const QVariant& strNombreArchivo, const QVariant& Titulo, const QVariant&,
                         QString& Fecha_Desde, QString& Fecha_Hasta, QString& Cuenta_Desde, QString& Cuenta_Hasta,
                         QString& NombreLike, QString& Tc_Origen, QString& Suc_Origen, QString& Numero_Origen,
                         QString& Letra_Origen, const QVariant&, QString& Usuario) {
    if (escribiendo_) return false;
    escribiendo_ = true;
    struct Fin {
        bool& b;
        ~Fin() { b = false; }
    } fin{escribiendo_};

    const QString ruta = strNombreArchivo.toString();
    const Filtros filtros{Fecha_Desde, Fecha_Hasta, Cuenta_Desde, Cuenta_Hasta, NombreLike,
                          Tc_Origen,   Suc_Origen,  Numero_Origen, Letra_Origen, Usuario};
    texto1252::Escritor archivo;
    // Once the file was created, a retry that reopens it appends, so what was written before the
    // failure stays in the file.
    bool creado = false;  // once created, a reopen after a failure appends
    auto abierto = [&]() -> texto1252::Escritor& {
        if (!archivo.Abierto()) {
            archivo.Abrir(ruta, creado ? texto1252::Escritor::Agregar : texto1252::Escritor::Crear,
                          texto1252::Fuera::EntidadHtml);
            creado = true;
        }
        return archivo;
    };
    ado::RecordsetPtr rs;
    LibFunciones& lib = gLibFunciones();
    // The window's pending events run before the first row and then now and then.
    plataforma::TurnosDeEventos turnos;

    // Each step ends with `++paso`, except `Filas`, which loops through `continue` until there are
    // no rows and then breaks to `Cierre`.
    enum { Abrir = 1, Cabecera, TituloPagina, Columnas, Consulta, Filas, Cierre, Hecho };
    int paso = Abrir;
    while (paso != Hecho) {
        try {
            switch (paso) {
                case Abrir:
                    abierto();
                    break;
                case Cabecera:
                    abierto().EscribirLinea(getCabeceraHTML(QStringLiteral("CtrlDiff"), false));
                    break;
                case TituloPagina:
                    abierto().EscribirLinea(
                        QStringLiteral("<TABLE Border=0 CellPadding=3 CellSpacing=0 WIDTH=100%><TR CLASS=TableTitulo><td "
                                       "ALIGN=center >") +
                        Html(Titulo.toString()) + QStringLiteral("</td><TD ALIGN=right ></td></TR></TABLE>&nbsp"));
                    break;
                case Columnas: {
                    auto& a = abierto();
                    for (const char* l : {"<TABLE CLASS=TableDetalles WIDTH=100%>", "<TR> ",
                                          "<TD CLASS=TableCaption>  </TD>", "<TD CLASS=TableCaption> Fecha </TD>",
                                          "<TD CLASS=TableCaption> Tc</TD>", "<TD CLASS=TableCaption> Numero</TD>",
                                          "<TD CLASS=TableCaption> Cuenta </TD>", "<TD CLASS=TableCaption> Nombre </TD>",
                                          "<TD CLASS=TableCaption align=right> Importe </TD>",
                                          "<TD CLASS=TableCaption> Usuario </TD>", "</TR>"})
                        a.EscribirLinea(QString::fromLatin1(l));
                    break;
                }
                case Consulta: {
                    QString sql = SentenciaListado(filtros);
                    // Read as the rows are written: the page never holds the whole list.
                    gBaseDatos->AbrirRecordset(sql, rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly,
                                               ado::adLeerAdelante, true);
                    break;
                }
                case Filas:
                    // One row per pass; the failure of a row is retried or skipped alone.
                    if (!rs || rs->State() != ado::adStateOpen || rs->Eof()) break;
                    {
                        // `turnos` decides when the window's pending events run, so the window
                        // keeps responding during a long list.
                        if (turnos.Toca()) QCoreApplication::processEvents();
                        const QString tc = vb::ValorTexto(lib.ValorCampo(rs, QStringLiteral("TC")));
                        const QString id = vb::ValorTexto(lib.ValorCampo(rs, QStringLiteral("IDCOMPROBANTE")));
                        const QString cta = vb::ValorTexto(lib.ValorCampo(rs, QStringLiteral("cuenta")));
                        const QString fecha = vb::ValorTexto(lib.ValorCampo(rs, QStringLiteral("fecha")));
                        const QString nombre = vb::ValorTexto(lib.ValorCampo(rs, QStringLiteral("nombre")));
                        const QString importe = vb::ValorTexto(lib.ValorCampo(rs, QStringLiteral("importe")));
                        const QString usuario = vb::ValorTexto(lib.ValorCampo(rs, QStringLiteral("usuario")));
                        // The same detail link is used for both the Tc and the Numero cells; the
                        // first cell links to invoicing instead.
                        const QString detalle = enlaces::EnlaceDetalle(tc, id, cta);
                        QString l;
                        // The size is reserved up front for the fixed markup plus the longest
                        // parts of this row, so the appends below rarely reallocate.
                        l.reserve(512 + 2 * detalle.size() + nombre.size());
                        // appended piece by piece into the reserved line (no temporary texts)
                        for (const QString& pieza :
                             {QStringLiteral("<TD CLASS=TableRow><A HREF=\""), enlaces::EnlaceFacturar(tc, id, cta),
                              QStringLiteral("\"><B>Facturar</B></TD></TD>"), QStringLiteral("<TD CLASS=TableRow2>"), Html(fecha),
                              QStringLiteral("</TD>"), QStringLiteral("<TD CLASS=TableRow2><A HREF=\""), detalle,
                              QStringLiteral("\"><B>"), Html(tc), QStringLiteral("</B></TD>"),
                              QStringLiteral("<TD CLASS=TableRow2><A HREF=\""), detalle, QStringLiteral("\"><B>"), Html(id),
                              QStringLiteral("</B></TD>"), QStringLiteral("<TD CLASS=TableRow2>"), Html(cta), QStringLiteral("</TD>"),
                              QStringLiteral("<TD CLASS=TableRow2>"), Html(nombre), QStringLiteral("</TD>"),
                              QStringLiteral("<TD CLASS=TableRow2 align=right> "), Html(importe), QStringLiteral("</TD>"),
                              QStringLiteral("<TD CLASS=TableRow2> "), Html(usuario), QStringLiteral("</TD>")})
                            l += pieza;
                        l += QStringLiteral("</TR>");
                        auto& a = abierto();
                        // Each row is written as two lines: "<TR>" alone, then all its cells
                        // ending in "</TR>".
                        a.EscribirLinea(QStringLiteral("<TR>"));
                        a.EscribirLinea(l);
                        rs->MoveNext();
                    }
                    continue;  // the next row
                case Cierre: {
                    auto& a = abierto();
                    a.EscribirLinea(QStringLiteral("</TABLE>"));
                    a.EscribirLinea(QStringLiteral("</body></html>"));
                    a.Cerrar();
                    break;
                }
            }
            ++paso;
        } catch (const ErrorVB& e) {
            try {
                // The file is closed first so that a retry reopens it in append mode; a failure
                // while closing is ignored.
                archivo.Cerrar();
            } catch (const ErrorVB&) {
            }
            // The user's answer decides the next move. Retry runs the same step again, continue
            // skips the failing step or row, and any other answer returns true without the closing
            // tags.
            const int r = lib.MostrarError(e, QVariant(), QStringLiteral("Generar"));
            if (r == plataforma::RespuestaReintentar) continue;
            if (r == plataforma::RespuestaContinuar) {
                // Inside the rows, "continue" skips only the failing row and stays on the `Filas`
                // step.
                if (paso == Filas) {
                    // Go on with the row after the one that failed.
                    try {
                        // If moving past the failing row fails too, the remaining rows are given
                        // up and the page goes on to `Cierre`.
                        if (rs && rs->State() == ado::adStateOpen && !rs->Eof()) rs->MoveNext();
                    } catch (const ErrorVB&) {
                        ++paso;
                    }
                } else {
                    ++paso;
                }
                continue;
            }
            return true;
        }
    }
    // The recordset is closed only after every step has run.
    if (rs) gBaseDatos->CierraRecordset(rs);
    return true;
}

// ---- Account-level routines -------------------------------------------------------

namespace {

// The level a code of length L falls in: 0 empty, 1 the first level exactly, then
// up to each further level end, 7 longer than the last.
int NivelCuenta(const QString& cuenta) {
    // The settings are read again on each call, so changes to the plan's digits or level positions
    // apply to the next code checked.
    LeerDigitosPlanCuentas();
    LeerPosicionesNiveles();
    const int L = static_cast<int>(cuenta.size());
    if (L == 0) return 0;
    // Only a length equal to the first level end gives level 1; a shorter non-empty code falls to
    // level 2. With ends 2, 4, 6, 8, 10 and 12, a code of length 5 gives level 3, and one of
    // length 13 gives level 7.
    if (L == gFinCapitulo) return 1;
    if (L <= gFinSubCapitulo) return 2;
    if (L <= gFinRubro) return 3;
    if (L <= gFinSubRubro) return 4;
    if (L <= gFinCuenta) return 5;
    if (L <= gFinSubCuenta) return 6;
    return 7;
}

}  // namespace

// The eight colours are indexed by levels 0 to 7, and levels 0 and 1 share the first shade.
QString clsKaldo::ObtenerColorNivel(const QString& Cuenta) {
    static const char* colores[] = {"#f9aba9", "#f9aba9", "#f0aaa8", "#f0bab7", "#f0cac6", "#ffcac4", "#ffcac3", "#f0cac0"};
    return QString::fromLatin1(colores[NivelCuenta(Cuenta)]);
}

// Gives the length of the level end after the code's level: an empty code gives the first level
// end, and levels 5 and above all give `gFinSubCuenta`.
int16_t clsKaldo::ObtenerProximaCuenta(const QString& Cuenta) {
    switch (NivelCuenta(Cuenta)) {
        case 0: return gFinCapitulo;
        case 1: return gFinSubCapitulo;
        case 2: return gFinRubro;
        case 3: return gFinSubRubro;
        case 4: return gFinCuenta;
        default: return gFinSubCuenta;
    }
}

// Gives the length of the level end before the code's level: levels 0 and 1 give 0, and level 7,
// longer than the last end, gives `gFinSubCuenta` itself.
int16_t clsKaldo::ObtenerAnteriorCuenta(const QString& Cuenta) {
    switch (NivelCuenta(Cuenta)) {
        case 0:
        case 1: return 0;
        case 2: return gFinCapitulo;
        case 3: return gFinSubCapitulo;
        case 4: return gFinRubro;
        case 5: return gFinSubRubro;
        case 6: return gFinCuenta;
        default: return gFinSubCuenta;
    }
}
