#pragma once
// Network operations (FTP, SMTP) that never freeze the window and never wait without a
// limit: the transfer runs on a worker thread while the calling thread goes on handling
// its events; after a moment a box offers to cancel; the library gives up after a time
// without progress (a stalled server), but a transfer that keeps moving always finishes.
#include <QString>
#include <curl/curl.h>

class QWidget;

namespace plataforma {

// Seconds without progress after which an operation gives up: the environment
// setting KALDORINE_RED_SEGUNDOS (1 to 3600), else 30.
int LimiteSinProgreso();

struct EsperaRed {
    // What the box says while the operation runs.
    QString texto = QStringLiteral("Esperando la respuesta del servidor…");
    // Seconds without progress; 0 takes LimiteSinProgreso().
    int limiteSegundos = 0;
    // Milliseconds before the box with "Cancelar" shows (the quick operations show nothing).
    int demoraCaja = 400;
};

// Applies the limits to `h` (connect, server answers, transfer speed) and performs it.
// With a QApplication and called from its thread, the transfer runs on a worker thread
// while events are handled; otherwise it runs in place with the same limits. The
// handle's callbacks run on the worker thread: they must touch no window. Returns
// the library's code: CURLE_OPERATION_TIMEDOUT after the limit without progress,
// CURLE_ABORTED_BY_CALLBACK when the operator cancelled.
CURLcode EjecutarCurl(CURL* h, const EsperaRed& espera = {});

// Cleans the handle up (curl_easy_cleanup), which says goodbye on a connection still
// open (an SMTP or FTP QUIT): on a worker thread while events are handled, as above,
// the server's answer waited for no longer than the limit the handle's last operation
// had; the box's "Cancelar" drops the connection without waiting. The handle is gone
// afterwards.
void CerrarCurl(CURL* h, const EsperaRed& espera = {QStringLiteral("Cerrando la conexión con el servidor…")});

// Drops the connection the handle's last operation used, without a goodbye: for a
// server that stalled or an operation the operator cancelled, whose connection is of
// no further use. The library then finds it dead: the next operation connects anew,
// and the cleanup's QUIT fails at once instead of waiting for a silent server.
void SoltarConexionCurl(CURL* h);

// Applies only the limits (for a handle driven by the caller).
void FijarLimitesCurl(CURL* h, int limiteSegundos = 0);

// For tests: the box of the running operation (nullptr when none shows).
QWidget* CajaEsperaRed();

}  // namespace plataforma
