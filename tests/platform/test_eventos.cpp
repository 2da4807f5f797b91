// The turns a long loop gives the window's events: never before the interval, and
// once it is due, late by a few fast questions at most (a slow one is answered at once).
#include "platform/eventos.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using plataforma::TurnosDeEventos;

namespace {

struct Vuelta {
    int tardias = 0;       // questions answered "no" although the turn was due
    qint64 primeraMs = 0;  // when the turn came, from the start
};

// Asks until a turn comes; `pausa` between questions (a row's work).
Vuelta HastaElTurno(TurnosDeEventos& t, std::chrono::microseconds pausa) {
    QElapsedTimer afuera;  // started after the turns' own clock: never ahead of it
    afuera.start();
    Vuelta v;
    for (;;) {
        const bool debida = afuera.elapsed() >= TurnosDeEventos::kIntervalo;
        if (t.Toca()) {
            v.primeraMs = afuera.elapsed();
            return v;
        }
        if (debida) ++v.tardias;
        if (pausa.count() > 0) std::this_thread::sleep_for(pausa);
    }
}

}  // namespace

TEST(TurnosDeEventos, NiAntesDelIntervaloNiMuchoDespues) {
    struct Caso {
        const char* nombre;
        std::chrono::microseconds pausa;
        int tardiasMaximas;
    };
    const Caso casos[] = {
        {"preguntas rápidas", std::chrono::microseconds(0), 16},
        {"preguntas de 2 µs", std::chrono::microseconds(2), 16},
        {"preguntas lentas", std::chrono::microseconds(1000), 0},
    };
    for (const Caso& c : casos) {
        TurnosDeEventos t;
        t.Empezar();
        for (int vuelta = 0; vuelta < 3; ++vuelta) {  // also the turns after the first
            const Vuelta v = HastaElTurno(t, c.pausa);
            EXPECT_LE(v.tardias, c.tardiasMaximas) << c.nombre << ", vuelta " << vuelta;
            EXPECT_LE(v.primeraMs, TurnosDeEventos::kIntervalo + 1000) << c.nombre;
        }
    }
}

TEST(TurnosDeEventos, SinEmpezarLaPrimeraPreguntaTieneTurno) {
    TurnosDeEventos t;
    EXPECT_TRUE(t.Toca());
    EXPECT_FALSE(t.Toca());
}
