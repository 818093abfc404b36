// What the image filters' benchmarks share: a frame through the stand-in host's image-filter
// pass once per iteration, the pass-through of that frame as the floor, and a filter of a built
// module with one instance.
#pragma once

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "host/filter_passes.h"
#include "host/loader.h"
#include "host/stand_in_host.h"
#include "library/scene_helpers.h"

// The size a finished frame is benchmarked at.
constexpr int benchFrameWidth = 1920;
constexpr int benchFrameHeight = 1080;

// The handler's process over source once per iteration, with a monitor; output holds the last.
inline void runImageFilterPass(benchmark::State& state, const ImageFilterHandler& handler,
                               void* instance, const FrameBuffers& source, FrameBuffers& output) {
    for (auto _ : state) {
        FilterPassLog log;
        runImageFilter(handler, instance, source, output, 0.0, true, {}, log);
        benchmark::DoNotOptimize(output.rgba.data());
    }
    state.counters["pixels/s"] = benchmark::Counter(double(source.width) * source.height,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

// The floor: a filter whose process is the library's pass-through, which needs no instance.
inline const ImageFilterHandler& passThroughFilter() {
    static const ImageFilterHandler handler = [] {
        ImageFilterHandler h{};
        h.process = [](void*, const FilterFrame* frame) { passThroughImage(frame); };
        return h;
    }();
    return handler;
}

// An image filter server of a built module, activated at version 2, and one instance of it,
// destroyed with the object. ready() is false when the server did not activate.
class ModuleImageFilter {
public:
    ModuleImageFilter(const char* moduleName, const char* server) : module(moduleName) {
        HandlerTable table;
        std::memset(&table, 0, sizeof table);
        if (module.activate(imageFilterHandlerClass, server, 2, StandInHost::globalFunc(),
                            &table) != activateOK) {
            return;
        }
        handler = table.imageFilter;
        instance = handler.create();
    }
    ~ModuleImageFilter() {
        if (instance != nullptr) handler.destroy(instance);
    }
    ModuleImageFilter(const ModuleImageFilter&) = delete;
    ModuleImageFilter& operator=(const ModuleImageFilter&) = delete;

    bool ready() const { return instance != nullptr; }

    Module module;
    ImageFilterHandler handler{};
    void* instance = nullptr;
};
