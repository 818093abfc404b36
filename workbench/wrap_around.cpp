// VelaWorkbench_WrapAround: a surface that shows the whole scene around the camera, 360 degrees
// across the frame's width and 180 degrees down its height. Pixel (x, y) looks from the camera's
// position along heading x times 360 / width and pitch from straight up at the top row to
// straight down at the bottom. The camera's own rotation plays no part: the panorama is always
// level and starts along +Z.
#include "workbench/wrap_around.h"
#include "library/instance_callbacks.h"
#include "library/module_frame.h"
#include "library/scene_helpers.h"
#include "library/settings_io.h"
#include "library/text.h"
#include "library/vector.h"
#include "water/crossing_list.h"
#include "workbench/camera_trace.h"
#include "workbench/workbench.h"

namespace {

constexpr int wrapAroundLineLength = 256;

// ---- Instance record --------------------------------------------------------------------------

class WrapAroundShader {
public:
    void copyFrom(const WrapAroundShader& from);
    void save(const SaveStream* out) const;
    void load(const LoadStream* in);
    void newTime(double time);
    void evaluate(ShadingSample& s) const;

    String comment;
    // Per frame. Until the first new-time both factors are 0, so every pixel looks straight up,
    // (0, 1, 0), from the origin.
    float degreesPerPixelX = 0;
    float degreesPerPixelY = 0;
    double cameraPosition[3] = {0, 0, 0};
};

void WrapAroundShader::copyFrom(const WrapAroundShader& from) {
    if (&from == this) return;
    comment = from.comment;
    degreesPerPixelX = from.degreesPerPixelX;
    degreesPerPixelY = from.degreesPerPixelY;
    for (int i = 0; i < 3; ++i) cameraPosition[i] = from.cameraPosition[i];
}

// ---- Settings block: save, then load, record for record ---------------------------------------

// "//" and the comment: one text line of 256 bytes.
void WrapAroundShader::save(const SaveStream* out) const {
    LineWriter(out).comment(comment).send(wrapAroundLineLength);
}

void WrapAroundShader::load(const LoadStream* in) {
    LineReader line(in);
    if (line.next(wrapAroundLineLength).ended()) return;
    comment = line.comment();
}

// ---- Callbacks and their table ----------------------------------------------------------------

using WrapAround = ShaderCallbacks<WrapAroundShader>;

const char* describe(void*) {
    return wrapAroundDescription;
}

const ShaderHandler wrapAroundCallbacks = {
    WrapAround::create,   WrapAround::destroy,  WrapAround::copy, WrapAround::load,
    WrapAround::save,     nullCallback,         emptyFunction,    WrapAround::newTime,
    WrapAround::evaluate, workbenchShaderFlags, describe};

// ---- Algorithm: the frame's factors and the camera --------------------------------------------

// A frame without a size, or a host without the scene or item queries, keeps what the frame
// before gave: a factor is never a division by zero.
void WrapAroundShader::newTime(double time) {
    const auto* scene =
        static_cast<const SceneInfoRecord*>(hostGlobalFunc(sceneInfoGlobal, globalTransient));
    if (scene != nullptr && scene->frameWidth > 0 && scene->frameHeight > 0) {
        degreesPerPixelX = static_cast<float>(360.0 / scene->frameWidth);
        degreesPerPixelY = static_cast<float>(180.0 / scene->frameHeight);
    }
    const auto* items =
        static_cast<const LWItemInfo*>(hostGlobalFunc(itemInfoGlobal, globalTransient));
    if (items != nullptr) {
        const ItemId camera = items->first(itemCamera, nullptr);
        if (camera != nullptr) items->param(camera, itemWorldPosition, time, cameraPosition);
    }
    CrossingList::clear();
}

// ---- Algorithm: one sample --------------------------------------------------------------------

void WrapAroundShader::evaluate(ShadingSample& s) const {
    if (!isSceneObject(hostGlobalFunc, s.objectId)) return;
    const double pitch = s.pixelY * double{degreesPerPixelY} - 90;
    const double heading = s.pixelX * double{degreesPerPixelX};
    // (cos pitch sin heading, -sin pitch, cos pitch cos heading): up at the top row, +Z at the
    // left edge, the heading growing towards +X.
    Vector d(0, 0, 1);
    d.rotateXDegrees(&pitch).rotateYDegrees(&heading);
    showCameraRay(s, cameraPosition, d);
}

}  // namespace

String& wrapAroundComment(void* instance) {
    return static_cast<WrapAroundShader*>(instance)->comment;
}

// ---- Activation: the only names that leave this file ------------------------------------------

int activateWrapAroundHandler(int version, GlobalFunc* globalFunc, void* local,
                              void* /*serverData*/) {
    return activateHandler(acceptsExactly(2), version, globalFunc, local, &wrapAroundCallbacks);
}
