/*
 * FTP browser window: it connects with the typed server, user and password, lists the current
 * remote folder, and uploads, downloads, renames, deletes and creates entries through one cFTP
 * object that it owns. Every action reads the name selected in the list. EsCarpeta decides between
 * file and folder from the listing last fetched by RefrescarLista, and most actions end by
 * fetching it again. Transfers go through Transferir, which shows the progress bar, times the
 * transfer and reports the outcome together with any notices left by the client. A single window
 * lives behind Instancia(): MostrarVentanaFTP creates it, and the destructor clears the pointer
 * and closes the connection. The server, the user and the encrypted password are kept in per-user
 * settings, written only after a connection succeeds.
 */
#include "messaging/frmMainFTP.h"

#include "messaging/TextoAjeno.h"
#include "messaging/cFTP.h"
#include "platform/dialogos.h"
#include "platform/error.h"
#include "platform/lib/Cifrado.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/vb.h"
#include "platform/red.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// 8925 x 7185 twips at 15 per pixel makes 595 x 479 pixels.
constexpr int kTwipsPorPixel = 15;

// The remembered connection: per-user settings of the FTP browser.
QSettings Ajustes() {
    // Per-user INI settings. Conectar writes them after a successful connection and the
    // constructor reads them back.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("ROZERAridore"),
                     QStringLiteral("ROZERAridore"));
}

QString LeerClaveGuardada(const QSettings& s) {
    const QString guardada = s.value(QStringLiteral("Settings/Password")).toString();
    // No stored password gives an empty box, with no decryption attempted.
    if (guardada.isEmpty()) return {};
    try {
        return gLibFunciones().Desencriptar(guardada);
    } catch (...) {
        return {};  // not ours (or made under another key): the operator types it again
    }
}

// A date and time in the program's form, to the minute (dd/mm/yyyy hh:mm): it fits the
// list's column.
QString FechaHoraTexto(const QDateTime& d) { return vb::Format(d, QStringLiteral("dd/mm/yyyy hh:nn")); }

// The one window pointer shared by MostrarVentanaFTP, VentanaFTPCargada and DescargarVentanaFTP.
// It is null until the first show and again after the window is destroyed.
frmMainFTP*& Instancia() {
    static frmMainFTP* v = nullptr;
    return v;
}

// Enter in the folder box.
class FiltroEnter : public QObject {
public:
    FiltroEnter(QObject* padre, std::function<void()> f) : QObject(padre), f_(std::move(f)) {}
    // Calls f_ on Return or Enter and consumes the key. Every other event, including other keys,
    // goes through untouched.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                f_();
                return true;  // no dialog default button
            }
        }
        return false;
    }

private:
    std::function<void()> f_;
};

}  // namespace

