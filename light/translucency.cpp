// VelaLight_Translucency: light that passes through a thin surface (a leaf, paper, a lamp shade).
// The surface lights itself from both sides: light reaching its front adds as ordinary diffuse
// light, light reaching its back adds scaled by the translucency; diffuse 0 with luminosity 1 then
// leave the host nothing more to add.
#include <cmath>

#include "library/envelope_ref.h"
#include "library/instance_callbacks.h"
#include "library/module_frame.h"
#include "library/preview_swatch.h"
#include "library/settings_io.h"
#include "library/text.h"
#include "library/vector.h"
#include "light/light.h"

namespace {

constexpr char translucencyDescription[] = "VelaLight Translucency";

constexpr int commentRecord = 256;
// The two probe points lie this far in front of and behind the surface, along the normal as the
// host gives it.
constexpr double surfaceOffset = 0.003;
// Percent to fraction, in single precision as the suite has it.
constexpr float percent = 0.01f;

// Set while an evaluate runs, for every Translucency instance of the module: the host's
// illuminate may shade this surface again, and that nested call must leave its sample alone.
unsigned char busy = 0;

// ---- Instance record --------------------------------------------------------------------------

class TranslucencyShader {
public:
    explicit TranslucencyShader(GlobalFunc* gf) : translucencyEnvelope(gf), globalFunc(gf) {}

    void copyFrom(const TranslucencyShader& from);
    void save(const SaveStream* out) const;
    void load(const LoadStream* in);
    void newTime(double time);
    void evaluate(ShadingSample& sample) const;

    float translucency = 50.0f;  // percent of the light behind let through
    EnvelopeRef translucencyEnvelope;
    String comment;
    float currentTranslucency = 0.5f;  // a fraction
    double currentTime = 0;

private:
    void light(ShadingSample& sample) const;

