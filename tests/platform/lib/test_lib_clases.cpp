// LibSistema, LibIni, LibControles, LibDialogoArchivo and LibImagenCampo.
#include "platform/dialogos.h"
#include "platform/lib/LibControles.h"
#include "platform/lib/LibDialogoArchivo.h"
#include "platform/lib/LibImagenCampo.h"
#include "platform/lib/LibIni.h"
#include "platform/lib/LibSistema.h"
#include "platform/lib/Texto1252.h"
#include "support/soporte.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

class Clases : public soporte::PruebaConCarpeta {
protected:
    void TearDown() override {
        // Clears the opener hook a test may have installed, so later tests reach the default
        // opener.
        LibSistema::FijarAbridor({});
        // Drops the INI folder setting that IniBuscaElArchivoEnLaCarpetaConfigurada puts in place,
        // so it cannot change lookups in other tests.
        qunsetenv("KALDORINE_CARPETA_INI");
        soporte::PruebaConCarpeta::TearDown();
    }
};

}  // namespace

// ---- LibSistema ----

TEST_F(Clases, SistemaDaLaIdentidadYLaCarpetaDeLaEstacion) {
    LibSistema s;
    // The expected station name and user are the ones the test environment provides, not those of
    // the real machine.
    EXPECT_EQ(s.NombreEquipo(), "PC-PRUEBA");
    EXPECT_EQ(s.UsuarioEstacion(), "operador");
    const QString c = s.CarpetaPredeterminada();
    EXPECT_EQ(c, Carpeta() + "usuario/");
    EXPECT_TRUE(QFileInfo(c).isDir());
    // The default folder must exist and must not be readable by group or others, nor writable by
    // others.
    EXPECT_EQ(QFile::permissions(c) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther), 0);
}

TEST_F(Clases, EjecutarArchivoPasaLaRutaSinComillasAlAbridor) {
    std::vector<LibSistema::Apertura> pedidas;
    // The hook records every open request and answers 42, so the test can check the path and show
    // value it is handed.
    LibSistema::FijarAbridor([&](const LibSistema::Apertura& a) {
        pedidas.push_back(a);
        return 42L;
    });
    LibSistema s;
    // The surrounding double quotes are stripped before the path reaches the opener; the spaces
    // inside it are kept.
    EXPECT_GT(s.EjecutarArchivo(0, "", "\"/tmp/mi carpeta/doc uno.pdf\"", "", "", 6), 32);
    EXPECT_GT(s.EjecutarArchivo(0, "", "https://example.invalid/send?phone=549", "", "", 0), 32);
    ASSERT_EQ(pedidas.size(), 2u);
    EXPECT_EQ(pedidas[0].archivo, "/tmp/mi carpeta/doc uno.pdf");
    EXPECT_EQ(pedidas[0].mostrar, 6);
    EXPECT_EQ(pedidas[1].archivo, "https://example.invalid/send?phone=549");
    EXPECT_EQ(pedidas[1].mostrar, 0);
    EXPECT_EQ(s.EjecutarArchivo(0, "", "  ", "", "", 6), 2);  // nothing to open
    EXPECT_EQ(pedidas.size(), 2u);
}

TEST_F(Clases, EjecutarArchivoDeUnArchivoQueNoExiste) {
    LibSistema s;
    // No hook is set here, so the default opener meets a missing file and the result is also 2.
    EXPECT_EQ(s.EjecutarArchivo(0, "", Ruta("no_esta.pdf"), "", "", 6), 2);
}

TEST_F(Clases, InstanciasDelProgramaSeCreanYSeLiberan) {
    struct Clase {
        std::function<void()> usar, liberar;
        std::function<bool()> creada;
    };
    // Each row gives a way to touch one program-wide instance, to release it, and to ask whether
    // it exists.
    const Clase clases[] = {
        {[] { gLibSistema(); }, LiberarLibSistema, LibSistemaCreada},
        {[] { gLibIni(); }, LiberarLibIni, LibIniCreada},
        {[] { gLibControles(); }, LiberarLibControles, LibControlesCreada},
    };
    for (const auto& c : clases) {
        // Released first because an earlier test may already have created the instance.
        c.liberar();
        EXPECT_FALSE(c.creada());
        c.usar();
        EXPECT_TRUE(c.creada());
        c.liberar();
        EXPECT_FALSE(c.creada());
    }
    // Repeated calls return the same object; it is released afterwards so later tests start
    // without it.
    EXPECT_EQ(&gLibIni(), &gLibIni());
    LiberarLibIni();
}

