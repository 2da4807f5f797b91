// The access log.
#include "core/AccesoControl.h"

#include "core/Fechas.h"
#include "core/Globales.h"
#include "core/Scripts.h"
#include "database/DB_Dll.h"
#include "platform/dialogos.h"
#include "platform/entorno.h"
#include "platform/error.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/LibSistema.h"
#include "platform/lib/vb.h"

#include <array>
#include <functional>

namespace {

// A step whose failure does not stop the log: it is skipped.
void Paso(const std::function<void()>& f) {
    try {
        f();
    } catch (...) {
    }
}

// A text value inside an SQL literal.
QString Literal(const QString& texto) {
    QString t = texto;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return t;
}

// The suite's programs that share the access log. Variant builds of a program are
// logged under the program's own name; some programs are logged without a task,
// and some are never logged.
struct NombreHermano {
    const char* ejecutable;
    const char* registrado;
};
constexpr std::array<NombreHermano, 0> kHermanos{};
constexpr std::array<const char*, 0> kSinTarea{};
constexpr std::array<const char*, 0> kSinRegistro{};

template <size_t N>
bool EnLista(const QString& nombre, const std::array<const char*, N>& lista) {
    for (const char* n : lista)
        if (nombre.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) return true;
    return false;
}

// The suite's supervisor login: its runs are logged with the program's name as task.
const QString kSupervisorSuite = QStringLiteral("SUPERVISOR");

}  // namespace

void RegistrarIngreso(const QString& Nombre) {
    const QString programa = DB_Dll::NombrePrograma();
    QString nombre = Nombre;
    QString tarea;
    bool buscarTarea = true;
    Paso([&] {
        if (nombre.isEmpty()) nombre = programa;
    });
    Paso([&] { gUsuarioLogeado = gBaseDatos->gUsuario; });
    // Sibling programs.
    bool registrar = true;
    Paso([&] {
        for (const NombreHermano& h : kHermanos) {
            if (nombre.compare(QLatin1String(h.ejecutable), Qt::CaseInsensitive) == 0) {
                nombre = QLatin1String(h.registrado);
                return;
            }
        }
        if (EnLista(nombre, kSinTarea)) buscarTarea = false;
        else if (EnLista(nombre, kSinRegistro)) registrar = false;
    });
    if (!registrar) return;
    // The task under which the user runs the program.
    if (buscarTarea) {
        ado::RecordsetPtr rs;
        bool conFilas = false;
        Paso([&] {
            QString sql = QStringLiteral("SELECT TA_TAREAS.USUARIO, TA_MENU.Proceso, TA_MENU.Clave , TA_MENU.Nombre ") +
                          QStringLiteral(" FROM TA_TAREAS  with(nolock) INNER JOIN TA_MENU ON TA_TAREAS.TAREA = TA_MENU.Clave ") +
                          QStringLiteral(" WHERE (TA_TAREAS.USUARIO = '") + Literal(gUsuarioLogeado) +
                          QStringLiteral(" ') AND (TA_MENU.Proceso LIKE '%") + Literal(nombre) + QStringLiteral("%')");
            gBaseDatos->AbrirRecordset(sql, rs, nullptr, ado::adOpenForwardOnly, ado::adLockReadOnly,
                                       ado::adCmdUnspecified, true);
        });
        Paso([&] {
            conFilas = rs && rs->State() == ado::adStateOpen && !rs->Eof();
            if (conFilas) tarea = gLibFunciones().ValorCampoTexto(rs->Fields(QStringLiteral("Nombre")));
        });
        Paso([&] {
            if (conFilas) return;
            if (programa.compare(QLatin1String("ORVIMEN"), Qt::CaseInsensitive) == 0)
                tarea = QStringLiteral("Menu Principal");
            else if (gUsuarioLogeado.compare(gBaseDatos->gDBName, Qt::CaseInsensitive) == 0 ||
                     gUsuarioLogeado.compare(kSupervisorSuite, Qt::CaseInsensitive) == 0)
                tarea = programa;
            else
                tarea.clear();
        });
        Paso([&] {
            if (rs) gBaseDatos->CierraRecordset(rs);
        });
    }
    // The row, as one transaction script.
    bool fallo = true;
    Paso([&] {
        const QString login = gBaseDatos->gUsuario;
        QStringList sentencias{QString()};
        AgregarCampo(QStringLiteral("Maquina"), vb::Trim(gLibSistema().NombreEquipo()).toUpper(), QStringLiteral("'"), true);
        AgregarCampo(QStringLiteral("Usuario"), vb::Trim(login).toUpper(), QStringLiteral("'"), false);
        AgregarCampo(QStringLiteral("Formulario"), vb::Trim(nombre).toUpper(), QStringLiteral("'"), false);
        AgregarCampo(QStringLiteral("Tarea"), vb::Trim(tarea).toUpper(), QStringLiteral("'"), false);
        AgregarCampo(QStringLiteral("Ingreso"), vb::Format(plataforma::Entorno::Ahora(), FormatoFechaHora()),
                     QStringLiteral("'"), false);
        AgregarCampo(QStringLiteral("NombreUsuario"), login, QStringLiteral("'"), false);
        ArmarSentencia(gListaCampos, sentencias, QStringLiteral("Control_Acceso"), false, QString(), false);
        int32_t numero = 0;
        QString script, mensaje;
        GActualizarDatoScript(sentencias, fallo, numero, false, false, script, mensaje, true);
    });
    if (fallo) return;
    // The row's ID, as the database assigned it on this same connection.
    Paso([&] {
        ado::RecordsetPtr rs;
        gBaseDatos->AbrirRecordset(QStringLiteral("SELECT @@IDENTITY AS ID"), rs, nullptr, ado::adOpenForwardOnly,
                                   ado::adLockReadOnly, ado::adCmdUnspecified, false);
        if (rs && rs->State() == ado::adStateOpen && !rs->Eof() && !rs->Fields(QStringLiteral("ID")).IsNull())
            gIdControlAcceso = static_cast<int32_t>(vb::CLng(rs->Fields(QStringLiteral("ID")).Value()));
        if (rs) gBaseDatos->CierraRecordset(rs);
    });
}

void RegistrarEgreso() {
    try {
        QString sql = QStringLiteral("UPDATE CONTROL_ACCESO ") + QStringLiteral(" SET EGRESO = '") +
                      vb::Format(plataforma::Entorno::Ahora(), FormatoFechaHora()) + QStringLiteral("'") +
                      QStringLiteral(" WHERE EGRESO IS NULL AND ") + QStringLiteral(" ID = ") +
                      QString::number(gIdControlAcceso);
        gBaseDatos->EjecutaConsultaSQL(sql);
    } catch (const plataforma::ErrorVB& e) {
        plataforma::MsgBox(e.Description, plataforma::vbOKOnly, plataforma::TituloAplicacion());
    } catch (const std::exception& e) {
        plataforma::MsgBox(QString::fromLocal8Bit(e.what()), plataforma::vbOKOnly, plataforma::TituloAplicacion());
    }
}
