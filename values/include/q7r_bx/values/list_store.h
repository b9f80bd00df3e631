// values/include/q7r_bx/values/list_store.h - element storage of the
// list-backed value sequences: one BRIX list block of slots, each slot
// pointing to its own heap copy of the element.
//
// Knows nothing of the generic interfaces or of iterators; the sequence
// adapter (value_sequence_impl.h) puts those on top. Positions are 0-based
// element indices, so copy-on-write moves of the slot array never leave a
// position dangling; every insertion or removal makes earlier positions
// meaningless (kStablePositions is false), which the adapter enforces.
#pragma once

#include <brix/list_data.h>

#include <cstdint>
#include <memory>

namespace Q7R::ValueSequenceInternal {

template <class T, class Traits>
class ListStore {
public:
    using Position = std::int64_t;
    /// Positions do not survive insertions and removals elsewhere.
    static constexpr bool kStablePositions = false;
    /// Whether generic_getVplxName answers the element type's own class names.
    static constexpr bool kNamesItself = false;

    ListStore() noexcept = default;
    ListStore(const ListStore&) = delete;
    ListStore& operator=(const ListStore&) = delete;
    ~ListStore() { release(list_.d); }

    std::int64_t size() const noexcept { return list_.size(); }
    const T& at(std::int64_t i) const noexcept { return *element(i); }

    Position begin() const noexcept { return 0; }
    Position end() const noexcept { return size(); }
    Position positionAt(std::int64_t i) const noexcept { return i; }
    std::int64_t indexOf(Position p) const noexcept { return p; }
    bool isEnd(Position p) const noexcept { return p >= size(); }
    const T& valueAt(Position p) const noexcept { return at(p); }
    Position next(Position p) const noexcept { return p < size() ? p + 1 : p; }
    Position prev(Position p) const noexcept { return p > 0 ? p - 1 : p; }

    /// Inserts a copy of v before p; answers the new element's position (a
    /// list holds equal values side by side, so nothing is ever refused).
    Position insertBefore(Position p, const T& v) {
        makePrivate();
        auto copy = std::make_unique<T>(v);
        void** slot = p == size() ? list_.append()
                    : p == 0      ? list_.prepend()
                                  : list_.insert(static_cast<std::int32_t>(p));
        *slot = copy.release();
        return p;
    }

    /// Removes the element at p; answers the position of the one that followed.
    Position erase(Position p) {
        eraseRange(p, p + 1);
        return p;
    }

    /// Removes [first, last); answers first's index.
    Position eraseRange(Position first, Position last) {
        makePrivate();
        for (Position i = first; i < last; ++i) delete element(i);
        list_.remove(static_cast<std::int32_t>(first), static_cast<std::int32_t>(last - first));
        return first;
    }

    /// Assigns v to the element at i, which keeps its slot. Never refused.
    bool replace(std::int64_t i, const T& v) {
        makePrivate();
        *element(i) = v;
        return true;
    }

    /// Linear scan from the last element, as the element equality says.
    bool contains(const T& v) const {
        for (std::int64_t i = size(); i-- > 0;)
            if (Traits::equal(at(i), v)) return true;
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
            T* e = static_cast<T*>(slots[i]);
            if (pred(*e)) delete e; else slots[kept++] = e;
        }
        if (kept < n)
            list_.remove(static_cast<std::int32_t>(kept), static_cast<std::int32_t>(n - kept));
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
    T* element(std::int64_t i) const noexcept {
        return static_cast<T*>(*list_.at(static_cast<std::int32_t>(i)));
    }

    /// Before every write: a shared block is replaced by a private one with
    /// fresh element copies. On a failed copy the list keeps the old block.
    void makePrivate() {
        if (!list_.isShared()) return;
        BRIX::BListData::Data* old = list_.d;
        const std::int32_t n = list_.size();
        void** from = old->array + old->begin;
        list_.detach2();
        void** to = list_.begin();
        std::int32_t made = 0;
        try {
            for (; made < n; ++made) to[made] = new T(*static_cast<T*>(from[made]));
        } catch (...) {
            for (std::int32_t i = 0; i < made; ++i) delete static_cast<T*>(to[i]);
            BRIX::BListData::Data* fresh = list_.d;
            fresh->end = fresh->begin;
            list_.d = old;
            fresh->ref.deref();
            BRIX::BListData::dispose(fresh);
            throw;
        }
        release(old);
    }

    /// Drops one hold; the last hold frees the element copies, last to first,
    /// and the block.
    static void release(BRIX::BListData::Data* d) noexcept {
        if (d->ref.deref()) return;
        for (std::int32_t i = d->end; i-- > d->begin;) delete static_cast<T*>(d->array[i]);
        BRIX::BListData::dispose(d);
    }

    BRIX::BListData list_;
};

} // namespace Q7R::ValueSequenceInternal
