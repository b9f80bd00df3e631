// sequences/src/value_object_sequences.cpp - the eight sequence and iterator
// classes over "Q7R.ValueObject" and "Q7R.ImmutableValueObject": the
// SequenceKind of each view (the value family's sequences and iterators over
// the reference sequences' implementations) and the registration of the
// family's ten classes, the element classes (values/) first.
#include <q7r_bx/sequences/ref_elements.h>

#include <q7r_bx/values/sequence_classes.h>
#include <q7r_bx/values/value_objects.h>
#include <q7r_bx/values/value_sequence_kind.h>

#include <q7r_bx/core/messages.h>
#include <q7r_bx/core/registration.h>
#include <q7r_bx/core/routines.h>

namespace Q7R {
namespace bx {

namespace {

// ---------------------------------------------------------------------------
// Sequences and iterators

/// Equal values of two element handles (each a value object's counted
/// pointer): the same data type and text, as the library's equality of
/// value objects says.
bool sameValue(const void* element, const void* value) {
    const auto viewOf = [](const void* handle) {
        Generic::Ref borrowed(const_cast<void*>(handle), Deviant(), nullptr);
        return Generic::ElementTraits<ImmutableValueObject>::fromRef(borrowed, Deviant());
    };
    return viewOf(element) == viewOf(value);
}

/// How the elements of a view's sequences cross: an input under the view's
/// class name (null for an empty input: the sequence refuses it; a host
/// object of another class is refused as such, also where a null element
/// would only be found nowhere), an element read out as its object in the
/// sequence's deviant.
template <class T>
const SequenceKind& valueObjectSequenceKind() {
    static const SequenceKind kind = {
        [](const vplx::Slot& in) {
            T element;
            if (!valueObjectFromHost(in, element)) {
                if (const vplx::PLXInterface* object = borrowedObjectInput(in.array()))
                    detail::refuseOtherClass(*object, detail::valueObjectHostName<T>().c_str());
                element = T();
            }
            return Generic::ElementTraits<T>::toRef(element);
        },
        [](const Generic::Ref& element, Deviant deviant, vplx::Slot& out) {
            valueObjectToHost(Generic::ElementTraits<T>::fromRef(element, deviant), out);
        },
        &ValueFamily::sequenceFromHost,
        &ValueFamily::iteratorFromHost,
        // "removeAll" compares values (the same data type and text), not
        // objects: one pass with the view's equality over the module's own
        // implementations, the library's walk over any other.
        [](const HeldSequence& sequence, Generic::Ref element) -> std::int32_t {
            (void)detail::sequenceImpl(sequence.getImpl());  // a null sequence is refused first
            if (element.isNull()) return 0;  // a sequence of value objects holds no null element
            return ValueFamily::removeAll(
                sequence, std::move(element),
                [](const HeldSequence& s, const Generic::Ref& e) {
                    Sequence<T> walked(s.getImpl(), s.getDeviant());
                    return walked.removeAll(Generic::ElementTraits<T>::fromRef(e, e.deviant()));
                },
                &sameValue);
        },
        [](Deviant deviant, bool unique) {
            Sequence<T> made;
            createSequenceImpl<T>(hostMakeRequest(deviant, unique), made);
            return HeldSequence(made.getImpl(), made.getDeviant());
        },
        &checkedStep,
        &elementAtByRef,
        nullptr,
    };
    return kind;
}

constexpr ElementNames kValueObjectNames = {
    "SequenceOfValueObject", "ImmutableSequenceOfValueObject", "Q7R.SequenceOfValueObject",
    "Q7R.ImmutableSequenceOfValueObject", "A sequence of ValueObject whose values can be changed",
    "A sequence of ValueObject whose values cannot be changed", "Q7R.ValueObjectIterator",
    "Q7R.ValueObjectImmutableIterator", "ValueObjectIterator", "ValueObjectImmutableIterator",
    "An iterator for traversing a modifiable list of ValueObject objects",
    "An iterator for traversing a modifiable list of ValueObject objects"};
constexpr ElementNames kImmutableValueObjectNames = {
    "SequenceOfImmutableValueObject", "ImmutableSequenceOfImmutableValueObject", "Q7R.SequenceOfImmutableValueObject",
    "Q7R.ImmutableSequenceOfImmutableValueObject", "A sequence of ValueObject whose values can be changed",
    "A sequence of ValueObject whose values cannot be changed", "Q7R.ImmutableValueObjectIterator",
    "Q7R.ImmutableValueObjectImmutableIterator", "ImmutableValueObjectIterator",
    "ImmutableValueObjectImmutableIterator",
    "An iterator for traversing a non-modifiable list of ImmutableValueObject objects",
    "An iterator for traversing a non-modifiable list of ImmutableValueObject objects"};

/// A view's row: iterators of a read-only sequence are announced immutable;
/// the iterator methods carry empty descriptions.
template <class T>
ValueClassRow valueObjectClassRow() {
    const bool mutableView = std::is_same_v<T, ValueObject>;
    return {mutableView ? &kValueObjectNames : &kImmutableValueObjectNames,
            mutableView ? "Q7R.ValueObject" : "Q7R.ImmutableValueObject",
            true,
            {false, true},
            &valueObjectSequenceKind<T>(),
            false};
}

} // namespace

void registerValueObjectClasses(vplx::PLXPackage* package) {
    if (package == nullptr) raise(Msg::ValueObjectNeedsPackage);
    using Role = ValueSequenceClassInfo::Role;
    const ValueClassRow views[2] = {valueObjectClassRow<ValueObject>(), valueObjectClassRow<ImmutableValueObject>()};
    const ValueClassRow& mut = views[0];
    const ValueClassRow& imm = views[1];
    addValueObjectElementClasses(*package);
    package->addClass(new ValueSequenceClassInfo(mut, Role::Sequence));
    package->addClass(new ValueSequenceClassInfo(imm, Role::ImmutableSequence));
    package->addClass(new ValueSequenceClassInfo(imm, Role::Sequence));
    package->addClass(new ValueSequenceClassInfo(mut, Role::ImmutableSequence));
    package->addClass(new ValueSequenceClassInfo(mut, Role::Iterator));
    package->addClass(new ValueSequenceClassInfo(imm, Role::Iterator));
    package->addClass(new ValueSequenceClassInfo(mut, Role::ImmutableIterator));
    package->addClass(new ValueSequenceClassInfo(imm, Role::ImmutableIterator));
}

} // namespace bx
} // namespace Q7R
