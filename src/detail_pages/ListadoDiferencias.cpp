// The "Control de Diferencias" listing of clsCtrlDiff_HTM and its account-level
// functions.
#include "detail_pages/clsCtrlDiff_HTM.h"

#include "core/Scripts.h"
#include "core/ast.h"
#include "detail_pages/SeccionesDetalle.h"
#include "platform/error.h"
#include "platform/lib/vb.h"

#include <cmath>

namespace {

using detalle::Enlace;
using detalle::Html;
using detalle::Sql;

// A state code as it goes into the statement: a number, written as one; anything else
// is refused.
QString CodigoEstado(const QString& codigo) {
    // The text is parsed as a number, and NaN or infinite values are refused, because the code
    // goes into the statement unquoted.
    bool ok = false;
    const double d = vb::TextoANumero(codigo, &ok);
    if (!ok || !std::isfinite(d))
        throw plataforma::ErrorVB(vb::ErrTiposNoCoinciden,
                                  QStringLiteral("El estado \"") + codigo + QStringLiteral("\" no es un número"));
    // The value is written back with 15 significant digits, so "2.50" becomes 2.5 and "3" stays 3.
    return QString::number(d, 'g', 15);
}

// The row's values from Estado to CabNombre as the state and modify links carry them.
QString ClaveAcciones(const ado::RecordsetPtr& rs) {
    // Both the state link and the modify link carry this one key: each value passes through
    // Enlace, and the values are joined by fixed markers in a fixed order.
    auto c = [&](const char* campo) { return Enlace(detalle::Campo(rs, QString::fromLatin1(campo))); };
    return c("ESTADO") + QStringLiteral("_TC_") + c("tc") + QStringLiteral("_SUCURSAL_") + c("sucursal") +
           QStringLiteral("_NUMERO_") + c("numero") + QStringLiteral("_LETRA_") + c("letra") +
           QStringLiteral("_TIPOORIGEN_") + c("tc_origen") + QStringLiteral("_CPTE-ORIGEN_") + c("Cpte_Origen") +
           QStringLiteral("_Cabcuenta_") + c("cabcuenta") + QStringLiteral("_CabNombre_") + c("cabnombre");
}

// Builds one row's cells, in the same order as the caption row. Shown values go through Html, and
// values inside an HREF go through Enlace. The caller writes the opening TR, and this row ends
// with the closing one.
QString FilaListado(const ado::RecordsetPtr& rs) {
    auto h = [&](const char* campo) { return Html(detalle::Campo(rs, QString::fromLatin1(campo))); };
    auto e = [&](const char* campo) { return Enlace(detalle::Campo(rs, QString::fromLatin1(campo))); };
    const QString celda = QStringLiteral("<TD CLASS=TableRow>");
    const QString fin = QStringLiteral("</TD>");
    return celda + h("fecha") + fin + celda + h("tc_origen") + fin + celda + QStringLiteral("<A HREF=_TCorigen_") +
           e("tc_origen") + QStringLiteral("_CpteOrigen_") + e("Cpte_Origen") + QStringLiteral("_Cuenta_") +
           e("cabcuenta") + QStringLiteral(">") + h("Cpte_Origen") + fin + celda + h("cabcuenta") + fin + celda +
           h("cabnombre") + fin + QStringLiteral("<TD CLASS=TableRow align=right> ") + h("importe") + fin + celda +
           h("tc") + fin + celda + QStringLiteral("<A HREF=_VER_ASIENTOTC_") + e("tc") + QStringLiteral("_SUCURSAL_") +
           e("sucursal") + QStringLiteral("_NUMERO_") + e("numero") + QStringLiteral("_LETRA_") + e("letra") +
           QStringLiteral("_Cuenta_") + e("cabcuenta") + QStringLiteral(">") + h("sucursal") + QStringLiteral("-") +
           h("numero") + QStringLiteral(" ") + h("letra") + fin + QStringLiteral("<TD CLASS=TableRow> ") + h("ESTADO") +
           fin + celda + QStringLiteral("<A HREF=_CambioEstado_") + ClaveAcciones(rs) +
           QStringLiteral("><font color=white><U><B>Cambiar Estado</B></U></font>") + fin + celda +
           QStringLiteral("<A HREF=_Modificar_") + ClaveAcciones(rs) +
           QStringLiteral("><font color=white><U><B>Modificar</B></U></font>") + fin + QStringLiteral("</TR>");
}

}  // namespace

