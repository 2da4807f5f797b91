#pragma once
// "Ver imagen": one picture file fitted into the window, refitted when the window is
// resized; a picture smaller than the window keeps its size, centred.
#include <QDialog>
#include <QImage>
#include <QString>

class QLabel;

class FrmImgNew : public QDialog {
public:
    FrmImgNew();

    // The picture to show (a path under the picture folder or an absolute one); set
    // before Cargar.
    QString pImagen;

    // The load step: caption, picture, drawing. A picture that can't be read goes to
    // the library's error box (retry, go on, leave).
    void Cargar();

    QLabel* Picture1 = nullptr;
    // Size at which the picture is drawn, in pixels.
    QSize TamanioDibujado() const { return dibujado_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void Escalar_Imagen();
    QImage imagen_;
    QSize dibujado_;
};

// Draws `imagen` into `destino` scaled down to fit and centred; the size drawn.
QSize Escalar_Imagen(const QImage& imagen, QLabel& destino);
