// DB_Dll: the instances, the connection to a database server or a local file, and
// the reconnection after a lost connection.
#include "database/DB_Dll.h"

#include "database/DB_Dll_Texto.h"
#include "database/EstadisticasEstaciones.h"
#include "database/frmAcceso.h"
#include "platform/dialogos.h"
#include "platform/lib/LibDialogoArchivo.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <cstdlib>

using plataforma::ErrorVB;

bool gConfidencialidad = false;

InstanciaDB gBaseDatos;
InstanciaDB gBaseEstadisticas;
InstanciaDB gBaseDatosRSQL;
InstanciaDB gBaseDatosUDBC;

// The object is created on first access and kept until Liberar; later calls return that same
// object.
DB_Dll& InstanciaDB::Obtener() {
    if (!p_) p_ = std::make_unique<DB_Dll>();
    return *p_;
}

void InstanciaDB::Liberar() { p_.reset(); }

// Each instance is destroyed. A later Obtener on any of them builds a fresh DB_Dll.
void LiberarInstanciasDB() {
    gBaseDatos.Liberar();
    gBaseEstadisticas.Liberar();
    gBaseDatosRSQL.Liberar();
    gBaseDatosUDBC.Liberar();
}

DB_Dll::DB_Dll()
    : CmdDlg(std::make_shared<LibDialogoArchivo>()),
      gCnn(ado::Connection::Crear()),
      glrcs(std::make_shared<ado::Recordset>()) {}

DB_Dll::~DB_Dll() {
    // The recordset is closed before the connection. Errors while closing are swallowed so that
    // the destructor does not throw.
    try {
        if (glrcs && glrcs->State() != ado::adStateClosed) glrcs->Close();
        if (gCnn && gCnn->State() != ado::adStateClosed) gCnn->Close();
    } catch (...) {
    }
}

// ---- Hooks -------------------------------------------------------------------

namespace {
std::function<void()>& finPrograma() {
    static std::function<void()> f;
    return f;
}
QString& nombrePrograma() {
    static QString n;
    return n;
}
}  // namespace

void DB_Dll::FijarFinPrograma(std::function<void()> fin) { finPrograma() = std::move(fin); }

void DB_Dll::FinPrograma() {
    // A hook set by FijarFinPrograma replaces the exit entirely, so the caller goes on running
    // after FinPrograma returns.
    if (auto& f = finPrograma()) {
        f();
        return;
    }
    // At once: no window or object is closed down.
    std::_Exit(0);
}

void DB_Dll::FijarNombrePrograma(const QString& nombre) { nombrePrograma() = nombre; }

// A name set by FijarNombrePrograma wins. Otherwise the executable's name is used without its last
// extension: "app.v2.bin" gives "app.v2". Without an application object, the application name is
// used.
QString DB_Dll::NombrePrograma() {
    if (!nombrePrograma().isEmpty()) return nombrePrograma();
    QString ruta = QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString();
    if (ruta.isEmpty()) return QCoreApplication::applicationName();
    return QFileInfo(ruta).completeBaseName();
}

QString DB_Dll::OcultarClave(const QString& texto) {
    // Each password pair keeps its key and loses its value up to the next semicolon, regardless of
    // case. For example, "UId=sa;pwd=abc;" becomes "UId=sa;pwd=****;".
    static const QRegularExpression clave(
        QStringLiteral("((?:Jet OLEDB:Database Password|Password|Pwd)\\s*=\\s*)([^;]*)"),
        QRegularExpression::CaseInsensitiveOption);
    QString r = texto;
    r.replace(clave, QStringLiteral("\\1****"));
    return r;
}

QString DB_Dll::TextoSeguro(const QString& texto) const {
    QString r = OcultarClave(texto);
    // A password quoted by a driver outside a key=value pair; short ones are left
    // alone so that ordinary digits and words of a message are not blotted out.
    auto ocultar = [&r](const QString& clave) {
        if (clave.size() >= 4) r.replace(clave, QStringLiteral("****"));
    };
    ocultar(gUserPassWord);
    // Also masks the main instance's password when this is another instance, so a secondary
    // connection's message does not show it either.
    if (gBaseDatos.Existe() && &*gBaseDatos != this) ocultar(gBaseDatos->gUserPassWord);
    return r;
}

// ---- Connection string -------------------------------------------------------

