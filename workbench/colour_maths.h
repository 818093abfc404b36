// The colour operations of the Adjustments filter. Brightness, contrast, lightness and levels are
// tables of 256 output bytes, built once per frame and looked up for every channel of every pixel;
// hue and saturation are worked per pixel, hue through the conversions between RGB and HSV.
//
// Constants marked as floats below are the float values, widened where a product is formed in
// double: results must stay identical, so each step keeps the precision it is given here.
#pragma once

#include <array>
#include <cstdint>

#include "library/color.h"
#include "library/host_interface.h"

// Indexed by an input channel 0..255, the output 0..255. One table serves red, green and blue.
using ColourTable = std::array<std::uint8_t, 256>;

// ---- Tables -----------------------------------------------------------------------------------

// Entry i is i + 2.55 B (the float 2.55), truncated and held to 0..255.
void buildBrightnessTable(ColourTable& table, float brightness);

// Spreads the values away from the frame's mean m (contrast > 0, 100 a threshold at m) or draws
// them towards it (contrast < 0, -100 every value m); m itself never moves. m is the mean of the
// largest byte of every pixel, read from the frame's red, green and blue rows: call it before
// anything of the frame is written. A row the host cannot give counts for nothing; a frame
// without pixels has the mean 0.
void buildContrastTable(ColourTable& table, float contrast, const FilterFrame& frame);

// Towards white (lightness > 0) or black (< 0): at 100 every entry but the first is 255.
void buildLightnessTable(ColourTable& table, float lightness);

// The input range inputLow..inputHigh stretched onto 0..1, raised to 1 / shift (not for a shift
// of 0), then laid onto outputLow..outputHigh. Equal input bounds make a threshold.
void buildLevelsTable(ColourTable& table, float inputLow, const float& shift, float inputHigh,
                      float outputLow, float outputHigh);

// Each channel, red, green, blue, replaced by its table's entry. The channel is held to 0..255
// before it is truncated to an index, so no value a stored setting can make reaches past the
// table or an undefined conversion.
void applyTable(Color& colour, const ColourTable& red, const ColourTable& green,
                const ColourTable& blue);

// ---- Hue and saturation -----------------------------------------------------------------------

// The channels of a colour from the smallest to the largest; always three different ones. Of two
// equal channels the later in red, green, blue order counts as the larger.
struct SortedChannels {
    float& smallest;
    float& middle;
    float& largest;
};
SortedChannels sortChannels(Color& colour);

// Turns a byte-scaled colour about the hue circle by hue degrees; nothing at 0.
void shiftHue(Color& colour, const float& hue);

// Saturates (saturation > 0) or desaturates (< 0, -100 the grey between the largest and smallest
// channel) a byte-scaled colour; nothing at 0.
void adjustSaturation(Color& colour, const float& saturation);
// The saturating half, for saturation > 0: the outer channels are spread apart by the same
// amount, by no more than the lower one's distance to 0 and the upper one's to 255.
void raiseSaturation(Color& colour, const float& saturation);

// Channels 0..1; hue in degrees [0, 360), saturation and value 0..1.
void rgbToHsv(const float& red, const float& green, const float& blue, float& hue,
              float& saturation, float& value);
// Any hue, taken about the circle.
void hsvToRgb(float hue, const float& saturation, const float& value, float& red, float& green,
              float& blue);
