// What WrapAround and Distortion share: a surface that shows what one ray from the camera sees,
// fully self-lit, and the flags that say so.
#pragma once

#include "library/host_interface.h"
#include "library/vector.h"

// Colour, luminosity, diffuse and specular are written, and the ray functions are called.
int workbenchShaderFlags(void* instance);

// Records the ray for the sample's pixel in the module's crossing list, traces it from the camera
// into the sample's colour, and makes the surface fully luminous with neither diffuse nor
// specular shading. The direction is finite and of non-zero length.
void showCameraRay(ShadingSample& sample, const double camera[3], const Vector& direction);
