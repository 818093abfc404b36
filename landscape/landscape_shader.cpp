// VelaLandscape_Landscape: whether a terrain's layer is there at each shaded point. Up to six
// terms score the point (height, slope, positional noise, shape noise, the surface's own colour
// or transparency, a stain probe towards the camera); their mix, weighted by influence, sets the
// transparency by a soft threshold: opaque below zero, clear above.
#include <cmath>

#include "landscape/landscape.h"
#include "landscape/landscape_shader.h"
#include "landscape/noise.h"
#include "landscape/probe_service.h"
#include "library/boundary.h"
#include "library/curves.h"
#include "library/envelope_ref.h"
#include "library/instance_callbacks.h"
#include "library/module_frame.h"
#include "library/scene_helpers.h"
#include "library/settings_io.h"
#include "library/text.h"
#include "library/vector.h"

namespace {
constexpr int landscapeFlags = shaderTransparency | shaderTracesRays;
constexpr int commentRecord = 512;
}  // namespace

// ---- Life -------------------------------------------------------------------------------------

LandscapeShader::LandscapeShader(GlobalFunc* gf)
    : envelopes{EnvelopeRef(gf), EnvelopeRef(gf), EnvelopeRef(gf), EnvelopeRef(gf),
                EnvelopeRef(gf), EnvelopeRef(gf), EnvelopeRef(gf)} {}

LandscapeShader::~LandscapeShader() {
    freeTables();
}

void LandscapeShader::freeTables() {
    fractalTableFree(positionalTable);
    fractalTableFree(shapeTable);
    positionalTable = shapeTable = nullptr;
}

void LandscapeShader::copyFrom(const LandscapeShader& from) {
    if (&from == this) return;
    comment = from.comment;
    blur = from.blur;
    worldCoordinates = from.worldCoordinates;
    for (int i = 0; i < envelopeCount; ++i) envelopes[i] = from.envelopes[i];
    saved = from.saved;
    cameraPosition = from.cameraPosition;
    frameTime = from.frameTime;
    currentBlur = from.currentBlur;
    current = from.current;
}

// ---- Settings block: save, then load, record for record ---------------------------------------

// The groups go in their own order here, not the record's: stain, shape noise, positional noise,
// slope, image, height; the slope's and height's upside-down flags before their numbers.
void LandscapeShader::save(const SaveStream* out) const {
    auto flag = [out](unsigned char value) { writeWord(int{value}, out); };
    writeComment(comment, commentRecord, out);
    writeWord(blur, out);
    flag(worldCoordinates);
    const StainGroup& stain = saved.stain;
    flag(stain.active);
    writeWord(stain.influence, out);
    writeWord(stain.thickness, out);
    for (const NoiseGroup* noise : {&saved.shapeNoise, &saved.positionalNoise}) {
        flag(noise->active);
        for (float value :
             {noise->influence, noise->scale, noise->roughness, noise->coverage, noise->yScale}) {
            writeWord(value, out);
        }
    }
    const SlopeGroup& slope = saved.slope;
    flag(slope.active);
    flag(slope.upsideDown);
    writeWord(slope.influence, out);
    writeWord(slope.angle, out);
    const ImageGroup& image = saved.image;
    for (unsigned char value : {image.active, image.alpha, image.red, image.green, image.blue}) {
        flag(value);
    }
    writeWord(image.influence, out);
    const HeightGroup& height = saved.height;
    flag(height.active);
    flag(height.upsideDown);
    writeWord(height.height, out);
    writeWord(height.spread, out);
    writeWord(height.influence, out);
    for (const EnvelopeRef& envelope : envelopes) writeWord(envelope.hasEnvelope() ? 1 : 0, out);
    for (const EnvelopeRef& envelope : envelopes) envelope.save(out);
}

