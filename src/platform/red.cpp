#include "platform/red.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace plataforma {

namespace {

QPointer<QProgressDialog> cajaActual;

// What the progress callback watches (on the worker thread): the cancel flag, and the
// bytes moved. The library's own speed check averages over several seconds, so after a
// fast start it sees a stall only seconds late; here, once data has moved, the limit
// counts from the last byte.
struct Vigilancia {
    std::atomic<bool>* cancelar = nullptr;
    std::chrono::seconds limite{30};
    curl_off_t movido = -1;
    std::chrono::steady_clock::time_point desde = std::chrono::steady_clock::now();
    bool estancado = false;
};

int XferInfo(void* p, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
    auto* v = static_cast<Vigilancia*>(p);
    if (v->cancelar->load()) return 1;
    const auto ahora = std::chrono::steady_clock::now();
    if (dlnow + ulnow != v->movido) {
        v->movido = dlnow + ulnow;
        v->desde = ahora;
    } else if (v->movido > 0 && ahora - v->desde >= v->limite) {
        v->estancado = true;
        return 1;
    }
    return 0;
}

}  // namespace

int LimiteSinProgreso() {
    bool ok = false;
    const int s = qEnvironmentVariable("KALDORINE_RED_SEGUNDOS").trimmed().toInt(&ok);
    return ok && s >= 1 && s <= 3600 ? s : 30;
}

void FijarLimitesCurl(CURL* h, int limiteSegundos) {
    const long s = limiteSegundos > 0 ? limiteSegundos : LimiteSinProgreso();
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, s);
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, s);
    // Less than one byte a second for the whole limit: the server has stalled. There is
    // no limit on the whole operation: a large transfer that keeps moving finishes.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, s);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, 0L);
}

namespace {

// Runs `trabajo` on a worker thread while the calling (window) thread handles its
// events; after the delay a modal box shows, with "Cancelar" when `cancelar` is given
// (called on the window thread; it must make `trabajo` end soon). Without a
// QApplication, or off its thread, `trabajo` runs in place.
void EnHilo(const std::function<void()>& trabajo, const EsperaRed& espera, const std::function<void()>& cancelar) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread()) {
        trabajo();
        return;
    }

    QEventLoop bucle;
    std::atomic<bool> terminado{false};
    std::thread hilo([&] {
        trabajo();
        terminado = true;
        QMetaObject::invokeMethod(&bucle, "quit", Qt::QueuedConnection);
    });

    // First the quick operations: events go on, but no click or key reaches the windows
    // (they are handled once the box shows, which then keeps them from the others).
    QTimer demora;
    demora.setSingleShot(true);
    QObject::connect(&demora, &QTimer::timeout, &bucle, &QEventLoop::quit);
    demora.start(std::max(0, espera.demoraCaja));
    bucle.exec(QEventLoop::ExcludeUserInputEvents);
    demora.stop();

    if (!terminado) {
        QProgressDialog caja(espera.texto, QStringLiteral("Cancelar"), 0, 0, QApplication::activeWindow());
        caja.setWindowTitle(QApplication::applicationDisplayName().isEmpty() ? QStringLiteral("Aviso al Operador")
                                                                              : QApplication::applicationDisplayName());
        caja.setWindowModality(Qt::ApplicationModal);
        caja.setMinimumDuration(0);
        caja.setAutoClose(false);
        caja.setAutoReset(false);
        if (cancelar) {
            QObject::connect(&caja, &QProgressDialog::canceled, &caja, [&] {
                cancelar();
                caja.setLabelText(QStringLiteral("Cancelando…"));
                caja.setCancelButton(nullptr);
            });
        } else {
            caja.setCancelButton(nullptr);
        }
        cajaActual = &caja;
        caja.show();
        while (!terminado) bucle.exec();
        cajaActual = nullptr;
    }
    hilo.join();
}

}  // namespace

CURLcode EjecutarCurl(CURL* h, const EsperaRed& espera) {
    FijarLimitesCurl(h, espera.limiteSegundos);
    std::atomic<bool> cancelar{false};
    Vigilancia vigilancia;
    vigilancia.cancelar = &cancelar;
    vigilancia.limite = std::chrono::seconds(espera.limiteSegundos > 0 ? espera.limiteSegundos : LimiteSinProgreso());
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &XferInfo);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &vigilancia);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    CURLcode resultado = CURLE_OK;
    EnHilo([&] { resultado = curl_easy_perform(h); }, espera, [&] { cancelar = true; });
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, nullptr);
    return resultado == CURLE_ABORTED_BY_CALLBACK && vigilancia.estancado ? CURLE_OPERATION_TIMEDOUT : resultado;
}

void CerrarCurl(CURL* h, const EsperaRed& espera) {
    if (!h) return;
    // A second descriptor of the connection's socket: "Cancelar" shuts the connection
    // down through it (the library's goodbye then ends at once), and, held until the
    // cleanup is over, it keeps the number from naming any other file meanwhile.
    curl_socket_t s = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(h, CURLINFO_ACTIVESOCKET, &s) != CURLE_OK) s = CURL_SOCKET_BAD;
    const int copia = s != CURL_SOCKET_BAD ? ::fcntl(s, F_DUPFD_CLOEXEC, 0) : -1;
    std::function<void()> cancelar;
    if (copia >= 0) cancelar = [copia] { ::shutdown(copia, SHUT_RDWR); };
    EnHilo([h] { curl_easy_cleanup(h); }, espera, cancelar);
    if (copia >= 0) ::close(copia);
}

void SoltarConexionCurl(CURL* h) {
    curl_socket_t s = CURL_SOCKET_BAD;
    if (h && curl_easy_getinfo(h, CURLINFO_ACTIVESOCKET, &s) == CURLE_OK && s != CURL_SOCKET_BAD)
        ::shutdown(s, SHUT_RDWR);
}

QWidget* CajaEsperaRed() { return cajaActual.data(); }

}  // namespace plataforma
