// values/include/q7r_bx/values/sequence_impls.h - the named value sequence
// implementations, the creation request and createSequence.
//
// ListQImpl<T> (list-backed, never unique) and MultiIndexImpl<T, U> (random
// access plus an ordered index, unique when U is 1) are the one adapter of
// value_sequence_impl.h over the two stores. createSequence picks one from a
// SequenceCreationRequest and, on request, puts it behind the library's
// counting proxy, which then owns it. Every element family (primitives,
// structured values, enumerations) creates its sequences through here.
#pragma once

#include <q7r_bx/values/element_traits.h>
#include <q7r_bx/values/list_store.h>
#include <q7r_bx/values/multi_index_store.h>
#include <q7r_bx/values/sequence_messages.h>
#include <q7r_bx/values/value_sequence_impl.h>

#include <q7r/generic_sequence.h>

#include <cstdint>
#include <memory>

namespace Q7R {

namespace ListQImplInternal {
template <class T, class Traits = bx::ElementTraits<T>>
using ListQImplForPrimitives =
    ValueSequenceInternal::ValueSequenceImpl<T, ValueSequenceInternal::ListStore<T, Traits>, Traits>;
} // namespace ListQImplInternal

/// The list-backed value sequence: every element its own heap copy.
template <class T>
class ListQImpl final : public ListQImplInternal::ListQImplForPrimitives<T> {};

namespace MultiIndexImplInternal {
template <class T, int U, class KeyExtractor = boost::multi_index::identity<T>, class Traits = bx::ElementTraits<T>>
using MultiIndexImplForPrimitives = ValueSequenceInternal::ValueSequenceImpl<
    T, ValueSequenceInternal::MultiIndexStore<T, Traits, U != 0, KeyExtractor>, Traits>;
} // namespace MultiIndexImplInternal

/// The multi-index value sequence; U = 1 refuses (silently) a value
/// equivalent to one it holds.
template <class T, int U, class KeyExtractor = boost::multi_index::identity<T>>
class MultiIndexImpl final : public MultiIndexImplInternal::MultiIndexImplForPrimitives<T, U, KeyExtractor> {};

/// Storage kind of a requested sequence; every other value is invalid.
enum SequenceImplKind : std::int32_t { BLIST = 0, MULTI_INDEX = 1 };

/// What createSequence is asked for. Field order is part of the interface.
struct SequenceCreationRequest {
    Deviant deviant;                     ///< copied into the new reference
    SequenceImplKind kind = MULTI_INDEX;
    bool aIsUnique = false;              ///< hold each value at most once
    bool aIsReferenceCounted = true;     ///< put the implementation behind a counting proxy
};

/// A reference to a new counting proxy around `implementation` (which the
/// proxy then owns), with `deviant`. A null implementation raises "Cannot
/// access NULL ref. Use isValid() before calling methods".
template <class T>
Sequence<T> wrapInReferenceCountingProxy(std::unique_ptr<Generic::SequenceIntf> implementation, Deviant deviant) {
    if (implementation == nullptr) ValueSequenceInternal::raiseSequenceError(ValueSequenceInternal::SeqMessage::NullRef);
    auto* proxy = new GenericReferenceCountingSequenceProxy(implementation.get());
    implementation.release();
    return Sequence<T>(proxy, deviant);
}

/// A new, empty sequence as the request says. Checks, in order: BLIST with
/// aIsUnique ("cannot use BLIST and aIsUnique together"), an unknown kind
/// ("unknown sequence implementation requested"), nothing made ("sequence not
/// created"). Without aIsReferenceCounted the caller owns the bare
/// implementation (delete result.getImpl() when done; its counts do nothing).
template <class T>
Sequence<T> createSequence(const SequenceCreationRequest& request) {
    using ValueSequenceInternal::raiseSequenceError;
    using ValueSequenceInternal::SeqMessage;
    std::unique_ptr<Generic::SequenceIntf> made;
    switch (request.kind) {
    case BLIST:
        if (request.aIsUnique) raiseSequenceError(SeqMessage::BlistUnique);
        made.reset(new ListQImpl<T>());
        break;
    case MULTI_INDEX:
        if (request.aIsUnique) made.reset(new MultiIndexImpl<T, 1>());
        else made.reset(new MultiIndexImpl<T, 0>());
        break;
    default:
        raiseSequenceError(SeqMessage::UnknownKind);
    }
    if (made == nullptr) raiseSequenceError(SeqMessage::NotCreated);
    if (!request.aIsReferenceCounted) return Sequence<T>(made.release(), request.deviant);
    return wrapInReferenceCountingProxy<T>(std::move(made), request.deviant);
}

} // namespace Q7R
