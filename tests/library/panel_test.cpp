// The framework's Panel in this program, on the stand-in's panel services: construction as the
// host sees it, geometry, the modal loop driven by scripted events through the host's own
// handle(), the callbacks, the event queue, nesting and the faults.
#include "library/panel.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "host/stand_in_host.h"
#include "library/panel_helpers.h"
#include "library/platform/platform.h"

namespace {

// Each script part that play adds is filed under this title, and the tests give their panels the
// same title with setTitle before runModal; the nesting test files its outer part under "Outer",
// the name its host panel is created with.
constexpr char testTitle[] = "Test Panel";

// Logs the events its handle sees and the answers of its own hooks.
struct TestPanel : Panel {
    explicit TestPanel(GlobalFunc* globalFunc) : Panel(globalFunc) {}

    // The event is logged before it is passed on, so the base class's own handling still runs for
    // every code; the tests check the order of the log, not only what is in it.
    int handle(int code, EventArg a, EventArg b) override {
        // The throw comes before any logging, so a failed key leaves nothing in the log; the
        // throwing-handler test relies on seeing only the second key.
        if (code == evKey && throwOnKey) throw std::runtime_error("a handler that fails");
        if (code == evKey || code == evMouseButton || code == evMouseMove) {
            // For mouse events b points at two ints, the position; for keys it is not read.
            const int* point = reinterpret_cast<const int*>(b);
            // Each input event is written as its code, a colon and a, so typing 'a' gives the key
            // code followed by ":97".
            log += std::to_string(code) + ":" + std::to_string(a);
            // Keys carry no point, so only mouse events get the "@x,y" suffix.
            if (code != evKey)
                log += "@" + std::to_string(point[0]) + "," + std::to_string(point[1]);
            log += " ";
        } else if (code >= evOK) {
            log += std::to_string(code) + " ";
        }
        return Panel::handle(code, a, b);
    }
    // The cancel path of the modal loop reaches here; every modal-loop case whose run gives 0 ends
    // its log with "cancel ".
    void onCancel() override { log += "cancel "; }
    // The number after "hook" is the record's value, so the log shows what the framework passed
    // in: "hook0" after opening and "hook1" after an OK in the tests below.
    void hook(HookRecord* record) override { log += "hook" + std::to_string(record->value) + " "; }

    // Set by one test only, to make a key throw from inside the host's key callback.
    bool throwOnKey = false;
    // KeyTaker children hold a reference to this string, so one log records whether the child or
    // the panel saw a key first.
    std::string log;
};

// A child that takes the focus and logs its keys.
struct KeyTaker : Element {
    // The log is held by reference and must outlive the element; the tests pass the panel's own
    // log.
    KeyTaker(Element* parentElement, std::string& sharedLog)
        : Element(parentElement), log(sharedLog) {
        // In the focus test a plain Element is passed over on open while a KeyTaker with this set
        // takes the focus.
        focusable = 1;
    }
    int handle(int code, EventArg a, EventArg b) override {
        if (code == evKey) log += "child:" + std::to_string(a) + " ";
        // Passing every key on to Element::handle is what lets it climb to the parent: the
        // callback test sees "child:122" followed by the panel's own entry for the same key.
        return Element::handle(code, a, b);
    }
    std::string& log;
};

// Counts calls of the replaced sleep; it is global, so SetUp resets it.
int sleeps = 0;
void countSleep(int milliseconds) {
    // The modal loop must sleep 10 ms each time; any other length fails the test.
    EXPECT_EQ(milliseconds, 10);
    ++sleeps;
}

class PanelTest : public ::testing::Test {
protected:
    // Each test builds a new fixture, but these are globals, so values left by an earlier test are
    // cleared here.
    void SetUp() override {
        sleeps = 0;
        // With the platform's sleep swapped for countSleep, the loop runs without real waiting and
        // its sleeps can be counted.
        platform::replaceSleep(countSleep);
        panelGlobalFunc = nullptr;
        escPressed = 0;
    }
    void TearDown() override { platform::replaceSleep(nullptr); }

