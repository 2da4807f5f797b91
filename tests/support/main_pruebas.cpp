// Test main: a headless QApplication around the GoogleTest run.
#include "platform/idioma.h"
#include "support/soporte.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // A home, configuration and default font of this run's own.
    soporte::EntornoPropio();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Tests find their reviewed files under the source folder, whatever folder they run in.
    if (qEnvironmentVariableIsEmpty("KAL_SOURCE_DIR")) qputenv("KAL_SOURCE_DIR", KAL_CARPETA_FUENTE);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);  // the browser windows need it
    QApplication app(argc, argv);
    // The program's regional form, as the program decides it on a workstation without
    // regional settings, whatever the machine running the tests is set to.
    plataforma::FijarLocalePrograma(QLocale::c());
    soporte::PrepararPruebasDeMuerte();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
