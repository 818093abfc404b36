// Files the tests write for themselves. CTest runs tests side by side, each in its own process,
// so a fixed name would let one test read what another has just written.
#pragma once

#include <gtest/gtest.h>

#include <string>

// A path in the temporary folder that no other test uses.
inline std::string temporaryPath(const std::string& name) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string prefix = test != nullptr
                                   ? std::string(test->test_suite_name()) + "." + test->name() + "."
                                   : std::string();
    return ::testing::TempDir() + prefix + name;
}
