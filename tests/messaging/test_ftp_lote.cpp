// The batch FTP job against a real FTP server on 127.0.0.1, and the placement of its
// notification window beside the desktop's panel.
#include "messaging/ModNotificacion.h"
#include "messaging/TextoAjeno.h"
#include "messaging/TransferirFTP.h"
#include "messaging/cFTP.h"
#include "messaging/frmMainFTP.h"
#include "platform/dialogos.h"
#include "platform/entorno.h"
#include "platform/error.h"
#include "platform/red.h"
#include "servidor_ftp.h"
#include "support/soporte.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QProgressDialog>
#include <QSet>
#include <QTimer>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace {

using servidor_ftp::Bytes;
using servidor_ftp::kClave;
using servidor_ftp::kUsuario;

// ---- the parameter line -------------------------------------------------------

TEST(ParametrosFTP, ParesExactosClaveValor) {
    struct Caso {
        const char* linea;
        const char* clave;
        std::optional<QString> valor;
    };
    const std::vector<Caso> casos = {
        {"DOWNLOAD=NO;PUERTO=21;SERVER=docs;", "server", QStringLiteral("docs")},
        {"DOWNLOAD=NO;PUERTO=21;SERVER=docs;", "PUERTO", QStringLiteral("21")},
        {"download=si;", "DOWNLOAD", QStringLiteral("si")},
        // A value holding another key's name does not move that key.
        {"ARCHIVO=DIRWEB.txt;DIRWEB=/web;", "DIRWEB", QStringLiteral("/web")},
        {"ARCHIVO=DIRWEB.txt;DIRWEB=/web;", "ARCHIVO", QStringLiteral("DIRWEB.txt")},
        // PROXYPASS before PROXY: each key finds its own pair.
        {"PROXYPASS=clave;PROXY=proxy:8080;", "PROXY", QStringLiteral("proxy:8080")},
        {"PROXYPASS=clave;PROXY=proxy:8080;", "PROXYPASS", QStringLiteral("clave")},
        {"SERVER=;", "SERVER", QStringLiteral("")},
        {"PUERTO=   ;", "PUERTO", QStringLiteral("   ")},
        {"SERVER=a;SERVER=b;", "SERVER", QStringLiteral("a")},
        {"SERVER=a;", "USUARIO", std::nullopt},
        {"", "SERVER", std::nullopt},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(LeerClaveFTP(QString::fromLatin1(c.linea), QString::fromLatin1(c.clave)), c.valor)
            << c.linea << " / " << c.clave;
    // A pair without its closing ";" is an error of the line.
    EXPECT_THROW(LeerClaveFTP(QStringLiteral("SERVER=docs"), QStringLiteral("SERVER")), plataforma::ErrorVB);
    // ... but only for the key read there.
    EXPECT_EQ(LeerClaveFTP(QStringLiteral("USUARIO=u;SERVER=docs"), QStringLiteral("USUARIO")), QStringLiteral("u"));
}

// ---- the placement ------------------------------------------------------------

TEST(UbicacionNotificacion, SegunLaBarraDeTareas) {
    // Screen 1920 x 1080 pixels = 28800 x 16200 twips; window 6375 x 2190 twips.
    const int W = 28800, H = 16200, w = 6375, h = 2190;
    struct Caso {
        const char* nombre;
        std::optional<RectanguloBarra> barra;
        int16_t posicion;
        bool mover;
        int left, top;
    };
    const std::vector<Caso> casos = {
        // Along the bottom, 40 px high: right edge on the screen's, bottom edge on the panel's top.
        {"abajo", RectanguloBarra{0, 1040, 1920, 1080}, BarraAbajo, true, W - w, H - h - 600},
        // At the right, 60 px wide: right edge on the panel's left edge, at the bottom of the screen.
        {"derecha", RectanguloBarra{1860, 0, 1920, 1080}, BarraDerecha, true, W - w - 900, H - h},
        // At the left, 70 px wide.
        {"izquierda", RectanguloBarra{0, 0, 70, 1080}, BarraIzquierda, true, 1050, H - h},
        // At the top, 30 px high: right under it, at the right edge.
        {"arriba", RectanguloBarra{0, 0, 1920, 30}, BarraArriba, true, W - w, 450},
        // A left panel exactly 600 px wide falls in no case: not moved.
        {"600", RectanguloBarra{0, 0, 600, 1080}, BarraNinguna, false, 0, 0},
        // No panel: bottom-right corner, no offset.
        {"ninguna", std::nullopt, BarraAbajo, true, W - w, H - h},
    };
    for (const Caso& c : casos) {
        const UbicacionCalculada u = CalcularUbicacion(c.barra, W, H, w, h);
        EXPECT_EQ(u.posicionBarra, c.posicion) << c.nombre;
        EXPECT_EQ(u.mover, c.mover) << c.nombre;
        if (c.mover) {
            EXPECT_EQ(u.left, c.left) << c.nombre;
            EXPECT_EQ(u.top, c.top) << c.nombre;
        }
    }
}

TEST(UbicacionNotificacion, BarraDesdeLaGeometriaDisponible) {
    const QRect pantalla(0, 0, 1920, 1080);
    struct Caso {
        QRect disponible;
        std::optional<RectanguloBarra> barra;
    };
    const std::vector<Caso> casos = {
        {QRect(0, 0, 1920, 1040), RectanguloBarra{0, 1040, 1920, 1080}},
        {QRect(0, 0, 1860, 1080), RectanguloBarra{1860, 0, 1920, 1080}},
        {QRect(70, 0, 1850, 1080), RectanguloBarra{0, 0, 70, 1080}},
        {QRect(0, 30, 1920, 1050), RectanguloBarra{0, 0, 1920, 30}},
        {QRect(0, 0, 1920, 1080), std::nullopt},
    };
    for (const Caso& c : casos) {
        const auto b = BarraDePantalla(pantalla, c.disponible);
        ASSERT_EQ(b.has_value(), c.barra.has_value());
        if (!b) continue;
        EXPECT_EQ(b->left, c.barra->left);
        EXPECT_EQ(b->top, c.barra->top);
        EXPECT_EQ(b->right, c.barra->right);
        EXPECT_EQ(b->bottom, c.barra->bottom);
    }
    // The panel's side and offset follow from it (a bottom panel 40 px high).
    const auto u = CalcularUbicacion(BarraDePantalla(pantalla, QRect(0, 0, 1920, 1040)), 28800, 16200, 6375, 2190);
    EXPECT_EQ(u.posicionBarra, BarraAbajo);
    EXPECT_EQ(u.desplazamiento, 600);
}

TEST(UbicacionNotificacion, MostrarYCerrar) {
    // Shown: on top, semi-transparent, without the focus, at its size.
    FrmNotificacionRecepcioon& v = VentanaNotificacion();
    UbicarNotificacion(v, 0, 220, 5, 6375, 2190);
    EXPECT_TRUE(v.isVisible());
    EXPECT_TRUE(v.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(v.windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_TRUE(v.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_NEAR(v.windowOpacity(), 220 / 255.0, 0.01);
    EXPECT_GT(v.AltoTwips(), 1515);
    // Closed: shrunk step by step, then unloaded.
    UbicarNotificacion(v, 1, 220, 5, 6375, 2190);
    EXPECT_FALSE(NotificacionCargada());

    // A window lower than 520 twips is unloaded at once.
    FrmNotificacionRecepcioon& w = VentanaNotificacion();
    w.FijarTamanio(6375, 400);
    w.Mover(0, 1000);
    UbicarNotificacion(w, 1, 220, 5, 6375, 400);
    EXPECT_FALSE(NotificacionCargada());
}

// ---- the job against a real server ------------------------------------------------

class LoteFtp : public FtpReal {
protected:
    void SetUp() override {
        FtpReal::SetUp();
        programa_ = Ruta(QStringLiteral("programa/"));
        QDir().mkpath(programa_);
        plataforma::Entorno::FijarCarpetaPrograma(programa_);
        qputenv("KALDORINE_DOCS_HOST_LOCAL", "127.0.0.1");
    }
    // Records every step the notification window of the next job shows.
    void Observar() {
        VentanaNotificacion().AlMostrarPaso = [this](const QString& t, const QString& a, const QString& b) {
            pasos_.push_back({t, a, b});
            if (alFallar_ && b.startsWith(QStringLiteral("** FALLO"))) alFallar_();
        };
    }
    void TearDown() override {
        DescargarNotificacion();
        DescargarVentanaFTP();
        qunsetenv("KALDORINE_DOCS_HOST_LOCAL");
        gModoLote = 0;
        FtpReal::TearDown();
    }
    QString Linea(const QString& servidor, const QString& resto) const {
        return QStringLiteral("DOWNLOAD=NO;PUERTO=%1;SERVER=%2;USUARIO=%3;PASSWORD=%4;")
                   .arg(puerto_)
                   .arg(servidor, kUsuario, kClave) +
               resto;
    }
    // A download line for another server of the test.
    static QString Bajada(int puerto, const QString& usuario, const QString& resto) {
        return QStringLiteral("DOWNLOAD=SI;PUERTO=%1;SERVER=127.0.0.1;USUARIO=%2;PASSWORD=x;").arg(puerto).arg(usuario) +
               resto;
    }
    int16_t Correr(QString linea) {
        Observar();
        int16_t r = 99;
        TransferirFTP(linea, r);
        return r;
    }
    void Lista(const QByteArray& contenido) { Escribir(programa_ + "ComandosI.txt", contenido); }
    // Runs a job of `archivo` (`download` its mode) between `destino` and the server's
    // docs, which holds only viejo.pdf ("once bytes."), with `lista` as its list.
    int16_t CorrerEnDocs(const char* archivo, const QByteArray& lista, const QString& destino,
                         const char* download = "NO") {
        QDir(EnServidor("docs")).removeRecursively();
        QDir().mkpath(EnServidor("docs"));
        Escribir(EnServidor("docs/viejo.pdf"), "once bytes.");
        Lista(lista);
        QString linea = Linea("127.0.0.1", QStringLiteral("ARCHIVO=%1;DIRWEB=docs;DIRDESTINO=").arg(archivo) +
                                               destino + ";");
        linea.replace(QStringLiteral("DOWNLOAD=NO"), QStringLiteral("DOWNLOAD=") + download);
        return Correr(linea);
    }
    // The two listings a scripted server gives of the same files: MLSD, and LIST with
    // MLSD refused (each its lines written here).
    struct Listado {
        const char* nombre;
        QStringList argumentos;
    };
    std::vector<Listado> Listados(const QByteArray& mlsd, const QByteArray& list) {
        Escribir(Ruta("mlsd.txt"), mlsd);
        Escribir(Ruta("list.txt"), list);
        return {{"MLSD", {"--mlsd", Ruta("mlsd.txt")}}, {"LIST", {"--listado", Ruta("list.txt"), "--sin-mlsd"}}};
    }
    // The same listing in both forms, a file of each name and size.
    std::vector<Listado> ListadosDe(const std::vector<std::pair<QByteArray, int>>& archivos) {
        QByteArray mlsd, list;
        for (const auto& [nombre, tam] : archivos) {
            mlsd += "type=file;size=" + QByteArray::number(tam) + ";modify=20240315103000; " + nombre + "\r\n";
            list += "-rw-r--r-- 1 u g " + QByteArray::number(tam) + " Mar 15 10:30 " + nombre + "\r\n";
        }
        return Listados(mlsd, list);
    }
    QStringList Infos() const {
        QStringList r;
        for (const auto& p : pasos_) r << p[1] + " | " + p[2];
        return r;
    }
    // The all-files download from a scripted server that lists as `c` says and holds
    // `archivos` (each under its bytes), into Ruta(`carpeta`/<listing>/): the job's result,
    // the folder, and the RETR lines the server got.
    struct BajadaDeTodos {
        int16_t resultado = 99;
        QString destino;
        QList<QByteArray> pedidos;
    };
    BajadaDeTodos BajarTodos(const Listado& c, const std::vector<std::pair<QByteArray, int>>& archivos, const QString& carpeta) {
        BajadaDeTodos b;
        QProcess guionFtp;
        int puerto = 0;
        const QString lineas = Ruta(carpeta + QStringLiteral("_lineas_%1.txt").arg(c.nombre));
        QStringList argumentos = c.argumentos + QStringList{"--lineas", lineas};
        for (const auto& [nombre, tam] : archivos)
            argumentos << "--archivo-hex" << QString::fromLatin1(nombre.toHex()) + ":" + QString::number(tam);
        if (!servidor_ftp::IniciarServidorGuion(guionFtp, argumentos, puerto)) {
            ADD_FAILURE() << "the scripted FTP server did not start";
            return b;
        }
        b.destino = Ruta(carpeta + u'/' + QString::fromLatin1(c.nombre) + u'/');
        pasos_.clear();
        b.resultado = Correr(Bajada(puerto, "u", "ARCHIVO=TODOS;DIRWEB=/;DIRDESTINO=" + b.destino + ";"));
        servidor_ftp::Detener(guionFtp);
        for (const QByteArray& l : soporte::LeerArchivo(lineas).split('\n'))
            if (l.startsWith("RETR")) b.pedidos << l;
        return b;
    }

    QString programa_;
    std::vector<std::array<QString, 3>> pasos_;
    std::function<void()> alFallar_;
};

TEST_F(LoteFtp, LineaVaciaAbreLaVentanaFtp) {
    plataforma::GuionDialogos guion;
    gModoLote = -1;
    EXPECT_EQ(Correr(QStringLiteral("   ")), -1);
    EXPECT_EQ(gModoLote, 0);
    ASSERT_NE(VentanaFTPCargada(), nullptr);
    EXPECT_TRUE(VentanaFTPCargada()->isVisible());
    EXPECT_TRUE(guion->mostrados.empty());
}

TEST_F(LoteFtp, ModoListaSubeCadaArchivoConSusPasos) {
    const QString destino = Local("");
    Escribir(Local("a.pdf"), Bytes(700));
    Escribir(Local("c.jpg"), Bytes(40));
    // Three lines, the second one empty; the name of the list in lower case.
    Lista("a.pdf\r\n\r\nc.jpg\r\n");
    plataforma::GuionDialogos guion;
    const int16_t r = Correr(Linea("127.0.0.1", "ARCHIVO=comandosi.txt;DIRWEB=DOC_ONLINE/0042/202403;DIRDESTINO=" +
                                                    destino + ";"));
    EXPECT_EQ(r, 0);
    EXPECT_EQ(gModoLote, -1);
    EXPECT_TRUE(guion->mostrados.empty());
    EXPECT_EQ(soporte::LeerArchivo(EnServidor("DOC_ONLINE/0042/202403/a.pdf")), Bytes(700));
    EXPECT_EQ(soporte::LeerArchivo(EnServidor("DOC_ONLINE/0042/202403/c.jpg")), Bytes(40));
    EXPECT_EQ(Infos(), (QStringList{"Subiendo 1 de 3 | Subiendo a.pdf", "Subiendo 3 de 3 | Subiendo c.jpg"}));
    EXPECT_EQ(pasos_.front()[0], "||FTP Subiendo||");
    // The job's windows are gone.
    EXPECT_FALSE(NotificacionCargada());
    EXPECT_EQ(VentanaFTPCargada(), nullptr);
}

TEST_F(LoteFtp, ModoListaReintentaUnaVezTrasReconectar) {
    // b.txt is missing when first sent and appears before the retry.
    Escribir(Local("a.txt"), "uno");
    Lista("a.txt\r\nb.txt\r\n");
    alFallar_ = [this] { Escribir(Local("b.txt"), "dos"); };
    plataforma::GuionDialogos guion;
    EXPECT_EQ(Correr(Linea("127.0.0.1", "ARCHIVO=ComandosI.txt;DIRWEB=;DIRDESTINO=" + Local("") + ";")), 0);
    EXPECT_EQ(soporte::LeerArchivo(EnServidor("b.txt")), "dos");
    EXPECT_EQ(Infos(), (QStringList{"Subiendo 1 de 2 | Subiendo a.txt", "Subiendo 2 de 2 | Subiendo b.txt",
                                    "Subiendo 2 de 2 | ** FALLO  b.txt", "Subiendo 2 de 2 | ** REINTENTANDO  b.txt",
                                    "Subiendo 2 de 2 | ** OK  b.txt"}));

    // Every upload failing twice leaves -1.
    pasos_.clear();
    alFallar_ = nullptr;
    Lista("x.txt\r\ny.txt\r\n");
    EXPECT_EQ(Correr(Linea("127.0.0.1", "ARCHIVO=ComandosI.txt;DIRWEB=/;DIRDESTINO=" + Local("") + ";")), -1);
    EXPECT_EQ(Infos().filter(QStringLiteral("** REINTENTANDO")).size(), 2);
    EXPECT_TRUE(Infos().filter(QStringLiteral("** OK")).isEmpty());
}

TEST_F(LoteFtp, UnReemplazoQueNoSePuedeHacerSinRiesgoFallaDiciendolo) {
    // An account that may store but neither rename nor delete (pyftpdlib "elrw"): a new name
    // goes up; a file the server holds already cannot be replaced safely, and nobody is
    // there to agree to the risk: that file fails at once (no retry), saying so, and the
    // server's file stays, in every upload mode. The empty file with which the first
    // upload tried the folder's renames, which the account may not delete either, stays
    // beside it, named by that upload; the later ones know the folder and leave nothing.
    servidor_ftp::Detener(servidor_);
    ASSERT_TRUE(servidor_ftp::IniciarServidorConPermisos(servidor_, raiz_, QStringLiteral("elrw"), false, puerto_));
    const QString error = QStringLiteral(
        "\"viejo.pdf\": FtpOpenFile:PutFile error code: 0 Message: El servidor no permite reemplazar viejo.pdf sin riesgo (no deja "
        "poner la subida en su lugar: 550 Not enough privileges.): si la subida fallara a medias, se perdería el archivo "
        "del servidor. El archivo del servidor no se cambió.");
    struct Caso {
        const char* archivo;
        const char* lista;  // the list file's lines, for the list mode
        QStringList infos;
    };
    const std::vector<Caso> casos = {
        {"ComandosI.txt", "viejo.pdf\r\n", {"Subiendo 1 de 1 | Subiendo viejo.pdf", "Subiendo 1 de 1 | ** FALLO  viejo.pdf"}},
        {"TODOS", "", {"Subiendo Información | Subiendo viejo.pdf", "Subiendo  | ** FALLO  viejo.pdf"}},
        {"viejo.pdf", "", {"Subiendo Información | Subiendo viejo.pdf"}},
    };
    Escribir(Local("viejo.pdf"), Bytes(900));
    plataforma::GuionDialogos guion;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.archivo);
        QDir().mkpath(EnServidor("docs"));
        Escribir(EnServidor("docs/viejo.pdf"), "once bytes.");
        Lista(c.lista);
        pasos_.clear();
        EXPECT_EQ(Correr(Linea("127.0.0.1", QStringLiteral("ARCHIVO=%1;DIRWEB=docs;DIRDESTINO=").arg(c.archivo) +
                                                Local("") + ";")),
                  -1);
        EXPECT_TRUE(UltimoErrorFTP().startsWith(error)) << UltimoErrorFTP().toStdString();
        const bool primero = &c == &casos.front();
        EXPECT_TRUE(UltimoErrorFTP().endsWith(primero ? QStringLiteral(".part (550 Not enough privileges.).") : error))
            << UltimoErrorFTP().toStdString();
        EXPECT_EQ(Infos(), c.infos);
        EXPECT_EQ(soporte::LeerArchivo(EnServidor("docs/viejo.pdf")), "once bytes.");
        QStringList quedan = QDir(EnServidor("docs")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        quedan.removeIf([](const QString& n) { return n.startsWith(u".kal-") && n.endsWith(u".part"); });
        EXPECT_EQ(quedan, QStringList{"viejo.pdf"});
    }
    // A new name in the same list goes up.
    Escribir(Local("nuevo.pdf"), Bytes(700));
    Lista("nuevo.pdf\r\nviejo.pdf\r\n");
    pasos_.clear();
    EXPECT_EQ(Correr(Linea("127.0.0.1", "ARCHIVO=ComandosI.txt;DIRWEB=docs;DIRDESTINO=" + Local("") + ";")), 0);
    EXPECT_EQ(soporte::LeerArchivo(EnServidor("docs/nuevo.pdf")), Bytes(700));
    EXPECT_EQ(soporte::LeerArchivo(EnServidor("docs/viejo.pdf")), "once bytes.");
    EXPECT_TRUE(Infos().filter(QStringLiteral("REINTENTANDO")).isEmpty());
    EXPECT_TRUE(guion->mostrados.empty());
}

TEST_F(LoteFtp, ServidorQueNoRespondeCaeAlServidorLocal) {
    Escribir(Local("f.txt"), "respaldo");
    Lista("f.txt\r\n");
    plataforma::GuionDialogos guion;
    // Nothing listens on 127.0.0.2: the job goes on with the configured local host.
    EXPECT_EQ(Correr(Linea("127.0.0.2", "ARCHIVO=ComandosI.txt;DIRWEB=/docs;DIRDESTINO=" + Local("") + ";")), 0);
    EXPECT_EQ(soporte::LeerArchivo(EnServidor("docs/f.txt")), "respaldo");

    // Neither answers: nothing transferred, -1, no window left.
    qputenv("KALDORINE_DOCS_HOST_LOCAL", "127.0.0.3");
    pasos_.clear();
    EXPECT_EQ(Correr(Linea("127.0.0.2", "ARCHIVO=ComandosI.txt;DIRWEB=/otra;DIRDESTINO=" + Local("") + ";")), -1);
    EXPECT_TRUE(pasos_.empty());
    EXPECT_FALSE(QFileInfo::exists(EnServidor("otra")));
    EXPECT_FALSE(NotificacionCargada());
    EXPECT_TRUE(guion->mostrados.empty());
}

TEST_F(LoteFtp, ArchivoUnicoYTodos) {
    const QString local = Local("");
    Escribir(Local("uno.txt"), "1");
    Escribir(Local("dos.txt"), "22");
    Escribir(Local(".oculto"), "333");
    plataforma::GuionDialogos guion;
    // One file up (PUERTO given as blanks would mean 21: here the test's port).
    EXPECT_EQ(Correr(Linea("127.0.0.1", "ARCHIVO=uno.txt;DIRWEB=/una;DIRDESTINO=" + local + ";")), 0);
    EXPECT_EQ(soporte::LeerArchivo(EnServidor("una/uno.txt")), "1");
    EXPECT_EQ(Infos(), QStringList{"Subiendo Información | Subiendo uno.txt"});
    // Every file up, hidden ones too.
    EXPECT_EQ(Correr(Linea("127.0.0.1", "ARCHIVO=todos;DIRWEB=/todos;DIRDESTINO=" + local + ";")), 0);
    for (const char* n : {"uno.txt", "dos.txt", ".oculto"})
        EXPECT_TRUE(QFileInfo::exists(EnServidor(QStringLiteral("todos/") + n))) << n;
    // Every file down into a folder that does not exist yet: created, writable.
    const QString bajada = Ruta(QStringLiteral("bajada/sub/"));
    QString linea = Linea("127.0.0.1", "ARCHIVO=TODOS;DIRWEB=/todos;DIRDESTINO=" + bajada + ";");
    linea.replace(QStringLiteral("DOWNLOAD=NO"), QStringLiteral("DOWNLOAD=si"));
    EXPECT_EQ(Correr(linea), 0);
    EXPECT_EQ(soporte::LeerArchivo(bajada + "dos.txt"), "22");
    EXPECT_TRUE(QFileInfo(bajada).isWritable());
    // One file down, "si" in lower case.
    linea = Linea("127.0.0.1", "ARCHIVO=uno.txt;DIRWEB=una;DIRDESTINO=" + bajada + ";");
    linea.replace(QStringLiteral("DOWNLOAD=NO"), QStringLiteral("DOWNLOAD=si"));
    QFile::remove(bajada + "uno.txt");
    EXPECT_EQ(Correr(linea), 0);
    EXPECT_EQ(soporte::LeerArchivo(bajada + "uno.txt"), "1");
    // Delete, and a download that fails leaves -1.
    linea.replace(QStringLiteral("DOWNLOAD=si"), QStringLiteral("DOWNLOAD=BORRAR"));
    EXPECT_EQ(Correr(linea), 0);
    EXPECT_FALSE(QFileInfo::exists(EnServidor("una/uno.txt")));
    linea.replace(QStringLiteral("DOWNLOAD=BORRAR"), QStringLiteral("DOWNLOAD=SI"));
    EXPECT_EQ(Correr(linea), -1);
    EXPECT_TRUE(guion->mostrados.empty());
}

TEST_F(LoteFtp, ErroresDelTrabajoEnLaCajaDeAtencion) {
    // No list file: the error box, "Abort" leaves -1 and no window behind.
    plataforma::GuionDialogos guion;
    guion->ResponderMensaje(plataforma::vbAbort);
    EXPECT_EQ(Correr(Linea("127.0.0.1", "ARCHIVO=ComandosI.txt;DIRWEB=/web;DIRDESTINO=/tmp/destino/;")), -1);
    ASSERT_EQ(guion->mensajes().size(), 1u);
    const auto caja = guion->mensajes()[0];
    EXPECT_EQ(caja.titulo, "Atencion");
    EXPECT_EQ(caja.botones(), plataforma::vbAbortRetryIgnore);
    EXPECT_TRUE(caja.texto.startsWith("Error "));
    EXPECT_TRUE(caja.texto.endsWith(QStringLiteral("\r\nArchivo:") + programa_ + "ComandosI.txt" +
                                    "\r\nDest: /tmp/destino/\r\nimagen: \r\nDirWeb /web"))
        << caja.texto.toStdString();
    // The job's failure text says why, as the box did.
    EXPECT_FALSE(UltimoErrorFTP().isEmpty());
    EXPECT_TRUE(caja.texto.startsWith("Error " + UltimoErrorFTP() + "\r\n")) << UltimoErrorFTP().toStdString();
    EXPECT_FALSE(NotificacionCargada());

    // A pair without its closing ";" is an error of the line; Ignore goes on without that value.
    guion->Limpiar();
    Escribir(Local("r.txt"), "r");
    guion->ResponderMensaje(plataforma::vbIgnore);
    Lista("r.txt\r\n");
    QString linea = Linea("127.0.0.1", "ARCHIVO=ComandosI.txt;DIRDESTINO=" + Local("") + ";DIRWEB=/sin");
    EXPECT_EQ(Correr(linea), 0);
    EXPECT_EQ(guion->mensajes().size(), 1u);
    EXPECT_EQ(soporte::LeerArchivo(EnServidor("r.txt")), "r");  // DIRWEB blank: the root
}

// ---- every file of a folder: names, failures and other servers --------------------

TEST_F(LoteFtp, TodosNoEscribeFueraDeLaCarpetaConUnListadoHostil) {
    // The same hostile names in an MLSD answer and in a LIST answer.
    const QStringList hostiles = {"../fuera.txt", "/tmp/kaldorine-absoluto.txt", "..\\dos.txt", "sub/x.txt", ".."};
    QByteArray mlsd = "type=file;size=100;modify=20240315103000; ok.txt\r\n";
    QByteArray list = "-rw-r--r-- 1 u g 100 Mar 15 10:30 ok.txt\r\n";
    for (const QString& h : hostiles) {
        mlsd += "type=file;size=5;modify=20240315103000; " + h.toUtf8() + "\r\n";
        list += "-rw-r--r-- 1 u g 5 Mar 15 10:30 " + h.toUtf8() + "\r\n";
    }
    plataforma::GuionDialogos guion;
    for (const Listado& c : Listados(mlsd, list)) {
        QProcess guionFtp;
        int puerto = 0;
        // The server would serve every name asked for (it answers by the last part).
        ASSERT_TRUE(servidor_ftp::IniciarServidorGuion(
            guionFtp,
            c.argumentos + QStringList{"--archivo", "ok.txt:100", "--archivo", "fuera.txt:5", "--archivo",
                                       "kaldorine-absoluto.txt:5", "--archivo", "..\\dos.txt:5", "--archivo", "x.txt:5"},
            puerto));
        const QString destino = Ruta(QStringLiteral("bajada/") + c.nombre + "/");
        pasos_.clear();
        EXPECT_EQ(Correr(Bajada(puerto, "u", "ARCHIVO=TODOS;DIRWEB=/web;DIRDESTINO=" + destino + ";")), -1) << c.nombre;
        servidor_ftp::Detener(guionFtp);
        EXPECT_EQ(soporte::LeerArchivo(destino + "ok.txt"), Bytes(100)) << c.nombre;
        EXPECT_EQ(QDir(destino).entryList(QDir::Files | QDir::Hidden), QStringList{"ok.txt"}) << c.nombre;
        EXPECT_TRUE(QDir(Ruta("bajada")).entryList(QDir::Files | QDir::Hidden).isEmpty()) << c.nombre;
        EXPECT_FALSE(QFileInfo::exists(Ruta("fuera.txt")));
        EXPECT_FALSE(QFileInfo::exists("/tmp/kaldorine-absoluto.txt"));
        QStringList fallos;
        for (const QString& h : hostiles)
            if (h != "..") fallos << "Descargando Información | ** FALLO  " + h;
        EXPECT_EQ(Infos(), fallos) << c.nombre;
        QStringList nombrados;
        for (const QString& h : hostiles)
            if (h != "..")  // (a backslash inside the quotes escaped)
                nombrados << u'"' + QString(h).replace(u'\\', QStringLiteral("\\\\")) +
                                 QStringLiteral("\": no se bajó porque no es un nombre de archivo válido");
        EXPECT_EQ(UltimoErrorFTP(), nombrados.join("\r\n")) << c.nombre;
    }
    EXPECT_TRUE(guion->mostrados.empty());
}

TEST_F(LoteFtp, TodosPideCadaNombreComoLoListaElServidor) {
    // A name with blanks at its ends and one in Windows-1252 (not UTF-8): each is asked
    // for as listed and written under its name, trimmed.
    const QByteArray delante = "  delante.txt ", anio = "a\xf1o.txt";
    const std::vector<Listado> listados =
        Listados("type=file;size=7;modify=20240315103000; " + delante + "\r\n" + "type=file;size=9;modify=20240315103000; " + anio + "\r\n",
                 "-rw-r--r-- 1 u g 7 Mar 15 10:30 " + delante + "\r\n" + "-rw-r--r-- 1 u g 9 Mar 15 10:30 " + anio + "\r\n");
    plataforma::GuionDialogos guion;
    for (const Listado& c : listados) {
        QProcess guionFtp;
        int puerto = 0;
        // The server has each file under its bytes only.
        ASSERT_TRUE(servidor_ftp::IniciarServidorGuion(
            guionFtp,
            c.argumentos + QStringList{"--archivo-hex", QString::fromLatin1(delante.toHex()) + ":7", "--archivo-hex",
                                       QString::fromLatin1(anio.toHex()) + ":9"},
            puerto));
        const QString destino = Ruta(QStringLiteral("bajada/") + c.nombre + "/");
        EXPECT_EQ(Correr(Bajada(puerto, "u", "ARCHIVO=TODOS;DIRWEB=/web;DIRDESTINO=" + destino + ";")), 0) << c.nombre;
        servidor_ftp::Detener(guionFtp);
        EXPECT_EQ(soporte::LeerArchivo(destino + "delante.txt"), Bytes(7)) << c.nombre;
        EXPECT_EQ(soporte::LeerArchivo(destino + QStringLiteral("año.txt")), Bytes(9)) << c.nombre;
    }
    EXPECT_TRUE(guion->mostrados.empty());
}

TEST_F(LoteFtp, TodosNoEscribeDosNombresListadosEnUnArchivo) {
    // "dup.txt", "dup.txt " and " dup.txt" all come to the local name dup.txt: the first
    // is written, the others are named in the job's result and not fetched, and the job
    // does not report success. A UTF-8 name beside an owner (or a fact) in Windows-1252
    // is saved under its own name.
    const QByteArray nandu = "\xc3\xb1" "and\xc3\xba.txt";
    const std::vector<Listado> listados = Listados(
        "type=file;size=5;modify=20240315103000; dup.txt\r\n"
        "type=file;size=6;modify=20240315103000; dup.txt \r\n"
        "type=file;size=7;modify=20240315103000;  dup.txt\r\n"
        "type=file;size=9;UNIX.owner=jos\xe9;modify=20240315103000; " + nandu + "\r\n",
        "-rw-r--r-- 1 u g 5 Mar 15 10:30 dup.txt\r\n"
        "-rw-r--r-- 1 u g 6 Mar 15 10:30 dup.txt \r\n"
        "-rw-r--r-- 1 u g 7 Mar 15 10:30  dup.txt\r\n"
        "-rw-r--r-- 1 jos\xe9 g 9 Mar 15 10:30 " + nandu + "\r\n");
    plataforma::GuionDialogos guion;
    for (const Listado& c : listados) {
        SCOPED_TRACE(c.nombre);
        const BajadaDeTodos b =
            BajarTodos(c, {{"dup.txt", 5}, {"dup.txt ", 6}, {" dup.txt", 7}, {nandu, 9}}, QStringLiteral("bajada"));
        const QString& destino = b.destino;
        EXPECT_EQ(b.resultado, -1);
        EXPECT_EQ(QDir(destino).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  (QStringList{"dup.txt", QStringLiteral("ñandú.txt")}));
        EXPECT_EQ(soporte::LeerArchivo(destino + "dup.txt"), Bytes(5));
        EXPECT_EQ(soporte::LeerArchivo(destino + QStringLiteral("ñandú.txt")), Bytes(9));
        EXPECT_EQ(UltimoErrorFTP().toStdString(),
                  "\"dup.txt \": no se bajó porque su nombre local, \"dup.txt\", ya era el de otro archivo del servidor, "
                  "\"dup.txt\"\r\n"
                  "\" dup.txt\": no se bajó porque su nombre local, \"dup.txt\", ya era el de otro archivo del servidor, "
                  "\"dup.txt\"");
        EXPECT_EQ(Infos().filter(QStringLiteral("** FALLO")),
                  (QStringList{QStringLiteral("Descargando Información | ** FALLO  dup.txt "),
                               QStringLiteral("Descargando Información | ** FALLO   dup.txt")}));
        // The others were not asked for.
        EXPECT_EQ(b.pedidos, (QList<QByteArray>{"RETR /dup.txt", "RETR /" + nandu}));
    }
    EXPECT_TRUE(guion->mostrados.empty());
}

TEST_F(LoteFtp, TodosBajaLoQueLaListaGuardaComoUnoYNombraLoQueNoBajo) {
    // The listing's collection keeps Factura.txt and factura.txt as one, and año.txt in
    // Windows-1252 and in UTF-8 as one. The first two are two local files and both come
    // down; the encodings come to one local name: the first listed comes down, the
    // other is named in the job's error and not asked for, and the job does not report
    // success.
    const QByteArray anio1252 = "a\xf1o.txt", anioUtf8 = "a\xc3\xb1o.txt";
    const std::vector<std::pair<QByteArray, int>> archivos = {
        {"Factura.txt", 5}, {anio1252, 7}, {"factura.txt", 6}, {anioUtf8, 8}};
    plataforma::GuionDialogos guion;
    for (const Listado& c : ListadosDe(archivos)) {
        SCOPED_TRACE(c.nombre);
        const BajadaDeTodos b = BajarTodos(c, archivos, QStringLiteral("gemelos"));
        const QString& destino = b.destino;
        EXPECT_EQ(b.resultado, -1);
        EXPECT_EQ(QDir(destino).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  (QStringList{"Factura.txt", QStringLiteral("año.txt"), "factura.txt"}));
        EXPECT_EQ(soporte::LeerArchivo(destino + "Factura.txt"), Bytes(5));
        EXPECT_EQ(soporte::LeerArchivo(destino + "factura.txt"), Bytes(6));
        EXPECT_EQ(soporte::LeerArchivo(destino + QStringLiteral("año.txt")), Bytes(7));
        EXPECT_EQ(UltimoErrorFTP(),
                  QStringLiteral("\"año.txt\" en UTF-8: no se bajó porque su nombre local, \"año.txt\", ya era el de otro "
                                 "archivo del servidor, \"año.txt\" en Windows-1252"));
        EXPECT_EQ(Infos().filter(QStringLiteral("** FALLO")),
                  QStringList{QStringLiteral("Descargando Información | ** FALLO  año.txt")});
        EXPECT_EQ(b.pedidos, (QList<QByteArray>{"RETR /Factura.txt", "RETR /" + anio1252, "RETR /factura.txt"}));
    }
    EXPECT_TRUE(guion->mostrados.empty());
}

TEST_F(LoteFtp, TodosBajaNombresQueSoloDifierenEnMayusculas) {
    // pyftpdlib serves a folder holding Factura.txt, factura.txt and FACTURA.TXT: three
    // local files, all fetched, and the job reports success.
    QDir().mkpath(EnServidor("docs"));
    Escribir(EnServidor("docs/Factura.txt"), "primera");
    Escribir(EnServidor("docs/factura.txt"), "segunda");
    Escribir(EnServidor("docs/FACTURA.TXT"), "tercera");
    plataforma::GuionDialogos guion;
    const QString destino = Ruta(QStringLiteral("mayusculas/"));
    EXPECT_EQ(Correr(Bajada(puerto_, kUsuario, "ARCHIVO=TODOS;DIRWEB=/docs;DIRDESTINO=" + destino + ";")
                         .replace("PASSWORD=x", "PASSWORD=" + kClave)),
              0);
    EXPECT_TRUE(UltimoErrorFTP().isEmpty()) << UltimoErrorFTP().toStdString();
    EXPECT_EQ(QDir(destino).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"FACTURA.TXT", "Factura.txt", "factura.txt"}));
    EXPECT_EQ(soporte::LeerArchivo(destino + "Factura.txt"), "primera");
    EXPECT_EQ(soporte::LeerArchivo(destino + "factura.txt"), "segunda");
    EXPECT_EQ(soporte::LeerArchivo(destino + "FACTURA.TXT"), "tercera");
    EXPECT_TRUE(guion->mostrados.empty());
}

TEST_F(LoteFtp, TodosInformaElListadoYLasBajadasFallidas) {
    plataforma::GuionDialogos guion;
    struct Caso {
        const char* modo;
        const char* error;
    };
    for (const Caso& c : {Caso{"estanca-listado", "FtpFindFirstFile error code: 28 Message: El servidor no respondió"},
                          // The server's own answer after the transfer opened says why.
                          Caso{"corta-bajada", "\"a.bin\": 426 Failure writing network stream."}}) {
        QProcess guionFtp;
        int puerto = 0;
        ASSERT_TRUE(servidor_ftp::IniciarServidorGuion(guionFtp, {"--modo", c.modo, "--archivo", "a.bin:5000"}, puerto));
        // The listing's server goes silent: the limit's clock then moves forward by the
        // whole limit, and again when the wait's box shows.
        bool callado = false;
        const auto adelantar = [&] {
            if (callado) plataforma::AdelantarRelojRed(std::chrono::seconds(plataforma::LimiteSinProgreso()));
        };
        servidor_ftp::AlCallarse alCallarse(guionFtp, [&] {
            callado = true;
            adelantar();
        });
        servidor_ftp::AlMostrarseLaCaja alMostrarse([&](QProgressDialog*) { adelantar(); });
        const QString destino = Ruta(QStringLiteral("bajada/") + c.modo + "/");
        EXPECT_EQ(Correr(Bajada(puerto, "u", "ARCHIVO=TODOS;DIRWEB=/;DIRDESTINO=" + destino + ";")), -1) << c.modo;
        servidor_ftp::Detener(guionFtp);
        EXPECT_TRUE(UltimoErrorFTP().startsWith(QString::fromUtf8(c.error))) << UltimoErrorFTP().toStdString();
        EXPECT_TRUE(QDir(destino).entryList(QDir::Files | QDir::Hidden).isEmpty()) << c.modo;
    }
    // An empty remote folder is a success; an empty remote file comes down empty.
    QDir().mkpath(EnServidor("vacia"));
    EXPECT_EQ(Correr(Bajada(puerto_, kUsuario, "ARCHIVO=TODOS;DIRWEB=/vacia;DIRDESTINO=" + Ruta("v/") + ";")
                         .replace("PASSWORD=x", "PASSWORD=" + kClave)),
              0);
    EXPECT_TRUE(UltimoErrorFTP().isEmpty());
    Escribir(EnServidor("vacia/cero.txt"), QByteArray());
    EXPECT_EQ(Correr(Bajada(puerto_, kUsuario, "ARCHIVO=TODOS;DIRWEB=/vacia;DIRDESTINO=" + Ruta("v/") + ";")
                         .replace("PASSWORD=x", "PASSWORD=" + kClave)),
              0);
    EXPECT_TRUE(QFileInfo(Ruta("v/cero.txt")).isFile());
    EXPECT_EQ(QFileInfo(Ruta("v/cero.txt")).size(), 0);
    EXPECT_TRUE(guion->mostrados.empty());
}

TEST_F(LoteFtp, TodosSubeYBajaConVsftpd) {
    QProcess vsftpd;
    int puerto = 0;
    const QString raiz = Ruta(QStringLiteral("anonimo"));
    QDir().mkpath(raiz);
    ASSERT_TRUE(servidor_ftp::IniciarVsftpd(vsftpd, raiz, Ruta(QStringLiteral("vsftpd")), puerto));
    Escribir(Local("uno.txt"), "1");
    Escribir(Local("dos.bin"), Bytes(5000));
    plataforma::GuionDialogos guion;
    // vsftpd, run as the test's user, takes the machine's paths: DIRWEB is the real folder.
    QString arriba = Bajada(puerto, "anonymous", "ARCHIVO=TODOS;DIRWEB=" + raiz + "/docs;DIRDESTINO=" + Local("") + ";");
    arriba.replace("DOWNLOAD=SI", "DOWNLOAD=NO");
    EXPECT_EQ(Correr(arriba), 0);
    EXPECT_EQ(soporte::LeerArchivo(raiz + "/docs/dos.bin"), Bytes(5000));
    const QString destino = Ruta(QStringLiteral("de_vsftpd/"));
    EXPECT_EQ(Correr(Bajada(puerto, "anonymous", "ARCHIVO=TODOS;DIRWEB=" + raiz + "/docs;DIRDESTINO=" + destino + ";")),
              0);
    EXPECT_EQ(soporte::LeerArchivo(destino + "uno.txt"), "1");
    EXPECT_EQ(soporte::LeerArchivo(destino + "dos.bin"), Bytes(5000));
    servidor_ftp::Detener(vsftpd);
    EXPECT_TRUE(guion->mostrados.empty());
}

TEST_F(LoteFtp, CancelarTerminaElTrabajoSinReintentos) {
    // The file after the cancelled one is not tried, and is named as such.
    Escribir(Local("grande.bin"), Bytes(16 * 1024 * 1024));
    Escribir(Local("siguiente.bin"), Bytes(10));
    Lista("grande.bin\r\n\r\nsiguiente.bin\r\n");
    const char* const noIntentado = "\r\n\"siguiente.bin\": no se intentó porque se canceló el trabajo";
    struct Caso {
        const char* modo;
        QString archivo;
        const char* descarga;
        const char* error;
    };
    const std::vector<Caso> casos = {
        {"estanca-bajada", "TODOS", "SI", "\"grande.bin\": InternetReadFile error code: 42 Message: Operación cancelada por el operador"},
        {"estanca-subida", "ComandosI.txt", "NO",
         "\"grande.bin\": InternetWriteFile error code: 42 Message: Operación cancelada por el operador"},
    };
    plataforma::GuionDialogos guion;
    for (const Caso& c : casos) {
        QProcess guionFtp;
        int puerto = 0;
        ASSERT_TRUE(servidor_ftp::IniciarServidorGuion(
            guionFtp, {"--modo", c.modo, "--archivo", "grande.bin:3000000", "--archivo", "siguiente.bin:10"}, puerto));
        // The box that shows once the transfer has moved is cancelled; the boxes are counted.
        servidor_ftp::CancelarAlAvanzar apretar;
        const auto avance = QObject::connect(VentanaNotificacion().pb, &QProgressBar::valueChanged, [&](int v) {
            if (v > 0) apretar.Avanzo();
        });
        pasos_.clear();
        QString linea = Bajada(puerto, "u", "ARCHIVO=" + c.archivo + ";DIRWEB=/;DIRDESTINO=" + Local("") + ";");
        linea.replace("DOWNLOAD=SI", QStringLiteral("DOWNLOAD=") + c.descarga);
        EXPECT_EQ(Correr(linea), -1) << c.modo;
        QObject::disconnect(avance);
        servidor_ftp::Detener(guionFtp);
        EXPECT_EQ(apretar.cajas, 1) << c.modo;
        EXPECT_EQ(UltimoErrorFTP().toStdString(), std::string(c.error) + noIntentado) << c.modo;
        EXPECT_TRUE(Infos().filter(QStringLiteral("REINTENTANDO")).isEmpty()) << c.modo;
        EXPECT_TRUE(Infos().filter(QStringLiteral("siguiente.bin")).isEmpty()) << c.modo;
    }
    EXPECT_TRUE(guion->mostrados.empty());
}

TEST_F(LoteFtp, UnaSubidaCortaNoCuentaYSuReintentoSi) {
    // A scripted server that answers "226" to uploads it keeps only 29/30 of: the first
    // one, or the first two. A file whose retry comes whole (the first try came short: a
    // success is the retry's) is in place and not named;
    // one whose tries all came short (a single file is not retried) keeps the server's
    // old file and is named with what the server got. No temporary file stays.
    Escribir(Local("dato.bin"), Bytes(3000000));
    Lista("dato.bin\r\n");
    const QString corta = QStringLiteral(
        "\"dato.bin\": InternetWriteFile error code: 18 Message: La subida quedó incompleta: el servidor recibió "
        "2.900.000 de 3.000.000 bytes de dato.bin. El archivo del servidor no se cambió.");
    struct Caso {
        const char* cual;
        const char* cortas;
        const char* archivo;
        int16_t resultado;
        QString error;
        const char* queda;
    };
    const Caso casos[] = {
        {"lista, reintento entero", "1", "ComandosI.txt", 0, "", "dato.bin:3000000"},
        {"todos, reintento entero", "1", "TODOS", 0, "", "dato.bin:3000000"},
        {"lista, los dos intentos cortos", "2", "ComandosI.txt", -1, corta, "dato.bin:11"},
        {"un archivo", "1", "dato.bin", -1, corta, "dato.bin:11"},
    };
    plataforma::GuionDialogos guion;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cual);
        QProcess guionFtp;
        int puerto = 0;
        ASSERT_TRUE(servidor_ftp::IniciarServidorGuion(guionFtp, {"--archivo", "dato.bin:11", "--trunca", c.cortas}, puerto));
        pasos_.clear();
        QString linea = Bajada(puerto, "u", QStringLiteral("ARCHIVO=%1;DIRWEB=/;DIRDESTINO=").arg(c.archivo) + Local("") + ";");
        linea.replace("DOWNLOAD=SI", "DOWNLOAD=NO");
        EXPECT_EQ(Correr(linea), c.resultado);
        EXPECT_EQ(UltimoErrorFTP().toStdString(), c.error.toStdString());
        cFTP f;
        f.SetTransferBinary();
        f.SetModePassive();
        ASSERT_TRUE(f.OpenConnection(QStringLiteral("127.0.0.1"), QStringLiteral("u"), QStringLiteral("x"), puerto));
        QStringList tiene;
        if (f.GetDirectoryListing(QStringLiteral("*.*")))
            for (const cDirItem& e : f.EntradasDelListado()) tiene << e.Filename + u':' + QString::number(e.FileSize);
        EXPECT_EQ(tiene, QStringList{QString::fromLatin1(c.queda)});
        f.CloseConnection();
        servidor_ftp::Detener(guionFtp);
    }
    EXPECT_TRUE(guion->mostrados.empty());
}

