// The FTP client against real FTP servers on 127.0.0.1 started per test: pyftpdlib,
// Debian's vsftpd (no MLSD: its LIST answer is read), and a scripted server that stalls,
// drops a transfer or lists hostile names.
#include "messaging/cFTP.h"
#include "platform/entorno.h"
#include "platform/red.h"
#include "platform/turnos.h"
#include "servidor_ftp.h"
#include "support/soporte.h"

#include <QAbstractButton>
#include <QCryptographicHash>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QFile>
#include <QProcess>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QSet>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <sys/resource.h>

#include <arpa/inet.h>
#include <climits>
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

// Eight hexadecimal digits of a temporary name, as the client makes them.
QByteArray Huella(const QByteArray& t) { return QCryptographicHash::hash(t, QCryptographicHash::Sha256).toHex().left(8); }

// The temporary name an upload of `final` from the test's workstation may take, with the
// random part `azar`, and the note the client keeps for it.
QByteArray TemporalPropio(const QByteArray& final, const QByteArray& azar = "0123456789abcdef") {
    const qsizetype barra = final.lastIndexOf('/');
    return final.left(barra + 1) + ".kal-" + Huella(final.mid(barra + 1)) + '-' + Huella("PC-PRUEBA|operador") + '-' +
           azar + ".part";
}
// A text with each temporary name of a client in it as "<provisional>".
QString SinProvisional(QString t) {
    static const QRegularExpression provisional(QStringLiteral("\\.?kal-[0-9a-f]{8}-[0-9a-f]{8}-[0-9a-f]{16}\\.part"));
    return t.replace(provisional, QStringLiteral("<provisional>"));
}
QByteArray NotaProvisional(const QByteArray& final, const QByteArray& temporal) {
    return "T\n" + final + '\n' + temporal + "\n\n";
}

// The command lines a scripted server received, without the tests of renames of the
// uploads into folders the workstation knew nothing of (an empty file stored under a
// temporary name, renamed to another one, and that one deleted); `pruebas` counts them.
QList<QByteArray> SinPruebasDeRenombre(const QList<QByteArray>& ordenes, int* pruebas = nullptr) {
    static const QRegularExpression temporal(QStringLiteral("/\\.?kal-[0-9a-f]{8}-[0-9a-f]{8}-[0-9a-f]{16}\\.part$"));
    const auto esTemporal = [](const QByteArray& r) { return temporal.match(QString::fromLatin1(r)).hasMatch(); };
    QList<QByteArray> r = ordenes;
    int n = 0;
    for (qsizetype i = 0; i < r.size(); ++i) {
        if (!r[i].startsWith("STOR ") || !esTemporal(r[i].mid(5))) continue;
        const qsizetype rnfr = r.indexOf("RNFR " + r[i].mid(5), i);
        const auto rnto = std::find_if(r.begin() + std::max<qsizetype>(rnfr, 0), r.end(),
                                       [](const QByteArray& o) { return o.startsWith("RNTO "); });
        if (rnfr < 0 || rnto == r.end() || !esTemporal(rnto->mid(5))) continue;
        const qsizetype dele = r.indexOf("DELE " + rnto->mid(5), rnto - r.begin());
        if (dele < 0) continue;
        for (const qsizetype j : {dele, static_cast<qsizetype>(rnto - r.begin()), rnfr, i}) r.removeAt(j);
        --i;
        ++n;
    }
    if (pruebas) *pruebas = n;
    return r;
}

// The progress a transfer of `tam` bytes reported: counts of full blocks of 255 bytes,
// growing, each with the total (the counts the window had not handled yet merge into
// the latest, so any of them may be missing), then (tam, tam).
void ComprobarAvisos(const Avisos& vistos, int32_t tam) {
    ASSERT_FALSE(vistos.empty()) << tam;
    EXPECT_EQ(vistos.back(), std::make_pair(tam, tam)) << tam;
    int32_t antes = 0;
    for (size_t i = 0; i + 1 < vistos.size(); ++i) {
        const auto [actual, total] = vistos[i];
        EXPECT_EQ(total, tam) << tam << " #" << i;
        EXPECT_EQ(actual % 255, 0) << tam << " #" << i;
        EXPECT_GT(actual, antes) << tam << " #" << i;
        EXPECT_LE(actual, tam) << tam << " #" << i;
        antes = actual;
    }
}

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
    cFTP f;
    ASSERT_TRUE(Conectar(f));
    for (const int tam : {510, 600, 100, 0}) {
        const QString nombre = QStringLiteral("sube%1.bin").arg(tam);
        Escribir(Local(nombre), Bytes(tam));
        Avisos vistos;
        f.FileTransferProgress = [&](int32_t& a, int32_t& b) { vistos.emplace_back(a, b); };
        EXPECT_TRUE(f.FTPUploadFile(Local(nombre), nombre)) << f.GetLastErrorMessage().toStdString();
        ComprobarAvisos(vistos, tam);
        EXPECT_EQ(soporte::LeerArchivo(EnServidor(nombre)), Bytes(tam)) << tam;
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
    ComprobarAvisos(vistos, 600);
    EXPECT_EQ(soporte::LeerArchivo(Local("baja.bin")), Bytes(600));

    // An empty file is not taken, nor a missing one; each says why, and a later
    // success clears the text.
    vistos.clear();
    EXPECT_FALSE(f.FTPDownloadFile(Local("vacio.bin"), QStringLiteral("vacio.bin")));
    EXPECT_TRUE(vistos.empty());
    EXPECT_EQ(f.GetLastErrorMessage(),
              "FtpOpenFile:GetFile error code: 0 Message: El archivo vacio.bin del servidor está vacío (0 bytes): no se bajó");
    EXPECT_FALSE(QFile::exists(Local("vacio.bin")));
    EXPECT_FALSE(f.FTPDownloadFile(Local("falta.bin"), QStringLiteral("falta.bin")));
    EXPECT_TRUE(f.GetLastErrorMessage().startsWith(
        "FtpFindFirstFile error code: 78 Message: El archivo falta.bin no existe en el servidor"))
        << f.GetLastErrorMessage().toStdString();
    EXPECT_FALSE(QFile::exists(Local("falta.bin")));
    EXPECT_EQ(f.GetFTPFileSize(QStringLiteral("falta.bin")), -1);
    EXPECT_FALSE(f.GetLastErrorMessage().isEmpty());
    EXPECT_EQ(f.GetFTPFileSize(QStringLiteral("baja.bin")), 600);
    EXPECT_EQ(f.GetLastErrorMessage(), "");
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
    ASSERT_NE(l, nullptr) << f.GetLastErrorMessage().toStdString();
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

// ---- listings, names and texts -----------------------------------------------------

// A line of a listing and the entry it must give.
struct LineaListada {
    const char* linea;
    const char* nombre;  // nullptr: no entry
    bool carpeta;
    int64_t tam;
    QDateTime fecha;  // UTC
};

// The entry read from `c.linea` is the one expected (`normal`: also its plain-file flag).
template <typename Entrada>
void ComprobarLinea(const LineaListada& c, const std::optional<Entrada>& e, bool normal) {
    if (!c.nombre) {
        EXPECT_FALSE(e.has_value()) << c.linea;
        return;
    }
    ASSERT_TRUE(e.has_value()) << c.linea;
    EXPECT_EQ(e->Filename, QString::fromUtf8(c.nombre)) << c.linea;
    EXPECT_EQ(e->Directory, c.carpeta) << c.linea;
    if (normal) {
        EXPECT_EQ(e->Normal, !c.carpeta) << c.linea;
    }
    EXPECT_EQ(e->FileSize, c.tam) << c.linea;
    EXPECT_EQ(e->LastWriteTime.toUTC(), c.fecha) << c.linea;
}

TEST(ListadoFtp, LineasDeListUnixYDos) {
    const QDateTime ahora(QDate(2024, 3, 20), QTime(12, 0), Qt::UTC);
    const std::vector<LineaListada> casos = {
        // vsftpd: numeric owner and group, time of this year.
        {"-rw-r--r--    1 65534    65534           5 Mar 15 10:30 a.txt", "a.txt", false, 5,
         QDateTime(QDate(2024, 3, 15), QTime(10, 30), Qt::UTC)},
        // A date after today (plus a day) is of last year.
        {"-rw-r--r--    1 0        0             120 Dec 14 20:53 viejo.pdf", "viejo.pdf", false, 120,
         QDateTime(QDate(2023, 12, 14), QTime(20, 53), Qt::UTC)},
        {"drwxr-xr-x   2 envios   envios       4096 Jan 05  2021 carpeta con blancos", "carpeta con blancos", true,
         4096, QDateTime(QDate(2021, 1, 5), QTime(0, 0), Qt::UTC)},
        // No group column.
        {"-rw-r--r-- 1 owner 77 Mar  1 09:05 sin grupo.txt", "sin grupo.txt", false, 77,
         QDateTime(QDate(2024, 3, 1), QTime(9, 5), Qt::UTC)},
        {"lrwxrwxrwx 1 u g 11 Mar 15 10:30 enlace -> /etc/passwd", "enlace", false, 11,
         QDateTime(QDate(2024, 3, 15), QTime(10, 30), Qt::UTC)},
        // The name is taken as it is: a hostile one is read, refused later.
        {"-rw-r--r-- 1 u g 9 Mar 15 10:30 ../fuera.txt", "../fuera.txt", false, 9,
         QDateTime(QDate(2024, 3, 15), QTime(10, 30), Qt::UTC)},
        // DOS form: folders, sizes, 2- and 4-digit years, AM / PM.
        {"03-15-24  10:30AM       <DIR>          Informes 2024", "Informes 2024", true, 0,
         QDateTime(QDate(2024, 3, 15), QTime(10, 30), Qt::UTC)},
        {"12-31-2023  11:59PM              1234567 saldo.xls", "saldo.xls", false, 1234567,
         QDateTime(QDate(2023, 12, 31), QTime(23, 59), Qt::UTC)},
        {"01-02-99  12:00AM                    0 y2k.txt", "y2k.txt", false, 0,
         QDateTime(QDate(1999, 1, 2), QTime(0, 0), Qt::UTC)},
        // Sizes of 2 GiB and more are read whole.
        {"-rw-r--r-- 1 u g 3000000000 Mar 15 10:30 grande.iso", "grande.iso", false, 3000000000LL,
         QDateTime(QDate(2024, 3, 15), QTime(10, 30), Qt::UTC)},
        {"03-15-24  10:30AM          17179869184 disco.img", "disco.img", false, 17179869184LL,
         QDateTime(QDate(2024, 3, 15), QTime(10, 30), Qt::UTC)},
        // Fields too long for what they hold: the date or the size is unknown.
        {"-rw-r--r-- 1 u g 5 Mar 15 23:5444444444444444444444444449 hora.txt", "hora.txt", false, 5, {}},
        {"-rw-r--r-- 1 u g 5 Mar 15 99999999999999999999:30 hora2.txt", "hora2.txt", false, 5, {}},
        {"-rw-r--r-- 1 u g 99999999999999999999999 Mar 15 10:30 enorme.txt", "enorme.txt", false, -1,
         QDateTime(QDate(2024, 3, 15), QTime(10, 30), Qt::UTC)},
        {"03-15-24  10:30AM   123456789012345678901234 enorme.bin", "enorme.bin", false, -1,
         QDateTime(QDate(2024, 3, 15), QTime(10, 30), Qt::UTC)},
        // A negative size is unknown, the entry listed.
        {"-rw-r--r-- 1 u g -1 Mar 15 10:30 negativo.txt", "negativo.txt", false, -1,
         QDateTime(QDate(2024, 3, 15), QTime(10, 30), Qt::UTC)},
        {"03-15-24  10:30AM                   -5 negativo.bin", "negativo.bin", false, -1,
         QDateTime(QDate(2024, 3, 15), QTime(10, 30), Qt::UTC)},
        // Blanks at a name's ends are part of it: after the one blank that ends the
        // field before it, to the end of the line.
        {"-rw-r--r-- 1 u g 5 Mar 15 10:30   delante y detras.txt  ", "  delante y detras.txt  ", false, 5,
         QDateTime(QDate(2024, 3, 15), QTime(10, 30), Qt::UTC)},
        {"12-31-2023  11:59PM                    7  delante.xls ", " delante.xls ", false, 7,
         QDateTime(QDate(2023, 12, 31), QTime(23, 59), Qt::UTC)},
        // A folder's name starts where the size column ends (IIS), or after its blanks.
        {"03-15-24  10:30AM       <DIR>           delante", " delante", true, 0,
         QDateTime(QDate(2024, 3, 15), QTime(10, 30), Qt::UTC)},
        {"03-15-24  10:30AM  <DIR>  corto", "corto", true, 0, QDateTime(QDate(2024, 3, 15), QTime(10, 30), Qt::UTC)},
        // Lines that are no entry.
        {"total 24", nullptr, false, 0, {}},
        {"drwxr-xr-x 2 u g 4096 Mar 15 10:30 .", nullptr, false, 0, {}},
        {"drwxr-xr-x 2 u g 4096 Mar 15 10:30 ..", nullptr, false, 0, {}},
        {"03-15-24  10:30AM       <DIR>          ..", nullptr, false, 0, {}},
        {"lrwxrwxrwx 1 u g 11 Mar 15 10:30  -> /etc/passwd", nullptr, false, 0, {}},
        {"hola que tal como va todo por ahi", nullptr, false, 0, {}},
        {"", nullptr, false, 0, {}},
    };
    for (const LineaListada& c : casos) ComprobarLinea(c, EntradaDeListado(QString::fromUtf8(c.linea), ahora), true);
}

TEST(ListadoFtp, LineasDeMlsd) {
    const std::vector<LineaListada> casos = {
        {"type=file;size=5;modify=20240315103000; a.txt", "a.txt", false, 5,
         QDateTime(QDate(2024, 3, 15), QTime(10, 30), Qt::UTC)},
        {"type=dir;modify=20240315103000; carpeta con blancos", "carpeta con blancos", true, 0,
         QDateTime(QDate(2024, 3, 15), QTime(10, 30), Qt::UTC)},
        {"Type=File;Size=3000000000;Modify=20240315103000.123; grande.iso", "grande.iso", false, 3000000000LL,
         QDateTime(QDate(2024, 3, 15), QTime(10, 30), Qt::UTC)},
        // Too long, not a number, not a date: unknown.
        {"type=file;size=99999999999999999999999;modify=20240315103000; enorme.bin", "enorme.bin", false, -1,
         QDateTime(QDate(2024, 3, 15), QTime(10, 30), Qt::UTC)},
        {"type=file;size=-7;modify=99999999999999; raro.bin", "raro.bin", false, -1, {}},
        {"type=file;size=5;modify=20240315103000;  delante y detras.txt ", " delante y detras.txt ", false, 5,
         QDateTime(QDate(2024, 3, 15), QTime(10, 30), Qt::UTC)},
        {"type=cdir;modify=20240315103000; .", nullptr, false, 0, {}},
        {"type=pdir;modify=20240315103000; ..", nullptr, false, 0, {}},
        {"sin-datos", nullptr, false, 0, {}},
    };
    for (const LineaListada& c : casos) ComprobarLinea(c, EntradaDeMlsd(QString::fromUtf8(c.linea)), false);
}

TEST(ListadoFtp, LosBytesDelServidorSeLeenYVuelvenEnteros) {
    // UTF-8 when the bytes are UTF-8, else Windows-1252; either reading gives the same
    // bytes back, every byte value included.
    QByteArray todos;
    for (int b = 1; b < 256; ++b) todos += static_cast<char>(b);
    struct Caso {
        QByteArray bytes;
        QString texto;  // null: not checked
        bool utf8;
    };
    const std::vector<Caso> casos = {
        {"a\xf1o.txt", QStringLiteral("año.txt"), false},
        {"se\xc3\xb1" "al.txt", QStringLiteral("señal.txt"), true},
        {"\x80 \x9f", QStringLiteral("€ Ÿ"), false},
        // A byte-order mark is a character of the name.
        {"\xef\xbb\xbf" "bom.txt", QChar(0xFEFF) + QStringLiteral("bom.txt"), true},
        {"\xc3", QStringLiteral("Ã"), false},
        {todos, QString(), false},
    };
    for (const Caso& c : casos) {
        bool utf8 = !c.utf8;
        const QString t = TextoDelServidor(c.bytes, &utf8);
        EXPECT_EQ(utf8, c.utf8) << c.bytes.toHex().toStdString();
        if (!c.texto.isNull()) {
            EXPECT_EQ(t, c.texto) << c.bytes.toHex().toStdString();
        }
        EXPECT_EQ(BytesDelServidor(t, utf8), c.bytes) << c.bytes.toHex().toStdString();
    }
    // A line's entry keeps its name's bytes.
    const auto e = EntradaDeListado(QByteArrayView("-rw-r--r-- 1 u g -1 Mar 15 10:30  a\xf1o.txt"),
                                    QDateTime(QDate(2024, 3, 20), QTime(12, 0), Qt::UTC));
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->Filename, QStringLiteral(" año.txt"));
    EXPECT_EQ(e->NombreServidor, QByteArray(" a\xf1o.txt"));
    EXPECT_EQ(e->FileSize, -1);
    const auto m = EntradaDeMlsd(QByteArrayView("type=file;size=3;modify=20240315103000; a\xf1o.txt "));
    ASSERT_TRUE(m.has_value());
    EXPECT_EQ(m->NombreServidor, QByteArray("a\xf1o.txt "));
}

