#pragma once
// A long loop on the window's thread lets the window's pending events run now and
// then: often enough that the window keeps answering and repainting, seldom enough
// that a loop over many rows costs what its rows cost.
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <utility>

namespace plataforma {

class TurnosDeEventos {
public:
    // Milliseconds between two turns.
    static constexpr qint64 kIntervalo = 15;

    // The clock the turns read, in nanoseconds from any fixed point: the steady clock
    // unless another is set (an empty function restores it). A loop takes the clock
    // that is set when it starts.
    using Reloj = std::function<qint64()>;
    static void FijarReloj(Reloj reloj) { RelojFijado() = std::move(reloj); }

    TurnosDeEventos() : reloj_(RelojFijado()) {}

    // The first turn comes once an interval has gone by from now (without this call,
    // at the first question).
    void Empezar() {
        inicio_ = Ahora();
        empezado_ = true;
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
        if (!empezado_) {
            Empezar();
            return true;
        }
        const qint64 ahora = Ahora() - inicio_;
        const qint64 desde = ahora - ultimaMirada_;
        ultimaMirada_ = ahora;
        if (desde < kBreve && cada_ < kMaximoSaltos) cada_ *= 2;
        else if (desde > 2 * kBreve && cada_ > 1) cada_ /= 2;
        faltan_ = cada_;
        if (ahora < kIntervalo * 1000000) return false;
        inicio_ += ahora;
        ultimaMirada_ = 0;
        return true;
    }

    static constexpr qint64 kBreve = 100000;  // ns between two looks at the clock that count as fast
    static constexpr int kMaximoSaltos = 16;

private:
    static Reloj& RelojFijado() {
        static Reloj r;
        return r;
    }
    qint64 Ahora() const {
        if (reloj_) return reloj_();
        return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

    Reloj reloj_;
    qint64 inicio_ = 0;        // ns on the clock when the interval started
    bool empezado_ = false;
    qint64 ultimaMirada_ = 0;  // ns from the interval's start to the last look at the clock
    int cada_ = 1;             // questions between two looks at the clock
    int faltan_ = 1;           // questions until the next look
};

}  // namespace plataforma
