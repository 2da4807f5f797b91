// Start-up of the program.
#include "core/Inicio.h"

#include "core/Errores.h"

#include "core/AccesoControl.h"
#include "core/Configuracion.h"
#include "core/Globales.h"
#include "core/MascarasMinimo.h"
#include "core/Parametros.h"
#include "database/DB_Dll.h"
#include "platform/entorno.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/LibIni.h"
#include "platform/lib/LibReporte.h"
#include "platform/lib/LibSistema.h"
#include "platform/lib/vb.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>
#include <functional>
#include <limits>
#include <vector>

using plataforma::ErrorVB;

namespace {

QString Ajuste(const char* variable, const char* defecto) {
    const QString v = plataforma::Entorno::Variable(QString::fromLatin1(variable));
    // An unset or empty environment variable gives the default.
    return v.isEmpty() ? QString::fromLatin1(defecto) : v;
}

// Runs the start-up steps: an invalid argument (5) abandons that step and the next
// one runs; any other failure ends the run. A step may set `siguiente` to jump
// ahead (the index of the next step to run); returns false when the run was ended.
bool EjecutarInicio(const std::vector<std::function<void(size_t& siguiente)>>& pasos) {
    size_t i = 0;
    while (i < pasos.size()) {
        // A step that leaves siguiente alone moves on by one; e.g. step 6 can set it to 13,
        // skipping steps 7 to 12.
        size_t siguiente = i + 1;
        try {
            pasos[i](siguiente);
        } catch (const ErrorVB& e) {
            // With error 5 the loop goes on from siguiente, which keeps any jump the step set
            // before throwing. Any other number, such as the -1 thrown when no connection opens,
            // ends the remaining steps.
            if (e.Number != 5) return false;
        } catch (...) {
            return false;
        }
        i = siguiente;
    }
    return true;
}

// The settings-file route: the connection of this workstation in ORVIMEN.INI.
QString ParametrosDesdeIni() {
    LibFunciones& f = gLibFunciones();
    LibIni& ini = gLibIni();
    const QString archivo = QStringLiteral("ORVIMEN.INI");
    // The section is the uppercased machine name and workstation user joined by "|", followed by
    // BaseDeDatos.
    const QString seccion = gLibSistema().NombreEquipo().toUpper() + QStringLiteral("|") +
                            gLibSistema().UsuarioEstacion().toUpper() + QStringLiteral("BaseDeDatos");
    // Every value read, and every default, has its "|" characters removed.
    auto limpio = [&f](const QString& v) { return f.QuitarCaracteres(v, QStringLiteral("|")); };
    const QString servidor = limpio(ini.LeerIni(archivo, seccion, QStringLiteral("Servidor"), QString()));
    const QString base = limpio(ini.LeerIni(archivo, seccion, QStringLiteral("DbName"), QString()));
    // Login and password are stored enciphered.
    auto descifrado = [&](const QString& clave, const QString& defecto) {
        const QString v = ini.LeerIni(archivo, seccion, clave, QString());
        // An empty entry takes the environment default without deciphering; only a stored entry
        // goes through Desencriptar.
        if (v.isEmpty()) return limpio(defecto);
        return limpio(f.Desencriptar(v));
    };
    const QString usuario = descifrado(QStringLiteral("Usuario"), UsuarioIniPorDefecto());
    const QString clave = descifrado(QStringLiteral("UserPassWord"), ClaveIniPorDefecto());
    // Builds a parameter line of "@name= value" pairs separated by semicolons, with an empty
    // ParametroAdicional and Caja 1. Step 7 of InicializarAplicacion then reads it like a command
    // line.
    return QStringLiteral("@server=") + servidor + QStringLiteral("; @dbname= ") + base + QStringLiteral("; @usuario= ") +
           usuario + QStringLiteral("; @Password= ") + clave + QStringLiteral("; @ParametroAdicional=; @Caja=1;velb@");
}

}  // namespace

QString UsuarioEstadisticas() { return Ajuste("KALDORINE_ESTADISTICAS_USUARIO", "QV_ESTADISTICAS"); }
QString ClaveEstadisticas() { return Ajuste("KALDORINE_ESTADISTICAS_CLAVE", "KR_MOBELUFPRANZ"); }
QString UsuarioIniPorDefecto() { return Ajuste("KALDORINE_INI_USUARIO", "Quorvan"); }
QString ClaveIniPorDefecto() { return Ajuste("KALDORINE_INI_CLAVE", "pardelo"); }

