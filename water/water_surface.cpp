// VelaWater_WaterSurface: the surface of water, seen from above or from below. Every sample's
// light is split by the Fresnel term between the host's mirror and a ray the shader sends on
// through the surface itself (refracted, or mirrored where no refraction is possible), whose
// colour is mixed in self-lit. The crossing is recorded for the pixel first, so that Submerge on
// the same surface fogs along the same bent ray. With "Stain underneath" on, the surface marks
// the probes that pass through it, as the Stain shader does.
#include <cmath>

#include "landscape/fresnel.h"
#include "landscape/probe_service.h"
#include "landscape/refraction.h"
#include "library/boundary.h"
#include "library/envelope_ref.h"
#include "library/instance_callbacks.h"
#include "library/module_frame.h"
#include "library/scene_helpers.h"
#include "library/settings_io.h"
#include "library/small_math.h"
#include "library/text.h"
#include "library/vector.h"
#include "water/crossing_list.h"
#include "water/water.h"
#include "water/water_surface.h"

namespace {

constexpr int waterSurfaceLineLength = 256;

// ---- Instance record --------------------------------------------------------------------------

class WaterSurfaceShader : public WaterSurfaceSettings {
public:
    explicit WaterSurfaceShader(GlobalFunc* gf) : WaterSurfaceSettings(gf), globalFunc(gf) {}

    void copyFrom(const WaterSurfaceShader& from);
    void save(const SaveStream* out) const;
    void load(const LoadStream* in);
    void newTime(double time);
    void evaluate(ShadingSample& s) const;

