#include "host/progress.h"

#include <utility>

#include "host/console.h"

WorkProgress::WorkProgress(int total, std::string units, std::string label, std::FILE* stream,
                           std::function<Clock::time_point()> now)
    : total(total),
      units(std::move(units)),
      label(std::move(label)),
      stream(stream),
      now(std::move(now)),
      terminal(isTerminal(stream)) {
    begun = started = shown = this->now();
    recent.emplace_back(started, 0);
}

WorkProgress::~WorkProgress() {
    if (anyShown && terminal) std::fputc('\n', stream);
}

void WorkProgress::operator()(int done, std::uint64_t stepsDone) {
    const Clock::time_point at = now();
    if (done == 0 && stepsDone == 0) {
        started = at;
        recent.assign(1, {at, 0});
        return;
    }
    constexpr double paceSeconds = 2.0;
    // The pace needs a reading every little while, however often the work reports: a closer one
    // only moves the latest on.
    constexpr double readingSeconds = 1.0 / 32;
    if (recent.size() > 1 && seconds(at - recent[recent.size() - 2].first) < readingSeconds) {
        recent.back() = {at, done};
    } else {
        recent.emplace_back(at, done);
    }
    while (recent.size() > 1 && seconds(at - recent[1].first) >= paceSeconds) recent.pop_front();
    // Whether to show anything at all is a matter of the whole wait, set-up included; the first
    // line waits for a little of the work itself, which may give a pace.
    const double waited = seconds(at - begun);
    const double working = seconds(at - started);
    const double sinceShown = seconds(at - shown);
    const bool due =
        anyShown ? sinceShown >= (terminal ? 0.25 : 10.0) : waited >= 1.0 && working >= 0.5;
    // A terminal's line is brought to the end; a log needs no line for the last unit.
    const bool last = done >= total;
    if (last ? !anyShown || !terminal : !due) return;

    std::string line = label + std::to_string(done) + " of " + std::to_string(total) + " " + units;
    if (!steps.empty()) line += ", " + std::to_string(stepsDone) + " " + steps;
    const auto& [since, doneThen] = recent.front();
    if (done > doneThen) {
        char left[48];
        std::snprintf(left, sizeof left, ", %.0f s left",
                      seconds(at - since) * (total - done) / (done - doneThen));
        line += left;
    } else {
        line += ", time left unknown";
    }
    if (terminal) {
        // Blanks wipe what a longer line before it left.
        const std::size_t length = line.size();
        if (length < lineLength) line.append(lineLength - length, ' ');
        lineLength = length;
        std::fprintf(stream, "\r%s", line.c_str());
    } else {
        std::fprintf(stream, "%s\n", line.c_str());
    }
    std::fflush(stream);
    shown = at;
    anyShown = true;
}
