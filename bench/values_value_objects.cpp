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
#include "sequence_cases.h"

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
    Value newSequence() const {
        Value model = Value::empty();
        return callOrAbort(make, {model.get()});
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
    for (std::int32_t i = 0; i < n; ++i) callOrAbort(host().pushBack, {s.get(), host().hostElement.get()});
}
void rawFill(Raw& s, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i)
        s.generic_push_back(Q7R::Deviant(), Q7R::Generic::ElementTraits<Q7R::ValueObject>::toRef(host().element));
}
Q7R::ValueObject elementOf(const Q7R::Generic::Ref& ref) {
    return Q7R::Generic::ElementTraits<Q7R::ValueObject>::fromRef(ref, Q7R::Deviant());
}

void BM_ValueObjectPushBack(benchmark::State& state) {
    freshCase<Raw>(
        state, [] { return host().newSequence(); }, [](const Value&, Raw&, std::int32_t) {}, hostFill, rawFill);
}

/// A read case over both sides filled with n elements (n operations a pass).
template <class HostPass, class RawPass>
void readCase(benchmark::State& state, HostPass&& hostPass, RawPass&& rawPass) {
    q7rbench::readCase<Raw>(
        state, state.range(0), [] { return host().newSequence(); }, hostFill, rawFill, hostPass, rawPass);
}

PassMethods passMethods() { return {host().at, host().begin, host().end, host().item, host().next, host().eq}; }

void BM_ValueObjectAt(benchmark::State& state) {
    readCase(
        state, [](const Value& s, std::int32_t n) { hostAtPass(passMethods(), s, n); },
        [](const Raw& raw, std::int32_t n) { rawAtPass(raw, n, elementOf); });
}

void BM_ValueObjectIterate(benchmark::State& state) {
    readCase(
        state, [](const Value& s, std::int32_t) { hostIteratePass(passMethods(), s); },
        [](const Raw& raw, std::int32_t) { rawIteratePass(raw, elementOf); });
}

} // namespace

BENCHMARK(BM_ValueObjectPushBack)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValueObjectAt)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ValueObjectIterate)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return q7rbench::run(argc, argv); }
