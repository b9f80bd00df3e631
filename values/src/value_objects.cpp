// values/src/value_objects.cpp - "Q7R.ValueObject", "Q7R.ImmutableValueObject"
// and the eight sequence and iterator classes over them: the element
// classes' records, the SequenceKind of each view (the value family's
// sequences and iterators over the reference sequences' implementations),
// and their registration.
#include <q7r_bx/values/value_objects.h>

#include <q7r_bx/values/sequence_classes.h>
#include <q7r_bx/values/value_sequence_kind.h>

#include <q7r_bx/sequences/ref_elements.h>

#include <q7r_bx/core/attributes.h>
#include <q7r_bx/core/class_meta_data.h>
#include <q7r_bx/core/messages.h>
#include <q7r_bx/core/registration.h>
#include <q7r_bx/core/routines.h>

#include <utility>

namespace Q7R {
namespace bx {

namespace detail {

NSInterface::ValueObjectIntf* boundValueObject(const vplx::PLXInterface& object, const vplx::PLXNameID& className,
                                               Deviant& deviant) {
    // The one checked conversion: the read-only view also takes the
    // changeable host object of the same value object.
    const bool readOnly = className == valueObjectHostName<ImmutableValueObject>();
    const auto found = checkedObject<NSInterface::ValueObjectIntf>(
        object, className, readOnly ? &valueObjectHostName<ValueObject>() : nullptr, className.c_str());
    deviant = found.second;
    return found.first;
}

} // namespace detail

namespace {

// ---------------------------------------------------------------------------
// The element classes

/// "isvalid": a null reference answers false (the library's answer).
template <class T>
bool isValidValueObject(T value) {
    return value.isValid();
}

template <class T>
class ValueObjectClassInfo final : public ClassMetaData {
public:
    static constexpr bool kMutable = std::is_same_v<T, ValueObject>;

    ValueObjectClassInfo() : ClassMetaData(kMutable ? "ValueObject" : "ImmutableValueObject", "") {}

    void initializeClass(vplx::PLXClass* cls, const vplx::PLXClient* /*client*/) override {
        cls->addSuperclass(vplx::PLXNameID(kMutable ? "Q7R.Object" : "Q7R.ImmutableObject"), true, false, true);
        addMethod<T>(cls, "toString", &ImmutableValueObject::toString);
        cls->addMethod(detail::makeGenericMethod("isvalid", {}, false, "", &isValidValueObject<T>,
                                                 std::make_index_sequence<1>()));
        addMethod<T>(cls, "getMetaDataType", &ImmutableValueObject::getMetaDataType);
        if constexpr (kMutable) addGetMetaTypeMethod(cls, methodFlagSealed());
    }
};

// ---------------------------------------------------------------------------
// Sequences and iterators

/// How the elements of a view's sequences cross: an input under the view's
/// class name (null for an empty input: the sequence refuses it), an element
/// read out as its object in the sequence's deviant.
template <class T>
const SequenceKind& valueObjectSequenceKind() {
    static const SequenceKind kind = {
        [](const vplx::Slot& in) {
            T element;
            if (!valueObjectFromHost(in, element)) element = T();
            return Generic::ElementTraits<T>::toRef(element);
        },
        [](const Generic::Ref& element, Deviant deviant, vplx::Slot& out) {
            valueObjectToHost(Generic::ElementTraits<T>::fromRef(element, deviant), out);
        },
        &ValueFamily::sequenceFromHost,
        &ValueFamily::iteratorFromHost,
        // "removeAll" compares values (the same data type and text), not
        // objects: the library's walk with the view's equality.
        [](const HeldSequence& sequence, Generic::Ref element) -> std::int32_t {
            Generic::SequenceIntf& impl = detail::sequenceImpl(sequence.getImpl());
            if (element.isNull()) return 0;  // a sequence of value objects holds no null element
            Sequence<T> walked(&impl, sequence.getDeviant());
            return walked.removeAll(Generic::ElementTraits<T>::fromRef(element, element.deviant()));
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
    package->addClass(new ValueObjectClassInfo<ImmutableValueObject>());
    package->addClass(new ValueObjectClassInfo<ValueObject>());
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
