/*
 * Loads the built module files through the host's loader. The tests check each module's descriptor
 * words and its servers in order, and the refusals of a wrong sync word, a missing file, an
 * unknown server, a copy cut short, a file that is no module and a folder. A final test checks how
 * the host answers and logs repeated global-service lookups. Each test makes its StandInHost
 * before any Module, so the host is destroyed after them.
 */
#include "host/loader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/stand_in_host.h"
#include "tests/temporary_path.h"

namespace {
using ::testing::HasSubstr;
using ::testing::StartsWith;

// One module file and every server it lists, as "class name", in the order the loader must report
// them.
struct Listing {
    const char* module;
    std::vector<std::string> servers;  // "class name", in the host's order
};

// listings[0] must stay VelaLight: the cut-short test compares its server count. VelaLandscape and
// VelaWater both list the VelaTools_Services global and the VelaTools_Stain shader.
const Listing listings[] = {
    {"VelaLight",
     {"ImageFilterHandler VelaLight_Night", "ImageFilterInterface VelaLight_Night",
      "ImageFilterHandler VelaLight_Glare", "ImageFilterInterface VelaLight_Glare",
      "PixelFilterHandler VelaLight_Beam", "PixelFilterInterface VelaLight_Beam",
      "ShaderHandler VelaLight_Translucency", "ShaderInterface VelaLight_Translucency",
      "ShaderHandler VelaLight_Glow", "ShaderInterface VelaLight_Glow",
      "ShaderHandler VelaLight_Beam", "ShaderInterface VelaLight_Beam",
      "ShaderHandler VelaLight_Illumination", "ShaderInterface VelaLight_Illumination"}},
    {"VelaLandscape",
     {"PixelFilterHandler VelaLandscape_Mist", "PixelFilterInterface VelaLandscape_Mist",
      "ShaderHandler VelaLandscape_Mist", "ShaderInterface VelaLandscape_Mist",
      "ShaderHandler VelaLandscape_Facade", "ShaderInterface VelaLandscape_Facade",
      "ShaderHandler VelaLandscape_Landscape", "ShaderInterface VelaLandscape_Landscape",
      "Global VelaTools_Services", "ShaderHandler VelaTools_Stain",
      "ShaderInterface VelaTools_Stain"}},
    {"VelaWater",
     {"DisplacementHandler VelaWater_Ocean", "DisplacementInterface VelaWater_Ocean",
      "PixelFilterHandler VelaWater_Submerge", "PixelFilterInterface VelaWater_Submerge",
      "ShaderHandler VelaWater_Wet", "ShaderInterface VelaWater_Wet",
      "ShaderHandler VelaWater_Dry", "ShaderInterface VelaWater_Dry",
      "ShaderHandler VelaWater_WaterSurface", "ShaderInterface VelaWater_WaterSurface",
      "ShaderHandler VelaWater_Ocean", "ShaderInterface VelaWater_Ocean",
      "ShaderHandler VelaWater_Submerge", "ShaderInterface VelaWater_Submerge",
      "Global VelaTools_Services", "ShaderHandler VelaTools_Stain",
      "ShaderInterface VelaTools_Stain"}},
    {"VelaMatter",
     {"ShaderHandler VelaMatter_Metal", "ShaderInterface VelaMatter_Metal",
      "ShaderHandler VelaMatter_Glass", "ShaderInterface VelaMatter_Glass",
      "ShaderHandler VelaMatter_Edge", "ShaderInterface VelaMatter_Edge"}},
    {"VelaWorkbench",
     {"ImageFilterHandler VelaWorkbench_BumpCapture",
      "ImageFilterInterface VelaWorkbench_BumpCapture",
      "ImageFilterHandler VelaWorkbench_Adjustments",
      "ImageFilterInterface VelaWorkbench_Adjustments",
      "ShaderHandler VelaWorkbench_WrapAround", "ShaderInterface VelaWorkbench_WrapAround",
      "ShaderHandler VelaWorkbench_Distortion", "ShaderInterface VelaWorkbench_Distortion"}},
};

TEST(Loader, ListsEveryModuleWithItsDescriptorWordsAndServersInOrder) {
    StandInHost host;
    for (const Listing& listing : listings) {
        SCOPED_TRACE(listing.module);
        Module module(listing.module);
        // Every module must carry the same sync, version and machine words; the values are
        // compared as they stand.
        EXPECT_EQ(module.descriptor().sync, 0x04121994u);
        EXPECT_EQ(module.descriptor().version, 2u);
        EXPECT_EQ(module.descriptor().machine, 0x300u);
        std::vector<std::string> servers;
        for (const ServerEntry& server : module.servers()) {
            // A listed server with no activation function is a failure, named by the server.
            EXPECT_NE(server.activate, nullptr) << server.name;
            servers.push_back(server.className + " " + server.name);
        }
        EXPECT_EQ(servers, listing.servers);
    }
}

TEST(Loader, RefusesAWrongSyncWordByFileAndWord) {
    StandInHost host;
    try {
        Module module("bad_sync_module");
        FAIL() << "a wrong sync word was accepted";
    } catch (const ModuleError& refusal) {
        // The refusal names the file that was read for the module name, not the name alone.
        EXPECT_THAT(refusal.what(), HasSubstr("bad_sync_module.p"));
        EXPECT_THAT(refusal.what(), HasSubstr("sync word is 0x19941204, expected 0x04121994"));
    }
}

TEST(Loader, RefusesAMissingFileAndAnUnknownServer) {
    StandInHost host;
    EXPECT_THROW(Module("NoSuchModule"), ModuleError);
    Module light("VelaLight");
    // VelaLight_Night is listed only as an image filter, so a lookup is by the class and name
    // together: the same name under another class is not found, and activating it throws.
    EXPECT_EQ(light.find("ShaderHandler", "VelaLight_Night"), nullptr);
    EXPECT_THROW(light.activate("ShaderHandler", "VelaLight_Night", 2, StandInHost::globalFunc(),
                                nullptr),
                 ModuleError);
}

std::string contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The module is destroyed at the end of the try, and a module that loads gives the text "no
// refusal" rather than an exception.
std::string refusalOf(const std::string& path) {
    try {
        Module module(path);
    } catch (const ModuleError& refusal) {
        return refusal.what();
    }
    return "no refusal";
}

// A copy interrupted part way: the loader would map segments past its end, and the first touch
// of what is missing would kill the host. Each cut, in the segments, in the tables or in the
// first header, is refused before loading, with what its headers describe and what it holds.
TEST(Loader, RefusesAModuleCutShortWithTheBytesItsHeadersDescribe) {
    StandInHost host;
    const std::string whole = contents(modulePath("VelaLight"));
    // The file must be longer than the fixed cuts of 100 and 20 bytes, so each of those falls
    // inside its headers.
    ASSERT_GT(whole.size(), 1000u);
    const std::string copy = temporaryPath("VelaLight.p");
    std::ofstream(copy, std::ios::binary) << whole;
    // The whole copy must load, with as many servers as the VelaLight listing, so any refusal
    // below comes from the cut alone.
    EXPECT_EQ(Module(copy).servers().size(), listings[0].servers.size());
    for (const std::size_t held :
         {whole.size() / 2, whole.size() - 1, std::size_t{100}, std::size_t{20}}) {
        SCOPED_TRACE(held);
        const std::string cut = temporaryPath("cut.p");
        std::ofstream(cut, std::ios::binary) << whole.substr(0, held);
        const std::string refusal = refusalOf(cut);
        const std::string said = cut + ": cut short: its headers describe ";
        const std::string holds = " bytes, the file holds " + std::to_string(held);
        ASSERT_THAT(refusal, StartsWith(said));
        ASSERT_TRUE(refusal.ends_with(holds)) << refusal;
        // The number between the fixed start and end of the refusal is the size the headers
        // describe.
        const std::string described =
            refusal.substr(said.size(), refusal.size() - said.size() - holds.size());
        EXPECT_GT(std::stoull(described), held);
        // A module ends where its headers say: nothing of it lies past what they describe.
        if (held == whole.size() - 1) {
            // A copy one byte short reports exactly the whole file's size.
            EXPECT_EQ(described, std::to_string(whole.size()));
        }
    }
}

// Neither a file of another kind nor a folder reaches the loader, which would name neither the
// file nor the fault plainly.
TEST(Loader, RefusesAFileThatIsNoModuleAndAFolder) {
    StandInHost host;
    const std::string text = temporaryPath("notes.p");
    std::ofstream(text, std::ios::binary) << "not a module\n";
    // The text after "it has no " is not pinned down here; only the file and the kind of refusal
    // are checked.
    EXPECT_THAT(refusalOf(text), StartsWith(text + ": not a module for this system: it has no "));
    const std::string folder = temporaryPath("folder.p");
    std::filesystem::create_directories(folder);
    EXPECT_EQ(refusalOf(folder), folder + ": a folder, not a module file");
}

}  // namespace

