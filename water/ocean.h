// VelaWater_Ocean: a sea of up to 50 travelling waves, each a band of lattice noise stretched
// along a direction with its own wavelength, amplitude, speed and phase. A handful of settings
// generate the whole set once per frame. The displacement lifts every point by the summed
// heights; the shader tilts the normal by the summed slopes, so a flat or coarse surface shades
// like a rough sea. Both servers keep an OceanEffect as their instance, and its panel edits one
// in place.
#pragma once

#include <cstdint>
#include <memory>

#include "library/envelope_ref.h"
#include "library/host_interface.h"
#include "library/panel_services.h"
#include "library/text.h"
#include "library/vector.h"

constexpr char oceanDescription[] = "VelaWater Ocean";

// ---- One wave -----------------------------------------------------------------------------------
// A slot of the wave table. The loop arithmetic reads frame offset and loop frames as unsigned
// 16-bit numbers.
struct OceanWave {
    std::uint8_t active = 0;  // 0 marks a free slot
    double cosine = 0;        // of the wave's direction angle
    double sine = 0;
    double wavelength = 0;   // along the direction
    double crossLength = 0;  // across it
    double amplitude = 0;
    double speed = 0;  // noise units per frame
    double phase = 0;
    std::uint8_t loop = 0;  // the loop animation setting
    int frameOffset = 0;
    int loopFrames = 0;
};

// Where a wave stands at a frame: the frame itself, or for a loop wave its place in the loop, with
// the fade that lets the two copies of the wave take turns (1 for a wave that does not loop).
struct WaveTime {
    double f = 0;
    double fade = 1;
};
WaveTime waveTime(const OceanWave& wave, int frame);

// Minus one half of the lattice noise's gradient at v in x and z, by central differences 0.001
// apart; y is 0.
Vector waveNoiseGradient(const Vector& v);

// Writes the wave into the first free slot of the table's 50. Answers false, adding nothing,
// when every slot is taken, or when a number of the wave is not finite or its wavelength is not
// above 0: such a wave would make every point it touches NaN.
bool addWave(OceanWave* table, double directionAngle, double wavelength, double crossLength,
             double amplitude, double speed, double phase, std::uint8_t loop, int frameOffset,
             int loopFrames);

// ---- The instance record of both servers --------------------------------------------------------
class OceanEffect {
public:
    static constexpr int waveSlots = 50;

    // The choices as the panel and the blocks number them.
    enum Coordinates : std::uint16_t { objectCoordinates = 0, worldCoordinates = 1 };
    enum Direction : std::uint16_t { directionless = 0, directed = 1 };

    // Throws std::invalid_argument for a null GlobalFunc and std::runtime_error when the host
    // has no envelopes.
    OceanEffect(GlobalFunc* globalFunc, std::uint8_t isShader);
    // The members go in reverse order: the wave table and the comment, then the envelopes from
    // the last to the first.
    ~OceanEffect() = default;
    OceanEffect(const OceanEffect&) = delete;
    OceanEffect& operator=(const OceanEffect&) = delete;

    // The settings, the frame's values, the choices, the comment and the is-shader byte, and a
    // wave table of its own holding the same waves.
    void copyFrom(const OceanEffect& other);

    // ---- Wave model ----------------------------------------------------------------------------

    // The frame's values from the envelopes or the settings, then the waves for the frame.
    void newTime(double time, int frame);
    // A fresh table from the frame's values: largest size first, then direction, then copy; what
    // does not fit in the 50 slots is dropped. Without memory for a table there are no waves.
    void generateWaves();

    static double waveHeight(const OceanWave& wave, const Vector& point, int frame);
    // The tilt the wave gives a normal pointing up, in the world's x and z; y is 0.
    static Vector waveSlope(const OceanWave& wave, const Vector& point, int frame);
    // The calm-patch factor, 1 - variation .. 1 + variation; 1 for a size that is not above 0.
    static double flats(const Vector& point, float size, float variation);

    // The summed heights at the point for the current frame, times the flats factor when flats
    // are on; and the summed slopes treated alike.
    double height(const Vector& point) const;
    Vector slope(const Vector& point) const;

    // ---- Settings blocks -----------------------------------------------------------------------

    void saveText(const SaveStream* out) const;
    void loadText(const LoadStream* in);
    void saveBinary(const SaveStream* out) const;
    void loadBinary(const LoadStream* in);

    // ---- The panel -----------------------------------------------------------------------------

    // The panel's controls read into this instance in creation order, each taken again with
    // nextControl from the first and the headings passed over; nothing is checked against a
    // range. Answers the "User comment:" control, after which the shader's preview follows.
    HostControl* readPanel(PanelFuncs* panels, PanelId panel);

    // ---- The servers' callbacks ----------------------------------------------------------------
    // Thin: each turns the handle into the instance, guards, and calls one member.

    static void* createDisplacement() noexcept;
    static void* createShader() noexcept;
    static void destroy(void* instance) noexcept;
    static int copy(void* from, void* to) noexcept;
    static int loadText(void* instance, const LoadStream* in) noexcept;
    static int saveText(void* instance, const SaveStream* out) noexcept;
    static int loadBinary(void* instance, const LoadStream* in) noexcept;
    static int saveBinary(void* instance, const SaveStream* out) noexcept;
    static int displacementNewTime(void* instance, std::intptr_t unused, int frame,
                                   double time) noexcept;
    static int shaderNewTime(void* instance, int frame, double time) noexcept;
    static void displace(void* instance, DisplacementRecord* point) noexcept;
    static void shade(void* instance, ShadingSample* sample) noexcept;
    static int displacementFlags(void* instance) noexcept;
    static int shaderFlags(void* instance) noexcept;
    static const char* description(void* instance) noexcept;

    // ---- Fields, in the record's order ---------------------------------------------------------

    EnvelopeRef sizeEnvelope;       // "Largest", "Smallest", "Number Between", "Steepness"
    EnvelopeRef animationEnvelope;  // "Wave Speed"
    EnvelopeRef flatsEnvelope;      // "Size", "Variation"
    EnvelopeRef directionEnvelope;  // "Degrees"
    float waveSpeed = 1.0f;
    int loopFrames = 50;  // the length of the loop in frames
    float flatsSize = 100.0f;
    float flatsVariation = 0.75f;
    float angle = 0.0f;  // degrees, used when directed
    float largest = 10.0f;
    float smallest = 0.25f;
    int numberBetween = 4;  // wave sizes
    float steepness = 1.0f;
    // The frame's values. Unlike the settings, steepness comes before number.
    float currentWaveSpeed = 1.0f;
    float currentFlatsSize = 100.0f;
    float currentFlatsVariation = 0.75f;
    float currentAngle = 0.0f;
    float currentLargest = 10.0f;
    float currentSmallest = 0.25f;
    float currentSteepness = 1.0f;
    int currentNumber = 4;
    int currentFrame = 0;  // of the last new-time
    std::uint16_t loopAnimation = 0;
    std::uint16_t flatsActive = 0;
    std::uint16_t coordinates = worldCoordinates;
    std::uint16_t direction = directionless;
    String comment;
    std::uint8_t isShader;  // 1 when the shader's create made the instance
    // Null until the first generation, and after a generation that found no memory.
    std::unique_ptr<OceanWave[]> waveTable;
    // Each slot's WaveTime at the current frame, worked once per frame rather than per point.
    WaveTime waveTimes[waveSlots];

private:
    static double heightAt(const OceanWave& wave, const Vector& point, const WaveTime& t);
    static Vector slopeAt(const OceanWave& wave, const Vector& point, const WaveTime& t);
};
