// bench/values_value_objects.cpp - cost of the sequences of value objects and
// of Arguments through the host against the raw multi-index implementation,
// measured in one run.
//
// Each case times the same n operations both ways and reports nanoseconds
// per operation and the ratio host/raw, for n = 1e3 and 1e5 elements:
// push_back, "at" for every index, and a full pass with an iterator (host:
// "item", "getNext" and "eq" with the end per element; raw: the same three
// generic operations). The goal is at most 3x per operation.
//
// BM_ValueObjectRemoveAllScaling times "removeAll" through the host on a
// sequence of n equal value objects of a model built through the factory,
// each its own object of the same value (Integer "7"), for n = 1e4 and 1e6
// in every round, in alternating order: the removal is one pass, so the
// median time per element at 1e6 is at most 1.5x that at 1e4
// ("1e6/1e4").
#include <q7r_bx/sequences/ref_elements.h>
#include <q7r_bx/values/structured_values.h>
#include <q7r_bx/values/sequence_impls.h>

#include <q7r/q7r.h>
#include <vplx/host_api.h>

#include "host_timing.h"
#include "ratio_reporter.h"
#include "sequence_cases.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using namespace q7rbench;
using vplx::host::Value;

/// The meta model's primitive type Boolean (the type of "IsReadOnly").
Q7R::ImmutableDataType booleanType() {
    Q7R::ImmutableTypedElement isReadOnly = Q7R::ImmutableProperty::MetaProperty::internalGetMetaProperty(1);
    return Q7R::narrowCast<Q7R::ImmutableDataType>(Q7R::ImmutableObject(isReadOnly.getOne("Type")));
}

/// One element family: its host classes, one host element and the same
/// element on the raw side.
template <class Element>
struct Host {
    using Raw = Q7R::MultiIndexImpl<Element, 0>;
    Host(const std::string& sequenceClass, const std::string& iteratorClass, Element rawElement, Value host)
        : element(std::move(rawElement)), hostElement(std::move(host)) {
        make = requireMethod(sequenceClass, "make", 1);
        pushBack = requireMethod(sequenceClass, "push_back", 2);
        at = requireMethod(sequenceClass, "at", 2);
        begin = requireMethod(sequenceClass, "begin", 1);
        end = requireMethod(sequenceClass, "end", 1);
        item = requireMethod(iteratorClass, "item", 1);
        next = requireMethod(iteratorClass, "getNext", 1);
        eq = requireMethod(iteratorClass, "eq", 2);
    }
    Value newSequence() const {
        Value model = Value::empty();
        return callOrAbort(make, {model.get()});
    }
    void hostFill(const Value& s, std::int32_t n) const {
        for (std::int32_t i = 0; i < n; ++i) callOrAbort(pushBack, {s.get(), hostElement.get()});
    }
    void rawFill(Raw& s, std::int32_t n) const {
        for (std::int32_t i = 0; i < n; ++i)
            s.generic_push_back(Q7R::Deviant(), Q7R::Generic::ElementTraits<Element>::toRef(element));
    }
    PassMethods passMethods() const { return {at, begin, end, item, next, eq}; }

    vplx::host::MethodHandle make, pushBack, at, begin, end, item, next, eq;
    Element element;
    Value hostElement;
};

template <class Element>
const Host<Element>& host();

template <>
const Host<Q7R::ValueObject>& host() {
    static Host<Q7R::ValueObject>* h = [] {
        loadQ7R(Q7R_BX_MODULE);
        Q7R::ValueObject element = Q7R::ValueObject::make(booleanType(), "true");
        bool isNew = false;
        Q7R::ReferenceCountingIntf* counted = element.getImpl();
        Value hostElement(vplx::factory::basic::BindingRegistry::announce(
            Q7R::DeviantRegistry::getId(counted, Q7R::Deviant(), false), "Q7R.ValueObject", isNew));
        if (isNew) counted->incRef();
        return new Host<Q7R::ValueObject>("Q7R.SequenceOfValueObject", "Q7R.ValueObjectIterator", element,
                                          std::move(hostElement));
    }();
    return *h;
}

/// An Argument named "a" whose value is a value object, on both sides.
template <>
const Host<Q7R::Argument>& host() {
    static Host<Q7R::Argument>* h = [] {
        const Host<Q7R::ValueObject>& values = host<Q7R::ValueObject>();
        Value name = Value::text("a");
        auto made = vplx::host::construct("Q7R.Argument", {name.get(), values.hostElement.get()});
        if (!made.ok) std::abort();
        return new Host<Q7R::Argument>("Q7R.SequenceOfArgument", "Q7R.ArgumentIterator",
                                       Q7R::Argument("a", values.element), std::move(made.outputs[0]));
    }();
    return *h;
}

/// What the host hands out for an element, read on the raw side: the
/// element object, or the Argument copied out (its value object kept).
Q7R::ValueObject readValueObject(const Q7R::Generic::Ref& ref) {
    return Q7R::Generic::ElementTraits<Q7R::ValueObject>::fromRef(ref, Q7R::Deviant());
}
Q7R::Object readArgument(const Q7R::Generic::Ref& ref) {
    return Q7R::Generic::valueOf<Q7R::Argument>(ref).toQ7RObject();
}
template <class Element>
auto reader() {
    if constexpr (std::is_same_v<Element, Q7R::Argument>) return &readArgument;
    else return &readValueObject;
}

