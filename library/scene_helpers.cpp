/*
 * Implements the shared item queries, direction angles and pass-through filter. Each item function
 * gets the host's item-info table from gf with a transient lookup. It then walks that table's
 * links: first and next give scene order, and parent gives ancestry. Heading and pitch are derived
 * in single precision from the X and Z parts of a direction and its rise.
 */
#include "library/scene_helpers.h"

#include <cmath>

namespace {
// Can be null when the global is absent. Every caller checks for that, directly or through
// accumulatedRotationOf.
const LWItemInfo* itemInfo(GlobalFunc* gf) {
    return static_cast<const LWItemInfo*>(gf(itemInfoGlobal, globalTransient));
}

constexpr double halfPi = 3.141592653589793 * 0.5;

// Straight up or down when the direction has no horizontal part.
float verticalPitch(float y) {
    // A zero vector has no direction at all and gets pitch 0 instead of ±pi/2.
    if (y == 0) return 0;
    return static_cast<float>(y >= 0 ? halfPi : -halfPi);
}
}  // namespace

// ---- Items ------------------------------------------------------------------------------------

bool isSceneObject(GlobalFunc* gf, ItemId id) {
    if (gf == nullptr || id == nullptr) return false;
    const LWItemInfo* info = itemInfo(gf);
    if (info == nullptr) return false;
    // A linear scan over every object, so the cost grows with the scene's object count.
    for (ItemId object = info->first(itemObject, nullptr); object != nullptr;
         object = info->next(object)) {
        if (object == id) return true;
    }
    return false;
}

void sumRotation(GlobalFunc* gf, ItemId item, double time, double out[3]) {
    if (gf == nullptr || item == nullptr || out == nullptr) return;
    // out is not cleared here: accumulatedRotationOf clears it only once info is known to be
    // non-null.
    accumulatedRotationOf(itemInfo(gf), item, time, out);
}

void accumulatedRotationOf(const LWItemInfo* info, ItemId item, double time, double out[3]) {
    if (info == nullptr || item == nullptr || out == nullptr) return;
    out[0] = out[1] = out[2] = 0;
    // The walk starts at item itself, so its own rotation counts. A heading of 0.5 under a parent
    // with 0.25 gives 0.75.
    for (ItemId each = item; each != nullptr; each = info->parent(each)) {
        double rotation[3] = {0, 0, 0};
        info->param(each, itemRotation, time, rotation);
        for (int i = 0; i < 3; ++i) out[i] += rotation[i];
    }
}

void accumulatedRotation(GlobalFunc* gf, ItemId item, double time, double out[3]) {
    if (gf == nullptr || item == nullptr || out == nullptr) return;
    out[0] = out[1] = out[2] = 0;
    accumulatedRotationOf(itemInfo(gf), item, time, out);
}

ItemId findItemByName(const String& name, const LWItemInfo* info, int type) {
    if (info == nullptr || name.empty()) return nullptr;
    for (ItemId item = info->first(type, nullptr); item != nullptr; item = info->next(item)) {
        if (name == info->name(item)) return item;
    }
    return nullptr;
}

// ---- Heading and pitch of a direction ---------------------------------------------------------

void heading(float x, float /*y*/, float z, float* h) {
    if (h == nullptr) return;
    if (x == 0 && z == 0) {
        *h = 0;
    } else if (z == 0) {
        *h = static_cast<float>(x < 0 ? halfPi : -halfPi);
    } else {
        const double t = std::atan(static_cast<double>(x) / z);
        *h = static_cast<float>(z < 0 ? 3.141592653589793 - t : -t);
    }
}

void headingPitch(float x, float y, float z, float* h, float* p) {
    if (h == nullptr || p == nullptr) return;
    heading(x, y, z, h);
    if (x == 0 && z == 0) {
        *p = verticalPitch(y);
        return;
    }
    const double r = std::sqrt(static_cast<double>(x) * x + static_cast<double>(z) * z);
    *p = r != 0 ? static_cast<float>(std::atan(y / r)) : verticalPitch(y);
}

// ---- Image filters ----------------------------------------------------------------------------

void passThroughImage(const FilterFrame* frame) {
    if (frame == nullptr) return;
    // Only the colour is copied here; mapEveryPixel sets alpha and drives the progress monitor.
    mapEveryPixel(*frame, [](const unsigned char in[3], unsigned char out[3]) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
    });
}
