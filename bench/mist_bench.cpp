// VelaLandscape_Mist: the pixel filter over a 1920 x 1080 frame with depths ("Realistic",
// "Custom" with layering, "From Image") against a filter that only copies each pixel, and the
// window demo at 640 x 480 with the Mist shader against the same scene without it.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/demo_render.h"
#include "bench/ratio_reporter.h"
#include "host/filter_passes.h"
#include "host/frame_buffers.h"
#include "host/scene_services.h"
#include "host/streams.h"
#include "library/settings_io.h"

namespace {

constexpr int frameWidth = 1920;
constexpr int frameHeight = 1080;

// A frame of a scene receding from 2 to about 200 units, bytes varying with the pixel.
FrameBuffers depthFrame() {
    FrameBuffers frame(frameWidth, frameHeight, 1000);
    for (int y = 0; y < frameHeight; ++y) {
        for (int x = 0; x < frameWidth; ++x) {
            std::uint8_t* p = frame.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(x * 7);
            p[1] = static_cast<std::uint8_t>(y * 3);
            p[2] = static_cast<std::uint8_t>(x + y);
            p[3] = 255;
            frame.depth[frame.index(x, y)] = 2.0f + 200.0f * y / frameHeight;
        }
    }
    return frame;
}

// The host as the filters see it: a camera over a frame of the bench's size.
struct FilterHost {
    FilterHost()
        : scene(parseScene(R"({"frame": {"width": 1920, "height": 1080},
                               "items": [{"type": "camera", "name": "Camera",
                                          "position": [0, 1.5, 0], "zoom": 2}]})",
                           std::string(VELA_EXAMPLES_DIR) + "/bench.json")),
          services(scene, host.globals) {
        host.images.setContentFolder(VELA_EXAMPLES_DIR);
    }
    StandInHost host;
    Scene scene;
    SceneServices services;
};

void runFilter(benchmark::State& state, const char* module, const char* server,
               const LoadStream* settings) {
    FilterHost served;
    const Module loaded(module);
    HandlerTable table;
    std::memset(&table, 0, sizeof table);
    loaded.activate(pixelFilterHandlerClass, server, 3, StandInHost::globalFunc(), &table);
    const PixelFilterHandler& filter = table.pixelFilter;
    void* instance = filter.create();
    filter.load(instance, settings);
    filter.init(instance);
    filter.newTime(instance, 1, 0.0);
    const FrameBuffers source = depthFrame();
    FrameBuffers output;
    for (auto _ : state) {
        FilterPassLog log;
        runPixelFilter(filter, instance, source, output, {}, log);
        benchmark::DoNotOptimize(output.pixel(0, 0));
    }
    filter.cleanup(instance);
    filter.destroy(instance);
}

void copyOnly(benchmark::State& state) {
    BinarySaveStream block;
    writeWord(filterKeepsDepth, block.record());
    writeWord(2, block.record());  // copy each pixel
    BinaryLoadStream in(block.bytes());
    runFilter(state, "filter_probe_module", "FilterProbe", in.record());
}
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
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const char* run : {"mistRealistic", "mistCustomLayered", "mistFromImage"}) {
        reporter.printRatio("copyOnly", "copy-only filter", run, run);
    }
    reporter.printRatio("demoWithoutMist", "render without the shader", "demoWithMist",
                        "render with the Mist shader");
    benchmark::Shutdown();
    return 0;
}
