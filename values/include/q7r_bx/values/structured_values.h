// values/include/q7r_bx/values/structured_values.h - "Q7R.Argument" and
// "Q7R.TestDefaultValue": the host classes of the structured values, and how
// such a value leaves a call.
//
// A value result crosses as its own heap copy, announced under the value's
// fixed host class name; the host object owns the copy and the class info
// destroys it when the host deletes the host object. Each call gives a new
// host object with a copy of its own. An input is read in place (Bound<T>)
// or copied; either way a host object owning no value is refused.
#pragma once

#include <q7r_bx/values/element_traits.h>

#include <q7r_bx/core/invoke.h>

#include <q7r/q7r.h>
#include <vplx/vplx.h>

#include <type_traits>

namespace Q7R::bx {

namespace detail {
template <class T>
struct IsStructuredValue : std::bool_constant<std::is_same_v<T, Argument> || std::is_same_v<T, TestDefaultValue>> {};

/// "Q7R.Argument" / "Q7R.TestDefaultValue".
template <class T>
const char* structuredHostName() {
    return std::is_same_v<T, Argument> ? "Q7R.Argument" : "Q7R.TestDefaultValue";
}
/// The same, interned once.
template <class T>
const vplx::PLXNameID& structuredHostId() {
    static const vplx::PLXNameID name(structuredHostName<T>());
    return name;
}

/// Announces a heap copy of a structured value (counted while it lives) under
/// `className` into `out`; the copy belongs to the new host object.
void announceArgument(Argument value, vplx::Slot& out);
void announceTestDefaultValue(TestDefaultValue value, vplx::Slot& out);

/// The value the host object of input `in` owns under `className`; an empty
/// input, a non-object one, or a host object that owns no such value raises
/// the null-reference message.
void* boundStructuredValue(const vplx::Slot& in, const vplx::PLXNameID& className);
} // namespace detail

/// The value a host object owns, in place: the object input of the bodies
/// that read or change it.
template <class T>
struct Bound {
    T* value = nullptr;
    T& operator*() const noexcept { return *value; }
    T* operator->() const noexcept { return value; }
};

template <class T>
struct ArgTraits<Bound<T>, std::enable_if_t<detail::IsStructuredValue<T>::value>> {
    static const char* typeName() { return detail::structuredHostName<T>(); }
    static bool fromHost(const vplx::Slot& in, Bound<T>& out) {
        out.value = static_cast<T*>(detail::boundStructuredValue(in, detail::structuredHostId<T>()));
        return true;
    }
};

/// A structured value argument is a copy of the value its host object owns.
template <class T>
struct ArgTraits<T, std::enable_if_t<detail::IsStructuredValue<T>::value>> {
    static const char* typeName() { return detail::structuredHostName<T>(); }
    static bool fromHost(const vplx::Slot& in, T& out) {
        out = *static_cast<const T*>(detail::boundStructuredValue(in, detail::structuredHostId<T>()));
        return true;
    }
};

template <class T>
struct ResultTraits<T, std::enable_if_t<detail::IsStructuredValue<T>::value>> {
    static const char* typeName() { return detail::structuredHostName<T>(); }
    static void toHost(T value, vplx::Slot& out) {
        if constexpr (std::is_same_v<T, Argument>)
            detail::announceArgument(std::move(value), out);
        else
            detail::announceTestDefaultValue(std::move(value), out);
    }
};

/// The element row of a structured value's sequences: elements are heap
/// copies, compared with the value's own == and <; an element input is a
/// copy of the value its host object owns (none: the null-reference
/// message), an element result a new host object with its own copy. The
/// families register iterator classes, whose methods carry empty
/// descriptions; an iterator of a read-only sequence is announced immutable.
template <class T>
struct StructuredElementTraits : DefaultElementOrder<T> {
    using Value = T;
    static constexpr bool hasIteratorClasses = true;
    static constexpr bool iteratorMethodTexts = false;
    static constexpr bool iteratorImmutableFlag(bool fromImmutable) { return fromImmutable; }
    static T fromHost(const vplx::Slot& in) {
        T value;
        ArgTraits<T>::fromHost(in, value);
        return value;
    }
    static void toHost(const T& value, vplx::Slot& out) { ResultTraits<T>::toHost(value, out); }
};

template <>
struct ElementTraits<Argument> : StructuredElementTraits<Argument> {
    static constexpr ElementNames names = Q7RBX_ITERATED_ELEMENT_NAMES("Argument");
    static constexpr const char* hostType = "Q7R.Argument";
};
template <>
struct ElementTraits<TestDefaultValue> : StructuredElementTraits<TestDefaultValue> {
    static constexpr ElementNames names = Q7RBX_ITERATED_ELEMENT_NAMES("TestDefaultValue");
    static constexpr const char* hostType = "Q7R.TestDefaultValue";
};

/// The class info of a structured value class: a host object of the class
/// owns a heap T, which releasing the host object unbinds and destroys. The
/// host keeps no storage of its own for such objects.
template <class T>
class DataTypeMetaData final : public vplx::factory::NonHandleClassInfo<T, T> {
public:
    DataTypeMetaData();
    void initializeClass(vplx::PLXClass* cls, const vplx::PLXClient* client) override;
    void releaseInstance(void* unused, void* handle) override;
};

extern template class DataTypeMetaData<Argument>;
extern template class DataTypeMetaData<TestDefaultValue>;

/// The five classes of a structured value: the value class, its two sequence
/// classes and its two iterator classes; to the package, or outside any
/// package when it is null.
void registerArgumentClasses(vplx::PLXPackage* package);
void registerTestDefaultValueClasses(vplx::PLXPackage* package);

} // namespace Q7R::bx
