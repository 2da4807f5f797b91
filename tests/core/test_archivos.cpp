// File services: readability tests, the safe copy, absolute paths, opening with
// the desktop's program, the footer page and the temporary export file.
#include "ayuda_core.h"
#include "core/Archivos.h"
#include "core/Configuracion.h"
#include "platform/lib/LibSistema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using prueba_core::PruebaCore;

namespace {

class Archivos : public PruebaCore {
protected:
    void SetUp() override {
        PruebaCore::SetUp();
        LibSistema::FijarAbridor([this](const LibSistema::Apertura& a) {
            aperturas.push_back(a);
            return 33L;
        });
    }
    void TearDown() override {
        LibSistema::FijarAbridor({});
        PruebaCore::TearDown();
    }
    void Escribir(const QString& ruta, const QByteArray& datos) {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(datos);
    }
    // The temporary folder of the core: tmp, when temp is set.
    void TemporalEnCarpeta() {
        qputenv("temp", "x");
        qputenv("tmp", Carpeta().toLocal8Bit());
    }
    std::vector<LibSistema::Apertura> aperturas;
};

}  // namespace

TEST_F(Archivos, PruebasDeLectura) {
    Escribir(Ruta("a.txt"), "hola");
    QDir().mkpath(Ruta("carpeta"));
    struct Caso {
        QString ruta;
        bool puede, existe;
    };
    const Caso casos[] = {
        {Ruta("a.txt"), true, true},
        {"\"" + Ruta("a.txt") + "\"", false, true},
        {Ruta("carpeta"), false, false},
        {Ruta("falta.txt"), false, false},
        {QString(), false, false},
    };
    for (const Caso& c : casos) {
        EXPECT_EQ(PuedeAbrirArchivo(c.ruta), c.puede) << c.ruta.toStdString();
        EXPECT_EQ(ExisteArchivo(c.ruta), c.existe) << c.ruta.toStdString();
    }
}

TEST_F(Archivos, CopiaByteAByte) {
    QByteArray grande;
    for (int i = 0; i < 3 * 32768 + 1234; ++i) grande.append(static_cast<char>(i * 7 % 256));
    struct Caso {
        const char* nombre;
        QByteArray datos;
    };
    const Caso casos[] = {{"vacio.bin", QByteArray()}, {"chico.bin", "abc\r\n\0x"}, {"grande.bin", grande}};
    for (const Caso& c : casos) {
        Escribir(Ruta(c.nombre), c.datos);
        const QString destino = Ruta(QStringLiteral("copia_") + c.nombre);
        Escribir(destino, "contenido anterior mas largo que el origen chico");
        ASSERT_TRUE(CopiarArchivo(Ruta(c.nombre), destino)) << c.nombre;
        EXPECT_EQ(soporte::LeerArchivo(destino), c.datos) << c.nombre;
    }
    // Nothing but the copies is left in the folder.
    EXPECT_EQ(QDir(Carpeta()).entryList(QDir::Files).size(), 6);
}

TEST_F(Archivos, CopiaFallidaDejaElDestinoAnterior) {
    Escribir(Ruta("origen.txt"), "nuevo");
    // A destination whose name leaves no room for the temporary copy beside it.
    const QString largo = Ruta(QString(250, QLatin1Char('d')));
    struct Caso {
        QString origen, destino;
    };
    const Caso casos[] = {
        {Ruta("falta.txt"), Ruta("destino.txt")},
        {"/proc/self/mem", Ruta("destino.txt")},
        {Ruta("origen.txt"), largo},
    };
    for (const Caso& c : casos) {
        Escribir(c.destino, "anterior");
        EXPECT_FALSE(CopiarArchivo(c.origen, c.destino)) << c.origen.toStdString();
        EXPECT_EQ(soporte::LeerArchivo(c.destino), QByteArray("anterior")) << c.origen.toStdString();
    }
    EXPECT_FALSE(CopiarArchivo(Ruta("falta.txt"), Ruta("nuevo.txt")));
    EXPECT_FALSE(QFileInfo::exists(Ruta("nuevo.txt")));
}

TEST_F(Archivos, RutaAbsoluta) {
    plataforma::Entorno::FijarCarpetaPrograma(QStringLiteral("/opt/kal/"));
    struct Caso {
        QString ruta, esperada;
    };
    const Caso casos[] = {
        {"ab", ""},
        {"Datos", "/opt/kal/Datos/"},
        {"Datos\\Sub", "/opt/kal/Datos/Sub/"},
        {"a.txt", "/opt/kal/a.txt"},
        {"C:\\x\\a.txt", "C:\\x\\a.txt"},
        {"C:\\dir", "C:/dir/"},
        {"\\\\srv\\c", "//srv/c/"},
        {"/var/datos", "/var/datos/"},
        {"/var/datos/a.txt", "/var/datos/a.txt"},
    };
    for (const Caso& c : casos) EXPECT_EQ(RutaAbsoluta(c.ruta), c.esperada) << c.ruta.toStdString();
}

