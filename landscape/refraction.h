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

// The ray Snell's law sends on through a boundary, from the unit vector toward the ray source,
// the normal, the cosine and sine of incidence and the sine and cosine of refraction. Along the
// normal (a sine of incidence of 0) the formula is 0 / 0; the ray goes straight through, the view
// ray itself (-toSource), which is the formula's limit.
Vector refractedDirection(const Vector& toSource, const Vector& normal, float cosI, float sinI,
                          float sinT, float cosT);
