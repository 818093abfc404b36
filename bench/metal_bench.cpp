// The blurred trace of the material shaders, with a trace function that answers at once, against
// the same bundle drawn with hashNoiseVector called afresh for every ray; their bits are checked
// alike first. Then the metal demo at 640 x 480 against the same scene with the host's own
// mirrors in place of the shader.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "bench/demo_render.h"
#include "bench/ratio_reporter.h"
#include "host/scene.h"
#include "host/stand_in_host.h"
#include "matter/blurred_trace.h"
#include "water/water_noise.h"

namespace {

double stubTrace(const double* /*position*/, const double* direction, double colourOut[3]) {
    colourOut[0] = 0.5 + 0.25 * direction[0];
    colourOut[1] = 0.5 + 0.25 * direction[1];
    colourOut[2] = 0.5 + 0.25 * direction[2];
    return 1.0;
}

ShadingSample sampleAt(double x) {
    ShadingSample s;
    std::memset(&s, 0, sizeof s);
    s.objectPosition[0] = x;
    s.objectPosition[1] = 0.37;
    s.objectPosition[2] = -1.25;
    s.trace = stubTrace;
    return s;
}

const Vector mirrored(0, 0.6, 0.8);

// The bundle as its steps read, with the jitter drawn whole for every ray.
Color bundleAsWritten(std::uint16_t n, float spread, const ShadingSample& s, const Vector& R) {
    const double t = std::tan(spread * 3.141592653589793 * 0.005555555555555556);
    const Vector p(s.objectPosition[0], s.objectPosition[1], s.objectPosition[2]);
    Color sum(0, 0, 0, unitScale);
    for (std::uint16_t i = 0; i < n; ++i) {
        Vector j = hashNoiseVector(p, static_cast<float>(i));
        if (j.dot(R) < 0) j = j * -1.0;
        Vector d = R + j * t;
        d.normalize();
        double at[3], colour[3];
        d.get(at);
        s.trace(s.worldPosition, at, colour);
        sum += Color(static_cast<float>(colour[0]), static_cast<float>(colour[1]),
                     static_cast<float>(colour[2]), unitScale);
    }
    Color average;
    return sum.divide(average, static_cast<float>(n));
}

bool sameBits(const Color& a, const Color& b) {
    return std::memcmp(&a.r, &b.r, sizeof a.r) == 0 && std::memcmp(&a.g, &b.g, sizeof a.g) == 0 &&
           std::memcmp(&a.b, &b.b, sizeof a.b) == 0;
}

bool sameBits(const Vector& a, const Vector& b) {
    return std::memcmp(&a.x, &b.x, sizeof a.x) == 0 && std::memcmp(&a.y, &b.y, sizeof a.y) == 0 &&
           std::memcmp(&a.z, &b.z, sizeof a.z) == 0;
}

// The bundle's jitters against hashNoiseVector called whole, over points that include the
// non-finite and ray numbers up to the largest count.
bool jittersAgree() {
    const double inf = HUGE_VAL;
    const Vector odd[] = {{NAN, 0, 1}, {0, inf, 1}, {0, 0, -inf}, {0, 0, 0}, {1e300, -1e-300, 5}};
    for (int k = 0; k < 200 + 5; ++k) {
        const Vector p = k < 200 ? Vector(k * 0.173 - 17.0, 0.37 * k, -1.25) : odd[k - 200];
        const HashNoiseBundle bundle(p);
        for (float u : {0.0f, 1.0f, 4.0f, 15.0f, 255.0f, 65535.0f, NAN}) {
            if (!sameBits(bundle.at(u), hashNoiseVector(p, u))) {
                std::printf("the jitters differ at point %d, u = %g\n", k, double{u});
                return false;
            }
        }
    }
    return true;
}

// Over a spread of points and bundle sizes, the shader's bundle and the one as written agree.
bool bundlesAgree() {
    if (!jittersAgree()) return false;
    for (int k = 0; k < 200; ++k) {
        const ShadingSample s = sampleAt(k * 0.173 - 17.0);
        for (std::uint16_t n : {1, 5, 16}) {
            if (!sameBits(blurredTrace(true, n, 6.0f, s, mirrored),
                          bundleAsWritten(n, 6.0f, s, mirrored))) {
                std::printf("the bundles differ at point %d, n = %d\n", k, int{n});
                return false;
            }
        }
    }
    return true;
}

void blurredBundle(benchmark::State& state) {
    const auto n = static_cast<std::uint16_t>(state.range(0));
    const ShadingSample s = sampleAt(0.61);
    for (auto _ : state) benchmark::DoNotOptimize(blurredTrace(true, n, 6.0f, s, mirrored));
}
BENCHMARK(blurredBundle)->Arg(5)->Arg(16)->Unit(benchmark::kNanosecond);

void bundleWithWholeJitters(benchmark::State& state) {
    const auto n = static_cast<std::uint16_t>(state.range(0));
    const ShadingSample s = sampleAt(0.61);
    for (auto _ : state) benchmark::DoNotOptimize(bundleAsWritten(n, 6.0f, s, mirrored));
}
BENCHMARK(bundleWithWholeJitters)->Arg(5)->Arg(16)->Unit(benchmark::kNanosecond);

// The demo, and the same scene with the host's own mirrors in place of the shader.
void demoWithHostMirrors(benchmark::State& state) {
    renderDemoFrames(state, withoutShaders(demoScene("metal.json")));
}
BENCHMARK(demoWithHostMirrors)->Unit(benchmark::kMillisecond);

void demoWithMetal(benchmark::State& state) {
    renderDemoFrames(state, demoScene("metal.json"));
}
BENCHMARK(demoWithMetal)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!bundlesAgree()) return 1;
    std::printf(
        "the jitters and the shader's bundles agree bit for bit with hashNoiseVector as written\n");
    return runWithRatios(
        argc, argv,
        {{"bundleWithWholeJitters/5", "bundle of 5 as written", "blurredBundle/5",
          "the shader's bundle of 5", "ns"},
         {"bundleWithWholeJitters/16", "bundle of 16 as written", "blurredBundle/16",
          "the shader's bundle of 16", "ns"},
         {"demoWithHostMirrors", "demo with host mirrors", "demoWithMetal", "demo with Metal"}});
}
