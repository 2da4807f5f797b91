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

PuertoComandera*& PuertoFijado() {
    static PuertoComandera* p = nullptr;
    return p;
}

}  // namespace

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
    setAttribute(Qt::WA_DontShowOnScreen);
}

void FrmMvVentas::FijarCommPort(int numero) {
    if (numero < 1) throw plataforma::ErrorVB(ErrPuertoNoValido, QStringLiteral("Número de puerto no válido"));
    commPort_ = numero;
}

void FrmMvVentas::Abrir() {
    const QString dispositivo = DispositivoPuertoSerie(commPort_);
    if (dispositivo.isEmpty())
        throw plataforma::ErrorVB(ErrPuertoNoValido, QStringLiteral("Número de puerto no válido"));
    if (MSComm1.isOpen()) MSComm1.close();
    MSComm1.setPortName(dispositivo);
    if (!MSComm1.open(QIODevice::ReadWrite))
        throw plataforma::ErrorVB(ErrPuertoNoValido, QStringLiteral("Número de puerto no válido (") + dispositivo +
                                                         QStringLiteral(": ") + MSComm1.errorString() +
                                                         QStringLiteral(")"));
    const bool ok = MSComm1.setBaudRate(QSerialPort::Baud9600) && MSComm1.setDataBits(QSerialPort::Data8) &&
                    MSComm1.setParity(QSerialPort::NoParity) && MSComm1.setStopBits(QSerialPort::OneStop) &&
                    MSComm1.setFlowControl(QSerialPort::NoFlowControl);
    if (!ok) {
        const QString error = MSComm1.errorString();
        MSComm1.close();
        throw plataforma::ErrorVB(ErrPuertoNoValido, QStringLiteral("Número de puerto no válido (") + dispositivo +
                                                         QStringLiteral(": ") + error + QStringLiteral(")"));
    }
}

void FrmMvVentas::Cerrar() {
    if (MSComm1.isOpen()) MSComm1.close();
}

bool FrmMvVentas::Abierto() const { return MSComm1.isOpen(); }

void FrmMvVentas::Output(const QByteArray& bytes) {
    if (!MSComm1.isOpen())
        throw plataforma::ErrorVB(ErrPuertoCerrado, QStringLiteral("Operación válida sólo cuando el puerto está abierto"));
    if (MSComm1.write(bytes) != bytes.size())
        throw plataforma::ErrorVB(ErrEscritura, QStringLiteral("Error de escritura en el puerto: ") + MSComm1.errorString());
    // Handed to the device before returning, so that closing the port loses nothing.
    while (MSComm1.bytesToWrite() > 0) {
        if (!MSComm1.waitForBytesWritten(kEsperaEscrituraMs))
            throw plataforma::ErrorVB(ErrEscritura,
                                      QStringLiteral("Error de escritura en el puerto: ") + MSComm1.errorString());
    }
}

void FrmMvVentas::AgregoRegargo(const QVariant&) {}

void FrmMvVentas::AnulacionCompleta(const QString&, const QString&, const QString&, const QString&) {}

FrmMvVentas& gFrmMvVentas() {
    static QPointer<FrmMvVentas> ventana;
    if (!ventana) ventana = new FrmMvVentas();
    return *ventana;
}

PuertoComandera& PuertoTickets() {
    if (PuertoFijado()) return *PuertoFijado();
    return gFrmMvVentas();
}

void FijarPuertoTickets(PuertoComandera* puerto) { PuertoFijado() = puerto; }
