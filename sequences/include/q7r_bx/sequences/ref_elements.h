// sequences/include/q7r_bx/sequences/ref_elements.h - the sequence
// implementations over metamodel references: the element families and their
// checks, the list and multi-index implementations, the proxy maker and the
// creation routine.
//
// References differ from values only in how an element crosses the generic
// interface, so the multi-index implementation is the value sequence adapter
// (values/value_sequence_impl.h) over a store of RefElement<F>: a counted
// element pointer. Copying a RefElement takes one reference of the element,
// destroying it gives one back, so the container holds exactly one reference
// per occurrence. An element enters through the family's check (null or of
// another family: "null object while inserting into <sequence name>") and
// leaves as a Ref whose manager does nothing (the element pointer, borrowed):
// the element policy that ElementTraits<RefElement<F>> gives the adapter,
// with the counters "q7r_bx.refSequences" and "q7r_bx.refIterators".
// The list implementation is the library's ListQImplForRefs with the same
// checks.
#pragma once

#include <q7r_bx/values/element_traits.h>
#include <q7r_bx/values/multi_index_store.h>
#include <q7r_bx/values/sequence_impls.h>
#include <q7r_bx/values/value_sequence_impl.h>

#include <q7rbx/tags.h>

#include <q7r/q7r.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace Q7R {

// ---------------------------------------------------------------------------
// Element families

namespace bx::RefSequences {

/// The element check every reference sequence stores: the pointer it will
/// hold (the same pointer), or a raised "null object while inserting into
/// <name>" for a null element or one of another family.
using ElementCheck = ReferenceCountingIntf* (*)(ReferenceCountingIntf* element);

// Q7RBX_REF_FAMILY(Family, element reference type, interface of the check, "sequence name")
#define Q7RBX_REF_FAMILIES(X)                                                                       \
    X(ObjectFamily, ::Q7R::Object, ::Q7R::NSInterface::ObjectIntf, "Q7R.SequenceOfObject")           \
    X(ImmutableObjectFamily, ::Q7R::ImmutableObject, ::Q7R::NSInterface::ObjectIntf,                  \
      "Q7R.SequenceOfImmutableObject")                                                              \
    X(ClassObjectFamily, ::Q7R::ClassObject, ::Q7R::NSInterface::ClassObjectIntf,                     \
      "Q7R.SequenceOfClassObject")

#define Q7RBX_REF_FAMILY_DECLARE(Family, Element, Intf, Name)                         \
    struct Family {                                                                    \
        using Reference = Element;                                                     \
        using Interface = Intf;                                                        \
        static constexpr const char* sequenceName = Name;                              \
        /** The family's check (sequences/src/ref_elements.cpp). */                    \
        static ReferenceCountingIntf* check(ReferenceCountingIntf* element);           \
    };
Q7RBX_REF_FAMILIES(Q7RBX_REF_FAMILY_DECLARE)
#undef Q7RBX_REF_FAMILY_DECLARE

/// The family of an element reference type (Object, ImmutableObject, ClassObject).
template <class T>
struct FamilyOf;
#define Q7RBX_REF_FAMILY_OF(Family, Element, Interface, Name) \
    template <>                                               \
    struct FamilyOf<Element> {                                \
        using type = Family;                                  \
    };
Q7RBX_REF_FAMILIES(Q7RBX_REF_FAMILY_OF)
#undef Q7RBX_REF_FAMILY_OF

/// Raises "null object while inserting into <sequenceName>"; never returns.
[[noreturn]] void raiseNullElement(const char* sequenceName);

/// One held occurrence of an element in a multi-index sequence: the
/// element's ReferenceCountingIntf pointer, holding one reference.
template <class Family>
class RefElement {
public:
    RefElement() noexcept = default;
    /// Takes one reference of `element` (already checked).
    explicit RefElement(ReferenceCountingIntf* element) noexcept : element_(element) { hold(); }
    RefElement(const RefElement& other) noexcept : element_(other.element_) { hold(); }
    RefElement(RefElement&& other) noexcept : element_(std::exchange(other.element_, nullptr)) {}
    RefElement& operator=(RefElement other) noexcept {
        std::swap(element_, other.element_);
        return *this;
    }
    ~RefElement() { reset(); }

