// The demo scenes of examples/ rendered frame after frame through the stand-in host, for the
// benchmarks that weigh an effect against the same scene without it.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "host/renderer.h"
#include "host/scene.h"
#include "host/stand_in_host.h"

// The example scene at the benchmarks' frame size.
inline Scene exampleScene(const std::string& name, int width = 640, int height = 480) {
    Scene scene = loadScene(std::string(VELA_EXAMPLES_DIR) + "/" + name);
    scene.width = width;
    scene.height = height;
    return scene;
}

// The same scene with no shader on any surface: the host's own shading alone.
inline Scene withoutShaders(Scene scene) {
    for (Surface& surface : scene.surfaces) surface.shaders.clear();
    return scene;
}

// Renders the scene's first frame once per iteration, set-up and modules outside the timing.
inline void renderScene(benchmark::State& state, const Scene& scene) {
    StandInHost host;
    Renderer renderer(scene, host);
    for (auto _ : state) {
        benchmark::DoNotOptimize(renderer.renderFrame(scene.firstFrame));
    }
    state.counters["pixels/s"] = benchmark::Counter(double(scene.width) * scene.height,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}
