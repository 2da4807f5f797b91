#include "platform/red.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <fcntl.h>
#include <list>
#include <memory>
#include <mutex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>

namespace plataforma {

namespace {

QPointer<QProgressDialog> cajaActual;
std::atomic<int64_t> adelantoReloj{0};  // seconds the tests moved the clock forward

// The multi stack each handle runs in. The connection a handle's operation made stays
// in its stack, logged in, for the handle's next operation; the stack goes with the
// handle's goodbye, which says the QUIT of that connection. `socket` is the connection
// kept after the last operation (CURL_SOCKET_BAD when none was).
struct Pila {
    CURLM* m = nullptr;
    curl_socket_t socket = CURL_SOCKET_BAD;
};

class Pilas {
public:
    // The stack of `h`, made on its first operation.
    CURLM* De(CURL* h) {
        std::lock_guard<std::mutex> l(m_);
        Pila& p = pilas_[h];
        if (!p.m) p.m = curl_multi_init();
        return p.m;
    }
    void Conexion(CURL* h, curl_socket_t s) {
        std::lock_guard<std::mutex> l(m_);
        const auto it = pilas_.find(h);
        if (it != pilas_.end()) it->second.socket = s;
    }
    curl_socket_t Conexion(CURL* h) {
        std::lock_guard<std::mutex> l(m_);
        const auto it = pilas_.find(h);
        return it != pilas_.end() ? it->second.socket : CURL_SOCKET_BAD;
    }
    // Takes the stack of `h` out (an empty one when it never ran).
    Pila Tomar(CURL* h) {
        std::lock_guard<std::mutex> l(m_);
        const auto it = pilas_.find(h);
        if (it == pilas_.end()) return {};
        const Pila p = it->second;
        pilas_.erase(it);
        return p;
    }

private:
    std::mutex m_;
    std::unordered_map<CURL*, Pila> pilas_;
};

Pilas& LasPilas() {
    static Pilas p;
    return p;
}

// Owns the threads that say goodbye to servers: each handle is cleaned up on a thread
// of its own (a server silent at the goodbye delays no other), and every thread is
// joined, the finished ones whenever another goodbye starts, the rest at the end.
class Despedidas {
public:
    ~Despedidas() { Terminar(); }

    void Despedir(CURL* h) {
        // A second descriptor of the connection's socket: the end of the program shuts
        // the connection down through it (the goodbye then ends at once); held until
        // the thread is joined, it keeps the number from naming any other file.
        const Pila pila = LasPilas().Tomar(h);
        curl_socket_t s = pila.socket;
        if (!pila.m && curl_easy_getinfo(h, CURLINFO_ACTIVESOCKET, &s) != CURLE_OK) s = CURL_SOCKET_BAD;
        auto d = std::make_unique<Despedida>();
        d->copia = s != CURL_SOCKET_BAD ? ::fcntl(s, F_DUPFD_CLOEXEC, 0) : -1;
        // The handle's callbacks and buffers point into objects of its owner, which is
        // going away: the goodbye needs none of them (the reset keeps the connection).
        curl_easy_reset(h);
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        std::lock_guard<std::mutex> l(m_);
        Recoger();
        Despedida* p = d.get();
        despedidas_.push_back(std::move(d));
        p->hilo = std::thread([this, p, h, m = pila.m] {
            curl_easy_cleanup(h);
            // The stack's connection says its QUIT here.
            if (m) curl_multi_cleanup(m);
            std::lock_guard<std::mutex> l(m_);
            p->terminada = true;
            cv_.notify_all();
        });
    }

    int Pendientes() {
        std::lock_guard<std::mutex> l(m_);
        int n = 0;
        for (const auto& d : despedidas_) n += d->terminada ? 0 : 1;
        return n;
    }

    void Esperar() {
        std::unique_lock<std::mutex> l(m_);
        cv_.wait(l, [this] {
            for (const auto& d : despedidas_)
                if (!d->terminada) return false;
            return true;
        });
        Recoger();
    }

    void Terminar() {
        {
            std::lock_guard<std::mutex> l(m_);
            for (const auto& d : despedidas_)
                if (!d->terminada && d->copia >= 0) ::shutdown(d->copia, SHUT_RDWR);
        }
        Esperar();
    }

private:
    struct Despedida {
        std::thread hilo;
        int copia = -1;
        bool terminada = false;
    };
    // With the lock held: joins the threads that have ended.
    void Recoger() {
        for (auto it = despedidas_.begin(); it != despedidas_.end();) {
            if (!(*it)->terminada) {
                ++it;
                continue;
            }
            // It has only the unlock and its return left.
            (*it)->hilo.join();
            if ((*it)->copia >= 0) ::close((*it)->copia);
            it = despedidas_.erase(it);
        }
    }
    std::mutex m_;
    std::condition_variable cv_;
    std::list<std::unique_ptr<Despedida>> despedidas_;
};

// The network layer's global state: libcurl set up once, before the first handle, and
// the goodbye threads, waited for when the program's statics are destroyed.
struct Red {
    Red() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    Despedidas despedidas;
};

Red& LaRed() {
    static Red red;
    return red;
}

// What the worker thread watches: the cancel flag and the last time anything moved on
// the connections, a command or an answer (the library's debug stream) or data (its
// progress counts). The limit counts from the start of the operation, and again from
// every movement.
struct Vigilancia {
    std::atomic<bool>* cancelar = nullptr;
    std::chrono::steady_clock::duration limite = std::chrono::seconds(30);
    curl_off_t movido = 0;
    std::chrono::steady_clock::time_point desde = AhoraRed();
    bool estancado = false;
    const EsperaRed* espera = nullptr;

