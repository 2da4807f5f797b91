// The suite's parameter line: reading it, writing it, and starting a sibling
// program with it.
#include "ayuda_core.h"
#include "core/Parametros.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using prueba_core::PruebaCore;

namespace {

// One parsing case: the line text, the previous values passed in, and the expected result.
struct CasoLinea {
    const char* nombre;
    const char* texto;
    ValoresParametros anteriores;
    ValoresParametros esperado;
};

// Field order: server, database, user, password, additional, menu, logged user, till.
ValoresParametros V(QString s, QString d, QString u, QString p, QString x, QString m, QString l, QString c) {
    return ValoresParametros{s, d, u, p, x, m, l, c};
}

}  // namespace

TEST(ParametrosPrograma, LeeCadaMarcadorSegunSusReglas) {
    const ValoresParametros nada{};
    // Previous values only matter for Caja and UsuarioLogeado when their marker lacks a closing
    // ';'.
    const ValoresParametros previos = V("", "", "", "", "", "menu0", "juan0", "9");
    const CasoLinea casos[] = {
        {"linea vacia", "", nada, V("", "", "", "", "", "", "", "1")},
        {"linea que escribe el propio programa",
         " ; @server=SRV01; @dbname=VENTAS; @usuario=ana; @Password=pw; @ParametroAdicional=1; velb@ ; "
         "@UsuarioLogeado = ANA; @Caja=2;",
         nada, V("SRV01", "VENTAS", "ana", "pw", "1", "", "ANA", "2")},
        {"marcadores sin importar mayusculas, blancos alrededor",
         "@SERVER=  srv ;@DBNAME= base;@USUARIO=u ;@PASSWORD=p;@MENU= 12 ;", nada,
         V("srv", "base", "u", "p", "", "12", "", "1")},
        {"caja en mayusculas", "@CAJA=7;", nada, V("", "", "", "", "", "", "", "7")},
        {"sin marcador de caja", "@server=s;", nada, V("s", "", "", "", "", "", "", "1")},
        {"caja sin punto y coma en la primera corrida", "@server=s; @Caja=7", nada, V("s", "", "", "", "", "", "", "")},
        {"caja sin punto y coma en una corrida posterior", "@Caja=7", previos, V("", "", "", "", "", "", "", "9")},
        {"adicional sin punto y coma toma 19 caracteres", "@ParametroAdicional= abcdefghijklmnopqrstuvwxyz", nada,
         V("", "", "", "", "abcdefghijklmnopq", "", "", "1")},
        {"otro marcador sin punto y coma queda vacio", "@dbname=BASE; @server=srv", nada,
         V("", "BASE", "", "", "", "", "", "1")},
        {"usuario logeado sin punto y coma conserva el anterior", "@UsuarioLogeado = pepe", previos,
         V("", "", "", "", "", "", "juan0", "1")},
        {"@Usuario dentro de @UsuarioLogeado", "@UsuarioLogeado=pepe;", nada,
         V("", "", "Logeadopepe", "", "", "", "pepe", "1")},
        {"clave con signos igual", "@usuario=u; @Password= a=b==c ;", nada, V("", "", "u", "abc", "", "", "", "1")},
        {"servidor Oracle", "@server=#ORA1;", nada, V("#ORA1", "", "", "", "", "", "", "1")},
        {"solo el primer marcador cuenta", "@server=uno; @server=dos;", nada, V("uno", "", "", "", "", "", "", "1")},
    };
    // Notable outcomes: Caja defaults to "1" when absent. A Caja with no ';' gives "" on a first
    // run and keeps the previous "9" otherwise. The 19 characters taken from the '=' give '=', a
    // space and 17 letters, leaving the 17 letters. Every '=' is removed from the password.
    // @Usuario also matches inside @UsuarioLogeado. The first marker wins.
    for (const CasoLinea& c : casos) {
        SCOPED_TRACE(c.nombre);
        const ValoresParametros r = LeerParametrosPrograma(QString::fromUtf8(c.texto), c.anteriores);
        EXPECT_EQ(r.Servidor, c.esperado.Servidor);
        EXPECT_EQ(r.DbName, c.esperado.DbName);
        EXPECT_EQ(r.Usuario, c.esperado.Usuario);
        EXPECT_EQ(r.Password, c.esperado.Password);
        EXPECT_EQ(r.ParametroAdicional, c.esperado.ParametroAdicional);
        EXPECT_EQ(r.Menu, c.esperado.Menu);
        EXPECT_EQ(r.UsuarioLogeado, c.esperado.UsuarioLogeado);
        EXPECT_EQ(r.Caja, c.esperado.Caja);
    }
}

