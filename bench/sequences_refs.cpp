// bench/sequences_refs.cpp - cost of the reference sequences through the host
// against the raw multi-index implementation, measured in one run.
//
// Each case times the same n operations both ways and reports nanoseconds
// per operation and the ratio host/raw, for n = 1e3, 1e4 and 1e5 elements (a
// per-operation cost that grows with n shows up across the rows):
// push_back, "at" for every index, a full pass with an iterator (host:
// "item", "getNext" and "eq" with the end per element; raw: the same three
// generic operations), and removeAll of an element held by every second
// position (ns per element: flat across sizes when the removal is one pass).
// "size" shows the floor of one host call beside a next-to-free operation.
#include <q7r_bx/sequences/ref_elements.h>
#include <q7r_bx/sequences/ref_sequence_classes.h>

#include <q7r/q7r.h>
#include <q7r/testing.h>
#include <vplx/host_api.h>

#include "host_timing.h"
#include "ratio_reporter.h"
#include "sequence_cases.h"

#include <cstdint>
#include <cstdlib>

namespace {

using namespace q7rbench;
using vplx::host::Value;
using Raw = Q7R::MultiIndexImpl<Q7R::Object, 0>;

struct Host {
    Host() {
        loadQ7R(Q7R_BX_MODULE);
        // The Object family, as its metaclass binding registers it.
        if (!vplx::host::hasClass("Q7R.SequenceOfObject"))
            vplx::PLXClass::addGlobalClass(Q7R::bx::createSequenceOfRefClassInfo(
                "Q7R.SequenceOfObject", "A sequence of Object whose values can be changed", "Q7R.SequenceOfObject",
                "Q7R.Object", "Q7R.ObjectIterator"));
        if (!vplx::host::hasClass("Q7R.ObjectIterator"))
            vplx::PLXClass::addGlobalClass(Q7R::bx::createIteratorOfRefClassInfo(
                "Q7R.ObjectIterator", "An iterator for traversing a modifiable list of Object objects",
                "Q7R.ObjectIterator", "Q7R.Object"));
        make = requireMethod("Q7R.SequenceOfObject", "make", 1);
        pushBack = requireMethod("Q7R.SequenceOfObject", "push_back", 2);
        at = requireMethod("Q7R.SequenceOfObject", "at", 2);
        begin = requireMethod("Q7R.SequenceOfObject", "begin", 1);
        end = requireMethod("Q7R.SequenceOfObject", "end", 1);
        removeAll = requireMethod("Q7R.SequenceOfObject", "removeAll", 2);
        item = requireMethod("Q7R.ObjectIterator", "item", 1);
        next = requireMethod("Q7R.ObjectIterator", "getNext", 1);
        eq = requireMethod("Q7R.ObjectIterator", "eq", 2);
        model = Q7R::testing::makeModel();
        first = Q7R::testing::makeObject(model, "Operation");
        second = Q7R::testing::makeObject(model, "Class");
        hostFirst = Value(Q7R::testing::announce(first));
        hostSecond = Value(Q7R::testing::announce(second));
        hostModel = Value(Q7R::testing::announce(model, true));
        size = requireMethod("Q7R.SequenceOfObject", "size", 1);
    }
    Value call(vplx::host::MethodHandle m, vplx::host::Args args) const { return callOrAbort(m, std::move(args)); }
    /// A new sequence in the model's deviant, so that its elements come back
    /// as the host objects the script already holds.
    Value newSequence() const { return call(make, {hostModel.get()}); }
    vplx::host::MethodHandle make, pushBack, at, begin, end, removeAll, item, next, eq, size;
    Q7R::Model model;
    Q7R::Object first, second;
    Value hostFirst, hostSecond, hostModel;
};

const Host& host() {
    static Host* h = new Host();
    return *h;
}

Q7R::Generic::Ref refOf(const Q7R::Object& o) { return Q7R::Generic::makeCountedRef(o.getImpl(), Q7R::Deviant()); }

/// Every second element `first`, the others `second`.
void hostFill(const Value& s, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i)
        host().call(host().pushBack, {s.get(), (i % 2 == 0 ? host().hostFirst : host().hostSecond).get()});
}
void rawFill(Raw& s, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) s.generic_push_back(Q7R::Deviant(), refOf(i % 2 == 0 ? host().first : host().second));
}

/// A case on fresh sequences of both sides.
template <class Prepare, class HostOp, class RawOp>
void freshCase(benchmark::State& state, Prepare&& prepare, HostOp&& hostOp, RawOp&& rawOp) {
    q7rbench::freshCase<Raw>(state, [] { return host().newSequence(); }, prepare, hostOp, rawOp);
}

void BM_RefPushBack(benchmark::State& state) {
    freshCase(state, [](const Value&, Raw&, std::int32_t) {}, hostFill, rawFill);
}

/// A read case over both sides filled with n elements (`ops` operations a pass).
template <class HostPass, class RawPass>
void readCase(benchmark::State& state, std::int64_t ops, HostPass&& hostPass, RawPass&& rawPass) {
    q7rbench::readCase<Raw>(
        state, ops, [] { return host().newSequence(); }, hostFill, rawFill, hostPass, rawPass);
}

PassMethods passMethods() { return {host().at, host().begin, host().end, host().item, host().next, host().eq}; }

Q7R::Object elementOf(const Q7R::Generic::Ref& ref) {
    return Q7R::Generic::ElementTraits<Q7R::Object>::fromRef(ref, Q7R::Deviant());
}

void BM_RefAt(benchmark::State& state) {
    readCase(
        state, state.range(0), [](const Value& s, std::int32_t n) { hostAtPass(passMethods(), s, n); },
        [](const Raw& raw, std::int32_t n) { rawAtPass(raw, n, elementOf); });
}

/// "size": the floor of one host call (dispatch, argument and result arrays)
/// beside an operation that costs the implementation next to nothing.
void BM_RefSize(benchmark::State& state) {
    constexpr int kCalls = 10000;
    readCase(
        state, kCalls,
        [](const Value& s, std::int32_t) {
            for (int i = 0; i < kCalls; ++i) benchmark::DoNotOptimize(host().call(host().size, {s.get()}).get());
        },
        [](const Raw& raw, std::int32_t) {
            for (int i = 0; i < kCalls; ++i) benchmark::DoNotOptimize(raw.generic_size(Q7R::Deviant()));
        });
}

void BM_RefIterate(benchmark::State& state) {
    readCase(
        state, state.range(0), [](const Value& s, std::int32_t) { hostIteratePass(passMethods(), s); },
        [](const Raw& raw, std::int32_t) { rawIteratePass(raw, elementOf); });
}

/// removeAll of the element at every second position: one pass, so the cost
/// per element stays flat across sizes.
void BM_RefRemoveAll(benchmark::State& state) {
    freshCase(
        state,
        [](const Value& s, Raw& raw, std::int32_t n) {
            hostFill(s, n);
            rawFill(raw, n);
        },
        [](const Value& s, std::int32_t) {
            benchmark::DoNotOptimize(host().call(host().removeAll, {s.get(), host().hostFirst.get()}).get());
        },
        [](Raw& raw, std::int32_t) { benchmark::DoNotOptimize(raw.removeAllEqual(refOf(host().first))); });
}

} // namespace

BENCHMARK(BM_RefPushBack)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefAt)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefSize)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefIterate)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefRemoveAll)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return q7rbench::run(argc, argv); }