    // Whether the limit has passed since the last movement (once passed, it stays so).
    bool Vencido() {
        if (!estancado && AhoraRed() - desde >= limite) estancado = true;
        return estancado;
    }
};

// Called by the library at every step of the operation, and about once a second in
// the waits it makes on its own (the answer after a transfer, a goodbye): those end
// too once stalled or cancelled.
int XferInfo(void* p, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
    auto* v = static_cast<Vigilancia*>(p);
    if (v->cancelar->load()) return 1;
    if (dlnow + ulnow != v->movido && !v->estancado) {
        v->movido = dlnow + ulnow;
        v->desde = AhoraRed();
    }
    return v->Vencido() ? 1 : 0;
}

int Depuracion(CURL*, curl_infotype tipo, char* datos, size_t tam, void* p) {
    auto* v = static_cast<Vigilancia*>(p);
    // Everything but the library's own remarks went over the connection.
    if (tipo != CURLINFO_TEXT && !v->estancado) v->desde = AhoraRed();
    if (v->espera->alDepurar) v->espera->alDepurar(tipo, datos, tam);
    return 0;
}

}  // namespace

int LimiteSinProgreso() {
    bool ok = false;
    const int s = qEnvironmentVariable("KALDORINE_RED_SEGUNDOS").trimmed().toInt(&ok);
    return ok && s >= 1 && s <= 3600 ? s : 30;
}

std::chrono::steady_clock::time_point AhoraRed() {
    return std::chrono::steady_clock::now() + std::chrono::seconds(adelantoReloj.load());
}

void AdelantarRelojRed(std::chrono::seconds s) { adelantoReloj += s.count(); }

void IniciarCurl() { (void)LaRed(); }

ManijaCurl::ManijaCurl() {
    IniciarCurl();
    h_ = curl_easy_init();
}

ManijaCurl& ManijaCurl::operator=(ManijaCurl&& o) noexcept {
    if (this != &o) {
        Despedir();
        h_ = o.h_;
        o.h_ = nullptr;
    }
    return *this;
}

void ManijaCurl::Despedir() {
    if (h_) CerrarCurl(h_);
    h_ = nullptr;
}

void FijarLimitesCurl(CURL* h, int limiteSegundos) {
    const long s = limiteSegundos > 0 ? limiteSegundos : LimiteSinProgreso();
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, s);
    // The library's own wait for an answer is a backstop a little longer than the
    // limit: the watch above ends the wait first, and with it the library's goodbye
    // after the failure, which would otherwise wait for a silent server once more.
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, s + 5);
    // No speed rule and no limit on the whole operation: a transfer that keeps moving,
    // however slowly, finishes.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 0L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 0L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT, 0L);
}

namespace {

// Escape and closing the wait box do what its "Cancelar" does, and nothing where it
// has none: the box itself stays until the work has ended, keeping clicks and keys
// from the windows (the dialog's own handling would hide it with the work going on).
class SoloCancela : public QObject {
public:
    explicit SoloCancela(std::function<void()> cancelar) : cancelar_(std::move(cancelar)) {}
    bool eventFilter(QObject*, QEvent* e) override {
        const bool escape = e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape;
        if (!escape && e->type() != QEvent::Close) return false;
        if (cancelar_) cancelar_();
        e->ignore();
        return true;
    }

private:
    std::function<void()> cancelar_;
};

// Runs `trabajo` on a worker thread while the calling (window) thread handles its
// events; after the delay a modal box shows, with "Cancelar" when `cancelar` is given
// (called on the window thread; it must make `trabajo` end soon). Without a
// QApplication, or off its thread, `trabajo` runs in place. The worker thread is
// joined whatever happens here.
void EnHilo(const std::function<void()>& trabajo, const EsperaRed& espera, const std::function<void()>& cancelar) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread()) {
        trabajo();
        return;
    }

    QEventLoop bucle;
    std::atomic<bool> terminado{false};
    // Declared after what it uses: it is joined (its destructor) before they go.
    std::jthread hilo([&] {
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
        // The button asks for the cancel and goes; the box shows until the work ends.
        QObject::disconnect(&caja, SIGNAL(canceled()), &caja, SLOT(cancel()));
        bool cancelado = false;
        const auto pedirCancelar = [&] {
            if (!cancelar || cancelado) return;
            cancelado = true;
            cancelar();
            caja.setLabelText(QStringLiteral("Cancelando…"));
            caja.setCancelButton(nullptr);
        };
        if (cancelar) QObject::connect(&caja, &QProgressDialog::canceled, &caja, pedirCancelar);
        else caja.setCancelButton(nullptr);
        SoloCancela filtro(pedirCancelar);
        caja.installEventFilter(&filtro);
        cajaActual = &caja;
        caja.show();
        while (!terminado) bucle.exec();
        cajaActual = nullptr;
    }
}

}  // namespace

