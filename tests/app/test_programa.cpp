// The program's executable, started as the suite starts it: on a parameter line
// naming the embedded server, against the demo database.
#include "platform/ado/ado.h"
#include "support/soporte.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

namespace {

class Programa : public soporte::PruebaConCarpeta {};

int FilasAcceso(const QString& archivo) {
    try {
        auto cn = ado::Connection::Crear();
        cn->Open("PROVIDER=SQLOLEDB;Server=(localdb);Database =" + archivo + ";UId=sa;Pwd=;");
        return cn->Execute("SELECT COUNT(*) FROM Control_Acceso")->Fields(0).Value().toInt();
    } catch (const plataforma::ErrorVB&) {
        return -1;
    }
}

}  // namespace

TEST_F(Programa, ArrancaSobreLaBaseDemoConLaLineaDeParametros) {
    const QString archivo = soporte::CrearDemo("DEMO");
    const int antes = FilasAcceso(archivo);
    ASSERT_GE(antes, 0);

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KALDORINE_DATA", Carpeta());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    env.insert("TEMP", Carpeta());
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(Carpeta());
    p.start(KAL_PROGRAMA, {" ; @server=(localdb); @dbname=DEMO; @usuario=admin; @Password=; @ParametroAdicional=; "
                           "velb@ ; @UsuarioLogeado = admin; @Caja=1;"});
    ASSERT_TRUE(p.waitForStarted(30000));
    // Start-up writes its access-log row once it is connected; wait for it (bounded).
    QElapsedTimer t;
    t.start();
    int despues = antes;
    while (t.elapsed() < 60000 && p.state() == QProcess::Running && (despues = FilasAcceso(archivo)) <= antes)
        QThread::msleep(200);
    const bool vivo = p.state() == QProcess::Running;
    p.kill();
    p.waitForFinished(10000);
    EXPECT_TRUE(vivo) << "the program ended during start-up: " << p.readAllStandardError().toStdString();
    EXPECT_EQ(despues, antes + 1);
}
