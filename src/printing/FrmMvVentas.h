#pragma once
// The serial line of the ticket printer and the hidden window that holds it.
#include <QByteArray>
#include <QSerialPort>
#include <QString>
#include <QWidget>

// The serial port as the ticket uses it: a port number, open, send, close. Failures
// raise plataforma::ErrorVB.
class PuertoComandera {
public:
    virtual ~PuertoComandera() = default;
    virtual void FijarCommPort(int numero) = 0;  // error 8002 for a number below 1
    virtual int CommPort() const = 0;
    virtual void Abrir() = 0;                    // error 8002 when the device cannot be opened
    virtual void Cerrar() = 0;                   // nothing when it is closed
    virtual bool Abierto() const = 0;
    virtual void Output(const QByteArray& bytes) = 0;  // error 8018 when closed
    // Finishes `bytes`, the last Output, which failed: what of it had not gone out goes
    // out, once. A port that keeps nothing back hands all of it over again.
    virtual void Reanudar(const QByteArray& bytes) { Output(bytes); }
};

// The device of port COMn: the key "COMn" of the section [PuertosSerie] of ORVIMEN.INI
// when it is set ("COM3=/dev/ttyUSB0"), else the n-th serial port of the workstation
// (ports in the order of their device paths); "" when there is none.
QString DispositivoPuertoSerie(int numero);

// The hidden window ("Form1") that holds the ticket printer's serial port MSComm1:
// 9600 baud, 8 data bits, no parity, one stop bit, no flow control. Bytes handed to
// Output are on their way to the device when it returns; nothing is read back. An
// Output the device does not take within 5 seconds fails (error 8020) with its bytes
// still queued in the port; Reanudar then waits for those instead of queueing them
// again. Each failure's text tells that failure, never an earlier one.
class FrmMvVentas : public QWidget, public PuertoComandera {
    Q_OBJECT
public:
    explicit FrmMvVentas(QWidget* parent = nullptr);

    void FijarCommPort(int numero) override;
    int CommPort() const override { return commPort_; }
    void Abrir() override;
    void Cerrar() override;
    bool Abierto() const override;
    void Output(const QByteArray& bytes) override;
    void Reanudar(const QByteArray& bytes) override;

    // Kept for the callers of the sales window; they do nothing.
    void AgregoRegargo(const QVariant& cualquierimporte);
    void AnulacionCompleta(const QString& TC, const QString& Sucursal, const QString& Numero, const QString& Letra);

private:
    // Waits until the port has handed every queued byte to the device.
    void Vaciar();
    QString TextoError(const QString& sinError) const;

    QSerialPort MSComm1;
    int commPort_ = 1;
    bool enCola_ = false;  // the last Output failed with its bytes still queued in the port
};

// The program-wide window, created on first use and kept, hidden, while the program
// runs.
FrmMvVentas& gFrmMvVentas();

// The port the tickets go to: the hidden window's, unless one was set (tests; nullptr
// restores the window's).
PuertoComandera& PuertoTickets();
void FijarPuertoTickets(PuertoComandera* puerto);
