#include "library/about_logos.h"

#include <cstdlib>
#include <vector>

// Drawn in integers, so every module and every build makes the same bytes.
namespace {
struct Rgb {
    int r, g, b;
};

void put(std::vector<unsigned char>& art, int width, int x, int y, Rgb c) {
    unsigned char* p = art.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    p[0] = 255;
    p[1] = static_cast<unsigned char>(c.r);
    p[2] = static_cast<unsigned char>(c.g);
    p[3] = static_cast<unsigned char>(c.b);
}

// Whether (x, y) lies on a stroke of that half-width along the segment from a to b. The distance
// across is compared scaled by the segment's length, so it stays in integers.
bool onStroke(int x, int y, int ax, int ay, int bx, int by, int halfWidth) {
    const long dx = bx - ax, dy = by - ay;
    const long lengthSquared = dx * dx + dy * dy;
    const long along = (x - ax) * dx + (y - ay) * dy;
    if (along < 0 || along > lengthSquared) return false;
    const long across = (x - ax) * dy - (y - ay) * dx;
    return across * across <= static_cast<long>(halfWidth) * halfWidth * lengthSquared;
}

// Night blue to teal from the left and the top, with a pale gold V.
std::vector<unsigned char> drawLeft() {
    const int w = leftLogoWidth, h = logoHeight;
    std::vector<unsigned char> art(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Rgb c{20 + 60 * x / w, 30 + 150 * y / h, 120 + 100 * x / w - 40 * y / h};
            if (onStroke(x, y, 52, 10, 80, 62, 6) || onStroke(x, y, 108, 10, 80, 62, 6)) {
                c = {250, 220 - y, 120 + x / 4};
            }
            put(art, w, x, y, c);
        }
    }
    return art;
}

// Dusk from the top, warming to the right, with three light bands rising to the right.
std::vector<unsigned char> drawRight() {
    const int w = rightLogoWidth, h = logoHeight;
    std::vector<unsigned char> art(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Rgb c{60 + 180 * x / w, 40 + 100 * y / h, 150 - 90 * y / h + 20 * x / w};
            const int band = (y + x / 6) % 24;
            if (y > 12 && band < 4) c = {c.r / 2 + 120, c.g / 2 + 110, c.b / 2 + 100};
            put(art, w, x, y, c);
        }
    }
    return art;
}
}  // namespace

const unsigned char* leftLogoPixels() {
    static const std::vector<unsigned char> art = drawLeft();
    return art.data();
}

const unsigned char* rightLogoPixels() {
    static const std::vector<unsigned char> art = drawRight();
    return art.data();
}
