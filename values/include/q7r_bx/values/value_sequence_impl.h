// values/include/q7r_bx/values/value_sequence_impl.h - the generic sequence
// and iterator interfaces over an element store, written once for every
// value element type and both storage kinds.
//
// ValueSequenceImpl<T, Store, Traits> answers the 26 slots of
// Generic::SequenceIntf from a Store (ListStore or MultiIndexStore): index
// checks, boxing of element values, iterator positions. Its nested Iterator
// answers the 11 slots of Generic::IteratorIntf. Every iterator that comes
// back through insert or erase is checked first (same class, same sequence,
// still current, not the end for a one-position erase), so a foreign, stale
// or orphaned iterator is refused and never dereferenced.
//
// Element policy (from Traits, each part optional): how an element crosses
// the generic interface, Traits::toGenericRef(const T&) / fromGenericRef(const
// Generic::Ref&) (default: boxed by value, Generic::makeValueRef / valueOf),
// and which counters count the implementations and their iterators,
// Traits::liveSequences() / liveIterators() (default: "q7r_bx.valueSequences"
// and "q7r_bx.valueIterators").
// Ownership: an implementation is owned by whoever made it (normally the
// library's counting proxy); incRef/decRef do nothing. An iterator is owned
// by its counts (IteratorProxy) and holds no count of its sequence: it only
// links itself into the sequence's IteratorRegistry.
#pragma once

#include <q7r_bx/values/index_check.h>
#include <q7r_bx/values/iterator_registry.h>
#include <q7r_bx/values/sequence_messages.h>

#include <q7r/generic_sequence.h>

#include <zr/live_counts.h>

#include <cstdint>
#include <type_traits>
#include <utility>

namespace Q7R::ValueSequenceInternal {

/// Counters of the value sequence implementations and their iterators.
zr::LiveCounter& liveValueSequences() noexcept;
zr::LiveCounter& liveValueIterators() noexcept;

/// Removal of every element equal to a value in one pass. Offered by every
/// value sequence implementation; the typed removeAll of the host classes
/// uses it when it reaches one (through the counting proxy) and walks with
/// iterators otherwise.
class BulkRemovalIntf {
public:
    /// Removes every element equal to the boxed value, keeps the others in
    /// order and answers how many went. Iterators at removed elements (for a
    /// list: all iterators, when anything went) become stale.
    virtual std::int32_t removeAllEqual(Generic::Ref value) = 0;

protected:
    ~BulkRemovalIntf() = default;
};

/// The crossing part of the element policy: boxed by value unless Traits
/// says otherwise.
template <class T, class Traits, class = void>
struct ElementCrossing {
    static Generic::Ref toRef(const T& value) { return Generic::makeValueRef<T>(value); }
    static T fromRef(const Generic::Ref& ref) { return Generic::valueOf<T>(ref); }
};
template <class T, class Traits>
struct ElementCrossing<T, Traits, std::void_t<decltype(Traits::toGenericRef(std::declval<const T&>()))>> {
    static Generic::Ref toRef(const T& value) { return Traits::toGenericRef(value); }
    static T fromRef(const Generic::Ref& ref) { return Traits::fromGenericRef(ref); }
};

/// The counting part of the element policy: the value counters unless Traits
/// names its own.
template <class Traits, class = void>
struct ElementCounters {
    static zr::LiveCounter& sequences() noexcept { return liveValueSequences(); }
    static zr::LiveCounter& iterators() noexcept { return liveValueIterators(); }
};
template <class Traits>
struct ElementCounters<Traits, std::void_t<decltype(Traits::liveSequences())>> {
    static zr::LiveCounter& sequences() noexcept { return Traits::liveSequences(); }
    static zr::LiveCounter& iterators() noexcept { return Traits::liveIterators(); }
};

template <class T, class Store, class Traits>
class ValueSequenceImpl : public Generic::SequenceIntf, public BulkRemovalIntf {
    using Crossing = ElementCrossing<T, Traits>;
    using Counters = ElementCounters<Traits>;

public:
    using Position = typename Store::Position;

    /// A position in one such sequence.
    class Iterator final : public IteratorProxy, public TrackedPosition {
    public:
        Iterator(const ValueSequenceImpl* sequence, Position position, bool current = true)
            : TrackedPosition(&sequence->registry_), sequence_(sequence), position_(position) {
            if (!current) markStale();
            Counters::iterators().inc();
        }
        ~Iterator() override { Counters::iterators().dec(); }