void DB_Dll::ArmarCadenaServidor() {
    // A "#" anywhere in the server means Oracle. Only the database name (as Data Source), the user
    // and the password go in then, and gExtended is left out.
    if (gServidor.contains(QLatin1Char('#'))) {
        gConnString = QStringLiteral("Provider=OraOLEDB.Oracle.1;Data Source=") + gDBName +
                      QStringLiteral(";User Id=") + gUsuario + QStringLiteral(";Password=") + gUserPassWord +
                      QStringLiteral(";");
        return;
    }
    // The provider always comes from the main instance's pSQLOLEDB, not from gProveedor. gExtended
    // goes last, so its extra pairs follow Pwd.
    gConnString = QStringLiteral("PROVIDER=") + gBaseDatos->pSQLOLEDB() + QStringLiteral(";") +
                  QStringLiteral("Server=") + gServidor + QStringLiteral(";") + QStringLiteral("Database =") +
                  gDBName + QStringLiteral(";") + QStringLiteral("UId=") + gUsuario + QStringLiteral(";") +
                  QStringLiteral("Pwd=") + gUserPassWord + QStringLiteral(";") + gExtended;
}

bool DB_Dll::PedirParametros() {
    // Aceptar is read right after Show returns. Only an accepted dialog copies its values back; a
    // cancel keeps the old values and sets gOpenFlag false.
    frmAcceso dlg;
    dlg.TxtDbName = gDBName;
    dlg.TxtServidor = gServidor;
    dlg.TxtUserId = gUsuario;
    dlg.TxtUserPassword = gUserPassWord;
    dlg.CboPlataformaDB = 0;
    dlg.Show();
    if (dlg.Aceptar) {
        gOpenFlag = true;
        gDBName = dlg.TxtDbName;
        gServidor = dlg.TxtServidor;
        gUsuario = dlg.TxtUserId;
        gUserPassWord = dlg.TxtUserPassword;
        if (dlg.CboPlataformaDB > 0) {
            gProveedor = QStringLiteral("OraOLEDB.Oracle.1");
            // The "#" is added only when it is missing, so accepting twice does not give "##srv".
            if (!gServidor.contains(QLatin1Char('#'))) gServidor = QStringLiteral("#") + gServidor;
        } else {
            gProveedor = gBaseDatos->pSQLOLEDB();
        }
    } else {
        gOpenFlag = false;
    }
    return gOpenFlag;
}

// ---- OpenServerADODB ---------------------------------------------------------