void LandscapeShader::load(const LoadStream* in) {
    WordReader block(in);
    block.comment(comment, commentRecord) >> blur >> worldCoordinates;
    StainGroup& stain = saved.stain;
    block >> stain.active >> stain.influence >> stain.thickness;
    for (NoiseGroup* noise : {&saved.shapeNoise, &saved.positionalNoise}) {
        block >> noise->active >> noise->influence >> noise->scale >> noise->roughness >>
            noise->coverage >> noise->yScale;
    }
    SlopeGroup& slope = saved.slope;
    block >> slope.active >> slope.upsideDown >> slope.influence >> slope.angle;
    ImageGroup& image = saved.image;
    block >> image.active >> image.alpha >> image.red >> image.green >> image.blue >>
        image.influence;
    HeightGroup& height = saved.height;
    block >> height.active >> height.upsideDown >> height.height >> height.spread >>
        height.influence;
    // An envelope whose word the block does not reach stays as it was.
    bool present[envelopeCount] = {};
    for (bool& word : present) {
        if (!block.flag(word)) return;
    }
    for (int i = 0; i < envelopeCount; ++i) envelopes[i].loadWhen(present[i], in);
}

// ---- Per frame --------------------------------------------------------------------------------

namespace {
// The group's saved settings, with its numbers from its envelope at the time when it has one.
template <class Group>
void currentGroup(Group& current, const Group& saved, const EnvelopeRef& envelope, double time) {
    current = saved;
    if (!envelope.hasEnvelope()) return;
    double channels[5] = {};
    envelope.evaluate(time, channels);
    current.animate(channels);
}

FractalTable* noiseTable(const NoiseGroup& noise) {
    if (noise.active == 0) return nullptr;
    return fractalTableCreate(2, (1 - double(noise.roughness)) * 2, 10);
}
}  // namespace

void LandscapeShader::newTime(double time) {
    frameTime = time;
    cameraPosition = {};
    if (hostGlobalFunc != nullptr) {
        const auto* items =
            static_cast<const LWItemInfo*>(hostGlobalFunc(itemInfoGlobal, globalTransient));
        const ItemId camera = items != nullptr ? items->first(itemCamera, nullptr) : nullptr;
        if (camera != nullptr) {
            double position[3] = {0, 0, 0};
            items->param(camera, itemWorldPosition, time, position);
            cameraPosition = {position[0], position[1], position[2]};
        }
    }
    currentBlur = blur;
    if (envelopes[blurEnvelope].hasEnvelope()) {
        double value = blur;
        envelopes[blurEnvelope].evaluate(time, value);
        currentBlur = float(value);
    }
    currentGroup(current.stain, saved.stain, envelopes[stainEnvelope], time);
    currentGroup(current.shapeNoise, saved.shapeNoise, envelopes[shapeNoiseEnvelope], time);
    currentGroup(current.positionalNoise, saved.positionalNoise, envelopes[positionalNoiseEnvelope],
                 time);
    currentGroup(current.image, saved.image, envelopes[imageEnvelope], time);
    currentGroup(current.height, saved.height, envelopes[heightEnvelope], time);
    currentGroup(current.slope, saved.slope, envelopes[slopeEnvelope], time);
    freeTables();
    positionalTable = noiseTable(current.positionalNoise);
    shapeTable = noiseTable(current.shapeNoise);
}

// ---- Algorithm: the six terms and their mix ---------------------------------------------------

namespace {
const ProbeService* probeServices() {
    return static_cast<const ProbeService*>(hostGlobalFunc(velaServicesGlobal, globalTransient));
}

// A divisor of 0 (or NaN) leaves the coordinate undivided, as Vector's division does.
double dividedBy(double value, double divisor) {
    return divisor > 0 || divisor < 0 ? value / divisor : value;
}

constexpr double degreesPerRadian = 180 / 3.141592653589793;

// Sums the terms that count: an active term of non-zero influence.
class Mix {
public:
    template <class Group>
    bool counts(const Group& group) const {
        return group.active != 0 && (group.influence > 0 || group.influence < 0);
    }
    void add(float influence, double value) {
        influences += influence;
        weighted += influence * value;
    }
    double result() const { return influences > 0 || influences < 0 ? weighted / influences : 0; }

private:
    double influences = 0;
    double weighted = 0;
};

}  // namespace

