// bench/include/host_timing.h - the shared frame of the benchmarks that time
// the same n operations through the host and on the raw implementation side
// by side within one benchmark iteration: the module loaded once, resolved
// methods that must exist, wall-clock timing of a pass, and the per-operation
// counters each case reports (host_ns, raw_ns, host/raw and, with a third
// side, vector_ns and raw/vector).
#pragma once

#include <vplx/host_api.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace q7rbench {

using Clock = std::chrono::steady_clock;

/// Loads the module at `path` and initialises the package "Q7R"; aborts the
/// run when either fails.
inline void loadQ7R(const char* path) {
    if (!vplx::host::loadModule(path) || !vplx::host::initializePackage("Q7R")) std::abort();
}

/// A resolved host method that the run cannot go without.
inline vplx::host::MethodHandle requireMethod(std::string_view className, std::string_view method,
                                              std::size_t inputCount) {
    vplx::host::MethodHandle m = vplx::host::findMethod(className, method, inputCount);
    if (!m) std::abort();
    return m;
}

/// One resolved host call of <className>.<method> with `inputs` per
/// benchmark iteration (the frame side of a ratio against direct calls).
inline void timeResolvedCall(benchmark::State& state, std::string_view className, std::string_view method,
                             const vplx::host::Args& inputs) {
    const vplx::host::MethodHandle m = requireMethod(className, method, inputs.size());
    for (auto _ : state) {
        vplx::host::CallResult r = vplx::host::invoke(m, inputs);
        benchmark::DoNotOptimize(r.ok);
    }
}

/// Runs `a` and `b` once each, `a` first when `aFirst`, and flips `aFirst`:
/// the two sides of a ratio measured in alternating order, so that neither
/// always runs on what the other left in the caches.
template <class A, class B>
void inAlternatingOrder(bool& aFirst, A&& a, B&& b) {
    if (aFirst) {
        a();
        b();
    } else {
        b();
        a();
    }
    aFirst = !aFirst;
}

/// The wall-clock time of one run of f.
template <class F>
Clock::duration timed(F&& f) {
    const auto start = Clock::now();
    f();
    return Clock::now() - start;
}

inline double nsPerOp(Clock::duration d, std::int64_t ops) {
    return std::chrono::duration<double, std::nano>(d).count() / static_cast<double>(ops);
}

/// The median of `v` (0 for none): ratios of alternating rounds are
/// summarised by it, so a round the machine slowed does not move them.
inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t h = v.size() / 2;
    return v.size() % 2 ? v[h] : (v[h - 1] + v[h]) / 2;
}

/// The per-operation counters of a case; vectorNs <= 0: no vector side.
inline void reportPerOp(benchmark::State& state, double hostNs, double rawNs, double vectorNs = 0) {
    state.counters["host_ns"] = hostNs;
    state.counters["raw_ns"] = rawNs;
    state.counters["host/raw"] = hostNs / rawNs;
    if (vectorNs <= 0) return;
    state.counters["vector_ns"] = vectorNs;
    state.counters["raw/vector"] = rawNs / vectorNs;
}

} // namespace q7rbench
