// Network waits: a server that greets and then says nothing costs the limit and no more,
// the window's events go on meanwhile, and the box cancels.
#include "platform/red.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QTimer>
#include <arpa/inet.h>
#include <atomic>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// A TCP server on 127.0.0.1 that sends `saludo` to the first connection and then
// nothing more, until it is stopped.
class ServidorMudo {
public:
    explicit ServidorMudo(QByteArray saludo) : saludo_(std::move(saludo)) {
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
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            ::send(c, saludo_.constData(), saludo_.size(), MSG_NOSIGNAL);
            while (!fin_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            ::close(c);
        });
    }
    ~ServidorMudo() {
        fin_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        hilo_.join();
    }
    int puerto() const { return puerto_; }

private:
    QByteArray saludo_;
    int fd_ = -1;
    int puerto_ = 0;
    std::atomic<bool> fin_{false};
    std::thread hilo_;
};

struct Manija {
    CURL* h = curl_easy_init();
    ~Manija() { curl_easy_cleanup(h); }
};

size_t Descartar(char*, size_t t, size_t n, void*) { return t * n; }

}  // namespace

TEST(EsperaRed, ServidorMudoTerminaEnElLimiteSinDetenerLosEventos) {
    qputenv("KALDORINE_RED_SEGUNDOS", "2");
    EXPECT_EQ(plataforma::LimiteSinProgreso(), 2);
    ServidorMudo servidor("220 listo\r\n");
    Manija m;
    curl_easy_setopt(m.h, CURLOPT_URL, QStringLiteral("ftp://127.0.0.1:%1/a.txt").arg(servidor.puerto()).toUtf8().constData());
    curl_easy_setopt(m.h, CURLOPT_WRITEFUNCTION, &Descartar);
    int latidos = 0;
    QTimer latido;
    QObject::connect(&latido, &QTimer::timeout, [&] { ++latidos; });
    latido.start(100);
    bool cajaVista = false;
    QTimer::singleShot(1000, [&] { cajaVista = plataforma::CajaEsperaRed() && plataforma::CajaEsperaRed()->isVisible(); });
    QElapsedTimer t;
    t.start();
    const CURLcode r = plataforma::EjecutarCurl(m.h);
    const qint64 ms = t.elapsed();
    EXPECT_EQ(r, CURLE_OPERATION_TIMEDOUT);
    EXPECT_GE(ms, 1500);
    EXPECT_LT(ms, 10000);
    EXPECT_GE(latidos, 5) << "the events stopped while waiting";
    EXPECT_TRUE(cajaVista);
    EXPECT_EQ(plataforma::CajaEsperaRed(), nullptr);
    qunsetenv("KALDORINE_RED_SEGUNDOS");
}

TEST(EsperaRed, LaCajaCancela) {
    ServidorMudo servidor("220 listo\r\n");
    Manija m;
    curl_easy_setopt(m.h, CURLOPT_URL, QStringLiteral("ftp://127.0.0.1:%1/a.txt").arg(servidor.puerto()).toUtf8().constData());
    curl_easy_setopt(m.h, CURLOPT_WRITEFUNCTION, &Descartar);
    QTimer::singleShot(800, [] {
        auto* caja = qobject_cast<QProgressDialog*>(plataforma::CajaEsperaRed());
        ASSERT_NE(caja, nullptr);
        EXPECT_TRUE(caja->isModal());
        for (QAbstractButton* b : caja->findChildren<QAbstractButton*>())
            if (b->text() == QStringLiteral("Cancelar")) b->click();
    });
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(plataforma::EjecutarCurl(m.h), CURLE_ABORTED_BY_CALLBACK);
    EXPECT_LT(t.elapsed(), 5000);
}

TEST(EsperaRed, UnLimiteFueraDeRangoTomaElPredeterminado) {
    for (const char* v : {"", "0", "-5", "abc", "999999"}) {
        qputenv("KALDORINE_RED_SEGUNDOS", v);
        EXPECT_EQ(plataforma::LimiteSinProgreso(), 30) << v;
    }
    qunsetenv("KALDORINE_RED_SEGUNDOS");
}

TEST(EsperaRed, SinServidorFallaEnseguida) {
    // A port nobody listens on: refused at once, no box.
    int puerto = 0;
    { ServidorMudo s(""); puerto = s.puerto(); }
    Manija m;
    curl_easy_setopt(m.h, CURLOPT_URL, QStringLiteral("ftp://127.0.0.1:%1/").arg(puerto).toUtf8().constData());
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(plataforma::EjecutarCurl(m.h), CURLE_COULDNT_CONNECT);
    EXPECT_LT(t.elapsed(), 3000);
}