TEST(ListadoFtp, CadaNombreSeLeeSoloSinLosOtrosCamposDeLaLinea) {
    // A byte of Windows-1252 in an owner or a fact does not make a UTF-8 name read as
    // Windows-1252 ("Ã±andÃº.txt"); a Windows-1252 name reads so whatever the rest holds.
    const QDateTime ahora(QDate(2024, 3, 20), QTime(12, 0), Qt::UTC);
    struct Caso {
        QByteArray linea;
        bool mlsd;
        QString nombre;
        QByteArray bytes;
    };
    const QByteArray nandu = "\xc3\xb1" "and\xc3\xba.txt";
    const std::vector<Caso> casos = {
        {"-rw-r--r-- 1 jos\xe9 grupo 5 Mar 15 10:30 " + nandu, false, QStringLiteral("ñandú.txt"), nandu},
        {"-rw-r--r-- 1 jos\xe9 grupo 5 Mar 15 10:30  " + nandu + " ", false, QStringLiteral(" ñandú.txt "), " " + nandu + " "},
        {"lrwxrwxrwx 1 jos\xe9 grupo 5 Mar 15 10:30 " + nandu + " -> destino", false, QStringLiteral("ñandú.txt"), nandu},
        {"-rw-r--r-- 1 jos\xe9 grupo 5 Mar 15 10:30 a\xf1o.txt", false, QStringLiteral("año.txt"), "a\xf1o.txt"},
        {"-rw-r--r-- 1 jos\xc3\xa9 grupo 5 Mar 15 10:30 a\xf1o.txt", false, QStringLiteral("año.txt"), "a\xf1o.txt"},
        {"type=file;size=5;UNIX.owner=jos\xe9;modify=20240315103000; " + nandu, true, QStringLiteral("ñandú.txt"), nandu},
        {"type=file;size=5;UNIX.owner=jos\xe9; a\xf1o.txt", true, QStringLiteral("año.txt"), "a\xf1o.txt"},
        {"type=file;size=5;UNIX.owner=jos\xc3\xa9; " + nandu, true, QStringLiteral("ñandú.txt"), nandu},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.linea.toHex().toStdString());
        const auto e = c.mlsd ? EntradaDeMlsd(QByteArrayView(c.linea)) : EntradaDeListado(QByteArrayView(c.linea), ahora);
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->Filename.toStdString(), c.nombre.toStdString());
        EXPECT_EQ(e->NombreServidor, c.bytes);
        EXPECT_EQ(e->FileSize, 5);
    }
}

TEST(ListadoFtp, NombresQueSirvenComoArchivoLocal) {
    struct Caso {
        QString nombre;
        bool simple;
    };
    const std::vector<Caso> casos = {
        {"factura.pdf", true}, {"con blancos y ñ.txt", true}, {"...", true}, {".oculto", true}, {"a..b", true},
        {"", false}, {".", false}, {"..", false}, {"../x", false}, {"/abs/x", false}, {"sub/x", false},
        {"sub\\x", false}, {"..\\x", false}, {"C:x", false}, {"c:\\x", false}, {"a\tb", false},
        {"a\r\nb", false}, {QStringLiteral("a") + QChar(0x85) + "b", false}, {QString("a") + QChar(0x7F), false},
    };
    for (const Caso& c : casos) EXPECT_EQ(NombreArchivoSimple(c.nombre), c.simple) << c.nombre.toStdString();
}

TEST(ListadoFtp, ListaConClavesSinRepetir) {
    cDirList l;
    for (int i = 0; i < 5000; ++i)
        l.Add(0x80, {}, {}, {}, i, QStringLiteral("Archivo%1.PDF").arg(i));
    EXPECT_EQ(l.Count(), 5000);
    EXPECT_EQ(l.Item(QStringLiteral("archivo4321.pdf")).FileSize, 4321);
    EXPECT_EQ(l.Item(1).Filename, "Archivo0.PDF");
    EXPECT_TRUE(l.Contiene(QStringLiteral("ARCHIVO0.pdf")));
    EXPECT_THROW(l.Add(0x80, {}, {}, {}, 0, QStringLiteral("archivo7.pdf")), std::invalid_argument);
    l.Clear();
    EXPECT_EQ(l.Count(), 0);
    EXPECT_FALSE(l.Contiene(QStringLiteral("Archivo0.PDF")));
}

TEST(ListadoFtp, TextosDeErrorEnCastellano) {
    qputenv("KALDORINE_RED_SEGUNDOS", "7");
    const std::vector<std::pair<int, const char*>> casos = {
        {CURLE_OPERATION_TIMEDOUT, "El servidor no respondió ni avanzó durante 7 segundos"},
        {CURLE_ABORTED_BY_CALLBACK, "Operación cancelada por el operador"},
        {CURLE_COULDNT_CONNECT, "No se pudo conectar con el servidor"},
        {CURLE_COULDNT_RESOLVE_HOST, "No se encontró el servidor"},
        {CURLE_WRITE_ERROR, "No se pudo escribir el archivo local (¿disco lleno?)"},
        {CURLE_PARTIAL_FILE, "La transferencia quedó incompleta"},
        {CURLE_LOGIN_DENIED, "Usuario o contraseña incorrectos"},
        {9999, "Error de comunicación con el servidor"},
    };
    for (const auto& [codigo, texto] : casos) EXPECT_EQ(TextoErrorFTP(codigo), QString::fromUtf8(texto)) << codigo;
    // Every code the library knows has a text of the table, none of the library's English ones.
    for (int c = 1; c < CURL_LAST; ++c)
        EXPECT_NE(TextoErrorFTP(c), QString::fromUtf8(curl_easy_strerror(static_cast<CURLcode>(c)))) << c;
    qunsetenv("KALDORINE_RED_SEGUNDOS");
}

// ---- vsftpd ------------------------------------------------------------------------

class FtpVsftpd : public soporte::PruebaConCarpeta {
protected:
    void SetUp() override {
        PruebaConCarpeta::SetUp();
        raiz_ = Ruta(QStringLiteral("anonimo"));
        QDir().mkpath(raiz_ + "/sub");
        QDir().mkpath(Ruta(QStringLiteral("local")));
        Escribir(raiz_ + "/doc.pdf", Bytes(3000));
        Escribir(raiz_ + "/nota con blancos.txt", "hola");
        ASSERT_TRUE(servidor_ftp::IniciarVsftpd(servidor_, raiz_, Ruta(QStringLiteral("vsftpd")), puerto_))
            << "vsftpd did not start";
        gModoLote = 0;
    }
    void TearDown() override {
        servidor_ftp::Detener(servidor_);
        PruebaConCarpeta::TearDown();
    }
    static void Escribir(const QString& ruta, const QByteArray& datos) {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(datos);
    }
    bool Conectar(cFTP& f) {
        f.SetTransferBinary();
        f.SetModePassive();
        return f.OpenConnection(QStringLiteral("127.0.0.1"), QStringLiteral("anonymous"), QStringLiteral("x"), puerto_);
    }
    QString raiz_;
    int puerto_ = 0;
    QProcess servidor_;
};

TEST_F(FtpVsftpd, ListaConListYTransfiere) {
    cFTP f;
    ASSERT_TRUE(Conectar(f)) << f.GetLastErrorMessage().toStdString();
    cDirList* l = f.GetDirectoryListing(QStringLiteral("*.*"));
    ASSERT_NE(l, nullptr) << f.GetLastErrorMessage().toStdString();
    EXPECT_FALSE(f.ListadoFallido());
    EXPECT_EQ(l->Count(), 3);
    EXPECT_TRUE(l->Item(QStringLiteral("SUB")).Directory);
    EXPECT_EQ(l->Item(QStringLiteral("doc.pdf")).FileSize, 3000);
    EXPECT_EQ(l->Item(QStringLiteral("nota con blancos.txt")).FileSize, 4);
    EXPECT_TRUE(l->Item(QStringLiteral("doc.pdf")).LastWriteTime.isValid());
    // The pattern applies to LIST answers too; a second listing goes to LIST at once.
    cDirList* pdf = f.GetDirectoryListing(QStringLiteral("*.PDF"));
    ASSERT_NE(pdf, nullptr);
    EXPECT_EQ(pdf->Count(), 1);

    EXPECT_TRUE(f.FTPDownloadFile(Ruta("local/doc.pdf"), QStringLiteral("doc.pdf"))) << f.GetLastErrorMessage().toStdString();
    EXPECT_EQ(soporte::LeerArchivo(Ruta("local/doc.pdf")), Bytes(3000));
    Escribir(Ruta("local/sube.bin"), Bytes(700));
    ASSERT_TRUE(f.SetFTPDirectory(QStringLiteral("sub")));
    EXPECT_TRUE(f.FTPUploadFile(Ruta("local/sube.bin"), QStringLiteral("sube.bin"))) << f.GetLastErrorMessage().toStdString();
    EXPECT_EQ(soporte::LeerArchivo(raiz_ + "/sub/sube.bin"), Bytes(700));
    // An empty folder: nothing, and no failure. (Run as the test's user, vsftpd does not
    // change its root: paths are the machine's, the login starts in the served folder.)
    QDir().mkpath(raiz_ + "/vacia");
    ASSERT_TRUE(f.SetFTPDirectory(QStringLiteral("../vacia"))) << f.GetLastErrorMessage().toStdString();
    EXPECT_EQ(f.GetDirectoryListing(QStringLiteral("*.*")), nullptr);
    EXPECT_FALSE(f.ListadoFallido());
}

TEST_F(FtpVsftpd, SubeConCuentaQueSoloGuardaYConServidorQueRechazaElPunto) {
    // Anonymous users that may store new files but neither rename, delete nor write over
    // one; and a server that refuses every name that begins with a dot ("550 Permission
    // denied."). A new name goes up on both; the second one replaces through a temporary
    // name without the dot; the first one replaces only when told to, and then vsftpd
    // itself refuses to write over the file: the old file stays. There the first upload's
    // temporary file, whose rename and deletion are refused, stays, named.
    struct Caso {
        const char* ajustes;
        bool reemplaza;
    };
    const Caso casos[] = {
        {"anon_other_write_enable=NO\n", false},
        {"deny_file={.*}\n", true},
    };
    Escribir(Ruta("local/sube.bin"), Bytes(40000));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ajustes);
        servidor_ftp::Detener(servidor_);
        Escribir(raiz_ + "/sub/viejo.bin", "once bytes.");
        QFile::remove(raiz_ + "/sub/nuevo.bin");
        ASSERT_TRUE(servidor_ftp::IniciarVsftpd(servidor_, raiz_, Ruta(QStringLiteral("vsftpd")), puerto_,
                                                QString::fromLatin1(c.ajustes)));
        cFTP f;
        ASSERT_TRUE(Conectar(f)) << f.GetLastErrorMessage().toStdString();
        ASSERT_TRUE(f.SetFTPDirectory(QStringLiteral("sub")));
        EXPECT_TRUE(f.FTPUploadFile(Ruta("local/sube.bin"), QStringLiteral("nuevo.bin"))) << f.GetLastErrorMessage().toStdString();
        EXPECT_EQ(soporte::LeerArchivo(raiz_ + "/sub/nuevo.bin"), Bytes(40000));
        const bool ok = f.FTPUploadFile(Ruta("local/sube.bin"), QStringLiteral("viejo.bin"));
        EXPECT_EQ(ok, c.reemplaza) << f.GetLastErrorMessage().toStdString();
        EXPECT_EQ(f.ReemplazoInseguro(), !c.reemplaza);
        if (!c.reemplaza) {
            EXPECT_TRUE(f.GetLastErrorMessage().contains(
                QStringLiteral("El servidor no permite reemplazar viejo.bin sin riesgo (no deja poner la subida en su "
                               "lugar: 550 Permission denied.)")))
                << f.GetLastErrorMessage().toStdString();
            EXPECT_FALSE(f.FTPUploadFile(Ruta("local/sube.bin"), QStringLiteral("viejo.bin"), cFTP::Reemplazo::Directo));
            EXPECT_EQ(f.GetLastErrorMessage(), "553 Could not create file.");
        }
        EXPECT_EQ(soporte::LeerArchivo(raiz_ + "/sub/viejo.bin"), c.reemplaza ? Bytes(40000) : QByteArray("once bytes."));
        QStringList quedan = QDir(raiz_ + "/sub").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const QStringList restos = quedan.filter(QRegularExpression(QStringLiteral("^\\.kal-.*\\.part$")));
        EXPECT_EQ(restos.size(), c.reemplaza ? 0 : 1) << quedan.join(u' ').toStdString();
        for (const QString& r : restos) quedan.removeAll(r);
        EXPECT_EQ(quedan, (QStringList{"nuevo.bin", "viejo.bin"}));
        QFile::remove(raiz_ + "/sub/" + restos.value(0, QStringLiteral("-")));
    }
}

// ---- servers that stall, drop or lie ---------------------------------------------------

using servidor_ftp::AlMostrarseLaCaja;

class FtpGuion : public soporte::PruebaConCarpeta {
protected:
    void SetUp() override {
        PruebaConCarpeta::SetUp();
        QDir().mkpath(Ruta(QStringLiteral("local")));
        gModoLote = 0;
    }
    void TearDown() override {
        servidor_ftp::Detener(servidor_);
        PruebaConCarpeta::TearDown();
    }
    void Iniciar(const QStringList& argumentos) {
        servidor_ftp::Detener(servidor_);
        ASSERT_TRUE(servidor_ftp::IniciarServidorGuion(servidor_, argumentos, puerto_)) << "the FTP server did not start";
    }
    bool Conectar(cFTP& f) {
        f.SetTransferBinary();
        f.SetModePassive();
        return f.OpenConnection(QStringLiteral("127.0.0.1"), kUsuario, kClave, puerto_);
    }
    static void Escribir(const QString& ruta, const QByteArray& datos) {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(datos);
    }
    QStringList Locales() const { return QDir(Ruta("local")).entryList(QDir::Files | QDir::Hidden | QDir::System); }
    int puerto_ = 0;
    QProcess servidor_;
};

TEST_F(FtpGuion, ServidorDetenidoTerminaAlCumplirseElLimiteConLaVentanaViva) {
    // The server moves part of the file and goes silent; from then on, every time it or
    // the transfer gives a sign, the limit's clock moves forward by the whole limit.
    const QByteArray viejo(2 * 1024 * 1024, 'v');
    struct Caso {
        const char* modo;
        bool bajada;
        const char* contexto;
    };
    const int limite = plataforma::LimiteSinProgreso();
    for (const Caso& c : {Caso{"estanca-bajada", true, "InternetReadFile"}, Caso{"estanca-subida", false, "InternetWriteFile"}}) {
        Iniciar({"--modo", c.modo, "--archivo", "grande.bin:3000000"});
        Escribir(Ruta("local/grande.bin"), viejo);
        Escribir(Ruta("local/sube.bin"), Bytes(16 * 1024 * 1024));
        cFTP f;
        ASSERT_TRUE(Conectar(f)) << f.GetLastErrorMessage().toStdString();
        bool callado = false, terminado = false, eventoDurante = false;
        int avisos = 0;
        const auto adelantar = [&] { plataforma::AdelantarRelojRed(std::chrono::seconds(limite)); };
        f.FileTransferProgress = [&](int32_t&, int32_t&) {
            ++avisos;
            if (callado) adelantar();
        };
        servidor_ftp::AlCallarse alCallarse(servidor_, [&] {
            callado = true;
            eventoDurante = !terminado;
            adelantar();
        });
        AlMostrarseLaCaja alMostrarse([&](QProgressDialog*) {
            if (callado) adelantar();
        });
        const bool ok = c.bajada ? f.FTPDownloadFile(Ruta("local/grande.bin"), QStringLiteral("grande.bin"))
                                 : f.FTPUploadFile(Ruta("local/sube.bin"), QStringLiteral("sube.bin"));
        terminado = true;
        EXPECT_FALSE(ok) << c.modo;
        EXPECT_TRUE(callado) << c.modo;
        // The window's events went on while it waited, and the progress reached it.
        EXPECT_TRUE(eventoDurante) << c.modo;
        EXPECT_GT(avisos, 0) << c.modo;
        EXPECT_EQ(f.GetLastErrorMessage(), QString::fromLatin1(c.contexto) +
                                               QStringLiteral(" error code: 28 Message: El servidor no respondió ni "
                                                              "avanzó durante %1 segundos").arg(limite))
            << c.modo;
        EXPECT_EQ(plataforma::CajaEsperaRed(), nullptr);
        // The old local file is whole and no fragment is left beside it.
        EXPECT_EQ(soporte::LeerArchivo(Ruta("local/grande.bin")), viejo) << c.modo;
        EXPECT_EQ(Locales(), (QStringList{"grande.bin", "sube.bin"})) << c.modo;
        // The stalled connection was dropped: the next operation connects anew and is
        // answered (the silent session would never answer it).
        EXPECT_EQ(f.GetFTPFileSize(QStringLiteral("grande.bin")), 3000000) << f.GetLastErrorMessage().toStdString();
        EXPECT_EQ(f.GetLastErrorMessage(), "") << c.modo;
    }
}

TEST_F(FtpGuion, ElOperadorCancelaDesdeLaCaja) {
    Iniciar({"--modo", "estanca-bajada", "--archivo", "grande.bin:3000000"});
    cFTP f;
    ASSERT_TRUE(Conectar(f));
    // Once the box is up and bytes have come, its "Cancelar" is clicked.
    servidor_ftp::CancelarAlAvanzar apretar;
    f.FileTransferProgress = [&](int32_t&, int32_t&) { apretar.Avanzo(); };
    EXPECT_FALSE(f.FTPDownloadFile(Ruta("local/grande.bin"), QStringLiteral("grande.bin")));
    EXPECT_EQ(f.GetLastErrorMessage(), "InternetReadFile error code: 42 Message: Operación cancelada por el operador");
    EXPECT_TRUE(f.Cancelado());
    EXPECT_TRUE(Locales().isEmpty());
}

