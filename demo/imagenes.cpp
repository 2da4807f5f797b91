// The demo company's pictures: the tax agency's picture of the printed vouchers and
// the company logo, drawn here (no text, plain shapes) so the demo needs no file.
#include "demo/demo.h"

#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>

namespace demo {

bool EscribirImagenes(const QString& carpetaPrograma) {
    QDir carpeta(carpetaPrograma);
    if (!carpeta.mkpath(QStringLiteral("imagenes"))) return false;

    QImage agencia(240, 80, QImage::Format_RGB32);
    agencia.fill(Qt::white);
    {
        QPainter p(&agencia);
        p.setPen(QPen(QColor(40, 40, 40), 3));
        p.drawRect(2, 2, 235, 75);
        p.fillRect(14, 16, 48, 48, QColor(0, 90, 160));
        for (int i = 0; i < 6; ++i) p.fillRect(76, 18 + i * 8, 150 - i * 18, 4, QColor(60, 60, 60));
    }
    QImage logo(160, 160, QImage::Format_RGB32);
    logo.fill(Qt::white);
    {
        QPainter p(&logo);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(200, 80, 20));
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(10, 10, 140, 140, 24, 24);
        p.setBrush(Qt::white);
        p.drawEllipse(QPoint(80, 80), 38, 38);
        p.setBrush(QColor(200, 80, 20));
        p.drawEllipse(QPoint(80, 80), 18, 18);
    }
    return agencia.save(carpeta.filePath(QStringLiteral("AFIP.PNG")), "PNG") &&
           logo.save(carpeta.filePath(QStringLiteral("imagenes/logo.jpg")), "JPG");
}

}  // namespace demo
