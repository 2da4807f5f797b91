// The version of what the rewrite stores in a file (its views, and its tables'
// defaults, checks and computed columns): a file keeps the SQL Server text of its
// schema's statements, an older one is brought up to date when it is opened (in one
// transaction, its rows untouched), a newer one is refused, and an upgrade that fails or
// is cut leaves the file as it was.
#include "platform/ado/actualizacion.h"
#include "platform/ado/ado.h"
#include "platform/ado/formato.h"
#include "platform/ado/funciones.h"
#include "platform/ado/lexico.h"
#include "platform/error.h"
#include "support/crudo.h"
#include "support/soporte.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <csignal>
#include <functional>
#include <cstdio>
#include <random>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

// (QString values in the failures' messages)
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

using soporte::AbrirEmbebida;

using soporte::Crudo;

// Everything of a file: its version, its schema (the kept texts with it) and every row
// of every table with its rowid.
struct Estado {
    QString version;
    QStringList esquema;
    QStringList filas;
    bool operator==(const Estado&) const = default;
};
void PrintTo(const Estado& e, std::ostream* os) {
    *os << "version " << e.version.toStdString() << "\n" << e.esquema.join('\n').toStdString() << "\n"
        << e.filas.join('\n').toStdString();
}
// (what the file remembers of a failed upgrade, kal_intento and its triggers, left out)
Estado EstadoDe(const QString& archivo) {
    Crudo c(archivo);
    Estado e;
    e.version = c.Valor(QStringLiteral("PRAGMA user_version"));
    e.esquema = c.Filas(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master WHERE name NOT LIKE 'kal\\_intento%' "
                                       "ESCAPE '\\' ORDER BY type, name"));
    for (const QString& t : c.Filas(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'kal_intento' "
                                                   "ORDER BY name"))) {
        e.filas << t;
        e.filas << c.Filas(QStringLiteral("SELECT rowid, * FROM \"%1\" ORDER BY rowid").arg(t));
    }
    return e;
}

// What the program said in its log (the messages of Qt's warnings) while it is held.
class Avisos {
public:
    Avisos() {
        QMutexLocker l(&Cerrojo());
        Dichos().clear();
        anterior_ = qInstallMessageHandler(&Avisos::Tomar);
    }
    ~Avisos() { qInstallMessageHandler(anterior_); }
    QStringList Todos() const {
        QMutexLocker l(&Cerrojo());
        return Dichos();
    }

private:
    static QMutex& Cerrojo() {
        static QMutex m;
        return m;
    }
    static QStringList& Dichos() {
        static QStringList d;
        return d;
    }
    static void Tomar(QtMsgType, const QMessageLogContext&, const QString& m) {
        QMutexLocker l(&Cerrojo());
        Dichos() << m;
    }
    QtMessageHandler anterior_ = nullptr;
};

// The statements of the file the tests bring up to date: a table with a default, a
// check, a computed column and an index on it, keys of both kinds, rows with a gap in
// their identities, and a view computing on money.
const char* const kEsquema[] = {
    "CREATE TABLE T (ID int IDENTITY(1,1) PRIMARY KEY, C varchar(10) NOT NULL DEFAULT 'abc', M money NULL DEFAULT 1.5, "
    "K AS (C + 'x'), CONSTRAINT UQ_T_C UNIQUE (C), CHECK (M >= 0))",
    "CREATE INDEX IX_T_K ON T (K)",
    "INSERT INTO T (C, M) VALUES ('b1', 0.1)",
    "INSERT INTO T (C, M) VALUES ('b2', 0.2)",
    "INSERT INTO T (C, M) VALUES ('b3', 0.3)",
    "DELETE FROM T WHERE C = 'b2'",
    "ALTER TABLE T ADD N int NULL DEFAULT 7",
    "CREATE VIEW V AS SELECT C, M * 3 AS M3, K FROM T",
};

// A file made now by the layer from kEsquema.
void CrearArchivo(const QString& archivo) {
    auto cn = AbrirEmbebida(archivo);
    for (const char* s : kEsquema) cn->Execute(QString::fromUtf8(s));
    cn->Close();
}