TEST_F(FtpGuion, ElOperadorCancelaElBorradoDeLoQueDejaronSubidasMatadas) {
    // Two uploads of this workstation, killed, left their temporary files; the server does
    // not answer the first DELE. The operator's cancel of that wait ends the upload: nothing
    // more is asked of the server, and both notes stay for the next upload.
    const QString lineas = Ruta("lineas.txt");
    Iniciar({"--modo", "estanca-dele", "--lineas", lineas});
    const QString carpeta = Ruta("usuario") + u'/';
    QDir().mkpath(carpeta);
    plataforma::Entorno::FijarCarpetaPredeterminada(carpeta);
    const plataforma::Turnos turnos(carpeta + QStringLiteral("subidas-ftp"));
    const QString grupo = QStringLiteral("127.0.0.1:%1:%2").arg(puerto_).arg(kUsuario);
    for (const QByteArray& nombre : {QByteArray("/a.bin"), QByteArray("/b.bin")}) {
        const auto t = turnos.Tomar(grupo, QString::fromLatin1(nombre), 3);
        ASSERT_TRUE(t);
        ASSERT_TRUE(t->Anotar(NotaProvisional(nombre, TemporalPropio(nombre))));
    }
    ASSERT_EQ(turnos.Abandonados(grupo).size(), 2u);
    Escribir(Ruta("sube.bin"), "cien bytes");
    cFTP f;
    ASSERT_TRUE(Conectar(f));
    servidor_ftp::CancelarAlAvanzar apretar;
    apretar.Avanzo();  // the first box that comes up is cancelled, and any after it
    EXPECT_FALSE(f.FTPUploadFile(Ruta("sube.bin"), QStringLiteral("nuevo.bin")));
    EXPECT_EQ(f.GetLastErrorMessage(), "FtpOpenFile:PutFile error code: 42 Message: Operación cancelada por el operador");
    EXPECT_TRUE(f.Cancelado());
    EXPECT_EQ(apretar.cajas, 1);
    EXPECT_EQ(turnos.Abandonados(grupo).size(), 2u);
    QList<QByteArray> ordenes;
    for (const QByteArray& o : soporte::LeerArchivo(lineas).split('\n'))
        if (o.startsWith("DELE") || o.startsWith("SIZE") || o.startsWith("STOR") || o.startsWith("RNFR")) ordenes << o;
    EXPECT_EQ(ordenes.size(), 1) << QByteArrayList(ordenes).join(" | ").toStdString();
}

TEST_F(FtpGuion, BajadaCortadaDejaElArchivoAnterior) {
    Iniciar({"--modo", "corta-bajada", "--archivo", "grande.bin:3000000"});
    const QByteArray viejo(3 * 1024 * 1024, 'v');
    Escribir(Ruta("local/grande.bin"), viejo);
    cFTP f;
    ASSERT_TRUE(Conectar(f));
    EXPECT_FALSE(f.FTPDownloadFile(Ruta("local/grande.bin"), QStringLiteral("grande.bin")));
    EXPECT_FALSE(f.SimpleFTPGetFile(Ruta("local/grande.bin"), QStringLiteral("grande.bin")));
    EXPECT_FALSE(f.GetLastErrorMessage().isEmpty());
    EXPECT_EQ(soporte::LeerArchivo(Ruta("local/grande.bin")), viejo);
    EXPECT_EQ(Locales(), QStringList{"grande.bin"});
}

TEST_F(FtpGuion, ListadoSinMlsdYNombresHostiles) {
    QFile lista(Ruta("listado.txt"));
    ASSERT_TRUE(lista.open(QIODevice::WriteOnly));
    lista.write("-rw-r--r-- 1 u g 5 Mar 15 10:30 ok.txt\r\n"
                "-rw-r--r-- 1 u g 5 Mar 15 10:30 ../fuera.txt\r\n"
                "-rw-r--r-- 1 u g 5 Mar 15 10:30 /tmp/absoluto.txt\r\n"
                "03-15-24  10:30AM                    7 dos.txt\r\n"
                "03-15-24  10:30AM       <DIR>          Carpeta\r\n");
    lista.close();
    Iniciar({"--listado", Ruta("listado.txt"), "--sin-mlsd"});
    cFTP f;
    ASSERT_TRUE(Conectar(f));
    cDirList* l = f.GetDirectoryListing(QStringLiteral("*.*"));
    ASSERT_NE(l, nullptr) << f.GetLastErrorMessage().toStdString();
    QStringList nombres;
    for (const cDirItem& e : *l) nombres << e.Filename;
    EXPECT_EQ(nombres, (QStringList{"ok.txt", "../fuera.txt", "/tmp/absoluto.txt", "dos.txt", "Carpeta"}));
    EXPECT_TRUE(l->Item(QStringLiteral("carpeta")).Directory);
    EXPECT_EQ(l->Item(QStringLiteral("dos.txt")).FileSize, 7);
}

TEST_F(FtpGuion, ListadoGrandeCompleto) {
    Iniciar({"--generar", "20000"});
    cFTP f;
    ASSERT_TRUE(Conectar(f));
    cDirList* l = f.GetDirectoryListing(QStringLiteral("*.*"));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->Count(), 20000);
    EXPECT_EQ(l->Item(QStringLiteral("ARCHIVO019999.PDF")).FileSize, 1000 + 19999);
    EXPECT_EQ(l->Item(20000).Filename, "archivo019999.pdf");
}

TEST_F(FtpGuion, UnaSolaEntradaPorConexion) {
    const QString registro = Ruta("ordenes.txt");
    Iniciar({"--archivo", "a.bin:600", "--archivo", "b.bin:70", "--registro", registro});
    Escribir(Ruta("local/sube.bin"), Bytes(300));
    cFTP f;
    ASSERT_TRUE(Conectar(f));
    ASSERT_NE(f.GetDirectoryListing(QStringLiteral("*.*")), nullptr) << f.GetLastErrorMessage().toStdString();
    EXPECT_TRUE(f.FTPDownloadFile(Ruta("local/a.bin"), QStringLiteral("a.bin"))) << f.GetLastErrorMessage().toStdString();
    EXPECT_TRUE(f.SimpleFTPGetFile(Ruta("local/b.bin"), QStringLiteral("b.bin")));
    EXPECT_TRUE(f.FTPUploadFile(Ruta("local/sube.bin"), QStringLiteral("sube.bin")));
    EXPECT_TRUE(f.SetFTPDirectory(QStringLiteral("/otra")));
    EXPECT_TRUE(f.CreateFTPDirectory(QStringLiteral("nueva")));
    EXPECT_EQ(f.GetFTPFileSize(QStringLiteral("/a.bin")), 600);
    EXPECT_EQ(soporte::LeerArchivo(Ruta("local/a.bin")), Bytes(600));
    f.CloseConnection();
    plataforma::EsperarDespedidas();
    const QStringList ordenes = QString::fromUtf8(soporte::LeerArchivo(registro)).split(u'\n', Qt::SkipEmptyParts);
    EXPECT_EQ(ordenes.count(QStringLiteral("USER")), 1) << ordenes.join(u' ').toStdString();
    EXPECT_EQ(ordenes.count(QStringLiteral("PASS")), 1);
    EXPECT_EQ(ordenes.last(), "QUIT");
}

TEST_F(FtpGuion, UnServidorQueNoRespondeAlQuitNoRetieneLaVentana) {
    Iniciar({"--modo", "mudo-quit", "--archivo", "a.bin:10"});
    plataforma::EsperarDespedidas();  // those of the tests before
    bool callado = false;
    servidor_ftp::AlCallarse alCallarse(servidor_, [&] { callado = true; });
    {
        cFTP f;
        ASSERT_TRUE(Conectar(f));
        EXPECT_TRUE(f.FTPDownloadFile(Ruta("local/a.bin"), QStringLiteral("a.bin"))) << f.GetLastErrorMessage().toStdString();
        f.CloseConnection();
        // Back at once: the goodbye waits on its own thread for an answer that never comes.
        EXPECT_EQ(plataforma::DespedidasPendientes(), 1);
        // A new connection of the same client does not wait for it either.
        ASSERT_TRUE(Conectar(f));
        EXPECT_EQ(f.GetFTPFileSize(QStringLiteral("a.bin")), 10);
    }  // the client's end hands its connection over too
    EXPECT_EQ(soporte::LeerArchivo(Ruta("local/a.bin")), Bytes(10));
    // The server got the QUIT (it said so), and the program's end drops what still waits.
    while (!callado && servidor_.waitForReadyRead(30000)) QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(callado);
    plataforma::TerminarDespedidas();
    EXPECT_EQ(plataforma::DespedidasPendientes(), 0);
}

TEST_F(FtpGuion, UnaBajadaDiceLaVerdad) {
    // A size the server does not keep is a failure that keeps the old file; a missing
    // file and an empty one say why.
    struct Caso {
        const char* modo;
        const char* remoto;
        const char* error;  // the start of the last error text
    };
    const Caso casos[] = {
        {"size-menor", "a.bin", "InternetReadFile error code: 0 Message: El servidor informó 1500 bytes para a.bin y envió 3000"},
        {"size-mayor", "a.bin", "InternetReadFile error code: 0 Message: El servidor informó 6000 bytes para a.bin y envió 3000"},
        {"normal", "falta.bin", "FtpFindFirstFile error code: 78 Message: El archivo falta.bin no existe en el servidor"},
        {"normal", "vacio.bin", "FtpOpenFile:GetFile error code: 0 Message: El archivo vacio.bin del servidor está vacío"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.modo) + " " + c.remoto);
        Iniciar({"--modo", c.modo, "--archivo", "a.bin:3000", "--archivo", "vacio.bin:0"});
        Escribir(Ruta("local/destino.bin"), "anterior");
        cFTP f;
        ASSERT_TRUE(Conectar(f));
        EXPECT_FALSE(f.FTPDownloadFile(Ruta("local/destino.bin"), QString::fromLatin1(c.remoto)));
        EXPECT_TRUE(f.GetLastErrorMessage().startsWith(QString::fromUtf8(c.error))) << f.GetLastErrorMessage().toStdString();
        EXPECT_EQ(soporte::LeerArchivo(Ruta("local/destino.bin")), "anterior");
        EXPECT_EQ(Locales(), QStringList{"destino.bin"});
        // The next operation starts with no error text.
        ASSERT_NE(f.GetDirectoryListing(QStringLiteral("*.*")), nullptr);
        EXPECT_EQ(f.GetLastErrorMessage(), "");
    }
}

TEST_F(FtpGuion, LoQueLaVentanaNoAtendioLlegaEnUnAvisoConLaUltimaCuenta) {
    // The server stops half way ("PAUSA") until it is told to go on; it is told so by
    // the window's thread, which then stays busy until the worker has moved the whole
    // file. The counts of that time reach the window as one call with the latest, and
    // the transfer's last call carries the whole size.
    constexpr int32_t kTam = 16 * 1024 * 1024 + 100;
    constexpr int32_t kUltimoBloque = kTam / 255 * 255;
    Escribir(Ruta("sube.bin"), Bytes(kTam));
    struct Caso {
        const char* modo;
        bool bajada;
    };
    for (const Caso& c : {Caso{"pausa-bajada", true}, Caso{"pausa-subida", false}}) {
        SCOPED_TRACE(c.modo);
        Iniciar({"--modo", c.modo, "--archivo", QStringLiteral("grande.bin:%1").arg(kTam)});
        cFTP f;
        ASSERT_TRUE(Conectar(f));
        Avisos vistos;
        f.FileTransferProgress = [&](int32_t& a, int32_t& b) { vistos.emplace_back(a, b); };
        QByteArray salida;
        bool ocupada = false, movido = false;
        size_t antes = 0;  // calls before the busy time
        // Whether the worker has moved the whole file: written whole beside the local
        // one, or read whole by the server.
        const auto todoMovido = [&] {
            if (!c.bajada) return salida.contains("RECIBIDO");
            for (const QFileInfo& i : QDir(Ruta("local")).entryInfoList(QDir::Files | QDir::Hidden | QDir::System))
                if (i.size() == kTam) return true;
            return false;
        };
        const auto alPausar = QObject::connect(&servidor_, &QProcess::readyReadStandardOutput, [&] {
            if (ocupada) return;  // what follows is read by the wait below
            salida += servidor_.readAllStandardOutput();
            if (!salida.contains("PAUSA")) return;
            ocupada = true;
            antes = vistos.size();
            servidor_.write("SIGUE\n");
            servidor_.waitForBytesWritten(30000);  // the window's thread will not get to write it
            // Busy (within a bound for a server that hangs, not a measure).
            const QDeadlineTimer limite(120000);
            while (!todoMovido() && !limite.hasExpired()) {
                if (c.bajada)
                    QThread::msleep(2);
                else if (servidor_.waitForReadyRead(100))
                    salida += servidor_.readAllStandardOutput();
            }
            movido = todoMovido();
        });
        const bool ok = c.bajada ? f.FTPDownloadFile(Ruta("local/grande.bin"), QStringLiteral("grande.bin"))
                                 : f.FTPUploadFile(Ruta("sube.bin"), QStringLiteral("grande.bin"));
        QObject::disconnect(alPausar);
        ASSERT_TRUE(ok) << f.GetLastErrorMessage().toStdString();
        ASSERT_TRUE(movido);
        EXPECT_EQ(Avisos(vistos.begin() + static_cast<std::ptrdiff_t>(antes), vistos.end()),
                  (Avisos{{kUltimoBloque, kTam}, {kTam, kTam}}));
        ComprobarAvisos(vistos, kTam);
        if (c.bajada) {
            EXPECT_EQ(soporte::LeerArchivo(Ruta("local/grande.bin")), Bytes(kTam));
        }
    }
}

TEST_F(FtpGuion, UnaSubidaSoloReemplazaElArchivoDelServidorCuandoLlegoEntera) {
    // The server holds viejo.bin (11 bytes) and writes an upload into its file as it
    // comes. An upload goes to a temporary name beside it and takes its place when whole;
    // a cut, refused or cancelled upload leaves the old file and no other: the temporary
    // name is deleted. A server that refuses the rename lets the file be replaced only by
    // writing straight over it, which the upload does not do unasked: it says so.
    constexpr int kTam = 8 * 1024 * 1024;
    const QByteArray nuevo(kTam, 'n');
    Escribir(Ruta("sube.bin"), nuevo);
    struct Caso {
        const char* modo;
        bool simple;       // SimpleFTPPutFile instead of FTPUploadFile
        bool cancelar;     // "Cancelar" once 90 % went
        const char* error;  // "" for a success
    };
    const Caso casos[] = {
        {"normal", false, false, ""},
        {"normal", true, false, ""},
        {"pausa-subida", false, true, "cancelado"},
        {"corta-subida", false, false, "cortado"},
        {"corta-subida", true, false, "cortado"},
        {"rechaza-subida", false, false, "rechazo"},
        {"rechaza-subida", true, false, "rechazo"},
        {"rechaza-rnto", false, false, "renombre"},
        {"rechaza-rnto", true, false, "renombre"},
    };
    const QString rechazo = QStringLiteral("451 Error de escritura en el servidor: disco lleno.");
    const auto esperado = [&](const Caso& c) {
        const QString tipo = QString::fromLatin1(c.error);
        const QString contexto = c.simple ? QStringLiteral("SimpleFtpPutFile") : QStringLiteral("InternetWriteFile");
        if (tipo == u"cancelado") return contexto + QStringLiteral(" error code: 42 Message: Operación cancelada por el operador");
        // The server's "451" before it cut the data connection says why, not the cut.
        if (tipo == u"cortado" || tipo == u"rechazo") return rechazo;
        if (tipo == u"renombre")
            return (c.simple ? QStringLiteral("SimpleFtpPutFile") : QStringLiteral("FtpOpenFile:PutFile")) +
                   QStringLiteral(" error code: 0 Message: El servidor no permite reemplazar viejo.bin sin riesgo (no deja "
                                  "poner la subida en su lugar: 553 Rename not allowed here.): si la subida fallara a "
                                  "medias, se perdería el archivo del servidor. El archivo del servidor no se cambió.");
        return QString();
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.modo) + (c.simple ? " simple" : ""));
        const QString lineas = Ruta(QStringLiteral("lineas_%1_%2.txt").arg(c.modo).arg(c.simple));
        Iniciar({"--modo", c.modo, "--archivo", "viejo.bin:11", "--pausa-en", QString::number(kTam / 10 * 9), "--lineas",
                 lineas});
        cFTP f;
        ASSERT_TRUE(Conectar(f));
        // The upload's box is cancelled once 90 % went (only that box: the one that may
        // show while the new name is deleted is left alone).
        QPointer<QProgressDialog> caja;
        bool noventa = false, apretado = false;
        const auto apretar = [&] {
            if (!c.cancelar || apretado || !noventa || !caja) return;
            apretado = true;
            servidor_ftp::Cancelar(caja);
        };
        AlMostrarseLaCaja alMostrarse([&](QProgressDialog* d) {
            if (!caja && !apretado) caja = d;
            apretar();
        });
        f.FileTransferProgress = [&](int32_t& a, int32_t& t) {
            noventa = noventa || a >= t / 10 * 9;
            apretar();
        };
        const bool ok = c.simple ? f.SimpleFTPPutFile(Ruta("sube.bin"), QStringLiteral("viejo.bin"))
                                 : f.FTPUploadFile(Ruta("sube.bin"), QStringLiteral("viejo.bin"));
        const QString error = f.GetLastErrorMessage();
        EXPECT_EQ(ok, esperado(c).isEmpty()) << error.toStdString();
        EXPECT_EQ(error.toStdString(), esperado(c).toStdString());
        EXPECT_EQ(f.Cancelado(), c.cancelar);
        EXPECT_EQ(f.ReemplazoInseguro(), QString::fromLatin1(c.error) == u"renombre");
        // The server holds one file: the old one, or the whole upload.
        cDirList* l = f.GetDirectoryListing(QStringLiteral("*.*"));
        ASSERT_NE(l, nullptr) << f.GetLastErrorMessage().toStdString();
        ASSERT_EQ(l->Count(), 1) << l->Item(l->Count()).Filename.toStdString();
        EXPECT_EQ(l->Item(1).Filename, "viejo.bin");
        EXPECT_EQ(l->Item(1).FileSize, ok ? kTam : 11);
        if (!ok) {
            ASSERT_TRUE(f.FTPDownloadFile(Ruta("local/viejo.bin"), QStringLiteral("viejo.bin")));
            EXPECT_EQ(soporte::LeerArchivo(Ruta("local/viejo.bin")), Bytes(11));
        }
        f.CloseConnection();
        // The upload never went to the final name.
        const QList<QByteArray> ordenes = SinPruebasDeRenombre(soporte::LeerArchivo(lineas).split('\n'));
        for (const QByteArray& o : ordenes) EXPECT_FALSE(o.startsWith("STOR") && o.endsWith("/viejo.bin")) << o.toStdString();
        const QList<QByteArray> stor = [&] {
            QList<QByteArray> r;
            for (const QByteArray& o : ordenes)
                if (o.startsWith("STOR ")) r << o.mid(5);
            return r;
        }();
        ASSERT_EQ(stor.size(), 1);
        EXPECT_TRUE(stor[0].startsWith("/.kal-") && stor[0].endsWith(".part")) << stor[0].toStdString();
        EXPECT_EQ(ordenes.contains("DELE " + stor[0]), !ok);
    }
}

