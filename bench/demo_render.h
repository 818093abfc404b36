// A demo scene rendered frame after frame by a host of its own: the timed part of the render
// benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include "host/renderer.h"
#include "host/scene.h"
#include "host/stand_in_host.h"

inline void renderEveryIteration(benchmark::State& state, const Scene& scene) {
    StandInHost host;
    Renderer renderer(scene, host);
    for (auto _ : state) {
        benchmark::DoNotOptimize(renderer.renderFrame(scene.firstFrame));
    }
    state.counters["pixels/s"] = benchmark::Counter(double(scene.width) * scene.height,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}
