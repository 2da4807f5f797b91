// Network waits: a server that says nothing costs the limit and no more, a transfer
// that keeps moving is never cut nor held up, the window's events go on meanwhile, the
// box cancels, and the goodbye never holds the caller. The limit's clock is moved
// forward by the tests (AdelantarRelojRed) once the server has gone silent, or stopped
// so that only their moves count: nothing here waits for real seconds or counts on how
// fast the machine is.
#include "messaging/puertos_locales.h"
#include "support/caja_espera_red.h"
#include "platform/red.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QProgressDialog>
#include <QTimer>
#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Runs `f` on the window's thread, as a posted event.
void EnVentana(std::function<void()> f) { QMetaObject::invokeMethod(qApp, std::move(f), Qt::QueuedConnection); }

// A TCP server on 127.0.0.1 whose one connection is handled by `guion` on a thread of
// its own; the connection is closed when the guion returns or the server is stopped.
class Servidor {
public:
    using Guion = std::function<void(int conexion, Servidor& s)>;
    explicit Servidor(Guion guion) : guion_(std::move(guion)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t n = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
        puerto_ = ntohs(a.sin_port);
        ::listen(fd_, 4);
        hilo_ = std::thread([this] {
            conexion_ = ::accept(fd_, nullptr, nullptr);
            if (conexion_ < 0) return;
            guion_(conexion_, *this);
        });
    }
    ~Servidor() {
        Detener();
        ::shutdown(fd_, SHUT_RDWR);
        if (const int c = conexion_; c >= 0) ::shutdown(c, SHUT_RDWR);
        hilo_.join();
        ::close(fd_);
        if (conexion_ >= 0) ::close(conexion_);
    }
    int puerto() const { return puerto_; }
    // Ends whatever the guion waits for: it returns.
    void Detener() {
        std::lock_guard<std::mutex> l(m_);
        fin_ = true;
        cv_.notify_all();
    }
    // For the guion: waits until `Seguir` (or Detener); false when stopped.
    bool Esperar() {
        std::unique_lock<std::mutex> l(m_);
        cv_.wait(l, [this] { return fin_ || permisos_ > 0; });
        if (fin_) return false;
        --permisos_;
        return true;
    }
    void Seguir() {
        std::lock_guard<std::mutex> l(m_);
        ++permisos_;
        cv_.notify_all();
    }
    // For the guion: one line from the client ("" when it closed).
    static std::string Linea(int c) {
        std::string l;
        char ch = 0;
        while (::recv(c, &ch, 1, 0) == 1) {
            l += ch;
            if (ch == '\n') break;
        }
        return l;
    }
    static void Enviar(int c, const std::string& t) { ::send(c, t.data(), t.size(), MSG_NOSIGNAL); }

private:
    Guion guion_;
    int fd_ = -1, puerto_ = 0;
    std::atomic<int> conexion_{-1};
    std::mutex m_;
    std::condition_variable cv_;
    bool fin_ = false;
    int permisos_ = 0;
    std::thread hilo_;
};

// An FTP server that logs anyone in; its answer to QUIT is given only with `responderQuit`.
// `recibido` gets each command (on the server's thread, read on the window's after
// the events it posts).
Servidor::Guion GuionFtp(bool responderQuit, std::function<void(const std::string&)> recibido) {
    return [=](int c, Servidor& s) {
        Servidor::Enviar(c, "220 listo\r\n");
        for (;;) {
            const std::string l = Servidor::Linea(c);
            if (l.empty()) return;
            const std::string orden = l.substr(0, l.find_first_of(" \r\n"));
            recibido(orden);
            if (orden == "USER") Servidor::Enviar(c, "331 clave\r\n");
            else if (orden == "PASS") Servidor::Enviar(c, "230 adentro\r\n");
            else if (orden == "PWD") Servidor::Enviar(c, "257 \"/\"\r\n");
            else if (orden == "QUIT") {
                if (responderQuit) {
                    Servidor::Enviar(c, "221 chau\r\n");
                    return;
                }
                s.Esperar();  // says nothing until stopped
                return;
            } else Servidor::Enviar(c, "200 bien\r\n");
        }
    };
}

size_t Descartar(char*, size_t t, size_t n, void*) { return t * n; }

using soporte::AlMostrarseLaCaja;