TEST_F(FtpGuion, UnaTransferenciaCortadaDiceLoQueRespondioElServidor) {
    // The server answers on the control connection and cuts the data connection half
    // way, the answer first or 0.3 s after the cut: the library fails to send or to
    // receive and drops the connection without reading the answer, which is read then
    // and shown as the server's refusals are. A server that says nothing leaves the
    // library's reason.
    constexpr int kTam = 8 * 1024 * 1024;
    Escribir(Ruta("sube.bin"), Bytes(kTam));
    enum Forma { Subir, SubirSimple, Bajar, BajarSimple };
    struct Caso {
        const char* modo;
        Forma forma;
        QString error;
        bool rechazo;  // the error is the server's answer
    };
    const QString disco = QStringLiteral("451 Error de escritura en el servidor: disco lleno.");
    const QString reset = QStringLiteral("426 Conexión de datos cortada por el servidor.");
    const Caso casos[] = {
        {"corta-subida", Subir, disco, true},
        {"corta-subida", SubirSimple, disco, true},
        {"corta-subida-tarde", Subir, disco, true},
        {"corta-subida-muda", Subir, QStringLiteral("InternetWriteFile error code: 55 Message: Error al enviar datos al servidor"),
         false},
        {"corta-bajada-rst", Bajar, reset, true},
        {"corta-bajada-rst", BajarSimple, reset, true},
        {"corta-bajada", Bajar, QStringLiteral("426 Failure writing network stream."), true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.modo) + " " + std::to_string(c.forma));
        Iniciar({"--modo", c.modo, "--archivo", "grande.bin:3000000", "--archivo", "viejo.bin:11"});
        Escribir(Ruta("local/grande.bin"), "anterior");
        VentanaFrmMsg().Label1->setText(QStringLiteral("..."));
        cFTP f;
        ASSERT_TRUE(Conectar(f));
        // The answer the server sends late is waited for however loaded the machine: the
        // network clock, which bounds that wait, stands still meanwhile.
        struct Reloj {
            explicit Reloj(bool detenido) : detenido(detenido) { plataforma::DetenerRelojRed(detenido); }
            ~Reloj() { if (detenido) plataforma::DetenerRelojRed(false); }
            bool detenido;
        } reloj(std::string_view(c.modo) == "corta-subida-tarde");
        bool ok = true;
        switch (c.forma) {
        case Subir: ok = f.FTPUploadFile(Ruta("sube.bin"), QStringLiteral("viejo.bin")); break;
        case SubirSimple: ok = f.SimpleFTPPutFile(Ruta("sube.bin"), QStringLiteral("viejo.bin")); break;
        case Bajar: ok = f.FTPDownloadFile(Ruta("local/grande.bin"), QStringLiteral("grande.bin")); break;
        case BajarSimple: ok = f.SimpleFTPGetFile(Ruta("local/grande.bin"), QStringLiteral("grande.bin")); break;
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(f.GetLastErrorMessage().toStdString(), c.error.toStdString());
        EXPECT_EQ(VentanaFrmMsg().Label1->text(), c.rechazo ? c.error : QStringLiteral("..."));
        EXPECT_FALSE(f.Cancelado());
        EXPECT_EQ(soporte::LeerArchivo(Ruta("local/grande.bin")), "anterior");
        // The client goes on: a new connection, where the old one was dropped.
        cDirList* l = f.GetDirectoryListing(QStringLiteral("*.*"));
        ASSERT_NE(l, nullptr) << f.GetLastErrorMessage().toStdString();
        EXPECT_EQ(l->Item(QStringLiteral("viejo.bin")).FileSize, 11);
    }
}

namespace {
// What a scripted server holds, as "name:size" sorted, a client's temporary name as
// "<provisional>" (its random part differs on each run).
QStringList LoQueTiene(cFTP& f) {
    QStringList r;
    cDirList* l = f.GetDirectoryListing(QStringLiteral("*.*"));
    if (!l) return {QStringLiteral("(sin listado) ") + f.GetLastErrorMessage()};
    for (const cDirItem& e : f.EntradasDelListado()) r << SinProvisional(e.Filename) + u':' + QString::number(e.FileSize);
    r.sort();
    return r;
}
}  // namespace

TEST_F(FtpGuion, UnaSubidaCuentaSoloCuandoElServidorTieneElArchivoEntero) {
    // The server answers "226" to every upload and keeps, of the first one, only 29/30 of
    // what came. What it holds is asked before the upload counts: through a temporary
    // name the old file is kept and the short file deleted; straight to the name (the
    // server refuses the temporary names), a new name is deleted and an existing file is
    // named as incomplete. Each says what the server got. A server that gives no size
    // (SIZE refused, no size in its listing) is taken at its word, as before.
    constexpr int kTam = 3000000;
    Escribir(Ruta("sube.bin"), Bytes(kTam));
    struct Caso {
        const char* cual;
        QStringList argumentos;
        bool simple;
        const char* remoto;
        cFTP::Reemplazo reemplazo;
        QString error;  // "" for a success
        QStringList queda;
        bool incompleto;  // PosibleIncompleto
    };
    const QString corta = QStringLiteral("La subida quedó incompleta: el servidor recibió 2.900.000 de 3.000.000 bytes de ");
    const QString viejo = QStringLiteral("viejo.bin:11");
    const Caso casos[] = {
        {"provisional", {}, false, "viejo.bin", cFTP::Reemplazo::SoloSeguro,
         "InternetWriteFile error code: 18 Message: " + corta + "viejo.bin. El archivo del servidor no se cambió.", {viejo},
         false},
        {"provisional simple", {}, true, "viejo.bin", cFTP::Reemplazo::SoloSeguro,
         "SimpleFtpPutFile error code: 18 Message: " + corta + "viejo.bin. El archivo del servidor no se cambió.", {viejo},
         false},
        {"provisional nuevo", {}, false, "nuevo.bin", cFTP::Reemplazo::SoloSeguro,
         "InternetWriteFile error code: 18 Message: " + corta + "nuevo.bin.", {viejo}, false},
        {"directa nuevo", {"--sin-provisional"}, false, "nuevo.bin", cFTP::Reemplazo::SoloSeguro,
         "InternetWriteFile error code: 18 Message: " + corta + "nuevo.bin.", {viejo}, false},
        {"directa sobre el archivo", {"--sin-provisional"}, true, "viejo.bin", cFTP::Reemplazo::Directo,
         "SimpleFtpPutFile error code: 18 Message: " + corta +
             "viejo.bin. El archivo del servidor quedó incompleto. El archivo del servidor puede ser una subida incompleta "
             "de esta estación. Lo ya subido quedó en el servidor como /viejo.bin (el archivo anterior se perdió).",
         {"viejo.bin:2900000"}, true},
        // Without SIZE, the folder's listing tells.
        {"sin SIZE", {"--modo", "sin-size"}, false, "viejo.bin", cFTP::Reemplazo::SoloSeguro,
         "InternetWriteFile error code: 18 Message: " + corta + "viejo.bin. El archivo del servidor no se cambió.", {viejo},
         false},
        // Nor a size in the listing: the server's word stands.
        // (its listing is the one given to it: what it holds is not seen)
        {"sin tamaño", {"--modo", "sin-size", "--mlsd", Ruta("sin_tamanio.txt")}, false, "viejo.bin",
         cFTP::Reemplazo::SoloSeguro, "", {}, false},
    };
    Escribir(Ruta("sin_tamanio.txt"), "type=file;modify=20240315103000; viejo.bin\r\n");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cual);
        Iniciar(QStringList{"--trunca", "1", "--archivo", "viejo.bin:11"} + c.argumentos);
        cFTP f;
        ASSERT_TRUE(Conectar(f));
        const bool ok = c.simple ? f.SimpleFTPPutFile(Ruta("sube.bin"), QString::fromLatin1(c.remoto), c.reemplazo)
                                 : f.FTPUploadFile(Ruta("sube.bin"), QString::fromLatin1(c.remoto), c.reemplazo);
        EXPECT_EQ(ok, c.error.isEmpty());
        EXPECT_EQ(f.GetLastErrorMessage().toStdString(), c.error.toStdString());
        EXPECT_EQ(f.PosibleIncompleto(), c.incompleto);
        // What stayed on the server is told in the notice too.
        EXPECT_EQ(f.Aviso().isEmpty(), !c.error.contains(QStringLiteral(" quedó en el servidor como ")));
        EXPECT_TRUE(f.GetLastErrorMessage().endsWith(f.Aviso()));
        if (!c.queda.isEmpty()) {
            EXPECT_EQ(LoQueTiene(f), c.queda);
        }
        // The next upload (the server keeps it whole) puts the whole file in place.
        if (!ok) {
            ASSERT_TRUE(c.simple ? f.SimpleFTPPutFile(Ruta("sube.bin"), QString::fromLatin1(c.remoto), c.reemplazo)
                                 : f.FTPUploadFile(Ruta("sube.bin"), QString::fromLatin1(c.remoto), c.reemplazo))
                << f.GetLastErrorMessage().toStdString();
            EXPECT_TRUE(LoQueTiene(f).contains(QString::fromLatin1(c.remoto) + u':' + QString::number(kTam)));
        }
        f.CloseConnection();
    }
}

TEST_F(FtpGuion, ElResultadoDeUnReemplazoEsLoQueTieneElServidor) {
    // Answers the client cannot take at their word: a "250" to a rename that moved
    // nothing, a line the server sends unasked before its answer to RNFR, RNTO or STOR
    // (the library takes it for that answer, and the next one is left on the connection),
    // and a "421" that closes the connection at a command, during a transfer, or at the
    // login. The client
    // tells what the server holds: the whole new file in place, or the old one kept (and
    // then, only then, that the server's file did not change), in the server's own words.
    constexpr int kTam = 3000000;
    Escribir(Ruta("sube.bin"), Bytes(kTam));
    const QString nuevo = QStringLiteral("viejo.bin:3000000"), viejo = QStringLiteral("viejo.bin:11");
    const QString cerrada = QStringLiteral("421 Too many connections.");
    const QString noRenombro = QStringLiteral("RenameFTPFile error code: %1 Message: No se pudo poner el archivo subido en "
                                              "el lugar de viejo.bin (%2). El archivo del servidor no se cambió.");
    struct Caso {
        const char* cual;
        QStringList argumentos;
        QString error;  // "" for a success
        QStringList queda;
    };
    const Caso casos[] = {
        {"250 sin renombrar", {"--modo", "finge-rnto"},
         noRenombro.arg(56).arg("el servidor respondió \"250 Rename successful.\" sin hacerlo"), {viejo}},
        {"línea antes de RNFR", {"--antes", "RNFR"}, "", {nuevo}},
        {"línea antes de RNTO", {"--antes", "RNTO"}, "", {nuevo}},
        {"línea antes de STOR", {"--antes", "STOR"}, "", {nuevo}},
        {"421 a RNFR", {"--cierra-en", "RNFR"}, noRenombro.arg(28).arg(cerrada), {viejo}},
        {"421 a RNTO", {"--cierra-en", "RNTO"}, noRenombro.arg(28).arg(cerrada), {viejo}},
        {"421 tras los datos de STOR", {"--cierra-en", "STOR"}, cerrada, {viejo}},
        // The short upload's temporary file the server did not let it delete.
        {"421 a DELE", {"--trunca", "1", "--cierra-en", "DELE"},
         "InternetWriteFile error code: 18 Message: La subida quedó incompleta: el servidor recibió 2.900.000 de "
         "3.000.000 bytes de viejo.bin. El archivo del servidor no se cambió. Lo ya subido quedó en el servidor como "
         "/<provisional> (" + cerrada + ").",
         {"<provisional>:2900000", viejo}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cual);
        Iniciar(QStringList{"--archivo", "viejo.bin:11"} + c.argumentos);
        VentanaFrmMsg().Label1->setText(QStringLiteral("..."));
        cFTP f;
        ASSERT_TRUE(Conectar(f));
        const bool ok = f.FTPUploadFile(Ruta("sube.bin"), QStringLiteral("viejo.bin"));
        EXPECT_EQ(ok, c.error.isEmpty());
        EXPECT_EQ(SinProvisional(f.GetLastErrorMessage()).toStdString(), c.error.toStdString());
        EXPECT_FALSE(f.ReemplazoInseguro());
        // What stayed on the server is told in the notice too.
        EXPECT_EQ(f.Aviso().isEmpty(), !c.error.contains(QStringLiteral(" quedó en el servidor como ")));
        EXPECT_TRUE(f.GetLastErrorMessage().endsWith(f.Aviso()));
        EXPECT_EQ(LoQueTiene(f), c.queda);
        // The folder is still known to rename: the next upload goes through its temporary
        // name (where the server does rename).
        if (c.argumentos.contains(QStringLiteral("finge-rnto"))) continue;
        ASSERT_TRUE(f.FTPUploadFile(Ruta("sube.bin"), QStringLiteral("otro.bin"))) << f.GetLastErrorMessage().toStdString();
        EXPECT_TRUE(LoQueTiene(f).contains(QStringLiteral("otro.bin:3000000")));
    }

    // A "421" at the login is the server's word, not a wait that did not happen.
    Iniciar({"--cierra-en", "USER"});
    cFTP f;
    EXPECT_FALSE(Conectar(f));
    EXPECT_EQ(f.GetLastErrorMessage(), cerrada);
    EXPECT_FALSE(f.Cancelado());
    ASSERT_TRUE(Conectar(f)) << f.GetLastErrorMessage().toStdString();
}

TEST_F(FtpGuion, CadaNombreProvisionalVaEnLaCarpetaDelArchivoYDiceDeQuienEs) {
    // Uploads into /docs of a server that records every command line. Each temporary name
    // is in that folder, made of a part of the final name, a part of the workstation and
    // a part of its own, and takes the file's place when whole. Nothing but a temporary
    // name is asked to be renamed.
    const QString lineas = Ruta("lineas.txt");
    Iniciar({"--archivo", "viejo.bin:11", "--lineas", lineas});
    Escribir(Ruta("sube.bin"), Bytes(3000));
    struct Subida {
        const char* computadora;
        const char* remoto;
    };
    const Subida subidas[] = {{"PC-PRUEBA", "viejo.bin"}, {"PC-PRUEBA", "nuevo.bin"}, {"PC-OTRA", "viejo.bin"}};
    for (const Subida& u : subidas) {
        plataforma::Entorno::FijarNombreComputadora(QString::fromLatin1(u.computadora));
        cFTP f;
        ASSERT_TRUE(Conectar(f));
        ASSERT_TRUE(f.SetFTPDirectory(QStringLiteral("/docs")));
        EXPECT_TRUE(f.FTPUploadFile(Ruta("sube.bin"), QString::fromLatin1(u.remoto))) << f.GetLastErrorMessage().toStdString();
        f.CloseConnection();
    }
    QList<QByteArray> stor;
    // (the first upload into the folder tried its renames there first; the others knew)
    int pruebas = 0;
    const QList<QByteArray> todas = soporte::LeerArchivo(lineas).split('\n');
    const QList<QByteArray> ordenes = SinPruebasDeRenombre(todas, &pruebas);
    EXPECT_EQ(pruebas, 1);
    for (const QByteArray& o : ordenes) {
        const QByteArray orden = o.left(o.indexOf(' ')), ruta = o.mid(o.indexOf(' ') + 1);
        if (orden == "STOR") stor << ruta;
        // Every name is the file's folder's.
        if (orden == "STOR" || orden == "RNFR" || orden == "RNTO" || orden == "DELE" || orden == "SIZE") {
            EXPECT_TRUE(ruta.startsWith("/docs/")) << o.toStdString();
        }
        if (orden == "RNFR") {
            EXPECT_TRUE(stor.contains(ruta)) << o.toStdString();
        }
    }
    ASSERT_EQ(stor.size(), 3);
    const QRegularExpression forma(QStringLiteral("^/docs/\\.kal-([0-9a-f]{8})-([0-9a-f]{8})-([0-9a-f]{16})\\.part$"));
    std::vector<QRegularExpressionMatch> m;
    for (const QByteArray& t : stor) {
        m.push_back(forma.match(QString::fromLatin1(t)));
        ASSERT_TRUE(m.back().hasMatch()) << t.toStdString();
    }
    // The part of the name: the same for one file; that of the workstation: the same for one workstation.
    EXPECT_EQ(m[0].captured(1), m[2].captured(1));
    EXPECT_NE(m[0].captured(1), m[1].captured(1));
    EXPECT_EQ(m[0].captured(2), m[1].captured(2));
    EXPECT_NE(m[0].captured(2), m[2].captured(2));
    // The part of the upload: its own.
    EXPECT_NE(m[0].captured(3), m[1].captured(3));
    EXPECT_NE(m[0].captured(3), m[2].captured(3));
    for (int i = 0; i < 3; ++i) {
        const qsizetype rnfr = ordenes.indexOf("RNFR " + stor[i]);
        ASSERT_GE(rnfr, 0);
        EXPECT_EQ(ordenes.value(rnfr + 1), "RNTO /docs/" + QByteArray(subidas[i].remoto));
    }
}

// Run by FtpGuion.LoQueDejaUnaSubidaMatadaLoBorraLaSiguienteDeLaEstacion and
// FtpGuion.LoQueQuedaEnElServidorSinPoderBorrarseSeNombra in a process of its own
// (KAL_SUBIDA_HIJA: port|local file|remote name|user folder|computer|server): one upload into /docs.
TEST(SubidaHija, SubeUnArchivo) {
    const QString datos = qEnvironmentVariable("KAL_SUBIDA_HIJA");
    if (datos.isEmpty()) GTEST_SKIP() << "run by the tests of killed uploads";
    const QStringList d = datos.split(u'|');
    ASSERT_EQ(d.size(), 6);
    plataforma::Entorno::FijarCarpetaPredeterminada(d[3]);
    plataforma::Entorno::FijarNombreComputadora(d[4]);
    plataforma::Entorno::FijarUsuarioEstacion(QStringLiteral("operador"));
    cFTP f;
    f.SetTransferBinary();
    f.SetModePassive();
    ASSERT_TRUE(f.OpenConnection(d[5], kUsuario, kClave, d[0].toInt()));
    ASSERT_TRUE(f.SetFTPDirectory(QStringLiteral("/docs")));
    EXPECT_TRUE(f.FTPUploadFile(d[1], d[2])) << f.GetLastErrorMessage().toStdString();
}