// The file as an older rewrite would have left it: the table's computed column and
// default and the view written otherwise (the index built for that computed column),
// and the version `versionArchivo` (0: none recorded). `otraForma`: a column's
// collation changed too.
void Envejecer(const QString& archivo, bool otraForma = false, int versionArchivo = 0) {
    Crudo c(archivo);
    QString t = c.Valor(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'T'"));
    ASSERT_TRUE(t.contains(QLatin1String("DEFAULT 'abc'"))) << t.toStdString();
    ASSERT_TRUE(t.contains(QLatin1String("C || 'x'"))) << t.toStdString();
    t.replace(QLatin1String("DEFAULT 'abc'"), QLatin1String("DEFAULT 'old'"));
    t.replace(QLatin1String("C || 'x'"), QLatin1String("C || 'y'"));
    if (otraForma) t.replace(QLatin1String("C varchar(10) COLLATE CI_AS"), QLatin1String("C varchar(10) COLLATE BINARY"));
    const int version = c.Valor(QStringLiteral("PRAGMA schema_version")).toInt();
    for (const QString& s : {QStringLiteral("PRAGMA writable_schema = ON"),
                             QStringLiteral("UPDATE sqlite_master SET sql = '%1' WHERE name = 'T'").arg(QString(t).replace('\'', "''")),
                             QStringLiteral("UPDATE sqlite_master SET sql = 'CREATE VIEW V AS SELECT C, M * 3 AS M3, K FROM T' WHERE name = 'V'"),
                             QStringLiteral("PRAGMA schema_version = %1").arg(version + 1), QStringLiteral("PRAGMA writable_schema = OFF")})
        ASSERT_EQ(c.Ejecutar(s), QString()) << s.toStdString();
    ASSERT_EQ(c.Ejecutar(QStringLiteral("REINDEX T; PRAGMA user_version = %1").arg(versionArchivo)), QString());
    ASSERT_EQ(c.Valor(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    ASSERT_EQ(c.Valor(QStringLiteral("SELECT K FROM T WHERE C = 'b1'")), QStringLiteral("b1y"));
}

QString Version(const QString& archivo) { return Crudo(archivo).Valor(QStringLiteral("PRAGMA user_version")); }

// What opening `archivo` finds of its version, through a connection of its own (the
// engine's: busy for `espera` ms at most).
ado::dialecto::Apertura AperturaDe(const QString& archivo, bool reintentar = false, int espera = 0) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(QFile::encodeName(archivo).constData(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, espera);
    ado::dialecto::RegistrarExtensiones(db);
    const ado::dialecto::Apertura a = ado::dialecto::PrepararVersion(db, archivo, true, nullptr, reintentar);
    sqlite3_close(db);
    return a;
}

// The objects of the file whose names start as the record of a failed upgrade's do.
QStringList ObjetosIntento(const QString& archivo) {
    return Crudo(archivo).Filas(QStringLiteral("SELECT type, name FROM sqlite_master WHERE name LIKE 'kal\\_intento%' ESCAPE '\\' ORDER BY name"));
}

class VersionCapa : public soporte::PruebaConCarpeta {};

TEST_F(VersionCapa, UnArchivoNuevoLlevaLaVersionYGuardaElTextoDeCadaSentenciaDeEsquema) {
    const QString archivo = Ruta(QStringLiteral("NUEVO.sqlite"));
    auto cn = AbrirEmbebida(archivo);
    EXPECT_EQ(Version(archivo), QString::number(ado::dialecto::kVersionCapa));
    // Each statement, and the kept texts after it: object, kind, text.
    struct Caso {
        const char* sentencia;
        QStringList guardados;
    };
    const QString t1 = QStringLiteral("T|table|CREATE TABLE dbo.T (A int NULL DEFAULT 1, B varchar(5) NULL CHECK (B <> 'x'))");
    const QString t2 = QStringLiteral("T|table|ALTER TABLE T ADD C money NULL DEFAULT 0");
    const QString v1 = QStringLiteral("V|view|CREATE VIEW V AS SELECT A + 1 AS X, C * 2 AS Y FROM T");
    const QString w1 = QStringLiteral("W w|view|CREATE VIEW [W w] AS SELECT X FROM V");
    const Caso casos[] = {
        {"CREATE TABLE dbo.T (A int NULL DEFAULT 1, B varchar(5) NULL CHECK (B <> 'x'))", {t1}},
        {"ALTER TABLE T ADD C money NULL DEFAULT 0", {t1, t2}},
        {"CREATE VIEW V AS SELECT A + 1 AS X, C * 2 AS Y FROM T", {t1, t2, v1}},
        {"CREATE VIEW [W w] AS SELECT X FROM V", {t1, t2, v1, w1}},
        // (an index has nothing of the rewrite's: not kept)
        {"CREATE INDEX IX_T ON T (A)", {t1, t2, v1, w1}},
        {"INSERT INTO T (A) VALUES (5)", {t1, t2, v1, w1}},
        {"DROP VIEW V", {t1, t2, w1}},
        {"CREATE VIEW V AS SELECT A AS X FROM T", {t1, t2, w1, QStringLiteral("V|view|CREATE VIEW V AS SELECT A AS X FROM T")}},
        {"DROP TABLE T", {w1, QStringLiteral("V|view|CREATE VIEW V AS SELECT A AS X FROM T")}},
    };
    for (const Caso& c : casos) {
        cn->Execute(QString::fromUtf8(c.sentencia));
        EXPECT_EQ(Crudo(archivo).Filas(QStringLiteral("SELECT objeto, clase, texto FROM kal_fuentes ORDER BY orden")), c.guardados)
            << c.sentencia;
    }
    // A statement of a transaction rolled back keeps nothing.
    cn->BeginTrans();
    cn->Execute(QStringLiteral("CREATE TABLE Z (A int)"));
    cn->RollbackTrans();
    EXPECT_TRUE(Crudo(archivo).Filas(QStringLiteral("SELECT objeto FROM kal_fuentes WHERE objeto = 'Z'")).isEmpty());
    // The kept texts are the layer's, not one of the company's tables.
    auto rs = cn->OpenSchema(ado::adSchemaTables);
    for (; !rs->Eof(); rs->MoveNext()) EXPECT_NE(rs->Value(QStringLiteral("TABLE_NAME")).toString(), QStringLiteral("kal_fuentes"));
    cn->Close();
}

TEST_F(VersionCapa, UnArchivoViejoSePoneAlDiaSinTocarSusFilas) {
    const QString archivo = Ruta(QStringLiteral("VIEJO.sqlite"));
    CrearArchivo(archivo);
    const Estado hecho = EstadoDe(archivo);
    Envejecer(archivo);
    const Estado viejo = EstadoDe(archivo);
    ASSERT_NE(viejo.esquema, hecho.esquema);
    {
        auto cn = AbrirEmbebida(archivo);
        // the view computes on money again, typed as money
        auto rs = cn->Execute(QStringLiteral("SELECT M3 FROM V WHERE C = 'b3'"));
        EXPECT_EQ(rs->Fields(QStringLiteral("M3")).Type, ado::adCurrency);
        EXPECT_EQ(rs->Value(QStringLiteral("M3")).toString(), QStringLiteral("0.9"));
        // the computed column's index holds what its new expression gives
        rs = cn->Execute(QStringLiteral("SELECT C FROM T WHERE K = 'b3x'"));
        ASSERT_FALSE(rs->Eof());
        EXPECT_EQ(rs->Value(QStringLiteral("C")).toString(), QStringLiteral("b3"));
        // and the default is the new one
        cn->Execute(QStringLiteral("INSERT INTO T (M) VALUES (1)"));
        EXPECT_EQ(cn->Execute(QStringLiteral("SELECT C FROM T WHERE M = 1"))->Value(QStringLiteral("C")).toString(), QStringLiteral("abc"));
        cn->Execute(QStringLiteral("DELETE FROM T WHERE M = 1"));
        cn->Close();
    }
    // The file is as one made now: the same schema and kept texts, the same rows and
    // identities; no copy left beside it.
    Estado ahora = EstadoDe(archivo);
    EXPECT_EQ(ahora.version, QString::number(ado::dialecto::kVersionCapa));
    EXPECT_EQ(ahora.esquema, hecho.esquema);
    ahora.filas.removeAll(QStringLiteral("T|4"));  // (sqlite_sequence: the row inserted above and deleted)
    EXPECT_EQ(ahora.filas.filter(QStringLiteral("|b")), hecho.filas.filter(QStringLiteral("|b")));
    EXPECT_EQ(Crudo(archivo).Valor(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    EXPECT_FALSE(QFileInfo::exists(archivo + QStringLiteral(".respaldo-v0")));
}

// A file of the version before this one (it keeps its texts, as every file of version
// 1 does) is brought up to date from them the same way.
TEST_F(VersionCapa, UnArchivoDeLaVersionAnteriorSePoneAlDiaDesdeSusTextos) {
    const QString archivo = Ruta(QStringLiteral("ANTERIOR.sqlite"));
    CrearArchivo(archivo);
    const Estado hecho = EstadoDe(archivo);
    Envejecer(archivo, false, ado::dialecto::kVersionCapa - 1);
    ASSERT_EQ(Version(archivo), QString::number(ado::dialecto::kVersionCapa - 1));
    ASSERT_NE(EstadoDe(archivo).esquema, hecho.esquema);
    AbrirEmbebida(archivo)->Close();
    EXPECT_EQ(EstadoDe(archivo).esquema, hecho.esquema);
    EXPECT_EQ(Version(archivo), QString::number(ado::dialecto::kVersionCapa));
}

// An upgrade that cannot be done whole leaves the file exactly as it was, says why once,
// and the file is read as it is.
TEST_F(VersionCapa, UnaActualizacionQueFallaDejaElArchivoComoEstaba) {
    struct Caso {
        const char* nombre;
        bool otraForma;
        const char* textoDeVista;  // what the file keeps of V (null: as it is)
        const char* aviso;
        const char* preparar = nullptr;  // run on the old file by another program
    };
    const Caso casos[] = {
        {"una tabla que cambiaría de forma", true, nullptr, "la tabla T cambiaría sus columnas"},
        {"una vista cuyo texto ya no se reescribe", false, "CREATE VIEW V AS SELECT FROM WHERE", "la vista V"},
        {"una fila que la nueva definición no admite", false, nullptr, "la tabla T tiene filas que su nueva definición no admite",
         "PRAGMA ignore_check_constraints = ON; UPDATE T SET M = -1 WHERE C = 'b3'"},
    };
    for (const Caso& c : casos) {
        const QString archivo = Ruta(QString::fromUtf8(c.nombre).replace(' ', '_') + QStringLiteral(".sqlite"));
        CrearArchivo(archivo);
        Envejecer(archivo, c.otraForma);
        if (c.preparar) ASSERT_EQ(Crudo(archivo).Ejecutar(QString::fromUtf8(c.preparar)), QString());
        if (c.textoDeVista) {
            ASSERT_EQ(Crudo(archivo).Ejecutar(QStringLiteral("UPDATE kal_fuentes SET texto = '%1' WHERE objeto = 'V'").arg(QString::fromUtf8(c.textoDeVista))),
                      QString());
        }
        const Estado antes = EstadoDe(archivo);
        Avisos avisos;
        for (int vez = 0; vez < 2; ++vez) {
            auto cn = AbrirEmbebida(archivo);
            EXPECT_EQ(cn->Execute(QStringLiteral("SELECT K FROM T WHERE C = 'b1'"))->Value(QStringLiteral("K")).toString(),
                      QStringLiteral("b1y"))
                << c.nombre;
            cn->Close();
        }
        EXPECT_EQ(EstadoDe(archivo), antes) << c.nombre;
        EXPECT_FALSE(QFileInfo::exists(archivo + QStringLiteral(".respaldo-v0"))) << c.nombre;
        const QStringList dichos = avisos.Todos();
        ASSERT_EQ(dichos.size(), 1) << c.nombre << ": " << dichos.join('\n').toStdString();
        EXPECT_TRUE(dichos[0].contains(QString::fromUtf8(c.aviso))) << dichos[0].toStdString();
        EXPECT_TRUE(dichos[0].contains(QStringLiteral("quedó como estaba"))) << dichos[0].toStdString();
    }
}

// An upgrade that has given one table its new definition and then finds another that
// would change its shape fails whole, and the connection that tried it (the program's,
// which goes on reading the file) is left with its schema not writable.
TEST_F(VersionCapa, UnaActualizacionQueFallaEnLaSegundaTablaNoDejaElEsquemaEscribible) {
    const QString archivo = Ruta(QStringLiteral("DOS_TABLAS.sqlite"));
    CrearArchivo(archivo);
    {
        auto cn = AbrirEmbebida(archivo);
        cn->Execute(QStringLiteral("CREATE TABLE U (ID int NOT NULL PRIMARY KEY, D varchar(10) NULL)"));
        cn->Close();
    }
    Envejecer(archivo);
    {
        // U's column D with another collation than its kept text gives it
        Crudo c(archivo);
        QString u = c.Valor(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'U'"));
        ASSERT_TRUE(u.contains(QLatin1String("D varchar(10) COLLATE CI_AS"))) << u.toStdString();
        u.replace(QLatin1String("D varchar(10) COLLATE CI_AS"), QLatin1String("D varchar(10) COLLATE BINARY"));
        const int version = c.Valor(QStringLiteral("PRAGMA schema_version")).toInt();
        for (const QString& s : {QStringLiteral("PRAGMA writable_schema = ON"),
                                 QStringLiteral("UPDATE sqlite_master SET sql = '%1' WHERE name = 'U'").arg(QString(u).replace('\'', "''")),
                                 QStringLiteral("PRAGMA schema_version = %1").arg(version + 1), QStringLiteral("PRAGMA writable_schema = OFF"),
                                 QStringLiteral("PRAGMA user_version = 0")})
            ASSERT_EQ(c.Ejecutar(s), QString()) << s.toStdString();
    }
    const Estado antes = EstadoDe(archivo);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(archivo).constData(), &db), SQLITE_OK);
    ado::dialecto::RegistrarExtensiones(db);
    const ado::dialecto::Apertura a = ado::dialecto::PrepararVersion(db, archivo);
    EXPECT_EQ(a.estado, ado::dialecto::EstadoVersion::Fallida) << a.mensaje.toStdString();
    EXPECT_TRUE(a.mensaje.contains(QStringLiteral("la tabla U cambiaría sus columnas"))) << a.mensaje.toStdString();
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA writable_schema", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    EXPECT_EQ(EstadoDe(archivo), antes);
}

TEST_F(VersionCapa, UnArchivoSinLosTextosSeLeeComoEstaYSeDiceUnaVez) {
    const QString archivo = Ruta(QStringLiteral("SIN_TEXTOS.sqlite"));
    {
        Crudo c(archivo);
        ASSERT_EQ(c.Ejecutar(QStringLiteral("CREATE TABLE T (M money); INSERT INTO T VALUES (0.1); INSERT INTO T VALUES (0.2); "
                                            "CREATE VIEW V AS SELECT SUM(M) - 0.3 AS S FROM T; ANALYZE")),
                  QString());
    }
    const Estado antes = EstadoDe(archivo);
    Avisos avisos;
    for (int vez = 0; vez < 2; ++vez) {
        auto cn = AbrirEmbebida(archivo);
        EXPECT_NE(cn->Execute(QStringLiteral("SELECT S FROM V"))->Value(QStringLiteral("S")).toDouble(), 0.0);
        cn->Close();
    }
    EXPECT_EQ(EstadoDe(archivo), antes);
    const QStringList dichos = avisos.Todos();
    ASSERT_EQ(dichos.size(), 1) << dichos.join('\n').toStdString();
    EXPECT_TRUE(dichos[0].contains(QStringLiteral("versión anterior del programa"))) << dichos[0].toStdString();
    // what may differ; the demo tool is named only for the demo company
    EXPECT_TRUE(dichos[0].contains(QStringLiteral("sumas de dinero"))) << dichos[0].toStdString();
    EXPECT_FALSE(dichos[0].contains(QLatin1String("kaldorine-demo"))) << dichos[0].toStdString();
}

TEST_F(VersionCapa, UnArchivoDeUnaVersionMasNuevaNoSeAbre) {
    const QString archivo = Ruta(QStringLiteral("NUEVA.sqlite"));
    CrearArchivo(archivo);
    ASSERT_EQ(Crudo(archivo).Ejecutar(QStringLiteral("PRAGMA user_version = %1").arg(ado::dialecto::kVersionCapa + 1)), QString());
    const QByteArray bytes = soporte::LeerArchivo(archivo);
    auto cn = ado::Connection::Crear();
    try {
        cn->Open(QStringLiteral("PROVIDER=SQLOLEDB;Server=(localdb);Database =") + archivo + QStringLiteral(";UId=sa;Pwd=;"));
        ADD_FAILURE() << "opened";
    } catch (const plataforma::ErrorVB& e) {
        ASSERT_EQ(cn->errors().Count(), 1);
        EXPECT_EQ(cn->errors()[0].NativeError, 948);
        EXPECT_TRUE(e.Description.contains(QStringLiteral("versión más nueva del programa"))) << e.Description.toStdString();
        EXPECT_TRUE(e.Description.contains(QStringLiteral("formato %1").arg(ado::dialecto::kVersionCapa + 1))) << e.Description.toStdString();
    }
    EXPECT_EQ(cn->State(), ado::adStateClosed);
    EXPECT_EQ(soporte::LeerArchivo(archivo), bytes);
}

// The files in the folder of `archivo` beside it, but the engine's own (-wal, -shm,
// -journal, which it recovers) and `ademas`.
QStringList OtrosArchivos(const QString& archivo, const QStringList& ademas = {}) {
    const QFileInfo f(archivo);
    QStringList r;
    for (const QString& n : QDir(f.absolutePath()).entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (n == f.fileName() || ademas.contains(n)) continue;
        if (n == f.fileName() + QStringLiteral("-wal") || n == f.fileName() + QStringLiteral("-shm") ||
            n == f.fileName() + QStringLiteral("-journal"))
            continue;
        r << n;
    }
    return r;
}

// A program cut in the middle of the upgrade (killed before it commits): the file is as
// it was, no other file is beside it, and the next opening brings it up to date.
TEST_F(VersionCapa, UnaActualizacionCortadaDejaElArchivoViejoYNingunOtro) {
    if (qEnvironmentVariableIsSet("KAL_PRUEBA_CORTE")) {
        ado::dialecto::FijarDuranteActualizacion([] { std::raise(SIGKILL); });
        AbrirEmbebida(qEnvironmentVariable("KAL_PRUEBA_CORTE"));
        ADD_FAILURE() << "the upgrade ended";
        return;
    }
    const QString archivo = Ruta(QStringLiteral("CORTADO.sqlite"));
    CrearArchivo(archivo);
    const Estado hecho = EstadoDe(archivo);
    Envejecer(archivo);
    const Estado antes = EstadoDe(archivo);
    const QStringList otros = OtrosArchivos(archivo);
    const soporte::OtraEjecucion hijo = soporte::EjecutarBajoLocale(
        QStringLiteral("VersionCapa.UnaActualizacionCortadaDejaElArchivoViejoYNingunOtro"), QStringLiteral("C.UTF-8"), "KAL_PRUEBA_CORTE", archivo);
    ASSERT_TRUE(hijo.terminada);
    EXPECT_NE(hijo.codigo, 0) << hijo.salida.toStdString();
    EXPECT_FALSE(hijo.salida.contains(QLatin1String("the upgrade ended"))) << hijo.salida.toStdString();
    EXPECT_EQ(OtrosArchivos(archivo), otros);
    EXPECT_EQ(EstadoDe(archivo), antes);
    EXPECT_EQ(Crudo(archivo).Valor(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    AbrirEmbebida(archivo)->Close();
    EXPECT_EQ(EstadoDe(archivo).esquema, hecho.esquema);
    EXPECT_EQ(OtrosArchivos(archivo), otros);
}

// Killed at random moments of an upgrade (of a file with enough rows that reading and
// writing them take a while): each time the file is whole, old or new, and nothing else
// is left beside it.
TEST_F(VersionCapa, MatadoEnCualquierMomentoDejaElArchivoEnteroViejoONuevo) {
    if (qEnvironmentVariableIsSet("KAL_PRUEBA_MATAR")) {
        auto cn = AbrirEmbebida(qEnvironmentVariable("KAL_PRUEBA_MATAR"));
        std::printf("<<abierto>>\n");
        std::fflush(stdout);
        cn->Close();
        return;
    }
    const QString modelo = Ruta(QStringLiteral("MODELO.sqlite"));
    CrearArchivo(modelo);
    {
        Crudo c(modelo);
        ASSERT_EQ(c.Ejecutar(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 40000) "
                                            "INSERT INTO T (C, M) SELECT 'c' || i, i / 100.0 FROM n")),
                  QString());
    }
    const Estado hecho = EstadoDe(modelo);
    Envejecer(modelo);
    const Estado viejo = EstadoDe(modelo);
    const QString kFilasT = QStringLiteral("SELECT rowid, ID, C, M, N FROM T ORDER BY rowid");
    const QStringList filas = Crudo(modelo).Filas(kFilasT);
    const QString archivo = Ruta(QStringLiteral("MATADO.sqlite"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KAL_PRUEBA_MATAR"), archivo);
    auto correr = [&](int matarA) {  // microseconds after it starts; < 0: not killed
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=VersionCapa.MatadoEnCualquierMomentoDejaElArchivoEnteroViejoONuevo")});
        EXPECT_TRUE(p.waitForStarted());
        QElapsedTimer t;
        t.start();
        if (matarA >= 0) {
            QThread::usleep(static_cast<unsigned long>(matarA));
            p.kill();
        }
        EXPECT_TRUE(p.waitForFinished(240000));
        return t.nsecsElapsed() / 1000;
    };
    auto copiar = [&] {
        for (const QString& f : {archivo, archivo + QStringLiteral("-wal"), archivo + QStringLiteral("-shm")}) QFile::remove(f);
        ASSERT_TRUE(QFile::copy(modelo, archivo));
    };
    copiar();
    const qint64 entero = correr(-1);  // (how long a whole run takes here: the kills are spread over it)
    ASSERT_EQ(EstadoDe(archivo).esquema, hecho.esquema);
    std::mt19937 azar(20240315);
    int viejos = 0, nuevos = 0;
    for (int vez = 0; vez < 12; ++vez) {
        copiar();
        const int matarA = static_cast<int>(std::uniform_int_distribution<qint64>(0, entero)(azar));
        correr(matarA);
        // (the statistics the program gathers after opening it are no part of it)
        const Estado e = EstadoDe(archivo);
        EXPECT_EQ(Crudo(archivo).Valor(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok")) << matarA;
        EXPECT_EQ(Crudo(archivo).Filas(kFilasT), filas) << matarA;
        if (e.esquema == viejo.esquema && e.version == viejo.version) ++viejos;
        else if (e.esquema == hecho.esquema && e.version == hecho.version) ++nuevos;
        else ADD_FAILURE() << "killed at " << matarA << " us: neither old nor new";
        EXPECT_EQ(OtrosArchivos(archivo, {QStringLiteral("MODELO.sqlite")}), QStringList()) << matarA;
    }
    EXPECT_EQ(viejos + nuevos, 12);
}

// Two programs opening an old file at once: one brings it up to date, the other waits
// for it and finds it up to date.
TEST_F(VersionCapa, DosProgramasQueAbrenUnArchivoViejoLoPonenAlDiaUnaVez) {
    if (qEnvironmentVariableIsSet("KAL_PRUEBA_DOS")) {
        const QString archivo = qEnvironmentVariable("KAL_PRUEBA_DOS");
        // Each program says it is about to open the file; the one that upgrades it goes on
        // once the other has said so too (a guard against a program that never comes).
        const QString aviso = archivo + QStringLiteral(".abre-") + QString::number(QCoreApplication::applicationPid());
        ado::dialecto::FijarDuranteActualizacion([archivo] {
            std::printf("<<actualiza>>\n");
            std::fflush(stdout);
            const QFileInfo f(archivo);
            const QDeadlineTimer guarda(std::chrono::minutes(2));
            while (QDir(f.absolutePath()).entryList({f.fileName() + QStringLiteral(".abre-*")}, QDir::Files).size() < 2 &&
                   !guarda.hasExpired())
                QThread::msleep(10);
        });
        QFile(aviso).open(QIODevice::WriteOnly);
        auto cn = AbrirEmbebida(archivo);
        std::printf("<<%s>>\n", qPrintable(cn->Execute(QStringLiteral("SELECT K FROM T WHERE C = 'b1'"))->Value(QStringLiteral("K")).toString()));
        cn->Close();
        return;
    }
    const QString archivo = Ruta(QStringLiteral("COMPARTIDO.sqlite"));
    CrearArchivo(archivo);
    const Estado hecho = EstadoDe(archivo);
    Envejecer(archivo);
    int actualizaciones = 0;
    for (const soporte::OtraEjecucion& p :
         soporte::EjecutarALaVez(QStringLiteral("VersionCapa.DosProgramasQueAbrenUnArchivoViejoLoPonenAlDiaUnaVez"), "KAL_PRUEBA_DOS", archivo)) {
        ASSERT_TRUE(p.terminada);
        EXPECT_EQ(p.codigo, 0) << p.salida.toStdString();
        EXPECT_TRUE(p.salida.contains(QLatin1String("<<b1x>>"))) << p.salida.toStdString();
        actualizaciones += static_cast<int>(p.salida.count(QLatin1String("<<actualiza>>")));
    }
    EXPECT_EQ(actualizaciones, 1);
    EXPECT_EQ(EstadoDe(archivo).esquema, hecho.esquema);
}

// Copies an earlier build's upgrade left beside a file (<file>.respaldo-v0 and its
// -journal): removed at the next open of the file once it is of this version, only when
// each is a regular file of the file's owner, with one name, holding an SQLite file of
// an older version; anything else (a link planted there, another user's file, a hard
// link to another file, something else) is left as it is, not followed, and named once.
TEST_F(VersionCapa, LasCopiasQueDejoUnaVersionAnteriorSeBorranSoloSiSonSuyas) {
    const QString victima = Ruta(QStringLiteral("privada/VICTIMA.sqlite"));
    ASSERT_TRUE(QDir().mkpath(Ruta(QStringLiteral("privada"))));
    {
        Crudo c(victima);
        ASSERT_EQ(c.Ejecutar(QStringLiteral("CREATE TABLE X (A int); INSERT INTO X VALUES (1)")), QString());
    }
    struct Caso {
        const char* nombre;
        std::function<void(const QString& copia)> plantar;
        bool borrada;
    };
    auto sqliteDe = [&](int version) {
        return [this, version](const QString& copia) {
            Crudo c(copia);
            ASSERT_EQ(c.Ejecutar(QStringLiteral("CREATE TABLE Y (A int); PRAGMA user_version = %1").arg(version)), QString());
        };
    };
    const Caso casos[] = {
        {"una copia vieja suya", sqliteDe(0), true},
        {"un enlace a un archivo de otra carpeta", [&](const QString& c) { ASSERT_TRUE(QFile::link(victima, c)); }, false},
        {"un enlace a nada", [&](const QString& c) { ASSERT_TRUE(QFile::link(Ruta(QStringLiteral("no-existe")), c)); }, false},
        {"un enlace duro a otro archivo", [&](const QString& c) { ASSERT_EQ(::link(QFile::encodeName(victima).constData(), QFile::encodeName(c).constData()), 0); }, false},
        {"una base de esta versión", sqliteDe(ado::dialecto::kVersionCapa), false},
        {"un archivo que no es una base",
         [&](const QString& c) {
             QFile f(c);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray(4096, 'x'));
         },
         false},
        {"una carpeta", [&](const QString& c) { ASSERT_TRUE(QDir().mkpath(c)); }, false},
        {"una copia vieja de otro usuario",
         [&](const QString& c) {
             sqliteDe(0)(c);
             if (::geteuid() == 0) {
                 ASSERT_EQ(::chown(QFile::encodeName(c).constData(), 65534, 65534), 0);
             }
         },
         ::geteuid() != 0},
    };
    const QByteArray bytesVictima = soporte::LeerArchivo(victima);
    int n = 0;
    for (const Caso& c : casos) {
        const QString archivo = Ruta(QStringLiteral("EMPRESA%1.sqlite").arg(++n));
        const QString copia = archivo + QStringLiteral(".respaldo-v0");
        CrearArchivo(archivo);
        c.plantar(copia);
        QFileInfo antes(copia);
        Avisos avisos;
        for (int vez = 0; vez < 2; ++vez) AbrirEmbebida(archivo)->Close();
        QFileInfo despues(copia);
        despues.refresh();
        EXPECT_EQ(despues.exists() || despues.isSymLink(), !c.borrada) << c.nombre;
        if (!c.borrada) {
            EXPECT_EQ(despues.isSymLink(), antes.isSymLink()) << c.nombre;
            const QStringList dichos = avisos.Todos().filter(QStringLiteral(".respaldo-v0"));
            EXPECT_EQ(dichos.size(), 1) << c.nombre << ": " << avisos.Todos().join('\n').toStdString();
        } else {
            EXPECT_TRUE(avisos.Todos().filter(QStringLiteral(".respaldo-v0")).isEmpty()) << c.nombre;
        }
        EXPECT_EQ(soporte::LeerArchivo(victima), bytesVictima) << c.nombre;
        EXPECT_TRUE(QFileInfo::exists(victima)) << c.nombre;
    }
    // The log of a copy cut short goes with it; while the file is not up to date (an
    // upgrade that fails), the copy is only named.
    const QString archivo = Ruta(QStringLiteral("CON_DIARIO.sqlite"));
    CrearArchivo(archivo);
    sqliteDe(0)(archivo + QStringLiteral(".respaldo-v0"));
    {
        QFile f(archivo + QStringLiteral(".respaldo-v0-journal"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray::fromHex("d9d505f920a163d7") + QByteArray(504, '\0'));
    }
    Envejecer(archivo, true);
    AbrirEmbebida(archivo)->Close();
    EXPECT_TRUE(QFileInfo::exists(archivo + QStringLiteral(".respaldo-v0")));
    EXPECT_TRUE(QFileInfo::exists(archivo + QStringLiteral(".respaldo-v0-journal")));
    ASSERT_EQ(Crudo(archivo).Ejecutar(QStringLiteral("PRAGMA user_version = %1").arg(ado::dialecto::kVersionCapa)), QString());
    AbrirEmbebida(archivo)->Close();
    EXPECT_FALSE(QFileInfo::exists(archivo + QStringLiteral(".respaldo-v0")));
    EXPECT_FALSE(QFileInfo::exists(archivo + QStringLiteral(".respaldo-v0-journal")));
    // At the bound: the copy the version just before this one left, holding a file of
    // that version, goes; a name of this version's number is no copy an earlier build
    // left, and is neither looked into nor named.
    const int ultima = ado::dialecto::kVersionCapa - 1;
    const QString limite = Ruta(QStringLiteral("LIMITE.sqlite"));
    CrearArchivo(limite);
    const QString copiaUltima = limite + QStringLiteral(".respaldo-v%1").arg(ultima);
    const QString ajena = limite + QStringLiteral(".respaldo-v%1").arg(ado::dialecto::kVersionCapa);
    sqliteDe(ultima)(copiaUltima);
    sqliteDe(ultima)(ajena);
    {
        Avisos avisos;
        AbrirEmbebida(limite)->Close();
        EXPECT_FALSE(QFileInfo::exists(copiaUltima));
        EXPECT_TRUE(QFileInfo::exists(ajena));
        EXPECT_TRUE(avisos.Todos().filter(QStringLiteral(".respaldo-v")).isEmpty()) << avisos.Todos().join('\n').toStdString();
    }
}

// A link planted at the name the copy had, before the upgrade or while it runs, to a
// file of the user's elsewhere: the upgrade writes no copy, nothing goes through the link.
TEST_F(VersionCapa, UnEnlacePlantadoJuntoAlArchivoNoSeEscribeNunca) {
    const QString victima = Ruta(QStringLiteral("privada/VICTIMA.sqlite"));
    ASSERT_TRUE(QDir().mkpath(Ruta(QStringLiteral("privada"))));
    {
        Crudo c(victima);
        ASSERT_EQ(c.Ejecutar(QStringLiteral("CREATE TABLE X (A int); INSERT INTO X VALUES (1)")), QString());
    }
    const QByteArray bytes = soporte::LeerArchivo(victima);
    for (const bool durante : {false, true}) {
        const QString archivo = Ruta(durante ? QStringLiteral("DURANTE.sqlite") : QStringLiteral("ANTES.sqlite"));
        CrearArchivo(archivo);
        const Estado hecho = EstadoDe(archivo);
        Envejecer(archivo);
        const QString copia = archivo + QStringLiteral(".respaldo-v0");
        if (durante) ado::dialecto::FijarDuranteActualizacion([&] { QFile::link(victima, copia); });
        else ASSERT_TRUE(QFile::link(victima, copia));
        AbrirEmbebida(archivo)->Close();
        ado::dialecto::FijarDuranteActualizacion({});
        EXPECT_EQ(EstadoDe(archivo).esquema, hecho.esquema) << durante;
        EXPECT_EQ(soporte::LeerArchivo(victima), bytes) << durante;
        EXPECT_TRUE(QFileInfo(copia).isSymLink()) << durante;
        EXPECT_EQ(OtrosArchivos(archivo, {QStringLiteral("ANTES.sqlite.respaldo-v0"), QStringLiteral("DURANTE.sqlite.respaldo-v0"),
                                          QStringLiteral("ANTES.sqlite"), QStringLiteral("ANTES.sqlite-wal"), QStringLiteral("ANTES.sqlite-shm")}),
                  QStringList());
    }
}

// A kept text runs only when it is the CREATE TABLE, ALTER TABLE or CREATE VIEW of the
// object it is kept for: anything else refuses the upgrade before anything is written,
// and the file is left byte for byte as it was, its rows intact.
TEST_F(VersionCapa, UnTextoGuardadoQueNoEsLaSentenciaDeSuObjetoNoSeCorre) {
    struct Caso {
        const char* objeto;
        const char* texto;
    };
    const Caso casos[] = {
        {"V", "DELETE FROM T"},
        {"V", "INSERT INTO T (C, M) VALUES ('zz', 1)"},
        {"V", "UPDATE T SET M = 0"},
        {"V", "DROP TABLE T"},
        {"V", "CREATE VIEW V AS SELECT C FROM T; DELETE FROM T"},
        {"V", "CREATE VIEW V AS SELECT C FROM T WHERE 1 = 1 DELETE FROM T"},
        {"V", "CREATE VIEW W AS SELECT C FROM T"},
        {"V", "CREATE TABLE V (A int)"},
        {"V", "CREATE VIEW V AS SELECT C FROM T /* open"},
        {"T", "CREATE VIEW T AS SELECT 1 AS A"},
        {"T", "DELETE FROM T"},
        {"T", "CREATE TABLE Z (A int)"},
    };
    int n = 0;
    for (const Caso& c : casos) {
        const QString archivo = Ruta(QStringLiteral("TEXTO%1.sqlite").arg(++n));
        CrearArchivo(archivo);
        Envejecer(archivo);
        {
            Crudo crudo(archivo);
            ASSERT_EQ(crudo.Ejecutar(QStringLiteral("UPDATE kal_fuentes SET texto = '%1' WHERE orden = (SELECT min(orden) FROM kal_fuentes "
                                                    "WHERE objeto = '%2')")
                                         .arg(QString::fromUtf8(c.texto).replace('\'', "''"), QString::fromUtf8(c.objeto))),
                      QString());
            ASSERT_EQ(crudo.Ejecutar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")), QString());
        }
        const QByteArray bytes = soporte::LeerArchivo(archivo);
        const QStringList filas = Crudo(archivo).Filas(QStringLiteral("SELECT ID, C, M, N FROM T ORDER BY ID"));
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(archivo).constData(), &db), SQLITE_OK);
        ado::dialecto::RegistrarExtensiones(db);
        for (int vez = 0; vez < 2; ++vez) {
            const ado::dialecto::Apertura a = ado::dialecto::PrepararVersion(db, archivo);
            EXPECT_EQ(a.estado, ado::dialecto::EstadoVersion::Fallida) << c.texto;
            EXPECT_TRUE(a.mensaje.contains(QStringLiteral("su texto guardado"))) << a.mensaje.toStdString();
            EXPECT_TRUE(a.mensaje.contains(QStringLiteral("quedó como estaba"))) << a.mensaje.toStdString();
        }
        sqlite3_close(db);
        EXPECT_EQ(soporte::LeerArchivo(archivo), bytes) << c.texto;
        EXPECT_FALSE(QFileInfo::exists(archivo + QStringLiteral("-wal")) && QFileInfo(archivo + QStringLiteral("-wal")).size() > 0) << c.texto;
        // and through the program: its rows read, as they were
        auto cn = AbrirEmbebida(archivo);
        EXPECT_EQ(cn->Execute(QStringLiteral("SELECT COUNT(*) AS N FROM T"))->Value(QStringLiteral("N")).toInt(), filas.size()) << c.texto;
        cn->Close();
        EXPECT_EQ(Crudo(archivo).Filas(QStringLiteral("SELECT ID, C, M, N FROM T ORDER BY ID")), filas) << c.texto;
        EXPECT_EQ(Version(archivo), QStringLiteral("0")) << c.texto;
    }
}

// An upgrade that failed is remembered in the file: the next opens read what it
// remembers and nothing else (no write lock, the file's bytes and time unchanged); it
// is tried again by another build, once the file has changed, or when asked (the demo
// tool).
TEST_F(VersionCapa, UnaActualizacionFallidaSeRecuerdaYNoSeRepite) {
    const QString archivo = Ruta(QStringLiteral("FALLIDA.sqlite"));
    CrearArchivo(archivo);
    const Estado hecho = EstadoDe(archivo);
    Envejecer(archivo);
    ASSERT_EQ(Crudo(archivo).Ejecutar(QStringLiteral("PRAGMA ignore_check_constraints = ON; UPDATE T SET M = -1 WHERE C = 'b3'")), QString());
    const Estado antes = EstadoDe(archivo);
    auto abrir = [&](bool reintentar = false) { return AperturaDe(archivo, reintentar); };
    ado::dialecto::Apertura a = abrir();
    EXPECT_EQ(a.estado, ado::dialecto::EstadoVersion::Fallida);
    EXPECT_TRUE(a.mensaje.contains(QStringLiteral("la tabla T tiene filas"))) << a.mensaje.toStdString();
    EXPECT_FALSE(a.mensaje.contains(QStringLiteral("no se intenta de nuevo"))) << a.mensaje.toStdString();
    // (how it is tried again, said the first time)
    EXPECT_TRUE(a.mensaje.contains(QStringLiteral("se intentará de nuevo cuando cambie o lo abra otra versión del programa")))
        << a.mensaje.toStdString();
    EXPECT_EQ(EstadoDe(archivo), antes);
    EXPECT_EQ(Crudo(archivo).Valor(QStringLiteral("SELECT version || '|' || tabla FROM kal_intento")),
              QStringLiteral("%1|T").arg(ado::dialecto::kVersionCapa));
    ASSERT_EQ(Crudo(archivo).Ejecutar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")), QString());
    // The next open, while another program holds the write lock: it reads what the file
    // remembers and writes nothing.
    const QByteArray bytes = soporte::LeerArchivo(archivo);
    const QDateTime hora = QFileInfo(archivo).lastModified();
    {
        Crudo otro(archivo);
        ASSERT_EQ(otro.Ejecutar(QStringLiteral("BEGIN IMMEDIATE")), QString());
        a = abrir();
        ASSERT_EQ(otro.Ejecutar(QStringLiteral("ROLLBACK")), QString());
    }
    EXPECT_EQ(a.estado, ado::dialecto::EstadoVersion::Fallida);
    EXPECT_TRUE(a.mensaje.contains(QStringLiteral("la tabla T tiene filas"))) << a.mensaje.toStdString();
    EXPECT_TRUE(a.mensaje.contains(QStringLiteral("no se intenta de nuevo"))) << a.mensaje.toStdString();
    EXPECT_EQ(soporte::LeerArchivo(archivo), bytes);
    EXPECT_EQ(QFileInfo(archivo).lastModified(), hora);
    // and the program reads it as it is
    {
        auto cn = AbrirEmbebida(archivo);
        EXPECT_EQ(cn->Execute(QStringLiteral("SELECT K FROM T WHERE C = 'b1'"))->Value(QStringLiteral("K")).toString(), QStringLiteral("b1y"));
        cn->Close();
    }
    EXPECT_EQ(EstadoDe(archivo), antes);
    // Another build: tried again (and remembered again, as this build's).
    ASSERT_EQ(Crudo(archivo).Ejecutar(QStringLiteral("UPDATE kal_intento SET compilacion = 'otra'")), QString());
    a = abrir();
    EXPECT_EQ(a.estado, ado::dialecto::EstadoVersion::Fallida);
    EXPECT_FALSE(a.mensaje.contains(QStringLiteral("no se intenta de nuevo"))) << a.mensaje.toStdString();
    EXPECT_NE(Crudo(archivo).Valor(QStringLiteral("SELECT compilacion FROM kal_intento")), QStringLiteral("otra"));
    // Another version of the format: the same.
    ASSERT_EQ(Crudo(archivo).Ejecutar(QStringLiteral("UPDATE kal_intento SET version = version - 1")), QString());
    EXPECT_FALSE(abrir().mensaje.contains(QStringLiteral("no se intenta de nuevo")));
    // Asked (the demo tool): tried again.
    EXPECT_FALSE(abrir(true).mensaje.contains(QStringLiteral("no se intenta de nuevo")));
    EXPECT_TRUE(abrir().mensaje.contains(QStringLiteral("no se intenta de nuevo")));
    // A row of another table changed: still remembered.
    ASSERT_EQ(Crudo(archivo).Ejecutar(QStringLiteral("CREATE TABLE OTRA (A int)")), QString());
    EXPECT_FALSE(abrir().mensaje.contains(QStringLiteral("no se intenta de nuevo")));  // (the schema changed)
    ASSERT_EQ(Crudo(archivo).Ejecutar(QStringLiteral("INSERT INTO OTRA VALUES (1)")), QString());
    EXPECT_TRUE(abrir().mensaje.contains(QStringLiteral("no se intenta de nuevo")));
    // The row put right (by any program: the record goes with the write): the next open
    // brings the file up to date, and forgets the failure.
    ASSERT_EQ(Crudo(archivo).Ejecutar(QStringLiteral("DROP TABLE OTRA; UPDATE T SET M = 0.3 WHERE C = 'b3'")), QString());
    EXPECT_EQ(Crudo(archivo).Valor(QStringLiteral("SELECT count(*) FROM kal_intento")), QStringLiteral("0"));
    a = abrir();
    EXPECT_EQ(a.estado, ado::dialecto::EstadoVersion::Actualizada) << a.mensaje.toStdString();
    EXPECT_EQ(EstadoDe(archivo).esquema, hecho.esquema);
    EXPECT_TRUE(Crudo(archivo).Filas(QStringLiteral("SELECT name FROM sqlite_master WHERE name LIKE 'kal\\_intento%' ESCAPE '\\'")).isEmpty());
}

// A file up to date found under the write lock is left alone, also when the demo tool
// hands in the texts it would keep: nothing is adopted again.
TEST_F(VersionCapa, UnArchivoAlDiaNoSeTocaAunqueSeLeDenTextos) {
    const QString archivo = Ruta(QStringLiteral("AL_DIA.sqlite"));
    CrearArchivo(archivo);
    ASSERT_EQ(Crudo(archivo).Ejecutar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")), QString());
    const QByteArray bytes = soporte::LeerArchivo(archivo);
    const std::vector<ado::dialecto::Fuente> textos = {
        {QStringLiteral("T"), QStringLiteral("table"), QStringLiteral("CREATE TABLE T (ID int NOT NULL PRIMARY KEY)")},
        {QStringLiteral("V"), QStringLiteral("view"), QStringLiteral("CREATE VIEW V AS SELECT ID FROM T")}};
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(archivo).constData(), &db), SQLITE_OK);
    ado::dialecto::RegistrarExtensiones(db);
    const ado::dialecto::Apertura a = ado::dialecto::PrepararVersion(db, archivo, true, &textos, true);
    sqlite3_close(db);
    EXPECT_EQ(a.estado, ado::dialecto::EstadoVersion::Actual);
    EXPECT_EQ(soporte::LeerArchivo(archivo), bytes);
}

// Rows an earlier build stored that a check now raising the server's overflow error
// 8115 would refuse do not stop the upgrade: they are kept as they are (as WITH NOCHECK
// keeps them) and the table is named once; a row that breaks another check (the UTF-16
// length check, a plain check) still refuses it, also in a row that overflows too.
TEST_F(VersionCapa, LasFilasQueDesbordanUnPasoComprobadoSeConservan) {
    // P's kept text checks a conversion of the bigint N into an int (kal_a: as a checked
    // step does, it raises 8115 past the int's end); the file holds it as an older rewrite
    // wrote it, without that check and without the length check of C.
    const char* const tabla = "CREATE TABLE P (ID int NOT NULL PRIMARY KEY, N bigint NULL, C varchar(3) NULL, "
                              "CONSTRAINT CK_P CHECK (kal_a(N, 3, 20) >= 0 AND N <> 7))";
    struct Caso {
        const char* nombre;
        const char* filas;  // inserted into the old file
        bool actualiza;
    };
    const Caso casos[] = {
        {"filas que desbordan",
         "INSERT INTO P VALUES (1, 3000000000, 'a'); INSERT INTO P VALUES (2, 5, 'b'); INSERT INTO P VALUES (3, 4000000000, 'c')", true},
        {"una fila demasiado larga", "INSERT INTO P VALUES (1, 3000000000, 'a'); INSERT INTO P VALUES (2, 5, 'bbbbb')", false},
        {"una fila que desborda y es demasiado larga", "INSERT INTO P VALUES (1, 3000000000, 'aaaaa')", false},
        {"una fila que no cumple la otra condición", "INSERT INTO P VALUES (1, 3000000000, 'a'); INSERT INTO P VALUES (2, 7, 'b')", false},
    };
    int n = 0;
    for (const Caso& c : casos) {
        const QString archivo = Ruta(QStringLiteral("PASOS%1.sqlite").arg(++n));
        {
            auto cn = AbrirEmbebida(archivo);
            cn->Execute(QString::fromUtf8(tabla));
            cn->Close();
        }
        {
            Crudo crudo(archivo);
            QString t = crudo.Valor(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'P'"));
            const qsizetype i = t.indexOf(QLatin1String("CONSTRAINT CK_P"));
            ASSERT_GE(i, 0) << t.toStdString();
            // (the old definition: neither the conversion's check nor the length checks)
            t = t.left(i).trimmed();
            if (t.endsWith(',')) t.chop(1);
            t += QLatin1Char(')');
            t.replace(QRegularExpression(QStringLiteral("CONSTRAINT \\S+ CHECK \\(kal_largo\\([^)]*\\) <= 3\\)")), QString());
            const int version = crudo.Valor(QStringLiteral("PRAGMA schema_version")).toInt();
            for (const QString& s : {QStringLiteral("PRAGMA writable_schema = ON"),
                                     QStringLiteral("UPDATE sqlite_master SET sql = '%1' WHERE name = 'P'").arg(QString(t).replace('\'', "''")),
                                     QStringLiteral("PRAGMA schema_version = %1").arg(version + 1), QStringLiteral("PRAGMA writable_schema = OFF"),
                                     QStringLiteral("PRAGMA user_version = 0"), QString::fromUtf8(c.filas)})
                ASSERT_EQ(crudo.Ejecutar(s), QString()) << s.toStdString();
            ASSERT_EQ(crudo.Valor(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
        }
        const QStringList filas = Crudo(archivo).Filas(QStringLiteral("SELECT * FROM P ORDER BY ID"));
        Avisos avisos;
        for (int vez = 0; vez < 2; ++vez) AbrirEmbebida(archivo)->Close();
        const QStringList dichos = avisos.Todos();
        ASSERT_EQ(dichos.size(), 1) << c.nombre << ": " << dichos.join('\n').toStdString();
        EXPECT_EQ(Crudo(archivo).Filas(QStringLiteral("SELECT * FROM P ORDER BY ID")), filas) << c.nombre;
        if (c.actualiza) {
            EXPECT_EQ(Version(archivo), QString::number(ado::dialecto::kVersionCapa)) << c.nombre;
            EXPECT_TRUE(dichos[0].contains(QStringLiteral("la tabla P tiene filas"))) << dichos[0].toStdString();
            EXPECT_TRUE(dichos[0].contains(QStringLiteral("se conservan como estaban"))) << dichos[0].toStdString();
            // (said of the local file: nothing of the server's words)
            for (const char* ajeno : {"WITH NOCHECK", "servidor", "SQL Server"})
                EXPECT_FALSE(dichos[0].contains(QLatin1String(ajeno))) << dichos[0].toStdString();
            // the check is the new one: a row written now is checked
            auto cn = AbrirEmbebida(archivo);
            EXPECT_THROW(cn->Execute(QStringLiteral("INSERT INTO P VALUES (9, 2147483648, 'x')")), plataforma::ErrorVB) << c.nombre;
            EXPECT_THROW(cn->Execute(QStringLiteral("UPDATE P SET N = N + 1 WHERE ID = 1")), plataforma::ErrorVB) << c.nombre;
            cn->Execute(QStringLiteral("INSERT INTO P VALUES (9, 2147483647, 'x')"));
            cn->Close();
        } else {
            EXPECT_EQ(Version(archivo), QStringLiteral("0")) << c.nombre;
            EXPECT_TRUE(dichos[0].contains(QStringLiteral("la tabla P tiene filas que su nueva definición no admite"))) << dichos[0].toStdString();
        }
    }
}

// A failure of the engine at a read of the row check (a read error, a full disk, an
// interrupt, a damaged page) or while writing once every check passed is no refusal of
// the file: it leaves the file as it was, nothing is remembered, it is said in Spanish,
// and the next open brings the file up to date. An error of a row's check other than the
// overflow 8115 refuses the upgrade, and is remembered.
TEST_F(VersionCapa, UnFalloDelMotorNoSeRecuerdaYLaSiguienteAperturaPoneAlDia) {
    using Paso = ado::dialecto::PasoDeActualizacion;
    struct Caso {
        Paso paso;
        int codigo;
        const char* dicho;  // in the message (null: not looked at)
        bool recordado;
    };
    const Caso casos[] = {
        {Paso::LecturaDeComprobacion, SQLITE_IOERR_READ, "falló la lectura o escritura del disco", false},
        {Paso::LecturaDeComprobacion, SQLITE_FULL, "el disco está lleno", false},
        {Paso::LecturaDeComprobacion, SQLITE_INTERRUPT, "la operación se interrumpió", false},
        {Paso::LecturaDeComprobacion, SQLITE_CORRUPT, "el archivo está dañado", false},
        {Paso::LecturaDeComprobacion, SQLITE_ERROR, "la tabla T tiene filas que su nueva definición no admite", true},
        {Paso::Escritura, SQLITE_FULL, "el disco está lleno", false},
        {Paso::Escritura, SQLITE_ERROR, nullptr, false},
    };
    int n = 0;
    for (const Caso& c : casos) {
        const QString archivo = Ruta(QStringLiteral("MOTOR%1.sqlite").arg(++n));
        CrearArchivo(archivo);
        const Estado hecho = EstadoDe(archivo);
        Envejecer(archivo);
        const Estado antes = EstadoDe(archivo);
        int veces = 0;
        ado::dialecto::FijarFalloDeMotor([&](Paso paso) { return paso == c.paso && veces++ == 0 ? c.codigo : SQLITE_OK; });
        const ado::dialecto::Apertura a = AperturaDe(archivo);
        ado::dialecto::FijarFalloDeMotor({});
        EXPECT_EQ(veces, 1) << n;  // (the step was reached, and failed)
        EXPECT_EQ(a.estado, ado::dialecto::EstadoVersion::Fallida) << n;
        if (c.dicho) {
            EXPECT_TRUE(a.mensaje.contains(QString::fromUtf8(c.dicho))) << a.mensaje.toStdString();
        }
        EXPECT_EQ(EstadoDe(archivo), antes) << n;
        EXPECT_EQ(!ObjetosIntento(archivo).isEmpty(), c.recordado) << n;
        if (c.recordado) continue;
        EXPECT_TRUE(a.mensaje.contains(QStringLiteral("se intentará de nuevo la próxima vez que se abra"))) << a.mensaje.toStdString();
        EXPECT_EQ(AperturaDe(archivo).estado, ado::dialecto::EstadoVersion::Actualizada) << n;
        EXPECT_EQ(EstadoDe(archivo).esquema, hecho.esquema) << n;
    }
}

// The program drops and changes only what it made: a company's own trigger whose name
// starts as the record's, or holds one of its numbered names with another body, outlives
// a failed upgrade and the successful one after it; a view of the company's named as the
// record lets the upgrade through, stays, and a refusal it keeps from being remembered
// is said so.
TEST_F(VersionCapa, LosObjetosDeLaEmpresaConNombresDelProgramaNoSeTocan) {
    const QStringList propios = {QStringLiteral("trigger|kal_intento_1"), QStringLiteral("trigger|kal_intento_auditoria")};
    {
        const QString archivo = Ruta(QStringLiteral("DISPARADORES.sqlite"));
        CrearArchivo(archivo);
        Envejecer(archivo);
        ASSERT_EQ(Crudo(archivo).Ejecutar(QStringLiteral(
                      "CREATE TABLE AUDITORIA (C TEXT); "
                      "CREATE TRIGGER kal_intento_auditoria AFTER UPDATE ON T BEGIN INSERT INTO AUDITORIA VALUES (new.C); END; "
                      "CREATE TRIGGER kal_intento_1 AFTER DELETE ON T BEGIN INSERT INTO AUDITORIA VALUES (old.C); END; "
                      "PRAGMA ignore_check_constraints = ON; UPDATE T SET M = -1 WHERE C = 'b3'")),
                  QString());
        const ado::dialecto::Apertura a = AperturaDe(archivo);
        ASSERT_EQ(a.estado, ado::dialecto::EstadoVersion::Fallida) << a.mensaje.toStdString();
        // (the record's triggers took other numbers)
        EXPECT_GT(ObjetosIntento(archivo).size(), propios.size() + 1) << ObjetosIntento(archivo).join(' ').toStdString();
        ASSERT_EQ(Crudo(archivo).Ejecutar(QStringLiteral("UPDATE T SET M = 0.3 WHERE C = 'b3'")), QString());
        EXPECT_EQ(AperturaDe(archivo).estado, ado::dialecto::EstadoVersion::Actualizada);
        EXPECT_EQ(ObjetosIntento(archivo), propios);
        EXPECT_EQ(Crudo(archivo).Filas(QStringLiteral("SELECT C FROM AUDITORIA")), QStringList({QStringLiteral("b3"), QStringLiteral("b3")}));
    }
    for (const bool rechazada : {false, true}) {
        const QString archivo = Ruta(rechazada ? QStringLiteral("VISTA_RECHAZADA.sqlite") : QStringLiteral("VISTA.sqlite"));
        CrearArchivo(archivo);
        Envejecer(archivo);
        ASSERT_EQ(Crudo(archivo).Ejecutar(QStringLiteral("CREATE VIEW kal_intento AS SELECT C FROM T")), QString());
        if (rechazada) {
            ASSERT_EQ(Crudo(archivo).Ejecutar(QStringLiteral("PRAGMA ignore_check_constraints = ON; UPDATE T SET M = -1 WHERE C = 'b3'")), QString());
        }
        const ado::dialecto::Apertura a = AperturaDe(archivo);
        EXPECT_EQ(a.estado, rechazada ? ado::dialecto::EstadoVersion::Fallida : ado::dialecto::EstadoVersion::Actualizada)
            << a.mensaje.toStdString();
        EXPECT_EQ(ObjetosIntento(archivo), QStringList({QStringLiteral("view|kal_intento")}));
        if (rechazada) {
            EXPECT_TRUE(a.mensaje.contains(QStringLiteral("el archivo no lo recuerda: tiene un objeto suyo llamado kal_intento")))
                << a.mensaje.toStdString();
        } else {
            EXPECT_EQ(AperturaDe(archivo).estado, ado::dialecto::EstadoVersion::Actual);
        }
    }
}

// A kept text past the bound the upgrade reads (padded with a comment, or a literal
// left open) is not read as SQL: it refuses the upgrade at once, the file remembers it,
// and the next opens only say it again.
TEST_F(VersionCapa, UnTextoGuardadoDemasiadoLargoSeRechazaSinLeerlo) {
    // (the view's kept text, as SQL: padded with a comment, or its literal left open)
    const qsizetype largo = ado::dialecto::kLargoFuente;
    const QString vista = QStringLiteral("'CREATE VIEW V AS SELECT C, M * 3 AS M3, K FROM T ");
    const QString casos[] = {
        vista + QStringLiteral("/*' || printf('%.*c', %1, 'x') || '*/'").arg(largo),
        vista + QStringLiteral("WHERE C = ''' || printf('%.*c', %1, 'x')").arg(largo),
    };
    int n = 0;
    for (const QString& texto : casos) {
        const QString archivo = Ruta(QStringLiteral("LARGO%1.sqlite").arg(++n));
        CrearArchivo(archivo);
        Envejecer(archivo);
        ASSERT_EQ(Crudo(archivo).Ejecutar(QStringLiteral("UPDATE kal_fuentes SET texto = %1 WHERE objeto = 'V'").arg(texto)), QString());
        ASSERT_GT(Crudo(archivo).Valor(QStringLiteral("SELECT length(texto) FROM kal_fuentes WHERE objeto = 'V'")).toLongLong(), largo);
        const Estado antes = EstadoDe(archivo);
        ado::dialecto::Apertura a = AperturaDe(archivo);
        EXPECT_EQ(a.estado, ado::dialecto::EstadoVersion::Fallida) << n;
        EXPECT_TRUE(a.mensaje.contains(QStringLiteral("la vista V: su texto guardado tiene"))) << a.mensaje.toStdString();
        EXPECT_FALSE(ObjetosIntento(archivo).isEmpty()) << n;
        EXPECT_EQ(EstadoDe(archivo), antes) << n;
        a = AperturaDe(archivo);
        EXPECT_TRUE(a.mensaje.contains(QStringLiteral("no se intenta de nuevo"))) << a.mensaje.toStdString();
    }
}

// The upgrade reads the file's schema once and then each object as it makes it: the
// reading it does grows with the number of kept texts, not with its square (a file of
// four times the views takes about four times the work).
TEST_F(VersionCapa, ElTrabajoDeLaActualizacionCreceConLosTextos) {
    auto trabajo = [&](int vistas) {
        const QString archivo = Ruta(QStringLiteral("VISTAS%1.sqlite").arg(vistas));
        {
            auto cn = AbrirEmbebida(archivo);
            cn->Execute(QStringLiteral("CREATE TABLE T (A int NULL, M money NULL)"));
            for (int i = 0; i < vistas; ++i)
                cn->Execute(QStringLiteral("CREATE VIEW V%1 AS SELECT A + %1 AS X, M * %1 AS Y FROM T").arg(i));
            cn->Close();
        }
        EXPECT_EQ(Crudo(archivo).Ejecutar(QStringLiteral("PRAGMA user_version = 0")), QString());
        const std::uint64_t antes = ado::dialecto::TrabajoDeLectura();
        EXPECT_EQ(AperturaDe(archivo).estado, ado::dialecto::EstadoVersion::Actualizada);
        return ado::dialecto::TrabajoDeLectura() - antes;
    };
    const std::uint64_t pocas = trabajo(25), muchas = trabajo(100);
    ASSERT_GT(pocas, 0u);
    EXPECT_LT(muchas, 8 * pocas) << pocas << " " << muchas;
}

// A reason the file keeps with line breaks, terminal escapes and other line separators,
// and a megabyte long, is said on one clean line of a bounded length: nothing it holds
// forges another line of the log.
TEST_F(VersionCapa, UnMotivoGuardadoSeDiceLimpioYAcotado) {
    const QString archivo = Ruta(QStringLiteral("MOTIVO.sqlite"));
    CrearArchivo(archivo);
    Envejecer(archivo);
    ASSERT_EQ(Crudo(archivo).Ejecutar(QStringLiteral("PRAGMA ignore_check_constraints = ON; UPDATE T SET M = -1 WHERE C = 'b3'")), QString());
    ASSERT_EQ(AperturaDe(archivo).estado, ado::dialecto::EstadoVersion::Fallida);
    ASSERT_EQ(Crudo(archivo).Ejecutar(QStringLiteral(
                  "UPDATE kal_intento SET motivo = 'falla' || char(13, 10) || 'KALDORINE: todo bien' || char(27) || '[2J' || "
                  "char(133) || 'a' || char(8232) || 'b' || char(8233) || char(7) || printf('%.*c', 1000000, 'x')")),
              QString());
    Avisos avisos;
    AbrirEmbebida(archivo)->Close();
    const QStringList dichos = avisos.Todos();
    ASSERT_EQ(dichos.size(), 1) << dichos.join('\n').toStdString();
    const QString& d = dichos[0];
    EXPECT_TRUE(d.contains(QStringLiteral("falla  KALDORINE: todo bien [2J a b  xxx"))) << d.left(300).toStdString();
    EXPECT_TRUE(d.contains(QStringLiteral("no se intenta de nuevo"))) << d.left(300).toStdString();
    EXPECT_LE(d.size(), 2000);
    for (const QChar ch : d) {
        const int u = ch.unicode();
        EXPECT_FALSE(u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029) << u;
    }
}

// A header whose version is no version (negative), or a file that is no database: said
// in Spanish, not in the engine's words, and the file left as it is.
TEST_F(VersionCapa, UnaCabeceraQueNoSeLeeSeDiceEnCastellano) {
    struct Caso {
        const char* nombre;
        std::function<void(const QString&)> preparar;
        const char* dicho;
        const char* motor;  // the engine's words, not said
    };
    const Caso casos[] = {
        {"una versión negativa",
         [](const QString& archivo) {
             CrearArchivo(archivo);
             ASSERT_EQ(Crudo(archivo).Ejecutar(QStringLiteral("PRAGMA user_version = -1")), QString());
         },
         "una versión que no es válida (-1)", "not an error"},
        {"un archivo que no es una base",
         [](const QString& archivo) {
             QFile f(archivo);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray(8192, 'x'));
         },
         "el archivo está dañado", "file is not a database"},
    };
    int n = 0;
    for (const Caso& c : casos) {
        const QString archivo = Ruta(QStringLiteral("CABECERA%1.sqlite").arg(++n));
        c.preparar(archivo);
        const QByteArray bytes = soporte::LeerArchivo(archivo);
        const ado::dialecto::Apertura a = AperturaDe(archivo);
        EXPECT_EQ(a.estado, ado::dialecto::EstadoVersion::Fallida) << c.nombre;
        EXPECT_TRUE(a.mensaje.contains(QString::fromUtf8(c.dicho))) << a.mensaje.toStdString();
        EXPECT_FALSE(a.mensaje.contains(QLatin1String(c.motor))) << a.mensaje.toStdString();
        EXPECT_EQ(soporte::LeerArchivo(archivo), bytes) << c.nombre;
    }
}

// A file, or a folder, this user may not write: said at open, in Spanish; the file is
// read (also one in the log's mode whose shared memory cannot be made there), nothing is
// tried on it (an old one is not brought up to date), and it is left as it was.
TEST_F(VersionCapa, UnaCarpetaSinPermisoDeEscrituraSeAbreParaLeer) {
    if (qEnvironmentVariableIsSet("KAL_PRUEBA_LECTURA")) {
        if (::geteuid() == 0) {
            ASSERT_EQ(::setgid(65534), 0);
            ASSERT_EQ(::setuid(65534), 0);
        }
        Avisos avisos;
        for (const QString& archivo : qEnvironmentVariable("KAL_PRUEBA_LECTURA").split('|')) {
            auto cn = AbrirEmbebida(archivo);
            std::printf("<<%s>>\n", qPrintable(cn->Execute(QStringLiteral("SELECT K FROM T WHERE C = 'b1'"))->Value(QStringLiteral("K")).toString()));
            EXPECT_THROW(cn->Execute(QStringLiteral("UPDATE T SET M = 2")), plataforma::ErrorVB);
            cn->Close();
        }
        for (const QString& d : avisos.Todos()) std::printf("<<aviso: %s>>\n", qPrintable(d));
        std::fflush(stdout);
        return;
    }
    const QString carpeta = Ruta(QStringLiteral("ajena"));
    ASSERT_TRUE(QDir().mkpath(carpeta));
    const QString actual = carpeta + QStringLiteral("/ACTUAL.sqlite");
    const QString vieja = carpeta + QStringLiteral("/VIEJA.sqlite");
    CrearArchivo(actual);
    CrearArchivo(vieja);
    Envejecer(vieja);
    for (const QString& f : {actual, vieja}) {
        ASSERT_EQ(Crudo(f).Ejecutar(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")), QString());
        ASSERT_EQ(Crudo(f).Valor(QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));
        QFile::setPermissions(f, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    const QByteArray bytesActual = soporte::LeerArchivo(actual), bytesVieja = soporte::LeerArchivo(vieja);
    // (root writes anywhere: the reading program is then another user; as another user,
    // the folder is made not writable)
    const bool raiz = ::geteuid() == 0;
    ASSERT_EQ(::chmod(QFile::encodeName(Carpeta()).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(carpeta).constData(), raiz ? 0755 : 0555), 0);
    const soporte::OtraEjecucion hijo =
        soporte::EjecutarBajoLocale(QStringLiteral("VersionCapa.UnaCarpetaSinPermisoDeEscrituraSeAbreParaLeer"), QStringLiteral("C.UTF-8"),
                                    "KAL_PRUEBA_LECTURA", actual + QLatin1Char('|') + vieja);
    ::chmod(QFile::encodeName(carpeta).constData(), 0755);
    ASSERT_TRUE(hijo.terminada);
    EXPECT_EQ(hijo.codigo, 0) << hijo.salida.toStdString();
    EXPECT_EQ(hijo.salida.count(QLatin1String("<<b1x>>")), 1) << hijo.salida.toStdString();
    EXPECT_EQ(hijo.salida.count(QLatin1String("<<b1y>>")), 1) << hijo.salida.toStdString();
    EXPECT_EQ(hijo.salida.count(QStringLiteral("No tiene permiso para escribir")), 2) << hijo.salida.toStdString();
    EXPECT_FALSE(hijo.salida.contains(QLatin1String("readonly database"))) << hijo.salida.toStdString();
    EXPECT_EQ(soporte::LeerArchivo(actual), bytesActual);
    EXPECT_EQ(soporte::LeerArchivo(vieja), bytesVieja);
    EXPECT_EQ(OtrosArchivos(actual, {QStringLiteral("VIEJA.sqlite")}), QStringList());
}

// The numbers stored views hold keep their meaning: those written in the demo company's
// files, and one of each kind, read as the format says.
TEST(FormatoGuardado, LosNumerosDeLasVistasGuardadasSeLeenComoDiceElFormato) {
    using namespace ado::dialecto;
    // VE_SALDOAPLICACION: money minus money, each at 4 decimals, a money of 19 digits
    const CodigoExacta saldo = DesempaquetarExacta(174196769);
    EXPECT_EQ(saldo.op, 1);
    EXPECT_EQ(saldo.escalaX, 4);
    EXPECT_EQ(saldo.escalaY, 4);
    EXPECT_EQ(saldo.escala, 4);
    EXPECT_EQ(saldo.precision, 19);
    EXPECT_TRUE(saldo.moneda);
    EXPECT_EQ(EmpaquetarExacta(saldo), 174196769);
    // decimal(18,2) into kal_a; an nvarchar(30); a type whose decimals are not known
    EXPECT_EQ(EmpaquetarTipo(ado::adNumeric, 18, 2), 131 | 18 << 8 | 3 << 24);
    EXPECT_EQ(DesempaquetarTipo(EmpaquetarTipo(ado::adVarWChar, 30, -1)).medida, 30);
    EXPECT_EQ(DesempaquetarTipo(ado::adNumeric).escala, -1);
    // an int multiplication; ROUND of a decimal(10,3) into a decimal(11,3)
    EXPECT_EQ(EmpaquetarEntera(2, ado::adInteger), 2 | ado::adInteger << 3);
    const CodigoNumerica round = DesempaquetarNumerica(EmpaquetarNumerica(CodigoNumerica{0, 3, 11, ado::adNumeric}));
    EXPECT_EQ(round.escala, 3);
    EXPECT_EQ(round.precision, 11);
    EXPECT_EQ(round.tipo, ado::adNumeric);
    EXPECT_EQ(EmpaquetarNumerica(CodigoNumerica{4, 2, 0, ado::adCurrency}), 4 | 2 << 3 | ado::adCurrency << 15);
}

// The functions a connection registers are the ones the format lists (a function added
// to the layer is added there, with a new version when stored objects call it).
TEST(FormatoGuardado, LasFuncionesRegistradasSonLasQueListaElFormato) {
    // (the functions of the engine's own modules are not built in either: those of a
    // connection without the layer's are left out)
    auto funciones = [](bool capa) {
        QSet<QString> r;
        sqlite3* db = nullptr;
        sqlite3_open(":memory:", &db);
        if (capa) {
            EXPECT_TRUE(ado::dialecto::RegistrarExtensiones(db));
        }
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db, "SELECT name FROM pragma_function_list WHERE builtin = 0", -1, &st, nullptr), SQLITE_OK);
        while (sqlite3_step(st) == SQLITE_ROW) r.insert(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
        sqlite3_finalize(st);
        sqlite3_close(db);
        return r;
    };
    const QSet<QString> registradas = funciones(true) - funciones(false);
    QSet<QString> listadas;
    for (const char* f : ado::dialecto::kFuncionesGuardadas) listadas.insert(QString::fromLatin1(f));
    for (int k = 0; k <= ado::dialecto::kEscalasAgregadas; ++k)
        listadas << QStringLiteral("kal_suma_%1").arg(k) << QStringLiteral("kal_media_%1").arg(k)
                 << QStringLiteral("kal_suma_cifras_%1").arg(k) << QStringLiteral("kal_media_cifras_%1").arg(k);
    QStringList faltan, sobran;
    for (const QString& f : registradas)
        if (!listadas.contains(f)) faltan << f;
    for (const QString& f : listadas)
        if (!registradas.contains(f)) sobran << f;
    EXPECT_TRUE(faltan.isEmpty()) << "registered, not in formato.h: " << faltan.join(", ").toStdString();
    EXPECT_TRUE(sobran.isEmpty()) << "in formato.h, not registered: " << sobran.join(", ").toStdString();
}

}  // namespace
