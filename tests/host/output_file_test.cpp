#include "host/output_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>

#include "tests/temporary_path.h"

#ifndef _WIN32
#include <sys/resource.h>

#include <csignal>
#endif

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

std::string contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void put(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Whatever the writer left in the folder beside the target.
int filesBeside(const std::string& path) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path())) {
        count += entry.path().filename().string().rfind(fs::path(path).filename().string(), 0) == 0;
    }
    return count;
}

std::string failureOf(const std::function<void()>& write) {
    try {
        write();
    } catch (const std::runtime_error& failure) {
        return failure.what();
    }
    return "no failure";
}

// A folder of the test's own, so that what the writer leaves beside the target can be counted.
std::string folderFor(const char* name) {
    const std::string folder = temporaryPath(name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder + "/";
}

TEST(OutputFile, AFileIsReplacedWholeAndNothingIsLeftBeside) {
    const std::string path = folderFor("replaced") + "picture.png";
    put(path, "the old picture, which is longer than the new one");
    writeWholeFile(path, "new", 3, "picture");
    EXPECT_EQ(contents(path), "new");
    writeWholeFile(path, "", 0, "picture");
    EXPECT_EQ(contents(path), "");
    EXPECT_EQ(filesBeside(path), 1);
}

TEST(OutputFile, APathThatCannotBeWrittenIsNamedWithTheReasonBeforeAnythingIsWritten) {
    const std::string folder = folderFor("refused");
    fs::create_directory(folder + "taken.png");
    struct Case {
        std::string path;
        const char* reason;
    };
    const Case cases[] = {{folder + "missing/picture.png", "there is no folder"},
                          {folder + "taken.png", "it is a folder"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        for (const auto& write : {std::function<void()>([&] { checkWritable(c.path, "picture"); }),
                                  std::function<void()>(
                                      [&] { writeWholeFile(c.path, "x", 1, "picture"); })}) {
            const std::string failure = failureOf(write);
            EXPECT_THAT(failure, HasSubstr("cannot write the picture " + c.path));
            EXPECT_THAT(failure, HasSubstr(c.reason));
        }
    }
    // A path that can be written is checked without leaving a file there.
    checkWritable(folder + "fresh.png", "picture");
    EXPECT_FALSE(fs::exists(folder + "fresh.png"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

#ifndef _WIN32
TEST(OutputFile, AWriteCutShortLeavesTheOldFileAsItWas) {
    const std::string path = folderFor("cut_short") + "settings.blk";
    put(path, "the old block");
    // As on a disk that fills: writes past the limit fail with EFBIG instead of a signal.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit kept{};
    getrlimit(RLIMIT_FSIZE, &kept);
    rlimit small = kept;
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    const std::string big(100000, 'x');
    const std::string failure =
        failureOf([&] { writeWholeFile(path, big.data(), big.size(), "settings file"); });
    setrlimit(RLIMIT_FSIZE, &kept);
    EXPECT_THAT(failure, HasSubstr("cannot write the settings file " + path + ": File too large"));
    EXPECT_EQ(contents(path), "the old block");
    EXPECT_EQ(filesBeside(path), 1);
}

TEST(OutputFile, ADeviceIsWrittenInPlaceAndItsFailureReported) {
    EXPECT_THAT(failureOf([] { writeWholeFile("/dev/full", "x", 1, "picture"); }),
                HasSubstr("cannot write the picture /dev/full: No space left on device"));
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    EXPECT_NO_THROW(writeWholeFile("/dev/null", "x", 1, "picture"));
}
#endif

}  // namespace
