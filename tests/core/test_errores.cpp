// The core's error box, its QVERR.LOG line, the temporary folder and AUX_ERR.
#include "ayuda_core.h"
#include "core/Errores.h"
#include "database/frmAcceso.h"
#include "database/frmAccesoVentana.h"
#include "platform/lib/Texto1252.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>

using prueba_core::PruebaCore;

namespace {

// Fixture over PruebaCore. Usuario is the "usuario/" subfolder of the fixture's Carpeta(). It is
// the folder CarpetaTemporal gives back whenever tmp is not used, so it is where the log lands in
// most tests here. Log reads QVERR.LOG raw from any folder.
class Errores : public PruebaCore {
protected:
    QString Usuario() const { return Carpeta() + QStringLiteral("usuario/"); }
    QByteArray Log(const QString& carpeta) const { return soporte::LeerArchivo(carpeta + QStringLiteral("QVERR.LOG")); }
};

}  // namespace

// Each row sets only the variables it names. The table shows that tmp wins only when temp is also
// set. Its value is trimmed and gets a trailing slash, and temp's own value never matters. Either
// variable alone falls back to Usuario().
TEST_F(Errores, CarpetaTemporalSegunTempYTmp) {
    const QString otra = Carpeta() + QStringLiteral("tmp");
    QDir().mkpath(otra);
    struct Caso {
        const char* nombre;
        std::optional<QString> temp, tmp;
        QString esperado;
    } casos[] = {
        {"ninguna", std::nullopt, std::nullopt, Usuario()},
        {"temp y tmp", QStringLiteral("/no/usada"), otra, otra + "/"},
        {"tmp con blancos", QStringLiteral("x"), QStringLiteral("  ") + otra + QStringLiteral("  "), otra + "/"},
        {"solo temp", QStringLiteral("/no/usada"), std::nullopt, Usuario()},
        {"solo tmp", std::nullopt, otra, Usuario()},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        // Both variables are cleared first so that a row never inherits what the previous row set.
        qunsetenv("temp");
        qunsetenv("tmp");
        if (c.temp) qputenv("temp", c.temp->toUtf8());
        if (c.tmp) qputenv("tmp", c.tmp->toUtf8());
        EXPECT_EQ(CarpetaTemporal(), c.esperado);
    }
}

// Each row queues one answer, raises one box and adds one log line. The answer word in the line
// comes from that answer: 4 gives Reintentar, 5 Ignorar and 7 No, while 1 leaves it blank. With no
// routine the line reads "Rutina:  Mensaje", with two spaces and no " - ".
TEST_F(Errores, ManejoErroresMuestraYAnotaLaLinea) {
    struct Caso {
        int respuesta;
        int botones;
        QVariant rutina;
        QString linea;
    } casos[] = {
        {4, 18, QStringLiteral("Cfg"),
         "03-15-2024 10:30:00 Rutina: - Cfg Mensaje Ha ocurrido el Siguiente Error (3704) Operación no permitida "
         "Respondió : Reintentar"},
        {5, 18, QVariant(),
         "03-15-2024 10:30:00 Rutina:  Mensaje Ha ocurrido el Siguiente Error (3704) Operación no permitida "
         "Respondió : Ignorar"},
        {1, 0, QStringLiteral("X"),
         "03-15-2024 10:30:00 Rutina: - X Mensaje Ha ocurrido el Siguiente Error (3704) Operación no permitida "
         "Respondió : "},
        {7, 4, QStringLiteral("Y"),
         "03-15-2024 10:30:00 Rutina: - Y Mensaje Ha ocurrido el Siguiente Error (3704) Operación no permitida "
         "Respondió : No"},
    };
    QByteArray esperado;
    for (const Caso& c : casos) {
        // Limpiar clears only the recorded boxes, not QVERR.LOG, so the log keeps growing across
        // rows.
        guion->Limpiar();
        guion->ResponderMensaje(c.respuesta);
        // The padded description shows that both the box text and the log line carry it trimmed.
        const plataforma::ErrorVB e(3704, QStringLiteral("  Operación no permitida  "), QStringLiteral("ADODB.Recordset"));
        // Only the first row leaves the buttons out, yet its box style is still 18. This shows
        // that an absent buttons argument means 18.
        const QVariant botones = c.botones == 18 && c.respuesta == 4 ? QVariant() : QVariant(c.botones);
        EXPECT_EQ(ManejoErrores(e, botones, c.rutina), c.respuesta);
        const auto m = guion->mensajes();
        ASSERT_EQ(m.size(), 1u);
        EXPECT_EQ(m[0].texto, QStringLiteral("Ha ocurrido el Siguiente Error (3704) Operación no permitida"));
        EXPECT_EQ(m[0].estilo, c.botones);
        const QString rutina = c.rutina.isValid() ? QStringLiteral(" - ") + c.rutina.toString() : QString();
        EXPECT_EQ(m[0].titulo, QStringLiteral("ADODB.Recordset") + rutina + QStringLiteral(" Aviso al operador!!! - 2 "));
        // The expected lines are built in Windows-1252 with CRLF endings, so "Operación" must
        // match the file byte for byte.
        esperado += texto1252::Codificar(c.linea) + "\r\n";
    }
    // Four calls give four lines in call order, which proves each call appends.
    EXPECT_EQ(Log(Usuario()), esperado);
}

