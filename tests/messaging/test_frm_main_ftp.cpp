// The FTP browser window driven against real FTP servers on 127.0.0.1 (pyftpdlib,
// vsftpd, a scripted server that stalls or lists hostile names), with scripted dialogs.
#include "messaging/cFTP.h"
#include "messaging/frmMainFTP.h"
#include "platform/entorno.h"
#include "platform/dialogos.h"
#include "platform/lib/Cifrado.h"
#include "platform/red.h"
#include "servidor_ftp.h"
#include "support/soporte.h"

#include <QDir>
#include <QRegularExpression>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

using servidor_ftp::Bytes;
using servidor_ftp::kClave;
using servidor_ftp::kUsuario;
using plataforma::vbCritical;
using plataforma::vbInformation;
using plataforma::vbNo;
using plataforma::vbQuestion;
using plataforma::vbYes;
using plataforma::vbYesNo;

class VentanaFtp : public FtpReal {
protected:
    void SetUp() override {
        FtpReal::SetUp();
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Ruta(QStringLiteral("ajustes")));
        qputenv("KALDORINE_ARCHIVO_CLAVE", Ruta(QStringLiteral("kaldorine.clave")).toUtf8());
    }
    void TearDown() override {
        qunsetenv("KALDORINE_ARCHIVO_CLAVE");
        FtpReal::TearDown();
    }
    std::unique_ptr<frmMainFTP> Abrir(const QString& clave = kClave) {
        auto v = std::make_unique<frmMainFTP>();
        v->Puerto = puerto_;
        v->txtServer->setText(QStringLiteral("127.0.0.1"));
        v->txtUser->setText(kUsuario);
        v->txtPassword->setText(clave);
        return v;
    }
    static QStringList Filas(const frmMainFTP& v) {
        QStringList r;
        for (int i = 0; i < v.lv->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* it = v.lv->topLevelItem(i);
            r << it->text(0) + "|" + it->text(1);
        }
        return r;
    }
    static void Elegir(frmMainFTP& v, const QString& nombre) {
        v.lv->clearSelection();
        for (int i = 0; i < v.lv->topLevelItemCount(); ++i)
            if (v.lv->topLevelItem(i)->text(0) == nombre) v.lv->topLevelItem(i)->setSelected(true);
    }
    static QString Ultimo(plataforma::GuionDialogos& g) {
        const auto m = g->mensajes();
        return m.empty() ? QString() : m.back().texto;
    }
};

TEST_F(VentanaFtp, CargaConectaYRecuerdaLaConexion) {
    plataforma::GuionDialogos guion;
    {
        frmMainFTP v;
        EXPECT_EQ(v.windowTitle(), "No Conectado.");
        EXPECT_TRUE(v.txtServer->text().isEmpty());
        EXPECT_TRUE(v.txtPassword->text().isEmpty());
        // The options show the modes in force: passive, binary.
        EXPECT_TRUE(v.optPassive->isChecked());
        EXPECT_TRUE(v.optBin->isChecked());
        // The window is never smaller than its design (8925 x 7185 twips).
        EXPECT_GE(v.width(), 595);
        EXPECT_GE(v.height(), 479);
    }
    // A failed connection: its own message; nothing remembered.
    auto mala = Abrir(QStringLiteral("equivocada"));
    mala->cmdConnect->click();
    ASSERT_EQ(guion->mensajes().size(), 1u);
    EXPECT_EQ(guion->mensajes()[0].texto, "No se pudo conectar");
    EXPECT_EQ(guion->mensajes()[0].titulo, "Aviso al Operador");
    EXPECT_EQ(guion->mensajes()[0].icono(), vbCritical);
    EXPECT_FALSE(QSettings(QSettings::IniFormat, QSettings::UserScope, "ROZERAridore", "ROZERAridore")
                     .contains(QStringLiteral("Settings/Server")));

    QDir().mkpath(EnServidor("carpeta"));
    Escribir(EnServidor("archivo.txt"), "hola");
    auto v = Abrir();
    v->cmdConnect->click();
    EXPECT_TRUE(v->windowTitle().startsWith("Conectado a 127.0.0.1 como envios a la hora: ")) << v->windowTitle().toStdString();
    EXPECT_EQ(v->TxtDir->text(), "/");
    const QStringList filas = Filas(*v);
    ASSERT_EQ(filas.size(), 3);
    EXPECT_EQ(filas[0], "..|");
    EXPECT_TRUE(filas.contains("carpeta|< DIRECTORIO >"));
    EXPECT_TRUE(filas.contains("archivo.txt|4"));

    // Server and user in the clear, the password enciphered; a new window reads them back.
    QSettings s(QSettings::IniFormat, QSettings::UserScope, "ROZERAridore", "ROZERAridore");
    EXPECT_EQ(s.value("Settings/Server").toString(), "127.0.0.1");
    EXPECT_EQ(s.value("Settings/User").toString(), kUsuario);
    const QString guardada = s.value("Settings/Password").toString();
    EXPECT_FALSE(guardada.isEmpty());
    EXPECT_FALSE(guardada.contains(kClave));
    frmMainFTP otra;
    EXPECT_EQ(otra.txtServer->text(), "127.0.0.1");
    EXPECT_EQ(otra.txtUser->text(), kUsuario);
    EXPECT_EQ(otra.txtPassword->text(), kClave);

    v->cmdDisconnect->click();
    EXPECT_EQ(v->windowTitle(), "No Conectado");
    EXPECT_EQ(v->lv->topLevelItemCount(), 0);
    EXPECT_EQ(v->TxtDir->text(), "/");
}

