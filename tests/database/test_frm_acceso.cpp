// The connection dialog: registered connections of BASES.TXT, picking one,
// registering a new one after a trial connection, prompts, the ODBC program and
// the desktop entry.
#include "database/ConexionesRegistradas.h"
#include "database/frmAccesoVentana.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/Texto1252.h"
#include "prueba_db.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Fixture for the connection dialog on top of PruebaDB: it saves the desktop-folder environment
// variable and replaces the program launcher with one that records each launch. TearDown undoes
// both before the base teardown, so no test leaves either behind for the next.
class FrmAcceso : public PruebaDB {
protected:
    // The base setup runs first so the database layer is ready before anything else. The launcher
    // lambda appends each (program, arguments) pair to lanzados and returns true, so the code
    // under test sees every start succeed without any process being run.
    void SetUp() override {
        PruebaDB::SetUp();
        escritorioAnterior = qgetenv("KALDORINE_ESCRITORIO");
        FijarLanzador([this](const QString& programa, const QStringList& argumentos) {
            lanzados.emplace_back(programa, argumentos);
            return true;
        });
    }
    void TearDown() override {
        // The launcher lambda holds this, so it is cleared before the fixture goes away; a launch
        // after that point would otherwise write into a destroyed vector.
        FijarLanzador({});
        // qgetenv gives an empty array both for an unset variable and for one set to empty, so
        // both cases end with the variable removed.
        if (escritorioAnterior.isEmpty()) qunsetenv("KALDORINE_ESCRITORIO");
        else qputenv("KALDORINE_ESCRITORIO", escritorioAnterior);
        PruebaDB::TearDown();
    }
    // CarpetaPrograma is joined without a separator here, as in the desktop-entry cases, so its
    // result is expected to end with one.
    static QString Bases() { return plataforma::Entorno::CarpetaPrograma() + QStringLiteral("BASES.TXT"); }
    // Uses the same routine as the code under test, so sample lines have the file's own form; the
    // tests check passwords by deciphering them and never against a fixed ciphertext.
    static QString Cifrada(const QString& t) { return gLibFunciones().Encriptar(t); }
    // A sample BASES.TXT: a plain entry, one with a blank name, one with a port.
    void Muestra() {
        // Each line has five comma-separated fields: display name, database, user, enciphered
        // password, server. The blank-named entry must not appear in the list, and "srv01:1500"
        // carries a port after the colon.
        texto1252::EscribirArchivo(Bases(), {"EMPRESA1 / SRV01\\SQL2008,Empresa1,Empresa1," + Cifrada("Empresa1") +
                                                 ",SRV01\\SQL2008",
                                             " ,Oculta,Oculta," + Cifrada("Oculta") + ",SRV02",
                                             "VENTAS / SRV01,Ventas,Ventas," + Cifrada("clave") + ",srv01:1500"});
    }
    // Display texts in list order, compared as a whole so that both a skipped entry and a wrong
    // order show up.
    static QStringList Items(const frmAccesoVentana& f) {
        QStringList r;
        for (int i = 0; i < f.lstBases->count(); ++i) r << f.lstBases->item(i)->text();
        return r;
    }
    // Raw bytes as read in SetUp; TearDown writes them back unchanged.
    QByteArray escritorioAnterior;
    // One pair per launch, in call order.
    std::vector<std::pair<QString, QStringList>> lanzados;
};

}  // namespace

