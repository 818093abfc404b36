// What a panel shows, as the stand-in host keeps it: one RGB raster in panel coordinates, (0, 0)
// the top left corner, with the few strokes the host paints its controls with and its text in the
// panels' proportional font (host/panel_font.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// The host's colours.
namespace panelColours {
constexpr Rgb background{184, 184, 184};
constexpr Rgb text{16, 16, 16};
constexpr Rgb ghostedText{128, 128, 128};
constexpr Rgb field{236, 236, 236};
constexpr Rgb shadow{96, 96, 96};
constexpr Rgb light{244, 244, 244};
constexpr Rgb face{208, 208, 208};
constexpr Rgb pressedFace{152, 152, 152};
constexpr Rgb selection{72, 96, 144};
constexpr Rgb titleBar{56, 64, 84};
constexpr Rgb titleText{240, 240, 240};
}  // namespace panelColours

class PanelPicture {
public:
    int width() const { return w; }
    int height() const { return h; }
    // Every pixel's red, green and blue, rows from the top.
    const std::vector<std::uint8_t>& rgb() const { return pixels; }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    Rgb at(int x, int y) const;

    // A new size; what lay inside both sizes stays, the rest is background.
    void resize(int width, int height, Rgb fill);

    // Each paints only what lies inside; each answers whether all of it did.
    bool set(int x, int y, Rgb colour);
    bool fill(int x, int y, int width, int height, Rgb colour);
    bool line(int x, int y, int length, bool across, Rgb colour);
    // A rectangle's outline, its top and left edges in one colour, bottom and right in another:
    // sunken with the shadow first, raised with the light first.
    bool bevel(int x, int y, int width, int height, Rgb topLeft, Rgb bottomRight);
    // Text from its line's top left corner, blended in by each pixel's coverage; a glyph that
    // would reach past maxWidth pixels (when that is above 0) ends it.
    void text(int x, int y, const std::string& text, Rgb colour, int maxWidth = 0);
    static int textWidth(const std::string& text);
    // The line's top that centres the letters, ascenders to descenders, in a row of that height.
    static int textTop(int top, int height);

    // The picture with a title bar of 14 pixels above it, as the host frames a panel.
    PanelPicture framed(const std::string& title) const;

private:
    int w = 0, h = 0;
    std::vector<std::uint8_t> pixels;
};
