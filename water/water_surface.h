// VelaWater_WaterSurface's settings, which the shader renders with and its panel edits.
#pragma once

#include "library/envelope_ref.h"
#include "library/host_interface.h"
#include "library/text.h"

constexpr char waterSurfaceDescription[] = "VelaWater Water Surface";

enum WaterSide : unsigned char { lookingIntoWater = 0, lookingOutOfWater = 1 };

struct WaterSurfaceSettings {
    explicit WaterSurfaceSettings(GlobalFunc* gf) : indexEnvelope(gf) {}

    // Members in this order: the envelope goes before the comment.
    String comment;
    float indexOfRefraction = 1.0f;
    unsigned char stainUnderneath = 1;
    unsigned char surface = lookingIntoWater;
    EnvelopeRef indexEnvelope;
};

// The settings of the Water Surface instance the host hands its panel.
WaterSurfaceSettings& waterSurfaceSettings(void* instance);
