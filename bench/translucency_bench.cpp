// VelaLight_Translucency in its demo scene at 640 x 480: the frame with the shader against the same
// scene without it.
#include <benchmark/benchmark.h>

#include "bench/demo_render.h"
#include "bench/ratio_reporter.h"

namespace {

void withoutTranslucency(benchmark::State& state) {
    renderDemoFrames(state, withoutShaders(demoScene("translucency.json")));
}
BENCHMARK(withoutTranslucency)->Unit(benchmark::kMillisecond);

void withTranslucency(benchmark::State& state) {
    renderDemoFrames(state, demoScene("translucency.json"));
}
BENCHMARK(withTranslucency)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return runWithRatio(argc, argv, "withoutTranslucency", "render without Translucency",
                        "withTranslucency", "render with Translucency");
}
