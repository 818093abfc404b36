// VelaWater_Ocean: the ocean displacement and shader; one instance type, one panel.
#include "water/ocean.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "library/boundary.h"
#include "library/curves.h"
#include "library/instance_callbacks.h"
#include "library/module_frame.h"
#include "library/settings_io.h"
#include "library/small_math.h"
#include "water/water.h"
#include "water/water_noise.h"

namespace {

constexpr int lineLength = 512;
constexpr int commentLength = 256;

constexpr double pi = 3.141592653589793;
// The directions of the sizes are spread with 2 pi as a float, so their angles round that way.
constexpr double twoPiSingle = 6.2831855f;
// Single-precision constants of the wave shapes.
constexpr double amplitudeFactor = 0.09f;
constexpr double amplitudePower = 1.1f;
constexpr double speedFactor = 0.037f;
// The float just below 500: 1 / (2 x 0.001) as the gradient's differences have always scaled.
constexpr float gradientScale = 499.99997f;
constexpr double gradientStep = 0.001;
// The flats pattern lies in its own slice of the noise.
constexpr double flatsSliceY = 3;
constexpr double flatsGain = 0.95;

float notNegative(double value) {
    return value < 0 ? 0.0f : static_cast<float>(value);
}

}  // namespace

// ---- Instance record ----------------------------------------------------------------------------
OceanEffect::OceanEffect(GlobalFunc* globalFunc, std::uint8_t isShader)
    : sizeEnvelope(globalFunc),
      animationEnvelope(globalFunc),
      flatsEnvelope(globalFunc),
      directionEnvelope(globalFunc),
      isShader(isShader) {}

void OceanEffect::copyFrom(const OceanEffect& other) {
    if (&other == this) return;
    sizeEnvelope = other.sizeEnvelope;
    animationEnvelope = other.animationEnvelope;
    flatsEnvelope = other.flatsEnvelope;
    directionEnvelope = other.directionEnvelope;
    waveSpeed = other.waveSpeed;
    loopFrames = other.loopFrames;
    flatsSize = other.flatsSize;
    flatsVariation = other.flatsVariation;
    angle = other.angle;
    largest = other.largest;
    smallest = other.smallest;
    numberBetween = other.numberBetween;
    steepness = other.steepness;
    currentWaveSpeed = other.currentWaveSpeed;
    currentFlatsSize = other.currentFlatsSize;
    currentFlatsVariation = other.currentFlatsVariation;
    currentAngle = other.currentAngle;
    currentLargest = other.currentLargest;
    currentSmallest = other.currentSmallest;
    currentSteepness = other.currentSteepness;
    currentNumber = other.currentNumber;
    currentFrame = other.currentFrame;
    loopAnimation = other.loopAnimation;
    flatsActive = other.flatsActive;
    coordinates = other.coordinates;
    direction = other.direction;
    comment = other.comment;
    isShader = other.isShader;
    waveTable.reset();
    if (other.waveTable) {
        waveTable.reset(new (std::nothrow) OceanWave[waveSlots]);
        if (waveTable) std::copy_n(other.waveTable.get(), waveSlots, waveTable.get());
    }
    std::copy_n(other.waveTimes, waveSlots, waveTimes);
}

// ---- Settings blocks: save, then load, record for record ----------------------------------------
// The displacement's: text lines of 512 bytes. The comment line goes as a whole record too, its
// text, a NUL and zeros: load reads 512 bytes there, and a binary stream keeps exactly the bytes
// it is handed, so a line shorter than that would swallow the flags line after it.
void OceanEffect::saveText(const SaveStream* out) const {
    LineWriter line(out);
    line << waveSpeed << loopFrames << flatsSize << flatsVariation << angle << largest << smallest
         << numberBetween << steepness;
    line.send(lineLength);
    line << unsigned{loopAnimation} << unsigned{flatsActive} << unsigned{coordinates}
         << unsigned{direction};
    line.send(lineLength);
    line.comment(comment).send(lineLength);
    line << sizeEnvelope.hasEnvelope() << animationEnvelope.hasEnvelope()
         << flatsEnvelope.hasEnvelope() << directionEnvelope.hasEnvelope();
    line.send(lineLength);
    sizeEnvelope.save(out);
    animationEnvelope.save(out);
    flatsEnvelope.save(out);
    directionEnvelope.save(out);
}

