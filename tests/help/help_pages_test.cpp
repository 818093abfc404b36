// The help pages as the package lays them out: every panel's Help, and the About panel's, opens a
// page that is there through the stand-in's own shell; every control a panel shows is named on its
// effect's page; and every link and picture a page references is there, or is made by the demo.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/effect.h"
#include "host/loader.h"
#include "host/panel_script.h"
#include "host/panels.h"
#include "host/scene.h"
#include "host/scene_services.h"
#include "host/stand_in_host.h"
#include "library/host_interface.h"

namespace {
namespace fs = std::filesystem;

const fs::path packageRoot = VELA_HELP_PACKAGE;
const fs::path helpFolder = packageRoot / "OnlineDocs" / "VelaTools";
const fs::path pageFolder = helpFolder / "helpfiles";
const fs::path sourceRoot = VELA_SOURCE_DIR;

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What a reader sees of a page: its text without the markup, the usual entities read, every run
// of blanks one blank.
std::string readableText(const std::string& html) {
    std::string text = std::regex_replace(html, std::regex("<[^>]*>"), " ");
    const std::pair<const char*, const char*> entities[] = {{"&lt;", "<"},    {"&gt;", ">"},
                                                            {"&quot;", "\""}, {"&nbsp;", " "},
                                                            {"&#39;", "'"},   {"&amp;", "&"}};
    for (const auto& [entity, character] : entities) {
        for (std::size_t at = text.find(entity); at != std::string::npos;
             at = text.find(entity, at + 1)) {
            text.replace(at, std::strlen(entity), character);
        }
    }
    return std::regex_replace(text, std::regex("\\s+"), " ");
}

std::string trimmed(const std::string& label) {
    const std::size_t first = label.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return label.substr(first, label.find_last_not_of(' ') - first + 1);
}

// ---- Every panel's Help and About ---------------------------------------------------------------

struct PanelCase {
    const char* module;
    const char* server;
    EffectClass effect;
    const char* interfaceClass;
    int version;
    const char* scene;  // for the panels that list the scene's lights; may be null
};

// Every interface that shows a panel, as scripts/demo opens them. The Mist shader shows the Mist
// filter's panel; it keeps no interface version of the host, so its Help asks for the content
// directory only after another of the module's handlers was offered the newest.
const PanelCase panelCases[] = {
    {"VelaLight", "VelaLight_Night", EffectClass::imageFilter, imageFilterInterfaceClass, 2,
     nullptr},
    {"VelaLight", "VelaLight_Glare", EffectClass::imageFilter, imageFilterInterfaceClass, 2,
     nullptr},
    {"VelaLight", "VelaLight_Illumination", EffectClass::shader, shaderInterfaceClass, 2, nullptr},
    {"VelaLight", "VelaLight_Translucency", EffectClass::shader, shaderInterfaceClass, 3, nullptr},
    {"VelaLight", "VelaLight_Glow", EffectClass::shader, shaderInterfaceClass, 2, nullptr},
    {"VelaLight", "VelaLight_Beam", EffectClass::pixelFilter, pixelFilterInterfaceClass, 3,
     "fog_beams.json"},
    {"VelaLight", "VelaLight_Beam", EffectClass::shader, shaderInterfaceClass, 3, "beam_glow.json"},
    {"VelaLandscape", "VelaLandscape_Landscape", EffectClass::shader, shaderInterfaceClass, 2,
     nullptr},
    {"VelaLandscape", "VelaLandscape_Mist", EffectClass::pixelFilter, pixelFilterInterfaceClass, 3,
     nullptr},
    {"VelaLandscape", "VelaLandscape_Facade", EffectClass::shader, shaderInterfaceClass, 2,
     nullptr},
    {"VelaLandscape", "VelaTools_Stain", EffectClass::shader, shaderInterfaceClass, 2, nullptr},
    {"VelaWater", "VelaTools_Stain", EffectClass::shader, shaderInterfaceClass, 2, nullptr},
    {"VelaWater", "VelaWater_Ocean", EffectClass::shader, shaderInterfaceClass, 2, nullptr},
    {"VelaWater", "VelaWater_Ocean", EffectClass::displacement, displacementInterfaceClass, 2,
     nullptr},
    {"VelaWater", "VelaWater_WaterSurface", EffectClass::shader, shaderInterfaceClass, 2, nullptr},
    {"VelaWater", "VelaWater_Submerge", EffectClass::pixelFilter, pixelFilterInterfaceClass, 3,
     nullptr},
    {"VelaWater", "VelaWater_Submerge", EffectClass::shader, shaderInterfaceClass, 3, nullptr},
    {"VelaWater", "VelaWater_Wet", EffectClass::shader, shaderInterfaceClass, 3, nullptr},
    {"VelaWater", "VelaWater_Dry", EffectClass::shader, shaderInterfaceClass, 3, nullptr},
    {"VelaMatter", "VelaMatter_Metal", EffectClass::shader, shaderInterfaceClass, 2, nullptr},
    {"VelaMatter", "VelaMatter_Glass", EffectClass::shader, shaderInterfaceClass, 2, nullptr},
    {"VelaMatter", "VelaMatter_Edge", EffectClass::shader, shaderInterfaceClass, 2, nullptr},
    {"VelaWorkbench", "VelaWorkbench_Adjustments", EffectClass::imageFilter,
     imageFilterInterfaceClass, 2, nullptr},
    {"VelaWorkbench", "VelaWorkbench_BumpCapture", EffectClass::imageFilter,
     imageFilterInterfaceClass, 2, nullptr},
    {"VelaWorkbench", "VelaWorkbench_WrapAround", EffectClass::shader, shaderInterfaceClass, 2,
     nullptr},
    {"VelaWorkbench", "VelaWorkbench_Distortion", EffectClass::shader, shaderInterfaceClass, 2,
     nullptr},
};

class HelpPagesTest : public ::testing::Test {
protected:
    void SetUp() override { host.directories.content = packageRoot.string(); }