// ---- every failed file named --------------------------------------------------------

// A failed file as the job's failure text should name it: the start of its line (the
// name in quotes, ": ") and a part of its cause.
struct Fallido {
    QString rotulo;
    QString causa;
};

// The lines of the last job's failure text.
QStringList LineasDelLote() {
    const QString texto = UltimoErrorFTP();
    return texto.isEmpty() ? QStringList() : texto.split(QStringLiteral("\r\n"));
}

// Whether a line of the job's text is the notice of a file that went up.
bool EsAviso(const QString& linea) { return linea.startsWith(u'"') && linea.contains(QStringLiteral("\": subió, pero ")); }

// Checks that the last job's failure text names exactly `fallidos`, one line each, in
// order, each with its cause, and none of `logrados` among them; what follows them can
// only be notices of files of `logrados` that went up leaving something on the server,
// in the job's order.
void NombraJusto(const std::vector<Fallido>& fallidos, const QStringList& logrados) {
    const QString texto = UltimoErrorFTP();
    SCOPED_TRACE(texto.toStdString());
    const QStringList lineas = LineasDelLote();
    ASSERT_GE(lineas.size(), static_cast<qsizetype>(fallidos.size()));
    for (size_t i = 0; i < fallidos.size(); ++i) {
        EXPECT_TRUE(lineas[i].startsWith(fallidos[i].rotulo + QStringLiteral(": "))) << i;
        EXPECT_TRUE(lineas[i].contains(fallidos[i].causa)) << i;
        EXPECT_FALSE(EsAviso(lineas[i])) << i;
    }
    qsizetype siguiente = 0;  // the first logrado a later notice may name
    for (qsizetype i = static_cast<qsizetype>(fallidos.size()); i < lineas.size(); ++i) {
        EXPECT_TRUE(EsAviso(lineas[i])) << i;
        qsizetype j = siguiente;
        while (j < logrados.size() && !lineas[i].startsWith(u'"' + logrados[j] + QStringLiteral("\": "))) ++j;
        EXPECT_LT(j, logrados.size()) << i;
        siguiente = j + 1;
    }
    for (const QString& l : logrados)
        for (qsizetype i = 0; i < static_cast<qsizetype>(fallidos.size()); ++i)
            EXPECT_FALSE(lineas[i].contains(u'"' + l + u'"')) << l.toStdString();
}

