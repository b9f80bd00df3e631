// bench/values_sequences.cpp - cost of the value sequences through the host
// against the raw implementation and a plain std::vector, measured in one run.
//
// Each case times the same n operations three ways and reports nanoseconds
// per operation for each, and the ratios host/raw and raw/vector, for n =
// 1e3, 1e5 and 1e6 Integer elements (a per-operation cost that grows with n
// shows up across the rows). Operations: push_back, at, and a full pass over
// the sequence (through the host: "at" for every index, since primitive
// iterators are positions only; raw: the generic iterator; vector: a loop).
// removeAll of a value held by every second element shows the removal is one
// pass (ns per element, flat across sizes). A last case compares the heap taken by a 1e6-element sequence made
// through the host with the raw implementation and with std::vector<int>.
#include <q7r_bx/values/primitive_values.h>
#include <q7r_bx/values/sequence_impls.h>

#include <q7r/q7r.h>
#include <vplx/host_api.h>

#include "host_timing.h"
#include "ratio_reporter.h"

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using namespace q7rbench;
using vplx::host::Value;
using Raw = Q7R::MultiIndexImpl<Q7R::Integer, 0>;

struct Host {
    Host() {
        loadQ7R(Q7R_BX_MODULE);
        make = requireMethod("Q7R.SequenceOfInteger", "make", 1);
        pushBack = requireMethod("Q7R.SequenceOfInteger", "push_back", 2);
        at = requireMethod("Q7R.SequenceOfInteger", "at", 2);
    }
    Value newSequence() const {
        Value model = Value::empty();
        auto r = vplx::host::invoke(make, {model.get()});
        if (!r.ok) std::abort();
        return std::move(r.outputs[0]);
    }
    vplx::host::MethodHandle make, pushBack, at;
};

const Host& host() {
    static Host* h = new Host();
    return *h;
}


void hostPush(const Value& s, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) {
        Value v = Value::int32(i);
        auto r = vplx::host::invoke(host().pushBack, {s.get(), v.get()});
        benchmark::DoNotOptimize(r.ok);
    }
}
void rawPush(Raw& s, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) s.generic_push_back(Q7R::Deviant(), Q7R::Generic::makeValueRef(Q7R::Integer(i)));
}
void vectorPush(std::vector<int>& s, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) s.push_back(i);
}

std::int64_t hostAt(const Value& s, std::int32_t n) {
    std::int64_t sum = 0;
    for (std::int32_t i = 1; i <= n; ++i) {
        Value index = Value::int32(i);
        auto r = vplx::host::invoke(host().at, {s.get(), index.get()});
        sum += static_cast<std::int64_t>(r.output(0).number());
    }
    return sum;
}
std::int64_t rawAt(const Raw& s, std::int32_t n) {
    std::int64_t sum = 0;
    for (std::int32_t i = 0; i < n; ++i) sum += Q7R::Generic::valueOf<Q7R::Integer>(s.generic_at(Q7R::Deviant(), i)).value();
    return sum;
}
std::int64_t vectorAt(const std::vector<int>& s, std::int32_t n) {
    std::int64_t sum = 0;
    for (std::int32_t i = 0; i < n; ++i) sum += s.at(static_cast<std::size_t>(i));
    return sum;
}
std::int64_t rawIterate(const Raw& s) {
    std::int64_t sum = 0;
    Q7R::Generic::IteratorPtr it = s.generic_begin(Q7R::Deviant());
    Q7R::Generic::IteratorPtr end = s.generic_end(Q7R::Deviant());
    for (; !it->generic_eq(end.get()); it->generic_getNext(Q7R::Deviant()))
        sum += Q7R::Generic::valueOf<Q7R::Integer>(it->generic_item(Q7R::Deviant())).value();
    return sum;
}
std::int64_t vectorIterate(const std::vector<int>& s) {
    std::int64_t sum = 0;
    for (int v : s) sum += v;
    return sum;
}

void BM_PushBack(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    Clock::duration h{}, r{}, v{};
    std::int64_t rounds = 0;
    for (auto _ : state) {
        Value s = host().newSequence();
        Raw raw;
        std::vector<int> vec;
        h += timed([&] { hostPush(s, n); });
        r += timed([&] { rawPush(raw, n); });
        v += timed([&] { vectorPush(vec, n); });
        vplx::host::deleteObject(s.get());
        ++rounds;
    }
    reportPerOp(state, nsPerOp(h, rounds * n), nsPerOp(r, rounds * n), nsPerOp(v, rounds * n));
}

