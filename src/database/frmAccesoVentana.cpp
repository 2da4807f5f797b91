// The connection dialog's window.
#include "database/frmAccesoVentana.h"

#include "database/ConexionesRegistradas.h"
#include "database/DB_Dll.h"
#include "database/frmAcceso.h"
#include "platform/dialogos.h"
#include "platform/error.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/Texto1252.h"
#include "platform/lib/vb.h"

#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>

using plataforma::ErrorVB;

namespace {

// Converts twips to pixels; every position and size in this window is given in twips and converted
// here.
int Px(int twips) { return vb::TwipsAPixeles(twips); }

QRect Lugar(int izq, int arriba, int ancho, int alto) { return QRect(Px(izq), Px(arriba), Px(ancho), Px(alto)); }

// VB's Str of a number: a blank in front of a number that is not negative.
QString Str(long n) { return n < 0 ? QString::number(n) : QStringLiteral(" ") + QString::number(n); }

// Formats the port shown in TxtPuerto. A null value gives empty text, and non-double values use
// their own text.
QString TextoPuerto(const QVariant& puerto) {
    if (!puerto.isValid() || puerto.isNull()) return QString();
    if (puerto.typeId() == QMetaType::Double) {
        const double d = puerto.toDouble();
        // A whole double prints without decimals: 1433.0 gives "1433".
        if (d == static_cast<double>(static_cast<qlonglong>(d))) return QString::number(static_cast<qlonglong>(d));
        // Other doubles get four decimals, then the trailing zeros are removed: 1433.25 gives
        // "1433.2500" and then "1433.25".
        return QString::number(d, 'f', 4).remove(QRegularExpression(QStringLiteral("0+$")));
    }
    return puerto.toString();
}

}  // namespace

