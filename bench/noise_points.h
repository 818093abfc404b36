// What the noise benchmarks share: the points they sample, a loop over them, and the gradient
// noise, the yardstick the other noises are read against.
#pragma once

#include <benchmark/benchmark.h>

#include <vector>

#include "landscape/noise.h"

// Points spread over many lattice cells, so the table lookups are not all cache hits of one cell.
inline std::vector<Vector> samplePoints() {
    std::vector<Vector> points;
    for (int i = 0; i < 4096; ++i) {
        points.emplace_back(i * 0.173 - 300, i * 0.291 - 500, i * 0.057 + 20);
    }
    return points;
}

// One call of noise per iteration, at the next of the sample points.
template <class Noise>
void overSamplePoints(benchmark::State& state, Noise noise) {
    const std::vector<Vector> points = samplePoints();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(noise(points[i]));
        i = (i + 1) % points.size();
    }
}

inline void gradientNoise(benchmark::State& state) {
    overSamplePoints(state, [](const Vector& p) { return textures::noise(p); });
}