// With no BASES.TXT the list is empty and the boxes hold prompts. The port defaults to 1433, the
// password box is blank and masked, and the database prompt is fully selected so that typing
// replaces it.
TEST_F(FrmAcceso, SinArchivoListaVaciaYPromptsEnLasCajas) {
    frmAccesoVentana f;
    f.Form_Load();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Control de Acceso"));
    EXPECT_EQ(f.lstBases->count(), 0);
    EXPECT_EQ(f.TxtPuerto->text(), QStringLiteral("1433"));
    EXPECT_EQ(f.TxtUserId->text(), QStringLiteral("Ingrese el usuario"));
    EXPECT_EQ(f.TxtUserPassword->text(), QString());
    EXPECT_EQ(f.TxtDbName->text(), QStringLiteral("ingrese el nombre de la base de datos"));
    EXPECT_EQ(f.TxtServidor->text(), QStringLiteral("ingrese el nombre del servidor e instancia"));
    EXPECT_EQ(f.TxtDbName->selectedText(), f.TxtDbName->text());
    EXPECT_EQ(f.CboPlataformaDB->count(), 2);
    EXPECT_EQ(f.CboPlataformaDB->itemText(1), QStringLiteral("ORACLE"));
    EXPECT_EQ(f.TxtUserPassword->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(Mensajes().empty());
}

// The entry with a blank name is skipped. The first entry has no ":port" in its server, so the
// port box is left empty. ClaveEncontrada holds the deciphered password, not the stored text.
TEST_F(FrmAcceso, ListaDesdeElArchivoYElegirUnaConexion) {
    Muestra();
    frmAccesoVentana f;
    f.Form_Load();
    EXPECT_EQ(Items(f), (QStringList{"EMPRESA1 / SRV01\\SQL2008", "VENTAS / SRV01"}));
    // The first entry is loaded; login and password are typed each time.
    EXPECT_EQ(f.TxtServidor->text(), QStringLiteral("SRV01\\SQL2008"));
    EXPECT_EQ(f.TxtDbName->text(), QStringLiteral("Empresa1"));
    EXPECT_EQ(f.TxtUserId->text(), QStringLiteral("Ingrese el usuario"));
    EXPECT_EQ(f.TxtUserPassword->text(), QString());
    EXPECT_EQ(f.TxtPuerto->text(), QString());
    EXPECT_EQ(f.ClaveEncontrada, QStringLiteral("Empresa1"));

    // Selecting row 1 splits "srv01:1500" at the colon: the server box gets SRV01 (upper-cased)
    // and the port box gets 1500. User and password go to the *Encontrado fields, and the login
    // box is left blank.
    f.lstBases->setCurrentRow(1);
    EXPECT_EQ(f.TxtServidor->text(), QStringLiteral("SRV01"));
    EXPECT_EQ(f.TxtPuerto->text(), QStringLiteral("1500"));
    EXPECT_EQ(f.TxtDbName->text(), QStringLiteral("Ventas"));
    EXPECT_EQ(f.UsuarioEncontrado, QStringLiteral("Ventas"));
    EXPECT_EQ(f.ClaveEncontrada, QStringLiteral("clave"));
    EXPECT_TRUE(f.TxtUserId->text().isEmpty());

    // Back to the first: the port box shows the dialog's port, now 1500.
    f.lstBases->setCurrentRow(0);
    EXPECT_EQ(f.TxtServidor->text(), QStringLiteral("SRV01\\SQL2008"));
    EXPECT_EQ(f.TxtPuerto->text(), QStringLiteral("1500"));
    EXPECT_TRUE(Mensajes().empty());
}

// The single click selects and loads row 1. The double click then accepts: Aceptar is set, the
// dialog hides with Accepted, and the password box stays blank because only the entry's fields are
// loaded.
TEST_F(FrmAcceso, DobleClicCargaYAcepta) {
    Muestra();
    frmAccesoVentana f;
    f.Form_Load();
    f.show();
    // The window must be exposed so that visualItemRect has real geometry and the mouse events
    // land on the item.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    QListWidgetItem* segundo = f.lstBases->item(1);
    const QPoint centro = f.lstBases->visualItemRect(segundo).center();
    QTest::mouseClick(f.lstBases->viewport(), Qt::LeftButton, {}, centro);
    QTest::mouseDClick(f.lstBases->viewport(), Qt::LeftButton, {}, centro);
    EXPECT_TRUE(f.Aceptar);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(f.TxtDbName->text(), QStringLiteral("Ventas"));
    EXPECT_TRUE(f.TxtUserPassword->text().isEmpty());
}

// Aceptar is preset to true so the test shows that Escape clears it, not just that it keeps its
// default.
TEST_F(FrmAcceso, EscapeCancela) {
    frmAccesoVentana f;
    f.Form_Load();
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    f.Aceptar = true;
    QTest::keyClick(&f, Qt::Key_Escape);
    EXPECT_FALSE(f.Aceptar);
    EXPECT_FALSE(f.isVisible());
}

// Text that is only spaces counts as empty, so the prompt comes back and is selected again.
TEST_F(FrmAcceso, PromptsVuelvenAlVaciarLaCaja) {
    frmAccesoVentana f;
    f.Form_Load();
    f.TxtDbName->setText(QStringLiteral("Ventas"));
    EXPECT_EQ(f.TxtDbName->text(), QStringLiteral("Ventas"));
    f.TxtDbName->setText(QStringLiteral("   "));
    EXPECT_EQ(f.TxtDbName->text(), QStringLiteral("ingrese el nombre de la base de datos"));
    EXPECT_EQ(f.TxtDbName->selectedText(), f.TxtDbName->text());
    // The login box gets its prompt back only when it receives the focus.
    f.TxtUserId->setText(QString());
    EXPECT_EQ(f.TxtUserId->text(), QString());
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    // Focus-in events reach a widget only in the active window; processEvents then delivers them
    // before the check.
    f.activateWindow();
    f.TxtUserId->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(f.TxtUserId->text(), QStringLiteral("Ingrese el usuario"));
}

// The empty file only needs to exist at the ODBC program's path. gServidor and gUsuario are preset
// so the test can check that the trial connection leaves them as they were. antes lets the test
// prove the file was only appended to.
TEST_F(FrmAcceso, RegistrarUnaConexionNueva) {
    Muestra();
    CrearBase("NUEVA");
    QFile odbc(plataforma::Entorno::CarpetaPrograma() + QStringLiteral("Dormesta.exe"));
    ASSERT_TRUE(odbc.open(QIODevice::WriteOnly));
    odbc.close();
    gBaseDatos->gServidor = QStringLiteral("SRV");
    gBaseDatos->gUsuario = QStringLiteral("u1");
    const QByteArray antes = soporte::LeerArchivo(Bases());

    frmAccesoVentana f;
    f.Form_Load();
    // Worked case: " (localdb) " is trimmed to "(localdb)" for the server field and upper-cased in
    // the name, giving "NUEVA / (LOCALDB)". The typed login "otro" is not stored; user and
    // password are both written as the database name. With an empty port nothing follows the
    // server.
    f.TxtServidor->setText(QStringLiteral(" (localdb) "));
    f.TxtDbName->setText(QStringLiteral("Nueva"));
    f.TxtUserId->setText(QStringLiteral("otro"));
    f.TxtPuerto->setText(QString());
    QTest::mouseClick(f.CmdRegistrar, Qt::LeftButton);
    EXPECT_TRUE(Mensajes().empty());

    // One line appended, in the file's form: the password enciphered.
    const QByteArray despues = soporte::LeerArchivo(Bases());
    ASSERT_TRUE(despues.startsWith(antes));
    const QString linea = QString::fromLatin1(despues.mid(antes.size()));
    // Lines end with CR LF, and the text is read as Latin-1 to match the single-byte file.
    ASSERT_TRUE(linea.endsWith(QStringLiteral("\r\n")));
    const QStringList campos = linea.chopped(2).split(QLatin1Char(','));
    ASSERT_EQ(campos.size(), 5);
    EXPECT_EQ(campos[0], QStringLiteral("NUEVA / (LOCALDB)"));
    EXPECT_EQ(campos[1], QStringLiteral("Nueva"));
    EXPECT_EQ(campos[2], QStringLiteral("Nueva"));
    EXPECT_EQ(gLibFunciones().Desencriptar(campos[3]), QStringLiteral("Nueva"));
    EXPECT_EQ(campos[4], QStringLiteral("(localdb)"));

    // The ODBC program, started for the new connection.
    ASSERT_EQ(lanzados.size(), 1u);
    EXPECT_EQ(lanzados[0].first, plataforma::Entorno::CarpetaPrograma() + QStringLiteral("Dormesta.exe"));
    // A single argument naming server and database for the new connection.
    EXPECT_EQ(lanzados[0].second, QStringList{QStringLiteral("Server=(localdb);DB=Nueva;")});
    // The trial connection succeeded: the connection layer keeps its values, and the
    // connection is closed.
    EXPECT_EQ(gBaseDatos->gServidor, QStringLiteral("SRV"));
    EXPECT_EQ(gBaseDatos->gUsuario, QStringLiteral("u1"));
    EXPECT_EQ(gBaseDatos->gCnn->State(), ado::adStateClosed);
    // The list is refilled and its first entry loaded, with the port Registrar read.
    EXPECT_EQ(Items(f), (QStringList{"EMPRESA1 / SRV01\\SQL2008", "VENTAS / SRV01", "NUEVA / (LOCALDB)"}));
    EXPECT_EQ(f.TxtDbName->text(), QStringLiteral("Empresa1"));
    EXPECT_EQ(f.TxtUserId->text(), QString());
    EXPECT_EQ(f.TxtPuerto->text(), QStringLiteral("1433"));

    // The same again: already registered, nothing written.
    f.TxtServidor->setText(QStringLiteral("(localdb)"));
    // The lowercase "nueva" still matches the stored entry, so the duplicate check ignores case.
    // The user is told, the file keeps its bytes, and nothing else is launched.
    f.TxtDbName->setText(QStringLiteral("nueva"));
    f.CmdRegistrar->click();
    const auto m = Mensajes();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].texto, QStringLiteral("La conexion que intenta registrar ya existe "));
    EXPECT_EQ(m[0].titulo, QStringLiteral("Atencion"));
    EXPECT_EQ(m[0].icono(), plataforma::vbInformation);
    EXPECT_EQ(soporte::LeerArchivo(Bases()), despues);
    EXPECT_EQ(lanzados.size(), 1u);
}

