// Test main of the data-access layer: a core application (no windows) around the
// GoogleTest run.
#include "support/soporte.h"

#include <QCoreApplication>
#include <QLocale>
#include <clocale>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // A home, configuration and default font of this run's own.
    soporte::EntornoPropio();
    // Tests find their reviewed files under the source folder, whatever folder they run in.
    if (qEnvironmentVariableIsEmpty("KAL_SOURCE_DIR")) qputenv("KAL_SOURCE_DIR", KAL_CARPETA_FUENTE);
    QCoreApplication app(argc, argv);
    // The program's regional form on a workstation without regional settings, whatever
    // the machine running the tests is set to; the C library's numbers stay invariant.
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Argentina));
    std::setlocale(LC_NUMERIC, "C");
    soporte::PrepararPruebasDeMuerte();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
