#pragma once
// A benchmark main that also prints, for each named pair, the ratio of a benchmark's time to
// its baseline's, measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kestrel_bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // With --benchmark_repetitions the median of the repetitions stands for the benchmark.
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Aggregate) {
                if (r.aggregate_name == "median") {
                    seconds[r.run_name.str()] = r.GetAdjustedRealTime();
                    medians.insert(r.run_name.str());
                }
            } else if (r.iterations > 0 && !medians.count(r.benchmark_name())) {
                seconds[r.benchmark_name()] = r.GetAdjustedRealTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::set<std::string> medians;
    std::map<std::string, double> seconds;
};

// pairs: {measured, baseline, goal (max ratio)}.
struct Ratio {
    std::string measured, baseline;
    double goal;
};

inline int RunWithRatios(int argc, char** argv, const std::vector<Ratio>& ratios) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%-40s %-30s %8s %6s\n", "measured", "baseline", "ratio", "goal");
    for (const Ratio& r : ratios) {
        auto m = reporter.seconds.find(r.measured), b = reporter.seconds.find(r.baseline);
        if (m == reporter.seconds.end() || b == reporter.seconds.end() || b->second <= 0) continue;
        const double ratio = m->second / b->second;
        std::printf("%-40s %-30s %8.2f %6.2f %s\n", r.measured.c_str(), r.baseline.c_str(), ratio, r.goal,
                    ratio <= r.goal ? "met" : "MISSED");
    }
    benchmark::Shutdown();
    return 0;
}

}  // namespace kestrel_bench
