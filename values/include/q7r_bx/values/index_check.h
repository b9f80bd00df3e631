// values/include/q7r_bx/values/index_check.h - the one index checker of every
// value sequence implementation.
//
// Indices are compared in 64-bit arithmetic so that no host value (the
// smallest 32-bit integer included) wraps or overflows on its way in.
#pragma once

#include <q7r_bx/core/messages.h>

#include <cstdint>

namespace Q7R::bx::ValueSequenceInternal {

/// Whether an index may designate the end position (insertion) or must
/// designate an element (read, replace, erase).
enum class IndexUse { Element, Insertion };

/// Checks a 0-based index against the element count; raises
/// Msg::IndexNotPositive below 0 and Msg::IndexOutOfBounds at or past the
/// size (past the size for insertion). Returns the index as a size.
inline std::size_t checkIndex(std::int64_t index, std::int64_t size, IndexUse use) {
    if (index < 0) bx::raise(bx::Msg::IndexNotPositive);
    if (use == IndexUse::Element ? index >= size : index > size)
        bx::raise(bx::Msg::IndexOutOfBounds);
    return static_cast<std::size_t>(index);
}

} // namespace Q7R::bx::ValueSequenceInternal
