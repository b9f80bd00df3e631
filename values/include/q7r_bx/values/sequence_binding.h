// values/include/q7r_bx/values/sequence_binding.h - the host side of the value
// sequences: conversions between host objects and sequence / iterator
// references, the argument and result kinds of the sequence methods, and the
// one invoker template that every method shape instances.
//
// An invoker checks the input count, converts the inputs in order (the
// sequence of input 0 first, so a refused element value leaves the sequence
// untouched), calls the body and stores the result. It catches nothing: the
// host's call boundary turns a raised message into the host error, and every
// temporary reference here is released by its destructor on the way out.
#pragma once

#include <q7r_bx/values/element_traits.h>
#include <q7r_bx/values/sequence_impls.h>
#include <q7r_bx/values/sequence_messages.h>

#include <q7rbx/invoke.h>
#include <q7rbx/messages.h>

#include <q7r/deviant_registry.h>
#include <q7r/generic_sequence.h>
#include <vplx/vplx.h>

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <utility>

namespace Q7R::bx::ValueSequenceBinding {

using ValueSequenceInternal::raiseSequenceError;
using ValueSequenceInternal::SeqMessage;

/// Input 0 of the sequence methods: the sequence bound to the host object
/// under the class's own name; an empty or unresolved input gives a null
/// reference, which every operation then refuses with the NULL-ref message.
template <class Ref>
Ref sequenceFromHost(const vplx::Slot& slot, const vplx::PLXNameID& className) {
    vplx::PLXInterfacePtr object = objectInput(slot.array());
    if (!object) return Ref();
    auto found = detail::sequenceFromHostObject(*object, className);
    return Ref(found.first, found.second);
}

/// A sequence result, announced as a mutable sequence under `className`.
template <class T>
void sequenceToHost(Sequence<T> sequence, vplx::Slot& out, const char* className) {
    bx::sequenceToHost(std::move(sequence), out, vplx::PLXNameID(className));
}

/// An iterator input. The handle is looked up under the package root, as for
/// every iterator; an empty array or a host object that is no iterator is
/// refused with the NULL-ref message. The reference shares the iterator bound
/// to the host object.
template <class IteratorRef>
IteratorRef iteratorFromHost(const vplx::Slot& slot) {
    HostIterator found = bx::iteratorFromHost(slot.array());
    if (found.getImpl() == nullptr) raiseSequenceError(SeqMessage::NullRef);
    return IteratorRef(found.getImpl(), found.getDeviant());
}

/// An iterator result: refused with the NULL-ref message when it holds no
/// iterator, else announced under `className` with the immutable flag of the
/// element row. Each result is a fresh iterator object, so a new host object.
template <class IteratorRef>
void iteratorToHost(const IteratorRef& iterator, const char* className, bool immutable, vplx::Slot& out) {
    if (!iterator.isValid()) raiseSequenceError(SeqMessage::NullRef);
    announceToHost(iterator.getImpl(), iterator.getDeviant(), immutable, out, vplx::PLXNameID(className));
}

/// The deviant of the model in an input ("Q7R.ImmutableModel" or "Q7R.Model");
/// an empty input or an object that is no model gives the deviant of a
/// default model reference.
template <bool Immutable>
Deviant modelDeviantFromHost(const vplx::Slot& slot) {
    std::conditional_t<Immutable, ImmutableModel, Model> model;
    vplx::PLXInterfacePtr object = objectInput(slot.array());
    if (object) {
        if constexpr (Immutable) immutableModelFromHost(model, *object);
        else modelFromHost(model, *object);
    }
    return model.getDeviant();
}

// ---------------------------------------------------------------------------
// Argument kinds: Type, hostType(), from(slot).

template <class Traits, bool Immutable>
struct SequenceArg {
    using Type = std::conditional_t<Immutable, ImmutableSequence<typename Traits::Value>, Sequence<typename Traits::Value>>;
    static const char* hostType() noexcept {
        return Immutable ? Traits::names.immutableClass : Traits::names.mutableClass;
    }
    static Type from(const vplx::Slot& slot) {
        static const vplx::PLXNameID name(hostType());  // interned once per sequence class
        return sequenceFromHost<Type>(slot, name);
    }
};

template <class Traits>
struct ElementArg {
    using Type = typename Traits::Value;
    static const char* hostType() noexcept { return Traits::hostType; }
    static Type from(const vplx::Slot& slot) { return Traits::fromHost(slot); }
};

struct IndexArg {
    using Type = std::int32_t;
    static const char* hostType() noexcept { return "int32 scalar"; }
    static Type from(const vplx::Slot& slot) noexcept { return slot.int32(); }
};

template <class Traits, bool Immutable = false>
struct IteratorArg {
    using Type = std::conditional_t<Immutable, typename ImmutableSequence<typename Traits::Value>::Iterator,
                                    typename Sequence<typename Traits::Value>::Iterator>;
    static const char* hostType() noexcept {
        return Immutable ? Traits::names.immutableIteratorClass : Traits::names.iteratorClass;
    }
    static Type from(const vplx::Slot& slot) { return iteratorFromHost<Type>(slot); }
};

template <bool Immutable>
struct ModelArg {
    using Type = Deviant;
    static const char* hostType() noexcept { return Immutable ? "Q7R.ImmutableModel" : "Q7R.Model"; }
    static Type from(const vplx::Slot& slot) { return modelDeviantFromHost<Immutable>(slot); }
};

// ---------------------------------------------------------------------------
// Result kinds: Type, hostType(), to(value, slot). VoidResult stores nothing.

struct VoidResult {
    using Type = void;
    static const char* hostType() noexcept { return "void"; }
};

struct Int32Result {
    using Type = std::int32_t;
    static const char* hostType() noexcept { return "int32 scalar"; }
    static void to(std::int32_t value, vplx::Slot& out) noexcept { out.setInt32(value); }
};

struct LogicalResult {
    using Type = bool;
    static const char* hostType() noexcept { return "logical scalar"; }
    static void to(bool value, vplx::Slot& out) noexcept { out.setLogical(value); }
};

template <class Traits>
struct ElementResult {
    using Type = typename Traits::Value;
    static const char* hostType() noexcept { return Traits::hostType; }
    static void to(const Type& value, vplx::Slot& out) { Traits::toHost(value, out); }
};

template <class Traits, bool Immutable>
struct IteratorResult {
    using Type = std::conditional_t<Immutable, typename ImmutableSequence<typename Traits::Value>::Iterator,
                                    typename Sequence<typename Traits::Value>::Iterator>;
    static const char* hostType() noexcept {
        return Immutable ? Traits::names.immutableIteratorClass : Traits::names.iteratorClass;
    }
    static void to(const Type& value, vplx::Slot& out) {
        iteratorToHost(value, hostType(), Traits::iteratorImmutableFlag(Immutable), out);
    }
};

template <class Traits>
struct SequenceResult {
    using Type = Sequence<typename Traits::Value>;
    static const char* hostType() noexcept { return Traits::names.mutableClass; }
    static void to(Type value, vplx::Slot& out) { sequenceToHost(std::move(value), out, hostType()); }
};

// ---------------------------------------------------------------------------
// The invoker of one method shape.

template <class Result, class... Args>
struct Shape {
    /// Bodies take their converted arguments by reference and may move from them.
    using Body = typename Result::Type (*)(typename Args::Type&...);