TEST_F(LoteFtp, CadaRestoDeUnaSubidaLogradaSeNombraSinFallar) {
    // An account that may store but neither rename nor delete (pyftpdlib "elrw"): a new
    // name goes up straight after the rename of an empty file of the upload's own pattern
    // was refused, and that empty file, which the account may not delete, stays. The upload went well, so
    // the job does not fail, but every file left on the server is named in the job's
    // text, on the line of the upload that told it: "name": subió, pero <notice>, after
    // the failed files, in every upload mode.
    servidor_ftp::Detener(servidor_);
    ASSERT_TRUE(servidor_ftp::IniciarServidorConPermisos(servidor_, raiz_, QStringLiteral("elrw"), false, puerto_));
    const QString carpeta = Ruta(QStringLiteral("todos/"));
    QDir().mkpath(carpeta);
    for (const QString& n : {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("viejo.pdf")}) {
        Escribir(Local(n), n.toUtf8());
        if (n != QStringLiteral("viejo.pdf")) Escribir(carpeta + n, n.toUtf8());
    }
    // The first upload of the job learns that the folder refuses renames, and names its
    // empty file.
    const QString propio = QStringLiteral(
        ": subió, pero el archivo vacío con que se probó si el servidor renombra quedó en el servidor como /docs/.kal-");
    struct Caso {
        const char* nombre;
        const char* archivo;
        QByteArray lista;  // for the list mode
        QString destino;
        std::vector<Fallido> fallidos;
        QStringList subidos;  // in the job's order; the first one names its own leftover
    };
    const std::vector<Caso> casos = {
        {"lista", "ComandosI.txt", "a.txt\r\nb.txt\r\n", Local(""), {}, {"a.txt", "b.txt"}},
        {"todos", "TODOS", "", carpeta, {}, {"a.txt", "b.txt"}},
        {"uno", "a.txt", "", Local(""), {}, {"a.txt"}},
        // A failed file stays first, naming the empty file on its own line.
        {"lista con un fallo", "ComandosI.txt", "viejo.pdf\r\na.txt\r\n", Local(""),
         {{QStringLiteral("\"viejo.pdf\""), QStringLiteral("no permite reemplazar viejo.pdf")}}, {"a.txt"}},
    };
    plataforma::GuionDialogos guion;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // (each mode from a workstation that knows nothing of the folder yet)
        QDir(plataforma::Entorno::CarpetaPredeterminada() + QStringLiteral("carpetas-ftp")).removeRecursively();
        EXPECT_EQ(CorrerEnDocs(c.archivo, c.lista, c.destino), 0);
        const QString texto = UltimoErrorFTP();
        SCOPED_TRACE(texto.toStdString());
        NombraJusto(c.fallidos, c.subidos);
        const QStringList lineas = LineasDelLote();
        const qsizetype fallos = static_cast<qsizetype>(c.fallidos.size());
        for (const QString& s : c.subidos)
            EXPECT_EQ(soporte::LeerArchivo(EnServidor("docs/" + s)), s.toUtf8()) << s.toStdString();
        EXPECT_EQ(soporte::LeerArchivo(EnServidor("docs/viejo.pdf")), "once bytes.");
        // The one leftover on the server, empty, is named.
        const QStringList restos = QDir(EnServidor("docs")).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden);
        ASSERT_EQ(restos.size(), 1);
        for (const QString& r : restos) {
            EXPECT_TRUE(r.startsWith(QStringLiteral(".kal-"))) << r.toStdString();
            EXPECT_EQ(QFileInfo(EnServidor("docs/" + r)).size(), 0);
            bool nombrado = false;
            for (qsizetype i = 0; i < lineas.size(); ++i)
                nombrado = nombrado || lineas[i].contains(QStringLiteral("/docs/") + r + QStringLiteral(" ("));
            EXPECT_TRUE(nombrado) << r.toStdString();
        }
        // The first file that went up named it, on one line (after a failed one, that one did).
        ASSERT_EQ(lineas.size(), fallos + (c.fallidos.empty() ? 1 : 0));
        if (c.fallidos.empty()) {
            EXPECT_TRUE(lineas[fallos].startsWith(u'"' + c.subidos.front() + u'"' + propio))
                << lineas[fallos].toStdString();
        }
        for (const QString& l : lineas) EXPECT_FALSE(l.contains(u'\n') || l.contains(u'\r'));
    }
    EXPECT_TRUE(guion->mostrados.empty());

    // With every permission nothing is left: a job that went well has an empty text.
    servidor_ftp::Detener(servidor_);
    ASSERT_TRUE(servidor_ftp::IniciarServidorConPermisos(servidor_, raiz_, QStringLiteral("elradfmw"), false, puerto_));
    for (const Caso& c : casos) {
        if (!c.fallidos.empty()) continue;
        SCOPED_TRACE(std::string("limpio ") + c.nombre);
        QDir(EnServidor("docs")).removeRecursively();
        QDir().mkpath(EnServidor("docs"));
        Lista(c.lista);
        EXPECT_EQ(Correr(Linea("127.0.0.1", QStringLiteral("ARCHIVO=%1;DIRWEB=docs;DIRDESTINO=").arg(c.archivo) +
                                                c.destino + ";")),
                  0);
        EXPECT_EQ(UltimoErrorFTP(), QString());
        EXPECT_EQ(QDir(EnServidor("docs")).entryList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden), QStringList());
        for (const QString& s : c.subidos)
            EXPECT_EQ(soporte::LeerArchivo(EnServidor("docs/" + s)), s.toUtf8()) << s.toStdString();
    }
}