void DB_Dll::OpenServerADODB(bool PideParametrosSQL, int32_t lCursor, const QString& ConnString,
                             bool ValidaAdmin, bool MuestraError) {
    bool cerradoYReintentado = false;
    // The steps run in order through paso, and a return in any step ends the call. After a handled
    // error the loop retries the step that failed, because paso is not advanced then.
    int paso = 1;
    for (;;) {
        try {
            switch (paso) {
                case 1:
                    gOpenFlag = true;
                    break;
                case 2:
                    if (gProveedor.isEmpty()) gProveedor = QStringLiteral("SQLOLEDB");
                    break;
                case 3:
                    // A given connection string is used as is; only a blank one is built from the
                    // fields.
                    if (ConnString.trimmed().isEmpty()) ArmarCadenaServidor();
                    else gConnString = ConnString;
                    break;
                case 4:
                    if (PideParametrosSQL) {
                        // A cancelled dialog ends the call with gOpenFlag false. An accepted one
                        // rebuilds the string from the typed values, replacing any given
                        // ConnString.
                        if (!PedirParametros()) return;
                        ArmarCadenaServidor();
                    }
                    break;
                case 5:
                    gCnn->CursorLocation = lCursor;
                    gCnn->Open(gConnString, QString(), QString(), -1);
                    // The work tables' statistics, as the embedded engine may have left them.
                    FijarEstadisticasEstaciones(*gCnn);
                    break;
                case 6:
                    if (!ValidaAdmin) {
                        // Without admin checking, every connected user counts as admin.
                        gEsAdmin = true;
                        return;
                    }
                    break;
                case 7:
                    // A blank database name ends the call with gEsAdmin left as it was. A database
                    // without TA_USUARIOS, at step 9, does the same.
                    if (gDBName.trimmed().isEmpty()) return;
                    break;
                case 8:
                    gCnn->SetDefaultDatabase(gDBName);
                    break;
                case 9:
                    if (!gBaseDatos->ExisteTablaDB(QStringLiteral("TA_USUARIOS"))) return;
                    break;
                case 10:
                    if (!MuestraError) {
                        // When errors are not shown, the user lookup is skipped and admin is
                        // granted.
                        gEsAdmin = true;
                        return;
                    }
                    break;
                default: {
                    // Reads the Administrador column of the user's ta_usuarios row. Only a value
                    // that Val reads as exactly 1 makes the user admin.
                    const QString valor =
                        DatosTabla(QStringLiteral("ta_usuarios"), gUsuario, QStringLiteral("Administrador"),
                                   QStringLiteral("nombre"), 8, QString(), true, false);
                    gEsAdmin = dbtexto::Val(valor) == 1.0;
                    return;
                }
            }
            ++paso;
        } catch (const ErrorVB& e) {
            // An already-open error is handled once per call: the connection is closed and the
            // failing step retried. A second such error is handled like any other.
            const bool yaAbierta = e.Number == ado::adErrObjectOpen && !cerradoYReintentado;
            auto cerrarYReintentar = [&] {
                cerradoYReintentado = true;
                try {
                    gCnn->Close();
                } catch (const ErrorVB&) {
                }
            };
            // In silent mode no box is shown. Any error other than that first already-open one
            // leaves gOpenFlag false.
            if (!MuestraError) {
                if (yaAbierta) {
                    cerrarYReintentar();
                    continue;
                }
                gOpenFlag = false;
                return;
            }
            // Provider errors get a detailed box built from the first error only, with its
            // description masked. Yes clears the list, asks for the parameters again and retries
            // the same step; No leaves gOpenFlag false.
            if (gCnn->errors().Count() > 0) {
                const ado::Error& err = gCnn->errors().Item(0);
                const QString cr = QStringLiteral("\r"), crlf = QStringLiteral("\r\n");
                const QString texto =
                    QStringLiteral(" Estado de Sql: ") + err.SQLState + cr + QStringLiteral("Numero de Error: ") +
                    QString::number(err.Number) + cr + QStringLiteral("Descripcion: ") +
                    TextoSeguro(err.Description) + cr + QStringLiteral("Codigo Nativo: ") +
                    QString::number(err.NativeError) + cr + crlf + QStringLiteral("Nombre de Proceso: ") +
                    NombrePrograma() + cr + crlf + crlf +
                    QStringLiteral("1. Verifique el Usuario, contraseña y base de datos") + crlf +
                    QStringLiteral("2. Verifique el nombre del servidor, quizas necesite agregarle el nombre de "
                                   "la instancia, por ejemplo : ") +
                    gBaseDatos->gServidor + QStringLiteral("\\VELBRIX") + crlf +
                    QStringLiteral("3. Verifique si el inicio de sesion para el usuario ") + gBaseDatos->gUsuario +
                    QStringLiteral(" existe") + crlf + crlf + crlf + QStringLiteral(" - Desea Intentarlo Nuevamente??? ");
                const int r = plataforma::MsgBox(texto, plataforma::vbYesNo + plataforma::vbCritical,
                                                 QStringLiteral(" Error de Conexion a Base de Datos"));
                if (r == plataforma::vbYes) {
                    gCnn->errors().Clear();
                    if (!PedirParametros()) return;
                    ArmarCadenaServidor();
                    continue;
                }
                gOpenFlag = false;
                return;
            }
            // With no provider errors, the already-open case is retried before any box is shown.
            if (yaAbierta) {
                cerrarYReintentar();
                continue;
            }
            // Any other error shows only its masked description and ends the call.
            plataforma::MsgBox(TextoSeguro(e.Description), plataforma::vbOKOnly);
            return;
        }
    }
}

// ---- ReintentaConectar -------------------------------------------------------

void DB_Dll::ReintentaConectar() {
    // gOpenFlag stays false from step 1 until step 5 runs. Step 4 reopens with the stored string
    // and the main instance's user and password.
    int paso = 1;
    while (paso <= 5) {
        try {
            switch (paso) {
                case 1:
                    gOpenFlag = false;
                    break;
                case 2:
                    gCnn->CommandTimeout = 5;
                    break;
                case 3:
                    gCnn->Close();
                    break;
                case 4:
                    gCnn->Open(gCnn->ConnectionString, gBaseDatos->gUsuario, gBaseDatos->gUserPassWord, -1);
                    FijarEstadisticasEstaciones(*gCnn);
                    break;
                default:
                    gOpenFlag = true;
                    break;
            }
            ++paso;
        } catch (const ErrorVB& e) {
            // A closed-object error skips the step that raised it. This lets step 3 pass on a
            // connection that is already closed.
            if (e.Number == ado::adErrObjectClosed) {
                ++paso;
                continue;
            }
            gOpenFlag = false;
            // E_FAIL ends the call silently with the flag false.
            if (e.Number == ado::E_FAIL) return;
            // The operator's answer decides what happens: retry repeats the failed step, continue
            // skips it, and any other answer gives up with the flag false.
            const int r = TratamientoErrores(e, QVariant(), QStringLiteral("AbrirRecordset"));
            if (r == plataforma::RespuestaReintentar) continue;
            if (r == plataforma::RespuestaContinuar) {
                ++paso;
                continue;
            }
            return;
        }
    }
}