TEST(VentanaFtpMarcas, AtributosDeUnArchivo) {
    EXPECT_EQ(frmMainFTP::MarcasAtributos(true, false, false, false, false, false, true, false, false),
              " A  -  -  -  -  -  R  -  - ");
    EXPECT_EQ(frmMainFTP::MarcasAtributos(true, true, true, true, true, true, true, true, true),
              " A  C  D  H  N  O  R  S  T ");
}

TEST_F(VentanaFtp, RecorreCarpetas) {
    QDir().mkpath(EnServidor("a/b"));
    plataforma::GuionDialogos guion;
    auto v = Abrir();
    v->cmdConnect->click();
    // Double click on a folder enters it; ".." goes up.
    Elegir(*v, "a");
    emit v->lv->itemDoubleClicked(v->lv->selectedItems().first(), 0);
    EXPECT_EQ(v->TxtDir->text(), "/a");
    EXPECT_EQ(Filas(*v), (QStringList{"..|", "b|< DIRECTORIO >"}));
    Elegir(*v, "..");
    emit v->lv->itemDoubleClicked(v->lv->selectedItems().first(), 0);
    EXPECT_EQ(v->TxtDir->text(), "/");
    // Enter on a folder typed by name; one that does not exist changes nothing and says nothing.
    v->TxtDir->setText(QStringLiteral("/a/b"));
    QTest::keyClick(v->TxtDir, Qt::Key_Return);
    EXPECT_EQ(v->TxtDir->text(), "/a/b");
    EXPECT_EQ(Filas(*v), QStringList{"..|"});
    v->TxtDir->setText(QStringLiteral("/no-existe"));
    QTest::keyClick(v->TxtDir, Qt::Key_Return);
    EXPECT_EQ(v->TxtDir->text(), "/no-existe");
    v->cmdRefresh->click();
    EXPECT_EQ(v->TxtDir->text(), "/a/b");
    EXPECT_TRUE(guion->mostrados.empty());
}

