// The Glare filter on a 1920 x 1080 frame with about 2 % bright pixels, at each quality: the
// built module through the stand-in host's image-filter pass, as a multiple of the pass-through
// of the same frame, and beside it a straightforward filter that spreads with the plain loops
// (every offset of the square, every target tested against the frame, the kernel computed
// element by element). Both must give the same bytes; a difference ends that run with an error.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/frame_heap.h"
#include "bench/ratio_reporter.h"
#include "host/filter_passes.h"
#include "host/loader.h"
#include "host/stand_in_host.h"
#include "host/streams.h"
#include "library/curves.h"
#include "library/scene_helpers.h"
#include "library/small_math.h"
#include "tests/light/glare_plain_loops.h"

namespace {
using glare_plain_loops::Straightforward;
using glare_plain_loops::straightforwardProcess;

constexpr int frameWidth = 1920;
constexpr int frameHeight = 1080;
constexpr char qualityNames[][8] = {"Fastest", "Faster", "Average", "Better", "Best"};

// A dim gradient with one pixel in 50 bright, its brightest channel from 160 to 255.
FrameBuffers benchFrame() {
    FrameBuffers frame(frameWidth, frameHeight);
    std::uint32_t state = 12345;
    const auto next = [&state] { return state = state * 1103515245u + 12345u, state >> 16; };
    for (int y = 0; y < frameHeight; ++y) {
        for (int x = 0; x < frameWidth; ++x) {
            std::uint8_t* p = frame.pixel(x, y);
            const bool bright = next() % 50 == 0;
            const int base = bright ? 160 + int(next() % 96) : (x + y) % 110;
            p[0] = std::uint8_t(base);
            p[1] = std::uint8_t(bright ? next() % (base + 1) : base / 2);
            p[2] = std::uint8_t(bright ? next() % (base + 1) : (x * 7) % 90);
            p[3] = 255;
        }
    }
    return frame;
}

const FrameBuffers& sourceFrame() {
    static const FrameBuffers frame = benchFrame();
    return frame;
}

FrameBuffers runFilter(const ImageFilterHandler& handler, void* instance) {
    FrameBuffers output;
    FilterPassLog log;
    runImageFilter(handler, instance, sourceFrame(), output, 0.0, true, {}, log);
    return output;
}

// ---- The pass-through, the yardstick ------------------------------------------------------------

void passThroughProcess(void*, const FilterFrame* frame) {
    passThroughImage(frame);
}

const ImageFilterHandler& passThroughHandler() {
    static const ImageFilterHandler handler = [] {
        ImageFilterHandler h{};
        h.process = passThroughProcess;
        return h;
    }();
    return handler;
}

// The fastest of a few pass-throughs of the frame, in seconds.
double passThroughSeconds() {
    static const double seconds = [] {
        double best = 1e30;
        for (int i = 0; i < 5; ++i) {
            const auto start = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(runFilter(passThroughHandler(), nullptr));
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            best = std::min(best, took.count());
        }
        return best;
    }();
    return seconds;
}

// ---- The module -------------------------------------------------------------------------------

class GlareModule {
public:
    explicit GlareModule(int quality) {
        HandlerTable table;
        std::memset(&table, 0, sizeof table);
        module.activate(imageFilterHandlerClass, "VelaLight_Glare", 2, StandInHost::globalFunc(),
                        &table);
        handler = table.imageFilter;
        instance = handler.create();
        TextLoadStream block({std::to_string(quality) + " 0 0 0 1 1 0.75", "//", "//", "0 0 0"});
        handler.load(instance, block.record());
    }
    ~GlareModule() { handler.destroy(instance); }

    Module module{"VelaLight"};
    ImageFilterHandler handler{};
    void* instance = nullptr;
};

StandInHost& host() {
    static StandInHost standIn;
    return standIn;
}

// The module's bytes at each quality, for the straightforward filter to match.
std::map<int, std::vector<std::uint8_t>>& moduleBytes() {
    static std::map<int, std::vector<std::uint8_t>> bytes;
    return bytes;
}

void reportPerPassThrough(benchmark::State& state, double seconds) {
    state.counters["x_pass_through"] = seconds / double(state.iterations()) / passThroughSeconds();
    state.SetLabel(qualityNames[state.range(0)]);
}

// The yardstick timed as a benchmark of its own, for the ratio of the Fastest quality to it.
void imagePassThrough(benchmark::State& state) {
    host();
    for (auto _ : state) benchmark::DoNotOptimize(runFilter(passThroughHandler(), nullptr));
}
BENCHMARK(imagePassThrough)->Unit(benchmark::kMillisecond)->UseRealTime();

void glareModule(benchmark::State& state) {
    host();
    const int quality = int(state.range(0));
    GlareModule glare(quality);
    passThroughSeconds();
    FrameBuffers output;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        output = runFilter(glare.handler, glare.instance);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    moduleBytes()[quality] = output.rgba;
    reportPerPassThrough(state, seconds);
}
BENCHMARK(glareModule)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

void glareStraightforward(benchmark::State& state) {
    host();
    const int quality = int(state.range(0));
    Straightforward glare{quality};
    ImageFilterHandler handler{};
    handler.process = straightforwardProcess;
    passThroughSeconds();
    FrameBuffers output;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        output = runFilter(handler, &glare);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    reportPerPassThrough(state, seconds);
    if (moduleBytes().count(quality) == 0) {
        state.SkipWithError("the module's run at this quality is missing");
    } else if (moduleBytes()[quality] != output.rgba) {
        state.SkipWithError("the module's bytes differ from the straightforward filter's");
    }
    state.counters["same_bytes"] = moduleBytes()[quality] == output.rgba ? 1 : 0;
}
BENCHMARK(glareStraightforward)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    keepFreedFramesInTheHeap();
    return runWithRatios(argc, argv,
                         {{"imagePassThrough/real_time", "pass-through", "glareModule/0/real_time",
                           "Glare, Fastest"},
                          {"glareStraightforward/3/real_time", "plain loops at Better",
                           "glareModule/3/real_time", "Glare, Better"},
                          {"glareStraightforward/4/real_time", "plain loops at Best",
                           "glareModule/4/real_time", "Glare, Best"}});
}
