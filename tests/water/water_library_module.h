// The table the water library test module serves: the library's noises, the generator they draw
// from and the crossing list, as one module's copy holds them.
#pragma once

#include <cstdint>

#include "library/vector.h"
#include "water/water_noise.h"

constexpr char waterLibraryGlobal[] = "VelaTest_WaterLibrary";

struct WaterLibraryFunctions {
    float (*latticeNoise)(const Vector& p);
    double (*hashNoise)(double a, double b, double c, float u, float v);
    const LatticeGradient* (*latticeGradients)();
    void (*seedRandom)(int seed);
    std::uint32_t (*nextRandom)();

    void (*addCrossing)(int x, int y, const double position[3], const double direction[3],
                        const double origin[3], unsigned char blurFlag, float blurAngle,
                        int sampleCount);
    bool (*findCrossing)(int x, int y, const double position[3], double directionOut[3],
                         double originOut[3], unsigned char* blurFlagOut, float* blurAngleOut,
                         int* sampleCountOut);
    void (*clearCrossings)();
    int (*crossingCount)();
};
