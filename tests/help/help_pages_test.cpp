// The help pages as the package lays them out: every panel's Help, and the About panel's, opens a
// page that is there through the stand-in's own shell; every control a panel shows is named on its
// effect's page, and each range and default the page's table states is the one a new instance's
// panel holds; each comment length a page states is what its effect keeps through its settings
// block; and every link and picture a page references is there, or is made by the demo.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/effect.h"
#include "host/frame_buffers.h"
#include "host/loader.h"
#include "host/panel_script.h"
#include "host/panels.h"
#include "host/renderer.h"
#include "host/scene.h"
#include "host/scene_services.h"
#include "host/stand_in_host.h"
#include "library/host_interface.h"
#include "tests/listed_names.h"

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

    // A new instance of the case's effect, its panel opened as the host opens it and played by
    // the host's script. The module stays loaded, so that what the panel recorded can be read;
    // the panel is the one after the first `panelsBefore` the host has made.
    void openPanel(const PanelCase& c, const Module& module, std::size_t panelsBefore) {
        std::optional<Scene> scene;
        std::optional<SceneServices> sceneServices;
        if (c.scene != nullptr) {
            scene = loadScene((sourceRoot / "examples" / c.scene).string());
            sceneServices.emplace(*scene, host.globals);
        }
        offerNewestVersion(module, c.effect, c.server);
        Effect effect(module, c.effect, c.server, c.version, c.server);
        ASSERT_EQ(module.activate(c.interfaceClass, c.server, c.version, StandInHost::globalFunc(),
                                  effect.instance()),
                  activateOK);
        ASSERT_GT(host.panels.panels().size(), panelsBefore);
    }

    // A new Glow instance's panel, its texture button pressed and the "Image Map" panel that
    // opens played by the part, then the Glow panel cancelled; every part played, without a fault.
    void openImageMap(const Module& glowModule, PanelScriptPart imageMap) {
        PanelScript script;
        script.add(
            {{},
             {PanelStep::pressing(ControlRef::labelled("Glow texture...")), PanelStep::cancel()},
             false,
             1,
             1});
        script.add(std::move(imageMap));
        host.panels.script = script;
        const PanelCase glow{
            "VelaLight", "VelaLight_Glow", EffectClass::shader, shaderInterfaceClass, 2, nullptr};
        openPanel(glow, glowModule, host.panels.panels().size());
        if (HasFatalFailure()) return;
        EXPECT_EQ(host.panels.script.partsLeft(), 0u);
        // A step the panel does not take (a Texture Type it does not offer, say) is a fault.
        EXPECT_TRUE(host.panels.errors().empty()) << host.panels.errors().front();
    }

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
        openPanel(c, module, panelsBefore);
        if (HasFatalFailure()) return;
        std::vector<std::string> labels;
        std::string page;
        const PanelRecord* panel = host.panels.panels()[panelsBefore];
        for (const PanelControl* control : panel->controls) {
            const std::string label = trimmed(control->label);
            if (label == "Help") page = static_cast<const char*>(control->userData);
            // A control the panel does not show (the Ocean shader's fixed preview
            // reflectivity) need not be on the page.
            if (control->state == drawErase) continue;
            // A heading shows its text; a choice or a popup names its items.
            if (!label.empty()) labels.push_back(label);
            if (control->kindName == "InfoControl") labels.push_back(trimmed(control->text));
            for (const std::string& item : control->items) labels.push_back(trimmed(item));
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

// ---- What a panel hides -------------------------------------------------------------------------

// A control as a list of them names it: its label without the blanks around it or a closing
// colon ("Size" for "Size:").
std::string controlName(const std::string& label) {
    const std::string name = trimmed(label);
    return !name.empty() && name.back() == ':' ? name.substr(0, name.size() - 1) : name;
}

// What a page states a choice's items hide, from its rows that pair a "type" cell, the item, with
// a "hidden" cell, the names of the controls the panel then does not show ("none" for none).
std::map<std::string, std::set<std::string>> statedHidden(const std::string& html) {
    std::map<std::string, std::set<std::string>> stated;
    const std::regex row(
        "<td class=\"type\">([\\s\\S]*?)</td>\\s*<td class=\"hidden\">([\\s\\S]*?)</td>");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), row);
         it != std::sregex_iterator(); ++it) {
        std::set<std::string>& labels = stated[trimmed(readableText((*it)[1]))];
        const std::string list = trimmed(readableText((*it)[2]));
        if (list == "none") continue;
        std::istringstream names(list);
        for (std::string name; std::getline(names, name, ',');) labels.insert(controlName(name));
    }
    return stated;
}

// The Glow page's table of the Image Map controls each Texture Type hides is the panel's: each
// type the popup offers picked in turn, as the user picks it, then the controls it has erased.
TEST_F(HelpPagesTest, TheGlowPageNamesTheImageMapControlsEachTextureTypeHides) {
    const auto stated = statedHidden(contents(pageFolder / "ref_glow.html"));
    ASSERT_FALSE(stated.empty()) << "ref_glow.html states nothing that a Texture Type hides";
    std::vector<std::string> offered;
    std::map<std::string, std::set<std::string>> hidden;
    PanelScriptPart imageMap{"Image Map", {}};
    imageMap.steps.push_back(PanelStep::calling([&](PanelServices& services, PanelId panel) {
        for (const PanelControl* c : services.find(panel)->controls) {
            if (trimmed(c->label) == "Texture Type:") offered = c->items;
        }
    }));
    for (const auto& [type, labels] : stated) {
        imageMap.steps.push_back(
            PanelStep::setValue(ControlRef::labelled("Texture Type:"), StepValue::of(type)));
        imageMap.steps.push_back(
            PanelStep::calling([&, type](PanelServices& services, PanelId panel) {
                std::set<std::string>& erased = hidden[type];
                for (const PanelControl* c : services.find(panel)->controls) {
                    if (c->state == drawErase) erased.insert(controlName(c->label));
                }
            }));
    }
    imageMap.steps.push_back(PanelStep::cancel());
    Module module("VelaLight");
    openImageMap(module, std::move(imageMap));
    if (HasFatalFailure()) return;
    std::set<std::string> types;
    for (const std::string& item : offered) types.insert(trimmed(item));
    ASSERT_FALSE(types.empty()) << "the Image Map panel opened without its Texture Type";
    for (const std::string& type : types) {
        EXPECT_EQ(stated.count(type), 1u)
            << "ref_glow.html states nothing of what " << type << " hides";
    }
    for (const auto& [type, labels] : stated) {
        EXPECT_EQ(types.count(type), 1u) << "the Texture Type offers no " << type;
        EXPECT_EQ(hidden[type], labels) << "what " << type << " hides";
    }
}