void OceanEffect::loadText(const LoadStream* in) {
    LineReader line(in);
    line.next(lineLength) >> waveSpeed >> loopFrames >> flatsSize >> flatsVariation >> angle >>
        largest >> smallest >> numberBetween >> steepness;
    line.next(lineLength) >> loopAnimation >> flatsActive >> coordinates >> direction;
    line.next(lineLength);
    if (!line.ended()) comment = line.comment();
    short present[4] = {0, 0, 0, 0};  // what cannot be read counts as absent
    line.next(lineLength) >> present[0] >> present[1] >> present[2] >> present[3];
    // A block that ends before its flags says nothing of the envelopes: they stay as they were.
    if (line.ended()) return;
    sizeEnvelope.loadWhen(present[0] != 0, in);
    animationEnvelope.loadWhen(present[1] != 0, in);
    flatsEnvelope.loadWhen(present[2] != 0, in);
    directionEnvelope.loadWhen(present[3] != 0, in);
}

// The shader's: big-endian words, the comment record, and the four envelope flags as bytes of one
// 4-byte record.
void OceanEffect::saveBinary(const SaveStream* out) const {
    writeWord(waveSpeed, out);
    writeWord(loopFrames, out);
    writeWord(flatsSize, out);
    writeWord(flatsVariation, out);
    writeWord(angle, out);
    writeWord(largest, out);
    writeWord(smallest, out);
    writeWord(numberBetween, out);
    writeWord(steepness, out);
    writeWord(std::uint32_t{loopAnimation}, out);
    writeWord(std::uint32_t{flatsActive}, out);
    writeWord(std::uint32_t{coordinates}, out);
    writeWord(std::uint32_t{direction}, out);
    writeComment(comment, commentLength, out);
    const unsigned char present[4] = {sizeEnvelope.hasEnvelope(), animationEnvelope.hasEnvelope(),
                                      flatsEnvelope.hasEnvelope(), directionEnvelope.hasEnvelope()};
    out->write(out->data, present, 4);
    sizeEnvelope.save(out);
    animationEnvelope.save(out);
    flatsEnvelope.save(out);
    directionEnvelope.save(out);
}

void OceanEffect::loadBinary(const LoadStream* in) {
    WordReader words(in);
    words >> waveSpeed >> loopFrames >> flatsSize >> flatsVariation >> angle >> largest >>
        smallest >> numberBetween >> steepness;
    words >> loopAnimation >> flatsActive >> coordinates >> direction;
    words.comment(comment, commentLength);
    unsigned char present[4] = {0, 0, 0, 0};
    // A block that ends before its flags says nothing of the envelopes: they stay as they were.
    if (!words.bytes(present, 4)) return;
    sizeEnvelope.loadWhen(present[0] != 0, in);
    animationEnvelope.loadWhen(present[1] != 0, in);
    flatsEnvelope.loadWhen(present[2] != 0, in);
    directionEnvelope.loadWhen(present[3] != 0, in);
}

// ---- Callbacks and their tables -----------------------------------------------------------------
namespace {
using Callbacks = InstanceCallbacks<OceanEffect>;

OceanEffect* ocean(void* instance) {
    return static_cast<OceanEffect*>(instance);
}

// The slope turned onto the normal n and added to it. The turns about X by n's pitch and then
// about Y by its heading carry the Z axis onto n: the slope's x lands across n, its z along n
// itself. The heading's cosine is never negative, so for n.z < 0 the turn is mirrored; sines and
// cosines are single precision.
Vector tiltedNormal(Vector p, const Vector& n) {
    // A normal a hair longer than 1 must not take the arc sine out of its range into NaN.
    const float s1 = static_cast<float>(clampRange(-n.y, -1, 1));
    const float c1 = static_cast<float>(std::cos(std::asin(double{s1})));
    const float s2 =
        n.x == 0 && n.z == 0 ? 0.0f : static_cast<float>(std::sin(std::atan2(n.x, n.z)));
    const float c2 = static_cast<float>(std::cos(std::asin(double{s2})));
    const double sinPitch = s1, cosPitch = c1, sinHeading = s2, cosHeading = c2;
    p.rotateX(&sinPitch, &cosPitch);
    p.rotateY(&sinHeading, &cosHeading);
    p += n;
    p.normalize();
    return p;
}
}  // namespace

void* OceanEffect::createDisplacement() noexcept {
    return guarded<void*>(nullptr, [] { return new OceanEffect(hostGlobalFunc, 0); });
}

void* OceanEffect::createShader() noexcept {
    return guarded<void*>(nullptr, [] { return new OceanEffect(hostGlobalFunc, 1); });
}

void OceanEffect::destroy(void* instance) noexcept {
    Callbacks::destroy(instance);
}

int OceanEffect::copy(void* from, void* to) noexcept {
    return Callbacks::copy(from, to);
}

