// The FTP client against a real FTP server on 127.0.0.1 (pyftpdlib) started per test.
#include "messaging/cFTP.h"
#include "servidor_ftp.h"
#include "support/soporte.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace {

using servidor_ftp::Bytes;
using servidor_ftp::kClave;
using servidor_ftp::kUsuario;

using Avisos = std::vector<std::pair<int32_t, int32_t>>;

TEST_F(FtpReal, ConexionConClaveBuenaYMala) {
    cFTP f;
    EXPECT_TRUE(Conectar(f));
    EXPECT_TRUE(f.Conectado());
    EXPECT_EQ(f.GetFTPDirectory(), "/");

    cFTP g;
    EXPECT_FALSE(g.OpenConnection(QStringLiteral("127.0.0.1"), kUsuario, QStringLiteral("otra"), puerto_));
    EXPECT_FALSE(g.Conectado());
    EXPECT_TRUE(g.GetLastErrorMessage().startsWith("530")) << g.GetLastErrorMessage().toStdString();
    EXPECT_FALSE(g.GetLastErrorMessage().contains("otra"));
    EXPECT_FALSE(f.GetLastErrorMessage().contains(kClave));

    // Ports that do not fit 16 bits are refused before any connection.
    for (const QVariant& malo : {QVariant(70000), QVariant(0), QVariant(-21), QVariant(QStringLiteral("abc"))})
        EXPECT_THROW(g.OpenConnection(QStringLiteral("127.0.0.1"), kUsuario, kClave, malo), std::out_of_range);
    // High ports (above 32767) are ordinary ports.
    EXPECT_TRUE(g.OpenConnection(QStringLiteral("127.0.0.1"), kUsuario, kClave, QVariant(puerto_ + 0)));

    // Closed: operations fail and say why.
    f.CloseConnection();
    EXPECT_FALSE(f.CreateFTPDirectory(QStringLiteral("x")));
    EXPECT_TRUE(f.GetLastErrorMessage().startsWith("CreateFTPDirectory error code:"));
}

TEST_F(FtpReal, SubidaPorBloquesAvisaCadaBloque) {
    struct Caso { int tam; Avisos avisos; };
    const std::vector<Caso> casos = {
        {510, {{255, 510}, {510, 510}, {510, 510}}},
        {600, {{255, 600}, {510, 600}, {600, 600}}},
        {100, {{100, 100}}},
        {0, {{0, 0}}},
    };
    cFTP f;
    ASSERT_TRUE(Conectar(f));
    for (const Caso& c : casos) {
        const QString nombre = QStringLiteral("sube%1.bin").arg(c.tam);
        Escribir(Local(nombre), Bytes(c.tam));
        Avisos vistos;
        f.FileTransferProgress = [&](int32_t& a, int32_t& b) { vistos.emplace_back(a, b); };
        EXPECT_TRUE(f.FTPUploadFile(Local(nombre), nombre)) << f.GetLastErrorMessage().toStdString();
        EXPECT_EQ(vistos, c.avisos) << c.tam;
        EXPECT_EQ(soporte::LeerArchivo(EnServidor(nombre)), Bytes(c.tam)) << c.tam;
    }
}

TEST_F(FtpReal, BajadaPorBloquesYArchivoVacio) {
    Escribir(EnServidor("baja.bin"), Bytes(600));
    Escribir(EnServidor("vacio.bin"), QByteArray());
    Escribir(Local("baja.bin"), Bytes(2000));  // an older, longer file is replaced whole
    cFTP f;
    ASSERT_TRUE(Conectar(f));
    Avisos vistos;
    f.FileTransferProgress = [&](int32_t& a, int32_t& b) { vistos.emplace_back(a, b); };
    EXPECT_TRUE(f.FTPDownloadFile(Local("baja.bin"), QStringLiteral("/baja.bin")));
    EXPECT_EQ(vistos, (Avisos{{255, 600}, {510, 600}, {600, 600}}));
    EXPECT_EQ(soporte::LeerArchivo(Local("baja.bin")), Bytes(600));

    vistos.clear();
    EXPECT_FALSE(f.FTPDownloadFile(Local("vacio.bin"), QStringLiteral("vacio.bin")));
    EXPECT_TRUE(vistos.empty());
    EXPECT_EQ(f.GetLastErrorMessage(), "");
    EXPECT_FALSE(f.FTPDownloadFile(Local("falta.bin"), QStringLiteral("falta.bin")));
    EXPECT_EQ(f.GetLastErrorMessage(), "");
    EXPECT_EQ(f.GetFTPFileSize(QStringLiteral("falta.bin")), -1);
    EXPECT_EQ(f.GetFTPFileSize(QStringLiteral("baja.bin")), 600);
}