// Two cases put a comma in the base or the server, which would break the file's field split. The
// third names a missing database, so the trial connection fails. In no case is BASES.TXT created
// or anything launched.
TEST_F(FrmAcceso, RegistrarRechazaComasYBasesInexistentes) {
    frmAccesoVentana f;
    f.Form_Load();
    struct Caso {
        QString servidor, base, mensaje, titulo;
    };
    const Caso casos[] = {
        {"(localdb)", "Una,Otra", MensajeCampoBasesInvalido(), "Atencion"},
        {"SRV,2", "Base", MensajeCampoBasesInvalido(), "Atencion"},
        {"(localdb)", "NOEXISTE",
         "NO SE PUDO CONECTAR AL SERVIDOR (localdb) VERIFIQUE EL NOMBRE DE USUARIO Y PASSWORD INGRESADO",
         "AVISO AL OPERADOR"},
    };
    for (const Caso& c : casos) {
        Guion().Limpiar();
        // The message list is reset for every case. The queued No answers the connection layer's
        // retry question for the case that reaches it, so only one attempt is made.
        Guion().ResponderMensaje(plataforma::vbNo);  // the connection layer's "try again?"
        f.TxtServidor->setText(c.servidor);
        f.TxtDbName->setText(c.base);
        f.CmdRegistrar->click();
        const auto m = Mensajes();
        // back() is taken because the dialog's own message comes after any messages the connection
        // layer showed first.
        ASSERT_FALSE(m.empty()) << c.base.toStdString();
        EXPECT_EQ(m.back().texto, c.mensaje);
        EXPECT_EQ(m.back().titulo, c.titulo);
        EXPECT_FALSE(QFile::exists(Bases()));
    }
    // The connection layer took the typed values for its own attempt.
    EXPECT_EQ(gBaseDatos->gDBName, QStringLiteral("NOEXISTE"));
    EXPECT_FALSE(gBaseDatos->gOpenFlag);
    EXPECT_TRUE(lanzados.empty());
}

