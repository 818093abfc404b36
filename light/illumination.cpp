// VelaLight_Illumination: a surface that lights itself, with a distance falloff of the user's
// choice in place of the host's own diffuse lighting. Every light adds the surface colour times
// the light's colour, the diffuse value, the cosine of incidence and the falloff factor; the
// ambient term and the surface's own luminosity follow, and diffuse 0 with luminosity 1 leave the
// host nothing more to add.
#include <cstdint>

#include "landscape/probe_service.h"
#include "library/acquired_global.h"
#include "library/curves.h"
#include "library/envelope_ref.h"
#include "library/instance_callbacks.h"
#include "library/module_frame.h"
#include "library/settings_io.h"
#include "library/small_math.h"
#include "library/text.h"
#include "library/vector.h"
#include "light/illumination.h"
#include "light/light.h"

namespace {

constexpr int commentRecord = 512;
// The probe points lie this far out along the normal as the host gives it.
constexpr double surfaceOffset = 0.001;
// A light exactly at the probe point is taken as this close: the inverse square stays finite.
constexpr float nearestDistance = 1e-6f;
// A range of 0 is taken as this.
constexpr double smallestRange = 0.00001;
// The custom curve's shaping point, kept strictly inside the curve so its exponent stays finite.
constexpr double biasInset = 1e-6;

// ---- Instance record --------------------------------------------------------------------------

// The settings, then the host tables it lights with and the values of the current frame.
class IlluminationShader : public IlluminationSettings {
public:
    explicit IlluminationShader(GlobalFunc* gf);
    IlluminationShader(const IlluminationShader&) = delete;
    IlluminationShader& operator=(const IlluminationShader&) = delete;

    void copyFrom(const IlluminationShader& from);
    void save(const SaveStream* out) const;
    void load(const LoadStream* in);
    void newTime(double time);
    void evaluate(ShadingSample& sample) const;

private:
    double falloffFactor(float d) const;

    GlobalFunc* const globalFunc;
    // Held for the life of the instance; a copy keeps its own.
    const AcquiredGlobal<LightInfoFuncs> lightInfo;
    const AcquiredGlobal<LWItemInfo> itemInfo;

