#include "platform/red.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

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

CURLcode EjecutarCurl(CURL* h, const EsperaRed& espera) {
    FijarLimitesCurl(h, espera.limiteSegundos);
    std::atomic<bool> cancelar{false};
    Vigilancia vigilancia;
    vigilancia.cancelar = &cancelar;
    vigilancia.limite = std::chrono::seconds(espera.limiteSegundos > 0 ? espera.limiteSegundos : LimiteSinProgreso());
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &XferInfo);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &vigilancia);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    const auto Traducir = [&](CURLcode r) {
        return r == CURLE_ABORTED_BY_CALLBACK && vigilancia.estancado ? CURLE_OPERATION_TIMEDOUT : r;
    };

    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread()) {
        const CURLcode r = curl_easy_perform(h);
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 1L);
        return Traducir(r);
    }

    QEventLoop bucle;
    std::atomic<bool> terminado{false};
    CURLcode resultado = CURLE_OK;
    std::thread trabajo([&] {
        resultado = curl_easy_perform(h);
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
        QObject::connect(&caja, &QProgressDialog::canceled, &caja, [&] {
            cancelar = true;
            caja.setLabelText(QStringLiteral("Cancelando…"));
            caja.setCancelButton(nullptr);
        });
        cajaActual = &caja;
        caja.show();
        while (!terminado) bucle.exec();
        cajaActual = nullptr;
    }
    trabajo.join();
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, nullptr);
    return Traducir(resultado);
}

QWidget* CajaEsperaRed() { return cajaActual.data(); }

}  // namespace plataforma
