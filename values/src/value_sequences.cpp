// values/src/value_sequences.cpp - the storage of the value sequence
// implementations (a BRIX list of handles, a multi-index container of
// handles), the adapter that answers the generic interface from either, and
// their iterators. Compiled once for every element type: elements are
// opaque handles that the element row copies, drops, boxes and compares.
#include <q7r_bx/values/value_sequence_impl.h>

#include <q7r_bx/values/sequence_impls.h>

#include <q7r_bx/values/index_check.h>
#include <q7r_bx/values/iterator_registry.h>
#include <q7r_bx/values/node_memory.h>
#include <q7r_bx/core/messages.h>

#include <brix/list_data.h>

#include <boost/multi_index/identity.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/random_access_index.hpp>
#include <boost/multi_index_container.hpp>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Q7R::bx::ValueSequenceInternal {

namespace {

/// One handle owned until it is given to a store (release) or dropped.
class Held {
public:
    Held(const ElementRow& row, void* handle) noexcept : row_(&row), handle_(handle) {}
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() {
        if (handle_ != nullptr) row_->drop(handle_);
    }
    const void* get() const noexcept { return handle_; }
    void* release() noexcept { return std::exchange(handle_, nullptr); }

private:
    const ElementRow* row_;
    void* handle_;
};

// ---------------------------------------------------------------------------
// List storage: one BRIX list block of slots, each slot one handle.
// Positions are 0-based element indices, so copy-on-write moves of the slot
// array never leave a position dangling; every insertion or removal makes
// earlier positions meaningless (kStablePositions is false).

class ListStore {
public:
    using Position = std::int64_t;
    static constexpr bool kStablePositions = false;

    ListStore(const ElementRow& row, bool /*unique*/) noexcept : row_(row) {}
    ListStore(const ListStore&) = delete;
    ListStore& operator=(const ListStore&) = delete;
    ~ListStore() { release(list_.d); }

    std::int64_t size() const noexcept { return list_.size(); }
    const void* at(std::int64_t i) const noexcept { return element(i); }

    Position begin() const noexcept { return 0; }
    Position end() const noexcept { return size(); }
    Position positionAt(std::int64_t i) const noexcept { return i; }
    std::int64_t indexOf(Position p) const noexcept { return p; }
    bool isEnd(Position p) const noexcept { return p >= size(); }
    const void* valueAt(Position p) const noexcept { return at(p); }
    Position next(Position p) const noexcept { return p < size() ? p + 1 : p; }
    Position prev(Position p) const noexcept { return p > 0 ? p - 1 : p; }

    /// Inserts v before p; answers the new element's position (a list holds
    /// equal values side by side, so nothing is ever refused).
    Position insertBefore(Position p, Held& v) {
        makePrivate();
        void** slot = p == size() ? list_.append()
                    : p == 0      ? list_.prepend()
                                  : list_.insert(static_cast<std::int32_t>(p));
        *slot = v.release();
        return p;
    }

    Position erase(Position p) {
        eraseRange(p, p + 1);
        return p;
    }

    /// Removes [first, last); answers first's index.
    Position eraseRange(Position first, Position last) {
        makePrivate();
        std::vector<void*> leaving(list_.begin() + first, list_.begin() + last);
        list_.remove(static_cast<std::int32_t>(first), static_cast<std::int32_t>(last - first));
        for (void* handle : leaving) row_.drop(handle);
        return first;
    }

    /// Puts v at i in place of the element there. Never refused.
    bool replace(std::int64_t i, Held& v) {
        makePrivate();
        void*& slot = *list_.at(static_cast<std::int32_t>(i));
        void* old = std::exchange(slot, v.release());
        row_.drop(old);
        return true;
    }

    /// Linear scan from the last element, as the element equality says.
    bool contains(const void* v) const {
        for (std::int64_t i = size(); i-- > 0;)
            if (handleEqual(row_, at(i), v)) return true;
        return false;
    }

