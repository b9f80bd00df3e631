// bench/host_call_bench.cpp - a no-op host method call through the host
// stand-in (by name, and resolved once) against a direct C++ call, and the
// call cost as the number of live host objects grows (10^3 .. 10^5).
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <vplx/host_api.h>

#include "ratio_reporter.h"

namespace {

using namespace vplx::host;

struct Target {
    int value = 0;
};

__attribute__((noinline)) void directNoop(Target* t) { benchmark::DoNotOptimize(t); }

Value& counter() {
    static Value c = [] {
        if (!loadModule(VQTEST_MODULE)) {
            std::fprintf(stderr, "%s\n", lastError().c_str());
            std::exit(1);
        }
        Value start = Value::int32(1);
        return std::move(invoke("VQT.Counter", "make", {start.get()}).outputs[0]);
    }();
    return c;
}

void BM_DirectCall(benchmark::State& state) {
    Target t;
    for (auto _ : state) directNoop(&t);
}
BENCHMARK(BM_DirectCall);

void BM_HostNoopByName(benchmark::State& state) {
    qvArray* c = counter().get();
    for (auto _ : state) {
        CallResult r = invoke("VQT.Counter", "noop", {c});
        benchmark::DoNotOptimize(r.ok);
    }
}
BENCHMARK(BM_HostNoopByName);

/// The resolved call of VQT.Counter.<method> on the counter, once per
/// iteration.
void runResolved(benchmark::State& state, const char* method) {
    qvArray* c = counter().get();
    MethodHandle m = findMethod("VQT.Counter", method, 1);
    for (auto _ : state) {
        CallResult r = invoke(m, {c});
        benchmark::DoNotOptimize(r.outputs.data());
    }
}

void BM_HostNoopResolved(benchmark::State& state) { runResolved(state, "noop"); }
BENCHMARK(BM_HostNoopResolved);

/// An int32 result: the one allocation per call is the result array.
void BM_HostGetResolved(benchmark::State& state) { runResolved(state, "get"); }
BENCHMARK(BM_HostGetResolved);

/// The same resolved call with n further host objects bound.
void BM_HostNoopWithLiveObjects(benchmark::State& state) {
    std::vector<Value> others;
    others.reserve(static_cast<std::size_t>(state.range(0)));
    for (long i = 0; i < state.range(0); ++i) {
        Value start = Value::int32(static_cast<std::int32_t>(i));
        others.push_back(std::move(invoke("VQT.Counter", "make", {start.get()}).outputs[0]));
    }
    runResolved(state, "noop");
}
BENCHMARK(BM_HostNoopWithLiveObjects)->Arg(1000)->Arg(10000)->Arg(100000);

} // namespace

int main(int argc, char** argv) { return q7rbench::runWithRatios(argc, argv, "BM_DirectCall"); }
