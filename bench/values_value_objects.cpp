// bench/values_value_objects.cpp - cost of the value object sequences through
// the host against the raw multi-index implementation, measured in one run.
//
// Each case times the same n operations both ways and reports nanoseconds
// per operation and the ratio host/raw, for n = 1e3 and 1e5 elements:
// push_back, "at" for every index, and a full pass with an iterator (host:
// "item", "getNext" and "eq" with the end per element; raw: the same three
// generic operations). The goal is at most 3x per operation.
#include <q7r_bx/sequences/ref_elements.h>

#include <q7r/q7r.h>
#include <vplx/host_api.h>

#include "host_timing.h"
#include "ratio_reporter.h"

#include <cstdint>
#include <cstdlib>

namespace {

using namespace q7rbench;
using vplx::host::Value;
using Raw = Q7R::MultiIndexImpl<Q7R::ValueObject, 0>;

/// The meta model's primitive type Boolean (the type of "IsReadOnly").
Q7R::ImmutableDataType booleanType() {
    Q7R::ImmutableTypedElement isReadOnly = Q7R::ImmutableProperty::MetaProperty::internalGetMetaProperty(1);
    return Q7R::narrowCast<Q7R::ImmutableDataType>(Q7R::ImmutableObject(isReadOnly.getOne("Type")));
}

struct Host {
    Host() {
        loadQ7R(Q7R_BX_MODULE);
        make = requireMethod("Q7R.SequenceOfValueObject", "make", 1);
        pushBack = requireMethod("Q7R.SequenceOfValueObject", "push_back", 2);
        at = requireMethod("Q7R.SequenceOfValueObject", "at", 2);
        begin = requireMethod("Q7R.SequenceOfValueObject", "begin", 1);
        end = requireMethod("Q7R.SequenceOfValueObject", "end", 1);
        item = requireMethod("Q7R.ValueObjectIterator", "item", 1);
        next = requireMethod("Q7R.ValueObjectIterator", "getNext", 1);
        eq = requireMethod("Q7R.ValueObjectIterator", "eq", 2);
        element = Q7R::ValueObject::make(booleanType(), "true");
        bool isNew = false;
        Q7R::ReferenceCountingIntf* counted = element.getImpl();
        hostElement = Value(vplx::factory::basic::BindingRegistry::announce(
            Q7R::DeviantRegistry::getId(counted, Q7R::Deviant(), false), "Q7R.ValueObject", isNew));
        if (isNew) counted->incRef();
    }
    Value call(vplx::host::MethodHandle m, vplx::host::Args args) const {
        auto r = vplx::host::invoke(m, args);
        if (!r.ok) std::abort();
        return r.outputs.empty() ? Value() : std::move(r.outputs[0]);
    }
    Value newSequence() const {
        Value model = Value::empty();
        return call(make, {model.get()});
    }
    vplx::host::MethodHandle make, pushBack, at, begin, end, item, next, eq;
    Q7R::ValueObject element;
    Value hostElement;
};

const Host& host() {
    static Host* h = new Host();
    return *h;
}

void hostFill(const Value& s, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) host().call(host().pushBack, {s.get(), host().hostElement.get()});
}
void rawFill(Raw& s, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i)
        s.generic_push_back(Q7R::Deviant(), Q7R::Generic::ElementTraits<Q7R::ValueObject>::toRef(host().element));
}
Q7R::ValueObject elementOf(const Q7R::Generic::Ref& ref) {
    return Q7R::Generic::ElementTraits<Q7R::ValueObject>::fromRef(ref, Q7R::Deviant());
}

void BM_ValueObjectPushBack(benchmark::State& state) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    Clock::duration h{}, r{};
    std::int64_t rounds = 0;
    for (auto _ : state) {
        Value s = host().newSequence();
        Raw raw;
        h += timed([&] { hostFill(s, n); });
        r += timed([&] { rawFill(raw, n); });
        vplx::host::deleteObject(s.get());
        ++rounds;
    }
    reportPerOp(state, nsPerOp(h, rounds * n), nsPerOp(r, rounds * n));
}

/// Both sequences filled with n elements once, then the two passes timed
/// side by side; each pass makes n operations.
template <class HostPass, class RawPass>
void readCase(benchmark::State& state, HostPass&& hostPass, RawPass&& rawPass) {
    const auto n = static_cast<std::int32_t>(state.range(0));
    Value s = host().newSequence();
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
    reportPerOp(state, nsPerOp(h, rounds * n), nsPerOp(r, rounds * n));
}

void BM_ValueObjectAt(benchmark::State& state) {
    readCase(
        state,
        [](const Value& s, std::int32_t n) {
            for (std::int32_t i = 1; i <= n; ++i) {
                Value index = Value::int32(i);
                benchmark::DoNotOptimize(host().call(host().at, {s.get(), index.get()}).get());
            }
        },
        [](const Raw& raw, std::int32_t n) {
            for (std::int32_t i = 0; i < n; ++i)
                benchmark::DoNotOptimize(elementOf(raw.generic_at(Q7R::Deviant(), i)).getImpl());
        });
}

void BM_ValueObjectIterate(benchmark::State& state) {
    readCase(
        state,
        [](const Value& s, std::int32_t) {
            Value it = host().call(host().begin, {s.get()});
            Value end = host().call(host().end, {s.get()});
            while (host().call(host().eq, {it.get(), end.get()}).number() == 0) {
                benchmark::DoNotOptimize(host().call(host().item, {it.get()}).get());
                host().call(host().next, {it.get()});
            }
        },
        [](const Raw& raw, std::int32_t) {
            Q7R::Generic::IteratorPtr it = raw.generic_begin(Q7R::Deviant());
            Q7R::Generic::IteratorPtr end = raw.generic_end(Q7R::Deviant());
            for (; !it->generic_eq(end.get()); it->generic_getNext(Q7R::Deviant()))
                benchmark::DoNotOptimize(elementOf(it->generic_item(Q7R::Deviant())).getImpl());
        });
}

} // namespace

BENCHMARK(BM_ValueObjectPushBack)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValueObjectAt)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValueObjectIterate)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return q7rbench::run(argc, argv); }
