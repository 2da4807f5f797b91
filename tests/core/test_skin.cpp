// Skin from the settings file, the program's icon, and the close-down.
#include "ayuda_core.h"
#include "core/Skin.h"
#include "platform/lib/LibFunciones.h"
#include "platform/lib/LibIni.h"
#include "platform/lib/LibSistema.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QPixmap>
#include <QWidget>

using prueba_core::PruebaCore;

namespace {

// Points the settings-folder variable and the current directory at the test folder and uses the
// database name Demo. It writes five style sheets whose colour encodes their number, so the
// applied sheet shows which number was chosen.
class Skin : public PruebaCore {
protected:
    void SetUp() override {
        PruebaCore::SetUp();
        // The old value and directory are kept so TearDown can put them back.
        iniAnterior = qgetenv("KALDORINE_CARPETA_INI");
        qputenv("KALDORINE_CARPETA_INI", Carpeta().toLocal8Bit());
        dirAnterior = QDir::currentPath();
        QDir::setCurrent(Carpeta());
        gBaseDatos->gDBName = QStringLiteral("Demo");
        for (int n = 1; n <= 5; ++n) {
            const QString ruta = plataforma::Entorno::CarpetaPrograma() + ArchivoSkin(n);
            QDir().mkpath(QFileInfo(ruta).absolutePath());
            QFile f(ruta);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // For n = 3 this writes "QWidget { color: #000003; }".
            f.write(QStringLiteral("QWidget { color: #%1; }").arg(n, 6, 10, QLatin1Char('0')).toUtf8());
        }
    }
    void TearDown() override {
        QDir::setCurrent(dirAnterior);
        qputenv("KALDORINE_CARPETA_INI", iniAnterior);
        // qputenv with an empty value would leave the variable defined but empty, so it is removed
        // when it did not exist before.
        if (iniAnterior.isEmpty()) qunsetenv("KALDORINE_CARPETA_INI");
        PruebaCore::TearDown();
    }
    // Writes ORVIMEN.INI in the test folder, truncating any earlier contents, as Latin-1 text.
    void Ini(const QString& texto) {
        QFile f(Ruta("ORVIMEN.INI"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(texto.toLatin1());
    }
    QByteArray iniAnterior;
    QString dirAnterior;
};

}  // namespace

TEST_F(Skin, NumeroYHojaDesdeElArchivoDeAjustes) {
    struct Caso {
        QString ini;
        int numero;
        QString archivo;
    };
    // Only the [OPERADOR_DEMOStyles] section is read, and its name matches in any case. A missing
    // file, key or section gives 4. Values 1 to 3 are kept as given. 0, 5 and non-numeric text
    // give 5.
    const Caso casos[] = {
        {"", 4, "Styles/iTunes/Normalitunes.qss"},
        {"[OPERADOR_DEMOStyles]\r\nOtra=1\r\n", 4, "Styles/iTunes/Normalitunes.qss"},
        {"[OPERADOR_DEMOStyles]\r\nStyles=1\r\n", 1, "Styles/Vista.qss"},
        {"[operador_demostyles]\r\nStyles=2\r\n", 2, "Styles/WinXP.Luna.qss"},
        {"[OPERADOR_DEMOStyles]\r\nStyles=3\r\n", 3, "Styles/WinXP.Royale.qss"},
        {"[OPERADOR_DEMOStyles]\r\nStyles=0\r\n", 5, "Styles/Office2007.qss"},
        {"[OPERADOR_DEMOStyles]\r\nStyles=5\r\n", 5, "Styles/Office2007.qss"},
        {"[OPERADOR_DEMOStyles]\r\nStyles=azul\r\n", 5, "Styles/Office2007.qss"},
        {"[OTRO_DEMOStyles]\r\nStyles=1\r\n", 4, "Styles/iTunes/Normalitunes.qss"},
    };
    for (const Caso& c : casos) {
        Ini(c.ini);
        EXPECT_EQ(NumeroSkin(), c.numero) << c.ini.toStdString();
        EXPECT_EQ(ArchivoSkin(c.numero), c.archivo);
        QWidget w;
        // AplicarSkin reads the chosen file from the program folder into the widget's style sheet.
        AplicarSkin(&w);
        EXPECT_EQ(w.styleSheet(), QStringLiteral("QWidget { color: #%1; }").arg(c.numero, 6, 10, QLatin1Char('0')));
    }
}

// With the chosen sheet deleted, the error reaches the caller with number 53, and the widget's
// style sheet stays empty.
TEST_F(Skin, HojaFaltanteLlegaAlLlamador) {
    Ini("[OPERADOR_DEMOStyles]\r\nStyles=1\r\n");
    QFile::remove(plataforma::Entorno::CarpetaPrograma() + ArchivoSkin(1));
    QWidget w;
    try {
        AplicarSkin(&w);
        FAIL() << "no error";
    } catch (const plataforma::ErrorVB& e) {
        EXPECT_EQ(e.Number, 53);
    }
    EXPECT_TRUE(w.styleSheet().isEmpty());
}

// The program ships its icon as the resource the windows look up: every window gets
// it, one with an icon of its own too, and a "quorvan.ico" beside the program does not
// replace it.
TEST_F(Skin, IconoDelRecursoDelPrograma) {
    ASSERT_TRUE(QFile::exists(QStringLiteral(":/ICONQUORVAN")));
    const QImage programa = QIcon(QStringLiteral(":/ICONQUORVAN")).pixmap(32).toImage();
    ASSERT_FALSE(programa.isNull());

    QPixmap verde(16, 16);
    verde.fill(Qt::green);
    // A green .ico is placed in the current folder to show that the windows do not take their icon
    // from it.
    ASSERT_TRUE(verde.save(Ruta("quorvan.ico"), "ICO"));
    QWidget sinIcono;
    EstablecerIconoFormulario(&sinIcono);
    // Both images are converted to the same format before comparing, so only their pixels are
    // compared.
    EXPECT_EQ(sinIcono.windowIcon().pixmap(32).toImage().convertToFormat(programa.format()), programa);

    QWidget conIcono;
    QPixmap rojo(24, 24);
    rojo.fill(Qt::red);
    conIcono.setWindowIcon(QIcon(rojo));
    EstablecerIconoFormulario(&conIcono);
    EXPECT_EQ(conIcono.windowIcon().pixmap(32).toImage().convertToFormat(programa.format()), programa);
}

// Opens the demo database and forces the three library instances into being, so FinalizarSistema
// can be shown to release all of them. It also records an exit time in the Control_Acceso row
// gIdControlAcceso, and no box is shown.
TEST_F(Skin, FinalizarSistemaSellaLaSalidaYLiberaLosObjetos) {
    soporte::CrearDemo(QStringLiteral("DEMO"));
    Iniciar(Linea());
    ASSERT_TRUE(gBaseDatos->gOpenFlag);
    ASSERT_GT(gIdControlAcceso, 0);
    gLibIni();
    gLibFunciones();
    gLibSistema();
    FinalizarSistema();
    EXPECT_FALSE(gBaseDatos.Existe());
    EXPECT_FALSE(LibIniCreada());
    EXPECT_FALSE(LibFuncionesCreada());
    EXPECT_FALSE(LibSistemaCreada());
    const QString base = ado::ArchivoBaseEmbebida(QStringLiteral("DEMO"));
    EXPECT_EQ(Valor(base, QStringLiteral("SELECT Egreso FROM Control_Acceso WHERE ID = %1").arg(gIdControlAcceso)).toString(),
              QStringLiteral("15/03/24 10:30"));
    EXPECT_TRUE(guion->mensajes().empty());
}
