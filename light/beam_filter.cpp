// VelaLight_Beam, the pixel filter: light of chosen lights seen as beams through fog. For every
// pixel the camera ray is rebuilt, and each chosen point light adds what the fog along that ray,
// from the eye to the surface the pixel shows, scatters towards the eye. The amount is the
// closed-form integral of the light's inverse-square falloff along the ray, so nothing is
// marched; the sum is gamma-encoded and added to the pixel, weighted by the fog's density and
// colour.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "library/boundary.h"
#include "library/bounded_maths.h"
#include "library/color.h"
#include "library/curves.h"
#include "library/envelope_ref.h"
#include "library/instance_callbacks.h"
#include "library/module_frame.h"
#include "library/pixel_camera.h"
#include "library/scene_helpers.h"
#include "library/settings_io.h"
#include "library/small_math.h"
#include "library/text.h"
#include "light/beam.h"
#include "light/light.h"

namespace {

constexpr char lightsAllocationError[] = "Unable to allocate memory for lights.";

// Bounds the light count, an unsigned 16-bit value: no block can name more lights than this.
constexpr std::size_t mostLights = 65535;

// ---- Instance record --------------------------------------------------------------------------

// The settings, then what each frame finds and works with.
class BeamFilter : public BeamFilterSettings {
public:
    explicit BeamFilter(GlobalFunc* gf);
    ~BeamFilter();
    BeamFilter(const BeamFilter&) = delete;
    BeamFilter& operator=(const BeamFilter&) = delete;

    void copyFrom(const BeamFilter& from);
    void save(const SaveStream* out) const;
    void load(const LoadStream* in);
    void newTime(double time);
    void evaluate(const PixelSample& sample) const;

private:
    // What a point light that casts a beam adds along a ray, from the host's values of this
    // frame: the camera's offset from the light and the light's colour.
    struct BeamLight {
        Vector w;  // camera - light
        double c;  // w . w
        double colour[3];
    };

    void pruneSelection();
    void findLights();
    void takeBeamLights();
    bool boundedBeams(const Vector& d, float t, unsigned char bytes[4]) const;
    void addBeams(const Vector& d, float rgba[4], float t) const;
    float withBeam(float unit, float encoded, float fog) const;
    Color lightScatter(const BeamLight& light, const Vector& d, float t) const;

    GlobalFunc* const globalFunc;
    // Acquired for the life of the instance; null when the host had none.
    const LWItemInfo* itemInfo = nullptr;
    const LightInfoFuncs* lightInfo = nullptr;

    // This instance's own, never copied: replaced at every new-time. Null until a new-time has
    // found room for it, and evaluate then leaves every pixel alone.
    std::unique_ptr<ItemId[]> lightIds;
    std::uint16_t lightCount = 0;
    // Of those, the ones that add to a pixel, in the same order.
    std::vector<BeamLight> beamLights;

