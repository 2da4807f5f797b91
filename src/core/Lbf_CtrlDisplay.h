#pragma once
// The progress display: a borderless, semi-transparent window with three centred
// text lines, an animated picture and a cancel button ("Procesando Datos"), driven
// through the class Dll_Display and its program-wide instance gDisplay.
//
//   gDisplay->CartelInicio("Exportando", true);
//   for (...) { bool cancelado = false; gDisplay->CartelMostrar(cancelado, paso); if (cancelado) break; }
//   gDisplay->CartelCerrar();
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>
#include <vector>

class Lbf_CtrlDisplay : public QWidget {
    Q_OBJECT
public:
    explicit Lbf_CtrlDisplay(QWidget* parent = nullptr);

    // Controls, as the class drives them.
    std::array<QLabel*, 3> LblCtrol{};   // the three text lines, top to bottom
    QLabel* Image1 = nullptr;            // the animation frame
    std::vector<QPixmap> ImageList1;     // frames 1 to 12 (index 0 unused)
    QTimer* Timer1 = nullptr;            // 100 ms, cycles the frames
    QPushButton* CmdDisplayCancelar = nullptr;

    // The frame shown last (0 right after frame 12).
    qint16 Cuadro() const { return cuadro_; }
    // One tick of the animation timer (the timer calls it every 100 ms).
    void Timer1_Timer();

private:
    void Form_Load();
    void CmdDisplayCancelar_Click();

    qint16 cuadro_ = 0;
};

class Dll_Display {
public:
    Dll_Display() = default;
    ~Dll_Display();
    Dll_Display(const Dll_Display&) = delete;
    Dll_Display& operator=(const Dll_Display&) = delete;

    // Caption `Titulo`, the cancel button only when `PermiteCancelar`; shows the
    // window without waiting.
    void CartelInicio(const QString& Titulo, bool PermiteCancelar);
    // Each value given becomes its line's text (Null and what cannot be a text give
    // an empty line; a line not given keeps its text); repaints; `Cancelado` becomes
    // True when the operator pressed the cancel button; then lets pending window
    // events through once.
    void CartelMostrar(bool& Cancelado, const std::optional<QVariant>& L1 = std::nullopt,
                       const std::optional<QVariant>& l2 = std::nullopt,
                       const std::optional<QVariant>& l3 = std::nullopt);
    // Hides and destroys the window; the next CartelInicio starts with a fresh one.
    void CartelCerrar();
    // True keeps the window above every other window, False takes it out of that band.
    void Siempre_Visible(bool valor);

    // The window while it exists (nullptr after CartelCerrar).
    Lbf_CtrlDisplay* Ventana() const { return ventana_.data(); }

private:
    Lbf_CtrlDisplay& Formulario();
    static QString TextoNoNulo(const QVariant& valor);

    QPointer<Lbf_CtrlDisplay> ventana_;
};

// The program-wide instance, created on first use: gDisplay->CartelCerrar().
class InstanciaDisplay {
public:
    constexpr InstanciaDisplay() = default;
    Dll_Display* operator->() { return &Obtener(); }
    Dll_Display& operator*() { return Obtener(); }
    Dll_Display& Obtener();
    bool Existe() const { return p_ != nullptr; }
    // Releases the instance and its window (close-down).
    void Liberar() { p_.reset(); }

private:
    std::unique_ptr<Dll_Display> p_;
};

extern InstanciaDisplay gDisplay;
