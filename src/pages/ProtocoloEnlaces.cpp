#include "pages/ProtocoloEnlaces.h"

#include <QPointer>
#include <QTimer>
#include <QWebEngineSettings>

namespace enlaces {

void ConfigurarSinScripts(QWebEnginePage* pagina) {
    QWebEngineSettings* s = pagina->settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
}

PaginaEnlaces::PaginaEnlaces(QObject* padre) : QWebEnginePage(padre) { ConfigurarSinScripts(this); }

bool PaginaEnlaces::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
    const Enlace e = DecodificarEnlace(url);
    if (e.verbo == Enlace::Ninguno) return true;
    // The action runs once the browser's callback has returned: it may open modal
    // dialogs and rebuild (and reload) this very page.
    QPointer<PaginaEnlaces> yo(this);
    QTimer::singleShot(0, this, [yo, e]() {
        if (yo && yo->manejador_) yo->manejador_(e);
    });
    return false;
}

}  // namespace enlaces