namespace {
// SubidaHija.SubeUnArchivo started in a process of its own: `local` uploaded as
// /docs/`remoto` to the server on `puerto`, from the workstation whose user folder is
// `usuario` and whose computer is `computadora`, the server named `servidor`.
std::unique_ptr<QProcess> SubidaEnOtroProceso(int puerto, const QString& local, const QString& remoto,
                                              const QString& usuario, const QString& computadora,
                                              const QString& servidor = QStringLiteral("127.0.0.1")) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KAL_SUBIDA_HIJA"),
               QStringList{QString::number(puerto), local, remoto, usuario, computadora, servidor}.join(u'|'));
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedChannels);
    p->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=SubidaHija.SubeUnArchivo")});
    return p;
}

// Reads what the scripted server says until it says it holds an upload ("PAUSA"), within
// a bound for a server that hangs, not a measure: whether it said so.
bool EsperarPausa(QProcess& servidor, QByteArray& salida) {
    const QDeadlineTimer limite(120000);
    while (!salida.contains("PAUSA") && !limite.hasExpired())
        if (servidor.waitForReadyRead(100)) salida += servidor.readAllStandardOutput();
    return salida.contains("PAUSA");
}
}  // namespace

TEST_F(FtpGuion, LoQueDejaUnaSubidaMatadaLoBorraLaSiguienteDeLaEstacion) {
    // Uploads of one file, each in a process of its own, into /docs of a server that holds
    // each one at a given point until it is told to go on: three killed (SIGKILL) while the
    // server receives, at 10, 50 and 90 %; one of another workstation, killed too; one of
    // this workstation that stays held while this test uploads the same file; then that one
    // goes on, and the other workstation uploads the file again.
    constexpr int kTam = 8 * 1024 * 1024;
    Escribir(Ruta("sube.bin"), Bytes(kTam));
    Iniciar({"--modo", "pausa-subida", "--pausa-en",
             QStringLiteral("%1,%2,%3,%2,%2").arg(kTam / 10).arg(kTam / 2).arg(kTam / 10 * 9)});
    const QString propia = Ruta("usuario"), otra = Ruta("otra");  // each workstation's user folder
    QDir().mkpath(otra);
    QByteArray salida;
    qsizetype pausas = 0;
    const auto pausada = [&] {  // within a bound for a server that hangs, not a measure
        const QDeadlineTimer limite(120000);
        while (salida.count("PAUSA") <= pausas && !limite.hasExpired())
            if (servidor_.waitForReadyRead(100)) salida += servidor_.readAllStandardOutput();
        return salida.count("PAUSA") > pausas++;
    };
    const auto seguir = [&] {
        servidor_.write("SIGUE\n");
        servidor_.waitForBytesWritten(30000);
    };
    const auto hija = [&](const QString& usuario, const QString& computadora) {
        return SubidaEnOtroProceso(puerto_, Ruta("sube.bin"), QStringLiteral("grande.bin"), usuario, computadora);
    };
    const auto matar = [&](QProcess& p) {
        ASSERT_GT(p.processId(), 0);
        ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
        ASSERT_TRUE(p.waitForFinished(60000));
        seguir();
    };
    const auto terminada = [&](QProcess& p) {
        ASSERT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 0);
    };
    // The files of the server (it holds each upload as it came), with their sizes.
    const auto archivos = [&] {
        QStringList r;
        cFTP f;
        if (!Conectar(f)) return QStringList{QStringLiteral("(sin conexión)")};
        if (cDirList* l = f.GetDirectoryListing(QStringLiteral("*.*")))
            for (const cDirItem& e : *l) r << e.Filename + u':' + QString::number(e.FileSize);
        r.sort();
        return r;
    };
    const QRegularExpression provisional(QStringLiteral("^\\.kal-[0-9a-f]{8}-[0-9a-f]{8}-[0-9a-f]{16}\\.part:\\d+$"));

    // Each one killed leaves its temporary file; the next one of the workstation deletes it.
    QString nuestro;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto p = hija(propia, QStringLiteral("PC-PRUEBA"));
        ASSERT_TRUE(pausada());
        matar(*p);
        const QStringList a = archivos();
        ASSERT_EQ(a.size(), 1) << a.join(u' ').toStdString();
        EXPECT_TRUE(provisional.match(a[0]).hasMatch()) << a[0].toStdString();
        nuestro = a[0].section(u':', 0, 0);
    }
    // Another workstation's is never touched by this one's uploads.
    auto p = hija(otra, QStringLiteral("PC-OTRA"));
    ASSERT_TRUE(pausada());
    matar(*p);
    QStringList a = archivos();
    ASSERT_EQ(a.size(), 2) << a.join(u' ').toStdString();
    const QString ajeno = (a[0].startsWith(nuestro) ? a[1] : a[0]).section(u':', 0, 0);
    EXPECT_TRUE(provisional.match(ajeno + QStringLiteral(":0")).hasMatch()) << ajeno.toStdString();
    EXPECT_NE(ajeno, nuestro);
    // One still running here (held by the server) keeps its temporary file while this
    // workstation uploads the same file again, under another name.
    auto viva = hija(propia, QStringLiteral("PC-PRUEBA"));
    ASSERT_TRUE(pausada());
    {
        cFTP f;
        ASSERT_TRUE(Conectar(f));
        ASSERT_TRUE(f.SetFTPDirectory(QStringLiteral("/docs")));
        EXPECT_TRUE(f.FTPUploadFile(Ruta("sube.bin"), QStringLiteral("grande.bin"))) << f.GetLastErrorMessage().toStdString();
        EXPECT_EQ(f.Aviso(), "");
    }
    a = archivos();
    ASSERT_EQ(a.size(), 3) << a.join(u' ').toStdString();
    EXPECT_TRUE(a.contains(QStringLiteral("grande.bin:%1").arg(kTam)));
    // (its own temporary file: the killed one of this workstation is gone)
    EXPECT_TRUE(a.filter(nuestro + u':').isEmpty() && a.filter(ajeno + u':').size() == 1) << a.join(u' ').toStdString();
    EXPECT_EQ(a.filter(provisional).size(), 2) << a.join(u' ').toStdString();
    seguir();
    terminada(*viva);
    // The other workstation's next upload of the file deletes what it left: only the file stays.
    auto otraVez = hija(otra, QStringLiteral("PC-OTRA"));
    terminada(*otraVez);
    EXPECT_EQ(archivos(), QStringList{QStringLiteral("grande.bin:%1").arg(kTam)});
}

TEST_F(FtpGuion, LoQueQuedaEnElServidorSinPoderBorrarseSeNombra) {
    // A killed upload of a.bin leaves its temporary file; the next upload to that server
    // and account (of b.bin) deletes it, or, on a server that refuses every DELE, names it
    // once (and so does the upload that tested the renames of the folder with an empty
    // file, which it could not delete either). An upload cut by the server leaves what
    // came: deleted, or named with the error.
    constexpr int kTam = 2 * 1024 * 1024;
    Escribir(Ruta("sube.bin"), Bytes(kTam));
    const QRegularExpression provisional(QStringLiteral("^\\.kal-[0-9a-f]{8}-[0-9a-f]{8}-[0-9a-f]{16}\\.part$"));
    for (const bool sinBorrar : {false, true}) {
        SCOPED_TRACE(sinBorrar ? "sin borrar" : "borra");
        QStringList argumentos{"--modo", "pausa-subida", "--pausa-en", QString::number(kTam / 2)};
        if (sinBorrar) argumentos << "--sin-borrar";
        Iniciar(argumentos);
        const auto hija = SubidaEnOtroProceso(puerto_, Ruta("sube.bin"), QStringLiteral("a.bin"), Ruta("usuario"),
                                              QStringLiteral("PC-PRUEBA"));
        QByteArray salida;
        ASSERT_TRUE(EsperarPausa(servidor_, salida));
        ::kill(static_cast<pid_t>(hija->processId()), SIGKILL);
        ASSERT_TRUE(hija->waitForFinished(60000));
        servidor_.write("SIGUE\n");
        servidor_.waitForBytesWritten(30000);
        cFTP f;
        ASSERT_TRUE(Conectar(f));
        cDirList* l = f.GetDirectoryListing(QStringLiteral("*.*"));
        ASSERT_TRUE(l && l->Count() == (sinBorrar ? 2 : 1));
        QString resto, prueba;  // what the killed upload sent, and the empty file of its test
        for (const cDirItem& e : *l) (e.FileSize > 0 ? resto : prueba) = e.Filename;
        ASSERT_TRUE(provisional.match(resto).hasMatch()) << resto.toStdString();
        EXPECT_EQ(prueba.isEmpty(), !sinBorrar);
        ASSERT_TRUE(f.SetFTPDirectory(QStringLiteral("/docs")));
        EXPECT_TRUE(f.FTPUploadFile(Ruta("sube.bin"), QStringLiteral("b.bin"))) << f.GetLastErrorMessage().toStdString();
        EXPECT_EQ(f.Aviso().toStdString(),
                  sinBorrar ? (QStringLiteral("Lo que dejó una subida anterior quedó en el servidor como /docs/") +
                               resto + QStringLiteral(" (550 Permission denied.)."))
                                  .toStdString()
                            : std::string());
        // Named once: neither the uploads of other files nor those of its own file name it again.
        EXPECT_TRUE(f.FTPUploadFile(Ruta("sube.bin"), QStringLiteral("c.bin"))) << f.GetLastErrorMessage().toStdString();
        EXPECT_EQ(f.Aviso(), "");
        for (int vez = 0; vez < 2; ++vez) {
            EXPECT_TRUE(f.FTPUploadFile(Ruta("sube.bin"), QStringLiteral("a.bin"))) << f.GetLastErrorMessage().toStdString();
            EXPECT_EQ(f.Aviso(), "");
        }
        // No note is left to hold a place.
        EXPECT_TRUE(plataforma::Turnos(plataforma::Entorno::CarpetaPredeterminada() + QStringLiteral("subidas-ftp"))
                        .Abandonados(QStringLiteral("127.0.0.1:%1:%2").arg(puerto_).arg(kUsuario))
                        .empty());
        ASSERT_TRUE(f.DeleteFTPFile(QStringLiteral("a.bin")) || sinBorrar);
        QStringList nombres;
        l = f.GetDirectoryListing(QStringLiteral("*.*"));
        ASSERT_NE(l, nullptr);
        for (const cDirItem& e : *l) nombres << e.Filename;
        nombres.sort();
        QStringList quedan = sinBorrar ? (QStringList{prueba, resto, "a.bin", "b.bin", "c.bin"}) : (QStringList{"b.bin", "c.bin"});
        quedan.sort();
        EXPECT_EQ(nombres, quedan);
    }
    // Cut midway by the server.
    for (const bool sinBorrar : {false, true}) {
        SCOPED_TRACE(sinBorrar ? "cortada, sin borrar" : "cortada");
        QStringList argumentos{"--modo", "corta-subida", "--archivo", "viejo.bin:11"};
        if (sinBorrar) argumentos << "--sin-borrar";
        Iniciar(argumentos);
        cFTP f;
        ASSERT_TRUE(Conectar(f));
        EXPECT_FALSE(f.FTPUploadFile(Ruta("sube.bin"), QStringLiteral("viejo.bin")));
        const QString error = f.GetLastErrorMessage();
        const qsizetype donde = error.indexOf(QStringLiteral("Lo ya subido quedó en el servidor como /.kal-"));
        EXPECT_EQ(donde >= 0, sinBorrar) << error.toStdString();
        if (sinBorrar) {
            EXPECT_TRUE(error.endsWith(QStringLiteral(".part (550 Permission denied.)."))) << error.toStdString();
        }
        cDirList* l = f.GetDirectoryListing(QStringLiteral("*.*"));
        ASSERT_NE(l, nullptr);
        // (with the empty file of the test of renames, where it could not be deleted)
        EXPECT_EQ(l->Count(), sinBorrar ? 3 : 1);
        EXPECT_EQ(l->Item(QStringLiteral("viejo.bin")).FileSize, 11);
    }
}

TEST_F(FtpGuion, DosSubidasDeUnArchivoALaVezNoCompartenElNombreProvisional) {
    // Two uploads of dato.bin with different contents, each in a process of its own and
    // both held midway by the server at once: from one workstation naming the server in
    // two ways, and from two workstations with the same computer and user names. Each
    // writes its own temporary file, and the file ends as one whole upload.
    constexpr int kTam = 1024 * 1024;
    Escribir(Ruta("a.bin"), Bytes(kTam));
    Escribir(Ruta("b.bin"), QByteArray(kTam, 'b'));
    QDir().mkpath(Ruta("otra"));
    struct Caso {
        const char* cual;
        const char* usuario;   // the second one's user folder
        const char* servidor;  // how the second one names the server
    };
    const Caso casos[] = {{"dos nombres del servidor", "usuario", "localhost"},
                          {"dos estaciones iguales", "otra", "127.0.0.1"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.cual);
        const QString lineas = Ruta(QStringLiteral("lineas_%1.txt").arg(c.usuario));
        Iniciar({"--modo", "pausa-subida", "--pausa-en", QStringLiteral("%1,%1").arg(kTam / 2), "--lineas", lineas});
        QByteArray salida;
        const auto pausas = [&](qsizetype n) {  // within a bound for a server that hangs, not a measure
            const QDeadlineTimer limite(120000);
            while (salida.count("PAUSA") < n && !limite.hasExpired())
                if (servidor_.waitForReadyRead(100)) salida += servidor_.readAllStandardOutput();
            return salida.count("PAUSA") >= n;
        };
        const auto primera = SubidaEnOtroProceso(puerto_, Ruta("a.bin"), QStringLiteral("dato.bin"), Ruta("usuario"),
                                                 QStringLiteral("PC-PRUEBA"));
        ASSERT_TRUE(pausas(1));
        const auto segunda = SubidaEnOtroProceso(puerto_, Ruta("b.bin"), QStringLiteral("dato.bin"),
                                                 Ruta(QString::fromLatin1(c.usuario)), QStringLiteral("PC-PRUEBA"),
                                                 QString::fromLatin1(c.servidor));
        ASSERT_TRUE(pausas(2));
        // Released one at a time (the server's two waits read one line each).
        for (int recibidas = 1; recibidas <= 2; ++recibidas) {
            servidor_.write("SIGUE\n");
            servidor_.waitForBytesWritten(30000);
            const QDeadlineTimer limite(120000);
            while (salida.count("RECIBIDO") < recibidas && !limite.hasExpired())
                if (servidor_.waitForReadyRead(100)) salida += servidor_.readAllStandardOutput();
            ASSERT_GE(salida.count("RECIBIDO"), recibidas);
        }
        for (QProcess* p : {primera.get(), segunda.get()}) {
            ASSERT_TRUE(p->waitForFinished(120000));
            EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p->exitCode(), 0);
        }
        QList<QByteArray> stor;
        for (const QByteArray& o : SinPruebasDeRenombre(soporte::LeerArchivo(lineas).split('\n')))
            if (o.startsWith("STOR ")) stor << o.mid(5);
        ASSERT_EQ(stor.size(), 2);
        EXPECT_NE(stor[0], stor[1]);
        cFTP f;
        ASSERT_TRUE(Conectar(f));
        cDirList* l = f.GetDirectoryListing(QStringLiteral("*.*"));
        ASSERT_TRUE(l && l->Count() == 1) << (l ? l->Item(l->Count()).Filename.toStdString() : std::string());
        ASSERT_TRUE(f.FTPDownloadFile(Ruta("local/dato.bin"), QStringLiteral("dato.bin"))) << f.GetLastErrorMessage().toStdString();
        const QByteArray dato = soporte::LeerArchivo(Ruta("local/dato.bin"));
        EXPECT_TRUE(dato == Bytes(kTam) || dato == QByteArray(kTam, 'b')) << dato.size();
    }
}

TEST_F(FtpGuion, UnaNotaQueNoEsDelProgramaNoBorraNadaYSeDiceUnaVez) {
    // Notes of this workstation's uploads to the server that this program does not write:
    // a bare name, a name outside the pattern of its temporary names or outside the noted
    // file's folder, an old form, a very long one, some holding characters that would break
    // the message's line (control characters, CR, U+0085, U+2028, U+2029). None makes the
    // upload delete a file or fail; each is said once, in the message of the upload that
    // dropped it, on one line.
    const QString lineas = Ruta("lineas.txt");
    Iniciar({"--archivo", "keep.bin:11", "--archivo", "x.bin:11", "--lineas", lineas});
    Escribir(Ruta("sube.bin"), Bytes(3000));
    const QByteArray propio = TemporalPropio("/docs/x.bin");
    const QByteArray notas[] = {
        "/keep.bin",
        NotaProvisional("/docs/x.bin", "/keep.bin"),
        NotaProvisional("/docs/x.bin", "/docs/keep.bin"),
        NotaProvisional("/docs/x.bin", TemporalPropio("/otra/x.bin")),
        NotaProvisional("/docs/x.bin", propio + "x"),
        NotaProvisional("/docs/x.bin", TemporalPropio("/docs/x.bin", "0123")),
        NotaProvisional("/docs/y.bin", propio),
        "/docs/.kal-" + Huella("x.bin") + '-' + Huella("PC-PRUEBA|operador") + "-1.part",
        '/' + QByteArray(5000, 'a'),
        NotaProvisional("/docs/x.bin", propio) + "sobra",
        "\x1b]0;x\x07/docs/x.bin",
        "/docs/x.bin\rT",
        "/docs/\xc2\x85x.bin",
        "/docs/\xe2\x80\xa8x.bin",
        "/docs/\xe2\x80\xa9x.bin",
    };
    const plataforma::Turnos turnos(plataforma::Entorno::CarpetaPredeterminada() + QStringLiteral("subidas-ftp"));
    const QString grupo = QStringLiteral("127.0.0.1:%1:%2").arg(puerto_).arg(kUsuario);
    for (const QByteArray& nota : notas) {
        SCOPED_TRACE(nota.left(80).toStdString());
        {
            auto t = turnos.Tomar(grupo, QStringLiteral("/docs/x.bin"), 8);
            ASSERT_TRUE(t && t->Anotar(nota));
        }
        cFTP f;
        ASSERT_TRUE(Conectar(f));
        ASSERT_TRUE(f.SetFTPDirectory(QStringLiteral("/docs")));
        for (const bool primera : {true, false}) {
            EXPECT_TRUE(f.FTPUploadFile(Ruta("sube.bin"), QStringLiteral("x.bin"))) << f.GetLastErrorMessage().toStdString();
            EXPECT_EQ(f.Aviso().count(QStringLiteral("Se descartó una nota de subida que no es de este programa")),
                      primera ? 1 : 0)
                << f.Aviso().toStdString();
            for (const QChar ch : f.Aviso())
                EXPECT_TRUE(ch.category() != QChar::Other_Control && ch.category() != QChar::Separator_Line &&
                            ch.category() != QChar::Separator_Paragraph)
                    << static_cast<int>(ch.unicode());
        }
        EXPECT_EQ(f.GetFTPFileSize(QStringLiteral("/keep.bin")), 11);
        EXPECT_EQ(f.GetFTPFileSize(QStringLiteral("/docs/x.bin")), 3000);
    }
    // (only the empty file of the test of renames goes)
    for (const QByteArray& o : SinPruebasDeRenombre(soporte::LeerArchivo(lineas).split('\n')))
        EXPECT_FALSE(o.startsWith("DELE")) << o.toStdString();
}

