// VelaWater_Submerge: the pixel filter over a 1920 x 1080 frame with depths, its camera above the
// level, against a filter that only copies each pixel; and the pool demo at 640 x 480 with the
// Submerge shader after Water Surface against the same pool without it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "bench/demo_render.h"
#include "bench/pixel_filter_bench.h"
#include "bench/ratio_reporter.h"
#include "host/streams.h"

namespace {

BENCHMARK(copyOnly)->Unit(benchmark::kMillisecond);

void submergeFilter(benchmark::State& state) {
    // The level 1 below the camera; density 5, gradation 1, a blue-green fog.
    TextLoadStream in({"0.5 1 5 20 75 95 0 0 0 0", "//"});
    runFilter(state, "VelaWater", "VelaWater_Submerge", in.record());
}
BENCHMARK(submergeFilter)->Unit(benchmark::kMillisecond);

Scene poolDemo(bool withSubmerge) {
    Scene scene = demoScene("pool.json");
    if (!withSubmerge) {
        for (Surface& surface : scene.surfaces) {
            std::erase_if(surface.shaders,
                          [](const EffectUse& use) { return use.server == "VelaWater_Submerge"; });
        }
    }
    return scene;
}

void poolWithoutSubmerge(benchmark::State& state) {
    renderDemoFrames(state, poolDemo(false));
}
BENCHMARK(poolWithoutSubmerge)->Unit(benchmark::kMillisecond);

void poolWithSubmerge(benchmark::State& state) {
    renderDemoFrames(state, poolDemo(true));
}
BENCHMARK(poolWithSubmerge)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return runWithRatios(argc, argv,
                         {{"copyOnly", "copy-only filter", "submergeFilter", "Submerge filter"},
                          {"poolWithoutSubmerge", "pool without Submerge", "poolWithSubmerge",
                           "pool with the Submerge shader"}});
}
