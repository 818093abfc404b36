// VelaWater_Submerge: underwater fog below a horizontal water level. The farther a ray runs below
// the level, the more its colour gives way to the fog's, and a vertical gradation dims the fog's
// own light with depth. As a pixel filter it fogs each pixel along the camera ray up to the depth
// the host rendered; as a shader on the water surface it fogs the light coming through along the
// ray that goes on below it: the ray Water Surface recorded at the same point, or else the
// straight view ray, traced here. Both servers share one instance and one settings block.
#include <array>
#include <cmath>

#include "library/boundary.h"
#include "library/color.h"
#include "library/envelope_ref.h"
#include "library/instance_callbacks.h"
#include "library/module_frame.h"
#include "library/pixel_camera.h"
#include "library/pixel_rays.h"
#include "library/scene_helpers.h"
#include "library/settings_io.h"
#include "library/small_math.h"
#include "library/text.h"
#include "library/vector.h"
#include "water/crossing_list.h"
#include "water/submerge.h"
#include "water/water.h"

namespace {

constexpr int submergeLineLength = 258;
// A ray that meets nothing, or a depth of exactly 0 or no finite number, counts as this far.
constexpr float farAway = 1e9f;

// ---- Instance record --------------------------------------------------------------------------

class SubmergeEffect : public SubmergeSettings {
public:
    explicit SubmergeEffect(GlobalFunc* gf) : SubmergeSettings(gf), globalFunc(gf) {}

    void copyFrom(const SubmergeEffect& from);
    void save(const SaveStream* out) const;
    void load(const LoadStream* in);

    void init();
    void sampleValues(double time);
    void filterNewTime(double time);
    void filterEvaluate(const PixelSample& sample) const;
    void shaderEvaluate(ShadingSample& s) const;

    // Fogs c (0..1) along a ray from depth d0 below the level (negative above it) whose depth
    // changes by s per unit of length L.
    void fogRay(float c[3], float d0, float s, float L) const;

    float currentHeight = 0.0f, currentGradation = 1.0f, currentDensity = 1.0f;
    float currentColour[3] = {0, 0, 0};
    PixelCamera camera;

private:
    // The fog's own light where a segment starts at depth d0: 0.98^(gradation d0).
    float startLight(float d0) const;
    void fogSegment(float c[3], float s, float L, float light) const;

    // The filter's rays all start at the camera: its depth below the level and the fog's light
    // there, and at the level itself, taken with the frame's values.
    float cameraDepth = 0;
    float cameraLight = 1, levelLight = 1;
    PixelRays rays;

