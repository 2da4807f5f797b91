// Company files made by earlier builds of the demo tool, kept as they wrote them
// (tests/demo/archivos, compressed): brought up to date from the demo's scripts, they
// answer as a file made now, their rows kept. And every view of a company file read by
// other programs with the layer's SQLite extension.
//   demo-bee288f.sqlite.gz  kaldorine-demo at bee288f: money computed by the engine's
//                           operators on reals, no version recorded
//   demo-38ffb94.sqlite.gz  kaldorine-demo at 38ffb94: money computed exactly, no
//                           version recorded and no SQL Server text kept
//   demo-8d4730b.sqlite.gz  kaldorine-demo at 8d4730b: format version 2, its texts kept
#include "demo/demo.h"
#include "platform/ado/actualizacion.h"
#include "platform/ado/formato.h"
#include "platform/ado/funciones.h"
#include "support/crudo.h"
#include "support/extension.h"
#include "support/soporte.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QThread>

#include <sqlite3.h>

#include <cstdio>

// (QString values in the failures' messages)
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using soporte::AbrirEmbebida;

// The file the demo tool wrote at `version`, written out as `destino`.
void Descomprimir(const QString& version, const QString& destino) {
    const QString gz = qEnvironmentVariable("KAL_SOURCE_DIR") + QStringLiteral("/tests/demo/archivos/demo-%1.sqlite.gz").arg(version);
    ASSERT_TRUE(QFileInfo::exists(gz)) << gz.toStdString();
    QProcess gzip;
    gzip.setStandardOutputFile(destino);
    gzip.start(QStringLiteral("gzip"), {QStringLiteral("-dc"), gz});
    ASSERT_TRUE(gzip.waitForFinished(120000));
    ASSERT_EQ(gzip.exitCode(), 0);
}

using soporte::Crudo;

// What opening `archivo` finds of its version, through a connection of its own.
ado::dialecto::Apertura AperturaDe(const QString& archivo) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(QFile::encodeName(archivo).constData(), &db), SQLITE_OK);
    ado::dialecto::RegistrarExtensiones(db);
    const ado::dialecto::Apertura a = ado::dialecto::PrepararVersion(db, archivo);
    sqlite3_close(db);
    return a;
}

