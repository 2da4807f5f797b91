/*
 * Shows a borderless, partly transparent progress window with three text lines, a turning ring of
 * dots and an optional cancel button. The window draws its twelve frames once when built, and a
 * 100 ms timer cycles them. Pressing cancel only changes the button text to "Abortado", which
 * CartelMostrar reads back as the cancel flag. Dll_Display creates the window on first use and
 * CartelCerrar destroys it; the QPointer empties itself whenever the window is deleted. gDisplay
 * likewise creates its Dll_Display on first use.
 */
#include "core/Lbf_CtrlDisplay.h"

#include <QApplication>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <cmath>

namespace {

// Window and control sizes, in pixels (15 twips a pixel).
constexpr int AnchoVentana = 523;   // 7845 twips
constexpr int AltoVentana = 198;    // 2970 twips
constexpr int AltoLinea = 24;
// With lines AltoLinea (24) high, tops 16, 40 and 64 set the three lines edge to edge.
constexpr int TopesLineas[3] = {16, 40, 64};  // 240, 600 and 960 twips
constexpr int AnchoImagen = 73;     // 1095 twips
constexpr int AltoImagen = 65;      // 975 twips
constexpr int Cuadros = 12;

// The animation frames: a ring of twelve dots with one of them lit, turning.
std::vector<QPixmap> CuadrosAnimacion() {
    // Index 0 stays empty so frame numbers 1 to 12 index the vector directly.
    std::vector<QPixmap> cuadros(Cuadros + 1);
    for (int c = 1; c <= Cuadros; ++c) {
        QPixmap p(AnchoImagen, AltoImagen);
        p.fill(Qt::white);
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing);
        const QPointF centro(AnchoImagen / 2.0, AltoImagen / 2.0);
        const double radio = 22;
        for (int i = 0; i < Cuadros; ++i) {
            // Dot i sits at i times 30 degrees, starting at the top (-90) and turning clockwise
            // because screen y grows downwards.
            const double angulo = (i * 30.0 - 90.0) * M_PI / 180.0;
            const QPointF punto = centro + QPointF(std::cos(angulo) * radio, std::sin(angulo) * radio);
            // distancia is how far dot i trails the lit dot. E.g. frame 3 lights dot 2; dot 0 then
            // has distancia 2 and gray 88, and dot 3 has 11 and gray 214.
            const int distancia = (c - 1 - i + Cuadros) % Cuadros;  // 0: the lit dot
            const int gris = std::min(220, 60 + distancia * 14);
            g.setPen(Qt::NoPen);
            g.setBrush(distancia == 0 ? QColor(30, 90, 200) : QColor(gris, gris, gris));
            g.drawEllipse(punto, distancia == 0 ? 5.0 : 4.0, distancia == 0 ? 5.0 : 4.0);
        }
        cuadros[static_cast<size_t>(c)] = p;
    }
    return cuadros;
}

}  // namespace

// ---------------------------------------------------------------------------
// Lbf_CtrlDisplay
// ---------------------------------------------------------------------------
Lbf_CtrlDisplay::Lbf_CtrlDisplay(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint) {
    setWindowTitle(QStringLiteral("Procesando Datos"));
    setFixedSize(AnchoVentana, AltoVentana);
    setAutoFillBackground(true);
    QPalette paleta = palette();
    paleta.setColor(QPalette::Window, Qt::white);
    setPalette(paleta);

    QFont fuente(QStringLiteral("Sans Serif"), 12);
    fuente.setStyleHint(QFont::SansSerif);
    fuente.setBold(true);
    for (int i = 0; i < 3; ++i) {
        auto* l = new QLabel(this);
        l->setObjectName(QStringLiteral("LblCtrol%1").arg(i));
        l->setFont(fuente);
        l->setAlignment(Qt::AlignCenter);
        l->setAutoFillBackground(true);
        l->setPalette(paleta);
        // Each label spans the full window width, so centred text is centred in the window.
        l->setGeometry(0, TopesLineas[i], AnchoVentana, AltoLinea);
        LblCtrol[static_cast<size_t>(i)] = l;
    }
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry((AnchoVentana - AnchoImagen) / 2, 90, AnchoImagen, AltoImagen);
    ImageList1 = CuadrosAnimacion();

    CmdDisplayCancelar = new QPushButton(QStringLiteral("&Cancelar "), this);
    CmdDisplayCancelar->setObjectName(QStringLiteral("CmdDisplayCancelar"));
    CmdDisplayCancelar->setAutoFillBackground(true);
    CmdDisplayCancelar->setPalette(paleta);
    CmdDisplayCancelar->setGeometry((AnchoVentana - 100) / 2, AltoVentana - 33, 100, 26);
    connect(CmdDisplayCancelar, &QPushButton::clicked, this, [this] { CmdDisplayCancelar_Click(); });

    Timer1 = new QTimer(this);
    Timer1->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });

    // Runs last because it uses the button, the image label and the timer.
    Form_Load();
}

