#include "library/element.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "host/stand_in_host.h"
#include "library/panel_helpers.h"

namespace {

// ---- A small tree of recording elements ---------------------------------------------------------

// Logs every event its handle sees as "<name><code>", with the pointed-to pair for the geometry
// events, and answers a set result per code (else what Element answers).
struct Recorder : Element {
    Recorder(Element* parentElement, const char* elementName, std::string& sharedLog)
        : Element(parentElement), name(elementName), log(sharedLog) {}

    int handle(int code, EventArg a, EventArg b) override {
        log += name + std::to_string(code);
        if (code == evMoved || code == evResized || code == evMouseButton || code == evMouseMove) {
            const int* pair =
                reinterpret_cast<const int*>(code == evMouseButton || code == evMouseMove ? b : a);
            log += "(" + std::to_string(pair[0]) + "," + std::to_string(pair[1]) + ")";
        }
        log += " ";
        const auto answer = answers.find(code);
        return answer != answers.end() ? answer->second : Element::handle(code, a, b);
    }

    std::string name;
    std::string& log;
    std::map<int, int> answers;
};

Rect at(int left, int top, int width, int height) {
    return {left, left + width - 1, top, top + height - 1};
}

// root (0, 0, 400 x 300) with a at (10, 20, 100 x 50) holding a1 at (3, 4, 20 x 10), and b at
// (200, 20, 100 x 50). The tree is deleted by the fixture, children by their parents.
class ElementTree : public ::testing::Test {
protected:
    void SetUp() override {
        Element::clearFocus();
        log.clear();
        root = new Recorder(nullptr, "R", log);
        a = new Recorder(root, "a", log);
        a1 = new Recorder(a, "a1", log);
        b = new Recorder(root, "b", log);
        place(root, at(0, 0, 400, 300));
        place(a, at(10, 20, 100, 50));
        place(a1, at(3, 4, 20, 10));
        place(b, at(200, 20, 100, 50));
    }
    void TearDown() override { delete root; }

    static void place(Element* e, const Rect& r) { e->rect = r; }
    // What the tree logged while body ran.
    template <class Body>
    std::string logOf(Body&& body) {
        log.clear();
        body();
        return log;
    }