// Builds the whole layout by hand, wires each button to its action, then loads the remembered
// connection. The cFTP object exists before any signal can reach it.
frmMainFTP::frmMainFTP() : mFTP_(std::make_unique<cFTP>()) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QStringLiteral("No Conectado"));

    auto* raiz = new QVBoxLayout(this);

    auto* marco = new QGroupBox(QStringLiteral("Propiedades de Conexion"), this);
    auto* gm = new QGridLayout(marco);
    txtServer = new QLineEdit(marco);
    txtUser = new QLineEdit(marco);
    txtPassword = new QLineEdit(marco);
    txtPassword->setEchoMode(QLineEdit::Password);
    gm->addWidget(new QLabel(QStringLiteral("Server:"), marco), 0, 0);
    gm->addWidget(txtServer, 0, 1);
    gm->addWidget(new QLabel(QStringLiteral("Usuario:"), marco), 0, 2);
    gm->addWidget(txtUser, 0, 3);
    gm->addWidget(new QLabel(QStringLiteral("Password:"), marco), 1, 0);
    gm->addWidget(txtPassword, 1, 1);

    auto* modoArchivos = new QGroupBox(QStringLiteral("Modo de Transferecia de archivos"), marco);
    auto* lma = new QVBoxLayout(modoArchivos);
    optBin = new QRadioButton(QStringLiteral("Transferencia de archivos binarios"), modoArchivos);
    optAscii = new QRadioButton(QStringLiteral("Transferencia de archivos ASCII"), modoArchivos);
    lma->addWidget(optBin);
    lma->addWidget(optAscii);
    gm->addWidget(modoArchivos, 2, 0, 1, 3);

    auto* botones = new QVBoxLayout();
    cmdConnect = new QPushButton(QStringLiteral("&Conectar"), marco);
    cmdDisconnect = new QPushButton(QStringLiteral("&Desconectar"), marco);
    botones->addWidget(cmdConnect);
    botones->addWidget(cmdDisconnect);
    botones->addStretch();
    gm->addLayout(botones, 1, 3, 2, 1);

    auto* modoConexion = new QGroupBox(QStringLiteral("Modo de conexion"), marco);
    auto* lmc = new QVBoxLayout(modoConexion);
    optActive = new QRadioButton(QStringLiteral("Conexion Activa"), modoConexion);
    optPassive = new QRadioButton(QStringLiteral("Conexion Pasiva"), modoConexion);
    lmc->addWidget(optActive);
    lmc->addWidget(optPassive);
    gm->addWidget(modoConexion, 3, 0, 1, 2);

    auto* proxy = new QGridLayout();
    TxtProxy = new QLineEdit(marco);
    TxtProxy->setEchoMode(QLineEdit::Password);
    TxtProxyPass = new QLineEdit(marco);
    TxtProxyPass->setEchoMode(QLineEdit::Password);
    proxy->addWidget(new QLabel(QStringLiteral("Proxy:"), marco), 0, 0);
    proxy->addWidget(TxtProxy, 0, 1);
    proxy->addWidget(new QLabel(QStringLiteral("Password:"), marco), 1, 0);
    proxy->addWidget(TxtProxyPass, 1, 1);
    gm->addLayout(proxy, 3, 2, 1, 2);
    raiz->addWidget(marco);

    TxtDir = new QLineEdit(this);
    TxtDir->installEventFilter(new FiltroEnter(TxtDir, [this] { CambiarCarpetaPorNombre(); }));
    raiz->addWidget(TxtDir);

    lv = new QTreeWidget(this);
    lv->setRootIsDecorated(false);
    lv->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Last Accessed"),
                         QStringLiteral("Attributes")});
    lv->setSelectionMode(QAbstractItemView::SingleSelection);
    lv->header()->setStretchLastSection(true);
    raiz->addWidget(lv, 1);

    auto* fila1 = new QHBoxLayout();
    cmdDownload = new QPushButton(QStringLiteral("Bajar Archivo del Servidor"), this);
    cmdDelete = new QPushButton(QStringLiteral("Eliminar Item"), this);
    cmdRefresh = new QPushButton(QStringLiteral("Refrescar Lista"), this);
    fila1->addWidget(cmdDownload);
    fila1->addWidget(cmdDelete);
    fila1->addWidget(cmdRefresh);
    raiz->addLayout(fila1);
    auto* fila2 = new QHBoxLayout();
    cmdUpload = new QPushButton(QStringLiteral("Subir Archivo al Server"), this);
    cmdRename = new QPushButton(QStringLiteral("Renombrar Archivo"), this);
    cmdCreateDir = new QPushButton(QStringLiteral("Crear un Directorio"), this);
    fila2->addWidget(cmdUpload);
    fila2->addWidget(cmdRename);
    fila2->addWidget(cmdCreateDir);
    raiz->addLayout(fila2);

    pb = new QProgressBar(this);
    pb->setVisible(false);
    raiz->addWidget(pb);

    // 8925 x 7185 twips, never smaller than what shows every control whole.
    const QSize disenio(8925 / kTwipsPorPixel, 7185 / kTwipsPorPixel);
    // The window is fixed at the larger of the design size and the layout's own size hint, so no
    // control is clipped.
    setFixedSize(disenio.expandedTo(sizeHint()));

    connect(cmdConnect, &QPushButton::clicked, this, [this] { Conectar(); });
    connect(cmdDisconnect, &QPushButton::clicked, this, [this] { Desconectar(); });
    connect(cmdRefresh, &QPushButton::clicked, this, [this] { RefrescarLista(); });
    connect(lv, &QTreeWidget::itemDoubleClicked, this, [this] { AbrirEntrada(); });
    connect(cmdUpload, &QPushButton::clicked, this, [this] { Subir(); });
    connect(cmdDownload, &QPushButton::clicked, this, [this] { Bajar(); });
    connect(cmdRename, &QPushButton::clicked, this, [this] { Renombrar(); });
    connect(cmdDelete, &QPushButton::clicked, this, [this] { Eliminar(); });
    connect(cmdCreateDir, &QPushButton::clicked, this, [this] { CrearDirectorio(); });
    // Each radio button calls the matching cFTP mode setter only when it is clicked. setChecked
    // further down does not emit clicked.
    connect(optActive, &QRadioButton::clicked, this, [this] { mFTP_->SetModeActive(); });
    connect(optPassive, &QRadioButton::clicked, this, [this] { mFTP_->SetModePassive(); });
    connect(optAscii, &QRadioButton::clicked, this, [this] { mFTP_->SetTransferASCII(); });
    connect(optBin, &QRadioButton::clicked, this, [this] { mFTP_->SetTransferBinary(); });
    // The client reports progress through this callback. Both arguments are passed on to the
    // progress handler.
    mFTP_->FileTransferProgress = [this](int32_t& actual, int32_t& total) { mFTP_FileTransferProgress(actual, total); };

    // Load: the remembered connection, passive binary transfers.
    const QSettings s = Ajustes();
    txtServer->setText(s.value(QStringLiteral("Settings/Server")).toString());
    txtUser->setText(s.value(QStringLiteral("Settings/User")).toString());
    txtPassword->setText(LeerClaveGuardada(s));
    // The modes are set on the client directly, and the options below only reflect them, because
    // setChecked does not trigger the clicked handlers.
    mFTP_->SetModePassive();
    mFTP_->SetTransferBinary();
    // The options show the modes in force.
    optPassive->setChecked(true);
    optBin->setChecked(true);
    setWindowTitle(QStringLiteral("No Conectado."));
}