// ---- LibIni ----

TEST_F(Clases, IniLeeSeccionesConBarraYGuionBajo) {
    // The file mixes a ';' comment, sections with '|', spaces around '=', a quoted value, an empty
    // value, a value holding '=', non-ASCII text, and a later lowercase copy of the first section.
    texto1252::EscribirArchivo(Carpeta() + "programa/ORVIMEN.INI",
                               {"; ajustes de la estación", "[PC-PRUEBA|OPERADOR]", "Styles = 7", "FlatToolbars=0",
                                "[PC-PRUEBA|OPERADORBaseDeDatos]", "Servidor=SRV1\\VELBRIX", "DbName= \"EMPRESA_1\" ",
                                "Usuario=", "[Otra_Seccion]", "Styles=2", "Clave=con = signo",
                                QString::fromUtf8("Año=sí"), "[pc-prueba|operador]", "Styles=9"});
    LibIni ini;
    struct Caso {
        const char* archivo;
        const char* seccion;
        const char* clave;
        const char* defecto;
        const char* esperado;
    };
    // The first row expects 7, not the 9 of the lowercase duplicate section, so the first matching
    // section wins. Values are trimmed and unquoted, and the text splits at the first '='. An
    // empty value returns empty rather than the default. A missing file or key returns the
    // default.
    const Caso casos[] = {
        {"ORVIMEN.INI", "PC-PRUEBA|OPERADOR", "Styles", "4", "7"},
        {"orvimen.ini", "pc-prueba|operador", "flattoolbars", "1", "0"},  // names in any case
        {"ORVIMEN.INI", "PC-PRUEBA|OPERADOR", "NoEsta", "1", "1"},
        {"ORVIMEN.INI", "PC-PRUEBA|OTRO", "Styles", "4", "4"},
        {"ORVIMEN.INI", "PC-PRUEBA|OPERADORBaseDeDatos", "Servidor", "", "SRV1\\VELBRIX"},
        {"ORVIMEN.INI", "PC-PRUEBA|OPERADORBaseDeDatos", "DbName", "", "EMPRESA_1"},
        {"ORVIMEN.INI", "PC-PRUEBA|OPERADORBaseDeDatos", "Usuario", "x", ""},
        {"ORVIMEN.INI", "PC-PRUEBA|OPERADORBaseDeDatos", "Styles", "4", "4"},  // not the next section's
        {"ORVIMEN.INI", "Otra_Seccion", "Styles", "4", "2"},
        {"ORVIMEN.INI", "Otra_Seccion", "Clave", "", "con = signo"},
        {"ORVIMEN.INI", "Otra_Seccion", "Año", "", "sí"},
        {"NOEXISTE.INI", "PC-PRUEBA|OPERADOR", "Styles", "4", "4"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ini.LeerIni(QString::fromUtf8(c.archivo), c.seccion, QString::fromUtf8(c.clave), c.defecto),
                  QString::fromUtf8(c.esperado))
            << c.archivo << " [" << c.seccion << "] " << c.clave;
}

TEST_F(Clases, IniBuscaElArchivoEnLaCarpetaConfigurada) {
    QDir().mkpath(Ruta("ini"));
    texto1252::EscribirArchivo(Ruta("ini/Orvimen.Ini"), {"[S]", "K=desde carpeta"});
    texto1252::EscribirArchivo(Ruta("otro.ini"), {"[S]", "K=ruta completa"});
    LibIni ini;
    EXPECT_EQ(ini.LeerIni("ORVIMEN.INI", "S", "K", "-"), "-");
    qputenv("KALDORINE_CARPETA_INI", QFile::encodeName(Ruta("ini")));
    EXPECT_EQ(ini.LeerIni("ORVIMEN.INI", "S", "K", "-"), "desde carpeta");
    // A full path is opened as given, whatever the folder setting.
    EXPECT_EQ(ini.LeerIni(Ruta("otro.ini"), "S", "K", "-"), "ruta completa");
    // The name is matched without regard to case, and the path returned keeps the case used on
    // disk.
    EXPECT_EQ(LibIni::UbicarArchivo("orvimen.ini"), Ruta("ini/Orvimen.Ini"));
}

// ---- LibControles ----

TEST_F(Clases, IndiceControlPorCampoSinImportarMayusculas) {
    QWidget ventana;
    QList<QLineEdit*> campos;
    const char* nombres[] = {"Fecha_DESDE", "Fecha_HASTA", "CUENTA_Desde", "USUARIO"};
    for (int i = 0; i < 4; ++i) {
        campos << new QLineEdit(&ventana);
        // Each box gets a field name and an Index of 10 to 13. The lookups below must return these
        // values, not the positions 0 to 3.
        LibControles::AsignarCampo(campos.back(), nombres[i], i + 10);
    }
    LibControles c;
    struct Caso {
        const char* nombre;
        int indice;
    };
    // Names match in any case; a name with no box gives -1.
    const Caso casos[] = {{"Fecha_Desde", 10}, {"fecha_hasta", 11}, {"CUENTA_desde", 12}, {"usuario", 13}, {"Nombre", -1}};
    for (const auto& k : casos) EXPECT_EQ(c.IndiceControl(k.nombre, campos), k.indice) << k.nombre;
    EXPECT_EQ(c.Control("usuario", campos), campos[3]);
    try {
        // Control raises ErrorVB 340 instead of returning null when no box has the name.
        c.Control("Nombre", campos);
        ADD_FAILURE() << "no error";
    } catch (const plataforma::ErrorVB& e) {
        EXPECT_EQ(e.Number, 340);
    }
    // Without an Index property the position in the list counts.
    QLineEdit suelto;
    suelto.setProperty(LibControles::PropiedadCampo, "SUC");
    // The null entry at position 0 is passed over, and the box with only a field name counts by
    // its list position, 1.
    EXPECT_EQ(c.IndiceControl("suc", QList<QWidget*>{nullptr, &suelto}), 1);
}

TEST_F(Clases, TeclasDeNavegacionYFiltro) {
    LibControles c;
    for (int k : {13, 38, 40}) EXPECT_TRUE(c.EsTeclaNavegacion(k)) << k;
    for (int k : {9, 27, 37, 39, 65, 116, 120}) EXPECT_FALSE(c.EsTeclaNavegacion(k)) << k;
    QLineEdit campo;
    EXPECT_EQ(c.FiltrarTecla(&campo, 13), 0);
    for (int k : {8, int('a'), int('Z'), int('0'), int('/'), int(' '), 0xF1}) EXPECT_EQ(c.FiltrarTecla(&campo, k), k) << k;
}

TEST_F(Clases, MoverFocoSigueElOrdenDeLaVentana) {
    QWidget ventana;
    auto* lay = new QVBoxLayout(&ventana);
    auto* a = new QLineEdit(&ventana);
    auto* b = new QLineEdit(&ventana);
    auto* deshabilitado = new QLineEdit(&ventana);
    auto* oculto = new QLineEdit(&ventana);
    auto* d = new QCheckBox(&ventana);
    for (QWidget* w : {static_cast<QWidget*>(a), static_cast<QWidget*>(b), static_cast<QWidget*>(deshabilitado),
                       static_cast<QWidget*>(oculto), static_cast<QWidget*>(d)})
        lay->addWidget(w);
    deshabilitado->setEnabled(false);
    oculto->hide();
    ventana.show();
    LibControles c;
    // 13 and 40 move to the next box that can take focus in layout order; 38 moves back.
    c.MoverFoco(13, a);
    EXPECT_EQ(ventana.focusWidget(), b);
    c.MoverFoco(40, b);
    EXPECT_EQ(ventana.focusWidget(), d);  // the disabled and the hidden box are passed over
    c.MoverFoco(38, d);
    EXPECT_EQ(ventana.focusWidget(), b);
    c.MoverFoco(27, b);  // not a move
    EXPECT_EQ(ventana.focusWidget(), b);
}

// ---- LibDialogoArchivo ----

TEST_F(Clases, DialogoDeArchivoDevuelveLaEleccionOElCancel) {
    plataforma::GuionDialogos guion;
    // Scripted answers are used in order: a chosen path for the first dialog, then a cancel for
    // the second.
    guion->ResponderArchivo(QString("/datos/empresa.mdb"));
    guion->ResponderArchivo(std::nullopt);
    LibDialogoArchivo dlg;
    dlg.TituloDialogo = "Buscar Base de Datos";
    dlg.Filtro = "Base de Datos de Microsoft Access |*.MDB";
    EXPECT_TRUE(dlg.MostrarAbrir());
    EXPECT_EQ(dlg.NombreArchivo, "/datos/empresa.mdb");
    EXPECT_FALSE(dlg.Cancelado);
    // Each dialog shown is recorded with its title and its filter as text.
    ASSERT_EQ(guion->mostrados.size(), 1u);
    EXPECT_EQ(guion->mostrados[0].titulo, "Buscar Base de Datos");
    EXPECT_EQ(guion->mostrados[0].texto, "Base de Datos de Microsoft Access |*.MDB");

    // On cancel, MostrarAbrir returns false, NombreArchivo is emptied and Cancelado is set.
    EXPECT_FALSE(dlg.MostrarAbrir());
    EXPECT_EQ(dlg.NombreArchivo, "");
    EXPECT_TRUE(dlg.Cancelado);
}

TEST_F(Clases, DialogoDeArchivoOfreceElFiltroElegidoPrimero) {
    LibDialogoArchivo dlg;
    // The filter holds name|pattern pairs, and IndiceFiltro counts them from 1. Index 2 moves the
    // Imagenes pair to the front, and index 1 or any index past the last pair leaves the text
    // unchanged.
    dlg.Filtro = "Todos|*.*|Imagenes|*.bmp;*.jpg|Textos|*.txt";
    dlg.IndiceFiltro = 1;
    EXPECT_EQ(dlg.FiltroOrdenado(), dlg.Filtro);
    dlg.IndiceFiltro = 2;
    EXPECT_EQ(dlg.FiltroOrdenado(), "Imagenes|*.bmp;*.jpg|Todos|*.*|Textos|*.txt");
    dlg.IndiceFiltro = 9;
    EXPECT_EQ(dlg.FiltroOrdenado(), dlg.Filtro);
}

// ---- LibImagenCampo ----

TEST_F(Clases, ImagenAlCampoDeLaFila) {
    // 26 bytes written and compared byte for byte after the round trip through the database.
    const QByteArray png("\x89PNG\r\n\x1a\n" "datos de la imagen", 26);
    {
        QFile f(Ruta("AFIP.PNG"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(png);
    }
    auto cn = soporte::AbrirEmbebida(Ruta("img.sqlite"));
    cn->Execute("CREATE TABLE AUX_MV_CPTEQR (Usuario VARCHAR(50), QR_AFIP IMAGE, IMG_AFIP IMAGE, LOGO_EMPRESA IMAGE)");
    auto rs = std::make_shared<ado::Recordset>();
    // TOP 0 gives an empty updatable recordset in which AddNew can build the row.
    rs->Open("SELECT TOP 0 * FROM AUX_MV_CPTEQR", cn, ado::adOpenDynamic, ado::adLockOptimistic);
    rs->AddNew();
    rs->Fields("Usuario").SetValue(QString("PC-PRUEBA|OPERADOR"));
    LibImagenCampo img;
    EXPECT_TRUE(img.GuardarImagenQR(rs->Fields("QR_AFIP"), Ruta("AFIP.PNG")));
    EXPECT_TRUE(img.GuardarImagen(rs->Fields("IMG_AFIP"), Ruta("AFIP.PNG")));
    EXPECT_FALSE(img.GuardarImagen(rs->Fields("LOGO_EMPRESA"), Ruta("logo.jpg")));
    rs->Update();
    rs->Close();

    auto leido = std::make_shared<ado::Recordset>();
    leido->Open("SELECT * FROM AUX_MV_CPTEQR", cn);
    ASSERT_FALSE(leido->Eof());
    EXPECT_EQ(leido->Value("QR_AFIP").toByteArray(), png);
    EXPECT_EQ(leido->Value("IMG_AFIP").toByteArray(), png);
    EXPECT_TRUE(leido->Fields("LOGO_EMPRESA").IsNull());
}
