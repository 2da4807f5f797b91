#pragma once
// The error object of the system: number, description and source, as every error
// handler receives it, and a small step runner for the handlers that answer
// "retry the step" (4), "go on with the next step" (5) or "leave" (anything else).
#include <QString>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace plataforma {

class ErrorVB : public std::exception {
public:
    ErrorVB() = default;
    ErrorVB(long numero, QString descripcion, QString origen = QString())
        : Number(numero), Description(std::move(descripcion)), Source(std::move(origen)),
          texto_(Description.toStdString()) {}
    const char* what() const noexcept override { return texto_.c_str(); }

    long Number = 0;
    QString Description;
    QString Source;

private:
    std::string texto_;
};

// Error answers of the error boxes.
constexpr int RespuestaReintentar = 4;
constexpr int RespuestaContinuar = 5;

// Runs one step as EjecutarPasos runs each of its steps: true when it was passed (run
// or skipped), false when the run is left.
template <typename Paso, typename Manejador>
bool EjecutarPaso(Paso& paso, Manejador& manejador, int maxReintentos = 0) {
    int reintentos = 0;
    for (;;) {
        try {
            paso();
            return true;
        } catch (const ErrorVB& e) {
            const int r = manejador(e);
            if (r == RespuestaReintentar) {
                if (maxReintentos > 0 && ++reintentos > maxReintentos) return false;
                continue;
            }
            return r == RespuestaContinuar;
        }
    }
}

// Runs the steps in order. When a step throws ErrorVB, the handler is asked for an
// answer: 4 runs that step again, 5 goes on with the next step, any other answer
// leaves. `maxReintentos` bounds the re-runs of one step (0 = no bound); past it
// the run is left. Returns true when the last step was passed (run or skipped).
bool EjecutarPasos(const std::vector<std::function<void()>>& pasos,
                   const std::function<int(const ErrorVB&)>& manejador, int maxReintentos = 0);

// The same for a few steps written where they are run (no bound on the re-runs):
// nothing is allocated for them, for the steps run once per row of a long list.
template <typename Manejador, typename... Pasos>
bool EjecutarPasosEnLinea(Manejador&& manejador, Pasos&&... pasos) {
    return (EjecutarPaso(pasos, manejador) && ...);
}

}  // namespace plataforma
