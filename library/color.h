// Color: three floats and a scale, 0 for the unit range (0 to 1), 1 for the byte range (0 to 255).
// Arithmetic runs in double and is stored back as float. Where two colours of different scale
// meet, the other one is first brought to this one's scale (x 255, or x the float nearest 1/255);
// the result keeps this colour's scale.
//
// The named members write into the caller's result and return it; C++ operators cannot take a
// result object, so the binary operators return their value instead, computed the same way.
#pragma once

#include <type_traits>

// Thrown by value for a channel index of 3 or more.
enum COLOR_EXCEPTION { colorBadChannel = 0 };

enum ColorScale : int { unitScale = 0, byteScale = 1 };

// A byte channel brought to the unit range: the float nearest 1/255.
constexpr float byteToUnit = 0.003921569f;

class Color {
public:
    float r = 0, g = 0, b = 0;
    int scale = unitScale;

    Color() = default;
    Color(float r, float g, float b, int scale) : r(r), g(g), b(b), scale(scale) {}

    // Copies the channels only: result keeps its scale.
    Color& copyTo(Color& result) const {
        result.r = r;
        result.g = g;
        result.b = b;
        return result;
    }

    float* operator[](unsigned i) { return i == 0 ? &r : i == 1 ? &g : &b; }
    float* at(unsigned i) {
        if (i >= 3) throw colorBadChannel;
        return (*this)[i];
    }

    float average() const {
        return static_cast<float>((double(r) + double(g) + double(b)) * double(0.33333334f));
    }

    Color& toUnit() {
        if (scale != unitScale) scaleChannels(toUnitFactor, unitScale);
        return *this;
    }
    Color& toByte() {
        if (scale != byteScale) scaleChannels(255.0, byteScale);
        return *this;
    }
    // Into [0, 255] when byte-scaled, else into [0, 1]; below 0 or unordered becomes 0.
    Color& clamp() {
        const float top = scale == byteScale ? 255.0f : 1.0f;
        r = clampChannel(r, top);
        g = clampChannel(g, top);
        b = clampChannel(b, top);
        return *this;
    }

    // result = this (1 - t) + other t, t held to [0, 1] (unordered: 0), 1 - t rounded to float.
    Color& blend(Color& result, const Color& other, float t) const {
        if (!(t >= 0)) t = 0;
        if (t > 1) t = 1;
        const float keep = 1.0f - t;
        const double f = factorFor(other);
        result = {mix(r, keep, other.r * f, t), mix(g, keep, other.g * f, t),
                  mix(b, keep, other.b * f, t), scale};
        return result;
    }

    Color operator*(float s) const {
        return {store(double(r) * s), store(double(g) * s), store(double(b) * s), scale};
    }
    Color operator*(const Color& other) const {
        const double f = factorFor(other);
        return {store(double(r) * (other.r * f)), store(double(g) * (other.g * f)),
                store(double(b) * (other.b * f)), scale};
    }
    Color operator+(const Color& other) const {
        const double f = factorFor(other);
        return {store(double(r) + other.r * f), store(double(g) + other.g * f),
                store(double(b) + other.b * f), scale};
    }

    // A divisor that is neither greater nor less than 0 gives the top of this colour's range.
    Color& divide(Color& result, float s) const {
        if (s > 0 || s < 0) {
            result = {store(double(r) / s), store(double(g) / s), store(double(b) / s), scale};
        } else {
            result = saturated();
        }
        return result;
    }

    Color& operator+=(float s) {
        r = store(double(r) + s);
        g = store(double(g) + s);
        b = store(double(b) + s);
        return *this;
    }
    Color& operator+=(const Color& other) { return *this = *this + other; }
    Color& operator*=(const Color& other) { return *this = *this * other; }
    Color& operator*=(float s) { return *this = *this * s; }
    // A divisor that is neither greater nor less than 0 gives the top of the range; the scale
    // stays.
    Color& operator/=(float s) {
        if (s > 0 || s < 0)
            return *this = {store(double(r) / s), store(double(g) / s), store(double(b) / s),
                            scale};
        r = g = b = scale == byteScale ? 255.0f : 1.0f;
        return *this;
    }

private:
    static constexpr double toUnitFactor = double(byteToUnit);

    static float store(double v) { return static_cast<float>(v); }
    static float clampChannel(float v, float top) {
        if (!(v >= 0)) return 0;
        return v > top ? top : v;
    }
    static float mix(float a, float keep, double b, float t) {
        return store(double(a) * keep + b * t);
    }
    // The factor that brings other's channels to this colour's scale.
    double factorFor(const Color& other) const {
        if (other.scale == scale) return 1.0;
        return scale == byteScale ? 255.0 : toUnitFactor;
    }
    void scaleChannels(double factor, int newScale) {
        r = store(r * factor);
        g = store(g * factor);
        b = store(b * factor);
        scale = newScale;
    }
    Color saturated() const {
        return scale == byteScale ? Color(255, 255, 255, byteScale) : Color(1, 1, 1, unitScale);
    }
};

static_assert(std::is_trivially_copyable_v<Color> && sizeof(Color) == 16);
