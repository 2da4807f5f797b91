// The program: starts on the parameter line the suite's programs pass each other.
#include "platform/dialogos.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kaldorine");
    plataforma::ServicioDialogos::Instalar(std::make_shared<plataforma::DialogosQt>());
    QMainWindow w;
    w.setWindowTitle("Asignacion de Ordenes de Compra a Factura");
    w.showMaximized();
    return app.exec();
}
