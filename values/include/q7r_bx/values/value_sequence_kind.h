// values/include/q7r_bx/values/value_sequence_kind.h - the SequenceKind of a
// value element type: its elements cross by its element row (ElementTraits),
// its sequences and iterators as every value sequence's do.
//
// The family's part is compiled once (sequence_methods.cpp); a value type adds
// only the few functions below that name T.
#pragma once

#include <q7r_bx/values/element_traits.h>
#include <q7r_bx/values/sequence_impls.h>
#include <q7r_bx/values/sequence_kinds.h>
#include <q7r_bx/values/value_sequence_impl.h>
#include <q7r_bx/core/routines.h>

#include <typeinfo>

namespace Q7R::bx {

namespace ValueFamily {
/// The sequence bound to the host object of an input under the class's own
/// name; an empty or unresolved input gives a null sequence, which every
/// operation then refuses with the null-reference message.
inline HeldSequence sequenceFromHost(const SequenceClass& cls, const vplx::Slot& in, bool read) {
    // Borrowed: the input array holds the host object, and its binding the
    // sequence, until the call returns (a body of a sequence of values calls
    // nothing that could delete a host object or drop a binding, and keeps
    // nothing of its input: what it hands out is counted on its own).
    const vplx::PLXInterface* object = borrowedObjectInput(in.array());
    if (object == nullptr) return HeldSequence();
    const auto found = bx::detail::sequenceFromHostObject(*object, read ? cls.readName : cls.sequenceName);
    return HeldSequence::borrowed(found.first, found.second);
}
/// The iterator bound to the host object of an input (shared: stepping it
/// moves the host object); an empty array, or an object that is no iterator
/// where the method needs one, is refused with the null-reference message.
/// The other input of "eq" / "ne" that is no iterator gives a null iterator.
HeldIterator iteratorFromHost(const SequenceClass& cls, const vplx::Slot& in, IteratorUse use);
/// removeAll of a sequence that is not one of the module's value sequences:
/// the library's iterator walk over the element type.
using WalkRemoval = std::int32_t (*)(const HeldSequence& sequence, const Generic::Ref& element);
/// Removes every element equal to `element` (by `equal` over element handles,
/// or by the row's equality when it is null) in one pass when the sequence is
/// one of the module's value sequences (reached through the counting proxy),
/// else by `walk`. Answers the number removed.
std::int32_t removeAll(const HeldSequence& sequence, Generic::Ref element, WalkRemoval walk,
                       ValueSequenceInternal::BulkRemovalIntf::HandleEquality equal = nullptr);

/// The family's own implementation of a sequence of T behind `impl` (bare
/// or behind the library's counting proxy), told by its final type without
/// a cast; null for any other implementation.
template <class T>
const ValueSequenceInternal::ErasedSequence* ownSequenceOf(const Generic::SequenceIntf& impl) {
    const Generic::SequenceIntf* s = &impl;
    if (typeid(*s) == typeid(GenericReferenceCountingSequenceProxy)) {
        s = static_cast<const GenericReferenceCountingSequenceProxy*>(s)->getWrapped();
        if (s == nullptr) return nullptr;
    }
    const std::type_info& type = typeid(*s);
    if (type == typeid(MultiIndexImpl<T, 0>)) return static_cast<const MultiIndexImpl<T, 0>*>(s);
    if (type == typeid(MultiIndexImpl<T, 1>)) return static_cast<const MultiIndexImpl<T, 1>*>(s);
    if (type == typeid(ListQImpl<T>)) return static_cast<const ListQImpl<T>*>(s);
    return nullptr;
}

/// "at" of a value sequence class as one call: the steps of the generic
/// invoker over the row's body (input count, the sequence of input 0, the
/// index of input 1, the element stored, the output count), with the
/// family's own sequences read in place.
template <class T, class Traits>
void atInvoker(const vplx::factory::impl::MethodImpl& method, const vplx::PLXClient* /*client*/,
               std::uint32_t* outputCount, vplx::Slot* outputs, std::uint32_t inputCount, vplx::Slot* inputs) {
    hostCallOf(method, 2, inputCount, [&] {
        const SequenceClass& cls = sequenceClassOf(method);
        const HeldSequence sequence = sequenceFromHost(cls, inputs[0], false);
        const std::int32_t index = hostIndexToZeroBased(inputs[1].int32());
        const Generic::SequenceIntf& impl = sequence.impl();
        if (const auto* own = ownSequenceOf<T>(impl))
            Traits::toHost(ValueSequenceInternal::elementValue<T>(own->handleAt(index)), outputs[0]);
        else
            elementAtByRef(*cls.kind, sequence, index, outputs[0]);
        markResult(outputCount);
    });
}
} // namespace ValueFamily

template <class T, class Traits = ElementTraits<T>>
const SequenceKind& valueSequenceKind() {
    static const SequenceKind kind = {
        [](const vplx::Slot& in) { return Generic::makeValueRef<T>(Traits::fromHost(in)); },
        [](const Generic::Ref& element, Deviant, vplx::Slot& out) { Traits::toHost(Generic::valueOf<T>(element), out); },
        &ValueFamily::sequenceFromHost,
        &ValueFamily::iteratorFromHost,
        [](const HeldSequence& sequence, Generic::Ref element) {
            return ValueFamily::removeAll(sequence, std::move(element),
                                          [](const HeldSequence& s, const Generic::Ref& e) {
                                              Sequence<T> walked(s.getImpl(), s.getDeviant());
                                              return walked.removeAll(Generic::valueOf<T>(e));
                                          });
        },
        [](Deviant deviant, bool unique) {
            const Sequence<T> made = createSequence<T>(hostMakeRequest(deviant, unique));
            return HeldSequence(made.getImpl(), made.getDeviant());
        },
        &checkedStep,
        // "at" of the family's own sequences copies the value out of its
        // handle: no box is made for it.
        [](const SequenceKind& self, const HeldSequence& sequence, std::int32_t index, vplx::Slot& out) {
            const Generic::SequenceIntf& impl = sequence.impl();
            if (const auto* own = ValueFamily::ownSequenceOf<T>(impl)) {
                Traits::toHost(ValueSequenceInternal::elementValue<T>(own->handleAt(index)), out);
                return;
            }
            elementAtByRef(self, sequence, index, out);
        },
        &ValueFamily::atInvoker<T, Traits>,
    };
    return kind;
}

} // namespace Q7R::bx