// The base filter always applies: NCPE entries, their first sequence, and not reconciled. Each
// filter that is not empty adds an AND clause, with text values passed through Sql.
QString clsCtrlDiff_HTM::CondicionListado(const QString& Fecha_Desde, const QString& Fecha_Hasta,
                                          const QString& Cuenta_Desde, const QString& Cuenta_Hasta,
                                          const QString& NombreLike, const QString& Tc_Origen,
                                          const QString& Suc_Origen, const QString& Numero_Origen,
                                          const QString& Letra_Origen, const QStringList& Estados) {
    QString c = QStringLiteral(" where mv_asientos.tc='NCPE'") +
                QStringLiteral(" AND mv_asientos.SECUENCIA=1 and (conciliado = 0)");
    if (!Fecha_Desde.isEmpty()) c += QStringLiteral(" AND mv_asientos.FECHA>='") + Sql(Fecha_Desde) + QStringLiteral("'");
    if (!Fecha_Hasta.isEmpty()) c += QStringLiteral(" AND mv_asientos.FECHA<='") + Sql(Fecha_Hasta) + QStringLiteral("'");
    if (!Cuenta_Desde.isEmpty()) {
        const QString desde = Sql(Cuenta_Desde);
        // A range with no upper end gets fifteen nines; the comparison is done on strings. A row
        // matches when either its header account or its line account falls in the range. A
        // Cuenta_Hasta given without a Cuenta_Desde is ignored.
        const QString hasta = Cuenta_Hasta.isEmpty() ? QStringLiteral("999999999999999") : Sql(Cuenta_Hasta);
        c += QStringLiteral(" AND ((mv_asientos.cabCUENTA>='") + desde + QStringLiteral("'") +
             QStringLiteral(" AND mv_asientos.cabCUENTA<='") + hasta + QStringLiteral("')") +
             QStringLiteral(" OR (mv_asientos.CUENTA>='") + desde + QStringLiteral("'") +
             QStringLiteral(" AND mv_asientos.CUENTA<='") + hasta + QStringLiteral("'))");
    }
    // A name with neither * nor % must match exactly. Otherwise * becomes %, so "GAR*" gives like
    // 'GAR%'.
    if (!NombreLike.isEmpty()) {
        if (!NombreLike.contains(QLatin1Char('*')) && !NombreLike.contains(QLatin1Char('%')))
            c += QStringLiteral(" AND mv_asientos.cabnombre = '") + Sql(NombreLike) + QStringLiteral("'");
        else
            c += QStringLiteral(" AND mv_asientos.cabnombre like '") +
                 Sql(QString(NombreLike).replace(QLatin1Char('*'), QLatin1Char('%'))) + QStringLiteral("'");
    }
    if (!Tc_Origen.isEmpty()) c += QStringLiteral(" AND  mv_asientos.tc_origen='") + Sql(Tc_Origen) + QStringLiteral("'");
    // cpte_origen is read at fixed positions: 4 characters of branch, then 8 of number, then 1
    // letter at position 13.
    if (!Suc_Origen.isEmpty())
        c += QStringLiteral(" AND  substring(mv_asientos.cpte_origen,1,4)='") + Sql(Suc_Origen) + QStringLiteral("'");
    if (!Numero_Origen.isEmpty())
        c += QStringLiteral(" AND  substring(mv_asientos.cpte_origen,5,8)='") + Sql(Numero_Origen) + QStringLiteral("'");
    if (!Letra_Origen.isEmpty())
        c += QStringLiteral(" AND  substring(mv_asientos.cpte_origen,13,1)='") + Sql(Letra_Origen) + QStringLiteral("'");
    // Each state goes through CodigoEstado, so a single non-numeric entry raises ErrorVB before
    // any SQL runs. The OR-joined comparisons sit inside parentheses so they cannot escape the
    // surrounding ANDs.
    if (!Estados.isEmpty()) {
        QStringList codigos;
        for (const QString& e : Estados) codigos << CodigoEstado(e);
        c += QStringLiteral(" AND (") +
             ArmarCondicionLista(QStringLiteral(" mv_asientos.estado"), QStringLiteral("="), codigos,
                                 QStringLiteral(" OR "), QString(), false, false) +
             QStringLiteral(")");
    }
    return c;
}

