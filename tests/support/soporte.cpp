#include "support/soporte.h"

#include "demo/demo.h"
#include "platform/entorno.h"

#include <QDir>
#include <QFile>

namespace soporte {

void PruebaConCarpeta::SetUp() {
    dir_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(dir_->isValid());
    datosAnterior_ = qgetenv("KALDORINE_DATA");
    qputenv("KALDORINE_DATA", QFile::encodeName(dir_->path()));
    using plataforma::Entorno;
    Entorno::Restablecer();
    Entorno::FijarReloj([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 30, 0)); });
    Entorno::FijarNombreComputadora("PC-PRUEBA");
    Entorno::FijarUsuarioEstacion("operador");
    QDir().mkpath(dir_->path() + "/usuario");
    QDir().mkpath(dir_->path() + "/programa");
    Entorno::FijarCarpetaPredeterminada(dir_->path() + "/usuario");
    Entorno::FijarCarpetaPrograma(dir_->path() + "/programa");
}

void PruebaConCarpeta::TearDown() {
    plataforma::Entorno::Restablecer();
    if (datosAnterior_.isNull()) qunsetenv("KALDORINE_DATA");
    else qputenv("KALDORINE_DATA", datosAnterior_);
    dir_.reset();
}

ado::ConnectionPtr AbrirEmbebida(const QString& archivo) {
    auto cn = ado::Connection::Crear();
    cn->Open("PROVIDER=SQLOLEDB;Server=(localdb);Database =" + archivo + ";UId=sa;Pwd=;Crear=1;");
    return cn;
}

QString CrearDemo(const QString& nombre) {
    const QString archivo = ado::ArchivoBaseEmbebida(nombre);
    const QString e = demo::CrearBaseDemo(archivo);
    if (!e.isEmpty()) ADD_FAILURE() << "demo database: " << e.toStdString();
    const QString e2 = demo::CrearBaseEstadisticas(ado::ArchivoBaseEmbebida("QV_ESTADISTICAS"));
    if (!e2.isEmpty()) ADD_FAILURE() << "statistics database: " << e2.toStdString();
    return archivo;
}

QByteArray LeerArchivo(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

}  // namespace soporte
