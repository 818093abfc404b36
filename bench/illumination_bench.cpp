// VelaLight_Illumination in its demo scene at 640 x 480: the frame lit by the shader against the
// same scene under the host's own lighting.
#include <benchmark/benchmark.h>

#include "bench/demo_render.h"
#include "bench/ratio_reporter.h"

namespace {

void hostLighting(benchmark::State& state) {
    renderDemoFrames(state, withoutShaders(demoScene("falloff_illumination.json")));
}
BENCHMARK(hostLighting)->Unit(benchmark::kMillisecond);

void illumination(benchmark::State& state) {
    renderDemoFrames(state, demoScene("falloff_illumination.json"));
}
BENCHMARK(illumination)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return runWithRatio(argc, argv, "hostLighting", "host's lighting", "illumination",
                        "Illumination");
}