// The schema of a file (the kept texts left out) and the rows of each of its tables.
QStringList Esquema(const QString& archivo) {
    return Crudo(archivo).Filas(QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE name <> 'kal_fuentes' ORDER BY type, name"));
}
QStringList Datos(const QString& archivo) {
    Crudo c(archivo);
    QStringList r;
    for (const QString& t : c.Filas(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'kal_fuentes' ORDER BY name")))
        r << t << c.Filas(QStringLiteral("SELECT rowid, * FROM \"%1\" ORDER BY rowid").arg(t));
    return r;
}

// Voucher FC 0001-00000013 A of CLI001 for 300000.30, collected by three applications of
// 100000.10 (the collection already applied to it, and two more): summed on reals, the
// three leave -5.8e-11 owing.
const QString kImportes = QStringLiteral(
    "UPDATE V_MV_CPTE SET IMPORTE = 300000.3 WHERE TC = 'FC' AND IDCOMPROBANTE = '000100000013A';"
    "UPDATE MV_APLICACION SET IMPORTE = 100000.1 WHERE ID = 6;"
    "INSERT INTO MV_APLICACION (CUENTA, TC, SUCURSAL, NUMERO, LETRA, IDCOMPLEMENTO, TCO_ORIGEN, SUCURSAL_ORIGEN, NUMERO_ORIGEN, "
    "LETRA_ORIGEN, IMPORTE, FECHA) SELECT CUENTA, TC, SUCURSAL, NUMERO, LETRA, IDCOMPLEMENTO, TCO_ORIGEN, SUCURSAL_ORIGEN, "
    "NUMERO_ORIGEN, LETRA_ORIGEN, IMPORTE, FECHA FROM MV_APLICACION WHERE ID = 6;"
    "INSERT INTO MV_APLICACION (CUENTA, TC, SUCURSAL, NUMERO, LETRA, IDCOMPLEMENTO, TCO_ORIGEN, SUCURSAL_ORIGEN, NUMERO_ORIGEN, "
    "LETRA_ORIGEN, IMPORTE, FECHA) SELECT CUENTA, TC, SUCURSAL, NUMERO, LETRA, IDCOMPLEMENTO, TCO_ORIGEN, SUCURSAL_ORIGEN, "
    "NUMERO_ORIGEN, LETRA_ORIGEN, IMPORTE, FECHA FROM MV_APLICACION WHERE ID = 6;");
const QString kSaldo = QStringLiteral("SELECT SALDO FROM VE_SALDOAPLICACION WHERE TCO_ORIGEN = 'FC' AND SUCURSAL_ORIGEN = '0001' AND NUMERO_ORIGEN = '00000013'");
const QString kSaldosCero = QStringLiteral("SELECT COUNT(*) AS N FROM VE_SALDOAPLICACION WHERE SALDO = 0");

class ActualizacionDemo : public soporte::PruebaConCarpeta {
protected:
    // A company file made now, its schema and its rows.
    void SetUp() override {
        soporte::PruebaConCarpeta::SetUp();
        nueva_ = Ruta(QStringLiteral("NUEVA.sqlite"));
        const QString e = demo::CrearBaseDemo(nueva_);
        ASSERT_TRUE(e.isEmpty()) << e.toStdString();
    }
    QString nueva_;
};

TEST_F(ActualizacionDemo, LaCompaniaDeAntesDelDineroExactoLeeSaldoCeroEnMoneda) {
    const QString archivo = Ruta(QStringLiteral("DEMO.sqlite"));
    ASSERT_NO_FATAL_FAILURE(Descomprimir(QStringLiteral("bee288f"), archivo));
    ASSERT_EQ(Crudo(archivo).Ejecutar(kImportes), QString());
    // as that build wrote it: a real a little below zero
    {
        Crudo c(archivo);
        const QString saldo = c.Filas(kSaldo, true).value(0);
        EXPECT_TRUE(saldo.endsWith(QLatin1String("(real)")) && saldo.startsWith(QLatin1String("-5.8")) && saldo.contains('e'))
            << saldo.toStdString();
    }
    const long cerosAntes = Crudo(archivo).Valor(kSaldosCero).toLong();
    const QStringList datos = Datos(archivo);
    ASSERT_EQ(demo::ActualizarBaseDemo(archivo), QString());
    EXPECT_FALSE(QFileInfo::exists(archivo + QStringLiteral(".respaldo-v0")));
    auto cn = AbrirEmbebida(archivo);
    auto rs = cn->Execute(kSaldo);
    ASSERT_FALSE(rs->Eof());
    EXPECT_EQ(rs->Fields("SALDO").Type, ado::adCurrency);
    EXPECT_EQ(rs->Value("SALDO").toDouble(), 0.0);
    EXPECT_EQ(rs->Value("SALDO").toString(), QStringLiteral("0"));
    EXPECT_EQ(cn->Execute(kSaldosCero)->Value("N").toLongLong(), cerosAntes + 1);
    cn->Close();
    // its rows as they were, its schema as a file made now, and the texts kept
    EXPECT_EQ(Datos(archivo), datos);
    EXPECT_EQ(Esquema(archivo), Esquema(nueva_));
    EXPECT_EQ(Crudo(archivo).Filas(QStringLiteral("SELECT objeto, clase, texto FROM kal_fuentes ORDER BY orden")),
              Crudo(nueva_).Filas(QStringLiteral("SELECT objeto, clase, texto FROM kal_fuentes ORDER BY orden")));
    EXPECT_EQ(Crudo(archivo).Valor(QStringLiteral("PRAGMA user_version")), QString::number(ado::dialecto::kVersionCapa));
    // once up to date, asking again changes nothing
    const QStringList esquema = Esquema(archivo);
    EXPECT_EQ(demo::ActualizarBaseDemo(archivo), QString());
    EXPECT_EQ(Esquema(archivo), esquema);
}

TEST_F(ActualizacionDemo, UnArchivoDeDineroExactoSinVersionSePoneAlDia) {
    const QString archivo = Ruta(QStringLiteral("DEMO.sqlite"));
    ASSERT_NO_FATAL_FAILURE(Descomprimir(QStringLiteral("38ffb94"), archivo));
    const QStringList datos = Datos(archivo);
    EXPECT_EQ(Crudo(archivo).Valor(QStringLiteral("PRAGMA user_version")), QStringLiteral("0"));
    ASSERT_EQ(demo::ActualizarBaseDemo(archivo), QString());
    EXPECT_EQ(Crudo(archivo).Valor(QStringLiteral("PRAGMA user_version")), QString::number(ado::dialecto::kVersionCapa));
    EXPECT_EQ(Datos(archivo), datos);
    EXPECT_EQ(Esquema(archivo), Esquema(nueva_));
    EXPECT_EQ(Crudo(archivo).Filas(QStringLiteral("SELECT count(*) FROM kal_fuentes")),
              Crudo(nueva_).Filas(QStringLiteral("SELECT count(*) FROM kal_fuentes")));
}

// A file of the format version before this one, as the build before wrote it: the
// program itself brings it up to date when it opens it, its rows kept, its schema and
// kept texts as a file made now's, and its views answer as a new file's.
TEST_F(ActualizacionDemo, UnArchivoDeLaVersionAnteriorSePoneAlDiaAlAbrirlo) {
    const QString archivo = Ruta(QStringLiteral("DEMO.sqlite"));
    ASSERT_NO_FATAL_FAILURE(Descomprimir(QStringLiteral("8d4730b"), archivo));
    ASSERT_EQ(Crudo(archivo).Valor(QStringLiteral("PRAGMA user_version")), QStringLiteral("2"));
    ASSERT_LT(2, ado::dialecto::kVersionCapa);
    const QStringList datos = Datos(archivo);
    auto cn = AbrirEmbebida(archivo);
    auto nueva = AbrirEmbebida(nueva_);
    for (const QString& sql : {kSaldosCero, QStringLiteral("SELECT COUNT(*) AS N FROM VE_SALDOAPLICACION")})
        EXPECT_EQ(cn->Execute(sql)->Value("N").toLongLong(), nueva->Execute(sql)->Value("N").toLongLong()) << sql.toStdString();
    cn->Close();
    nueva->Close();
    EXPECT_EQ(Crudo(archivo).Valor(QStringLiteral("PRAGMA user_version")), QString::number(ado::dialecto::kVersionCapa));
    EXPECT_EQ(Datos(archivo), datos);
    EXPECT_EQ(Esquema(archivo), Esquema(nueva_));
    EXPECT_EQ(Crudo(archivo).Filas(QStringLiteral("SELECT objeto, clase, texto FROM kal_fuentes ORDER BY orden")),
              Crudo(nueva_).Filas(QStringLiteral("SELECT objeto, clase, texto FROM kal_fuentes ORDER BY orden")));
}

// Opened by the program without the demo tool, an old file is read as it is: nothing
// is written into it.
TEST_F(ActualizacionDemo, AbiertoPorElProgramaSeLeeComoEsta) {
    const QString archivo = Ruta(QStringLiteral("DEMO.sqlite"));
    ASSERT_NO_FATAL_FAILURE(Descomprimir(QStringLiteral("bee288f"), archivo));
    const QStringList esquema = Esquema(archivo);
    auto cn = AbrirEmbebida(archivo);
    EXPECT_EQ(cn->Execute(kSaldosCero)->Value("N").toLongLong(), Crudo(archivo).Valor(kSaldosCero).toLong());
    cn->Close();
    EXPECT_EQ(Esquema(archivo), esquema);
    EXPECT_EQ(Crudo(archivo).Valor(QStringLiteral("PRAGMA user_version")), QStringLiteral("0"));
}

// The tool refuses a file that is not the demo company's, and one a newer build wrote,
// and leaves each as it was.
TEST_F(ActualizacionDemo, UnArchivoQueNoPuedePonerAlDiaQuedaComoEstaba) {
    struct Caso {
        const char* nombre;
        QString preparar;  // run on the file first
        QString dice;      // in the tool's answer
    };
    const Caso casos[] = {
        {"no es la compañía", QStringLiteral("CREATE TABLE MA_CUENTAS (X int); CREATE VIEW V_PROPIA AS SELECT X FROM MA_CUENTAS"),
         QStringLiteral("V_PROPIA")},
        {"de una versión más nueva", QStringLiteral("PRAGMA user_version = %1").arg(ado::dialecto::kVersionCapa + 1),
         QStringLiteral("versión más nueva")},
    };
    int n = 0;
    for (const Caso& c : casos) {
        const QString archivo = Ruta(QStringLiteral("OTRA%1.sqlite").arg(++n));
        if (n == 2) {
            ASSERT_TRUE(QFile::copy(nueva_, archivo));
        }
        ASSERT_EQ(Crudo(archivo).Ejecutar(c.preparar), QString()) << c.nombre;
        const QStringList esquema = Esquema(archivo);
        const QString version = Crudo(archivo).Valor(QStringLiteral("PRAGMA user_version"));
        const QString e = demo::ActualizarBaseDemo(archivo);
        EXPECT_TRUE(e.contains(c.dice)) << c.nombre << ": " << e.toStdString();
        EXPECT_EQ(Esquema(archivo), esquema) << c.nombre;
        EXPECT_EQ(Crudo(archivo).Valor(QStringLiteral("PRAGMA user_version")), version) << c.nombre;
    }
}

// A demo company whose version was set back and whose first kept view text was made a
// DELETE: opening it runs nothing of it, the file stays byte for byte as it was and its
// rows are all there; the program says why, once.
TEST_F(ActualizacionDemo, UnTextoGuardadoQueNoEsSuVistaNoSeCorreYElArchivoQuedaIgual) {
    const QString archivo = Ruta(QStringLiteral("DEMO.sqlite"));
    ASSERT_TRUE(QFile::copy(nueva_, archivo));
    const QString cuenta = QStringLiteral("SELECT COUNT(*) FROM C_MV_CPTE");
    const QString filas = Crudo(archivo).Valor(cuenta);
    ASSERT_NE(filas, QStringLiteral("0"));
    {
        Crudo c(archivo);
        ASSERT_EQ(c.Ejecutar(QStringLiteral("PRAGMA user_version = 0; UPDATE kal_fuentes SET texto = 'DELETE FROM C_MV_CPTE' WHERE orden = "
                                            "(SELECT min(orden) FROM kal_fuentes WHERE clase = 'view'); PRAGMA wal_checkpoint(TRUNCATE)")),
                  QString());
    }
    const QByteArray bytes = soporte::LeerArchivo(archivo);
    const QStringList datos = Datos(archivo);
    // as the program opens it (and as the demo tool asks for it)
    for (int vez = 0; vez < 2; ++vez) {
        auto cn = AbrirEmbebida(archivo);
        EXPECT_EQ(cn->Execute(QStringLiteral("SELECT COUNT(*) AS N FROM C_MV_CPTE"))->Value("N").toString(), filas);
        cn->Close();
    }
    const QString e = demo::ActualizarBaseDemo(archivo);
    EXPECT_TRUE(e.contains(QStringLiteral("su texto guardado"))) << e.toStdString();
    EXPECT_EQ(Crudo(archivo).Valor(cuenta), filas);
    EXPECT_EQ(Datos(archivo), datos);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(archivo).constData(), &db), SQLITE_OK);
        ado::dialecto::RegistrarExtensiones(db);
        EXPECT_EQ(ado::dialecto::PrepararVersion(db, archivo).estado, ado::dialecto::EstadoVersion::Fallida);
        sqlite3_close(db);
    }
    EXPECT_EQ(soporte::LeerArchivo(archivo), bytes);
}

