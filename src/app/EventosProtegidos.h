#pragma once
// The last resort of the program's event dispatch: an exception that escapes a window's
// handler (an event runs it, nothing above it can catch) shows the error box, goes to the
// error log (ManejoErrores), and the program goes on with its next event.
#include "core/Errores.h"
#include "platform/dialogos.h"
#include "platform/error.h"

#include <QApplication>

#include <exception>
#include <functional>

// Runs `despachar` (one event's delivery); an exception it lets out is reported and
// the event counts as not handled.
inline bool DespacharProtegido(const std::function<bool()>& despachar) {
    static bool informando = false;
    plataforma::ErrorVB error;
    try {
        return despachar();
    } catch (const plataforma::ErrorVB& e) {
        error = e;
        if (error.Number == 0) error.Number = 5;
    } catch (const std::exception& e) {
        error = plataforma::ErrorVB(5, QString::fromUtf8(e.what()));
    } catch (...) {
        error = plataforma::ErrorVB(5, QStringLiteral("Error inesperado"));
    }
    // One box at a time: an error raised while the box is up is only logged by Qt.
    if (informando) {
        qWarning("Error en un evento: %s", qPrintable(error.Description));
        return false;
    }
    informando = true;
    try {
        ManejoErrores(error, plataforma::vbCritical | plataforma::vbOKOnly, QStringLiteral("Evento de la ventana"));
    } catch (...) {
        // the report itself failed: the program still goes on
    }
    informando = false;
    return false;
}

class AplicacionProtegida : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receptor, QEvent* evento) override {
        return DespacharProtegido([&] { return QApplication::notify(receptor, evento); });
    }
};