// A shader asks for the probe service at every sample: each ask answers the table the serving
// module gave at load, and the log keeps one entry per name for the run of asks.
TEST(Loader, RepeatedServiceLookupsAnswerTheTableServedFirst) {
    StandInHost host;
    Module landscape("VelaLandscape");
    Module water("VelaWater");
    // The record starts with no data; activation fills record.data with the table the lookups
    // below must answer.
    GlobalServiceRecord record{"VelaTools_Services", nullptr};
    ASSERT_EQ(
        landscape.activate("Global", "VelaTools_Services", 1, StandInHost::globalFunc(), &record),
        0);
    // The log is emptied after activation, so the counts below cover only the thousand samples.
    host.globals.clearLog();
    for (int sample = 0; sample < 1000; ++sample) {
        EXPECT_EQ(host.globals.lookup("VelaTools_Services", globalTransient), record.data);
        // A name that no module serves answers null each time and is still logged.
        EXPECT_EQ(host.globals.lookup("LW Item Info", globalTransient), nullptr);
    }
    // Asks alternate between the two names, yet the log holds one entry per name with a count of
    // 1000.
    ASSERT_EQ(host.globals.lookups().size(), 2u);
    EXPECT_EQ(host.globals.lookups()[0].name, "VelaTools_Services");
    EXPECT_EQ(host.globals.lookups()[0].count, 1000);
    EXPECT_EQ(host.globals.lookups()[1].count, 1000);

    // A change to what is served is seen at the next ask.
    host.globals.setAbsent("VelaTools_Services");
    EXPECT_EQ(host.globals.lookup("VelaTools_Services", globalTransient), nullptr);
    host.globals.setAbsent("VelaTools_Services", false);
    // Once VelaLandscape's globals are withdrawn the name answers null, even though VelaWater also
    // lists a server by that name; its server was never activated.
    host.withdrawGlobalsOf(landscape);
    EXPECT_EQ(host.globals.lookup("VelaTools_Services", globalTransient), nullptr);
    // Each ask after a change adds an entry: the one while the name was hidden and the one after
    // the withdrawal join the first two, 2 + 2 = 4.
    EXPECT_EQ(host.globals.lookups().size(), 4u);
}
