// Pictures of the sending window: fitting, paths under the picture folder, the
// thumbnail writer on real picture files, and the picture viewer.
#include "messaging/FrmImgNew.h"
#include "messaging/Rt_ImgThumbs.h"
#include "platform/dialogos.h"
#include "platform/entorno.h"
#include "support/soporte.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QtEndian>

namespace {

// The table pins the fitting rule: a picture wider or taller than the box is scaled so both sides
// fit, keeping its ratio. For example, 2000x1000 into 1100x950 gives a factor of 1100/2000 = 0.55,
// so 1100x550. And 500x2000 gives a factor of 950/2000, so 237.5x950. Pictures already inside the
// box keep their size and are never enlarged.
TEST(Proporcion, AjustaSinAgrandar) {
    struct Caso {
        float ancho, alto, anchoMax, altoMax, anchoFinal, altoFinal;
    };
    const std::vector<Caso> casos = {
        {2000, 1000, 1100, 950, 1100, 550},
        {500, 2000, 1100, 950, 237.5f, 950},
        {1200, 1200, 1100, 950, 950, 950},  // both too large and equal: the width first
        {1000, 2000, 1100, 950, 475, 950},  // both too large, taller: the height first
        {300, 200, 1100, 950, 300, 200},    // smaller: kept
        {1100, 950, 1100, 950, 1100, 950},
    };
    for (const Caso& c : casos) {
        float w = 0, h = 0;
        AjustarProporcion(c.ancho, c.alto, c.anchoMax, c.altoMax, w, h);
        EXPECT_FLOAT_EQ(w, c.anchoFinal) << c.ancho << "x" << c.alto;
        EXPECT_FLOAT_EQ(h, c.altoFinal) << c.ancho << "x" << c.alto;
    }
    // With a zero side the ratio works out to 0. The other side is multiplied down to 0, and the
    // zero side still loses the 10, ending at -10.
    float lado = 0, otro = 50;
    ReducirProporcional(lado, otro, 10);  // no side: ratio 0
    EXPECT_FLOAT_EQ(lado, -10);
    EXPECT_FLOAT_EQ(otro, 0);
}

// The fixture creates an app/ folder inside the test folder and points KALDORINE_CARPETA_IMAGENES
// at it. Test 65 shows this is the folder CarpetaAplicacionImagenes then returns.
class Imagenes : public soporte::PruebaConCarpeta {
protected:
    void SetUp() override {
        PruebaConCarpeta::SetUp();
        aplicacion_ = Ruta(QStringLiteral("app/"));
        QDir().mkpath(aplicacion_);
        qputenv("KALDORINE_CARPETA_IMAGENES", aplicacion_.toUtf8());
    }
    void TearDown() override {
        // The variable is unset before the base teardown so it does not carry over into later
        // tests.
        qunsetenv("KALDORINE_CARPETA_IMAGENES");
        PruebaConCarpeta::TearDown();
    }
    // Saves a solid dark cyan picture of the given size, with the format taken from the file
    // extension. It uses EXPECT rather than ASSERT because gtest's ASSERT macros cannot be used in
    // a function that returns a value.
    QString Imagen(const QString& nombre, int w, int h) {
        QImage i(w, h, QImage::Format_RGB32);
        i.fill(Qt::darkCyan);
        const QString r = Ruta(nombre);
        EXPECT_TRUE(i.save(r));
        return r;
    }
    QString aplicacion_;
};

// Relative names have their backslashes turned into slashes and are placed under the picture
// folder. Drive, UNC and absolute Unix paths come back as given. A name with no extension is
// treated as a folder and gets a trailing slash, while "ab" resolves to an empty string.
TEST_F(Imagenes, RutasBajoLaCarpetaDeImagenes) {
    EXPECT_EQ(CarpetaAplicacionImagenes(), aplicacion_);
    EXPECT_EQ(ResolverRuta(QStringLiteral("IMAGENES\\a.jpg")), aplicacion_ + "IMAGENES/a.jpg");
    EXPECT_EQ(ResolverRuta(QStringLiteral("IMAGENES")), aplicacion_ + "IMAGENES/");
    EXPECT_EQ(ResolverRuta(QStringLiteral("D:\\x\\a.jpg")), "D:\\x\\a.jpg");
    EXPECT_EQ(ResolverRuta(QStringLiteral("\\\\srv\\a.jpg")), "\\\\srv\\a.jpg");
    EXPECT_EQ(ResolverRuta(QStringLiteral("/srv/fotos/a.jpg")), "/srv/fotos/a.jpg");
    EXPECT_EQ(ResolverRuta(QStringLiteral("/srv/fotos")), "/srv/fotos/");
    EXPECT_EQ(ResolverRuta(QStringLiteral(".xy")), aplicacion_ + ".xy/");  // a dot only first: a folder
    EXPECT_EQ(ResolverRuta(QStringLiteral("ab")), "");
}

TEST_F(Imagenes, MiniaturaDentroDeLosLimites) {
    struct Caso {
        int w, h, tw, th;
    };
    // The thumbnail sizes follow test 19's fitting, with fractional sides rounded: 237.5 becomes
    // 238. Pictures inside the box, such as 640x480, keep their size.
    for (const Caso& c : {Caso{2000, 1000, 1100, 550}, Caso{500, 2000, 238, 950}, Caso{1200, 1200, 950, 950},
                          Caso{640, 480, 640, 480}}) {
        const QString nombre = QStringLiteral("F%1x%2").arg(c.w).arg(c.h);
        const QString origen = Imagen(nombre + ".png", c.w, c.h);
        QString copia;
        // The folder is passed with a backslash, yet the returned copy path uses a slash. The copy
        // keeps the source extension, while the thumbnail is written as a .bmp under thumbs5.
        ASSERT_TRUE(GenerarMiniatura(QStringLiteral("IMAGENES\\"), origen, nombre, 0, copia, 1100, 950));
        EXPECT_EQ(copia, "IMAGENES/" + nombre + ".png");
        EXPECT_TRUE(QFileInfo::exists(aplicacion_ + copia));
        const QImage mini(aplicacion_ + "IMAGENES/thumbs5/" + nombre + ".bmp");
        ASSERT_FALSE(mini.isNull()) << nombre.toStdString();
        EXPECT_EQ(mini.size(), QSize(c.tw, c.th)) << nombre.toStdString();
    }
    // A suffix goes into the copy's name; a source that already is the copy is not copied.
    const QString origen = Imagen("s.png", 10, 10);
    QString copia;
    // The name " s " is trimmed, and the nonzero suffix is appended after an underscore, giving
    // s_3.png.
    ASSERT_TRUE(GenerarMiniatura(QStringLiteral("IMAGENES/"), origen, QStringLiteral(" s "), 3, copia, 1100, 950));
    EXPECT_EQ(copia, "IMAGENES/s_3.png");
    // An unchanged modification time after the second call shows that a source already at the
    // copy's path is not rewritten.
    const QDateTime antes = QFileInfo(aplicacion_ + copia).lastModified();
    ASSERT_TRUE(GenerarMiniatura(QStringLiteral("IMAGENES/"), aplicacion_ + copia, QStringLiteral("s"), 3, copia,
                                 1100, 950));
    EXPECT_EQ(QFileInfo(aplicacion_ + copia).lastModified(), antes);
}

// GuionDialogos scripts the dialogs, so the test can check which messages were raised instead of
// showing them.
TEST_F(Imagenes, NoImagenYCopiaFallida) {
    plataforma::GuionDialogos guion;
    // Not a picture: true, the copy kept, no thumbnail.
    QFile f(Ruta("nota.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("no soy una imagen");
    f.close();
    QString copia;
    // An unreadable picture still counts as success: the file copy stays, and only the thumbnail
    // is skipped, with no dialog shown.
    EXPECT_TRUE(GenerarMiniatura(QStringLiteral("IMAGENES/"), Ruta("nota.txt"), QStringLiteral("n"), 0, copia, 1100, 950));
    EXPECT_FALSE(QFileInfo::exists(aplicacion_ + "IMAGENES/thumbs5/n.bmp"));
    EXPECT_TRUE(guion->mostrados.empty());
    // A source that does not exist: the message, false.
    EXPECT_FALSE(GenerarMiniatura(QStringLiteral("IMAGENES/"), Ruta("falta.png"), QStringLiteral("f"), 0, copia, 1100, 950));
    ASSERT_EQ(guion->mensajes().size(), 1u);
    // The message joins the source path and the intended copy path with a CRLF.
    EXPECT_EQ(guion->mensajes()[0].texto, "No se pudo cargar la imagen " + Ruta("falta.png") + "\r\nen IMAGENES/f.png");
}

TEST_F(Imagenes, VisorAjustaYCentra) {
    // Smaller than the window: its own size, centred.
    FrmImgNew v;
    v.pImagen = Imagen("chica.png", 100, 60);
    // Loading sets the window title to the path exactly as assigned to pImagen.
    v.Cargar();
    EXPECT_EQ(v.windowTitle(), v.pImagen);
    EXPECT_EQ(v.TamanioDibujado(), QSize(100, 60));
    const QImage pintada = v.Picture1->pixmap().toImage();
    EXPECT_EQ(pintada.pixelColor(pintada.width() / 2, pintada.height() / 2), QColor(Qt::darkCyan));
    // A pixel near the corner is white, so the 100x60 picture sits centred on a white background
    // rather than filling the label.
    EXPECT_EQ(pintada.pixelColor(2, 2), QColor(Qt::white));
    // Larger: fitted, and refitted on resize.
    FrmImgNew g;
    g.pImagen = Imagen("grande.png", 2000, 1000);
    g.Cargar();
    g.show();
    g.resize(400, 400);
    // Pending events are processed so the refit triggered by the resize has run before the drawn
    // size is read. At 400x400, the 2000x1000 picture is width-bound: 400x200.
    QCoreApplication::processEvents();
    EXPECT_EQ(g.TamanioDibujado(), QSize(400, 200));
    g.resize(300, 600);
    QCoreApplication::processEvents();
    // At 300x600, width again limits the fit: 300x150.
    EXPECT_EQ(g.TamanioDibujado(), QSize(300, 150));
    // A missing picture: the library's error box; "go on" finishes the load.
    plataforma::GuionDialogos guion;
    // Answering the error box with "ignore" lets Cargar finish. Exactly one message, naming the
    // file, is expected.
    guion->ResponderMensaje(plataforma::vbIgnore);
    FrmImgNew m;
    m.pImagen = QStringLiteral("IMAGENES/no-esta.png");
    m.Cargar();
    ASSERT_EQ(guion->mensajes().size(), 1u);
    EXPECT_TRUE(guion->mensajes()[0].texto.contains("no-esta.png"));
}

// ---- hostile picture files and planted links ------------------------------------------

quint32 Crc32(const QByteArray& datos) {
    // Bitwise CRC that takes the low bit first. The expression 0u - (c & 1u) is all ones when the
    // low bit is set and zero otherwise, so the polynomial is XORed in without a branch.
    quint32 c = 0xFFFFFFFFu;
    for (const char ch : datos) {
        c ^= static_cast<quint8>(ch);
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// A PNG chunk; `largo` declares another length than the data's when given.
QByteArray Trozo(const QByteArray& tipo, const QByteArray& datos, qint64 largo = -1) {
    // The chunk is laid out as a big-endian length, then the type, then the data, then a CRC over
    // type and data only. A false length therefore still leaves a valid CRC, so only the length
    // lies.
    QByteArray r(4, '\0');
    qToBigEndian<quint32>(static_cast<quint32>(largo < 0 ? datos.size() : largo), r.data());
    r += tipo + datos;
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(Crc32(tipo + datos), crc.data());
    return r + crc;
}

QByteArray Png(quint32 ancho, quint32 alto, const QByteArray& medio) {
    // The IHDR holds big-endian width and height in bytes 0-7. The remaining fields after bytes 8
    // and 9 stay zero.
    QByteArray ihdr(13, '\0');
    qToBigEndian<quint32>(ancho, ihdr.data());
    qToBigEndian<quint32>(alto, ihdr.data() + 4);
    ihdr[8] = 8;  // bits
    ihdr[9] = 2;  // RGB
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + Trozo("IHDR", ihdr) + medio;
}

TEST_F(Imagenes, ArchivosQueDeclaranDeMasSeRechazanSinLeerlos) {
    struct Caso {
        const char* nombre;
        QByteArray datos;
        const char* motivo;
    };
    // Both files are small but declare far more than they hold. The first gives a chunk length
    // beyond the file's end; the second gives dimensions whose decoded size is huge.
    const std::vector<Caso> casos = {
        // 227 bytes that declare a 2 GB text chunk.
        {"texto.png", Png(10, 10, Trozo("tEXt", QByteArray("Comment\0hola", 12), 0x7FFFFFF0) + QByteArray(170, 'x')),
         "el archivo declara más datos de los que tiene"},
        // A few bytes that declare 50000 x 50000 points (10 GB decoded).
        {"enorme.png", Png(50000, 50000, Trozo("IDAT", QByteArray::fromHex("789c030000000001")) + Trozo("IEND", {})),
         "la imagen declara 50000 x 50000 puntos"},
    };
    plataforma::GuionDialogos guion;
    for (const Caso& c : casos) {
        QFile f(Ruta(c.nombre));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.datos);
        f.close();
        QString motivo;
        // LeerImagen returns a null picture and reports the reason through the out parameter. Per
        // the test name, the declared data is not read.
        EXPECT_TRUE(LeerImagen(Ruta(c.nombre), &motivo).isNull()) << c.nombre;
        EXPECT_EQ(motivo, QString::fromUtf8(c.motivo)) << c.nombre;
        // The thumbnail step keeps the copy and makes no thumbnail.
        QString copia;
        EXPECT_TRUE(GenerarMiniatura(QStringLiteral("IMAGENES/"), Ruta(c.nombre), QStringLiteral("h"), 0, copia, 1100, 950));
        EXPECT_FALSE(QFileInfo::exists(aplicacion_ + "IMAGENES/thumbs5/h.bmp")) << c.nombre;
        // The viewer says why through the library's error box.
        guion->Limpiar();
        guion->ResponderMensaje(plataforma::vbIgnore);
        FrmImgNew v;
        v.pImagen = Ruta(c.nombre);
        v.Cargar();
        ASSERT_EQ(guion->mensajes().size(), 1u);
        EXPECT_TRUE(guion->mensajes()[0].texto.contains(QString::fromUtf8(c.motivo))) << c.nombre;
    }
    // A sound picture still reads.
    EXPECT_EQ(LeerImagen(Imagen("bien.png", 30, 20)).size(), QSize(30, 20));
}

// Symlinks are planted at both paths GenerarMiniatura writes to, with each link pointing at a
// victim file outside the picture folder.
TEST_F(Imagenes, MiniaturaNoSigueEnlaces) {
    const QString origen = Imagen("foto.png", 50, 40);
    // The thumbs5 folder is created first so the thumbnail link can be placed before the call
    // runs.
    QDir().mkpath(aplicacion_ + "IMAGENES/thumbs5");
    const QByteArray intacta("no me toques");
    // Each QFile closes at the end of its loop pass, so the victim contents are flushed before the
    // links are made.
    for (const char* v : {"victima1", "victima2"}) {
        QFile f(Ruta(v));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(intacta);
    }
    ASSERT_TRUE(QFile::link(Ruta("victima1"), aplicacion_ + "IMAGENES/f.png"));
    ASSERT_TRUE(QFile::link(Ruta("victima2"), aplicacion_ + "IMAGENES/thumbs5/f.bmp"));
    QString copia;
    ASSERT_TRUE(GenerarMiniatura(QStringLiteral("IMAGENES/"), origen, QStringLiteral("f"), 0, copia, 1100, 950));
    EXPECT_EQ(soporte::LeerArchivo(Ruta("victima1")), intacta);
    EXPECT_EQ(soporte::LeerArchivo(Ruta("victima2")), intacta);
    // After the call both destinations are regular files holding the real 50x40 picture. The
    // victim files keep their bytes, so the links were replaced rather than written through.
    EXPECT_FALSE(QFileInfo(aplicacion_ + "IMAGENES/f.png").isSymLink());
    EXPECT_FALSE(QFileInfo(aplicacion_ + "IMAGENES/thumbs5/f.bmp").isSymLink());
    EXPECT_EQ(QImage(aplicacion_ + "IMAGENES/thumbs5/f.bmp").size(), QSize(50, 40));
    EXPECT_EQ(QImage(aplicacion_ + "IMAGENES/f.png").size(), QSize(50, 40));
}

}  // namespace