TEST_F(LoteFtp, CadaArchivoFallidoSeNombraConSuCausa) {
    // An account that may store but neither rename nor delete (pyftpdlib "elrw"): a file
    // the server holds already cannot be replaced safely. Beside it a listed file that is
    // missing, a dangling link, a name with a control character: each failed file is
    // named on its own line with its cause, in the job's order, whatever the job's
    // result; those that went up are not. So is a single file that could not be
    // downloaded or deleted.
    servidor_ftp::Detener(servidor_);
    ASSERT_TRUE(servidor_ftp::IniciarServidorConPermisos(servidor_, raiz_, QStringLiteral("elrw"), false, puerto_));
    const QString control = QStringLiteral("c\x01.txt");
    for (const QString& n : {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("viejo.pdf"), control})
        Escribir(Local(n), n.toUtf8());
    const QString carpeta = Ruta(QStringLiteral("carpeta/"));
    QDir().mkpath(carpeta);
    for (const char* n : {"a.txt", "viejo.pdf", "z.txt"}) Escribir(carpeta + n, n);
    ASSERT_TRUE(QFile::link(Ruta(QStringLiteral("no-existe")), carpeta + "roto.txt"));

    const Fallido reemplazo{QStringLiteral("\"viejo.pdf\""), QStringLiteral("no permite reemplazar viejo.pdf")};
    const Fallido falta{QStringLiteral("\"falta.txt\""), QStringLiteral("No se puede leer el archivo local ") + Local("falta.txt")};
    const Fallido controlado{QStringLiteral("\"c?.txt\""), QStringLiteral("no es válida")};
    const Fallido roto{QStringLiteral("\"roto.txt\""), QStringLiteral("No se puede leer el archivo local ") + carpeta + "roto.txt"};
    struct Caso {
        const char* nombre;
        const char* download;
        const char* archivo;
        QByteArray lista;  // for the list mode
        QString destino;
        int16_t resultado;
        std::vector<Fallido> fallidos;
        QStringList logrados;
    };
    const std::vector<Caso> casos = {
        {"lista sin fallos", "NO", "ComandosI.txt", "a.txt\r\nb.txt\r\n", Local(""), 0, {}, {"a.txt", "b.txt"}},
        // One listed file went up: the job says so, and still names the one it failed.
        {"lista con un fallo", "NO", "ComandosI.txt", "a.txt\r\nfalta.txt\r\n", Local(""), 0, {falta}, {"a.txt"}},
        {"lista con fallos de causas distintas", "NO", "ComandosI.txt",
         "viejo.pdf\r\na.txt\r\nfalta.txt\r\n" + control.toUtf8() + "\r\nb.txt\r\n", Local(""), 0,
         {reemplazo, falta, controlado}, {"a.txt", "b.txt"}},
        {"lista sin ningún archivo subido", "NO", "ComandosI.txt", "falta.txt\r\nviejo.pdf\r\n", Local(""), -1,
         {falta, reemplazo}, {}},
        {"todos", "NO", "TODOS", "", carpeta, -1, {roto, reemplazo}, {"a.txt", "z.txt"}},
        {"uno", "NO", "viejo.pdf", "", Local(""), -1, {reemplazo}, {}},
        {"uno subido", "NO", "b.txt", "", Local(""), 0, {}, {"b.txt"}},
        {"uno bajado", "SI", "nada.txt", "", Ruta(QStringLiteral("bajada/")), -1,
         {{QStringLiteral("\"nada.txt\""), QStringLiteral("nada.txt no existe en el servidor")}}, {}},
        // The account may not delete.
        {"borrar", "BORRAR", "viejo.pdf", "", Local(""), -1,
         {{QStringLiteral("\"viejo.pdf\""), QStringLiteral("550 Not enough privileges.")}}, {}},
    };
    plataforma::GuionDialogos guion;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(CorrerEnDocs(c.archivo, c.lista, c.destino, c.download), c.resultado);
        NombraJusto(c.fallidos, c.logrados);
        for (const QString& l : c.logrados)
            EXPECT_EQ(soporte::LeerArchivo(EnServidor("docs/" + l)), l.toUtf8()) << l.toStdString();
        EXPECT_EQ(soporte::LeerArchivo(EnServidor("docs/viejo.pdf")), "once bytes.");
    }
    EXPECT_TRUE(guion->mostrados.empty());
}