// A refusal of the demo company's upgrade (a kept table text whose columns differ from
// the file's) is remembered, and its message says how it is tried again: by another
// build, once the file changes, or with the demo tool, which tries it again.
TEST_F(ActualizacionDemo, UnRechazoRecordadoNombraLaHerramientaDeLaDemo) {
    const QString archivo = Ruta(QStringLiteral("RECHAZO.sqlite"));
    ASSERT_TRUE(QFile::copy(nueva_, archivo));
    ASSERT_EQ(Crudo(archivo).Ejecutar(QStringLiteral(
                  "UPDATE kal_fuentes SET texto = substr(rtrim(texto), 1, length(rtrim(texto)) - 1) || ', COLUMNA_NUEVA int NULL)' "
                  "WHERE orden = (SELECT min(orden) FROM kal_fuentes WHERE clase = 'table' AND texto LIKE 'CREATE TABLE%'); "
                  "PRAGMA user_version = 0")),
              QString());
    const QString herramienta = QStringLiteral("kaldorine-demo --actualizar \"%1\"").arg(QDir::toNativeSeparators(archivo));
    for (const char* dicho : {"se intentará de nuevo cuando cambie o lo abra otra versión del programa",
                              "no se intenta de nuevo hasta que cambie o lo abra otra versión del programa"}) {
        const ado::dialecto::Apertura a = AperturaDe(archivo);
        EXPECT_EQ(a.estado, ado::dialecto::EstadoVersion::Fallida);
        EXPECT_TRUE(a.mensaje.contains(QStringLiteral("cambiaría sus columnas"))) << a.mensaje.toStdString();
        EXPECT_TRUE(a.mensaje.contains(QString::fromUtf8(dicho))) << a.mensaje.toStdString();
        EXPECT_TRUE(a.mensaje.contains(herramienta)) << a.mensaje.toStdString();
    }
    // (the tool tries it again: refused again, not the remembered message)
    const QString e = demo::ActualizarBaseDemo(archivo);
    EXPECT_TRUE(e.contains(QStringLiteral("se intentará de nuevo cuando cambie"))) << e.toStdString();
}