TEST_F(FtpGuion, UnRechazoQueLaBibliotecaSuperoNoEsLaCausa) {
    // EPSV is refused with "500 no EPSV" and PASV works: a later failure, before the
    // transfer opened, is reported as what it was, never as the 500.
    Escribir(Ruta("sube.bin"), Bytes(5000));
    enum Forma { Subir, Bajar };
    struct Caso {
        const char* modo;
        Forma forma;
        const char* error;  // "" for a success
    };
    const Caso casos[] = {
        {"normal", Subir, ""},
        {"normal", Bajar, ""},
        {"cae-en-pasv", Subir, "FtpOpenFile:PutFile error code: 56 Message: Error al recibir datos del servidor"},
        {"cae-en-pasv", Bajar, "FtpOpenFile:GetFile error code: 56 Message: Error al recibir datos del servidor"},
        {"cae-en-stor", Subir, "FtpOpenFile:PutFile error code: 56 Message: Error al recibir datos del servidor"},
        {"pasv-malo", Subir, "FtpOpenFile:PutFile error code: 14 Message: No se pudo abrir la conexión de datos con el servidor"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.modo) + (c.forma == Subir ? " subida" : " bajada"));
        Iniciar({"--modo", c.modo, "--sin-epsv", "--archivo", "a.bin:3000"});
        VentanaFrmMsg().Label1->setText(QStringLiteral("..."));
        cFTP f;
        ASSERT_TRUE(Conectar(f));
        const bool ok = c.forma == Subir ? f.FTPUploadFile(Ruta("sube.bin"), QStringLiteral("sube.bin"))
                                         : f.FTPDownloadFile(Ruta("local/a.bin"), QStringLiteral("a.bin"));
        EXPECT_EQ(ok, !*c.error) << f.GetLastErrorMessage().toStdString();
        EXPECT_EQ(f.GetLastErrorMessage().toStdString(), c.error);
        // No refusal of the server is shown.
        EXPECT_EQ(VentanaFrmMsg().Label1->text(), QStringLiteral("..."));
        if (ok && c.forma == Bajar) {
            EXPECT_EQ(soporte::LeerArchivo(Ruta("local/a.bin")), Bytes(3000));
        }
    }
}

TEST_F(FtpGuion, LosNombresQueLaListaGuardaComoUnoSePidenCadaUnoPorSusBytes) {
    // Factura.txt and factura.txt, and año.txt in Windows-1252 and in UTF-8: the list
    // holds the first of each pair under its key; every entry of the listing is there,
    // in the server's order, and each is asked for by its own bytes.
    struct Nombre {
        QByteArray bytes;
        QString visto;
        int tam;
    };
    const std::vector<Nombre> nombres = {
        {"Factura.txt", QStringLiteral("Factura.txt"), 5},
        {"a\xf1o.txt", QStringLiteral("año.txt"), 7},
        {"factura.txt", QStringLiteral("factura.txt"), 6},
        {"a\xc3\xb1o.txt", QStringLiteral("año.txt"), 8},
    };
    for (const bool list : {false, true}) {
        SCOPED_TRACE(list ? "LIST" : "MLSD");
        QByteArray listado;
        QStringList argumentos{list ? "--listado" : "--mlsd", Ruta("listado.txt")};
        if (list) argumentos << "--sin-mlsd";
        for (const Nombre& n : nombres) {
            listado += (list ? QStringLiteral("-rw-r--r-- 1 u g %1 Mar 15 10:30 ")
                             : QStringLiteral("type=file;size=%1;modify=20240315103000; "))
                           .arg(n.tam)
                           .toLatin1() +
                       n.bytes + "\r\n";
            argumentos << "--archivo-hex" << QString::fromLatin1(n.bytes.toHex()) + ":" + QString::number(n.tam);
        }
        Escribir(Ruta("listado.txt"), listado);
        Iniciar(argumentos);
        cFTP f;
        ASSERT_TRUE(Conectar(f));
        cDirList* l = f.GetDirectoryListing(QStringLiteral("*.*"));
        ASSERT_NE(l, nullptr) << f.GetLastErrorMessage().toStdString();
        ASSERT_EQ(l->Count(), 2);
        EXPECT_EQ(l->Item(1).NombreServidor, "Factura.txt");
        EXPECT_EQ(l->Item(2).NombreServidor, "a\xf1o.txt");
        EXPECT_EQ(l->Item(QStringLiteral("FACTURA.TXT")).FileSize, 5);
        const std::vector<cDirItem> todas = f.EntradasDelListado();
        ASSERT_EQ(todas.size(), nombres.size());
        for (size_t i = 0; i < nombres.size(); ++i) {
            const Nombre& n = nombres[i];
            SCOPED_TRACE(n.bytes.toStdString());
            EXPECT_EQ(todas[i].NombreServidor, n.bytes);
            EXPECT_EQ(todas[i].Filename, n.visto);
            EXPECT_EQ(f.GetFTPFileSize(todas[i]), n.tam);
            const QString local = Ruta(QStringLiteral("local/%1.bin").arg(i));
            EXPECT_TRUE(f.FTPDownloadFile(local, todas[i])) << f.GetLastErrorMessage().toStdString();
            EXPECT_EQ(soporte::LeerArchivo(local), Bytes(n.tam));
        }
        // Another listing holds only its own entries.
        Iniciar({"--archivo", "otro.txt:3"});
        ASSERT_TRUE(Conectar(f));
        ASSERT_NE(f.GetDirectoryListing(QStringLiteral("*.*")), nullptr);
        EXPECT_EQ(f.EntradasDelListado().size(), 1u);
        ASSERT_EQ(f.GetDirectoryListing(QStringLiteral("*.zip")), nullptr);
        EXPECT_TRUE(f.EntradasDelListado().empty());
    }
}

TEST_F(FtpGuion, CadaNombreListadoSePideComoLoDioElServidor) {
    // Names with blanks at either end, one in Windows-1252 (not UTF-8) and one in UTF-8,
    // in either listing; a negative size in LIST is unknown, as in MLSD.
    struct Nombre {
        QByteArray bytes;  // as the server lists them
        QString visto;
        int tam;
    };
    const std::vector<Nombre> nombres = {
        {" delante.txt", QStringLiteral(" delante.txt"), 11},
        {"detras.txt  ", QStringLiteral("detras.txt  "), 12},
        {"a\xf1o 2024.txt", QStringLiteral("año 2024.txt"), 13},
        {"se\xc3\xb1" "al.txt", QStringLiteral("señal.txt"), 14},
    };
    struct Forma {
        const char* orden;
        const char* linea;  // size, name
        const char* negativo;
    };
    const Forma formas[] = {
        {"LIST", "-rw-r--r-- 1 u g %1 Mar 15 10:30 ", "-rw-r--r-- 1 u g -1 Mar 15 10:30 negativo.txt\r\n"},
        {"MLSD", "type=file;size=%1;modify=20240315103000; ", "type=file;size=-1;modify=20240315103000; negativo.txt\r\n"},
    };
    for (const Forma& forma : formas) {
        SCOPED_TRACE(forma.orden);
        const bool list = qstrcmp(forma.orden, "LIST") == 0;
        QByteArray listado;
        QStringList argumentos{list ? "--listado" : "--mlsd", Ruta("listado.txt")};
        if (list) argumentos << "--sin-mlsd";
        for (const Nombre& n : nombres) {
            listado += QString::fromLatin1(forma.linea).arg(n.tam).toLatin1() + n.bytes + "\r\n";
            argumentos << "--archivo-hex" << QString::fromLatin1(n.bytes.toHex()) + ":" + QString::number(n.tam);
        }
        listado += forma.negativo;
        Escribir(Ruta("listado.txt"), listado);
        const QString lineas = Ruta(QStringLiteral("lineas-%1.txt").arg(forma.orden));
        Iniciar(argumentos + QStringList{"--archivo", "negativo.txt:5", "--lineas", lineas});
        cFTP f;
        ASSERT_TRUE(Conectar(f));
        cDirList* l = f.GetDirectoryListing(QStringLiteral("*.*"));
        ASSERT_NE(l, nullptr) << f.GetLastErrorMessage().toStdString();
        QStringList vistos;
        for (const cDirItem& e : *l) vistos << e.Filename;
        QStringList esperados;
        for (const Nombre& n : nombres) esperados << n.visto;
        EXPECT_EQ(vistos, esperados + QStringList{"negativo.txt"});
        EXPECT_EQ(l->Item(QStringLiteral("negativo.txt")).FileSize, -1);
        for (size_t i = 0; i < nombres.size(); ++i) {
            const Nombre& n = nombres[i];
            const QString local = Ruta(QStringLiteral("local/%1-%2.bin").arg(forma.orden).arg(i));
            EXPECT_TRUE(f.FTPDownloadFile(local, n.visto)) << f.GetLastErrorMessage().toStdString();
            EXPECT_EQ(soporte::LeerArchivo(local), Bytes(n.tam)) << n.visto.toStdString();
        }
        f.CloseConnection();
        const QByteArrayList pedidas = soporte::LeerArchivo(lineas).split('\n');
        for (const Nombre& n : nombres) {
            EXPECT_TRUE(pedidas.contains("SIZE /" + n.bytes)) << n.bytes.toStdString();
            EXPECT_TRUE(pedidas.contains("RETR /" + n.bytes)) << n.bytes.toStdString();
        }
    }
}

TEST_F(FtpGuion, UnNombreLocalMasLargoQueElLimiteNoPideNadaAlServidor) {
    const long limite = ::pathconf(QFile::encodeName(Ruta("local")).constData(), _PC_NAME_MAX);
    ASSERT_GT(limite, 0);
    const QString registro = Ruta("ordenes.txt");
    Iniciar({"--archivo", "a.bin:300", "--registro", registro});
    struct Caso {
        QString nombre;
        bool admitido;
    };
    const int largo = static_cast<int>(limite);
    const std::vector<Caso> casos = {
        {QString(largo + 1, u'a'), false},
        // The limit counts bytes: fewer letters than the limit, two bytes each.
        {QString(largo / 2 + 1, QChar(0xF1)), false},
        {QString(largo, u'b'), true},
    };
    cFTP f;
    ASSERT_TRUE(Conectar(f));
    const auto pedidos = [&] {
        const QStringList o = QString::fromUtf8(soporte::LeerArchivo(registro)).split(u'\n');
        return o.count(QStringLiteral("SIZE")) + o.count(QStringLiteral("RETR"));
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre.size());
        const QString local = Ruta("local/") + c.nombre;
        const qsizetype antes = pedidos();
        for (int simple = 0; simple < 2; ++simple) {
            const bool ok = simple ? f.SimpleFTPGetFile(local, QStringLiteral("a.bin"))
                                   : f.FTPDownloadFile(local, QStringLiteral("a.bin"));
            EXPECT_EQ(ok, c.admitido) << simple << f.GetLastErrorMessage().toStdString();
            if (c.admitido) continue;
            EXPECT_TRUE(f.GetLastErrorMessage().contains(
                QStringLiteral("error code: 0 Message: El nombre del archivo local es demasiado largo")))
                << f.GetLastErrorMessage().toStdString();
            EXPECT_EQ(pedidos(), antes) << "the server was asked";
        }
        EXPECT_EQ(QFileInfo::exists(local), c.admitido);
        if (c.admitido) {
            EXPECT_EQ(soporte::LeerArchivo(local), Bytes(300));
        }
    }
    EXPECT_EQ(Locales().size(), 1);
}

// ---- uploads that do not cost the old file -----------------------------------------

TEST_F(FtpReal, UnaSubidaCanceladaDejaElArchivoAnteriorYNadaMas) {
    // pyftpdlib writes an upload into its file as it comes; this one reads at most
    // 1 MiB a second, so "Cancelar" comes at 90 % of the upload while it runs.
    QProcess lento;
    int puerto = 0;
    ASSERT_TRUE(servidor_ftp::IniciarServidorLento(lento, raiz_, 1024 * 1024, puerto)) << "the FTP server did not start";
    Escribir(EnServidor("viejo.bin"), "once bytes.");
    constexpr int kTam = 4 * 1024 * 1024;
    Escribir(Local("sube.bin"), QByteArray(kTam, 'n'));
    cFTP f;
    f.SetTransferBinary();
    f.SetModePassive();
    ASSERT_TRUE(f.OpenConnection(QStringLiteral("127.0.0.1"), kUsuario, kClave, puerto));
    QPointer<QProgressDialog> caja;
    bool noventa = false, apretado = false;
    const auto apretar = [&] {
        if (apretado || !noventa || !caja) return;
        apretado = true;
        servidor_ftp::Cancelar(caja);
    };
    servidor_ftp::AlMostrarseLaCaja alMostrarse([&](QProgressDialog* d) {
        if (!caja && !apretado) caja = d;
        apretar();
    });
    f.FileTransferProgress = [&](int32_t& a, int32_t& t) {
        noventa = noventa || a >= t / 10 * 9;
        apretar();
    };
    EXPECT_FALSE(f.FTPUploadFile(Local("sube.bin"), QStringLiteral("viejo.bin")));
    EXPECT_TRUE(f.Cancelado());
    EXPECT_EQ(f.GetLastErrorMessage(), "InternetWriteFile error code: 42 Message: Operación cancelada por el operador");
    EXPECT_EQ(soporte::LeerArchivo(EnServidor("viejo.bin")), "once bytes.");
    EXPECT_EQ(QDir(raiz_).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"viejo.bin"});
    // A whole upload takes the old file's place, and leaves nothing beside it.
    f.FileTransferProgress = nullptr;
    ASSERT_TRUE(f.FTPUploadFile(Local("sube.bin"), QStringLiteral("viejo.bin"))) << f.GetLastErrorMessage().toStdString();
    EXPECT_EQ(soporte::LeerArchivo(EnServidor("viejo.bin")), QByteArray(kTam, 'n'));
    EXPECT_EQ(QDir(raiz_).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{"viejo.bin"});
    servidor_ftp::Detener(lento);
}

// ---- uploads for every account ------------------------------------------------------------

