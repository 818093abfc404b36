// Per-call cost of the water subsystem's noises and of the Fresnel term, beside the gradient
// noise in the same run: the yardsticks of the ocean waves, the blurred traces and the water's
// split of its light.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/noise_points.h"
#include "landscape/fresnel.h"
#include "water/water_noise.h"

namespace {

BENCHMARK(gradientNoise)->Unit(benchmark::kNanosecond);

void waterLatticeNoise(benchmark::State& state) {
    overSamplePoints(state, [](const Vector& p) { return latticeNoise(p); });
}
BENCHMARK(waterLatticeNoise)->Unit(benchmark::kNanosecond);

void waterHashNoiseVector(benchmark::State& state) {
    overSamplePoints(state, [](const Vector& p) { return hashNoiseVector(p, 0.5f); });
}
BENCHMARK(waterHashNoiseVector)->Unit(benchmark::kNanosecond);

// Incidence from 0 to 90 degrees into water, with its angle of refraction.
void fresnelTerm(benchmark::State& state) {
    std::vector<float> incidence, refraction;
    for (int i = 0; i < 1024; ++i) {
        incidence.push_back(i * (1.5707963f / 1024));
        refraction.push_back(std::asin(std::sin(incidence.back()) / 1.33f));
    }
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fresnel(incidence[i], refraction[i]));
        i = (i + 1) % incidence.size();
    }
}
BENCHMARK(fresnelTerm)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