frmMainFTP::~frmMainFTP() {
    // The connection is closed whenever the window is destroyed. The shared pointer is reset only
    // if it still points at this window.
    mFTP_->CloseConnection();
    if (Instancia() == this) Instancia() = nullptr;
}

void frmMainFTP::Conectar() {
    const QString servidor = txtServer->text();
    const QString usuario = txtUser->text();
    bool ok = false;
    try {
        // An exception from OpenConnection is treated like a false return: the operator sees one
        // "No se pudo conectar" and nothing is saved.
        ok = mFTP_->OpenConnection(servidor, usuario, txtPassword->text(), Puerto);
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) {
        plataforma::MsgBox(QStringLiteral("No se pudo conectar"), plataforma::vbCritical | plataforma::vbOKOnly,
                           QStringLiteral("Aviso al Operador"));
        return;
    }
    // Every connection starts in the server's root folder before the first listing.
    mFTP_->SetFTPDirectory(QStringLiteral("/"));
    setWindowTitle(QStringLiteral("Conectado a ") + servidor + QStringLiteral(" como ") + usuario +
                   QStringLiteral(" a la hora: ") + FechaHoraTexto(QDateTime::currentDateTime()));
    RefrescarLista();
    // The settings are written only after a successful connection, so a failed attempt leaves the
    // remembered values as they were.
    QSettings s = Ajustes();
    s.setValue(QStringLiteral("Settings/Server"), txtServer->text());
    s.setValue(QStringLiteral("Settings/User"), txtUser->text());
    try {
        s.setValue(QStringLiteral("Settings/Password"), gLibFunciones().Encriptar(txtPassword->text()));
    } catch (const plataforma::ErrorVB&) {
        // The workstation's key file is damaged or unreadable: the connection stands, the
        // password is not kept (never in the clear), and the operator is told which file.
        s.remove(QStringLiteral("Settings/Password"));
        plataforma::MsgBox(QStringLiteral("La contraseña no se guardó: el archivo de clave ") + cifrado::ArchivoClave() +
                               QStringLiteral(" está dañado o no se puede leer."),
                           plataforma::vbExclamation | plataforma::vbOKOnly, QStringLiteral("Aviso al Operador"));
    }
}