    static void invoke(const vplx::factory::impl::MethodImpl& method, const vplx::PLXClient*,
                       std::uint32_t* outputCount, vplx::Slot* outputs, std::uint32_t inputCount,
                       vplx::Slot* inputs) {
        if (inputCount < sizeof...(Args)) raiseInputCount(method.getName(), sizeof...(Args), inputCount);
        call(method.body<Body>(), outputCount, outputs, inputs, std::index_sequence_for<Args...>());
    }

    static const char* resultType() noexcept { return Result::hostType(); }
    /// The host types of the inputs, in order (the sequence first).
    static constexpr std::size_t kInputs = sizeof...(Args);
    static void inputTypes(const char** types) noexcept {
        std::size_t i = 0;
        ((types[i++] = Args::hostType()), ...);
        (void)types;
        (void)i;
    }

private:
    template <std::size_t... I>
    static void call(Body body, std::uint32_t* outputCount, vplx::Slot* outputs, vplx::Slot* inputs,
                     std::index_sequence<I...>) {
        // Braced initialisation converts the inputs strictly left to right.
        std::tuple<typename Args::Type...> args{Args::from(inputs[I])...};
        (void)inputs;
        if constexpr (std::is_void_v<typename Result::Type>) {
            body(std::get<I>(args)...);
        } else {
            Result::to(body(std::get<I>(args)...), outputs[0]);
            markResult(outputCount);
        }
    }
};

/// How a method record declares input 0: as the object (a member of the
/// sequence reference), as the first further input of a function, or not at
/// all (a class-level function).
enum class Form { Member, Function, Static };

/// Makes one method record of shape S, fills its signature, and adds it.
/// Function records get the host's static rule (8 unless the word holds 4096).
template <class S>
void addMethod(vplx::PLXClass* cls, const char* name, std::uint32_t attributes, Form form, typename S::Body body) {
    using vplx::factory::MethodAttributes;
    using vplx::factory::impl::MethodImpl;
    MethodImpl* method = form == Form::Member ? new MethodImpl(name, MethodAttributes(attributes), "")
                                              : MethodImpl::createStatic(name, MethodAttributes(attributes), "");
    const char* types[S::kInputs + 1] = {};
    S::inputTypes(types + 1);
    const char* const* list = types;
    std::size_t count = S::kInputs + 1;
    if (form == Form::Member) {
        list = types + 1;  // the sequence is the self type
        count = S::kInputs;
    }
    vplx::factory::impl::Invoker::createSignatureFromList("", S::resultType(), list, count, method->signature());
    method->setBody(body);
    method->setInvoker(&S::invoke);
    cls->addMethod(method);
}

} // namespace Q7R::bx::ValueSequenceBinding