template <bool FullPass>
void BM_Read(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    Value s = host().newSequence();
    Raw raw;
    std::vector<int> vec;
    hostPush(s, n);
    rawPush(raw, n);
    vectorPush(vec, n);
    Clock::duration h{}, r{}, v{};
    std::int64_t rounds = 0;
    for (auto _ : state) {
        h += timed([&] { benchmark::DoNotOptimize(hostAt(s, n)); });
        r += timed([&] { benchmark::DoNotOptimize(FullPass ? rawIterate(raw) : rawAt(raw, n)); });
        v += timed([&] { benchmark::DoNotOptimize(FullPass ? vectorIterate(vec) : vectorAt(vec, n)); });
        ++rounds;
    }
    vplx::host::deleteObject(s.get());
    reportPerOp(state, nsPerOp(h, rounds * n), nsPerOp(r, rounds * n), nsPerOp(v, rounds * n));
}

/// removeAll of a value held by every second element: one pass, so the cost
/// per element stays flat from 1e3 to 1e6 elements.
void BM_RemoveAll(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    Clock::duration h{}, r{}, v{};
    std::int64_t rounds = 0;
    auto alternate = [n](auto&& push) {
        for (std::int32_t i = 0; i < n; ++i) push(i % 2 == 0 ? 7 : i);
    };
    for (auto _ : state) {
        Value s = host().newSequence();
        Raw raw;
        std::vector<int> vec;
        alternate([&](int x) {
            Value value = Value::int32(x);
            vplx::host::invoke(host().pushBack, {s.get(), value.get()});
        });
        alternate([&](int x) { raw.generic_push_back(Q7R::Deviant(), Q7R::Generic::makeValueRef(Q7R::Integer(x))); });
        alternate([&](int x) { vec.push_back(x); });
        Value seven = Value::int32(7);
        h += timed([&] { benchmark::DoNotOptimize(vplx::host::callMethod(s.get(), "removeAll", {seven.get()}).ok); });
        r += timed([&] { benchmark::DoNotOptimize(raw.removeAllEqual(Q7R::Generic::makeValueRef(Q7R::Integer(7)))); });
        v += timed([&] { vec.erase(std::remove(vec.begin(), vec.end(), 7), vec.end()); });
        vplx::host::deleteObject(s.get());
        ++rounds;
    }
    reportPerOp(state, nsPerOp(h, rounds * n), nsPerOp(r, rounds * n), nsPerOp(v, rounds * n));
}

/// Both kinds of heap: small blocks and those mapped on their own (large
/// arrays, the multi-index stores' node blocks). A node block is aligned to
/// its size, and the allocator counts the alignment's slack with it, which is
/// never touched and never resident: the host figure reads high by up to a
/// block's size per block.
std::size_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

void BM_Memory1e6(benchmark::State& state) {
    constexpr std::int32_t n = 1000000;
    double hostBytes = 0, rawBytes = 0, vectorBytes = 0;
    for (auto _ : state) {
        std::size_t before = heapInUse();
        Value s = host().newSequence();
        hostPush(s, n);
        hostBytes = static_cast<double>(heapInUse() - before);
        vplx::host::deleteObject(s.get());
        s = Value();

        before = heapInUse();
        {
            auto raw = std::make_unique<Raw>();
            rawPush(*raw, n);
            rawBytes = static_cast<double>(heapInUse() - before);
        }
        before = heapInUse();
        {
            std::vector<int> vec;
            vectorPush(vec, n);
            vectorBytes = static_cast<double>(heapInUse() - before);
        }
    }
    state.counters["host_bytes"] = hostBytes;
    state.counters["raw_bytes"] = rawBytes;
    state.counters["vector_bytes"] = vectorBytes;
    state.counters["host/raw"] = hostBytes / rawBytes;
    state.counters["raw/vector"] = rawBytes / vectorBytes;
}

} // namespace

BENCHMARK(BM_PushBack)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Read, false)->Name("BM_At")->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Read, true)->Name("BM_FullPass")->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RemoveAll)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memory1e6)->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return q7rbench::run(argc, argv); }
