// Blocks that ask the blurring shaders for more rays a sample than their panels set: loaded as
// they stand, through the host's own load of the built module, with a warning naming the count.
#include "host/heavy_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/effect.h"
#include "host/loader.h"
#include "host/stand_in_host.h"
#include "tests/temporary_path.h"

namespace {
using ::testing::HasSubstr;

std::string contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The block with the 4-byte word at `index` set to `value`, most significant byte first.
std::string withWord(std::string block, int index, unsigned value) {
    for (int i = 0; i < 4; ++i) block[4 * index + i] = char(value >> (24 - 8 * i));
    return block;
}

TEST(HeavySettings, ACountBeyondThePanelsIsWarnedOfAndKept) {
    StandInHost host;
    Module matter("VelaMatter");
    struct Case {
        const char* what;
        const char* server;
        std::vector<std::pair<int, unsigned>> words;  // the default block's words changed
        const char* warning;                          // empty: none
    };
    const Case cases[] = {
        {"Glass as it comes", "VelaMatter_Glass", {}, ""},
        {"a blurred refraction of 5000 rays",
         "VelaMatter_Glass",
         {{2, 1}, {3, 5000}},
         "5000 transparency blur samples (its panel sets at most 999)"},
        {"a blurred reflection of 65535 rays",
         "VelaMatter_Glass",
         {{4, 1}, {5, 65535}},
         "65535 reflection blur samples"},
        {"a huge count with its blur off", "VelaMatter_Glass", {{4, 0}, {5, 65535}}, ""},
        {"the most the panel sets", "VelaMatter_Glass", {{4, 1}, {5, 999}}, ""},
        {"a blurred metal of 1000 rays",
         "VelaMatter_Metal",
         {{1, 1}, {2, 1000}},
         "1000 blur samples (its panel sets at most 999), each a ray traced for every sample"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = temporaryPath("block.blk");
        std::string block;
        {
            const Effect saver(matter, EffectClass::shader, c.server, 2, "saver");
            saver.save(path, streamBinary);
            block = contents(path);
        }
        for (const auto& [index, value] : c.words) block = withWord(block, index, value);
        std::ofstream(path, std::ios::binary) << block;

        Effect effect(matter, EffectClass::shader, c.server, 2, "the effect");
        const std::vector<std::string> warnings = effect.load(path, streamBinary);
        if (*c.warning == '\0') {
            EXPECT_THAT(warnings, ::testing::IsEmpty());
        } else {
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_THAT(warnings[0], HasSubstr("the effect: " + path + ": " + c.warning));
        }
        // Stored scenes hold the count: it is loaded as it stands, not cut to the panel's.
        const std::string saved = temporaryPath("saved.blk");
        effect.save(saved, streamBinary);
        EXPECT_EQ(contents(saved), block);
    }
}

}  // namespace
