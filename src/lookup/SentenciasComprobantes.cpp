// The statements of the voucher lookup dialog.
#include "lookup/SentenciasComprobantes.h"

#include "core/Configuracion.h"
#include "core/Fechas.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/vb.h"

#include <QDate>
#include <QStringList>
#include <cmath>

namespace {

bool Es(const QString& a, const char* b) { return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0; }

bool EsUno(const QString& tc, std::initializer_list<const char*> tipos) {
    for (const char* t : tipos)
        if (Es(tc, t)) return true;
    return false;
}

// A box's text counts when it is neither empty nor its prompt (compared untrimmed).
bool Cuenta(const QString& texto, const char* prompt) {
    return !texto.isEmpty() && texto.compare(QLatin1String(prompt), Qt::CaseInsensitive) != 0;
}

QString Comillas(QString texto) { return texto.replace(QLatin1Char('\''), QLatin1String("''")); }

bool SettingSi(const char* clave, const char* valor) { return Es(Cfg(QString::fromLatin1(clave)), valor); }

}  // namespace

QString CondicionBusquedaCptes(const QString& nombre, const QString& numero) {
    QString s;
    if (Cuenta(nombre, kPromptNombre))
        s += QStringLiteral("AND NOMBRE LIKE '%") + Comillas(vb::Trim(nombre)) + QStringLiteral("%' ");
    if (Cuenta(numero, kPromptNumero))
        s += QStringLiteral("AND IDCOMPROBANTE LIKE '%") + Comillas(vb::Trim(numero)) + QStringLiteral("%' ");
    return s;
}

int DiasVigencia(const QString& valor) {
    QString t = valor.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d) || std::fabs(d) > 1e6) return 0;
    return static_cast<int>(std::nearbyint(d));  // halves to the even number
}

QString LimiteFechaPresupuestos(const QDate& hoy, int dias) {
    if (dias <= 0 || !hoy.isValid()) return QString();
    return QStringLiteral(" and fecha >= '") + hoy.addDays(-dias).toString(QStringLiteral("yyyy-MM-dd")) +
           QStringLiteral("T00:00:00' ");
}