// Builds the fixed-size white window: two bold titles, a framed area with four text boxes, the
// platform combo and the port box, the list of registered connections, and four buttons. It then
// connects the buttons, the prompt handling and the list selection.
frmAccesoVentana::frmAccesoVentana(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmAcceso"));
    setWindowTitle(QStringLiteral("Control de Acceso"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(Px(6780), Px(3360));
    setAutoFillBackground(true);
    QPalette fondo = palette();
    fondo.setColor(QPalette::Window, Qt::white);
    setPalette(fondo);

    QFont negrita = font();
    negrita.setBold(true);
    const char* titulos[] = {"Complete los datos de conexion", "Conexiones registradas"};
    const QRect lugares[] = {Lugar(0, 120, 3375, 255), Lugar(3480, 120, 3255, 255)};
    for (int i = 0; i < 2; ++i) {
        Label1[i] = new QLabel(QString::fromLatin1(titulos[i]), this);
        Label1[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
        Label1[i]->setAlignment(Qt::AlignCenter);
        Label1[i]->setFont(negrita);
        Label1[i]->setGeometry(lugares[i]);
    }

    framAcceso = new QFrame(this);
    framAcceso->setObjectName(QStringLiteral("framAcceso"));
    framAcceso->setFrameShape(QFrame::Box);
    framAcceso->setGeometry(Lugar(0, 360, 3375, 2340));

    auto caja = [&](const char* nombre, const QRect& lugar, const QString& ayuda) {
        auto* t = new QLineEdit(framAcceso);
        t->setObjectName(QString::fromLatin1(nombre));
        t->setGeometry(lugar);
        t->setToolTip(ayuda);
        QPalette p = t->palette();
        p.setColor(QPalette::Base, Qt::white);
        p.setColor(QPalette::Text, Qt::black);
        t->setPalette(p);
        return t;
    };
    TxtUserId = caja("TxtUserId", Lugar(120, 240, 3135, 345), QStringLiteral("Ingrese el nombre de usuario"));
    // A single blank counts as empty once trimmed, so MensajeInicial replaces it with the prompt
    // on load or on focus.
    TxtUserId->setText(QStringLiteral(" "));
    TxtUserPassword = caja("TxtUserPassword", Lugar(120, 600, 3135, 345), QStringLiteral("Ingrese la contraseña"));
    TxtUserPassword->setEchoMode(QLineEdit::Password);
    TxtDbName = caja("TxtDbName", Lugar(120, 960, 3135, 345), QStringLiteral("ingrese el nombre de la base de datos"));
    TxtServidor =
        caja("TxtServidor", Lugar(120, 1320, 3135, 345), QStringLiteral("ingrese el nombre del servidor e instancia"));

    CboPlataformaDB = new QComboBox(framAcceso);
    CboPlataformaDB->setObjectName(QStringLiteral("CboPlataformaDB"));
    CboPlataformaDB->addItems({QStringLiteral("SQL Server"), QStringLiteral("ORACLE")});
    CboPlataformaDB->setEditable(false);
    CboPlataformaDB->setGeometry(Lugar(105, 1890, 2190, 315));

    // Starts at 1433, the same default CmdRegistrar uses when the typed port reads as zero.
    TxtPuerto = new QLineEdit(QStringLiteral("1433"), framAcceso);
    TxtPuerto->setObjectName(QStringLiteral("TxtPuerto"));
    TxtPuerto->setToolTip(QStringLiteral("Ingrese el Puerto "));
    TxtPuerto->setGeometry(Lugar(2520, 1920, 735, 330));

    lstBases = new QListWidget(this);
    lstBases->setObjectName(QStringLiteral("lstBases"));
    lstBases->setGeometry(Lugar(3480, 480, 3255, 2205));

    auto boton = [&](const char* nombre, const QString& texto, const QRect& lugar, bool conNegrita) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nombre));
        b->setGeometry(lugar);
        // With autoDefault off, a button that gets focus does not become the dialog's default
        // button.
        b->setAutoDefault(false);
        if (conNegrita) b->setFont(negrita);
        return b;
    };
    bcAceptar = boton("bcAceptar", QStringLiteral("Aceptar"), Lugar(0, 2880, 1590, 375), true);
    bcCancelar = boton("bcCancelar", QStringLiteral("Cancelar"), Lugar(1800, 2880, 1590, 372), true);
    CmdRegistrar = boton("CmdRegistrar", QStringLiteral("Registrar"), Lugar(3600, 2880, 1095, 255), false);
    CmdLineaComando = boton("CmdLineaComando", QStringLiteral("Crear Acceso Directo"), Lugar(4800, 2880, 1950, 255), false);

    connect(bcAceptar, &QPushButton::clicked, this, [this] { bcAceptar_Click(); });
    connect(bcCancelar, &QPushButton::clicked, this, [this] { bcCancelar_Click(); });
    connect(CmdRegistrar, &QPushButton::clicked, this, [this] { CmdRegistrar_Click(); });
    connect(CmdLineaComando, &QPushButton::clicked, this, [this] { CmdLineaComando_Click(); });
    // Emptying one of these boxes puts its prompt back at once. TxtUserId is not in this list; it
    // gets its prompt on focus through eventFilter instead.
    for (QLineEdit* t : {TxtUserPassword, TxtDbName, TxtServidor})
        connect(t, &QLineEdit::textChanged, this, [this, t] { MensajeInicial(t); });
    TxtUserId->installEventFilter(this);
    lstBases->installEventFilter(this);
    // Only real rows load data; the row is -1 while the list is being cleared.
    connect(lstBases, &QListWidget::currentRowChanged, this, [this](int fila) {
        if (fila >= 0) AsignarDatosBase();
    });
    // Clicking the row that is already selected does not change the row, so this click handler
    // reloads the entry itself.
    connect(lstBases, &QListWidget::itemClicked, this, [this] { AsignarDatosBase(); });
    // A double click loads the entry and accepts the dialog in one step.
    connect(lstBases, &QListWidget::itemDoubleClicked, this, [this] {
        AsignarDatosBase();
        bcAceptar_Click();
    });
}

// Both events are only observed, and the base filter still runs. A key press is seen before the
// list moves its selection, so AsignarDatosBase first loads the row that was current;
// currentRowChanged then loads the new row.
bool frmAccesoVentana::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == TxtUserId && evento->type() == QEvent::FocusIn) MensajeInicial(TxtUserId);
    if (objeto == lstBases && evento->type() == QEvent::KeyPress) AsignarDatosBase();
    return QDialog::eventFilter(objeto, evento);
}

