#include "messaging/ModNotificacion.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>

namespace {

constexpr int kTwipsPorPixel = 15;
constexpr int kLimiteIzquierdaArriba = 600;  // pixels: a left panel is narrower than this
constexpr int kAltoMinimoCierre = 520;
constexpr int kAltoMaximoApertura = 1515;
constexpr int kPasosMaximos = 1000;

int Px(int twips) { return twips / kTwipsPorPixel; }

FrmNotificacionRecepcioon*& Instancia() {
    static FrmNotificacionRecepcioon* v = nullptr;
    return v;
}

void DejarCorrerEventos() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
}

}  // namespace

FrmNotificacionRecepcioon::FrmNotificacionRecepcioon() {
    // Fixed tool window, not in the taskbar, on top, never taking the focus.
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                   Qt::MSWindowsFixedSizeDialogHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setWindowTitle(QStringLiteral("Recepcionando..."));
    LblTitulo = new QLabel(QStringLiteral("Recepcionando información de Puntos de Venta"), this);
    LblTitulo->setAlignment(Qt::AlignCenter);
    LblTitulo->setGeometry(0, Px(120), Px(6255), Px(255));
    LblInfo = new QLabel(QStringLiteral("..."), this);
    LblInfo->setAlignment(Qt::AlignCenter);
    LblInfo->setWordWrap(true);
    LblInfo->setGeometry(0, Px(360), Px(6255), Px(735));
    pb = new QProgressBar(this);
    pb->setGeometry(0, Px(1200), Px(6255), Px(615));
    pb->setTextVisible(false);
    Aplicar();
}

void FrmNotificacionRecepcioon::MostrarPaso(const QString& titulo, const QString& linea1, const QString& linea2) {
    setWindowTitle(titulo);
    LblTitulo->setText(linea1);
    LblTitulo->repaint();
    LblInfo->setText(linea2);
    LblInfo->repaint();
    if (AlMostrarPaso) AlMostrarPaso(titulo, linea1, linea2);
}

void FrmNotificacionRecepcioon::FijarTamanio(int ancho, int alto) {
    ancho_ = ancho;
    alto_ = alto;
    Aplicar();
}

void FrmNotificacionRecepcioon::Mover(int left, int top) {
    left_ = left;
    top_ = top;
    Aplicar();
}

void FrmNotificacionRecepcioon::Aplicar() {
    setFixedSize(std::max(1, Px(ancho_)), std::max(1, Px(alto_)));
    move(Px(left_), Px(top_));
}

FrmNotificacionRecepcioon& VentanaNotificacion() {
    if (!Instancia()) Instancia() = new FrmNotificacionRecepcioon();
    return *Instancia();
}

bool NotificacionCargada() { return Instancia() != nullptr; }

void DescargarNotificacion() {
    delete Instancia();
    Instancia() = nullptr;
}

UbicacionCalculada CalcularUbicacion(const std::optional<RectanguloBarra>& barra, int anchoPantalla,
                                     int altoPantalla, int anchoVentana, int altoVentana) {
    UbicacionCalculada u;
    if (!barra) {
        u.posicionBarra = BarraAbajo;
        u.desplazamiento = 0;
    } else {
        const RectanguloBarra& r = *barra;
        u.desplazamiento = (r.bottom - r.top) * kTwipsPorPixel;
        if (r.left <= 0 && r.top > 0) {
            u.posicionBarra = BarraAbajo;
        } else if (r.left > 0 && r.top <= 0) {
            u.posicionBarra = BarraDerecha;
            u.desplazamiento = (r.right - r.left) * kTwipsPorPixel;
        } else if (r.left <= 0 && r.top <= 0 && r.right < kLimiteIzquierdaArriba) {
            u.posicionBarra = BarraIzquierda;
            u.desplazamiento = r.right * kTwipsPorPixel;
        } else if (r.left <= 0 && r.top <= 0 && r.right > kLimiteIzquierdaArriba) {
            u.posicionBarra = BarraArriba;
        } else {
            u.posicionBarra = BarraNinguna;
        }
    }
    u.mover = true;
    switch (u.posicionBarra) {
        case BarraAbajo:
            u.left = anchoPantalla - anchoVentana;
            u.top = altoPantalla - altoVentana - u.desplazamiento;
            break;
        case BarraDerecha:
            u.left = anchoPantalla - anchoVentana - u.desplazamiento;
            u.top = altoPantalla - altoVentana;
            break;
        case BarraIzquierda:
            u.left = u.desplazamiento;
            u.top = altoPantalla - altoVentana;
            break;
        case BarraArriba:
            u.left = anchoPantalla - anchoVentana;
            u.top = u.desplazamiento;
            break;
        default: u.mover = false; break;
    }
    return u;
}

std::optional<RectanguloBarra> BarraDePantalla(const QRect& g, const QRect& d) {
    // Coordinates relative to the screen's top-left corner, right and bottom exclusive.
    const int ancho = g.width(), alto = g.height();
    const int dl = d.left() - g.left(), dt = d.top() - g.top();
    const int dr = dl + d.width(), db = dt + d.height();
    if (db < alto) return RectanguloBarra{0, db, ancho, alto};
    if (dr < ancho) return RectanguloBarra{dr, 0, ancho, alto};
    if (dl > 0) return RectanguloBarra{0, 0, dl, alto};
    if (dt > 0) return RectanguloBarra{0, 0, ancho, dt};
    return std::nullopt;
}

void UbicarNotificacion(FrmNotificacionRecepcioon& f, int32_t Cerrar, uint8_t Opacidad, int16_t Paso, int16_t Ancho,
                        int16_t Alto) {
    QScreen* pantalla = QGuiApplication::primaryScreen();
    const QRect geometria = pantalla ? pantalla->geometry() : QRect(0, 0, 1024, 768);
    const QRect disponible = pantalla ? pantalla->availableGeometry() : geometria;
    const std::optional<RectanguloBarra> barra = BarraDePantalla(geometria, disponible);
    if (barra) f.FijarTamanio(Ancho, Alto);
    const UbicacionCalculada u = CalcularUbicacion(barra, geometria.width() * kTwipsPorPixel,
                                                   geometria.height() * kTwipsPorPixel, f.AnchoTwips(), f.AltoTwips());

    f.setWindowOpacity(Opacidad / 255.0);

    if (Cerrar != 0) {
        for (int paso = 0; paso <= kPasosMaximos; ++paso) {
            if (f.AltoTwips() < kAltoMinimoCierre) break;
            DejarCorrerEventos();
            f.FijarTamanio(f.AnchoTwips(), f.AltoTwips() - Paso);
            if (u.posicionBarra != BarraArriba) f.Mover(f.LeftTwips(), f.TopTwips() + Paso);
        }
        if (NotificacionCargada() && &f == &VentanaNotificacion()) {
            DescargarNotificacion();
        } else {
            f.hide();
        }
        return;
    }

    if (u.mover) f.Mover(u.left, u.top);
    f.show();
    f.raise();
    for (int paso = 0; paso <= kPasosMaximos; ++paso) {
        if (f.AltoTwips() > kAltoMaximoApertura) break;
        DejarCorrerEventos();
        f.FijarTamanio(f.AnchoTwips(), f.AltoTwips() + Paso);
        if (u.posicionBarra != BarraArriba) f.Mover(f.LeftTwips(), f.TopTwips() - Paso);
    }
}
