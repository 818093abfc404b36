// VelaMatter_Edge on one sample with its profile noise on (four octaves) and its shadow pass over
// one light (the ray functions answer at once), against the four-octave fractal sum that its
// noise term costs; then the edge demo at 640 x 480 against the same scene without Edge.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench/demo_render.h"
#include "bench/ratio_reporter.h"
#include "bench/shader_bench.h"
#include "host/streams.h"
#include "landscape/noise.h"
#include "library/settings_io.h"

namespace {

constexpr char sceneText[] = R"({
    "frame": {"width": 2, "height": 2},
    "ambient": [0.1, 0.1, 0.1],
    "items": [{"type": "camera", "name": "Camera", "position": [0, 1, -4]},
              {"type": "light", "name": "Lamp", "position": [0, 5, -2]}]})";

// Profile: amount 30, blur 2, noise on (influence 1, roughness 0.4, scale 0.5); shadow: amount
// 1, no terms.
std::vector<unsigned char> edgeBlock() {
    BinarySaveStream out;
    const SaveStream* o = out.record();
    writeWord(30.0f, o);
    writeWord(2.0f, o);
    writeWord(0, o);
    writeWord(0.5f, o);
    writeWord(1, o);
    writeWord(1.0f, o);
    writeWord(0.4f, o);
    writeWord(0.5f, o);
    writeWord(0, o);
    writeWord(1.0f, o);
    writeWord(0, o);
    writeWord(0.5f, o);
    writeWord(0, o);
    writeWord(0.5f, o);
    writeWord(0.5f, o);
    writeWord(2.0f, o);
    writeWord(0, o);
    writeComment("", 512, o);
    for (int i = 0; i < 6; ++i) writeWord(0, o);
    return out.bytes();
}

ShadingSample cameraSample() {
    ShadingSample s = benchSample();
    const double position[3] = {0.3, 0.4, -0.866};
    for (int i = 0; i < 3; ++i) {
        s.worldPosition[i] = s.objectPosition[i] = position[i];
        s.worldNormal[i] = position[i];
    }
    s.raySource[1] = 1;
    s.raySource[2] = -4;
    s.cosine = 0.62;
    s.color[0] = s.color[1] = s.color[2] = 0.8;
    s.diffuse = 1;
    s.transparency = 1;
    return s;
}

void edgeWithNoiseAndShadow(benchmark::State& state) {
    const BenchShader edge("VelaMatter", "VelaMatter_Edge", sceneText, edgeBlock());
    const ShadingSample given = cameraSample();
    for (auto _ : state) {
        ShadingSample sample = given;
        edge.evaluate(sample);
        benchmark::DoNotOptimize(sample.transparency);
    }
}
BENCHMARK(edgeWithNoiseAndShadow)->Unit(benchmark::kNanosecond);

void fourOctaveSum(benchmark::State& state) {
    FractalTable* table = fractalTableCreate(2.0, 1.2, 4);
    const Vector p(0.6, 0.8, -1.732);
    for (auto _ : state) benchmark::DoNotOptimize(fractalSum(table, p));
    fractalTableFree(table);
}
BENCHMARK(fourOctaveSum)->Unit(benchmark::kNanosecond);

void demoWithoutEdge(benchmark::State& state) {
    renderDemoFrames(state, withoutShaders(demoScene("edge.json")));
}
BENCHMARK(demoWithoutEdge)->Unit(benchmark::kMillisecond);

void demoWithEdge(benchmark::State& state) {
    renderDemoFrames(state, demoScene("edge.json"));
}
BENCHMARK(demoWithEdge)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return runWithRatios(
        argc, argv,
        {{"fourOctaveSum", "four-octave fractal sum", "edgeWithNoiseAndShadow",
          "Edge with noise and shadow", "ns"},
         {"demoWithoutEdge", "demo without Edge", "demoWithEdge", "demo with Edge"}});
}
