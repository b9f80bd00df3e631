// values/include/q7r_bx/values/value_traits.h - how the primitive values and
// the value sequences join the binding core's generic invoker.
//
// Any binding that binds a typed function through <q7r_bx/core/invoke.h> gets, from
// this header, the host forms of Boolean, Integer, Double, Real, Single and
// UnlimitedNatural arguments and results (String is the core's own), and of
// Sequence<T> / ImmutableSequence<T> over every type with an element row: a
// sequence argument is looked up under its class name, a sequence result is
// announced under the name its implementation gives (generic_getVplxName); a
// null sequence result raises the null-reference message.
#pragma once

#include <q7r_bx/values/primitive_values.h>
#include <q7r_bx/values/sequence_impls.h>

#include <q7r_bx/core/invoke.h>

#include <type_traits>

namespace Q7R::bx {

namespace detail {
/// The scalar value classes whose host form is their element row's.
template <class T>
struct IsRowValue
    : std::bool_constant<std::is_same_v<T, Q7R::Boolean> || std::is_same_v<T, Q7R::Integer> ||
                         std::is_same_v<T, Q7R::Double> || std::is_same_v<T, Q7R::Real> ||
                         std::is_same_v<T, Q7R::Single> || std::is_same_v<T, Q7R::UnlimitedNatural>> {};

template <class T, class = void>
struct HasElementRow : std::false_type {};
template <class T>
struct HasElementRow<T, std::void_t<decltype(ElementTraits<T>::names)>> : std::true_type {};

/// Sequence<T> or ImmutableSequence<T> over a type with an element row.
template <class S, class = void>
struct IsValueSequence : std::false_type {};
template <class S>
struct IsValueSequence<S, std::enable_if_t<IsSequence<S>::value && HasElementRow<typename IsSequence<S>::Element>::value>>
    : std::true_type {};
} // namespace detail

template <class T>
struct ArgTraits<T, std::enable_if_t<detail::IsRowValue<T>::value>> {
    static const char* typeName() { return ElementTraits<T>::hostType; }
    /// UnlimitedNatural raises its own format message instead of answering false.
    static bool fromHost(const vplx::Slot& in, T& out) {
        out = ElementTraits<T>::fromHost(in);
        return true;
    }
};
template <class T>
struct ResultTraits<T, std::enable_if_t<detail::IsRowValue<T>::value>> {
    static const char* typeName() { return ElementTraits<T>::hostType; }
    static void toHost(const T& value, vplx::Slot& out) { ElementTraits<T>::toHost(value, out); }
};

template <class S>
struct ArgTraits<S, std::enable_if_t<detail::IsValueSequence<S>::value>> {
    static const char* typeName() {
        const auto& names = ElementTraits<typename detail::IsSequence<S>::Element>::names;
        return detail::IsSequence<S>::kMutable ? names.mutableClass : names.immutableClass;
    }
    /// typeName interned once per sequence type.
    static const vplx::PLXNameID& hostName() {
        static const vplx::PLXNameID name(typeName());
        return name;
    }
    /// An empty array leaves the sequence null; a non-object array is refused.
    static bool fromHost(const vplx::Slot& in, S& out) {
        qvArray* array = in.array();
        if (qvGetNumberOfElements(array) == 0) return true;
        if (qvGetKind(array) != qvKindObject) return false;
        vplx::PLXInterfacePtr object = objectInput(array);
        if (!object) {
            out = S();
            return true;
        }
        const auto found = detail::sequenceFromHostObject(*object, hostName());
        out = S(found.first, found.second);
        return true;
    }
};
template <class S>
struct ResultTraits<S, std::enable_if_t<detail::IsValueSequence<S>::value>> {
    static constexpr bool kMutable = detail::IsSequence<S>::kMutable;
    static const char* typeName() { return ArgTraits<S>::typeName(); }
    /// A null result sequence raises the null-reference message.
    static void toHost(S value, vplx::Slot& out) {
        if (value.getImpl() == nullptr) raise(Msg::NullRef);
        announceToHost(value.getImpl(), value.getDeviant(), !kMutable, out,
                       vplx::PLXNameID(value.getVplxName(!kMutable, false, typeName())));
    }
};

} // namespace Q7R::bx
