// VelaLandscape_Mist: the pixel filter over a 1920 x 1080 frame with depths ("Realistic",
// "Custom" with layering, "From Image") against a filter that only copies each pixel, and the
// window demo at 640 x 480 with the Mist shader against the same scene without it.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/demo_render.h"
#include "bench/pixel_filter_bench.h"
#include "bench/ratio_reporter.h"
#include "host/streams.h"

namespace {

BENCHMARK(copyOnly)->Unit(benchmark::kMillisecond);

void mist(benchmark::State& state, const std::string& numbers, const std::string& image) {
    TextLoadStream in({"//", "//" + image, numbers, "0 0 0 0 0 0"});
    runFilter(state, "VelaLandscape", "VelaLandscape_Mist", in.record());
}

void mistRealistic(benchmark::State& state) {
    mist(state, "0 1 0 200 200 200 1 0 0 10 0 1 0 100 0 25 100", "");
}
BENCHMARK(mistRealistic)->Unit(benchmark::kMillisecond);

void mistCustomLayered(benchmark::State& state) {
    mist(state, "0 1 0 200 200 200 1 1 0 1.5 2 1 0 100 2 12 40", "");
}
BENCHMARK(mistCustomLayered)->Unit(benchmark::kMillisecond);

void mistFromImage(benchmark::State& state) {
    mist(state, "0 1 1 200 200 200 1 0 0 10 0 1 0 100 0 25 100", "mist_sky.png");
}
BENCHMARK(mistFromImage)->Unit(benchmark::kMillisecond);

Scene windowDemo(bool withShader) {
    Scene scene = demoScene("mist_window.json");
    if (!withShader) {
        for (Surface& surface : scene.surfaces) surface.shaders.clear();
    }
    return scene;
}

void demoWithoutMist(benchmark::State& state) {
    renderDemoFrames(state, windowDemo(false));
}
BENCHMARK(demoWithoutMist)->Unit(benchmark::kMillisecond);

void demoWithMist(benchmark::State& state) {
    renderDemoFrames(state, windowDemo(true));
}
BENCHMARK(demoWithMist)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return runWithRatios(
        argc, argv,
        {{"copyOnly", "copy-only filter", "mistRealistic", "Mist filter, realistic"},
         {"copyOnly", "copy-only filter", "mistCustomLayered", "Mist filter, custom layers"},
         {"copyOnly", "copy-only filter", "mistFromImage", "Mist filter, from an image"},
         {"demoWithoutMist", "render without the shader", "demoWithMist",
          "render with the Mist shader"}});
}
