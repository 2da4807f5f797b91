#include "platform/red.h"

#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <fcntl.h>
#include <list>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace plataforma {

namespace {

QPointer<QProgressDialog> cajaActual;
std::atomic<int64_t> adelantoReloj{0};  // milliseconds the tests moved the clock forward
std::atomic<bool> relojDetenido{false};
std::atomic<int64_t> relojDetenidoEn{0};  // the steady clock's count where it stopped

// The multi stack each handle runs in. The connection a handle's operation made stays
// in its stack, logged in, for the handle's next operation; the stack goes with the
// handle's goodbye, which says the QUIT of that connection. `socket` is the connection
// kept after the last operation (CURL_SOCKET_BAD when none was); `falla`, why the last
// operation could not be run in it.
struct Pila {
    CURLM* m = nullptr;
    curl_socket_t socket = CURL_SOCKET_BAD;
    CURLMcode falla = CURLM_OK;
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
    void Conexion(CURL* h, curl_socket_t s) { Fijar(h, &Pila::socket, s); }
    curl_socket_t Conexion(CURL* h) { return Leer(h, &Pila::socket, CURL_SOCKET_BAD); }
    void Falla(CURL* h, CURLMcode c) { Fijar(h, &Pila::falla, c); }
    CURLMcode Falla(CURL* h) { return Leer(h, &Pila::falla, CURLM_OK); }
    // Takes the stack of `h` out (an empty one when it never ran).
    Pila Tomar(CURL* h) {
        std::lock_guard<std::mutex> l(m_);
        const auto it = pilas_.find(h);
        if (it == pilas_.end()) return {};
        const Pila p = it->second;
        pilas_.erase(it);
        return p;
    }
    // The stacks running an operation: a move of the network clock wakes their wait.
    void Corre(CURLM* m, bool corre) {
        std::lock_guard<std::mutex> l(m_);
        if (corre) corriendo_.insert(m);
        else corriendo_.erase(m);
    }
    void Despertar() {
        std::lock_guard<std::mutex> l(m_);
        for (CURLM* m : corriendo_) curl_multi_wakeup(m);
    }

private:
    // One field of the stack of `h`, set or read (`sin`: when `h` has none).
    template <typename T>
    void Fijar(CURL* h, T Pila::*campo, T valor) {
        std::lock_guard<std::mutex> l(m_);
        const auto it = pilas_.find(h);
        if (it != pilas_.end()) it->second.*campo = valor;
    }
    template <typename T>
    T Leer(CURL* h, T Pila::*campo, T sin) {
        std::lock_guard<std::mutex> l(m_);
        const auto it = pilas_.find(h);
        return it != pilas_.end() ? it->second.*campo : sin;
    }
    std::mutex m_;
    std::unordered_map<CURL*, Pila> pilas_;
    std::unordered_set<CURLM*> corriendo_;
};

// Never destroyed: a connection held in a static, whichever was built first, takes its
// stack from here when its goodbye comes at the program's end.
Pilas& LasPilas() {
    static Pilas* p = new Pilas;
    return *p;
}

// Owns the threads that say goodbye to servers: each handle is cleaned up on a thread
// of its own (a server silent at the goodbye delays no other), and every thread is
// joined, the finished ones whenever another goodbye starts, the rest at the end
// (Cerrar). A goodbye after the end drops its connection and cleans up in place.
class Despedidas {
public:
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
        std::unique_lock<std::mutex> l(m_);
        if (cerrada_) {
            l.unlock();
            if (d->copia >= 0) {
                ::shutdown(d->copia, SHUT_RDWR);
                ::close(d->copia);
            }
            curl_easy_cleanup(h);
            if (pila.m) curl_multi_cleanup(pila.m);
            return;
        }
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