TEST_F(FtpReal, RutasEnBlancoNoHacenNada) {
    Escribir(Local("a.txt"), "hola");
    cFTP f;
    ASSERT_TRUE(Conectar(f));
    const std::vector<std::pair<QString, QString>> casos = {
        {"  ", "a.txt"}, {Local("a.txt"), "   "}, {"", ""}};
    for (const auto& [local, remoto] : casos) {
        EXPECT_FALSE(f.FTPUploadFile(local, remoto));
        EXPECT_FALSE(f.FTPDownloadFile(local, remoto));
        EXPECT_EQ(f.GetLastErrorMessage(), "");
    }
    EXPECT_TRUE(QDir(raiz_).entryList(QDir::Files).isEmpty());
}

TEST_F(FtpReal, ArbolDeCarpetasDesdeLaRaiz) {
    cFTP f;
    ASSERT_TRUE(Conectar(f));
    f.FtpCreaArbolDirectorios(QStringLiteral("DOC_ONLINE/C0042/202403/"));
    EXPECT_TRUE(QDir(EnServidor("DOC_ONLINE/C0042/202403")).exists());
    EXPECT_EQ(f.GetFTPDirectory(), "/DOC_ONLINE/C0042/202403");

    // Existing levels: the current folder still ends at the deepest one.
    ASSERT_TRUE(f.SetFTPDirectory(QStringLiteral("/")));
    f.FtpCreaArbolDirectorios(QStringLiteral("DOC_ONLINE/C0042/202403/"));
    EXPECT_EQ(f.GetFTPDirectory(), "/DOC_ONLINE/C0042/202403");

    // A relative upload lands in the current folder.
    Escribir(Local("doc.pdf"), Bytes(300));
    EXPECT_TRUE(f.FTPUploadFile(Local("doc.pdf"), QStringLiteral("doc.pdf")));
    EXPECT_EQ(soporte::LeerArchivo(EnServidor("DOC_ONLINE/C0042/202403/doc.pdf")), Bytes(300));

    EXPECT_FALSE(f.SetFTPDirectory(QStringLiteral("/no/existe")));
    EXPECT_TRUE(f.GetLastErrorMessage().startsWith("550")) << f.GetLastErrorMessage().toStdString();
    EXPECT_EQ(f.GetFTPDirectory(), "/DOC_ONLINE/C0042/202403");
}

TEST_F(FtpReal, ListadoDeCarpeta) {
    cFTP f;
    ASSERT_TRUE(Conectar(f));
    EXPECT_EQ(f.GetDirectoryListing(QStringLiteral("*.*")), nullptr);
    EXPECT_EQ(f.Directory().Count(), 0);

    QDir().mkpath(EnServidor("sub"));
    Escribir(EnServidor("uno.txt"), Bytes(10));
    Escribir(EnServidor("dos.pdf"), Bytes(1234));
    cDirList* l = f.GetDirectoryListing(QStringLiteral("*.*"));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->Count(), 3);
    EXPECT_TRUE(l->Item(QStringLiteral("SUB")).Directory);
    EXPECT_FALSE(l->Item(QStringLiteral("dos.pdf")).Directory);
    EXPECT_EQ(l->Item(QStringLiteral("dos.pdf")).FileSize, 1234);
    EXPECT_TRUE(l->Item(QStringLiteral("dos.pdf")).LastWriteTime.isValid());
    EXPECT_THROW(l->Item(QStringLiteral("tres")), std::out_of_range);
    EXPECT_THROW(l->Item(4), std::out_of_range);
    EXPECT_EQ(&f.Directory(), l);

    cDirList* txt = f.GetDirectoryListing(QStringLiteral("*.TXT"));
    ASSERT_NE(txt, nullptr);
    ASSERT_EQ(txt->Count(), 1);
    EXPECT_EQ(txt->Item(1).Filename, "uno.txt");
}

