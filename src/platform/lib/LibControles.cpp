/*
 * Implements the library's control handling: which key codes leave a field, moving the focus along
 * the window's tab chain, the Enter filter, and finding a member of a control array by its data
 * field. The lookups read the DataField and Index properties that AsignarCampo sets, through
 * CampoDe and IndiceDe. Names are compared trimmed and without regard to letter case;
 * IndiceControl answers -1 on a miss, while Control raises error 340. One program-wide instance is
 * made on the first gLibControles call and dropped by LiberarLibControles, after which the next
 * call makes a new one.
 */
#include "platform/lib/LibControles.h"

#include "platform/error.h"
#include "platform/lib/vb.h"

#include <QApplication>
#include <QVariant>

#include <memory>

namespace {

std::unique_ptr<LibControles>& Instancia() {
    static std::unique_ptr<LibControles> i;
    return i;
}

// A control takes the focus only when it is enabled, visible within its own window, accepts Tab
// focus, and has no focus proxy.
bool TomaFoco(QWidget* w) {
    return w && w->isEnabled() && w->isVisibleTo(w->window()) && (w->focusPolicy() & Qt::TabFocus) &&
           !w->focusProxy();
}

}  // namespace

bool LibControles::EsTeclaNavegacion(int codigoTecla) const {
    return codigoTecla == vb::vbKeyReturn || codigoTecla == vb::vbKeyUp || codigoTecla == vb::vbKeyDown;
}

void LibControles::MoverFoco(int codigoTecla, QWidget* desde) const {
    if (!desde) desde = QApplication::focusWidget();
    if (!desde) return;
    // Enter and Down go forward and Up goes back; any other key returns before the walk, leaving
    // the focus where it is.
    const bool adelante = codigoTecla == vb::vbKeyReturn || codigoTecla == vb::vbKeyDown;
    const bool atras = codigoTecla == vb::vbKeyUp;
    if (!adelante && !atras) return;
    QWidget* ventana = desde->window();
    QWidget* w = desde;
    // Walk the window's tab chain until a control that takes the focus.
    for (int vueltas = 0; vueltas < 10000; ++vueltas) {
        w = adelante ? w->nextInFocusChain() : w->previousInFocusChain();
        // The walk stops at the end of the chain, or on coming back to `desde` after a full round
        // with no taker; the 10000 cap bounds it otherwise.
        if (!w || w == desde) return;
        // Widgets of other windows that share the chain are passed over.
        if (w->window() != ventana) continue;
        if (TomaFoco(w)) {
            // The widget gets the same focus reason as for a Tab or Shift+Tab press.
            w->setFocus(adelante ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

int LibControles::FiltrarTecla(QWidget*, int caracter) const {
    if (caracter == vb::vbKeyReturn) return 0;
    return caracter;
}

int LibControles::IndiceControl(const QString& nombre, const QList<QWidget*>& controles) const {
    const QString buscado = nombre.trimmed();
    for (int i = 0; i < controles.size(); ++i) {
        const QWidget* c = controles[i];
        if (!c) continue;
        // The Index property is preferred; a member without one answers its list position, so the
        // third member gives 2.
        if (CampoDe(c).trimmed().compare(buscado, Qt::CaseInsensitive) == 0) return IndiceDe(c, i);
    }
    return -1;
}

QWidget* LibControles::Control(const QString& nombre, const QList<QWidget*>& controles) const {
    const QString buscado = nombre.trimmed();
    for (QWidget* c : controles)
        if (c && CampoDe(c).trimmed().compare(buscado, Qt::CaseInsensitive) == 0) return c;
    // Reached only after every non-null member was compared and none matched.
    throw plataforma::ErrorVB(340, QStringLiteral("El elemento de la matriz de controles '") + nombre +
                                       QStringLiteral("' no existe"));
}

void LibControles::AsignarCampo(QWidget* control, const QString& campo, int indice) {
    if (!control) return;
    control->setProperty(PropiedadCampo, campo);
    control->setProperty(PropiedadIndice, indice);
}

QString LibControles::CampoDe(const QWidget* control) {
    return control ? control->property(PropiedadCampo).toString() : QString();
}

int LibControles::IndiceDe(const QWidget* control, int porDefecto) {
    if (!control) return porDefecto;
    const QVariant v = control->property(PropiedadIndice);
    bool ok = false;
    const int i = v.toInt(&ok);
    // A missing property, or one that does not convert to a whole number, gives `porDefecto`; an
    // Index set to 0 is kept.
    return v.isValid() && ok ? i : porDefecto;
}

LibControles& gLibControles() {
    // A reference taken before LiberarLibControles does not refer to the new instance made here
    // afterwards.
    if (!Instancia()) Instancia() = std::make_unique<LibControles>();
    return *Instancia();
}
void LiberarLibControles() { Instancia().reset(); }
bool LibControlesCreada() { return Instancia() != nullptr; }
