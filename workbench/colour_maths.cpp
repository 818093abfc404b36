#include "workbench/colour_maths.h"

#include <cmath>
#include <cstdint>

#include "library/curves.h"
#include "library/small_math.h"

namespace {

constexpr double brightnessStep = -2.55f;  // a byte step per point of brightness, as a float
constexpr double percent = 0.01f;
constexpr double oneSixtieth = 0.016666666666666666;

// v held to 0..255 (NaN 0) and truncated: a table entry or an index into a table.
std::uint8_t byteOf(double v) {
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return static_cast<std::uint8_t>(v);
}

int meanLargestByte(const FilterFrame& frame) {
    // In 64 bits: a white frame of 8.4 million pixels already overflows 32.
    std::uint64_t sum = 0;
    std::uint64_t count = 0;
    if (frame.width <= 0) return 0;
    for (int y = 0; y < frame.height; ++y) {
        const unsigned char* red = frame.row(bufferRed, y);
        const unsigned char* green = frame.row(bufferGreen, y);
        const unsigned char* blue = frame.row(bufferBlue, y);
        if (red == nullptr || green == nullptr || blue == nullptr) continue;
        for (int x = 0; x < frame.width; ++x) {
            unsigned char largest = red[x] > green[x] ? red[x] : green[x];
            if (blue[x] > largest) largest = blue[x];
            sum += largest;
        }
        count += static_cast<std::uint64_t>(frame.width);
    }
    return count == 0 ? 0 : static_cast<int>(sum / count);
}

}  // namespace

// ---- Tables -----------------------------------------------------------------------------------

void buildBrightnessTable(ColourTable& table, float brightness) {
    for (int i = 0; i < 256; ++i) table[i] = byteOf(i - brightness * brightnessStep);
}

void buildContrastTable(ColourTable& table, float contrast, const FilterFrame& frame) {
    // Rounded to a float, so that -100 gives k = -1 exactly and draws every value onto the mean.
    const double k = static_cast<float>(contrast * percent);
    const int m = meanLargestByte(frame);
    for (int i = 0; i < 256; ++i) {
        double v = m;
        if (i < m) {
            v = k >= 0 ? rampBetween(i, m * k, m, 0, m) : rampBetween(i, 0, m, -m * k, m);
        } else if (i > m) {
            v = k >= 0 ? rampBetween(i, m, 255 - (255 - m) * k, m, 255)
                       : rampBetween(i, m, 255, m, 255 + (255 - m) * k);
        }
        // Truncated first, as a stored entry is; then held to a byte rather than wrapped.
        table[i] = byteOf(truncatedInt(v));
    }
}

void buildLightnessTable(ColourTable& table, float lightness) {
    // Kept in double: 100 falls just short of 1 and leaves entry 0 at 254.
    const double f = lightness * percent;
    for (int i = 0; i < 256; ++i) {
        double v = i;
        if (f > 0) {
            v = (1 - f) * i - f * -255.0;
        } else if (f < 0) {
            v = (1 + f) * i;
        }
        table[i] = byteOf(v);
    }
}

void buildLevelsTable(ColourTable& table, float inputLow, const float& shift, float inputHigh,
                      float outputLow, float outputHigh) {
    const double unit = byteToUnit;
    for (int i = 0; i < 256; ++i) {
        float x =
            static_cast<float>(rampBetween(i * unit, inputLow * unit, inputHigh * unit, 0, 1));
        if (shift != 0) x = static_cast<float>(std::pow(double(x), 1.0 / shift));
        table[i] = byteOf(rampBetween(x, 0, 1, outputLow, outputHigh));
    }
}

void applyTable(Color& colour, const ColourTable& red, const ColourTable& green,
                const ColourTable& blue) {
    colour.r = red[byteOf(colour.r)];
    colour.g = green[byteOf(colour.g)];
    colour.b = blue[byteOf(colour.b)];
}

// ---- Hue and saturation -----------------------------------------------------------------------

SortedChannels sortChannels(Color& colour) {
    float* smaller = &colour.r;
    float* larger = &colour.g;
    if (colour.r > colour.g) {
        smaller = &colour.g;
        larger = &colour.r;
    }
    if (colour.b > *larger) return {*smaller, *larger, colour.b};
    if (colour.b < *smaller) return {colour.b, *smaller, *larger};
    return {*smaller, colour.b, *larger};
}

