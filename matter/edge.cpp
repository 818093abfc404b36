// VelaMatter_Edge: edge transparency and shadow. The edge profile scales the surface's
// transparency by how far the point lies towards the silhouette, a curve that a noise term and a
// colour term move. The edge shadow relights the surface, for camera rays, from a point pushed out
// along the normal by a distance that a second noise and colour term modulate, and hands the host
// a self-lit surface.
#include <cmath>
#include <cstdint>
#include <memory>

#include "landscape/noise.h"
#include "landscape/probe_service.h"
#include "library/acquired_global.h"
#include "library/boundary.h"
#include "library/curves.h"
#include "library/envelope_ref.h"
#include "library/instance_callbacks.h"
#include "library/module_frame.h"
#include "library/preview_swatch.h"
#include "library/settings_io.h"
#include "library/text.h"
#include "library/vector.h"
#include "matter/edge.h"
#include "matter/material.h"
#include "matter/matter.h"

// ---- Instance record --------------------------------------------------------------------------

EdgeShader::EdgeShader(GlobalFunc* gf)
    : profileEnvelope(gf),
      profileNoiseEnvelope(gf),
      profileColourEnvelope(gf),
      shadowEnvelope(gf),
      shadowNoiseEnvelope(gf),
      shadowColourEnvelope(gf),
      itemInfo(gf, itemInfoGlobal),
      lightInfo(gf, lightInfo2Global) {}

// The destination keeps the host tables its own creation acquired, and gets noise tables of its
// own.
void EdgeShader::copyFrom(const EdgeShader& from) {
    if (&from == this) return;
    profileAmount = from.profileAmount;
    profileBlur = from.profileBlur;
    profile = from.profile;
    shadowAmount = from.shadowAmount;
    shadow = from.shadow;
    profileEnvelope = from.profileEnvelope;
    profileNoiseEnvelope = from.profileNoiseEnvelope;
    profileColourEnvelope = from.profileColourEnvelope;
    shadowEnvelope = from.shadowEnvelope;
    shadowNoiseEnvelope = from.shadowNoiseEnvelope;
    shadowColourEnvelope = from.shadowColourEnvelope;
    comment = from.comment;
    frameTime = from.frameTime;
    currentProfileAmount = from.currentProfileAmount;
    currentProfileBlur = from.currentProfileBlur;
    currentShadowAmount = from.currentShadowAmount;
    currentProfile = from.currentProfile;
    currentShadow = from.currentShadow;
    cameraPosition = from.cameraPosition;
    cameraKnown = from.cameraKnown;
}

// ---- Settings block: save, then load, record for record ---------------------------------------

// The seventeen settings as words (floats as bits, the 16-bit ones widened): the profile's amount,
// blur, colour active and influence, noise active, influence, roughness, scale and world flag,
// then the shadow's the same without a blur; the comment in a 512-byte record; then each
// envelope's present flag and block.
void EdgeShader::save(const SaveStream* out) const {
    const auto writeTerm = [out](const TermSettings& t) {
        writeWord(int{t.colourActive}, out);
        writeWord(t.colourInfluence, out);
        writeWord(int{t.noiseActive}, out);
        writeWord(t.noiseInfluence, out);
        writeWord(t.roughness, out);
        writeWord(t.scale, out);
        writeWord(int{t.worldCoordinates}, out);
    };
    writeWord(profileAmount, out);
    writeWord(profileBlur, out);
    writeTerm(profile);
    writeWord(shadowAmount, out);
    writeTerm(shadow);
    writeComment(comment, edgeCommentRecord, out);
    for (const EnvelopeRef* envelope :
         {&profileEnvelope, &profileNoiseEnvelope, &profileColourEnvelope, &shadowEnvelope,
          &shadowNoiseEnvelope, &shadowColourEnvelope}) {
        writeWord(envelope->hasEnvelope() ? 1 : 0, out);
        envelope->save(out);
    }
}

// A flag of 0 leaves the envelope the instance held.
void EdgeShader::load(const LoadStream* in) {
    WordReader block(in);
    const auto readTerm = [&block](TermSettings& t) {
        block >> t.colourActive >> t.colourInfluence >> t.noiseActive >> t.noiseInfluence >>
            t.roughness >> t.scale >> t.worldCoordinates;
    };
    block >> profileAmount >> profileBlur;
    readTerm(profile);
    block >> shadowAmount;
    readTerm(shadow);
    block.comment(comment, edgeCommentRecord);
    for (EnvelopeRef* envelope : {&profileEnvelope, &profileNoiseEnvelope, &profileColourEnvelope,
                                  &shadowEnvelope, &shadowNoiseEnvelope, &shadowColourEnvelope}) {
        bool present = false;
        if (block.flag(present) && present) envelope->load(in);
    }
}

// ---- Per frame --------------------------------------------------------------------------------

CurrentTerm EdgeShader::currentTerm(const TermSettings& settings, const EnvelopeRef& noiseEnvelope,
                                    const EnvelopeRef& colourEnvelope, double time) const {
    CurrentTerm t;
    double noise[3] = {settings.noiseInfluence, settings.roughness, settings.scale};
    noiseEnvelope.evaluate(time, noise);  // nothing without an envelope
    double colour = settings.colourInfluence;
    colourEnvelope.evaluate(time, colour);
    t.noiseInfluence = static_cast<float>(noise[0]);
    t.roughness = static_cast<float>(noise[1]);
    t.scale = static_cast<float>(noise[2]);
    t.colourInfluence = static_cast<float>(colour);
    if (settings.noiseActive != 0) {
        t.table.reset(fractalTableCreate(2.0, (1.0 - t.roughness) * 2.0, edgeOctaves));
    }
    return t;
}

