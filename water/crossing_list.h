// The ray crossings recorded for the pixel being rendered. A shader that sends a ray on from the
// point it shades (refracted or mirrored) records where it left and where it went; a later shader
// of the same pixel looks the crossing up by that point and follows the same ray. The list is
// module-wide, made when the module loads and destroyed with its records when it unloads: every
// module that links it has its own. Records never outlive their pixel.
#pragma once

#include <cstdint>

struct CrossingRecord {
    double position[3];  // the shaded point's world position: the look-up key
    double origin[3];    // where the continued ray starts
    double direction[3];
    unsigned char blurFlag;  // the recording shader scatters its ray over a cone
    float blurAngle;
    int sampleCount;  // rays the recording shader averages
};

class CrossingList {
public:
    // Appends a record for pixel (x, y); records of any other pixel go first. Note the order:
    // position, direction, origin.
    static void add(int x, int y, const double position[3], const double direction[3],
                    const double origin[3], unsigned char blurFlag, float blurAngle,
                    int sampleCount);
    // For the current pixel: the earliest record whose position equals the given one bit for bit,
    // its fields copied to the outputs that are not null, true. False leaves the outputs untouched;
    // a call for another pixel answers false and empties the list, keeping the current pixel.
    static bool find(int x, int y, const double position[3], double directionOut[3],
                     double originOut[3], unsigned char* blurFlagOut, float* blurAngleOut,
                     int* sampleCountOut);
    // No pixel is current, and no record is left.
    static void clear();

    static int count();
};