void frmMainFTP::Desconectar() {
    mFTP_->CloseConnection();
    // The list is emptied along with the connection, so no stale names remain selectable.
    lv->clear();
    setWindowTitle(QStringLiteral("No Conectado"));
}

QString frmMainFTP::MarcasAtributos(bool archive, bool compressed, bool directory, bool hidden, bool normal,
                                    bool offline, bool readOnly, bool system, bool temporary) {
    const struct {
        bool v;
        const char* marca;
    } marcas[] = {{archive, " A "}, {compressed, " C "}, {directory, " D "}, {hidden, " H "}, {normal, " N "},
                  {offline, " O "}, {readOnly, " R "},  {system, " S "},    {temporary, " T "}};
    QString r;
    for (const auto& m : marcas) r += m.v ? QLatin1String(m.marca) : QLatin1String(" - ");
    return r;
}

void frmMainFTP::RefrescarLista() {
    // The folder box is refreshed from the server's current folder before the listing, so it also
    // shows the result of a failed change.
    TxtDir->setText(mFTP_->GetFTPDirectory().trimmed());
    mFTP_->GetDirectoryListing(QStringLiteral("*.*"));
    // The old rows leave the view at once and go with the new ones' making.
    const QList<QTreeWidgetItem*> viejas = lv->invisibleRootItem()->takeChildren();
    const QIcon carpeta = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon archivo = style()->standardIcon(QStyle::SP_FileIcon);
    // The rows are made beside the window (a long listing takes a while: rows not yet
    // in a view are plain data) and added at once: the view is filled in one step.
    QList<QTreeWidgetItem*> filas;
    const cDirList& lista = mFTP_->Directory();
    plataforma::EjecutarAparte(
        [&] {
            qDeleteAll(viejas);
            filas.reserve(lista.Count() + 1);
            // The ".." row always comes first so there is a way to the parent folder. It is not
            // part of the client's listing.
            auto* arriba = new QTreeWidgetItem(QStringList{QStringLiteral("..")});
            arriba->setIcon(0, carpeta);
            filas << arriba;
            // Texts that repeat along a listing are made once: a date and time, a set of marks.
            QHash<QDateTime, QString> fechas;
            QHash<int, QString> marcas;
            for (const cDirItem& e : lista) {
                QTreeWidgetItem* it = nullptr;
                if (e.Directory) {
                    // Folders get "< DIRECTORIO >" in the Size column and leave the date and
                    // attributes blank.
                    it = new QTreeWidgetItem(QStringList{e.Filename, QStringLiteral("< DIRECTORIO >")});
                    it->setIcon(0, carpeta);
                } else {
                    auto f = fechas.constFind(e.LastWriteTime);
                    if (f == fechas.constEnd()) f = fechas.insert(e.LastWriteTime, FechaHoraTexto(e.LastWriteTime));
                    // One bit per flag, in the same order as MarcasAtributos. Archive plus
                    // ReadOnly gives 1 | 64 = 65. Directory is always 0 here, because folders take
                    // the other branch.
                    const int clave = e.Archive | e.Compressed << 1 | e.Directory << 2 | e.Hidden << 3 |
                                      e.Normal << 4 | e.Offline << 5 | e.ReadOnly << 6 | e.System << 7 |
                                      e.Temporary << 8;
                    auto m = marcas.constFind(clave);
                    if (m == marcas.constEnd())
                        m = marcas.insert(clave, MarcasAtributos(e.Archive, e.Compressed, e.Directory, e.Hidden,
                                                                 e.Normal, e.Offline, e.ReadOnly, e.System,
                                                                 e.Temporary));
                    // A size the listing did not give readably is left blank.
                    it = new QTreeWidgetItem(
                        QStringList{e.Filename, e.FileSize >= 0 ? QString::number(e.FileSize) : QString(), *f, *m});
                    it->setIcon(0, archivo);
                }
                filas << it;
            }
        },
        QStringLiteral("Preparando la lista…"));
    lv->addTopLevelItems(filas);
    // Name, size and date wide enough for what they hold (measured on a sample of the rows).
    for (int c = 0; c < 3; ++c) lv->resizeColumnToContents(c);
}

