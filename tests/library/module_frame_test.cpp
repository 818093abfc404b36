// The frame's own steps, on the module-wide state of this test program.
#include "library/module_frame.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

// It answers a non-null pointer only for "Product Info", so a host given it passes the host check,
// while answersNothing fails it.
void* answersProduct(const char* name, int) {
    static int product;
    return std::string_view(name) == "Product Info" ? &product : nullptr;
}
void* answersNothing(const char*, int) { return nullptr; }

struct ModuleState : ::testing::Test {
    // handlerRefusal writes this module-wide state, so each test starts from a zero version and no
    // GlobalFunc.
    void SetUp() override {
        hostVersion = 0;
        hostGlobalFunc = nullptr;
    }
};

TEST_F(ModuleState, RefusedActivationsStillRaiseTheVersionAndStoreTheGlobalFunc) {
    // A rule for exactly 3 refuses version 2 with 1, yet still records the version and the
    // function.
    EXPECT_EQ(handlerRefusal(acceptsExactly(3), 2, answersProduct), 1);
    EXPECT_EQ(hostVersion, 2);
    EXPECT_EQ(hostGlobalFunc, answersProduct);

    EXPECT_EQ(handlerRefusal(acceptsExactly(2), 2, answersNothing), 1);  // host check fails
    EXPECT_EQ(hostGlobalFunc, answersNothing);

    EXPECT_EQ(handlerRefusal(acceptsExactly(2), 5, answersProduct), 1);
    EXPECT_EQ(handlerRefusal(acceptsExactly(2), 3, answersProduct), 1);
    // The version is raised to 5 and a later 3 does not lower it.
    EXPECT_EQ(hostVersion, 5) << "the version is only ever raised";
}

TEST_F(ModuleState, RulesTakeTheirVersionsAndAnswerTheirHostCheck) {
    EXPECT_EQ(handlerRefusal(acceptsFrom(3), 7, answersProduct), 0);
    EXPECT_EQ(handlerRefusal(acceptsFrom(3), 2, answersProduct), 1);
    // When the host check fails, the rule's chosen answer 3 comes back; with a null function the
    // plain refusal 1 does.
    EXPECT_EQ(handlerRefusal(acceptsExactly(2).failedCheckAnswers(3), 2, answersNothing), 3);
    EXPECT_EQ(handlerRefusal(acceptsExactly(2).failedCheckAnswers(3), 2, nullptr), 1);
}

TEST_F(ModuleState, TheUncheckedRuleRecordsNoVersionAndSkipsTheHostCheck) {
    // With the check skipped, answersNothing is accepted, the version is not recorded, and the
    // function is still stored.
    EXPECT_EQ(handlerRefusal(acceptsExactly(3).withoutHostCheck(), 3, answersNothing), 0);
    EXPECT_EQ(hostVersion, 0);
    EXPECT_EQ(hostGlobalFunc, answersNothing);
    EXPECT_EQ(handlerRefusal(acceptsExactly(3).withoutHostCheck(), 2, answersNothing), 1);
}

TEST_F(ModuleState, TheTrivialCallbacksAnswerNothingWhateverTheirArguments) {
    EXPECT_EQ(nullCallback(), 0);
    // The callback accepts any arguments and still answers 0.
    EXPECT_EQ(nullCallback(static_cast<void*>(nullptr), 3, 1.5), 0);
    EXPECT_EQ(moduleStartup(), 1);
}

}  // namespace