    /// Removes every element for which pred is true in one pass, keeping the
    /// others in order; answers how many were removed.
    template <class Pred>
    std::int64_t removeIf(Pred&& pred) {
        makePrivate();
        void** slots = list_.begin();
        const std::int64_t n = size();
        std::int64_t kept = 0;
        for (std::int64_t i = 0; i < n; ++i) {
            void* e = slots[i];
            if (pred(e)) row_.drop(e);
            else slots[kept++] = e;
        }
        if (kept < n) list_.remove(static_cast<std::int32_t>(kept), static_cast<std::int32_t>(n - kept));
        return n - kept;
    }

    /// Back to the global empty block.
    void clear() noexcept {
        if (list_.d == &BRIX::BListData::shared_null) return;
        BRIX::BListData::shared_null.ref.ref();
        BRIX::BListData::Data* old = list_.d;
        list_.d = &BRIX::BListData::shared_null;
        release(old);
    }

private:
    void* element(std::int64_t i) const noexcept { return *list_.at(static_cast<std::int32_t>(i)); }

    /// Before every write: a shared block is replaced by a private one with
    /// fresh handles. On a failed copy the list keeps the old block.
    void makePrivate() {
        if (!list_.isShared()) return;
        BRIX::BListData::Data* old = list_.d;
        const std::int32_t n = list_.size();
        void** from = old->array + old->begin;
        list_.detach2();
        void** to = list_.begin();
        std::int32_t made = 0;
        try {
            for (; made < n; ++made) to[made] = row_.copy(from[made]);
        } catch (...) {
            for (std::int32_t i = 0; i < made; ++i) row_.drop(to[i]);
            BRIX::BListData::Data* fresh = list_.d;
            fresh->end = fresh->begin;
            list_.d = old;
            fresh->ref.deref();
            BRIX::BListData::dispose(fresh);
            throw;
        }
        release(old);
    }

    /// Drops one hold; the last hold gives the handles back, last to first,
    /// and frees the block.
    void release(BRIX::BListData::Data* d) const noexcept {
        if (d->ref.deref()) return;
        for (std::int32_t i = d->end; i-- > d->begin;) row_.drop(d->array[i]);
        BRIX::BListData::dispose(d);
    }

    const ElementRow& row_;
    BRIX::BListData list_;
};

// ---------------------------------------------------------------------------
// Multi-index storage: the handles in sequence order (random access) and
// ordered by the row's order; one container for unique and non-unique
// sequences alike (uniqueness is checked before a change). Positions are
// container entries: they survive changes elsewhere in the sequence
// (kStablePositions) and die with their element. Leaving elements are given
// back after the container is consistent again, in position order.

struct Entry {
    void* handle;
};

struct EntryLess {
    const ElementRow* row;
    bool operator()(const Entry& a, const Entry& b) const {
        return handleLess(*row, a.handle, b.handle);
    }
};

using Container = boost::multi_index_container<
    Entry, boost::multi_index::indexed_by<
               boost::multi_index::random_access<>,
               boost::multi_index::ordered_non_unique<boost::multi_index::identity<Entry>, EntryLess>>,
    NodeAllocator<Entry>>;

class MultiIndexStore {
    using Sequenced = Container::nth_index<0>::type;
    using ByValue = Container::nth_index<1>::type;

public:
    using Position = Sequenced::const_iterator;
    static constexpr bool kStablePositions = true;

    MultiIndexStore(const ElementRow& row, bool unique)
        : row_(row),
          unique_(unique),
          items_(Container::ctor_args_list(
              Sequenced::ctor_args(),
              ByValue::ctor_args(boost::multi_index::identity<Entry>(), EntryLess{&row}))) {}
    MultiIndexStore(const MultiIndexStore&) = delete;
    MultiIndexStore& operator=(const MultiIndexStore&) = delete;
    ~MultiIndexStore() {
        try {
            clear();
        } catch (...) {
            for (const Entry& e : seq()) row_.drop(e.handle);  // no room for the ordered release
            items_.clear();
        }
    }

    std::int64_t size() const noexcept { return static_cast<std::int64_t>(items_.size()); }
    /// One load: the handle of element i from the handles in order.
    const void* at(std::int64_t i) const noexcept { return order_[static_cast<std::size_t>(i)]; }

