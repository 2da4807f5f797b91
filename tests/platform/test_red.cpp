// Network waits: a server that says nothing costs the limit and no more, a transfer
// that keeps moving is never cut, the window's events go on meanwhile, the box
// cancels, and the goodbye never holds the caller. The limit's clock is moved forward
// by the tests (AdelantarRelojRed) once the server has gone silent: nothing here
// waits for real seconds or counts on how fast the machine is.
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
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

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

}  // namespace

TEST(EsperaRed, ServidorMudoTerminaAlCumplirseElLimiteSinDetenerLosEventos) {
    // The server greets, reads the login's first line and says nothing more; once it
    // has that line, the limit's clock moves forward by the whole limit.
    std::atomic<bool> terminado{false};
    bool eventoDurante = false, cajaVista = false;
    Servidor servidor([&](int c, Servidor& s) {
        Servidor::Enviar(c, "220 listo\r\n");
        Servidor::Linea(c);
        EnVentana([&] {
            eventoDurante = !terminado;
            plataforma::AdelantarRelojRed(std::chrono::seconds(plataforma::LimiteSinProgreso()));
        });
        s.Esperar();
    });
    AlMostrarseLaCaja caja([&](QProgressDialog*) { cajaVista = true; });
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
    // through its data. Once silent, the look that finds the limit's clock moved past
    // the limit ends the operation (no further look), and no look waits for the next
    // longer than a quarter of a second.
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
             callado = true;
             s.Esperar();
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        callado = false;
        int miradas = 0, miradaDelLimite = 0;
        std::chrono::milliseconds mayorEspera{0};
        Servidor servidor(c.guion);
        plataforma::ManijaCurl m;
        curl_easy_setopt(m.get(), CURLOPT_URL, QString::fromLatin1(c.url).arg(servidor.puerto()).toUtf8().constData());
        curl_easy_setopt(m.get(), CURLOPT_WRITEFUNCTION, &Descartar);
        plataforma::EsperaRed espera;
        espera.alMirar = [&](std::chrono::milliseconds hastaLaProxima) {
            ++miradas;
            mayorEspera = std::max(mayorEspera, hastaLaProxima);
            if (callado && !miradaDelLimite) {
                miradaDelLimite = miradas;
                plataforma::AdelantarRelojRed(std::chrono::seconds(plataforma::LimiteSinProgreso()));
            }
        };
        EXPECT_EQ(plataforma::EjecutarCurl(m.get(), espera), CURLE_OPERATION_TIMEDOUT);
        EXPECT_GT(miradaDelLimite, 0);
        EXPECT_EQ(miradas, miradaDelLimite) << "looked again after the limit had passed";
        EXPECT_LE(mayorEspera, 250ms);
        servidor.Detener();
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
