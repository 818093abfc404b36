// Snell's law at a shaded point, with the Fresnel reflectance of the boundary.
#pragma once

#include "library/host_interface.h"
#include "library/vector.h"

// Bends the viewing ray of the sample from index eta1 (the ray source's side) into eta2 (behind
// the surface); indices below 1 count as 1. Answers the reflectance, 0..1, with the refracted
// unit direction in out; 0 with the straight-through direction when the ray meets the surface
// head-on; -1 on total internal reflection, leaving out as it was. A sample seen from behind
// (negative cosine) is refracted about its geometric normal, whose cosine is written back into
// the sample.
float refract(float eta1, float eta2, Vector& out, ShadingSample& sample);