double LandscapeShader::coverage(const ShadingSample& s) const {
    Vector n(s.worldNormal[0], s.worldNormal[1], s.worldNormal[2]);
    const double* position = s.worldPosition;
    if (worldCoordinates == 0) {
        position = s.objectPosition;
        double rotation[3] = {0, 0, 0};
        accumulatedRotation(hostGlobalFunc, s.objectId, frameTime, rotation);
        const double heading = -rotation[0], pitch = -rotation[1], bank = rotation[2];
        n.rotateYRadians(&heading);
        n.rotateXRadians(&pitch);
        n.rotateZRadians(&bank);
        n.normalize();
    }
    const Vector p(position[0], position[1], position[2]);

    Mix mix;
    if (const HeightGroup& g = current.height; mix.counts(g)) {
        const double value =
            rampBetween(p.y, double(g.height) - g.spread, double(g.height) + g.spread, -1, 1);
        mix.add(g.influence, g.upsideDown != 0 ? -value : value);
    }
    if (const SlopeGroup& g = current.slope; mix.counts(g)) {
        // Held into acos's domain: the host's world normal is not renormalised, and a component
        // a hair beyond 1 must read as a floor, not NaN.
        const double cosine = -n.y < -1 ? -1 : -n.y > 1 ? 1 : -n.y;
        const double a = 180 - std::acos(cosine) * degreesPerRadian;
        const double value = rampBetween(g.angle - a, -90, 90, -1, 1);
        mix.add(g.influence, g.upsideDown != 0 ? -value : value);
    }
    if (const NoiseGroup& g = current.positionalNoise; mix.counts(g)) {
        const Vector at(dividedBy(p.x, g.scale), dividedBy(p.y, double(g.yScale) * g.scale),
                        dividedBy(p.z, g.scale));
        mix.add(g.influence, 2 * fractalSum(positionalTable, at) + g.coverage);
    }
    if (const NoiseGroup& g = current.shapeNoise; mix.counts(g)) {
        mix.add(g.influence, 2 * fractalSum(shapeTable, n) + g.coverage);
    }
    if (const ImageGroup& g = current.image; mix.counts(g)) {
        double value = 0;
        if (g.alpha != 0) value += 2 * double(float(s.transparency)) - 1;
        if (g.red != 0) value += 2 * s.color[0] - 1;
        if (g.green != 0) value += 2 * s.color[1] - 1;
        if (g.blue != 0) value += 2 * s.color[2] - 1;
        mix.add(g.influence, value);
    }
    if (const StainGroup& g = current.stain; mix.counts(g)) {
        float t = float(s.transparency);
        if (const ProbeService* services = probeServices(); services != nullptr) {
            double camera[3];
            cameraPosition.get(camera);
            if (!services->probe(s.worldPosition, s.shade, camera, &t)) t = 0;
        }
        mix.add(g.influence, rampBetween(t, 0, g.thickness, -1, 1));
    }
    return mix.result();
}

void LandscapeShader::evaluate(ShadingSample& s) const {
    // The sample being shaded is a probe's: its answer must not depend on this layer.
    if (probeInFlight(hostGlobalFunc)) return;
    // Outside the scene (a preview) there is nothing to probe through.
    if (!isSceneObject(hostGlobalFunc, s.objectId)) s.shade = nullptr;
    const double mix = coverage(s);
    s.transparency = rampBetween(mix, -double(currentBlur), currentBlur, 0, 1);
}

// ---- Callbacks and their table ----------------------------------------------------------------

namespace {
using Callbacks = ShaderCallbacks<LandscapeShader>;

int landscapeFlagsOf(void* /*instance*/) noexcept {
    return landscapeFlags;
}

const char* landscapeDescriptionOf(void* /*instance*/) noexcept {
    return landscapeDescription;
}

constexpr ShaderHandler landscapeCallbacks = {
    Callbacks::create,   Callbacks::destroy,  Callbacks::copy,        Callbacks::load,
    Callbacks::save,     nullCallback<void*>, emptyFunction<void*>,   Callbacks::newTime,
    Callbacks::evaluate, landscapeFlagsOf,    landscapeDescriptionOf,
};

}  // namespace

// ---- Activation: the only names that leave this file ------------------------------------------

int activateLandscapeHandler(int version, GlobalFunc* globalFunc, void* local,
                             void* /*serverData*/) {
    return activateHandler(acceptsExactly(2), version, globalFunc, local, &landscapeCallbacks);
}
