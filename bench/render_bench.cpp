// The bare render: the demo scene at 640 x 480 through the stand-in host with no effects, the
// yardstick against which an effect's cost is given as a ratio. Reports wall time per frame and
// rays per second.
#include <benchmark/benchmark.h>

#include <string>

#include "host/renderer.h"
#include "host/scene.h"
#include "host/stand_in_host.h"

namespace {

void demoSceneFrame(benchmark::State& state) {
    Scene scene = loadScene(std::string(VELA_EXAMPLES_DIR) + "/sphere.json");
    scene.width = 640;
    scene.height = 480;
    StandInHost host;
    Renderer renderer(scene, host);
    for (auto _ : state) {
        benchmark::DoNotOptimize(renderer.renderFrame(scene.firstFrame));
    }
    state.counters["rays"] =
        benchmark::Counter(static_cast<double>(renderer.log().rays), benchmark::Counter::kIsRate);
}
BENCHMARK(demoSceneFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