// The network clock stopped while it lives: only the test's moves count.
struct RelojDetenido {
    RelojDetenido() { plataforma::DetenerRelojRed(true); }
    ~RelojDetenido() { plataforma::DetenerRelojRed(false); }
};

// A listening socket on 127.0.0.1 for one data connection.
struct Escucha {
    int fd = -1, puerto = 0;
    Escucha() {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t n = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
        puerto = ntohs(a.sin_port);
        ::listen(fd, 1);
    }
    ~Escucha() { ::close(fd); }
    // The connection (-1 when none came within 20 s).
    int Aceptar() const {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, 20000) == 1 ? ::accept(fd, nullptr, nullptr) : -1;
    }
};

// Built before main, this one first: destroyed after the connection below, it ends
// the program with 4 when that connection's socket is still open then (its goodbye
// never came). The socket is told by its number and its inode: once closed, its
// number may name another thread's pipe or file for a moment.
struct CierreComprobado {
    int socket = -1;
    dev_t dispositivo = 0;
    ino_t nodo = 0;
    // The socket just opened: what names it.
    static curl_socket_t Abrir(void* p, curlsocktype, curl_sockaddr* a) {
        auto* c = static_cast<CierreComprobado*>(p);
        c->socket = ::socket(a->family, a->socktype | SOCK_CLOEXEC, a->protocol);
        struct stat st {};
        if (c->socket >= 0 && ::fstat(c->socket, &st) == 0) {
            c->dispositivo = st.st_dev;
            c->nodo = st.st_ino;
        }
        return c->socket;
    }
    ~CierreComprobado() {
        struct stat st {};
        if (socket >= 0 && ::fstat(socket, &st) == 0 && S_ISSOCK(st.st_mode) && st.st_dev == dispositivo && st.st_ino == nodo)
            std::_Exit(4);
    }
} gCierre;

// Built before main: destroyed after every static the network layer builds while the
// program runs.
std::optional<plataforma::ManijaCurl> gRetenida;

}  // namespace

TEST(EsperaRed, ServidorMudoTerminaAlCumplirseElLimiteSinDetenerLosEventos) {
    // The server greets, reads the login's first line and says nothing more; once it
    // has that line and the box shows, the limit's clock moves forward by the whole
    // limit (the wait sees the move at once).
    std::atomic<bool> terminado{false}, leido{false};
    bool eventoDurante = false, cajaVista = false, adelantado = false;
    // On the window's thread.
    const auto adelantar = [&] {
        if (!leido || !cajaVista || adelantado) return;
        adelantado = true;
        eventoDurante = !terminado;
        plataforma::AdelantarRelojRed(std::chrono::seconds(plataforma::LimiteSinProgreso()));
    };
    Servidor servidor([&](int c, Servidor& s) {
        Servidor::Enviar(c, "220 listo\r\n");
        Servidor::Linea(c);
        leido = true;
        EnVentana(adelantar);
        s.Esperar();
    });
    AlMostrarseLaCaja caja([&](QProgressDialog*) {
        cajaVista = true;
        EnVentana(adelantar);
    });
    plataforma::ManijaCurl m;
    curl_easy_setopt(m.get(), CURLOPT_URL, QStringLiteral("ftp://127.0.0.1:%1/a.txt").arg(servidor.puerto()).toUtf8().constData());
    curl_easy_setopt(m.get(), CURLOPT_WRITEFUNCTION, &Descartar);
    plataforma::EsperaRed espera;
    espera.demoraCaja = 0;
    const CURLcode r = plataforma::EjecutarCurl(m.get(), espera);
    terminado = true;
    EXPECT_EQ(r, CURLE_OPERATION_TIMEDOUT);
    EXPECT_TRUE(eventoDurante) << "the window's events stopped while waiting";
    EXPECT_TRUE(cajaVista);
    EXPECT_EQ(plataforma::CajaEsperaRed(), nullptr);
}