    float currentTime = 0;
    float currentBrightness = 1.0f;
    float currentLinearStart = 0.0f;
    float currentLinearEnd = 100.0f;
    float currentCustomStart = 0.0f;
    float currentCustomMiddle = 2.0f;
    float currentCustomEnd = 100.0f;
};

IlluminationShader::IlluminationShader(GlobalFunc* gf)
    : IlluminationSettings(gf),
      globalFunc(gf),
      lightInfo(gf, lightInfoGlobal),
      itemInfo(gf, itemInfoGlobal) {}

// The destination keeps the tables its own creation acquired.
void IlluminationShader::copyFrom(const IlluminationShader& from) {
    if (&from == this) return;
    brightness = from.brightness;
    falloff = from.falloff;
    linearStart = from.linearStart;
    linearEnd = from.linearEnd;
    customStart = from.customStart;
    customMiddle = from.customMiddle;
    customEnd = from.customEnd;
    brightnessEnvelope = from.brightnessEnvelope;
    linearEnvelope = from.linearEnvelope;
    customEnvelope = from.customEnvelope;
    comment = from.comment;
    currentTime = from.currentTime;
    currentBrightness = from.currentBrightness;
    currentLinearStart = from.currentLinearStart;
    currentLinearEnd = from.currentLinearEnd;
    currentCustomStart = from.currentCustomStart;
    currentCustomMiddle = from.currentCustomMiddle;
    currentCustomEnd = from.currentCustomEnd;
}

// ---- Settings block: save, then load, record for record ---------------------------------------

// Brightness, falloff, the five distances, the 512-byte comment, then per envelope (brightness,
// linear, custom) its present flag and, when set, its block.
void IlluminationShader::save(const SaveStream* out) const {
    writeWord(brightness, out);
    writeWord(int{falloff}, out);
    for (float distance : {linearStart, linearEnd, customStart, customMiddle, customEnd}) {
        writeWord(distance, out);
    }
    writeComment(comment, commentRecord, out);
    for (const EnvelopeRef* envelope : {&brightnessEnvelope, &linearEnvelope, &customEnvelope}) {
        writeWord(envelope->hasEnvelope() ? 1 : 0, out);
        envelope->save(out);
    }
}

// No range is checked. A flag of 0 keeps the envelope the instance has; what a block cut short
// does not hold stays as it was.
void IlluminationShader::load(const LoadStream* in) {
    WordReader words(in);
    words >> brightness >> falloff >> linearStart >> linearEnd >> customStart >> customMiddle >>
        customEnd;
    words.comment(comment, commentRecord);
    for (EnvelopeRef* envelope : {&brightnessEnvelope, &linearEnvelope, &customEnvelope}) {
        bool present = false;
        if (!words.flag(present)) return;
        if (present) envelope->load(in);
    }
}

// ---- Callbacks and their table ----------------------------------------------------------------

using Illumination = ShaderCallbacks<IlluminationShader>;

int flags(void*) {
    return shaderColor | shaderLuminosity | shaderDiffuse;
}
const char* description(void*) {
    return illuminationDescription;
}

const ShaderHandler illuminationCallbacks = {Illumination::create,
                                             Illumination::destroy,
                                             Illumination::copy,
                                             Illumination::load,
                                             Illumination::save,
                                             nullCallback,
                                             emptyFunction,
                                             Illumination::newTime,
                                             Illumination::evaluate,
                                             flags,
                                             description};

// ---- Algorithm: the frame's values --------------------------------------------------------------

void IlluminationShader::newTime(double time) {
    currentTime = static_cast<float>(time);
    double value[3] = {brightness, 0, 0};
    brightnessEnvelope.evaluate(time, value);
    currentBrightness = static_cast<float>(value[0]);

    double linear[3] = {linearStart, linearEnd, 0};
    linearEnvelope.evaluate(time, linear);
    currentLinearStart = static_cast<float>(linear[0]);
    currentLinearEnd = static_cast<float>(linear[1]);

    double custom[3] = {customStart, customMiddle, customEnd};
    customEnvelope.evaluate(time, custom);
    currentCustomStart = static_cast<float>(custom[0]);
    currentCustomMiddle = static_cast<float>(custom[1]);
    currentCustomEnd = static_cast<float>(custom[2]);
}

// ---- Algorithm: one sample ----------------------------------------------------------------------

// The factor of a light that is not distant, at distance d from the probe point.
double IlluminationShader::falloffFactor(float d) const {
    const float b = currentBrightness;
    switch (falloff) {
        case falloffNone:
            return b;
        case falloffRealistic: {
            if (!(d > nearestDistance)) d = nearestDistance;
            const float quotient = static_cast<float>(9.0 * b * b / (double(d) * d));
            return gammaEncode(&quotient);
        }
        case falloffLinear:
            return b * rampBetween(d, currentLinearStart, currentLinearEnd, 1.0, 0.0);
        default: {
            const double s = currentCustomStart, m = currentCustomMiddle, e = currentCustomEnd;
            if (d <= s) return 1.0;
            if (d >= e) return 0.0;
            // A middle outside start..end (the panel checks no range) would ask the curve for
            // the log of a negative number, or turn the light negative.
            const double bias = clampRange((m - s) / (e - s), biasInset, 1 - biasInset);
            return 1 - biasCurve((d - s) / (e - s), bias);
        }
    }
}

void IlluminationShader::evaluate(ShadingSample& sample) const {
    if (probeInFlight(globalFunc)) return;

    const Vector normal(sample.worldNormal[0], sample.worldNormal[1], sample.worldNormal[2]);
    const Vector position =
        Vector(sample.worldPosition[0], sample.worldPosition[1], sample.worldPosition[2]) +
        normal * surfaceOffset;
    double at[3];
    position.get(at);
    const double k[3] = {sample.color[0], sample.color[1], sample.color[2]};
    double sum[3] = {0, 0, 0};

    // Without the host's item or light table there is no light to visit, and no ambient.
    const bool hasLights = itemInfo && lightInfo;
    for (ItemId light = hasLights ? itemInfo->first(itemLight, nullptr) : nullptr; light != nullptr;
         light = itemInfo->next(light)) {
        // Every light is illuminated, the skipped ones too.
        double direction[3] = {0, 0, 0};
        double colour[3] = {0, 0, 0};
        sample.illuminate(light, at, direction, colour);
        double lightAt[3] = {0, 0, 0};
        itemInfo->param(light, itemWorldPosition, currentTime, lightAt);
        const int lightFlags = lightInfo->flags(light);
        const double range = lightInfo->range(light);
        const int type = lightInfo->type(light);

        if ((lightFlags & lightSkippedByDiffuse) != 0) continue;
        const double cosine = -normal.dot(Vector(direction[0], direction[1], direction[2]));
        if (cosine < 0) continue;
        const double dc = sample.diffuse * cosine;

        double f = currentBrightness;
        if (type != lightDistant) {
            const float d = static_cast<float>(
                (position - Vector(lightAt[0], lightAt[1], lightAt[2])).length());
            f = falloffFactor(d);
            if ((lightFlags & lightLimitedRange) != 0) {
                // Kept as the suite has always lit: the colour grows toward the range and turns
                // negative beyond it.
                const double q = 1 - d / (range != 0 ? range : smallestRange);
                if (q != 0) {
                    for (double& c : colour) c /= q;
                }
            }
        }
        for (int i = 0; i < 3; ++i) sum[i] += k[i] * colour[i] * f * dc;
    }

    double ambient[3] = {0, 0, 0};
    if (hasLights) lightInfo->ambient(currentTime, ambient);
    const double b = currentBrightness;
    const double d = sample.diffuse;
    const double luminosity = sample.luminosity;
    for (int i = 0; i < 3; ++i) {
        sample.color[i] = sum[i] + b * d * ambient[i] * k[i] + k[i] * luminosity;
    }
    sample.diffuse = 0.0;
    sample.luminosity = 1.0;
}

}  // namespace

IlluminationSettings& illuminationSettings(void* instance) { return Illumination::of(instance); }

// ---- Activation: the only names that leave this file ------------------------------------------

int activateIlluminationHandler(int version, GlobalFunc* globalFunc, void* local,
                                void* /*serverData*/) {
    return activateHandler(acceptsExactly(2), version, globalFunc, local, &illuminationCallbacks);
}
