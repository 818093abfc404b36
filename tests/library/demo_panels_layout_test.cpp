// Every panel scripts/demo draws, opened here the way the demo opens it, laid out so that each
// label can be read: none starts left of the panel's edge and no other control's frame (which the
// host clears when it paints the control) lies over it. The sessions are read from scripts/demo
// itself, so a panel added there is checked here.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "host/panel_font.h"
#include "host/panel_layout.h"
#include "host/panel_picture.h"
#include "host/panel_session.h"
#include "host/panels.h"

namespace {

struct DemoSession {
    std::string name;               // the script's name, as the picture is named
    std::vector<std::string> args;  // after "panel", paths from the source tree
};

// Shell words as the demo writes them: blanks between, double quotes around a word with blanks.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::string word;
    bool quoted = false, any = false;
    for (const char c : line) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (any) out.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any) out.push_back(word);
    return out;
}

std::string fromSource(const std::string& path) {
    return path.rfind("examples/", 0) == 0 ? std::string(VELA_SOURCE_DIR) + "/" + path : path;
}

DemoSession session(std::vector<std::string> args) {
    DemoSession made;
    const std::string& script = args.at(2);
    made.name = script.substr(script.find_last_of('/') + 1);
    made.name = made.name.substr(0, made.name.find('.'));
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--picture") {  // the pictures are the demo's to draw
            ++i;
            continue;
        }
        made.args.push_back(fromSource(args[i]));
    }
    return made;
}

// The demo's "panel MODULE SERVER SCRIPT ..." lines, continued lines joined, then its About loop.
std::vector<DemoSession> demoSessions() {
    std::ifstream demo(std::string(VELA_SOURCE_DIR) + "/scripts/demo");
    std::vector<DemoSession> found;
    std::string line, joined;
    std::vector<std::string> aboutModules;
    while (std::getline(demo, line)) {
        joined += line;
        if (!joined.empty() && joined.back() == '\\') {
            joined.pop_back();
            continue;
        }
        std::vector<std::string> parts = words(joined);
        joined.clear();
        if (parts.size() > 3 && parts[0] == "panel" && parts[1].rfind("Vela", 0) == 0) {
            found.push_back(session({parts.begin() + 1, parts.end()}));
        } else if (parts.size() > 3 && parts[0] == "for" && parts[1] == "module") {
            aboutModules.clear();
            for (std::size_t i = 3; i < parts.size(); ++i) {
                const bool last = parts[i].back() == ';';
                aboutModules.push_back(last ? parts[i].substr(0, parts[i].size() - 1) : parts[i]);
                if (last) break;
            }
        } else if (parts.size() > 4 && parts[1] == "panel" && parts[2] == "about_$lower") {
            for (const std::string& module : aboutModules) {
                std::string lower = module;
                std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
                DemoSession about = session({"about_" + lower, parts[3], parts[4]});
                about.name = "about-" + lower;
                found.push_back(about);
            }
        }
    }
    return found;
}

struct Box {
    int x = 0, y = 0, width = 0, height = 0;
    bool meets(const Box& other) const {
        return x < other.x + other.width && other.x < x + width && y < other.y + other.height &&
               other.y < y + height;
    }
};

bool shown(const PanelControl& control) {
    return control.state != drawErase;
}

// The box of a text's letters, its line's top left corner at (x, y).
Box letters(const std::string& text, int x, int y) {
    const PanelFont& font = PanelFont::get();
    int left = 1 << 20, top = 1 << 20, right = -(1 << 20), bottom = -(1 << 20);
    font.layOut(text, [&](const PanelFont::Glyph& glyph, int pen) {
        if (glyph.width == 0) return true;
        left = std::min(left, pen + glyph.left);
        right = std::max(right, pen + glyph.left + glyph.width);
        top = std::min(top, font.ascent() + glyph.top);
        bottom = std::max(bottom, font.ascent() + glyph.top + glyph.height);
        return true;
    });
    if (right < left) return {x, y, 0, 0};
    return {x + left, y + top, right - left, bottom - top};
}

