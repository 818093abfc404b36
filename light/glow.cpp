// VelaLight_Glow: a surface that glows with its own light. A brightness is added to the
// luminosity, and a glow colour scaled by it to the colour, either times the surface's own colour
// ("Mix with underlying") or as it is ("Paint over"). An optional image-map texture scales the
// brightness by its average colour and opacity at the point.
#include <cstdint>

#include "library/color.h"
#include "library/envelope_ref.h"
#include "library/image_map.h"
#include "library/instance_callbacks.h"
#include "library/module_frame.h"
#include "library/preview_swatch.h"
#include "library/settings_io.h"
#include "library/text.h"
#include "light/light.h"

namespace {

constexpr char glowDescription[] = "VelaLight Glow";

enum GlowMix : std::uint8_t { mixWithUnderlying = 0, paintOver = 1 };

constexpr int commentRecord = 256;
// The colour envelope's channels run 0 to 255; in double, unlike the bytes' float.
constexpr double envelopeToUnit = 1.0 / 255;

// ---- Instance record --------------------------------------------------------------------------

class GlowShader {
public:
    explicit GlowShader(GlobalFunc* gf) : colourEnvelope(gf), brightnessEnvelope(gf), texture(gf) {}

    void copyFrom(const GlowShader& from);
    void save(const SaveStream* out) const;
    void load(const LoadStream* in);
    void init();
    void cleanup() { texture.clearImages(); }
    void newTime(double time);
    void evaluate(ShadingSample& sample) const;

    float brightness = 0.5f;
    std::uint8_t glowColour[3] = {0, 0, 0};  // red, green, blue, 0..255
    String comment;
    std::uint8_t mix = mixWithUnderlying;
    EnvelopeRef colourEnvelope;  // three channels, 0..255
    EnvelopeRef brightnessEnvelope;
    // Holds its images only between init and cleanup, or after a copy from one that held them.
    ImageMap texture;
    float currentBrightness = 0.5f;
    float currentColour[3] = {0, 0, 0};  // 0..1
};

void GlowShader::copyFrom(const GlowShader& from) {
    if (&from == this) return;
    brightness = from.brightness;
    for (int i = 0; i < 3; ++i) glowColour[i] = from.glowColour[i];
    comment = from.comment;
    mix = from.mix;
    colourEnvelope = from.colourEnvelope;
    brightnessEnvelope = from.brightnessEnvelope;
    texture = from.texture;
    currentBrightness = from.currentBrightness;
    for (int i = 0; i < 3; ++i) currentColour[i] = from.currentColour[i];
}

// ---- Settings block: save, then load, record for record ---------------------------------------

// Brightness, red, green, blue, mix, the colour and brightness envelopes' present flags, their
// blocks (colour first), the 256-byte comment, then the texture's block in binary streams only.
void GlowShader::save(const SaveStream* out) const {
    writeWord(brightness, out);
    for (std::uint8_t channel : glowColour) writeWord(int{channel}, out);
    writeWord(int{mix}, out);
    writeWord(colourEnvelope.hasEnvelope() ? 1 : 0, out);
    writeWord(brightnessEnvelope.hasEnvelope() ? 1 : 0, out);
    colourEnvelope.save(out);
    brightnessEnvelope.save(out);
    writeComment(comment, commentRecord, out);
    texture.save(out);
}

// No range is checked: colour words keep their low 8 bits, a flag counts by its low 8 bits. What
// a block cut short does not hold stays as it was.
void GlowShader::load(const LoadStream* in) {
    WordReader words(in);
    words >> brightness;
    for (std::uint8_t& channel : glowColour) {
        int word = channel;
        words >> word;
        channel = static_cast<std::uint8_t>(word);
    }
    int mixWord = mix;
    int hasColourEnvelope = 0;
    int hasBrightnessEnvelope = 0;
    words >> mixWord >> hasColourEnvelope >> hasBrightnessEnvelope;
    mix = mixWord != 0 ? paintOver : mixWithUnderlying;
    if (words.ended()) return;
    colourEnvelope.loadWhen((hasColourEnvelope & 0xFF) != 0, in);
    brightnessEnvelope.loadWhen((hasBrightnessEnvelope & 0xFF) != 0, in);
    words.comment(comment, commentRecord);
    if (!words.ended()) texture.load(in);
}

// ---- Callbacks and their table ----------------------------------------------------------------

using Glow = ShaderCallbacks<GlowShader>;

int init(void* instance) {
    return guarded(0, [&] {
        if (instance != nullptr) Glow::of(instance).init();
        return 0;
    });
}
void cleanup(void* instance) {
    guarded([&] {
        if (instance != nullptr) Glow::of(instance).cleanup();
    });
}
int flags(void*) {
    return shaderColor | shaderLuminosity;
}
const char* description(void*) {
    return glowDescription;
}

const ShaderHandler glowCallbacks = {Glow::create,   Glow::destroy, Glow::copy, Glow::load,
                                     Glow::save,     init,          cleanup,    Glow::newTime,
                                     Glow::evaluate, flags,         description};

// ---- Algorithm: the render's images and the frame's values --------------------------------------

// A texture whose image cannot be loaded stays without one, and the brightness unscaled.
void GlowShader::init() {
    texture.loadImages();
    texture.prepareImages();
}

void GlowShader::newTime(double time) {
    double value[3] = {brightness, 0, 0};
    brightnessEnvelope.evaluate(time, value);
    currentBrightness = static_cast<float>(value[0]);
    if (colourEnvelope.hasEnvelope()) {
        double rgb[3] = {0, 0, 0};
        colourEnvelope.evaluate(time, rgb);
        for (int i = 0; i < 3; ++i) currentColour[i] = static_cast<float>(rgb[i] * envelopeToUnit);
    } else {
        for (int i = 0; i < 3; ++i) currentColour[i] = glowColour[i] * byteToUnit;
    }
    // A swatch paints the panel's own instance, away from any render: the texture keeps its
    // render's time and frame size.
    if (!previewDrawing()) texture.newTime(time);
}

// ---- Algorithm: one sample ----------------------------------------------------------------------

// Nothing is clamped: where the texture's falloff takes its opacity below 0 the glow darkens. A
// swatch shows the glow without its texture, which is not timed for it.
void GlowShader::evaluate(ShadingSample& sample) const {
    float b = currentBrightness;
    int width = 0, height = 0;
    texture.imageSize(&width, &height);
    if (width > 0 && height > 0 && !previewDrawing()) {
        float opacity = 1;
        Color t = texture.evaluate(sample.worldPosition, &opacity, sample.worldNormal,
                                   sample.pixelX, sample.pixelY, sample.spotSize);
        t.toUnit();
        b = b * t.average() * opacity;
    }
    sample.luminosity += b;
    for (int i = 0; i < 3; ++i) {
        double g = currentColour[i];
        if (mix == mixWithUnderlying) g *= sample.color[i];
        sample.color[i] += g * b;
    }
}

}  // namespace

// ---- Activation: the only names that leave this file ------------------------------------------

int activateGlowHandler(int version, GlobalFunc* globalFunc, void* local, void* /*serverData*/) {
    return activateHandler(acceptsExactly(2), version, globalFunc, local, &glowCallbacks);
}

int activateGlowPanel(int version, GlobalFunc* globalFunc, void* instance, void* /*serverData*/) {
    return activateInterface(panelRule(), version, globalFunc, instance, nullptr);
}