TEST_F(LoteFtp, TodosNombraCadaBajadaFallidaYCadaNombreRepetido) {
    // A listing holding a file the server does not serve, a name that would be written
    // outside the folder, and the same text in two encodings: every one not fetched is named on its own line, in the listing's order
    // (the repeated name among the failures, not only beside the last one).
    const QByteArray anio1252 = "a\xf1o.txt", anioUtf8 = "a\xc3\xb1o.txt";
    const std::vector<std::pair<QByteArray, int>> archivos = {{"ok.txt", 5}, {anio1252, 7}, {"otro.txt", 6}, {anioUtf8, 8}};
    const std::vector<std::pair<QByteArray, int>> listados = {{"ok.txt", 5}, {"falta.txt", 4}, {anio1252, 7},
                                                                 {"../fuera.txt", 3}, {anioUtf8, 8}, {"otro.txt", 6}};
    plataforma::GuionDialogos guion;
    for (const Listado& c : ListadosDe(listados)) {
        SCOPED_TRACE(c.nombre);
        const BajadaDeTodos b = BajarTodos(c, archivos, QStringLiteral("fallidas"));
        EXPECT_EQ(b.resultado, -1);
        NombraJusto({{QStringLiteral("\"falta.txt\""), QStringLiteral("falta.txt")},
                     {QStringLiteral("\"../fuera.txt\""), QStringLiteral("no es un nombre de archivo válido")},
                     {QStringLiteral("\"año.txt\" en UTF-8"),
                      QStringLiteral("ya era el de otro archivo del servidor, \"año.txt\" en Windows-1252")}},
                    {"ok.txt", "otro.txt"});
        EXPECT_EQ(QDir(b.destino).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                  (QStringList{QStringLiteral("año.txt"), "ok.txt", "otro.txt"}));
    }
    EXPECT_TRUE(guion->mostrados.empty());
}

