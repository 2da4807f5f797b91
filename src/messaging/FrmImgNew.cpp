#include "messaging/FrmImgNew.h"

#include "core/Skin.h"
#include "messaging/Rt_ImgThumbs.h"
#include "platform/error.h"
#include "platform/lib/LibFunciones.h"

#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QResizeEvent>

namespace {
constexpr int kTwipsPorPixel = 15;
}

QSize Escalar_Imagen(const QImage& imagen, QLabel& destino) {
    if (imagen.isNull()) return {};
    const int anchoCaja = destino.width(), altoCaja = destino.height();
    float ancho = 0, alto = 0;
    AjustarProporcion(static_cast<float>(imagen.width()), static_cast<float>(imagen.height()),
                      static_cast<float>(anchoCaja), static_cast<float>(altoCaja), ancho, alto);
    const int w = std::max(1, static_cast<int>(ancho)), h = std::max(1, static_cast<int>(alto));
    QPixmap lienzo(std::max(1, anchoCaja), std::max(1, altoCaja));
    lienzo.fill(Qt::white);
    QPainter p(&lienzo);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect((anchoCaja - w) / 2, (altoCaja - h) / 2, w, h), imagen);
    p.end();
    destino.setPixmap(lienzo);
    return {w, h};
}

FrmImgNew::FrmImgNew() {
    setWindowTitle(QStringLiteral("Ver imagen"));
    setStyleSheet(QStringLiteral("background-color: #FFFFFF;"));
    resize(7590 / kTwipsPorPixel, 7215 / kTwipsPorPixel);
    Picture1 = new QLabel(this);
    Picture1->setGeometry(0, 0, 7575 / kTwipsPorPixel, 7215 / kTwipsPorPixel);
}

void FrmImgNew::Cargar() {
    std::vector<std::function<void()>> pasos;
    pasos.emplace_back([this] { EstablecerIconoFormulario(this); });
    pasos.emplace_back([this] { setWindowTitle(pImagen); });
    pasos.emplace_back([this] {
        QString motivo;
        imagen_ = LeerImagen(ResolverRuta(pImagen), &motivo);
        if (imagen_.isNull())
            throw plataforma::ErrorVB(481, QStringLiteral("Imagen no válida: ") + pImagen + QStringLiteral(" (") + motivo +
                                               QStringLiteral(")"));
    });
    pasos.emplace_back([this] { Escalar_Imagen(); });
    plataforma::EjecutarPasos(pasos, [](const plataforma::ErrorVB& e) {
        return gLibFunciones().MostrarError(e);
    });
}

void FrmImgNew::Escalar_Imagen() { dibujado_ = ::Escalar_Imagen(imagen_, *Picture1); }

void FrmImgNew::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    Picture1->setGeometry(0, 0, width(), height());
    Escalar_Imagen();
}