    Position begin() const noexcept { return seq().begin(); }
    Position end() const noexcept { return seq().end(); }
    Position positionAt(std::int64_t i) const noexcept { return seq().begin() + i; }
    std::int64_t indexOf(Position p) const noexcept { return p - seq().begin(); }
    bool isEnd(Position p) const noexcept { return p == seq().end(); }
    const void* valueAt(Position p) const noexcept { return p->handle; }
    Position next(Position p) const noexcept { return p == seq().end() ? p : std::next(p); }
    Position prev(Position p) const noexcept { return p == seq().begin() ? p : std::prev(p); }

    /// Inserts v before p; when unique and an equivalent value is held,
    /// nothing is added and the held element's position is answered.
    Position insertBefore(Position p, Held& v) {
        if (unique_) {
            auto found = find(v.get());
            if (found != byValue().end()) return items_.project<0>(found);
        }
        // Room for the handle first: once the container holds the element,
        // nothing may fail before the handles in order hold it too.
        if (order_.size() == order_.capacity()) order_.reserve(std::max<std::size_t>(16, 2 * order_.capacity()));
        const auto index = static_cast<std::ptrdiff_t>(indexOf(p));
        auto added = mseq().push_back(Entry{const_cast<void*>(v.get())});
        void* handle = v.release();
        if (p != seq().end()) mseq().relocate(p, added.first);
        order_.insert(order_.begin() + index, handle);
        return added.first;
    }

    Position erase(Position p) {
        void* leaving = p->handle;
        const auto index = static_cast<std::ptrdiff_t>(indexOf(p));
        Position after = mseq().erase(p);
        order_.erase(order_.begin() + index);
        row_.drop(leaving);
        return after;
    }

    Position eraseRange(Position first, Position last) {
        std::vector<void*> leaving;
        leaving.reserve(static_cast<std::size_t>(std::distance(first, last)));
        for (Position p = first; p != last; ++p) leaving.push_back(p->handle);
        const auto from = static_cast<std::ptrdiff_t>(indexOf(first));
        const auto to = static_cast<std::ptrdiff_t>(indexOf(last));
        Position after = mseq().erase(first, last);
        order_.erase(order_.begin() + from, order_.begin() + to);
        for (void* handle : leaving) row_.drop(handle);
        return after;
    }

    /// Puts v at i in place of the element there; false (nothing changed)
    /// when unique and v is equivalent to another element.
    bool replace(std::int64_t i, Held& v) {
        const Position at = positionAt(i);
        if (unique_) {
            const auto range = byValue().equal_range(Entry{const_cast<void*>(v.get())});
            for (auto it = range.first; it != range.second; ++it)
                if (items_.project<0>(it) != at) return false;
        }
        void* old = at->handle;
        mseq().replace(at, Entry{const_cast<void*>(v.get())});
        order_[static_cast<std::size_t>(i)] = v.release();
        row_.drop(old);
        return true;
    }

    bool contains(const void* v) const { return find(v) != byValue().end(); }

    /// Removes every element for which pred is true in one pass over the
    /// sequence, keeping the others in order; answers how many went.
    template <class Pred>
    std::int64_t removeIf(Pred&& pred) {
        std::vector<void*> leaving;
        leaving.reserve(items_.size());
        // The handles in order follow whatever the container kept, also
        // when a comparison raised half-way.
        struct Resync {
            MultiIndexStore& store;
            ~Resync() { store.resyncOrder(); }
        } resync{*this};
        mseq().remove_if([&](const Entry& e) {
            if (!pred(e.handle)) return false;
            leaving.push_back(e.handle);
            return true;
        });
        for (void* handle : leaving) row_.drop(handle);
        return static_cast<std::int64_t>(leaving.size());
    }

    void clear() {
        std::vector<void*> leaving;
        leaving.reserve(items_.size());
        for (const Entry& e : seq()) leaving.push_back(e.handle);
        items_.clear();
        order_.clear();
        for (void* handle : leaving) row_.drop(handle);
    }

private:
    /// The handles in order again from the container, which holds no more
    /// elements than before (no allocation).
    void resyncOrder() noexcept {
        order_.clear();
        for (const Entry& e : seq()) order_.push_back(e.handle);
    }

