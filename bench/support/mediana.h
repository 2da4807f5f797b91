#pragma once
// The median of a series of measures (the mean of the two middle ones for an even
// count; 0 for none): what a paired benchmark reports of its per-iteration ratios.
#include <algorithm>
#include <vector>

inline double Mediana(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}
