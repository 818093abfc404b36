// VelaLight_Beam, the shader: surfaces that glow like a beam of light in fog. Each sample casts a
// ray on along the view direction from just beyond the surface; the distance to the next surface
// (for a closed object, its thickness along the view ray) times the colour of one chosen light,
// gamma-encoded and weighted by the fog's colour and density, is added to the colour and the
// luminosity and taken from the transparency. Where the object is thick it glows brighter and
// hides more of what lies behind it.
#include <cmath>

#include "library/color.h"
#include "library/curves.h"
#include "library/envelope_ref.h"
#include "library/instance_callbacks.h"
#include "library/module_frame.h"
#include "library/scene_helpers.h"
#include "library/settings_io.h"
#include "library/small_math.h"
#include "library/text.h"
#include "library/vector.h"
#include "light/beam.h"
#include "light/light.h"

namespace {

// The cast starts this far beyond the surface, in single precision as the suite has it.
constexpr float beyondSurface = 0.003f;
// A cast that meets nothing counts as this thick: every beam saturates.
constexpr double nothingHit = 10000000;
// A thickness of 250 gives the light's full colour.
constexpr double perThickness = 0.004;

// ---- Instance record --------------------------------------------------------------------------

// The settings, then what each new-time finds for the samples of its frame.
class BeamShader : public BeamShaderSettings {
public:
    explicit BeamShader(GlobalFunc* gf) : BeamShaderSettings(gf), globalFunc(gf) {}

    void copyFrom(const BeamShader& from);
    void save(const SaveStream* out) const;
    void load(const LoadStream* in);
    void newTime(double time);
    void evaluate(ShadingSample& sample) const;

    Color currentFogColour{0, 0, 0, unitScale};
    Color lightColour{0, 0, 0, unitScale};  // found anew at every new-time, else kept
    float currentDensity = 0;

private:
    // The module's, for the lookups of new-time and evaluate; no table is held.
    GlobalFunc* const globalFunc;
};

void BeamShader::copyFrom(const BeamShader& from) {
    if (&from == this) return;
    density = from.density;
    fogColour = from.fogColour;
    densityEnvelope = from.densityEnvelope;
    colourEnvelope = from.colourEnvelope;
    comment = from.comment;
    lightName = from.lightName;
    currentFogColour = from.currentFogColour;
    lightColour = from.lightColour;
    currentDensity = from.currentDensity;
}

// ---- Settings block: save, then load, record for record ---------------------------------------

// The fog line the Beam filter opens its block with, "//" and the comment, "//" and the light
// name, the present envelopes' blocks, density first: text lines of 512 bytes. The light colour
// is not kept: the next new-time finds it again.
void BeamShader::save(const SaveStream* out) const {
    LineWriter line(out);
    writeFogLine(line, density, fogColour, densityEnvelope.hasEnvelope(),
                 colourEnvelope.hasEnvelope());
    line.comment(comment).send(beamLineLength);
    line.comment(lightName).send(beamLineLength);
    densityEnvelope.save(out);
    colourEnvelope.save(out);
}

void BeamShader::load(const LoadStream* in) {
    LineReader line(in);
    const FogLineFlags present = readFogLine(line, density, fogColour);
    comment = line.next(beamLineLength).comment();
    lightName = line.next(beamLineLength).comment();
    densityEnvelope.loadWhen(present.densityEnvelope, in);
    colourEnvelope.loadWhen(present.colourEnvelope, in);
}

// ---- Callbacks and their table ----------------------------------------------------------------

using Beam = ShaderCallbacks<BeamShader>;

constexpr int (*beamShaderNewTime)(void*, int, double) = Beam::newTime;
constexpr void (*beamShaderEvaluate)(void*, ShadingSample*) = Beam::evaluate;
int beamShaderFlags(void*) {
    return shaderColor | shaderLuminosity | shaderTransparency | shaderTracesRays;
}

const ShaderHandler3 beamShaderCallbacks = {
    {Beam::create, Beam::destroy, Beam::copy, Beam::load, Beam::save, nullCallback, emptyFunction,
     beamShaderNewTime, beamShaderEvaluate, beamShaderFlags, beamDescLine},
    nullCallback,
    emptyFunction};

// ---- Algorithm: the frame's values --------------------------------------------------------------

// The light is the first in scene order whose name holds the light name, case counting; its
// flags and type do not matter. Without a match, or without the host's tables, the colour found
// before stays.
void BeamShader::newTime(double time) {
    currentDensity = densityAt(time, density, densityEnvelope);
    currentFogColour = fogColourAt(time, fogColour, colourEnvelope);

    const auto* itemInfo =
        static_cast<const LWItemInfo*>(globalFunc(itemInfoGlobal, globalTransient));
    const auto* lightInfo =
        static_cast<const LightInfoFuncs*>(globalFunc(lightInfoGlobal, globalTransient));
    if (itemInfo == nullptr || lightInfo == nullptr) return;
    for (ItemId light = itemInfo->first(itemLight, nullptr); light != nullptr;
         light = itemInfo->next(light)) {
        if (lightName.occursIn(itemInfo->name(light), 0)) {
            double rgb[3] = {0, 0, 0};
            lightInfo->colour(light, time, rgb);
            lightColour = Color(static_cast<float>(rgb[0]), static_cast<float>(rgb[1]),
                                static_cast<float>(rgb[2]), unitScale);
            return;
        }
    }
}

// ---- Algorithm: one sample ----------------------------------------------------------------------

void BeamShader::evaluate(ShadingSample& sample) const {
    if (!isSceneObject(globalFunc, sample.objectId)) return;
    const Vector position(sample.worldPosition[0], sample.worldPosition[1],
                          sample.worldPosition[2]);
    Vector d = position - Vector(sample.raySource[0], sample.raySource[1], sample.raySource[2]);
    // A point at the ray source has no view direction to cast along.
    if (!(d.length() > 0)) return;
    d.normalize();
    double from[3];
    double along[3];
    (position + d * double{beyondSurface}).get(from);
    d.get(along);
    double t = sample.cast(from, along);
    if (!(t >= 0)) t = nothingHit;  // a NaN answer hits nothing too

    Color beam = lightColour * static_cast<float>(t * perThickness);
    gammaEncodeColor(&beam, &beam);
    beam = beam * (currentFogColour * currentDensity);
    beam.clamp();
    const float m = beam.average();
    sample.luminosity += m;
    sample.transparency = clamp(static_cast<float>(sample.transparency - m), 0, 1);
    sample.color[0] += beam.r;
    sample.color[1] += beam.g;
    sample.color[2] += beam.b;
}

}  // namespace

BeamShaderSettings& beamShaderSettings(void* instance) { return Beam::of(instance); }

// ---- Activation: the only names that leave this file ------------------------------------------

int activateBeamShaderHandler(int version, GlobalFunc* globalFunc, void* local,
                              void* /*serverData*/) {
    return activateHandler(acceptsExactly(3), version, globalFunc, local, &beamShaderCallbacks);
}
