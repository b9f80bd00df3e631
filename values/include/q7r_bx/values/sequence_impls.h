// values/include/q7r_bx/values/sequence_impls.h - the named sequence
// implementations and createSequence (over the library's request record).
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

/// Whether T is a value element type (TRUE_TYPE: the implementations of this
/// header) or a reference type (FALSE_TYPE: the reference sequences add their
/// own ListQImplBase / MultiIndexImplBase over FALSE_TYPE for it).
template <class T, class = void>
struct SequenceElementKind {
    using type = TRUE_TYPE;
};

namespace ListQImplInternal {
template <class T, class Traits = bx::ElementTraits<T>>
using ListQImplForPrimitives =
    ValueSequenceInternal::ValueSequenceImpl<T, ValueSequenceInternal::ListStore<T, Traits>, Traits>;
} // namespace ListQImplInternal

template <class T, class Kind>
class ListQImplBase;
template <class T>
class ListQImplBase<T, TRUE_TYPE> : public ListQImplInternal::ListQImplForPrimitives<T> {};

/// The list-backed sequence: every element its own heap copy; never unique.
template <class T>
class ListQImpl final : public ListQImplBase<T, typename SequenceElementKind<T>::type> {};

namespace MultiIndexImplInternal {
template <class T, int U, class KeyExtractor = boost::multi_index::identity<T>, class Traits = bx::ElementTraits<T>>
using MultiIndexImplForPrimitives = ValueSequenceInternal::ValueSequenceImpl<
    T, ValueSequenceInternal::MultiIndexStore<T, Traits, U != 0, KeyExtractor>, Traits>;
} // namespace MultiIndexImplInternal

template <class T, int U, class KeyExtractor, class Kind>
class MultiIndexImplBase;
template <class T, int U, class KeyExtractor>
class MultiIndexImplBase<T, U, KeyExtractor, TRUE_TYPE>
    : public MultiIndexImplInternal::MultiIndexImplForPrimitives<T, U, KeyExtractor> {};

/// The multi-index sequence; U = 1 refuses (silently) a value equivalent to
/// one it holds.
template <class T, int U, class KeyExtractor = boost::multi_index::identity<T>>
class MultiIndexImpl final
    : public MultiIndexImplBase<T, U, KeyExtractor, typename SequenceElementKind<T>::type> {};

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
