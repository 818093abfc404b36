// The About panel: through each module's About test module on the stand-in host (its lines,
// layout, picture, balance and faults), and built in this program, where VelaLight's name is
// linked in, for what only the module sees: the focus, the help page opened and the loop's result.
#include "library/about_panel.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "host/stand_in_host.h"
#include "library/about_logos.h"
#include "library/module_frame.h"
#include "library/platform/platform.h"

namespace {

constexpr const char* moduleNames[] = {"VelaLight", "VelaLandscape", "VelaWater", "VelaMatter",
                                       "VelaWorkbench"};

std::string aboutModuleOf(const std::string& name) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return "about_" + lower;
}

// The About panel's controls on the host's side, by what they are.
struct AboutControls {
    PanelControl* leftLogo = nullptr;
    PanelControl* rightLogo = nullptr;
    PanelControl* list = nullptr;
    PanelControl* help = nullptr;
};

AboutControls controlsOf(const PanelRecord& panel) {
    AboutControls found;
    for (PanelControl* control : panel.controls) {
        if (control->kind == ControlKind::openGL) {
            (found.leftLogo == nullptr ? found.leftLogo : found.rightLogo) = control;
        } else if (control->kind == ControlKind::listBox) {
            found.list = control;
        } else if (control->kind == ControlKind::button) {
            found.help = control;
        }
    }
    return found;
}

// The list's lines as the host asks the module for them.
std::vector<std::string> linesOf(const PanelControl& list) {
    std::vector<std::string> lines;
    const int count = list.desc.listBox.count(list.userData);
    for (int i = 0; i < count; ++i) lines.emplace_back(list.desc.listBox.name(list.userData, i));
    return lines;
}

// The element rects the framework works with, from the host's frames: an OpenGL area is its hot
// rectangle, a list box lies 5 in from its frame's sides and 26 below its top, a button 6 in.
struct Box {
    int left, top, right, bottom;
    int width() const { return right - left + 1; }
};
Box glBox(const PanelControl& c) {
    return {c.hot.x, c.hot.y, c.hot.x + c.hot.width - 1, c.hot.y + c.hot.height - 1};
}
Box listBox(const PanelControl& c) {
    return {c.frame.x + 5, c.frame.y + 26, c.frame.x + c.frame.width - 6,
            c.frame.y + c.frame.height - 6};
}
Box buttonBox(const PanelControl& c) {
    return {c.frame.x + 6, c.frame.y + 6, c.frame.x + c.frame.width - 7,
            c.frame.y + c.frame.height - 7};
}

// Whether the logo drawn into the picture at its area is the art, rows from the top, in the rows
// above lastRow and from column firstColumn on.
bool pictureShowsArt(const PanelPicture& picture, const PanelControl& logo,
                     const unsigned char* argb, int width, int lastRow, int firstColumn) {
    for (int y = 0; y < lastRow; ++y) {
        for (int x = firstColumn; x < width; ++x) {
            const unsigned char* p = argb + (y * width + x) * 4;
            const Rgb seen = picture.at(logo.hot.x + x, logo.hot.y + y);
            if (seen != Rgb{p[1], p[2], p[3]}) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") differs: " << int(seen.r) << " "
                              << int(seen.g) << " " << int(seen.b);
                return false;
            }
        }
    }
    return true;
}

// ---- Through the About test modules ------------------------------------------------------------

// What one About panel showed while it was open, read by a step of its part.
struct Seen {
    std::string title;
    std::vector<int> openFlags;
    std::vector<std::string> lines;
    int visibleLines = 0;
    std::string helpLabel;
    int width = 0, height = 0;
    Box left{}, right{}, list{}, help{};
    bool artShown = false;
};