// Two demo tools bringing one old company file up to date at once: one upgrades it; the
// other, waiting for the write lock meanwhile, then finds it up to date and leaves it
// alone (the texts it hands in are not kept again).
TEST_F(ActualizacionDemo, DosHerramientasALaVezLoPonenAlDiaUnaVez) {
    if (qEnvironmentVariableIsSet("KAL_PRUEBA_DEMO_DOS")) {
        const QString archivo = qEnvironmentVariable("KAL_PRUEBA_DEMO_DOS");
        const QString aviso = archivo + QStringLiteral(".abre-") + QString::number(QCoreApplication::applicationPid());
        // The one that upgrades goes on once the other has the file open (at the write
        // lock, as its first look at the file is over at once); a guard against one that
        // never comes.
        ado::dialecto::FijarDuranteActualizacion([archivo, aviso] {
            std::printf("<<actualiza>>\n");
            std::fflush(stdout);
            const QFileInfo f(archivo);
            const QDeadlineTimer guarda(std::chrono::minutes(2));
            QString otro;
            while (otro.isEmpty() && !guarda.hasExpired()) {
                for (const QString& n : QDir(f.absolutePath()).entryList({f.fileName() + QStringLiteral(".abre-*")}, QDir::Files))
                    if (f.absolutePath() + QLatin1Char('/') + n != aviso) otro = n.mid(n.lastIndexOf('-') + 1);
                QThread::msleep(10);
            }
            auto abierto = [&] {
                for (const QFileInfo& fd : QDir(QStringLiteral("/proc/%1/fd").arg(otro)).entryInfoList(QDir::System | QDir::Files))
                    if (fd.symLinkTarget() == f.absoluteFilePath()) return true;
                return false;
            };
            while (!otro.isEmpty() && !abierto() && !guarda.hasExpired()) QThread::msleep(10);
        });
        QFile(aviso).open(QIODevice::WriteOnly);
        const QString e = demo::ActualizarBaseDemo(archivo);
        std::printf("<<fin:%s>>\n", qPrintable(e));
        std::fflush(stdout);
        return;
    }
    const QString archivo = Ruta(QStringLiteral("DEMO.sqlite"));
    ASSERT_NO_FATAL_FAILURE(Descomprimir(QStringLiteral("38ffb94"), archivo));
    const QStringList datos = Datos(archivo);
    int actualizaciones = 0;
    for (const soporte::OtraEjecucion& p :
         soporte::EjecutarALaVez(QStringLiteral("ActualizacionDemo.DosHerramientasALaVezLoPonenAlDiaUnaVez"), "KAL_PRUEBA_DEMO_DOS", archivo)) {
        ASSERT_TRUE(p.terminada);
        EXPECT_EQ(p.codigo, 0) << p.salida.toStdString();
        EXPECT_TRUE(p.salida.contains(QLatin1String("<<fin:>>"))) << p.salida.toStdString();
        actualizaciones += static_cast<int>(p.salida.count(QLatin1String("<<actualiza>>")));
    }
    EXPECT_EQ(actualizaciones, 1);
    EXPECT_EQ(Datos(archivo), datos);
    EXPECT_EQ(Esquema(archivo), Esquema(nueva_));
    EXPECT_EQ(Crudo(archivo).Filas(QStringLiteral("SELECT count(*) FROM kal_fuentes")),
              Crudo(nueva_).Filas(QStringLiteral("SELECT count(*) FROM kal_fuentes")));
}

