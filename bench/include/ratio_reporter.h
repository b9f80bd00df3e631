// bench/include/ratio_reporter.h - the one console reporter of every
// benchmark: it also keeps each benchmark's time so that, after the run, the
// times can be printed as multiples of a baseline measured in the same run.
//
// Use, one of:
//   return q7rbench::runWithRatios(argc, argv, "BM_DirectCall");
//     every other benchmark prints "ratio <name> / <baseline> = X";
//   return q7rbench::run(argc, argv, [](const q7rbench::RatioReporter& r) {
//       r.printPairs("BM_Host", "BM_Direct");
//   });
//     every "BM_Host<rest>" prints its ratio to "BM_Direct<rest>";
//   return q7rbench::run(argc, argv);
//     the console report alone (benchmarks that report ratios as counters).
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace q7rbench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.iterations > 0 && r.run_type == Run::RT_Iteration)
                times_[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }

    /// Every benchmark not named baselinePrefix... against the (last)
    /// baseline that is.
    void printRatios(const std::string& baselinePrefix) const {
        double base = 0;
        for (const auto& [name, t] : times_)
            if (name.rfind(baselinePrefix, 0) == 0) base = t;
        if (base <= 0) return;
        for (const auto& [name, t] : times_)
            if (name.rfind(baselinePrefix, 0) != 0)
                std::printf("ratio %s / %s = %.1f\n", name.c_str(), baselinePrefix.c_str(), t / base);
    }

    /// Pairs every "<bound><rest>" with "<baseline><rest>" and prints their
    /// ratio with `decimals` decimals. With `overhead` named and measured,
    /// also prints the bound side's share beyond it,
    /// (bound - overhead) / baseline.
    void printPairs(const std::string& bound, const std::string& baseline, int decimals = 2,
                    const std::string& overhead = "") const {
        const auto extra = overhead.empty() ? times_.end() : times_.find(overhead);
        for (const auto& [name, t] : times_) {
            if (name.rfind(bound, 0) != 0) continue;
            const auto base = times_.find(baseline + name.substr(bound.size()));
            if (base == times_.end() || base->second <= 0) continue;
            std::printf("ratio %s / %s = %.*f\n", name.c_str(), base->first.c_str(), decimals, t / base->second);
            if (extra != times_.end())
                std::printf("ratio (%s - %s) / %s = %.*f\n", name.c_str(), overhead.c_str(), base->first.c_str(),
                            decimals, (t - extra->second) / base->second);
        }
    }

private:
    std::map<std::string, double> times_;
};

/// Runs the benchmarks named on the command line with the reporter, then
/// `printRatios` (when given) over what was measured.
inline int run(int argc, char** argv, const std::function<void(const RatioReporter&)>& printRatios = {}) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (printRatios) printRatios(reporter);
    benchmark::Shutdown();
    return 0;
}

inline int runWithRatios(int argc, char** argv, const std::string& baseline) {
    return run(argc, argv, [&](const RatioReporter& r) { r.printRatios(baseline); });
}

} // namespace q7rbench