class AboutModuleTest : public ::testing::Test {
protected:
    // Loads the About test module of that name and activates its handler, as a host would
    // before the panel.
    void load(const std::string& name, bool activateHandler = true) {
        module = std::make_unique<Module>(aboutModuleOf(name));
        if (activateHandler) {
            HandlerTable table{};
            ASSERT_EQ(module->activate(imageFilterHandlerClass, "VelaTest_About", 2,
                                       StandInHost::globalFunc(), &table),
                      activateOK);
        }
    }
    // The outer panel: its About button pressed, then between, then OK.
    void outerPart(std::vector<PanelStep> between = {}) {
        PanelScriptPart part{"About Test", {PanelStep::pressing(ControlRef::labelled("About"))}};
        for (PanelStep& step : between) part.steps.push_back(std::move(step));
        part.steps.push_back(PanelStep::ok());
        StandInHost::current().panels.script.add(std::move(part));
    }
    // One About panel: read, then closed with Esc.
    void aboutPart(int opening, Seen& seen) {
        PanelScriptPart part;
        part.opening = opening;
        part.steps = {PanelStep::calling([&seen](PanelServices& services, PanelId id) {
                          read(*services.find(id), seen);
                      }),
                      PanelStep::typing(27)};
        StandInHost::current().panels.script.add(std::move(part));
    }
    static void read(const PanelRecord& panel, Seen& seen) {
        seen.title = panel.title;
        seen.openFlags = panel.openFlags;
        seen.width = panel.setWidth;
        seen.height = panel.setHeight;
        const AboutControls c = controlsOf(panel);
        ASSERT_TRUE(c.leftLogo && c.rightLogo && c.list && c.help);
        seen.lines = linesOf(*c.list);
        seen.visibleLines = c.list->desc.listBox.visibleLines;
        seen.helpLabel = c.help->label;
        seen.left = glBox(*c.leftLogo);
        seen.right = glBox(*c.rightLogo);
        seen.list = listBox(*c.list);
        seen.help = buttonBox(*c.help);
        // Frames overlap where the layout packs the controls: the left logo's reaches 10 past its
        // area, onto the right logo's first column, and the list's 26 above its lines, onto the
        // logos' last rows; the host's paint of either covers what lies under its frame.
        if (PanelServices::openGLUnavailable().empty()) {
            const int rows = c.list->frame.y - c.leftLogo->hot.y;
            seen.artShown = pictureShowsArt(panel.picture, *c.leftLogo, leftLogoPixels(),
                                            leftLogoWidth, rows, 0) &&
                            pictureShowsArt(panel.picture, *c.rightLogo, rightLogoPixels(),
                                            rightLogoWidth, rows, 1);
            EXPECT_GT(rows, logoHeight / 2);
        }
    }
    // On an instance of its own: the module opens no panel for a null one. The test module's
    // panel never reads it.
    int showPanel() {
        static int instance = 0;
        return module->activate(imageFilterInterfaceClass, "VelaTest_About", 2,
                                StandInHost::globalFunc(), &instance);
    }
    // Every panel made is destroyed, and with it every control.
    static void expectAllDestroyed() {
        for (const PanelRecord* panel : StandInHost::current().panels.panels()) {
            EXPECT_TRUE(panel->destroyed) << panel->title;
            for (const PanelControl* control : panel->controls) EXPECT_FALSE(control->alive);
        }
    }
    int panelsTitled(const std::string& title) {
        int count = 0;
        for (const PanelRecord* panel : host.panels.panels()) count += panel->title == title;
        return count;
    }

    StandInHost host;
    std::unique_ptr<Module> module;
};

TEST_F(AboutModuleTest, EachModuleShowsItsNameVersionAndBuildDateLaidOutFromItsLogos) {
    const std::regex dateLine(
        "Build Date: (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
        "([ 1-2][0-9]|3[01]) [0-9]{4}");
    for (const char* name : moduleNames) {
        SCOPED_TRACE(name);
        StandInHost fresh;
        load(name);
        Seen seen;
        outerPart();
        aboutPart(2, seen);
        ASSERT_EQ(showPanel(), activateOK);
        ASSERT_TRUE(fresh.panels.errors().empty()) << fresh.panels.errors().front();

        EXPECT_EQ(seen.title, name);
        EXPECT_EQ(seen.openFlags, std::vector<int>{28});
        ASSERT_EQ(seen.lines.size(), 3u);
        EXPECT_EQ(seen.lines[0], std::string(name) + " v1.0");
        EXPECT_EQ(seen.lines[1], "LightWave 3D/Inspire 3D Version");
        EXPECT_TRUE(std::regex_match(seen.lines[2], dateLine)) << seen.lines[2];
        EXPECT_EQ(seen.visibleLines, 12);
        EXPECT_EQ(seen.helpLabel, "    Help    ");

        // The logos at (5, 5) and 10 apart, the list 10 below them and as wide as both.
        EXPECT_EQ((std::vector<int>{seen.left.left, seen.left.top, seen.left.width()}),
                  (std::vector<int>{5, 5, leftLogoWidth}));
        EXPECT_EQ((std::vector<int>{seen.right.left, seen.right.top, seen.right.width()}),
                  (std::vector<int>{seen.left.right + 10, 5, rightLogoWidth}));
        EXPECT_EQ((std::vector<int>{seen.list.left, seen.list.top, seen.list.width()}),
                  (std::vector<int>{5, seen.left.bottom + 10, seen.right.right - 5 + 1}));
        // The panel from the list; Help 10 from its right and 6 from its bottom.
        const Box panel{0, 0, seen.list.right + 4, seen.list.bottom + 34};
        EXPECT_EQ(seen.width, panel.width());
        EXPECT_EQ(seen.height, panel.bottom + 1);
        EXPECT_EQ(panel.width() - (seen.help.right + 1), 10);
        EXPECT_EQ(panel.bottom - (seen.help.bottom + 1), 6);

        if (PanelServices::openGLUnavailable().empty()) {
            EXPECT_TRUE(seen.artShown);
        }
        module.reset();
        expectAllDestroyed();
        EXPECT_TRUE(fresh.globals.unreleased().empty());
    }
}

