// values/include/q7r_bx/values/iterator_registry.h - the live positions of one
// value sequence, so that an iterator handed back by the host can be checked
// before it is used.
//
// Every iterator of a value sequence implementation links itself into its
// sequence's registry for its whole life. The sequence marks positions stale
// when a change makes them meaningless (their element erased, the list
// reshuffled, the sequence cleared) and orphans them all when it dies, so an
// iterator that outlived its sequence, belongs to another one or was
// invalidated is refused instead of dereferenced. Host thread only.
#pragma once

namespace Q7R::bx::ValueSequenceInternal {

class IteratorRegistry;

/// Base of every tracked iterator: the link into its sequence's registry and
/// the validity flag. The registry pointer becomes null when the sequence dies.
class TrackedPosition {
public:
    TrackedPosition(const TrackedPosition&) = delete;
    TrackedPosition& operator=(const TrackedPosition&) = delete;

    /// The registry of the sequence this position belongs to; null after the
    /// sequence was destroyed.
    const IteratorRegistry* registry() const noexcept { return registry_; }
    /// False once a change of the sequence made the position meaningless.
    bool isCurrent() const noexcept { return registry_ != nullptr && current_; }

protected:
    explicit TrackedPosition(IteratorRegistry* registry) noexcept;
    ~TrackedPosition();
    /// For a copy of a position that is already stale.
    void markStale() noexcept { current_ = false; }

private:
    friend class IteratorRegistry;
    IteratorRegistry* registry_;
    TrackedPosition* prev_ = nullptr;
    TrackedPosition* next_ = nullptr;
    bool current_ = true;
};

/// The registry of one sequence. Not copyable: positions point to it.
class IteratorRegistry {
public:
    IteratorRegistry() noexcept = default;
    IteratorRegistry(const IteratorRegistry&) = delete;
    IteratorRegistry& operator=(const IteratorRegistry&) = delete;
    /// Orphans every position still linked (its registry becomes null).
    ~IteratorRegistry();

    /// Marks every linked position stale.
    void invalidateAll() noexcept;

    /// Marks stale every linked position for which pred(position) is true.
    /// The positions are the iterator objects; pred downcasts them.
    template <class Pred>
    void invalidateIf(Pred&& pred) {
        for (TrackedPosition* p = head_; p != nullptr; p = p->next_)
            if (p->current_ && pred(*p)) p->current_ = false;
    }

private:
    friend class TrackedPosition;
    void link(TrackedPosition* p) noexcept;
    void unlink(TrackedPosition* p) noexcept;
    TrackedPosition* head_ = nullptr;
};

inline TrackedPosition::TrackedPosition(IteratorRegistry* registry) noexcept : registry_(registry) {
    if (registry_ != nullptr) registry_->link(this);
}

inline TrackedPosition::~TrackedPosition() {
    if (registry_ != nullptr) registry_->unlink(this);
}

inline void IteratorRegistry::link(TrackedPosition* p) noexcept {
    p->next_ = head_;
    if (head_ != nullptr) head_->prev_ = p;
    head_ = p;
}

inline void IteratorRegistry::unlink(TrackedPosition* p) noexcept {
    if (p->prev_ != nullptr) p->prev_->next_ = p->next_; else head_ = p->next_;
    if (p->next_ != nullptr) p->next_->prev_ = p->prev_;
    p->prev_ = p->next_ = nullptr;
}

inline IteratorRegistry::~IteratorRegistry() {
    for (TrackedPosition* p = head_; p != nullptr;) {
        TrackedPosition* next = p->next_;
        p->registry_ = nullptr;
        p->prev_ = p->next_ = nullptr;
        p = next;
    }
    head_ = nullptr;
}

inline void IteratorRegistry::invalidateAll() noexcept {
    for (TrackedPosition* p = head_; p != nullptr; p = p->next_) p->current_ = false;
}

} // namespace Q7R::bx::ValueSequenceInternal
