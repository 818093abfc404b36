// VelaLight_Beam in the demo scene at 640 x 480: the whole frame rendered through the stand-in
// host with the filter, against the same render without it, so the ratio is what the beams add
// to a frame.
#include <benchmark/benchmark.h>

#include "bench/demo_render.h"
#include "bench/ratio_reporter.h"

namespace {

void renderDemo(benchmark::State& state, bool withBeams) {
    Scene scene = demoScene("fog_beams.json");
    if (!withBeams) scene.pixelFilters.clear();
    renderDemoFrames(state, scene);
}

void demoWithoutBeams(benchmark::State& state) {
    renderDemo(state, false);
}
BENCHMARK(demoWithoutBeams)->Unit(benchmark::kMillisecond);

void demoWithBeams(benchmark::State& state) {
    renderDemo(state, true);
}
BENCHMARK(demoWithBeams)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return runWithRatio(argc, argv, "demoWithoutBeams", "render without beams", "demoWithBeams",
                        "render with beams");
}