QString LineaDeComandos() {
    // Without a QCoreApplication the arguments cannot be read, so the line is empty.
    if (!QCoreApplication::instance()) return QString();
    // Argument 0, the program path, is dropped and the rest are joined with single blanks, so an
    // argument that held blanks is no longer told apart.
    return QCoreApplication::arguments().mid(1).join(QLatin1Char(' '));
}

QString ExtraerNombreServidor(const QString& Servidor) {
    QString s = Servidor;
    // Only the first "/" and the first ":" count: "a/b/c:1" gives "b/c".
    const qsizetype barra = s.indexOf(QLatin1Char('/'));
    if (barra >= 0) s = s.mid(barra + 1);
    const qsizetype dosPuntos = s.indexOf(QLatin1Char(':'));
    if (dosPuntos >= 0) s = s.left(dosPuntos);
    return s;
}

void AbrirConexionEstadisticas() {
    // Each step runs inside its own catch-all, so a failing assignment or open still lets the
    // later steps run, and nothing reaches the caller.
    auto paso = [](const std::function<void()>& f) {
        try {
            f();
        } catch (...) {
        }
    };
    // Preset so that a failed open or an unreadable setting leaves 360.
    gTimeOut = 360;
    DB_Dll& qv = *gBaseEstadisticas;
    paso([&] {
        // An open statistics connection is closed first, so a later run reopens it on the main
        // connection's current server.
        if (qv.gCnn->State() == ado::adStateOpen) qv.gCnn->Close();
    });
    paso([&] { qv.gProveedor = gBaseDatos->pSQLOLEDB(); });
    paso([&] { qv.gServidor = gBaseDatos->gServidor; });
    paso([&] { qv.gDBName = QStringLiteral("QV_ESTADISTICAS"); });
    paso([&] { qv.gUsuario = UsuarioEstadisticas(); });
    paso([&] { qv.gUserPassWord = ClaveEstadisticas(); });
    paso([&] { qv.OpenServerADODB(false, ado::adUseClient, QString(), true, false); });
    // Without an open connection the TimeOut setting is neither read nor written.
    if (qv.gOpenFlag) {
        paso([&] { qv.gCnn->SetDefaultDatabase(QStringLiteral("QV_ESTADISTICAS")); });
        // Val of a non-numeric text gives 0, which then takes the 0 path below.
        paso([&] { gTimeOut = static_cast<int16_t>(vb::CInt(vb::Val(CfgQV(QStringLiteral("TimeOut"))))); });
        paso([&] {
            if (gTimeOut == 0)
                GrabaCfgQV(QStringLiteral("TimeOut"), QVariant::fromValue<int16_t>(0), QString(), false,
                           QStringLiteral("BaseDeDatos"), true);
        });
    }
    // Whatever path led here, 0 becomes 360. E.g. a setting "abc" reads as 0, is stored as 0, and
    // gTimeOut ends at 360.
    if (gTimeOut == 0) gTimeOut = 360;
}

