// The access log's entry row.
#include "core/AccesoMinimo.h"

#include "core/Fechas.h"
#include "core/Globales.h"
#include "database/DB_Dll.h"
#include "platform/entorno.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/LibSistema.h"
#include "platform/lib/vb.h"

#include <functional>

namespace {

void Paso(const std::function<void()>& f) {
    try {
        f();
    } catch (...) {
    }
}

// A value of the row: apostrophes dropped, between apostrophes.
QString Valor(const QString& texto) {
    QString t = texto;
    t.remove(QLatin1Char('\''));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

QString Literal(const QString& texto) {
    QString t = texto;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

}  // namespace

void RegistrarIngreso(const QString& Nombre) {
    QString programa = Nombre;
    QString tarea;
    Paso([&] {
        if (programa.isEmpty()) programa = DB_Dll::NombrePrograma();
    });
    Paso([&] { gUsuarioLogeado = gBaseDatos->gUsuario; });
    // The task under which the user runs this program.
    Paso([&] {
        ado::RecordsetPtr rs;
        const QString sql = QStringLiteral("SELECT TA_TAREAS.USUARIO, TA_MENU.Proceso, TA_MENU.Clave , TA_MENU.Nombre ") +
                            QStringLiteral(" FROM TA_TAREAS  with(nolock) INNER JOIN TA_MENU ON TA_TAREAS.TAREA = TA_MENU.Clave ") +
                            QStringLiteral(" WHERE (TA_TAREAS.USUARIO = ") + Literal(gUsuarioLogeado) +
                            QStringLiteral(") AND (TA_MENU.Proceso LIKE ") + Literal(QStringLiteral("%") + programa + QStringLiteral("%")) +
                            QStringLiteral(")");
        gBaseDatos->AbrirRecordset(sql, rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly,
                                   ado::adCmdUnspecified, true);
        if (rs && rs->State() == ado::adStateOpen && !rs->Eof()) {
            tarea = gLibFunciones().ValorCampoTexto(rs->Fields(QStringLiteral("Nombre")));
        } else if (DB_Dll::NombrePrograma().compare(QLatin1String("ORVIMEN"), Qt::CaseInsensitive) == 0) {
            tarea = QStringLiteral("Menu Principal");
        } else if (gUsuarioLogeado.compare(gBaseDatos->gDBName, Qt::CaseInsensitive) == 0) {
            tarea = DB_Dll::NombrePrograma();
        }
        if (rs) gBaseDatos->CierraRecordset(rs);
    });
    Paso([&] {
        const QString login = gBaseDatos->gUsuario;
        const QString sql =
            QStringLiteral("INSERT INTO Control_Acceso (Maquina, Usuario, Formulario, Tarea, Ingreso, NombreUsuario) VALUES (") +
            Valor(vb::Trim(gLibSistema().NombreEquipo()).toUpper()) + QStringLiteral(", ") +
            Valor(vb::Trim(login).toUpper()) + QStringLiteral(", ") + Valor(vb::Trim(programa).toUpper()) +
            QStringLiteral(", ") + Valor(vb::Trim(tarea).toUpper()) + QStringLiteral(", ") +
            Valor(vb::Format(plataforma::Entorno::Ahora(), FormatoFecha() + QStringLiteral(" ") + FormatoHora())) +
            QStringLiteral(", ") + Valor(login) + QStringLiteral(")");
        gBaseDatos->gCnn->errors().Clear();
        gBaseDatos->EjecutaConsultaSQL(sql);
        if (gBaseDatos->gCnn->errors().Count() > 0) return;
        ado::RecordsetPtr rs;
        gBaseDatos->AbrirRecordset(QStringLiteral("SELECT MAX(ID) AS ID FROM Control_Acceso  with(nolock) "), rs,
                                   nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly, ado::adCmdUnspecified, true);
        if (rs && rs->State() == ado::adStateOpen && !rs->Eof() && !rs->Fields(QStringLiteral("ID")).IsNull())
            gIdControlAcceso = static_cast<int32_t>(vb::CLng(rs->Fields(QStringLiteral("ID")).Value()));
        if (rs) gBaseDatos->CierraRecordset(rs);
    });
}