QString SentenciaConsultaCptes(const QString& TC, bool Pendientes, bool Transporte, QString& filtro,
                               const QString& nombre, const QString& numero) {
    const QString T = gLibFunciones().CompletarAncho(vb::Trim(TC), 4);
    const QString S = CondicionBusquedaCptes(nombre, numero);
    auto sinWhere = [&] {
        if (vb::Trim(filtro).contains(QLatin1String("where"), Qt::CaseInsensitive))
            filtro.remove(QLatin1String("where"), Qt::CaseInsensitive);
    };
    auto hayFiltro = [&] { return !vb::Trim(filtro).isEmpty(); };
    const QString orden = QStringLiteral(" ORDER BY IDCOMPROBANTE DESC");

    // 1. Pending purchase delivery notes.
    if (Es(TC, "RMC") && Pendientes)
        return QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, TC,IDCOMPROBANTE, ID,FECHA, Importe FROM "
                              "C_RemitosPendientes with(nolock) WHERE TC = '") +
               T + QStringLiteral("' ") + S + (hayFiltro() ? QStringLiteral(" AND ") + filtro : QString()) + orden;
    // 2. Pending delivery notes.
    if (Es(TC, "RM") && Pendientes) {
        const bool contado = SettingSi("UsaRemitoContado", "SI");
        if (hayFiltro()) {
            if (contado)
                return QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, Importe, "
                                      "'' AS OBSERVACIONES FROM V_RemitosPendientes with(nolock) WHERE TC = '") +
                       T + QStringLiteral("' ") + S + QStringLiteral(" AND ") + filtro + orden;
            return QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, Importe, "
                                  "OBSERVACIONES,FechaHora_Grabacion  FROM V_MV_CPTE with(nolock) WHERE COMPLEMENTARIO = 0 "
                                  "AND TC = '") +
                   T + QStringLiteral("'") + S + QStringLiteral(" AND ") + filtro +
                   QStringLiteral("  AND FINALIZADA = 0 AND BLOQUEADA = 0") + orden;
        }
        if (contado && !SettingSi("EntregaParcialRemito", "SI"))
            return QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, Importe FROM "
                                  "V_RemitosPendientes with(nolock) WHERE TC = '") +
                   T + QStringLiteral("'") + S + orden;
        return QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, "
                              "Importe,Fechahora_grabacion,fechahora_modificacion FROM V_MV_CPTE with(nolock) WHERE "
                              "COMPLEMENTARIO = 0 AND TC = '") +
               T + QStringLiteral("'") + S + QStringLiteral(" AND FINALIZADA = 0 AND BLOQUEADA = 0") + orden;
    }
    // 3. Vouchers handed to third parties.
    if (Es(TC, "T3"))
        return QStringLiteral("SELECT * FROM V_MV_CPTETERCEROS  with(nolock)  ORDER BY ID,IDCOMPROBANTE, IDCOMPLEMENTO");
    // 4. Accounting entries.
    if (EsUno(TC, {"NCPE", "NDPR"})) {
        if (hayFiltro())
            return QStringLiteral("SELECT * FROM MV_ASIENTOS  with(nolock)  WHERE TC = '") + T + QStringLiteral("' AND ") +
                   filtro + QStringLiteral(" ORDER BY SUCURSAL, NUMERO, LETRA DESC ");
        return QStringLiteral("SELECT * FROM MV_ASIENTOS  with(nolock)  WHERE TC = '") + T +
               QStringLiteral("' AND SECUENCIA = 1 ORDER BY SUCURSAL, NUMERO, LETRA DESC");
    }
    // 5. Purchase vouchers.
    if (EsUno(TC, {"FCC", "NCC", "LNCC", "NCCP", "NDC", "LNDC", "RMC"})) {
        const QString base = QStringLiteral("SELECT * FROM C_MV_CPTE  with(nolock)  WHERE TC = '") + T + QStringLiteral("'") + S;
        if (hayFiltro()) return base + QStringLiteral(" AND ") + filtro + orden + QStringLiteral(" ");
        return base + orden;
    }
    // 6. Pending work orders.
    if (Es(TC, "OT") && Pendientes)
        return QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, IDCOMPlemento,ID,FECHA, "
                              "Importe,FechaHora_Grabacion,FechaHOra_Modificacion FROM V_OT_Pendientes with(nolock) WHERE "
                              "TC = '") +
               T + QStringLiteral("'") + S + (hayFiltro() ? QStringLiteral(" AND ") + filtro : QString()) + orden;
    // 7. Work orders.
    if (Es(TC, "OT")) {
        if (hayFiltro())
            return QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, IDCOMPlemento , ID,FECHA, "
                                  "Importe,FechaHora_Grabacion,FechaHOra_Modificacion FROM V_OT_Pendientes with(nolock) "
                                  "WHERE TC = '") +
                   T + QStringLiteral("'") + S + QStringLiteral(" AND ") + filtro + orden;
        return QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, IDCOMPlemento , ID,FECHA, "
                              "Importe FROM V_OT_Pendientes with(nolock) WHERE TC = '") +
               T + QStringLiteral("'") + S + QStringLiteral(" ") + orden;
    }
    // 8. Pending order notes.
    if (Es(TC, "NP") && Pendientes) {
        if (hayFiltro())
            return QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE,IDCOMPLEMENTO, ID,FECHA, "
                                  "Importe, FechaPreparacion, fechahora_grabacion,IdPalm,Observaciones,Fechahora_grabacion,"
                                  "fechahora_modificacion FROM V_MV_CPTE  with(nolock)  WHERE TC = '") +
                   T + QStringLiteral("'") + S + QStringLiteral(" AND ") + filtro +
                   QStringLiteral(" AND FINALIZADA = 0 and anulada = 0") + orden;
        return QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE,IDCOMPLEMENTO, ID,FECHA, "
                              "Importe,FechaPreparacion,fechahora_grabacion,IdPalm,Observaciones,Fechahora_grabacion,"
                              "fechahora_modificacion FROM V_MV_CPTE with(nolock) WHERE TC = '") +
               T + QStringLiteral("'") + S + QStringLiteral(" AND FINALIZADA = 0 and anulada = 0") + orden;
    }
    // 9. Pending budgets.
    if (Es(TC, "PR") && Pendientes) {
        const QString D = LimiteFechaPresupuestos(FechaServidor().date(), DiasVigencia(Cfg(QStringLiteral("VigenciaPresupuestos"))));
        const bool soloAprobados = SettingSi("NPSinAprobar", "NO");
        if (hayFiltro()) {
            const QString base = QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, "
                                                "Importe, comentarios,Fechahora_grabacion,fechahora_modificacion FROM "
                                                "V_MV_CPTE with(nolock) WHERE TC = '") +
                                 T + QStringLiteral("'") + S;
            if (!soloAprobados)
                return base + QStringLiteral(" AND   ") + filtro + D + QStringLiteral(" AND FINALIZADA = 0") + orden;
            return base + QStringLiteral(" AND APROBADO = 1 AND ") + filtro + D + QStringLiteral(" AND FINALIZADA = 0") +
                   orden;
        }
        const QString base = QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, "
                                            "Importe, comentarios FROM V_PR_PENDIENTES with(nolock)  WHERE TC = '") +
                             T + QStringLiteral("'") + S + D;
        if (!soloAprobados) return base + orden;
        return base + QStringLiteral(" AND APROBADO = 1") + orden;
    }
    // 10. Purchase orders.
    if (Es(TC, "OC")) {
        sinWhere();
        return QStringLiteral(" SELECT FECHA, CUENTA , NOMBRE, ANULADA, APROBADO, TC,IDCOMPROBANTE, ID,Importe, "
                              "comentarios, Garantia FROM C_MV_CPTE  with(nolock) WHERE TC = '") +
               T + QStringLiteral("'") + S +
               QStringLiteral(" AND (APROBADO = 1) AND (FINALIZADO = 0) AND (ANULADA = 0)") +
               (hayFiltro() ? QStringLiteral(" AND ") : QString()) + filtro + orden;
    }
    // 11. FP.
    if (Es(TC, "FP")) {
        sinWhere();
        return QStringLiteral(" SELECT CUENTA , ANULADA, Nombre, APROBADO, TC,IDCOMPROBANTE, ID,FECHA, "
                              "Importe,Fechahora_grabacion,fechahora_modificacion FROM V_MV_CPTE with(nolock) WHERE TC = '") +
               T + QStringLiteral("' ") + (hayFiltro() ? QStringLiteral(" AND ") : QString()) + filtro +
               QStringLiteral(" ") + S + QStringLiteral("  AND FINALIZADA = 0") + orden;
    }
    // 12. Delivery notes of the transport trips.
    if (Es(TC, "RM") && Transporte) {
        sinWhere();
        return QStringLiteral("SELECT dbo.V_MV_Stock.TC, dbo.V_MV_Stock.IDCOMPROBANTE, dbo.V_MV_Stock.IDCOMPLEMENTO, "
                              "dbo.V_MV_Stock.FECHA,dbo.V_MV_Stock.CUENTAPROVEEDOR ") +
               QStringLiteral(" FROM         dbo.V_MV_Stock LEFT OUTER JOIN") +
               QStringLiteral(" dbo.MV_APLICACION ON dbo.V_MV_Stock.IDCOMPROBANTE = dbo.MV_APLICACION.IDComprobante_Origen AND") +
               QStringLiteral(" dbo.V_MV_Stock.TC = dbo.MV_APLICACION.Tco_Origen") +
               QStringLiteral(" WHERE     (dbo.V_MV_Stock.TC = N'RM') AND (dbo.V_MV_Stock.IDVIAJE = N'TTE') AND "
                              "(dbo.V_MV_Stock.Revisado = 0) AND (dbo.MV_APLICACION.TC = N'FC' OR dbo.MV_APLICACION.TC = "
                              "N'TKFC' OR dbo.MV_APLICACION.TC = N'TK') ") +
               (hayFiltro() ? QStringLiteral(" AND ") : QString()) + filtro +
               QStringLiteral(" GROUP BY dbo.V_MV_Stock.TC,dbo.V_MV_Stock.IDCOMPROBANTE,dbo.V_MV_Stock.IDCOMPLEMENTO,"
                              "dbo.V_MV_Stock.FECHA,dbo.V_MV_Stock.CUENTAPROVEEDOR ORDER BY dbo.V_MV_Stock.FECHA DESC,"
                              "dbo.V_MV_Stock.IDCOMPROBANTE,dbo.V_MV_Stock.IDCOMPLEMENTO");
    }
    // 13. Sales and every other type.
    if (hayFiltro()) {
        if (Es(TC, "RM"))
            return QStringLiteral("SELECT * FROM V_MV_CPTE  with(nolock)  WHERE COMPLEMENTARIO = 0 AND TC = '") + T +
                   QStringLiteral("'") + S + QStringLiteral(" AND ") + filtro +
                   QStringLiteral(" ORDER BY  IDCOMPROBANTE DESC, IDCOMPLEMENTO ASC  ");
        return QStringLiteral("SELECT * FROM V_MV_CPTE  with(nolock)  WHERE TC = '") + T + QStringLiteral("'") + S +
               QStringLiteral(" AND ") + filtro + QStringLiteral(" ORDER BY  IDCOMPROBANTE DESC, IDCOMPLEMENTO ASC  ");
    }
    if (Es(TC, "RM"))
        return QStringLiteral("SELECT * FROM V_MV_CPTE  with(nolock)  WHERE COMPLEMENTARIO = 0 AND BLOQUEADA = 0 AND TC = '") +
               T + QStringLiteral("'") + S + QStringLiteral(" ORDER BY IDCOMPROBANTE DESC, IDCOMPLEMENTO ASC");
    return QStringLiteral("SELECT * FROM V_MV_CPTE  with(nolock)  WHERE   TC = '") + T + QStringLiteral("'") + S +
           QStringLiteral(" ORDER BY IDCOMPROBANTE DESC, IDCOMPLEMENTO ASC");
}
