// values/include/q7r_bx/values/sequence_impls.h - the named sequence
// implementations and createSequence (over the library's request record).
//
// ListQImpl<T> (list-backed, never unique) and MultiIndexImpl<T, U> (random
// access plus an order, unique when U is 1) are the one compiled
// implementation of value_sequence_impl.h over T's element row; each adds
// nothing but the row, so a new element type instances no sequence code.
// createSequence picks one from a SequenceCreationRequest and, on request,
// puts it behind the library's counting proxy, which then owns it. Every
// element family (primitives, structured values, enumerations) creates its
// sequences through here.
#pragma once

#include <q7r_bx/values/element_row.h>
#include <q7r_bx/values/element_traits.h>
#include <q7r_bx/core/messages.h>
#include <q7r_bx/values/value_sequence_impl.h>

#include <q7r/generic_sequence.h>

#include <cstdint>
#include <memory>

namespace Q7R {

/// Whether T is a value element type (TRUE_TYPE: the implementations of this
/// header) or a reference type (FALSE_TYPE: the reference sequences add their
/// own ListQImplBase / MultiIndexImplBase over FALSE_TYPE for it).
template <class T, class = void>
struct SequenceElementKind {
    using type = TRUE_TYPE;
};

/// The key of a multi-index sequence: the element itself (the only one).
struct SequenceElementKey {};

template <class T, class Kind>
class ListQImplBase;
template <class T>
class ListQImplBase<T, TRUE_TYPE> : public bx::ValueSequenceInternal::ListSequence {
public:
    ListQImplBase() : ListSequence(bx::ValueSequenceInternal::valueElementRow<T, bx::ElementTraits<T>>()) {}
};

/// The list-backed sequence: every element its own heap copy; never unique.
template <class T>
class ListQImpl final : public ListQImplBase<T, typename SequenceElementKind<T>::type> {};

template <class T, int U, class KeyExtractor, class Kind>
class MultiIndexImplBase;
template <class T, int U, class KeyExtractor>
class MultiIndexImplBase<T, U, KeyExtractor, TRUE_TYPE> : public bx::ValueSequenceInternal::MultiIndexSequence {
public:
    MultiIndexImplBase()
        : MultiIndexSequence(bx::ValueSequenceInternal::valueElementRow<T, bx::ElementTraits<T>>(), U != 0) {}
};

/// The multi-index sequence; U = 1 refuses (silently) a value equivalent to
/// one it holds.
template <class T, int U, class KeyExtractor = SequenceElementKey>
class MultiIndexImpl final
    : public MultiIndexImplBase<T, U, KeyExtractor, typename SequenceElementKind<T>::type> {};

/// A reference to a new counting proxy around `implementation` (which the
/// proxy then owns), with `deviant`. A null implementation raises "Cannot
/// access NULL ref. Use isValid() before calling methods".
template <class T>
Sequence<T> wrapInReferenceCountingProxy(std::unique_ptr<Generic::SequenceIntf> implementation, Deviant deviant) {
    if (implementation == nullptr) bx::raise(bx::Msg::NullRef);
    auto* proxy = new GenericReferenceCountingSequenceProxy(implementation.get());
    implementation.release();
    return Sequence<T>(proxy, deviant);
}

namespace bx::ValueSequenceInternal {
/// The request checks of every creation, in order: BLIST with aIsUnique
/// (Msg::BlistUnique), an unknown kind (Msg::UnknownKind).
void checkCreationRequest(const SequenceCreationRequest& request);
/// The reference to hand out for a new implementation: null raises
/// Msg::NotCreated; with aIsReferenceCounted the implementation goes
/// behind a new counting proxy (which owns it), else it is answered bare.
Generic::SequenceIntf* finishCreation(std::unique_ptr<Generic::SequenceIntf> made,
                                      const SequenceCreationRequest& request);
} // namespace bx::ValueSequenceInternal

/// The request of the host methods "make" / "makeUnique" of every sequence
/// class: a new, empty multi-index sequence (unique or not) behind a counting
/// proxy, in the model's deviant.
inline SequenceCreationRequest hostMakeRequest(Deviant deviant, bool unique) {
    SequenceCreationRequest request;
    request.deviant = deviant;
    request.kind = MULTI_INDEX;
    request.aIsUnique = unique;
    request.aIsReferenceCounted = true;
    return request;
}

/// A new, empty sequence as the request says (checks: checkCreationRequest,
/// finishCreation). Without aIsReferenceCounted the caller owns the bare
/// implementation (delete result.getImpl() when done; its counts do nothing).
template <class T>
Sequence<T> createSequence(const SequenceCreationRequest& request) {
    bx::ValueSequenceInternal::checkCreationRequest(request);
    std::unique_ptr<Generic::SequenceIntf> made;
    if (request.kind == BLIST) made.reset(new ListQImpl<T>());
    else if (request.aIsUnique) made.reset(new MultiIndexImpl<T, 1>());
    else made.reset(new MultiIndexImpl<T, 0>());
    return Sequence<T>(bx::ValueSequenceInternal::finishCreation(std::move(made), request), request.deviant);
}

} // namespace Q7R
