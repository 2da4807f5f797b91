// Places one process holds at a time, with the note a holder leaves for its successor.
#include "platform/turnos.h"
#include "support/soporte.h"

#include <QDir>
#include <QFile>

namespace {

using plataforma::Turno;
using plataforma::Turnos;

class TurnosPrueba : public soporte::PruebaConCarpeta {
protected:
    QStringList Archivos() const { return QDir(Ruta("turnos")).entryList(QDir::Files | QDir::Hidden); }
};

TEST_F(TurnosPrueba, UnLugarPorTenedorYSuNotaParaElSiguiente) {
    const Turnos turnos(Ruta("turnos"));
    // Held places are skipped (a second holder of this process too), up to the last one.
    auto uno = turnos.Tomar(QStringLiteral("g"), QStringLiteral("a"), 2);
    auto dos = turnos.Tomar(QStringLiteral("g"), QStringLiteral("a"), 2);
    ASSERT_TRUE(uno && dos);
    EXPECT_EQ(uno->Numero(), 1);
    EXPECT_EQ(dos->Numero(), 2);
    EXPECT_EQ(turnos.Tomar(QStringLiteral("g"), QStringLiteral("a"), 2), nullptr);
    // Another key has places of its own.
    EXPECT_EQ(turnos.Tomar(QStringLiteral("g"), QStringLiteral("b"), 2)->Numero(), 1);
    // A place released without a note leaves nothing; one with a note keeps it for the
    // next holder, and only free places with a note are abandoned.
    ASSERT_TRUE(dos->Anotar("/docs/.kal-x.part"));
    EXPECT_TRUE(turnos.Abandonados(QStringLiteral("g")).empty());
    uno.reset();
    dos.reset();
    EXPECT_EQ(Archivos().size(), 1);
    auto abandonados = turnos.Abandonados(QStringLiteral("g"));
    ASSERT_EQ(abandonados.size(), 1u);
    EXPECT_EQ(abandonados[0]->Numero(), 2);
    EXPECT_EQ(abandonados[0]->Nota(), "/docs/.kal-x.part");
    EXPECT_TRUE(turnos.Abandonados(QStringLiteral("otro")).empty());
    // While it is being undone, nobody else takes it.
    auto siguiente = turnos.Tomar(QStringLiteral("g"), QStringLiteral("a"), 2);
    ASSERT_TRUE(siguiente);
    EXPECT_EQ(siguiente->Numero(), 1);
    EXPECT_EQ(turnos.Tomar(QStringLiteral("g"), QStringLiteral("a"), 2), nullptr);
    abandonados.clear();  // released, not undone: the note stays
    auto mismo = turnos.Tomar(QStringLiteral("g"), QStringLiteral("a"), 2);
    ASSERT_TRUE(mismo);
    EXPECT_EQ(mismo->Numero(), 2);
    EXPECT_EQ(mismo->Nota(), "/docs/.kal-x.part");
    // Undone: the place and its note go.
    mismo->Cerrar();
    siguiente.reset();
    EXPECT_TRUE(Archivos().isEmpty());
    EXPECT_TRUE(turnos.Abandonados(QStringLiteral("g")).empty());
}

TEST_F(TurnosPrueba, UnaNotaHastaElLimiteSeLeeEnteraYUnaMasLargaNoSeEscribe) {
    // A note of the longest length kept is read back whole by the next holder; one byte
    // more is not written, and the place keeps the note it held. A note written longer
    // by hand is read only to one byte past the limit, so that its reader sees it too long.
    const Turnos turnos(Ruta("turnos"));
    const QByteArray justa(plataforma::kNotaMaxima, 'n');
    {
        auto t = turnos.Tomar(QStringLiteral("g"), QStringLiteral("a"), 1);
        ASSERT_TRUE(t && t->Anotar(justa));
        EXPECT_FALSE(t->Anotar(justa + 'x'));
        EXPECT_EQ(t->Nota(), justa);
    }
    {
        auto t = turnos.Tomar(QStringLiteral("g"), QStringLiteral("a"), 1);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->Nota(), justa);
    }
    ASSERT_EQ(Archivos().size(), 1);
    QFile f(Ruta("turnos/") + Archivos().first());
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write(QByteArray(10000, 'x'));
    f.close();
    auto t = turnos.Tomar(QStringLiteral("g"), QStringLiteral("a"), 1);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Nota().size(), plataforma::kNotaMaxima + 1);
}

TEST_F(TurnosPrueba, SinCarpetaNoHayLugar) {
    // The folder cannot be made (its parent is a file): no place, and nothing fails.
    QFile f(Ruta("archivo"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const Turnos turnos(Ruta("archivo/turnos"));
    EXPECT_EQ(turnos.Tomar(QStringLiteral("g"), QStringLiteral("a"), 4), nullptr);
    EXPECT_TRUE(turnos.Abandonados(QStringLiteral("g")).empty());
}

}  // namespace
