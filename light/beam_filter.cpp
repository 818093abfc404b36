// VelaLight_Beam, the pixel filter: light of chosen lights seen as beams through fog. For every
// pixel the camera ray is rebuilt, and each chosen point light adds what the fog along that ray,
// from the eye to the surface the pixel shows, scatters towards the eye. The amount is the
// closed-form integral of the light's inverse-square falloff along the ray, so nothing is
// marched; the sum is gamma-encoded and added to the pixel, weighted by the fog's density and
// colour.
#include <emmintrin.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <vector>

#include "library/boundary.h"
#include "library/bounded_maths.h"
#include "library/color.h"
#include "library/curves.h"
#include "library/envelope_ref.h"
#include "library/instance_callbacks.h"
#include "library/module_frame.h"
#include "library/pixel_camera.h"
#include "library/pixel_rays.h"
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

    // Two of those side by side, one in each lane, for the bounds of every pixel: the second
    // of an odd count's last pair repeats the first with no colour, so it adds nothing.
    struct BeamPair {
        __m128d wx, wy, wz, c;
        __m128d colour[3];
    };

    void pruneSelection();
    void findLights();
    void takeFrame();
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
    // Of those, the ones that add to a pixel, in the same order, as seen from the frame's camera
    // at the frame time.
    std::vector<BeamLight> beamLights;
    std::vector<BeamPair> beamPairs;

    double frameTime = 0;
    Color currentFogColour{0, 0, 0, unitScale};
    float currentDensity = 0;
    // The fog colour's channels, then 0, as the bounds take them four at a time.
    float fogLanes[4] = {0, 0, 0, 0};
    PixelCamera camera;
    bool cameraFound = false;  // without it there is no ray to light
    PixelRays rays;
    // Taken at the first new-time, which reads the module's gamma.
    std::optional<GammaBounds> gammaBounds;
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
    std::copy(std::begin(from.fogLanes), std::end(from.fogLanes), std::begin(fogLanes));
    currentDensity = from.currentDensity;
    camera = from.camera;
    cameraFound = from.cameraFound;
    // The copied frame with this instance's own lights, as the next evaluate draws it.
    takeFrame();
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
    if (!gammaBounds) gammaBounds.emplace();

    currentDensity = densityAt(time, density, densityEnvelope);
    currentFogColour = fogColourAt(time, fogColour, colourEnvelope);
    fogLanes[0] = currentFogColour.r;
    fogLanes[1] = currentFogColour.g;
    fogLanes[2] = currentFogColour.b;

    camera.takeFrameSize(globalFunc);
    cameraFound = camera.takeCamera(globalFunc, itemInfo, time);

    pruneSelection();
    findLights();
    takeFrame();
}

// What evaluate draws from: the rays of the frame's camera, and the lights seen from it.
void BeamFilter::takeFrame() {
    rays.take(camera);
    takeBeamLights();
}

