// bench/include/ratio_reporter.h - a console reporter that also prints each
// benchmark's time as a multiple of a baseline measured in the same run.
//
// Use: name the baseline, run with the reporter, e.g.
//   int main(int argc, char** argv) { return q7rbench::runWithRatios(argc, argv, "BM_DirectCall"); }
// Every other benchmark prints "ratio <name> / <baseline> = X" at the end.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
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

    void printRatios(const std::string& baselinePrefix) const {
        double base = 0;
        for (const auto& [name, t] : times_)
            if (name.rfind(baselinePrefix, 0) == 0) base = t;
        if (base <= 0) return;
        for (const auto& [name, t] : times_)
            if (name.rfind(baselinePrefix, 0) != 0)
                std::printf("ratio %s / %s = %.1f\n", name.c_str(), baselinePrefix.c_str(), t / base);
    }

private:
    std::map<std::string, double> times_;
};

inline int runWithRatios(int argc, char** argv, const std::string& baseline) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios(baseline);
    benchmark::Shutdown();
    return 0;
}

} // namespace q7rbench