void Lbf_CtrlDisplay::Form_Load() {
    // Centred on the screen.
    if (QScreen* pantalla = QGuiApplication::primaryScreen()) {
        const QRect area = pantalla->geometry();
        // Centred on the primary screen's full geometry; with no screen the window keeps its
        // position.
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }
    CmdDisplayCancelar->setText(QStringLiteral("&Cancelar"));
    // Frame 1 shows at once while cuadro_ is still 0, so the first tick shows frame 1 again.
    if (ImageList1.size() > 1) Image1->setPixmap(ImageList1[1]);
    // Seen through at 200 of 255.
    setWindowOpacity(200.0 / 255.0);
    Timer1->start();
}

void Lbf_CtrlDisplay::Timer1_Timer() {
    // Counts 1 to 12 and wraps to 0 after frame 12, so the next tick shows frame 1.
    ++cuadro_;
    if (cuadro_ >= 1 && static_cast<size_t>(cuadro_) < ImageList1.size()) Image1->setPixmap(ImageList1[static_cast<size_t>(cuadro_)]);
    if (cuadro_ >= Cuadros) cuadro_ = 0;
}

// The button text is the only record of the cancel, and it stays until the window is destroyed.
void Lbf_CtrlDisplay::CmdDisplayCancelar_Click() { CmdDisplayCancelar->setText(QStringLiteral("Abortado")); }

// ---------------------------------------------------------------------------
// Dll_Display
// ---------------------------------------------------------------------------
Dll_Display::~Dll_Display() {
    // A window left open at close-down goes with the class, while there is still an
    // application to take it down.
    if (ventana_ && QCoreApplication::instance()) delete ventana_.data();
}

Lbf_CtrlDisplay& Dll_Display::Formulario() {
    // The pointer is null before first use and after any deletion; either way a fresh window with
    // blank lines is built.
    if (!ventana_) ventana_ = new Lbf_CtrlDisplay();
    return *ventana_;
}

void Dll_Display::CartelInicio(const QString& Titulo, bool PermiteCancelar) {
    Lbf_CtrlDisplay& f = Formulario();
    f.setWindowTitle(Titulo);
    f.CmdDisplayCancelar->setVisible(PermiteCancelar);
    // show returns at once; painting waits for events to be processed, as CartelMostrar does.
    f.show();
}

void Dll_Display::CartelMostrar(bool& Cancelado, const std::optional<QVariant>& L1, const std::optional<QVariant>& l2,
                                const std::optional<QVariant>& l3) {
    Lbf_CtrlDisplay& f = Formulario();
    if (L1) f.LblCtrol[0]->setText(TextoNoNulo(*L1));
    if (l2) f.LblCtrol[1]->setText(TextoNoNulo(*l2));
    if (l3) f.LblCtrol[2]->setText(TextoNoNulo(*l3));
    f.repaint();
    // Read before processEvents, so a click still queued is seen only on the next call.
    Cancelado = f.CmdDisplayCancelar->text() == QLatin1String("Abortado");
    QCoreApplication::processEvents();
}

void Dll_Display::CartelCerrar() {
    // With no window, one is created here only to be deleted.
    Lbf_CtrlDisplay& f = Formulario();
    f.hide();
    delete &f;
    ventana_.clear();
}

void Dll_Display::Siempre_Visible(bool valor) {
    Lbf_CtrlDisplay& f = Formulario();
    const bool visible = f.isVisible();
    // Changing a window flag hides the widget, so it is shown again only if it was visible before.
    f.setWindowFlag(Qt::WindowStaysOnTopHint, valor);  // keeps place and size
    if (visible) f.show();
}

QString Dll_Display::TextoNoNulo(const QVariant& valor) {
    // Invalid, Null and non-convertible values all give an empty text.
    if (!valor.isValid() || valor.isNull()) return QString();
    if (!valor.canConvert<QString>()) return QString();
    return valor.toString();
}

// ---------------------------------------------------------------------------
// gDisplay
// ---------------------------------------------------------------------------
InstanciaDisplay gDisplay;

Dll_Display& InstanciaDisplay::Obtener() {
    // The Dll_Display is built on the first access through ->, * or Obtener.
    if (!p_) p_ = std::make_unique<Dll_Display>();
    return *p_;
}
