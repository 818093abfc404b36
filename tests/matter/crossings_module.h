// The material shaders built into a module of the tests' own, beside two Global servers: one hands
// the test program that module's crossing list (the records Metal and Glass leave there are read
// by no server of VelaMatter, so only such a module can show them), the other evaluates a sample
// while a preview swatch of that module paints, as a panel's swatch would call the shader.
#pragma once

#include "library/host_interface.h"

constexpr char matterCrossingsGlobal[] = "MatterTest_Crossings";
constexpr char matterPreviewGlobal[] = "MatterTest_Preview";

struct MatterCrossings {
    bool (*find)(int x, int y, const double position[3], double directionOut[3],
                 double originOut[3], unsigned char* blurFlagOut, float* blurAngleOut,
                 int* sampleCountOut);
    int (*count)();
};

struct MatterPreview {
    // evaluate(instance, sample) once, inside a paint of one of the module's swatches.
    void (*evaluateWhilePainting)(void (*evaluate)(void* instance, ShadingSample* sample),
                                  void* instance, ShadingSample* sample);
};
