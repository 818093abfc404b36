// The console table of a benchmark program, and after it the cost of an effect as a ratio to the
// run it is measured against. When VELA_BENCH_RATIOS names a file, each ratio is also appended to
// it as one tab-separated line (effect, measured against, both times, unit, ratio), which
// scripts/bench gathers into the suite's table.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

// Keeps each benchmark's time per iteration, to print the ratio after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                times[run.benchmark_name()] = run.GetAdjustedRealTime();
            }
        }
    }

    // "floorLabel 1.00 ms, effectLabel 2.00 ms: effectLabel costs 2.00 times the floorLabel",
    // when both benchmarks ran; unit names the benchmarks' time unit.
    void printRatio(const std::string& floor, const char* floorLabel, const std::string& effect,
                    const char* effectLabel, const char* unit = "ms") const {
        const auto base = times.find(floor);
        const auto measured = times.find(effect);
        if (base == times.end() || measured == times.end() || !(base->second > 0)) return;
        const double ratio = measured->second / base->second;
        std::printf("%s %.2f %s, %s %.2f %s: %s costs %.2f times the %s\n", floorLabel,
                    base->second, unit, effectLabel, measured->second, unit, effectLabel, ratio,
                    floorLabel);
        appendRatioLine(effectLabel, floorLabel, measured->second, base->second, unit, ratio);
    }

    std::map<std::string, double> times;

private:
    static void appendRatioLine(const char* effectLabel, const char* floorLabel, double effect,
                                double floor, const char* unit, double ratio) {
        const char* path = std::getenv("VELA_BENCH_RATIOS");
        if (path == nullptr || *path == '\0') return;
        if (std::FILE* file = std::fopen(path, "a")) {
            std::fprintf(file, "%s\t%s\t%.2f\t%.2f\t%s\t%.2f\n", effectLabel, floorLabel, effect,
                         floor, unit, ratio);
            std::fclose(file);
        }
    }
};

// One effect weighed against its floor: two benchmarks by name, and how the line calls them.
struct Ratio {
    std::string floor;
    const char* floorLabel;
    std::string effect;
    const char* effectLabel;
    const char* unit = "ms";  // the benchmarks' time unit
};

// Runs the benchmarks named on the command line and prints each ratio of effect to floor.
inline int runWithRatios(int argc, char** argv, std::initializer_list<Ratio> ratios) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const Ratio& ratio : ratios) {
        reporter.printRatio(ratio.floor, ratio.floorLabel, ratio.effect, ratio.effectLabel,
                            ratio.unit);
    }
    benchmark::Shutdown();
    return 0;
}

inline int runWithRatio(int argc, char** argv, const std::string& floor, const char* floorLabel,
                        const std::string& effect, const char* effectLabel,
                        const char* unit = "ms") {
    return runWithRatios(argc, argv, {{floor, floorLabel, effect, effectLabel, unit}});
}
