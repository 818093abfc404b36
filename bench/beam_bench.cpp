// VelaLight_Beam's two effects in their demo scenes at 640 x 480: each whole frame rendered
// through the stand-in host with the effect, against the same render without it, so each ratio
// is what the effect adds to a frame.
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

// The Beam shader's demo: the glowing pillar and sphere against the same room with the host's
// own shading on them.
void glowWithoutShader(benchmark::State& state) {
    renderDemoFrames(state, withoutShaders(demoScene("beam_glow.json")));
}
BENCHMARK(glowWithoutShader)->Unit(benchmark::kMillisecond);

void glowWithShader(benchmark::State& state) {
    renderDemoFrames(state, demoScene("beam_glow.json"));
}
BENCHMARK(glowWithShader)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return runWithRatios(
        argc, argv,
        {{"demoWithoutBeams", "render without beams", "demoWithBeams", "render with beams"},
         {"glowWithoutShader", "room without the shader", "glowWithShader",
          "room with the Beam shader"}});
}