        Generic::Ref generic_item(Deviant) const override {
            const Store& store = owner().store_;
            if (store.isEnd(position_)) raiseSequenceError(SeqMessage::IndexOutOfBounds);
            return Crossing::toRef(store.valueAt(position_));
        }
        /// Steps stay in place at the end and at the first element.
        void generic_getNext(Deviant) override { position_ = owner().store_.next(position_); }
        void generic_getPrev(Deviant) override { position_ = owner().store_.prev(position_); }
        Generic::IteratorPtr generic_clone() const override {
            if (registry() == nullptr) raiseSequenceError(SeqMessage::StaleIterator);
            return Generic::IteratorPtr(new Iterator(sequence_, position_, isCurrent()));
        }
        bool generic_eq(const Generic::IteratorIntf* other) const override {
            const auto* same = dynamic_cast<const Iterator*>(other);
            return same != nullptr && registry() != nullptr && same->registry() == registry() &&
                   same->position_ == position_;
        }

        Position position() const noexcept { return position_; }

    private:
        /// The sequence, for an iterator that may still be used.
        const ValueSequenceImpl& owner() const {
            if (!isCurrent()) raiseSequenceError(SeqMessage::StaleIterator);
            return *sequence_;
        }
        const ValueSequenceImpl* sequence_;  // valid while registry() is not null
        Position position_;
    };

    ValueSequenceImpl() { Counters::sequences().inc(); }
    ~ValueSequenceImpl() override { Counters::sequences().dec(); }

    // Slots 1..3: the implementation is owned by its maker, not counted.
    void incRef() const override {}
    void decRef() const override {}
    int numRef() const override { return 0; }

    Generic::Ref generic_at(Deviant, std::int32_t index) const override {
        const auto i = checkIndex(index, store_.size(), IndexUse::Element);
        return Crossing::toRef(store_.at(static_cast<std::int64_t>(i)));
    }
    Generic::Ref generic_front(Deviant) const override {
        requireNotEmpty();
        return Crossing::toRef(store_.at(0));
    }
    Generic::Ref generic_back(Deviant) const override {
        requireNotEmpty();
        return Crossing::toRef(store_.at(store_.size() - 1));
    }
    Generic::IteratorPtr generic_begin(Deviant) const override { return iteratorAt(store_.begin()); }
    Generic::IteratorPtr generic_end(Deviant) const override { return iteratorAt(store_.end()); }
    void generic_clear(Deviant) override {
        registry_.invalidateAll();
        store_.clear();
    }
    std::int32_t generic_size(Deviant) const override { return static_cast<std::int32_t>(store_.size()); }
    bool generic_empty(Deviant) const override { return store_.size() == 0; }

