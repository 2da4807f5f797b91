// Text files in the Windows-1252 code page with CR LF line ends.
#include "platform/error.h"
#include "platform/lib/Texto1252.h"
#include "support/soporte.h"

#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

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

// A link or a pipe planted under the name of a file the program appends to or replaces
// is not followed: the write fails (75) and what the link points at stays as it was; a
// plain file is replaced or appended to as before.
TEST_F(Texto1252, NoSigueEnlacesPlantados) {
    const QString victima = Ruta(QStringLiteral("victima.txt"));
    texto1252::EscribirArchivo(victima, {QStringLiteral("intacto")});
    const QByteArray antes = soporte::LeerArchivo(victima);
    ASSERT_TRUE(QFile::link(victima, Ruta(QStringLiteral("enlace.log"))));
    ASSERT_EQ(::mkfifo(QFile::encodeName(Ruta(QStringLiteral("tubo.log"))).constData(), 0600), 0);
    for (const char* nombre : {"enlace.log", "tubo.log"}) {
        SCOPED_TRACE(nombre);
        for (auto escribir : {+[](const QString& r) { texto1252::EscribirArchivo(r, {QStringLiteral("x")}); },
                              +[](const QString& r) { texto1252::AgregarLinea(r, QStringLiteral("x")); }}) {
            try {
                escribir(Ruta(QString::fromLatin1(nombre)));
                ADD_FAILURE() << "written through";
            } catch (const plataforma::ErrorVB& e) {
                EXPECT_EQ(e.Number, texto1252::ErrAccesoRuta);
            }
        }
    }
    EXPECT_EQ(soporte::LeerArchivo(victima), antes);
    EXPECT_TRUE(QFileInfo(Ruta(QStringLiteral("enlace.log"))).isSymLink());
    texto1252::AgregarLinea(victima, QStringLiteral("más"));
    EXPECT_EQ(soporte::LeerArchivo(victima), antes + texto1252::Codificar(QStringLiteral("más")) + "\r\n");
    texto1252::EscribirArchivo(victima, {QStringLiteral("nuevo")});
    EXPECT_EQ(soporte::LeerArchivo(victima), QByteArray("nuevo\r\n"));
}