// ---- The ranges and defaults each page states ---------------------------------------------------

// A row of a page's panel table: the control it is for and what it states of its range and its
// default, each as a reader sees it. A cell the row lacks reads as empty.
struct PageRow {
    std::string label, range, byDefault;
};
using PageTable = std::vector<PageRow>;

struct Markup {
    std::string start;  // the start tag with its attributes
    std::string inner;
};

// Every element of that tag in the text, in order; the pages nest none of them in themselves.
std::vector<Markup> elementsOf(const std::string& html, const std::string& tag) {
    std::vector<Markup> found;
    const std::string open = "<" + tag;
    const std::string close = "</" + tag + ">";
    std::size_t at = html.find(open);
    while (at != std::string::npos) {
        const std::size_t after = at + open.size();
        const bool named = after < html.size() && (html[after] == '>' || html[after] == ' ');
        const std::size_t startEnd = html.find('>', at);
        const std::size_t end = html.find(close, startEnd);
        if (startEnd == std::string::npos || end == std::string::npos) break;
        if (named) {
            found.push_back({html.substr(at, startEnd + 1 - at),
                             html.substr(startEnd + 1, end - startEnd - 1)});
            at = html.find(open, end + close.size());
        } else {
            at = html.find(open, after);
        }
    }
    return found;
}

// The page's tables of controls: each row with a label cell, a table for each panel the page
// describes.
std::vector<PageTable> panelTablesOf(const std::string& html) {
    std::vector<PageTable> tables;
    for (const Markup& table : elementsOf(html, "table")) {
        PageTable rows;
        for (const Markup& row : elementsOf(table.inner, "tr")) {
            PageRow read;
            bool labelled = false;
            for (const Markup& cell : elementsOf(row.inner, "td")) {
                const std::string text = trimmed(readableText(cell.inner));
                if (cell.start.find("class=\"label\"") != std::string::npos) {
                    read.label = text;
                    labelled = true;
                } else if (cell.start.find("class=\"range\"") != std::string::npos) {
                    read.range = text;
                } else if (cell.start.find("class=\"default\"") != std::string::npos) {
                    read.byDefault = text;
                }
            }
            if (labelled) rows.push_back(std::move(read));
        }
        if (!rows.empty()) tables.push_back(std::move(rows));
    }
    return tables;
}

using EnvelopeChannel = EnvelopeHandler::EditRecord::Channel;

// What a new instance's panel holds of one control, read as the panel opens.
struct HeldControl {
    const PanelControl* control = nullptr;
    std::string label;      // without the blanks around it
    bool shown = true;      // not erased when the panel opened
    bool valueSet = false;  // the panel gave it a value before it opened
    std::intptr_t integer = 0;
    double floating = 0;
    int ints[3] = {0, 0, 0};
    double doubles[3] = {0, 0, 0};
    std::string text;
    // What its "E" or "Envelope" button hands the host's envelope editor for it: its channel, or
    // a colour's three.
    std::vector<EnvelopeChannel> envelope;
    int longestText = -1;  // the most characters the panel reads back from it on OK
};

bool isEnvelopeButton(const PanelControl& control) {
    const std::string label = trimmed(control.label);
    return control.kind == ControlKind::boolButton && (label == "E" || label == "Envelope");
}

// A heading shows its text rather than a value, and the page gives it a heading row.
bool isHeading(const PanelControl& control) {
    return control.kind == ControlKind::info && trimmed(control.label).empty();
}

// The panel as it opened, then each envelope button pressed with the editor answering OK: the
// values it then ghosts are the ones it drives, one channel for each, or a colour's three for its
// one field. A second press, the envelope removed, leaves the panel as it was.
std::vector<HeldControl> heldWhenOpened(StandInHost& host, PanelRecord& panel) {
    std::vector<HeldControl> held;
    for (const PanelControl* c : panel.controls) {
        HeldControl h;
        h.control = c;
        h.label = trimmed(c->label);
        h.shown = c->state != drawErase;
        h.integer = c->integer;
        h.floating = c->floating;
        std::copy(std::begin(c->ints), std::end(c->ints), std::begin(h.ints));
        std::copy(std::begin(c->doubles), std::end(c->doubles), std::begin(h.doubles));
        h.text = c->text;
        for (const PanelCall& call : host.panels.calls()) {
            h.valueSet = h.valueSet || (call.call == "control set" && call.panel == panel.number &&
                                        call.control == c->index && call.tag == controlValue);
        }
        held.push_back(std::move(h));
    }
    for (PanelControl* button : panel.controls) {
        if (!isEnvelopeButton(*button)) continue;
        std::vector<std::size_t> drawsBefore;
        for (const PanelControl* c : panel.controls) drawsBefore.push_back(c->draws.size());
        const std::size_t editsBefore = host.envelopes.edits().size();
        host.envelopes.scriptEdit({1, std::nullopt});
        host.panels.press(panel, *button);
        if (host.envelopes.edits().size() != editsBefore + 1) {
            // Its answer is still waiting: pressing on would hand it to the next button.
            ADD_FAILURE() << panel.title << ": the envelope button " << button->index
                          << " opens no envelope editor";
            break;
        }
        const std::vector<EnvelopeChannel> channels = host.envelopes.edits().back().channels;
        std::vector<HeldControl*> driven;
        for (std::size_t i = 0; i < panel.controls.size(); ++i) {
            const PanelControl& c = *panel.controls[i];
            if (c.valueKind == ControlValueKind::none || isEnvelopeButton(c)) continue;
            const auto since = c.draws.begin() + static_cast<std::ptrdiff_t>(drawsBefore[i]);
            if (std::find(since, c.draws.end(), drawGhosted) != c.draws.end()) {
                driven.push_back(&held[i]);
            }
        }
        host.envelopes.scriptEdit({-1, std::nullopt});
        host.panels.press(panel, *button);
        if (driven.size() == channels.size()) {
            for (std::size_t k = 0; k < driven.size(); ++k) driven[k]->envelope = {channels[k]};
        } else if (driven.size() == 1) {
            driven.front()->envelope = channels;
        } else {
            ADD_FAILURE() << panel.title << ": the envelope button " << button->index << " ghosts "
                          << driven.size() << " values for " << channels.size() << " channels";
        }
    }
    return held;
}

