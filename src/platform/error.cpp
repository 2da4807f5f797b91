#include "platform/error.h"

namespace plataforma {

bool EjecutarPasos(const std::vector<std::function<void()>>& pasos,
                   const std::function<int(const ErrorVB&)>& manejador, int maxReintentos) {
    for (size_t i = 0; i < pasos.size(); ++i) {
        int reintentos = 0;
        for (;;) {
            try {
                pasos[i]();
                break;
            } catch (const ErrorVB& e) {
                const int r = manejador(e);
                if (r == RespuestaReintentar) {
                    if (maxReintentos > 0 && ++reintentos > maxReintentos) return false;
                    continue;
                }
                if (r == RespuestaContinuar) break;
                return false;
            }
        }
    }
    return true;
}

}  // namespace plataforma