    // The program's end: Terminar, and every later goodbye is said in place.
    void Cerrar() {
        {
            std::lock_guard<std::mutex> l(m_);
            cerrada_ = true;
        }
        Terminar();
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
    bool cerrada_ = false;
};

// The network layer's global state: libcurl set up once, before the first handle, and
// the goodbye threads. Never destroyed: a connection held in a static built before it
// says its goodbye once the statics built after it are gone.
struct Red {
    Red() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    Despedidas despedidas;
};

// The end of the network layer, when the statics built after its first use are
// destroyed: the goodbyes under way are ended and their threads joined; a later one
// (of a static built before) is said in place, its connection dropped first.
struct FinRed {
    Red* red;
    ~FinRed() { red->despedidas.Cerrar(); }
};

Red& LaRed() {
    static Red* red = new Red;
    static FinRed fin{red};
    return *red;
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
    const auto base = relojDetenido.load()
                          ? std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(relojDetenidoEn.load()))
                          : std::chrono::steady_clock::now();
    return base + std::chrono::milliseconds(adelantoReloj.load());
}

void AdelantarRelojRed(std::chrono::milliseconds ms) {
    adelantoReloj += ms.count();
    // The operations under way look at the clock again.
    LasPilas().Despertar();
}

void DetenerRelojRed(bool detenido) {
    if (detenido == relojDetenido.load()) return;
    if (detenido) {
        relojDetenidoEn = std::chrono::steady_clock::now().time_since_epoch().count();
        relojDetenido = true;
    } else {
        // Goes on from where it stood.
        adelantoReloj += std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::duration(relojDetenidoEn.load()) -
                             std::chrono::steady_clock::now().time_since_epoch())
                             .count();
        relojDetenido = false;
    }
    LasPilas().Despertar();
}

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

// The worker threads of the network waits, kept for the next wait once their work has
// ended: a thread already there starts at once, where a new one waits for its first
// turn on a busy machine (every operation of a batch of small files would pay it).
// Never destroyed: the idle ones wait for work until the program ends.
class Trabajadores {
public:
    // Runs `f` on an idle worker, or on a new one when none is idle; then `hecho`, once
    // the worker is idle again (the next work may take it).
    void Encargar(std::function<void()> f, std::function<void()> hecho) {
        Trabajador* t = nullptr;
        {
            std::lock_guard<std::mutex> l(m_);
            // (a process forked from this one has none of the threads)
            while (!t && !libres_.empty()) {
                t = libres_.back();
                libres_.pop_back();
                if (t->proceso != ::getpid()) t = nullptr;
            }
        }
        if (!t) {
            t = new Trabajador;
            t->proceso = ::getpid();
            std::thread([this, t] { Atender(t); }).detach();
        }
        std::lock_guard<std::mutex> l(t->m);
        t->tarea = std::move(f);
        t->hecho = std::move(hecho);
        t->cv.notify_one();
    }

private:
    struct Trabajador {
        std::mutex m;
        std::condition_variable cv;
        std::function<void()> tarea, hecho;
        pid_t proceso = 0;
    };
    void Atender(Trabajador* t) {
        for (;;) {
            std::function<void()> f, hecho;
            {
                std::unique_lock<std::mutex> l(t->m);
                t->cv.wait(l, [t] { return static_cast<bool>(t->tarea); });
                f.swap(t->tarea);
                hecho.swap(t->hecho);
            }
            f();
            f = nullptr;
            {
                std::lock_guard<std::mutex> l(m_);
                libres_.push_back(t);
            }
            if (hecho) hecho();
        }
    }
    std::mutex m_;
    std::vector<Trabajador*> libres_;
};

Trabajadores& LosTrabajadores() {
    static Trabajadores* t = new Trabajadores;
    return *t;
}