// On OK the panel reads every text back into a buffer of its own; the last of its gets says how
// large.
void readTextLimits(const StandInHost& host, const PanelRecord& panel,
                    std::vector<HeldControl>& held) {
    for (HeldControl& h : held) {
        if (h.control->valueKind != ControlValueKind::text) continue;
        for (const PanelCall& call : host.panels.calls()) {
            if (call.call == "control get" && call.panel == panel.number &&
                call.control == h.control->index && call.tag == controlValue) {
                h.longestText = static_cast<int>(call.value) - 1;
            }
        }
    }
}

// ---- What a range or default cell states --------------------------------------------------------

bool numberIn(const std::string& text, double& number) {
    if (!std::regex_match(text, std::regex("-?[0-9]+(\\.[0-9]+)?"))) return false;
    number = std::stod(text);
    return true;
}

// The page writes what the control shows: a float's value to the figures a reader takes in.
bool sameNumber(double stated, double held) {
    return std::fabs(stated - held) <= 1e-6 * std::max(1.0, std::fabs(held));
}

std::string shown(double number) {
    std::ostringstream out;
    out << std::setprecision(6) << number;
    return out.str();
}

std::vector<std::string> commaSeparated(const std::string& text) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at = text.find(", "); at != std::string::npos; at = text.find(", ", start)) {
        parts.push_back(text.substr(start, at - start));
        start = at + 2;
    }
    parts.push_back(text.substr(start));
    return parts;
}

struct StatedRange {
    enum Form { nothing, free, toggle, colour, items, bounded, text, unread } form = nothing;
    double low = 0, high = 0;
    std::string unit;                  // of a bounded value: "", "percent" or "degrees"
    std::vector<std::string> choices;  // of items
    int characters = 0;                // of a text
    bool enveloped = false;
    bool envelopeUnread = false;
    double envelopeLow = 0, envelopeHigh = 0;
    bool each = false;  // the envelope's range for each of a colour's channels
};

// The forms the pages write a range in: "any number" (or distance, size, ...) and "degrees" for a
// field that takes any value; "A to B", "A to B percent" or "A to B degrees" for one held to a
// range; "red, green, blue 0 to 255"; a choice's items, comma-separated; "on, off"; "up to N
// characters"; each followed by "; envelope A to B" (colours: "... each") where the value can
// have an envelope.
StatedRange statedRange(const std::string& cell) {
    static const std::string number = "(-?[0-9]+(?:\\.[0-9]+)?)";
    StatedRange s;
    std::string base = cell;
    const std::string envelopeMark = "; envelope ";
    if (const std::size_t at = cell.find(envelopeMark); at != std::string::npos) {
        base = cell.substr(0, at);
        s.enveloped = true;
        std::smatch m;
        const std::string envelope = cell.substr(at + envelopeMark.size());
        if (std::regex_match(envelope, m, std::regex(number + " to " + number + "( each)?"))) {
            s.envelopeLow = std::stod(m[1]);
            s.envelopeHigh = std::stod(m[2]);
            s.each = m[3].matched;
        } else {
            s.envelopeUnread = true;
        }
    }
    std::smatch m;
    if (base.empty()) {
        s.form = StatedRange::nothing;
    } else if (base == "on, off") {
        s.form = StatedRange::toggle;
    } else if (base == "red, green, blue 0 to 255") {
        s.form = StatedRange::colour;
    } else if (std::regex_search(base, m, std::regex("(^|, )up to ([0-9]+) characters$"))) {
        s.form = StatedRange::text;
        s.characters = std::stoi(m[2]);
    } else if (std::regex_match(base, m,
                                std::regex(number + " to " + number + "(?: (percent|degrees))?"))) {
        s.form = StatedRange::bounded;
        s.low = std::stod(m[1]);
        s.high = std::stod(m[2]);
        s.unit = m[3];
    } else if (std::regex_match(base, std::regex("any [a-z]+( [a-z]+)?|degrees"))) {
        s.form = StatedRange::free;
    } else if (base.find(", ") != std::string::npos) {
        s.form = StatedRange::items;
        s.choices = commaSeparated(base);
    } else {
        s.form = StatedRange::unread;
    }
    return s;
}

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : ", ") + trimmed(item);
    return text;
}

std::string envelopeHeld(const std::vector<EnvelopeChannel>& channels) {
    if (channels.empty()) return "no envelope";
    const auto sameAsFirst = [&](const EnvelopeChannel& channel) {
        return channel.minimum == channels[0].minimum && channel.maximum == channels[0].maximum;
    };
    if (channels.size() > 1 && std::all_of(channels.begin(), channels.end(), sameAsFirst)) {
        return "envelope " + shown(channels[0].minimum) + " to " + shown(channels[0].maximum) +
               " each";
    }
    std::string text = "envelope";
    for (const EnvelopeChannel& channel : channels) {
        text += (text == "envelope" ? " " : ", ") + shown(channel.minimum) + " to " +
                shown(channel.maximum);
    }
    return text;
}

bool rangeOfKindIsRead(ControlKind kind) {
    return kind != ControlKind::itemList && kind != ControlKind::listBox &&
           kind != ControlKind::customPopup;
}

