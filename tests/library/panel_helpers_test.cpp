// The panel helpers on the stand-in's panel services, and the help launcher with the shell's open
// replaced, so no program starts and every shell answer can be tried.
#include "library/panel_helpers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/panels.h"
#include "host/stand_in_host.h"
#include "library/module_frame.h"
#include "library/platform/platform.h"

namespace {
using ::testing::ElementsAre;

class PanelHelpersTest : public ::testing::Test {
protected:
    // The panel title ends in "v1.0", which productVersion is expected to answer; both controls
    // share one float description.
    void SetUp() override {
        panel = funcs->create("Helpers v1.0", nullptr);
        ControlDesc number{};
        number.type = descFloat;
        first = funcs->addControl(panel, floatControlKind, &number, "Multiplier:");
        second = funcs->addControl(panel, floatControlKind, &number, "Cutoff:");
    }

    // This dereferences without a check, so it is only for controls made in SetUp.
    PanelControl& record(HostControl* control) { return *host.panels.find(control); }
    // The tags of every control set made of the control since the logs were cleared.
    std::vector<int> tagsSet(HostControl* control) {
        std::vector<int> tags;
        // Only "control set" calls on this control's index count, kept in call order so tests can
        // check ordering.
        for (const PanelCall& call : host.panels.calls()) {
            if (call.call == "control set" && call.control == record(control).index) {
                tags.push_back(call.tag);
            }
        }
        return tags;
    }