void frmMainFTP::CambiarCarpetaPorNombre() {
    // The list is refetched only when the server accepts the folder. Otherwise the box keeps the
    // typed text.
    if (mFTP_->SetFTPDirectory(TxtDir->text())) RefrescarLista();
}

QString frmMainFTP::Seleccion() const {
    const auto sel = lv->selectedItems();
    // Only the Name column is read, and an empty string means nothing is selected. With single
    // selection there is at most one item.
    return sel.isEmpty() ? QString() : sel.first()->text(0);
}

bool frmMainFTP::EsCarpeta(const QString& nombre) {
    cDirList& d = mFTP_->Directory();
    // Answers from the listing last fetched, not from the server. A name that is not in it, such
    // as "..", counts as no folder.
    return d.Contiene(nombre) && d.Item(nombre).Directory;
}

void frmMainFTP::AbrirEntrada() {
    const QString nombre = Seleccion();
    if (!nombre.isEmpty()) {
        // ".." goes to the parent, a folder is entered, and a file is downloaded.
        if (nombre == QStringLiteral("..")) {
            mFTP_->SetFTPDirectory(QStringLiteral(".."));
        } else if (mFTP_->Directory().Contiene(nombre)) {
            if (EsCarpeta(nombre))
                mFTP_->SetFTPDirectory(nombre);
            else
                Bajar();
        }
    }
    // The list is refetched in every case, even with nothing selected or after a failed folder
    // change.
    RefrescarLista();
}

void frmMainFTP::Subir() {
    const std::optional<QString> elegido =
        plataforma::ServicioDialogos::Actual().AbrirArchivo(QStringLiteral("Subir Archivo al Server"), QString(), QString());
    // A cancelled dialog gives an empty path and an empty remote name. Transferir then only shows
    // the bar briefly and refreshes.
    const QString ruta = elegido.value_or(QString());
    const QString remoto = QFileInfo(ruta).fileName().trimmed();
    Transferir(
        !remoto.isEmpty(),
        [&](QElapsedTimer& reloj) {
            if (mFTP_->FTPUploadFile(ruta, remoto)) return true;
            // A second attempt is considered only when the client reports that the first one
            // failed because replacing the file was unsafe. Any other failure ends here.
            if (!mFTP_->ReemplazoInseguro()) return false;
            // The server lets the file be replaced only by writing straight over it: the
            // operator decides; No keeps the file (the client's text says so). What the
            // refused try left on the server (named once) is told with the outcome of the
            // upload the operator agreed to.
            const QString dejado = mFTP_->Aviso();
            if (plataforma::MsgBox(QStringLiteral("El servidor no permite reemplazar ") + TextoAjeno(remoto) +
                                       QStringLiteral(" sin riesgo: si la subida falla, se pierde el archivo del "
                                                      "servidor.") +
                                       (mFTP_->PosibleIncompleto()
                                            ? QStringLiteral(" El archivo del servidor puede ser una subida incompleta "
                                                             "de esta estación.")
                                            : QString()) +
                                       QStringLiteral(" ¿Reemplazarlo igual?"),
                                   plataforma::vbQuestion | plataforma::vbYesNo | plataforma::vbDefaultButton2) !=
                plataforma::vbYes)
                return false;
            // The timer is restarted so the seconds reported cover only the upload the operator
            // agreed to, not the time spent in the question.
            reloj.restart();
            // Stored here so that Transferir reports it together with the outcome. Transferir
            // clears it before calling and after reporting.
            avisoPrevio_ = dejado;
            return mFTP_->FTPUploadFile(ruta, remoto, cFTP::Reemplazo::Directo);
        },
        QStringLiteral("Subida de archivos completa en "), QStringLiteral(" segundos."));
}

