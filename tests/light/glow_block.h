// VelaLight_Glow's binary block written by hand, word by word as the shader stores it.
#pragma once

#include <string>
#include <vector>

#include "tests/binary_block.h"

// An image map's block: a planar texture along Z, one unit each way, centred on the origin.
inline std::vector<unsigned char> textureBlock(const std::string& image = "", float falloffX = 0) {
    BlockWriter out;
    out.word(2).word(0);
    for (int flag : {1, 1, 1, 0, 1, 0, 0}) out.word(flag);
    for (float falloff : {falloffX, 0.f, 0.f}) out.word(1.f).word(falloff).word(0.f).word(0.f);
    return out.word(1.f).word(1.f).name(image).name("").bytes();
}

struct GlowSettings {
    float brightness = 0.5f;
    int red = 0, green = 0, blue = 0;
    int mix = 0;
    // An envelope's own block, or empty for none.
    std::vector<unsigned char> colourEnvelope, brightnessEnvelope;
    std::string comment;
    std::vector<unsigned char> texture = textureBlock();
};

// Brightness, the colour words, mix, the two envelope flags and blocks (colour first), the
// 256-byte comment, then the texture.
inline std::vector<unsigned char> glowBlock(const GlowSettings& g) {
    return BlockWriter()
        .word(g.brightness)
        .word(g.red)
        .word(g.green)
        .word(g.blue)
        .word(g.mix)
        .word(g.colourEnvelope.empty() ? 0 : 1)
        .word(g.brightnessEnvelope.empty() ? 0 : 1)
        .append(g.colourEnvelope)
        .append(g.brightnessEnvelope)
        .comment(g.comment, 256)
        .append(g.texture)
        .bytes();
}
