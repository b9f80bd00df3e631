// values/include/q7r_bx/values/value_sequence_impl.h - the value sequence
// implementations: the generic sequence interface over an element row,
// compiled once for every element type and both storage kinds.
//
// ErasedSequence answers the slots of Generic::SequenceIntf from its storage
// (a BRIX list of handles, or a multi-index container of handles: random
// access plus an order, unique on request), which lives in
// values/src/value_sequences.cpp with the index checks, the boxing of
// elements and the iterator positions. Every iterator that comes back
// through insert or erase is checked first (same class, same sequence, still
// current, not the end for a one-position erase), so a foreign, stale or
// orphaned iterator is refused and never dereferenced.
// Ownership: an implementation is owned by whoever made it (normally the
// library's counting proxy); incRef/decRef do nothing. An iterator is owned
// by its counts and holds no count of its sequence.
#pragma once

#include <q7r_bx/values/element_row.h>

#include <q7r/generic_sequence.h>

#include <cstdint>
#include <memory>
#include <typeinfo>

namespace Q7R::bx::ValueSequenceInternal {

/// Removal of every element equal to a value in one pass. Offered by every
/// value sequence implementation; the removeAll of the host classes uses it
/// when it reaches one (through the counting proxy) and walks with iterators
/// otherwise.
class BulkRemovalIntf {
public:
    /// An equality of an element's handle and the value's handle other than
    /// the row's (value objects compare by value, their row by identity).
    using HandleEquality = bool (*)(const void* element, const void* value);

    /// Removes every element equal to the boxed value (by `equal`, or by the
    /// row's equality when it is null), keeps the others in order and
    /// answers how many went. Iterators at removed elements (for a list: all
    /// iterators, when anything went) become stale.
    virtual std::int32_t removeAllEqual(Generic::Ref value, HandleEquality equal = nullptr) = 0;

protected:
    ~BulkRemovalIntf() = default;
};

/// Stepping that tells whether it moved, offered by the iterators of every
/// value sequence implementation: a caller that refuses a step that would not
/// move (the reference iterators) needs no copy of the iterator to find out.
class CheckedStepIntf {
public:
    /// Steps when the position can move and answers true; answers false and
    /// stays at the end (forward) or at the first element (backward). A stale
    /// iterator raises Msg::StaleIterator.
    virtual bool stepIfMoves(bool forward) = 0;

protected:
    ~CheckedStepIntf() = default;
};

/// The checked stepping of an iterator of this family, or null for another
/// implementation's iterator; the family's own are told by their type.
CheckedStepIntf* checkedStepOf(Generic::IteratorIntf& iterator);

/// The final types of this family's own iterators (of the multi-index and
/// of the list storage).
extern const std::type_info* const kOwnIteratorTypes[2];

/// The iterator interface of one of this family's own iterators, told by its
/// final type (what interfaceCast<Generic::IteratorIntf> answers for it,
/// without the cast); null for null and for any other object.
inline Generic::IteratorIntf* ownIteratorOf(ReferenceCountingIntf* object) noexcept {
    if (object == nullptr) return nullptr;
    const std::type_info& type = typeid(*object);
    // Both final types derive from Generic::IteratorIntf (their first base).
    if (type == *kOwnIteratorTypes[0] || type == *kOwnIteratorTypes[1])
        return static_cast<Generic::IteratorIntf*>(object);
    return nullptr;
}

/// The one implementation of the value sequences (and of the multi-index
/// sequences of references), over an element row.
class ErasedSequence : public Generic::SequenceIntf, public BulkRemovalIntf {
public:
    ~ErasedSequence() override;

    // Slots 1..3: the implementation is owned by its maker, not counted.
    void incRef() const override {}
    void decRef() const override {}
    int numRef() const override { return 0; }

    Q7R_GENERIC_SEQUENCE_OPERATIONS(Q7R_GENERIC_SEQUENCE_OVERRIDE)
    bool generic_empty(Deviant deviant) const override;
    std::int32_t removeAllEqual(Generic::Ref value, HandleEquality equal = nullptr) override;

    const ElementRow& row() const noexcept { return row_; }

    /// The handle of the element at a 0-based index, with the index checks
    /// (and refusals) of generic_at, without the boxing of a Ref: for a
    /// reader that knows the element type and only copies the value out.
    const void* handleAt(std::int32_t index) const { return handleAt_(core_.get(), index); }

    /// The storage and its live positions (value_sequences.cpp).
    class Core;

protected:
    enum class Storage { List, MultiIndex, UniqueMultiIndex };
    ErasedSequence(const ElementRow& row, Storage storage);

private:
    const ElementRow& row_;
    std::unique_ptr<Core> core_;
    /// handleAt of the store behind core_, called straight.
    const void* (*handleAt_)(const Core* core, std::int32_t index);
};

/// The list-backed storage: every element its own slot; never unique; every
/// insertion or removal makes earlier positions stale.
class ListSequence : public ErasedSequence {
protected:
    explicit ListSequence(const ElementRow& row) : ErasedSequence(row, Storage::List) {}
};

/// The multi-index storage: positions survive changes elsewhere; a unique
/// one refuses (silently) a value equivalent to one it holds.
class MultiIndexSequence : public ErasedSequence {
protected:
    MultiIndexSequence(const ElementRow& row, bool unique)
        : ErasedSequence(row, unique ? Storage::UniqueMultiIndex : Storage::MultiIndex) {}
};

} // namespace Q7R::bx::ValueSequenceInternal