    ReferenceCountingIntf* get() const noexcept { return element_; }
    /// Gives the reference back now.
    void reset() noexcept {
        if (element_ != nullptr) std::exchange(element_, nullptr)->decRef();
    }

private:
    void hold() const noexcept {
        if (element_ != nullptr) element_->incRef();
    }
    ReferenceCountingIntf* element_ = nullptr;
};

} // namespace bx::RefSequences

// ---------------------------------------------------------------------------
// The element rows and the store

namespace bx {
namespace RefSequences {
/// Counters of the multi-index implementations over references and their
/// iterators ("q7r_bx.refSequences", "q7r_bx.refIterators").
zr::LiveCounter& liveRefSequences() noexcept;
zr::LiveCounter& liveRefIterators() noexcept;
} // namespace RefSequences

/// Identity of the element pointer: equality and the order of the ordered
/// index; and the element policy of the implementation over references.
template <class Family>
struct ElementTraits<RefSequences::RefElement<Family>> {
    using Value = RefSequences::RefElement<Family>;
    static bool equal(const Value& a, const Value& b) noexcept { return a.get() == b.get(); }
    static bool less(const Value& a, const Value& b) noexcept {
        return std::less<const void*>()(a.get(), b.get());
    }
    /// Out as the element pointer with a manager that does nothing (the
    /// caller takes its own reference when it builds a reference).
    static Generic::Ref toGenericRef(const Value& element) { return Generic::Ref(element.get(), Deviant(), nullptr); }
    /// In as the family-checked element pointer of the Ref.
    static Value fromGenericRef(const Generic::Ref& ref) {
        return Value(Family::check(static_cast<ReferenceCountingIntf*>(ref.value())));
    }
    static zr::LiveCounter& liveSequences() noexcept { return RefSequences::liveRefSequences(); }
    static zr::LiveCounter& liveIterators() noexcept { return RefSequences::liveRefIterators(); }
};
} // namespace bx

namespace MultiIndexImplInternal {

/// The multi-index store of references: answers the caller's default name
/// for a sequence result, and gives elements back in position order when it
/// is cleared, shrunk by a range or destroyed (each leaving element is taken
/// out first and released after the container is consistent again).
template <class Family, bool U>
class RefMultiIndexStore
    : public ValueSequenceInternal::MultiIndexStore<bx::RefSequences::RefElement<Family>,
                                                    bx::ElementTraits<bx::RefSequences::RefElement<Family>>, U> {
    using Element = bx::RefSequences::RefElement<Family>;
    using Base = ValueSequenceInternal::MultiIndexStore<Element, bx::ElementTraits<Element>, U>;

public:
    using typename Base::Position;
    static constexpr bool kNamesItself = false;

    RefMultiIndexStore() = default;
    RefMultiIndexStore(const RefMultiIndexStore&) = delete;
    RefMultiIndexStore& operator=(const RefMultiIndexStore&) = delete;
    ~RefMultiIndexStore() {
        try {
            clear();
        } catch (...) {
            Base::clear();  // no room for the ordered release: release as the container goes
        }
    }

    void clear() { releaseInOrder(this->begin(), this->end(), [this] { Base::clear(); }); }

    Position eraseRange(Position first, Position last) {
        Position after = last;
        releaseInOrder(first, last, [&] { after = Base::eraseRange(first, last); });
        return after;
    }

private:
    /// Copies [first, last) (one more reference each), runs `remove`, then
    /// gives the copies back first to last: every element of the range loses
    /// its container reference in position order, after it left the container.
    template <class Remove>
    void releaseInOrder(Position first, Position last, Remove&& remove) {
        std::vector<Element> leaving(first, last);
        remove();
        for (Element& e : leaving) e.reset();
    }
};

/// The multi-index implementation over references of one family; U = 1 refuses
/// (silently) an element it already holds.
template <int U, class Family>
using MultiIndexImplForRefs =
    ValueSequenceInternal::ValueSequenceImpl<bx::RefSequences::RefElement<Family>, RefMultiIndexStore<Family, U != 0>,
                                             bx::ElementTraits<bx::RefSequences::RefElement<Family>>>;

} // namespace MultiIndexImplInternal

