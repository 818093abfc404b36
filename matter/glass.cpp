// VelaMatter_Glass: glass with refraction, blurring and edge transparency. For camera rays the
// shader makes the whole look of the surface itself: the transparency falls towards the
// silhouette (by the Fresnel term or a custom curve), the mirrored and the refracted ray are traced
// (each may be blurred), the refracted light is tinted, an optional translucency lights the
// result, and the host is handed an opaque, self-lit surface. Every other ray of the host
// (shadows, reflections, refractions) only sees a filter: the surface colour, optionally tinted,
// times a transparency that an optional edge-shadow curve changes towards the silhouette.
#include <cmath>
#include <cstdint>

#include "landscape/fresnel.h"
#include "landscape/probe_service.h"
#include "landscape/refraction.h"
#include "library/acquired_global.h"
#include "library/boundary.h"
#include "library/color.h"
#include "library/curves.h"
#include "library/envelope_ref.h"
#include "library/instance_callbacks.h"
#include "library/module_frame.h"
#include "library/preview_swatch.h"
#include "library/scene_helpers.h"
#include "library/settings_io.h"
#include "library/small_math.h"
#include "library/text.h"
#include "library/vector.h"
#include "matter/blurred_trace.h"
#include "matter/glass.h"
#include "matter/material.h"
#include "matter/matter.h"
#include "water/crossing_list.h"

namespace {

// How far the two points of the translucency step lie off the surface, along the normal.
constexpr double translucencyOffset = 0.003;

}  // namespace

// ---- Instance record --------------------------------------------------------------------------

GlassShader::GlassShader(GlobalFunc* gf)
    : tintEnvelope(gf),
      transparencySpreadEnvelope(gf),
      reflectionSpreadEnvelope(gf),
      edgeTransparencyEnvelope(gf),
      edgeShadowEnvelope(gf),
      fixedEnvelope(gf),
      scaleEnvelope(gf),
      itemInfo(gf, itemInfoGlobal),
      lightInfo(gf, lightInfo2Global) {}

// The destination keeps the host tables its own creation acquired.
void GlassShader::copyFrom(const GlassShader& from) {
    if (&from == this) return;
    tintActive = from.tintActive;
    tintSource = from.tintSource;
    transparencyBlurActive = from.transparencyBlurActive;
    transparencySamples = from.transparencySamples;
    reflectionBlurActive = from.reflectionBlurActive;
    reflectionSamples = from.reflectionSamples;
    edgeTransparencyMode = from.edgeTransparencyMode;
    edgeShadowMode = from.edgeShadowMode;
    translucencyMode = from.translucencyMode;
    transparencySpread = from.transparencySpread;
    reflectionSpread = from.reflectionSpread;
    edgeTransparency = from.edgeTransparency;
    edgeShadow = from.edgeShadow;
    translucencyFixed = from.translucencyFixed;
    translucencyScale = from.translucencyScale;
    tintColour = from.tintColour;
    tintEnvelope = from.tintEnvelope;
    transparencySpreadEnvelope = from.transparencySpreadEnvelope;
    reflectionSpreadEnvelope = from.reflectionSpreadEnvelope;
    edgeTransparencyEnvelope = from.edgeTransparencyEnvelope;
    edgeShadowEnvelope = from.edgeShadowEnvelope;
    fixedEnvelope = from.fixedEnvelope;
    scaleEnvelope = from.scaleEnvelope;
    comment = from.comment;
    current = from.current;
    currentTint = from.currentTint;
    cameraPosition = from.cameraPosition;
    cameraKnown = from.cameraKnown;
}

// ---- Settings block: save, then load, record for record ---------------------------------------

// The nine 16-bit settings as words, the ten floats as bits, the tint colour's three channels as
// whole numbers, the comment in a 512-byte record, then each envelope's present flag and block.
void GlassShader::save(const SaveStream* out) const {
    for (int word : {int{tintActive}, int{tintSource}, int{transparencyBlurActive},
                     int{transparencySamples}, int{reflectionBlurActive}, int{reflectionSamples},
                     int{edgeTransparencyMode}, int{edgeShadowMode}, int{translucencyMode}}) {
        writeWord(word, out);
    }
    for (float value : {transparencySpread, reflectionSpread, edgeTransparency.middle,
                        edgeTransparency.edge, edgeTransparency.shift, edgeShadow.middle,
                        edgeShadow.edge, edgeShadow.shift, translucencyFixed, translucencyScale}) {
        writeWord(value, out);
    }
    writeColourWords(tintColour, out);
    writeComment(comment, glassCommentRecord, out);
    for (const EnvelopeRef* envelope :
         {&tintEnvelope, &transparencySpreadEnvelope, &reflectionSpreadEnvelope,
          &edgeTransparencyEnvelope, &edgeShadowEnvelope, &fixedEnvelope, &scaleEnvelope}) {
        writeWord(envelope->hasEnvelope() ? 1 : 0, out);
        envelope->save(out);
    }
}

