#include "host/heavy_settings.h"

#include <cstdint>

namespace {
// A count of rays traced for every sample the effect shades, and the 16-bit switch word that
// turns that work on: blurred reflections and refractions, a bundle of rays each where one
// would do. Words are the block's leading 4-byte words, from 0.
struct RaysPerSample {
    const char* server;
    int switchWord;
    int countWord;
    const char* setting;
};
constexpr RaysPerSample raysPerSample[] = {
    {"VelaMatter_Glass", 2, 3, "transparency blur samples"},
    {"VelaMatter_Glass", 4, 5, "reflection blur samples"},
    {"VelaMatter_Metal", 1, 2, "blur samples"},
};
// The most their panels' sliders set.
constexpr unsigned panelMostSamples = 999;
constexpr int wordsLooked = 6;

// The block's first words as the effect's word reader takes them: each one read whole, until a
// read delivers less and the block has ended for it.
std::vector<std::uint32_t> leadingWords(const LoadStream* in) {
    std::vector<std::uint32_t> words;
    for (int i = 0; i < wordsLooked; ++i) {
        unsigned char bytes[4] = {};
        if (in->read(in->data, bytes, 4) < 4) break;
        words.push_back(std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 |
                        std::uint32_t(bytes[2]) << 8 | bytes[3]);
    }
    return words;
}
}  // namespace

std::vector<std::string> heavySettings(const std::string& server, const LoadStream* in) {
    std::vector<std::string> found;
    std::vector<std::uint32_t> words;
    bool read = false;
    for (const RaysPerSample& heavy : raysPerSample) {
        if (server != heavy.server) continue;
        if (!read) words = leadingWords(in);
        read = true;
        const auto at = [&](int word) {
            return word < int(words.size()) ? words[word] & 0xFFFFu : 0u;
        };
        if (at(heavy.switchWord) == 0 || at(heavy.countWord) <= panelMostSamples) continue;
        found.push_back(std::to_string(at(heavy.countWord)) + " " + heavy.setting +
                        " (its panel sets at most " + std::to_string(panelMostSamples) +
                        "), each a ray traced for every sample shaded: it will be slow");
    }
    return found;
}
