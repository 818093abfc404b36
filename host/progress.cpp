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

void WorkProgress::operator()(int done) {
    const Clock::time_point at = now();
    if (done == 0) {
        started = at;
        recent.assign(1, {at, 0});
        return;
    }
    constexpr double paceSeconds = 2.0;
    recent.emplace_back(at, done);
    while (recent.size() > 1 && seconds(at - recent[1].first) >= paceSeconds) recent.pop_front();
    // Whether to show anything at all is a matter of the whole wait, set-up included; the first
    // estimate waits for a pace measured over a little of the work itself.
    const double waited = seconds(at - begun);
    const double working = seconds(at - started);
    const double sinceShown = seconds(at - shown);
    const bool due =
        anyShown ? sinceShown >= (terminal ? 0.25 : 10.0) : waited >= 1.0 && working >= 0.5;
    // A terminal's line is brought to the end; a log needs no line for the last unit.
    const bool last = done >= total;
    if (last ? !anyShown || !terminal : !due) return;
    const auto& [since, doneThen] = recent.front();
    const double left =
        done > doneThen ? seconds(at - since) * (total - done) / (done - doneThen) : 0;
    std::fprintf(stream, "%s%s%d of %d %s, %.0f s left%s", terminal ? "\r" : "", label.c_str(),
                 done, total, units.c_str(), left, terminal ? "   " : "\n");
    std::fflush(stream);
    shown = at;
    anyShown = true;
}