TEST_F(VentanaFtp, SubeBajaRenombraBorraYCreaCarpetas) {
    QDir().mkpath(EnServidor("vieja"));
    Escribir(Local("subir.bin"), Bytes(1000));
    plataforma::GuionDialogos guion;
    auto v = Abrir();
    v->cmdConnect->click();

    // Upload through the open dialog.
    guion->ResponderArchivo(Local("subir.bin"));
    v->cmdUpload->click();
    EXPECT_TRUE(Ultimo(guion).startsWith("Subida de archivos completa en ")) << Ultimo(guion).toStdString();
    EXPECT_TRUE(Ultimo(guion).endsWith(" segundos."));
    EXPECT_EQ(soporte::LeerArchivo(EnServidor("subir.bin")), Bytes(1000));
    EXPECT_FALSE(v->pb->isVisible());
    EXPECT_TRUE(Filas(*v).contains("subir.bin|1000"));

    // Download through the save dialog.
    Elegir(*v, "subir.bin");
    guion->ResponderArchivo(Local("bajado.bin"));
    v->cmdDownload->click();
    EXPECT_TRUE(Ultimo(guion).startsWith("Bajada completada en "));
    EXPECT_TRUE(Ultimo(guion).endsWith(" Segundos."));
    EXPECT_EQ(soporte::LeerArchivo(Local("bajado.bin")), Bytes(1000));

    // Rename a file; a folder selected does nothing.
    Elegir(*v, "subir.bin");
    guion->ResponderEntrada(QStringLiteral("  renombrado.bin "));
    v->cmdRename->click();
    EXPECT_EQ(Ultimo(guion), "Se ha renombrado al archivo correctamente");
    EXPECT_TRUE(QFileInfo::exists(EnServidor("renombrado.bin")));
    const size_t antes = guion->mostrados.size();
    Elegir(*v, "vieja");
    v->cmdRename->click();
    v->cmdDownload->click();
    Elegir(*v, "..");
    v->cmdDelete->click();
    EXPECT_EQ(guion->mostrados.size(), antes);

    // Create a folder; creating it again shows the server's answer.
    guion->ResponderEntrada(QStringLiteral("nueva"));
    v->cmdCreateDir->click();
    EXPECT_EQ(Ultimo(guion), "El Directorio nueva fue creado correctamente");
    EXPECT_EQ(guion->mensajes().back().icono(), vbInformation);
    EXPECT_TRUE(QFileInfo(EnServidor("nueva")).isDir());
    guion->ResponderEntrada(QStringLiteral("nueva"));
    v->cmdCreateDir->click();
    EXPECT_EQ(Ultimo(guion), v->mFTP().GetLastErrorMessage());
    EXPECT_TRUE(Ultimo(guion).startsWith("550")) << Ultimo(guion).toStdString();

    // Delete asks first; No keeps the file.
    Elegir(*v, "renombrado.bin");
    guion->ResponderMensaje(vbNo);
    v->cmdDelete->click();
    EXPECT_EQ(guion->mensajes().back().texto, "Esta usted seguro que desea eliminarrenombrado.bin?");
    EXPECT_EQ(guion->mensajes().back().titulo, "Delete?");
    EXPECT_EQ(guion->mensajes().back().estilo, vbQuestion | vbYesNo);
    EXPECT_TRUE(QFileInfo::exists(EnServidor("renombrado.bin")));
    Elegir(*v, "renombrado.bin");
    guion->ResponderMensaje(vbYes);
    v->cmdDelete->click();
    EXPECT_EQ(Ultimo(guion), "El Archivo renombrado.bin fue eliminado correctamente.");
    EXPECT_FALSE(QFileInfo::exists(EnServidor("renombrado.bin")));
    Elegir(*v, "vieja");
    guion->ResponderMensaje(vbYes);
    v->cmdDelete->click();
    EXPECT_EQ(Ultimo(guion), "El directorio vieja fue eliminado correctamente");
    EXPECT_FALSE(QFileInfo::exists(EnServidor("vieja")));

    // A cancelled dialog still refreshes the list and leaves the bar hidden.
    v->cmdUpload->click();
    EXPECT_FALSE(v->pb->isVisible());
}

