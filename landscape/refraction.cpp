#include "landscape/refraction.h"

#include <cmath>

#include "landscape/fresnel.h"
#include "library/small_math.h"

namespace {

Vector vectorOf(const double v[3]) {
    return {v[0], v[1], v[2]};
}

}  // namespace

float refract(float eta1, float eta2, Vector& out, ShadingSample& sample) {
    // Written so that an index the host left unordered counts as 1 too.
    if (!(eta1 >= 1.0f)) eta1 = 1.0f;
    if (!(eta2 >= 1.0f)) eta2 = 1.0f;

    Vector toSource = vectorOf(sample.raySource) - vectorOf(sample.worldPosition);
    toSource.normalize();

    float cosI = static_cast<float>(sample.cosine);
    if (cosI > 0.9999f) {
        out = -toSource;
        return 0;
    }
    Vector normal = vectorOf(sample.worldNormal);
    if (cosI < 0) {
        normal = vectorOf(sample.geometricNormal);
        sample.cosine = normal.dot(toSource);
        cosI = static_cast<float>(sample.cosine);
    }

    // Rounding, or a normal that is not unit length, can put the cosine past 1.
    cosI = clamp(cosI, -1.0f, 1.0f);
    const float thetaI = std::acos(cosI);
    const float sinI = std::sin(thetaI);
    const float sinT = eta1 * sinI / eta2;
    if (!(sinT <= 1.0f)) return -1;
    const float thetaT = std::asin(sinT);
    const float cosT = std::cos(thetaT);
    // Head-on (only a recomputed cosine gets here so) both angles are 0, and so is the term.
    out = refractedDirection(toSource, normal, cosI, sinI, sinT, cosT);
    return fresnel(thetaI, thetaT);
}

Vector refractedDirection(const Vector& toSource, const Vector& normal, float cosI, float sinI,
                          float sinT, float cosT) {
    if (sinI == 0) return -toSource;
    // The incoming ray's unit component along the surface, then the refracted ray from it.
    const double sinIncidence = sinI;
    Vector along;
    (normal * cosI - toSource).divide(along, &sinIncidence);
    return along * sinT - normal * cosT;
}
