// What the material shaders share beside the blurred trace: their colour words, the sample's
// vectors, and the walk over the scene's lights that Glass and Edge light their surfaces with.
#pragma once

#include <climits>
#include <cmath>

#include "library/color.h"
#include "library/host_interface.h"
#include "library/settings_io.h"
#include "library/vector.h"

inline Vector vectorOf(const double v[3]) {
    return {v[0], v[1], v[2]};
}

inline Color colorOf(const double c[3]) {
    return {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]),
            unitScale};
}

// A channel truncated toward zero to a whole number; beyond an int's range its nearest end, and
// NaN 0, where a plain conversion would be undefined (a loaded word of 2^31 - 1 comes back as
// the float 2^31).
inline int truncatedChannel(float v) {
    if (!(v == v)) return 0;
    if (v >= 2147483648.0f) return INT_MAX;
    if (v < -2147483648.0f) return INT_MIN;
    return static_cast<int>(v);
}

// A byte-scale colour as three words, each channel truncated to a whole number.
inline void writeColourWords(const Color& c, const SaveStream* out) {
    writeWord(truncatedChannel(c.r), out);
    writeWord(truncatedChannel(c.g), out);
    writeWord(truncatedChannel(c.b), out);
}

// The three words back into c's channels; a channel the block no longer reaches keeps its value.
inline void readColourWords(WordReader& block, Color& c) {
    for (float* channel : {&c.r, &c.g, &c.b}) {
        int word = 0;
        block >> word;
        if (!block.ended()) *channel = static_cast<float>(word);
    }
}

// The cosine a host hands over can lie a hair outside [-1, 1] (rounding, a normal not quite of
// unit length): held inside, so that an arc cosine of it is never NaN. A NaN cosine counts as 0.
inline double heldCosine(double cosine) {
    if (std::isnan(cosine)) return 0.0;
    return cosine < -1.0 ? -1.0 : cosine > 1.0 ? 1.0 : cosine;
}

// One light's answer at a point: the direction its light travels and its colour. Both start as
// zeros, so a host that answers "unlit" without writing them leaves nothing stale.
struct LightAt {
    Vector direction;
    double colour[3] = {0, 0, 0};
};

inline LightAt illuminateAt(const ShadingSample& s, ItemId light, const Vector& point) {
    LightAt answer;
    double at[3], direction[3] = {0, 0, 0};
    point.get(at);
    if (s.illuminate != nullptr) s.illuminate(light, at, direction, answer.colour);
    answer.direction = vectorOf(direction);
    return answer;
}

// n . (-L / |L|): how squarely the light meets the side n faces. Not finite when L has no length
// or is not finite itself; callers add nothing then.
inline double facing(const Vector& n, const Vector& L) {
    const double length = L.length();
    if (!(length > 0) || !std::isfinite(length)) return NAN;
    Vector towardLight;
    (-L).divide(towardLight, &length);
    return n.dot(towardLight);
}

// Calls visit(light) for each of the scene's lights in scene order, through the item info's first
// and next; while the preview paints, for the first light only. Without both tables no light is
// visited: the light flags could not be asked. A light whose flags carry the value 2 is visited
// too, so that the caller illuminates it first, as the host sees; it skips it itself.
template <class Visit>
void forEachLight(const LWItemInfo* itemInfo, const LightInfoFuncs* lightInfo, bool preview,
                  Visit&& visit) {
    if (itemInfo == nullptr || lightInfo == nullptr) return;
    for (ItemId light = itemInfo->first(itemLight, nullptr); light != nullptr;
         light = itemInfo->next(light)) {
        visit(light);
        if (preview) return;
    }
}

inline bool skippedByDiffuse(const LightInfoFuncs* lightInfo, ItemId light) {
    return (lightInfo->flags(light) & lightSkippedByDiffuse) != 0;
}

// The first camera's world position at the time; false, leaving position, when the host has no
// item info or the scene no camera.
inline bool firstCameraPosition(const LWItemInfo* itemInfo, double time, Vector& position) {
    const ItemId camera = itemInfo != nullptr ? itemInfo->first(itemCamera, nullptr) : nullptr;
    if (camera == nullptr) return false;
    double at[3] = {0, 0, 0};
    itemInfo->param(camera, itemWorldPosition, time, at);
    position = vectorOf(at);
    return true;
}

// Whether the ray that reached the sample left from the camera: its source is the camera's
// position in all three components.
inline bool fromCamera(const ShadingSample& s, bool cameraKnown, const Vector& camera) {
    return cameraKnown && s.raySource[0] == camera.x && s.raySource[1] == camera.y &&
           s.raySource[2] == camera.z;
}
