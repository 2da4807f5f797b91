#include "pages/ProtocoloEnlaces.h"

#include <QPointer>
#include <QTimer>
#include <QWebEngineSettings>

namespace enlaces {

QString Codificar(const QString& valor) {
    // "_" is encoded too, so a value never reads as a marker.
    return QString::fromLatin1(QUrl::toPercentEncoding(valor, QByteArray(), QByteArrayLiteral("_~")));
}

QString Decodificar(const QString& valor) { return QUrl::fromPercentEncoding(valor.toUtf8()); }

namespace {

QString Enlace3(const QString& inicio, const QString& tc, const QString& id, const QString& cuenta) {
    return inicio + QStringLiteral("TCorigen_") + Codificar(tc) + QStringLiteral("_CpteOrigen_") + Codificar(id) +
           QStringLiteral("_Cuenta_") + Codificar(cuenta);
}

int Buscar(const QString& texto, const QString& marca, int desde = 0) {
    return texto.indexOf(marca, desde, Qt::CaseInsensitive);
}

}  // namespace

QString EnlaceFacturar(const QString& tc, const QString& id, const QString& cuenta) {
    return Enlace3(QStringLiteral("Facturar_"), tc, id, cuenta);
}

QString EnlaceDetalle(const QString& tc, const QString& id, const QString& cuenta) {
    return Enlace3(QStringLiteral("_"), tc, id, cuenta);
}

QString UltimoSegmento(const QUrl& direccion) {
    const QString ruta = direccion.path(QUrl::FullyEncoded);
    const int barra = ruta.lastIndexOf('/');
    return barra < 0 ? ruta : ruta.mid(barra + 1);
}

Enlace DecodificarEnlace(const QUrl& direccion) {
    // Only addresses the list page can produce: its own folder's files. Anything
    // else (about:blank, data:, http:) is never a list link.
    const QString esquema = direccion.scheme().toLower();
    if (!esquema.isEmpty() && esquema != QLatin1String("file")) return {};
    return DecodificarSegmento(UltimoSegmento(direccion));
}

Enlace DecodificarSegmento(const QString& segmento) {
    Enlace e;
    // The account runs to the end of the address: verb markers are looked for only
    // before it, so no account can turn a link into another verb.
    const int pCuenta = Buscar(segmento, kCuenta);
    const QString cabeza = pCuenta < 0 ? segmento : segmento.left(pCuenta);

    if (Buscar(cabeza, kBloquear) >= 0) e.verbo = Enlace::Bloquear;
    else if (Buscar(cabeza, kFacturar) >= 0) e.verbo = Enlace::Facturar;
    else if (Buscar(cabeza, kTCorigen) >= 0) e.verbo = Enlace::Detalle;
    else return e;

    const int pTc = Buscar(cabeza, kTCorigen);
    const int pCpte = Buscar(cabeza, kCpteOrigen);
    if (pTc >= 0) {
        const int ini = pTc + kTCorigen.size();
        const int fin = Buscar(cabeza, kCpteOrigen, ini);
        e.tc = Decodificar(fin < 0 ? cabeza.mid(ini) : cabeza.mid(ini, fin - ini));
    }
    if (pCpte >= 0) {
        const int ini = pCpte + kCpteOrigen.size();
        QString id = Decodificar(cabeza.mid(ini));
        e.finalizada = id.contains(kFinalizada);
        e.idComprobante = id.left(13);
    }
    if (!e.finalizada) e.finalizada = Decodificar(cabeza).contains(kFinalizada);
    e.sucursal = e.idComprobante.left(4);
    e.numero = e.idComprobante.mid(4, 8);
    e.letra = e.idComprobante.size() >= 13 ? e.idComprobante.right(1) : QString();
    if (pCuenta >= 0) e.cuenta = Decodificar(segmento.mid(pCuenta + kCuenta.size()));
    if (e.verbo == Enlace::Bloquear) e.tc = QStringLiteral("OC");
    return e;
}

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
