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
    void Empezar() {
        reloj_.start();
        ultimaMirada_ = 0;
        cada_ = 1;
        faltan_ = 1;
    }
    // Whether a turn is due now; when it is, the next one is due an interval later.
    // The clock is looked at on every question while they come slowly; questions that
    // come fast (a loop over many short rows) look at it only every few of them, so a
    // turn comes late by well under a millisecond.
    bool Toca() {
        if (--faltan_ > 0) return false;
        if (!reloj_.isValid()) {
            Empezar();
            return true;
        }
        const qint64 ahora = reloj_.nsecsElapsed();
        const qint64 desde = ahora - ultimaMirada_;
        ultimaMirada_ = ahora;
        if (desde < kBreve && cada_ < kMaximoSaltos) cada_ *= 2;
        else if (desde > 2 * kBreve && cada_ > 1) cada_ /= 2;
        faltan_ = cada_;
        if (ahora < kIntervalo * 1000000) return false;
        reloj_.start();
        ultimaMirada_ = 0;
        return true;
    }

private:
    static constexpr qint64 kBreve = 100000;  // ns between two looks at the clock that count as fast
    static constexpr int kMaximoSaltos = 16;
    QElapsedTimer reloj_;
    qint64 ultimaMirada_ = 0;  // ns from the interval's start to the last look at the clock
    int cada_ = 1;             // questions between two looks at the clock
    int faltan_ = 1;           // questions until the next look
};

}  // namespace plataforma
