#pragma once
// The mail component of the sending window: one SMTP session (libcurl) opened by
// Conectar and used by every message of a send run; each message is started by Crear,
// filled through its members and sent by Enviar.
//
// Every step (connection and login, each message) runs through the network wait: the
// window keeps handling its events, a box offers to cancel, and a server silent for
// the limit KALDORINE_RED_SEGUNDOS (default 30 s), after any command (MAIL, RCPT,
// DATA...) or in the middle of the data, costs that limit once; a large message that
// keeps moving, however slowly, is never cut. The goodbye (QUIT) is said on the
// network layer's goodbye thread and never holds the window.
//
// Security policy:
// - the port the connection goes to decides the mode: 465 is implicit TLS, 587
//   requires STARTTLS, any other port (25) uses STARTTLS when the server offers it;
// - a user and password are never sent over an unencrypted connection: to a host that
//   is not a loopback address, STARTTLS becomes required whenever there is a login;
// - the server's certificate is always verified (the system's authorities, or the CA
//   file of the configuration); verification is never switched off.
//
// Configuration (environment), for a site's own relay or a test server:
//   KALDORINE_SMTP_SERVIDOR  host that replaces the one of the account or provider
//   KALDORINE_SMTP_PUERTO    port that replaces the one given to Conectar
//   KALDORINE_SMTP_TLS       "implicito", "starttls" or "opcional": replaces the mode the
//                            port gives (the login rule above still applies)
//   KALDORINE_SMTP_CA        file of trusted authorities (PEM)
#include "platform/error.h"
#include "platform/red.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CorreoSmtp {
public:
    enum class ModoTls { Implicito, Requerido, SiSeOfrece };
    struct Ajustes {
        QString servidor;
        int puerto = 0;
        std::optional<ModoTls> tls;
        QString ca;
        static Ajustes DeConfiguracion();
    };

    // Errors raised by Enviar (numbers of the send's error table).
    static constexpr long ErrSinConexion = -2147220973L;     // the server cannot be reached
    static constexpr long ErrClaveIncorrecta = -2147220975L; // login refused

    explicit CorreoSmtp(Ajustes ajustes = Ajustes::DeConfiguracion());
    ~CorreoSmtp();
    CorreoSmtp(const CorreoSmtp&) = delete;
    CorreoSmtp& operator=(const CorreoSmtp&) = delete;

    // Opens the session and logs in (when `usuario` is not empty). False when the
    // server cannot be reached, the TLS rule cannot be met or the login is refused.
    bool Conectar(const QString& host, const QString& usuario, const QString& clave, int32_t puerto);
    // Starts a new, empty message (false before a successful Conectar).
    bool Crear();
    // The current message.
    QString Remitente;    // From (and the envelope sender)
    QString ResponderA;   // Reply-To
    QString Motivo;       // subject
    QString MensajeTexto; // plain body
    QString MensajeHTML;  // HTML body
    // A recipient; false for an empty or malformed address.
    bool AgregarDestinatario(const QString& direccion);
    // A file to attach; false when it cannot be read.
    bool Adjuntar(const QString& ruta);
    // Sends the current message. False when the server refuses it, does not answer
    // within the limit or the operator cancels; raises plataforma::ErrorVB
    // (ErrSinConexion, ErrClaveIncorrecta) when the server can no longer be reached or
    // refuses the login.
    bool Enviar();

    // The reason of the last failure, in Spanish with the library's and the server's
    // words (no password in it).
    QString UltimoError() const { return error_; }
    // True when the operator cancelled the last step.
    bool Cancelado() const { return cancelado_; }
    // The mode a port gives.
    static ModoTls ModoPorPuerto(int puerto);
    // The message as it goes out (headers and MIME body), for the current members.
    QByteArray Componer() const;

private:
    struct Adjunto {
        QString nombre;
        QByteArray datos;
    };
    void Preparar(const QString& host, int puerto, ModoTls modo);
    // Performs the handle through the network wait; a failure leaves its reason.
    int Ejecutar(const QString& texto);
    plataforma::ManijaCurl curl_;
    Ajustes ajustes_;
    bool conectado_ = false;
    bool creado_ = false;
    QString usuario_, clave_;
    QStringList destinatarios_;
    std::vector<Adjunto> adjuntos_;
    QString error_;
    QByteArray respuesta_;  // the server's last reply line (written by the worker thread)
    bool cancelado_ = false;
};