// Sets the connection values, logged user and till that ArmarParametrosPrograma puts into the
// line. The password holds '=' and ';' to show they are copied unchanged.
class MenuExesPrueba : public PruebaCore {
protected:
    void SetUp() override {
        PruebaCore::SetUp();
        DB_Dll& db = *gBaseDatos;
        db.gServidor = QStringLiteral("(localdb)");
        db.gDBName = QStringLiteral("DEMO");
        db.gUsuario = QStringLiteral("operador");
        db.gUserPassWord = QStringLiteral("cl=ave;x");
        gUsuarioLogeado = QStringLiteral("operador");
        gCaja = QStringLiteral("4");
    }

    // A sibling program that writes each argument it gets on a line of `salida`.
    QString CrearHermano(const QString& nombre) {
        const QString ruta = plataforma::Entorno::CarpetaPrograma() + nombre;
        QFile f(ruta);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes to a temporary file and then renames it, so Argumentos never reads a
        // half-written list.
        f.write("#!/bin/sh\n"
                "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args.tmp\"\n"
                "mv \"$0.args.tmp\" \"$0.args\"\n");
        f.close();
        // Owner execute permission is needed for the script to be started.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return ruta;
    }

    // Waits until the sibling has written its arguments.
    static QStringList Argumentos(const QString& ruta) {
        soporte::EsperarArchivo(ruta + ".args");
        QFile f(ruta + ".args");
        if (!f.open(QIODevice::ReadOnly)) return {};
        QStringList l = QString::fromUtf8(f.readAll()).split('\n');
        // The final newline leaves an empty last element, which is removed.
        if (!l.isEmpty() && l.last().isEmpty()) l.removeLast();
        return l;
    }
};

TEST_F(MenuExesPrueba, ArmaLaLineaConElFormatoDeLaSuite) {
    EXPECT_EQ(ArmarParametrosPrograma(QStringLiteral("1")),
              QStringLiteral(" ; @server=(localdb); @dbname=DEMO; @usuario=operador; @Password=cl=ave;x; "
                             "@ParametroAdicional=1; velb@ ; @UsuarioLogeado = operador; @Caja=4;"));
}

// Cases: the SHELL: prefix is matched in any case and removed. A bare name resolves into the
// program folder and an absolute path stays as is, with backslashes turned into '/'. Text after
// the name is one argument with its trailing spaces kept. The parameter line always comes last.
TEST_F(MenuExesPrueba, ArmaProgramaYArgumentosSinPasarPorUnInterprete) {
    const QString carpeta = plataforma::Entorno::CarpetaPrograma();
    const QString p = ArmarParametrosPrograma(QStringLiteral("0"));
    struct Caso {
        const char* programa;
        QString archivo;
        QStringList argumentos;
    } casos[] = {
        {"SHELL:TRASMENO", carpeta + "TRASMENO", {p}},
        {"shell:ruvenal @idarticulo=TORN-0001                ", carpeta + "ruvenal",
         {QStringLiteral("@idarticulo=TORN-0001                "), p}},
        {"SHELL:/opt/suite/bin/trasmeno", "/opt/suite/bin/trasmeno", {p}},
        {"SHELL:C:\\suite\\trasmeno", "C:/suite/trasmeno", {p}},
        {"otro", carpeta + "otro", {p}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.programa);
        const ProgramaHermano h = ArmarProgramaHermano(QString::fromUtf8(c.programa), QStringLiteral("0"));
        EXPECT_EQ(h.archivo, c.archivo);
        EXPECT_EQ(h.argumentos, c.argumentos);
    }
}

