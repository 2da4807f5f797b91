/*
 * Drives the ticket printer's serial line: a port number is set, turned into a device when the
 * port is opened, and then blocks of bytes are written and waited for until the device has taken
 * them. Output queues the bytes and Vaciar waits for them. When a wait runs out, enCola_ records
 * that the bytes are still in the port's buffer, so Reanudar waits for them instead of writing
 * them twice. Abrir and Cerrar clear that flag. Callers reach the port through PuertoTickets,
 * which returns the port set by FijarPuertoTickets or else the single hidden window.
 */
#include "printing/FrmMvVentas.h"

#include "platform/error.h"
#include "platform/lib/LibIni.h"

#include <QPointer>
#include <QSerialPortInfo>
#include <algorithm>

namespace {

constexpr long ErrPuertoNoValido = 8002;
constexpr long ErrPuertoCerrado = 8018;
constexpr long ErrEscritura = 8020;
constexpr int kEsperaEscrituraMs = 5000;

// Holds the port set by FijarPuertoTickets. As a function-local static it is nullptr on first use,
// whatever order globals are initialised in.
PuertoComandera*& PuertoFijado() {
    static PuertoComandera* p = nullptr;
    return p;
}

}  // namespace

// A device set in the ini file wins over detection. Otherwise the detected ports are sorted by
// device path, so a number names the same device while the set of ports stays the same. With two
// ports found, 2 gives the second path in sorted order and 3 gives an empty string.
QString DispositivoPuertoSerie(int numero) {
    if (numero < 1) return QString();
    const QString clave = QStringLiteral("COM") + QString::number(numero);
    const QString fijado = gLibIni().LeerIni(QStringLiteral("ORVIMEN.INI"), QStringLiteral("PuertosSerie"), clave).trimmed();
    if (!fijado.isEmpty()) return fijado;
    QStringList dispositivos;
    for (const QSerialPortInfo& p : QSerialPortInfo::availablePorts()) dispositivos << p.systemLocation();
    std::sort(dispositivos.begin(), dispositivos.end());
    return numero <= dispositivos.size() ? dispositivos.at(numero - 1) : QString();
}

FrmMvVentas::FrmMvVentas(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("Form1"));
    // WA_DontShowOnScreen keeps the window off screen even if it is shown.
    setAttribute(Qt::WA_DontShowOnScreen);
}

void FrmMvVentas::FijarCommPort(int numero) {
    if (numero < 1) throw plataforma::ErrorVB(ErrPuertoNoValido, QStringLiteral("Número de puerto no válido"));
    commPort_ = numero;
}

void FrmMvVentas::Abrir() {
    // Resolved at each open, so a changed setting or a newly plugged port is picked up on the next
    // Abrir.
    const QString dispositivo = DispositivoPuertoSerie(commPort_);
    if (dispositivo.isEmpty())
        throw plataforma::ErrorVB(ErrPuertoNoValido, QStringLiteral("Número de puerto no válido"));
    // Reopening closes first, which drops anything still queued; that is why enCola_ is cleared.
    // The error is cleared so that TextoError reports only this open's failure.
    if (MSComm1.isOpen()) MSComm1.close();
    enCola_ = false;
    MSComm1.clearError();
    MSComm1.setPortName(dispositivo);
    if (!MSComm1.open(QIODevice::ReadWrite))
        throw plataforma::ErrorVB(ErrPuertoNoValido, QStringLiteral("Número de puerto no válido (") + dispositivo +
                                                         QStringLiteral(": ") + TextoError(QStringLiteral("no se pudo abrir")) +
                                                         QStringLiteral(")"));
    const bool ok = MSComm1.setBaudRate(QSerialPort::Baud9600) && MSComm1.setDataBits(QSerialPort::Data8) &&
                    MSComm1.setParity(QSerialPort::NoParity) && MSComm1.setStopBits(QSerialPort::OneStop) &&
                    MSComm1.setFlowControl(QSerialPort::NoFlowControl);
    if (!ok) {
        // Taken before closing, so the text describes the failed setting and not the close.
        const QString error = TextoError(QStringLiteral("no se pudo configurar"));
        MSComm1.close();
        throw plataforma::ErrorVB(ErrPuertoNoValido, QStringLiteral("Número de puerto no válido (") + dispositivo +
                                                         QStringLiteral(": ") + error + QStringLiteral(")"));
    }
}

