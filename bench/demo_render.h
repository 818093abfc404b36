// A demo scene of examples/ at 640 x 480, its first frame rendered again and again through the
// stand-in host: what an effect's cost is measured in.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

#include "host/renderer.h"
#include "host/scene.h"
#include "host/stand_in_host.h"

inline Scene demoScene(const std::string& name) {
    Scene scene = loadScene(std::string(VELA_EXAMPLES_DIR) + "/" + name);
    scene.width = 640;
    scene.height = 480;
    return scene;
}

inline void renderDemoFrames(benchmark::State& state, const Scene& scene) {
    StandInHost host;
    Renderer renderer(scene, host);
    for (auto _ : state) {
        benchmark::DoNotOptimize(renderer.renderFrame(scene.firstFrame));
    }
    state.counters["pixels/s"] = benchmark::Counter(double(scene.width) * scene.height,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

// The same scene with no shader on any surface: the host's own shading alone.
inline Scene withoutShaders(Scene scene) {
    for (Surface& surface : scene.surfaces) surface.shaders.clear();
    return scene;
}
