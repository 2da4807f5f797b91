// Text files in the Windows-1252 code page with CR LF line ends.
#include "platform/error.h"
#include "platform/lib/Texto1252.h"
#include "support/soporte.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>

using namespace texto1252;

namespace {

class Texto1252 : public soporte::PruebaConCarpeta {};

long NumeroError(const std::function<void()>& f) {
    try {
        f();
    } catch (const plataforma::ErrorVB& e) {
        return e.Number;
    }
    return 0;
}

}  // namespace

TEST_F(Texto1252, EscribeAtencionEnElCodigoDePaginaConCrLf) {
    EscribirArchivo(Ruta("a.txt"), {QString::fromUtf8("ATENCIÓN")});
    EXPECT_EQ(soporte::LeerArchivo(Ruta("a.txt")), QByteArray("\x41\x54\x45\x4E\x43\x49\xD3\x4E\x0D\x0A"));
}

TEST(Codigo1252, CaracteresFueraDelCodigo) {
    struct Caso {
        const char* texto;
        QByteArray comun;
        QByteArray html;
    };
    const Caso casos[] = {
        {"ñandú", "\xF1" "and\xFA", "\xF1" "and\xFA"},
        {"€ 10 – “x”", "\x80 10 \x96 \x93x\x94", "\x80 10 \x96 \x93x\x94"},
        {"Ωmega", "?mega", "&#937;mega"},
        {"a😀b", "a?b", "a&#128512;b"},
        {"Łódź", "?\xF3" "d?", "&#321;\xF3" "d&#378;"},
    };
    for (const auto& c : casos) {
        const QString t = QString::fromUtf8(c.texto);
        EXPECT_EQ(Codificar(t), c.comun) << c.texto;
        EXPECT_EQ(Codificar(t, Fuera::EntidadHtml), c.html) << c.texto;
    }
    EXPECT_TRUE(EnCodigo(U'Ó'));
    EXPECT_TRUE(EnCodigo(U'€'));
    EXPECT_FALSE(EnCodigo(U'Ω'));
}

TEST(Codigo1252, CadaByteVuelveIgual) {
    QByteArray todos;
    for (int b = 0; b < 256; ++b) todos += static_cast<char>(b);
    EXPECT_EQ(Codificar(Decodificar(todos)), todos);
    EXPECT_EQ(Decodificar("\x80\x9F\xE9"), QString::fromUtf8("€Ÿé"));
}

TEST_F(Texto1252, EscritorCreaAgregaYCierra) {
    {
        Escritor e(Ruta("log.txt"));
        e.EscribirLinea("uno");
        e.Escribir("do");
        e.EscribirLinea("s");
    }  // closed when destroyed
    AgregarLinea(Ruta("log.txt"), QString::fromUtf8("tres ñ"));
    EXPECT_EQ(soporte::LeerArchivo(Ruta("log.txt")), QByteArray("uno\r\ndos\r\ntres \xF1\r\n"));
    EscribirArchivo(Ruta("log.txt"), {"nuevo"});
    EXPECT_EQ(soporte::LeerArchivo(Ruta("log.txt")), QByteArray("nuevo\r\n"));
}

TEST_F(Texto1252, EscritorHtmlEscribeEntidades) {
    Escritor e(Ruta("p.htm"), Escritor::Crear, Fuera::EntidadHtml);
    e.EscribirLinea(QString::fromUtf8("Σ año"));
    e.Cerrar();
    EXPECT_FALSE(e.Abierto());
    EXPECT_EQ(soporte::LeerArchivo(Ruta("p.htm")), QByteArray("&#931; a\xF1o\r\n"));
}