// What is wrong with the range cell for the control, or nothing.
std::vector<std::string> rangeDisagreements(const HeldControl& h, const std::string& cell) {
    const PanelControl& c = *h.control;
    std::vector<std::string> wrong;
    if (!rangeOfKindIsRead(c.kind)) return wrong;  // the scene's items: nothing the panel holds
    const StatedRange s = statedRange(cell);
    const auto says = [&](const std::string& held) {
        wrong.push_back("range \"" + cell + "\": the panel's " + c.kindName + " " + held);
    };
    const std::string bounds =
        std::to_string(c.desc.range.minimum) + " to " + std::to_string(c.desc.range.maximum);
    switch (c.kind) {
        case ControlKind::floating:
        case ControlKind::num:
        case ControlKind::fvec:
            if (s.form != StatedRange::free) says("takes any number (\"any ...\")");
            break;
        case ControlKind::percent:
            if (s.form != StatedRange::bounded || s.unit != "percent" ||
                !sameNumber(s.low, c.desc.range.minimum) ||
                !sameNumber(s.high, c.desc.range.maximum)) {
                says("holds " + bounds + " percent");
            }
            break;
        case ControlKind::miniSlider:
        case ControlKind::slider:
            if (s.form != StatedRange::bounded || s.unit == "percent" ||
                !sameNumber(s.low, c.desc.range.minimum) ||
                !sameNumber(s.high, c.desc.range.maximum)) {
                says("holds " + bounds);
            }
            break;
        case ControlKind::miniRGB:
            if (s.form != StatedRange::colour) says("holds red, green, blue 0 to 255");
            break;
        case ControlKind::boolean:
        case ControlKind::boolButton:
            if (s.form != StatedRange::toggle) says("is on or off");
            break;
        case ControlKind::choice:
        case ControlKind::popup: {
            std::vector<std::string> items;
            for (const std::string& item : c.items) items.push_back(trimmed(item));
            if (s.form != StatedRange::items || s.choices != items) says("offers " + joined(items));
            break;
        }
        case ControlKind::edit:
        case ControlKind::file:
            if (s.form != StatedRange::text || s.characters != h.longestText) {
                says("takes up to " + std::to_string(h.longestText) + " characters");
            }
            break;
        default:  // a button, an area: no value to hold
            if (s.form != StatedRange::nothing) says("holds no value");
            break;
    }
    if (s.envelopeUnread) {
        says("has " + envelopeHeld(h.envelope) + " (\"; envelope A to B\")");
    } else if (s.enveloped != !h.envelope.empty()) {
        says("has " + envelopeHeld(h.envelope));
    } else if (s.enveloped) {
        bool same = s.each == (h.envelope.size() > 1);
        for (const EnvelopeChannel& channel : h.envelope) {
            same = same && sameNumber(s.envelopeLow, channel.minimum) &&
                   sameNumber(s.envelopeHigh, channel.maximum);
        }
        if (!same) says("has " + envelopeHeld(h.envelope));
    }
    return wrong;
}

bool defaultOfKindIsRead(ControlKind kind) {
    return kind != ControlKind::button && kind != ControlKind::area &&
           kind != ControlKind::openGL && kind != ControlKind::listBox &&
           kind != ControlKind::customPopup && kind != ControlKind::info;
}

// The default as the page should write it, from what the panel holds.
std::string defaultHeld(const HeldControl& h) {
    const PanelControl& c = *h.control;
    switch (c.kind) {
        case ControlKind::floating:
        case ControlKind::percent:
            return shown(h.floating);
        case ControlKind::num:
        case ControlKind::miniSlider:
        case ControlKind::slider:
            return std::to_string(h.integer);
        case ControlKind::fvec:
            return shown(h.doubles[0]) + ", " + shown(h.doubles[1]) + ", " + shown(h.doubles[2]);
        case ControlKind::miniRGB:
            return std::to_string(h.ints[0]) + ", " + std::to_string(h.ints[1]) + ", " +
                   std::to_string(h.ints[2]);
        case ControlKind::boolean:
        case ControlKind::boolButton:
            return h.integer != 0 ? "on" : "off";
        case ControlKind::choice:
        case ControlKind::popup:
            return h.integer >= 0 && static_cast<std::size_t>(h.integer) < c.items.size()
                       ? trimmed(c.items[static_cast<std::size_t>(h.integer)])
                       : "item " + std::to_string(h.integer);
        case ControlKind::itemList:
            return h.integer == 0 ? "none" : "an item";
        default:
            return h.text.empty() ? "empty" : h.text;
    }
}

// What is wrong with the default cell for the control, or nothing.
std::vector<std::string> defaultDisagreements(const HeldControl& h, const std::string& cell) {
    const PanelControl& c = *h.control;
    if (!defaultOfKindIsRead(c.kind)) return {};
    const std::string held = defaultHeld(h);
    const std::string says = "default \"" + cell + "\": the panel ";
    // What a control the panel leaves alone shows is the host's choice, not the effect's.
    if (!h.valueSet) {
        if (cell.empty()) return {};
        return {says + "sets no value (the host's new " + c.kindName + " decides)"};
    }
    bool same = false;
    double number = 0;
    switch (c.kind) {
        case ControlKind::floating:
        case ControlKind::percent:
            same = numberIn(cell, number) && sameNumber(number, h.floating);
            break;
        case ControlKind::num:
        case ControlKind::miniSlider:
        case ControlKind::slider:
            same = numberIn(cell, number) && sameNumber(number, static_cast<double>(h.integer));
            break;
        case ControlKind::fvec: {
            const std::vector<std::string> parts = commaSeparated(cell);
            same = parts.size() == 3;
            for (std::size_t i = 0; same && i < 3; ++i) {
                same = numberIn(parts[i], number) && sameNumber(number, h.doubles[i]);
            }
            break;
        }
        case ControlKind::edit:
        case ControlKind::file:
            same = h.text.empty() ? cell == "empty" || cell == "none" : cell == h.text;
            break;
        default:
            same = cell == held;
            break;
    }
    if (same) return {};
    return {says + "holds " + held};
}

// Which row of the table each control has: in panel order, a labelled control the next row of
// its label; one without a label (a colour or a choice beside a heading) the row just after, when
// that row names no other control of the panel.
std::vector<int> rowsOfControls(const std::vector<HeldControl>& held, const PageTable& rows) {
    std::set<std::string> labels;
    for (const HeldControl& h : held) labels.insert(h.label);
    std::vector<int> rowOf(held.size(), -1);
    std::size_t next = 0;
    for (std::size_t i = 0; i < held.size(); ++i) {
        const HeldControl& h = held[i];
        if (isHeading(*h.control)) continue;
        if (h.label.empty()) {
            if (next >= rows.size()) continue;
            const std::string& label = rows[next].label;
            const auto& items = h.control->items;
            const bool anItem = std::any_of(items.begin(), items.end(), [&](const std::string& s) {
                return trimmed(s) == label;
            });
            if (labels.count(label) == 0 || anItem) rowOf[i] = static_cast<int>(next++);
            continue;
        }
        for (std::size_t r = next; r < rows.size(); ++r) {
            if (rows[r].label == h.label) {
                rowOf[i] = static_cast<int>(r);
                next = r + 1;
                break;
            }
        }
    }
    return rowOf;
}

// A control the panel never shows (the Ocean shader's fixed preview reflectivity) needs no row.
bool needsRow(const HeldControl& h) {
    return !isHeading(*h.control) && h.shown;
}

