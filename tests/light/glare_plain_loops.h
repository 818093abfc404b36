// The Glare filter written as plainly as it reads: every offset of the square, every target
// tested against the frame, the kernel computed element by element. Its bytes are the filter's
// bytes at the default settings but the quality and the spread (no streaks, no specified
// surfaces, no overlay), a frame with nothing to glare among them, so the benchmarks time the
// filter against it and the tests hold the filter's faster loops to it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "library/curves.h"
#include "library/host_interface.h"
#include "library/scene_helpers.h"
#include "library/small_math.h"

namespace glare_plain_loops {

// Settings that straightforwardProcess reads through its untyped instance pointer: quality picks a
// row of the two tables below, and spread scales both the reach and every kernel distance.
struct Straightforward {
    int quality;
    float spread = 1.0f;
};

// Indexed by the clamped quality. A pixel glares only when its brightest channel is above its
// row's threshold, and that row's cutoff sets how far the glare reaches.
constexpr double thresholds[] = {0.9, 0.8, 0.7, 0.6, 0.5};
constexpr double cutoffs[] = {0.00031, 0.0001, 0.000031, 0.00001, 0.00001};
constexpr float byteToUnit = 0.003921569f;

struct Pixel {
    float r, g, b, a;
};

inline void straightforwardProcess(void* instance, const FilterFrame* frame) {
    const Straightforward& glare = *static_cast<const Straightforward*>(instance);
    const int width = frame->width, height = frame->height;
    ProgressMonitor* monitor = frame->monitor;
    // Steps only on every tenth row. The four passes step 1, 1, 7 and 1, so a 25-row frame reports
    // init 25, then three steps per pass, then done.
    const auto step = [&](int y, int k) {
        if (y % 10 == 0 && monitor != nullptr) monitor->step(monitor->data, k);
    };
    if (monitor != nullptr) monitor->init(monitor->data, height);
    std::vector<Pixel> source(std::size_t(width) * height), destination(source.size());
    // Any quality outside 0 to 4 falls back to row 0, so quality 7 uses threshold 0.9 like quality
    // 0.
    const int row = glare.quality >= 0 && glare.quality < 5 ? glare.quality : 0;
    const double threshold = thresholds[row];
    float cutoff = static_cast<float>(cutoffs[row]);
    // Inverts the kernel weight 0.0006 x (d / spread)^-2.3: it returns the distance at which a
    // pixel of brightness m falls to the decoded cutoff. cutoff is a mutable float because
    // gammaDecode takes its address.
    const auto reach = [&](float m) {
        return std::pow((gammaDecode(&cutoff) / m) / 0.0006, 1 / -2.3) * glare.spread;
    };
    const auto brightness = [](const Pixel& p) { return std::max({p.r, p.g, p.b}); };

    for (int y = 0; y < height; ++y) {
        const unsigned char* rows[4];
        for (int c = 0; c < 4; ++c) rows[c] = frame->row(bufferRed + c, y);
        for (int x = 0; x < width; ++x) {
            Pixel& p = source[std::size_t(y) * width + x];
            p = {rows[0][x] * byteToUnit, rows[1][x] * byteToUnit, rows[2][x] * byteToUnit,
                 rows[3][x] * byteToUnit};
            // The destination starts black but keeps the source alpha, so the alpha written at the
            // end is never below the original.
            destination[std::size_t(y) * width + x] = {0, 0, 0, p.a};
        }
        step(y, 1);
    }

    // A pixel must beat both the float best and the double threshold. At quality 3, byte 153 gives
    // 0.6f, which is above 0.6 but not above the float best, so it never glares.
    float best = static_cast<float>(threshold);
    int n = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const float m = brightness(source[std::size_t(y) * width + x]);
            if (m > best && m > threshold) {
                best = m;
                n = static_cast<int>(std::min(reach(m), double(std::min(width, height))));
            }
        }
        step(y, 1);
    }
    n = std::min({n, width, height});
    // A frame with no pixel above the threshold, or with no pixels at all, leaves n at 0 and goes
    // back unchanged.
    if (n == 0) {
        passThroughImage(frame);  // nothing to glare
        return;
    }

    // The kernel covers offsets -n to n-1 on each axis. Its centre weight is 1, so a glaring pixel
    // keeps its own colour.
    const int side = 2 * n;
    std::vector<float> kernel(std::size_t(side) * side);
    for (int dx = -n; dx < n; ++dx) {
        for (int dy = -n; dy < n; ++dy) {
            float k = 1.0f;
            if (dx != 0 || dy != 0) {
                const double d = std::sqrt(double(dx * dx + dy * dy));
                float unencoded = static_cast<float>(0.0006 * std::pow(d / glare.spread, -2.3));
                k = static_cast<float>(gammaEncode(&unencoded));
            }
            kernel[std::size_t(dy + n) * side + (dx + n)] = k;
        }
    }

    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Pixel& s = source[std::size_t(y) * width + x];
            const float m = brightness(s);
            // The radius is capped at n-1 so every offset stays inside the kernel. A pixel at or
            // below the threshold gets r = 0 and adds only itself.
            const int r = m > threshold ? std::min(n - 1, static_cast<int>(reach(m))) : 0;
            for (int dy = -r; dy <= r; ++dy) {
                for (int dx = -r; dx <= r; ++dx) {
                    const int tx = x + dx, ty = y + dy;
                    // Targets outside the frame are skipped, so glare that would land past an edge
                    // is dropped.
                    if (tx < 0 || ty < 0 || tx >= width || ty >= height) continue;
                    const float k = kernel[std::size_t(dy + n) * side + (dx + n)];
                    Pixel& t = destination[std::size_t(ty) * width + tx];
                    t.r += k * s.r;
                    t.g += k * s.g;
                    t.b += k * s.b;
                }
            }
        }
        step(y, 7);
    }

    const auto toByte = [](float v) {
        return static_cast<unsigned char>(static_cast<int>(clamp(v * 255, 0, 255)));
    };
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Pixel& p = destination[std::size_t(y) * width + x];
            const unsigned char rgb[3] = {toByte(p.r), toByte(p.g), toByte(p.b)};
            frame->setRGB(x, y, rgb);
            // A transparent pixel reached by glare takes its brightest glared channel as its
            // alpha.
            frame->setAlpha(x, y, toByte(std::max({p.a, p.r, p.g, p.b})));
        }
        step(y, 1);
    }
    if (monitor != nullptr) monitor->done(monitor->data);
}

}  // namespace glare_plain_loops
