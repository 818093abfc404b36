#include "host/progress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/temporary_path.h"

namespace {

// A report of the work: when (in seconds after the progress was made), the units done and the
// steps done so far.
struct Report {
    double at;
    int done;
    std::uint64_t steps = 0;
};

// What work of `total` units shows in a log when it reports as given, its units starting at
// `start`; `steps` names the steps counted, if any.
std::string shown(int total, const char* steps, double start, const std::vector<Report>& reports) {
    const std::string path = temporaryPath("progress.txt");
    std::FILE* stream = std::fopen(path.c_str(), "w+");
    std::vector<double> readings{0, start};
    for (const Report& report : reports) readings.push_back(report.at);
    std::size_t next = 0;
    {
        WorkProgress progress(total, "pixels", "", stream, [&] {
            return WorkProgress::Clock::time_point(
                std::chrono::duration_cast<WorkProgress::Clock::duration>(
                    std::chrono::duration<double>(readings.at(next++))));
        });
        if (*steps != '\0') progress.countSteps(steps);
        progress(0);
        for (const Report& report : reports) progress(report.done, report.steps);
    }
    std::fclose(stream);
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// `count` units of `seconds` each, after the unit that ended at `from`, each reported as it ends.
void addUnits(std::vector<Report>& reports, int count, double seconds, double from) {
    const int before = reports.empty() ? 0 : reports.back().done;
    for (int i = 1; i <= count; ++i) reports.push_back({from + i * seconds, before + i});
}

TEST(WorkProgress, TheTimeLeftIsReckonedFromThePaceOfTheUnitsThemselves) {
    struct Case {
        const char* what;
        int total;
        double start;
        std::vector<Report> reports;
        const char* shows;
    };
    std::vector<Report> even, slowing, brief;
    // Three seconds of set-up, then units of an eighth of a second: half a second of them gives
    // the first estimate, 80 units at that pace. Taken from the set-up on, it would say 70 s.
    addUnits(even, 84, 0.125, 3);
    // A second of fast sky, then slow sea: ten seconds on, the pace of the last two seconds gives
    // the 40 units left, which the whole frame's average would put at 4 s.
    addUnits(slowing, 64, 1.0 / 64, 0);
    addUnits(slowing, 80, 0.25, 1);
    addUnits(brief, 10, 0.05, 0);
    const Case cases[] = {
        {"a set-up before the units", 84, 3, even, "4 of 84 pixels, 10 s left\n"},
        {"units that slow down", 144, 0, slowing,
         "64 of 144 pixels, 1 s left\n104 of 144 pixels, 10 s left\n"},
        {"work done within a second", 10, 0, brief, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(shown(c.total, "", c.start, c.reports), c.shows);
    }
}

TEST(WorkProgress, WorkLongOnOneUnitIsSeenByItsStepsFromTheFirstSecond) {
    // Ten pixels in the first half second, then one whose rays go on and on, reported every
    // 1024 rays, four thousand a second: the first line comes at one second with the pace of
    // the ten; once two seconds have passed without a pixel, the time left is unknown.
    std::vector<Report> stuck;
    addUnits(stuck, 10, 0.05, 0);
    for (int i = 1; i <= 100; ++i) stuck.push_back({0.5 + i * 0.25, 10, 1024u * i});
    EXPECT_EQ(shown(3072, "rays", 0, stuck),
              "10 of 3072 pixels, 2048 rays, 306 s left\n"
              "10 of 3072 pixels, 43008 rays, time left unknown\n"
              "10 of 3072 pixels, 83968 rays, time left unknown\n");
    // No pixel at all: from the first second on, the rays and no time.
    std::vector<Report> none;
    for (int i = 1; i <= 100; ++i) none.push_back({i * 0.25, 0, 1024u * i});
    EXPECT_EQ(shown(3072, "rays", 0, none),
              "0 of 3072 pixels, 4096 rays, time left unknown\n"
              "0 of 3072 pixels, 45056 rays, time left unknown\n"
              "0 of 3072 pixels, 86016 rays, time left unknown\n");
}

}  // namespace
