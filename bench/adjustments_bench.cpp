// VelaWorkbench_Adjustments' process on a 1920 x 1080 frame, at the defaults and with every
// operation active (the blend by the special buffer too), each as a ratio to the image
// pass-through of the same frame, all through the stand-in host's image-filter pass. Beside them
// the same adjustments step by step, with each table looked up on its own and every pixel going
// through every step; the module composes adjacent tables and skips the identity, and must give
// the same bytes: a difference ends that run with an error.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "bench/frame_heap.h"
#include "bench/image_filter_bench.h"
#include "bench/ratio_reporter.h"
#include "host/streams.h"
#include "tests/workbench/adjustments_step_by_step.h"

namespace {

constexpr int frameWidth = benchFrameWidth;
constexpr int frameHeight = benchFrameHeight;

// Colours that cover the byte range, and special bytes from 0 to 255 in bands.
FrameBuffers benchFrame() {
    FrameBuffers frame(frameWidth, frameHeight);
    for (int y = 0; y < frameHeight; ++y) {
        for (int x = 0; x < frameWidth; ++x) {
            std::uint8_t* p = frame.pixel(x, y);
            p[0] = std::uint8_t(x * 255 / frameWidth);
            p[1] = std::uint8_t((x + 3 * y) % 256);
            p[2] = std::uint8_t(y * 255 / frameHeight);
            p[3] = std::uint8_t((x ^ y) & 255);
            frame.special[frame.index(x, y)] = std::uint8_t((x / 64) * 17 % 256);
        }
    }
    return frame;
}

const FrameBuffers& sourceFrame() {
    static const FrameBuffers frame = benchFrame();
    return frame;
}

// ---- The settings -----------------------------------------------------------------------------

using adjustments_step_by_step::Settings;

const Settings defaults = {"defaults", 0, 0, 0, 0, 0, 1, 0, 255, 0, 255, false};
const Settings everyOperation = {
    "every operation", 10, 30, 25, 40, -20, 1.5f, 12, 240, 8, 250, true};
const Settings tablesOnly = {"tables only", 10, 30, 0, 0, -20, 1.5f, 12, 240, 8, 250, false};

// ---- The pass-through, the floor --------------------------------------------------------------

void imagePassThrough(benchmark::State& state) {
    FrameBuffers output;
    runImageFilterPass(state, passThroughFilter(), nullptr, sourceFrame(), output);
}
BENCHMARK(imagePassThrough)->Unit(benchmark::kMillisecond);

// ---- The module -------------------------------------------------------------------------------

StandInHost& host() {
    static StandInHost standIn;
    return standIn;
}

std::map<std::string, std::vector<std::uint8_t>>& moduleBytes() {
    static std::map<std::string, std::vector<std::uint8_t>> bytes;
    return bytes;
}

void adjustmentsModule(benchmark::State& state, const Settings& settings) {
    host();
    ModuleImageFilter adjustments("VelaWorkbench", "VelaWorkbench_Adjustments");
    if (!adjustments.ready()) {
        state.SkipWithError("VelaWorkbench_Adjustments did not activate");
        return;
    }
    TextLoadStream block({settings.line(), "//", "0 0 0 0 0 0 0 0 0 0"});
    adjustments.handler.load(adjustments.instance, block.record());
    FrameBuffers output;
    runImageFilterPass(state, adjustments.handler, adjustments.instance, sourceFrame(), output);
    moduleBytes()[settings.name] = output.rgba;
}

// ---- Step by step -----------------------------------------------------------------------------

void adjustmentsStepByStep(benchmark::State& state, const Settings& settings) {
    ImageFilterHandler handler{};
    handler.process = adjustments_step_by_step::process;
    Settings instance = settings;
    FrameBuffers output;
    runImageFilterPass(state, handler, &instance, sourceFrame(), output);
    const auto module = moduleBytes().find(settings.name);
    if (module == moduleBytes().end()) {
        state.SkipWithError("the module's run with these settings is missing");
    } else if (module->second != output.rgba) {
        state.SkipWithError("the module's bytes differ from the step-by-step adjustments'");
    }
}

// The module first, so that its bytes are there for the steps to match.
BENCHMARK_CAPTURE(adjustmentsModule, defaults, defaults)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(adjustmentsModule, everyOperation, everyOperation)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(adjustmentsModule, tablesOnly, tablesOnly)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(adjustmentsStepByStep, defaults, defaults)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(adjustmentsStepByStep, everyOperation, everyOperation)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(adjustmentsStepByStep, tablesOnly, tablesOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    keepFreedFramesInTheHeap();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    sourceFrame();  // made before the clock runs
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("imagePassThrough", "pass-through", "adjustmentsModule/defaults",
                        "Adjustments at the defaults");
    reporter.printRatio("imagePassThrough", "pass-through", "adjustmentsModule/everyOperation",
                        "Adjustments with every operation");
    reporter.printRatio("adjustmentsStepByStep/everyOperation", "step by step",
                        "adjustmentsModule/everyOperation", "Adjustments with every operation");
    reporter.printRatio("adjustmentsStepByStep/tablesOnly", "step by step",
                        "adjustmentsModule/tablesOnly", "Adjustments with the tables alone");
    benchmark::Shutdown();
    return 0;
}