// The message for an old demo company that keeps no texts names the demo tool, and what
// may differ meanwhile.
TEST_F(ActualizacionDemo, ElAvisoDeUnaCompaniaViejaNombraLaHerramientaSoloParaLaDemo) {
    const QString archivo = Ruta(QStringLiteral("DEMO.sqlite"));
    ASSERT_NO_FATAL_FAILURE(Descomprimir(QStringLiteral("38ffb94"), archivo));
    const ado::dialecto::Apertura a = AperturaDe(archivo);
    EXPECT_EQ(a.estado, ado::dialecto::EstadoVersion::Anterior);
    EXPECT_TRUE(a.mensaje.contains(QLatin1String("kaldorine-demo --actualizar"))) << a.mensaje.toStdString();
    EXPECT_TRUE(a.mensaje.contains(QStringLiteral("sumas de dinero"))) << a.mensaje.toStdString();
}

// The extension calls the engine only through the routines the host hands it: it needs
// no SQLite library of its own and calls no sqlite3_* function directly.
TEST(ExtensionSqlite, UsaLasRutinasQueLeDaElAnfitrion) {
    QProcess nm;
    nm.setProcessChannelMode(QProcess::MergedChannels);
    nm.start(QStringLiteral("nm"), {QStringLiteral("-D"), QStringLiteral("--undefined-only"), QStringLiteral(KAL_EXTENSION_SQLITE)});
    ASSERT_TRUE(nm.waitForFinished(60000));
    const QString indefinidos = QString::fromUtf8(nm.readAll());
    ASSERT_EQ(nm.exitCode(), 0) << indefinidos.toStdString();
    EXPECT_FALSE(indefinidos.contains(QLatin1String("sqlite3_"))) << indefinidos.toStdString();
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral(KAL_EXTENSION_SQLITE)});
    ASSERT_TRUE(readelf.waitForFinished(60000));
    const QString dinamica = QString::fromUtf8(readelf.readAll());
    EXPECT_TRUE(dinamica.contains(QLatin1String("NEEDED"))) << dinamica.toStdString();
    EXPECT_FALSE(dinamica.contains(QLatin1String("libsqlite3"))) << dinamica.toStdString();
}


