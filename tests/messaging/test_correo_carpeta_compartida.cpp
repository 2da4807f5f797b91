// Work files in a temporary folder other users share (mode 1777): under every name the
// program gives its files there, a link to a file of this user or a file another user
// left open to all is planted; a mail with a report attachment, a print build and a
// receipt build that log an error, an export and the e-mail footer page leave every
// planted thing as it was, and the program's files land in its private folder.
#include "prueba_envio.h"
#include "servidor_smtp.h"

#include "core/Archivos.h"
#include "core/Errores.h"
#include "core/FrmMsgBox.h"
#include "messaging/eMailAux.h"
#include "printing/GeneraAuxiliarComprobantes.h"
#include "receipts/ReciboPagoCobranza.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kUsuario = QStringLiteral("compras@ferreteriadelcentro.com.ar");
const QString kClave = QStringLiteral("Clave-De-Prueba/3");
const QByteArray kVictima = "datos del usuario que nadie debe tocar\n";
const QByteArray kAjeno = "archivo de otro usuario\n";

// The names the program gives its work files in the temporary folder (the clock is
// fixed at 10:30:00).
const QStringList kNombres = {"103000.PDF", "QVERR.LOG", "PiePag.htm", "103000.txt"};

class CarpetaCompartida : public PruebaEnvio {
protected:
    void SetUp() override {
        PruebaEnvio::SetUp();
        compartida_ = Carpeta() + QStringLiteral("compartida");
        ASSERT_TRUE(QDir().mkpath(compartida_));
        ASSERT_EQ(::chmod(QFile::encodeName(compartida_).constData(), 01777), 0);
        for (const char* v : {"TEMP", "TMP", "temp", "tmp"}) qunsetenv(v);
        qputenv("TEMP", QFile::encodeName(compartida_));
        qputenv("TMP", QFile::encodeName(compartida_));
        privada_ = compartida_ + QStringLiteral("/kaldorine-") + QString::number(::geteuid()) + QStringLiteral("/");
        victima_ = Ruta(QStringLiteral("victima.txt"));
        Escribir(victima_, kVictima);
        FrmMsgBox::FijarReloj([] {
            static qint64 t = 0;
            return t += 1000;
        });
        Sql("UPDATE TA_USUARIOS SET email_ServerOtro = '127.0.0.1', email_Password = '" + kClave +
            "' WHERE NOMBRE = 'operador'");
    }
    void TearDown() override {
        servidor_smtp::Detener(servidor_);
        FrmMsgBox::FijarReloj({});
        for (const char* v : {"TEMP", "TMP", "temp", "tmp"}) qunsetenv(v);
        PruebaEnvio::TearDown();
    }

    static void Escribir(const QString& ruta, const QByteArray& datos) {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(datos);
    }

    // Plants, under every name, a link to the victim (`enlace`) or a file of another
    // user (when the test can give it one) that anyone may write into.
    void Plantar(bool enlace) {
        for (const QString& n : kNombres) {
            const QString ruta = compartida_ + QLatin1Char('/') + n;
            QFile::remove(ruta);
            if (enlace) {
                ASSERT_TRUE(QFile::link(victima_, ruta)) << n.toStdString();
            } else {
                Escribir(ruta, kAjeno);
                ::chmod(QFile::encodeName(ruta).constData(), 0666);
                if (::geteuid() == 0) ::chown(QFile::encodeName(ruta).constData(), 65534, 65534);
            }
        }
    }
    void Intactos(bool enlace) {
        EXPECT_EQ(soporte::LeerArchivo(victima_), kVictima);
        for (const QString& n : kNombres) {
            SCOPED_TRACE(n.toStdString());
            const QFileInfo i(compartida_ + QLatin1Char('/') + n);
            if (enlace) {
                EXPECT_TRUE(i.isSymLink());
                EXPECT_EQ(i.symLinkTarget(), victima_);
            } else {
                EXPECT_FALSE(i.isSymLink());
                EXPECT_EQ(soporte::LeerArchivo(i.filePath()), kAjeno);
                EXPECT_EQ(i.permissions() & QFileDevice::WriteOther, QFileDevice::WriteOther);
            }
        }
    }

    QString compartida_, privada_, victima_;
    QProcess servidor_;
    int puerto_ = 0;
};

