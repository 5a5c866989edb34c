#pragma once
// Wall-clock timing for the benchmarks.
#include <algorithm>
#include <chrono>
#include <functional>

// The shortest of `runs` runs of body, in seconds: the run least disturbed by the rest of the machine.
inline double BestSeconds(int runs, const std::function<void()>& body)
{
    double best = 1e9;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        body();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}
