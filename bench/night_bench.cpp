// VelaLight_Night's process on a 1920 x 1080 frame against the floor, the image pass-through on
// the same frame: both through the stand-in host's image-filter pass, so the ratio is what the
// lift costs over a pass that only copies.
#include <benchmark/benchmark.h>

#include "bench/frame_heap.h"
#include "bench/image_filter_bench.h"
#include "bench/ratio_reporter.h"

namespace {

constexpr int frameWidth = benchFrameWidth;
constexpr int frameHeight = benchFrameHeight;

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

void imagePassThrough(benchmark::State& state) {
    FrameBuffers output;
    runImageFilterPass(state, passThroughFilter(), nullptr, nightFrame(), output);
}
BENCHMARK(imagePassThrough)->Unit(benchmark::kMillisecond);

void nightProcess(benchmark::State& state) {
    StandInHost host;
    ModuleImageFilter night("VelaLight", "VelaLight_Night");
    if (!night.ready()) {
        state.SkipWithError("VelaLight_Night did not activate");
        return;
    }
    FrameBuffers output;
    runImageFilterPass(state, night.handler, night.instance, nightFrame(), output);
}
BENCHMARK(nightProcess)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    keepFreedFramesInTheHeap();
    return runWithRatio(argc, argv, "imagePassThrough", "pass-through", "nightProcess", "Night");
}