TEST_F(Archivos, AbrirConPrograma) {
    AbrirConPrograma(QStringLiteral("/tmp/con blanco.pdf"), true);
    AbrirConPrograma(QStringLiteral("/tmp/sin.pdf"), false);
    AbrirConPrograma(QStringLiteral("\"/tmp/ya citado.pdf\""), QVariant());
    ASSERT_EQ(aperturas.size(), 3u);
    EXPECT_EQ(aperturas[0].archivo, QStringLiteral("/tmp/con blanco.pdf"));
    EXPECT_EQ(aperturas[0].mostrar, 6);
    EXPECT_EQ(aperturas[1].archivo, QStringLiteral("/tmp/sin.pdf"));
    EXPECT_EQ(aperturas[1].mostrar, 0);
    EXPECT_EQ(aperturas[2].archivo, QStringLiteral("/tmp/ya citado.pdf"));
    EXPECT_EQ(aperturas[2].mostrar, 0);
    EXPECT_TRUE(aperturas[0].parametros.isEmpty());
    EXPECT_TRUE(aperturas[0].operacion.isEmpty());
}

TEST_F(Archivos, PieDePaginaConNombreEscapado) {
    TemporalEnCarpeta();
    soporte::CrearDemo(QStringLiteral("DEMO"));
    Iniciar(Linea());
    ASSERT_TRUE(gBaseDatos->gOpenFlag);
    GrabaDfg(QStringLiteral("NOMBRE"), QStringLiteral("Pérez & Hijos <S.A.>"));
    QString ruta = QStringLiteral("sin cambiar");
    CrearPiePagina(ruta);
    EXPECT_EQ(ruta, Ruta("PiePag.htm"));
    EXPECT_EQ(soporte::LeerArchivo(ruta),
              QByteArray("<HTML>\r\n<HEAD>\r\n</HEAD>\r\n<BODY>\r\n<BR>\r\n<B>P\xe9rez &amp; Hijos &lt;S.A.&gt;</B><BR>\r\n"
                         "<BR>\r\n<BR>\r\n</BODY>\r\n</HTML>\r\n"));
}

TEST_F(Archivos, PieDePaginaSinConexion) {
    TemporalEnCarpeta();
    QString ruta;
    CrearPiePagina(ruta);
    EXPECT_EQ(ruta, Ruta("PiePag.htm"));
    EXPECT_TRUE(soporte::LeerArchivo(ruta).contains("<BR>\r\n<B></B><BR>\r\n"));
}

TEST_F(Archivos, ExportacionTemporal) {
    TemporalEnCarpeta();
    QString ext = QStringLiteral("csv"), ruta;
    ArchivoExportacionTemporal(1, QStringLiteral("a;b"), ext, ruta);
    EXPECT_EQ(ext, QStringLiteral(".csv"));
    EXPECT_EQ(ruta, Ruta("103000.csv"));
    ArchivoExportacionTemporal(2, QStringLiteral("1;2"), ext, ruta);
    ArchivoExportacionTemporal(3, QString(), ext, ruta);
    EXPECT_EQ(soporte::LeerArchivo(Ruta("103000.csv")), QByteArray("a;b\r\r\n1;2\r\r\n"));
    ASSERT_EQ(aperturas.size(), 1u);
    EXPECT_EQ(aperturas[0].archivo, Ruta("103000.csv"));
    EXPECT_EQ(aperturas[0].mostrar, 6);

    // A given path ending in xls: plain lines; a second create of the same name
    // empties the first.
    QString xls = Ruta("hoja.xls"), extXls = QStringLiteral(".xls");
    ArchivoExportacionTemporal(1, QStringLiteral("uno"), extXls, xls);
    ArchivoExportacionTemporal(1, QStringLiteral("dos"), extXls, xls);
    ArchivoExportacionTemporal(2, QStringLiteral("tres"), extXls, xls);
    ArchivoExportacionTemporal(4, QString(), extXls, xls);
    EXPECT_FALSE(QFileInfo::exists(Ruta("hoja.xls")));

    // Writing with no file open ends the call and leaves the path as it was.
    QString antes = QStringLiteral("antes");
    ArchivoExportacionTemporal(2, QStringLiteral("x"), ext, antes);
    EXPECT_EQ(antes, QStringLiteral("antes"));
    EXPECT_TRUE(guion->mensajes().empty());
}

TEST_F(Archivos, ExportacionMismoSegundoReemplaza) {
    TemporalEnCarpeta();
    QString ext = QStringLiteral(".txt"), r1, r2;
    ArchivoExportacionTemporal(1, QStringLiteral("primero"), ext, r1);
    ArchivoExportacionTemporal(3, QString(), ext, r1);
    ArchivoExportacionTemporal(1, QStringLiteral("segundo"), ext, r2);
    ArchivoExportacionTemporal(3, QString(), ext, r2);
    EXPECT_EQ(r1, r2);
    EXPECT_EQ(soporte::LeerArchivo(r2), QByteArray("segundo\r\r\n"));
    ArchivoExportacionTemporal(4, QString(), ext, r2);
}
