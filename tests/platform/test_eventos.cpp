// The turns a long loop gives the window's events, on a clock the test moves: never
// before the interval, and once it is due, late by a few fast questions at most (a
// slow one is answered at once).
#include "platform/eventos.h"

#include <gtest/gtest.h>

#include <chrono>

using plataforma::TurnosDeEventos;

namespace {

class RelojDePrueba {
public:
    RelojDePrueba() {
        TurnosDeEventos::FijarReloj([this] { return ahora; });
    }
    ~RelojDePrueba() { TurnosDeEventos::FijarReloj({}); }
    void Avanzar(std::chrono::nanoseconds d) { ahora += d.count(); }
    qint64 ahora = 1000000000;  // any fixed point
};

struct Vuelta {
    int tardias = 0;       // questions answered "no" although the turn was due
    qint64 llegadaNs = 0;  // when the turn came, from the start of the interval
};

constexpr qint64 kIntervaloNs = TurnosDeEventos::kIntervalo * 1000000;

// Asks until a turn comes; each question comes `pausa` after the one before (a row's work).
Vuelta HastaElTurno(TurnosDeEventos& t, RelojDePrueba& reloj, std::chrono::nanoseconds pausa) {
    const qint64 desde = reloj.ahora;
    Vuelta v;
    for (;;) {
        reloj.Avanzar(pausa);
        const bool debida = reloj.ahora - desde >= kIntervaloNs;
        if (t.Toca()) {
            v.llegadaNs = reloj.ahora - desde;
            return v;
        }
        if (debida) ++v.tardias;
    }
}

}  // namespace

TEST(TurnosDeEventos, NiAntesDelIntervaloNiMuchoDespues) {
    struct Caso {
        const char* nombre;
        std::chrono::nanoseconds pausa;
        int tardiasMaximas;
    };
    const Caso casos[] = {
        {"preguntas de 100 ns", std::chrono::nanoseconds(100), TurnosDeEventos::kMaximoSaltos},
        {"preguntas de 2 µs", std::chrono::microseconds(2), TurnosDeEventos::kMaximoSaltos},
        {"preguntas de 150 µs", std::chrono::microseconds(150), 1},
        {"preguntas lentas", std::chrono::milliseconds(1), 0},
        {"una pregunta más larga que el intervalo", std::chrono::milliseconds(40), 0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        RelojDePrueba reloj;
        TurnosDeEventos t;
        t.Empezar();
        for (int vuelta = 0; vuelta < 4; ++vuelta) {  // also the turns after the first
            SCOPED_TRACE(vuelta);
            const Vuelta v = HastaElTurno(t, reloj, c.pausa);
            EXPECT_GE(v.llegadaNs, kIntervaloNs);
            EXPECT_LE(v.tardias, c.tardiasMaximas);
            EXPECT_LE(v.llegadaNs, std::max<qint64>(kIntervaloNs, c.pausa.count()) + c.tardiasMaximas * c.pausa.count());
        }
    }
}

// Whether a turn comes within the few questions that fast questions may skip.
bool TurnoEnPocasPreguntas(TurnosDeEventos& t) {
    for (int i = 0; i < TurnosDeEventos::kMaximoSaltos; ++i)
        if (t.Toca()) return true;
    return false;
}

TEST(TurnosDeEventos, SinEmpezarLaPrimeraPreguntaTieneTurno) {
    RelojDePrueba reloj;
    TurnosDeEventos t;
    EXPECT_TRUE(t.Toca());
    EXPECT_FALSE(TurnoEnPocasPreguntas(t));
    // The next one an interval after the first.
    reloj.Avanzar(std::chrono::milliseconds(TurnosDeEventos::kIntervalo) - std::chrono::nanoseconds(1));
    EXPECT_FALSE(TurnoEnPocasPreguntas(t));
    reloj.Avanzar(std::chrono::nanoseconds(1));
    EXPECT_TRUE(TurnoEnPocasPreguntas(t));
}

TEST(TurnosDeEventos, UnBucleTomaElRelojFijadoAlEmpezar) {
    qint64 ahora = 0;
    TurnosDeEventos::FijarReloj([&ahora] { return ahora; });
    TurnosDeEventos t;
    TurnosDeEventos::FijarReloj({});
    t.Empezar();
    EXPECT_FALSE(TurnoEnPocasPreguntas(t));
    ahora += kIntervaloNs;
    EXPECT_TRUE(TurnoEnPocasPreguntas(t));
}