TEST_F(AboutModuleTest, TheLogosDrawnThroughOpenGLAreTheArtTopDown) {
    if (!PanelServices::openGLUnavailable().empty()) {
        GTEST_SKIP() << "no OpenGL: " << PanelServices::openGLUnavailable();
    }
    load("VelaWorkbench");
    Seen seen;
    outerPart();
    aboutPart(2, seen);
    ASSERT_EQ(showPanel(), activateOK);
    EXPECT_TRUE(seen.artShown);
}

TEST_F(AboutModuleTest, ASecondShowingIsAFreshPanelWithItsLinesOnce) {
    load("VelaWater");
    Seen first, second;
    outerPart({PanelStep::pressing(ControlRef::labelled("About"))});
    aboutPart(2, first);
    aboutPart(3, second);
    ASSERT_EQ(showPanel(), activateOK);
    EXPECT_TRUE(host.panels.errors().empty());
    EXPECT_EQ(panelsTitled("VelaWater"), 2);
    EXPECT_EQ(first.lines, second.lines);
    EXPECT_EQ(second.lines.size(), 3u);
    EXPECT_EQ(host.panels.titled("About Test")->result, 1);
    module.reset();
    expectAllDestroyed();
}

TEST_F(AboutModuleTest, WithoutAHandlerActivatedTheAboutButtonShowsNothing) {
    load("VelaMatter", false);
    outerPart();
    ASSERT_EQ(showPanel(), activateOK);
    EXPECT_EQ(host.panels.panels().size(), 1u);
    EXPECT_TRUE(host.panels.errors().empty());
    EXPECT_TRUE(host.messages.messages().empty());
    EXPECT_EQ(host.panels.titled("About Test")->result, 1);
}

TEST_F(AboutModuleTest, PanelServicesGoneAfterTheOuterPanelOpenedIsOneErrorAndNoPanel) {
    load("VelaLandscape");
    PanelScriptPart part{"About Test",
                         {PanelStep::calling([this](PanelServices&, PanelId) {
                              host.globals.setAbsent(panelServicesGlobal);
                          }),
                          PanelStep::pressing(ControlRef::labelled("About")), PanelStep::ok()}};
    host.panels.script.add(std::move(part));
    ASSERT_EQ(showPanel(), activateOK);
    EXPECT_EQ(host.panels.panels().size(), 1u);
    ASSERT_EQ(host.messages.messages().size(), 1u);
    const MessageLog::Message& error = host.messages.messages().front();
    EXPECT_EQ(error.kind, "error");
    EXPECT_EQ(error.text, "Unable to activate global LWPanelServices");
    EXPECT_EQ(error.second, "     please add plugin lwpanels.p");
    EXPECT_EQ(host.panels.titled("About Test")->result, 1);
    EXPECT_EQ(host.panels.script.partsLeft(), 0u);
}

// ---- Built in this program ---------------------------------------------------------------------

std::vector<std::string> shellRequests;
std::intptr_t recordedOpen(const char* path) {
    shellRequests.emplace_back(path);
    return 42;
}

class AboutPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        shellRequests.clear();
        platform::replaceShellOpen(recordedOpen);
        hostGlobalFunc = StandInHost::globalFunc();
        panelGlobalFunc = nullptr;
    }
    void TearDown() override {
        platform::replaceShellOpen(nullptr);
        hostGlobalFunc = nullptr;
        panelGlobalFunc = nullptr;
    }
    // Plays the steps on one About panel built here and answers runModal's result.
    int play(std::vector<PanelStep> steps) {
        host.panels.script.add({"VelaLight", std::move(steps)});
        panelGlobalFunc = hostGlobalFunc;
        AboutPanel about;
        shown = &about;
        const int result = about.runModal();
        shown = nullptr;
        return result;
    }
    // A step that notes which of the panel's children has the focus.
    PanelStep noteFocus() {
        return PanelStep::calling([this](PanelServices&, PanelId) {
            const Element* f = focusElement;
            focus.push_back(f == shown->leftLogo     ? "left"
                            : f == shown->rightLogo  ? "right"
                            : f == shown->infoList   ? "list"
                            : f == shown->helpButton ? "help"
                                                     : "other");
        });
    }

    StandInHost host;
    AboutPanel* shown = nullptr;
    std::vector<std::string> focus;
    std::array<int, 2> clickAt{};
    bool helpLeftItOpen = false;
};

TEST_F(AboutPanelTest, TabCyclesTheLogosAndTheListAndHelpOpensTheMainPageLeavingItOpen) {
    const auto tab = [] { return PanelStep::typing(9); };
    const auto shiftTab = [] { return PanelStep::typing(9, qualifierShift); };
    std::vector<PanelStep> steps{noteFocus(), tab(),      noteFocus(), tab(),
                                 noteFocus(), tab(),      noteFocus(), shiftTab(),
                                 noteFocus(), shiftTab(), noteFocus()};
    // A click on the right logo gives it the focus.
    steps.push_back(PanelStep::calling([this](PanelServices& services, PanelId id) {
        const PanelControl& right = *controlsOf(*services.find(id)).rightLogo;
        clickAt = {right.hot.x + 20, right.hot.y + 20};
    }));
    steps.push_back(PanelStep::calling([this](PanelServices& services, PanelId id) {
        PanelRecord& panel = *services.find(id);
        panel.mouseButtonCallback(id, panel.userData, 1, clickAt[0], clickAt[1]);
    }));
    steps.push_back(noteFocus());
    steps.push_back(PanelStep::pressing(ControlRef::labelled("Help")));
    steps.push_back(PanelStep::calling([this](PanelServices& services, PanelId id) {
        helpLeftItOpen = services.find(id)->isOpen;
    }));
    steps.push_back(PanelStep::typing(27));

    EXPECT_EQ(play(std::move(steps)), 0);
    EXPECT_EQ(focus, (std::vector<std::string>{"left", "right", "list", "left", "list", "right",
                                               "right"}));
    ASSERT_EQ(shellRequests.size(), 1u);
    EXPECT_TRUE(shellRequests[0].ends_with("\\OnlineDocs\\VelaTools\\helpfiles\\help.html"))
        << shellRequests[0];
    EXPECT_TRUE(helpLeftItOpen);
    EXPECT_TRUE(host.panels.errors().empty()) << host.panels.errors().front();
}

TEST_F(AboutPanelTest, EnterEscAndTheHostsCloseEachEndIt) {
    const struct {
        const char* how;
        PanelStep step;
        int result;
    } cases[] = {{"Enter", PanelStep::typing(13), 1},
                 {"Esc", PanelStep::typing(27), 0},
                 {"the host's close", PanelStep::cancel(), 0},
                 {"the host's OK", PanelStep::ok(), 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        EXPECT_EQ(play({c.step}), c.result);
        EXPECT_TRUE(host.panels.titled("VelaLight")->destroyed);
    }
    EXPECT_TRUE(host.panels.errors().empty()) << host.panels.errors().front();
    EXPECT_TRUE(host.messages.messages().empty());
}

TEST_F(AboutPanelTest, WithoutAGlobalFuncShowAboutMakesNoPanel) {
    hostGlobalFunc = nullptr;
    aboutButtonEvent(nullptr, nullptr);
    EXPECT_TRUE(host.panels.panels().empty());
    EXPECT_TRUE(host.globals.lookups().empty());
}

}  // namespace
