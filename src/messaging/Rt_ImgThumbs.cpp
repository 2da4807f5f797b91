#include "messaging/Rt_ImgThumbs.h"

#include "core/Archivos.h"
#include "platform/dialogos.h"
#include "platform/entorno.h"
#include "platform/lib/LibFunciones.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>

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
    if (!esLaCopia && !CopiarArchivo(archivo, aplicacion + copia)) {
        plataforma::MsgBox(QStringLiteral("No se pudo cargar la imagen ") + archivo + QStringLiteral("\r\nen ") + copia,
                           plataforma::vbOKOnly);
        return false;
    }
    QImageReader lector(aplicacion + copia);
    lector.setAutoTransform(true);
    const QImage imagen = lector.read();
    if (imagen.isNull()) return true;  // not a picture: no thumbnail
    float ancho = 0, alto = 0;
    AjustarProporcion(static_cast<float>(imagen.width()), static_cast<float>(imagen.height()),
                      static_cast<float>(anchoMaximo), static_cast<float>(altoMaximo), ancho, alto);
    // Whole pixels, halves to the even number.
    const int w = std::max(1, static_cast<int>(std::nearbyint(ancho)));
    const int h = std::max(1, static_cast<int>(std::nearbyint(alto)));
    const QImage reducida = imagen.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_RGB32);
    reducida.save(miniaturas + nombre + QStringLiteral(".bmp"), "BMP");
    return true;
}
