// values/include/q7r_bx/values/value_objects.h - value objects (values of a
// data type held by reference) as host objects of "Q7R.ValueObject" and
// "Q7R.ImmutableValueObject", and their sequences and iterators.
//
// A value object crosses like a metaclass object: one host object per
// (object, deviant, view), holding one counted reference; an input is looked
// up under its own view's class name (an empty one, or an object that is no
// value object, is a null reference). A sequence of value objects holds
// counted references on the reference sequences' implementations, refusing a
// null element or anything but a value object ("null object while inserting
// into ..."); an element read back is the element's object in the
// sequence's deviant. "removeAll" removes the elements of an equal value (the
// same data type and text); a unique sequence holds each object once.
#pragma once

#include <q7r_bx/core/convert.h>
#include <q7r_bx/core/invoke.h>

#include <q7r/q7r.h>

#include <type_traits>

namespace Q7R::bx {

namespace detail {
template <class T>
struct IsValueObject
    : std::bool_constant<std::is_same_v<T, ValueObject> || std::is_same_v<T, ImmutableValueObject>> {};

/// The interned class name of a view.
template <class T>
const vplx::PLXNameID& valueObjectHostName() {
    static const vplx::PLXNameID name(std::is_same_v<T, ValueObject> ? "Q7R.ValueObject" : "Q7R.ImmutableValueObject");
    return name;
}

/// The value object bound to `object` under `className` (null when none),
/// by the one checked conversion (OtherClass: a host object of another
/// class).
Lookup boundValueObject(const vplx::PLXInterface& object, const vplx::PLXNameID& className,
                        std::pair<NSInterface::ValueObjectIntf*, Deviant>& found);
} // namespace detail

/// An input of a view: empty or unbound gives a null reference; false for a
/// host object of another class (the one checked conversion) and for a
/// non-object array.
template <class T>
bool valueObjectFromHost(const vplx::Slot& in, T& out) {
    qvArray* array = in.array();
    out = T();
    if (qvGetNumberOfElements(array) == 0) return true;
    if (qvGetKind(array) != qvKindObject) return false;
    vplx::PLXInterfacePtr object = objectInput(array);
    if (!object) return true;
    std::pair<NSInterface::ValueObjectIntf*, Deviant> found;
    if (detail::boundValueObject(*object, detail::valueObjectHostName<T>(), found) == detail::Lookup::OtherClass)
        return false;
    out = T(found.first, found.second);
    return true;
}

/// The host object of a view (immutable flag: the read-only view's).
template <class T>
void valueObjectToHost(const T& value, vplx::Slot& out) {
    ReferenceCountingIntf* counted = value.getImpl();
    announceToHost(counted, value.getDeviant(), std::is_same_v<T, ImmutableValueObject>, out,
                   detail::valueObjectHostName<T>());
}

template <class T>
struct ArgTraits<T, std::enable_if_t<detail::IsValueObject<T>::value>> {
    static const char* typeName() { return std::is_same_v<T, ValueObject> ? "Q7R.ValueObject" : "Q7R.ImmutableValueObject"; }
    static bool fromHost(const vplx::Slot& in, T& out) { return valueObjectFromHost(in, out); }
};
template <class T>
struct ResultTraits<T, std::enable_if_t<detail::IsValueObject<T>::value>> {
    static const char* typeName() { return ArgTraits<T>::typeName(); }
    static void toHost(const T& value, vplx::Slot& out) { valueObjectToHost(value, out); }
};

/// The two element classes, "Q7R.ImmutableValueObject" then
/// "Q7R.ValueObject", handed to `package`: the first two of the family's ten
/// classes (registerValueObjectClasses, sequences/, adds the eight sequence
/// and iterator classes after them).
void addValueObjectElementClasses(vplx::PLXPackage& package);

} // namespace Q7R::bx