void EdgeShader::newTime(double time) {
    frameTime = time;
    double amountAndBlur[2] = {profileAmount, profileBlur};
    profileEnvelope.evaluate(time, amountAndBlur);
    currentProfileAmount = static_cast<float>(amountAndBlur[0]);
    currentProfileBlur = static_cast<float>(amountAndBlur[1]);
    double amount = shadowAmount;
    shadowEnvelope.evaluate(time, amount);
    currentShadowAmount = static_cast<float>(amount);
    cameraKnown = firstCameraPosition(itemInfo.get(), time, cameraPosition);
    // The old tables go before the new ones are built.
    currentProfile.table.reset();
    currentShadow.table.reset();
    currentProfile = currentTerm(profile, profileNoiseEnvelope, profileColourEnvelope, time);
    currentShadow = currentTerm(shadow, shadowNoiseEnvelope, shadowColourEnvelope, time);
}

// ---- Per sample -------------------------------------------------------------------------------

// The noise and the colour average, each weighted by its influence, over the sum of the
// influences; 0 when that sum is 0.
double EdgeShader::term(const TermSettings& settings, const CurrentTerm& values,
                        const ShadingSample& s) const {
    double weight = 0, sum = 0;
    if (settings.noiseActive != 0) {
        Vector p = vectorOf(settings.worldCoordinates != 0 ? s.worldPosition : s.objectPosition);
        const double scale = values.scale;
        p /= &scale;
        sum = fractalSum(values.table.get(), p) * values.noiseInfluence;
        weight = values.noiseInfluence;
    }
    if (settings.colourActive != 0) {
        // A third as the double, not Color::average's float.
        sum += (s.color[0] + s.color[1] + s.color[2]) * 0.3333333333333333 * values.colourInfluence;
        weight += values.colourInfluence;
    }
    return weight != 0 ? sum / weight : 0;
}

void EdgeShader::evaluate(ShadingSample& s) const {
    if (probeInFlight(hostGlobalFunc)) return;
    applyProfile(s);
    if (currentShadowAmount != 0 && fromCamera(s, cameraKnown, cameraPosition)) shadowPass(s);
}

void EdgeShader::applyProfile(ShadingSample& s) const {
    float a = std::fabs(static_cast<float>(s.cosine));
    if (a > 1.0f) a = 1.0f;
    const float e = std::sin(std::acos(a));
    const double f = term(profile, currentProfile, s);
    const double v = e + (f + 1) * currentProfileAmount * 0.01;
    // A NaN here (a NaN cosine, a value that is not finite) leaves the transparency as it came.
    if (!std::isnan(v)) {
        const double r = rampBetween(v, 1 - currentProfileBlur * 0.1, 1.0, 0, 1);
        double g = gainCurve(r, 0.8);
        if (!std::isnan(g)) {
            if (g > 1) g = 1;
            if (g < 0) g = 0;
            s.transparency *= g;
        }
    }
}

// The surface lit from a point pushed out along the normal, then handed over as self-lit.
void EdgeShader::shadowPass(ShadingSample& s) const {
    const double f = term(shadow, currentShadow, s);
    double k = (f + 1) * currentShadowAmount * 0.5;
    if (!(k > 0)) k = 0;  // a NaN too: the lights are then asked at the point itself
    const Vector normal = vectorOf(s.worldNormal);
    const Vector P = vectorOf(s.worldPosition) + normal * k;
    Vector n = normal;
    n.normalize();
    double acc[3] = {0, 0, 0};
    forEachLight(itemInfo.get(), lightInfo.get(), previewDrawing(), [&](ItemId light) {
        const LightAt A = illuminateAt(s, light, P);
        if (skippedByDiffuse(lightInfo.get(), light)) return;
        // Not d < 0: a light with no direction gives NaN, which adds nothing either.
        const double d = facing(n, A.direction);
        if (!(d >= 0)) return;
        for (int c = 0; c < 3; ++c) acc[c] += s.color[c] * (d * s.diffuse) * A.colour[c];
    });
    double ambient[3] = {0, 0, 0};
    if (lightInfo) lightInfo->ambient(frameTime, ambient);
    for (int c = 0; c < 3; ++c) {
        s.color[c] = s.color[c] * (ambient[c] * s.diffuse + s.luminosity) + acc[c];
    }
    s.luminosity = 1.0;
    s.diffuse = 0;
}

namespace {

// ---- Callbacks and their table ----------------------------------------------------------------

using Edge = ShaderCallbacks<EdgeShader>;

int flags(void*) {
    return edgeFlags;
}
const char* description(void*) {
    return edgeDescription;
}

const ShaderHandler edgeCallbacks = {
    Edge::create,        Edge::destroy,        Edge::copy,    Edge::load,     Edge::save,
    nullCallback<void*>, emptyFunction<void*>, Edge::newTime, Edge::evaluate, flags,
    description};

}  // namespace

// ---- Activation: the only names that leave this file ------------------------------------------

int activateEdgeHandler(int version, GlobalFunc* globalFunc, void* local, void* /*serverData*/) {
    return activateHandler(acceptsExactly(2), version, globalFunc, local, &edgeCallbacks);
}
