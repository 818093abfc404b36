// VelaLandscape_Landscape: one evaluate with all six terms active, beside twenty gradient-noise
// calls (what its two fractal sums of ten octaves cost at least), and the snow demo at 640 x 480
// rendered with the shader against the same frame without it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/demo_render.h"
#include "bench/ratio_reporter.h"
#include "host/renderer.h"
#include "host/scene.h"
#include "host/stand_in_host.h"
#include "host/streams.h"
#include "landscape/noise.h"
#include "library/settings_io.h"
#include "tests/host/shader_sample.h"

namespace {

// Every term active at influence 0.5, in world coordinates, as the settings block orders them.
std::vector<unsigned char> everyTermBlock() {
    BinarySaveStream out;
    const SaveStream* o = out.record();
    writeComment("", 512, o);
    for (float v : {0.1f}) writeWord(v, o);
    writeWord(1, o);
    writeWord(1, o), writeWord(0.5f, o), writeWord(0.25f, o);  // stain
    for (float scale : {20.0f, 2.0f}) {                        // shape, positional noise
        writeWord(1, o);
        for (float v : {0.5f, scale, 0.5f, 0.0f, 1.0f}) writeWord(v, o);
    }
    writeWord(1, o), writeWord(0, o), writeWord(0.5f, o), writeWord(40.0f, o);  // slope
    for (int v : {1, 1, 1, 0, 0}) writeWord(v, o);                              // image
    writeWord(0.5f, o);
    writeWord(1, o), writeWord(0, o), writeWord(1.0f, o), writeWord(1.0f, o);  // height
    writeWord(0.5f, o);
    for (int i = 0; i < 7; ++i) writeWord(0, o);
    return out.bytes();
}

// Each iteration copies the fixed sample afresh, because evaluate works on the sample in place and
// a later call would otherwise start from the previous call's output.
void evaluateEveryTerm(benchmark::State& state) {
    StandInHost host;
    Module landscape("VelaLandscape");
    // Only the item "Ground" is used, as the sample's object, so a 4 x 4 frame is enough.
    const ServedScene scene(host, R"({"frame": {"width": 4, "height": 4},
        "surfaces": [{"name": "Snow"}],
        "items": [{"type": "camera", "name": "Camera", "position": [0, 2, -10]},
                  {"type": "object", "name": "Ground", "shape": "plane", "surface": "Snow"}]})");
    LoadedShader shader(landscape, "VelaLandscape_Landscape");
    shader.load(everyTermBlock());
    // Called after load and before any evaluate, so every timed call sees frame 1 at time 0.
    shader.newTime(1, 0.0);
    RayStubs rays;  // the probe's shade meets nothing
    const ShadingSample given = makeSample({.worldPosition = {1.3, 0.7, -2.1},
                                            .worldNormal = {0.2, 0.9, 0.1},
                                            .object = scene.item("Ground"),
                                            .colour = {0.6, 0.5, 0.4},
                                            .transparency = 0.2});
    const ShaderHandler& callbacks = shader.callbacks();
    for (auto _ : state) {
        ShadingSample sample = given;
        callbacks.evaluate(shader.instance(), &sample);
        benchmark::DoNotOptimize(sample.transparency);
        // Clearing the recorded calls keeps the stub's log from growing across the many
        // iterations.
        rays.calls.clear();
    }
}
BENCHMARK(evaluateEveryTerm)->Unit(benchmark::kNanosecond);

void twentyNoiseCalls(benchmark::State& state) {
    std::vector<Vector> points;
    // Twenty fixed points along a line, spread so the calls don't all fall in one lattice cell;
    // for example, i = 2 gives (0.46, 1.082, 1.14).
    for (int i = 0; i < 20; ++i) points.emplace_back(i * 1.73 - 3, i * 0.291 + 0.5, i * 0.57);
    for (auto _ : state) {
        double sum = 0;
        // Summing and handing the sum to DoNotOptimize keeps all twenty calls from being optimised
        // away.
        for (const Vector& p : points) sum += textures::noise(p);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(twentyNoiseCalls)->Unit(benchmark::kNanosecond);

Scene terrainDemo(bool withShader) {
    Scene scene = demoScene("terrain_snow.json");
    // The geometry and surfaces stay and only the shader lists are emptied, so both demos draw the
    // same frame and their ratio is the shader's own cost.
    if (!withShader) {
        for (Surface& surface : scene.surfaces) surface.shaders.clear();
    }
    return scene;
}

void demoWithoutLandscape(benchmark::State& state) {
    renderDemoFrames(state, terrainDemo(false));
}
BENCHMARK(demoWithoutLandscape)->Unit(benchmark::kMillisecond);

void demoWithLandscape(benchmark::State& state) {
    renderDemoFrames(state, terrainDemo(true));
}
BENCHMARK(demoWithLandscape)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Each entry names the floor benchmark first, then the effect. The first pair passes "ns" to
    // match the nanosecond units set above; the second pair uses the default "ms".
    return runWithRatios(argc, argv,
                         {{"twentyNoiseCalls", "20 noise calls", "evaluateEveryTerm",
                           "one evaluate of every term", "ns"},
                          {"demoWithoutLandscape", "render without the shader", "demoWithLandscape",
                           "render with the shader"}});
}
