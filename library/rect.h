// The panel framework's rectangle: inclusive on every side, relative to the parent element.
#pragma once

#include <type_traits>

struct Rect {
    // A new element's rectangle: no width and no height.
    int left = 0;
    int right = -1;
    int top = 0;
    int bottom = -1;

    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
    bool operator==(const Rect&) const = default;
};
static_assert(std::is_trivially_copyable_v<Rect> && sizeof(Rect) == 16);