TEST_F(CarpetaCompartida, NadaPlantadoSeTocaYLosArchivosVanALaCarpetaPrivada) {
    const QString salida = Ruta(QStringLiteral("smtp.jsonl"));
    ASSERT_TRUE(servidor_smtp::Iniciar(servidor_, salida, kUsuario, kClave, puerto_)) << "the SMTP server did not start";
    // A report saved as our document file: the sending window attaches it as a PDF.
    gReporte().setConexion(gBaseDatos->gCnn);
    const QString guardado = Ruta(QStringLiteral("asiento.rpt"));
    gReporte().Destino = gReporte().DestinoArchivo();
    gReporte().Opcion(QStringLiteral("PrintFileName"), guardado);
    gReporte().Opcion(QStringLiteral("PrintFileType"), 7);
    gReporte().Imprimir(QStringLiteral("Asientos"), {}, QString(), QString());
    ASSERT_TRUE(QFileInfo::exists(guardado));
    // Without the sub-ledger date the receipt builder meets a statement the database
    // rejects, and logs it.
    gBaseDatos->gCnn->Execute(QStringLiteral("ALTER TABLE MV_ASIENTOS DROP COLUMN FECHASUBDIARIO"));

    for (const bool enlace : {true, false}) {
        SCOPED_TRACE(enlace ? "links" : "files of another user");
        Plantar(enlace);
        if (HasFatalFailure()) return;
        guion_->Limpiar();

        // A mail with the report attached.
        FrmEnviar& f = FrmEnviar::Instancia();
        f.archAdjunto = guardado;
        f.EnviarMail_Especial(QString(), QString());
        EXPECT_EQ(f.txtAttach->text(), privada_ + QStringLiteral("103000.PDF"));
        EXPECT_TRUE(soporte::LeerArchivo(privada_ + QStringLiteral("103000.PDF")).startsWith("%PDF"));
        f.FijarCaja("Para", "a@x.test");
        f.FijarCaja("Asunto", "Asiento");
        f.cmdSend_Click();
        const auto r = servidor_smtp::Recibidos(salida);
        ASSERT_FALSE(r.empty());
        EXPECT_EQ(r.back().adjuntos, QStringList{"103000.PDF"});
        FrmEnviar::Liberar();

        // A print build that logs the statement it refuses.
        QString tc = QStringLiteral("FC");
        GeneraAuxiliarComprobantes(tc, QStringLiteral("0005"), QStringLiteral("00000101"), QStringLiteral("A"),
                                   QStringLiteral("0"), 3, {}, {}, {}, {}, QStringLiteral("1) OR (1=1"), {}, {}, false);
        // A receipt build with a rejected statement, answered Ignore.
        guion_->ResponderMensaje(plataforma::vbIgnore);
        QStringList formulas{QString()};
        GeneraAuxiliarRecibo_PagoCobranza(QStringLiteral("CBFP"), QStringLiteral("0007"), QStringLiteral("00000104"),
                                          QStringLiteral("X"), QString(), formulas, 1, -1);
        // An export under the program's own name, and one to a path of the caller's.
        QString ext = QStringLiteral("txt"), ruta;
        ArchivoExportacionTemporal(1, QStringLiteral("a;b"), ext, ruta);
        EXPECT_EQ(ruta, privada_ + QStringLiteral("103000.txt"));
        EXPECT_TRUE(QFileInfo(ruta).isFile() && !QFileInfo(ruta).isSymLink());
        ArchivoExportacionTemporal(4, QString(), ext, ruta);
        EXPECT_FALSE(QFileInfo::exists(ruta));
        QString propia = Ruta(QStringLiteral("exportado.txt"));
        ArchivoExportacionTemporal(1, QStringLiteral("c;d"), ext, propia);
        EXPECT_EQ(propia, Ruta(QStringLiteral("exportado.txt")));
        ArchivoExportacionTemporal(2, QStringLiteral("e;f"), ext, propia);
        ArchivoExportacionTemporal(4, QString(), ext, propia);
        // The footer page.
        QString pie;
        CrearPiePagina(pie);
        EXPECT_EQ(pie, privada_ + QStringLiteral("PiePag.htm"));
        EXPECT_TRUE(soporte::LeerArchivo(pie).contains("<BODY>"));

        Intactos(enlace);
        const QString log = QString::fromLatin1(soporte::LeerArchivo(privada_ + QStringLiteral("QVERR.LOG")));
        EXPECT_TRUE(log.contains(QStringLiteral("Rutina: GeneraAuxiliarComprobantes Mensaje "))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("GeneraAuxiliarRecibo_PagoCobranza"))) << log.toStdString();
        EXPECT_EQ(ArchivoRegistroErrores(), privada_ + QStringLiteral("QVERR.LOG"));
        // The private folder: this user's, closed to everyone else.
        const QFileInfo p(privada_);
        EXPECT_TRUE(p.isDir() && !p.isSymLink());
        EXPECT_EQ(p.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther | QFileDevice::ReadOther),
                  QFileDevice::Permissions());
    }
}

// A replaced work file is written anew: a hard link to the victim left under the name
// in the private folder (or a file opened elsewhere) keeps its old content.
TEST_F(CarpetaCompartida, UnArchivoReemplazadoSeEscribeDeNuevo) {
    QString pie;
    CrearPiePagina(pie);
    ASSERT_EQ(pie, privada_ + QStringLiteral("PiePag.htm"));
    QFile::remove(pie);
    ASSERT_EQ(::link(QFile::encodeName(victima_).constData(), QFile::encodeName(pie).constData()), 0);
    CrearPiePagina(pie);
    EXPECT_EQ(soporte::LeerArchivo(victima_), kVictima);
    EXPECT_TRUE(soporte::LeerArchivo(pie).contains("<BODY>"));

    QString ext = QStringLiteral(".PDF");
    const QString adjunto = ArchivoTemporal(QString(), ext);
    ASSERT_EQ(adjunto, privada_ + QStringLiteral("103000.PDF"));
    ASSERT_EQ(::link(QFile::encodeName(victima_).constData(), QFile::encodeName(adjunto).constData()), 0);
    gReporte().setConexion(gBaseDatos->gCnn);
    const QString guardado = Ruta(QStringLiteral("asiento.rpt"));
    gReporte().Destino = gReporte().DestinoArchivo();
    gReporte().Opcion(QStringLiteral("PrintFileName"), guardado);
    gReporte().Opcion(QStringLiteral("PrintFileType"), 7);
    gReporte().Imprimir(QStringLiteral("Asientos"), {}, QString(), QString());
    ExportarReporte(guardado, adjunto, 31);
    EXPECT_EQ(soporte::LeerArchivo(victima_), kVictima);
    EXPECT_TRUE(soporte::LeerArchivo(adjunto).startsWith("%PDF"));
}

}  // namespace