TEST(EsperaRed, ElEstancamientoSeVeEnLaPrimeraMiradaPasadoElLimite) {
    // A server silent while the client waits for its answer, and one silent half way
    // through its data, with the network clock stopped. At the first look after the
    // silence the clock moves to a look's interval short of the limit; then the window
    // moves it on by 5 ms at a time, every 5 ms. The wait ends when the interval has passed on that
    // clock (nothing else wakes it), and the step after it ends the operation (the
    // library's own check of the limit, or the look).
    struct Caso {
        const char* nombre;
        const char* url;
        Servidor::Guion guion;
    };
    std::atomic<bool> callado{false};
    const Caso casos[] = {
        {"respuesta", "ftp://127.0.0.1:%1/a.txt",
         [&](int c, Servidor& s) {
             Servidor::Enviar(c, "220 listo\r\n");
             Servidor::Linea(c);
             callado = true;
             s.Esperar();
         }},
        {"datos", "http://127.0.0.1:%1/",
         [&](int c, Servidor& s) {
             Servidor::Linea(c);
             Servidor::Enviar(c, "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n0123456789");
             s.Esperar();  // silent once the client has the ten bytes
         }},
    };
    using plataforma::IntervaloMirada;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        RelojDetenido reloj;
        callado = false;
        int miradas = 0, miradaCallado = 0;
        std::atomic<int64_t> movidoMs{0};  // by the window, since the look after the silence
        Servidor servidor(c.guion);
        plataforma::ManijaCurl m;
        curl_easy_setopt(m.get(), CURLOPT_URL, QString::fromLatin1(c.url).arg(servidor.puerto()).toUtf8().constData());
        struct Datos {
            std::atomic<bool>* callado;
            size_t bytes = 0;
        } datos{&callado};
        curl_easy_setopt(m.get(), CURLOPT_WRITEDATA, &datos);
        curl_easy_setopt(m.get(), CURLOPT_WRITEFUNCTION, +[](char*, size_t t, size_t n, void* p) {
            auto* d = static_cast<Datos*>(p);
            d->bytes += t * n;
            if (d->bytes == 10) *d->callado = true;
            return t * n;
        });
        QTimer pasos;
        pasos.setInterval(5);
        QObject::connect(&pasos, &QTimer::timeout, [&] {
            movidoMs += 5;
            plataforma::AdelantarRelojRed(5ms);
        });
        plataforma::EsperaRed espera;
        espera.alMirar = [&](const plataforma::MiradaRed& mirada) {
            ++miradas;
            if (miradaCallado) {
                EXPECT_TRUE(mirada.porTiempo);
            }
            if (callado && !miradaCallado) {
                miradaCallado = miradas;
                plataforma::AdelantarRelojRed(std::chrono::seconds(plataforma::LimiteSinProgreso()) - IntervaloMirada);
                EnVentana([&] { pasos.start(); });
            }
        };
        EXPECT_EQ(plataforma::EjecutarCurl(m.get(), espera), CURLE_OPERATION_TIMEDOUT);
        const int64_t movido = movidoMs;
        pasos.stop();
        ASSERT_GT(miradaCallado, 0);
        EXPECT_LE(miradas, miradaCallado + 1) << "looked again before the interval had passed";
        // Ended once the clock had moved by the interval, not before (the limit had not
        // passed) and not much later (a few steps land before the wait begins or after
        // the operation ended).
        EXPECT_GE(movido, IntervaloMirada.count());
        EXPECT_LT(movido, 2 * IntervaloMirada.count()) << "the wait outlasted the look's interval";
        servidor.Detener();
    }
}

