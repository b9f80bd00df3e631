// core/src/routines.cpp - compiled parts of the shared small routines.
#include <q7r_bx/core/routines.h>

#include <q7r_bx/core/messages.h>

#include <cstdint>

namespace Q7R {
namespace bx {

namespace detail {
Generic::SequenceIntf& sequenceImpl(Generic::SequenceIntf* impl) {
    if (impl == nullptr) raise(Msg::NullRef);
    return *impl;
}
} // namespace detail

std::int32_t hostIndexToZeroBased(std::int32_t hostIndex) noexcept {
    const std::int64_t zeroBased = static_cast<std::int64_t>(hostIndex) - 1;
    return zeroBased < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(zeroBased);
}

bool iteratorEq(const Generic::IteratorIntf* first, const Generic::IteratorIntf* second) {
    if (first == nullptr) raise(Msg::NullRef);
    return first->generic_eq(second);
}

void countingRefManager(void* value, bool add) {
    if (value == nullptr) return;
    auto* counted = static_cast<ReferenceCountingIntf*>(value);
    if (add)
        counted->incRef();
    else
        counted->decRef();
}

} // namespace bx
} // namespace Q7R
