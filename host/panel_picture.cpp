/*
 * Holds an RGB image as one flat byte vector, three bytes per pixel, row after row, w pixels wide
 * and h high. Drawing clips to the picture: set and fill skip outside pixels, and fill, line and
 * bevel answer whether the whole shape fell inside. Text is laid out by PanelFont and blended over
 * the pixels already there, so backgrounds must be painted before the text on them. framed builds
 * a new picture with a title bar above a copy of this one.
 */
#include "host/panel_picture.h"

#include <algorithm>

#include "host/panel_font.h"

Rgb PanelPicture::at(int x, int y) const {
    // A point outside the picture reads as a default Rgb.
    if (!contains(x, y)) return {};
    const std::uint8_t* p = &pixels[(std::size_t(y) * w + x) * 3];
    return {p[0], p[1], p[2]};
}

// Negative sizes become zero, and an unchanged size returns at once. Otherwise pixels in the
// overlap are kept, because at reads the old buffer (w and h change only afterwards), and any new
// area is painted with fill.
void PanelPicture::resize(int width, int height, Rgb fill) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == w && height == h) return;
    std::vector<std::uint8_t> resized(std::size_t(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgb c = contains(x, y) ? at(x, y) : fill;
            std::uint8_t* p = &resized[(std::size_t(y) * width + x) * 3];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
    }
    pixels = std::move(resized);
    w = width;
    h = height;
}

bool PanelPicture::set(int x, int y, Rgb colour) {
    if (!contains(x, y)) return false;
    std::uint8_t* p = &pixels[(std::size_t(y) * w + x) * 3];
    p[0] = colour.r;
    p[1] = colour.g;
    p[2] = colour.b;
    return true;
}

// Answers true when nothing was clipped; an empty rectangle counts as inside.
bool PanelPicture::fill(int x, int y, int width, int height, Rgb colour) {
    if (width <= 0 || height <= 0) return true;
    const int left = std::max(x, 0), top = std::max(y, 0);
    const int right = std::min(x + width, w), bottom = std::min(y + height, h);
    for (int row = top; row < bottom; ++row) {
        for (int column = left; column < right; ++column) set(column, row, colour);
    }
    return left == x && top == y && right == x + width && bottom == y + height;
}

bool PanelPicture::line(int x, int y, int length, bool across, Rgb colour) {
    return across ? fill(x, y, length, 1, colour) : fill(x, y, 1, length, colour);
}

// The bottom and right edges are drawn last, so they overwrite the bottom-left and top-right
// corners. The result is true only if all four edges lay wholly inside.
bool PanelPicture::bevel(int x, int y, int width, int height, Rgb topLeft, Rgb bottomRight) {
    bool inside = line(x, y, width, true, topLeft);
    inside = line(x, y, height, false, topLeft) && inside;
    inside = line(x, y + height - 1, width, true, bottomRight) && inside;
    return line(x + width - 1, y, height, false, bottomRight) && inside;
}

// y is the line's top, and the baseline lies ascent below it. With a positive maxWidth, drawing
// stops at the first glyph whose right edge passes maxWidth pixels from x.
void PanelPicture::text(int x, int y, const std::string& text, Rgb colour, int maxWidth) {
    const PanelFont& font = PanelFont::get();
    const int baseline = y + font.ascent();
    const auto blend = [](std::uint8_t under, std::uint8_t over, int coverage) {
        // Rounds to nearest: coverage 128 of 255 over 0 gives (32640 + 127) / 255 = 128.
        return static_cast<std::uint8_t>((under * (255 - coverage) + over * coverage + 127) / 255);
    };
    font.layOut(text, [&](const PanelFont::Glyph& glyph, int pen) {
        if (maxWidth > 0 && pen + glyph.left + glyph.width > maxWidth) return false;
        const int left = x + pen + glyph.left, top = baseline + glyph.top;
        for (int row = 0; row < glyph.height; ++row) {
            for (int column = 0; column < glyph.width; ++column) {
                const int coverage = glyph.coverage[std::size_t(row) * glyph.width + column];
                if (coverage == 0 || !contains(left + column, top + row)) continue;
                const Rgb under = at(left + column, top + row);
                set(left + column, top + row,
                    {blend(under.r, colour.r, coverage), blend(under.g, colour.g, coverage),
                     blend(under.b, colour.b, coverage)});
            }
        }
        return true;
    });
}

int PanelPicture::textWidth(const std::string& text) {
    return PanelFont::get().width(text);
}

// Centres the rows letters use in height, then answers the line top whose baseline puts them
// there. If above is 9, below is 3 and ascent is 11, a 16 pixel row at 0 gives (16 − 12) / 2 + 9 −
// 11 = 0.
int PanelPicture::textTop(int top, int height) {
    const PanelFont& font = PanelFont::get();
    const int letters = font.lettersAbove() + font.lettersBelow();
    return top + (height - letters) / 2 + font.lettersAbove() - font.ascent();
}

// The bar is 14 pixels high, and the title is cut 8 pixels short of the width. The w > 0 check
// keeps an empty picture from indexing its pixels.
PanelPicture PanelPicture::framed(const std::string& title) const {
    constexpr int bar = 14;
    PanelPicture whole;
    whole.resize(w, h + bar, panelColours::titleBar);
    whole.text(4, textTop(0, bar), title, panelColours::titleText, w - 8);
    for (int y = 0; y < h && w > 0; ++y) {
        std::copy_n(&pixels[std::size_t(y) * w * 3], std::size_t(w) * 3,
                    &whole.pixels[std::size_t(y + bar) * w * 3]);
    }
    return whole;
}