TEST_F(LoteFtp, CadaArchivoEnUnaSolaLineaAunqueElServidorLaQuiebre) {
    // A server whose refusal holds a bare CR and a line separator, as if to add a line
    // of its own to the job's failure text; and a listed name holding one (the cause
    // names it too): each failed file stays on one line.
    servidor_ftp::Detener(servidor_);
    puerto_ = servidor_ftp::PuertoLibre();
    const QString codigo = QStringLiteral(
        "import sys\n"
        "from pyftpdlib.authorizers import DummyAuthorizer\n"
        "from pyftpdlib.handlers import FTPHandler\n"
        "from pyftpdlib.servers import FTPServer\n"
        "raiz, puerto, usuario, clave = sys.argv[1:5]\n"
        "a = DummyAuthorizer()\n"
        "a.add_user(usuario, clave, raiz, perm='elradfmwMT')\n"
        "class Manejador(FTPHandler):\n"
        "    def ftp_DELE(self, path):\n"
        "        self.respond('550 No se borr\\u00f3.\\r\"otro.txt\": falso\\u2028\"tercero.txt\": falso')\n"
        "Manejador.authorizer = a\n"
        "FTPServer(('127.0.0.1', int(puerto)), Manejador).serve_forever()\n");
    servidor_.setProgram(QStringLiteral("/usr/bin/python3"));
    servidor_.setArguments({"-c", codigo, raiz_, QString::number(puerto_), kUsuario, kClave});
    servidor_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    servidor_.start();
    ASSERT_TRUE(servidor_ftp::EsperarServidor(servidor_, puerto_));
    Escribir(EnServidor("viejo.pdf"), "once bytes.");
    plataforma::GuionDialogos guion;
    QString linea = Linea("127.0.0.1", "ARCHIVO=viejo.pdf;DIRWEB=/;DIRDESTINO=" + Local("") + ";");
    linea.replace(QStringLiteral("DOWNLOAD=NO"), QStringLiteral("DOWNLOAD=BORRAR"));
    EXPECT_EQ(Correr(linea), -1);
    EXPECT_EQ(UltimoErrorFTP(), QStringLiteral("\"viejo.pdf\": 550 No se borró.?\"otro.txt\": falso?\"tercero.txt\": falso"));

    // A listed name holding a line separator, that the server does not serve.
    const QByteArray quebrado = "a\xe2\x80\xa8" "b.txt";
    const std::vector<Listado> listados = Listados("type=file;size=5;modify=20240315103000; " + quebrado + "\r\n" +
                                                       "type=file;size=6;modify=20240315103000; falta.txt\r\n",
                                                   "-rw-r--r-- 1 u g 5 Mar 15 10:30 " + quebrado + "\r\n" +
                                                       "-rw-r--r-- 1 u g 6 Mar 15 10:30 falta.txt\r\n");
    for (const Listado& c : listados) {
        SCOPED_TRACE(c.nombre);
        const BajadaDeTodos b = BajarTodos(c, {}, QStringLiteral("quebrados"));
        EXPECT_EQ(b.resultado, -1);
        NombraJusto({{QStringLiteral("\"a?b.txt\""), QString()}, {QStringLiteral("\"falta.txt\""), QStringLiteral("falta.txt")}},
                    {});
        for (const QChar ch : UltimoErrorFTP())
            EXPECT_TRUE(ch == u'\r' || ch == u'\n' ||
                        (ch.category() != QChar::Other_Control && ch.category() != QChar::Separator_Line))
                << static_cast<int>(ch.unicode());
    }
    EXPECT_TRUE(guion->mostrados.empty());
}