// Where the host paints the letters of the control's label; none for a control without one.
std::optional<Box> labelBox(const PanelControl& c) {
    if (c.label.empty()) return std::nullopt;
    const int width = PanelPicture::textWidth(c.label);
    const PanelRect& hot = c.hot;
    switch (c.kind) {
        case ControlKind::listBox:
            return letters(c.label, hot.x, PanelPicture::textTop(hot.y - 19, 16));
        case ControlKind::button:
        case ControlKind::boolButton:
            return letters(c.label, hot.x + std::max((hot.width - width) / 2, 2),
                           PanelPicture::textTop(hot.y, hot.height));
        default:
            if (c.labelWidth == 0) return std::nullopt;
            return letters(
                c.label, hot.x - 4 - width,
                PanelPicture::textTop(hot.y, std::max(hot.height, panelSizes::fieldHeight)));
    }
}

std::string describe(const PanelRecord& panel, const PanelControl& c) {
    return "'" + panel.title + "' control " + std::to_string(c.index) + " '" + c.label + "' (" +
           c.kindName + ")";
}

// The only overlaps the demo's panels may have, "panel: covering control > covered label": those
// the panel itself sets, each a colour's "E" button placed 30 pixels inside the right end of the
// colour control it belongs to, so that the control's frame lies under the button. A line whose
// overlap disappears fails too, so that the list stays what the panels set.
const std::set<std::string> knownOverlaps = {
    "VelaLight Glow v1.0: Glow color: > E",  // at its x + width - 30
    "VelaLight Beam v1.0: Color: > E",       // both Beam panels, at its x + width - 30
    "VelaLandscape Mist v1.0:  > E",         // the colour field's x + width - 30
    "VelaMatter Metal v1.0:  > E",           // the tint colour's x + width - 30
    "VelaMatter Glass v1.0:  > E",           // the tint colour's x + width - 30
    "VelaWater Submerge v1.0: Color: > E",   // at its x + width - 30
};

void PrintTo(const DemoSession& session, std::ostream* out) {
    *out << session.name;
}

class DemoPanelLayout : public testing::TestWithParam<DemoSession> {};

TEST_P(DemoPanelLayout, EveryLabelShowsWhole) {
    PanelRequest request;
    ASSERT_EQ(parsePanelRequest(GetParam().args, request), "");
    std::size_t opened = 0;
    std::set<std::string> titles, overlaps;
    const int status = runPanelSession(request, [&](const PanelServices& panels) {
        for (const PanelRecord* panel : panels.panels()) {
            if (panel->opens == 0) continue;
            ++opened;
            titles.insert(panel->title);
            for (const PanelControl* c : panel->controls) {
                const std::optional<Box> label = labelBox(*c);
                if (!shown(*c) || !label) continue;
                EXPECT_GE(label->x, 0) << describe(*panel, *c) << " starts left of the panel";
                for (const PanelControl* other : panel->controls) {
                    if (other == c || !shown(*other)) continue;
                    const PanelRect& f = other->frame;
                    if (!label->meets({f.x, f.y, f.width, f.height})) continue;
                    const std::string overlap =
                        panel->title + ": " + other->label + " > " + c->label;
                    if (!knownOverlaps.count(overlap)) {
                        ADD_FAILURE() << describe(*panel, *other) << " lies over the label of "
                                      << describe(*panel, *c);
                    }
                    overlaps.insert(overlap);
                }
            }
        }
    });
    EXPECT_EQ(status, 0) << "the demo's session runs clean";
    EXPECT_GT(opened, 0u);
    for (const std::string& known : knownOverlaps) {
        const std::string title = known.substr(0, known.find(": "));
        if (titles.count(title) && !overlaps.count(known)) {
            ADD_FAILURE() << "no longer overlapping, so off the list: " << known;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoPanelLayout, testing::ValuesIn(demoSessions()),
                         [](const testing::TestParamInfo<DemoSession>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

TEST(DemoPanelSessions, TheDemosLinesAndItsAboutLoopAreRead) {
    std::vector<std::string> names;
    for (const DemoSession& found : demoSessions()) names.push_back(found.name);
    for (const char* name : {"night", "glow", "distortion", "about-velalight"}) {
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
    }
}

}  // namespace