// A flag of 0 leaves the envelope the instance held.
void GlassShader::load(const LoadStream* in) {
    WordReader block(in);
    block >> tintActive >> tintSource >> transparencyBlurActive >> transparencySamples >>
        reflectionBlurActive >> reflectionSamples >> edgeTransparencyMode >> edgeShadowMode >>
        translucencyMode;
    block >> transparencySpread >> reflectionSpread >> edgeTransparency.middle >>
        edgeTransparency.edge >> edgeTransparency.shift >> edgeShadow.middle >> edgeShadow.edge >>
        edgeShadow.shift >> translucencyFixed >> translucencyScale;
    readColourWords(block, tintColour);
    block.comment(comment, glassCommentRecord);
    for (EnvelopeRef* envelope :
         {&tintEnvelope, &transparencySpreadEnvelope, &reflectionSpreadEnvelope,
          &edgeTransparencyEnvelope, &edgeShadowEnvelope, &fixedEnvelope, &scaleEnvelope}) {
        bool present = false;
        if (block.flag(present) && present) envelope->load(in);
    }
}

// ---- Per frame --------------------------------------------------------------------------------

namespace {

float valueAt(const EnvelopeRef& envelope, float constant, double time) {
    if (!envelope.hasEnvelope()) return constant;
    double value = constant;
    envelope.evaluate(time, value);
    return static_cast<float>(value);
}

EdgeCurve curveAt(const EnvelopeRef& envelope, const EdgeCurve& constant, double time) {
    if (!envelope.hasEnvelope()) return constant;
    double value[3] = {constant.middle, constant.edge, constant.shift};
    envelope.evaluate(time, value);
    return {static_cast<float>(value[0]), static_cast<float>(value[1]),
            static_cast<float>(value[2])};
}

}  // namespace

void GlassShader::newTime(double time) {
    current.time = static_cast<float>(time);
    Color tint = tintColour;
    if (tintEnvelope.hasEnvelope()) {
        double value[3] = {tintColour.r, tintColour.g, tintColour.b};
        tintEnvelope.evaluate(time, value);
        tint = {static_cast<float>(value[0]), static_cast<float>(value[1]),
                static_cast<float>(value[2]), byteScale};
    }
    currentTint = tint.toUnit();  // no clamp: a tint may brighten
    current.transparencySpread = valueAt(transparencySpreadEnvelope, transparencySpread, time);
    current.reflectionSpread = valueAt(reflectionSpreadEnvelope, reflectionSpread, time);
    current.fixed = valueAt(fixedEnvelope, translucencyFixed, time);
    current.scale = valueAt(scaleEnvelope, translucencyScale, time);
    current.edgeTransparency = curveAt(edgeTransparencyEnvelope, edgeTransparency, time);
    current.edgeShadow = curveAt(edgeShadowEnvelope, edgeShadow, time);

    cameraKnown = firstCameraPosition(itemInfo.get(), time, cameraPosition);
}

// ---- Per sample -------------------------------------------------------------------------------

void GlassShader::evaluate(ShadingSample& s) const {
    if (probeInFlight(hostGlobalFunc)) return;
    const bool preview = previewDrawing();
    if (!preview && !isSceneObject(hostGlobalFunc, s.objectId)) return;

    if (!(s.refractiveIndex >= 1.0)) s.refractiveIndex = 1.0;
    const double eta = s.refractiveIndex;
    const bool cameraRay = preview || fromCamera(s, cameraKnown, cameraPosition);
    Color K = colorOf(s.color);

    if (!cameraRay) {
        if (edgeShadowMode != 0) s.transparency *= current.edgeShadow.at(s.cosine);
        if (tintActive != 0) K = tinted(K, s);
        K *= static_cast<float>(s.transparency);
        s.color[0] = K.r;
        s.color[1] = K.g;
        s.color[2] = K.b;
        s.refractiveIndex = 1.0;
        return;
    }

    edgeTransparencyStep(s, eta);
    reflectionStep(s, K);
    refractionStep(s, K, eta);
    const double T = s.transparency;
    s.diffuse *= 1 - T;
    s.luminosity = clamp(static_cast<float>(s.mirror + s.luminosity + T), 0.0f, 1.0f);
    s.diffuse = clamp(static_cast<float>(s.diffuse), 0.0f, 1.0f);
    translucencyStep(s, K, preview);
    s.color[0] = K.r;
    s.color[1] = K.g;
    s.color[2] = K.b;
    s.transparency = 0;
    // The mirror keeps what the edge transparency made of it.
    s.refractiveIndex = 1.0;
}

// Towards the silhouette the glass reflects more and lets less through.
void GlassShader::edgeTransparencyStep(ShadingSample& s, double eta) const {
    if (edgeTransparencyMode == edgeCustom) {
        s.transparency *= current.edgeTransparency.at(s.cosine);
    } else if (edgeTransparencyMode == edgeFresnel) {
        float ci = static_cast<float>(heldCosine(s.cosine));
        if (ci < 0.001f) ci = 0.001f;
        const double sinT = std::sin(std::acos(heldCosine(s.cosine))) * 1.0 / eta;
        const auto thetaT = static_cast<float>(std::asin(sinT));
        const float F = fresnel(std::acos(ci), thetaT);
        const double R = gammaEncode(&F);
        s.transparency *= 1 - R;
        if (s.transparency != 1.0) s.mirror = s.mirror * R / (1 - s.transparency);
    }
}

