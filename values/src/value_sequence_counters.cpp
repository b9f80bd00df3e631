// values/src/value_sequence_counters.cpp - the live counters of the value
// sequence implementations and their iterators.
#include <q7r_bx/values/value_sequence_impl.h>

namespace Q7R::bx::ValueSequenceInternal {

zr::LiveCounter& liveValueSequences() noexcept {
    static zr::LiveCounter counter("q7r_bx.valueSequences");
    return counter;
}

zr::LiveCounter& liveValueIterators() noexcept {
    static zr::LiveCounter counter("q7r_bx.valueIterators");
    return counter;
}

} // namespace Q7R::bx::ValueSequenceInternal
