// The share of light that a smooth boundary between two transparent media reflects, for
// unpolarised light. The refraction routine, the water surface and glass all split their light
// by this one function.
#pragma once

// From the angles of incidence and refraction, in radians from the normal: the average of the
// two polarisations' reflectances, 0 to 1 for angles that belong together (Snell's law). Both
// angles 0 give 0. Non-zero angles whose sum is 0 belong to no ray and give no finite value.
float fresnel(float incidence, float refraction);