namespace {

// Runs `h` in its stack `m` (on the worker thread), looking at it after every step of
// the library and at least every IntervaloMirada: a stall or a cancel seen at a look
// takes the handle out of the stack at once, which drops its connection without a
// goodbye (the library says none for a transfer taken out half way).
CURLcode Correr(CURLM* m, CURL* h, Vigilancia& v) {
    if (curl_multi_add_handle(m, h) != CURLM_OK) return CURLE_FAILED_INIT;
    CURLcode resultado = CURLE_OK;
    bool terminada = false;
    for (;;) {
        int corriendo = 0;
        if (curl_multi_perform(m, &corriendo) != CURLM_OK) {
            resultado = CURLE_OUT_OF_MEMORY;
            break;
        }
        if (corriendo == 0) {
            int quedan = 0;
            resultado = CURLE_GOT_NOTHING;
            while (CURLMsg* msg = curl_multi_info_read(m, &quedan))
                if (msg->msg == CURLMSG_DONE && msg->easy_handle == h) resultado = msg->data.result;
            terminada = true;
            break;
        }
        if (v.espera->alMirar) v.espera->alMirar(IntervaloMirada);
        if (v.cancelar->load()) {
            resultado = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        if (v.Vencido()) {
            resultado = CURLE_OPERATION_TIMEDOUT;
            break;
        }
        if (curl_multi_poll(m, nullptr, 0, static_cast<int>(IntervaloMirada.count()), nullptr) != CURLM_OK) {
            resultado = CURLE_OUT_OF_MEMORY;
            break;
        }
    }
    // The connection kept for the next operation, if any (known only while in the
    // stack); one taken out half way is dropped.
    curl_socket_t s = CURL_SOCKET_BAD;
    if (!terminada || curl_easy_getinfo(h, CURLINFO_ACTIVESOCKET, &s) != CURLE_OK) s = CURL_SOCKET_BAD;
    LasPilas().Conexion(h, s);
    curl_multi_remove_handle(m, h);
    return resultado;
}

}  // namespace

CURLcode EjecutarCurl(CURL* h, const EsperaRed& espera) {
    FijarLimitesCurl(h, espera.limiteSegundos);
    std::atomic<bool> cancelar{false};
    Vigilancia vigilancia;
    vigilancia.cancelar = &cancelar;
    vigilancia.limite = std::chrono::seconds(espera.limiteSegundos > 0 ? espera.limiteSegundos : LimiteSinProgreso());
    vigilancia.espera = &espera;
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &XferInfo);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &vigilancia);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, &Depuracion);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, &vigilancia);
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);
    CURLM* m = LasPilas().De(h);
    CURLcode resultado = CURLE_OK;
    vigilancia.desde = AhoraRed();
    EnHilo([&] { resultado = Correr(m, h, vigilancia); }, espera, [&] {
        cancelar = true;
        curl_multi_wakeup(m);
    });
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, nullptr);
    curl_easy_setopt(h, CURLOPT_VERBOSE, 0L);
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, nullptr);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, nullptr);
    if (resultado == CURLE_ABORTED_BY_CALLBACK && vigilancia.estancado) resultado = CURLE_OPERATION_TIMEDOUT;
    return resultado;
}

void EjecutarAparte(const std::function<void()>& trabajo, const QString& texto) {
    EsperaRed espera;
    espera.texto = texto;
    EnHilo(trabajo, espera, {});
}

void CerrarCurl(CURL* h) {
    if (h) LaRed().despedidas.Despedir(h);
}

void SoltarConexionCurl(CURL* h) {
    if (!h) return;
    curl_socket_t s = LasPilas().Conexion(h);
    if (s == CURL_SOCKET_BAD && curl_easy_getinfo(h, CURLINFO_ACTIVESOCKET, &s) != CURLE_OK) s = CURL_SOCKET_BAD;
    if (s != CURL_SOCKET_BAD) ::shutdown(s, SHUT_RDWR);
}

int DespedidasPendientes() { return LaRed().despedidas.Pendientes(); }

void EsperarDespedidas() { LaRed().despedidas.Esperar(); }

void TerminarDespedidas() { LaRed().despedidas.Terminar(); }

QWidget* CajaEsperaRed() { return cajaActual.data(); }

}  // namespace plataforma
