// VelaWater_Submerge's settings, which its pixel filter and its shader render with and their one
// panel edits.
#pragma once

#include "library/envelope_ref.h"
#include "library/host_interface.h"
#include "library/text.h"

constexpr char submergeDescription[] = "VelaWater Submerge";

struct SubmergeSettings {
    explicit SubmergeSettings(GlobalFunc* gf)
        : heightEnvelope(gf), gradationEnvelope(gf), densityEnvelope(gf), colourEnvelope(gf) {}

    // Members in this order: the envelopes go colour, density, gradation, height, then the
    // comment.
    float surfaceHeight = 0.0f;
    float verticalGradation = 1.0f;
    float density = 1.0f;
    short red = 0, green = 0, blue = 0;
    String comment;
    EnvelopeRef heightEnvelope;
    EnvelopeRef gradationEnvelope;
    EnvelopeRef densityEnvelope;
    EnvelopeRef colourEnvelope;  // three channels, 0 to 255
};

// The settings of the Submerge instance the host hands its panel, through either interface.
SubmergeSettings& submergeSettings(void* instance);
