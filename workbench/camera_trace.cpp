#include "workbench/camera_trace.h"

#include "water/crossing_list.h"

int workbenchShaderFlags(void* /*instance*/) {
    return shaderColor | shaderLuminosity | shaderDiffuse | shaderSpecular | shaderTracesRays;
}

void showCameraRay(ShadingSample& sample, const double camera[3], const Vector& direction) {
    double d[3];
    direction.get(d);
    // Recorded as every shader that sends a ray of its own records it, though nothing in this
    // module reads the record back.
    CrossingList::add(sample.pixelX, sample.pixelY, sample.worldPosition, d, camera, 0, 0, 0);
    if (sample.trace != nullptr) sample.trace(camera, d, sample.color);
    sample.luminosity = 1.0;
    sample.diffuse = 0.0;
    sample.specular = 0.0;
}
