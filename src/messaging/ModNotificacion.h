#pragma once
// The notification window of the batch FTP transfer and its placement beside the
// desktop's panel: semi-transparent, on top, never taking the focus; it grows into
// place when shown and shrinks away when closed.
#include <QDialog>
#include <QRect>

#include <cstdint>
#include <functional>
#include <optional>

class QLabel;
class QProgressBar;

// "Recepcionando..." window: a title line, an information line and the progress bar
// that the FTP client moves during batch transfers.
class FrmNotificacionRecepcioon : public QDialog {
public:
    FrmNotificacionRecepcioon();
    QLabel* LblTitulo = nullptr;
    QLabel* LblInfo = nullptr;
    QProgressBar* pb = nullptr;

    // Shows one step of a transfer: the caption, the title line and the information line.
    void MostrarPaso(const QString& titulo, const QString& linea1, const QString& linea2);
    // Called with the three texts of every step shown (kept while the window lives).
    std::function<void(const QString&, const QString&, const QString&)> AlMostrarPaso;

    // Size and place in twips, as the placement moves them.
    int AnchoTwips() const { return ancho_; }
    int AltoTwips() const { return alto_; }
    int LeftTwips() const { return left_; }
    int TopTwips() const { return top_; }
    void FijarTamanio(int ancho, int alto);
    void Mover(int left, int top);

private:
    void Aplicar();
    int ancho_ = 6285, alto_ = 1830, left_ = 0, top_ = 0;
};

// The program's notification window, loaded on first use.
FrmNotificacionRecepcioon& VentanaNotificacion();
// True while the window is loaded.
bool NotificacionCargada();
// Unloads the window (the next use loads a new one).
void DescargarNotificacion();

// Where the panel is docked: 0 none found, 1 bottom, 2 right, 3 left, 4 top.
enum PosicionBarraTareas : int16_t { BarraNinguna = 0, BarraAbajo = 1, BarraDerecha = 2, BarraIzquierda = 3, BarraArriba = 4 };

// The panel's rectangle in pixels, right and bottom exclusive. nullopt: there is no panel.
struct RectanguloBarra {
    int left = 0, top = 0, right = 0, bottom = 0;
};

// The result of the placement, in twips (15 to a pixel).
struct UbicacionCalculada {
    int16_t posicionBarra = BarraNinguna;
    int desplazamiento = 0;  // the panel's thickness
    bool mover = false;      // false: the window stays where it is
    int left = 0, top = 0;
};

// Docking side and window position for a window of the given size (twips) on a
// screen of the given size (twips), beside the panel `barra` (pixels; nullopt when
// there is none). A panel that fits no case leaves the window where it is.
UbicacionCalculada CalcularUbicacion(const std::optional<RectanguloBarra>& barra, int anchoPantalla,
                                     int altoPantalla, int anchoVentana, int altoVentana);

// The panel of a screen: the strip between its whole geometry and its available
// geometry (what the desktop leaves free for windows), as a rectangle right and bottom
// exclusive; nullopt when the whole screen is available.
std::optional<RectanguloBarra> BarraDePantalla(const QRect& geometria, const QRect& disponible);

// Sizes the window (Ancho x Alto twips; kept when there is no panel), makes it
// semi-transparent (Opacidad 0-255) and, with Cerrar 0, places it beside the panel,
// shows it on top without the focus and grows it; with any other Cerrar, shrinks it
// by Paso twips a step and unloads it.
void UbicarNotificacion(FrmNotificacionRecepcioon& Formulario, int32_t Cerrar, uint8_t Opacidad, int16_t Paso,
                        int16_t Ancho, int16_t Alto);