// Runs `trabajo` on a worker thread while the calling (window) thread handles its
// events; after the delay a modal box shows, with "Cancelar" when `cancelar` is given
// (called on the window thread; it must make `trabajo` end soon). Without a
// QApplication, or off its thread, `trabajo` runs in place. Nothing returns here
// before the worker is done with everything of this call.
void EnHilo(const std::function<void()>& trabajo, const EsperaRed& espera, const std::function<void()>& cancelar) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || QThread::currentThread() != app->thread()) {
        trabajo();
        return;
    }

    QEventLoop bucle;
    std::atomic<bool> terminado{false};
    // The worker's end, which this call waits for before its objects go (shared: the
    // worker still holds it as it says so).
    struct Fin {
        std::mutex m;
        std::condition_variable cv;
        bool listo = false;
    };
    const auto fin = std::make_shared<Fin>();
    struct Esperar {
        std::shared_ptr<Fin> fin;
        ~Esperar() {
            std::unique_lock<std::mutex> l(fin->m);
            fin->cv.wait(l, [this] { return fin->listo; });
        }
    } esperar{fin};
    LosTrabajadores().Encargar(
        [&] {
            trabajo();
            terminado = true;
            QMetaObject::invokeMethod(&bucle, "quit", Qt::QueuedConnection);
        },
        [fin] {
            std::lock_guard<std::mutex> l(fin->m);
            fin->listo = true;
            fin->cv.notify_all();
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

// A failure of the library's multi interface running `h`: kept for FallaEjecucionCurl.
CURLcode FallaDeLaPila(CURL* h, CURLMcode c) {
    LasPilas().Falla(h, c);
    return c == CURLM_OUT_OF_MEMORY ? CURLE_OUT_OF_MEMORY : CURLE_FAILED_INIT;
}

// Whether the library, with a transfer running, watches no socket: nothing on the
// connections can wake the wait, only its timer (which may be set for something else
// altogether) or the look's interval. It is called again at once instead. The library
// leaves a passive FTP transfer so when the server's answer to EPSV or PASV arrives
// within the call that sent the command: the data connection is set up but not begun,
// and begins at the next call.
bool SinSockets(CURLM* m) {
    fd_set lectura, escritura, excepcion;
    FD_ZERO(&lectura);
    FD_ZERO(&escritura);
    FD_ZERO(&excepcion);
    int mayor = -1;
    // (A socket numbered past FD_SETSIZE is left out here: the calls again at once are
    // bounded by the caller, and the wait itself watches every socket.)
    return curl_multi_fdset(m, &lectura, &escritura, &excepcion, &mayor) == CURLM_OK && mayor < 0;
}

// Runs `h` in its stack `m` (on the worker thread), looking at it after every step of
// the library and whenever IntervaloMirada passes on the network clock without one: a
// stall or a cancel seen at a look takes the handle out of the stack at once, which
// drops its connection without a goodbye (the library says none for a transfer taken
// out half way). Between looks it waits for the library's sockets and its timer (the
// wait of curl_multi_poll, which ends at the library's timeout), the cancel and the
// clock's moves (both wake it).
CURLcode Correr(CURLM* m, CURL* h, Vigilancia& v) {
    LasPilas().Falla(h, CURLM_OK);
    if (const CURLMcode c = curl_multi_add_handle(m, h); c != CURLM_OK) return FallaDeLaPila(h, c);
    LasPilas().Corre(m, true);
    CURLcode resultado = CURLE_OK;
    bool terminada = false;
    MiradaRed mirada;
    int otraVez = 0;  // calls again at once in a row
    for (;;) {
        int corriendo = 0;
        if (const CURLMcode c = curl_multi_perform(m, &corriendo); c != CURLM_OK) {
            resultado = FallaDeLaPila(h, c);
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
        if (v.espera->alMirar) v.espera->alMirar(mirada);
        if (v.cancelar->load()) {
            resultado = CURLE_ABORTED_BY_CALLBACK;
            break;
        }
        if (v.Vencido()) {
            resultado = CURLE_OPERATION_TIMEDOUT;
            break;
        }
        mirada = {};
        if (SinSockets(m) && otraVez < 4) {
            ++otraVez;
            continue;
        }
        otraVez = 0;
        const auto proxima = AhoraRed() + IntervaloMirada;
        CURLMcode c = CURLM_OK;
        for (;;) {
            const auto resto = std::chrono::ceil<std::chrono::milliseconds>(proxima - AhoraRed());
            if (resto <= std::chrono::milliseconds::zero()) {
                mirada.porTiempo = true;
                break;
            }
            int listos = 0;
            c = curl_multi_poll(m, nullptr, 0, static_cast<int>(std::min(resto, IntervaloMirada).count()), &listos);
            if (c != CURLM_OK || listos > 0 || v.cancelar->load()) break;
            // The library's timer came due (the poll ends there), or the wait ran out, or
            // the clock moved: the look's time decides for the last two.
            long plazo = -1;
            if (curl_multi_timeout(m, &plazo) == CURLM_OK && plazo == 0) {
                mirada.porTiempo = true;
                break;
            }
        }
        if (c != CURLM_OK) {
            resultado = FallaDeLaPila(h, c);
            break;
        }
    }
    LasPilas().Corre(m, false);
    // The connection kept for the next operation, if any (known only while in the
    // stack); one taken out half way is dropped.
    curl_socket_t s = CURL_SOCKET_BAD;
    if (!terminada || curl_easy_getinfo(h, CURLINFO_ACTIVESOCKET, &s) != CURLE_OK) s = CURL_SOCKET_BAD;
    LasPilas().Conexion(h, s);
    curl_multi_remove_handle(m, h);
    return resultado;
}

// The connection an operation runs its request on, for the answer it may leave unread
// (EsperaRed::alRespuestaPendiente). The candidates are the connection kept from the
// handle's last operation and those the operation opens; when the library is about to
// run the request, the one it runs it on (its local and remote ports) gets a second
// descriptor, which keeps it open, with what waits on it, past the library's drop.
struct ConexionDeLaOrden {
    curl_socket_t guardada = CURL_SOCKET_BAD;
    std::vector<curl_socket_t> nuevas;
    int copia = -1;
    ConexionDeLaOrden() = default;
    ConexionDeLaOrden(const ConexionDeLaOrden&) = delete;
    ConexionDeLaOrden& operator=(const ConexionDeLaOrden&) = delete;
    ~ConexionDeLaOrden() {
        if (copia >= 0) ::close(copia);
    }
};

// The port of a socket's own end (`propio`) or of its peer; -1 when it has none.
int Puerto(curl_socket_t s, bool propio) {
    sockaddr_storage a{};
    socklen_t largo = sizeof a;
    const int r = propio ? ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &largo)
                         : ::getpeername(s, reinterpret_cast<sockaddr*>(&a), &largo);
    if (r != 0) return -1;
    if (a.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in*>(&a)->sin_port);
    if (a.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6*>(&a)->sin6_port);
    return -1;
}

int AlAbrirSocket(void* p, curl_socket_t s, curlsocktype tipo) {
    if (tipo == CURLSOCKTYPE_IPCXN) static_cast<ConexionDeLaOrden*>(p)->nuevas.push_back(s);
    return CURL_SOCKOPT_OK;
}

int AntesDeLaOrden(void* p, char*, char*, int puertoRemoto, int puertoLocal) {
    auto* c = static_cast<ConexionDeLaOrden*>(p);
    if (c->copia >= 0) ::close(c->copia);
    c->copia = -1;
    std::vector<curl_socket_t> candidatas(c->nuevas.rbegin(), c->nuevas.rend());
    candidatas.push_back(c->guardada);
    for (const curl_socket_t s : candidatas)
        if (s != CURL_SOCKET_BAD && Puerto(s, true) == puertoLocal && Puerto(s, false) == puertoRemoto) {
            c->copia = ::fcntl(s, F_DUPFD_CLOEXEC, 0);
            break;
        }
    return CURL_PREREQFUNC_OK;
}

// Whether `t` holds a whole last line of an answer ("451 Texto", not "451-Texto").
bool TieneLineaFinal(const QByteArray& t) {
    qsizetype desde = 0;
    for (qsizetype fin = t.indexOf('\n'); fin >= 0; desde = fin + 1, fin = t.indexOf('\n', desde)) {
        const QByteArray l = t.mid(desde, fin - desde);
        if (l.size() >= 4 && std::isdigit(static_cast<unsigned char>(l[0])) &&
            std::isdigit(static_cast<unsigned char>(l[1])) && std::isdigit(static_cast<unsigned char>(l[2])) &&
            l[3] == ' ')
            return true;
    }
    return false;
}

// Reads what the server sent on `fd` and the library left unread, until a last line
// of an answer, the server's close, the cancel or PlazoRespuestaPendiente; hands on
// each line (without its line end).
void LeerPendiente(int fd, const std::atomic<bool>& cancelar, const std::function<void(const QByteArray&)>& entregar) {
    constexpr qsizetype kMaximo = 16 * 1024;
    // (on the network clock, which the tests move or stop)
    const auto limite = AhoraRed() + PlazoRespuestaPendiente;
    QByteArray leido;
    while (!cancelar.load() && leido.size() < kMaximo && !TieneLineaFinal(leido)) {
        const auto resto = std::chrono::ceil<std::chrono::milliseconds>(limite - AhoraRed());
        if (resto <= std::chrono::milliseconds::zero()) break;
        pollfd p{fd, POLLIN, 0};
        const int n = ::poll(&p, 1, static_cast<int>(std::min<std::chrono::milliseconds::rep>(resto.count(), 50)));
        if (n < 0 && errno != EINTR) break;
        if (n <= 0) continue;
        char buf[4096];
        const ssize_t r = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (r > 0)
            leido.append(buf, static_cast<qsizetype>(r));
        else if (r == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            break;
    }
    for (QByteArray l : leido.split('\n')) {
        if (l.endsWith('\r')) l.chop(1);
        if (!l.isEmpty()) entregar(l);
    }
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
    ConexionDeLaOrden conexion;
    if (espera.alRespuestaPendiente) {
        conexion.guardada = LasPilas().Conexion(h);
        curl_easy_setopt(h, CURLOPT_SOCKOPTFUNCTION, &AlAbrirSocket);
        curl_easy_setopt(h, CURLOPT_SOCKOPTDATA, &conexion);
        curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, &AntesDeLaOrden);
        curl_easy_setopt(h, CURLOPT_PREREQDATA, &conexion);
    }
    CURLcode resultado = CURLE_OK;
    vigilancia.desde = AhoraRed();
    EnHilo(
        [&] {
            resultado = Correr(m, h, vigilancia);
            if (conexion.copia >= 0 &&
                (resultado == CURLE_SEND_ERROR || resultado == CURLE_RECV_ERROR ||
                 ((resultado == CURLE_OK || resultado == CURLE_PARTIAL_FILE) && espera.faltaRespuesta &&
                  espera.faltaRespuesta())))
                LeerPendiente(conexion.copia, cancelar, espera.alRespuestaPendiente);
        },
        espera, [&] {
            cancelar = true;
            curl_multi_wakeup(m);
        });
    if (espera.alRespuestaPendiente) {
        curl_easy_setopt(h, CURLOPT_SOCKOPTFUNCTION, nullptr);
        curl_easy_setopt(h, CURLOPT_SOCKOPTDATA, nullptr);
        curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, nullptr);
        curl_easy_setopt(h, CURLOPT_PREREQDATA, nullptr);
    }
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

bool SoltarConexionCerradaCurl(CURL* h) {
    if (!h) return false;
    const curl_socket_t s = LasPilas().Conexion(h);
    if (s == CURL_SOCKET_BAD) return false;
    pollfd p{};
    p.fd = s;
    p.events = POLLIN;
    if (::poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR))) return false;
    // (what waits is read, up to a bound: a server that keeps sending cannot hold the
    // caller here; the connection is dropped either way)
    char buf[4096];
    for (int i = 0; i < 4 && ::recv(s, buf, sizeof buf, MSG_DONTWAIT) > 0; ++i) {
    }
    ::shutdown(s, SHUT_RDWR);
    return true;
}

void SoltarConexionCurl(CURL* h) {
    if (!h) return;
    curl_socket_t s = LasPilas().Conexion(h);
    if (s == CURL_SOCKET_BAD && curl_easy_getinfo(h, CURLINFO_ACTIVESOCKET, &s) != CURLE_OK) s = CURL_SOCKET_BAD;
    if (s != CURL_SOCKET_BAD) ::shutdown(s, SHUT_RDWR);
}

QString FallaEjecucionCurl(CURL* h) {
    const CURLMcode c = LasPilas().Falla(h);
    return c == CURLM_OK ? QString() : QString::fromUtf8(curl_multi_strerror(c));
}

int DespedidasPendientes() { return LaRed().despedidas.Pendientes(); }

void EsperarDespedidas() { LaRed().despedidas.Esperar(); }

void TerminarDespedidas() { LaRed().despedidas.Terminar(); }

QWidget* CajaEsperaRed() { return cajaActual.data(); }

}  // namespace plataforma
