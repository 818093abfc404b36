// VelaWorkbench_BumpCapture's settings, which the filter renders with and its panel edits.
#pragma once

#include <cstdint>

#include "library/text.h"

constexpr char bumpCaptureDescription[] = "VelaWorkbench Bump Capture";

struct BumpCaptureSettings {
    std::int16_t modifyRGB = 1;    // non-zero: red, green and blue receive the grey
    std::int16_t modifyAlpha = 0;  // non-zero: alpha receives the grey
    String comment;
};

// The settings of the Bump Capture instance the host hands its panel.
BumpCaptureSettings& bumpCaptureSettings(void* instance);
