// The console table of a benchmark program, and after it the cost of an effect as a ratio to the
// run it is measured against.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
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
                units[run.benchmark_name()] = benchmark::GetTimeUnitString(run.time_unit);
            }
        }
    }

    // "floorLabel 1.00 ms, effectLabel 2.00 ms: effectLabel costs 2.00 times the floorLabel",
    // when both benchmarks ran, each time in its benchmark's unit.
    void printRatio(const std::string& floor, const char* floorLabel, const std::string& effect,
                    const char* effectLabel) const {
        const auto base = times.find(floor);
        const auto measured = times.find(effect);
        if (base == times.end() || measured == times.end() || !(base->second > 0)) return;
        // Both in one unit for the ratio: a benchmark's unit is its own choice.
        const double baseSeconds = base->second * secondsPer(units.at(floor));
        const double measuredSeconds = measured->second * secondsPer(units.at(effect));
        std::printf("%s %.2f %s, %s %.2f %s: %s costs %.2f times the %s\n", floorLabel,
                    base->second, units.at(floor).c_str(), effectLabel, measured->second,
                    units.at(effect).c_str(), effectLabel, measuredSeconds / baseSeconds,
                    floorLabel);
    }

    std::map<std::string, double> times;
    std::map<std::string, std::string> units;

private:
    static double secondsPer(const std::string& unit) {
        if (unit == "ns") return 1e-9;
        if (unit == "us") return 1e-6;
        if (unit == "ms") return 1e-3;
        return 1;
    }
};

// Runs the benchmarks named on the command line and prints the ratio of effect to floor.
inline int runWithRatio(int argc, char** argv, const std::string& floor, const char* floorLabel,
                        const std::string& effect, const char* effectLabel) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio(floor, floorLabel, effect, effectLabel);
    benchmark::Shutdown();
    return 0;
}