// Every view of the demo company read by the sqlite3 shell and by Python's sqlite3 with
// the layer's extension loaded: the same rows as the program reads.
TEST_F(ActualizacionDemo, ElShellYPythonLeenCadaVistaConLaExtension) {
    QStringList vistas = Crudo(nueva_).Filas(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'view' ORDER BY name"));
    ASSERT_GE(vistas.size(), 40);
    // The rows of each view as the program counts them.
    QStringList cuentas;
    {
        auto cn = AbrirEmbebida(nueva_);
        for (const QString& v : vistas)
            cuentas << v + QLatin1Char('|') + cn->Execute(QStringLiteral("SELECT COUNT(*) AS N FROM ") + v)->Value("N").toString();
        cn->Close();
    }
    const QString extension = QStringLiteral(KAL_EXTENSION_SQLITE);
    // The shell: one statement per view, each line "name|rows".
    QString consultas;
    for (const QString& v : vistas) consultas += QStringLiteral("SELECT '%1', COUNT(*) FROM (SELECT * FROM \"%1\");\n").arg(v);
    QProcess shell;
    shell.setProcessEnvironment(soporte::EntornoDeLaExtension());
    shell.setProcessChannelMode(QProcess::MergedChannels);
    shell.start(QStringLiteral("sqlite3"), {nueva_, QStringLiteral("-cmd"), QStringLiteral(".load ") + extension});
    ASSERT_TRUE(shell.waitForStarted());
    shell.write(consultas.toUtf8());
    shell.closeWriteChannel();
    ASSERT_TRUE(shell.waitForFinished(120000));
    const QString salidaShell = QString::fromUtf8(shell.readAll());
    EXPECT_EQ(shell.exitCode(), 0) << salidaShell.toStdString();
    EXPECT_EQ(salidaShell.trimmed().split('\n'), cuentas) << salidaShell.toStdString();
    // Python's sqlite3 (the system's interpreter: its module loads extensions).
    const QString python = QStringLiteral(
        "import sqlite3, sys\n"
        "c = sqlite3.connect(sys.argv[1])\n"
        "c.enable_load_extension(True)\n"
        "c.load_extension(sys.argv[2])\n"
        "for (v,) in c.execute(\"SELECT name FROM sqlite_master WHERE type = 'view' ORDER BY name\").fetchall():\n"
        "    print('%s|%d' % (v, len(c.execute('SELECT * FROM \"%s\"' % v).fetchall())))\n");
    QProcess py;
    py.setProcessEnvironment(soporte::EntornoDeLaExtension());
    py.setProcessChannelMode(QProcess::MergedChannels);
    py.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), python, nueva_, extension});
    ASSERT_TRUE(py.waitForFinished(120000));
    const QString salidaPython = QString::fromUtf8(py.readAll());
    EXPECT_EQ(py.exitCode(), 0) << salidaPython.toStdString();
    EXPECT_EQ(salidaPython.trimmed().split('\n'), cuentas) << salidaPython.toStdString();
    // and the money of the views as the program computes it
    shell.start(QStringLiteral("sqlite3"), {nueva_, QStringLiteral("-cmd"), QStringLiteral(".load ") + extension,
                                            QStringLiteral("SELECT typeof(SALDO), SALDO FROM VE_SALDOAPLICACION WHERE CUENTA = 'CLI001' "
                                                           "AND NUMERO_ORIGEN = '00000013'")});
    ASSERT_TRUE(shell.waitForFinished(120000));
    EXPECT_EQ(QString::fromUtf8(shell.readAll()).trimmed(), QStringLiteral("real|0.0"));
}

}  // namespace
