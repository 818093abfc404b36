// What the pixel filters' benchmarks share: a 1920 x 1080 frame with depths, the host as the
// filters see it, a pixel filter of a built module run over that frame once per iteration, and
// the floor they are measured against, a filter that only copies each pixel.
#pragma once

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "host/filter_passes.h"
#include "host/frame_buffers.h"
#include "host/loader.h"
#include "host/scene.h"
#include "host/scene_services.h"
#include "host/stand_in_host.h"
#include "host/streams.h"
#include "library/settings_io.h"

constexpr int filterFrameWidth = 1920;
constexpr int filterFrameHeight = 1080;

// A frame of a scene receding from 2 to about 200 units, bytes varying with the pixel.
inline FrameBuffers depthFrame() {
    FrameBuffers frame(filterFrameWidth, filterFrameHeight, 1000);
    for (int y = 0; y < filterFrameHeight; ++y) {
        for (int x = 0; x < filterFrameWidth; ++x) {
            std::uint8_t* p = frame.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(x * 7);
            p[1] = static_cast<std::uint8_t>(y * 3);
            p[2] = static_cast<std::uint8_t>(x + y);
            p[3] = 255;
            frame.depth[frame.index(x, y)] = 2.0f + 200.0f * y / filterFrameHeight;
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
        host.images.setContentFolder(std::string(VELA_EXAMPLES_DIR) + "/");
    }
    StandInHost host;
    Scene scene;
    SceneServices services;
};

inline void runFilter(benchmark::State& state, const char* module, const char* server,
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

inline void copyOnly(benchmark::State& state) {
    BinarySaveStream block;
    writeWord(filterKeepsDepth, block.record());
    writeWord(2, block.record());  // copy each pixel
    BinaryLoadStream in(block.bytes());
    runFilter(state, "filter_probe_module", "FilterProbe", in.record());
}
