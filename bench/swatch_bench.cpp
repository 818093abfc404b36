// One paint of a 75 x 75 preview swatch with a shader that changes nothing, against the floor it
// cannot go below: the same area filled with its 5625 pixel calls alone. Both paint into a small
// panel of the benchmark's own, whose pixel function stores the colour, so the ratio is what the
// swatch's own work costs over the drawing it has to do.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "bench/ratio_reporter.h"
#include "library/preview_swatch.h"

namespace {

constexpr int size = 75;

std::array<std::uint8_t, size * size * 3> painted;

void storePixel(PanelId, int r, int g, int b, int x, int y) {
    std::uint8_t* p = &painted[(std::size_t(y) * size + x) * 3];
    p[0] = static_cast<std::uint8_t>(r);
    p[1] = static_cast<std::uint8_t>(g);
    p[2] = static_cast<std::uint8_t>(b);
}

DrawFuncs drawing{nullptr, storePixel, nullptr, nullptr, nullptr, nullptr};
PanelFuncs panels{nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                  nullptr, nullptr, nullptr, nullptr, &drawing};

// The swatch's area: its hot rectangle at the panel's origin, its panel and the panel's table.
void areaGet(HostControl*, int tag, ControlValue* value) {
    switch (tag) {
        case controlHotWidth:
        case controlHotHeight:
            value->intValue.value = size;
            break;
        case controlPanelHandle:
            value->intValue.value = 1;
            break;
        case controlPanelServices:
            value->intValue.value = reinterpret_cast<std::intptr_t>(&panels);
            break;
        default:
            value->intValue.value = 0;
            break;
    }
}
HostControl area{nullptr, areaGet, nullptr};

void fillAlone(benchmark::State& state) {
    auto* pixel = drawing.pixel;
    const auto panel = reinterpret_cast<PanelId>(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(pixel);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) pixel(panel, x, y, 128, x, y);
        }
        benchmark::DoNotOptimize(painted.data());
    }
}
BENCHMARK(fillAlone)->Unit(benchmark::kMicrosecond);

void swatchPaint(benchmark::State& state) {
    PreviewSwatch swatch;
    swatch.init(nullptr, nullptr);
    for (auto _ : state) {
        PreviewSwatch::draw(&area, &swatch, drawNormal);
        benchmark::DoNotOptimize(painted.data());
    }
}
BENCHMARK(swatchPaint)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return runWithRatio(argc, argv, "fillAlone", "fill with 5625 pixel calls", "swatchPaint",
                        "swatch paint", "us");
}
