#include "host/output_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/temporary_path.h"

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <thread>

#include "host/output_platform.h"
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

// Two outputs that would write one file are refused, naming both, however the name is spelled;
// two hard links of a file are two outputs, since each is replaced on its own, but a pipe is
// written in place and takes both through any of its names.
TEST(OutputFile, TwoOutputsOnOneFileAreRefusedNamingBoth) {
    const std::string folder = folderFor("one_file");
    fs::create_directory(folder + "sub");
    struct Case {
        std::string a, b;
        bool oneFile;
    };
    std::vector<Case> cases = {
        {folder + "p.png", folder + "p.png", true},
        {folder + "p.png", folder + "./sub/../p.png", true},
        {folder + "p.png", folder + "q.png", false},
        {folder + "p.png", folder + "sub/p.png", false},
#ifdef _WIN32
        {folder + "p.png", folder + "P.PNG", true},
#else
        {folder + "p.png", folder + "P.PNG", false},
#endif
    };
#ifndef _WIN32
    // A link to a name not there yet, through a linked folder too.
    fs::create_symlink("p.png", folder + "link.png");
    fs::create_directory_symlink(".", folder + "here");
    put(folder + "hard_a.png", "old");
    fs::create_hard_link(folder + "hard_a.png", folder + "hard_b.png");
    ASSERT_EQ(mkfifo((folder + "pipe_a").c_str(), 0600), 0);
    fs::create_hard_link(folder + "pipe_a", folder + "pipe_b");
    cases.push_back({folder + "p.png", folder + "link.png", true});
    cases.push_back({folder + "p.png", folder + "here/p.png", true});
    cases.push_back({folder + "hard_a.png", folder + "hard_b.png", false});
    cases.push_back({folder + "pipe_a", folder + "pipe_b", true});
#endif
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a + " " + c.b);
        const std::vector<NamedOutput> outputs = {
            {"--other x", folder + "other.png"}, {"-o " + c.a, c.a}, {"--save " + c.b, c.b}};
        const std::string failure = failureOf([&] { refuseOneFileTwice(outputs); });
        EXPECT_EQ(failure, c.oneFile ? "-o " + c.a + " and --save " + c.b +
                                           " are one file: give each output its own"
                                     : "no failure");
    }
}

// Whatever name the system takes for the output is written: the temporary beside it, which adds
// 17 bytes, is cut to fit, within a character of UTF-8 never.
TEST(OutputFile, ANameAsLongAsTheSystemTakesIsWrittenWholeAndNothingIsLeftBeside) {
    const std::string folder = folderFor("long_name");
#ifdef _WIN32
    // There the whole path is limited too.
    const std::size_t longest =
        std::min<std::size_t>(255, 259 - fs::absolute(folder).string().size());
    const std::vector<std::string> names = {std::string(longest - 4, 'a') + ".png"};
#else
    std::string accented;
    while (accented.size() < 249) accented += "\xC3\xA9";  // "é" in UTF-8
    const std::vector<std::string> names = {
        std::string(246, 'a') + ".png", std::string(251, 'b') + ".png", "x" + accented + ".png"};
#endif
    for (const std::string& name : names) {
        SCOPED_TRACE(name.size());
        const std::string path = folder + name;
        checkWritable(path, "picture");
        writeWholeFile(path, "new", 3, "picture");
        EXPECT_EQ(contents(path), "new");
        writeWholeFile(path, "newer", 5, "picture");
        EXPECT_EQ(contents(path), "newer");
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()),
              static_cast<std::ptrdiff_t>(names.size()));
}

#ifndef _WIN32
// /dev/stdout into a pipe leads to a descriptor's link that reads "pipe:[N]", which is no path:
// the link is opened as it is. A reader that goes away in the midst of the picture is named.
TEST(OutputFile, ADescriptorsLinkIsWrittenAsItIsAndAReaderThatLeavesIsNamed) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const std::string link = "/dev/fd/" + std::to_string(ends[1]);
    writeWholeFile(link, "the picture", 11, "picture");
    close(ends[1]);
    char got[32] = {};
    EXPECT_EQ(read(ends[0], got, sizeof got), 11);
    EXPECT_STREQ(got, "the picture");
    close(ends[0]);

    takeWriteSignalsAsFailures();
    ASSERT_EQ(pipe(ends), 0);
    // Once the first bytes have come, the reader closes its end, as `head -c 1` does.
    std::thread reader([&] {
        char byte = 0;
        EXPECT_EQ(read(ends[0], &byte, 1), 1);
        close(ends[0]);
    });
    const std::string big(1 << 20, 'x');
    const std::string to = "/dev/fd/" + std::to_string(ends[1]);
    const std::string failure =
        failureOf([&] { writeWholeFile(to, big.data(), big.size(), "picture"); });
    reader.join();
    close(ends[1]);
    EXPECT_EQ(failure, "cannot write the picture " + to + ": the reader closed the pipe");
}