TEST_F(MenuExesPrueba, IniciaElHermanoDesdeLaCarpetaDelPrograma) {
    const QString ruta = CrearHermano(QStringLiteral("TRASMENO"));
    QString adicional = QStringLiteral("dos palabras");
    int64_t resultado = 0;
    // adicional is in/out: MenuExes keeps the text after its first space, here "palabras", and
    // builds the line with it. resultado is positive once the sibling starts.
    MenuExes(QStringLiteral("SHELL:TRASMENO"), adicional, resultado);
    EXPECT_GT(resultado, 0);
    EXPECT_EQ(adicional, QStringLiteral("palabras"));
    const QStringList args = Argumentos(ruta);
    ASSERT_EQ(args.size(), 1);
    EXPECT_EQ(args[0], ArmarParametrosPrograma(QStringLiteral("palabras")));
    EXPECT_TRUE(guion->mensajes().empty());
}

TEST_F(MenuExesPrueba, UnValorDeLaLineaNoEjecutaNadaMas) {
    const QString ruta = CrearHermano(QStringLiteral("hermano"));
    // Relative to the program folder, where the sibling starts.
    const QString marca = plataforma::Entorno::CarpetaPrograma() + QStringLiteral("intruso");
    // Shell syntax is placed in the logged user, in adicional and after the program name.
    gUsuarioLogeado = QStringLiteral("x; touch intruso ; $(touch intruso) `touch intruso`");
    QString adicional = QStringLiteral("a ;touch${IFS}intruso");
    int64_t resultado = 0;
    MenuExes(QStringLiteral("SHELL:hermano $(touch intruso) ; touch intruso"), adicional, resultado);
    const QStringList args = Argumentos(ruta);
    ASSERT_EQ(args.size(), 2);
    // Each piece arrives as literal argument text, and no intruso file appears, so nothing was run
    // through a shell.
    EXPECT_EQ(args[0], QStringLiteral("$(touch intruso) ; touch intruso"));
    EXPECT_EQ(args[1], ArmarParametrosPrograma(QStringLiteral(";touch${IFS}intruso")));
    EXPECT_TRUE(args[1].contains(gUsuarioLogeado));
    EXPECT_FALSE(QFileInfo::exists(marca));
}

TEST_F(MenuExesPrueba, ProgramaInexistenteLlevaAlCuadroDeErrorYAlAviso) {
    struct Caso {
        int respuesta;
        bool aviso;
    } casos[] = {{5, true}, {3, false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.respuesta);
        guion->Limpiar();
        guion->ResponderMensaje(c.respuesta);
        QString adicional;
        int64_t resultado = 0;
        MenuExes(QStringLiteral("SHELL:NOEXISTE"), adicional, resultado);
        EXPECT_EQ(resultado, 0);
        const auto m = guion->mensajes();
        ASSERT_EQ(m.size(), c.aviso ? 2u : 1u);
        // The error box reports error 53, names MenuExes in its title and must not show any part
        // of the password.
        EXPECT_TRUE(m[0].texto.startsWith(QStringLiteral("Ha ocurrido el Siguiente Error (53) ")));
        EXPECT_TRUE(m[0].titulo.contains(QStringLiteral(" - MenuExes Aviso al operador!!! - 2 ")));
        EXPECT_FALSE(m[0].texto.contains(QStringLiteral("cl=ave")));
        if (c.aviso) {
            EXPECT_EQ(m[1].titulo, QStringLiteral("Atención"));
            EXPECT_EQ(m[1].texto, QStringLiteral("Opcion no Implementada!\rComuniquese con su proveedor de sistemas"));
            EXPECT_EQ(m[1].icono(), plataforma::vbCritical);
        }
    }
}