void frmMainFTP::Bajar() {
    const QString remoto = Seleccion();
    // Folders, "..", and an empty selection are not downloaded.
    if (remoto.isEmpty() || remoto == QStringLiteral("..") || EsCarpeta(remoto)) return;
    if (!NombreArchivoSimple(remoto)) {
        // A name of the server's listing that is no plain file name ("../x", "/x") is listed, never taken down.
        plataforma::MsgBox(QStringLiteral("El nombre \"") + TextoAjeno(remoto) +
                               QStringLiteral("\" que da el servidor no es un nombre de archivo válido: no se puede bajar."),
                           plataforma::vbExclamation | plataforma::vbOKOnly, QStringLiteral("Aviso al Operador"));
        return;
    }
    const QString local = plataforma::ServicioDialogos::Actual()
                              .GuardarArchivo(QStringLiteral("Bajar Archivo del Servidor"), QString(), QString())
                              .value_or(QString())
                              .trimmed();
    // An empty or cancelled save path skips the transfer and only refreshes.
    Transferir(!local.isEmpty(), [&](QElapsedTimer&) { return mFTP_->FTPDownloadFile(local, remoto); },
               QStringLiteral("Bajada completada en "), QStringLiteral(" Segundos."));
}

void frmMainFTP::Transferir(bool hay, const std::function<bool(QElapsedTimer&)>& transferencia, const QString& antes,
                            const QString& despues) {
    pb->setVisible(true);
    QElapsedTimer reloj;
    reloj.start();
    // With hay false, nothing is transferred and no message is shown. The bar is still shown,
    // hidden and the list refreshed.
    if (hay) {
        avisoPrevio_.clear();
        const bool ok = transferencia(reloj);
        // What the transfer (and a refused try before it) left on the server and could not
        // delete is told with it.
        QStringList avisos;
        // The leftover notice from a refused attempt is always reported. The client's own notice
        // is added only when the transfer succeeded.
        for (const QString& a : {avisoPrevio_, ok ? mFTP_->Aviso() : QString()})
            if (!a.isEmpty()) avisos << a;
        avisoPrevio_.clear();
        if (ok) {
            // Elapsed milliseconds become seconds with two decimals: 1534 ms gives 1.534, shown as
            // 1.53.
            plataforma::MsgBox(antes + vb::Format(reloj.elapsed() / 1000.0, QStringLiteral("###,##0.00")) + despues +
                               (avisos.isEmpty() ? QString() : QStringLiteral("\r\n") + avisos.join(u' ')));
        } else {
            plataforma::MsgBox(mFTP_->GetLastErrorMessage() +
                               (avisos.isEmpty() ? QString() : QStringLiteral("\r\n") + avisos.join(u' ')));
        }
    }
    pb->setVisible(false);
    // The listing is fetched again after every transfer, so an uploaded file appears in the list.
    RefrescarLista();
}