void InicializarAplicacion(bool UsarIni, const QString& Parametros, QString& ConnString, int32_t lCursor) {
    ConectarManejoErroresAcceso();
    LibFunciones& f = gLibFunciones();
    // F, the program folder, is the base for the help file, the report folder, the query mask file
    // and the settings.
    const QString F = f.NormalizarCarpeta(plataforma::Entorno::CarpetaPrograma());
    QString T;
    QString S, D, U, P;
    // Both constants are step positions in the list below; inserting a step before either shifts
    // it and both must move.
    constexpr size_t kDerivados = 13;  // the values derived from the connection
    constexpr size_t kAcceso = 19;     // the access-log entry
    const std::vector<std::function<void(size_t&)>> pasos = {
        // 0
        [&](size_t&) { gArchivoAyuda = F + QStringLiteral("htmlhelp/velbrix.chm"); },
        [&](size_t&) {
            gColorLetra = kColorNegro;
            gColorFondo = kColorBlanco;
        },
        [&](size_t&) { T = Parametros.isEmpty() ? LineaDeComandos() : Parametros; },
        [&](size_t&) {
            // The settings file is read only when the chosen line is blank and UsarIni is set.
            if (vb::Trim(T).isEmpty() && UsarIni) T = ParametrosDesdeIni();
        },
        [&](size_t&) {
            gClaveEstacion = gLibSistema().NombreEquipo().toUpper() + QStringLiteral("|") +
                             gLibSistema().UsuarioEstacion().toUpper();
            // The cut applies when the trimmed key exceeds 50 characters, but it is made on the
            // untrimmed text.
            if (vb::Trim(gClaveEstacion).size() > 50) gClaveEstacion = gClaveEstacion.left(50);
        },
        // 5
        [&](size_t&) {
            // An absent FlatToolbars entry reads as "1".
            gFlatToolbars =
                vb::Val(gLibIni().LeerIni(QStringLiteral("ORVIMEN.INI"), gClaveEstacion, QStringLiteral("FlatToolbars"),
                                          QStringLiteral("1")));
        },
        [&](size_t& siguiente) {
            // With the main connection already open, steps 7 to 12 are skipped: parameters,
            // connection, statistics and time-out.
            if (gBaseDatos->gOpenFlag) siguiente = kDerivados;
        },
        [&](size_t&) {
            ValoresParametros anteriores;
            anteriores.Menu = gMenu;
            anteriores.UsuarioLogeado = gUsuarioLogeado;
            anteriores.Caja = gCaja;
            const ValoresParametros v = LeerParametrosPrograma(T, anteriores);
            S = v.Servidor;
            D = v.DbName;
            U = v.Usuario;
            P = v.Password;
            gParametroAdicional = v.ParametroAdicional;
            gMenu = v.Menu;
            gUsuarioLogeado = v.UsuarioLogeado;
            gCaja = v.Caja;
        },
        [&](size_t&) {
            // A server starting with "#" loses that sign. A provider connection string is built
            // from database, login and password only when the caller gave no string.
            if (S.startsWith(QLatin1Char('#'))) {
                S = S.mid(1);
                if (ConnString.isEmpty())
                    ConnString = QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=") + D +
                                 QStringLiteral(";User Id=") + U + QStringLiteral(";Password=") + P +
                                 QStringLiteral(";");
            }
        },
        [&](size_t&) {
            DB_Dll& db = *gBaseDatos;
            db.gUsuario = U;
            db.gDBName = D;
            db.gUserPassWord = P;
            // S itself keeps the full text, which the next step tests for emptiness.
            db.gServidor = ExtraerNombreServidor(S);
        },
        // 10
        [&](size_t&) {
            DB_Dll& db = *gBaseDatos;
            // pide is true when server or login is blank, and becomes OpenServerADODB's first
            // argument.
            const bool pide = vb::Trim(S).isEmpty() || vb::Trim(U).isEmpty();
            db.OpenServerADODB(pide, lCursor, ConnString, true, true);
            if (!db.gOpenFlag) {
                // No connection: the program ends here, without a word of its own.
                DB_Dll::FinPrograma();
                throw ErrorVB(-1, QStringLiteral("Sin conexión"));
            }
        },
        [&](size_t&) { AbrirConexionEstadisticas(); },
        [&](size_t&) {
            DB_Dll& db = *gBaseDatos;
            gUsuarioLogeado = db.gUsuario;
            // Uses the time-out set by AbrirConexionEstadisticas, so this step must stay after
            // step 11.
            db.gCnn->CommandTimeout = gTimeOut;
            db.gCnn->IsolationLevel = ado::adXactReadUncommitted;
        },
        // 13: the values derived from the connection
        [&](size_t& siguiente) {
            // A blank database name skips every derived value and the settings, going straight to
            // the access-log entry.
            if (vb::Trim(gBaseDatos->gDBName).isEmpty()) siguiente = kAcceso;
        },
        [&](size_t&) {
            const DB_Dll& db = *gBaseDatos;
            gCadenaODBC = QStringLiteral("DSN=") + db.gDBName + QStringLiteral("; UID=") + db.gUsuario +
                          QStringLiteral("; PWD=") + db.gUserPassWord;
        },
        [&](size_t&) { gReporte().CarpetaReportes = F; },
        [&](size_t&) { gBaseDatos->gCnn->SetDefaultDatabase(gBaseDatos->gDBName); },
        [&](size_t&) {
            gAjustesConsultas.gConnString = gBaseDatos->gConnString;
            gAjustesConsultas.gUsarMascarasConsultas = true;
            gAjustesConsultas.gRutaMascaraConsultas = F + QStringLiteral("consultas.qvx");
            EntregarAjustesConsultas();
            // The mask file is created only when absent, after EntregarAjustesConsultas; an
            // existing file is kept.
            if (!QFileInfo::exists(gAjustesConsultas.gRutaMascaraConsultas)) CrearMascarasConsultas();
        },
        [&](size_t&) { CargarConfiguracion(F); },
        // 19
        [&](size_t&) { RegistrarIngreso(QString()); },
    };
    // The result is ignored: a run ended early returns normally, with the remaining steps undone.
    EjecutarInicio(pasos);
}

void InicializarAplicacion() {
    QString conexion;
    // ConnString is a local, so a string built by the "#" step is not seen by any caller.
    InicializarAplicacion(false, QString(), conexion, ado::adUseClient);
}
