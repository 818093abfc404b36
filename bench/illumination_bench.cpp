// VelaLight_Illumination: one evaluate on a fixed sample with 1 and 4 point lights, through the
// sample fixture's scripted illuminate, in ns; and its demo scene at 640 x 480 lit by the shader
// against the same scene under the host's own lighting.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "bench/demo_render.h"
#include "bench/ratio_reporter.h"
#include "host/loader.h"
#include "tests/binary_block.h"
#include "tests/host/shader_sample.h"

namespace {

// A "Linear" falloff from 0 to 100 over lights 5 units above the sample.
void evaluateSample(benchmark::State& state) {
    StandInHost host;
    Module light("VelaLight");
    nlohmann::json items = nlohmann::json::array({{{"type", "camera"}, {"name", "Camera"}}});
    for (int i = 0; i < state.range(0); ++i) {
        items.push_back(
            {{"type", "light"}, {"name", "Lamp " + std::to_string(i)}, {"position", {i, 5, 0}}});
    }
    const nlohmann::json file = {{"frame", {{"width", 4}, {"height", 4}}}, {"items", items}};
    ServedScene scene(host, file.dump());
    LoadedShader shader(light, "VelaLight_Illumination");
    BlockWriter block;
    block.word(1.0f).word(2);  // brightness 1, "Linear"
    for (float distance : {0.f, 100.f, 0.f, 2.f, 100.f}) block.word(distance);
    block.comment("", 512).word(0).word(0).word(0);
    shader.load(block.bytes());
    shader.newTime(1, 0.0);
    RayStubs rays;
    rays.script = {.lit = 1, .lightDirection = {0, -1, 0}, .lightColour = {1, 1, 1}};
    const ShadingSample start = makeSample({.colour = {0.5, 0.5, 0.5}, .luminosity = 0.1});
    const ShaderHandler& callbacks = shader.callbacks();
    for (auto _ : state) {
        ShadingSample sample = start;
        callbacks.evaluate(shader.instance(), &sample);
        benchmark::DoNotOptimize(sample.color[0]);
        rays.calls.clear();
    }
}
BENCHMARK(evaluateSample)->Arg(1)->Arg(4)->Unit(benchmark::kNanosecond);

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