int OceanEffect::loadText(void* instance, const LoadStream* in) noexcept {
    return Callbacks::loadWith<&OceanEffect::loadText>(instance, in);
}

int OceanEffect::saveText(void* instance, const SaveStream* out) noexcept {
    return Callbacks::saveWith<&OceanEffect::saveText>(instance, out);
}

int OceanEffect::loadBinary(void* instance, const LoadStream* in) noexcept {
    return Callbacks::loadWith<&OceanEffect::loadBinary>(instance, in);
}

int OceanEffect::saveBinary(void* instance, const SaveStream* out) noexcept {
    return Callbacks::saveWith<&OceanEffect::saveBinary>(instance, out);
}

int OceanEffect::displacementNewTime(void* instance, std::intptr_t /*unused*/, int frame,
                                     double time) noexcept {
    return shaderNewTime(instance, frame, time);
}

int OceanEffect::shaderNewTime(void* instance, int frame, double time) noexcept {
    return guarded(0, [&] {
        if (instance != nullptr) ocean(instance)->newTime(time, frame);
        return 0;
    });
}

// Per point: the point's y rises by the sea's height there; nothing else is written.
void OceanEffect::displace(void* instance, DisplacementRecord* record) noexcept {
    guarded([&] {
        if (instance == nullptr || record == nullptr) return;
        const Vector point(record->point[0], record->point[1], record->point[2]);
        record->point[1] += ocean(instance)->height(point);
    });
}

void OceanEffect::shade(void* instance, ShadingSample* sample) noexcept {
    guarded([&] {
        if (instance == nullptr || sample == nullptr) return;
        const OceanEffect& self = *ocean(instance);
        const double* at =
            self.coordinates == worldCoordinates ? sample->worldPosition : sample->objectPosition;
        const Vector p = self.slope({at[0], at[1], at[2]});
        const Vector n(sample->worldNormal[0], sample->worldNormal[1], sample->worldNormal[2]);
        Vector v(sample->raySource[0] - sample->worldPosition[0],
                 sample->raySource[1] - sample->worldPosition[1],
                 sample->raySource[2] - sample->worldPosition[2]);
        v.normalize();
        const Vector tilted = tiltedNormal(p, n);
        if (tilted.dot(v) > 0) tilted.get(sample->worldNormal);
    });
}

int OceanEffect::displacementFlags(void* instance) noexcept {
    return instance != nullptr && ocean(instance)->coordinates == worldCoordinates
               ? displaceWorldCoordinates
               : displaceObjectCoordinates;
}

int OceanEffect::shaderFlags(void* /*instance*/) noexcept {
    return shaderNormal;
}

const char* OceanEffect::description(void* /*instance*/) noexcept {
    return oceanDescription;
}

namespace {
const DisplacementHandler oceanDisplacementCallbacks{
    OceanEffect::createDisplacement,
    OceanEffect::destroy,
    OceanEffect::copy,
    OceanEffect::loadText,
    OceanEffect::saveText,
    OceanEffect::displacementNewTime,
    OceanEffect::displace,
    OceanEffect::displacementFlags,
    OceanEffect::description,
};

const ShaderHandler oceanShaderCallbacks{
    OceanEffect::createShader, OceanEffect::destroy,       OceanEffect::copy,
    OceanEffect::loadBinary,   OceanEffect::saveBinary,    nullCallback<void*>,
    emptyFunction<void*>,      OceanEffect::shaderNewTime, OceanEffect::shade,
    OceanEffect::shaderFlags,  OceanEffect::description,
};
}  // namespace

// ---- Algorithm: the waves of a frame ------------------------------------------------------------
void OceanEffect::newTime(double time, int frame) {
    currentFrame = frame;
    // Channels an envelope does not have keep the settings' values.
    double size[4] = {largest, smallest, static_cast<double>(numberBetween), steepness};
    if (sizeEnvelope.hasEnvelope()) {
        sizeEnvelope.evaluate(time, size);
        currentLargest = notNegative(size[0]);
        currentSmallest = notNegative(size[1]);
        currentNumber = truncatedInt(size[2]);
        currentSteepness = static_cast<float>(size[3]);
    } else {
        currentLargest = largest;
        currentSmallest = smallest;
        currentNumber = numberBetween;
        currentSteepness = steepness;
    }
    double flatsValues[2] = {flatsSize, flatsVariation};
    if (flatsEnvelope.hasEnvelope()) {
        flatsEnvelope.evaluate(time, flatsValues);
        currentFlatsSize = notNegative(flatsValues[0]);
        currentFlatsVariation = notNegative(flatsValues[1]);
    } else {
        currentFlatsSize = flatsSize;
        currentFlatsVariation = flatsVariation;
    }
    double degrees = angle;
    if (directionEnvelope.hasEnvelope()) {
        directionEnvelope.evaluate(time, degrees);
        currentAngle = clamp(static_cast<float>(degrees), 0, 360);
    } else {
        currentAngle = angle;
    }
    double speed = waveSpeed;
    if (animationEnvelope.hasEnvelope()) animationEnvelope.evaluate(time, speed);
    currentWaveSpeed = animationEnvelope.hasEnvelope() ? static_cast<float>(speed) : waveSpeed;
    generateWaves();
}

