// VelaLight_Illumination's settings, which the shader lights with and its panel edits.
#pragma once

#include <cstdint>

#include "library/envelope_ref.h"
#include "library/host_interface.h"
#include "library/text.h"

constexpr char illuminationDescription[] = "VelaLight Illumination";

enum Falloff : std::uint16_t {
    falloffNone = 0,
    falloffRealistic = 1,
    falloffLinear = 2,
    falloffCustom = 3  // and any value above it
};

struct IlluminationSettings {
    explicit IlluminationSettings(GlobalFunc* gf)
        : brightnessEnvelope(gf), linearEnvelope(gf), customEnvelope(gf) {}

    float brightness = 1.0f;
    std::uint16_t falloff = falloffNone;
    float linearStart = 0.0f;
    float linearEnd = 100.0f;
    float customStart = 0.0f;
    float customMiddle = 2.0f;
    float customEnd = 100.0f;
    EnvelopeRef brightnessEnvelope;  // one channel
    EnvelopeRef linearEnvelope;      // start, end
    EnvelopeRef customEnvelope;      // start, middle, end
    String comment;
};

// The settings of the Illumination instance the host hands its panel.
IlluminationSettings& illuminationSettings(void* instance);