// The table that describes the panel: the one that leaves fewest of its controls without a row,
// then fewest of its rows without a control.
std::size_t tableOfPanel(const std::vector<HeldControl>& held,
                         const std::vector<PageTable>& tables) {
    std::size_t best = 0;
    std::pair<int, int> bestMisses{INT_MAX, INT_MAX};
    for (std::size_t t = 0; t < tables.size(); ++t) {
        const std::vector<int> rowOf = rowsOfControls(held, tables[t]);
        int controlsMissed = 0;
        for (std::size_t i = 0; i < held.size(); ++i) {
            controlsMissed += needsRow(held[i]) && rowOf[i] < 0 ? 1 : 0;
        }
        const int matched = static_cast<int>(
            std::count_if(rowOf.begin(), rowOf.end(), [](int r) { return r >= 0; }));
        const std::pair<int, int> misses{controlsMissed,
                                         static_cast<int>(tables[t].size()) - matched};
        if (misses < bestMisses) {
            bestMisses = misses;
            best = t;
        }
    }
    return best;
}

// For every table the pages use, which of its rows some panel's control has.
using RowsUsed = std::map<std::string, std::map<std::size_t, std::vector<bool>>>;

// What the page says of the controls the panel hides (below).
void expectHiddenValuesStated(const std::vector<HeldControl>& held, const std::string& page,
                              const std::string& where);

// Every value the page's table gives a control of the panel, its range (a free field's, a
// slider's or percent field's bounds, a choice's items, a text's length, and the range the
// effect hands the envelope editor) and its default, is the panel's; every control the panel
// shows has a row, and the value of one it hides is the page's. What the pages state of the
// scene's lights in a list is not read: a new panel holds none.
void expectPageHolds(const std::vector<HeldControl>& held, const std::string& page,
                     const std::string& where, RowsUsed& rowsUsed) {
    const std::vector<PageTable> tables = panelTablesOf(contents(pageFolder / page));
    ASSERT_FALSE(tables.empty()) << page << " has no table of controls";
    const std::size_t t = tableOfPanel(held, tables);
    const std::vector<int> rowOf = rowsOfControls(held, tables[t]);
    std::vector<bool>& used = rowsUsed[page][t];
    used.resize(tables[t].size());
    for (std::size_t i = 0; i < held.size(); ++i) {
        const HeldControl& h = held[i];
        if (rowOf[i] < 0) {
            if (needsRow(h)) {
                ADD_FAILURE() << where << "no row for the " << h.control->kindName << " "
                              << h.control->index << " \"" << h.label << "\"";
            }
            continue;
        }
        const PageRow& row = tables[t][static_cast<std::size_t>(rowOf[i])];
        used[static_cast<std::size_t>(rowOf[i])] = true;
        std::vector<std::string> wrong = rangeDisagreements(h, row.range);
        for (std::string& w : defaultDisagreements(h, row.byDefault)) wrong.push_back(std::move(w));
        for (const std::string& w : wrong)
            ADD_FAILURE() << where << "\"" << row.label << "\" " << w;
    }
    expectHiddenValuesStated(held, page, where);
}

// A row of a table that describes a panel is for one of that panel's controls.
void expectEveryRowUsed(const RowsUsed& rowsUsed) {
    for (const auto& [page, tables] : rowsUsed) {
        const std::vector<PageTable> read = panelTablesOf(contents(pageFolder / page));
        for (const auto& [t, used] : tables) {
            for (std::size_t r = 0; r < used.size(); ++r) {
                if (!used[r]) {
                    ADD_FAILURE() << page << ": the row \"" << read[t][r].label
                                  << "\" is for no control of its panel";
                }
            }
        }
    }
}

std::string helpPageOf(const std::vector<HeldControl>& held) {
    for (const HeldControl& h : held) {
        if (h.label == "Help") return static_cast<const char*>(h.control->userData);
    }
    return {};
}

// Each effect's panel with a new instance, against the table of the page its Help opens.
TEST_F(HelpPagesTest, EveryRangeAndDefaultAPageStatesIsItsPanels) {
    RowsUsed rowsUsed;
    for (const PanelCase& c : panelCases) {
        SCOPED_TRACE(std::string(c.server) + " " + c.interfaceClass);
        host.messages.clear();
        std::vector<HeldControl> held;
        PanelScript script;
        script.add({{},
                    {PanelStep::calling([&](PanelServices& services, PanelId panel) {
                         held = heldWhenOpened(host, *services.find(panel));
                     }),
                     PanelStep::ok()},
                    false,
                    1,
                    1});
        host.panels.script = script;
        const std::size_t panelsBefore = host.panels.panels().size();
        Module module(c.module);
        openPanel(c, module, panelsBefore);
        if (HasFatalFailure()) return;
        const PanelRecord& panel = *host.panels.panels()[panelsBefore];
        EXPECT_TRUE(host.panels.errors().empty()) << host.panels.errors().front();
        ASSERT_EQ(held.size(), panel.controls.size()) << "the panel opened";
        readTextLimits(host, panel, held);
        const std::string page = helpPageOf(held);
        expectPageHolds(held, page,
                        page + " (" + panel.title + ", " + c.interfaceClass + "): ", rowsUsed);
    }
    expectEveryRowUsed(rowsUsed);
}

// The Image Map panel that the Glow panel's texture button opens has no Help of its own: the
// Glow page describes it, in a table of its own, from a new instance's texture.
TEST_F(HelpPagesTest, TheGlowPageStatesTheImageMapPanelsRangesAndDefaults) {
    std::vector<HeldControl> held;
    const std::size_t panelsBefore = host.panels.panels().size();
    Module module("VelaLight");
    openImageMap(module, {"Image Map",
                          {PanelStep::calling([&](PanelServices& services, PanelId panel) {
                               held = heldWhenOpened(host, *services.find(panel));
                           }),
                           PanelStep::ok()}});
    if (HasFatalFailure()) return;
    ASSERT_GT(host.panels.panels().size(), panelsBefore + 1) << "the texture button opened nothing";
    const PanelRecord& panel = *host.panels.panels()[panelsBefore + 1];
    ASSERT_EQ(panel.title, "Image Map");
    ASSERT_EQ(held.size(), panel.controls.size()) << "the panel opened";
    readTextLimits(host, panel, held);
    RowsUsed rowsUsed;
    expectPageHolds(held, "ref_glow.html", "ref_glow.html (Image Map): ", rowsUsed);
    expectEveryRowUsed(rowsUsed);
}