    GlobalFunc* const globalFunc;
};

void TranslucencyShader::copyFrom(const TranslucencyShader& from) {
    if (&from == this) return;
    translucency = from.translucency;
    translucencyEnvelope = from.translucencyEnvelope;
    comment = from.comment;
    currentTranslucency = from.currentTranslucency;
    currentTime = from.currentTime;
}

// ---- Settings block: save, then load, record for record ---------------------------------------

// The 256-byte comment, the translucency, the envelope's present flag and, when set, its block.
void TranslucencyShader::save(const SaveStream* out) const {
    writeComment(comment, commentRecord, out);
    writeWord(translucency, out);
    writeWord(translucencyEnvelope.hasEnvelope() ? 1 : 0, out);
    translucencyEnvelope.save(out);
}

// No range is checked. A flag of 0 keeps the envelope the instance has; what a block cut short
// does not hold stays as it was.
void TranslucencyShader::load(const LoadStream* in) {
    WordReader words(in);
    words.comment(comment, commentRecord) >> translucency;
    bool present = false;
    if (words.flag(present) && present) translucencyEnvelope.load(in);
}

// ---- Callbacks and their table ----------------------------------------------------------------

using Translucency = ShaderCallbacks<TranslucencyShader>;

// The transparency bit is announced, as the host has always been told, though it is never
// written.
int flags(void*) {
    return shaderColor | shaderLuminosity | shaderDiffuse | shaderTransparency;
}
const char* description(void*) {
    return translucencyDescription;
}

// Eleven slots at every version it takes: a longer table keeps what the host put in the rest.
const ShaderHandler translucencyCallbacks = {Translucency::create,
                                             Translucency::destroy,
                                             Translucency::copy,
                                             Translucency::load,
                                             Translucency::save,
                                             nullCallback,
                                             emptyFunction,
                                             Translucency::newTime,
                                             Translucency::evaluate,
                                             flags,
                                             description};

// ---- Algorithm: the frame's values --------------------------------------------------------------

void TranslucencyShader::newTime(double time) {
    currentTime = time;
    double value[3] = {translucency, 0, 0};
    translucencyEnvelope.evaluate(time, value);
    currentTranslucency = static_cast<float>(value[0]);
    currentTranslucency = currentTranslucency * percent;
}

// ---- Algorithm: one sample ----------------------------------------------------------------------

// Clears the busy flag on every way out, an exception from a host call included.
class BusyScope {
public:
    BusyScope() { busy = 1; }
    ~BusyScope() { busy = 0; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
};

void TranslucencyShader::evaluate(ShadingSample& sample) const {
    if (busy != 0) return;
    const BusyScope scope;
    light(sample);
}

void TranslucencyShader::light(ShadingSample& sample) const {
    // A swatch lights its sphere with one fixed light: the scene's first light stands for it.
    const bool preview = previewDrawing();
    if (currentTranslucency == 0.0f) return;
    const auto* itemInfo =
        static_cast<const LWItemInfo*>(globalFunc(itemInfo2Global, globalTransient));
    const auto* lightInfo =
        static_cast<const LightInfoFuncs*>(globalFunc(lightInfo2Global, globalTransient));
    // Without the host's tables the host's own lighting stays.
    if (itemInfo == nullptr || lightInfo == nullptr) return;

    const Vector p(sample.worldPosition[0], sample.worldPosition[1], sample.worldPosition[2]);
    const Vector n(sample.worldNormal[0], sample.worldNormal[1], sample.worldNormal[2]);
    double front[3];
    double back[3];
    (p + n * surfaceOffset).get(front);
    (p - n * surfaceOffset).get(back);
    Vector unitNormal = n;
    unitNormal.normalize();  // a zero normal stays zero, and no light adds anything
    const double k[3] = {sample.color[0], sample.color[1], sample.color[2]};
    double sum[3] = {0, 0, 0};

    ItemId next = nullptr;
    for (ItemId light = itemInfo->first(itemLight, nullptr); light != nullptr; light = next) {
        // Both calls for every light, the skipped ones too; the back call's direction is used.
        // A host that answers "unlit" without writing them leaves zeros.
        double direction[3] = {0, 0, 0};
        double frontColour[3] = {0, 0, 0};
        double backColour[3] = {0, 0, 0};
        sample.illuminate(light, front, direction, frontColour);
        direction[0] = direction[1] = direction[2] = 0;
        sample.illuminate(light, back, direction, backColour);
        const int lightFlags = lightInfo->flags(light);
        next = preview ? nullptr : itemInfo->next(light);

        if ((lightFlags & lightSkippedByDiffuse) != 0) continue;
        Vector towards(-direction[0], -direction[1], -direction[2]);
        const double length = towards.length();
        // A light at the point, or a direction that is no number, gives no side to light.
        if (!(length > 0) || !std::isfinite(length)) continue;
        towards.normalize();
        const double d = unitNormal.dot(towards);
        const double dd = d * sample.diffuse;
        for (int i = 0; i < 3; ++i) {
            if (d >= 0) {
                sum[i] += k[i] * frontColour[i] * dd;
            } else {
                sum[i] += k[i] * backColour[i] * -(dd * currentTranslucency);
            }
        }
    }

    double ambient[3] = {0, 0, 0};
    lightInfo->ambient(currentTime, ambient);
    const double diffuse = sample.diffuse;
    const double luminosity = sample.luminosity;
    for (int i = 0; i < 3; ++i) {
        sample.color[i] = ambient[i] * k[i] * diffuse + sum[i] + k[i] * luminosity;
    }
    sample.diffuse = 0.0;
    sample.luminosity = 1.0;
}

}  // namespace

// ---- Activation: the only names that leave this file ------------------------------------------

int activateTranslucencyHandler(int version, GlobalFunc* globalFunc, void* local,
                                void* /*serverData*/) {
    return activateHandler(acceptsFrom(3), version, globalFunc, local, &translucencyCallbacks);
}

int activateTranslucencyPanel(int version, GlobalFunc* globalFunc, void* instance,
                              void* /*serverData*/) {
    return activateInterface(panelRule(), version, globalFunc, instance, nullptr);
}
