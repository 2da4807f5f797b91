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
