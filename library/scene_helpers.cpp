#include "library/scene_helpers.h"

namespace {
const LWItemInfo* itemInfo(GlobalFunc* gf) {
    return static_cast<const LWItemInfo*>(gf(itemInfoGlobal, globalTransient));
}

void addRotations(const LWItemInfo& info, ItemId item, double time, double out[3]) {
    out[0] = out[1] = out[2] = 0;
    for (ItemId each = item; each != nullptr; each = info.parent(each)) {
        double rotation[3] = {0, 0, 0};
        info.param(each, itemRotation, time, rotation);
        for (int i = 0; i < 3; ++i) out[i] += rotation[i];
    }
}
}  // namespace

// ---- Items ------------------------------------------------------------------------------------

bool isSceneObject(GlobalFunc* gf, ItemId id) {
    if (gf == nullptr || id == nullptr) return false;
    const LWItemInfo* info = itemInfo(gf);
    if (info == nullptr) return false;
    for (ItemId object = info->first(itemObject, nullptr); object != nullptr;
         object = info->next(object)) {
        if (object == id) return true;
    }
    return false;
}

void sumRotation(GlobalFunc* gf, ItemId item, double time, double out[3]) {
    if (gf == nullptr || item == nullptr || out == nullptr) return;
    accumulatedRotationOf(itemInfo(gf), item, time, out);
}

void accumulatedRotationOf(const LWItemInfo* info, ItemId item, double time, double out[3]) {
    if (info == nullptr || item == nullptr || out == nullptr) return;
    addRotations(*info, item, time, out);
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

// ---- Image filters ----------------------------------------------------------------------------

void passThroughImage(const FilterFrame* frame) {
    if (frame == nullptr) return;
    mapEveryPixel(*frame, [](const unsigned char in[3], unsigned char out[3]) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
    });
}
