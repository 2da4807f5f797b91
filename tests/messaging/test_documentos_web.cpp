// The document server's names, folders and links, the upload of an attachment to a
// real FTP server on 127.0.0.1, and the WhatsApp send address.
#include "core/Globales.h"
#include "core/Inicio.h"
#include "database/DB_Dll.h"
#include "messaging/DocumentosWeb.h"
#include "messaging/TransferirFTP.h"
#include "messaging/cFTP.h"
#include "platform/dialogos.h"
#include "platform/entorno.h"
#include "servidor_ftp.h"
#include "support/soporte.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QUrlQuery>

namespace {

// Pure name and path builders, with no server involved: the upload name joins the given name, a
// 14-digit server timestamp and the extension, unless the fourth argument is true, in which case
// only the extension is appended.
TEST(DocumentosWeb, NombresCarpetasYLinks) {
    const QDateTime servidor(QDate(2024, 3, 5), QTime(9, 7, 3));
    // Every part with its leading zeros: 2024-03-05 09:07:03 is 20240305090703 (without
    // them, 10:01:15 and 10:11:05 of one day gave one name).
    EXPECT_EQ(NombreSubida("FC  0001000000012A", "PDF", servidor, false), "FC  0001000000012A_20240305090703.PDF");
    // Unpadded, 10:01:15 and 10:11:05 would both read 10115, so these two names differing is what
    // proves the padding.
    EXPECT_NE(NombreSubida("x", "PDF", QDateTime(QDate(2024, 3, 5), QTime(10, 1, 15)), false),
              NombreSubida("x", "PDF", QDateTime(QDate(2024, 3, 5), QTime(10, 11, 5)), false));
    EXPECT_EQ(NombreSubida("20240315", "HTML", servidor, true), "20240315.HTML");
    // The extension keeps the case it was given: "jpg" stays lowercase.
    EXPECT_EQ(NombreSubida("x", "jpg", QDateTime(QDate(2024, 12, 31), QTime(23, 59, 58)), false), "x_20241231235958.jpg");
    // The month folder is DOC_ONLINE/<customer>/<yyyyMM>/, and only the year and month of the date
    // count: 2024-03-15 gives 202403.
    EXPECT_EQ(CarpetaWebMes("C04127", QDate(2024, 3, 15)), "DOC_ONLINE/C04127/202403/");
    qputenv("KALDORINE_DOCS_HOST_PUBLICO", "docs.ejemplo.test");
    EXPECT_EQ(LinkPublico("C04127", QDate(2024, 3, 15), "a_1.PDF"), "http://docs.ejemplo.test/Clientes/C04127/202403/a_1.PDF");

    // The account: the local host for the listed computers, the public one for the rest.
    qputenv("KALDORINE_DOCS_HOST_LOCAL", "127.0.0.1");
    // The computer list is comma-separated with blanks after the commas, and it is matched
    // regardless of case: "caja-1" below finds "CAJA-1".
    qputenv("KALDORINE_DOCS_EQUIPOS", "CAJA-1, oficina");
    qputenv("KALDORINE_DOCS_FTP_USUARIO", "docs");
    qputenv("KALDORINE_DOCS_FTP_CLAVE", "x;y");
    EXPECT_EQ(CuentaServidorDocumentos("oficina").servidor, "127.0.0.1");
    EXPECT_EQ(CuentaServidorDocumentos("PC-PRUEBA").servidor, "docs.ejemplo.test");
    const CuentaDocumentos c = CuentaServidorDocumentos("caja-1");
    // No port variable is set here, so the account falls back to 21, the standard FTP port.
    EXPECT_EQ(c.puerto, "21");
    // The batch line is key=value pairs, each ended by a semicolon, in this fixed order, with the
    // month folder as DIRWEB and the local folder as DIRDESTINO.
    EXPECT_EQ(LineaParametrosFTP(c, "DOC_ONLINE/C04127/202403/", "/opt/k/"),
              "DOWNLOAD=NO;PUERTO=21;SERVER=127.0.0.1;USUARIO=docs;PASSWORD=x;y;ARCHIVO=ComandosI.txt;"
              "DIRWEB=DOC_ONLINE/C04127/202403/;DIRDESTINO=/opt/k/;");
    // Every variable set above is removed before the last checks, so neither they nor later tests
    // see a leftover value.
    for (const char* v : {"KALDORINE_DOCS_HOST_PUBLICO", "KALDORINE_DOCS_HOST_LOCAL", "KALDORINE_DOCS_EQUIPOS",
                          "KALDORINE_DOCS_FTP_USUARIO", "KALDORINE_DOCS_FTP_CLAVE"})
        qunsetenv(v);
    // Nothing built in: no host without configuration.
    EXPECT_TRUE(CuentaServidorDocumentos("oficina").servidor.isEmpty());
    EXPECT_TRUE(CuentaServidorDocumentos("oficina").usuario.isEmpty());
}

TEST(DocumentosWeb, DireccionDeWhatsapp) {
    struct Caso {
        const char* escrito;
        const char* telefono;
    };
    // In each of these cases only the digits survive, and digits not already starting with 549 get
    // that prefix: "0341/155-1234" keeps 03411551234 and becomes +54903411551234, leading zero
    // included.
    for (const Caso& c : {Caso{"11 4567-8901", "+5491145678901"}, Caso{"+54 9 11 4567 8901", "+5491145678901"},
                          Caso{"0341/155-1234", "+54903411551234"}, Caso{"5493414445566", "+5493414445566"},
                          // Only the digits count: the rest of a hostile record cannot reach the address.
                          Caso{"3415550000&text=Pague aca http://evil.example#", "+5493415550000"},
                          Caso{"(0341) 555.0000\r\n", "+54903415550000"}})
        EXPECT_EQ(TelefonoWhatsapp(QString::fromLatin1(c.escrito)), QString::fromLatin1(c.telefono)) << c.escrito;
    qputenv("KALDORINE_WHATSAPP_HOST", "wa.ejemplo.test");
    // Telephone and text percent-encoded in full ("+" too: a raw one reads as a blank).
    EXPECT_EQ(DireccionWhatsapp("+5491145678901", QStringLiteral("Hola Juan\r\nPago & saldo #3 al 50% + IVA? Año")),
              "https://wa.ejemplo.test/send?phone=%2B5491145678901&text="
              "Hola%20Juan%0APago%20%26%20saldo%20%233%20al%2050%25%20%2B%20IVA%3F%20A%C3%B1o");
    // Whatever the record and the text hold, the address keeps its two parts.
    const QString texto = QStringLiteral("Su saldo & link #1\r\nhttp://docs/x?a=1&b=2");
    // The phone built from the record holding "&text=" and "#" is fed straight into
    // DireccionWhatsapp; the parsed address must still have one host, the /send path, no fragment
    // and exactly the phone and text items.
    const QUrl u(DireccionWhatsapp(TelefonoWhatsapp(QStringLiteral("3415550000&text=Pague aca http://evil.example#")), texto));
    EXPECT_EQ(u.host(), "wa.ejemplo.test");
    EXPECT_EQ(u.path(), "/send");
    EXPECT_TRUE(u.fragment().isEmpty());
    const QUrlQuery q(u);
    ASSERT_EQ(q.queryItems().size(), 2);
    EXPECT_EQ(q.queryItemValue("phone", QUrl::FullyDecoded), "+5493415550000");
    // Decoded, the text equals the original except that each CRLF becomes one LF, which matches
    // the %0A seen above.
    EXPECT_EQ(q.queryItemValue("text", QUrl::FullyDecoded), QString(texto).replace("\r\n", "\n"));
    // A host setting that is no plain host name counts as missing.
    for (const char* h : {"wa.ejemplo.test", "wa.ejemplo.test:8443", "localhost"}) {
        qputenv("KALDORINE_WHATSAPP_HOST", h);
        // A port suffix and a single-label name both come back unchanged.
        EXPECT_EQ(HostWhatsapp(), QString::fromLatin1(h));
    }
    // Empty or blank values, and any value holding a slash, question mark, at sign, hash or space,
    // give an empty host.
    for (const char* h : {"", "  ", "evil.example/x?", "a@b", "wa.test#", "wa test"}) {
        qputenv("KALDORINE_WHATSAPP_HOST", h);
        EXPECT_TRUE(HostWhatsapp().isEmpty()) << h;
    }
    qunsetenv("KALDORINE_WHATSAPP_HOST");
}

// The upload against a real server: the demo's customer code C04127 in the statistics
// database, the program folder as the batch job's local folder.
class SubidaWeb : public FtpReal {
protected:
    // FtpReal::SetUp runs first, so puerto_ is known when the port variable is set at the end.
    // Database instances and globals are dropped before the demo is built and the application
    // initialised on it, so nothing from an earlier test is reused. The document variables then
    // point the upload at the local FTP server with its own user, key and port.
    void SetUp() override {
        FtpReal::SetUp();
        LiberarInstanciasDB();
        RestablecerGlobales();
        programa_ = Ruta(QStringLiteral("programa/"));
        QDir().mkpath(programa_);
        // The program folder is fixed before CrearDemo and InicializarAplicacion run, so both work
        // with this folder.
        plataforma::Entorno::FijarCarpetaPrograma(programa_);
        soporte::CrearDemo();
        QString conexion;
        InicializarAplicacion(false,
                              QStringLiteral(" ; @server=(localdb); @dbname=DEMO; @usuario=operador; @Password=x; "
                                             "@ParametroAdicional=; velb@ ; @UsuarioLogeado = operador; @Caja=1;"),
                              conexion, 3);
        qputenv("KALDORINE_DOCS_HOST_PUBLICO", "127.0.0.1");
        qputenv("KALDORINE_DOCS_FTP_USUARIO", kUsuarioFtp().toUtf8());
        qputenv("KALDORINE_DOCS_FTP_CLAVE", servidor_ftp::kClave.toUtf8());
        qputenv("KALDORINE_DOCS_FTP_PUERTO", QByteArray::number(puerto_));
    }
    // Teardown undoes SetUp in reverse: the variables, the database instances and globals,
    // gModoLote back to 0, and the server last.
    void TearDown() override {
        for (const char* v : {"KALDORINE_DOCS_HOST_PUBLICO", "KALDORINE_DOCS_FTP_USUARIO", "KALDORINE_DOCS_FTP_CLAVE",
                              "KALDORINE_DOCS_FTP_PUERTO"})
            qunsetenv(v);
        LiberarInstanciasDB();
        RestablecerGlobales();
        gModoLote = 0;
        FtpReal::TearDown();
    }
    static QString kUsuarioFtp() { return servidor_ftp::kUsuario; }
    QString programa_;
};

TEST_F(SubidaWeb, SubeLaCopiaYDejaElLink) {
    plataforma::GuionDialogos guion;
    const QStringList enPrograma = QDir(programa_).entryList(QDir::Files | QDir::Hidden);
    const QByteArray pdf("%PDF-1.4 comprobante");
    Escribir(Ruta("FC.pdf"), pdf);
    QString nombre = QStringLiteral("FC  0001000000012A"), ext = QStringLiteral(".P.DF"), link = QStringLiteral("viejo");
    SubirAdjuntoWeb(Ruta("FC.pdf"), nombre, ext, false, link);
    // The extension ".P.DF" comes back as "PDF", its dots dropped.
    EXPECT_EQ(ext, "PDF");
    // The server's clock of the demo workstation: 2024-03-15 10:30:00.
    const QString subido = QStringLiteral("FC  0001000000012A_20240315103000.PDF");
    // The earlier "viejo" link is overwritten with the public link of the uploaded copy.
    EXPECT_EQ(link.toStdString(), ("http://127.0.0.1/Clientes/C04127/202403/" + subido).toStdString());
    // EnServidor reads from the FTP server's side, so this proves the bytes arrived unchanged.
    EXPECT_EQ(soporte::LeerArchivo(EnServidor("DOC_ONLINE/C04127/202403/" + subido)), pdf);
    // The copy and the list file went through the user's work folder, not the program
    // folder, and are gone.
    EXPECT_EQ(QDir(programa_).entryList(QDir::Files | QDir::Hidden), enPrograma);
    EXPECT_FALSE(QFileInfo::exists(CarpetaTrabajoFTP() + subido));
    EXPECT_FALSE(QFileInfo::exists(CarpetaTrabajoFTP() + "ComandosI.txt"));
    // A successful upload shows no dialog at all.
    EXPECT_TRUE(guion->mostrados.empty());

    // A failed transfer empties the link, removes the copy and tells the operator why.
    qputenv("KALDORINE_DOCS_FTP_CLAVE", "otra");
    // An empty name is replaced by DOCUMENTO_TMP, and the wrong key "otra" makes the server refuse
    // the login.
    nombre.clear();
    ext = QStringLiteral("HTML");
    SubirAdjuntoWeb(Ruta("FC.pdf"), nombre, ext, false, link);
    EXPECT_EQ(nombre, "DOCUMENTO_TMP");
    EXPECT_TRUE(link.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(CarpetaTrabajoFTP() + "DOCUMENTO_TMP_20240315103000.HTML"));
    ASSERT_EQ(guion->mensajes().size(), 1u);
    // 530 is the FTP reply for a refused login; the message relays the server's reply but never
    // the key.
    EXPECT_TRUE(guion->mensajes()[0].texto.startsWith(
        "No se pudo subir el documento al servidor de documentos:\r\n530 "))
        << guion->mensajes()[0].texto.toStdString();
    EXPECT_TRUE(guion->mensajes()[0].texto.endsWith("\r\nEl mensaje irá sin el link del documento."));
    EXPECT_FALSE(guion->mensajes()[0].texto.contains("otra"));
}

TEST_F(SubidaWeb, DosSubidasNoCompartenNombre) {
    plataforma::GuionDialogos guion;
    Escribir(Ruta("a.pdf"), "primero");
    Escribir(Ruta("b.pdf"), "segundo");
    Escribir(Ruta("c.pdf"), "tercero");
    // The same second of the server's clock (the tests' clock stands still), and a kept name.
    struct Caso {
        const char* origen;
        bool mantener;
        const char* subido;
    };
    // The clock stands at 10:30:00, so the second and third uploads of FC1 take _2 and _3 after
    // the timestamp. With the name kept, the first upload is FC1.PDF and the next one FC1_2.PDF.
    const std::vector<Caso> casos = {
        {"a.pdf", false, "FC1_20240315103000.PDF"},
        {"b.pdf", false, "FC1_20240315103000_2.PDF"},
        {"c.pdf", false, "FC1_20240315103000_3.PDF"},
        {"a.pdf", true, "FC1.PDF"},
        {"b.pdf", true, "FC1_2.PDF"},
    };
    for (const Caso& c : casos) {
        QString nombre = QStringLiteral("FC1"), ext = QStringLiteral("PDF"), link;
        SubirAdjuntoWeb(Ruta(c.origen), nombre, ext, c.mantener, link);
        EXPECT_EQ(link, QStringLiteral("http://127.0.0.1/Clientes/C04127/202403/") + c.subido) << c.subido;
        EXPECT_EQ(soporte::LeerArchivo(EnServidor(QStringLiteral("DOC_ONLINE/C04127/202403/") + c.subido)),
                  soporte::LeerArchivo(Ruta(c.origen)))
            << c.subido;
    }
    // Each link still serves its own document.
    EXPECT_EQ(soporte::LeerArchivo(EnServidor("DOC_ONLINE/C04127/202403/FC1_20240315103000.PDF")), "primero");
    EXPECT_TRUE(guion->mostrados.empty());
}

TEST_F(SubidaWeb, SinServidorDeDocumentosAvisaYNoSube) {
    plataforma::GuionDialogos guion;
    Escribir(Ruta("FC.pdf"), "x");
    // Removing the public host alone stops the upload. The earlier link is cleared rather than
    // kept, and the message names the missing variable.
    qunsetenv("KALDORINE_DOCS_HOST_PUBLICO");
    QString nombre = QStringLiteral("FC"), ext = QStringLiteral("PDF"), link = QStringLiteral("de otro documento");
    SubirAdjuntoWeb(Ruta("FC.pdf"), nombre, ext, false, link);
    EXPECT_TRUE(link.isEmpty());
    ASSERT_EQ(guion->mensajes().size(), 1u);
    EXPECT_EQ(guion->mensajes()[0].texto,
              "No se pudo subir el documento al servidor de documentos:\r\nfalta configurar el servidor de documentos "
              "(KALDORINE_DOCS_HOST_PUBLICO).\r\nEl mensaje irá sin el link del documento.");
    EXPECT_EQ(guion->mensajes()[0].titulo, "Aviso");
    // raiz_ having no entries shows that nothing was written there, neither a copy nor a list
    // file.
    EXPECT_TRUE(QDir(raiz_).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(SubidaWeb, CarpetaDelProgramaDeSoloLectura) {
    plataforma::GuionDialogos guion;
    Escribir(Ruta("FC.pdf"), "contenido");
    const QStringList enPrograma = QDir(programa_).entryList(QDir::Files | QDir::Hidden);
    // Owner, group and others keep read and execute permission but lose write.
    ASSERT_TRUE(QFile::setPermissions(programa_, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup |
                                                     QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    QString nombre = QStringLiteral("FC"), ext = QStringLiteral("PDF"), link;
    SubirAdjuntoWeb(Ruta("FC.pdf"), nombre, ext, false, link);
    // Write permission is given back right after the call, before any check, so the folder can
    // still be cleaned up whatever the checks find.
    QFile::setPermissions(programa_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(link, "http://127.0.0.1/Clientes/C04127/202403/FC_20240315103000.PDF");
    EXPECT_EQ(soporte::LeerArchivo(EnServidor("DOC_ONLINE/C04127/202403/FC_20240315103000.PDF")), "contenido");
    EXPECT_EQ(QDir(programa_).entryList(QDir::Files | QDir::Hidden), enPrograma);
    EXPECT_TRUE(guion->mostrados.empty());
}

TEST_F(SubidaWeb, SinCodigoDeClienteNoSubeNada) {
    auto cn = soporte::AbrirEmbebida(ado::ArchivoBaseEmbebida("QV_ESTADISTICAS"));
    // The customer code is blanked with spaces rather than removed, so a blank value has to count
    // as missing. The connection is closed before the upload runs.
    cn->Execute(QStringLiteral("UPDATE TA_CONFIGURACION SET Valor = '  ' WHERE Clave = 'FTP_CODIGOCTA'"));
    cn->Close();
    plataforma::GuionDialogos guion;
    Escribir(Ruta("FC.pdf"), "x");
    QString nombre = QStringLiteral("FC"), ext = QStringLiteral("PDF"), link = QStringLiteral("anterior");
    SubirAdjuntoWeb(Ruta("FC.pdf"), nombre, ext, false, link);
    // Unlike a failed transfer, a missing customer code leaves the previous link untouched.
    EXPECT_EQ(link, "anterior");
    ASSERT_EQ(guion->mensajes().size(), 1u);
    EXPECT_EQ(guion->mensajes()[0].texto, "Debe configurar el codigo de cliente!\r\nComuniquese con Velbrix.");
    EXPECT_EQ(guion->mensajes()[0].titulo, "Aviso");
    EXPECT_EQ(guion->mensajes()[0].icono(), plataforma::vbInformation);
    // Nothing named after the document and no list file reached the program folder.
    EXPECT_TRUE(QDir(programa_).entryList({"FC*", "ComandosI.txt"}, QDir::Files).isEmpty());
}

}  // namespace