    const Sequenced& seq() const noexcept { return items_.get<0>(); }
    Sequenced& mseq() noexcept { return items_.get<0>(); }
    const ByValue& byValue() const noexcept { return items_.get<1>(); }

    ByValue::const_iterator find(const void* v) const {
        const Entry key{const_cast<void*>(v)};
        auto it = byValue().lower_bound(key);
        return it != byValue().end() && !EntryLess{&row_}(key, *it) ? it : byValue().end();
    }

    const ElementRow& row_;
    bool unique_;
    Container items_;
    /// The elements' handles in sequence order, beside the container: a
    /// read by position is one load here instead of the index array and
    /// then the node (which only the positions and the order need).
    std::vector<void*, NodeAllocator<void*>> order_;
};

} // namespace

// ---------------------------------------------------------------------------
// The adapter: the generic interface over one store.

class ErasedSequence::Core {
public:
    virtual ~Core() = default;
#define Q7RBX_CORE_OPERATION(Result, name, parameters, arguments, qualifier) \
    virtual Result name parameters qualifier = 0;
    Q7R_GENERIC_SEQUENCE_OPERATIONS(Q7RBX_CORE_OPERATION)
#undef Q7RBX_CORE_OPERATION
    virtual bool generic_empty(Deviant deviant) const = 0;
    virtual std::int32_t removeAllEqual(Generic::Ref value, BulkRemovalIntf::HandleEquality equal) = 0;
};

namespace {

template <class Store>
class StoreCore final : public ErasedSequence::Core {
public:
    using Position = typename Store::Position;

    /// A position in one such sequence.
    class Iterator final : public IteratorProxy, public TrackedPosition, public CheckedStepIntf {
    public:
        Iterator(const StoreCore* sequence, Position position, bool current = true)
            : TrackedPosition(&sequence->registry_), sequence_(sequence), row_(sequence->row_),
              position_(position) {
            if (!current) markStale();
            row_.liveIterators().inc();
        }
        ~Iterator() override { row_.liveIterators().dec(); }

        Generic::Ref generic_item(Deviant) const override {
            const Store& store = owner().store_;
            if (store.isEnd(position_)) bx::raise(bx::Msg::IndexOutOfBounds);
            return row_.toRef(store.valueAt(position_));
        }
        /// Steps stay in place at the end and at the first element.
        void generic_getNext(Deviant) override { position_ = owner().store_.next(position_); }
        void generic_getPrev(Deviant) override { position_ = owner().store_.prev(position_); }
        bool stepIfMoves(bool forward) override {
            const Store& store = owner().store_;
            const Position to = forward ? store.next(position_) : store.prev(position_);
            if (to == position_) return false;
            position_ = to;
            return true;
        }
        Generic::IteratorPtr generic_clone() const override {
            if (registry() == nullptr) bx::raise(bx::Msg::StaleIterator);
            return Generic::IteratorPtr(new Iterator(sequence_, position_, isCurrent()));
        }
        bool generic_eq(const Generic::IteratorIntf* other) const override {
            // The class is final: its own type says it all, without a cast.
            if (other == nullptr || typeid(*other) != typeid(Iterator)) return false;
            const auto* same = static_cast<const Iterator*>(other);
            return registry() != nullptr && same->registry() == registry() && same->position_ == position_;
        }

        Position position() const noexcept { return position_; }

    private:
        /// The sequence, for an iterator that may still be used.
        const StoreCore& owner() const {
            if (!isCurrent()) bx::raise(bx::Msg::StaleIterator);
            return *sequence_;
        }
        const StoreCore* sequence_;  // valid while registry() is not null
        const ElementRow& row_;
        Position position_;
    };

    StoreCore(const ElementRow& row, bool unique, bool namesItself)
        : row_(row), namesItself_(namesItself), store_(row, unique) {}

