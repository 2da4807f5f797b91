// Files written aside and renamed into place: the rights a replaced file passes on,
// and the longest names.
#include "platform/escritura_segura.h"
#include "support/soporte.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class EscrituraAparte : public soporte::PruebaConCarpeta {
protected:
    void SetUp() override {
        PruebaConCarpeta::SetUp();
        mascara_ = ::umask(022);
    }
    void TearDown() override {
        ::umask(mascara_);
        PruebaConCarpeta::TearDown();
    }
    static struct stat Estado(const QString& ruta) {
        struct stat st {};
        EXPECT_EQ(::lstat(QFile::encodeName(ruta).constData(), &st), 0) << ruta.toStdString();
        return st;
    }
    static void Plantar(const QString& ruta, mode_t modo, uid_t duenio) {
        QFile f(ruta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("de otro");
        f.close();
        ASSERT_EQ(::chmod(QFile::encodeName(ruta).constData(), modo), 0);
        if (duenio != ::geteuid()) {
            ASSERT_EQ(::chown(QFile::encodeName(ruta).constData(), duenio, duenio), 0);
        }
    }
    mode_t mascara_ = 022;
};

TEST_F(EscrituraAparte, ElArchivoReemplazadoPasaSusPermisosSoloSiEsNuestro) {
    const bool root = ::geteuid() == 0;
    struct Caso {
        const char* nombre;
        mode_t modo;
        bool ajeno;
        mode_t esperado;
    };
    // Another user's file is possible only as root (chown); without it those cases
    // are left out.
    const Caso casos[] = {
        {"nuestro_0600", 0600, false, 0600},
        {"nuestro_0640", 0640, false, 0640},
        {"nuestro_setuid", 04755, false, 0755},
        {"nuestro_setgid_pegajoso", 03775, false, 0775},
        {"ajeno_4777", 04777, true, 0644},
        {"ajeno_0666", 0666, true, 0644},
        {"ajeno_0600", 0600, true, 0644},
    };
    for (const Caso& c : casos) {
        if (c.ajeno && !root) continue;
        SCOPED_TRACE(c.nombre);
        const QString ruta = Ruta(QString::fromLatin1(c.nombre));
        Plantar(ruta, c.modo, c.ajeno ? 4242 : ::geteuid());
        ASSERT_TRUE(EscribirSinEnlaces(ruta, "nuevo"));
        const struct stat st = Estado(ruta);
        EXPECT_EQ(st.st_mode & 07777, c.esperado);
        EXPECT_EQ(st.st_uid, ::geteuid());
        EXPECT_EQ(soporte::LeerArchivo(ruta), QByteArray("nuevo"));
    }
    // A new file gets what the mask gives.
    ASSERT_TRUE(EscribirSinEnlaces(Ruta("nuevo"), "x"));
    EXPECT_EQ(Estado(Ruta("nuevo")).st_mode & 07777, 0644u);
}

TEST_F(EscrituraAparte, UnNombreDelLargoMaximoSeEscribe) {
    const long maximo = ::pathconf(QFile::encodeName(Carpeta()).constData(), _PC_NAME_MAX);
    ASSERT_GT(maximo, 30);
    // Names of 232 to the limit's bytes, ASCII and with two-byte letters (an odd limit
    // puts a cut in the middle of one), each written, then replaced.
    for (const qsizetype largo : {qsizetype(232), qsizetype(233), qsizetype(254), qsizetype(maximo)}) {
        for (const QString& letra : {QStringLiteral("a"), QStringLiteral("ñ")}) {
            QString nombre;
            while (QFile::encodeName(nombre + letra).size() <= largo) nombre += letra;
            if (QFile::encodeName(nombre).size() < largo) nombre += u'x';
            ASSERT_EQ(QFile::encodeName(nombre).size(), largo);
            const QString ruta = Ruta(nombre);
            SCOPED_TRACE(largo);
            ASSERT_TRUE(EscribirSinEnlaces(ruta, "uno"));
            ASSERT_TRUE(EscribirSinEnlaces(ruta, "dos"));
            EXPECT_EQ(soporte::LeerArchivo(ruta), QByteArray("dos"));
            EscrituraSegura e(ruta);
            ASSERT_TRUE(e.Abrir());
            EXPECT_LE(QFile::encodeName(QFileInfo(e.Temporal()).fileName()).size(), maximo);
            // No letter cut in half: the name reads back as it was written.
            const QString aparte = QFileInfo(e.Temporal()).fileName();
            EXPECT_FALSE(aparte.contains(QChar::ReplacementCharacter));
            e.Descartar();
        }
    }
    // Nothing written aside is left behind.
    EXPECT_TRUE(QDir(Carpeta()).entryList(QStringList{QStringLiteral(".*.part")}, QDir::Hidden | QDir::Files).isEmpty());
}

}  // namespace