// Error number 0 returns 0 at once and raises no box, but QVERR.LOG is still created, empty.
TEST_F(Errores, ErrorCeroNoMuestraNadaPeroCreaElLog) {
    EXPECT_EQ(ManejoErrores(plataforma::ErrorVB(0, QStringLiteral("nada"))), 0);
    EXPECT_TRUE(guion->mensajes().empty());
    EXPECT_TRUE(QFile::exists(Usuario() + QStringLiteral("QVERR.LOG")));
    EXPECT_TRUE(Log(Usuario()).isEmpty());
}

// Both variables are set, so tmp is used, and tmp names a folder that does not exist. The log
// cannot be written there, yet the box is shown and its answer, 5, is returned.
TEST_F(Errores, LogImposibleIgualMuestraElCuadro) {
    const QString noHay = Carpeta() + QStringLiteral("no/existe");
    qputenv("temp", "x");
    qputenv("tmp", noHay.toUtf8());
    guion->ResponderMensaje(5);
    EXPECT_EQ(ManejoErrores(plataforma::ErrorVB(13, QStringLiteral("No coinciden los tipos")), QVariant(),
                            QStringLiteral("R")),
              5);
    EXPECT_EQ(guion->mensajes().size(), 1u);
}

// The stored password appears twice inside the error description. Neither the box text nor the log
// may contain it.
TEST_F(Errores, NingunaClaveLlegaAlCuadroNiAlLog) {
    gBaseDatos->gUserPassWord = QStringLiteral("Secreto123");
    guion->ResponderMensaje(3);
    ManejoErrores(plataforma::ErrorVB(-2147467259, QStringLiteral("Login failed: Server=x;Pwd=Secreto123; clave Secreto123")),
                  QVariant(), QStringLiteral("Abrir"));
    const auto m = guion->mensajes();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_FALSE(m[0].texto.contains(QStringLiteral("Secreto123")));
    EXPECT_FALSE(Log(Usuario()).contains("Secreto123"));
}