    Generic::Ref generic_at(Deviant, std::int32_t index) const override { return row_.toRef(handleAt(index)); }
    const void* handleAt(std::int32_t index) const {
        const auto i = checkIndex(index, store_.size(), IndexUse::Element);
        return store_.at(static_cast<std::int64_t>(i));
    }
    /// handleAt of a core known to be of this kind.
    static const void* handleAtOf(const ErasedSequence::Core* core, std::int32_t index) {
        return static_cast<const StoreCore*>(core)->handleAt(index);
    }
    Generic::Ref generic_front(Deviant) const override {
        requireNotEmpty();
        return row_.toRef(store_.at(0));
    }
    Generic::Ref generic_back(Deviant) const override {
        requireNotEmpty();
        return row_.toRef(store_.at(store_.size() - 1));
    }
    Generic::IteratorPtr generic_begin(Deviant) const override { return iteratorAt(store_.begin()); }
    Generic::IteratorPtr generic_end(Deviant) const override { return iteratorAt(store_.end()); }
    void generic_clear(Deviant) override {
        // A multi-index end position (the container's own) outlives the
        // elements: an end iterator stays valid as long as the sequence.
        if constexpr (Store::kStablePositions)
            registry_.invalidateIf([&](TrackedPosition& p) { return !store_.isEnd(static_cast<Iterator&>(p).position()); });
        else
            registry_.invalidateAll();
        store_.clear();
    }
    std::int32_t generic_size(Deviant) const override { return static_cast<std::int32_t>(store_.size()); }
    bool generic_empty(Deviant) const override { return store_.size() == 0; }

    Generic::IteratorPtr generic_insert(Deviant, const Generic::IteratorIntf* position, Generic::Ref value) override {
        const Position where = checkedPosition(position).position();
        Held v = adopt(value);
        beforeInsertion();
        return iteratorAt(store_.insertBefore(where, v));
    }
    void generic_insert(Deviant, std::int32_t index, Generic::Ref value) override {
        const auto i = checkIndex(index, store_.size(), IndexUse::Insertion);
        Held v = adopt(value);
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
        if (fromIndex > toIndex) bx::raise(bx::Msg::ReversedRange);
        forgetPositions(fromIndex, toIndex);
        return iteratorAt(store_.eraseRange(from, to));
    }
    Generic::IteratorPtr generic_erase(Deviant, const Generic::IteratorIntf* position) override {
        const Position at = checkedPosition(position).position();
        if (store_.isEnd(at)) bx::raise(bx::Msg::EraseAtEnd);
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
        Held v = adopt(value);
        beforeInsertion();
        store_.insertBefore(store_.end(), v);
    }
    void generic_push_front(Deviant, Generic::Ref value) override {
        Held v = adopt(value);
        beforeInsertion();
        store_.insertBefore(store_.begin(), v);
    }
    void generic_replace(Deviant, std::int32_t index, Generic::Ref value) override {
        const auto i = checkIndex(index, store_.size(), IndexUse::Element);
        Held v = adopt(value);
        store_.replace(static_cast<std::int64_t>(i), v);
    }
    bool generic_contains(Deviant, Generic::Ref value) const override {
        const Held v = adopt(value);
        return store_.contains(v.get());
    }
    const char* generic_getVplxName(bool immutable, bool, const char* defaultName) const override {
        const char* own = immutable ? row_.immutableClass : row_.mutableClass;
        return namesItself_ && own != nullptr ? own : defaultName;
    }