TEST_F(FtpReal, CadaCuentaSubeYReemplazaSoloSinRiesgoOSiSeLoPiden) {
    // pyftpdlib with the account's real permissions, some refusing names that begin with a
    // dot; the uploads go into a folder. A new name goes up whatever the account may do; an
    // existing file is replaced through a temporary name where the account may rename,
    // else only when the caller says so. Whether the account may rename there is tried
    // first with an empty file of the upload's own pattern, deleted, or named where the
    // account may not delete (and then stays, empty, the folder's only other file): no
    // copy of the contents is ever sent to a name that cannot be renamed.
    struct Caso {
        const char* permisos;
        bool rechazaPunto;
        bool renombra;
        bool borra;
    };
    const Caso casos[] = {
        {"elradfmw", false, true, true},
        {"elradfmw", true, true, true},
        {"elrw", false, false, false},  // may store, neither rename nor delete
        {"elrw", true, false, false},
        {"elrwf", false, true, false},  // may rename, not delete
        {"elradmw", false, false, true},  // may delete, not rename
    };
    const QByteArray viejo = "once bytes.";
    Escribir(Local("sube.bin"), Bytes(70000));
    for (const Caso& c : casos) {
        for (const bool simple : {false, true}) {
            SCOPED_TRACE(std::string(c.permisos) + (c.rechazaPunto ? " sin punto" : "") + (simple ? " simple" : ""));
            servidor_ftp::Detener(servidor_);
            QDir(EnServidor("docs")).removeRecursively();
            QDir().mkpath(EnServidor("docs"));
            Escribir(EnServidor("docs/viejo.bin"), viejo);
            ASSERT_TRUE(servidor_ftp::IniciarServidorConPermisos(servidor_, raiz_, QString::fromLatin1(c.permisos),
                                                                 c.rechazaPunto, puerto_));
            cFTP f;
            ASSERT_TRUE(Conectar(f));
            ASSERT_TRUE(f.SetFTPDirectory(QStringLiteral("docs")));
            const auto subir = [&](const QString& remoto, cFTP::Reemplazo r) {
                return simple ? f.SimpleFTPPutFile(Local("sube.bin"), remoto, r)
                              : f.FTPUploadFile(Local("sube.bin"), remoto, r);
            };
            EXPECT_TRUE(subir(QStringLiteral("nuevo.bin"), cFTP::Reemplazo::SoloSeguro)) << f.GetLastErrorMessage().toStdString();
            EXPECT_EQ(soporte::LeerArchivo(EnServidor("docs/nuevo.bin")), Bytes(70000));
            const QRegularExpression nombrado(QStringLiteral("^El archivo vacío con que se probó si el servidor renombra "
                                                             "quedó en el servidor como /docs/(%1kal-[0-9a-f-]+\\.part) "
                                                             "\\(550 Not enough privileges\\.\\)\\.$")
                                                  .arg(c.rechazaPunto ? "" : "\\."));
            const QRegularExpressionMatch resto = nombrado.match(f.Aviso());
            EXPECT_EQ(resto.hasMatch(), !c.borra) << f.Aviso().toStdString();
            if (c.borra) {
                EXPECT_EQ(f.Aviso(), "");
            } else {
                EXPECT_EQ(QFileInfo(EnServidor("docs/" + resto.captured(1))).size(), 0);
            }
            const bool ok = subir(QStringLiteral("viejo.bin"), cFTP::Reemplazo::SoloSeguro);
            EXPECT_EQ(ok, c.renombra) << f.GetLastErrorMessage().toStdString();
            EXPECT_EQ(f.ReemplazoInseguro(), !c.renombra);
            if (!c.renombra) {
                EXPECT_EQ(f.GetLastErrorMessage().toStdString(),
                          ((simple ? QStringLiteral("SimpleFtpPutFile") : QStringLiteral("FtpOpenFile:PutFile")) +
                           QStringLiteral(" error code: 0 Message: El servidor no permite reemplazar viejo.bin sin riesgo "
                                          "(no deja poner la subida en su lugar: 550 Not enough privileges.): si la "
                                          "subida fallara a medias, se perdería el archivo del servidor. El archivo del "
                                          "servidor no se cambió."))
                              .toStdString());
                EXPECT_EQ(soporte::LeerArchivo(EnServidor("docs/viejo.bin")), viejo);
                // Agreed to: written straight over it.
                EXPECT_TRUE(subir(QStringLiteral("viejo.bin"), cFTP::Reemplazo::Directo))
                    << f.GetLastErrorMessage().toStdString();
                EXPECT_FALSE(f.ReemplazoInseguro());
            }
            EXPECT_EQ(soporte::LeerArchivo(EnServidor("docs/viejo.bin")), Bytes(70000));
            QStringList quedan{"nuevo.bin", "viejo.bin"};
            if (resto.hasMatch()) quedan.prepend(resto.captured(1));
            EXPECT_EQ(QDir(EnServidor("docs")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                      quedan);
            f.CloseConnection();
        }
    }
}

TEST_F(FtpReal, UnaCuentaQueNoPuedeListarNoEscribeSobreUnArchivoSinQueSeLoPidan) {
    // An account that may store but neither list nor rename (pyftpdlib "erw"): the server
    // answers SIZE of a file it holds as of a missing one, and lists nothing, so no name is
    // known to be new. Nothing is written straight over a name unless the caller says so.
    servidor_ftp::Detener(servidor_);
    QDir().mkpath(EnServidor("docs"));
    Escribir(EnServidor("docs/viejo.bin"), "once bytes.");
    ASSERT_TRUE(servidor_ftp::IniciarServidorConPermisos(servidor_, raiz_, QStringLiteral("erw"), false, puerto_));
    Escribir(Local("sube.bin"), Bytes(5000));
    cFTP f;
    ASSERT_TRUE(Conectar(f));
    ASSERT_TRUE(f.SetFTPDirectory(QStringLiteral("docs")));
    for (const char* remoto : {"viejo.bin", "nuevo.bin"}) {
        SCOPED_TRACE(remoto);
        EXPECT_FALSE(f.FTPUploadFile(Local("sube.bin"), QString::fromLatin1(remoto), cFTP::Reemplazo::SoloSeguro));
        EXPECT_TRUE(f.ReemplazoInseguro());
        EXPECT_TRUE(f.GetLastErrorMessage().contains(QStringLiteral("(no deja ver si ya existe en su carpeta)")))
            << f.GetLastErrorMessage().toStdString();
    }
    EXPECT_EQ(soporte::LeerArchivo(EnServidor("docs/viejo.bin")), "once bytes.");
    EXPECT_FALSE(QFileInfo::exists(EnServidor("docs/nuevo.bin")));
    // Agreed to: written straight over it.
    EXPECT_TRUE(f.FTPUploadFile(Local("sube.bin"), QStringLiteral("viejo.bin"), cFTP::Reemplazo::Directo))
        << f.GetLastErrorMessage().toStdString();
    EXPECT_EQ(soporte::LeerArchivo(EnServidor("docs/viejo.bin")), Bytes(5000));
}

TEST_F(FtpReal, UnNombreNuevoVaBajoUnNombreProvisionalAunqueLaCarpetaDeEntradaNoSePuedaRenombrar) {
    // pyftpdlib refuses to rename its login folder itself ("550 Can't rename home
    // directory."): that says nothing of the upload, which goes to a temporary name and
    // takes its place whether or not the folder was listed. What the server has written
    // while it waits midway (at 1 MiB) tells which name the upload went to.
    constexpr qint64 kTam = 2 * 1024 * 1024;
    QProcess pausado;
    int puerto = 0;
    ASSERT_TRUE(servidor_ftp::IniciarServidorConPausas(pausado, raiz_, {1024 * 1024, 1024 * 1024}, puerto))
        << "the FTP server did not start";
    Escribir(EnServidor("otro.txt"), "hola");
    Escribir(Local("sube.bin"), Bytes(kTam));
    cFTP f;
    f.SetTransferBinary();
    f.SetModePassive();
    ASSERT_TRUE(f.OpenConnection(QStringLiteral("127.0.0.1"), kUsuario, kClave, puerto));
    QStringList enLaPausa;
    QByteArray salida;
    const auto alPausar = QObject::connect(&pausado, &QProcess::readyReadStandardOutput, [&] {
        salida += pausado.readAllStandardOutput();
        if (!salida.contains("PAUSA")) return;
        salida.clear();
        enLaPausa = QDir(raiz_).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        pausado.write("SIGUE\n");
    });
    struct Caso {
        bool listada;
        const char* remoto;
    };
    QStringList subidos{"otro.txt"};
    for (const Caso& c : {Caso{false, "nuevo.bin"}, Caso{true, "listado.bin"}}) {
        SCOPED_TRACE(c.remoto);
        if (c.listada) {
            ASSERT_NE(f.GetDirectoryListing(QStringLiteral("*.*")), nullptr);
        }
        enLaPausa.clear();
        ASSERT_TRUE(f.FTPUploadFile(Local("sube.bin"), QString::fromLatin1(c.remoto))) << f.GetLastErrorMessage().toStdString();
        EXPECT_EQ(f.Aviso(), "");
        const QStringList provisionales = enLaPausa.filter(QRegularExpression(QStringLiteral("^\\.kal-.*\\.part$")));
        EXPECT_EQ(provisionales.size(), 1) << enLaPausa.join(u' ').toStdString();
        QStringList otros = enLaPausa;
        otros.removeIf([](const QString& n) { return n.startsWith(u".kal-"); });
        EXPECT_EQ(otros, subidos) << enLaPausa.join(u' ').toStdString();
        EXPECT_EQ(soporte::LeerArchivo(EnServidor(QString::fromLatin1(c.remoto))), Bytes(kTam));
        subidos << QString::fromLatin1(c.remoto);
        subidos.sort();
    }
    QObject::disconnect(alPausar);
    EXPECT_EQ(QDir(raiz_).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"listado.bin", "nuevo.bin", "otro.txt"}));
    servidor_ftp::Detener(pausado);
}

TEST_F(FtpReal, TresSubidasMatadasYUnaBuenaDejanSoloElArchivo) {
    // pyftpdlib writing each upload to its disk as it comes; each upload of the file into
    // docs runs in a process of its own, killed (SIGKILL) while the server, having written
    // 10, 50 and 90 % of it, waits; then one that ends well.
    constexpr qint64 kTam = 4 * 1024 * 1024;
    QProcess pausado;
    int puerto = 0;
    ASSERT_TRUE(servidor_ftp::IniciarServidorConPausas(pausado, raiz_, {kTam / 10, kTam / 2, kTam / 10 * 9}, puerto))
        << "the FTP server did not start";
    QDir().mkpath(EnServidor("docs"));
    Escribir(EnServidor("docs/grande.bin"), "once bytes.");
    Escribir(Local("sube.bin"), Bytes(kTam));
    const auto enDocs = [&] {
        QStringList r;
        for (const QFileInfo& i : QDir(EnServidor("docs")).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
            r << i.fileName() + u':' + QString::number(i.size());
        return r;
    };
    QByteArray salida;
    for (const qint64 porcentaje : {10, 50, 90}) {
        SCOPED_TRACE(porcentaje);
        const auto hija = SubidaEnOtroProceso(puerto, Local("sube.bin"), QStringLiteral("grande.bin"), Ruta("usuario"),
                                              QStringLiteral("PC-PRUEBA"));
        ASSERT_TRUE(EsperarPausa(pausado, salida));
        salida.clear();
        ::kill(static_cast<pid_t>(hija->processId()), SIGKILL);
        ASSERT_TRUE(hija->waitForFinished(60000));
        // The old file is whole; beside it, what the killed upload left (at least what the server had when it stopped).
        const QStringList archivos = enDocs();
        ASSERT_EQ(archivos.size(), 2) << archivos.join(u' ').toStdString();
        EXPECT_EQ(archivos[0].section(u':', 0, 0).left(5), ".kal-");
        EXPECT_GE(archivos[0].section(u':', 1).toLongLong(), kTam * porcentaje / 100);
        EXPECT_EQ(soporte::LeerArchivo(EnServidor("docs/grande.bin")), "once bytes.");
        pausado.write("SIGUE\n");
        pausado.waitForBytesWritten(30000);
    }
    cFTP f;
    f.SetTransferBinary();
    f.SetModePassive();
    ASSERT_TRUE(f.OpenConnection(QStringLiteral("127.0.0.1"), kUsuario, kClave, puerto));
    ASSERT_TRUE(f.SetFTPDirectory(QStringLiteral("docs")));
    ASSERT_TRUE(f.FTPUploadFile(Local("sube.bin"), QStringLiteral("grande.bin"))) << f.GetLastErrorMessage().toStdString();
    EXPECT_EQ(f.Aviso(), "");
    EXPECT_EQ(enDocs(), QStringList{QStringLiteral("grande.bin:%1").arg(kTam)});
    EXPECT_EQ(soporte::LeerArchivo(EnServidor("docs/grande.bin")), Bytes(kTam));
    servidor_ftp::Detener(pausado);
}

TEST_F(FtpReal, UnaCuentaQueNoRenombraNiBorraNoGuardaCopiasDeLoSubido) {
    // Accounts that may store but neither rename nor delete (pyftpdlib "elrw", "elw", and
    // "elrw" refusing names that begin with a dot), over eleven runs of the program, each
    // a new client with the same workstation data, each uploading a new name and writing
    // over an existing file (the operator agreed); the last one after the workstation's
    // memory of the folder has aged two days. The folder never holds a copy of the
    // contents beside the uploaded files, at most one empty file of the client's pattern
    // (named once, by the upload that left it), and no note is left to hold a place. Then
    // a direct upload killed midway (SIGKILL, the server holding it at 1 MiB) is said to
    // be possibly incomplete by the next upload of that file.
    struct Caso {
        const char* permisos;
        bool rechazaPunto;
    };
    constexpr qint64 kTam = 2 * 1024 * 1024;
    Escribir(Local("sube.bin"), Bytes(100000));
    Escribir(Local("grande.bin"), Bytes(kTam));
    const QRegularExpression vacio(QStringLiteral("^\\.?kal-[0-9a-f]{8}-[0-9a-f]{8}-[0-9a-f]{16}\\.part:0$"));
    const QString incompleto = QStringLiteral("El archivo del servidor puede ser una subida incompleta de esta estación.");
    const plataforma::Turnos turnos(plataforma::Entorno::CarpetaPredeterminada() + QStringLiteral("subidas-ftp"));
    const QString memoria = plataforma::Entorno::CarpetaPredeterminada() + QStringLiteral("carpetas-ftp");
    for (const Caso& c : {Caso{"elrw", false}, Caso{"elw", false}, Caso{"elrw", true}}) {
        SCOPED_TRACE(std::string(c.permisos) + (c.rechazaPunto ? " sin punto" : ""));
        QDir(EnServidor("docs")).removeRecursively();
        QDir().mkpath(EnServidor("docs"));
        QDir(memoria).removeRecursively();
        Escribir(EnServidor("docs/viejo.bin"), "once bytes.");
        QProcess pausado;
        int puerto = 0;
        ASSERT_TRUE(servidor_ftp::IniciarServidorConPausas(pausado, raiz_, {kTam / 2}, puerto,
                                                           QString::fromLatin1(c.permisos), false, c.rechazaPunto))
            << "the FTP server did not start";
        const QString grupo = QStringLiteral("127.0.0.1:%1:%2").arg(puerto).arg(kUsuario);
        QStringList subidos{"viejo.bin"};
        for (int corrida = 0; corrida < 11; ++corrida) {
            SCOPED_TRACE(corrida);
            if (corrida == 10) {
                const QDateTime antes = QDateTime::currentDateTime().addDays(-2);
                for (const QFileInfo& i : QDir(memoria).entryInfoList(QDir::Files)) {
                    QFile m(i.filePath());
                    ASSERT_TRUE(m.open(QIODevice::ReadWrite) && m.setFileTime(antes, QFileDevice::FileModificationTime));
                }
            }
            cFTP f;
            f.SetTransferBinary();
            f.SetModePassive();
            ASSERT_TRUE(f.OpenConnection(QStringLiteral("127.0.0.1"), kUsuario, kClave, puerto));
            ASSERT_TRUE(f.SetFTPDirectory(QStringLiteral("/docs")));
            const QString nuevo = QStringLiteral("nuevo%1.bin").arg(corrida);
            EXPECT_TRUE(f.FTPUploadFile(Local("sube.bin"), nuevo)) << f.GetLastErrorMessage().toStdString();
            EXPECT_EQ(f.Aviso().contains(QStringLiteral("El archivo vacío con que se probó si el servidor renombra")),
                      corrida == 0)
                << f.Aviso().toStdString();
            EXPECT_TRUE(f.FTPUploadFile(Local("sube.bin"), QStringLiteral("viejo.bin"), cFTP::Reemplazo::Directo))
                << f.GetLastErrorMessage().toStdString();
            EXPECT_EQ(f.Aviso(), "");
            subidos << nuevo;
            QStringList otros;
            for (const QFileInfo& i : QDir(EnServidor("docs")).entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
                if (subidos.contains(i.fileName())) {
                    EXPECT_EQ(soporte::LeerArchivo(i.filePath()), Bytes(100000)) << i.fileName().toStdString();
                } else {
                    otros << i.fileName() + u':' + QString::number(i.size());
                }
            }
            ASSERT_EQ(otros.size(), 1) << otros.join(u' ').toStdString();
            EXPECT_TRUE(vacio.match(otros[0]).hasMatch()) << otros[0].toStdString();
            EXPECT_EQ(otros[0].startsWith(u'.'), !c.rechazaPunto);
            EXPECT_TRUE(turnos.Abandonados(grupo).empty());
        }
        // Killed while the server holds it.
        QByteArray salida;
        const auto hija =
            SubidaEnOtroProceso(puerto, Local("grande.bin"), QStringLiteral("matado.bin"), Ruta("usuario"), QStringLiteral("PC-PRUEBA"));
        ASSERT_TRUE(EsperarPausa(pausado, salida));
        ::kill(static_cast<pid_t>(hija->processId()), SIGKILL);
        ASSERT_TRUE(hija->waitForFinished(60000));
        pausado.write("SIGUE\n");
        pausado.waitForBytesWritten(30000);
        EXPECT_LT(QFileInfo(EnServidor("docs/matado.bin")).size(), kTam);
        cFTP f;
        f.SetTransferBinary();
        f.SetModePassive();
        ASSERT_TRUE(f.OpenConnection(QStringLiteral("127.0.0.1"), kUsuario, kClave, puerto));
        ASSERT_TRUE(f.SetFTPDirectory(QStringLiteral("/docs")));
        EXPECT_FALSE(f.FTPUploadFile(Local("grande.bin"), QStringLiteral("matado.bin")));
        EXPECT_TRUE(f.ReemplazoInseguro());
        EXPECT_TRUE(f.PosibleIncompleto());
        EXPECT_TRUE(f.GetLastErrorMessage().endsWith(incompleto)) << f.GetLastErrorMessage().toStdString();
        EXPECT_TRUE(f.FTPUploadFile(Local("grande.bin"), QStringLiteral("matado.bin"), cFTP::Reemplazo::Directo))
            << f.GetLastErrorMessage().toStdString();
        EXPECT_FALSE(f.PosibleIncompleto());
        EXPECT_EQ(soporte::LeerArchivo(EnServidor("docs/matado.bin")), Bytes(kTam));
        EXPECT_TRUE(turnos.Abandonados(grupo).empty());
        servidor_ftp::Detener(pausado);
    }
}

TEST_F(FtpReal, UnaRutaLargaSeAnotaYSeLeeDeNuevo) {
    // A server that takes command lines of any length. What an upload killed midway left
    // under a path of 2 to 4 KB (its temporary file, and a note of some 4 to 8 KB) is
    // read back and deleted by the next upload of that file, which goes up. A path whose
    // note would not fit the limit of notes is refused before anything is sent: the
    // leftover of another file stays, undeleted, until an upload that runs.
    QProcess largas;
    int puerto = 0;
    ASSERT_TRUE(servidor_ftp::IniciarServidorConPausas(largas, raiz_, {}, puerto)) << "the FTP server did not start";
    Escribir(Local("sube.bin"), Bytes(5000));
    const plataforma::Turnos turnos(plataforma::Entorno::CarpetaPredeterminada() + QStringLiteral("subidas-ftp"));
    const QString grupo = QStringLiteral("127.0.0.1:%1:%2").arg(puerto).arg(kUsuario);
    // What an upload of `final` killed midway leaves: its temporary file and its note.
    const auto dejado = [&](const QByteArray& final) {
        const QByteArray temporal = TemporalPropio(final);
        QDir().mkpath(EnServidor(QString::fromLatin1(final.left(final.lastIndexOf('/')))));
        Escribir(EnServidor(QString::fromLatin1(temporal)), "a medias");
        auto t = turnos.Tomar(grupo, QString::fromLatin1(final), 8);
        ASSERT_TRUE(t && t->Anotar(NotaProvisional(final, temporal)));
    };
    dejado("/docs/y.bin");
    const QString ajeno = EnServidor(QString::fromLatin1(TemporalPropio("/docs/y.bin")));
    cFTP f;
    f.SetTransferBinary();
    f.SetModePassive();
    ASSERT_TRUE(f.OpenConnection(QStringLiteral("127.0.0.1"), kUsuario, kClave, puerto));
    const QByteArray larguisima = "/docs/" + QByteArray(40000, 'l') + "/x.bin";
    EXPECT_FALSE(f.FTPUploadFile(Local("sube.bin"), QString::fromLatin1(larguisima)));
    EXPECT_EQ(f.GetLastErrorMessage().toStdString(),
              "FtpOpenFile:PutFile error code: 0 Message: La ruta del archivo en el servidor es demasiado larga (40012 "
              "bytes) para anotar la subida en esta estación: no se subió nada.");
    EXPECT_TRUE(QFileInfo::exists(ajeno));
    for (const int tramos : {11, 18}) {
        QByteArray final = "/docs";
        for (int i = 0; i < tramos; ++i) final += '/' + QByteArray(200, static_cast<char>('a' + i));
        final += "/x.bin";
        SCOPED_TRACE(final.size());
        ASSERT_GT(NotaProvisional(final, TemporalPropio(final)).size(), 4096);
        dejado(final);
        EXPECT_TRUE(f.FTPUploadFile(Local("sube.bin"), QString::fromLatin1(final))) << f.GetLastErrorMessage().toStdString();
        EXPECT_EQ(f.Aviso(), "");
        EXPECT_EQ(soporte::LeerArchivo(EnServidor(QString::fromLatin1(final))), Bytes(5000));
        EXPECT_FALSE(QFileInfo::exists(EnServidor(QString::fromLatin1(TemporalPropio(final)))));
        EXPECT_FALSE(QFileInfo::exists(ajeno));
        EXPECT_TRUE(turnos.Abandonados(grupo).empty());
        QStringList enLaCarpeta = QDir(EnServidor(QString::fromLatin1(final.left(final.lastIndexOf('/')))))
                                      .entryList(QDir::Files | QDir::Hidden | QDir::System);
        EXPECT_EQ(enLaCarpeta, QStringList{"x.bin"});
    }
    servidor_ftp::Detener(largas);
}

TEST_F(FtpReal, UnaSubidaDirectaMatadaSeAnotaYLaSiguienteDiceQueElArchivoPuedeEstarIncompleto) {
    // An account that may delete but not rename (pyftpdlib "elradmw"): each upload of a new
    // name into docs, in a process of its own, goes to its temporary name, whose rename is
    // refused, and then straight to its name, where it is killed (SIGKILL) while the server,
    // having written 10, 50 or 90 % of it, waits. The next upload of that file from this
    // workstation says, in its message, that the server's file may be its own incomplete
    // upload, until one replaces it.
    constexpr qint64 kTam = 2 * 1024 * 1024;
    QProcess pausado;
    int puerto = 0;
    ASSERT_TRUE(servidor_ftp::IniciarServidorConPausas(pausado, raiz_, {kTam / 10, kTam / 2, kTam / 10 * 9}, puerto,
                                                       QStringLiteral("elradmw"), true))
        << "the FTP server did not start";
    QDir().mkpath(EnServidor("docs"));
    Escribir(Local("sube.bin"), Bytes(kTam));
    const QString incompleto = QStringLiteral("El archivo del servidor puede ser una subida incompleta de esta estación.");
    cFTP f;
    f.SetTransferBinary();
    f.SetModePassive();
    ASSERT_TRUE(f.OpenConnection(QStringLiteral("127.0.0.1"), kUsuario, kClave, puerto));
    ASSERT_TRUE(f.SetFTPDirectory(QStringLiteral("docs")));
    QByteArray salida;
    QStringList nombres;
    for (const qint64 porcentaje : {10, 50, 90}) {
        SCOPED_TRACE(porcentaje);
        const QString nombre = QStringLiteral("nuevo%1.bin").arg(porcentaje);
        nombres << nombre;
        const auto hija =
            SubidaEnOtroProceso(puerto, Local("sube.bin"), nombre, Ruta("usuario"), QStringLiteral("PC-PRUEBA"));
        ASSERT_TRUE(EsperarPausa(pausado, salida));
        salida.clear();
        ::kill(static_cast<pid_t>(hija->processId()), SIGKILL);
        ASSERT_TRUE(hija->waitForFinished(60000));
        pausado.write("SIGUE\n");
        pausado.waitForBytesWritten(30000);
        // Part of the file under its name, and nothing else (its temporary file was deleted).
        EXPECT_EQ(QDir(EnServidor("docs")).entryList(QDir::Files | QDir::Hidden, QDir::Name), nombres);
        const qint64 tam = QFileInfo(EnServidor("docs/" + nombre)).size();
        EXPECT_GE(tam, kTam * porcentaje / 100);
        EXPECT_LT(tam, kTam);
        // Asked only about this file: the direct uploads of the others stay noted.
        for (const QString& n : nombres) {
            EXPECT_FALSE(f.FTPUploadFile(Local("sube.bin"), n));
            EXPECT_TRUE(f.ReemplazoInseguro());
            EXPECT_TRUE(f.PosibleIncompleto());
            EXPECT_TRUE(f.GetLastErrorMessage().endsWith(incompleto)) << f.GetLastErrorMessage().toStdString();
        }
    }
    // Agreed to: written straight over it, whole; from then on nothing is said of it.
    for (const QString& n : nombres) {
        SCOPED_TRACE(n.toStdString());
        EXPECT_TRUE(f.FTPUploadFile(Local("sube.bin"), n, cFTP::Reemplazo::Directo)) << f.GetLastErrorMessage().toStdString();
        EXPECT_FALSE(f.PosibleIncompleto());
        EXPECT_EQ(soporte::LeerArchivo(EnServidor("docs/" + n)), Bytes(kTam));
        EXPECT_FALSE(f.FTPUploadFile(Local("sube.bin"), n));
        EXPECT_TRUE(f.ReemplazoInseguro());
        EXPECT_FALSE(f.PosibleIncompleto());
        EXPECT_FALSE(f.GetLastErrorMessage().contains(QStringLiteral("incompleta"))) << f.GetLastErrorMessage().toStdString();
    }
    EXPECT_EQ(QDir(EnServidor("docs")).entryList(QDir::Files | QDir::Hidden, QDir::Name), nombres);
    servidor_ftp::Detener(pausado);
}

TEST_F(FtpReal, CadaRechazoSeDiceComoEs) {
    // A STOR the server refuses for both temporary names and for the name itself is told
    // in the server's own words, for an existing file and a new name alike: no question
    // about replacing would help. Nothing is left on the server.
    struct Caso {
        const char* cual;
        const char* permisos;  // pyftpdlib's; "" for the scripted server
        const char* remoto;
        const char* error;
    };
    const Caso casos[] = {
        {"solo lectura", "elr", "viejo.bin", "550 Not enough privileges."},
        {"solo lectura", "elr", "nuevo.bin", "550 Not enough privileges."},
        {"carpeta inexistente", "elradfmw", "/falta/nuevo.bin", "550 No such file or directory."},
        {"553", "", "viejo.bin", "553 Could not create file."},
        {"553", "", "nuevo.bin", "553 Could not create file."},
    };
    Escribir(Local("sube.bin"), Bytes(5000));
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.cual) + " " + c.remoto);
        servidor_ftp::Detener(servidor_);
        Escribir(EnServidor("viejo.bin"), "once bytes.");
        if (*c.permisos) {
            ASSERT_TRUE(servidor_ftp::IniciarServidorConPermisos(servidor_, raiz_, QString::fromLatin1(c.permisos), false,
                                                                 puerto_));
        } else {
            ASSERT_TRUE(servidor_ftp::IniciarServidorGuion(servidor_, {"--modo", "rechaza-stor", "--archivo", "viejo.bin:11"},
                                                           puerto_));
        }
        VentanaFrmMsg().Label1->setText(QStringLiteral("..."));
        cFTP f;
        ASSERT_TRUE(Conectar(f));
        EXPECT_FALSE(f.FTPUploadFile(Local("sube.bin"), QString::fromLatin1(c.remoto)));
        EXPECT_EQ(f.GetLastErrorMessage().toStdString(), c.error);
        EXPECT_EQ(VentanaFrmMsg().Label1->text().toStdString(), c.error);
        EXPECT_FALSE(f.ReemplazoInseguro());
        EXPECT_FALSE(f.PosibleIncompleto());
        EXPECT_EQ(f.Aviso(), "");
        cDirList* l = f.GetDirectoryListing(QStringLiteral("*.*"));
        ASSERT_NE(l, nullptr) << f.GetLastErrorMessage().toStdString();
        EXPECT_EQ(l->Count(), 1);
        EXPECT_EQ(l->Item(1).Filename, "viejo.bin");
        EXPECT_EQ(l->Item(1).FileSize, 11);
    }
}