    // host is declared first, so it is constructed before the table is fetched and the panel is
    // made.
    StandInHost host;
    PanelFuncs* funcs = PanelServices::table();
    PanelId panel = nullptr;
    HostControl* first = nullptr;
    HostControl* second = nullptr;
};

TEST_F(PanelHelpersTest, TheControlKnowsItsPanelAndItsPanelFunctions) {
    EXPECT_EQ(controlPanel(second), panel);
    EXPECT_EQ(controlPanelFuncs(second), funcs);
    EXPECT_STREQ(productVersion(), "v1.0");
}

TEST_F(PanelHelpersTest, PlacementKeepsWhatEachHelperLeavesAlone) {
    struct Case {
        const char* what;
        std::function<void(HostControl*)> place;
        // x and y are the expected position after placing from (30, 50).
        int x, y;  // from (30, 50), with a label 60 wide
    };
    const Case cases[] = {
        {"alignControl at 100", [](HostControl* c) { alignControl(c, 100, 0); }, 40, 50},
        {"alignControl onto a row", [](HostControl* c) { alignControl(c, 100, 70); }, 40, 70},
        {"moveControlBy to y 0", [](HostControl* c) { moveControlBy(c, 5, -50); }, 35, 50},
        {"moveControlBy", [](HostControl* c) { moveControlBy(c, -3, 7); }, 27, 57},
        {"placeControl with x 0", [](HostControl* c) { placeControl(c, 0, 80); }, 30, 80},
        {"placeControl with y -1", [](HostControl* c) { placeControl(c, 20, -1); }, 20, 50},
        {"offsetControl to x 0, y 1", [](HostControl* c) { offsetControl(c, -30, -49); }, 30, 1},
        {"offsetControl to y 0", [](HostControl* c) { offsetControl(c, 10, -50); }, 40, 50},
        {"moveControlTo with y 0", [](HostControl* c) { moveControlTo(c, 33, 0); }, 33, 50},
        {"moveControlTo", [](HostControl* c) { moveControlTo(c, 33, 44); }, 33, 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case resets the position and the label width, so no case sees another's result.
        setControlInt(second, controlX, 30);
        setControlInt(second, controlY, 50);
        setControlInt(second, controlLabelWidth, 60);
        // The cases show a zero or negative coordinate means leave alone: alignControl(100, 0)
        // gives x 100-60=40 and keeps y 50, and offsetControl(-30, -49) reaches x 0, so x stays 30
        // while y becomes 1.
        c.place(second);
        EXPECT_EQ(record(second).frame.x, c.x);
        EXPECT_EQ(record(second).frame.y, c.y);

        host.panels.clearLogs();
        // A null control must make no panel call at all.
        c.place(nullptr);
        EXPECT_TRUE(host.panels.calls().empty()) << "nothing for a null control";
    }
    EXPECT_TRUE(host.panels.errors().empty());
}

TEST_F(PanelHelpersTest, DividersDrawALineAboveTheControlAndTheTwinsSetTheirOwnOrder) {
    const PanelRecord& p = *host.panels.find(panel);
    const auto borders = [&] {
        std::vector<std::vector<int>> drawn;
        for (const DrawCall& call : host.panels.drawing()) {
            if (call.kind == DrawCall::border) {
                drawn.push_back({call.a, call.x, call.y, call.width, call.height});
            }
        }
        return drawn;
    };
    const int y = record(second).frame.y;
    drawDividerAbove(second, nullptr, drawNormal);
    drawDividerAbove(first, nullptr, drawNormal);
    // The line is drawn one pixel above the control, inset 5 from each side, so it is the panel
    // width minus 10 wide and zero high.
    EXPECT_THAT(borders(), ElementsAre(std::vector<int>{1, 5, y - 1, p.width() - 10, 0}))
        << "nothing above the first control";
    host.panels.clearLogs();
    drawDivider(first, nullptr, drawNormal);
    EXPECT_THAT(borders(),
                ElementsAre(std::vector<int>{1, 5, record(first).frame.y - 1, p.width() - 10, 0}));

    int data = 0;
    host.panels.clearLogs();
    setControlDraw(first, drawDividerAbove, &data);
    setUserDraw(second, drawDivider, &data);
    // The order matters: setControlDraw sets the user data before the callback, and setUserDraw
    // sets them the other way round.
    EXPECT_THAT(tagsSet(first), ElementsAre(controlUserData, controlDrawCallback));
    EXPECT_THAT(tagsSet(second), ElementsAre(controlDrawCallback, controlUserData));
    EXPECT_EQ(record(first).userData, &data);
    EXPECT_EQ(record(second).drawCallback, &drawDivider);
    host.panels.clearLogs();
    setControlDraw(first, drawDivider, nullptr);
    setUserDraw(second, drawDividerAbove, nullptr);
    // Null data skips the user-data set and leaves only the callback.
    EXPECT_THAT(tagsSet(first), ElementsAre(controlDrawCallback)) << "user data 0 is not set";
    EXPECT_THAT(tagsSet(second), ElementsAre(controlDrawCallback));
}

// ---- openHelp ----------------------------------------------------------------------------------

struct ShellCalls {
    std::vector<std::string> paths;
    // 33 is the smallest answer treated as success, so by default every open succeeds.
    std::intptr_t answer = 33;
} shell;

std::intptr_t recordedOpen(const char* path) {
    // The path is copied, so it can be checked after openHelp has returned.
    shell.paths.emplace_back(path);
    return shell.answer;
}

class OpenHelpTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The shell open is replaced before any help call, so no program starts; version 3 with a
        // GlobalFunc lets the content directory be asked for.
        shell = {};
        platform::replaceShellOpen(recordedOpen);
        hostGlobalFunc = StandInHost::globalFunc();
        hostVersion = 3;
    }
    void TearDown() override {
        // Module-wide state goes back to zero so later tests do not inherit this host.
        platform::replaceShellOpen(nullptr);
        hostGlobalFunc = nullptr;
        hostVersion = 0;
    }
    std::vector<std::string> errors() const {
        std::vector<std::string> texts;
        for (const MessageLog::Message& message : host.messages.messages()) {
            // Every message must be an error with a null second text, or the test fails even when
            // the texts match.
            EXPECT_EQ(message.kind, "error");
            EXPECT_TRUE(message.secondWasNull);
            texts.push_back(message.text);
        }
        return texts;
    }
    StandInHost host;
};

// The page path appended to the base in the expected results.
constexpr char nightPage[] = "\\OnlineDocs\\VelaTools\\helpfiles\\ref_night.html";

