// The crossing list, as a loaded module holds it (through the test module that links the water
// library), and this program's own copy beside it.
#include "water/crossing_list.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/water/loaded_water_library.h"

namespace {

// Every field starts at 7, a value no test stores, so a look-up that writes nothing can be told
// apart from one that writes.
struct Found {
    bool found = false;
    double direction[3] = {7, 7, 7};
    double origin[3] = {7, 7, 7};
    unsigned char blurFlag = 7;
    float blurAngle = 7;
    int sampleCount = 7;
};

// Passes findCrossing pointers into a fresh Found, so any output the list does not write keeps its
// 7.
Found find(const WaterLibraryFunctions& list, int x, int y, const double position[3]) {
    Found f;
    f.found = list.findCrossing(x, y, position, f.direction, f.origin, &f.blurFlag, &f.blurAngle,
                                &f.sampleCount);
    return f;
}

// Checks the flag and a sample of the outputs: the first direction component, the last origin
// component and the three scalars. It does not check every element.
bool untouched(const Found& f) {
    return !f.found && f.direction[0] == 7 && f.origin[2] == 7 && f.blurFlag == 7 &&
           f.blurAngle == 7 && f.sampleCount == 7;
}

const double p[3] = {1.5, -0.25, 3};
const double q[3] = {2, 0, -1};
const double up[3] = {0, 1, 0};
const double down[3] = {0, -1, 0};
const double origin[3] = {9, 8, 7};

}  // namespace

TEST(CrossingList, RecordsOfOnePixelFoundByTheirExactPosition) {
    StandInHost host;
    LoadedWaterLibrary loaded;
    const WaterLibraryFunctions& list = *loaded;

    EXPECT_TRUE(untouched(find(list, 3, 4, p))) << "right after the module loads";
    EXPECT_TRUE(untouched(find(list, -1, -1, p))) << "no pixel is current";

    list.addCrossing(3, 4, p, up, origin, 1, 0.5f, 16);
    list.addCrossing(3, 4, q, down, p, 0, 0, 0);
    {
        SCOPED_TRACE("direction and origin come out in their own places");
        const Found f = find(list, 3, 4, p);
        ASSERT_TRUE(f.found);
        EXPECT_EQ(f.direction[1], 1.0);
        EXPECT_EQ(f.origin[0], 9.0);
        EXPECT_EQ(f.origin[2], 7.0);
        EXPECT_EQ(f.blurFlag, 1);
        EXPECT_EQ(f.blurAngle, 0.5f);
        EXPECT_EQ(f.sampleCount, 16);
        EXPECT_EQ(find(list, 3, 4, q).direction[1], -1.0);
    }
    {
        SCOPED_TRACE("of two records at one position the earlier wins");
        // A third record at p: the look-up still answers the first one. The count of 3 shows the
        // duplicate is kept beside it, not merged.
        list.addCrossing(3, 4, p, down, q, 0, 0, 0);
        EXPECT_EQ(find(list, 3, 4, p).direction[1], 1.0);
        EXPECT_EQ(list.crossingCount(), 3);
    }
    {
        SCOPED_TRACE("a position one bit away is another point");
        // nextafter gives the next double above 1.5, so positions are matched exactly and not
        // within a tolerance.
        const double next[3] = {std::nextafter(1.5, 2.0), -0.25, 3};
        EXPECT_TRUE(untouched(find(list, 3, 4, next)));
        const double zero[3] = {0, 0, 0}, negativeZero[3] = {0, -0.0, 0};
        list.addCrossing(3, 4, zero, up, origin, 0, 0, 0);
        // 0.0 and -0.0 are equal under ==, so this shows the list tells positions apart more
        // finely than by their value.
        EXPECT_TRUE(untouched(find(list, 3, 4, negativeZero)));
        EXPECT_TRUE(find(list, 3, 4, zero).found);
    }
    {
        SCOPED_TRACE("records never mix pixels");
        // The list held four records of pixel (3, 4). One record of pixel (5, 4) leaves it with
        // that record alone.
        list.addCrossing(5, 4, q, up, origin, 0, 0, 0);
        EXPECT_EQ(list.crossingCount(), 1);
        EXPECT_TRUE(untouched(find(list, 3, 4, p)));
    }
    {
        SCOPED_TRACE("a look-up for another pixel empties the list");
        list.addCrossing(5, 4, p, up, origin, 0, 0, 0);
        // The list held two records of (5, 4). Looking up (6, 4) finds nothing and leaves no
        // record at all.
        EXPECT_TRUE(untouched(find(list, 6, 4, q)));
        EXPECT_EQ(list.crossingCount(), 0);
        // After that look-up (6, 4) is the current pixel, so its record is kept.
        list.addCrossing(6, 4, q, up, origin, 0, 0, 0);
        EXPECT_EQ(list.crossingCount(), 1);
    }
    {
        SCOPED_TRACE("clear leaves no pixel and no record");
        list.clearCrossings();
        EXPECT_EQ(list.crossingCount(), 0);
        EXPECT_TRUE(untouched(find(list, 6, 4, q)));
    }
}

// Every module that links the list has its own, and a module loaded again starts with an empty
// one; the records left at unloading go with the module (the address sanitizer sees no leak).
TEST(CrossingList, EachModuleLoadHasItsOwn) {
    StandInHost host;
    // Empties this program's own copy, so its count of 0 below shows the module's records never
    // reach it.
    CrossingList::clear();
    // The second pass loads the module anew and still starts at 0, although the first pass left
    // 100 records behind.
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE(load);
        LoadedWaterLibrary loaded;
        EXPECT_EQ(loaded->crossingCount(), 0);
        for (int i = 0; i < 100; ++i) loaded->addCrossing(1, 2, p, up, origin, 0, 0, 0);
        EXPECT_EQ(loaded->crossingCount(), 100);
        EXPECT_EQ(CrossingList::count(), 0);
        // q was never added at (1, 2); only p's records are there.
        EXPECT_TRUE(untouched(find(*loaded, 1, 2, q)));
        double direction[3];
        double from[3];
        unsigned char flag;
        float angle;
        int count;
        EXPECT_FALSE(CrossingList::find(1, 2, p, direction, from, &flag, &angle, &count));
    }
}
