// core/src/routines.cpp - compiled parts of the shared small routines.
#include <q7r_bx/core/routines.h>

#include <q7r_bx/core/messages.h>

#include <cstdint>

namespace Q7R {
namespace bx {

namespace detail {
// Turns a null implementation into the NullRef host error before a reference is formed from it.
Generic::SequenceIntf& sequenceImpl(Generic::SequenceIntf* impl) {
    if (impl == nullptr) raise(Msg::NullRef);
    return *impl;
}
} // namespace detail


// Only first is checked, because the call goes through it; second is passed on as it is, null
// included.
bool iteratorEq(const Generic::IteratorIntf* first, const Generic::IteratorIntf* second) {
    if (first == nullptr) raise(Msg::NullRef);
    return first->generic_eq(second);
}

void countingRefManager(void* value, bool add) {
    if (value == nullptr) return;
    // The cast from void* adjusts nothing, so value must have started out as a
    // ReferenceCountingIntf pointer, not as one to a derived class.
    auto* counted = static_cast<ReferenceCountingIntf*>(value);
    if (add)
        counted->incRef();
    else
        counted->decRef();
}

} // namespace bx
} // namespace Q7R