TEST(OutputFile, AWriteCutShortLeavesTheOldFileAsItWas) {
    const std::string path = folderFor("cut_short") + "settings.blk";
    put(path, "the old block");
    // As on a disk that fills: writes past the limit fail with EFBIG instead of a signal.
    takeWriteSignalsAsFailures();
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

// A pipe is opened once, by the write: a check that opened it too would hand its reader the end
// of the stream, and the write would then wait for a reader that never comes.
TEST(OutputFile, APipeIsWrittenThroughOnceAndOneNoProgramReadsIsRefused) {
    const std::string pipe = folderFor("pipe") + "picture.png";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_THAT(failureOf([&] { writeWholeFile(pipe, "x", 1, "picture"); }),
                HasSubstr("cannot write the picture " + pipe +
                          ": it is a pipe that no program "
                          "reads"));

    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    checkOutput(pipe, {}, "picture");
    // A writer that came and went would have left its hang-up behind.
    pollfd ready{reader, POLLIN, 0};
    EXPECT_EQ(poll(&ready, 1, 0), 0) << "the check opened the pipe";
    writeWholeFile(pipe, "the picture", 11, "picture");
    char got[32] = {};
    EXPECT_EQ(read(reader, got, sizeof got), 11);
    EXPECT_STREQ(got, "the picture");
    close(reader);
    EXPECT_TRUE(fs::is_fifo(pipe)) << "a pipe is not replaced by a file";
}

// Through a link, as opening it would write: a link whose target is missing makes the target,
// and the link stays.
TEST(OutputFile, ALinkIsWrittenThroughEvenWhenItsTargetIsMissing) {
    const std::string folder = folderFor("links");
    fs::create_symlink("missing.png", folder + "dangling.png");
    fs::create_symlink("dangling.png", folder + "twice.png");
    put(folder + "there.png", "old");
    fs::create_symlink(folder + "there.png", folder + "absolute.png");
    for (const char* link : {"twice.png", "absolute.png"}) {
        SCOPED_TRACE(link);
        checkWritable(folder + link, "picture");
        writeWholeFile(folder + link, std::string(link).data(), std::strlen(link), "picture");
        EXPECT_TRUE(fs::is_symlink(folder + link));
        EXPECT_EQ(contents(folder + link), link);
    }
    EXPECT_EQ(contents(folder + "missing.png"), "twice.png");
    EXPECT_EQ(contents(folder + "there.png"), "absolute.png");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 5);

    fs::create_symlink("loop.png", folder + "loop.png");
    EXPECT_THAT(failureOf([&] { writeWholeFile(folder + "loop.png", "x", 1, "picture"); }),
                HasSubstr("cannot write the picture " + folder +
                          "loop.png: Too many levels of "
                          "symbolic links"));
}

// An interrupt while the temporary is written takes it away before the program ends. A child
// writes big pictures over and over until it is interrupted in the midst of one.
TEST(OutputFile, AnInterruptDuringTheWriteLeavesNoTemporaryBehind) {
    const std::string folder = folderFor("interrupted");
    const std::string path = folder + "picture.png";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        removeTemporariesOnInterrupt();
        const std::string big(64 << 20, 'x');
        for (;;) {
            try {
                writeWholeFile(path, big.data(), big.size(), "picture");
            } catch (...) {
                _exit(2);
            }
        }
    }
    const auto partial = [&] {
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() == ".partial") return true;
        }
        return false;
    };
    bool seen = false;
    for (int wait = 0; wait < 20000 && !(seen = partial()); ++wait) usleep(500);
    kill(child, SIGINT);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(seen) << "the child never wrote";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << "status " << status;
    EXPECT_FALSE(partial());
}
#endif

}  // namespace