// Worked case: " srv01:1500 " and " Ventas " are trimmed, the ":1500" is dropped and both parts
// are upper-cased, giving "VENTAS / SRV01".
TEST_F(FrmAcceso, NombreCompuestoSinPuerto) {
    frmAccesoVentana f;
    f.Form_Load();
    f.TxtServidor->setText(QStringLiteral(" srv01:1500 "));
    f.TxtDbName->setText(QStringLiteral(" Ventas "));
    EXPECT_EQ(f.NombreCompuesto(), QStringLiteral("VENTAS / SRV01"));
}

// Every field is trimmed. With the last argument true, the server is stored with a leading '#', so
// "ORA1 " becomes "#ORA1". A comma or a line break in the name or the server throws ErrorVB and
// writes nothing, so the file still has one line afterwards.
TEST_F(FrmAcceso, GrabarConexionBases) {
    GrabarConexionBases(QStringLiteral(" ORCL / ORA1 "), QStringLiteral("orcl "), QStringLiteral(" usr"),
                        QStringLiteral("secreto"), QStringLiteral("ORA1 "), QString(), true);
    const QStringList lineas = texto1252::LeerLineas(Bases());
    ASSERT_EQ(lineas.size(), 1);
    const QStringList c = lineas[0].split(QLatin1Char(','));
    ASSERT_EQ(c.size(), 5);
    EXPECT_EQ(c[0], QStringLiteral("ORCL / ORA1"));
    EXPECT_EQ(c[1], QStringLiteral("orcl"));
    EXPECT_EQ(c[2], QStringLiteral("usr"));
    EXPECT_EQ(gLibFunciones().Desencriptar(c[3]), QStringLiteral("secreto"));
    EXPECT_EQ(c[4], QStringLiteral("#ORA1"));

    for (const QString& malo : {QStringLiteral("a,b"), QStringLiteral("a\r\nb"), QStringLiteral("a\nb")}) {
        EXPECT_THROW(GrabarConexionBases(malo, QStringLiteral("b"), QStringLiteral("u"), QStringLiteral("p"),
                                         QStringLiteral("s"), QString(), false),
                     plataforma::ErrorVB);
        EXPECT_THROW(GrabarConexionBases(QStringLiteral("n"), QStringLiteral("b"), QStringLiteral("u"),
                                         QStringLiteral("p"), malo, QString(), false),
                     plataforma::ErrorVB);
    }
    EXPECT_EQ(texto1252::LeerLineas(Bases()).size(), 1);
    // A password holding a comma is stored enciphered, so the line stays whole.
    GrabarConexionBases(QStringLiteral("N"), QStringLiteral("B"), QStringLiteral("U"), QStringLiteral("a,b"),
                        QStringLiteral("S"), QString(), false);
    // LeerConexionesBases returns two entries, and Clave holds the stored, enciphered text.
    ASSERT_EQ(LeerConexionesBases(Bases()).size(), 2u);
    EXPECT_EQ(gLibFunciones().Desencriptar(LeerConexionesBases(Bases())[1].Clave), QStringLiteral("a,b"));
}

