// bench/include/sequence_cases.h - what the sequence benchmarks over counted
// elements share: a case on fresh sequences, a read case that fills a host
// sequence and a raw implementation once and then times two passes side by
// side, and the passes themselves ("at" for every index, a full iterator
// pass) on both sides.
#pragma once

#include "host_timing.h"

#include <q7r/q7r.h>
#include <vplx/host_api.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <utility>

namespace q7rbench {

/// A host call that must succeed; its output 0, or an empty value.
inline vplx::host::Value callOrAbort(vplx::host::MethodHandle m, vplx::host::Args args) {
    auto r = vplx::host::invoke(m, args);
    if (!r.ok) std::abort();
    return r.outputs.empty() ? vplx::host::Value() : std::move(r.outputs[0]);
}

/// The host methods the passes call.
struct PassMethods {
    vplx::host::MethodHandle at, begin, end, item, next, eq;
};

/// A case on fresh sequences: each round makes both sides, runs `prepare` on
/// them untimed, then times `hostOp` and `rawOp`; the cost is reported per
/// element.
template <class Raw, class NewSequence, class Prepare, class HostOp, class RawOp>
void freshCase(benchmark::State& state, NewSequence&& newSequence, Prepare&& prepare, HostOp&& hostOp,
               RawOp&& rawOp) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    Clock::duration h{}, r{};
    std::int64_t rounds = 0;
    for (auto _ : state) {
        vplx::host::Value s = newSequence();
        Raw raw;
        prepare(s, raw, n);
        h += timed([&] { hostOp(s, n); });
        r += timed([&] { rawOp(raw, n); });
        vplx::host::deleteObject(s.get());
        ++rounds;
    }
    reportPerOp(state, nsPerOp(h, rounds * n), nsPerOp(r, rounds * n));
}

/// Both sides filled with n elements once, then `hostPass` and `rawPass`
/// timed side by side; each pass makes `ops` operations.
template <class Raw, class NewSequence, class HostFill, class RawFill, class HostPass, class RawPass>
void readCase(benchmark::State& state, std::int64_t ops, NewSequence&& newSequence, HostFill&& hostFill,
              RawFill&& rawFill, HostPass&& hostPass, RawPass&& rawPass) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    vplx::host::Value s = newSequence();
    Raw raw;
    hostFill(s, n);
    rawFill(raw, n);
    Clock::duration h{}, r{};
    std::int64_t rounds = 0;
    for (auto _ : state) {
        h += timed([&] { hostPass(s, n); });
        r += timed([&] { rawPass(raw, n); });
        ++rounds;
    }
    vplx::host::deleteObject(s.get());
    reportPerOp(state, nsPerOp(h, rounds * ops), nsPerOp(r, rounds * ops));
}

/// "at" for every index through the host.
inline void hostAtPass(const PassMethods& m, const vplx::host::Value& s, std::int32_t n) {
    for (std::int32_t i = 1; i <= n; ++i) {
        vplx::host::Value index = vplx::host::Value::int32(i);
        benchmark::DoNotOptimize(callOrAbort(m.at, {s.get(), index.get()}).get());
    }
}

/// A full pass through the host: "item", "getNext" and "eq" with the end per element.
inline void hostIteratePass(const PassMethods& m, const vplx::host::Value& s) {
    vplx::host::Value it = callOrAbort(m.begin, {s.get()});
    vplx::host::Value end = callOrAbort(m.end, {s.get()});
    while (callOrAbort(m.eq, {it.get(), end.get()}).number() == 0) {
        benchmark::DoNotOptimize(callOrAbort(m.item, {it.get()}).get());
        callOrAbort(m.next, {it.get()});
    }
}

/// The same two passes on the raw implementation; `read` turns an element
/// Ref into what the host would hand out (its pointer is kept from the
/// optimiser).
template <class Raw, class Read>
void rawAtPass(const Raw& raw, std::int32_t n, Read&& read) {
    for (std::int32_t i = 0; i < n; ++i) benchmark::DoNotOptimize(read(raw.generic_at(Q7R::Deviant(), i)).getImpl());
}
template <class Raw, class Read>
void rawIteratePass(const Raw& raw, Read&& read) {
    Q7R::Generic::IteratorPtr it = raw.generic_begin(Q7R::Deviant());
    Q7R::Generic::IteratorPtr end = raw.generic_end(Q7R::Deviant());
    for (; !it->generic_eq(end.get()); it->generic_getNext(Q7R::Deviant()))
        benchmark::DoNotOptimize(read(it->generic_item(Q7R::Deviant())).getImpl());
}

} // namespace q7rbench
