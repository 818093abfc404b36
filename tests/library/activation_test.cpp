// Every server of every module, activated through the loader as the host activates it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/loader.h"
#include "host/stand_in_host.h"

namespace {

// One handler server: the version it accepts, whether any higher version is accepted too, how many
// leading slots it fills once built, and what activation answers when its host check fails.
struct HandlerRow {
    const char* module;
    const char* className;
    const char* name;
    int accepts;
    bool orHigher;
    int slots;
    // With VelaLight_Translucency, accepts 3 and orHigher true: version 2 is refused and version 8
    // is accepted.
    int failedCheck;  // -1: the handler makes no host check
};

const HandlerRow handlers[] = {
    {"VelaLight", "ImageFilterHandler", "VelaLight_Night", 2, false, 8, 1},
    {"VelaLight", "ImageFilterHandler", "VelaLight_Glare", 2, false, 8, 1},
    {"VelaLight", "PixelFilterHandler", "VelaLight_Beam", 3, false, 13, 1},
    {"VelaLight", "ShaderHandler", "VelaLight_Translucency", 3, true, 11, 1},
    {"VelaLight", "ShaderHandler", "VelaLight_Glow", 2, false, 11, 1},
    {"VelaLight", "ShaderHandler", "VelaLight_Beam", 3, false, 13, 1},
    {"VelaLight", "ShaderHandler", "VelaLight_Illumination", 2, false, 11, 1},
    {"VelaLandscape", "PixelFilterHandler", "VelaLandscape_Mist", 3, false, 13, 1},
    {"VelaLandscape", "ShaderHandler", "VelaLandscape_Mist", 3, false, 13, -1},
    {"VelaLandscape", "ShaderHandler", "VelaLandscape_Facade", 2, false, 11, 1},
    {"VelaLandscape", "ShaderHandler", "VelaLandscape_Landscape", 2, false, 11, 1},
    {"VelaLandscape", "ShaderHandler", "VelaTools_Stain", 2, false, 11, 1},
    {"VelaWater", "DisplacementHandler", "VelaWater_Ocean", 2, false, 9, 1},
    {"VelaWater", "PixelFilterHandler", "VelaWater_Submerge", 3, false, 13, 1},
    {"VelaWater", "ShaderHandler", "VelaWater_Wet", 3, false, 13, 1},
    {"VelaWater", "ShaderHandler", "VelaWater_Dry", 3, false, 13, 1},
    {"VelaWater", "ShaderHandler", "VelaWater_WaterSurface", 2, false, 11, 1},
    {"VelaWater", "ShaderHandler", "VelaWater_Ocean", 2, false, 11, 1},
    {"VelaWater", "ShaderHandler", "VelaWater_Submerge", 3, false, 13, 1},
    {"VelaWater", "ShaderHandler", "VelaTools_Stain", 2, false, 11, 1},
    {"VelaMatter", "ShaderHandler", "VelaMatter_Metal", 2, false, 11, 1},
    {"VelaMatter", "ShaderHandler", "VelaMatter_Glass", 2, false, 11, 1},
    {"VelaMatter", "ShaderHandler", "VelaMatter_Edge", 2, false, 11, 1},
    {"VelaWorkbench", "ImageFilterHandler", "VelaWorkbench_BumpCapture", 2, false, 8, 1},
    {"VelaWorkbench", "ImageFilterHandler", "VelaWorkbench_Adjustments", 2, false, 8, 3},
    {"VelaWorkbench", "ShaderHandler", "VelaWorkbench_WrapAround", 2, false, 11, 1},
    {"VelaWorkbench", "ShaderHandler", "VelaWorkbench_Distortion", 2, false, 11, 1},
};

// The slots a handler filled, counted from the front; the rest must be the host's zeros.
struct Filled {
    // Count of non-null slots before the first null.
    int leading = 0;
    // Set when a non-null slot follows a null one, e.g. slots A, B, null, C give leading 2 and
    // beyond true.
    bool beyond = false;
};

// Reads the table as an array of sizeof(HandlerTable) / sizeof(void*) pointers, copied with memcpy
// rather than read through a cast pointer.
Filled filledSlots(const HandlerTable& table) {
    void* slots[sizeof(HandlerTable) / sizeof(void*)];
    std::memcpy(slots, &table, sizeof slots);
    Filled filled;
    bool gap = false;
    for (void* slot : slots) {
        if (slot == nullptr) {
            gap = true;
        } else if (gap) {
            filled.beyond = true;
        } else {
            ++filled.leading;
        }
    }
    return filled;
}

int activate(const Module& module, const HandlerRow& row, int version, GlobalFunc* globalFunc,
             HandlerTable& table) {
    // Zeroing first means slots left by an earlier activation in the same test never count as
    // filled, so untouched and filledSlots reflect only this call.
    std::memset(&table, 0, sizeof table);
    return module.activate(row.className, row.name, version, globalFunc, &table);
}

// True only when every slot is still null.
bool untouched(const HandlerTable& table) {
    const Filled filled = filledSlots(table);
    return filled.leading == 0 && !filled.beyond;
}

TEST(HandlerActivation, EveryServerKeepsItsVersionSlotsAndHostCheck) {
    for (const HandlerRow& row : handlers) {
        SCOPED_TRACE(std::string(row.module) + " " + row.className + " " + row.name);
        // A fresh host and module for each row, so absent globals and stored GlobalFuncs from one
        // row never reach the next.
        StandInHost host;
        Module module(row.module);
        HandlerTable table;

        ASSERT_EQ(activate(module, row, row.accepts, StandInHost::globalFunc(), table), 0);
        const Filled filled = filledSlots(table);
        EXPECT_FALSE(filled.beyond);
        // An effect not built yet fills nothing; a built one fills exactly its slots.
        EXPECT_TRUE(filled.leading == 0 || filled.leading == row.slots) << filled.leading;

        // One version below is always refused; one above only when orHigher is false. With accepts
        // 2 that is versions 1 and 3, each answering 1 with nothing filled.
        std::vector<int> refused = {row.accepts - 1};
        if (!row.orHigher) refused.push_back(row.accepts + 1);
        for (int version : refused) {
            EXPECT_EQ(activate(module, row, version, StandInHost::globalFunc(), table), 1)
                << "version " << version;
            EXPECT_TRUE(untouched(table));
        }
        if (row.orHigher) {
            // With accepts 3 this tries version 8.
            EXPECT_EQ(activate(module, row, row.accepts + 5, StandInHost::globalFunc(), table), 0);
        }

        // Product Info stays absent for the rest of this row. A failed host check answers
        // failedCheck (1 for most rows, 3 for VelaWorkbench_Adjustments) and fills no slot; the
        // row marked -1 activates with 0 regardless.
        host.globals.setAbsent("Product Info");
        const int withoutProduct =
            activate(module, row, row.accepts, StandInHost::globalFunc(), table);
        if (row.failedCheck < 0) {
            EXPECT_EQ(withoutProduct, 0);
        } else {
            EXPECT_EQ(withoutProduct, row.failedCheck);
            EXPECT_TRUE(untouched(table));
        }

        // A null GlobalFunc is refused with 1 before anything is filled.
        EXPECT_EQ(activate(module, row, row.accepts, nullptr, table), 1);
        EXPECT_TRUE(untouched(table));
    }
}

TEST(HandlerActivation, TheHostCheckAsksForProductInfoThenMessages) {
    StandInHost host;
    Module light("VelaLight");
    HandlerTable table;
    // handlers[0] is VelaLight_Night at its own version 2; the two lookups must come in this
    // order, and the second with a use of 0.
    activate(light, handlers[0], 2, StandInHost::globalFunc(), table);
    ASSERT_EQ(host.globals.lookups().size(), 2u);
    EXPECT_EQ(host.globals.lookups()[0].name, "Product Info");
    EXPECT_EQ(host.globals.lookups()[1].name, "Info Messages");
    EXPECT_EQ(host.globals.lookups()[1].use, 0);
}

struct InterfaceRow {
    const char* module;
    const char* className;
    const char* name;
    bool shortError;
    // Kept from the previous step.
    bool throughModule;   // looks its globals up through the module's last handler GlobalFunc
    // Every row keeps 2 except VelaLandscape_Landscape, which answers 1.
    int withoutHost = 2;  // the answer when the GlobalFunc given answers nothing, or is null
};

const InterfaceRow interfaces[] = {
    {"VelaLight", "ImageFilterInterface", "VelaLight_Night", false, false},
    {"VelaLight", "ImageFilterInterface", "VelaLight_Glare", false, false},
    {"VelaLight", "PixelFilterInterface", "VelaLight_Beam", true, false},
    {"VelaLight", "ShaderInterface", "VelaLight_Translucency", false, false},
    {"VelaLight", "ShaderInterface", "VelaLight_Glow", false, false},
    {"VelaLight", "ShaderInterface", "VelaLight_Beam", true, false},
    {"VelaLight", "ShaderInterface", "VelaLight_Illumination", false, true},
    {"VelaLandscape", "PixelFilterInterface", "VelaLandscape_Mist", true, false},
    {"VelaLandscape", "ShaderInterface", "VelaLandscape_Mist", true, false},
    {"VelaLandscape", "ShaderInterface", "VelaLandscape_Facade", false, false},
    {"VelaLandscape", "ShaderInterface", "VelaLandscape_Landscape", false, false, 1},
    {"VelaLandscape", "ShaderInterface", "VelaTools_Stain", false, false},
    {"VelaWater", "DisplacementInterface", "VelaWater_Ocean", false, false},
    {"VelaWater", "PixelFilterInterface", "VelaWater_Submerge", true, false},
    {"VelaWater", "ShaderInterface", "VelaWater_Wet", false, false},
    {"VelaWater", "ShaderInterface", "VelaWater_Dry", false, false},
    {"VelaWater", "ShaderInterface", "VelaWater_WaterSurface", false, false},
    {"VelaWater", "ShaderInterface", "VelaWater_Ocean", false, false},
    {"VelaWater", "ShaderInterface", "VelaWater_Submerge", true, false},
    {"VelaWater", "ShaderInterface", "VelaTools_Stain", false, false},
    {"VelaMatter", "ShaderInterface", "VelaMatter_Metal", false, false},
    {"VelaMatter", "ShaderInterface", "VelaMatter_Glass", false, true},
    {"VelaMatter", "ShaderInterface", "VelaMatter_Edge", false, true},
    {"VelaWorkbench", "ImageFilterInterface", "VelaWorkbench_BumpCapture", false, false},
    {"VelaWorkbench", "ImageFilterInterface", "VelaWorkbench_Adjustments", false, false},
    {"VelaWorkbench", "ShaderInterface", "VelaWorkbench_WrapAround", false, false},
    {"VelaWorkbench", "ShaderInterface", "VelaWorkbench_Distortion", false, false},
};

// A GlobalFunc that returns null for every name it is asked.
void* answersNothing(const char*, int) {
    return nullptr;
}

// Makes the module's hostGlobalFunc the stand-in host's, as any handler activation does.
void activateSomeHandler(const Module& module) {
    // Activates the first row of handlers whose server this module has and stops there; if none
    // matches, nothing is activated.
    HandlerTable table{};
    for (const HandlerRow& row : handlers) {
        if (module.find(row.className, row.name) != nullptr) {
            module.activate(row.className, row.name, row.accepts, StandInHost::globalFunc(),
                            &table);
            return;
        }
    }
}

TEST(InterfaceActivation, MissingGlobalsAnswerTwoWithTheServersOwnWords) {
    int dummyInstance = 0;
    for (const InterfaceRow& row : interfaces) {
        SCOPED_TRACE(std::string(row.module) + " " + row.className + " " + row.name);
        StandInHost host;
        Module module(row.module);
        // The handler goes first so the module holds the host's GlobalFunc; clearing messages then
        // keeps that activation's messages out of the counts below.
        activateSomeHandler(module);
        host.messages.clear();

        // Without Info Messages there is nothing to report through, so the answer is 2 with no
        // message; the global is made present again before the next case.
        host.globals.setAbsent("Info Messages");
        EXPECT_EQ(
            module.activate(row.className, row.name, 2, StandInHost::globalFunc(), &dummyInstance),
            2);
        EXPECT_TRUE(host.messages.messages().empty());
        host.globals.setAbsent("Info Messages", false);

        // Without panel services the answer is still 2, now with exactly one error, worded by
        // shortError.
        host.globals.setAbsent(panelServicesGlobal);
        EXPECT_EQ(
            module.activate(row.className, row.name, 2, StandInHost::globalFunc(), &dummyInstance),
            2);
        ASSERT_EQ(host.messages.messages().size(), 1u);
        const MessageLog::Message& message = host.messages.messages()[0];
        EXPECT_EQ(message.kind, "error");
        if (row.shortError) {
            EXPECT_EQ(message.text, "Unable to activate LWPanelServices");
            EXPECT_EQ(message.second, "Please add plug-in LWPanels.p");
        } else {
            EXPECT_EQ(message.text, "Unable to activate global LWPanelServices");
            EXPECT_EQ(message.second, "     please add plugin lwpanels.p");
        }
        host.messages.clear();

        // Given a GlobalFunc that answers nothing, only the panels that look up through the
        // module's own GlobalFunc still reach the host (and report the missing panels).
        EXPECT_EQ(module.activate(row.className, row.name, 2, answersNothing, &dummyInstance),
                  row.withoutHost);
        // One message only for throughModule rows, which reach the host through the module's
        // stored GlobalFunc despite the one given.
        EXPECT_EQ(host.messages.messages().size(), row.throughModule ? 1u : 0u);

        // Reactivates a handler so the module's GlobalFunc is the host's again before the null
        // case.
        activateSomeHandler(module);
        // A null GlobalFunc gives the same withoutHost answer as one that answers nothing.
        EXPECT_EQ(module.activate(row.className, row.name, 2, nullptr, &dummyInstance),
                  row.withoutHost);
    }
}

TEST(InterfaceActivation, LandscapePanelMakesTheHostCheckFirst) {
    StandInHost host;
    Module landscape("VelaLandscape");
    int dummyInstance = 0;
    // Both globals absent: the landscape panel answers 1 with no message, because its host check
    // fails before any panel lookup, while the facade panel answers 2.
    host.globals.setAbsent("Product Info");
    host.globals.setAbsent(panelServicesGlobal);
    EXPECT_EQ(landscape.activate("ShaderInterface", "VelaLandscape_Landscape", 2,
                                 StandInHost::globalFunc(), &dummyInstance),
              1);
    EXPECT_TRUE(host.messages.messages().empty());
    EXPECT_EQ(landscape.activate("ShaderInterface", "VelaLandscape_Facade", 2,
                                 StandInHost::globalFunc(), &dummyInstance),
              2);
}

TEST(GlobalActivation, AnswersVersionOneOnlyAndNoOtherName) {
    for (const char* name : {"VelaLandscape", "VelaWater"}) {
        SCOPED_TRACE(name);
        StandInHost host;
        Module module(name);
        int untouchedAnswer = 0;
        // None of these ids equals the server's name exactly (the first differs in one letter's
        // case), so each leaves data as given while version 1 still answers 0.
        for (const char* id : {"VelaTools_services", "Other", static_cast<const char*>(nullptr)}) {
            GlobalServiceRecord record{id, &untouchedAnswer};
            EXPECT_EQ(module.activate("Global", "VelaTools_Services", 1, StandInHost::globalFunc(),
                                      &record),
                      0);
            EXPECT_EQ(record.data, &untouchedAnswer);
        }
        // The exact name at version 2 is refused with 1, and data stays as given.
        GlobalServiceRecord record{"VelaTools_Services", &untouchedAnswer};
        EXPECT_EQ(
            module.activate("Global", "VelaTools_Services", 2, StandInHost::globalFunc(), &record),
            1);
        EXPECT_EQ(record.data, &untouchedAnswer);
    }
}

}  // namespace