// RegistrarErrorSQL adds one AUX_ERR row per call in the open database. Its proceso argument is
// in-out: an empty process comes back as "KALDORINE" and is stored that way.
TEST_F(Errores, RegistrarErrorSQLEscribeLaFila) {
    soporte::CrearDemo(QStringLiteral("DEMO"));
    DB_Dll& db = *gBaseDatos;
    db.gServidor = QStringLiteral("(localdb)");
    db.gDBName = QStringLiteral("DEMO");
    db.gUsuario = QStringLiteral("operador");
    db.OpenServerADODB(false, ado::adUseClient, QString(), false, false);
    ASSERT_TRUE(db.gOpenFlag);
    struct Caso {
        QString proceso, procesoDespues, descripcion;
    } casos[] = {
        {QString(), QStringLiteral("KALDORINE"), QStringLiteral("corta")},
        {QStringLiteral("Aplicar"), QStringLiteral("Aplicar"), QString(300, QLatin1Char('x'))},
    };
    for (auto& c : casos) {
        QString proceso = c.proceso;
        RegistrarErrorSQL(QStringLiteral("UPDATE X SET A = 1"), proceso, 8152, c.descripcion);
        EXPECT_EQ(proceso, c.procesoDespues);
    }
    // The rows are read through a separate embedded connection. ORDER BY ID returns them in
    // insertion order, matching the table.
    auto cn = soporte::AbrirEmbebida(ado::ArchivoBaseEmbebida(QStringLiteral("DEMO")));
    auto rs = cn->Execute(QStringLiteral("SELECT Proceso, Fecha, Error, Descripcion, sql, PC, Usuario FROM AUX_ERR ORDER BY ID"));
    for (const auto& c : casos) {
        ASSERT_FALSE(rs->Eof());
        EXPECT_EQ(rs->Value("Proceso").toString(), c.procesoDespues);
        // The date column uses the dd/mm/yy hh:mm form that FormatoFechaHora returns.
        EXPECT_EQ(rs->Value("Fecha").toString(), QStringLiteral("15/03/24 10:30"));
        EXPECT_EQ(rs->Value("Error").toInt(), 8152);
        // The description column is fixed at 250 characters. "corta" comes back padded with
        // blanks, and the 300-character text comes back cut to 250.
        EXPECT_EQ(rs->Value("Descripcion").toString(), c.descripcion.leftJustified(250, QLatin1Char(' '), true));
        EXPECT_EQ(rs->Value("sql").toString(), QStringLiteral("UPDATE X SET A = 1"));
        EXPECT_EQ(rs->Value("PC").toString(), QStringLiteral("PC-PRUEBA"));
        EXPECT_EQ(rs->Value("Usuario").toString(), QStringLiteral("operador"));
        rs->MoveNext();
    }
    EXPECT_TRUE(rs->Eof());
}

// The connection dialog's list loading answers through the core's box once the core
// has connected it (the program does so on start-up): its title mark and its log
// line in the core's temporary folder; disconnected, the access layer's own box.
// BASES.TXT here is a link to a kernel file that is a plain file nobody may open for
// reading, root included, so the loader really fails to open it.
TEST_F(Errores, ElDialogoDeConexionUsaElCuadroDelNucleo) {
    const QString cerrado = QStringLiteral("/proc/sys/vm/drop_caches");
    // The test is skipped where the path is not a plain file or where it opens anyway, since then
    // the loader would not fail.
    if (QFile prueba(cerrado); !QFileInfo(cerrado).isFile() || prueba.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "no plain file that cannot be opened for reading at " << cerrado.toStdString();
    const QString bases = plataforma::Entorno::CarpetaPrograma() + QStringLiteral("BASES.TXT");
    // BASES.TXT in the program folder becomes a link to the unreadable file. This makes Form_Load
    // hit error 75 while loading the list.
    ASSERT_TRUE(QFile::link(cerrado, bases));

    ConectarManejoErroresAcceso();
    guion->ResponderMensaje(5);
    {
        // The window is scoped so it is destroyed before the recorded boxes are checked.
        frmAccesoVentana f;
        f.Form_Load();
        EXPECT_EQ(f.lstBases->count(), 0);
    }
    // Passing an empty handler disconnects the core's box. Without this, the second load would
    // still go through the core.
    frmAcceso::FijarManejoErrores({});
    ASSERT_EQ(guion->mensajes().size(), 1u);
    EXPECT_TRUE(guion->mensajes()[0].titulo.endsWith(QStringLiteral(" - FormLoad Aviso al operador!!! - 2 ")))
        << guion->mensajes()[0].titulo.toStdString();
    EXPECT_TRUE(guion->mensajes()[0].texto.contains(QStringLiteral("BASES.TXT"))) << guion->mensajes()[0].texto.toStdString();
    EXPECT_TRUE(Log(Usuario()).contains("Rutina: - FormLoad Mensaje Ha ocurrido el Siguiente Error (75)"))
        << Log(Usuario()).toStdString();

    // Second pass, disconnected. The title ends in " - 5 " instead of the core's " - 2 ", which
    // tells the two boxes apart.
    guion->Limpiar();
    guion->ResponderMensaje(3);
    {
        frmAccesoVentana f;
        f.Form_Load();
    }
    ASSERT_EQ(guion->mensajes().size(), 1u);
    EXPECT_TRUE(guion->mensajes()[0].titulo.endsWith(QStringLiteral(" - 5 "))) << guion->mensajes()[0].titulo.toStdString();
}
