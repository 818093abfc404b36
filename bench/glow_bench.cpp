// VelaLight_Glow in its demo scene at 640 x 480: the frame with the shader against the same scene
// without it.
#include <benchmark/benchmark.h>

#include "bench/demo_render.h"
#include "bench/ratio_reporter.h"

namespace {

void withoutGlow(benchmark::State& state) {
    renderDemoFrames(state, withoutShaders(demoScene("glow.json")));
}
BENCHMARK(withoutGlow)->Unit(benchmark::kMillisecond);

void withGlow(benchmark::State& state) {
    renderDemoFrames(state, demoScene("glow.json"));
}
BENCHMARK(withGlow)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return runWithRatio(argc, argv, "withoutGlow", "render without Glow", "withGlow",
                        "render with Glow");
}