void OceanEffect::generateWaves() {
    waveTable.reset(new (std::nothrow) OceanWave[waveSlots]);
    if (!waveTable) return;
    if (currentNumber < 1) currentNumber = 1;
    const int sizes = currentNumber;
    const double ratio =
        sizes == 1
            ? 1.0
            : std::pow(static_cast<double>(currentSmallest) / currentLargest, 1.0 / (sizes - 1));
    const bool directedWaves = direction == directed;
    const int directions = directedWaves ? 1 : 3;
    const double baseAngle = directedWaves ? currentAngle * pi / 180 : 0.0;
    const int copies = loopAnimation != 0 ? 2 : 1;
    // The sizes end at the first that keeps no wave, so that no number of sizes (up to 2^31) costs
    // more than the table's 50 waves; no later size could keep one. With largest and smallest
    // finite and above 0, r lies between 1 and smallest / largest, so every size keeps its waves
    // or drops them alike; with a largest that is not, none keeps any; with only the smallest
    // not, every r past the first is 0, infinite, no number or below 0 (which has no r^1.1).
    int used = 0;  // the slots filled so far, in order
    for (int i = 0; i < sizes && used < waveSlots; ++i) {
        const int usedBefore = used;
        const double r = std::pow(ratio, i);
        const double wavelength = currentLargest * r;
        const double amplitude =
            amplitudeFactor * currentLargest * std::pow(r, amplitudePower) * currentSteepness;
        for (int j = 0; j < directions; ++j) {
            const double directionAngle =
                baseAngle + (j - (directions - 1) * 0.5) * twoPiSingle / directions;
            const double crossLength = 1.5 * wavelength;
            const double phase = 7 * j + 100 * directionAngle * wavelength;
            const double speed = speedFactor * currentWaveSpeed * std::sqrt(wavelength);
            for (int k = 0; k < copies; ++k) {
                // Only the low 16 bits of the offset count; unsigned sums cannot overflow.
                const unsigned offset = unsigned(loopFrames / directions) * unsigned(j) +
                                        unsigned(loopFrames / copies) * unsigned(k);
                if (addWave(waveTable.get(), directionAngle, wavelength, crossLength, amplitude,
                            speed, phase + 5 * k, static_cast<std::uint8_t>(loopAnimation),
                            static_cast<int>(offset), loopFrames)) {
                    ++used;
                }
            }
        }
        if (used == usedBefore) break;
    }
    for (int slot = 0; slot < waveSlots; ++slot) {
        waveTimes[slot] = waveTime(waveTable[slot], currentFrame);
    }
}

bool addWave(OceanWave* table, double directionAngle, double wavelength, double crossLength,
             double amplitude, double speed, double phase, std::uint8_t loop, int frameOffset,
             int loopFrames) {
    const OceanWave wave{1,
                         std::cos(directionAngle),
                         std::sin(directionAngle),
                         wavelength,
                         crossLength,
                         amplitude,
                         speed,
                         phase,
                         loop,
                         frameOffset,
                         loopFrames};
    for (const double number :
         {wave.cosine, wave.sine, wavelength, crossLength, amplitude, speed, phase}) {
        if (!std::isfinite(number)) return false;
    }
    if (!(wavelength > 0)) return false;
    for (int slot = 0; slot < OceanEffect::waveSlots; ++slot) {
        if (table[slot].active == 0) {
            table[slot] = wave;
            return true;
        }
    }
    return false;
}

// ---- Algorithm: height, slope and flats of one wave ---------------------------------------------
WaveTime waveTime(const OceanWave& wave, int frame) {
    // The loop runs on 16 bits, so a frame before the offset wraps round 65536; a loop of 0 frames
    // (or 65536) is no loop.
    const auto period = static_cast<std::uint16_t>(wave.loopFrames);
    if (wave.loop == 0 || period == 0) return {static_cast<double>(frame), 1.0};
    const auto elapsed = static_cast<std::uint16_t>(unsigned(frame) - unsigned(wave.frameOffset));
    const unsigned f = elapsed % period;
    return {static_cast<double>(f), (1 - std::cos(2 * pi * f / period)) / 2};
}

