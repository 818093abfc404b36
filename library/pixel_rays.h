// The camera's rays as a pixel filter turns them, with what a column or a row of the frame shares
// taken once a frame instead of once a pixel.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "library/pixel_camera.h"
#include "library/vector.h"

// The ray PixelCamera::direction turns through a pixel, step for step and rounding for rounding,
// but with the terms of the frame's own columns and rows taken once: a pixel on the frame's grid
// only adds and multiplies, and one anywhere else is turned in full.
class PixelRays {
public:
    // The ray through (x, y) turned, before it is made a unit: its y alone tells whether it rises.
    struct Turned {
        double x, y, z;
        // The unit ray's y, as direction() gives it.
        double unitY() const {
            const double length = std::sqrt(x * x + y * y + z * z);
            return length > 0 || length < 0 ? y / length : y;  // not != 0: that lets NaN in
        }
    };

    // Takes the frame's size and the camera's turn; until then, and after a frame without pixels,
    // every pixel is turned in full.
    void take(const PixelCamera& from) {
        camera = from;
        const double sb = camera.sinNegBank, cb = camera.cosNegBank;
        const double zoom = camera.zoom;
        zoomSinPitch = zoom * double(camera.sinPitch);
        zoomCosPitch = zoom * double(camera.cosPitch);
        columns.clear();
        rows.clear();
        if (!camera.hasFrame()) return;
        columns.reserve(camera.frameWidth);
        for (int i = 0; i < camera.frameWidth; ++i) {
            const double u = across(i);
            columns.push_back({u * cb, u * sb});
        }
        rows.reserve(camera.frameHeight);
        for (int j = 0; j < camera.frameHeight; ++j) {
            const double v = down(j);
            rows.push_back({v * sb, v * cb});
        }
    }

    // The unit ray through (x, y), to the last place PixelCamera::direction's.
    Vector direction(double x, double y) const {
        const Turned ray = turned(x, y);
        Vector d(ray.x, ray.y, ray.z);
        d.normalize();
        return d;
    }

    Turned turned(double x, double y) const {
        const Pair* column = onGrid(x, columns);
        const Pair* row = onGrid(y, rows);
        if (column == nullptr || row == nullptr) {
            // Off the grid: the whole turn, the frame's terms taken here.
            const double sb = camera.sinNegBank, cb = camera.cosNegBank;
            const double u = across(x), v = down(y);
            return turnedFrom(u * cb + v * sb, v * cb - u * sb);
        }
        // About Z by the negated bank: u cb + v sb and v cb - u sb.
        return turnedFrom(column->first + row->first, row->second - column->second);
    }

private:
    struct Pair {
        double first, second;
    };

    double across(double x) const { return (2 * x / camera.frameWidth - 1) * camera.aspect; }
    double down(double y) const { return 1 - 2 * y / camera.frameHeight; }

    // The pixel's entry where the coordinate is a whole column or row of the frame.
    static const Pair* onGrid(double at, const std::vector<Pair>& terms) {
        if (!(at >= 0 && at < double(terms.size()))) return nullptr;
        const auto index = static_cast<std::size_t>(at);
        return double(index) == at ? &terms[index] : nullptr;
    }

    // Turned about Z already: about X by the pitch, then about Y by the heading.
    Turned turnedFrom(double x1, double y1) const {
        const double sp = camera.sinPitch, cp = camera.cosPitch;
        const double sh = camera.sinHeading, ch = camera.cosHeading;
        const double y2 = y1 * cp - zoomSinPitch;
        const double z2 = zoomCosPitch + y1 * sp;
        return {x1 * ch + z2 * sh, y2, z2 * ch - x1 * sh};
    }

    PixelCamera camera;
    double zoomSinPitch = 0, zoomCosPitch = 1;
    std::vector<Pair> columns, rows;
};
