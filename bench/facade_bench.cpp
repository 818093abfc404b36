// VelaLandscape_Facade: one evaluate through the tests' sample fixture, the card "Cylindrical"
// and "Spherical", and the tree-row demo at 640 x 480 rendered with its Facade shaders against
// the same frame without them, where the cards are clear.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/demo_render.h"
#include "bench/ratio_reporter.h"
#include "host/renderer.h"
#include "host/scene.h"
#include "host/stand_in_host.h"
#include "host/streams.h"
#include "library/settings_io.h"
#include "tests/host/shader_sample.h"

namespace {

// The oak's colour on a card of size 3.
std::vector<unsigned char> oakBlock(int rotation) {
    BinarySaveStream out;
    const SaveStream* o = out.record();
    writeWord(rotation, o);
    writeWord(0, o);
    writeWord(3.0f, o);
    writeComment((std::string(VELA_EXAMPLES_DIR) + "/facade_oak.png").c_str(), 512, o);
    writeComment("", 512, o);
    return out.bytes();
}

// A card under a turned parent, seen from a raised camera: every step of the projection runs.
void evaluateCard(benchmark::State& state, int rotation) {
    StandInHost host;
    Module landscape("VelaLandscape");
    const ServedScene scene(host, R"({"frame": {"width": 4, "height": 4},
        "surfaces": [{"name": "Oak"}],
        "items": [{"type": "camera", "name": "Camera", "position": [0, 3, -9]},
                  {"type": "object", "name": "Row", "shape": "sphere", "surface": "Oak",
                   "rotation": [0.2, 0, 0]},
                  {"type": "object", "name": "Oak", "shape": "card", "surface": "Oak",
                   "parent": "Row", "position": [2, 1.5, 0], "rotation": [0.1, 0.05, 0.02]}]})");
    LoadedShader shader(landscape, "VelaLandscape_Facade");
    shader.load(oakBlock(rotation));
    shader.init();
    shader.newTime(1, 0.0);
    RayStubs rays;
    const ShadingSample given = makeSample(
        {.worldPosition = {2.3, 1.9, 0}, .raySource = {0, 3, -9}, .object = scene.item("Oak")});
    const ShaderHandler& callbacks = shader.callbacks();
    for (auto _ : state) {
        ShadingSample sample = given;
        callbacks.evaluate(shader.instance(), &sample);
        benchmark::DoNotOptimize(sample.color[0]);
    }
    shader.cleanup();
}

void evaluateCylindrical(benchmark::State& state) {
    evaluateCard(state, 0);
}
BENCHMARK(evaluateCylindrical)->Unit(benchmark::kNanosecond);

void evaluateSpherical(benchmark::State& state) {
    evaluateCard(state, 1);
}
BENCHMARK(evaluateSpherical)->Unit(benchmark::kNanosecond);

void demoWithoutFacade(benchmark::State& state) {
    renderDemoFrames(state, withoutShaders(demoScene("facade_trees.json")));
}
BENCHMARK(demoWithoutFacade)->Unit(benchmark::kMillisecond);

void demoWithFacade(benchmark::State& state) {
    renderDemoFrames(state, demoScene("facade_trees.json"));
}
BENCHMARK(demoWithFacade)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return runWithRatio(argc, argv, "demoWithoutFacade", "render with clear cards",
                        "demoWithFacade", "render with the Facade shaders");
}
