// Per-call cost of the gradient noise and of an 8-octave fractal sum: the yardstick for the
// per-sample cost of the effects built on them.
#include <benchmark/benchmark.h>

#include <vector>

#include "landscape/noise.h"

namespace {

// Points spread over many lattice cells, so the table lookups are not all cache hits of one cell.
std::vector<Vector> samplePoints() {
    std::vector<Vector> points;
    for (int i = 0; i < 4096; ++i) {
        points.emplace_back(i * 0.173 - 300, i * 0.291 - 500, i * 0.057 + 20);
    }
    return points;
}

void gradientNoise(benchmark::State& state) {
    const std::vector<Vector> points = samplePoints();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(textures::noise(points[i]));
        i = (i + 1) % points.size();
    }
}
BENCHMARK(gradientNoise)->Unit(benchmark::kNanosecond);

void fractalSumOfEightOctaves(benchmark::State& state) {
    const std::vector<Vector> points = samplePoints();
    FractalTable* table = fractalTableCreate(2, 1, 8);
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fractalSum(table, points[i]));
        i = (i + 1) % points.size();
    }
    fractalTableFree(table);
}
BENCHMARK(fractalSumOfEightOctaves)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
