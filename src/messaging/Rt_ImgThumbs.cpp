#include "messaging/Rt_ImgThumbs.h"

#include "core/Archivos.h"
#include "platform/escritura_segura.h"
#include "platform/dialogos.h"
#include "platform/entorno.h"
#include "platform/lib/LibFunciones.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QtEndian>

#include <cmath>

void ReducirProporcional(float& lado, float& otroLado, float reduccion) {
    const float r = lado > 0 ? otroLado * 100.0f / lado : 0.0f;
    lado = lado - reduccion;
    otroLado = lado * r / 100.0f;
}

void AjustarProporcion(float ancho, float alto, float anchoMaximo, float altoMaximo, float& anchoFinal,
                       float& altoFinal) {
    // Each pass brings one side to its maximum: three passes at the most.
    for (int pasada = 0; pasada < 4; ++pasada) {
        const bool anchoExcede = ancho > anchoMaximo;
        const bool altoExcede = alto > altoMaximo;
        if (!anchoExcede && !altoExcede) break;
        if (altoExcede && (!anchoExcede || ancho < alto))
            ReducirProporcional(alto, ancho, alto - altoMaximo);
        else
            ReducirProporcional(ancho, alto, ancho - anchoMaximo);
    }
    anchoFinal = ancho;
    altoFinal = alto;
}

QString CarpetaAplicacionImagenes() {
    QString c = plataforma::Entorno::Variable(QStringLiteral("KALDORINE_CARPETA_IMAGENES")).trimmed();
    if (c.isEmpty()) c = plataforma::Entorno::CarpetaDatos();
    if (!c.endsWith(u'/')) c += u'/';
    return c;
}

namespace {
bool EsAbsoluta(const QString& r) {
    return r.startsWith(QLatin1String("\\\\")) || r.startsWith(u'/') || (r.size() > 1 && r.at(1) == u':');
}
}  // namespace

QString ResolverRuta(const QString& ruta) {
    if (ruta.size() < 3) return QString();
    const bool absoluta = EsAbsoluta(ruta);
    QString r = ruta;
    if (!absoluta) r = CarpetaAplicacionImagenes() + QString(ruta).replace(u'\\', u'/');
    const qsizetype punto = ruta.indexOf(u'.');
    if (punto <= 0) {
        if (!r.endsWith(u'/') && !r.endsWith(u'\\')) r += u'/';
        return r;
    }
    return r;
}

namespace {

constexpr qint64 kMaximoArchivo = 64LL * 1024 * 1024;
constexpr int kLimiteLector = 128;  // MB the image reader may allocate for one picture

// A PNG file's chunks, walked by their declared lengths: each must fit in what is left
// of the file (the reader would otherwise allocate what a chunk declares, 2 GB for a
// file of a few bytes).
bool PngSano(QFile& f, QString& motivo) {
    static const QByteArray firma("\x89PNG\r\n\x1a\n", 8);
    f.seek(0);
    if (f.read(8) != firma) return true;  // not a PNG file: nothing to walk
    qint64 pos = 8;
    const qint64 total = f.size();
    while (pos + 12 <= total) {
        f.seek(pos);
        const QByteArray cabecera = f.read(8);
        if (cabecera.size() != 8) break;
        const quint32 largo = qFromBigEndian<quint32>(cabecera.constData());
        if (largo > static_cast<quint64>(total - pos - 12)) {
            motivo = QStringLiteral("el archivo declara más datos de los que tiene");
            return false;
        }
        if (cabecera.mid(4, 4) == "IEND") break;
        pos += 12 + static_cast<qint64>(largo);
    }
    return true;
}

}  // namespace

QImage LeerImagen(const QString& ruta, QString* motivo) {
    QString m;
    QImage imagen;
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) {
        m = QStringLiteral("no se puede leer el archivo");
    } else if (f.size() > kMaximoArchivo) {
        m = QStringLiteral("el archivo supera los 64 MB");
    } else if (PngSano(f, m)) {
        f.seek(0);
        if (QImageReader::allocationLimit() <= 0 || QImageReader::allocationLimit() > kLimiteLector)
            QImageReader::setAllocationLimit(kLimiteLector);
        QImageReader lector(&f);
        lector.setAutoTransform(true);
        const QSize declarado = lector.size();
        if (declarado.isValid() &&
            static_cast<qint64>(declarado.width()) * declarado.height() * 4 >
                static_cast<qint64>(QImageReader::allocationLimit()) * 1024 * 1024) {
            m = QStringLiteral("la imagen declara %1 x %2 puntos").arg(declarado.width()).arg(declarado.height());
        } else {
            imagen = lector.read();
            if (imagen.isNull()) m = QStringLiteral("no es una imagen válida");
        }
    }
    if (motivo) *motivo = m;
    return imagen;
}

bool ExisteCarpeta(const QString& ruta) { return QFileInfo(ruta).isDir(); }

void CrearCarpeta(const QString& ruta) { QDir().mkpath(ruta); }

bool GenerarMiniatura(const QString& carpeta, const QString& archivo, const QString& nombre, int sufijo,
                      QString& copia, int anchoMaximo, int altoMaximo) {
    const QString aplicacion = CarpetaAplicacionImagenes();
    const QString carpetaRel = QString(carpeta).replace(u'\\', u'/');
    QString dir, nombreArchivo, extension;
    gLibFunciones().SepararRuta(archivo, dir, nombreArchivo, extension);
    copia = carpetaRel + nombre.trimmed() + (sufijo != 0 ? u'_' + QString::number(sufijo) : QString()) +
            u'.' + extension;
    const bool esLaCopia = archivo == copia || archivo == aplicacion + copia;
    if (!ExisteCarpeta(aplicacion + carpetaRel)) CrearCarpeta(aplicacion + carpetaRel);
    const QString miniaturas = aplicacion + carpetaRel + QStringLiteral("thumbs5/");
    if (!ExisteCarpeta(miniaturas)) CrearCarpeta(miniaturas);
    if (!esLaCopia && !CopiarSinEnlaces(archivo, aplicacion + copia)) {
        plataforma::MsgBox(QStringLiteral("No se pudo cargar la imagen ") + archivo + QStringLiteral("\r\nen ") + copia,
                           plataforma::vbOKOnly);
        return false;
    }
    const QImage imagen = LeerImagen(aplicacion + copia);
    if (imagen.isNull()) return true;  // not a picture (or one refused): no thumbnail
    float ancho = 0, alto = 0;
    AjustarProporcion(static_cast<float>(imagen.width()), static_cast<float>(imagen.height()),
                      static_cast<float>(anchoMaximo), static_cast<float>(altoMaximo), ancho, alto);
    // Whole pixels, halves to the even number.
    const int w = std::max(1, static_cast<int>(std::nearbyint(ancho)));
    const int h = std::max(1, static_cast<int>(std::nearbyint(alto)));
    const QImage reducida = imagen.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_RGB32);
    GuardarImagenSinEnlaces(reducida, miniaturas + nombre + QStringLiteral(".bmp"), "BMP");
    return true;
}