    Generic::IteratorPtr generic_insert(Deviant, const Generic::IteratorIntf* position, Generic::Ref value) override {
        const Position where = checkedPosition(position).position();
        const T v = Crossing::fromRef(value);
        beforeInsertion();
        return iteratorAt(store_.insertBefore(where, v));
    }
    void generic_insert(Deviant, std::int32_t index, Generic::Ref value) override {
        const auto i = checkIndex(index, store_.size(), IndexUse::Insertion);
        const T v = Crossing::fromRef(value);
        beforeInsertion();
        store_.insertBefore(store_.positionAt(static_cast<std::int64_t>(i)), v);
    }
    void generic_erase(Deviant, std::int32_t index) override {
        const auto i = checkIndex(index, store_.size(), IndexUse::Element);
        eraseAt(store_.positionAt(static_cast<std::int64_t>(i)));
    }
    Generic::IteratorPtr generic_erase(Deviant, const Generic::IteratorIntf* first,
                                       const Generic::IteratorIntf* last) override {
        const Position from = checkedPosition(first).position();
        const Position to = checkedPosition(last).position();
        const std::int64_t fromIndex = store_.indexOf(from);
        const std::int64_t toIndex = store_.indexOf(to);
        if (fromIndex > toIndex) raiseSequenceError(SeqMessage::ReversedRange);
        forgetPositions(fromIndex, toIndex);
        return iteratorAt(store_.eraseRange(from, to));
    }
    Generic::IteratorPtr generic_erase(Deviant, const Generic::IteratorIntf* position) override {
        const Position at = checkedPosition(position).position();
        if (store_.isEnd(at)) raiseSequenceError(SeqMessage::EraseAtEnd);
        return iteratorAt(eraseAt(at));
    }
    void generic_pop_back(Deviant) override {
        requireNotEmpty();
        eraseAt(store_.positionAt(store_.size() - 1));
    }
    void generic_pop_front(Deviant) override {
        requireNotEmpty();
        eraseAt(store_.begin());
    }
    void generic_push_back(Deviant, Generic::Ref value) override {
        const T v = Crossing::fromRef(value);
        beforeInsertion();
        store_.insertBefore(store_.end(), v);
    }
    void generic_push_front(Deviant, Generic::Ref value) override {
        const T v = Crossing::fromRef(value);
        beforeInsertion();
        store_.insertBefore(store_.begin(), v);
    }
    void generic_replace(Deviant, std::int32_t index, Generic::Ref value) override {
        const auto i = checkIndex(index, store_.size(), IndexUse::Element);
        store_.replace(static_cast<std::int64_t>(i), Crossing::fromRef(value));
    }
    bool generic_contains(Deviant, Generic::Ref value) const override {
        return store_.contains(Crossing::fromRef(value));
    }
    const char* generic_getVplxName(bool immutable, bool, const char* defaultName) const override {
        if constexpr (Store::kNamesItself)
            return immutable ? Traits::names.immutableClass : Traits::names.mutableClass;
        else
            return defaultName;
    }

    std::int32_t removeAllEqual(Generic::Ref value) override {
        const T v = Crossing::fromRef(value);
        auto equal = [&v](const T& e) { return Traits::equal(e, v); };
        if constexpr (Store::kStablePositions) {
            registry_.invalidateIf([&](TrackedPosition& p) {
                const Position at = static_cast<Iterator&>(p).position();
                return !store_.isEnd(at) && equal(store_.valueAt(at));
            });
            return static_cast<std::int32_t>(store_.removeIf(equal));
        } else {
            const std::int64_t removed = store_.removeIf(equal);
            if (removed != 0) registry_.invalidateAll();
            return static_cast<std::int32_t>(removed);
        }
    }

    /// Read access for tests and benchmarks of the raw implementation.
    const Store& store() const noexcept { return store_; }

private:
    void requireNotEmpty() const {
        if (store_.size() == 0) raiseSequenceError(SeqMessage::SequenceEmpty);
    }

    Generic::IteratorPtr iteratorAt(Position p) const { return Generic::IteratorPtr(new Iterator(this, p)); }

    /// The iterator an insert or erase was given, refused unless it is a
    /// current position of this very sequence.
    const Iterator& checkedPosition(const Generic::IteratorIntf* given) const {
        if (given == nullptr) raiseSequenceError(SeqMessage::NullRef);
        const auto* it = dynamic_cast<const Iterator*>(given);
        if (it == nullptr) raiseSequenceError(SeqMessage::ForeignIterator);
        if (it->registry() == nullptr) raiseSequenceError(SeqMessage::StaleIterator);
        if (it->registry() != &registry_) raiseSequenceError(SeqMessage::ForeignIterator);
        if (!it->isCurrent()) raiseSequenceError(SeqMessage::StaleIterator);
        return *it;
    }

    /// A list reshuffles its slots on every insertion: earlier positions die.
    void beforeInsertion() noexcept {
        if constexpr (!Store::kStablePositions) registry_.invalidateAll();
    }

    /// Positions [fromIndex, toIndex) are about to be erased.
    void forgetPositions(std::int64_t fromIndex, std::int64_t toIndex) {
        if constexpr (Store::kStablePositions) {
            if (fromIndex == toIndex) return;
            registry_.invalidateIf([&](TrackedPosition& p) {
                const std::int64_t at = store_.indexOf(static_cast<Iterator&>(p).position());
                return at >= fromIndex && at < toIndex;
            });
        } else {
            if (fromIndex != toIndex) registry_.invalidateAll();
        }
    }

    Position eraseAt(Position at) {
        const std::int64_t index = store_.indexOf(at);
        forgetPositions(index, index + 1);
        return store_.erase(at);
    }

    mutable IteratorRegistry registry_;
    Store store_;
};

} // namespace Q7R::ValueSequenceInternal
