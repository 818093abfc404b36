// VelaLight_Night's process on a 1920 x 1080 frame against the floor, the image pass-through on
// the same frame: both through the stand-in host's image-filter pass, so the ratio is what the
// lift costs over a pass that only copies.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "host/filter_passes.h"
#include "host/loader.h"
#include "host/stand_in_host.h"
#include "library/scene_helpers.h"

namespace {

constexpr int frameWidth = 1920;
constexpr int frameHeight = 1080;

// A dim frame: every byte value occurs, most of them dark.
FrameBuffers nightFrame() {
    FrameBuffers frame(frameWidth, frameHeight);
    for (int y = 0; y < frameHeight; ++y) {
        for (int x = 0; x < frameWidth; ++x) {
            std::uint8_t* pixel = frame.pixel(x, y);
            pixel[0] = std::uint8_t((x * 255 / frameWidth) * (y % 64) / 64);
            pixel[1] = std::uint8_t((x + y) % 96);
            pixel[2] = std::uint8_t((y * 255 / frameHeight) / 2);
            pixel[3] = 255;
        }
    }
    return frame;
}

void runFilter(benchmark::State& state, const ImageFilterHandler& handler, void* instance) {
    const FrameBuffers source = nightFrame();
    FrameBuffers output;
    for (auto _ : state) {
        FilterPassLog log;
        runImageFilter(handler, instance, source, output, 0.0, true, {}, log);
        benchmark::DoNotOptimize(output.rgba.data());
    }
    state.counters["pixels/s"] = benchmark::Counter(double(frameWidth) * frameHeight,
                                                    benchmark::Counter::kIsIterationInvariantRate);
}

void passThrough(void*, const FilterFrame* frame) { passThroughImage(frame); }

void imagePassThrough(benchmark::State& state) {
    ImageFilterHandler handler{};
    handler.process = passThrough;
    runFilter(state, handler, nullptr);
}
BENCHMARK(imagePassThrough)->Unit(benchmark::kMillisecond);

void nightProcess(benchmark::State& state) {
    StandInHost host;
    Module light("VelaLight");
    HandlerTable table;
    std::memset(&table, 0, sizeof table);
    if (light.activate(imageFilterHandlerClass, "VelaLight_Night", 2, StandInHost::globalFunc(),
                       &table) != activateOK) {
        state.SkipWithError("VelaLight_Night did not activate");
        return;
    }
    const ImageFilterHandler& night = table.imageFilter;
    void* instance = night.create();
    runFilter(state, night, instance);
    night.destroy(instance);
}
BENCHMARK(nightProcess)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time per iteration, to print the ratio after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
    }
    std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto floor = reporter.times.find("imagePassThrough");
    const auto night = reporter.times.find("nightProcess");
    if (floor != reporter.times.end() && night != reporter.times.end() && floor->second > 0) {
        std::printf("pass-through %.2f ms, Night %.2f ms: Night costs %.2f times the pass-through\n",
                    floor->second, night->second, night->second / floor->second);
    }
    benchmark::Shutdown();
    return 0;
}