// Within a frame a light's flags, place, colour and type do not change, so the host is asked for
// them once here rather than at every pixel. A light the diffuse pass skips, or that is no point
// light, adds exactly nothing: it is left out.
void BeamFilter::takeBeamLights() {
    beamLights.clear();
    beamPairs.clear();
    // Without the camera, the frame's size or the lights' table there is no ray to light: the
    // frame goes through unchanged.
    if (!cameraFound || !camera.hasFrame() || lightInfo == nullptr) return;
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
    for (std::size_t i = 0; i < beamLights.size(); i += 2) {
        const BeamLight& first = beamLights[i];
        const bool alone = i + 1 == beamLights.size();
        const BeamLight& second = alone ? first : beamLights[i + 1];
        BeamPair pair{_mm_set_pd(second.w.x, first.w.x),
                      _mm_set_pd(second.w.y, first.w.y),
                      _mm_set_pd(second.w.z, first.w.z),
                      _mm_set_pd(second.c, first.c),
                      {}};
        for (int k = 0; k < 3; ++k) {
            pair.colour[k] = _mm_set_pd(alone ? 0 : second.colour[k], first.colour[k]);
        }
        beamPairs.push_back(pair);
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

// The lights that cast beams this frame, in scene order: every light whose name is one of the
// selected names, until there are as many as there are selected names. The count is over names,
// not per name: of two lights that share a name selected once the first is taken, but with
// "Lamp" and "Key" selected and the lights Lamp, Lamp, Key in that order, both Lamps are taken
// and Key is not. A light that adds no beam (not a point light, or skipped by diffuse lighting)
// still takes its place in the count; takeBeamLights leaves it out after.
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
    const Vector d = beamLights.empty() ? Vector() : rays.direction(sample.x, sample.y);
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
// every step from there on is monotone, so bounds that end as one byte settle it. The lights go
// two at a time and the channels four lanes at a time, which keeps a pixel's chain of steps
// short. Where a channel is left between two bytes with its sum no single float, the answer is
// false, bytes are untouched and the caller runs the exact maths.
bool BeamFilter::boundedBeams(const Vector& d, float t, unsigned char bytes[4]) const {
    const double a = d.dot(d);
    const __m128d dx = _mm_set1_pd(d.x), dy = _mm_set1_pd(d.y), dz = _mm_set1_pd(d.z);
    const __m128d fourA = _mm_set1_pd(4 * a);
    const __m128d p = _mm_set1_pd(2 * a * t);
    const __m128d bound = _mm_set1_pd(quickAtanErrorBound);
    __m128d unsettled = _mm_setzero_pd();
    // The bounds of each of a pair's two lights, as [red, green, blue, 0].
    const auto boundsOf = [&](const BeamPair& pair, __m128 lows[2], __m128 highs[2]) {
        const __m128d b = 2.0 * ((dx * pair.wx + dy * pair.wy) + dz * pair.wz);
        const __m128d discriminant = fourA * pair.c - b * b;
        const __m128d apart = _mm_cmpgt_pd(discriminant, _mm_setzero_pd());
        const __m128d q = selectLanes(apart, _mm_sqrt_pd(discriminant), _mm_set1_pd(0.0001));
        const AnglesAndReciprocals angle =
            quickAtanDifferences(p, b, q, selectLanes(apart, discriminant, _mm_set1_pd(1e-8)));
        const __m128d lower = angle.angle - bound;
        const __m128d upper = angle.angle + bound;
        // x - x is NaN exactly where x is no finite number.
        unsettled = _mm_or_pd(unsettled, _mm_cmpunord_pd(lower - lower, upper - upper));
        // Each end's colour, as floats [light 1, light 2], then as [red, green, blue, 0] of each
        // light. The scale times the colour is ready before the angle: taken in another order
        // than the exact maths takes it, the products differ from its own in their last places,
        // far inside the bound's slack.
        const __m128d s = 0.02 * angle.reciprocal;
        __m128 ends[2][2];
        for (int end = 0; end < 2; ++end) {
            const __m128d endAngle = end == 0 ? lower : upper;
            const __m128 red = _mm_cvtpd_ps(endAngle * (s * pair.colour[0]));
            const __m128 green = _mm_cvtpd_ps(endAngle * (s * pair.colour[1]));
            const __m128 blue = _mm_cvtpd_ps(endAngle * (s * pair.colour[2]));
            const __m128 redGreen = _mm_unpacklo_ps(red, green);
            const __m128 blueNone = _mm_unpacklo_ps(blue, _mm_setzero_ps());
            ends[end][0] = _mm_movelh_ps(redGreen, blueNone);
            ends[end][1] = _mm_movehl_ps(blueNone, redGreen);
        }
        for (int light = 0; light < 2; ++light) {
            lows[light] = _mm_min_ps(ends[0][light], ends[1][light]);
            highs[light] = _mm_max_ps(ends[1][light], ends[0][light]);
        }
    };
    // Each channel's sum in a lane, the fourth lane 0, added light by light as the exact sum
    // is. The first light's term is the sum so far: 0 + x is x (or +0 for -0, the same byte).
    __m128 low = _mm_setzero_ps();
    __m128 high = _mm_setzero_ps();
    if (!beamPairs.empty()) {
        __m128 lows[2], highs[2];
        boundsOf(beamPairs[0], lows, highs);
        low = lows[0] + lows[1];
        high = highs[0] + highs[1];
        for (std::size_t i = 1; i < beamPairs.size(); ++i) {
            boundsOf(beamPairs[i], lows, highs);
            low = (low + lows[0]) + lows[1];
            high = (high + highs[0]) + highs[1];
        }
    }
    if (_mm_movemask_pd(unsettled) != 0) return false;

    float lows[4], highs[4];
    _mm_storeu_ps(lows, low);
    _mm_storeu_ps(highs, high);
    __m128 encodedLow, encodedHigh;
    const int bracketed = gammaBounds->bracketLanes(low, high, &encodedLow, &encodedHigh);
    std::int32_t packed;
    std::memcpy(&packed, bytes, sizeof packed);
    const __m128i zero = _mm_setzero_si128();
    const __m128i lanes =
        _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(packed), zero), zero);
    const __m128 unit = _mm_cvtepi32_ps(lanes) * _mm_set1_ps(byteToUnit);
    const __m128 density = _mm_set1_ps(currentDensity);
    const __m128 fog = _mm_loadu_ps(fogLanes);
    // withBeam and outputByte, lane by lane; the fourth lane, with no fog, is left unused.
    const auto byteOf = [&](__m128 encoded) {
        const __m128 lit = _mm_min_ps(_mm_set1_ps(1), unit + encoded * density * fog);
        const __m128 scaled = lit * _mm_set1_ps(255);
        return _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(scaled, _mm_setzero_ps()), _mm_set1_ps(255)));
    };
    const __m128i lowBytes = byteOf(encodedLow);
    const int same =
        _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(lowBytes, byteOf(encodedHigh))));
    const int settled = same & bracketed;
    if ((settled & 7) == 7) {
        // Each lane 0 to 255: packed to bytes without saturating.
        const std::int32_t out =
            _mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(lowBytes, zero), zero));
        bytes[0] = static_cast<unsigned char>(out);
        bytes[1] = static_cast<unsigned char>(out >> 8);
        bytes[2] = static_cast<unsigned char>(out >> 16);
        return true;
    }
    alignas(16) std::int32_t channel[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(channel), lowBytes);
    for (int i = 0; i < 3; ++i) {
        if ((settled >> i & 1) != 0) continue;
        // The arctangents' bounds are tight enough to leave most sums one float, the exact sum:
        // then only its power is left to take.
        if (lows[i] != highs[i]) return false;
        const float encoded = static_cast<float>(gammaEncode(&lows[i]));
        channel[i] = outputByte(withBeam(bytes[i] * byteToUnit, encoded, fogLanes[i]));
    }
    for (int i = 0; i < 3; ++i) bytes[i] = static_cast<unsigned char>(channel[i]);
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
