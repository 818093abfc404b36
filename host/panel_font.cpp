#include "host/panel_font.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <cstdlib>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

// The font file's bytes, made into the host when it is built (host/CMakeLists.txt).
extern const unsigned char dejaVuSans[];
extern const std::size_t dejaVuSans_size;

namespace {
int roundedUp(double pixels) {
    return static_cast<int>(std::ceil(pixels - 0.01));
}

// Bytes kerned against each other: the printable ASCII ones, which is all the panels write.
bool kerned(int code) {
    return code >= 32 && code < 127;
}
}  // namespace

const PanelFont& PanelFont::get() {
    static const PanelFont font;
    return font;
}

PanelFont::PanelFont() : kerns(256 * 256, 0.0f) {
    stbtt_fontinfo info;
    // The bytes are the host's own and were checked when it was built; a font stb_truetype cannot
    // read would be a broken build, not a condition a panel can meet.
    if (dejaVuSans_size == 0 || !stbtt_InitFont(&info, dejaVuSans, 0)) std::abort();
    const float scale = stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(emPixels));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    ascentPixels = roundedUp(ascent * scale);
    descentPixels = roundedUp(-descent * scale);

    int indices[256];
    for (int code = 0; code < 256; ++code) {
        // Below the space and between DEL and the no-break space Latin-1 has control codes only.
        const bool printable = (code >= 32 && code < 127) || code >= 160;
        const int index = printable ? stbtt_FindGlyphIndex(&info, code) : 0;
        indices[code] = index;
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&info, index, &advance, &bearing);
        advances[code] = advance * scale;
        Glyph& glyph = glyphs[code];
        int width = 0, height = 0;
        unsigned char* bitmap = stbtt_GetGlyphBitmap(&info, scale, scale, index, &width, &height,
                                                     &glyph.left, &glyph.top);
        if (bitmap != nullptr) {
            glyph.width = width;
            glyph.height = height;
            glyph.coverage.assign(bitmap, bitmap + std::size_t(width) * height);
            stbtt_FreeBitmap(bitmap, nullptr);
        }
        if (std::isalnum(code) && glyph.height > 0) {
            abovePixels = std::max(abovePixels, -glyph.top);
            belowPixels = std::max(belowPixels, glyph.top + glyph.height);
        }
    }
    for (int first = 0; first < 256; ++first) {
        if (!kerned(first)) continue;
        for (int second = 0; second < 256; ++second) {
            if (!kerned(second)) continue;
            kerns[first * 256 + second] = static_cast<float>(
                stbtt_GetGlyphKernAdvance(&info, indices[first], indices[second]) * scale);
        }
    }
}

int PanelFont::width(std::string_view text) const {
    return layOut(text, [](const Glyph&, int) { return true; });
}

int PanelFont::charactersWidth(int count) const {
    return static_cast<int>(count * advances['x'] + 0.5);
}