    // Looks the panel's host record up by its hostPanel handle; a missing record is reported as a
    // failure.
    PanelRecord& recordOf(const Panel& panel) {
        PanelRecord* record = host.panels.find(panel.hostPanel);
        EXPECT_NE(record, nullptr);
        return *record;
    }
    // The host calls since the logs were cleared, each as "call tag" ("control set 13").
    std::vector<std::string> calls() const {
        std::vector<std::string> seen;
        for (const PanelCall& call : host.panels.calls()) {
            // A negative tag means the call has none, so "create" stands alone while "control set"
            // is followed by its tag.
            seen.push_back(call.call + (call.tag >= 0 ? " " + std::to_string(call.tag) : ""));
        }
        return seen;
    }
    // Queues one script part under testTitle; closeResult is the result the host's own close
    // gives, and refuse makes the host turn the open down.
    void play(std::vector<PanelStep> steps, int closeResult = 1, bool refuse = false) {
        PanelScriptPart part{testTitle, std::move(steps)};
        part.closeResult = closeResult;
        part.refuseOpen = refuse;
        host.panels.script.add(std::move(part));
    }

    StandInHost host;
};

// ---- Construction -------------------------------------------------------------------------------

TEST_F(PanelTest, ConstructionAsTheHostSeesIt) {
    // Cleared so that only the lookups made by the constructor are counted.
    host.globals.clearLog();
    TestPanel panel(StandInHost::globalFunc());
    // The constructor stores its GlobalFunc in the global panelGlobalFunc, which SetUp resets.
    EXPECT_EQ(panelGlobalFunc, StandInHost::globalFunc());

    const std::vector<GlobalRegistry::Lookup>& lookups = host.globals.lookups();
    // Exactly two lookups, messages first and panel services second, both with use 0.
    ASSERT_EQ(lookups.size(), 2u);
    EXPECT_EQ(lookups[0].name, "Info Messages");
    EXPECT_EQ(lookups[1].name, "LWPanelServices");
    EXPECT_EQ(lookups[0].use, 0);
    EXPECT_EQ(lookups[1].use, 0);

    // The full order of host calls the constructor makes: create, four gets for the rect, the
    // sets, the hidden area's control with its six settings, and a refresh.
    EXPECT_EQ(
        calls(),
        (std::vector<std::string>{"create",         "get 0",          "get 1",
                                  "get 2",          "get 3",  // the rect
                                  "set 12",         "set 9",          "set 8",
                                  "set 7",          "set 10",                    // user data and
                                  "set 13",         "set 16",         "set 15",  // seven callbacks
                                  "addControl",                                  // the hidden area
                                  "control set 13", "control set 14", "control set 0",
                                  "control set 1",  "control set 2",  "control set 3",
                                  "draw 3"}));  // the refresh as it is hidden, before any open
    const PanelCall& create = host.panels.calls()[0];
    EXPECT_EQ(create.text, "<No Title>");
    // Until setTitle the panel is created as "<No Title>", and the value handed over is the
    // services' function table.
    EXPECT_EQ(create.value, reinterpret_cast<std::intptr_t>(PanelServices::table()));
    // The sixth call, "set 12", gives the host the panel's own address as user data.
    EXPECT_EQ(host.panels.calls()[5].value, reinterpret_cast<std::intptr_t>(&panel));

    PanelRecord& record = recordOf(panel);
    // Stored as an Element pointer; this is the pointer each host callback below is given back.
    EXPECT_EQ(record.userData, static_cast<Element*>(&panel));
    for (const void* callback : {reinterpret_cast<const void*>(record.openCallback),
                                 reinterpret_cast<const void*>(record.activateCallback),
                                 reinterpret_cast<const void*>(record.drawCallback),
                                 reinterpret_cast<const void*>(record.closeCallback),
                                 reinterpret_cast<const void*>(record.keyCallback),
                                 reinterpret_cast<const void*>(record.mouseMoveCallback),
                                 reinterpret_cast<const void*>(record.mouseButtonCallback)}) {
        EXPECT_NE(callback, nullptr);
    }
    ASSERT_EQ(record.controls.size(), 1u);
    const PanelControl& area = *record.controls[0];
    // The one control is the hidden area; its host side must be the object the panel keeps in
    // hiddenArea.
    EXPECT_EQ(&area.host, panel.hiddenArea);
    EXPECT_EQ(area.kindName, "AreaControl");
    EXPECT_EQ(area.desc.type, 15);
    EXPECT_EQ(area.label, "");
    // It sits at -7, -7 with no size.
    EXPECT_EQ(area.frame, (PanelRect{-7, -7, 0, 0}));
    EXPECT_NE(area.drawCallback, nullptr);
    EXPECT_NE(area.eventCallback, nullptr);

    // After construction the panel is hidden, draws itself and has option bit 0 set, which makes
    // runModal open with 30, as the next test shows.
    EXPECT_EQ(panel.state(), stateHidden);
    EXPECT_EQ(panel.selfDrawn, 1);
    EXPECT_EQ(panel.options & 1, 1u);
    // The message after << is only built when the check fails, so front() is read only when
    // errors() holds something.
    EXPECT_TRUE(host.panels.errors().empty()) << host.panels.errors().front();
}

// Two parts are queued and used in order, one per runModal; both end with Esc, so each run gives
// 0.
TEST_F(PanelTest, OpensWith30Or28ByOptionBit0) {
    TestPanel panel(StandInHost::globalFunc());
    panel.setTitle(testTitle);
    play({PanelStep::typing(27)});
    play({PanelStep::typing(27)});
    EXPECT_EQ(panel.runModal(), 0);
    // With bit 0 cleared the second open asks for 28.
    panel.options &= ~1u;
    EXPECT_EQ(panel.runModal(), 0);
    EXPECT_EQ(recordOf(panel).openFlags, (std::vector<int>{30, 28}));
}

// ---- Geometry -----------------------------------------------------------------------------------

TEST_F(PanelTest, GetRectAndSetRectUndoEachOther) {
    // own is the panel's rect from its corner and host is hostRect, both as left, right, top,
    // bottom. A position of 1, 2 with a 100 by 50 size gives own {0, 100, 0, 51} (99 + 1, 49 + 2),
    // while at 100, 120 own stays {0, 299, 0, 199} and only hostRect moves.
    const struct {
        const char* what;
        int x, y, width, height;
        Rect own, host;
    } cases[] = {
        {"a small position counts into the size", 1, 2, 100, 50, {0, 100, 0, 51}, {1, 100, 2, 51}},
        {"the corner itself", 0, 0, 100, 50, {0, 99, 0, 49}, {0, 99, 0, 49}},
        {"a large position does not", 100, 120, 300, 200, {0, 299, 0, 199}, {100, 399, 120, 319}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.panels.newPanelX = c.x;
        host.panels.newPanelY = c.y;
        TestPanel panel(StandInHost::globalFunc());
        PanelRecord& record = recordOf(panel);
        record.setWidth = c.width;
        record.setHeight = c.height;
        Rect own;
        panel.getRect(&own);
        EXPECT_EQ(own, c.own);
        EXPECT_EQ(panel.hostRect, c.host);

        // Overwriting the record first proves that setRect itself writes the position and size
        // back.
        record.setWidth = record.setHeight = 1;
        record.x = record.y = 500;
        panel.setRect(&own);
        EXPECT_EQ(record.x, c.x);
        EXPECT_EQ(record.y, c.y);
        EXPECT_EQ(record.setWidth, c.width);
        EXPECT_EQ(record.setHeight, c.height);

        panel.moveBy(30, 40);  // the host position stays, as does the size
        EXPECT_EQ(record.x, c.x);
        EXPECT_EQ(record.setWidth, c.width);
        // moveBy leaves the panel's own rect unchanged as well.
        EXPECT_EQ(panel.rect, c.own);
    }
}

TEST_F(PanelTest, TitleQueryAndMargins) {
    TestPanel panel(StandInHost::globalFunc());
    panel.setTitle(testTitle);
    EXPECT_STREQ(panel.title(), testTitle);
    // queryHostValue returns whatever the host's query answers.
    host.panels.queryAnswer = 42;
    EXPECT_EQ(panel.queryHostValue(), 42);
    // setMargins puts 1 and 2 into hostRect's left and top.
    panel.setMargins();
    EXPECT_EQ(panel.hostRect.left, 1);
    EXPECT_EQ(panel.hostRect.top, 2);
    panel.setWidth(150);
    EXPECT_EQ(recordOf(panel).setWidth, 150);
    // width() reads back the width set through the host.
    EXPECT_EQ(panel.width(), 150);
}

// ---- The modal loop -----------------------------------------------------------------------------

TEST_F(PanelTest, TheModalLoopEndsWithTheResultItsCloseGives) {
    // Esc gives 0 whatever the host answers, Enter gives the host's close result unless it is 0,
    // and the host's own close passes its result through; 0 ends in the cancel path, any other
    // result in the OK path with hook1.
    const struct {
        const char* what;
        std::vector<PanelStep> steps;
        int closeResult;
        int result;
        const char* ending;
    } cases[] = {
        {"Esc cancels whatever the host answers", {PanelStep::typing(27)}, 5, 0, "769 cancel "},
        {"Enter with a host result of 0 cancels", {PanelStep::typing(13)}, 0, 0, "769 cancel "},
        {"Enter with another result is OK", {PanelStep::typing(13)}, 7, 7, "768 hook1 "},
        {"the host's own close with a result", {PanelStep::closing(3)}, 1, 3, "768 hook1 "},
        {"the host's own cancel", {PanelStep::closing(0)}, 1, 0, "769 cancel "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestPanel panel(StandInHost::globalFunc());
        panel.setTitle(testTitle);
        // The case's steps are queued with the close result the host will give.
        play(c.steps, c.closeResult);
        EXPECT_EQ(panel.runModal(), c.result);
        const std::string ending = c.ending;
        // Checked first so that substr below cannot start before the beginning of the log.
        ASSERT_GE(panel.log.size(), ending.size()) << panel.log;
        EXPECT_EQ(panel.log.substr(panel.log.size() - ending.size()), ending) << panel.log;
        EXPECT_FALSE(panel.isVisible());
        // escPressed is cleared in SetUp and must still be 0 after the run.
        EXPECT_EQ(escPressed, 0);
    }
    EXPECT_TRUE(host.panels.errors().empty()) << host.panels.errors().front();
}

TEST_F(PanelTest, TheLoopSleepsOnlyWhenTheHostHadNothingToDo) {
    TestPanel panel(StandInHost::globalFunc());
    panel.setTitle(testTitle);
    panel.rect = {0, 299, 0, 199};
    // idling(3) has the host answer idle three times, and each of those answers costs one sleep;
    // the key, click, activate and move steps cost none.
    play({PanelStep::typing('a'), PanelStep::mouseButtonAt(1, 20, 30), PanelStep::idling(3),
          PanelStep::activating(), PanelStep::mouseMoveTo(0, 21, 31), PanelStep::typing(27)});
    EXPECT_EQ(panel.runModal(), 0);
    EXPECT_EQ(sleeps, 3);
    EXPECT_EQ(recordOf(panel).idleAnswers, 3);
    // Opened, then the events in order, then the host's close and the cancel.
    EXPECT_EQ(panel.log, "772 771 hook0 259:97 258:1@20,30 770 257:0@21,31 259:27 773 769 cancel ");
}

// The host turns the open down, so runModal gives -1 at once and nothing is logged.
TEST_F(PanelTest, ARefusedOpenRunsNoLoop) {
    TestPanel panel(StandInHost::globalFunc());
    panel.setTitle(testTitle);
    play({PanelStep::typing(27)}, 1, /*refuse=*/true);
    // Clears the construction's calls so the single open with flag 30 is all that is left.
    host.panels.clearLogs();
    EXPECT_EQ(panel.runModal(), -1);
    EXPECT_EQ(calls(), std::vector<std::string>{"open 30"});
    EXPECT_EQ(panel.log, "");
}

// The part types one key and never ends the panel, so the services keep answering idle until
// idleAnswersAllowed is spent, then close it and mark the script failed.
TEST_F(PanelTest, APartThatNeverEndsItsPanelIsStopped) {
    TestPanel panel(StandInHost::globalFunc());
    panel.setTitle(testTitle);
    play({PanelStep::typing('a')});
    EXPECT_EQ(panel.runModal(), 0);
    // The last idle answer came with the host's close: no sleep after it.
    EXPECT_EQ(recordOf(panel).idleAnswers, PanelServices::idleAnswersAllowed + 1);
    // One sleep per idle answer except the last.
    EXPECT_EQ(sleeps, PanelServices::idleAnswersAllowed);
    EXPECT_TRUE(host.panels.scriptFailed());
}

// ---- The host's callbacks -----------------------------------------------------------------------

TEST_F(PanelTest, CallbacksBecomeEvents) {
    TestPanel panel(StandInHost::globalFunc());
    PanelRecord& record = recordOf(panel);
    panel.rect = {0, 299, 0, 199};
    // Calls the host's key callback as the host would, with the panel's id and user data.
    const auto key = [&](int code) { record.keyCallback(record.id(), record.userData, code); };

    // Without a focus holder keys go to the panel, 16 bits sign-extended.
    panel.setState(stateShown);
    key('q');
    // 0xffff comes through as -1, its 16 bits sign-extended.
    key(0xffff);
    EXPECT_EQ(panel.log, "259:113 259:-1 ");

    // A holder gets them first; what it does not take climbs to the panel.
    KeyTaker* child = new KeyTaker(&panel, panel.log);
    child->rect = {10, 19, 10, 19};
    // Once the child holds the focus, the next key reaches it before the panel.
    child->setFocus();
    // Cleared after setup so that only the key below is logged.
    panel.log.clear();
    key('z');
    EXPECT_EQ(panel.log, "child:122 259:122 ");

    // Mouse events reach the panel in the host's coordinates.
    panel.log.clear();
    // The positions arrive unchanged, 150, 60 and 150, 61, each logged with its a value: 0 for the
    // move and 1 for the button.
    record.mouseMoveCallback(record.id(), record.userData, 0, 150, 60);
    record.mouseButtonCallback(record.id(), record.userData, 1, 150, 61);
    EXPECT_EQ(panel.log, "257:0@150,60 258:1@150,61 ");

    // Activate refreshes a shown panel only.
    host.panels.clearLogs();
    record.activateCallback(record.id(), record.userData);
    // While the panel is shown, activate makes one refresh, "draw 3".
    EXPECT_EQ(calls(), std::vector<std::string>{"draw 3"});

    // The host's close: told, the focus dropped, the panel hidden; then activate draws nothing.
    panel.log.clear();
    record.closeCallback(record.id(), record.userData);
    EXPECT_EQ(panel.log, "773 ");
    // After the close no element holds the focus.
    EXPECT_EQ(Element::focusElement(), nullptr);
    EXPECT_EQ(panel.state(), stateHidden);
    host.panels.clearLogs();
    // Once the panel is hidden, activate makes no host call at all.
    record.activateCallback(record.id(), record.userData);
    EXPECT_TRUE(calls().empty());

    // The open callback shows it again.
    record.openCallback(record.id(), record.userData);
    EXPECT_EQ(panel.state(), stateShown);
}

TEST_F(PanelTest, OpeningFocusesTheFirstFocusableElementIfAny) {
    TestPanel empty(StandInHost::globalFunc());
    empty.setTitle(testTitle);
    // calling runs the lambda while the panel is open, so the focus is checked inside the loop; an
    // empty panel has nothing to focus.
    play({PanelStep::calling(
              [](PanelServices&, PanelId) { EXPECT_EQ(Element::focusElement(), nullptr); }),
          PanelStep::typing(27)});
    EXPECT_EQ(empty.runModal(), 0);

    TestPanel panel(StandInHost::globalFunc());
    panel.setTitle(testTitle);
    // Added first but not focusable, so the focus on open skips it and lands on the KeyTaker.
    Element* plain = new Element(&panel);
    KeyTaker* first = new KeyTaker(&panel, panel.log);
    play({PanelStep::calling(
              [&](PanelServices&, PanelId) { EXPECT_EQ(Element::focusElement(), first); }),
          PanelStep::typing(27)});
    EXPECT_EQ(panel.runModal(), 0);
    // Only keeps plain in use; it is not checked otherwise.
    EXPECT_NE(plain, nullptr);
}

TEST_F(PanelTest, AThrowingHandlerStaysInsideTheCallback) {
    TestPanel panel(StandInHost::globalFunc());
    PanelRecord& record = recordOf(panel);
    panel.setState(stateShown);
    panel.throwOnKey = true;
    // The exception must not leave the host's callback.
    EXPECT_NO_THROW(record.keyCallback(record.id(), record.userData, 'x'));
    panel.throwOnKey = false;
    // After the failure the panel still takes keys; 'y' (121) is the only entry, as the throw came
    // before logging.
    record.keyCallback(record.id(), record.userData, 'y');
    EXPECT_EQ(panel.log, "259:121 ");
}

// ---- The event queue
// ------------------------------------------------------------------------------

TEST_F(PanelTest, QueuedEventsGoOutFromTheTail) {
    // No GlobalFunc is given, since the queue needs no host panel.
    TestPanel panel(nullptr);
    // An empty queue delivers nothing and returns 0.
    EXPECT_EQ(deliverQueuedEvents(0), 0);
    EXPECT_EQ(panel.log, "");
    for (int code : {evOK + 10, evOK + 11, evOK + 12}) {
        eventQueue.pushBack(new QueuedEvent{&panel, code, 0, 0});
    }
    // With a limit of 1 one event is delivered, from the tail, so evOK + 12 goes first and 2
    // remain; a limit of 0 then delivers the rest, evOK + 11 before evOK + 10, and leaves 0.
    EXPECT_EQ(deliverQueuedEvents(1), 2);
    EXPECT_EQ(panel.log, "780 ");
    EXPECT_EQ(deliverQueuedEvents(0), 0);
    EXPECT_EQ(panel.log, "780 779 778 ");
}

// ---- Nesting ------------------------------------------------------------------------------------

TEST_F(PanelTest, AFrameworkPanelRunsFromAButtonOfABlockingPanel) {
    // The outer panel is built straight on the host's function table, with no framework Panel
    // around it.
    PanelFuncs* funcs = PanelServices::table();
    PanelId outer = funcs->create("Outer", nullptr);
    ControlDesc button{};
    button.type = descPlain;
    HostControl* run = funcs->addControl(outer, buttonControlKind, &button, "Run");
    // Static because a captureless lambda, turned into a function pointer by the unary +, cannot
    // capture it; -2 marks a button that never ran.
    static int innerResult;
    innerResult = -2;
    setControlInt(run, controlEventCallback,
                  reinterpret_cast<std::intptr_t>(+[](HostControl*, void*) {
                      TestPanel inner(StandInHost::globalFunc());
                      inner.setTitle(testTitle);
                      innerResult = inner.runModal();
                  }));
    // The outer part presses "Run", which runs the inner framework panel inside the outer's
    // blocking open; the inner part types 'a' and closes with 4, and then the outer part ends with
    // ok.
    host.panels.script.add(
        {"Outer", {PanelStep::pressing(ControlRef::labelled("Run")), PanelStep::ok()}});
    play({PanelStep::typing('a'), PanelStep::closing(4)});
    // The blocking open gives 1, the inner run gave 4, and no part is left over.
    EXPECT_EQ(funcs->open(outer, panelOpenBlocking), 1);
    EXPECT_EQ(innerResult, 4);
    EXPECT_EQ(host.panels.script.partsLeft(), 0u);
    funcs->destroy(outer);
    EXPECT_TRUE(host.panels.errors().empty()) << host.panels.errors().front();
}

// ---- Faults -------------------------------------------------------------------------------------

TEST_F(PanelTest, WithoutPanelServicesOneErrorAndAHarmlessPanel) {
    // With the panel services absent, the constructor reports once, as an error whose second line
    // names the plugin to add, and leaves hostPanel and hiddenArea null.
    host.globals.setAbsent("LWPanelServices");
    TestPanel panel(StandInHost::globalFunc());
    ASSERT_EQ(host.messages.messages().size(), 1u);
    const MessageLog::Message& error = host.messages.messages()[0];
    EXPECT_EQ(error.kind, "error");
    EXPECT_EQ(error.text, "Unable to activate global LWPanelServices");
    EXPECT_EQ(error.second, "     please add plugin lwpanels.p");
    EXPECT_EQ(panel.hostPanel, nullptr);
    EXPECT_EQ(panel.hiddenArea, nullptr);

    // Each of these calls makes no host call and writes no further message; title() gives nullptr
    // and runModal gives -1.
    panel.setTitle(testTitle);
    panel.draw();
    panel.refresh();
    panel.setWidth(20);
    panel.close();
    EXPECT_EQ(panel.title(), nullptr);
    EXPECT_EQ(panel.runModal(), -1);
    EXPECT_TRUE(host.panels.calls().empty());
    EXPECT_EQ(host.messages.messages().size(), 1u);
}

TEST_F(PanelTest, WithoutAHostPanelOrAGlobalFuncNothingIsSaid) {
    // Here the host's create gives no panel, and runModal gives -1 without a single host call.
    host.panels.createAnswersNone = true;
    TestPanel noPanel(StandInHost::globalFunc());
    EXPECT_EQ(noPanel.hostPanel, nullptr);
    host.panels.clearLogs();
    EXPECT_EQ(noPanel.runModal(), -1);
    EXPECT_TRUE(host.panels.calls().empty());

    // Cleared because the constructor above set it; a panel with no GlobalFunc makes no host call
    // and writes no message.
    panelGlobalFunc = nullptr;
    TestPanel noGlobals(nullptr);
    EXPECT_EQ(noGlobals.runModal(), -1);
    EXPECT_TRUE(host.messages.messages().empty());
    EXPECT_TRUE(host.panels.calls().empty());
}

}  // namespace