namespace {
// The wave's frame of reference: along its direction and across it, from the point's x and z.
struct Across {
    double along;
    double across;
};

Across turned(const OceanWave& wave, const Vector& point) {
    return {point.x * wave.cosine - point.z * wave.sine,
            point.x * wave.sine + point.z * wave.cosine};
}
}  // namespace

double OceanEffect::waveHeight(const OceanWave& wave, const Vector& point, int frame) {
    return heightAt(wave, point, waveTime(wave, frame));
}

double OceanEffect::heightAt(const OceanWave& wave, const Vector& point, const WaveTime& t) {
    const Across at = turned(wave, point);
    const Vector v(at.along / wave.wavelength + t.f * wave.speed + wave.phase, 0,
                   at.across / wave.crossLength);
    return latticeNoiseAtWholeY(v) * wave.amplitude * t.fade;
}

Vector waveNoiseGradient(const Vector& v) {
    // The waves' noise lies in the layer y = 0, where half the lattice's corners add nothing.
    const auto noise = v.y == std::floor(v.y) ? latticeNoiseAtWholeY : latticeNoise;
    const Vector dx(gradientStep, 0, 0), dz(0, 0, gradientStep);
    const float xPlus = (noise(v + dx) + 1) / 2, xMinus = (noise(v - dx) + 1) / 2;
    const float zPlus = (noise(v + dz) + 1) / 2, zMinus = (noise(v - dz) + 1) / 2;
    return {-(xPlus - xMinus) * gradientScale, 0, -(zPlus - zMinus) * gradientScale};
}

Vector OceanEffect::waveSlope(const OceanWave& wave, const Vector& point, int frame) {
    return slopeAt(wave, point, waveTime(wave, frame));
}

Vector OceanEffect::slopeAt(const OceanWave& wave, const Vector& point, const WaveTime& t) {
    const Across at = turned(wave, point);
    // Unlike the height, the slope adds the point's own height to the across coordinate.
    const Vector v(at.along / wave.wavelength + t.f * wave.speed + wave.phase, 0,
                   (at.across + point.y) / wave.crossLength);
    const Vector g = waveNoiseGradient(v);
    const double sx = g.x * wave.amplitude / wave.wavelength * t.fade;
    const double sz = g.z * wave.amplitude / wave.crossLength * t.fade;
    return {sz * wave.sine + sx * wave.cosine, 0, sz * wave.cosine - sx * wave.sine};
}

double OceanEffect::flats(const Vector& point, float size, float variation) {
    // A pattern of size 0 would divide by it; without a size there are no calm patches.
    if (!(size > 0)) return 1;
    const double n = latticeNoiseAtWholeY({point.x / size, flatsSliceY, point.z / size});
    return 1 + 2 * variation * (gainCurve((n + 1) / 2, flatsGain) - 0.5);
}

// ---- Algorithm: the sea at a point --------------------------------------------------------------
double OceanEffect::height(const Vector& point) const {
    double sum = 0;
    if (waveTable) {
        for (int slot = 0; slot < waveSlots; ++slot) {
            if (waveTable[slot].active != 0)
                sum += waveHeight(waveTable[slot], point, currentFrame);
        }
    }
    if (flatsActive != 0) sum *= flats(point, currentFlatsSize, currentFlatsVariation);
    return sum;
}

Vector OceanEffect::slope(const Vector& point) const {
    Vector p;
    if (waveTable) {
        for (int slot = 0; slot < waveSlots; ++slot) {
            if (waveTable[slot].active != 0) p += slopeAt(waveTable[slot], point, waveTimes[slot]);
        }
    }
    if (flatsActive != 0) {
        const double factor = flats(point, currentFlatsSize, currentFlatsVariation);
        p.x *= factor;
        p.z *= factor;
    }
    return p;
}

// ---- Activation: the only names that leave this file --------------------------------------------
int activateOceanDisplacementHandler(int version, GlobalFunc* globalFunc, void* local,
                                     void* /*serverData*/) {
    return activateHandler(acceptsExactly(2), version, globalFunc, local,
                           &oceanDisplacementCallbacks);
}

int activateOceanShaderHandler(int version, GlobalFunc* globalFunc, void* local,
                               void* /*serverData*/) {
    return activateHandler(acceptsExactly(2), version, globalFunc, local, &oceanShaderCallbacks);
}