TEST_F(Texto1252, LectorAceptaLosTresFinesDeLinea) {
    QFile f(Ruta("l.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("uno\r\ndos\rtres\ncuatro\r\n\r\nseis \xD3");
    f.close();
    EXPECT_EQ(LeerLineas(Ruta("l.txt")),
              QStringList({"uno", "dos", "tres", "cuatro", "", QString::fromUtf8("seis Ó")}));
    Lector l(Ruta("l.txt"));
    for (int i = 0; i < 6; ++i) l.LeerLinea();
    EXPECT_TRUE(l.FinArchivo());
    EXPECT_EQ(NumeroError([&] { l.LeerLinea(); }), ErrFinDeArchivo);
}

TEST_F(Texto1252, ArchivoVacioNoTieneLineas) {
    EscribirArchivo(Ruta("v.txt"), {});
    EXPECT_TRUE(LeerLineas(Ruta("v.txt")).isEmpty());
    EXPECT_EQ(LeerTexto(Ruta("v.txt")), "");
}

TEST_F(Texto1252, ErroresDeArchivo) {
    EXPECT_EQ(NumeroError([&] { LeerLineas(Ruta("no_existe.txt")); }), ErrArchivoNoEncontrado);
    EXPECT_EQ(NumeroError([&] { EscribirArchivo(Ruta("no/existe/x.txt"), {"a"}); }), ErrRutaNoEncontrada);
    EXPECT_EQ(NumeroError([&] { EscribirArchivo(Carpeta(), {"a"}); }), ErrAccesoRuta);
    Escritor cerrado;
    EXPECT_EQ(NumeroError([&] { cerrado.EscribirLinea("a"); }), ErrNumeroArchivo);
}

// Whatever stands under the name of a file the program appends to or replaces, other
// than a plain file of its own with no other name, is never written through: a
// symbolic link, a hard link to a file of its own or of another user, another user's
// file open to all, a pipe. The name is taken out of the folder and the file created
// anew; what the planted name pointed at or stood for keeps its content. A plain file
// of its own is appended to or emptied as before.
TEST_F(Texto1252, LoPlantadoBajoElNombreNoSeEscribeSinoQueSeReemplaza) {
    const bool root = ::geteuid() == 0;
    const uid_t otro = 4242;
    const QString victima = Ruta(QStringLiteral("victima.txt"));
    const QString ajena = Ruta(QStringLiteral("ajena.txt"));
    const QByteArray contenido = "intacto\r\n";
    enum Plantado { Simbolico, DuroPropio, DuroAjeno, Ajeno, Tubo };
    struct Caso {
        const char* nombre;
        Plantado plantado;
        bool soloRoot;  // another user's file needs chown
    };
    const Caso casos[] = {
        {"enlace simbólico", Simbolico, false}, {"enlace duro a un archivo propio", DuroPropio, false},
        {"enlace duro a un archivo ajeno", DuroAjeno, true}, {"archivo ajeno abierto a todos", Ajeno, true},
        {"tubo", Tubo, false},
    };
    using Escribir = void (*)(const QString&);
    const std::pair<const char*, Escribir> escrituras[] = {
        {"reemplazar", +[](const QString& r) { texto1252::EscribirArchivo(r, {QStringLiteral("x")}); }},
        {"agregar", +[](const QString& r) { texto1252::AgregarLinea(r, QStringLiteral("x")); }},
    };
    for (const Caso& c : casos) {
        if (c.soloRoot && !root) continue;
        for (const auto& [como, escribir] : escrituras) {
            SCOPED_TRACE(std::string(c.nombre) + ", " + como);
            const QString ruta = Ruta(QStringLiteral("trabajo.log"));
            for (const QString& r : {ruta, victima, ajena}) QFile::remove(r);
            texto1252::EscribirArchivo(victima, {QStringLiteral("intacto")});
            texto1252::EscribirArchivo(ajena, {QStringLiteral("intacto")});
            ASSERT_EQ(::chmod(QFile::encodeName(ajena).constData(), 0666), 0);
            if (root) {
                ASSERT_EQ(::chown(QFile::encodeName(ajena).constData(), otro, otro), 0);
            }
            const QByteArray r = QFile::encodeName(ruta);
            switch (c.plantado) {
                case Simbolico: ASSERT_TRUE(QFile::link(victima, ruta)); break;
                case DuroPropio: ASSERT_EQ(::link(QFile::encodeName(victima).constData(), r.constData()), 0); break;
                case DuroAjeno: ASSERT_EQ(::link(QFile::encodeName(ajena).constData(), r.constData()), 0); break;
                case Ajeno: ASSERT_TRUE(QFile::rename(ajena, ruta)); break;
                case Tubo: ASSERT_EQ(::mkfifo(r.constData(), 0666), 0); break;
            }
            // The planted file as its owner keeps it open.
            QFile suyo(c.plantado == Ajeno ? ruta : c.plantado == DuroAjeno ? ajena : victima);
            ASSERT_TRUE(suyo.open(QIODevice::ReadOnly));
            escribir(ruta);
            EXPECT_EQ(suyo.readAll(), contenido);
            EXPECT_EQ(soporte::LeerArchivo(victima), contenido);
            if (c.plantado != Ajeno) {
                EXPECT_EQ(soporte::LeerArchivo(ajena), contenido);
            }
            EXPECT_EQ(soporte::LeerArchivo(ruta), QByteArray("x\r\n"));
            struct stat st {};
            ASSERT_EQ(::lstat(r.constData(), &st), 0);
            EXPECT_TRUE(S_ISREG(st.st_mode));
            EXPECT_EQ(st.st_uid, ::geteuid());
            EXPECT_EQ(st.st_nlink, 1u);
            EXPECT_EQ(st.st_mode & 002, 0u);
        }
    }
    // A plain file of its own is appended to and emptied in place.
    const QString propio = Ruta(QStringLiteral("propio.log"));
    texto1252::EscribirArchivo(propio, {QStringLiteral("uno")});
    struct stat antes {};
    ASSERT_EQ(::stat(QFile::encodeName(propio).constData(), &antes), 0);
    texto1252::AgregarLinea(propio, QStringLiteral("más"));
    EXPECT_EQ(soporte::LeerArchivo(propio), "uno\r\n" + texto1252::Codificar(QStringLiteral("más")) + "\r\n");
    texto1252::EscribirArchivo(propio, {QStringLiteral("nuevo")});
    EXPECT_EQ(soporte::LeerArchivo(propio), QByteArray("nuevo\r\n"));
    struct stat despues {};
    ASSERT_EQ(::stat(QFile::encodeName(propio).constData(), &despues), 0);
    EXPECT_EQ(despues.st_ino, antes.st_ino);
}

// What cannot be taken out of the way is refused with error 75 and a text that names
// the file: a folder under the name, and (as a user other than the owner of a shared
// folder with the sticky bit, which root can become in a child process) another
// user's file that only its owner may remove.
TEST_F(Texto1252, LoQueNoSePuedeQuitarSeRechazaNombrandoElArchivo) {
    const QString carpeta = Ruta(QStringLiteral("carpeta.log"));
    ASSERT_TRUE(QDir().mkpath(carpeta));
    for (const auto modo : {Escritor::Crear, Escritor::Agregar, Escritor::Reemplazar}) {
        try {
            Escritor e;
            e.Abrir(carpeta + QStringLiteral("/"), modo);
            ADD_FAILURE() << "opened";
        } catch (const plataforma::ErrorVB& e) {
            EXPECT_EQ(e.Number, ErrAccesoRuta);
            EXPECT_TRUE(e.Description.contains(QStringLiteral("carpeta.log"))) << e.Description.toStdString();
        }
    }
    if (::geteuid() != 0) GTEST_SKIP() << "another user's file needs root";
    // The test's folder is passed through by the other user.
    ASSERT_EQ(::chmod(QFile::encodeName(Carpeta()).constData(), 0711), 0);
    const QString compartida = Ruta(QStringLiteral("compartida"));
    ASSERT_TRUE(QDir().mkpath(compartida));
    ASSERT_EQ(::chmod(QFile::encodeName(compartida).constData(), 01777), 0);
    const QString ajeno = compartida + QStringLiteral("/trabajo.log");
    texto1252::EscribirArchivo(ajeno, {QStringLiteral("intacto")});
    ASSERT_EQ(::chmod(QFile::encodeName(ajeno).constData(), 0666), 0);
    ASSERT_EQ(::chown(QFile::encodeName(ajeno).constData(), 4242, 4242), 0);
    EXPECT_EXIT(
        {
            if (::setgid(4343) != 0 || ::setuid(4343) != 0) std::_Exit(2);
            for (const auto modo : {Escritor::Crear, Escritor::Agregar, Escritor::Reemplazar}) {
                try {
                    Escritor e(ajeno, modo);
                    std::_Exit(3);  // opened
                } catch (const plataforma::ErrorVB& e) {
                    if (e.Number != ErrAccesoRuta) std::_Exit(4);
                    if (e.Description != QStringLiteral("No se puede escribir el archivo ") + ajeno +
                                             QStringLiteral(": lo que está en su lugar (un enlace, un archivo de "
                                                            "otro usuario) no se puede quitar"))
                        std::_Exit(5);
                }
            }
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(soporte::LeerArchivo(ajeno), QByteArray("intacto\r\n"));
}
