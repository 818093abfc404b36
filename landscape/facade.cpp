// VelaLandscape_Facade: an image on a card that turns to face the viewer. Each shaded point's
// viewing ray meets a plane through the object's pivot that faces the ray source ("Cylindrical":
// turned about the object's up axis only; "Spherical": turned fully); the image, repeating every
// "Size" units and centred on the pivot, is read where the ray meets that plane and written into
// one surface channel, as its colour or as its grey value.
#include <cmath>
#include <cstdint>

#include "landscape/facade.h"
#include "landscape/landscape.h"
#include "landscape/texture_wrap.h"
#include "library/acquired_global.h"
#include "library/boundary.h"
#include "library/color.h"
#include "library/image_map.h"
#include "library/instance_callbacks.h"
#include "library/module_frame.h"
#include "library/scene_helpers.h"
#include "library/settings_io.h"
#include "library/text.h"
#include "library/vector.h"

namespace {
constexpr int textRecord = 512;
}  // namespace

void FacadeShader::copyFrom(const FacadeShader& from) {
    if (&from == this) return;
    comment = from.comment;
    rotation = from.rotation;
    channel = from.channel;
    size = from.size;
    image = from.image;
    frameTime = from.frameTime;
}

// ---- Settings block: save, then load, record for record ---------------------------------------

// Rotation, channel and size as words, then the image's file name and the comment as records of
// 512 bytes.
void FacadeShader::save(const SaveStream* out) const {
    writeWord(int{rotation}, out);
    writeWord(int{channel}, out);
    writeWord(size, out);
    writeComment(image.imageName(), textRecord, out);
    writeComment(comment, textRecord, out);
}

void FacadeShader::load(const LoadStream* in) {
    WordReader block(in);
    String name = image.imageName();
    block >> rotation >> channel >> size;
    block.comment(name, textRecord).comment(comment, textRecord);
    image.setImageName(name);
}

// ---- Algorithm: the card and the image on it --------------------------------------------------

namespace {

Vector cross(const Vector& a, const Vector& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A divisor of 0 (or NaN) leaves the coordinate undivided.
double dividedBy(double value, double divisor) {
    return divisor > 0 || divisor < 0 ? value / divisor : value;
}

// Whether a float truncates to an int without leaving its range: not NaN, not infinite.
bool fitsAnInt(float value) {
    return value > -2147483648.0f && value < 2147483648.0f;
}

}  // namespace

bool FacadeShader::project(const ShadingSample& s, float& u, float& v) const {
    double turn[3] = {0, 0, 0};
    accumulatedRotationOf(itemInfo.get(), s.objectId, frameTime, turn);
    double pivot[3] = {0, 0, 0};
    itemInfo->param(s.objectId, itemWorldPosition, frameTime, pivot);
    const double heading = turn[0], pitch = turn[1], bank = turn[2];
    const double negHeading = -heading, negPitch = -pitch, negBank = -bank;
    const Vector o(pivot[0], pivot[1], pivot[2]);
    const Vector e(s.raySource[0], s.raySource[1], s.raySource[2]);

    // The card faces the ray source; "Cylindrical" keeps it upright in the object's own frame.
    Vector n = e - o;
    if (rotation == cylindrical) {
        n.rotateYRadians(&negHeading).rotateXRadians(&negPitch).rotateZRadians(&bank);
        n.y = 0;
        n.rotateZRadians(&negBank).rotateXRadians(&pitch).rotateYRadians(&heading);
    }
    n.normalize();

    Vector view(s.worldPosition[0] - e.x, s.worldPosition[1] - e.y, s.worldPosition[2] - e.z);
    view.normalize();
    const float c = static_cast<float>(n.dot(view));
    if (!(std::fabs(c) >= 0.0001)) return false;  // along the card, or no direction at all
    const double t = (o.dot(n) - e.dot(n)) / c;
    if (!(t > 0)) return false;  // the card lies behind the ray source
    const Vector hit = e + view * t;

    // The image's axes lie in the card: across it perpendicular to the object's up axis, and
    // down it, so that v grows with the image's rows. The viewer looks along -n with the screen's
    // +x to the right, so n x up points to the viewer's right and n x right down the card: the
    // image shows as drawn from every side. Up along the normal leaves no across.
    Vector up(0, 1, 0);
    up.rotateZRadians(&negBank).rotateXRadians(&pitch).rotateYRadians(&heading);
    Vector across = cross(n, up);
    if (!(across.length() > 0)) return false;
    across.normalize();
    Vector down = cross(n, across);
    down.normalize();

    const Vector rel = hit - o;
    u = static_cast<float>(dividedBy(rel.dot(across), size) + 0.5);
    v = static_cast<float>(dividedBy(rel.dot(down), size) + 0.5);
    return true;
}

void FacadeShader::evaluate(ShadingSample& s) const {
    int width = 0, height = 0;
    image.imageSize(&width, &height);
    // No image, or one that reports no pixels: nothing to read.
    if (width <= 0 || height <= 0) return;
    // Without the item queries there is no pivot to put the card at.
    if (!itemInfo || s.objectId == nullptr) return;
    float u = 0, v = 0;
    if (!project(s, u, v)) return;
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float across = u * w, down = v * h;
    if (!fitsAnInt(across) || !fitsAnInt(down)) return;
    const int column = static_cast<int>(textures::wrap(across, w));
    const int row = static_cast<int>(textures::wrap(down, h));

    if (channel == colourChannel) {
        Color colour = image.pixel(column, row);
        colour.toUnit();
        s.color[0] = colour.r;
        s.color[1] = colour.g;
        s.color[2] = colour.b;
        return;
    }
    const float grey = static_cast<float>(image.luma(column, row)) * byteToUnit;
    switch (channel) {
        case luminosityChannel:
            s.luminosity = grey;
            break;
        case diffuseChannel:
            s.diffuse = grey;
            break;
        case specularityChannel:
            s.specular = grey;
            break;
        case reflectivityChannel:
            s.mirror = grey;
            break;
        case transparencyChannel:
            s.transparency = grey;
            break;
        default:
            break;  // a channel no panel writes: nothing is announced, nothing written
    }
}

// ---- Callbacks and their table ----------------------------------------------------------------

namespace {

using Callbacks = ShaderCallbacks<FacadeShader>;

int facadeFlagsOf(void* instance) noexcept {
    return guarded(0, [&] { return instance != nullptr ? Callbacks::of(instance).flags() : 0; });
}

const char* facadeDescriptionOf(void* /*instance*/) noexcept {
    return facadeDescription;
}

constexpr ShaderHandler facadeCallbacks = {
    Callbacks::create,   Callbacks::destroy, Callbacks::copy,     Callbacks::load,
    Callbacks::save,     Callbacks::init,    Callbacks::cleanup,  Callbacks::newTime,
    Callbacks::evaluate, facadeFlagsOf,      facadeDescriptionOf,
};

}  // namespace

// ---- Activation: the only names that leave this file ------------------------------------------

int activateFacadeHandler(int version, GlobalFunc* globalFunc, void* local, void* /*serverData*/) {
    return activateHandler(acceptsExactly(2), version, globalFunc, local, &facadeCallbacks);
}
