// sequences/include/q7r_bx/sequences/ref_elements.h - the sequence
// implementations over metamodel references: the element families and their
// checks, the list and multi-index implementations, the proxy maker and the
// creation routine.
//
// References differ from values only in how an element is held and crosses
// the generic interface, so the multi-index implementation is the value
// sequences' one (values/value_sequence_impl.h) over the family's element
// row: a handle is a counted element pointer, one reference per occurrence.
// An element enters through the family's check (null or of another family:
// Msg::NullElement with the sequence's host name) and leaves as a Ref
// whose manager does nothing (the element pointer, borrowed); the counters
// are "q7r_bx.refSequences" and "q7r_bx.refIterators".
// The list implementation is the library's ListQImplForRefs with the same
// checks.
#pragma once

#include <q7r_bx/values/element_row.h>
#include <q7r_bx/values/sequence_impls.h>
#include <q7r_bx/values/value_sequence_impl.h>

#include <q7r_bx/core/tags.h>

#include <q7r/q7r.h>

#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

namespace Q7R {

// ---------------------------------------------------------------------------
// Element families

namespace bx::RefSequences {

/// The element check every reference sequence stores: the pointer it will
/// hold (the same pointer), or a raised Msg::NullElement (with the
/// sequence's host name) for a null element or one of another family.
using ElementCheck = ReferenceCountingIntf* (*)(ReferenceCountingIntf* element);

// Q7RBX_REF_FAMILY(Family, element reference type, interface of the check, "sequence name")
#define Q7RBX_REF_FAMILIES(X)                                                                       \
    X(ObjectFamily, ::Q7R::Object, ::Q7R::NSInterface::ObjectIntf, "Q7R.SequenceOfObject")           \
    X(ImmutableObjectFamily, ::Q7R::ImmutableObject, ::Q7R::NSInterface::ObjectIntf,                  \
      "Q7R.SequenceOfImmutableObject")                                                              \
    X(ClassObjectFamily, ::Q7R::ClassObject, ::Q7R::NSInterface::ClassObjectIntf,                     \
      "Q7R.SequenceOfClassObject")                                                                  \
    X(ValueObjectFamily, ::Q7R::ValueObject, ::Q7R::NSInterface::ValueObjectIntf,                     \
      "Q7R.SequenceOfValueObject")                                                                  \
    X(ImmutableValueObjectFamily, ::Q7R::ImmutableValueObject, ::Q7R::NSInterface::ValueObjectIntf,   \
      "Q7R.SequenceOfImmutableValueObject")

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

/// The family of an element reference type (Object, ImmutableObject,
/// ClassObject, ValueObject, ImmutableValueObject).
template <class T>
struct FamilyOf;
#define Q7RBX_REF_FAMILY_OF(Family, Element, Interface, Name) \
    template <>                                               \
    struct FamilyOf<Element> {                                \
        using type = Family;                                  \
    };
Q7RBX_REF_FAMILIES(Q7RBX_REF_FAMILY_OF)
#undef Q7RBX_REF_FAMILY_OF

/// Raises Msg::NullElement with `sequenceName`; never returns.
[[noreturn]] void raiseNullElement(const char* sequenceName);

/// Counters of the multi-index implementations over references and their
/// iterators ("q7r_bx.refSequences", "q7r_bx.refIterators").
zr::LiveCounter& liveRefSequences() noexcept;
zr::LiveCounter& liveRefIterators() noexcept;

/// The element row of a family: a handle is the element's
/// ReferenceCountingIntf pointer holding one reference (one per occurrence);
/// an element enters through the family's check and leaves as a Ref whose
/// manager does nothing (the element pointer, borrowed); identity of the
/// pointer is equality and order. Defined for every family.
template <class Family>
const bx::ValueSequenceInternal::ElementRow& refElementRow();

/// The module's own multi-index implementation of references of T (Object,
/// ImmutableObject) behind `impl`, bare or behind one of the counting
/// proxies, told by its final type without a cast; null for any other
/// implementation. Its handles are the elements' counted pointers.
template <class T>
const bx::ValueSequenceInternal::ErasedSequence* ownRefSequenceOf(const Generic::SequenceIntf& impl) noexcept;

} // namespace bx::RefSequences

/// Reference element types (metaclass references, value objects) take the
/// reference implementations.
template <class T>
struct SequenceElementKind<T, std::enable_if_t<internal::IsRef<T>::value || std::is_base_of_v<ImmutableValueObject, T>>> {
    using type = FALSE_TYPE;
};

/// The list implementation over references: the library's list with the
/// family's check.
template <class T>
class ListQImplBase<T, FALSE_TYPE> : public ListQImplInternal::ListQImplForRefs {
public:
    ListQImplBase() noexcept : ListQImplForRefs(&bx::RefSequences::FamilyOf<T>::type::check) {}
};

/// The multi-index implementation over references: the value sequences'
/// implementation over the family's row.
template <class T, int U, class KeyExtractor>
class MultiIndexImplBase<T, U, KeyExtractor, FALSE_TYPE> : public bx::ValueSequenceInternal::MultiIndexSequence {
public:
    MultiIndexImplBase()
        : MultiIndexSequence(bx::RefSequences::refElementRow<typename bx::RefSequences::FamilyOf<T>::type>(), U != 0) {}
};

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
/// A null sequence raises Msg::NullRef and makes nothing.
Generic::SequenceIntf* proxyFor(Generic::SequenceIntf* implementation);
template <class T>
Sequence<T> makeSequenceProxy(const Sequence<T>& sequence) {
    return Sequence<T>(proxyFor(sequence.getImpl()), sequence.getDeviant());
}

/// A new, empty sequence of references of T (Object, ImmutableObject,
/// ClassObject) as the request says, put into `result` and answered: BLIST
/// with aIsUnique raises Msg::BlistUnique, another kind than BLIST and
/// MULTIINDEX Msg::UnknownKind, nothing made Msg::NotCreated; with the proxy flag the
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