    std::int32_t removeAllEqual(Generic::Ref value, BulkRemovalIntf::HandleEquality byValue) override {
        const Held held = adopt(value);
        const void* v = held.get();
        if (byValue != nullptr) return removeWhere([byValue, v](const void* e) { return byValue(e, v); });
        return removeWhere([this, v](const void* e) { return handleEqual(row_, e, v); });
    }

private:
    /// Removes every element whose handle `equal` holds in one pass; the
    /// positions at them (for a list: all, when anything went) go stale.
    template <class Equal>
    std::int32_t removeWhere(const Equal& equal) {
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

    Held adopt(const Generic::Ref& value) const { return Held(row_, row_.adopt(value)); }

    void requireNotEmpty() const {
        if (store_.size() == 0) bx::raise(bx::Msg::SequenceEmpty);
    }

    Generic::IteratorPtr iteratorAt(Position p) const { return Generic::IteratorPtr(new Iterator(this, p)); }

    /// The iterator an insert or erase was given, refused unless it is a
    /// current position of this very sequence.
    const Iterator& checkedPosition(const Generic::IteratorIntf* given) const {
        if (given == nullptr) bx::raise(bx::Msg::NullRef);
        const auto* it = dynamic_cast<const Iterator*>(given);
        if (it == nullptr) bx::raise(bx::Msg::ForeignIterator);
        if (it->registry() == nullptr) bx::raise(bx::Msg::StaleIterator);
        if (it->registry() != &registry_) bx::raise(bx::Msg::ForeignIterator);
        if (!it->isCurrent()) bx::raise(bx::Msg::StaleIterator);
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

    const ElementRow& row_;
    const bool namesItself_;
    // Declared before the store: positions are orphaned after the elements went.
    mutable IteratorRegistry registry_;
    Store store_;
};

std::unique_ptr<ErasedSequence::Core> makeCore(const ElementRow& row, bool list, bool unique) {
    if (list) return std::make_unique<StoreCore<ListStore>>(row, false, false);
    return std::make_unique<StoreCore<MultiIndexStore>>(row, unique, true);
}

} // namespace

CheckedStepIntf* checkedStepOf(Generic::IteratorIntf& iterator) {
    // The family's own iterators are final classes: their type says it all.
    const std::type_info& type = typeid(iterator);
    if (type == typeid(StoreCore<MultiIndexStore>::Iterator))
        return static_cast<StoreCore<MultiIndexStore>::Iterator*>(&iterator);
    if (type == typeid(StoreCore<ListStore>::Iterator)) return static_cast<StoreCore<ListStore>::Iterator*>(&iterator);
    return dynamic_cast<CheckedStepIntf*>(&iterator);
}

const std::type_info* const kOwnIteratorTypes[2] = {&typeid(StoreCore<MultiIndexStore>::Iterator),
                                                     &typeid(StoreCore<ListStore>::Iterator)};

ErasedSequence::ErasedSequence(const ElementRow& row, Storage storage)
    : row_(row),
      core_(makeCore(row, storage == Storage::List, storage == Storage::UniqueMultiIndex)),
      handleAt_(storage == Storage::List ? &StoreCore<ListStore>::handleAtOf : &StoreCore<MultiIndexStore>::handleAtOf) {
    row_.liveSequences().inc();
}

ErasedSequence::~ErasedSequence() {
    core_.reset();
    row_.liveSequences().dec();
}

#define Q7RBX_FORWARD_OPERATION(Result, name, parameters, arguments, qualifier) \
    Result ErasedSequence::name parameters qualifier { return core_->name arguments; }
Q7R_GENERIC_SEQUENCE_OPERATIONS(Q7RBX_FORWARD_OPERATION)
#undef Q7RBX_FORWARD_OPERATION

bool ErasedSequence::generic_empty(Deviant deviant) const { return core_->generic_empty(deviant); }


std::int32_t ErasedSequence::removeAllEqual(Generic::Ref value, HandleEquality equal) {
    return core_->removeAllEqual(std::move(value), equal);
}

void checkCreationRequest(const SequenceCreationRequest& request) {
    if (request.kind == BLIST && request.aIsUnique) bx::raise(bx::Msg::BlistUnique);
    if (request.kind != BLIST && request.kind != MULTI_INDEX) bx::raise(bx::Msg::UnknownKind);
}

Generic::SequenceIntf* finishCreation(std::unique_ptr<Generic::SequenceIntf> made,
                                      const SequenceCreationRequest& request) {
    if (made == nullptr) bx::raise(bx::Msg::NotCreated);
    if (!request.aIsReferenceCounted) return made.release();
    auto* proxy = new GenericReferenceCountingSequenceProxy(made.get());
    made.release();
    return proxy;
}

} // namespace Q7R::bx::ValueSequenceInternal
