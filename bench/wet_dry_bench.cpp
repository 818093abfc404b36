// VelaWater_Wet and VelaWater_Dry in the wet rocks demo at 640 x 480 against the same scene with
// both shaders removed, so the ratio is what the probes (a host shade per rock sample) add.
#include <benchmark/benchmark.h>

#include "bench/demo_render.h"
#include "bench/ratio_reporter.h"

#include <vector>

namespace {

Scene rocks(bool withWetAndDry) {
    Scene scene = demoScene("wet_rocks.json");
    if (!withWetAndDry) {
        for (Surface& surface : scene.surfaces) {
            std::erase_if(surface.shaders, [](const EffectUse& use) {
                return use.server == "VelaWater_Wet" || use.server == "VelaWater_Dry";
            });
        }
    }
    return scene;
}

void rocksWithoutWetAndDry(benchmark::State& state) {
    renderDemoFrames(state, rocks(false));
}
BENCHMARK(rocksWithoutWetAndDry)->Unit(benchmark::kMillisecond);

void rocksWithWetAndDry(benchmark::State& state) {
    renderDemoFrames(state, rocks(true));
}
BENCHMARK(rocksWithWetAndDry)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return runWithRatio(argc, argv, "rocksWithoutWetAndDry", "rocks without Wet and Dry",
                        "rocksWithWetAndDry", "rocks with Wet and Dry");
}
