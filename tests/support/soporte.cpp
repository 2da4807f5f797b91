#include "support/soporte.h"

#include "demo/demo.h"
#include "platform/ado/dialecto.h"
#include "platform/entorno.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

#include <sqlite3.h>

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

bool EsperarArchivo(const QString& ruta, int limiteMs) {
    if (QFileInfo::exists(ruta)) return true;
    QFileSystemWatcher vigia;
    const QString carpeta = QFileInfo(ruta).absolutePath();
    if (!vigia.addPath(carpeta)) return false;
    QEventLoop bucle;
    QObject::connect(&vigia, &QFileSystemWatcher::directoryChanged, &bucle, [&] {
        if (QFileInfo::exists(ruta)) bucle.quit();
    });
    QTimer limite;
    limite.setSingleShot(true);
    QObject::connect(&limite, &QTimer::timeout, &bucle, &QEventLoop::quit);
    limite.start(limiteMs);
    // Created between the first look and the watch.
    if (!QFileInfo::exists(ruta)) bucle.exec();
    return QFileInfo::exists(ruta);
}

QByteArray LeerArchivo(const QString& ruta) {
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

void VariasEstaciones(const QString& archivo) {
    auto filas = [&](int estaciones, int porEstacion, const QString& prefijo) {
        auto cn = AbrirEmbebida(archivo);
        cn->BeginTrans();
        for (int e = 0; e < estaciones; ++e)
            for (int i = 0; i < porEstacion; ++i)
                cn->Execute(QStringLiteral("INSERT INTO AUX_MV_CPTE (TC, USUARIO, TIPO, IDCOMPROBANTE, IDCOMPLEMENTO, "
                                           "COLUMNA1) VALUES ('FC', '%1-%2|operador', '1', '0009%3A', 0, 'x')")
                                .arg(prefijo)
                                .arg(e)
                                .arg(i % 50, 8, 10, QLatin1Char('0')));
        cn->CommitTrans();
        // The statements that read the station's rows, so that the close finds the
        // table used and refreshes its statistics.
        cn->Execute(QStringLiteral("SELECT COUNT(*) FROM AUX_MV_CPTE WHERE USUARIO = '%1-0|operador' AND TC = 'FC'").arg(prefijo));
        cn->Execute(QStringLiteral("UPDATE AUX_MV_CPTE SET COLUMNA2 = 'y' WHERE USUARIO = '%1-0|operador'").arg(prefijo));
        cn->Close();
    };
    filas(1, 1000, QStringLiteral("PC-SOLA"));
    filas(20, 200, QStringLiteral("PC-OTRA"));
}

QStringList PlanDeConsulta(const ado::ConnectionPtr& cn, const QString& sentencia) {
    // The text the connection runs (the rewrite with its schema).
    const QString texto = cn->TextoMotor(sentencia);
    EXPECT_FALSE(texto.isEmpty()) << ado::dialecto::TraducirSqlite(sentencia).error.toStdString();
    auto* db = static_cast<sqlite3*>(cn->ManejadorNativo());
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = ("EXPLAIN QUERY PLAN " + texto).toUtf8();
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db) << "\n" << sql.constData();
    QStringList r;
    while (st && sqlite3_step(st) == SQLITE_ROW)
        r << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
    return r;
}

}  // namespace soporte
