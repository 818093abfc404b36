// The instance callbacks the three VelaLight filters share, through the loaded module: a null
// instance or stream is answered with 0 and changes nothing, whichever filter gets it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/loader.h"
#include "host/stand_in_host.h"
#include "host/streams.h"

namespace {
using ::testing::ElementsAre;
using Lines = std::vector<std::string>;

// The five slots the filters fill alike, taken from either kind of table.
struct InstanceSlots {
    void* (*create)();
    void (*destroy)(void* instance);
    int (*copy)(void* from, void* to);
    int (*load)(void* instance, const LoadStream* in);
    int (*save)(void* instance, const SaveStream* out);
};

// Works for either table type, since both have these five members; the copies let one test body
// drive both kinds of filter.
template <class Table>
InstanceSlots slotsOf(const Table& table) {
    return {table.create, table.destroy, table.copy, table.load, table.save};
}

struct Filter {
    const char* server;
    const char* handlerClass;
    int version;
    Lines otherBlock;  // a block unlike the default one
};

// Each otherBlock must load and save back line for line, because the test compares saved text
// against it.
const Filter filters[] = {
    {"VelaLight_Night", imageFilterHandlerClass, 2, {"2 0.5", "0 0", "//other"}},
    {"VelaLight_Glare",
     imageFilterHandlerClass,
     2,
     {"4 1 1 1 2.5 0.5 0.25", "//other", "//rays.png", "0 0 0"}},
    {"VelaLight_Beam", pixelFilterHandlerClass, 3, {"0.5 0.25 0.5 1 0  0 0", "//other", "0"}},
};

// A save that does not return 0 fails the test, yet whatever was written is still returned.
Lines saved(const InstanceSlots& slots, void* instance) {
    TextSaveStream out;
    EXPECT_EQ(slots.save(instance, out.record()), 0);
    return out.lines();
}

TEST(LightInstanceCallbacks, ANullInstanceOrStreamIsAnsweredWithZeroAndChangesNothing) {
    StandInHost host;
    Module light{"VelaLight"};
    for (const Filter& filter : filters) {
        SCOPED_TRACE(filter.server);
        HandlerTable table;
        // Zeroed first, so any slot the activation leaves unfilled is null.
        std::memset(&table, 0, sizeof table);
        ASSERT_EQ(light.activate(filter.handlerClass, filter.server, filter.version,
                                 StandInHost::globalFunc(), &table),
                  activateOK);
        // strcmp compares the class names by content, not by address.
        const InstanceSlots slots = std::strcmp(filter.handlerClass, pixelFilterHandlerClass) == 0
                                        ? slotsOf(table.pixelFilter)
                                        : slotsOf(table.imageFilter);
        void* instance = slots.create();
        void* other = slots.create();
        ASSERT_NE(instance, nullptr);
        ASSERT_NE(other, nullptr);
        const Lines defaults = saved(slots, instance);
        TextLoadStream otherBlock(filter.otherBlock);
        EXPECT_EQ(slots.load(other, otherBlock.record()), 0);
        // other must hold a non-default block that round-trips, so the later checks can tell a
        // copied instance from an untouched one.
        ASSERT_EQ(saved(slots, other), filter.otherBlock);

        TextLoadStream block(filter.otherBlock);
        EXPECT_EQ(slots.load(nullptr, block.record()), 0);
        EXPECT_EQ(slots.load(instance, nullptr), 0);
        TextSaveStream out;
        EXPECT_EQ(slots.save(nullptr, out.record()), 0);
        EXPECT_THAT(out.lines(), ElementsAre()) << "nothing is written for no instance";
        EXPECT_EQ(slots.save(instance, nullptr), 0);
        // copy takes (from, to): first a null source, then a null destination.
        EXPECT_EQ(slots.copy(nullptr, instance), 0);
        EXPECT_EQ(slots.copy(other, nullptr), 0);
        EXPECT_EQ(saved(slots, instance), defaults);
        EXPECT_EQ(saved(slots, other), filter.otherBlock);

        EXPECT_EQ(slots.copy(other, instance), 0);
        EXPECT_EQ(saved(slots, instance), filter.otherBlock) << "a real copy still copies";
        // destroy is expected to ignore a null instance.
        slots.destroy(nullptr);
        slots.destroy(other);
        slots.destroy(instance);
    }
    EXPECT_THAT(host.globals.unreleased(), ElementsAre());
    EXPECT_THAT(host.globals.errors(), ElementsAre());
}

}  // namespace
