// The version of what the rewrite stores in a file (its views, and its tables'
// defaults, checks and computed columns): a file keeps the SQL Server text of its
// schema's statements, an older one is brought up to date when it is opened (in one
// transaction, its rows untouched), a newer one is refused, and an upgrade that fails or
// is cut leaves the file as it was.
#include "platform/ado/actualizacion.h"
#include "platform/ado/ado.h"
#include "platform/ado/formato.h"
#include "platform/ado/funciones.h"
#include "platform/error.h"
#include "support/crudo.h"
#include "support/soporte.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <csignal>
#include <cstdio>

#include <sqlite3.h>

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
Estado EstadoDe(const QString& archivo) {
    Crudo c(archivo);
    Estado e;
    e.version = c.Valor(QStringLiteral("PRAGMA user_version"));
    e.esquema = c.Filas(QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name"));
    for (const QString& t : c.Filas(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))) {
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
// and no version. `otraForma`: a column's collation changed too.
void Envejecer(const QString& archivo, bool otraForma = false) {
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
    ASSERT_EQ(c.Ejecutar(QStringLiteral("REINDEX T; PRAGMA user_version = 0")), QString());
    ASSERT_EQ(c.Valor(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    ASSERT_EQ(c.Valor(QStringLiteral("SELECT K FROM T WHERE C = 'b1'")), QStringLiteral("b1y"));
}

QString Version(const QString& archivo) { return Crudo(archivo).Valor(QStringLiteral("PRAGMA user_version")); }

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
    EXPECT_TRUE(dichos[0].contains(QLatin1String("kaldorine-demo --actualizar"))) << dichos[0].toStdString();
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

// A program cut in the middle of the upgrade (killed before it commits): the file is as
// it was, the copy made before the upgrade is beside it, and the next opening brings it
// up to date.
TEST_F(VersionCapa, UnaActualizacionCortadaDejaElArchivoYSuCopia) {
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
    const soporte::OtraEjecucion hijo = soporte::EjecutarBajoLocale(
        QStringLiteral("VersionCapa.UnaActualizacionCortadaDejaElArchivoYSuCopia"), QStringLiteral("C.UTF-8"), "KAL_PRUEBA_CORTE", archivo);
    ASSERT_TRUE(hijo.terminada);
    EXPECT_NE(hijo.codigo, 0) << hijo.salida.toStdString();
    EXPECT_FALSE(hijo.salida.contains(QLatin1String("the upgrade ended"))) << hijo.salida.toStdString();
    EXPECT_EQ(EstadoDe(archivo), antes);
    const QString copia = archivo + QStringLiteral(".respaldo-v0");
    ASSERT_TRUE(QFileInfo::exists(copia));
    EXPECT_EQ(EstadoDe(copia), antes);
    AbrirEmbebida(archivo)->Close();
    EXPECT_EQ(EstadoDe(archivo).esquema, hecho.esquema);
    EXPECT_FALSE(QFileInfo::exists(copia));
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
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KAL_PRUEBA_DOS"), archivo);
    QProcess programas[2];
    for (QProcess& p : programas) {
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=VersionCapa.DosProgramasQueAbrenUnArchivoViejoLoPonenAlDiaUnaVez")});
    }
    int actualizaciones = 0;
    for (QProcess& p : programas) {
        ASSERT_TRUE(p.waitForFinished(240000));
        const QString salida = QString::fromUtf8(p.readAll());
        EXPECT_EQ(p.exitCode(), 0) << salida.toStdString();
        EXPECT_TRUE(salida.contains(QLatin1String("<<b1x>>"))) << salida.toStdString();
        actualizaciones += static_cast<int>(salida.count(QLatin1String("<<actualiza>>")));
    }
    EXPECT_EQ(actualizaciones, 1);
    EXPECT_EQ(EstadoDe(archivo).esquema, hecho.esquema);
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