TEST_F(VentanaFtp, ReemplazarSinRiesgoSoloConLaRespuestaDelOperador) {
    // An account that may store but neither rename nor delete (pyftpdlib "elrw"): the first
    // upload tries the renames of the folder with an empty file, whose rename is refused;
    // then the window asks: No keeps the old file and says so, Yes writes over it. The
    // empty file, which the server does not let be deleted, is named once, in the message
    // that ends that upload; no copy of the file's contents is left anywhere.
    servidor_ftp::Detener(servidor_);
    ASSERT_TRUE(servidor_ftp::IniciarServidorConPermisos(servidor_, raiz_, QStringLiteral("elrw"), false, puerto_));
    Escribir(EnServidor("viejo.bin"), "once bytes.");
    Escribir(Local("viejo.bin"), Bytes(300000));
    Escribir(Local("nuevo.bin"), Bytes(2000));
    plataforma::GuionDialogos guion;
    auto v = Abrir();
    v->cmdConnect->click();

    const QString pregunta = QStringLiteral("El servidor no permite reemplazar viejo.bin sin riesgo: si la subida falla, "
                                            "se pierde el archivo del servidor. ¿Reemplazarlo igual?");
    const QRegularExpression resto(QStringLiteral("\\sEl archivo vacío con que se probó si el servidor renombra quedó en el "
                                                  "servidor como /(\\.kal-[0-9a-f-]+\\.part) \\(550 Not enough "
                                                  "privileges\\.\\)\\.$"));
    QString prueba;
    for (const int respuesta : {vbNo, vbYes}) {
        SCOPED_TRACE(respuesta);
        const size_t antes = guion->mensajes().size();
        guion->ResponderArchivo(Local("viejo.bin"));
        guion->ResponderMensaje(respuesta);
        v->cmdUpload->click();
        const auto m = guion->mensajes();
        ASSERT_EQ(m.size(), antes + 2);
        EXPECT_EQ(m[antes].texto, pregunta);
        EXPECT_EQ(m[antes].estilo, vbQuestion | vbYesNo | plataforma::vbDefaultButton2);
        const QRegularExpressionMatch nombrado = resto.match(m[antes + 1].texto);
        EXPECT_EQ(nombrado.hasMatch(), respuesta == vbNo) << m[antes + 1].texto.toStdString();
        if (respuesta == vbNo) {
            prueba = nombrado.captured(1);
            EXPECT_EQ(m[antes + 1].texto.toStdString(),
                      ("FtpOpenFile:PutFile error code: 0 Message: El servidor no permite reemplazar viejo.bin sin riesgo "
                       "(no deja poner la subida en su lugar: 550 Not enough privileges.): si la subida fallara a "
                       "medias, se perdería el archivo del servidor. El archivo del servidor no se cambió. El archivo "
                       "vacío con que se probó si el servidor renombra quedó en el servidor como /" +
                       prueba + " (550 Not enough privileges.).")
                          .toStdString());
            EXPECT_EQ(soporte::LeerArchivo(EnServidor("viejo.bin")), "once bytes.");
        } else {
            EXPECT_EQ(m[antes + 1].texto.left(31), "Subida de archivos completa en ");
            EXPECT_TRUE(m[antes + 1].texto.endsWith(QStringLiteral(" segundos."))) << m[antes + 1].texto.toStdString();
            EXPECT_EQ(soporte::LeerArchivo(EnServidor("viejo.bin")), Bytes(300000));
        }
    }
    ASSERT_FALSE(prueba.isEmpty());
    EXPECT_EQ(soporte::LeerArchivo(EnServidor(prueba)), "");
    // A new name goes up at once, naming nothing.
    guion->ResponderArchivo(Local("nuevo.bin"));
    v->cmdUpload->click();
    EXPECT_TRUE(Ultimo(guion).startsWith("Subida de archivos completa en ")) << Ultimo(guion).toStdString();
    EXPECT_TRUE(Ultimo(guion).endsWith(QStringLiteral(" segundos."))) << Ultimo(guion).toStdString();
    EXPECT_EQ(soporte::LeerArchivo(EnServidor("nuevo.bin")), Bytes(2000));
    EXPECT_EQ(QDir(raiz_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
              (QStringList{prueba, "nuevo.bin", "viejo.bin"}));
    QStringList filas = Filas(*v);
    filas.sort();
    EXPECT_EQ(filas, (QStringList{"..|", prueba + "|0", "nuevo.bin|2000", "viejo.bin|300000"}));
    // A workstation new to the folder (connected anew) whose operator agrees at once: the
    // empty file of its test is named in the message that ends the upload.
    QDir(plataforma::Entorno::CarpetaPredeterminada() + QStringLiteral("carpetas-ftp")).removeRecursively();
    v->cmdDisconnect->click();
    v->cmdConnect->click();
    guion->ResponderArchivo(Local("viejo.bin"));
    guion->ResponderMensaje(vbYes);
    v->cmdUpload->click();
    EXPECT_TRUE(Ultimo(guion).startsWith("Subida de archivos completa en ")) << Ultimo(guion).toStdString();
    const QRegularExpressionMatch otra = resto.match(Ultimo(guion));
    ASSERT_TRUE(otra.hasMatch()) << Ultimo(guion).toStdString();
    EXPECT_NE(otra.captured(1), prueba);
    EXPECT_EQ(soporte::LeerArchivo(EnServidor(otra.captured(1))), "");
}

TEST_F(VentanaFtp, LoSubidoQueNoSePuedeBorrarSeNombraEnElMensaje) {
    // The server cuts the upload midway and refuses every DELE: the message names what stayed.
    QProcess guionFtp;
    int puerto = 0;
    ASSERT_TRUE(servidor_ftp::IniciarServidorGuion(guionFtp, {"--modo", "corta-subida", "--sin-borrar"}, puerto));
    Escribir(Local("sube.bin"), Bytes(2 * 1024 * 1024));
    plataforma::GuionDialogos guion;
    auto v = Abrir();
    v->Puerto = puerto;
    v->cmdConnect->click();
    guion->ResponderArchivo(Local("sube.bin"));
    v->cmdUpload->click();
    EXPECT_TRUE(Ultimo(guion).contains(QStringLiteral("Lo ya subido quedó en el servidor como /.kal-")))
        << Ultimo(guion).toStdString();
    EXPECT_TRUE(Ultimo(guion).endsWith(QStringLiteral(".part (550 Permission denied.)."))) << Ultimo(guion).toStdString();
    // The list shows it (beside the empty file of the test of renames, which the server
    // kept too): the name in the message is the row's.
    const QStringList filas = Filas(*v).filter(QRegularExpression(QStringLiteral("\\|[1-9][0-9]*$")));
    ASSERT_EQ(filas.size(), 1) << Filas(*v).join(u' ').toStdString();
    EXPECT_TRUE(Ultimo(guion).contains(u'/' + filas[0].section(u'|', 0, 0) + QStringLiteral(" ("))) << filas[0].toStdString();
    servidor_ftp::Detener(guionFtp);
}

TEST_F(VentanaFtp, ElMensajeDeUnaSubidaDiceLoQueTieneElServidor) {
    // Scripted servers that answer as if all went well: one keeps 29/30 of the upload and
    // answers "226", one answers "250" to a rename that moved nothing; and one sends a line
    // unasked before its answer to RNFR, and does rename. The window asks nothing: its one
    // message says what the server holds, and the list shows it.
    Escribir(Local("viejo.bin"), Bytes(3000000));
    const QString noSeCambio = QStringLiteral(" El archivo del servidor no se cambió.");
    struct Caso {
        const char* cual;
        QStringList argumentos;
        QString mensaje;  // its beginning, for a success
        QString fila;
    };
    const Caso casos[] = {
        {"226 tras una subida corta", {"--trunca", "1"},
         "InternetWriteFile error code: 18 Message: La subida quedó incompleta: el servidor recibió 2.900.000 de "
         "3.000.000 bytes de viejo.bin." + noSeCambio,
         "viejo.bin|11"},
        {"250 sin renombrar", {"--modo", "finge-rnto"},
         "RenameFTPFile error code: 56 Message: No se pudo poner el archivo subido en el lugar de viejo.bin (el servidor "
         "respondió \"250 Rename successful.\" sin hacerlo)." + noSeCambio,
         "viejo.bin|11"},
        {"línea antes de RNFR", {"--antes", "RNFR"}, "Subida de archivos completa en ", "viejo.bin|3000000"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cual);
        QProcess guionFtp;
        int puerto = 0;
        ASSERT_TRUE(servidor_ftp::IniciarServidorGuion(guionFtp, QStringList{"--archivo", "viejo.bin:11"} + c.argumentos,
                                                       puerto));
        plataforma::GuionDialogos guion;
        auto v = Abrir();
        v->Puerto = puerto;
        v->cmdConnect->click();
        guion->ResponderArchivo(Local("viejo.bin"));
        v->cmdUpload->click();
        const auto m = guion->mensajes();
        ASSERT_EQ(m.size(), 1u) << Ultimo(guion).toStdString();
        EXPECT_TRUE(m[0].texto.startsWith(c.mensaje)) << m[0].texto.toStdString();
        if (!c.mensaje.endsWith(u' ')) {
            EXPECT_EQ(m[0].texto, c.mensaje);
        }
        EXPECT_EQ(Filas(*v), (QStringList{"..|", c.fila}));
        servidor_ftp::Detener(guionFtp);
    }
}

TEST_F(VentanaFtp, ServidorDetenidoNoCongelaLaVentana) {
    // The server moves part of the file and goes silent; from then on, at every sign of
    // it or of the transfer, the limit's clock moves forward by the whole limit.
    const int limite = plataforma::LimiteSinProgreso();
    Escribir(Local("sube.bin"), Bytes(16 * 1024 * 1024));
    struct Caso {
        const char* modo;
        bool bajada;
        const char* contexto;
    };
    for (const Caso& c : {Caso{"estanca-bajada", true, "InternetReadFile"}, Caso{"estanca-subida", false, "InternetWriteFile"}}) {
        QProcess guionFtp;
        int puerto = 0;
        ASSERT_TRUE(servidor_ftp::IniciarServidorGuion(guionFtp, {"--modo", c.modo, "--archivo", "grande.bin:3000000"}, puerto));
        plataforma::GuionDialogos guion;
        auto v = Abrir();
        v->Puerto = puerto;
        v->show();
        v->cmdConnect->click();
        ASSERT_TRUE(Filas(*v).contains("grande.bin|3000000")) << c.modo;
        bool callado = false, pintada = false;
        const auto adelantar = [&] {
            if (callado) plataforma::AdelantarRelojRed(std::chrono::seconds(limite));
        };
        // While the transfer waits, the window is painted and its events go on.
        servidor_ftp::AlCallarse alCallarse(guionFtp, [&] {
            callado = true;
            v->repaint();
            pintada = v->isVisible() && v->pb->isVisible();
            adelantar();
        });
        const auto avance = QObject::connect(v->pb, &QProgressBar::valueChanged, adelantar);
        servidor_ftp::AlMostrarseLaCaja alMostrarse([&](QProgressDialog*) { adelantar(); });
        if (c.bajada) {
            Elegir(*v, "grande.bin");
            guion->ResponderArchivo(Local("grande.bin"));
            v->cmdDownload->click();
        } else {
            guion->ResponderArchivo(Local("sube.bin"));
            v->cmdUpload->click();
        }
        QObject::disconnect(avance);
        EXPECT_TRUE(callado) << c.modo;
        EXPECT_TRUE(pintada) << c.modo;
        EXPECT_EQ(Ultimo(guion), QString::fromLatin1(c.contexto) +
                                     QStringLiteral(" error code: 28 Message: El servidor no respondió ni avanzó durante %1 "
                                                    "segundos").arg(limite))
            << c.modo;
        EXPECT_FALSE(v->pb->isVisible());
        EXPECT_FALSE(QFileInfo::exists(Local("grande.bin")));
        servidor_ftp::Detener(guionFtp);
    }
}

TEST_F(VentanaFtp, ListaYBajaDeVsftpd) {
    QProcess vsftpd;
    int puerto = 0;
    const QString raiz = Ruta(QStringLiteral("anonimo"));
    QDir().mkpath(raiz + "/carpeta");
    Escribir(raiz + "/doc.pdf", Bytes(2000));
    ASSERT_TRUE(servidor_ftp::IniciarVsftpd(vsftpd, raiz, Ruta(QStringLiteral("vsftpd")), puerto));
    plataforma::GuionDialogos guion;
    auto v = Abrir(QStringLiteral("x"));
    v->txtUser->setText(QStringLiteral("anonymous"));
    v->Puerto = puerto;
    v->cmdConnect->click();
    ASSERT_TRUE(v->windowTitle().startsWith("Conectado a 127.0.0.1")) << Ultimo(guion).toStdString();
    // Run as the test's user, vsftpd keeps the machine's paths (the change to "/" after
    // connecting shows the machine's root): the served folder is typed by name.
    v->TxtDir->setText(raiz);
    QTest::keyClick(v->TxtDir, Qt::Key_Return);
    EXPECT_EQ(v->TxtDir->text(), raiz);
    const QStringList filas = Filas(*v);
    EXPECT_EQ(filas.size(), 3) << filas.join(", ").toStdString();
    EXPECT_TRUE(filas.contains("carpeta|< DIRECTORIO >"));
    EXPECT_TRUE(filas.contains("doc.pdf|2000"));
    Elegir(*v, "doc.pdf");
    guion->ResponderArchivo(Local("doc.pdf"));
    v->cmdDownload->click();
    EXPECT_TRUE(Ultimo(guion).startsWith("Bajada completada en ")) << Ultimo(guion).toStdString();
    EXPECT_EQ(soporte::LeerArchivo(Local("doc.pdf")), Bytes(2000));
    // Into the folder and back.
    Elegir(*v, "carpeta");
    emit v->lv->itemDoubleClicked(v->lv->selectedItems().first(), 0);
    EXPECT_EQ(v->TxtDir->text(), raiz + "/carpeta");
    EXPECT_EQ(Filas(*v), QStringList{"..|"});
    servidor_ftp::Detener(vsftpd);
}

TEST_F(VentanaFtp, NombresHostilesSeListanPeroNoSeBajan) {
    Escribir(Ruta("listado.txt"), "-rw-r--r-- 1 u g 5 Mar 15 10:30 ../fuera.txt\r\n"
                                  "-rw-r--r-- 1 u g 5 Mar 15 10:30 /tmp/abs.txt\r\n"
                                  "-rw-r--r-- 1 u g 5 Mar 15 10:30 bien.txt\r\n");
    QProcess guionFtp;
    int puerto = 0;
    ASSERT_TRUE(servidor_ftp::IniciarServidorGuion(
        guionFtp, {"--listado", Ruta("listado.txt"), "--archivo", "fuera.txt:5", "--archivo", "bien.txt:5"}, puerto));
    plataforma::GuionDialogos guion;
    auto v = Abrir();
    v->Puerto = puerto;
    v->cmdConnect->click();
    EXPECT_EQ(Filas(*v), (QStringList{"..|", "../fuera.txt|5", "/tmp/abs.txt|5", "bien.txt|5"}));
    for (const char* n : {"../fuera.txt", "/tmp/abs.txt"}) {
        guion->Limpiar();
        Elegir(*v, QString::fromLatin1(n));
        v->cmdDownload->click();
        // Double click on a file downloads it the same way.
        emit v->lv->itemDoubleClicked(v->lv->selectedItems().first(), 0);
        ASSERT_EQ(guion->mostrados.size(), 2u) << n;
        EXPECT_EQ(guion->mostrados[0].texto, QStringLiteral("El nombre \"") + n +
                                                 "\" que da el servidor no es un nombre de archivo válido: no se "
                                                 "puede bajar.");
        EXPECT_EQ(guion->mostrados[0].titulo, "Aviso al Operador");
    }
    EXPECT_FALSE(QFileInfo::exists(Ruta("fuera.txt")));
    EXPECT_TRUE(QDir(Local("")).entryList(QDir::Files | QDir::Hidden).isEmpty());
    // A plain name still comes down.
    Elegir(*v, "bien.txt");
    guion->ResponderArchivo(Local("bien.txt"));
    v->cmdDownload->click();
    EXPECT_EQ(soporte::LeerArchivo(Local("bien.txt")), Bytes(5));
    servidor_ftp::Detener(guionFtp);
}

TEST_F(VentanaFtp, CadaNombreSeBajaComoLoListaElServidor) {
    // A name that begins with a blank, one in Windows-1252 (not UTF-8), and a negative
    // size, which is left blank.
    const QByteArray delante = " delante.txt", anio = "a\xf1o.txt";
    Escribir(Ruta("listado.txt"), "-rw-r--r-- 1 u g 11 Mar 15 10:30 " + delante + "\r\n" +
                                      "-rw-r--r-- 1 u g 9 Mar 15 10:30 " + anio + "\r\n" +
                                      "-rw-r--r-- 1 u g -1 Mar 15 10:30 negativo.txt\r\n");
    QProcess guionFtp;
    int puerto = 0;
    ASSERT_TRUE(servidor_ftp::IniciarServidorGuion(
        guionFtp,
        {"--listado", Ruta("listado.txt"), "--archivo-hex", QString::fromLatin1(delante.toHex()) + ":11",
         "--archivo-hex", QString::fromLatin1(anio.toHex()) + ":9", "--archivo", "negativo.txt:5"},
        puerto));
    plataforma::GuionDialogos guion;
    auto v = Abrir();
    v->Puerto = puerto;
    v->cmdConnect->click();
    EXPECT_EQ(Filas(*v), (QStringList{"..|", " delante.txt|11", QStringLiteral("año.txt|9"), "negativo.txt|"}));
    struct Caso {
        QString nombre;
        int tam;
    };
    for (const Caso& c : {Caso{" delante.txt", 11}, Caso{QStringLiteral("año.txt"), 9}, Caso{"negativo.txt", 5}}) {
        SCOPED_TRACE(c.nombre.toStdString());
        Elegir(*v, c.nombre);
        const QString local = Local(QStringLiteral("bajado%1.bin").arg(c.tam));
        guion->ResponderArchivo(local);
        v->cmdDownload->click();
        EXPECT_TRUE(Ultimo(guion).startsWith("Bajada completada en ")) << Ultimo(guion).toStdString();
        EXPECT_EQ(soporte::LeerArchivo(local), Bytes(c.tam));
    }
    servidor_ftp::Detener(guionFtp);
}

TEST_F(VentanaFtp, LaListaMuestraUnaFilaPorNombre) {
    // Names the list keeps as one (they differ only in letter case, or are the same text
    // in Windows-1252 and in UTF-8) show as one row, the first listed.
    Escribir(Ruta("listado.txt"), "-rw-r--r-- 1 u g 5 Mar 15 10:30 Factura.txt\r\n"
                                  "-rw-r--r-- 1 u g 6 Mar 15 10:30 factura.txt\r\n"
                                  "-rw-r--r-- 1 u g 7 Mar 15 10:30 a\xf1o.txt\r\n"
                                  "-rw-r--r-- 1 u g 8 Mar 15 10:30 a\xc3\xb1o.txt\r\n");
    QProcess guionFtp;
    int puerto = 0;
    ASSERT_TRUE(servidor_ftp::IniciarServidorGuion(guionFtp, {"--listado", Ruta("listado.txt")}, puerto));
    plataforma::GuionDialogos guion;
    auto v = Abrir();
    v->Puerto = puerto;
    v->cmdConnect->click();
    EXPECT_EQ(Filas(*v), (QStringList{"..|", "Factura.txt|5", QStringLiteral("año.txt|7")}));
    servidor_ftp::Detener(guionFtp);
}

TEST_F(VentanaFtp, ArchivoDeClaveDanadoConectaSinGuardarLaClave) {
    Escribir(cifrado::ArchivoClave(), "no es una clave");
    Escribir(EnServidor("a.txt"), "hola");
    plataforma::GuionDialogos guion;
    auto v = Abrir();
    v->cmdConnect->click();
    EXPECT_TRUE(v->windowTitle().startsWith("Conectado a 127.0.0.1")) << v->windowTitle().toStdString();
    EXPECT_TRUE(Filas(*v).contains("a.txt|4"));
    ASSERT_EQ(guion->mensajes().size(), 1u);
    EXPECT_EQ(guion->mensajes()[0].texto, "La contraseña no se guardó: el archivo de clave " + cifrado::ArchivoClave() +
                                              " está dañado o no se puede leer.");
    EXPECT_EQ(guion->mensajes()[0].icono(), plataforma::vbExclamation);
    QSettings s(QSettings::IniFormat, QSettings::UserScope, "ROZERAridore", "ROZERAridore");
    EXPECT_EQ(s.value("Settings/Server").toString(), "127.0.0.1");
    EXPECT_FALSE(s.contains("Settings/Password"));
}

}  // namespace
