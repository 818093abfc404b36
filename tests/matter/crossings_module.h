// The material shaders built into a module of the tests' own, beside a Global server that hands
// the test program that module's crossing list: the records Metal and Glass leave there are read
// by no server of VelaMatter, so only such a module can show them.
#pragma once

constexpr char matterCrossingsGlobal[] = "MatterTest_Crossings";

struct MatterCrossings {
    bool (*find)(int x, int y, const double position[3], double directionOut[3],
                 double originOut[3], unsigned char* blurFlagOut, float* blurAngleOut,
                 int* sampleCountOut);
    int (*count)();
};