/// Reference element types take the reference implementations.
template <class T>
struct SequenceElementKind<T, std::enable_if_t<internal::IsRef<T>::value>> {
    using type = FALSE_TYPE;
};

/// The list implementation over references: the library's list with the
/// family's check.
template <class T>
class ListQImplBase<T, FALSE_TYPE> : public ListQImplInternal::ListQImplForRefs {
public:
    ListQImplBase() noexcept : ListQImplForRefs(&bx::RefSequences::FamilyOf<T>::type::check) {}
};

template <class T, int U, class KeyExtractor>
class MultiIndexImplBase<T, U, KeyExtractor, FALSE_TYPE>
    : public MultiIndexImplInternal::MultiIndexImplForRefs<U, typename bx::RefSequences::FamilyOf<T>::type> {};

// ---------------------------------------------------------------------------
// Creation

namespace bx {

/// The request of createSequenceImpl (the library's one creation record:
/// `aIsReferenceCounted` is the "with proxy" flag).
using SequenceImplRequest = SequenceCreationRequest;
inline constexpr SequenceImplKind MULTIINDEX = MULTI_INDEX;

/// A sequence pair of the counting proxy around `sequence`'s implementation,
/// with its deviant. The proxy owns the implementation, and each
/// implementation gets one proxy: wrapping an implementation that a live
/// proxy already owns answers that proxy, and wrapping a counted sequence (a
/// proxy, a library sequence) answers the sequence itself, so no
/// implementation is ever owned twice or deleted while a proxy remains. A
/// pair that held the bare implementation gives it up with the wrapping (it
/// must be let go before the last proxy goes, as a bare pair counts nothing).
/// A null sequence raises "Cannot access NULL ref. Use isValid() before
/// calling methods" and makes nothing.
Generic::SequenceIntf* proxyFor(Generic::SequenceIntf* implementation);
template <class T>
Sequence<T> makeSequenceProxy(const Sequence<T>& sequence) {
    return Sequence<T>(proxyFor(sequence.getImpl()), sequence.getDeviant());
}

/// A new, empty sequence of references of T (Object, ImmutableObject,
/// ClassObject) as the request says, put into `result` and answered: BLIST
/// with aIsUnique raises "cannot use BLIST and aIsUnique together", another
/// kind than BLIST and MULTIINDEX "unknown sequence implementation
/// requested", nothing made "sequence not created"; with the proxy flag the
/// implementation is wrapped (makeSequenceProxy), else the result holds the
/// bare implementation (whose counts do nothing; the caller deletes it).
template <class T>
Sequence<T>& createSequenceImpl(const SequenceImplRequest& request, Sequence<T>& result) {
    result = Sequence<T>();
    SequenceImplRequest bare = request;
    bare.aIsReferenceCounted = false;
    Sequence<T> made = createSequence<T>(bare);
    if (!request.aIsReferenceCounted) return result = std::move(made);
    // The bare implementation's counts do nothing: let go of the pair first,
    // so that only `owned` refers to it while the proxy is made.
    std::unique_ptr<Generic::SequenceIntf> owned(made.getImpl());
    made = Sequence<T>();
    result = Sequence<T>(proxyFor(owned.get()), request.deviant);
    owned.release();
    return result;
}

} // namespace bx
} // namespace Q7R
