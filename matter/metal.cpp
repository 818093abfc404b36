// VelaMatter_Metal: metal with blurred reflection. Where the surface mirrors, the shader traces the
// mirrored ray itself, as one ray or a blurred bundle, tints what it sees with the surface colour
// or a solid colour, and mixes it into the surface colour by the mirror value. It then hands the
// host a mirror of 0, so the host adds no reflection of its own.
#include <cstdint>

#include "landscape/probe_service.h"
#include "library/boundary.h"
#include "library/color.h"
#include "library/envelope_ref.h"
#include "library/instance_callbacks.h"
#include "library/module_frame.h"
#include "library/preview_swatch.h"
#include "library/scene_helpers.h"
#include "library/settings_io.h"
#include "library/text.h"
#include "library/vector.h"
#include "matter/blurred_trace.h"
#include "matter/material.h"
#include "matter/matter.h"
#include "matter/metal.h"
#include "water/crossing_list.h"

// ---- Instance record --------------------------------------------------------------------------

void MetalShader::settleCurrentValues(float frameSpread, Color frameTint) {
    currentSpread = frameSpread;
    currentTint = frameTint.toUnit().clamp();
}

void MetalShader::copyFrom(const MetalShader& from) {
    if (&from == this) return;
    tintMode = from.tintMode;
    blurring = from.blurring;
    samples = from.samples;
    spread = from.spread;
    spreadEnvelope = from.spreadEnvelope;
    colourEnvelope = from.colourEnvelope;
    tintColour = from.tintColour;
    comment = from.comment;
    currentTint = from.currentTint;
    currentSpread = from.currentSpread;
}

// ---- Settings block: save, then load, record for record ---------------------------------------

// Tint mode, blurring, samples, spread (float bits), the tint colour's three channels as whole
// numbers, the spread envelope's present flag and block, the colour envelope's, then the comment
// in a 256-byte record.
void MetalShader::save(const SaveStream* out) const {
    writeWord(int{tintMode}, out);
    writeWord(int{blurring}, out);
    writeWord(int{samples}, out);
    writeWord(spread, out);
    writeColourWords(tintColour, out);
    writeWord(spreadEnvelope.hasEnvelope() ? 1 : 0, out);
    spreadEnvelope.save(out);
    writeWord(colourEnvelope.hasEnvelope() ? 1 : 0, out);
    colourEnvelope.save(out);
    writeComment(comment, metalCommentRecord, out);
}

// A flag of 0 takes away the envelope the instance held.
void MetalShader::load(const LoadStream* in) {
    WordReader block(in);
    block >> tintMode >> blurring >> samples >> spread;
    readColourWords(block, tintColour);
    bool present = false;
    if (block.flag(present)) spreadEnvelope.loadWhen(present, in);
    if (block.flag(present)) colourEnvelope.loadWhen(present, in);
    block.comment(comment, metalCommentRecord);
}

// ---- Per frame and per sample -----------------------------------------------------------------

void MetalShader::newTime(double time) {
    float frameSpread = spread;
    if (spreadEnvelope.hasEnvelope()) {
        double value = spread;
        spreadEnvelope.evaluate(time, value);
        frameSpread = static_cast<float>(value);
    }
    Color frameTint = tintColour;
    if (colourEnvelope.hasEnvelope()) {
        double value[3] = {tintColour.r, tintColour.g, tintColour.b};
        colourEnvelope.evaluate(time, value);
        frameTint = {static_cast<float>(value[0]), static_cast<float>(value[1]),
                     static_cast<float>(value[2]), byteScale};
    }
    settleCurrentValues(frameSpread, frameTint);
}

void MetalShader::evaluate(ShadingSample& s) const {
    if (probeInFlight(hostGlobalFunc)) return;
    const bool preview = previewDrawing();
    if (!preview && !isSceneObject(hostGlobalFunc, s.objectId)) return;

    const double m = s.mirror;
    if (m != 0) {
        const Vector normal = vectorOf(s.worldNormal);
        Vector R = normal;
        if (!preview) {
            Vector V = vectorOf(s.worldPosition) - vectorOf(s.raySource);
            V.normalize();
            V.reflect(R, &normal, s.cosine);
        }
        double direction[3];
        R.get(direction);
        CrossingList::add(s.pixelX, s.pixelY, s.worldPosition, direction, s.worldPosition,
                          blurring != 0, currentSpread, samples);
        Color Q = blurredTrace(blurring != 0, samples, currentSpread, s, R);
        if (tintMode == tintSolid) {
            Q *= currentTint;
        } else if (tintMode == tintFromSurface) {
            Q *= colorOf(s.color);
        }
        const float reflected[3] = {Q.r, Q.g, Q.b};
        for (int c = 0; c < 3; ++c) s.color[c] = s.color[c] * (1 - m) + reflected[c] * m;
    }
    // The reflection is in the colour now: the host must not add its own.
    s.mirror = 0;
}

namespace {

// ---- Callbacks and their table ----------------------------------------------------------------

using Metal = ShaderCallbacks<MetalShader>;

int flags(void*) {
    return metalFlags;
}
const char* description(void*) {
    return metalDescription;
}

const ShaderHandler metalCallbacks = {
    Metal::create,       Metal::destroy,       Metal::copy,    Metal::load,     Metal::save,
    nullCallback<void*>, emptyFunction<void*>, Metal::newTime, Metal::evaluate, flags,
    description};

}  // namespace

// ---- Activation: the only names that leave this file ------------------------------------------

int activateMetalHandler(int version, GlobalFunc* globalFunc, void* local, void* /*serverData*/) {
    return activateHandler(acceptsExactly(2), version, globalFunc, local, &metalCallbacks);
}
