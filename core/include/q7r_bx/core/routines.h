// core/include/q7r_bx/core/routines.h - the small routines every binding shares:
// sequence and iterator forwarding, the two comparison families, validity,
// reference release and enumeration value copy.
//
// None allocates. The forwarding routines refuse a null implementation with
// the null-reference message instead of reaching through it.
#pragma once

#include <q7r/q7r.h>

#include <cstdint>

namespace Q7R {
namespace bx {

namespace detail {
/// The implementation of a sequence reference, or the null-reference error.
Generic::SequenceIntf& sequenceImpl(Generic::SequenceIntf* impl);
} // namespace detail

// ---- sequence forwarding ("size", "isEmpty", "clear", "pop_back", "pop_front", "erase") ----
template <class Seq>
std::int32_t sequenceSize(const Seq& s) {
    return detail::sequenceImpl(s.getImpl()).generic_size(s.getDeviant());
}
template <class Seq>
bool sequenceIsEmpty(const Seq& s) {
    return detail::sequenceImpl(s.getImpl()).generic_empty(s.getDeviant());
}
template <class Seq>
void sequenceClear(const Seq& s) {
    detail::sequenceImpl(s.getImpl()).generic_clear(s.getDeviant());
}
template <class Seq>
void sequencePopBack(const Seq& s) {
    detail::sequenceImpl(s.getImpl()).generic_pop_back(s.getDeviant());
}
template <class Seq>
void sequencePopFront(const Seq& s) {
    detail::sequenceImpl(s.getImpl()).generic_pop_front(s.getDeviant());
}
/// Host index minus 1 in 32-bit arithmetic that cannot overflow: the
/// smallest index still reaches the implementation as a negative one.
inline std::int32_t hostIndexToZeroBased(std::int32_t hostIndex) noexcept {
    const std::int64_t zeroBased = static_cast<std::int64_t>(hostIndex) - 1;
    return zeroBased < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(zeroBased);
}
template <class Seq>
void sequenceEraseAtIndex(const Seq& s, std::int32_t hostIndex) {
    detail::sequenceImpl(s.getImpl()).generic_erase(s.getDeviant(), hostIndexToZeroBased(hostIndex));
}

/// The same under the name some bindings use.
template <class Seq>
void sequenceEraseAt(const Seq& s, std::int32_t hostIndex) {
    sequenceEraseAtIndex(s, hostIndex);
}

/// "eq" of every iterator class: generic_eq of the first implementation
/// with the second; the deviants play no part. A null first iterator is
/// refused with the null-reference message.
bool iteratorEq(const Generic::IteratorIntf* first, const Generic::IteratorIntf* second);

// ---- comparisons ----
// Q7RBX_COMPARISON(name, operator)
#define Q7RBX_COMPARISONS(X) X(eq, ==) X(ne, !=) X(gt, >) X(ge, >=) X(lt, <) X(le, <=)

/// Enumeration values: their signed 32-bit literal numbers.
#define Q7RBX_ENUM_COMPARE(name, op) \
    inline bool enum_##name(const std::int32_t* a, const std::int32_t* b) noexcept { return *a op *b; }
Q7RBX_COMPARISONS(Q7RBX_ENUM_COMPARE)
#undef Q7RBX_ENUM_COMPARE

/// Object references: only the address of the object's interface, as an
/// unsigned 64-bit number (a null reference is 0); the deviant is ignored.
inline std::uint64_t objectAddress(const void* impl) noexcept {
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(impl));
}
#define Q7RBX_OBJECT_COMPARE(name, op)                                          \
    template <class A, class B>                                                 \
    bool object_##name(const A& a, const B& b) noexcept {                       \
        return objectAddress(a.getImpl()) op objectAddress(b.getImpl());        \
    }
Q7RBX_COMPARISONS(Q7RBX_OBJECT_COMPARE)
#undef Q7RBX_OBJECT_COMPARE

/// "isvalid": not null, and the object answers its validity query for the
/// reference's deviant. A null reference answers false without any call.
template <class Ref>
bool isValidRef(const Ref& reference) {
    return reference.getImpl() != nullptr && reference.getImpl()->isValid(reference.getDeviant());
}

/// Releases the reference held at a counted pointer's place (its decRef
/// when not null); the pointer is not cleared.
template <class Interface>
void releaseHeldReference(Interface* const* place) noexcept {
    if (*place != nullptr) (*place)->decRef();
}

/// Copies an enumeration element's 32-bit value and returns the destination.
inline std::int32_t* copyEnumerationValue(std::int32_t* destination, const std::int32_t* source) noexcept {
    *destination = *source;
    return destination;
}

/// The manager of a Generic::Ref that holds a counted reference: take one
/// (add) or give one back; nothing for a null value.
void countingRefManager(void* value, bool add);

} // namespace bx
} // namespace Q7R
