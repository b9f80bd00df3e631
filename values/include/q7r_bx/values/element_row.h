// values/include/q7r_bx/values/element_row.h - the runtime row of one element
// type that the value sequence implementations are written over.
//
// The implementations (list and multi-index, value_sequence_impl.h) are
// compiled once; what differs between element types reaches them through this
// row of plain functions. An element is held as one opaque handle: for a
// value type a heap copy of the value, for a reference the object's counted
// ReferenceCountingIntf pointer. A new element type costs one row
// (valueElementRow<T> makes it from the type's ElementTraits), not another
// instance of the implementations.
#pragma once

#include <q7r/generic_sequence.h>

#include <zr/live_counts.h>

namespace Q7R::ValueSequenceInternal {

/// Counters of the value sequence implementations and their iterators
/// ("q7r_bx.valueSequences", "q7r_bx.valueIterators").
zr::LiveCounter& liveValueSequences() noexcept;
zr::LiveCounter& liveValueIterators() noexcept;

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
    /// The host class names a multi-index sequence answers for itself
    /// (generic_getVplxName); null: the caller's default name.
    const char* mutableClass;
    const char* immutableClass;
    /// The counters of the implementations and of their iterators.
    zr::LiveCounter& (*liveSequences)() noexcept;
    zr::LiveCounter& (*liveIterators)() noexcept;
};

/// The row of a value type whose order and equality come from Traits
/// (equal, less, names): each handle is its own heap copy of the value,
/// boxed by value when it crosses the generic interface.
template <class T, class Traits>
const ElementRow& valueElementRow() {
    static const ElementRow row = {
        [](const Generic::Ref& element) -> void* { return new T(Generic::valueOf<T>(element)); },
        [](const void* handle) -> void* { return new T(*static_cast<const T*>(handle)); },
        [](void* handle) { delete static_cast<T*>(handle); },
        [](const void* handle) { return Generic::makeValueRef<T>(*static_cast<const T*>(handle)); },
        [](const void* a, const void* b) {
            return static_cast<bool>(Traits::equal(*static_cast<const T*>(a), *static_cast<const T*>(b)));
        },
        [](const void* a, const void* b) {
            return static_cast<bool>(Traits::less(*static_cast<const T*>(a), *static_cast<const T*>(b)));
        },
        Traits::names.mutableClass,
        Traits::names.immutableClass,
        &liveValueSequences,
        &liveValueIterators,
    };
    return row;
}

} // namespace Q7R::ValueSequenceInternal