void FrmMvVentas::Cerrar() {
    enCola_ = false;
    if (MSComm1.isOpen()) MSComm1.close();
}

bool FrmMvVentas::Abierto() const { return MSComm1.isOpen(); }

// The text of the port's error in the operation just made (the error is cleared
// before each one), or `sinError` when the port reports none. The texts are the
// program's own: the port's error string may carry a system error left over from an
// earlier call (after a hang-up it said "File exists").
QString FrmMvVentas::TextoError(const QString& sinError) const {
    switch (MSComm1.error()) {
        // TimeoutError falls back to sinError because a wait that runs out in Vaciar leaves that
        // error, and the caller's own text ("no tomó los datos en 5 segundos") says more.
        case QSerialPort::NoError:
        case QSerialPort::TimeoutError: return sinError;
        case QSerialPort::DeviceNotFoundError: return QStringLiteral("el dispositivo no existe");
        case QSerialPort::PermissionError: return QStringLiteral("sin permiso sobre el dispositivo o en uso por otro programa");
        case QSerialPort::OpenError: return QStringLiteral("el puerto ya está abierto");
        case QSerialPort::WriteError: return QStringLiteral("el dispositivo no aceptó los datos");
        // Nothing is read from the printer: a failed read is the line going away.
        case QSerialPort::ReadError:
        case QSerialPort::ResourceError: return QStringLiteral("se perdió la conexión con la impresora");
        case QSerialPort::UnsupportedOperationError: return QStringLiteral("el dispositivo no admite la configuración");
        case QSerialPort::NotOpenError: return QStringLiteral("el puerto no está abierto");
        default: return QStringLiteral("error del puerto serie");
    }
}

void FrmMvVentas::Output(const QByteArray& bytes) {
    if (!MSComm1.isOpen())
        throw plataforma::ErrorVB(ErrPuertoCerrado, QStringLiteral("Operación válida sólo cuando el puerto está abierto"));
    MSComm1.clearError();
    // write returns how many bytes were queued. A short or negative count fails with 8020 before
    // any wait.
    if (MSComm1.write(bytes) != bytes.size())
        throw plataforma::ErrorVB(ErrEscritura, QStringLiteral("Error de escritura en el puerto: ") +
                                                    TextoError(QStringLiteral("el puerto no tomó los datos")));
    Vaciar();
}

void FrmMvVentas::Reanudar(const QByteArray& bytes) {
    // The failed output is still queued: it goes out from where it stopped.
    if (enCola_ && MSComm1.isOpen()) {
        MSComm1.clearError();
        Vaciar();
        return;
    }
    // Otherwise the whole block is written again, as when nothing stayed queued; on a closed port
    // this raises 8018.
    Output(bytes);
}

void FrmMvVentas::Vaciar() {
    // Handed to the device before returning, so that closing the port loses nothing.
    enCola_ = false;
    // waitForBytesWritten can return after only part of the buffer has gone out, hence the loop.
    // Each wait gets 5000 ms, so a slow device that keeps taking bytes never times out. The
    // message shows 5000 / 1000 = 5 seconds.
    while (MSComm1.bytesToWrite() > 0) {
        if (!MSComm1.waitForBytesWritten(kEsperaEscrituraMs)) {
            // Set only while the port is still open with bytes left, so Reanudar never waits on a
            // port whose queue is gone.
            enCola_ = MSComm1.isOpen() && MSComm1.bytesToWrite() > 0;
            throw plataforma::ErrorVB(
                ErrEscritura, QStringLiteral("Error de escritura en el puerto: ") +
                                  TextoError(QStringLiteral("la impresora no tomó los datos en %1 segundos")
                                                 .arg(kEsperaEscrituraMs / 1000)));
        }
    }
}

void FrmMvVentas::AgregoRegargo(const QVariant&) {}

void FrmMvVentas::AnulacionCompleta(const QString&, const QString&, const QString&, const QString&) {}

FrmMvVentas& gFrmMvVentas() {
    static QPointer<FrmMvVentas> ventana;
    // QPointer turns null if the window is destroyed, so the next call builds a new one instead of
    // returning a dangling reference.
    if (!ventana) ventana = new FrmMvVentas();
    return *ventana;
}

PuertoComandera& PuertoTickets() {
    if (PuertoFijado()) return *PuertoFijado();
    return gFrmMvVentas();
}

void FijarPuertoTickets(PuertoComandera* puerto) { PuertoFijado() = puerto; }
