/*
 * A fixed-size modal notice that shows `Titulo` and `mensaje` and closes either through the
 * Aceptar button or, when `Espera` is positive, by hiding itself once a deadline passes. On its
 * first show, showEvent runs Form_Load, which centres the window and copies the texts; on every
 * show it runs Form_Activate, which arms a 50 ms QTimer whose ticks compare the clock with
 * `limite_` in RevisarEspera. The clock comes from Ahora: a Reloj installed by a test when one is
 * set, otherwise a static QElapsedTimer. The caller sets the three public fields before showing.
 */
#include "core/FrmMsgBox.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

FrmMsgBox::Reloj& RelojFijado() {
    static FrmMsgBox::Reloj reloj;
    return reloj;
}

qint64 Ahora() {
    if (RelojFijado()) return RelojFijado()();
    // Started on first use. Only differences between readings matter, so its zero point has no
    // effect on the deadline.
    static QElapsedTimer reloj = [] {
        QElapsedTimer r;
        r.start();
        return r;
    }();
    return reloj.elapsed();
}

// How often the waiting notice looks at the clock.
constexpr int IntervaloRevision = 50;  // ms

}  // namespace

void FrmMsgBox::FijarReloj(Reloj reloj) { RelojFijado() = std::move(reloj); }

FrmMsgBox::FrmMsgBox(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setWindowTitle(QStringLiteral("Aviso al operador"));
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setFixedSize(404, 124);  // 6060 by 1860 twips

    LblMensaje = new QLabel(QStringLiteral("Atencion!"), this);
    LblMensaje->setObjectName(QStringLiteral("LblMensaje"));
    LblMensaje->setAlignment(Qt::AlignCenter);
    LblMensaje->setWordWrap(true);
    LblMensaje->setGeometry(10, 8, 385, 73);  // 5775 by 1095 twips

    CmdAceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
    CmdAceptar->setObjectName(QStringLiteral("CmdAceptar"));
    CmdAceptar->setDefault(true);
    CmdAceptar->setAutoDefault(true);
    // Centred horizontally: (404 - 100) / 2 = 152.
    CmdAceptar->setGeometry((404 - 100) / 2, 88, 100, 27);
    connect(CmdAceptar, &QPushButton::clicked, this, [this] { CmdAceptar_Click(); });

    espera_ = new QTimer(this);
    espera_->setInterval(IntervaloRevision);
    connect(espera_, &QTimer::timeout, this, [this] { RevisarEspera(); });
}

void FrmMsgBox::ActualizarLeyenda() {
    setWindowTitle(Titulo);
    LblMensaje->setText(mensaje);
    // Repaints at once, so the new text appears even while the caller keeps the event loop busy.
    LblMensaje->repaint();
}

void FrmMsgBox::showEvent(QShowEvent* evento) {
    if (!cargado_) {
        cargado_ = true;
        Form_Load();
    }
    QDialog::showEvent(evento);
    Form_Activate();
}

// Runs once per object. A notice shown again keeps its position, and its texts are then refreshed
// only through ActualizarLeyenda.
void FrmMsgBox::Form_Load() {
    // primaryScreen can be null when there is no screen. The window then stays where it was.
    if (QScreen* pantalla = QGuiApplication::primaryScreen()) {
        const QRect area = pantalla->geometry();
        move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
    }
    setWindowTitle(Titulo);
    LblMensaje->setText(mensaje);
}

void FrmMsgBox::Form_Activate() {
    // Stopped first, so a notice shown again never keeps the previous show's deadline or ticks.
    espera_->stop();
    if (Espera <= 0) return;  // waits for the operator
    // The deadline on a monotonic clock, in 64 bits: any count of seconds works and
    // a wait across midnight ends like any other.
    limite_ = Ahora() + static_cast<qint64>(Espera) * 1000;
    // Example: Espera 3 read at Ahora 10000 gives limite_ 13000, and the first tick at or past
    // 13000 closes the notice.
    espera_->start();
}

void FrmMsgBox::RevisarEspera() {
    // Ticks before the deadline do nothing. The close is therefore up to one interval (50 ms)
    // late.
    if (Ahora() < limite_) return;
    espera_->stop();
    hide();  // ends the caller's modal show
}

void FrmMsgBox::CmdAceptar_Click() {
    espera_->stop();
    // The caption and label are changed before accept, so they differ if the same object is shown
    // again.
    setWindowTitle(QStringLiteral("ATENCION"));
    LblMensaje->clear();
    accept();
}