// A control that the panel makes but never shows (the Ocean shader's preview reflectivity) needs
// no row, yet may still count: where the page tells of it by its label in quotes, that sentence
// gives its value.
void expectHiddenValuesStated(const std::vector<HeldControl>& held, const std::string& page,
                              const std::string& where) {
    const std::string text = readableText(contents(pageFolder / page));
    for (const HeldControl& h : held) {
        if (h.shown || h.label.empty() || isHeading(*h.control)) continue;
        const std::size_t named = text.find("\"" + h.label + "\"");
        if (named == std::string::npos) continue;  // the page says nothing of it
        const std::size_t stop = text.rfind(". ", named);
        const std::size_t start = stop == std::string::npos ? 0 : stop + 2;
        const std::string sentence = text.substr(start, text.find(". ", named) - start);
        const double value = h.control->valueKind == ControlValueKind::floating
                                 ? h.floating
                                 : static_cast<double>(h.integer);
        bool stated = false;
        const std::regex number("-?[0-9]+(\\.[0-9]+)?");
        for (auto it = std::sregex_iterator(sentence.begin(), sentence.end(), number);
             it != std::sregex_iterator(); ++it) {
            stated = stated || sameNumber(std::stod(it->str()), value);
        }
        EXPECT_TRUE(stated) << where << "\"" << sentence << "\" does not give \"" << h.label
                            << "\" its " << shown(value);
    }
}

// ---- The order of the Beam filter's lists ------------------------------------------------------

// The Beam page says how the available lights are ordered: the scene's order as the panel opens,
// and a light clicked over to the selected ones and back again after the others.
TEST_F(HelpPagesTest, TheBeamPageStatesTheOrderOfTheAvailableLights) {
    const std::string text = readableText(contents(pageFolder / "ref_beam.html"));
    for (const char* words :
         {"The lights of the scene whose names are not selected, in scene order as the panel opens",
          "A name clicked back from the selected lights goes to the end of this list, not to its "
          "place in the scene, until the panel is opened again"}) {
        EXPECT_NE(text.find(words), std::string::npos) << "ref_beam.html does not say " << words;
    }
    std::vector<std::vector<std::string>> seen;
    const PanelStep note = PanelStep::calling([&](PanelServices& services, PanelId panel) {
        for (const PanelControl* c : services.find(panel)->controls) {
            if (trimmed(c->label) == "Available lights:") seen.push_back(listedNames(*c));
        }
    });
    PanelScript script;
    script.add(
        {{},
         {note, PanelStep::setValue(ControlRef::labelled("Available lights:"), StepValue::of(0)),
          PanelStep::setValue(ControlRef::labelled("Selected lights:"), StepValue::of(0)), note,
          PanelStep::cancel()},
         false,
         1,
         1});
    host.panels.script = script;
    const PanelCase beamFilter{
        "VelaLight", "VelaLight_Beam", EffectClass::pixelFilter, pixelFilterInterfaceClass,
        3,           "fog_beams.json"};
    Module module(beamFilter.module);
    openPanel(beamFilter, module, host.panels.panels().size());
    if (HasFatalFailure()) return;
    EXPECT_TRUE(host.panels.errors().empty()) << host.panels.errors().front();
    std::vector<std::string> lights;
    for (const Item& item :
         loadScene((sourceRoot / "examples" / beamFilter.scene).string()).items) {
        if (item.type == itemLight) lights.push_back(item.name);
    }
    ASSERT_EQ(lights.size(), 2u) << "the scene's two lamps";
    ASSERT_EQ(seen.size(), 2u) << "the panel showed its lists";
    EXPECT_EQ(seen[0], lights);
    EXPECT_EQ(seen[1], (std::vector<std::string>{lights[1], lights[0]}));
}

// ---- The comment lengths the pages state --------------------------------------------------------

bool isCommentField(const PanelControl& control) {
    std::string label = trimmed(control.label);
    for (char& c : label) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return control.kind == ControlKind::edit && label.rfind("user comment", 0) == 0;
}

// The inner markup of the cells of every table row whose label cell reads as the label does.
std::vector<std::vector<std::string>> rowsLabelled(const std::string& html,
                                                   bool (*matches)(const std::string&)) {
    std::vector<std::vector<std::string>> found;
    for (const Markup& table : elementsOf(html, "table")) {
        for (const Markup& row : elementsOf(table.inner, "tr")) {
            const std::vector<Markup> cells = elementsOf(row.inner, "td");
            if (cells.empty() || !matches(trimmed(readableText(cells[0].inner)))) continue;
            std::vector<std::string> inner;
            for (const Markup& cell : cells) inner.push_back(cell.inner);
            found.push_back(std::move(inner));
        }
    }
    return found;
}

bool commentLabel(const std::string& label) {
    return label == "User comment:" || label == "User Comment";
}

// What the main page's "User comment:" row says each effect keeps: its first "up to N" holds for
// every page, and each later "up to N" for the pages it links before the next.
struct KeptFigures {
    int general = -1;
    std::map<std::string, int> byPage;
    int of(const std::string& page) const {
        const auto found = byPage.find(page);
        return found != byPage.end() ? found->second : general;
    }
};

KeptFigures keptFiguresOfTheMainPage() {
    KeptFigures figures;
    const auto rows = rowsLabelled(contents(pageFolder / "help.html"), commentLabel);
    EXPECT_EQ(rows.size(), 1u) << "help.html: one \"User comment:\" row";
    if (rows.empty() || rows[0].size() < 2) return figures;
    const std::string& cell = rows[0][1];
    const std::regex figure("up\\s+to\\s+([0-9]+)");
    const std::regex link("href=\"(ref_[a-z]+\\.html)\"");
    std::vector<std::pair<int, std::size_t>> stated;  // the figure and where it stands
    for (auto it = std::sregex_iterator(cell.begin(), cell.end(), figure);
         it != std::sregex_iterator(); ++it) {
        stated.emplace_back(std::stoi((*it)[1]), static_cast<std::size_t>(it->position()));
    }
    for (std::size_t i = 0; i < stated.size(); ++i) {
        const std::size_t end = i + 1 < stated.size() ? stated[i + 1].second : cell.size();
        const std::string part = cell.substr(stated[i].second, end - stated[i].second);
        if (i == 0) {
            figures.general = stated[i].first;
            continue;
        }
        for (auto it = std::sregex_iterator(part.begin(), part.end(), link);
             it != std::sregex_iterator(); ++it) {
            figures.byPage[(*it)[1]] = stated[i].first;
        }
    }
    EXPECT_GE(figures.general, 0) << "help.html states no comment length";
    return figures;
}