void frmAccesoVentana::Form_Load() {
    // Centres the window on its own screen, or on the primary screen if the window has none yet.
    if (const QScreen* pantalla = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const QRect area = pantalla->geometry();
        move(area.x() + area.width() / 2 - width() / 2, area.y() + area.height() / 2 - height() / 2);
    }
    // The list is filled first; selecting row 0 loads that entry into the boxes, so the prompts
    // below only fill boxes that stayed empty.
    llenarlist();
    MensajeInicial(TxtUserId);
    MensajeInicial(TxtUserPassword);
    MensajeInicial(TxtDbName);
    MensajeInicial(TxtDbName);
    MensajeInicial(TxtServidor);
}

// Runs four steps through plataforma::EjecutarPasos and sends their errors to
// frmAcceso::ManejarError under the routine name "FormLoad". The lambdas capture the locals by
// reference, so a later step sees what an earlier one set.
void frmAccesoVentana::llenarlist() {
    std::vector<ConexionRegistrada> lineas;
    bool sinArchivo = false;
    const std::vector<std::function<void()>> pasos = {
        [&] { RutaArchivo = ArchivoBases(); },
        [&] {
            QString ruta = RutaArchivo;
            // Quotes are stripped only for this existence check; RutaArchivo keeps them and is
            // passed unchanged to LeerConexionesBases.
            ruta.remove(QLatin1Char('"'));
            sinArchivo = !QFileInfo(ruta).isFile();
            if (sinArchivo) lstBases->clear();
        },
        [&] {
            if (sinArchivo) return;
            lstBases->clear();
            lineas = LeerConexionesBases(RutaArchivo);
            for (const ConexionRegistrada& c : lineas)
                if (!c.Nombre.trimmed().isEmpty()) lstBases->addItem(c.Nombre);
        },
        [&] {
            // The list was just cleared, so selecting row 0 fires currentRowChanged, which loads
            // that entry into the boxes.
            if (!sinArchivo && lstBases->count() > 0) lstBases->setCurrentRow(0);
        },
    };
    plataforma::EjecutarPasos(pasos, [](const ErrorVB& e) { return frmAcceso::ManejarError(e, QStringLiteral("FormLoad")); });
}

// When the file is missing or no name matches, the Encontrada fields keep their previous values,
// so a caller clears the field it tests first, as CmdRegistrar does. Names are compared trimmed
// and with case taken into account, and the first match wins. An ErrorVB is shown and then
// swallowed.
void frmAccesoVentana::DatosBase(const QString& Nombre) {
    try {
        if (!QFileInfo(RutaArchivo).isFile()) return;
        for (const ConexionRegistrada& c : LeerConexionesBases(RutaArchivo)) {
            if (c.Nombre.trimmed() != Nombre.trimmed()) continue;
            ServidorEncontrado = c.Servidor;
            BaseEncontrada = c.Base;
            UsuarioEncontrado = c.Usuario;
            ClaveEncontrada = gLibFunciones().Desencriptar(c.Clave);
            break;
        }
    } catch (const ErrorVB& e) {
        gLibFunciones().MostrarError(e);
    }
}

void frmAccesoVentana::AsignarDatosBase() {
    const QListWidgetItem* actual = lstBases->currentItem();
    DatosBase(actual ? actual->text().trimmed() : QString());
    // A server stored as "srv01:1500" is split: Puerto gets "1500" and the server becomes "SRV01".
    // Without a colon the server keeps its case and Puerto keeps its previous value.
    const qsizetype dosPuntos = ServidorEncontrado.indexOf(QLatin1Char(':'));
    if (dosPuntos >= 0) {
        Puerto = ServidorEncontrado.mid(dosPuntos + 1);
        ServidorEncontrado = ServidorEncontrado.left(dosPuntos).toUpper().trimmed();
    }
    TxtServidor->setText(ServidorEncontrado);
    // Login and password are never taken from the entry; the deciphered password stays only in
    // ClaveEncontrada.
    TxtUserId->setText(QString());
    TxtUserPassword->setText(QString());
    TxtDbName->setText(BaseEncontrada);
    TxtPuerto->setText(TextoPuerto(Puerto));
}