Vector GlassShader::mirrored(const ShadingSample& s) const {
    Vector V = vectorOf(s.worldPosition) - vectorOf(s.raySource);
    V.normalize();
    const Vector normal = vectorOf(s.worldNormal);
    Vector R;
    V.reflect(R, &normal, s.cosine);
    return R;
}

namespace {

// Records the crossing, then traces along the direction with one of the two blur settings.
Color traceRecorded(ShadingSample& s, const Vector& direction, std::int16_t blurActive,
                    float spread, std::uint16_t samples) {
    double d[3];
    direction.get(d);
    CrossingList::add(s.pixelX, s.pixelY, s.worldPosition, d, s.worldPosition, blurActive != 0,
                      spread, samples);
    return blurredTrace(blurActive != 0, samples, spread, s, direction);
}

}  // namespace

void GlassShader::reflectionStep(ShadingSample& s, Color& K) const {
    const double m = s.mirror;
    if (!(m > 0)) return;
    K *= static_cast<float>(1 - m);
    const Color Q = traceRecorded(s, mirrored(s), reflectionBlurActive, current.reflectionSpread,
                                  reflectionSamples);
    K += Q * static_cast<float>(m);
}

void GlassShader::refractionStep(ShadingSample& s, Color& K, double eta) const {
    const double T = s.transparency;
    if (!(T > 0)) return;
    K *= static_cast<float>(1 - T);
    Vector D;
    Color Q;
    if (refract(1.0f, static_cast<float>(eta), D, s) != -1) {
        Q = traceRecorded(s, D, transparencyBlurActive, current.transparencySpread,
                          transparencySamples);
    } else {
        // No light gets through: what the ray meets instead is the mirrored side, traced with the
        // reflection's blur.
        Q = traceRecorded(s, mirrored(s), reflectionBlurActive, current.reflectionSpread,
                          reflectionSamples);
    }
    if (tintActive != 0) Q = tinted(Q, s);
    // Weighted by T twice: the surface's own colour keeps 1 - T, the light through it T squared.
    Q *= static_cast<float>(T);
    K += Q * static_cast<float>(T);
}

Color GlassShader::tinted(const Color& c, const ShadingSample& s) const {
    return tintSource == tintSolid ? c * currentTint : c * colorOf(s.color);
}

// Light from in front and from behind the surface, the ambient, and the surface's own
// luminosity; the host then takes the result as self-lit.
void GlassShader::translucencyStep(ShadingSample& s, Color& K, bool preview) const {
    float k = 0;
    if (translucencyMode == fixedTranslucency) k = current.fixed;
    if (translucencyMode == scaledTranslucency) {
        k = static_cast<float>(current.scale * s.transparency);
    }
    if (!(k > 0)) return;

    const Vector position = vectorOf(s.worldPosition), normal = vectorOf(s.worldNormal);
    const Vector front = position + normal * translucencyOffset;
    const Vector back = position - normal * translucencyOffset;
    Vector n = normal;
    n.normalize();
    const double diffuse = s.diffuse;
    Color acc(0, 0, 0, unitScale);
    forEachLight(itemInfo.get(), lightInfo.get(), preview, [&](ItemId light) {
        const LightAt A = illuminateAt(s, light, front);
        const LightAt B = illuminateAt(s, light, back);
        if (skippedByDiffuse(lightInfo.get(), light)) return;
        const double d = facing(n, B.direction);
        if (!std::isfinite(d)) return;
        if (d < 0) {
            acc += K * static_cast<float>(-d * diffuse * k) * colorOf(B.colour);
        } else {
            acc += K * static_cast<float>(d * diffuse) * colorOf(A.colour);
        }
    });
    if (lightInfo) {
        double ambient[3] = {0, 0, 0};
        lightInfo->ambient(current.time, ambient);
        acc += K * colorOf(ambient) * static_cast<float>(diffuse);
    }
    K = acc + K * static_cast<float>(s.luminosity);
    s.luminosity = 1.0;
    s.diffuse = 0;
}

namespace {

// ---- Callbacks and their table ----------------------------------------------------------------

using Glass = ShaderCallbacks<GlassShader>;

int flags(void*) {
    return glassFlags;
}
const char* description(void*) {
    return glassDescription;
}

const ShaderHandler glassCallbacks = {
    Glass::create,       Glass::destroy,       Glass::copy,    Glass::load,     Glass::save,
    nullCallback<void*>, emptyFunction<void*>, Glass::newTime, Glass::evaluate, flags,
    description};

}  // namespace

// ---- Activation: the only names that leave this file ------------------------------------------

int activateGlassHandler(int version, GlobalFunc* globalFunc, void* local, void* /*serverData*/) {
    return activateHandler(acceptsExactly(2), version, globalFunc, local, &glassCallbacks);
}