// Every figure of characters that the page's comment row states beside the field's own range.
std::vector<int> keptFiguresOfAPage(const std::string& page) {
    std::vector<int> figures;
    const std::regex figure("([0-9]+) characters");
    for (const auto& row : rowsLabelled(contents(pageFolder / page), commentLabel)) {
        // The cells after the label, the range and the default: what the row says the effect does.
        for (std::size_t i = 3; i < row.size(); ++i) {
            const std::string text = readableText(row[i]);
            for (auto it = std::sregex_iterator(text.begin(), text.end(), figure);
                 it != std::sregex_iterator(); ++it) {
                figures.push_back(std::stoi((*it)[1]));
            }
        }
    }
    return figures;
}

// A comment typed into the panel far longer than any record, each character telling its place.
std::string longComment() {
    std::string text;
    for (int i = 0; i < 700; ++i) text += static_cast<char>('0' + i % 10);
    return text;
}

// The user types a long comment and confirms; the effect saves its block and a new instance loads
// it, whose panel then shows what was kept. A binary stream keeps every byte of every record, so
// what is lost is lost in the effect's own records and read-back.
TEST_F(HelpPagesTest, EveryCommentLengthAPageStatesIsWhatItsEffectKeeps) {
    const KeptFigures mainPage = keptFiguresOfTheMainPage();
    const fs::path blocks = packageRoot.parent_path() / "comment_blocks";
    fs::create_directories(blocks);
    int number = 0;
    for (const PanelCase& c : panelCases) {
        SCOPED_TRACE(std::string(c.server) + " " + c.interfaceClass);
        std::optional<Scene> scene;
        std::optional<SceneServices> sceneServices;
        if (c.scene != nullptr) {
            scene = loadScene((sourceRoot / "examples" / c.scene).string());
            sceneServices.emplace(*scene, host.globals);
        }
        Module module(c.module);
        offerNewestVersion(module, c.effect, c.server);
        const std::string typed = longComment();
        std::string shown, page;
        const auto commentStep = [&](bool typing) {
            return PanelStep::calling([&, typing](PanelServices& services, PanelId id) {
                PanelRecord& panel = *services.find(id);
                for (PanelControl* control : panel.controls) {
                    if (trimmed(control->label) == "Help") {
                        page = static_cast<const char*>(control->userData);
                    }
                    if (!isCommentField(*control)) continue;
                    if (typing) services.setByUser(panel, *control, StepValue::of(typed));
                    shown = control->text;
                }
            });
        };
        // The panel of the effect's instance, the comment typed or only read, then closed.
        const auto runPanel = [&](const Effect& effect, bool typing, PanelStep closing) {
            PanelScript script;
            script.add({{}, {commentStep(typing), std::move(closing)}, false, 1, 1});
            host.panels.script = script;
            return module.activate(c.interfaceClass, c.server, c.version, StandInHost::globalFunc(),
                                   effect.instance());
        };
        const fs::path block = blocks / ("block" + std::to_string(number++));
        {
            Effect edited(module, c.effect, c.server, c.version, c.server);
            ASSERT_EQ(runPanel(edited, true, PanelStep::ok()), activateOK);
            ASSERT_EQ(shown, typed) << "the field took the whole comment";
            ASSERT_TRUE(edited.save(block.string(), streamBinary));
        }
        Effect loaded(module, c.effect, c.server, c.version, c.server);
        loaded.load(block.string(), streamBinary);
        shown.clear();
        ASSERT_EQ(runPanel(loaded, false, PanelStep::cancel()), activateOK);
        EXPECT_TRUE(host.panels.errors().empty()) << host.panels.errors().front();
        const int kept = static_cast<int>(shown.size());
        ASSERT_EQ(shown, typed.substr(0, shown.size())) << "the comment's start comes back";
        EXPECT_EQ(mainPage.of(page), kept) << "help.html states the wrong length for " << page;
        for (const int figure : keptFiguresOfAPage(page)) {
            EXPECT_EQ(figure, kept) << page << " states the wrong length kept";
        }
    }
}

// ---- What a page says a small scene shows -------------------------------------------------------

// The words of a page that tell what a scene shows, the scene, and what the stand-in renders at a
// pixel of it. A scene whose effect takes a settings block names it "block", the case's own bytes.
struct StatedRender {
    const char* page;
    std::string scene;
    std::string block;
    int x, y;                // the pixel
    std::uint32_t rendered;  // its red, green and blue, 0xRRGGBB
    const char* words;       // as a reader reads them
};

// The Glass shader's binary block at its defaults but for the edge transparency: the nine words,
// the ten floats, the tint colour, the comment's record and the seven envelope flags.
std::string glassBlock(int edgeTransparency) {
    std::string block;
    const auto word = [&](std::uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8) block += static_cast<char>(value >> shift);
    };
    for (int value : {0, 0, 0, 5, 0, 5, edgeTransparency, 0, 0}) word(value);
    for (float value : {2.0f, 2.0f, 1.0f, 0.0f, 0.75f, 0.75f, 0.0f, 0.25f, 0.5f, 1.0f}) {
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        word(bits);
    }
    for (int channel : {217, 255, 242}) word(channel);
    block.append(512, '\0');
    for (int i = 0; i < 7; ++i) word(0);
    return block;
}

// A red glass ball of mirror value 0.5 before a blue backdrop, without lights or ambient light;
// the middle pixel of the 10 by 10 frame meets it square on.
const char redGlass[] = R"({"frame": {"width": 10, "height": 10}, "modules": ["VelaMatter"],
    "backdrop": [0, 0, 1],
    "surfaces": [{"name": "Glass", "colour": [1, 0, 0], "mirror": 0.5, "refractiveIndex": 1.5,
                  "shaders": [{"module": "VelaMatter", "server": "VelaMatter_Glass",
                               "settings": "block"}]}],
    "items": [{"type": "camera", "name": "Camera", "zoom": 3},
              {"type": "object", "name": "Ball", "shape": "sphere", "position": [0, 0, 5],
               "surface": "Glass"}]})";