TEST_F(OpenHelpTest, ThePathIsTheContentDirectoryOrTheFallbackAndOneBackslash) {
    enum Directory { absent, answersNull, plain, endsInBackslash };
    struct Case {
        const char* what;
        int version;
        Directory directory;
        const char* page;
        std::string path;
    };
    const Case cases[] = {
        {"a host of version 2", 2, plain, "ref_night.html", std::string("\\NewTek") + nightPage},
        {"version 3, the content directory", 3, plain, "ref_night.html",
         std::string("C:\\Content") + nightPage},
        {"ending in a backslash", 3, endsInBackslash, "ref_night.html",
         std::string("C:\\Content") + nightPage},
        {"no Directory Info", 3, absent, "ref_night.html", std::string("\\NewTek") + nightPage},
        {"a null answer", 3, answersNull, "ref_night.html", std::string("\\NewTek") + nightPage},
        {"the main page", 3, plain, nullptr, "C:\\Content\\OnlineDocs\\VelaTools\\help.html"},
    };
    // The cases expect the content directory only when the host is past version 2 and Directory
    // Info exists; a null answer falls back to "\NewTek", and a trailing backslash is not doubled.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shell.paths.clear();
        hostVersion = c.version;
        host.globals.setAbsent(directoryInfoGlobal, c.directory == absent);
        host.directories.content = c.directory == answersNull ? std::nullopt
                                   : c.directory == endsInBackslash
                                       ? std::optional<std::string>("C:\\Content\\")
                                       : std::optional<std::string>("C:\\Content");
        host.directories.clearAsked();
        openHelp(c.page);
        EXPECT_THAT(shell.paths, ElementsAre(c.path));
        EXPECT_TRUE(errors().empty());
        // Version 2 and a missing Directory Info both skip the question, so no "Content" request
        // is expected.
        const bool asks = c.version > 2 && c.directory != absent;
        EXPECT_EQ(host.directories.asked(),
                  asks ? std::vector<std::string>{"Content"} : std::vector<std::string>{});
    }

    // Without a GlobalFunc the fallback base is used and nothing can be reported.
    shell.paths.clear();
    // With no GlobalFunc, the directory cannot be asked for, so the fallback base is used.
    hostGlobalFunc = nullptr;
    openHelp("ref_glow.html");
    EXPECT_THAT(shell.paths,
                ElementsAre("\\NewTek\\OnlineDocs\\VelaTools\\helpfiles\\ref_glow.html"));
}

TEST_F(OpenHelpTest, AShellAnswerOf32OrLessIsOneErrorWithTheFullPath) {
    host.directories.content = "C:\\Content";
    // 32 and 0 fall on the failing side of the limit and 33 on the passing side, so the boundary
    // at 32 is pinned.
    for (const std::intptr_t answer : {32, 0, 33}) {
        SCOPED_TRACE(answer);
        host.messages.clear();
        shell.answer = answer;
        // The page arrives as the event's second argument, typed char* and not const.
        helpButtonEvent(nullptr, const_cast<char*>("ref_night.html"));
        if (answer > 32) {
            EXPECT_TRUE(errors().empty());
        } else {
            EXPECT_THAT(errors(),
                        ElementsAre(std::string("Unable to locate help file: 'C:\\Content") +
                                    nightPage + "'."));
        }
    }
    // Without "Info Messages" a failed open reports nothing.
    host.messages.clear();
    shell.answer = 2;
    // Without Info Messages the failure must still be silent, not crash.
    host.globals.setAbsent(infoMessagesGlobal);
    openHelp("ref_night.html");
    EXPECT_TRUE(host.messages.messages().empty());
}

TEST_F(OpenHelpTest, APathLongerThan511IsNeverHandedToTheShell) {
    // The path is 3 + 480 + 46 = 529 characters, 18 over the 511 limit.
    const std::string base = "C:\\" + std::string(480, 'd');
    host.directories.content = base;
    openHelp("ref_night.html");
    const std::string path = base + nightPage;
    ASSERT_GT(path.size(), 511u);
    EXPECT_TRUE(shell.paths.empty());
    EXPECT_THAT(errors(), ElementsAre("Unable to locate help file: '" + path + "'."));

    // A path of exactly 511 characters goes to the shell.
    host.messages.clear();
    // Trimming the base by 529 - 511 = 18 characters, down to 465, gives a path of exactly 511.
    host.directories.content = base.substr(0, base.size() - (path.size() - 511));
    openHelp("ref_night.html");
    ASSERT_EQ(shell.paths.size(), 1u);
    EXPECT_EQ(shell.paths[0].size(), 511u);
    EXPECT_TRUE(errors().empty());
}

}  // namespace