void frmMainFTP::Renombrar() {
    const QString nombre = Seleccion();
    // Only files are renamed. Folders, "..", and an empty selection are ignored.
    if (nombre.isEmpty() || nombre == QStringLiteral("..") || EsCarpeta(nombre)) return;
    const QString nuevo =
        plataforma::InputBox(QStringLiteral("Por favor ingrese un nuevo nombre para este archivo:")).trimmed();
    // A blank or cancelled input leaves the file as it is.
    if (nuevo.isEmpty()) return;
    if (mFTP_->RenameFTPFile(nombre, nuevo)) {
        plataforma::MsgBox(QStringLiteral("Se ha renombrado al archivo correctamente"));
        RefrescarLista();
    } else {
        plataforma::MsgBox(mFTP_->GetLastErrorMessage());
    }
}

void frmMainFTP::Eliminar() {
    const QString nombre = Seleccion();
    if (nombre.isEmpty() || nombre == QStringLiteral("..")) return;
    // (a name of the server's listing, kept on its line in the question and the message)
    if (plataforma::MsgBox(QStringLiteral("Esta usted seguro que desea eliminar") + TextoAjeno(nombre) + QStringLiteral("?"),
                           plataforma::vbQuestion | plataforma::vbYesNo,
                           QStringLiteral("Delete?")) != plataforma::vbYes)
        return;
    bool ok = false;
    QString aviso;
    // Whether a folder or a file is removed depends on the last listing, as in EsCarpeta.
    if (EsCarpeta(nombre)) {
        ok = mFTP_->RemoveFTPDirectory(nombre);
        aviso = QStringLiteral("El directorio ") + TextoAjeno(nombre) + QStringLiteral(" fue eliminado correctamente");
    } else {
        ok = mFTP_->DeleteFTPFile(nombre);
        aviso = QStringLiteral("El Archivo ") + TextoAjeno(nombre) + QStringLiteral(" fue eliminado correctamente.");
    }
    if (ok) {
        plataforma::MsgBox(aviso, plataforma::vbInformation);
        RefrescarLista();
    } else {
        plataforma::MsgBox(mFTP_->GetLastErrorMessage());
    }
}

void frmMainFTP::CrearDirectorio() {
    const QString nombre =
        plataforma::InputBox(QStringLiteral("Por Favor ingrese el nombre para el directorio:")).trimmed();
    if (nombre.isEmpty()) return;
    if (mFTP_->CreateFTPDirectory(nombre)) {
        // The new name is the operator's own input and is shown as typed.
        plataforma::MsgBox(QStringLiteral("El Directorio ") + nombre + QStringLiteral(" fue creado correctamente"),
                           plataforma::vbInformation);
        RefrescarLista();
    } else {
        plataforma::MsgBox(mFTP_->GetLastErrorMessage());
    }
}

void frmMainFTP::mFTP_FileTransferProgress(int32_t& lCurrentBytes, int32_t& lTotalBytes) {
    // The message window's bar is kept in step only outside batch mode.
    if (!gModoLote) {
        VentanaFrmMsg().pb->setMaximum(lTotalBytes);
        VentanaFrmMsg().pb->setMinimum(0);
    }
    pb->setMaximum(lTotalBytes);
    pb->setMinimum(0);
    // The value is set only while the count is below the total, so a transfer reported at exactly
    // its total does not move either bar to the end.
    if (lCurrentBytes < lTotalBytes) {
        pb->setValue(lCurrentBytes);
        if (!gModoLote) VentanaFrmMsg().pb->setValue(lCurrentBytes);
    }
}

frmMainFTP& MostrarVentanaFTP() {
    // The window is created on first use and reused afterwards. Every call shows it again.
    if (!Instancia()) Instancia() = new frmMainFTP();
    Instancia()->show();
    return *Instancia();
}

// Null when the window has not been created or has been destroyed.
frmMainFTP* VentanaFTPCargada() { return Instancia(); }

// Deleting null does nothing. The destructor closes the connection and resets the pointer, so a
// later MostrarVentanaFTP builds a new window.
void DescargarVentanaFTP() { delete Instancia(); }