void raiseSaturation(Color& colour, const float& saturation) {
    float k = static_cast<float>(saturation * 0.01);
    if (k == 1.0f) k = 0.9999f;  // 1 would divide by zero below
    const SortedChannels channels = sortChannels(colour);
    const float mn = channels.smallest;
    const float md = channels.middle;
    const float mx = channels.largest;
    const int spread = byteOf(mx - mn);
    const std::uint8_t mnByte = byteOf(mn);
    const std::uint8_t mxByte = byteOf(mx);
    const double e = spread * double(k) / (1 - double(k));
    int lo = truncatedInt(mn - e * 0.5);
    int hi = truncatedInt(mx + e * 0.5);
    if (lo < 0) {
        hi = truncatedInt(double(mn) + mx);
        lo = 0;
    }
    if (hi > 255) {
        hi = 255;
        lo = truncatedInt(mn - (255.0 - mx));
    }
    channels.middle = static_cast<float>(rampBetween(md, mnByte, mxByte, lo, hi));
    channels.smallest = static_cast<float>(lo);
    channels.largest = static_cast<float>(hi);
}

void adjustSaturation(Color& colour, const float& saturation) {
    if (saturation > 0) return raiseSaturation(colour, saturation);
    if (!(saturation < 0)) return;
    // Just short of 1 at -100, as a double product of the float percent.
    const double k = saturation * -percent;
    const float r = colour.r, g = colour.g, b = colour.b;
    const float mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
    const float mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
    const int grey = truncatedInt((double(mx) + mn) * 0.5);
    colour.r = static_cast<float>(r * (1 - k) + grey * k);
    colour.g = static_cast<float>(g * (1 - k) + grey * k);
    colour.b = static_cast<float>(b * (1 - k) + grey * k);
}

void shiftHue(Color& colour, const float& hue) {
    if (hue == 0) return;
    colour.toUnit();
    float h = 0, s = 0, v = 0;
    rgbToHsv(colour.r, colour.g, colour.b, h, s, v);
    h = h + hue;
    hsvToRgb(h, s, v, colour.r, colour.g, colour.b);
    colour.toByte();
}

void rgbToHsv(const float& red, const float& green, const float& blue, float& hue,
              float& saturation, float& value) {
    const float mn = red < green ? (red < blue ? red : blue) : (green < blue ? green : blue);
    const float mx = red > green ? (red > blue ? red : blue) : (green > blue ? green : blue);
    value = mx;
    saturation = mx == 0 ? 0.0f : 1 - mn / mx;
    if (saturation == 0) {
        hue = 0;
        return;
    }
    const float d = mx - mn;
    float h = 0;
    if (red == mx) {
        h = (green - blue) / d;
    } else if (green == mx) {
        h = (blue - red) / d + 2;
    } else {
        h = (red - green) / d + 4;
    }
    h = static_cast<float>(h * 60.0);
    if (h < 0) h = h + 360;
    hue = h;
}

void hsvToRgb(float hue, const float& saturation, const float& value, float& red, float& green,
              float& blue) {
    const float s = saturation;
    const float v = value;
    if (s == 0) {
        red = green = blue = v;
        return;
    }
    // fmod is exact, and a hue already on the circle is its own remainder: it is skipped there.
    float x = hue >= 0 && hue < 360 ? hue : static_cast<float>(std::fmod(double(hue), 360.0));
    if (x < 0) x = x + 360;
    x = static_cast<float>(x * oneSixtieth);
    int i = ifloor(x);
    float f = x - static_cast<float>(i);
    // Just below 360 degrees x can round up to 6: the sector of red at its start, the colour's
    // continuous limit.
    if (i == 6) {
        i = 0;
        f = 0;
    }
    const float p = v * (1 - s);
    const float q = v * (1 - s * f);
    const float t = v * (1 - s * (1 - f));
    if (i < 0 || i > 5) return;  // only a hue that is no number: the colour keeps its channels
    const float* const sectors[6][3] = {{&v, &t, &p}, {&q, &v, &p}, {&p, &v, &t},
                                        {&p, &q, &v}, {&t, &p, &v}, {&v, &p, &q}};
    red = *sectors[i][0];
    green = *sectors[i][1];
    blue = *sectors[i][2];
}