TEST_F(FtpReal, BorrarRenombrarYCarpetas) {
    Escribir(EnServidor("viejo.txt"), "abc");
    cFTP f;
    ASSERT_TRUE(Conectar(f));
    EXPECT_TRUE(f.RenameFTPFile(QStringLiteral("viejo.txt"), QStringLiteral("nuevo.txt")));
    EXPECT_TRUE(QFile::exists(EnServidor("nuevo.txt")));
    EXPECT_FALSE(QFile::exists(EnServidor("viejo.txt")));
    EXPECT_TRUE(f.DeleteFTPFile(QStringLiteral("nuevo.txt")));
    EXPECT_FALSE(QFile::exists(EnServidor("nuevo.txt")));
    EXPECT_FALSE(f.DeleteFTPFile(QStringLiteral("nuevo.txt")));
    EXPECT_TRUE(f.GetLastErrorMessage().startsWith("550"));

    EXPECT_TRUE(f.CreateFTPDirectory(QStringLiteral("carpeta")));
    EXPECT_TRUE(QDir(EnServidor("carpeta")).exists());
    EXPECT_TRUE(f.RemoveFTPDirectory(QStringLiteral("carpeta")));
    EXPECT_FALSE(QDir(EnServidor("carpeta")).exists());

    Escribir(Local("s.txt"), "simple");
    EXPECT_TRUE(f.SimpleFTPPutFile(Local("s.txt"), QStringLiteral("s.txt")));
    EXPECT_TRUE(f.SimpleFTPGetFile(Local("s2.txt"), QStringLiteral("s.txt")));
    EXPECT_EQ(soporte::LeerArchivo(Local("s2.txt")), QByteArray("simple"));
}

TEST_F(FtpReal, ErrorDelServidorEnLaVentanaSoloFueraDeLote) {
    struct Caso { int16_t lote; bool enVentana; };
    for (const Caso& c : {Caso{0, true}, Caso{-1, false}}) {
        VentanaFrmMsg().Label1->setText(QStringLiteral("..."));
        gModoLote = c.lote;
        cFTP f;
        ASSERT_TRUE(Conectar(f));
        EXPECT_FALSE(f.DeleteFTPFile(QStringLiteral("no-hay.txt")));
        EXPECT_TRUE(f.GetLastErrorMessage().startsWith("550")) << f.GetLastErrorMessage().toStdString();
        EXPECT_EQ(VentanaFrmMsg().Label1->text(), c.enVentana ? f.GetLastErrorMessage() : QStringLiteral("..."));
        EXPECT_FALSE(VentanaFrmMsg().isVisible());
    }
    gModoLote = 0;
}

TEST_F(FtpReal, BarraDeProgresoDeLaTransferencia) {
    Escribir(Local("p.bin"), Bytes(600));
    cFTP f;
    ASSERT_TRUE(Conectar(f));
    ASSERT_TRUE(f.FTPUploadFile(Local("p.bin"), QStringLiteral("p.bin")));
    EXPECT_EQ(VentanaFrmMsg().pb->maximum(), 600);
    EXPECT_EQ(VentanaFrmMsg().pb->value(), 510);  // the last full block
    ASSERT_TRUE(f.FTPDownloadFile(Local("q.bin"), QStringLiteral("p.bin")));
    EXPECT_EQ(VentanaFrmMsg().pb->maximum(), 600);
    EXPECT_EQ(VentanaFrmMsg().pb->value(), 510);
}

TEST_F(FtpReal, ModoActivo) {
    Escribir(Local("act.bin"), Bytes(700));
    cFTP f;
    f.SetTransferBinary();
    f.SetModeActive();
    ASSERT_TRUE(f.OpenConnection(QStringLiteral("127.0.0.1"), kUsuario, kClave, QString::number(puerto_)));
    EXPECT_TRUE(f.FTPUploadFile(Local("act.bin"), QStringLiteral("act.bin")));
    EXPECT_EQ(soporte::LeerArchivo(EnServidor("act.bin")), Bytes(700));
}

}  // namespace
