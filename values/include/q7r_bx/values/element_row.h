// values/include/q7r_bx/values/element_row.h - the runtime row of one element
// type that the value sequence implementations are written over.
//
// The implementations (list and multi-index, value_sequence_impl.h) are
// compiled once; what differs between element types reaches them through this
// row of plain functions. An element is held as one opaque handle: for a
// small value type the value itself, for a larger one a heap copy, for a
// reference the object's counted ReferenceCountingIntf pointer. A new element type costs one row
// (valueElementRow<T> makes it from the type's ElementTraits), not another
// instance of the implementations.
#pragma once

#include <q7r_bx/values/element_traits.h>

#include <q7r/generic_sequence.h>
#include <q7r/values.h>

#include <zr/live_counts.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>

namespace Q7R::bx::ValueSequenceInternal {

/// Counters of the value sequence implementations and their iterators
/// ("q7r_bx.valueSequences", "q7r_bx.valueIterators").
zr::LiveCounter& liveValueSequences() noexcept;
zr::LiveCounter& liveValueIterators() noexcept;

/// How handles compare when the row's order is a plain one: the handles
/// themselves (a reference's identity), or a raw scalar sitting in the
/// handle with the scalar's own == and < (the primitive values). The stores
/// compare such handles in place instead of calling the row.
enum class HandleOrder : unsigned char { ByRow, Identity, Int32, UInt32, Float, Double, Bool };

struct ElementRow {
    /// A new handle for the element a Ref carries (the Ref keeps its own
    /// hold); raises for a Ref the element type refuses.
    void* (*adopt)(const Generic::Ref& element);
    /// A second handle of the same element value.
    void* (*copy)(const void* handle);
    /// Gives a handle back.
    void (*drop)(void* handle);
    /// A Ref with (a copy of) the element.
    Generic::Ref (*toRef)(const void* handle);
    /// Equality (removeAll, list membership) and order (multi-index).
    bool (*equal)(const void* a, const void* b);
    bool (*less)(const void* a, const void* b);
    /// The plain form of equal and less, when they have one.
    HandleOrder order;
    /// The host class names a multi-index sequence answers for itself
    /// (generic_getVplxName); null: the caller's default name.
    const char* mutableClass;
    const char* immutableClass;
    /// The counters of the implementations and of their iterators.
    zr::LiveCounter& (*liveSequences)() noexcept;
    zr::LiveCounter& (*liveIterators)() noexcept;
};

namespace detail {
template <class Raw>
Raw rawOf(const void* handle) noexcept {
    Raw raw;
    std::memcpy(&raw, &handle, sizeof(Raw));
    return raw;
}

/// Compares two handles with Compare in their plain order when the row has
/// one, else with the row's own function.
template <class Compare>
bool compareHandles(const ElementRow& row, const void* a, const void* b, bool (*byRow)(const void*, const void*)) {
    const Compare compare;
    switch (row.order) {
    case HandleOrder::Identity: return compare(a, b);
    case HandleOrder::Int32: return compare(rawOf<std::int32_t>(a), rawOf<std::int32_t>(b));
    case HandleOrder::UInt32: return compare(rawOf<std::uint32_t>(a), rawOf<std::uint32_t>(b));
    case HandleOrder::Float: return compare(rawOf<float>(a), rawOf<float>(b));
    case HandleOrder::Double: return compare(rawOf<double>(a), rawOf<double>(b));
    case HandleOrder::Bool: return compare(rawOf<bool>(a), rawOf<bool>(b));
    case HandleOrder::ByRow: break;
    }
    return byRow(a, b);
}
} // namespace detail

/// The row's order and equality of two handles.
inline bool handleLess(const ElementRow& row, const void* a, const void* b) {
    return detail::compareHandles<std::less<>>(row, a, b, row.less);
}
inline bool handleEqual(const ElementRow& row, const void* a, const void* b) {
    return detail::compareHandles<std::equal_to<>>(row, a, b, row.equal);
}

/// Whether values of T sit in the handle itself (no heap copy): a trivially
/// copyable value no larger than a pointer (Integer, Boolean, Double, Real,
/// Single, UnlimitedNatural, enumerations).
template <class T>
inline constexpr bool kInlineElement = std::is_trivially_copyable_v<T> && sizeof(T) <= sizeof(void*);

/// The value a handle of T stands for.
template <class T>
T elementValue(const void* handle) {
    if constexpr (kInlineElement<T>) {
        T value;
        std::memcpy(static_cast<void*>(&value), &handle, sizeof(T));
        return value;
    } else {
        return *static_cast<const T*>(handle);
    }
}

/// The value a handle of T stands for, without a copy where it lives on the
/// heap (for comparisons and boxing).
template <class T>
decltype(auto) elementView(const void* handle) {
    if constexpr (kInlineElement<T>) return elementValue<T>(handle);
    else return *static_cast<const T*>(handle);
}

/// A new handle for a value of T.
template <class T>
void* elementHandle(const T& value) {
    if constexpr (kInlineElement<T>) {
        void* handle = nullptr;
        std::memcpy(&handle, static_cast<const void*>(&value), sizeof(T));
        return handle;
    } else {
        return new T(value);
    }
}

/// Whether Traits says its elements are a signed 32-bit number ordered as
/// such (kOrderedAsInt32, the enumeration kinds).
template <class Traits, class = void>
struct OrderedAsInt32 : std::false_type {};
template <class Traits>
struct OrderedAsInt32<Traits, std::enable_if_t<Traits::kOrderedAsInt32>> : std::true_type {};

/// The plain order of T's handles under Traits: a library scalar value
/// (one raw member, compared raw) ordered by its own == and <, or a value
/// the row declares a signed 32-bit number; else the row's.
template <class T, class Traits>
constexpr HandleOrder plainOrderOf() {
    if constexpr (OrderedAsInt32<Traits>::value) {
        static_assert(kInlineElement<T> && sizeof(T) == sizeof(std::int32_t), "a 32-bit number in the handle");
        return HandleOrder::Int32;
    } else if constexpr (!kInlineElement<T> || !std::is_base_of_v<bx::DefaultElementOrder<T>, Traits>) {
        return HandleOrder::ByRow;
    } else {
        if constexpr (&Traits::equal != &bx::DefaultElementOrder<T>::equal || &Traits::less != &bx::DefaultElementOrder<T>::less)
            return HandleOrder::ByRow;
        else if constexpr (std::is_base_of_v<Q7R::detail::ScalarValue<T, std::int32_t>, T>) return HandleOrder::Int32;
        else if constexpr (std::is_base_of_v<Q7R::detail::ScalarValue<T, std::uint32_t>, T>) return HandleOrder::UInt32;
        else if constexpr (std::is_base_of_v<Q7R::detail::ScalarValue<T, float>, T>) return HandleOrder::Float;
        else if constexpr (std::is_base_of_v<Q7R::detail::ScalarValue<T, double>, T>) return HandleOrder::Double;
        else if constexpr (std::is_base_of_v<Q7R::detail::ScalarValue<T, bool>, T>) return HandleOrder::Bool;
        else return HandleOrder::ByRow;
    }
}

/// The row of a value type whose order and equality come from Traits
/// (equal, less, names): each handle holds the value itself when it fits
/// (kInlineElement), else points to its own heap copy; values are boxed by
/// value when they cross the generic interface.
template <class T, class Traits>
const ElementRow& valueElementRow() {
    static const ElementRow row = {
        // adopt, copy, drop, toRef, equal, less, order, names, counters
        [](const Generic::Ref& element) -> void* { return elementHandle<T>(Generic::valueOf<T>(element)); },
        [](const void* handle) -> void* {
            if constexpr (kInlineElement<T>) return const_cast<void*>(handle);
            else return new T(*static_cast<const T*>(handle));
        },
        [](void* handle) {
            if constexpr (!kInlineElement<T>) delete static_cast<T*>(handle);
            else (void)handle;
        },
        [](const void* handle) { return Generic::makeValueRef<T>(elementView<T>(handle)); },
        [](const void* a, const void* b) {
            return static_cast<bool>(Traits::equal(elementView<T>(a), elementView<T>(b)));
        },
        [](const void* a, const void* b) {
            return static_cast<bool>(Traits::less(elementView<T>(a), elementView<T>(b)));
        },
        plainOrderOf<T, Traits>(),
        Traits::names.mutableClass,
        Traits::names.immutableClass,
        &liveValueSequences,
        &liveValueIterators,
    };
    return row;
}

} // namespace Q7R::bx::ValueSequenceInternal