    float currentIndex = 1.0f;

private:
    GlobalFunc* const globalFunc;
};

void WaterSurfaceShader::copyFrom(const WaterSurfaceShader& from) {
    if (&from == this) return;
    comment = from.comment;
    indexOfRefraction = from.indexOfRefraction;
    stainUnderneath = from.stainUnderneath;
    surface = from.surface;
    indexEnvelope = from.indexEnvelope;
    currentIndex = from.currentIndex;
}

// ---- Settings block: save, then load, record for record ---------------------------------------

// "stain surface index envelope-flag", the comment alone (no "//"), the envelope's block: text
// lines of 256 bytes.
void WaterSurfaceShader::save(const SaveStream* out) const {
    LineWriter line(out);
    line << int(stainUnderneath) << int(surface) << indexOfRefraction
         << indexEnvelope.hasEnvelope();
    line.send(waterSurfaceLineLength);
    line.text(comment).send(waterSurfaceLineLength);
    indexEnvelope.save(out);
}

void WaterSurfaceShader::load(const LoadStream* in) {
    LineReader line(in);
    short stain = stainUnderneath, side = surface, hasEnvelope = 0;
    line.next(waterSurfaceLineLength) >> stain >> side >> indexOfRefraction >> hasEnvelope;
    stainUnderneath = stain != 0 ? 1 : 0;
    surface = side != 0 ? lookingOutOfWater : lookingIntoWater;
    // A flag that did not parse says nothing of what follows: no envelope block is read for it.
    const bool flagRead = !line.failed();
    comment = line.next(waterSurfaceLineLength).firstLine();
    if (flagRead) indexEnvelope.loadWhen(hasEnvelope != 0, in);
}

// ---- Callbacks and their table ----------------------------------------------------------------

using WaterSurface = ShaderCallbacks<WaterSurfaceShader>;

int flags(void*) {
    return shaderColor | shaderLuminosity | shaderDiffuse | shaderMirror | shaderTransparency |
           shaderRefractiveIndex | shaderTracesRays;
}
const char* describe(void*) {
    return waterSurfaceDescription;
}

const ShaderHandler waterSurfaceCallbacks = {WaterSurface::create,
                                             WaterSurface::destroy,
                                             WaterSurface::copy,
                                             WaterSurface::load,
                                             WaterSurface::save,
                                             nullCallback,
                                             emptyFunction,
                                             WaterSurface::newTime,
                                             WaterSurface::evaluate,
                                             flags,
                                             describe};

// ---- Algorithm: the frame's index -------------------------------------------------------------

// An index of 0 or less, or none at all, would bend by an infinite or negative ratio: the water
// then bends nothing.
float usableIndex(float index) {
    return index > 0 && std::isfinite(index) ? index : 1.0f;
}

void WaterSurfaceShader::newTime(double time) {
    double index = indexOfRefraction;
    if (indexEnvelope.hasEnvelope()) indexEnvelope.evaluate(time, index);
    currentIndex = usableIndex(static_cast<float>(index));
    CrossingList::clear();
}

// ---- Algorithm: one sample --------------------------------------------------------------------

Vector vectorOf(const double v[3]) {
    return {v[0], v[1], v[2]};
}

void WaterSurfaceShader::evaluate(ShadingSample& s) const {
    const auto* services =
        static_cast<const ProbeService*>(globalFunc(velaServicesGlobal, globalTransient));
    if (services != nullptr && services->probeActive()) {
        if (stainUnderneath != 0) services->setHit(1);
        return;
    }

    // The angles in single precision. A cosine below 0, or none at all, is taken as 0.
    const float ratio = surface == lookingIntoWater ? 1 / currentIndex : currentIndex;
    const float c = clamp(static_cast<float>(s.cosine), 0, 1);
    const float incidence = std::acos(c);
    const float sinI = std::sin(incidence);
    const float sinT = sinI * ratio;
    const bool totalReflection = sinT > 1;
    const float refraction = totalReflection ? 0 : std::asin(sinT);
    const double T = s.transparency;

    if (!isSceneObject(globalFunc, s.objectId)) {
        // Nothing is traced: the host's mirror and transparency carry the split. Beyond the
        // critical angle there is no split to give, and the surface shows nothing.
        if (totalReflection) {
            s.mirror = 0;
            s.transparency = 0;
            s.luminosity = 0;
            return;
        }
        const float Fr = fresnel(incidence, refraction);
        s.mirror = clamp(static_cast<float>(Fr * T), 0, 1);
        s.transparency = clamp(static_cast<float>((1 - Fr) * T), 0, 1);
        s.luminosity = s.transparency;
        s.diffuse = s.diffuse * (1 - s.transparency);
        return;
    }

    const Vector position = vectorOf(s.worldPosition), n = vectorOf(s.worldNormal);
    float Fr = 0;
    Vector d;
    if (totalReflection) {
        // The mirrored ray is the shader's own; the host's mirror gets none of the light.
        Vector incoming = position - vectorOf(s.raySource);
        incoming.normalize();
        incoming.reflect(d, &n, c);
    } else {
        Fr = fresnel(incidence, refraction);
        Vector e = vectorOf(s.raySource) - position;
        e.normalize();
        d = refractedDirection(e, n, c, sinI, sinT, std::cos(refraction));
    }

    double through[3];
    d.get(through);
    CrossingList::add(s.pixelX, s.pixelY, s.worldPosition, through, s.worldPosition, 0, 0, 0);
    double traced[3] = {0, 0, 0};
    if (s.trace != nullptr) s.trace(s.worldPosition, through, traced);

    s.mirror = clamp(static_cast<float>(Fr * T), 0, 1);
    const double t = clamp(static_cast<float>((1 - Fr) * T), 0, 1);
    for (int i = 0; i < 3; ++i) s.color[i] = t * traced[i] + (1 - t) * s.color[i];
    s.luminosity = t;
    s.diffuse = (1 - t) * s.diffuse;
    s.transparency = 0;
    s.refractiveIndex = 1.0;
}

}  // namespace

// ---- Activation: the only names that leave this file ------------------------------------------

int activateWaterSurfaceHandler(int version, GlobalFunc* globalFunc, void* local,
                                void* /*serverData*/) {
    return activateHandler(acceptsExactly(2), version, globalFunc, local, &waterSurfaceCallbacks);
}

WaterSurfaceSettings& waterSurfaceSettings(void* instance) {
    return WaterSurface::of(instance);
}