TEST(EsperaRed, LaConexionDeDatosSigueALaRespuestaAlModoPasivoSinEsperar) {
    // The data connection is made as soon as the server's answer to EPSV or PASV has
    // come: no wait of the loop runs out between the two. Also where the answer is at
    // the client before it sends the command (it came with the answer to PWD), which the
    // library reads within the same call that sent the command.
    struct Caso {
        const char* nombre;
        bool epsv;
        bool adelantada;
    };
    const Caso casos[] = {
        {"EPSV", true, false},
        {"EPSV, respuesta adelantada", true, true},
        {"PASV", false, false},
        {"PASV, respuesta adelantada", false, true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        Escucha datos;
        const std::string respuesta =
            caso.epsv ? "229 Entering Extended Passive Mode (|||" + std::to_string(datos.puerto) + "|)\r\n"
                      : "227 Entering Passive Mode (127,0,0,1," + std::to_string(datos.puerto / 256) + "," +
                            std::to_string(datos.puerto % 256) + ").\r\n";
        Servidor servidor([&](int c, Servidor&) {
            Servidor::Enviar(c, "220 listo\r\n");
            for (;;) {
                const std::string l = Servidor::Linea(c);
                if (l.empty()) return;
                const std::string orden = l.substr(0, l.find_first_of(" \r\n"));
                if (orden == "USER") Servidor::Enviar(c, "331 clave\r\n");
                else if (orden == "PASS") Servidor::Enviar(c, "230 adentro\r\n");
                else if (orden == "PWD") Servidor::Enviar(c, "257 \"/\"\r\n" + (caso.adelantada ? respuesta : ""));
                else if (orden == "EPSV" || orden == "PASV") {
                    if (!caso.adelantada) Servidor::Enviar(c, respuesta);
                } else if (orden == "SIZE") Servidor::Enviar(c, "213 10\r\n");
                else if (orden == "RETR") {
                    Servidor::Enviar(c, "150 ahi va\r\n");
                    const int d = datos.Aceptar();
                    if (d < 0) return;
                    Servidor::Enviar(d, "0123456789");
                    ::close(d);
                    Servidor::Enviar(c, "226 listo\r\n");
                } else if (orden == "QUIT") {
                    Servidor::Enviar(c, "221 chau\r\n");
                    return;
                } else Servidor::Enviar(c, "200 bien\r\n");
            }
        });
        // Each look: whether the wait before it ended by time alone. The answer's arrival
        // and the data connection's socket: the looks made before each.
        std::vector<bool> porTiempo;
        int respuestaTrasMiradas = -1, datosTrasMiradas = -1;
        plataforma::EsperaRed espera;
        espera.alMirar = [&](const plataforma::MiradaRed& m) { porTiempo.push_back(m.porTiempo); };
        espera.alDepurar = [&](curl_infotype tipo, const char* d, size_t n) {
            if (tipo == CURLINFO_HEADER_IN && respuestaTrasMiradas < 0 &&
                std::string(d, n).rfind(caso.epsv ? "229" : "227", 0) == 0)
                respuestaTrasMiradas = static_cast<int>(porTiempo.size());
        };
        struct Abrir {
            int puerto;
            int* trasMiradas;
            std::vector<bool>* miradas;
        } abrir{datos.puerto, &datosTrasMiradas, &porTiempo};
        std::string recibido;
        plataforma::ManijaCurl m;
        curl_easy_setopt(m.get(), CURLOPT_URL, QStringLiteral("ftp://127.0.0.1:%1/a.txt").arg(servidor.puerto()).toUtf8().constData());
        curl_easy_setopt(m.get(), CURLOPT_FTP_USE_EPSV, caso.epsv ? 1L : 0L);
        curl_easy_setopt(m.get(), CURLOPT_WRITEDATA, &recibido);
        curl_easy_setopt(m.get(), CURLOPT_WRITEFUNCTION, +[](char* d, size_t t, size_t n, void* p) {
            static_cast<std::string*>(p)->append(d, t * n);
            return t * n;
        });
        curl_easy_setopt(m.get(), CURLOPT_OPENSOCKETDATA, &abrir);
        curl_easy_setopt(m.get(), CURLOPT_OPENSOCKETFUNCTION,
                         +[](void* p, curlsocktype, curl_sockaddr* a) -> curl_socket_t {
                             auto* x = static_cast<Abrir*>(p);
                             const auto* in = reinterpret_cast<const sockaddr_in*>(&a->addr);
                             if (a->family == AF_INET && ntohs(in->sin_port) == x->puerto)
                                 *x->trasMiradas = static_cast<int>(x->miradas->size());
                             return ::socket(a->family, a->socktype | SOCK_CLOEXEC, a->protocol);
                         });
        ASSERT_EQ(plataforma::EjecutarCurl(m.get(), espera), CURLE_OK);
        EXPECT_EQ(recibido, "0123456789");
        ASSERT_GE(respuestaTrasMiradas, 0);
        ASSERT_GE(datosTrasMiradas, respuestaTrasMiradas);
        // The waits between the two end at the looks after the first and up to the one
        // after the connection's step: none ended by time.
        int agotadas = 0;
        for (int i = respuestaTrasMiradas + 1; i <= datosTrasMiradas && i < static_cast<int>(porTiempo.size()); ++i)
            agotadas += porTiempo[i] ? 1 : 0;
        EXPECT_EQ(agotadas, 0) << "a wait ended by time between the answer and the data connection";
    }
}

TEST(EsperaRed, UnaTransferenciaQueSigueMoviendoseNuncaSeCorta) {
    // Ten bytes, each sent after the clock moved forward by half the limit: five times
    // the limit passes in all, never the limit without a byte.
    const int limite = plataforma::LimiteSinProgreso();
    Servidor servidor([](int c, Servidor& s) {
        Servidor::Linea(c);  // the request; its other lines are not read
        Servidor::Enviar(c, "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\n");
        for (char b = '0'; b <= '9'; ++b) {
            if (!s.Esperar()) return;
            Servidor::Enviar(c, std::string(1, b));
        }
        ::shutdown(c, SHUT_WR);
    });
    struct Recibido {
        std::string bytes;
        Servidor* servidor;
        int limite;
    } recibido{{}, &servidor, limite};
    plataforma::ManijaCurl m;
    curl_easy_setopt(m.get(), CURLOPT_URL, QStringLiteral("http://127.0.0.1:%1/").arg(servidor.puerto()).toUtf8().constData());
    curl_easy_setopt(m.get(), CURLOPT_WRITEDATA, &recibido);
    curl_easy_setopt(m.get(), CURLOPT_WRITEFUNCTION, +[](char* d, size_t t, size_t n, void* p) {
        auto* r = static_cast<Recibido*>(p);
        r->bytes.append(d, t * n);
        // On the window's thread: the clock moves, then the server sends the next byte.
        if (r->bytes.size() < 10)
            EnVentana([r] {
                plataforma::AdelantarRelojRed(std::chrono::seconds(r->limite / 2));
                r->servidor->Seguir();
            });
        return t * n;
    });
    servidor.Seguir();  // the first byte
    EXPECT_EQ(plataforma::EjecutarCurl(m.get()), CURLE_OK);
    EXPECT_EQ(recibido.bytes, "0123456789");
}

TEST(EsperaRed, LaCajaCancela) {
    Servidor servidor([](int c, Servidor& s) {
        Servidor::Enviar(c, "220 listo\r\n");
        s.Esperar();
    });
    bool sigue = false;
    AlMostrarseLaCaja caja([&](QProgressDialog* c) {
        EXPECT_TRUE(c->isModal());
        // Clicked once the box is up, as the operator would.
        EnVentana([&, c] {
            for (QAbstractButton* b : c->findChildren<QAbstractButton*>())
                if (b->text() == QStringLiteral("Cancelar")) b->click();
            // (up, saying so, until the operation has ended)
            sigue = c->isVisible() && c->labelText() == QStringLiteral("Cancelando…");
        });
    });
    plataforma::ManijaCurl m;
    curl_easy_setopt(m.get(), CURLOPT_URL, QStringLiteral("ftp://127.0.0.1:%1/a.txt").arg(servidor.puerto()).toUtf8().constData());
    curl_easy_setopt(m.get(), CURLOPT_WRITEFUNCTION, &Descartar);
    plataforma::EsperaRed espera;
    espera.demoraCaja = 0;
    EXPECT_EQ(plataforma::EjecutarCurl(m.get(), espera), CURLE_ABORTED_BY_CALLBACK);
    EXPECT_TRUE(sigue);
}

// The box stays up, keeping clicks and keys from the windows, until the work ends:
// Escape and closing it only ask for the cancel where there is one (a save on disk has
// none), as its button does.
TEST(EsperaRed, LaCajaSigueHastaQueTerminaElTrabajo) {
    std::mutex m;
    std::condition_variable cv;
    bool soltar = false;
    bool visible = false, modal = false;
    {
    AlMostrarseLaCaja caja([&](QProgressDialog* c) {
        EnVentana([&, c] {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(c, &escape);
            c->close();
            visible = c->isVisible();
            modal = QApplication::activeModalWidget() == c;
            std::lock_guard<std::mutex> l(m);
            soltar = true;
            cv.notify_all();
        });
    });
    plataforma::EjecutarAparte(
        [&] {
            std::unique_lock<std::mutex> l(m);
            cv.wait(l, [&] { return soltar; });
        },
        QStringLiteral("Guardando…"));
    }
    EXPECT_TRUE(visible);
    EXPECT_TRUE(modal);

    // With a cancel: Escape asks for it, the box stays until the operation has ended.
    Servidor servidor([](int c, Servidor& s) {
        Servidor::Enviar(c, "220 listo\r\n");
        s.Esperar();
    });
    visible = modal = false;
    AlMostrarseLaCaja otra([&](QProgressDialog* c) {
        EnVentana([&, c] {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(c, &escape);
            visible = c->isVisible();
            modal = QApplication::activeModalWidget() == c;
        });
    });
    plataforma::ManijaCurl h;
    curl_easy_setopt(h.get(), CURLOPT_URL, QStringLiteral("ftp://127.0.0.1:%1/a.txt").arg(servidor.puerto()).toUtf8().constData());
    curl_easy_setopt(h.get(), CURLOPT_WRITEFUNCTION, &Descartar);
    plataforma::EsperaRed espera;
    espera.demoraCaja = 0;
    EXPECT_EQ(plataforma::EjecutarCurl(h.get(), espera), CURLE_ABORTED_BY_CALLBACK);
    EXPECT_TRUE(visible);
    EXPECT_TRUE(modal);
}

TEST(EsperaRed, UnTrabajoTrasOtroTomaElMismoHiloYUnoAnidadoOtro) {
    // The worker of a finished work takes the next one (it starts at once); a work
    // started while another holds its worker (from the window's events meanwhile) gets
    // a worker of its own, and both end.
    std::thread::id primero, segundo, externo, anidado;
    plataforma::EjecutarAparte([&] { primero = std::this_thread::get_id(); }, QStringLiteral("Guardando…"));
    plataforma::EjecutarAparte([&] { segundo = std::this_thread::get_id(); }, QStringLiteral("Guardando…"));
    EXPECT_NE(primero, std::this_thread::get_id());
    EXPECT_EQ(primero, segundo);
    std::mutex m;
    std::condition_variable cv;
    bool soltar = false;
    EnVentana([&] {
        plataforma::EjecutarAparte([&] { anidado = std::this_thread::get_id(); }, QStringLiteral("Guardando…"));
        std::lock_guard<std::mutex> l(m);
        soltar = true;
        cv.notify_all();
    });
    plataforma::EjecutarAparte(
        [&] {
            externo = std::this_thread::get_id();
            std::unique_lock<std::mutex> l(m);
            cv.wait_for(l, 20s, [&] { return soltar; });
        },
        QStringLiteral("Guardando…"));
    EXPECT_TRUE(soltar);
    EXPECT_NE(anidado, std::thread::id());
    EXPECT_NE(anidado, externo);
    EXPECT_NE(anidado, std::this_thread::get_id());
}

TEST(EsperaRed, UnLimiteFueraDeRangoTomaElPredeterminado) {
    for (const char* v : {"", "0", "-5", "abc", "999999"}) {
        qputenv("KALDORINE_RED_SEGUNDOS", v);
        EXPECT_EQ(plataforma::LimiteSinProgreso(), 30) << v;
    }
    qputenv("KALDORINE_RED_SEGUNDOS", "7");
    EXPECT_EQ(plataforma::LimiteSinProgreso(), 7);
    qunsetenv("KALDORINE_RED_SEGUNDOS");
}

TEST(EsperaRed, SinServidorFallaSinEsperarElLimite) {
    // A port nobody listens on: refused, and the limit's clock never moves.
    const int puerto = puertos_locales::PuertoLibre();
    plataforma::ManijaCurl m;
    curl_easy_setopt(m.get(), CURLOPT_URL, QStringLiteral("ftp://127.0.0.1:%1/").arg(puerto).toUtf8().constData());
    EXPECT_EQ(plataforma::EjecutarCurl(m.get()), CURLE_COULDNT_CONNECT);
}

TEST(DespedidaRed, UnServidorQueNoRespondeAlQuitNoRetieneANadie) {
    plataforma::EsperarDespedidas();  // those of the tests before
    std::mutex m;
    std::vector<std::string> ordenes;
    std::condition_variable quitRecibido;
    Servidor servidor(GuionFtp(false, [&](const std::string& o) {
        std::lock_guard<std::mutex> l(m);
        ordenes.push_back(o);
        quitRecibido.notify_all();
    }));
    plataforma::ManijaCurl h;
    curl_easy_setopt(h.get(), CURLOPT_URL, QStringLiteral("ftp://127.0.0.1:%1/").arg(servidor.puerto()).toUtf8().constData());
    curl_easy_setopt(h.get(), CURLOPT_NOBODY, 1L);
    ASSERT_EQ(plataforma::EjecutarCurl(h.get()), CURLE_OK);
    // The goodbye is handed over and the caller goes on at once, while the server keeps
    // its answer to itself.
    h.Despedir();
    EXPECT_FALSE(h);
    {
        std::unique_lock<std::mutex> l(m);
        quitRecibido.wait(l, [&] { return !ordenes.empty() && ordenes.back() == "QUIT"; });
    }
    EXPECT_EQ(plataforma::DespedidasPendientes(), 1);
    // The program's end drops the connection that waits, and its thread is joined.
    plataforma::TerminarDespedidas();
    EXPECT_EQ(plataforma::DespedidasPendientes(), 0);
    std::lock_guard<std::mutex> l(m);
    EXPECT_EQ(std::count(ordenes.begin(), ordenes.end(), "USER"), 1);
}

TEST(DespedidaRed, UnServidorQueRespondeRecibeElQuit) {
    std::mutex m;
    std::vector<std::string> ordenes;
    Servidor servidor(GuionFtp(true, [&](const std::string& o) {
        std::lock_guard<std::mutex> l(m);
        ordenes.push_back(o);
    }));
    {
        plataforma::ManijaCurl h;
        curl_easy_setopt(h.get(), CURLOPT_URL, QStringLiteral("ftp://127.0.0.1:%1/").arg(servidor.puerto()).toUtf8().constData());
        curl_easy_setopt(h.get(), CURLOPT_NOBODY, 1L);
        ASSERT_EQ(plataforma::EjecutarCurl(h.get()), CURLE_OK);
    }  // its end says goodbye
    plataforma::EsperarDespedidas();
    EXPECT_EQ(plataforma::DespedidasPendientes(), 0);
    std::lock_guard<std::mutex> l(m);
    ASSERT_FALSE(ordenes.empty());
    EXPECT_EQ(ordenes.back(), "QUIT");
}

TEST(EsperaRed, UnaFallaDeLaBibliotecaAlCorrerLaOperacionDaSuPropioTexto) {
    // A handle the caller left in a multi handle of its own cannot be run: the failure
    // says so in the library's words, not as memory run out; once taken out, it runs.
    Servidor servidor(GuionFtp(true, [](const std::string&) {}));
    plataforma::ManijaCurl h;
    curl_easy_setopt(h.get(), CURLOPT_URL, QStringLiteral("ftp://127.0.0.1:%1/").arg(servidor.puerto()).toUtf8().constData());
    curl_easy_setopt(h.get(), CURLOPT_NOBODY, 1L);
    CURLM* ajena = curl_multi_init();
    ASSERT_EQ(curl_multi_add_handle(ajena, h.get()), CURLM_OK);
    EXPECT_EQ(plataforma::EjecutarCurl(h.get()), CURLE_FAILED_INIT);
    EXPECT_EQ(plataforma::FallaEjecucionCurl(h.get()), QString::fromUtf8(curl_multi_strerror(CURLM_ADDED_ALREADY)));
    curl_multi_remove_handle(ajena, h.get());
    curl_multi_cleanup(ajena);
    EXPECT_EQ(plataforma::EjecutarCurl(h.get()), CURLE_OK);
    EXPECT_TRUE(plataforma::FallaEjecucionCurl(h.get()).isEmpty());
}

TEST(DespedidaRed, UnaConexionRetenidaEnUnEstaticoSeCierraAlSalirSinFallas) {
    // A connection held in a static built before the network layer's own (as a tool may
    // keep one): its goodbye comes at the program's end after theirs, from a server that
    // never answers the QUIT. The program still ends at once and cleanly, and the
    // connection is closed by then.
    plataforma::EsperarDespedidas();  // those of the tests before
    Servidor servidor(GuionFtp(false, [](const std::string&) {}));
    const QByteArray url = QStringLiteral("ftp://127.0.0.1:%1/").arg(servidor.puerto()).toUtf8();
    EXPECT_EXIT(
        {
            gRetenida.emplace();
            curl_easy_setopt(gRetenida->get(), CURLOPT_URL, url.constData());
            curl_easy_setopt(gRetenida->get(), CURLOPT_NOBODY, 1L);
            curl_easy_setopt(gRetenida->get(), CURLOPT_OPENSOCKETDATA, &gCierre);
            curl_easy_setopt(gRetenida->get(), CURLOPT_OPENSOCKETFUNCTION, &CierreComprobado::Abrir);
            // (run in place, off the window's thread: no event loop in the forked child)
            CURLcode r = CURLE_FAILED_INIT;
            std::thread([&] { r = plataforma::EjecutarCurl(gRetenida->get()); }).join();
            if (r != CURLE_OK) std::exit(3);
            // The end of the program: the static destructors run, the connection's last.
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    servidor.Detener();
}
