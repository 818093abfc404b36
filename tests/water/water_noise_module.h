// The table the water noise test module serves: the water library's noises and the generator
// they draw from, as one module's copy holds them.
#pragma once

#include <cstdint>

#include "library/vector.h"
#include "water/water_noise.h"

constexpr char waterNoiseGlobal[] = "VelaTest_WaterNoise";

struct WaterNoiseFunctions {
    float (*latticeNoise)(const Vector& p);
    double (*hashNoise)(double a, double b, double c, float u, float v);
    const LatticeGradient* (*latticeGradients)();
    void (*seedRandom)(int seed);
    std::uint32_t (*nextRandom)();
};
