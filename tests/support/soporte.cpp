/*
 * Bodies of the shared test helpers: a per-run environment (home, XDG folders, fontconfig file),
 * the death-test set-up, a per-test data folder, and helpers that start this program again, wait
 * for files or talk to SQLite directly. The mains call EntornoPropio before the application object
 * and PrepararPruebasDeMuerte before GoogleTest reads its flags. PruebaConCarpeta::SetUp and
 * TearDown bracket each test: they save and restore the two environment variables they change and
 * reset the workstation held by plataforma::Entorno. A re-run started here takes the current
 * process environment, so it inherits the home and test-folder variables set here.
 */
#include "support/soporte.h"

#include "platform/ado/dialecto.h"
#include "platform/entorno.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QTimer>

#include <memory>
#include <thread>
#include <vector>

#include <sqlite3.h>

namespace soporte {

QString FamiliaDePrueba() {
    const QString familia = qEnvironmentVariable("KAL_FAMILIA_PRUEBAS");
    return familia.isEmpty() ? QStringLiteral("DejaVu Sans") : familia;
}

void EntornoPropio() {
    // Static so the temporary home lives for the whole run and is removed at exit. A run started
    // by this one finds KAL_HOGAR_PRUEBAS naming an existing folder and reuses it instead of
    // making its own.
    static std::unique_ptr<QTemporaryDir> hogar;
    QString carpeta = qEnvironmentVariable("KAL_HOGAR_PRUEBAS");
    if (carpeta.isEmpty() || !QFileInfo(carpeta).isDir()) {
        hogar = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/kal-hogar-XXXXXX"));
        // If no temporary folder can be made, nothing is set, not even FONTCONFIG_FILE.
        if (!hogar->isValid()) return;
        carpeta = hogar->path();
        qputenv("KAL_HOGAR_PRUEBAS", QFile::encodeName(carpeta));
        qputenv("HOME", QFile::encodeName(carpeta));
        for (const char* v : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
            // The middle part of the name, lower-cased, names the subfolder: "XDG_CONFIG_HOME"
            // gives carpeta + "/config".
            const QString sub = carpeta + u'/' + QString::fromLatin1(v).section(u'_', 1, 1).toLower();
            QDir().mkpath(sub);
            qputenv(v, QFile::encodeName(sub));
        }
    }
    // The machine's own fontconfig, with the test family first wherever a window asks
    // for the default (sans-serif) face.
    const QString familia = FamiliaDePrueba().toHtmlEscaped();
    // One file per family: "DejaVu Sans" gives "fuentes-DejaVuSans.conf", so changing
    // KAL_FAMILIA_PRUEBAS yields a separate file rather than a stale one.
    const QString ruta = carpeta + QStringLiteral("/fuentes-") + QString(familia).remove(u' ') + QStringLiteral(".conf");
    QFile conf(ruta);
    // Written only when missing, so runs sharing the home reuse the first run's file.
    if (!conf.exists() && conf.open(QIODevice::WriteOnly)) {
        conf.write(QStringLiteral(
                       "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n"
                       "  <include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>\n"
                       "  <match target=\"pattern\">\n"
                       "    <test qual=\"any\" name=\"family\"><string>sans-serif</string></test>\n"
                       "    <edit name=\"family\" mode=\"prepend_first\" binding=\"strong\"><string>%1</string></edit>\n"
                       "  </match>\n</fontconfig>\n")
                       .arg(familia)
                       .toUtf8());
        conf.close();
    }
    qputenv("FONTCONFIG_FILE", QFile::encodeName(ruta));
}

void PrepararPruebasDeMuerte() {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (qEnvironmentVariableIsEmpty("KAL_HILO_ASIGNANDO")) return;
    // Detached and endless. Each step replaces one of 64 slots, freeing the block held there, with
    // sizes from 16 to 4111 bytes: i = 111 gives 16 + 4107 % 4096 = 27. It yields once every 1024
    // steps.
    std::thread([] {
        std::vector<std::unique_ptr<char[]>> bloques(64);
        for (std::size_t i = 0;; ++i) {
            bloques[i % bloques.size()] = std::make_unique<char[]>(16 + (i * 37) % 4096);
            if (i % 1024 == 0) std::this_thread::yield();
        }
    }).detach();
}

namespace {
// GoogleTest sets this flag only in the run it starts to execute one death test.
bool EsHijoDePruebaDeMuerte() { return !GTEST_FLAG_GET(internal_run_death_test).empty(); }
}  // namespace

void PruebaConCarpeta::SetUp() {
    // qgetenv gives a null array when the variable is unset, which TearDown tells apart from an
    // empty value.
    carpetaAnterior_ = qgetenv("KAL_CARPETA_PRUEBA");
    const QString delPadre = qEnvironmentVariable("KAL_CARPETA_PRUEBA");
    // Only a death-test child whose parent's folder still exists reuses it. dir_ stays empty, so
    // the child never deletes the parent's folder.
    if (EsHijoDePruebaDeMuerte() && !delPadre.isEmpty() && QFileInfo(delPadre).isDir()) {
        carpeta_ = delPadre;
    } else {
        dir_ = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(dir_->isValid());
        carpeta_ = dir_->path();
        qputenv("KAL_CARPETA_PRUEBA", QFile::encodeName(carpeta_));
    }
    datosAnterior_ = qgetenv("KALDORINE_DATA");
    qputenv("KALDORINE_DATA", QFile::encodeName(carpeta_));
    using plataforma::Entorno;
    // Cleared first so nothing fixed by an earlier test carries over.
    Entorno::Restablecer();
    Entorno::FijarReloj([] { return QDateTime(QDate(2024, 3, 15), QTime(10, 30, 0)); });
    Entorno::FijarNombreComputadora("PC-PRUEBA");
    Entorno::FijarUsuarioEstacion("operador");
    QDir().mkpath(carpeta_ + "/usuario");
    QDir().mkpath(carpeta_ + "/programa");
    Entorno::FijarCarpetaPredeterminada(carpeta_ + "/usuario");
    Entorno::FijarCarpetaPrograma(carpeta_ + "/programa");
}

void PruebaConCarpeta::TearDown() {
    plataforma::Entorno::Restablecer();
    if (datosAnterior_.isNull()) qunsetenv("KALDORINE_DATA");
    else qputenv("KALDORINE_DATA", datosAnterior_);
    if (carpetaAnterior_.isNull()) qunsetenv("KAL_CARPETA_PRUEBA");
    else qputenv("KAL_CARPETA_PRUEBA", carpetaAnterior_);
    // Last, after the variables naming the folder are restored; deleting the QTemporaryDir removes
    // the folder and its contents.
    dir_.reset();
}

ado::ConnectionPtr AbrirEmbebida(const QString& archivo) {
    auto cn = ado::Connection::Crear();
    cn->Open("PROVIDER=SQLOLEDB;Server=(localdb);Database =" + archivo + ";UId=sa;Pwd=;Crear=1;");
    return cn;
}

bool EsperarArchivo(const QString& ruta, int limiteMs) {
    if (QFileInfo::exists(ruta)) return true;
    QFileSystemWatcher vigia;
    const QString carpeta = QFileInfo(ruta).absolutePath();
    // The folder is watched, not the file, because the file does not exist yet. A folder that
    // cannot be watched (for example, a missing one) gives false at once.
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
    // Checked again whether the loop ended because the file appeared or because the timer fired.
    return QFileInfo::exists(ruta);
}

OtraEjecucion EjecutarBajoLocale(const QString& filtro, const QString& locale, const char* variable,
                                 const QString& valor, int limiteMs) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removed so that only LC_ALL and LANG set the child's locale.
    for (const char* v : {"LC_NUMERIC", "LC_TIME", "LC_MONETARY", "LC_MESSAGES", "LANGUAGE"}) env.remove(v);
    env.insert(QStringLiteral("LC_ALL"), locale);
    env.insert(QStringLiteral("LANG"), locale);
    env.insert(QString::fromLatin1(variable), valor);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess hijo;
    hijo.setProcessEnvironment(env);
    hijo.setProcessChannelMode(QProcess::MergedChannels);
    hijo.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filtro});
    OtraEjecucion r;
    r.terminada = hijo.waitForFinished(limiteMs);
    r.codigo = hijo.exitCode();
    r.salida = QString::fromUtf8(hijo.readAll());
    return r;
}

