// The program: starts on the parameter line the suite's programs pass each other.
#include "invoicing/FrmKaldorine.h"
#include "platform/dialogos.h"

#include <QApplication>

int main(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    QApplication::setApplicationName("Kaldorine");
    plataforma::ServicioDialogos::Instalar(std::make_shared<plataforma::DialogosQt>());
    // The main window's load runs the start-up (and ends the program when no
    // connection opens).
    FrmKaldorine w;
    w.showMaximized();
    return app.exec();
}