// The trial connection returns true for an existing database and false for a missing one, and
// closes the connection both times. gOpenFlag is preset to true to show that a successful trial
// leaves it set.
TEST_F(FrmAcceso, ConexionDePrueba) {
    CrearBase("PRUEBA");
    gBaseDatos->gOpenFlag = true;
    EXPECT_TRUE(ExisteBaseDeDatos("(localdb)", "PRUEBA", "PRUEBA", "PRUEBA", "SQLOLEDB"));
    EXPECT_EQ(gBaseDatos->gCnn->State(), ado::adStateClosed);
    EXPECT_TRUE(gBaseDatos->gOpenFlag);
    EXPECT_FALSE(ExisteBaseDeDatos("(localdb)", "FALTA", "FALTA", "FALTA", "SQLOLEDB"));
    EXPECT_EQ(gBaseDatos->gCnn->State(), ado::adStateClosed);
}

// The result depends on whether the program starts, not on its exit status: exit code 3 still
// returns true with no error. A program that cannot be started returns false with the fixed
// message.
TEST_F(FrmAcceso, EjecutarCmdRegDB) {
    QString error;
    EXPECT_TRUE(EjecutarCmdRegDB(QStringLiteral("/bin/sh -c \"exit 3\""), error));
    EXPECT_TRUE(error.isEmpty());
    EXPECT_FALSE(EjecutarCmdRegDB(QStringLiteral("/no/existe/programa --x"), error));
    EXPECT_EQ(error, QStringLiteral("Error al ejecutar el comando"));
}

// The environment variable sends the desktop entry into the test folder. The three program folders
// cover a plain path, a path with a space (Exec quoted) and a path with '$', which is written as
// backslash-backslash-dollar inside the quotes, as the desktop-entry format requires. Path and
// Icon stay unquoted.
TEST_F(FrmAcceso, AccesoDirectoEnElEscritorio) {
    const QString escritorio = soporte::PruebaConCarpeta::Carpeta() + QStringLiteral("Escritorio");
    qputenv("KALDORINE_ESCRITORIO", escritorio.toLocal8Bit());
    DB_Dll::FijarNombrePrograma(QStringLiteral("KALDORINE"));
    struct Caso {
        QString carpeta, exec;
    };
    const QString base = plataforma::Entorno::CarpetaPrograma();
    const Caso casos[] = {
        {base, base + "KALDORINE"},
        {base + "Mi Programa/", "\"" + base + "Mi Programa/KALDORINE\""},
        {base + "a$b/", "\"" + base + "a\\\\$b/KALDORINE\""},
    };
    for (const Caso& c : casos) {
        plataforma::Entorno::FijarCarpetaPrograma(c.carpeta);
        // No Form_Load is called: the shortcut button works without the list being filled.
        frmAccesoVentana f;
        f.CmdLineaComando->click();
        const QString ruta = escritorio + QStringLiteral("/Bomvarda.desktop");
        ASSERT_TRUE(QFile::exists(ruta));
        EXPECT_EQ(QString::fromUtf8(soporte::LeerArchivo(ruta)),
                  "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Bomvarda\nExec=" + c.exec + "\nPath=" +
                      c.carpeta + "\nIcon=" + c.carpeta + "KALDORINE\nTerminal=false\n");
        // Each click overwrites the same file, which must be executable by its owner; the folder
        // ends with a single entry.
        EXPECT_TRUE(QFile::permissions(ruta) & QFileDevice::ExeOwner);
    }
    EXPECT_TRUE(Mensajes().empty());
    EXPECT_EQ(QDir(escritorio).entryList(QDir::Files).size(), 1);
}