template <class Element>
void BM_PushBack(benchmark::State& state) {
    const auto& h = host<Element>();
    freshCase<typename Host<Element>::Raw>(
        state, [&] { return h.newSequence(); }, [](const Value&, typename Host<Element>::Raw&, std::int32_t) {},
        [&](const Value& s, std::int32_t n) { h.hostFill(s, n); },
        [&](typename Host<Element>::Raw& s, std::int32_t n) { h.rawFill(s, n); });
}

/// A read case over both sides filled with n elements (n operations a pass).
template <class Element, class HostPass, class RawPass>
void readCase(benchmark::State& state, HostPass&& hostPass, RawPass&& rawPass) {
    const auto& h = host<Element>();
    q7rbench::readCase<typename Host<Element>::Raw>(
        state, state.range(0), [&] { return h.newSequence(); },
        [&](const Value& s, std::int32_t n) { h.hostFill(s, n); },
        [&](typename Host<Element>::Raw& s, std::int32_t n) { h.rawFill(s, n); }, hostPass, rawPass);
}

template <class Element>
void BM_At(benchmark::State& state) {
    readCase<Element>(
        state, [](const Value& s, std::int32_t n) { hostAtPass(host<Element>().passMethods(), s, n); },
        [](const typename Host<Element>::Raw& raw, std::int32_t n) { rawAtPass(raw, n, reader<Element>()); });
}

template <class Element>
void BM_Iterate(benchmark::State& state) {
    readCase<Element>(
        state, [](const Value& s, std::int32_t) { hostIteratePass(host<Element>().passMethods(), s); },
        [](const typename Host<Element>::Raw& raw, std::int32_t) { rawIteratePass(raw, reader<Element>()); });
}

/// The host's answer of a call that must succeed.
Value hostCall(std::string_view className, std::string_view method, const vplx::host::Args& inputs) {
    auto r = vplx::host::invoke(className, method, inputs);
    if (!r.ok || r.outputs.empty()) std::abort();
    return std::move(r.outputs[0]);
}

/// Nanoseconds per element of one "removeAll" through the host of a value
/// equal to every one of n value objects, each made on its own by
/// `factory`, in a sequence of the factory's model.
double removeAllOfEqualValueObjects(const Value& model, const Value& factory, std::int32_t n) {
    const Host<Q7R::ValueObject>& h = host<Q7R::ValueObject>();
    const Value integer = Value::text("Integer");
    const Value seven = Value::text("7");
    auto makeSeven = [&] { return hostCall("Q7R.FactoryObject", "createFromString", {factory.get(), integer.get(), seven.get()}); };
    Value s = callOrAbort(h.make, {model.get()});
    for (std::int32_t i = 0; i < n; ++i) {
        const Value element = makeSeven();
        callOrAbort(h.pushBack, {s.get(), element.get()});
    }
    const Value probe = makeSeven();
    const vplx::host::MethodHandle removeAll = requireMethod("Q7R.SequenceOfValueObject", "removeAll", 2);
    double removed = 0;
    const Clock::duration d = timed([&] { removed = callOrAbort(removeAll, {s.get(), probe.get()}).number(); });
    if (removed != n) std::abort();
    vplx::host::deleteObject(s.get());
    return nsPerOp(d, n);
}

void BM_ValueObjectRemoveAllScaling(benchmark::State& state) {
    (void)host<Q7R::ValueObject>();
    const Value model = hostCall("Q7R.Factory", "createNewModel", {});
    const Value factory = hostCall("Q7R.Factory", "createNewFactory", {model.get()});
    std::vector<double> small, large;
    bool smallFirst = true;
    for (auto _ : state)
        inAlternatingOrder(
            smallFirst, [&] { small.push_back(removeAllOfEqualValueObjects(model, factory, 10000)); },
            [&] { large.push_back(removeAllOfEqualValueObjects(model, factory, 1000000)); });
    state.counters["ns_per_element_1e4"] = median(small);
    state.counters["ns_per_element_1e6"] = median(large);
    state.counters["1e6/1e4"] = median(large) / median(small);
}

} // namespace

BENCHMARK(BM_ValueObjectRemoveAllScaling)->Iterations(5)->Unit(benchmark::kMillisecond);

#define Q7RBENCH_FAMILY(Element, Label)                                                                    \
    BENCHMARK_TEMPLATE(BM_PushBack, Element)->Name("BM_" Label "PushBack")->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond); \
    BENCHMARK_TEMPLATE(BM_At, Element)->Name("BM_" Label "At")->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);             \
    BENCHMARK_TEMPLATE(BM_Iterate, Element)->Name("BM_" Label "Iterate")->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
Q7RBENCH_FAMILY(Q7R::ValueObject, "ValueObject")
Q7RBENCH_FAMILY(Q7R::Argument, "Argument")
#undef Q7RBENCH_FAMILY

int main(int argc, char** argv) { return q7rbench::run(argc, argv); }