TEST(TextoAjeno, CadaCaracterQueQuiebraLaLineaYCadaComillaDeUnNombre) {
    // What comes from outside shows on one line: control characters, CR, LF, U+0085,
    // U+2028 and U+2029 as "?". A quoted name escapes its quotes and backslashes, so that
    // it cannot end its quotes early; every other character stays.
    struct Caso {
        QString texto, visible, entreComillas;
    };
    const Caso casos[] = {
        {QStringLiteral("a\x01" "b\x1b[2J"), QStringLiteral("a?b?[2J"), QStringLiteral("\"a?b?[2J\"")},
        {QStringLiteral("a\tb"), QStringLiteral("a?b"), QStringLiteral("\"a?b\"")},
        {QStringLiteral("a\rb"), QStringLiteral("a?b"), QStringLiteral("\"a?b\"")},
        {QStringLiteral("a\nb"), QStringLiteral("a?b"), QStringLiteral("\"a?b\"")},
        {QStringLiteral("a\u0085b"), QStringLiteral("a?b"), QStringLiteral("\"a?b\"")},
        {QStringLiteral("a\u2028b"), QStringLiteral("a?b"), QStringLiteral("\"a?b\"")},
        {QStringLiteral("a\u2029b"), QStringLiteral("a?b"), QStringLiteral("\"a?b\"")},
        {QStringLiteral("x.txt\": falso"), QStringLiteral("x.txt\": falso"), QStringLiteral("\"x.txt\\\": falso\"")},
        {QStringLiteral("..\\dos.txt"), QStringLiteral("..\\dos.txt"), QStringLiteral("\"..\\\\dos.txt\"")},
        {QStringLiteral(" año ñ.txt "), QStringLiteral(" año ñ.txt "), QStringLiteral("\" año ñ.txt \"")},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.texto.toStdString());
        EXPECT_EQ(TextoAjeno(c.texto), c.visible);
        EXPECT_EQ(NombreEntreComillas(c.texto), c.entreComillas);
    }
}

