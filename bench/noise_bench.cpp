// Per-call cost of the gradient noise and of an 8-octave fractal sum: the yardstick for the
// per-sample cost of the effects built on them.
#include <benchmark/benchmark.h>

#include "bench/noise_points.h"
#include "landscape/noise.h"

namespace {

BENCHMARK(gradientNoise)->Unit(benchmark::kNanosecond);

void fractalSumOfEightOctaves(benchmark::State& state) {
    FractalTable* table = fractalTableCreate(2, 1, 8);
    overSamplePoints(state, [table](const Vector& p) { return fractalSum(table, p); });
    fractalTableFree(table);
}
BENCHMARK(fractalSumOfEightOctaves)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