    std::string log;
    Recorder *root, *a, *a1, *b;
};

// ---- Routing ------------------------------------------------------------------------------------

TEST_F(ElementTree, EachCodeTakesItsRoute) {
    const int pair[2] = {7, 8};
    const EventArg toPair = reinterpret_cast<EventArg>(pair);
    const struct {
        const char* what;
        Recorder* target;
        int code;
        EventArg a;
        const char* seen;
        int answer;
    } cases[] = {
        {"draw: each shown element, parents first", root, evDraw, 0, "R256 a256 a1256 b256 ", 0},
        {"draw again: nothing asks to be drawn", root, evDraw, 0, "", 0},
        {"moved: handle, then every descendant", root, evMoved, toPair,
         "R262(7,8) a262(7,8) a1262(7,8) b262(7,8) ", 0},
        {"enabling: each stores it and answers 1", a, evSetEnabled, 1, "a263 a1263 ", 2},
        {"parent state: the subtree", a, evParentState, 0, "a269 a1269 ", 0},
        {"resized at a leaf", a1, evResized, toPair, "a1261(7,8) ", 0},
        {"state changed: handle only", root, evStateChanged, 0, "R260 ", 0},
        {"265: handle only", a, 265, 0, "a265 ", 0},
        {"focus gained: handle only", a, evFocusGained, 0, "a266 ", 0},
        {"268: handle only", a, 268, 0, "a268 ", 0},
        {"list count: handle only", a, evListCount, 0, "a512 ", 0},
        {"a code of no route: handle only", a, 1000, 0, "a1000 ", 0},
        {"a key nobody takes climbs to the root", a1, evKey, 'x', "a1259 a259 R259 ", 0},
        {"a child notice nobody takes answers 0 from the root", a1, evChildNotice, 0,
         "a1264 a264 R264 ", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int answer = -1;
        EXPECT_EQ(logOf([&] { answer = send(c.target, c.code, c.a, 0); }), c.seen);
        EXPECT_EQ(answer, c.answer);
    }
}

TEST_F(ElementTree, KeysAndNoticesStopWhereTheyAreTaken) {
    a->answers[evChildNotice] = 5;
    EXPECT_EQ(logOf([&] { EXPECT_EQ(send(a1, evChildNotice, 0, 0), 5); }), "a1264 a264 ");

    // A key taken on the way up is not answered to the sender.
    a->answers[evKey] = 3;
    EXPECT_EQ(logOf([&] { EXPECT_EQ(send(a1, evKey, 'x'), 0); }), "a1259 a259 ");

    // A hidden or disabled element does not see the key; its parent does.
    a->answers.erase(evKey);
    a1->elementState = stateHidden;
    EXPECT_EQ(logOf([&] { send(a1, evKey, 'x'); }), "a259 R259 ");
    a1->elementState = stateShown;
    a->enabled = 0;
    EXPECT_EQ(logOf([&] { send(a1, evKey, 'x'); }), "a1259 R259 ");
}

TEST_F(ElementTree, DrawSkipsHiddenSubtrees) {
    send(root, evDraw);
    a->elementState = stateHidden;
    root->markSubtree();
    EXPECT_EQ(logOf([&] { send(root, evDraw); }), "R256 b256 ");
    EXPECT_EQ(a1->needsDraw, 1);  // not visited: it stays asked for
}

// ---- Geometry -----------------------------------------------------------------------------------

TEST_F(ElementTree, SetRectTellsWhatChangedMovedFirst) {
    const struct {
        const char* what;
        Rect to;
        const char* seen;
    } cases[] = {
        {"the same rect", at(3, 4, 20, 10), ""},
        {"a pure move", at(5, 6, 20, 10), "a1262(5,6) "},
        {"a pure resize", at(5, 6, 30, 12), "a1261(30,12) "},
        {"both, moved first", at(1, 2, 4, 3), "a1262(1,2) a1261(4,3) "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(logOf([&] { a1->setRect(&c.to); }), c.seen);
        Rect stored;
        a1->getRect(&stored);
        EXPECT_EQ(stored, c.to);
    }
    a1->setWidth(8);
    a1->setHeight(9);
    EXPECT_EQ(a1->width(), 8);
    EXPECT_EQ(a1->height(), 9);
    EXPECT_EQ(a1->left(), 1);
    EXPECT_EQ(a1->top(), 2);
}

TEST_F(ElementTree, PointsAndRectsThroughTwoLevels) {
    int point[2] = {1, 2};
    a1->pointToAbsolute(point);
    EXPECT_EQ(point[0], 1 + 3 + 10);
    EXPECT_EQ(point[1], 2 + 4 + 20);
    a1->pointToRelative(point);
    EXPECT_EQ(point[0], 1);
    EXPECT_EQ(point[1], 2);

    Rect r = at(0, 0, 5, 6);
    a->rectToAbsolute(&r);
    EXPECT_EQ(r, at(10, 20, 5, 6));
    a->rectToRelative(&r);
    EXPECT_EQ(r, at(0, 0, 5, 6));
}

TEST_F(ElementTree, ContainsItsOwnAreaToTheEdges) {
    const struct {
        int x, y;
        bool inside;
    } cases[] = {{0, 0, true},   {19, 9, true},  {-1, 5, false},
                 {20, 5, false}, {5, -1, false}, {5, 10, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        const int point[2] = {c.x, c.y};
        EXPECT_EQ(a1->contains(point), c.inside);
    }
}

// ---- Focus --------------------------------------------------------------------------------------

TEST_F(ElementTree, TabWrapsAtTheRoot) {
    Recorder* c = new Recorder(root, "c", log);
    for (Element* e :
         {static_cast<Element*>(a), static_cast<Element*>(b), static_cast<Element*>(c)}) {
        e->focusable = 1;
    }
    c->setFocus();
    send(Element::focusElement(), evKey, keyTab);
    EXPECT_EQ(Element::focusElement(), a);
    send(Element::focusElement(), evKey, keyTab);
    EXPECT_EQ(Element::focusElement(), b);

    // From no focus the walk starts at the element the key reached.
    Element::clearFocus();
    send(root, evKey, keyTab);
    EXPECT_EQ(Element::focusElement(), a);

    // A disabled or hidden target is passed over, and so is what lies inside it.
    a1->focusable = 1;
    b->enabled = 0;
    EXPECT_EQ(root->nextFocusable(a), a1);
    EXPECT_EQ(root->nextFocusable(a1), c);
    a->elementState = stateHidden;
    EXPECT_EQ(root->nextFocusable(c), nullptr);
}

TEST_F(ElementTree, BackwardWalkTakesThePreviousSiblingsLastChild) {
    a->focusable = 1;
    a1->focusable = 1;
    b->focusable = 1;
    EXPECT_EQ(root->previousFocusable(b), a1);
    EXPECT_EQ(root->previousFocusable(a1), a);
    EXPECT_EQ(root->previousFocusable(a), b);  // the root wraps to its last child
}

TEST_F(ElementTree, FocusChangesAreTold) {
    EXPECT_EQ(logOf([&] { EXPECT_EQ(a1->setFocus(), nullptr); }), "a1266 a264 R264 ");
    EXPECT_EQ(logOf([&] { EXPECT_EQ(b->setFocus(), a1); }), "a1267 a264 R264 b266 R264 ");
    EXPECT_EQ(logOf([&] { EXPECT_EQ(b->setFocus(), b); }), "");
    EXPECT_TRUE(b->hasFocus());
}

TEST_F(ElementTree, HidingTheHolderMovesTheFocusOnOrClearsIt) {
    a->focusable = 1;
    b->focusable = 1;
    a->setFocus();
    a->setState(stateHidden);
    EXPECT_EQ(Element::focusElement(), b);
    EXPECT_EQ(a->pendingErase, 1);

    // Nothing left to take it: cleared, and the holder is told.
    const std::string seen = logOf([&] { b->setState(stateHidden); });
    EXPECT_EQ(Element::focusElement(), nullptr);
    EXPECT_NE(seen.find("b267"), std::string::npos) << seen;
}

TEST_F(ElementTree, DisablingAParentDisablesItsSubtree) {
    a1->focusable = 1;
    a1->setFocus();
    EXPECT_EQ(a->setEnabled(0), 1);
    EXPECT_EQ(a->enabled, 0);
    EXPECT_EQ(a1->enabled, 0);
    EXPECT_EQ(b->enabled, 1);
    EXPECT_FALSE(a1->isEnabled());
    // Only the element whose state is set moves the focus on: the disabled holder keeps it.
    EXPECT_EQ(Element::focusElement(), a1);
    EXPECT_EQ(a->setEnabled(1), 0);
    EXPECT_TRUE(a1->isEnabled());
}

TEST_F(ElementTree, MouseButtonsReachTheElementUnderThePoint) {
    a1->focusable = 1;
    // Inside a1: (10 + 3 + 2, 20 + 4 + 5) in the root's parent coordinates.
    const int inChild[2] = {15, 29};
    EXPECT_EQ(logOf([&] { send(root, evMouseButton, 1, reinterpret_cast<EventArg>(inChild)); }),
              "a1266 a264 R264 a1258(2,5) a258(5,9) R258(15,29) ");
    EXPECT_EQ(Element::focusElement(), a1);

    // A child that takes the event stops it there.
    a1->answers[evMouseButton] = 1;
    EXPECT_EQ(logOf([&] { send(root, evMouseButton, 1, reinterpret_cast<EventArg>(inChild)); }),
              "a1258(2,5) ");

    // Outside every child: the root, in its own coordinates.
    const int outside[2] = {150, 200};
    EXPECT_EQ(logOf([&] { send(root, evMouseMove, 0, reinterpret_cast<EventArg>(outside)); }),
              "R257(150,200) ");
    // Outside the root as well: nobody.
    const int beyond[2] = {500, 5};
    EXPECT_EQ(logOf([&] { send(root, evMouseMove, 0, reinterpret_cast<EventArg>(beyond)); }), "");
}

TEST_F(ElementTree, DeletingTheHolderLeavesNoFocusAndSaysNothing) {
    a1->focusable = 1;
    a1->setFocus();
    EXPECT_EQ(logOf([&] { delete a; }), "");
    EXPECT_EQ(Element::focusElement(), nullptr);
    EXPECT_EQ(root->firstChild, b);
}

// ---- Walks that the plain walk would never end
// ----------------------------------------------------

TEST_F(ElementTree, FocusWalksEndWhereThePlainWalkCircles) {
    // Backward from under the root's last child with nothing focusable: the walk goes b, a, a1,
    // a, root, b, a, a1, ... and never meets b1 again.
    Recorder* b1 = new Recorder(b, "b1", log);
    EXPECT_EQ(root->previousFocusable(b1), nullptr);
    // Forward from inside a hidden or disabled container, which the walk does not enter again.
    a->elementState = stateHidden;
    EXPECT_EQ(root->nextFocusable(a1), nullptr);
    a->elementState = stateShown;
    a->enabled = 0;
    EXPECT_EQ(root->nextFocusable(a1), nullptr);
    // Where there is a target, the answer is the plain walk's.
    b->focusable = 1;
    EXPECT_EQ(root->nextFocusable(a1), b);
    EXPECT_EQ(root->previousFocusable(b1), b);
}

// ---- On a host panel
// -----------------------------------------------------------------------------

// The stand-in's panel services behind the tree, as a Panel would set them up: the panel table,
// a host panel, and an area control as the hidden area whose draw callback paints the element in
// its user data.
class ElementOnAPanel : public ::testing::Test {
protected:
    static void paintNamed(HostControl*, void* data, int) {
        painted.push_back(static_cast<Element*>(data));
        if (data != nullptr) send(static_cast<Element*>(data), evDraw);
    }

    void SetUp() override {
        Element::clearFocus();
        painted.clear();
        panelFuncs = PanelServices::table();
        panel = panelFuncs->create("Elements", nullptr);
        ControlDesc area{};
        area.area = {descArea, 1, 1};
        HostControl* hidden = panelFuncs->addControl(panel, areaControlKind, &area, "");
        setControlInt(hidden, controlDrawCallback, reinterpret_cast<std::intptr_t>(&paintNamed));
        root = std::make_unique<Recorder>(nullptr, "R", log);
        root->hostPanel = panel;
        root->hiddenArea = hidden;
        root->selfDrawn = 1;
        root->rect = at(0, 0, 400, 300);
        a = new Recorder(root.get(), "a", log);
        a->rect = at(10, 20, 100, 50);
        a1 = new Recorder(a, "a1", log);
        a1->rect = at(3, 4, 20, 10);
        b = new Recorder(root.get(), "b", log);
        b->rect = at(200, 20, 100, 50);
        host.panels.clearLogs();
    }
    void TearDown() override {
        root.reset();
        panelFuncs = nullptr;
    }

    // The boxes drawn since the logs were cleared, as {colour, x, y, width, height}.
    std::vector<std::vector<int>> boxes() const {
        std::vector<std::vector<int>> drawn;
        for (const DrawCall& call : host.panels.drawing()) {
            if (call.kind == DrawCall::box) {
                drawn.push_back({call.a, call.x, call.y, call.width, call.height});
            }
        }
        return drawn;
    }

    static inline std::vector<Element*> painted;
    StandInHost host;
    PanelId panel = nullptr;
    std::string log;
    std::unique_ptr<Recorder> root;
    Recorder *a = nullptr, *a1 = nullptr, *b = nullptr;
};

using Boxes = std::vector<std::vector<int>>;

TEST_F(ElementOnAPanel, BackgroundsAreBoxesAtTheAbsolutePlace) {
    send(root.get(), evDraw);
    EXPECT_EQ(boxes(),
              (Boxes{{4098, 10, 20, 100, 50}, {4098, 13, 24, 20, 10}, {4098, 200, 20, 100, 50}}));

    // An element that paints itself gets no box; its children still do.
    host.panels.clearLogs();
    a->selfDrawn = 1;
    root->markSubtree();
    send(root.get(), evDraw);
    EXPECT_EQ(boxes(), (Boxes{{4098, 13, 24, 20, 10}, {4098, 200, 20, 100, 50}}));
}

TEST_F(ElementOnAPanel, AHiddenElementIsErasedOnce) {
    send(root.get(), evDraw);
    host.panels.clearLogs();
    a1->setState(stateHidden);  // its redraw paints the erase at once
    EXPECT_EQ(boxes(), (Boxes{{4098, 13, 24, 20, 10}}));
    EXPECT_EQ(a1->pendingErase, 0);

    host.panels.clearLogs();
    root->markSubtree();
    send(root.get(), evDraw);
    EXPECT_EQ(boxes(), (Boxes{{4098, 10, 20, 100, 50}, {4098, 200, 20, 100, 50}}));
}

TEST_F(ElementOnAPanel, RedrawNamesTheElementToTheHiddenAreaForTheDrawOnly) {
    a->redraw();
    EXPECT_EQ(painted, std::vector<Element*>{a});
    EXPECT_EQ(log, "a256 a1256 ");
    PanelControl* area = host.panels.find(root->hiddenArea);
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->userData, nullptr);
    std::vector<std::string> calls;
    for (const PanelCall& call : host.panels.calls()) calls.push_back(call.describe());
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_NE(calls[0].find("control set panel 1 control 0 tag 16"), std::string::npos) << calls[0];
    EXPECT_NE(calls[1].find("control draw panel 1 control 0 tag 3"), std::string::npos) << calls[1];
    EXPECT_NE(calls[2].find("tag 16 value 0"), std::string::npos) << calls[2];
}

TEST_F(ElementOnAPanel, BackgroundsAreClippedToTheElementOnlyWhenAsked) {
    const struct {
        const char* what;
        Rect r;
        Boxes clipped, unclipped;
    } cases[] = {
        {"inside", {5, 10, 5, 10}, {{7, 15, 25, 6, 6}}, {{7, 15, 25, 6, 6}}},
        {"partly outside", {-5, 200, -3, 10}, {{7, 10, 20, 100, 11}}, {{7, 5, 17, 206, 14}}},
        {"wholly outside", {150, 160, 0, 5}, {}, {{7, 160, 20, 11, 6}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const bool clipping : {true, false}) {
            host.panels.clearLogs();
            a->clipBackground = clipping ? 1 : 0;
            a->drawBackground(c.r, 7);
            EXPECT_EQ(boxes(), clipping ? c.clipped : c.unclipped);
        }
    }
}

TEST_F(ElementOnAPanel, ShiftTabReadsTheHostsQualifiers) {
    for (Element* e :
         {static_cast<Element*>(a), static_cast<Element*>(a1), static_cast<Element*>(b)}) {
        e->focusable = 1;
    }
    a->setFocus();
    host.panels.find(panel)->qualifiers = qualifierShift;
    send(Element::focusElement(), evKey, keyTab);
    EXPECT_EQ(Element::focusElement(), b);  // back from the first wraps to the last
    host.panels.find(panel)->qualifiers = 0;
    send(Element::focusElement(), evKey, keyTab);
    EXPECT_EQ(Element::focusElement(), a);
    EXPECT_TRUE(host.panels.errors().empty()) << host.panels.errors().front();
}

// A tree that has no host panel (not under a Panel, or under one the host gave no panel) makes
// no host call at all.
TEST_F(ElementOnAPanel, ATreeWithoutAHostPanelCallsNoHost) {
    Recorder loose(nullptr, "L", log);
    Recorder* child = new Recorder(&loose, "c", log);
    child->rect = at(1, 1, 5, 5);
    child->focusable = 1;
    host.panels.clearLogs();
    loose.redraw();
    child->redraw();
    child->drawBackground(at(0, 0, 5, 5), 4098);
    send(&loose, evDraw);
    send(&loose, evKey, keyTab);
    EXPECT_EQ(Element::focusElement(), child);
    child->setState(stateHidden);
    EXPECT_TRUE(host.panels.calls().empty()) << host.panels.calls().front().describe();
    EXPECT_TRUE(host.panels.drawing().empty());
}

}  // namespace