std::vector<OtraEjecucion> EjecutarALaVez(const QString& filtro, const char* variable, const QString& valor, int veces,
                                          int limiteMs) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(variable), valor);
    // All runs start before any is waited on, so they overlap. Each wait has its own limiteMs from
    // when it begins, so the total can reach veces × limiteMs.
    const std::unique_ptr<QProcess[]> hijos(new QProcess[static_cast<size_t>(veces)]);
    for (int i = 0; i < veces; ++i) {
        hijos[i].setProcessEnvironment(env);
        hijos[i].setProcessChannelMode(QProcess::MergedChannels);
        hijos[i].start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + filtro});
    }
    std::vector<OtraEjecucion> r(static_cast<size_t>(veces));
    for (int i = 0; i < veces; ++i) {
        r[i].terminada = hijos[i].waitForFinished(limiteMs);
        r[i].codigo = hijos[i].exitCode();
        r[i].salida = QString::fromUtf8(hijos[i].readAll());
    }
    return r;
}

QByteArray LeerArchivo(const QString& ruta) {
    QFile f(ruta);
    // An unreadable file and an empty one both give an empty array.
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

void EnElArchivo(const QString& base, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(base).constData(), &db), SQLITE_OK);
    ado::dialecto::RegistrarExtensiones(db);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    // The message is copied before it is freed. The assertion comes after the close, so the
    // database is closed even when the statement fails.
    const std::string texto = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << texto;
}

QStringList PlanDeConsulta(const ado::ConnectionPtr& cn, const QString& sentencia) {
    // The text the connection runs (the rewrite with its schema).
    const QString texto = cn->TextoMotor(sentencia);
    // An empty text means the rewrite failed; the translator's error is printed to say why.
    EXPECT_FALSE(texto.isEmpty()) << ado::dialecto::TraducirSqlite(sentencia).error.toStdString();
    auto* db = static_cast<sqlite3*>(cn->ManejadorNativo());
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = ("EXPLAIN QUERY PLAN " + texto).toUtf8();
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db) << "\n" << sql.constData();
    QStringList r;
    // st is null when the prepare failed, so no rows are read. Column 3 of EXPLAIN QUERY PLAN
    // holds each step's detail text.
    while (st && sqlite3_step(st) == SQLITE_ROW)
        r << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
    return r;
}

}  // namespace soporte
