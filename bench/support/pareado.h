#pragma once
// The two sides of a paired benchmark, measured one after the other in each iteration:
// the ratio is taken per iteration, so a machine whose speed changes over the run
// changes both alike. Reported: the median of the ratios (`cociente`, the first side
// over the second) and the medians of the two times.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <string>
#include <vector>

// The median of a series of measures (the mean of the two middle ones for an even
// count; 0 for none).
inline double Mediana(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

class Pareado {
public:
    using Reloj = std::chrono::steady_clock;
    // One iteration's elapsed times: the first side from `t0` to `t1`, the second
    // from `t1` to `t2` (ms).
    void Agregar(Reloj::time_point t0, Reloj::time_point t1, Reloj::time_point t2) {
        Agregar(std::chrono::duration<double, std::milli>(t1 - t0).count(),
                std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    // One iteration's times of the two sides.
    void Agregar(double primero, double segundo) {
        primeros_.push_back(primero);
        segundos_.push_back(segundo);
        cocientes_.push_back(primero / segundo);
    }
    // The medians into the benchmark's counters, the two times under the names given.
    void Informar(benchmark::State& state, const std::string& primero, const std::string& segundo) const {
        state.counters["cociente"] = Mediana(cocientes_);
        state.counters[primero] = Mediana(primeros_);
        state.counters[segundo] = Mediana(segundos_);
    }

private:
    std::vector<double> primeros_, segundos_, cocientes_;
};
