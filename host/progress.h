// How far a long piece of work has come (a frame's pixels, a panel preview's pixels), on a stream:
// one line redrawn on a terminal, a plain line now and then elsewhere. Work that takes under a
// second shows nothing.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>
#include <utility>

class WorkProgress {
public:
    using Clock = std::chrono::steady_clock;

    // `total` units of work (named `units`: "pixels"), each line led by `label`.
    WorkProgress(int total, std::string units, std::string label, std::FILE* stream = stderr,
                 std::function<Clock::time_point()> now = Clock::now);
    ~WorkProgress();  // a terminal's line is ended
    WorkProgress(const WorkProgress&) = delete;
    WorkProgress& operator=(const WorkProgress&) = delete;

    // Each line also shows a count of the steps the units are made of (a frame's pixels are
    // made of rays), so that work that stays long on one unit is seen going on.
    void countSteps(std::string name) { steps = std::move(name); }

    // `done` units are done, and `stepsDone` steps where they are counted; callers may report as
    // often as they like. None of either marks the start of the work proper: what came before it
    // (a frame's new-time and displacement, say) is no part of the pace at which the rest will
    // go. The time left is reckoned from the pace of the last few seconds, since
    // work is seldom even: a frame's pixels of sky go fast and the pixels of sea below them
    // slowly. While no unit is done within those seconds, the time left is shown as unknown.
    void operator()(int done, std::uint64_t stepsDone = 0);

private:
    static double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

    int total;
    std::string units;
    std::string label;
    std::string steps;
    std::FILE* stream;
    std::function<Clock::time_point()> now;
    bool terminal;
    Clock::time_point begun, started, shown;
    // Units done and when, over the last few seconds: the oldest is the start of the pace.
    std::deque<std::pair<Clock::time_point, int>> recent;
    bool anyShown = false;
    std::size_t lineLength = 0;  // of the line last shown
};