TEST_F(LoteFtp, UnNombreConComillasNoPareceOtraEntrada) {
    // A read-only account (pyftpdlib "elr") fails every file of the folder; a local name
    // holding a quote and a line separator, as if to add an entry of its own, stays one
    // entry, on its own line.
    servidor_ftp::Detener(servidor_);
    ASSERT_TRUE(servidor_ftp::IniciarServidorConPermisos(servidor_, raiz_, QStringLiteral("elr"), false, puerto_));
    QDir().mkpath(EnServidor("docs"));
    const QString carpeta = Ruta(QStringLiteral("comillas/"));
    QDir().mkpath(carpeta);
    Escribir(carpeta + "a.txt", "a");
    Escribir(carpeta + QStringLiteral("x.txt\": falso\u2028\"y.txt"), "x");
    plataforma::GuionDialogos guion;
    EXPECT_EQ(Correr(Linea("127.0.0.1", "ARCHIVO=TODOS;DIRWEB=docs;DIRDESTINO=" + carpeta + ";")), -1);
    EXPECT_EQ(UltimoErrorFTP(), QStringLiteral("\"a.txt\": 550 Not enough privileges.\r\n"
                                               "\"x.txt\\\": falso?\\\"y.txt\": 550 Not enough privileges."));
    EXPECT_TRUE(guion->mostrados.empty());
}

TEST_F(LoteFtp, UnErrorDejadoEnLaCajaNombraSusArchivos) {
    // Every file of a folder up; the first failure takes the local folder away, so that
    // the retry's new connection cannot make it again: the job's error box. Passed over
    // (Ignore) each time, the files that failed are named with their own causes; left
    // (Abort), the failed file is named so and the files after it as not tried. Either
    // way the job does not report success.
    const QString carpeta = Ruta(QStringLiteral("efimera/"));
    const Fallido b{QStringLiteral("\"b.txt\""), QStringLiteral("No se puede leer el archivo local ") + carpeta + "b.txt"};
    struct Caso {
        const char* nombre;
        std::vector<int> respuestas;
        std::vector<Fallido> fallidos;
    };
    const std::vector<Caso> casos = {
        {"ignorar", {plataforma::vbIgnore, plataforma::vbIgnore},
         {b, {QStringLiteral("\"c.txt\""), QStringLiteral("No se puede leer el archivo local ") + carpeta + "c.txt"}}},
        {"anular", {plataforma::vbAbort},
         {b, {QStringLiteral("\"c.txt\""), QStringLiteral("no se intentó porque el trabajo se interrumpió por un error")}}},
    };
    alFallar_ = [&] {
        if (QFileInfo(carpeta).isDir()) {
            QDir().rename(Ruta(QStringLiteral("efimera")), Ruta(QStringLiteral("apartada")));
            Escribir(Ruta(QStringLiteral("efimera")), "no es una carpeta");
        }
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QFile::remove(Ruta(QStringLiteral("efimera")));
        QDir(Ruta(QStringLiteral("apartada"))).removeRecursively();
        QDir().mkpath(carpeta);
        Escribir(carpeta + "a.txt", "a");
        Escribir(carpeta + "c.txt", "c");
        ASSERT_TRUE(QFile::link(Ruta(QStringLiteral("no-existe")), carpeta + "b.txt"));
        plataforma::GuionDialogos guion;
        for (const int r : c.respuestas) guion->ResponderMensaje(r);
        EXPECT_EQ(Correr(Linea("127.0.0.1", "ARCHIVO=TODOS;DIRWEB=/efimera;DIRDESTINO=" + carpeta + ";")), -1);
        EXPECT_EQ(guion->mensajes().size(), c.respuestas.size());
        NombraJusto(c.fallidos, {"a.txt"});
        EXPECT_EQ(soporte::LeerArchivo(EnServidor("efimera/a.txt")), "a");
    }
}

}  // namespace
