// bench/values_value_objects.cpp - cost of the sequences of value objects and
// of Arguments through the host against the raw multi-index implementation,
// measured in one run.
//
// Each case times the same n operations both ways and reports nanoseconds
// per operation and the ratio host/raw, for n = 1e3 and 1e5 elements:
// push_back, "at" for every index, and a full pass with an iterator (host:
// "item", "getNext" and "eq" with the end per element; raw: the same three
// generic operations). The goal is at most 3x per operation.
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
#include <type_traits>
#include <utility>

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

} // namespace

#define Q7RBENCH_FAMILY(Element, Label)                                                                    \
    BENCHMARK_TEMPLATE(BM_PushBack, Element)->Name("BM_" Label "PushBack")->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond); \
    BENCHMARK_TEMPLATE(BM_At, Element)->Name("BM_" Label "At")->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);             \
    BENCHMARK_TEMPLATE(BM_Iterate, Element)->Name("BM_" Label "Iterate")->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
Q7RBENCH_FAMILY(Q7R::ValueObject, "ValueObject")
Q7RBENCH_FAMILY(Q7R::Argument, "Argument")
#undef Q7RBENCH_FAMILY

int main(int argc, char** argv) { return q7rbench::run(argc, argv); }
