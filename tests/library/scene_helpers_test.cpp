// The scene helpers over a small item table of the test's own, and the pass-through through the
// stand-in host's image-filter pass.
#include "library/scene_helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "host/filter_passes.h"

namespace {

// ---- A scene of five items --------------------------------------------------------------------

struct FakeItem {
    // Matched exactly by findItemByName, with no trimming or case folding.
    const char* name;
    // One of itemObject, itemLight or itemCamera; first and next walk the table by this value
    // alone.
    int type;
    // Null for a root item; the rotation sums follow this chain upward.
    FakeItem* parent;
    double rotation[3];  // at time 0; each angle grows by the time
};

// Camera's parent is Arm and Arm's is Rig, so Camera heads a chain of three. "Rig" appears once as
// an object and once as a light, which lets the name search show that the type picks the entry.
FakeItem items[] = {
    {"Ground", itemObject, nullptr, {0.1, 0.2, 0.3}},
    {"", itemLight, nullptr, {0, 0, 0}},
    {"Rig", itemObject, nullptr, {1.0, 2.0, 3.0}},
    {"Arm", itemObject, &items[2], {0.5, -0.25, 0.125}},
    {"Camera", itemCamera, &items[3], {0.01, 0.02, 0.03}},
    {"Lamp", itemLight, nullptr, {0, 0, 0}},
    {"Rig", itemLight, nullptr, {0, 0, 0}},
};
// Seven entries; every scan stops here.
constexpr int itemCount = sizeof items / sizeof items[0];

// An ItemId handed out by this table is the address of one of its entries, so the cast gets the
// entry back.
FakeItem* fromId(ItemId id) { return static_cast<FakeItem*>(id); }

// Linear scan from index from onward; it returns the first entry of the type, or null when none is
// left, and that null ends a walk.
ItemId nextOfType(int from, int type) {
    for (int i = from; i < itemCount; ++i) {
        if (items[i].type == type) return &items[i];
    }
    return nullptr;
}

// The second argument is ignored, so every walk starts at index 0.
ItemId first(int type, ItemId) { return nextOfType(0, type); }
ItemId next(ItemId item) {
    // Recovers the entry's index by pointer difference and scans on from the next index for the
    // same type. For example, next of items[2] scans from 3 and returns items[3]; next of items[3]
    // returns null, since entries 4 to 6 are a camera and lights.
    return nextOfType(static_cast<int>(fromId(item) - items) + 1, fromId(item)->type);
}
ItemId parent(ItemId item) { return fromId(item)->parent; }
const char* name(ItemId item) { return fromId(item)->name; }
// Only the rotation code is answered, and any other code leaves out untouched. Each angle is its
// stored value plus the time, so Ground at time 0.5 gives 0.6, 0.7 and 0.8.
void param(ItemId item, int code, double time, double out[3]) {
    if (code != itemRotation) return;
    for (int i = 0; i < 3; ++i) out[i] = fromId(item)->rotation[i] + time;
}

// Only the slots the helpers under test call are filled; the rest stay null.
LWItemInfo itemInfo = {first, next, nullptr, nullptr, parent, nullptr, nullptr, nullptr, name,
                       param};

// A test clears this so that lookup answers null, as a host without the item-info global would.
bool itemInfoPresent = true;
// The use argument of every lookup call, so a test can check each one.
std::vector<int> uses;

// Records the use before checking anything, so refused calls are counted too. It returns the table
// only for the item-info name, and only while itemInfoPresent holds.
void* lookup(const char* global, int use) {
    uses.push_back(use);
    if (std::strcmp(global, itemInfoGlobal) != 0 || !itemInfoPresent) return nullptr;
    return &itemInfo;
}

// Resets the shared globals before each test, since tests clear itemInfoPresent and read uses.
struct SceneItems : ::testing::Test {
    void SetUp() override {
        itemInfoPresent = true;
        uses.clear();
    }
};

// ---- Items ------------------------------------------------------------------------------------

TEST_F(SceneItems, OnlyTheScenesObjectsAreSceneObjects) {
    // An object-type item that the table does not hold, so its type alone must not make it a scene
    // object.
    FakeItem preview = {"Preview", itemObject, nullptr, {0, 0, 0}};
    struct Case {
        const char* what;
        ItemId id;
        bool expected;
    };
    const Case cases[] = {{"the first object", &items[0], true},
                          {"a later object", &items[3], true},
                          {"a light", &items[1], false},
                          {"a camera", &items[4], false},
                          {"an object the scene does not hold", &preview, false},
                          {"no item", nullptr, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(isSceneObject(lookup, c.id), c.expected);
    }
    // A null global function gives false without any lookup.
    EXPECT_FALSE(isSceneObject(nullptr, &items[0]));
    itemInfoPresent = false;
    // With the lookup refusing, even a real object is not a scene object.
    EXPECT_FALSE(isSceneObject(lookup, &items[0]));
    // Every lookup the helper makes asks with globalTransient.
    for (int use : uses) EXPECT_EQ(use, globalTransient);
}

TEST_F(SceneItems, RotationAddsEachAncestorsAnglesComponentByComponent) {
    double out[3];
    // Ground has no parent, so the time is added once: 0.1+0.5, 0.2+0.5 and 0.3+0.5.
    sumRotation(lookup, &items[0], 0.5, out);
    EXPECT_DOUBLE_EQ(out[0], 0.6);
    EXPECT_DOUBLE_EQ(out[1], 0.7);
    EXPECT_DOUBLE_EQ(out[2], 0.8);

    // Camera, Arm, Rig: three items, so the time is added three times.
    const double expected[3] = {1.51 + 3 * 0.5, 1.77 + 3 * 0.5, 3.155 + 3 * 0.5};
    using Form = void (*)(double[3]);
    // The stored angles sum to X 0.01+0.5+1.0 = 1.51, Y 0.02-0.25+2.0 = 1.77 and Z 0.03+0.125+3.0
    // = 3.155. All three entry points must give the same result.
    const Form forms[] = {
        [](double o[3]) { sumRotation(lookup, &items[4], 0.5, o); },
        [](double o[3]) { accumulatedRotation(lookup, &items[4], 0.5, o); },
        [](double o[3]) { accumulatedRotationOf(&itemInfo, &items[4], 0.5, o); },
    };
    for (const Form form : forms) {
        // Starting at 9 shows that each form overwrites out rather than adding to it.
        double sum[3] = {9, 9, 9};
        form(sum);
        for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(sum[i], expected[i]) << i;
    }
}

TEST_F(SceneItems, RotationFormsDifferOnlyInWhatTheyLeaveWhenTheyCannotRun) {
    struct Case {
        const char* what;
        void (*call)(double out[3]);
        bool present;
        double expected;  // every component; 7 is what out held
    };
    // Only accumulatedRotation with the item-info global missing zeroes out; every other failure
    // leaves the 7s in place.
    const Case cases[] = {
        {"sum, no item info", [](double o[3]) { sumRotation(lookup, &items[2], 0, o); }, false, 7},
        {"sum, no gf", [](double o[3]) { sumRotation(nullptr, &items[2], 0, o); }, true, 7},
        {"sum, no item", [](double o[3]) { sumRotation(lookup, nullptr, 0, o); }, true, 7},
        {"accumulated, no item info",
         [](double o[3]) { accumulatedRotation(lookup, &items[2], 0, o); }, false, 0},
        {"accumulated, no gf", [](double o[3]) { accumulatedRotation(nullptr, &items[2], 0, o); },
         true, 7},
        {"accumulated, no item", [](double o[3]) { accumulatedRotation(lookup, nullptr, 0, o); },
         true, 7},
        {"of a table, no table",
         [](double o[3]) { accumulatedRotationOf(nullptr, &items[2], 0, o); }, true, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Decides whether lookup answers for this case.
        itemInfoPresent = c.present;
        double out[3] = {7, 7, 7};
        c.call(out);
        for (double component : out) EXPECT_EQ(component, c.expected);
    }
    // Each form is passed a null output pointer; the test only requires that each call returns.
    sumRotation(lookup, &items[2], 0, nullptr);
    accumulatedRotation(lookup, &items[2], 0, nullptr);
    accumulatedRotationOf(&itemInfo, &items[2], 0, nullptr);
}

TEST_F(SceneItems, FindsTheFirstItemOfTheTypeByItsExactName) {
    struct Case {
        const char* name;
        int type;
        ItemId expected;
    };
    // A difference in letter case, a missing letter or a trailing blank each defeat the match.
    const Case cases[] = {
        {"Rig", itemObject, &items[2]}, {"Rig", itemLight, &items[6]},
        {"Lamp", itemLight, &items[5]}, {"Lamp", itemObject, nullptr},
        {"lamp", itemLight, nullptr},   {"Lam", itemLight, nullptr},
        {"Lamp ", itemLight, nullptr},  {"", itemLight, nullptr},  // a light has the empty name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(findItemByName(c.name, &itemInfo, c.type), c.expected);
    }
    // A null table finds nothing.
    EXPECT_EQ(findItemByName("Rig", nullptr, itemObject), nullptr);
}

// ---- Heading and pitch ------------------------------------------------------------------------

constexpr float pi = 3.14159265358979f;

// Heading ignores y and is measured from +z, turning negative toward +x. When z is negative it
// lands above pi, so (1,0,-1) gives 5pi/4 rather than -3pi/4. Pitch is the angle of y above the
// x-z plane: (0,5,1) gives atan(5), and (3,4,-4) gives atan(4/5). The zero vector gives 0 for
// both.
TEST(SceneHelpers, HeadingAndPitchOfADirection) {
    const struct {
        float x, y, z;
        float heading, pitch;
    } cases[] = {
        {0, 5, 1, 0, 1.373400766f},  // y plays no part in the heading
        {1, 0, 0, -pi / 2, 0},
        {-1, 0, 0, pi / 2, 0},
        {0, 0, -1, pi, 0},
        {1, 0, -1, pi + pi / 4, 0},
        {1, 0, 1, -pi / 4, 0},
        {0, 1, 0, 0, pi / 2},
        {0, -2, 0, 0, -pi / 2},
        {0, 0, 0, 0, 0},
        {3, 4, -4, pi + 0.643501109f, 0.6747409422f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.z);
        // -9 marks an output that the call did not write.
        float h = -9, p = -9;
        heading(c.x, c.y, c.z, &h);
        EXPECT_FLOAT_EQ(h, c.heading);
        // Reset, so headingPitch must write the heading itself.
        h = -9;
        headingPitch(c.x, c.y, c.z, &h, &p);
        EXPECT_FLOAT_EQ(h, c.heading);
        EXPECT_FLOAT_EQ(p, c.pitch);
    }
    float h = -9;
    heading(1, 0, 1, nullptr);
    // h is passed but pitch is null, so neither output may change.
    headingPitch(1, 0, 1, &h, nullptr);
    EXPECT_EQ(h, -9) << "nothing is written without both outputs";
}

// ---- Pass-through -----------------------------------------------------------------------------

void passThrough(void*, const FilterFrame* frame) { passThroughImage(frame); }

// The monitor is told 25 at init and steps by ten at rows 0, 10 and 20, so three steps cover the
// 25 rows.
TEST(PassThroughImage, CopiesTheFrameAndStepsTenAfterEveryTenthRow) {
    FrameBuffers source(3, 25);
    // Neighbouring bytes differ, so a byte copied from the wrong place would show; the value wraps
    // in uint8_t.
    for (std::size_t i = 0; i < source.rgba.size(); ++i) source.rgba[i] = std::uint8_t(i * 7 + 1);
    ImageFilterHandler handler{};
    handler.process = passThrough;
    for (const bool withMonitor : {true, false}) {
        SCOPED_TRACE(withMonitor ? "with a monitor" : "without a monitor");
        FrameBuffers output;
        FilterPassLog log;
        // Runs once with a progress monitor and once without; without one, no monitor calls are
        // logged.
        runImageFilter(handler, nullptr, source, output, 0.0, withMonitor, {}, log);
        EXPECT_EQ(output.rgba, source.rgba);
        EXPECT_TRUE(log.errors.empty());
        if (!withMonitor) {
            EXPECT_TRUE(log.monitor.empty());
            continue;
        }
        using Call = FilterPassLog::MonitorCall;
        ASSERT_EQ(log.monitor.size(), 5u) << "init, three steps for rows 0, 10 and 20, done";
        EXPECT_EQ(log.monitor[0].kind, Call::init);
        EXPECT_EQ(log.monitor[0].value, 25);
        for (int i = 1; i <= 3; ++i) {
            EXPECT_EQ(log.monitor[i].kind, Call::step);
            EXPECT_EQ(log.monitor[i].value, 10);
        }
        EXPECT_EQ(log.monitor[4].kind, Call::done);
    }
}

}  // namespace