QString frmAccesoVentana::Prompt(const QLineEdit* ObjTxt) const {
    if (ObjTxt == TxtUserId) return QStringLiteral("Ingrese el usuario");
    if (ObjTxt == TxtDbName) return QStringLiteral("ingrese el nombre de la base de datos");
    if (ObjTxt == TxtServidor) return QStringLiteral("ingrese el nombre del servidor e instancia");
    return QString();
}

void frmAccesoVentana::MensajeInicial(QLineEdit* ObjTxt) {
    // enMensaje_ stops the recursion: setText fires textChanged, whose handler calls this method
    // again.
    if (!ObjTxt || enMensaje_) return;
    const QString prompt = Prompt(ObjTxt);
    // A box that holds anything other than its prompt and blanks is left alone.
    if (ObjTxt->text() != prompt && !ObjTxt->text().trimmed().isEmpty()) return;
    enMensaje_ = true;
    ObjTxt->setText(prompt);
    QPalette p = ObjTxt->palette();
    p.setColor(QPalette::Text, vb::ColorBGR(2));
    ObjTxt->setPalette(p);
    // Selects the prompt so that typing replaces it.
    ObjTxt->setSelection(0, static_cast<int>(ObjTxt->text().trimmed().size()));
    ObjTxt->update();
    enMensaje_ = false;
}

// Example: server "srv01:1500" and database "ventas" give "VENTAS / SRV01".
QString frmAccesoVentana::NombreCompuesto() const {
    QString servidor = TxtServidor->text().toUpper().trimmed();
    const qsizetype dosPuntos = servidor.indexOf(QLatin1Char(':'));
    if (dosPuntos >= 0) servidor = servidor.left(dosPuntos);
    return TxtDbName->text().toUpper().trimmed() + QStringLiteral(" / ") + servidor;
}

void frmAccesoVentana::bcAceptar_Click() {
    Aceptar = true;
    accept();
}

void frmAccesoVentana::bcCancelar_Click() {
    Aceptar = false;
    QDialog::reject();
}

// Escape and the close button go through bcCancelar_Click, so Aceptar is cleared on those paths
// too.
void frmAccesoVentana::reject() { bcCancelar_Click(); }