void clsCtrlDiff_HTM::writeHTML(const QString& strNombreArchivo, const QString& Titulo, const QString& Subtitulo,
                                const QString& Fecha_Desde, const QString& Fecha_Hasta, const QString& Cuenta_Desde,
                                const QString& Cuenta_Hasta, const QString& NombreLike, const QString& Tc_Origen,
                                const QString& Suc_Origen, const QString& Numero_Origen, const QString& Letra_Origen,
                                const QStringList& Estados) {
    Q_UNUSED(Subtitulo);
    detalle::Pagina p(strNombreArchivo);
    // If the file cannot be opened, nothing is written.
    if (!p.Abrir()) return;
    p.Linea(getCabeceraHTML(QStringLiteral("CtrlDiff"), false));
    p.Linea(QStringLiteral("<TABLE Border=0 CellPadding=3 CellSpacing=0 WIDTH=100%><TR CLASS=TableTitulo><td "
                           "ALIGN=center >") +
            Titulo + QStringLiteral("</td><TD ALIGN=right ></td></TR></TABLE>&nbsp"));
    p.Lineas({QStringLiteral("<TABLE CLASS=TableDetalles WIDTH=100%>"), QStringLiteral("<TR> "),
              QStringLiteral("<TD CLASS=TableCaption> Fecha </TD>"), QStringLiteral("<TD CLASS=TableCaption> Tc Orig </TD>"),
              QStringLiteral("<TD CLASS=TableCaption> Numero Orig </TD>"),
              QStringLiteral("<TD CLASS=TableCaption> Cuenta </TD>"), QStringLiteral("<TD CLASS=TableCaption> Nombre </TD>"),
              QStringLiteral("<TD CLASS=TableCaption align=right> Importe </TD>"),
              QStringLiteral("<TD CLASS=TableCaption> Cpte </TD>"), QStringLiteral("<TD CLASS=TableCaption> Numero </TD>"),
              QStringLiteral("<TD CLASS=TableCaption> Estado </TD>"), QStringLiteral("<TD CLASS=TableCaption>  </TD>"),
              QStringLiteral("<TD CLASS=TableCaption>  </TD>"), QStringLiteral("</TR>")});

    ado::RecordsetPtr rs;
    // The query runs as a reported step. If it fails and the operator goes on, rs stays null.
    p.Paso([&] {
        rs = detalle::Abrir(QStringLiteral("Select fecha,tc_origen,Cpte_Origen,cabcuenta,cabnombre, importe, "
                                           "tc,sucursal,numero,letra, ISNULL(Estado,0)AS ESTADO from mv_Asientos  "
                                           "with(nolock) ") +
                            CondicionListado(Fecha_Desde, Fecha_Hasta, Cuenta_Desde, Cuenta_Hasta, NombreLike,
                                             Tc_Origen, Suc_Origen, Numero_Origen, Letra_Origen, Estados) +
                            QStringLiteral(" order by FECHA desc"));
    });
    // With rs null, the loop condition raises error 91, which then goes through the page's own
    // handling instead of touching a null recordset.
    while (p.Condicion([&] {
        if (!rs) throw plataforma::ErrorVB(91, QStringLiteral("Variable de objeto o bloque With no establecido"));
        return !rs->Eof();
    })) {
        p.Linea(QStringLiteral("<TR>"));
        p.Linea([&] { return FilaListado(rs); });
        // A false from Paso ends the rows, but the closing tags below are still written.
        if (!p.Paso([&] { rs->MoveNext(); })) break;
    }
    p.Linea(QStringLiteral("</body></html>"));
    p.Cerrar();
}

namespace {

// The cumulative end positions of the six levels, refreshed from the settings.
struct Niveles {
    // These are the cumulative character positions where each of the six account levels ends.
    int l1, l2, l3, l4, l5, l6;
};
Niveles LeerNiveles() {
    // The settings are read again on every call, and the globals they fill are what this returns.
    LeerDigitosPlanCuentas();
    LeerPosicionesNiveles();
    return {gFinCapitulo, gFinSubCapitulo, gFinRubro, gFinSubRubro, gFinCuenta, gFinSubCuenta};
}

// The row of the level table a code length falls in: 0 empty, 1 the first level,
// 2 to 6 up to that level, 7 beyond the last.
int FilaNivel(const QString& cuenta, const Niveles& n) {
    // Example with levels ending at 1, 2, 4, 6, 9 and 12: a length of 1 gives row 1, a length of 3
    // gives row 3, and a length of 13 gives row 7. The first level needs an exact length match,
    // while the other levels accept any length up to their end.
    const int largo = static_cast<int>(cuenta.size());
    if (largo == 0) return 0;
    if (largo == n.l1) return 1;
    if (largo <= n.l2) return 2;
    if (largo <= n.l3) return 3;
    if (largo <= n.l4) return 4;
    if (largo <= n.l5) return 5;
    if (largo <= n.l6) return 6;
    return 7;
}

}  // namespace

QString clsCtrlDiff_HTM::ObtenerColorNivel(const QString& Cuenta) {
    // The eight colours line up with FilaNivel's rows 0 to 7.
    static const char* const kColores[] = {"#f9aba9", "#f9aba9", "#f0aaa8", "#f0bab7",
                                           "#f0cac6", "#ffcac4", "#ffcac3", "#f0cac0"};
    return QString::fromLatin1(kColores[FilaNivel(Cuenta, LeerNiveles())]);
}

int16_t clsCtrlDiff_HTM::ObtenerProximaCuenta(const QString& Cuenta) {
    const Niveles n = LeerNiveles();
    // Returns the end of the next level. In the example, a length of 3 (row 3) gives 6, an empty
    // code gives 1, and rows 6 and 7 both stay at the last level's 12.
    const int proxima[] = {n.l1, n.l2, n.l3, n.l4, n.l5, n.l6, n.l6, n.l6};
    return static_cast<int16_t>(proxima[FilaNivel(Cuenta, n)]);
}

int16_t clsCtrlDiff_HTM::ObtenerAnteriorCuenta(const QString& Cuenta) {
    const Niveles n = LeerNiveles();
    // Returns the end of the level before. In the example, a length of 3 gives 2, while an empty
    // code or a first-level code gives 0.
    const int anterior[] = {0, 0, n.l1, n.l2, n.l3, n.l4, n.l5, n.l6};
    return static_cast<int16_t>(anterior[FilaNivel(Cuenta, n)]);
}
