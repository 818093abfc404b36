// The typeface the stand-in host writes its panels in: DejaVu Sans (fonts-dejavu-core), built into
// the host when it is built and rasterised once by stb_truetype, anti-aliased, at an em of 11
// pixels, about the size of the host's own panel font. A text is laid out one byte a glyph
// (Latin-1; a byte the font has no glyph for shows as its empty box), kerned, each glyph at the
// whole pixel nearest its pen position. The layout measures labels and fields with the same
// advances the picture paints, so a label takes exactly the width it is given.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

class PanelFont {
public:
    static constexpr int emPixels = 11;

    // A glyph's coverage, 0 to 255, in rows of width, its top left corner placed relative to the
    // pen on the baseline.
    struct Glyph {
        int left = 0, top = 0, width = 0, height = 0;
        std::vector<std::uint8_t> coverage;
    };

    static const PanelFont& get();

    // The text's width: from the first pen position to the last, rounded to a pixel.
    int width(std::string_view text) const;
    // The width of a field made for that many characters: an average character's each, which in
    // a proportional font is about an x.
    int charactersWidth(int count) const;
    // Pixels from a line's top to its baseline and from its baseline to its bottom.
    int ascent() const { return ascentPixels; }
    int descent() const { return descentPixels; }
    // The rows letters and digits take above and below the baseline, ascenders and descenders
    // included: what a field centres, so that a "g" keeps clear of the row below.
    int lettersAbove() const { return abovePixels; }
    int lettersBelow() const { return belowPixels; }
    int lineHeight() const { return ascentPixels + descentPixels; }

    // Each glyph with the whole-pixel pen position it stands at, in order, until visit answers
    // false; answers the pen position after the last glyph visited.
    template <class Visit>
    int layOut(std::string_view text, Visit&& visit) const {
        double pen = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const auto code = static_cast<unsigned char>(text[i]);
            if (!visit(glyphs[code], static_cast<int>(pen + 0.5))) break;
            pen += advances[code];
            if (i + 1 < text.size()) pen += kerning(code, static_cast<unsigned char>(text[i + 1]));
        }
        return static_cast<int>(pen + 0.5);
    }

private:
    PanelFont();
    double kerning(unsigned char first, unsigned char second) const {
        return kerns[first * 256 + second];
    }

    Glyph glyphs[256];
    double advances[256] = {};
    std::vector<float> kerns;  // 256 x 256, first byte major
    int ascentPixels = 0, descentPixels = 0, abovePixels = 0, belowPixels = 0;
};
