#include "host/progress.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/temporary_path.h"

namespace {

// What a frame of `rows` rows shows in a log when the rows end at the given times (in seconds
// after the progress was made), the pixels starting at `start`.
std::string shown(int rows, double start, const std::vector<double>& rowEnds) {
    const std::string path = temporaryPath("progress.txt");
    std::FILE* stream = std::fopen(path.c_str(), "w+");
    std::vector<double> readings{0, start};
    readings.insert(readings.end(), rowEnds.begin(), rowEnds.end());
    std::size_t next = 0;
    {
        WorkProgress progress(rows, "rows", "", stream, [&] {
            return WorkProgress::Clock::time_point(
                std::chrono::duration_cast<WorkProgress::Clock::duration>(
                    std::chrono::duration<double>(readings.at(next++))));
        });
        progress(0);
        for (std::size_t row = 1; row <= rowEnds.size(); ++row) progress(int(row));
    }
    std::fclose(stream);
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// `count` rows of `seconds` each, after the row that ended at `from`.
void addRows(std::vector<double>& ends, int count, double seconds, double from) {
    for (int i = 1; i <= count; ++i) ends.push_back(from + i * seconds);
}

TEST(WorkProgress, TheTimeLeftIsReckonedFromThePaceOfTheRowsThemselves) {
    struct Case {
        const char* what;
        int rows;
        double start;
        std::vector<double> rowEnds;
        const char* shows;
    };
    std::vector<double> even, slowing, brief;
    // Three seconds of set-up, then rows of an eighth of a second: half a second of rows gives
    // the first estimate, 80 rows at that pace. Taken from the set-up on, it would say 70 s.
    addRows(even, 84, 0.125, 3);
    // A second of fast sky rows, then slow sea rows: ten seconds on, the pace of the last two
    // seconds gives the 40 rows left, which the whole frame's average would put at 4 s.
    addRows(slowing, 64, 1.0 / 64, 0);
    addRows(slowing, 80, 0.25, 1);
    addRows(brief, 10, 0.05, 0);
    const Case cases[] = {
        {"a set-up before the rows", 84, 3, even, "4 of 84 rows, 10 s left\n"},
        {"rows that slow down", 144, 0, slowing,
         "64 of 144 rows, 1 s left\n104 of 144 rows, 10 s left\n"},
        {"a frame done within a second", 10, 0, brief, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(shown(c.rows, c.start, c.rowEnds), c.shows);
    }
}

}  // namespace
