// VelaWorkbench_WrapAround and VelaWorkbench_Distortion: the panorama demo and the barrel lens
// demo at 640 x 480, each against the same surroundings seen by the plain camera at that size.
#include <benchmark/benchmark.h>

#include "bench/demo_render.h"
#include "bench/ratio_reporter.h"

namespace {

void plainCamera(benchmark::State& state) {
    renderDemoFrames(state, demoScene("surroundings.json"));
}
BENCHMARK(plainCamera)->Unit(benchmark::kMillisecond);

void panorama(benchmark::State& state) {
    renderDemoFrames(state, demoScene("surroundings_panorama.json"));
}
BENCHMARK(panorama)->Unit(benchmark::kMillisecond);

void barrelLens(benchmark::State& state) {
    renderDemoFrames(state, demoScene("surroundings_barrel.json"));
}
BENCHMARK(barrelLens)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return runWithRatios(argc, argv,
                         {{"plainCamera", "plain camera", "panorama", "WrapAround panorama"},
                          {"plainCamera", "plain camera", "barrelLens", "Distortion barrel lens"}});
}