// OpenServerADODB shows the dialog modally here, so the singleShot callback runs inside that modal
// loop. It records what the boxes show, which are the connection layer's values rather than the
// loaded entry's, then double-clicks the only entry. After acceptance the layer takes that entry's
// server and database with an empty user and leaves the connection open.
TEST_F(FrmAcceso, LaConexionPideLosDatosEnLaVentana) {
    CrearBase("PRUEBA");
    texto1252::EscribirArchivo(Bases(), {"PRUEBA / (LOCALDB),PRUEBA,PRUEBA," + Cifrada("PRUEBA") + ",(localdb)"});
    QStringList vistos;
    QTimer::singleShot(0, [&] {
        frmAccesoVentana* w = nullptr;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (auto* v = qobject_cast<frmAccesoVentana*>(t); v && v->isVisible()) w = v;
        ASSERT_NE(w, nullptr);  // (no window: the modal wait has nothing to end)
        // The boxes hold the connection layer's current values over the loaded entry.
        vistos << w->TxtDbName->text() << w->TxtServidor->text() << w->TxtUserId->text()
               << w->TxtUserPassword->text() << w->lstBases->item(0)->text();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        const QPoint centro = w->lstBases->visualItemRect(w->lstBases->item(0)).center();
        QTest::mouseClick(w->lstBases->viewport(), Qt::LeftButton, {}, centro);
        QTest::mouseDClick(w->lstBases->viewport(), Qt::LeftButton, {}, centro);
        // Rejects if the double click did not close the dialog, so the modal wait always ends and
        // the checks after it run.
        if (w->isVisible()) w->reject();
    });
    DB_Dll& db = *gBaseDatos;
    db.gServidor = "SRV";
    db.gDBName = "OTRA";
    db.gUsuario = "u1";
    db.gUserPassWord = "p1";
    db.OpenServerADODB(true, ado::adUseClient, QString(), false, true);
    EXPECT_EQ(vistos, (QStringList{"OTRA", "SRV", "u1", "p1", "PRUEBA / (LOCALDB)"}));
    EXPECT_TRUE(db.gOpenFlag);
    EXPECT_EQ(db.gServidor, QStringLiteral("(localdb)"));
    EXPECT_EQ(db.gDBName, QStringLiteral("PRUEBA"));
    EXPECT_EQ(db.gUsuario, QString());
    EXPECT_EQ(db.gCnn->State(), ado::adStateOpen);
    EXPECT_TRUE(Mensajes().empty());
}

// A folder at the BASES.TXT path makes the write fail. Registration still launches the ODBC
// program and closes the trial connection, and shows one OK-only message that carries the error
// number; the list stays empty because no file could be read.
TEST_F(FrmAcceso, FalloAlGrabarSeInformaYSigueElRegistro) {
    CrearBase("NUEVA");
    QFile odbc(plataforma::Entorno::CarpetaPrograma() + QStringLiteral("Dormesta.exe"));
    ASSERT_TRUE(odbc.open(QIODevice::WriteOnly));
    odbc.close();
    // BASES.TXT cannot be written: a folder stands in its place.
    ASSERT_TRUE(QDir().mkpath(Bases()));
    frmAccesoVentana f;
    f.Form_Load();
    f.TxtServidor->setText(QStringLiteral("(localdb)"));
    f.TxtDbName->setText(QStringLiteral("NUEVA"));
    f.CmdRegistrar->click();
    const auto m = Mensajes();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_TRUE(m[0].texto.startsWith(QStringLiteral("SQL Server start failed.  \rSQL-DMO error:   75 "))) << m[0].texto.toStdString();
    EXPECT_EQ(m[0].botones(), plataforma::vbOKOnly);
    EXPECT_EQ(lanzados.size(), 1u);
    EXPECT_EQ(gBaseDatos->gCnn->State(), ado::adStateClosed);
    EXPECT_EQ(f.lstBases->count(), 0);
}
