#pragma once
// Network operations (FTP, SMTP) that never freeze the window and never wait without a
// limit: the transfer runs on a worker thread while the calling thread goes on handling
// its events; after a moment a box offers to cancel. An operation ends when nothing
// has moved on its connections (no command, no answer, no byte of data, either way)
// for the limit; a transfer that keeps moving, however slowly, is never cut. The
// worker waits only while the library waits for its connections or its own timer, and
// wakes as soon as either has something for it; the operation is looked at after
// every step of the library and every IntervaloMirada at the latest, so a stall or a
// cancel ends it within that interval.
//
// The goodbye to a server (the QUIT when a handle is cleaned up) never holds the
// window: it is said on a thread of its own, which the program waits for at its end
// after dropping the connections still waiting for an answer.
#include <QByteArray>
#include <QString>
#include <curl/curl.h>

#include <chrono>
#include <functional>

class QWidget;

namespace plataforma {

// Seconds without progress after which an operation gives up: the environment
// setting KALDORINE_RED_SEGUNDOS (1 to 3600), else 30.
int LimiteSinProgreso();

// The clock the network waits count the limit and the looks on (steady). Tests move
// it forward to make a limit or a look's interval pass without waiting for it (the
// operations under way see it at once), or stop it, so that only their moves count.
std::chrono::steady_clock::time_point AhoraRed();
void AdelantarRelojRed(std::chrono::milliseconds ms);
void DetenerRelojRed(bool detenido);

// The longest time an operation runs without being looked at (its stall and its cancel
// are seen at the first look).
inline constexpr std::chrono::milliseconds IntervaloMirada{250};

// What a look at a running operation knows of the wait before it.
struct MiradaRed {
    // The wait before it ended by time alone: the look's interval passed on the clock
    // above, or the library's own timer came due, with nothing come on the connections
    // and no cancel.
    bool porTiempo = false;
};

struct EsperaRed {
    // What the box says while the operation runs.
    QString texto = QStringLiteral("Esperando la respuesta del servidor…");
    // Seconds without progress; 0 takes LimiteSinProgreso().
    int limiteSegundos = 0;
    // Milliseconds before the box with "Cancelar" shows (the quick operations show nothing).
    int demoraCaja = 400;
    // What the library tells of the exchange (its debug stream), on the worker thread.
    std::function<void(curl_infotype, const char*, size_t)> alDepurar;
    // At each look at the operation (on the worker thread), before its limit and its
    // cancel are checked.
    std::function<void(const MiradaRed&)> alMirar;
    // The lines the server had sent on the operation's connection that the library left
    // unread, one call each (on the worker thread): after a failure to send or receive
    // (CURLE_SEND_ERROR, CURLE_RECV_ERROR) the library drops the connection without
    // reading what waits there, such as an FTP server's refusal of a transfer sent
    // before it cut the data connection. What is there, or comes within
    // PlazoRespuestaPendiente, is read then; nothing is read when this is not set.
    std::function<void(const QByteArray&)> alRespuestaPendiente;
    // Asked (on the worker thread) when the operation ended well or with CURLE_PARTIAL_FILE:
    // whether a command is still without its answer, because the library took a line the
    // server sent unasked for one. The answers left unread are then read as above.
    std::function<bool()> faltaRespuesta;
};

// The longest an operation's failure waits for the server's answer it left unread
// (EsperaRed::alRespuestaPendiente): on the worker thread, the window going on.
inline constexpr std::chrono::milliseconds PlazoRespuestaPendiente{1000};

// libcurl's global set-up, done once for the program (every handle below does it).
void IniciarCurl();

// The one owner of a libcurl easy handle. Its end (or Despedir) hands the handle to
// the goodbye thread: the QUIT of a connection still open never holds the caller.
class ManijaCurl {
public:
    ManijaCurl();
    ~ManijaCurl() { Despedir(); }
    ManijaCurl(ManijaCurl&& o) noexcept : h_(o.h_) { o.h_ = nullptr; }
    ManijaCurl& operator=(ManijaCurl&& o) noexcept;
    ManijaCurl(const ManijaCurl&) = delete;
    ManijaCurl& operator=(const ManijaCurl&) = delete;

    CURL* get() const { return h_; }
    explicit operator bool() const { return h_ != nullptr; }
    // Says goodbye on the goodbye thread; the handle is gone afterwards.
    void Despedir();

private:
    CURL* h_ = nullptr;
};

// Applies the limits to `h` and performs it. With a QApplication and called from its
// thread, the transfer runs on a worker thread while events are handled; otherwise it
// runs in place with the same limits. The handle's callbacks run on the worker
// thread: they must touch no window. The connection a handle made is kept for its
// next operation (logged in) until the handle is closed with CerrarCurl (as
// ManijaCurl does): a handle run here is never cleaned up by curl_easy_cleanup alone. Returns the
// library's code: CURLE_OPERATION_TIMEDOUT after the limit without progress,
// CURLE_ABORTED_BY_CALLBACK when the operator cancelled. After either, the connection
// is dropped without a goodbye (the next operation connects anew). When the library
// could not run the operation at all (its multi interface failed), CURLE_FAILED_INIT
// (CURLE_OUT_OF_MEMORY when memory ran out), and FallaEjecucionCurl tells why.
CURLcode EjecutarCurl(CURL* h, const EsperaRed& espera = {});

// libcurl's own text for why the last EjecutarCurl of `h` could not be run (its multi
// interface failed); empty when it ran, whatever the exchange's outcome.
QString FallaEjecucionCurl(CURL* h);

// Local work of a network operation that may take a while (a large download made
// safe on disk) run as the operations are: on a worker thread while the calling
// thread handles its events, with a box saying `texto` after a moment (no "Cancelar":
// the work ends by itself). In place without a QApplication or off its thread.
void EjecutarAparte(const std::function<void()>& trabajo, const QString& texto);

// Hands the handle to the goodbye thread, which cleans it up (curl_easy_cleanup: the
// QUIT of a connection still open, its answer waited for no longer than the limit).
// Returns at once; the handle is gone afterwards.
void CerrarCurl(CURL* h);

// Drops the connection the handle's last operation used, without a goodbye: for a
// server that stalled or an operation the operator cancelled, whose connection is of
// no further use. The library then finds it dead: the next operation connects anew,
// and the cleanup's QUIT fails at once instead of waiting for a silent server.
void SoltarConexionCurl(CURL* h);

// Whether the server closed the connection kept from the handle's last operation while
// it rested (it said goodbye, as an FTP server's "421" on idleness, or just closed it):
// anything the server sent unasked on a resting connection is read and the connection
// dropped, so the next operation connects anew at once instead of taking that goodbye
// for an answer. Call it between operations only.
bool SoltarConexionCerradaCurl(CURL* h);

// Applies only the limits (for a handle driven by the caller).
void FijarLimitesCurl(CURL* h, int limiteSegundos = 0);

// Goodbyes still waiting for their server.
int DespedidasPendientes();
// Waits until every goodbye under way has ended (each within its limit).
void EsperarDespedidas();
// Drops the connections of the goodbyes still waiting and waits for their thread:
// the program's end (also done when the program's statics are destroyed).
void TerminarDespedidas();

// For tests: the box of the running operation (nullptr when none shows).
QWidget* CajaEsperaRed();

}  // namespace plataforma