// A camera under clear water looking out: the pixel looks up 31 degrees from level, beyond the
// critical angle, and below lies a red floor lit by the ambient light alone. The water's normal
// is up, as a plane's is, or turned down towards the camera.
std::string underWater(bool normalDown) {
    return std::string(R"({"frame": {"width": 10, "height": 10},
    "modules": ["VelaWater"], "backdrop": [0, 0, 1], "ambient": [1, 1, 1],
    "surfaces": [{"name": "Water", "transparency": 1,
                  "shaders": [{"module": "VelaWater", "server": "VelaWater_WaterSurface",
                               "settings": "block", "settingsMode": "text"}]},
                 {"name": "Floor", "colour": [1, 0, 0]}],
    "items": [{"type": "camera", "name": "Camera", "position": [0, -1, 0], "zoom": 1},
              {"type": "object", "name": "Sea", "shape": "plane", "surface": "Water",
               "rotation": [0, 0, )") +
           (normalDown ? "3.141592653589793" : "0") + R"(]},
              {"type": "object", "name": "Floor", "shape": "plane", "position": [0, -2, 0],
               "surface": "Floor"}]})";
}
const char lookingOutOfWater[] = "1 1 1.33 0\n\n";

// A frame of the backdrop alone, a mid grey of 128, through the Night filter at its defaults.
const char greyThroughNight[] = R"({"frame": {"width": 2, "height": 2}, "modules": ["VelaLight"],
    "backdrop": [0.5019607843137255, 0.5019607843137255, 0.5019607843137255],
    "items": [{"type": "camera", "name": "Camera"}],
    "imageFilters": [{"module": "VelaLight", "server": "VelaLight_Night"}]})";

// Seen from above, a clear slab carrying the Beam shader hangs between a white lamp and a white
// floor, with nothing beyond the lamp; the pixel sees the floor in the slab's shadow.
const char beamSlab[] = R"({"frame": {"width": 40, "height": 40}, "modules": ["VelaLight"],
    "surfaces": [{"name": "Floor", "colour": [1, 1, 1]},
                 {"name": "Beam", "colour": [1, 1, 1], "diffuse": 0, "transparency": 1,
                  "shaders": [{"module": "VelaLight", "server": "VelaLight_Beam", "version": 3,
                               "settings": "block", "settingsMode": "text"}]}],
    "items": [{"type": "camera", "name": "Camera", "position": [0, 6, 0],
               "rotation": [0, 1.5707963267948966, 0], "zoom": 2},
              {"type": "light", "name": "Lamp", "light": "point", "position": [0, 4, 0]},
              {"type": "object", "name": "Ground", "shape": "plane", "surface": "Floor"},
              {"type": "object", "name": "Slab", "shape": "box", "size": [1, 0.1, 1],
               "position": [0, 2, 0], "surface": "Beam"}]})";
const char whiteFogOfTheLamp[] = "1 255 255 255 1  0 0\n//\n//Lamp\n";

TEST(HelpPageStatements, WhatAPageSaysASmallSceneShowsIsWhatTheStandInRenders) {
    const StatedRender cases[] = {
        {"ref_glass.html", redGlass, glassBlock(0), 5, 5, 0x20009F,
         "With the edge transparency None, a red glass of mirror value 0.5 and no transparency, "
         "unlit, before a blue backdrop shows an eighth of its red and five eighths of the blue"},
        {"ref_glass.html", redGlass, glassBlock(1), 5, 5, 0x000000,
         "unlit, it is black where the view meets it square on"},
        {"ref_watersurf.html", underWater(true), lookingOutOfWater, 5, 2, 0xFF0000,
         "beyond the critical angle (about 48.75 degrees from straight up at an index of 1.33) no "
         "light comes through, and the surface mirrors the pool"},
        {"ref_watersurf.html", underWater(false), lookingOutOfWater, 5, 2, 0x0000FF,
         "With the normal up, a camera below sees the surface as if edge on everywhere: every "
         "view ray goes straight on through it, and there is no window, no critical angle and no "
         "mirrored pool, only what lies above the water"},
        {"ref_night.html", greyThroughNight, "", 0, 0, 0x878787,
         "at 0.03 a mid grey of 128 becomes 135"},
        {"ref_beam.html", beamSlab, whiteFogOfTheLamp, 14, 20, 0x000000,
         "So with a light and a fog that have some of each channel, the object casts a full "
         "shadow whatever its transparency"},
    };
    const fs::path folder = packageRoot.parent_path() / "stated_scenes";
    fs::create_directories(folder);
    int number = 0;
    for (const StatedRender& c : cases) {
        SCOPED_TRACE(std::string(c.page) + ": \"" + c.words + "\"");
        EXPECT_NE(readableText(contents(pageFolder / c.page)).find(c.words), std::string::npos)
            << c.page << " does not say so";
        const fs::path scene = folder / ("scene" + std::to_string(number++));
        fs::create_directories(scene);
        std::ofstream(scene / "block", std::ios::binary) << c.block;
        StandInHost host;
        const Scene parsed = parseScene(c.scene, (scene / "scene.json").string());
        Renderer renderer(parsed, host);
        const FrameBuffers frame = renderer.renderFrame(1);
        EXPECT_TRUE(renderer.log().errors.empty()) << renderer.log().errors.front();
        EXPECT_TRUE(renderer.log().warnings.empty()) << renderer.log().warnings.front();
        const std::uint8_t* pixel = frame.pixel(c.x, c.y);
        const std::uint32_t rendered =
            std::uint32_t{pixel[0]} << 16 | std::uint32_t{pixel[1]} << 8 | pixel[2];
        EXPECT_EQ(rendered, c.rendered) << std::hex << "0x" << rendered << " for 0x" << c.rendered;
    }
}

// ---- Links and pictures -------------------------------------------------------------------------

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

// ---- INSTALL.txt --------------------------------------------------------------------------------

// The package's INSTALL.txt is read on Windows, in whatever plain-text viewer the user has: CRLF
// line endings throughout, plain ASCII without tabs, and lines of a normal width.
TEST(InstallText, HasCrlfLineEndingsAndLinesOfNormalWidth) {
    constexpr std::size_t widestLine = 78;
    const std::string text = contents(sourceRoot / "docs" / "INSTALL.txt");
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << "the last line ends as the others do";
    int line = 1;
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c == '\n') {
            EXPECT_TRUE(at > start && text[at - 1] == '\r') << "line " << line << ": a bare LF";
            const std::size_t width = at - start - (at > start && text[at - 1] == '\r' ? 1 : 0);
            EXPECT_LE(width, widestLine) << "line " << line;
            start = at + 1;
            ++line;
        } else if (c == '\r') {
            EXPECT_TRUE(at + 1 < text.size() && text[at + 1] == '\n')
                << "line " << line << ": a bare CR";
        } else {
            EXPECT_TRUE(c >= 0x20 && c < 0x7f)
                << "line " << line << ": the byte " << static_cast<int>(c);
        }
    }
}

}  // namespace
