// VelaLight_Glow's instance, which the shader glows with and its panel edits; the panel's
// preview shades an instance of its own.
#pragma once

#include <cstdint>

#include "library/envelope_ref.h"
#include "library/host_interface.h"
#include "library/image_map.h"
#include "library/panel_services.h"
#include "library/text.h"

struct PreviewSwatch;

constexpr char glowDescription[] = "VelaLight Glow";

enum GlowMix : std::uint8_t { mixWithUnderlying = 0, paintOver = 1 };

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

    // The panel's fields from its first control on: brightness, its "E", the colour, its "E",
    // the mix and the comment. The texture and the preview's own controls are not read.
    void readPanel(PanelFuncs* panels, PanelId panel);
    // The swatch's preview callback: the panel's fields into the preview instance, then its
    // new-time step at time.
    static void previewTime(PreviewSwatch* swatch, void* preview, double time, HostControl* area);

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