    StandInHost host;
};

// The user presses Help, then About and the About panel's Help, then cancels. Each module opens
// the page through the system's shell: elsewhere than on Windows that starts no program and
// answers from whether the page is there; on Windows it would start a browser, so there the user
// only reads which page the Help button names.
PanelScript helpThenAbout() {
    PanelScript script;
#ifdef _WIN32
    script.add({{}, {PanelStep::cancel()}, false, 1, 1});
#else
    script.add({{},
                {PanelStep::pressing(ControlRef::labelled("Help")),
                 PanelStep::pressing(ControlRef::labelled("About")), PanelStep::cancel()},
                false,
                1,
                1});
    script.add({{},
                {PanelStep::pressing(ControlRef::labelled("Help")), PanelStep::typing(27)},
                false,
                1,
                2});
#endif
    return script;
}

TEST_F(HelpPagesTest, EveryHelpButtonOpensAPageThatNamesEveryControlOfItsPanel) {
    ASSERT_TRUE(fs::exists(pageFolder / "help.html"));  // what the About panel's Help opens
    std::set<std::string> pagesOpened;
    for (const PanelCase& c : panelCases) {
        SCOPED_TRACE(std::string(c.server) + " " + c.interfaceClass);
        host.messages.clear();
        host.panels.script = helpThenAbout();
        const std::size_t panelsBefore = host.panels.panels().size();
        Module module(c.module);
        std::optional<Scene> scene;
        std::optional<SceneServices> sceneServices;
        if (c.scene != nullptr) {
            scene = loadScene((sourceRoot / "examples" / c.scene).string());
            sceneServices.emplace(*scene, host.globals);
        }
        std::vector<std::string> labels;
        std::string page;
        {
            offerNewestVersion(module, c.effect, c.server);
            Effect effect(module, c.effect, c.server, c.version, c.server);
            ASSERT_EQ(module.activate(c.interfaceClass, c.server, c.version,
                                      StandInHost::globalFunc(), effect.instance()),
                      activateOK);
            ASSERT_GT(host.panels.panels().size(), panelsBefore);
            const PanelRecord* panel = host.panels.panels()[panelsBefore];
            for (const PanelControl* control : panel->controls) {
                const std::string label = trimmed(control->label);
                if (label == "Help") page = static_cast<const char*>(control->userData);
                // A heading shows its text; a choice or a popup names its items.
                if (!label.empty()) labels.push_back(label);
                if (control->kindName == "InfoControl") labels.push_back(trimmed(control->text));
                for (const std::string& item : control->items) labels.push_back(trimmed(item));
            }
        }
        EXPECT_EQ(host.panels.script.partsLeft(), 0u);
        EXPECT_TRUE(host.panels.errors().empty());
        // Help found the effect's page and the About panel's Help the main page.
        EXPECT_TRUE(host.messages.messages().empty()) << host.messages.messages().front().text;

        EXPECT_TRUE(std::regex_match(page, std::regex("ref_[a-z]+\\.html"))) << page;
        pagesOpened.insert(page);
        const fs::path file = pageFolder / page;
        ASSERT_TRUE(fs::exists(file)) << file;
        // In the panel's order: each after the one before it.
        const std::string text = readableText(contents(file));
        std::size_t at = 0;
        for (const std::string& label : labels) {
            const std::size_t found = text.find(label, at);
            EXPECT_NE(found, std::string::npos)
                << page << " lacks \"" << label << "\" after \"" << text.substr(at, 60) << "\"";
            if (found != std::string::npos) at = found + 1;
        }
    }
    // Wet and Dry share a page, and so do the two Beams, the two Submerges and the two Oceans.
    EXPECT_EQ(pagesOpened.size(), 21u);
}

// ---- Links and pictures
// --------------------------------------------------------------------------

struct Reference {
    std::string attribute, target;
};

std::vector<Reference> referencesOf(const std::string& html) {
    std::vector<Reference> found;
    const std::regex reference("(href|src)=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), reference);
         it != std::sregex_iterator(); ++it) {
        found.push_back({(*it)[1], (*it)[2]});
    }
    return found;
}

// A picture the package step copies from build/demo: made there by scripts/demo, from an example
// scene of its name or a panel script it names.
bool demoMakes(const std::string& picture) {
    const std::string demo = contents(sourceRoot / "scripts" / "demo");
    std::smatch m;
    // Each module's About panel, drawn in a loop over the modules' names.
    if (std::regex_match(picture, m, std::regex("images/panels/about-([a-z]+)\\.png"))) {
        std::string lower = demo;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return demo.find("name=\"panels/about-$lower\"") != std::string::npos &&
               lower.find(" " + m[1].str()) != std::string::npos;
    }
    if (std::regex_match(picture, m, std::regex("images/panels/([a-z0-9-]+)\\.png"))) {
        return demo.find("examples/panels/" + m[1].str() + ".json") != std::string::npos ||
               demo.find("$out/panels/" + m[1].str() + ".png") != std::string::npos;
    }
    // A scene of several frames gives one picture per frame, numbered from 0001.
    if (std::regex_match(picture, m, std::regex("images/([a-z0-9_]+?)(_[0-9]{4})?\\.png"))) {
        return fs::exists(sourceRoot / "examples" / (m[1].str() + ".json"));
    }
    return false;
}

TEST(HelpPageLinks, EveryLinkAndPictureOfEveryPageIsThere) {
    std::vector<fs::path> pages{helpFolder / "help.html"};
    for (const auto& entry : fs::directory_iterator(pageFolder)) {
        if (entry.path().extension() == ".html") pages.push_back(entry.path());
    }
    ASSERT_GE(pages.size(), 22u);  // the main page twice and the effects' pages
    for (const fs::path& page : pages) {
        SCOPED_TRACE(page.string());
        const std::string html = contents(page);
        // The main page above helpfiles/ reads its references from there.
        std::smatch base;
        fs::path folder = page.parent_path();
        if (std::regex_search(html, base, std::regex("<base href=\"([^\"]*)\">"))) {
            folder /= base[1].str();
        }
        for (const Reference& r : referencesOf(html)) {
            if (r.target.rfind("helpfiles/", 0) == 0 && folder != page.parent_path()) continue;
            EXPECT_EQ(r.target.find(':'), std::string::npos)
                << r.target << ": a page reaches nothing outside the package";
            const std::string file = r.target.substr(0, r.target.find('#'));
            if (file.empty()) continue;
            if (r.attribute == "src" && !fs::exists(folder / file)) {
                EXPECT_TRUE(demoMakes(file))
                    << r.target << " is neither there nor made by the demo";
            } else {
                EXPECT_TRUE(fs::exists(folder / file)) << r.target;
            }
        }
    }
}

TEST(HelpPageLinks, TheMainPageLinksEveryEffectPageAndEachPageItsDemoPictures) {
    const std::string main = contents(pageFolder / "help.html");
    for (const auto& entry : fs::directory_iterator(pageFolder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("ref_", 0) != 0) continue;
        SCOPED_TRACE(name);
        EXPECT_NE(main.find("href=\"" + name + "\""), std::string::npos);
        // Each effect page shows what the effect renders and what its panel looks like.
        const std::string page = contents(entry.path());
        EXPECT_TRUE(std::regex_search(page, std::regex("src=\"images/[a-z0-9_]+\\.png\"")));
        EXPECT_TRUE(std::regex_search(page, std::regex("src=\"images/panels/[a-z0-9-]+\\.png\"")));
    }
}

// The laid-out pages are their sources, the main page above helpfiles/ with its base added.
TEST(HelpPageLinks, ThePackageLaysOutEverySourcePage) {
    for (const auto& entry : fs::directory_iterator(sourceRoot / "docs" / "help")) {
        SCOPED_TRACE(entry.path().string());
        EXPECT_EQ(contents(pageFolder / entry.path().filename()), contents(entry.path()));
    }
    const std::string main = contents(helpFolder / "help.html");
    EXPECT_EQ(std::regex_replace(main, std::regex("<base href=\"helpfiles/\">\n"), ""),
              contents(sourceRoot / "docs" / "help" / "help.html"));
}

}  // namespace
