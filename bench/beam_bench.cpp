// VelaLight_Beam's two effects in their demo scenes at 640 x 480: each whole frame rendered
// through the stand-in host with the effect, against the same render without it, so each ratio
// is what the effect adds to a frame.
#include <benchmark/benchmark.h>

#include "bench/demo_render.h"
#include "bench/ratio_reporter.h"

namespace {

Scene demoScene(bool withBeams) {
    Scene scene = exampleScene("fog_beams.json");
    if (!withBeams) scene.pixelFilters.clear();
    return scene;
}

void demoWithoutBeams(benchmark::State& state) {
    renderScene(state, demoScene(false));
}
BENCHMARK(demoWithoutBeams)->Unit(benchmark::kMillisecond);

void demoWithBeams(benchmark::State& state) {
    renderScene(state, demoScene(true));
}
BENCHMARK(demoWithBeams)->Unit(benchmark::kMillisecond);

// The Beam shader's demo: the glowing pillar and sphere against the same room with the host's
// own shading on them.
void glowWithoutShader(benchmark::State& state) {
    renderScene(state, withoutShaders(exampleScene("beam_glow.json")));
}
BENCHMARK(glowWithoutShader)->Unit(benchmark::kMillisecond);

void glowWithShader(benchmark::State& state) {
    renderScene(state, exampleScene("beam_glow.json"));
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