// Runs the registration steps in order. A step that returns false ends the registration, and a
// caught ErrorVB decides below whether the loop continues or jumps ahead.
void frmAccesoVentana::CmdRegistrar_Click() {
    DB_Dll& db = *gBaseDatos;
    QString nombre;
    bool exito = false;
    // Writes the entry under the composed name; used after a successful existence check and after
    // a successful server login.
    auto grabar = [&] {
        GrabarConexionBases(nombre, TxtDbName->text(), TxtDbName->text(), TxtDbName->text(), TxtServidor->text(),
                            QString(), false);
    };
    // Each step returns false to end the registration.
    const std::vector<std::function<bool()>> pasos = {
        [&] {
            nombre = NombreCompuesto();
            // BASES.TXT has no quoting: a comma or a line break would break the line.
            for (const QString& t : {nombre, TxtDbName->text().trimmed(), TxtServidor->text().trimmed()})
                if (!CampoBasesValido(t)) {
                    plataforma::MsgBox(MensajeCampoBasesInvalido(), plataforma::vbInformation, QStringLiteral("Atencion"));
                    return false;
                }
            return true;
        },
        [&] {
            ServidorEncontrado.clear();
            // DatosBase leaves ServidorEncontrado unchanged when nothing matches, so it is cleared
            // first; a non-empty result means the name is already registered.
            DatosBase(nombre);
            if (!ServidorEncontrado.trimmed().isEmpty()) {
                plataforma::MsgBox(QStringLiteral("La conexion que intenta registrar ya existe "),
                                   plataforma::vbInformation, QStringLiteral("Atencion"));
                return false;
            }
            return true;
        },
        [&] {
            Puerto = gLibFunciones().TextoAMoneda(TxtPuerto->text());
            // A port that reads as zero, such as an empty box, is stored as 1433.0.
            if (Puerto.toDouble() == 0) Puerto = 1433.0;
            return true;
        },
        [&] {
            for (QLineEdit* t : {TxtServidor, TxtUserId, TxtUserPassword, TxtDbName}) t->setText(t->text().trimmed());
            return true;
        },
        [&] {
            const QString base = TxtDbName->text().toUpper();
            // When the database is found, the entry is written without opening a connection, and
            // the two login steps below do nothing.
            exito = ExisteBaseDeDatos(TxtServidor->text(), base, base, base, DB_Dll::pSQLOLEDB());
            return true;
        },
        [&] {
            if (exito) grabar();
            return true;
        },
        [&] {
            if (exito) return true;
            // Any open connection is closed before the globals are overwritten, so OpenServerADODB
            // uses the server, login, password and database typed in the boxes.
            if (db.gOpenFlag && db.gCnn->State() != ado::adStateClosed) db.gCnn->Close();
            db.gServidor = TxtServidor->text();
            db.gUsuario = TxtUserId->text();
            db.gUserPassWord = TxtUserPassword->text();
            db.gDBName = TxtDbName->text();
            db.OpenServerADODB(false, ado::adUseClient, QString(), true, true);
            return true;
        },
        [&] {
            if (exito) return true;
            // gOpenFlag after OpenServerADODB shows whether the login worked; on failure the
            // registration ends without writing.
            if (!db.gOpenFlag) {
                plataforma::MsgBox(QStringLiteral("NO SE PUDO CONECTAR AL SERVIDOR ") + TxtServidor->text() +
                                       QStringLiteral(" VERIFIQUE EL NOMBRE DE USUARIO Y PASSWORD INGRESADO"),
                                   plataforma::vbInformation, QStringLiteral("AVISO AL OPERADOR"));
                return false;
            }
            grabar();
            return true;
        },
        [&] {
            const QString odbc = ProgramaOdbc();
            // An empty program path skips the launch.
            if (!odbc.isEmpty())
                LanzarPrograma(odbc, {QStringLiteral("Server=") + TxtServidor->text() + QStringLiteral(";DB=") +
                                      TxtDbName->text() + QStringLiteral(";")});
            return true;
        },
        [&] {
            // Runs whichever path led here, closing gCnn whether or not this registration opened
            // it.
            if (db.gCnn->State() != ado::adStateClosed) db.gCnn->Close();
            return true;
        },
        [&] {
            // Reloads the list so the new entry appears; this also loads row 0 into the boxes.
            llenarlist();
            return true;
        },
    };
    // Index of the ODBC program step in pasos.
    constexpr size_t kProgramaOdbc = 8;
    for (size_t i = 0; i < pasos.size(); ++i) {
        try {
            if (!pasos[i]()) return;
        } catch (const ErrorVB& e) {
            const long n = e.Number;
            // These error numbers are ignored and the next step runs.
            if (n == ado::adErrObjectClosed || n == 440 || n == 1056 || n == -2147023840L || n == 20480) continue;
            plataforma::MsgBox(QStringLiteral("SQL Server start failed.  ") + QChar(13) + QStringLiteral("SQL-DMO error:  ") +
                                   Str(n) + QStringLiteral(" ") + e.Description,
                               plataforma::vbOKOnly, plataforma::TituloAplicacion());
            // Any other error before the ODBC step skips ahead to it: i becomes 7 and the loop's
            // ++i resumes at 8. An error at step 8 or later just moves on to the next step.
            if (i < kProgramaOdbc) i = kProgramaOdbc - 1;
        }
    }
}

void frmAccesoVentana::CmdLineaComando_Click() {
    // An empty result from CrearAccesoDirecto is reported to the operator as a failure.
    if (CrearAccesoDirecto().isEmpty())
        plataforma::MsgBox(QStringLiteral("No se pudo crear el acceso directo en el escritorio"),
                           plataforma::vbExclamation, QStringLiteral("Atencion"));
}