    GlobalFunc* const globalFunc;
};

void SubmergeEffect::copyFrom(const SubmergeEffect& from) {
    if (&from == this) return;
    surfaceHeight = from.surfaceHeight;
    verticalGradation = from.verticalGradation;
    density = from.density;
    red = from.red;
    green = from.green;
    blue = from.blue;
    comment = from.comment;
    heightEnvelope = from.heightEnvelope;
    gradationEnvelope = from.gradationEnvelope;
    densityEnvelope = from.densityEnvelope;
    colourEnvelope = from.colourEnvelope;
    currentHeight = from.currentHeight;
    currentGradation = from.currentGradation;
    currentDensity = from.currentDensity;
    for (int i = 0; i < 3; ++i) currentColour[i] = from.currentColour[i];
    camera = from.camera;
    cameraDepth = from.cameraDepth;
    cameraLight = from.cameraLight;
    levelLight = from.levelLight;
    rays = from.rays;
}

// ---- Settings block: save, then load, record for record ---------------------------------------

// "height gradation density red green blue" and the four envelope flags (height, gradation,
// density, colour), "//" and the comment, the present envelopes' blocks in that order: text
// lines of 258 bytes.
void SubmergeEffect::save(const SaveStream* out) const {
    LineWriter line(out);
    line << surfaceHeight << verticalGradation << density << int(red) << int(green) << int(blue);
    line << heightEnvelope.hasEnvelope() << gradationEnvelope.hasEnvelope()
         << densityEnvelope.hasEnvelope() << colourEnvelope.hasEnvelope();
    line.send(submergeLineLength);
    line.comment(comment).send(submergeLineLength);
    heightEnvelope.save(out);
    gradationEnvelope.save(out);
    densityEnvelope.save(out);
    colourEnvelope.save(out);
}

void SubmergeEffect::load(const LoadStream* in) {
    LineReader line(in);
    line.next(submergeLineLength) >> surfaceHeight >> verticalGradation >> density >> red >>
        green >> blue;
    EnvelopeRef* const envelopes[4] = {&heightEnvelope, &gradationEnvelope, &densityEnvelope,
                                       &colourEnvelope};
    // A flag that did not parse says nothing of what follows: its envelope is left as it was and
    // no block is read for it.
    short flags[4] = {0, 0, 0, 0};
    bool parsed[4];
    for (int i = 0; i < 4; ++i) {
        line >> flags[i];
        parsed[i] = !line.failed();
    }
    comment = line.next(submergeLineLength).comment();
    for (int i = 0; i < 4; ++i) {
        if (parsed[i]) envelopes[i]->loadWhen(flags[i] != 0, in);
    }
}

// ---- Callbacks and their tables ---------------------------------------------------------------

using Submerge = InstanceCallbacks<SubmergeEffect>;

int init(void* instance) {
    return guarded(0, [&] {
        if (instance != nullptr) Submerge::of(instance).init();
        return 0;
    });
}
int filterNewTime(void* instance, int /*frame*/, double time) {
    return guarded(0, [&] {
        if (instance != nullptr) Submerge::of(instance).filterNewTime(time);
        return 0;
    });
}
int shaderNewTime(void* instance, int /*frame*/, double time) {
    return guarded(0, [&] {
        if (instance != nullptr) Submerge::of(instance).sampleValues(time);
        return 0;
    });
}
void filterEvaluate(void* instance, const PixelSample* sample) {
    guarded([&] {
        if (instance != nullptr && sample != nullptr)
            Submerge::of(instance).filterEvaluate(*sample);
    });
}
void shaderEvaluate(void* instance, ShadingSample* sample) {
    guarded([&] {
        if (instance != nullptr && sample != nullptr)
            Submerge::of(instance).shaderEvaluate(*sample);
    });
}
int filterFlags(void*) {
    return filterKeepsDepth;
}
int shaderFlags(void*) {
    return shaderColor | shaderTracesRays;
}
const char* describe(void*) {
    return submergeDescription;
}

const PixelFilterHandler submergeFilterCallbacks = {
    Submerge::create, Submerge::destroy, Submerge::copy,
    Submerge::load,   Submerge::save,    init,
    emptyFunction,    filterNewTime,     filterEvaluate,
    filterFlags,      describe,          nullCallback,
    emptyFunction};

const ShaderHandler3 submergeShaderCallbacks = {
    {Submerge::create, Submerge::destroy, Submerge::copy, Submerge::load, Submerge::save, init,
     emptyFunction, shaderNewTime, shaderEvaluate, shaderFlags, describe},
    nullCallback,
    emptyFunction};

// ---- Algorithm: the frame's values ------------------------------------------------------------

void SubmergeEffect::init() {
    camera.takeFrameSize(globalFunc);
    rays.take(camera);
}

float valueAt(const EnvelopeRef& envelope, float setting, double time) {
    if (!envelope.hasEnvelope()) return setting;
    double value = setting;
    envelope.evaluate(time, value);
    return static_cast<float>(value);
}

void SubmergeEffect::sampleValues(double time) {
    currentHeight = valueAt(heightEnvelope, surfaceHeight, time);
    currentGradation = valueAt(gradationEnvelope, verticalGradation, time);
    currentDensity = valueAt(densityEnvelope, density, time);
    if (colourEnvelope.hasEnvelope()) {
        double rgb[3] = {double(red), double(green), double(blue)};
        colourEnvelope.evaluate(time, rgb);
        for (int i = 0; i < 3; ++i) currentColour[i] = static_cast<float>(rgb[i] * (1.0 / 255));
    } else {
        const short saved[3] = {red, green, blue};
        for (int i = 0; i < 3; ++i) currentColour[i] = saved[i] * byteToUnit;
    }
    cameraDepth = static_cast<float>(currentHeight - camera.position.y);
    cameraLight = startLight(cameraDepth);
    levelLight = startLight(0);
}

void SubmergeEffect::filterNewTime(double time) {
    const auto* itemInfo =
        static_cast<const LWItemInfo*>(globalFunc(itemInfo2Global, globalTransient));
    camera.takeCamera(globalFunc, itemInfo, time);
    rays.take(camera);
    sampleValues(time);
}

// ---- Algorithm: the fog along a ray -----------------------------------------------------------

// The fog's float: 0.9800000190734863.
constexpr float fogBase = 0.98f;
// ln(1 / 0.98) of that float, the rate at which the fog's light fades.
const float fogRate = static_cast<float>(-std::log(double(fogBase)));

// The part of a ray from depth d0 that lies at or below the level: false where there is none,
// else d0 and L become that part's start and length.
bool submergedPart(float& d0, float s, float& L) {
    // A depth of 0 is no depth: the ray is taken to run on. One that is no finite number says
    // nothing of where the ray ends either and runs as far; a finite one, however long, is the
    // ray's own.
    if (L == 0 || !std::isfinite(L)) L = farAway;
    const float e = d0 + L * s;
    if (d0 >= 0 && e >= 0) return true;
    if (d0 < 0 && e >= 0) {  // down through the level: from the crossing on
        d0 = 0;
        L = e / s;
        return true;
    }
    if (d0 >= 0 && e < 0) {  // up through the level: as far as the crossing
        L = -d0 / s;
        return true;
    }
    return false;
}

unsigned char toByte(float unit) {
    return static_cast<unsigned char>(clamp(unit, 0, 1) * 255);
}

// What a pixel's byte comes back as where no fog lies on its ray, for every byte.
const unsigned char* unfoggedBytes() {
    static const auto table = [] {
        std::array<unsigned char, 256> bytes{};
        for (int b = 0; b < 256; ++b) bytes[b] = toByte(b * byteToUnit);
        return bytes;
    }();
    return table.data();
}

float SubmergeEffect::startLight(float d0) const {
    return std::pow(fogBase, currentGradation * d0);
}

// A part of a ray that lies wholly at or below the level, from where the fog's own light is
// light.
void SubmergeEffect::fogSegment(float c[3], float s, float L, float light) const {
    const float a = currentDensity, g = currentGradation;
    const float k = a + s * g;
    const float Tr = std::pow(fogBase, a * L);
    float W;
    if (!(std::fabs(k * L) >= 1e-12f)) {
        // Where the fog's own light neither fades nor grows along the ray (a ray straight up at
        // gradation = density, say) the quotient is 0 / 0; its limit is a L ln(1/0.98) there.
        W = a == 0 ? 0 : a * light * L * fogRate;
    } else {
        W = a * light * (1 - std::pow(fogBase, k * L)) / k;
    }
    for (int i = 0; i < 3; ++i) c[i] = c[i] * Tr + currentColour[i] * W;
}

void SubmergeEffect::fogRay(float c[3], float d0, float s, float L) const {
    if (submergedPart(d0, s, L)) fogSegment(c, s, L, startLight(d0));
}

// ---- Algorithm: a pixel -----------------------------------------------------------------------

void SubmergeEffect::filterEvaluate(const PixelSample& sample) const {
    if (!camera.hasFrame()) return;
    // The ray first: its square root and quotient then run while the host reads the pixel.
    const PixelRays::Turned ray = rays.turned(sample.x, sample.y);
    // From above the level a ray that does not fall never reaches it, however far it runs.
    const bool staysAbove = cameraDepth < 0 && ray.y >= 0;
    float s = staysAbove ? 0 : static_cast<float>(-ray.unitY());

    unsigned char bytes[4] = {0, 0, 0, 0};
    sample.readBytes(bufferRed, 4, bytes);
    float depth = 0;
    sample.readFloats(bufferDepth, 1, &depth);
    if (std::isnan(depth)) return;

    float d0 = cameraDepth, L = depth;
    if (staysAbove && !(depth >= 0)) s = static_cast<float>(-ray.unitY());  // behind the camera
    if (!(staysAbove && depth >= 0) && submergedPart(d0, s, L)) {
        float c[3];
        for (int i = 0; i < 3; ++i) c[i] = bytes[i] * byteToUnit;
        fogSegment(c, s, L, d0 == 0 ? levelLight : cameraLight);
        for (int i = 0; i < 3; ++i) bytes[i] = toByte(c[i]);
    } else {
        for (int i = 0; i < 3; ++i) bytes[i] = unfoggedBytes()[bytes[i]];
    }
    sample.write(bytes);
}

// ---- Algorithm: a sample of the water surface -------------------------------------------------

void SubmergeEffect::shaderEvaluate(ShadingSample& s) const {
    if (!isSceneObject(globalFunc, s.objectId)) return;
    double direction[3], origin[3];
    unsigned char blurFlag = 0;
    float blurAngle = 0;
    int sampleCount = 0;
    if (!CrossingList::find(s.pixelX, s.pixelY, s.worldPosition, direction, origin, &blurFlag,
                            &blurAngle, &sampleCount)) {
        // No ray was recorded here: the view ray goes on through the surface.
        Vector d = Vector(s.worldPosition[0], s.worldPosition[1], s.worldPosition[2]) -
                   Vector(s.raySource[0], s.raySource[1], s.raySource[2]);
        d.normalize();
        d.get(direction);
        for (int i = 0; i < 3; ++i) origin[i] = s.worldPosition[i];
        if (s.trace != nullptr) s.trace(s.worldPosition, direction, s.color);
    }

    float c[3];
    for (int i = 0; i < 3; ++i) c[i] = static_cast<float>(s.color[i]);
    double length = s.cast != nullptr ? s.cast(origin, direction) : -1;
    if (!(length >= 0)) length = farAway;
    fogRay(c, static_cast<float>(currentHeight - origin[1]), static_cast<float>(-direction[1]),
           static_cast<float>(length));
    for (int i = 0; i < 3; ++i) s.color[i] = clamp(c[i], 0, 1);
}

}  // namespace

// ---- Activation: the only names that leave this file ------------------------------------------

int activateSubmergeFilterHandler(int version, GlobalFunc* globalFunc, void* local,
                                  void* /*serverData*/) {
    return activateHandler(acceptsExactly(3), version, globalFunc, local, &submergeFilterCallbacks);
}

int activateSubmergeShaderHandler(int version, GlobalFunc* globalFunc, void* local,
                                  void* /*serverData*/) {
    return activateHandler(acceptsExactly(3), version, globalFunc, local, &submergeShaderCallbacks);
}

SubmergeSettings& submergeSettings(void* instance) {
    return Submerge::of(instance);
}
