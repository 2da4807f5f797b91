#pragma once
// The main window's browser page for the pending-order list: it decodes every address
// it is about to open (EnlacesListado.h), cancels the recognised ones and hands the
// action to the window once the navigation callback has returned.
#include "pages/EnlacesListado.h"

#include <QWebEnginePage>

#include <functional>

namespace enlaces {

// The browser page of the program's windows: JavaScript off, every recognised link
// cancelled and its action posted to the window's event queue.
class PaginaEnlaces : public QWebEnginePage {
    Q_OBJECT
public:
    using Manejador = std::function<void(const Enlace&)>;
    explicit PaginaEnlaces(QObject* padre = nullptr);
    void FijarManejador(Manejador m) { manejador_ = std::move(m); }

    // The navigation decision as the browser asks for it (also for tests).
    bool DecidirNavegacion(const QUrl& url, NavigationType tipo, bool principal) {
        return acceptNavigationRequest(url, tipo, principal);
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType tipo, bool principal) override;

private:
    Manejador manejador_;
};

// Switches off JavaScript and the other scripting of a page (pages need none).
void ConfigurarSinScripts(QWebEnginePage* pagina);

}  // namespace enlaces
