/*
 * Fills a PixelCamera from the host's globals. takeFrameSize reads the frame's pixel size and its
 * width-to-height ratio. takeCamera reads the first camera's world position, its rotation summed
 * over its parents, and its zoom at a given time. turnBy stores that rotation as sines and
 * cosines, so direction() needs no trigonometry per pixel. The two calls are independent and may
 * come in either order.
 */
#include "library/pixel_camera.h"

#include <cmath>

#include "library/scene_helpers.h"

bool PixelCamera::takeFrameSize(GlobalFunc* gf) {
    if (gf == nullptr) return false;
    const auto* scene = static_cast<const SceneInfoRecord*>(gf(sceneInfo2Global, globalTransient));
    if (scene == nullptr || scene->frameWidth <= 0 || scene->frameHeight <= 0) return false;
    frameWidth = scene->frameWidth;
    frameHeight = scene->frameHeight;
    // Divided in double, then narrowed: 1920 by 1080 gives 1.7777… stored as a float.
    aspect = static_cast<float>(double(frameWidth) / frameHeight);
    return true;
}

bool PixelCamera::takeCamera(GlobalFunc* gf, const LWItemInfo* info, double time) {
    const double unturned[3] = {0, 0, 0};
    // Position and rotation are reset before any check, so every false answer leaves the camera at
    // the origin unturned, while zoom keeps its earlier value.
    position = Vector();
    turnBy(unturned);
    if (gf == nullptr || info == nullptr) return false;
    const ItemId camera = info->first(itemCamera, nullptr);
    const auto* cameraInfo =
        static_cast<const CameraInfoFuncs*>(gf(cameraInfoGlobal, globalTransient));
    if (camera == nullptr || cameraInfo == nullptr) return false;

    double at[3] = {0, 0, 0};
    info->param(camera, itemWorldPosition, time, at);
    position = Vector(at[0], at[1], at[2]);
    double rotation[3] = {0, 0, 0};
    accumulatedRotationOf(info, camera, time, rotation);
    turnBy(rotation);
    zoom = static_cast<float>(cameraInfo->zoom(camera, time));
    return true;
}

void PixelCamera::turnBy(const double rotation[3]) {
    sinHeading = static_cast<float>(std::sin(rotation[0]));
    cosHeading = static_cast<float>(std::cos(rotation[0]));
    sinPitch = static_cast<float>(std::sin(rotation[1]));
    cosPitch = static_cast<float>(std::cos(rotation[1]));
    // The bank is stored negated, because direction() turns about Z by the negated bank.
    sinNegBank = static_cast<float>(std::sin(-rotation[2]));
    cosNegBank = static_cast<float>(std::cos(-rotation[2]));
}