    double frameTime = 0;
    Color currentFogColour{0, 0, 0, unitScale};
    float currentDensity = 0;
    PixelCamera camera;
};

BeamFilter::BeamFilter(GlobalFunc* gf) : BeamFilterSettings(gf), globalFunc(gf) {
    // Nothing that can throw follows, so the destructor always gives these back.
    itemInfo = static_cast<const LWItemInfo*>(gf(itemInfoGlobal, globalAcquire));
    lightInfo = static_cast<const LightInfoFuncs*>(gf(lightInfo2Global, globalAcquire));
}

BeamFilter::~BeamFilter() {
    if (itemInfo != nullptr) globalFunc(itemInfoGlobal, globalRelease);
    if (lightInfo != nullptr) globalFunc(lightInfo2Global, globalRelease);
}

void BeamFilter::copyFrom(const BeamFilter& from) {
    if (&from == this) return;
    density = from.density;
    fogColour = from.fogColour;
    densityEnvelope = from.densityEnvelope;
    colourEnvelope = from.colourEnvelope;
    comment = from.comment;
    selectedLights = from.selectedLights;
    frameTime = from.frameTime;
    currentFogColour = from.currentFogColour;
    currentDensity = from.currentDensity;
    camera = from.camera;
}

// ---- Settings block: save, then load, record for record ---------------------------------------

// "density red green blue scale  density-envelope colour-envelope" (two blanks before the
// flags), "//" and the comment, the present envelopes' blocks, density first, the number of
// selected lights, then "//" and each name: text lines of 512 bytes.
void BeamFilter::save(const SaveStream* out) const {
    LineWriter line(out);
    writeFogLine(line, density, fogColour, densityEnvelope.hasEnvelope(),
                 colourEnvelope.hasEnvelope());
    line.comment(comment).send(beamLineLength);
    densityEnvelope.save(out);
    colourEnvelope.save(out);
    line << static_cast<unsigned>(selectedLights.size());
    line.send(beamLineLength);
    for (const String& name : selectedLights) line.comment(name).send(beamLineLength);
}

void BeamFilter::load(const LoadStream* in) {
    LineReader line(in);
    const FogLineFlags present = readFogLine(line, density, fogColour);
    comment = line.next(beamLineLength).comment();
    densityEnvelope.loadWhen(present.densityEnvelope, in);
    colourEnvelope.loadWhen(present.colourEnvelope, in);

    // Read as an int so that a negative count shows as one: as a 16-bit word it would ask for
    // tens of thousands of names. A negative, oversized or unreadable count names none.
    int count = 0;
    line.next(beamLineLength) >> count;
    if (line.failed() || count < 0 || static_cast<std::size_t>(count) > mostLights) count = 0;
    selectedLights.clear();
    for (int i = 0; i < count; ++i) {
        line.next(beamLineLength);
        if (line.ended()) break;  // the count promised more names than the block holds
        selectedLights.push_back(line.comment());
    }
}

// ---- Callbacks and their table ----------------------------------------------------------------

using Beam = InstanceCallbacks<BeamFilter>;

int newTime(void* instance, int /*frame*/, double time) {
    return guarded(0, [&] {
        if (instance != nullptr) Beam::of(instance).newTime(time);
        return 0;
    });
}
void evaluate(void* instance, const PixelSample* sample) {
    guarded([&] {
        if (instance != nullptr && sample != nullptr) Beam::of(instance).evaluate(*sample);
    });
}
int flags(void*) {
    return filterKeepsDepth;
}

const PixelFilterHandler beamFilterCallbacks = {
    Beam::create, Beam::destroy, Beam::copy,   Beam::load, Beam::save,
    nullCallback, emptyFunction, newTime,      evaluate,   flags,
    beamDescLine, nullCallback,  emptyFunction};

// ---- Algorithm: the frame's values --------------------------------------------------------------

void BeamFilter::newTime(double time) {
    frameTime = time;

    currentDensity = densityAt(time, density, densityEnvelope);
    currentFogColour = fogColourAt(time, fogColour, colourEnvelope);

    camera.takeFrameSize(globalFunc);
    const bool cameraFound = camera.takeCamera(globalFunc, itemInfo, time);

    pruneSelection();
    findLights();
    // Without the camera, the frame's size or the lights' table there is no ray to light: the
    // frame goes through unchanged.
    if (!cameraFound || !camera.hasFrame() || lightInfo == nullptr) lightCount = 0;
    takeBeamLights();
}

// Within a frame a light's flags, place, colour and type do not change, so the host is asked for
// them once here rather than at every pixel. A light the diffuse pass skips, or that is no point
// light, adds exactly nothing: it is left out.
void BeamFilter::takeBeamLights() {
    beamLights.clear();
    for (std::uint16_t i = 0; i < lightCount; ++i) {
        const ItemId light = lightIds[i];
        if ((lightInfo->flags(light) & lightSkippedByDiffuse) != 0) continue;
        double at[3] = {0, 0, 0};
        itemInfo->param(light, itemWorldPosition, frameTime, at);
        const Vector w = camera.position - Vector(at[0], at[1], at[2]);
        BeamLight beam{w, w.dot(w), {0, 0, 0}};
        lightInfo->colour(light, frameTime, beam.colour);
        if (lightInfo->type(light) != lightPoint) continue;
        beamLights.push_back(beam);
    }
}

// A name that no light bears exactly is dropped for good, so a later save no longer writes it.
// Without the host's item table nothing can be told apart, and every name stays.
void BeamFilter::pruneSelection() {
    if (itemInfo == nullptr) return;
    std::erase_if(selectedLights, [this](const String& name) {
        return findItemByName(name, itemInfo, itemLight) == nullptr;
    });
}

// The lights that cast beams this frame, in scene order, at most one per selected name: of two
// lights that share a name selected once, the first in scene order.
void BeamFilter::findLights() {
    lightIds.reset();
    lightCount = 0;
    const auto* messages =
        static_cast<const MessageFuncs*>(globalFunc(infoMessagesGlobal, globalTransient));
    const std::size_t entries = std::min(selectedLights.size(), mostLights);
    lightIds.reset(new (std::nothrow) ItemId[entries]);
    if (lightIds == nullptr) {
        if (messages != nullptr) messages->error(lightsAllocationError, nullptr);
        return;
    }
    if (itemInfo == nullptr) return;
    for (ItemId light = itemInfo->first(itemLight, nullptr);
         light != nullptr && lightCount < entries; light = itemInfo->next(light)) {
        const String name(itemInfo->name(light));
        for (const String& selected : selectedLights) {
            if (name == selected) {
                lightIds[lightCount++] = light;
                break;
            }
        }
    }
}

// ---- Algorithm: the beams of one pixel ----------------------------------------------------------

// A channel's byte, exactly as evaluate stores it.
unsigned char outputByte(float unit) {
    return static_cast<unsigned char>(clamp(unit * 255, 0, 255));
}

void BeamFilter::evaluate(const PixelSample& sample) const {
    if (lightIds == nullptr) return;
    const Vector d = lightCount > 0 ? camera.direction(sample.x, sample.y) : Vector();
    unsigned char bytes[4] = {0, 0, 0, 0};
    sample.readBytes(bufferRed, 4, bytes);
    float t = 0;
    sample.readFloats(bufferDepth, 1, &t);

    if (!boundedBeams(d, t, bytes)) {
        float rgba[4];
        for (int i = 0; i < 4; ++i) rgba[i] = bytes[i] * byteToUnit;
        addBeams(d, rgba, t);
        for (int i = 0; i < 3; ++i) bytes[i] = outputByte(rgba[i]);
    }
    bytes[3] = outputByte(bytes[3] * byteToUnit);
    sample.write(bytes);
}

// The arctangents and the gamma's powers are most of a pixel's time, yet a byte only needs them
// to within its own step. So the light's integral is first bounded with a cheap arctangent and
// the gamma by its table, and both bounds are taken through the same steps as the exact maths:
// every step from there on is monotone, so bounds that end as one byte settle it. Where a channel
// is left between two bytes the answer is false, bytes are untouched and the caller runs the
// exact maths.
bool BeamFilter::boundedBeams(const Vector& d, float t, unsigned char bytes[4]) const {
    Color low(0, 0, 0, unitScale);
    Color high(0, 0, 0, unitScale);
    const double a = d.dot(d);
    for (const BeamLight& light : beamLights) {
        const double b = 2 * d.dot(light.w);
        const double discriminant = 4 * a * light.c - b * b;
        const double q = discriminant > 0 ? std::sqrt(discriminant) : 0.0001;
        const double angle = approximateAtanDifference(2 * a * t, b, q);
        if (std::isnan(angle)) return false;
        const double s = 0.01 * (2 / q);
        const double k0 = s * (angle - atanErrorBound);
        const double k1 = s * (angle + atanErrorBound);
        float lo[3], hi[3];
        for (int i = 0; i < 3; ++i) {
            const float x0 = static_cast<float>(k0 * light.colour[i]);
            const float x1 = static_cast<float>(k1 * light.colour[i]);
            lo[i] = x0 < x1 ? x0 : x1;
            hi[i] = x0 < x1 ? x1 : x0;
        }
        low += Color(lo[0], lo[1], lo[2], unitScale);
        high += Color(hi[0], hi[1], hi[2], unitScale);
    }
    const float fog[3] = {currentFogColour.r, currentFogColour.g, currentFogColour.b};
    unsigned char settled[3];
    for (int i = 0; i < 3; ++i) {
        float encodedLow = 0, encodedHigh = 0;
        if (!gammaEncodeBounds(*low[i], *high[i], &encodedLow, &encodedHigh)) return false;
        const float unit = bytes[i] * byteToUnit;
        settled[i] = outputByte(withBeam(unit, encodedLow, fog[i]));
        if (outputByte(withBeam(unit, encodedHigh, fog[i])) != settled[i]) return false;
    }
    for (int i = 0; i < 3; ++i) bytes[i] = settled[i];
    return true;
}

void BeamFilter::addBeams(const Vector& d, float rgba[4], float t) const {
    Color sum(0, 0, 0, unitScale);
    for (const BeamLight& light : beamLights) sum += lightScatter(light, d, t);
    Color encoded;
    gammaEncodeColor(&encoded, &sum);
    rgba[0] = withBeam(rgba[0], encoded.r, currentFogColour.r);
    rgba[1] = withBeam(rgba[1], encoded.g, currentFogColour.g);
    rgba[2] = withBeam(rgba[2], encoded.b, currentFogColour.b);
}

float BeamFilter::withBeam(float unit, float encoded, float fog) const {
    const float lit = unit + encoded * currentDensity * fog;
    return lit > 1 ? 1 : lit;
}

// k is 0.01 times the integral from s = 0 to s = t of 1 / |camera + s d - L|^2 ds. A light
// exactly on the ray's line makes the root 0; 0.0001 stands in, which saturates the pixel.
Color BeamFilter::lightScatter(const BeamLight& light, const Vector& d, float t) const {
    const Vector& w = light.w;
    const double a = d.dot(d);
    const double b = 2 * d.dot(w);
    const double discriminant = 4 * a * light.c - b * b;
    const double q = discriminant > 0 ? std::sqrt(discriminant) : 0.0001;
    const double k = 0.01 * (2 / q) * (std::atan((2 * a * t + b) / q) - std::atan(b / q));
    return {static_cast<float>(k * light.colour[0]), static_cast<float>(k * light.colour[1]),
            static_cast<float>(k * light.colour[2]), unitScale};
}

}  // namespace

BeamFilterSettings& beamFilterSettings(void* instance) {
    return Beam::of(instance);
}

// ---- Activation: the only names that leave this file ------------------------------------------

int activateBeamFilterHandler(int version, GlobalFunc* globalFunc, void* local,
                              void* /*serverData*/) {
    return activateHandler(acceptsExactly(3), version, globalFunc, local, &beamFilterCallbacks);
}