TEST_F(FtpReal, UnaSubidaQueElServidorGuardoCortaNoReemplazaElArchivo) {
    // pyftpdlib keeps 29/30 of the first upload and answers "226 Transfer complete." all
    // the same: the upload fails saying what the server got, leaving the old file and
    // nothing else; the next upload puts the whole file in place.
    servidor_ftp::Detener(servidor_);
    Escribir(EnServidor("viejo.bin"), "once bytes.");
    ASSERT_TRUE(servidor_ftp::IniciarServidorQueCorta(servidor_, raiz_, 1, puerto_));
    Escribir(Local("sube.bin"), Bytes(3000000));
    cFTP f;
    ASSERT_TRUE(Conectar(f));
    EXPECT_FALSE(f.FTPUploadFile(Local("sube.bin"), QStringLiteral("viejo.bin")));
    EXPECT_EQ(f.GetLastErrorMessage().toStdString(),
              "InternetWriteFile error code: 18 Message: La subida quedó incompleta: el servidor recibió 2.900.000 de "
              "3.000.000 bytes de viejo.bin. El archivo del servidor no se cambió.");
    EXPECT_EQ(QDir(raiz_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"viejo.bin"});
    EXPECT_EQ(soporte::LeerArchivo(EnServidor("viejo.bin")), "once bytes.");
    ASSERT_TRUE(f.FTPUploadFile(Local("sube.bin"), QStringLiteral("viejo.bin"))) << f.GetLastErrorMessage().toStdString();
    EXPECT_EQ(soporte::LeerArchivo(EnServidor("viejo.bin")), Bytes(3000000));
    EXPECT_EQ(QDir(raiz_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"viejo.bin"});
}

TEST_F(FtpReal, UnaConexionQueElServidorCerroPorInactividadSeAbreDeNuevoAlMomento) {
    // The server closes a connection idle for a moment with "421 Control connection timed
    // out." (pyftpdlib, and the scripted server, whose reconnected RNFR the library follows
    // with a CWD): the next upload connects anew and goes up by its rename, as the first.
    struct Caso {
        const char* cual;
        bool guion;
    };
    Escribir(Local("sube.bin"), Bytes(70000));
    for (const Caso& c : {Caso{"pyftpdlib", false}, Caso{"guion", true}}) {
        SCOPED_TRACE(c.cual);
        servidor_ftp::Detener(servidor_);
        QDir(raiz_).removeRecursively();
        QDir().mkpath(raiz_);
        const QString lineas = Ruta(QStringLiteral("lineas_%1.txt").arg(c.cual));
        if (c.guion) {
            ASSERT_TRUE(servidor_ftp::IniciarServidorGuion(servidor_, {"--inactividad", "1", "--lineas", lineas}, puerto_));
        } else {
            ASSERT_TRUE(servidor_ftp::IniciarServidorConPermisos(servidor_, raiz_, QStringLiteral("elradfmw"), false,
                                                                 puerto_, 1.0));
        }
        cFTP f;
        ASSERT_TRUE(Conectar(f));
        QByteArray salida;
        for (const char* remoto : {"uno.bin", "dos.bin", "uno.bin"}) {
            SCOPED_TRACE(remoto);
            // Bounded for a server that hangs, not a measure.
            const QDeadlineTimer limite(120000);
            while (!salida.contains("CERRADA") && !limite.hasExpired())
                if (servidor_.waitForReadyRead(100)) salida += servidor_.readAllStandardOutput();
            ASSERT_TRUE(salida.contains("CERRADA"));
            salida.clear();
            ASSERT_TRUE(f.FTPUploadFile(Local("sube.bin"), QString::fromLatin1(remoto))) << f.GetLastErrorMessage().toStdString();
            EXPECT_EQ(f.Aviso(), "");
        }
        QStringList nombres;
        cDirList* l = f.GetDirectoryListing(QStringLiteral("*.*"));
        ASSERT_NE(l, nullptr) << f.GetLastErrorMessage().toStdString();
        for (const cDirItem& e : *l) nombres << e.Filename + u':' + QString::number(e.FileSize);
        nombres.sort();
        EXPECT_EQ(nombres, (QStringList{"dos.bin:70000", "uno.bin:70000"}));
        if (c.guion) {
            // Each upload renamed its own temporary file, once: no RNFR sent twice, no STOR of the name.
            const QList<QByteArray> ordenes = SinPruebasDeRenombre(soporte::LeerArchivo(lineas).split('\n'));
            QList<QByteArray> rnfr;
            for (const QByteArray& o : ordenes) {
                if (o.startsWith("RNFR ")) rnfr << o;
                EXPECT_FALSE(o == "STOR /uno.bin" || o == "STOR /dos.bin") << o.toStdString();
            }
            EXPECT_EQ(rnfr.size(), 3);
            EXPECT_EQ(QSet<QByteArray>(rnfr.begin(), rnfr.end()).size(), 3);
            // (on a connection opened anew the library sent its CWD after the rename's commands
            // and the size check that follows them: their answers are not the last)
            bool cwd = false;
            for (qsizetype i = 0; i + 2 < ordenes.size(); ++i)
                cwd = cwd || (ordenes[i].startsWith("RNTO ") && ordenes[i + 1] == "SIZE " + ordenes[i].mid(5) &&
                              ordenes[i + 2].startsWith("CWD "));
            EXPECT_TRUE(cwd)
                << QByteArrayList(ordenes).join(" | ").toStdString();
        }
    }
}

// ---- the local side of downloads ---------------------------------------------------------

TEST_F(FtpReal, DiscoLlenoDejaElArchivoAnterior) {
    Escribir(EnServidor("nuevo.bin"), Bytes(3 * 1024 * 1024));
    const QByteArray viejo(3 * 1024 * 1024, 'v');
    Escribir(Local("nuevo.bin"), viejo);
    cFTP f;
    ASSERT_TRUE(Conectar(f));
    // This process may write no file past 1 MB: the disk is full for it.
    rlimit antes{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &antes), 0);
    const auto senial = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lleno = antes;
    lleno.rlim_cur = 1024 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lleno), 0);
    const bool bajado = f.FTPDownloadFile(Local("nuevo.bin"), QStringLiteral("nuevo.bin"));
    const bool simple = f.SimpleFTPGetFile(Local("nuevo.bin"), QStringLiteral("nuevo.bin"));
    ::setrlimit(RLIMIT_FSIZE, &antes);
    std::signal(SIGXFSZ, senial);
    EXPECT_FALSE(bajado);
    EXPECT_FALSE(simple);
    EXPECT_TRUE(f.GetLastErrorMessage().contains(QStringLiteral("No se pudo escribir el archivo local")))
        << f.GetLastErrorMessage().toStdString();
    EXPECT_EQ(soporte::LeerArchivo(Local("nuevo.bin")), viejo);
    EXPECT_EQ(QDir(Local("")).entryList(QDir::Files | QDir::Hidden), QStringList{"nuevo.bin"});
}

TEST_F(FtpReal, UnaBajadaQueNoPuedeOcuparSuLugarDiceElMotivo) {
    // The local name is a folder: the whole download cannot take its place. The error
    // names the system's reason (no "disco lleno"), and the folder stays as it was.
    Escribir(EnServidor("a.bin"), Bytes(5000));
    QDir().mkpath(Local("a.bin/dentro"));
    cFTP f;
    ASSERT_TRUE(Conectar(f));
    struct Caso {
        bool simple;
        const char* contexto;
    };
    for (const Caso& c : {Caso{false, "InternetReadFile"}, Caso{true, "SimpleFtpGetFile"}}) {
        SCOPED_TRACE(c.contexto);
        const bool ok = c.simple ? f.SimpleFTPGetFile(Local("a.bin"), QStringLiteral("a.bin"))
                                 : f.FTPDownloadFile(Local("a.bin"), QStringLiteral("a.bin"));
        EXPECT_FALSE(ok);
        EXPECT_EQ(f.GetLastErrorMessage().toStdString(),
                  (QString::fromLatin1(c.contexto) + QStringLiteral(" error code: 0 Message: No se pudo escribir el archivo "
                                                                    "local ") +
                   Local("a.bin") + QStringLiteral(" (no pudo tomar el lugar del anterior: es una carpeta)"))
                      .toStdString());
        EXPECT_TRUE(QFileInfo(Local("a.bin/dentro")).isDir());
        EXPECT_EQ(QDir(Local("")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"a.bin"});
    }
}

TEST_F(FtpReal, BajadaNoSigueEnlaces) {
    Escribir(EnServidor("a.txt"), "nuevo");
    Escribir(Ruta("victima.txt"), "intacta");
    cFTP f;
    ASSERT_TRUE(Conectar(f));
    // A link planted under the target's name is replaced, never written through.
    for (int i = 0; i < 2; ++i) {
        QFile::remove(Local("a.txt"));
        ASSERT_TRUE(QFile::link(Ruta("victima.txt"), Local("a.txt")));
        const bool ok = i == 0 ? f.FTPDownloadFile(Local("a.txt"), QStringLiteral("a.txt"))
                               : f.SimpleFTPGetFile(Local("a.txt"), QStringLiteral("a.txt"));
        EXPECT_TRUE(ok) << f.GetLastErrorMessage().toStdString();
        EXPECT_EQ(soporte::LeerArchivo(Ruta("victima.txt")), "intacta");
        EXPECT_FALSE(QFileInfo(Local("a.txt")).isSymLink());
        EXPECT_EQ(soporte::LeerArchivo(Local("a.txt")), "nuevo");
    }
}

}  // namespace
