#include "platform/error.h"

namespace plataforma {

bool EjecutarPasos(const std::vector<std::function<void()>>& pasos,
                   const std::function<int(const ErrorVB&)>& manejador, int maxReintentos) {
    for (const std::function<void()>& paso : pasos)
        if (!EjecutarPaso(paso, manejador, maxReintentos)) return false;
    return true;
}

}  // namespace plataforma
