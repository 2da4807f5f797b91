#pragma once
// A long loop on the window's thread lets the window's pending events run now and
// then: often enough that the window keeps answering and repainting, seldom enough
// that a loop over many rows costs what its rows cost.
#include <QElapsedTimer>

namespace plataforma {

class TurnosDeEventos {
public:
    // Milliseconds between two turns.
    static constexpr qint64 kIntervalo = 15;

    // The first turn comes once an interval has gone by from now (without this call,
    // at the first question).
    void Empezar() { reloj_.start(); }
    // Whether a turn is due now; when it is, the next one is due an interval later.
    bool Toca() {
        if (reloj_.isValid() && reloj_.elapsed() < kIntervalo) return false;
        reloj_.start();
        return true;
    }

private:
    QElapsedTimer reloj_;
};

}  // namespace plataforma