// ---- OpenLocalADODB ----------------------------------------------------------

namespace {
// A wrong database password is asked for at most this many times in one call.
constexpr int kIntentosClaveJet = 3;
}  // namespace

void DB_Dll::OpenLocalADODB(const QString& ConnString, const QString& CadenaID, const QString& CadenaPWD) {
    auto buscarArchivo = [this]() -> bool {
        // The file name is taken into gDBName even when the dialog is cancelled; the lambda then
        // returns false.
        if (!CmdDlg) CmdDlg = std::make_shared<LibDialogoArchivo>();
        CmdDlg->TituloDialogo = QStringLiteral("Buscar Base de Datos");
        CmdDlg->Filtro = QStringLiteral("Base de Datos de Microsoft Access |*.MDB");
        CmdDlg->MostrarAbrir();
        gDBName = CmdDlg->NombreArchivo;
        return !CmdDlg->Cancelado;
    };
    QString claveJet;  // password text added after a "not a valid password" answer
    int intentosClave = 0;
    for (;;) {
        try {
            // A blank database name asks for a file first; cancelling ends the call without
            // opening.
            if (gDBName.trimmed().isEmpty() && !buscarArchivo()) return;
            QString cadena;
            if (!ConnString.isEmpty()) {
                // A given string only gets the password pair appended; CadenaID and CadenaPWD are
                // not used then. Otherwise, with CadenaID "User ID", the result reads
                // "PROVIDER=p;Data Source =f.mdb;User ID=u;...".
                cadena = ConnString + claveJet;
            } else {
                cadena = QStringLiteral("PROVIDER=") + gProveedor + QStringLiteral(";") +
                         QStringLiteral("Data Source =") + gDBName + QStringLiteral(";") + CadenaID +
                         QStringLiteral("=") + gUsuario + QStringLiteral(";") + CadenaPWD + QStringLiteral("=") +
                         gUserPassWord + QStringLiteral(";") + gExtended + claveJet;
            }
            gCnn->Open(cadena, QString(), QString(), -1);
            FijarEstadisticasEstaciones(*gCnn);
            // gConnString is updated only after a successful open, so here it holds the string
            // that worked, password pair included.
            gConnString = cadena;
            return;
        } catch (const ErrorVB& e) {
            auto mostrar = [&] {
                plataforma::MsgBox(QString::number(e.Number) + QStringLiteral("  ") + TextoSeguro(e.Description),
                                   plataforma::vbOKOnly + plataforma::vbCritical);
            };
            if (gCnn->errors().Count() == 0) {
                mostrar();
                return;
            }
            const QString estado = gCnn->errors().Item(0).SQLState;
            // These three states ask for another file and retry with it; cancelling the dialog
            // ends the call.
            if (estado == QLatin1String("3024") || estado == QLatin1String("3051") ||
                estado == QLatin1String("3044")) {
                if (!buscarArchivo()) return;
                continue;
            }
            // State 3031 is answered with a password pair at most kIntentosClaveJet times in one
            // call. A fourth such answer falls through to the plain error box.
            if (estado == QLatin1String("3031") && intentosClave < kIntentosClaveJet) {
                ++intentosClave;
                // With gIgnoraPassWord set, the stored password is sent on each attempt, so all
                // tries send the same text.
                if (gIgnoraPassWord.toBool()) {
                    claveJet = QStringLiteral("Jet OLEDB:Database Password=") + gUserPassWord + QStringLiteral(";");
                } else {
                    const auto tecleada = plataforma::ServicioDialogos::Actual().InputBox(
                        QStringLiteral("ingrese el password:"), QStringLiteral("Password Access"), QString());
                    // An empty result from the input box ends the call without a message.
                    if (!tecleada) return;
                    claveJet = QStringLiteral(" Jet OLEDB:Database Password=") + *tecleada + QStringLiteral(";");
                }
                continue;
            }
            mostrar();
            return;
        }
    }
}
