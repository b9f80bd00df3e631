// platform/q7r/src/sequences.cpp - the sequences the library hands out: live
// views of an object's multi-valued slot, and plain lists for query results,
// with one index-based iterator for both.
#include "q7r/model_core.h"
#include "q7r/q7r.h"

#include <zr/live_counts.h>

#include <algorithm>
#include <memory>

namespace Q7R {
namespace internal {
namespace {

// Each counter is raised in a constructor and lowered in the matching destructor, so it gives the
// number of sequences or iterators alive now. Any new constructor of these two classes must keep
// the pair balanced.
zr::LiveCounter gSequences("q7r.sequences");
zr::LiveCounter gIterators("q7r.iterators");

constexpr const char* kIndexNegative = "sequence index must be positive";
constexpr const char* kIndexOutOfBounds = "sequence index out of bounds";
constexpr const char* kEmpty = "sequence is empty";
constexpr const char* kStale = "iterator is no longer valid: its sequence has changed or is gone";

/// The elements an iterator saw when it was made, each held, so that none
/// can go away and another take its address; shared by the iterator's clones.
using Seen = std::shared_ptr<const std::vector<Generic::Ref>>;

/// Shared index checks; `allowEnd` admits the size (insertion appends).
void checkIndex(std::int32_t index, std::int32_t size, bool allowEnd) {
    if (index < 0) q7rAssertAlways(kIndexNegative);
    // With size 3, indexes 0 to 2 name an element, and 3 passes only with `allowEnd`. On an empty
    // list only an insertion at 0 passes. Callers run this before any iterator arithmetic, which
    // would be undefined outside the list.
    if (index > size || (!allowEnd && index == size)) q7rAssertAlways(kIndexOutOfBounds);
}

/// The common frame of the library's sequences: every operation reads the
/// current elements (`load`) and writes a whole new list (`store`), so the
/// two kinds differ only in where the elements live.
class IndexedSequence : public SequenceProxy {
public:
    IndexedSequence() { gSequences.inc(); }
    ~IndexedSequence() override { gSequences.dec(); }

    // Answers a list of the caller's own: editing it changes nothing until it is handed to
    // `store`.
    virtual std::vector<Generic::Ref> load(Deviant deviant) const = 0;
    // May refuse by raising. The operations below do their index and emptiness checks first, so
    // those faults are told before a read-only one.
    virtual void store(Deviant deviant, std::vector<Generic::Ref> elements) = 0;
    // Decides both `generic_contains` and whether an iterator has gone stale, so it must answer
    // for null elements instead of raising.
    virtual bool sameElement(const Generic::Ref& a, const Generic::Ref& b) const = 0;

    Generic::Ref generic_at(Deviant d, std::int32_t index) const override {
        // Loads the whole list to read one element. An iterator's `generic_item` loads it once
        // more for its stale check, so a walk over n elements costs in the order of n * n steps.
        auto e = load(d);
        checkIndex(index, static_cast<std::int32_t>(e.size()), false);
        return e[static_cast<std::size_t>(index)];
    }
    Generic::Ref generic_front(Deviant d) const override {
        auto e = load(d);
        // `front()` of an empty vector is undefined, so emptiness has to be ruled out first.
        if (e.empty()) q7rAssertAlways(kEmpty);
        return e.front();
    }
    Generic::Ref generic_back(Deviant d) const override {
        auto e = load(d);
        if (e.empty()) q7rAssertAlways(kEmpty);
        return e.back();
    }
    Generic::IteratorPtr generic_begin(Deviant d) const override;
    Generic::IteratorPtr generic_end(Deviant d) const override;
    // Goes through `store` even when nothing is there to remove, so a read-only sequence refuses
    // it also when empty.
    void generic_clear(Deviant d) override { store(d, {}); }
    std::int32_t generic_size(Deviant d) const override { return static_cast<std::int32_t>(load(d).size()); }
    Generic::IteratorPtr generic_insert(Deviant d, const Generic::IteratorIntf* position, Generic::Ref value) override;
    void generic_insert(Deviant d, std::int32_t index, Generic::Ref value) override {
        auto e = load(d);
        checkIndex(index, static_cast<std::int32_t>(e.size()), true);
        // An index equal to the size makes this an append: inserting X at 2 into A, B gives A, B,
        // X.
        e.insert(e.begin() + index, std::move(value));
        store(d, std::move(e));
    }
    void generic_erase(Deviant d, std::int32_t index) override {
        auto e = load(d);
        checkIndex(index, static_cast<std::int32_t>(e.size()), false);
        e.erase(e.begin() + index);
        store(d, std::move(e));
    }
    Generic::IteratorPtr generic_erase(Deviant d, const Generic::IteratorIntf* first,
                                       const Generic::IteratorIntf* last) override;
    Generic::IteratorPtr generic_erase(Deviant d, const Generic::IteratorIntf* position) override;
    void generic_pop_back(Deviant d) override {
        auto e = load(d);
        if (e.empty()) q7rAssertAlways(kEmpty);
        e.pop_back();
        store(d, std::move(e));
    }
    void generic_pop_front(Deviant d) override {
        auto e = load(d);
        if (e.empty()) q7rAssertAlways(kEmpty);
        e.erase(e.begin());
        store(d, std::move(e));
    }
    void generic_push_back(Deviant d, Generic::Ref value) override {
        auto e = load(d);
        e.push_back(std::move(value));
        store(d, std::move(e));
    }
    void generic_push_front(Deviant d, Generic::Ref value) override {
        auto e = load(d);
        e.insert(e.begin(), std::move(value));
        store(d, std::move(e));
    }
    // `SlotSequence` does not override this one: replacing an element of a slot hands the whole
    // list to `store`, unlike an insertion or removal by index.
    void generic_replace(Deviant d, std::int32_t index, Generic::Ref value) override {
        auto e = load(d);
        checkIndex(index, static_cast<std::int32_t>(e.size()), false);
        e[static_cast<std::size_t>(index)] = std::move(value);
        store(d, std::move(e));
    }
    bool generic_contains(Deviant d, Generic::Ref value) const override {
        auto e = load(d);
        // On an empty sequence `sameElement` is never asked, so `value` is not converted or
        // checked at all.
        return std::any_of(e.begin(), e.end(), [&](const Generic::Ref& x) { return sameElement(x, value); });
    }
    const char* generic_getVplxName(bool, bool, const char* defaultName) const override { return defaultName; }

    /// Position of an iterator of this sequence; raises for a foreign one
    /// and for one whose sequence changed since it was made.
    std::int32_t positionOf(Deviant d, const Generic::IteratorIntf* it) const;

    /// The elements as they are now, each held (see Seen).
    Seen snapshot(Deviant d) const {
        // Refs that `toRef` makes for objects have no manager and hold nothing, so they are
        // exchanged here for counted ones. Null Refs have no object to hold and stay as they are.
        auto e = load(d);
        for (Generic::Ref& r : e)
            if (r.manager() == nullptr && !r.isNull())
                r = Generic::makeCountedRef(static_cast<ReferenceCountingIntf*>(r.value()), r.deviant());
        return std::make_shared<const std::vector<Generic::Ref>>(std::move(e));
    }
    /// Raises kStale unless the elements are still those of `seen`. The
    /// elements live in the object (or list) and change through any view,
    /// setter or undo, so a position taken earlier can denote another element
    /// by now: such an iterator is refused, never used.
    void checkUnchanged(Deviant d, const Seen& seen) const {
        // The comparison is by content and order, not by a count of changes. For an iterator made
        // over A, B, removing B makes it stale, and putting the same B back makes it usable again.
        // Swapping A and B makes it stale although the size is the same.
        const auto e = load(d);
        // Equal sizes are also what keeps the index into `seen` in range in the loop below.
        if (e.size() != seen->size()) q7rAssertAlways(kStale);
        for (std::size_t i = 0; i < e.size(); ++i)
            if (!sameElement(e[i], (*seen)[i])) q7rAssertAlways(kStale);
    }
};

/// An index into an IndexedSequence; holds one reference of its sequence so
/// that it stays usable whatever the script does with the sequence. It keeps
/// the elements it was made over: once they change (an insertion or removal
/// anywhere, through any view of the same elements) it is stale and every use
/// but comparison is refused.
class IndexIterator : public IteratorProxy {
public:
    IndexIterator(const IndexedSequence* sequence, std::int32_t position, Seen seen)
        : sequence_(sequence), position_(position), seen_(std::move(seen)) {
        // Paired with the `decRef` in the destructor. The member is a plain pointer, so without
        // this count the sequence could be deleted under the iterator.
        sequence_->incRef();
        gIterators.inc();
    }
    ~IndexIterator() override {
        // This may delete the sequence, so nothing after it may use `sequence_`.
        sequence_->decRef();
        gIterators.dec();
    }

    Generic::Ref generic_item(Deviant d) const override {
        // The elements are read in the deviant passed now, not the one the iterator was made in.
        // If the two show different elements, the iterator counts as stale there.
        sequence_->checkUnchanged(d, seen_);
        // At the end position this raises: the index equals the size, which `generic_at` does not
        // admit.
        return sequence_->generic_at(d, position_);
    }
    void generic_getNext(Deviant d) override {
        sequence_->checkUnchanged(d, seen_);
        // Positions run from 0 to the size, the end included. Over two elements the iterator can
        // step 0, 1, 2, and the next step is refused with the position left at 2. `seen_` has the
        // current size here, because the check above has passed.
        if (position_ >= static_cast<std::int32_t>(seen_->size())) q7rAssertAlways(kIndexOutOfBounds);
        ++position_;
    }
    void generic_getPrev(Deviant d) override {
        sequence_->checkUnchanged(d, seen_);
        if (position_ <= 0) q7rAssertAlways(kIndexOutOfBounds);
        --position_;
    }
    Generic::IteratorPtr generic_clone() const override {
        // The clone takes its own reference of the sequence but shares the elements seen and takes
        // no new snapshot, so a clone of a stale iterator is stale too.
        return Generic::IteratorPtr(new IndexIterator(sequence_, position_, seen_));
    }
    bool generic_eq(const Generic::IteratorIntf* other) const override {
        // A null or foreign iterator gives a null cast and so compares unequal. Equality asks for
        // the same sequence object: iterators of two separate views of one slot differ even at the
        // same position.
        const auto* o = dynamic_cast<const IndexIterator*>(other);
        return o != nullptr && o->sequence_ == sequence_ && o->position_ == position_;
    }

    const IndexedSequence* sequence() const noexcept { return sequence_; }
    std::int32_t position() const noexcept { return position_; }
    const Seen& seen() const noexcept { return seen_; }

private:
    const IndexedSequence* sequence_;
    std::int32_t position_;
    Seen seen_;
};

Generic::IteratorPtr IndexedSequence::generic_begin(Deviant d) const {
    // On an empty sequence this position is also the end, so begin and end compare equal and a
    // loop does not start.
    return Generic::IteratorPtr(new IndexIterator(this, 0, snapshot(d)));
}
Generic::IteratorPtr IndexedSequence::generic_end(Deviant d) const {
    Seen seen = snapshot(d);
    // The end position comes from the snapshot itself, not from a second load, so the two cannot
    // disagree. It is read before `seen` is moved away.
    const auto size = static_cast<std::int32_t>(seen->size());
    return Generic::IteratorPtr(new IndexIterator(this, size, std::move(seen)));
}

std::int32_t IndexedSequence::positionOf(Deviant d, const Generic::IteratorIntf* it) const {
    const auto* i = dynamic_cast<const IndexIterator*>(it);
    // The cast is null both for a null pointer and for an iterator of another class, so the two
    // raise the same error.
    if (i == nullptr) throwNullRef();
    // Must precede the stale check, which would otherwise compare this sequence's elements with
    // those of another one.
    if (i->sequence() != this) q7rAssertAlways("The iterator belongs to another sequence");
    checkUnchanged(d, i->seen());
    return i->position();
}

Generic::IteratorPtr IndexedSequence::generic_insert(Deviant d, const Generic::IteratorIntf* position,
                                                     Generic::Ref value) {
    std::int32_t at = positionOf(d, position);
    // Calls the virtual overload by index, so a writable slot inserts just this value. An end
    // iterator gives the size as index and so appends.
    generic_insert(d, at, std::move(value));
    // The insertion has changed the elements, so the iterator passed in no longer matches them.
    // The caller goes on with this one, made over a fresh snapshot at the same index.
    return Generic::IteratorPtr(new IndexIterator(this, at, snapshot(d)));
}

Generic::IteratorPtr IndexedSequence::generic_erase(Deviant d, const Generic::IteratorIntf* first,
                                                    const Generic::IteratorIntf* last) {
    std::int32_t a = positionOf(d, first), b = positionOf(d, last);
    auto e = load(d);
    // The range is half open: erasing from 1 to 3 in A, B, C, D leaves A, D, and the result stands
    // at 1, on D. Equal ends remove nothing but still store the list; a reversed range is refused.
    if (a < 0 || b < a || b > static_cast<std::int32_t>(e.size())) q7rAssertAlways(kIndexOutOfBounds);
    e.erase(e.begin() + a, e.begin() + b);
    store(d, std::move(e));
    return Generic::IteratorPtr(new IndexIterator(this, a, snapshot(d)));
}

Generic::IteratorPtr IndexedSequence::generic_erase(Deviant d, const Generic::IteratorIntf* position) {
    std::int32_t at = positionOf(d, position);
    // An end iterator passes `positionOf` but is refused here, because its index equals the size.
    // After the last element is erased, the iterator returned is the end.
    generic_erase(d, at);
    return Generic::IteratorPtr(new IndexIterator(this, at, snapshot(d)));
}

// ---- element conversion between slot values and Refs ----

Generic::Ref toRef(const PropertyInfo& p, const Value& v) {
    // The kind decides which alternative of the variant is read. `std::get` throws if the slot
    // value holds another one, so kind and value must agree.
    switch (p.kind) {
    case ValueKind::Boolean: return Generic::makeValueRef(Boolean(std::get<bool>(v)));
    case ValueKind::Integer: return Generic::makeValueRef(Integer(static_cast<std::int32_t>(std::get<std::int64_t>(v))));
    case ValueKind::UnlimitedNatural:
        return Generic::makeValueRef(UnlimitedNatural(static_cast<std::uint32_t>(std::get<std::int64_t>(v))));
    case ValueKind::Enumeration: {
        auto n = static_cast<int>(std::get<std::int64_t>(v));
        std::string_view t = p.typeName;
// Expands to one comparison per kind in `Q7R_KINDS`: the slot holds just a number, and the
// property's type name picks the class that wraps it. A type name not in the list falls through to
// a plain Integer.
#define Q7R_KIND_REF(Kind, ...) \
    if (t == #Kind) return Generic::makeValueRef(Kind(n));
        Q7R_KINDS(Q7R_KIND_REF)
#undef Q7R_KIND_REF
        return Generic::makeValueRef(Integer(n));
    }
    case ValueKind::Real: return Generic::makeValueRef(Real(std::get<double>(v)));
    case ValueKind::Double: return Generic::makeValueRef(Double(std::get<double>(v)));
    case ValueKind::Single: return Generic::makeValueRef(Single(static_cast<float>(std::get<double>(v))));
    case ValueKind::String:
    case ValueKind::Structured: return Generic::makeValueRef(String(std::get<std::string>(v)));
    case ValueKind::Reference: {
        // The null manager marks the Ref as borrowed: no reference is taken, so whoever keeps it
        // longer must count it, as `snapshot` and `ListSequence::store` do. The pointer is cast to
        // ReferenceCountingIntf first, the type `fromRef` and `sameElement` cast it back to.
        ObjectBase* o = std::get<SlotRef>(v).get();
        return Generic::Ref(static_cast<ReferenceCountingIntf*>(o), Deviant(), nullptr);
    }
    }
    return Generic::Ref();
}

// The reverse of `toRef`, and the place where values bound for a slot are checked. Null is refused
// for every kind, so comparisons must deal with null before they call this.
Value fromRef(const PropertyInfo& p, const Generic::Ref& r) {
    if (r.isNull()) q7rAssertAlways((std::string("null object while inserting into ") + p.name).c_str());
    switch (p.kind) {
    case ValueKind::Boolean: return Generic::valueOf<Boolean>(r).value();
    case ValueKind::Integer: return static_cast<std::int64_t>(Generic::valueOf<Integer>(r).value());
    case ValueKind::UnlimitedNatural: return static_cast<std::int64_t>(Generic::valueOf<UnlimitedNatural>(r).value());
    case ValueKind::Enumeration: {
        std::string_view t = p.typeName;
// The same chain over the type name as in `toRef`, with the same Integer fallback, so an
// enumeration value comes back as the number it was made from. The two must change together.
#define Q7R_KIND_VAL(Kind, ...) \
    if (t == #Kind) return static_cast<std::int64_t>(Generic::valueOf<Kind>(r).value());
        Q7R_KINDS(Q7R_KIND_VAL)
#undef Q7R_KIND_VAL
        return static_cast<std::int64_t>(Generic::valueOf<Integer>(r).value());
    }
    case ValueKind::Real: return Generic::valueOf<Real>(r).value();
    case ValueKind::Double: return Generic::valueOf<Double>(r).value();
    case ValueKind::Single: return static_cast<double>(Generic::valueOf<Single>(r).value());
    case ValueKind::String:
    case ValueKind::Structured: return std::string(Generic::valueOf<String>(r));
    case ValueKind::Reference: {
        ObjectBase* o = objectBaseOf(static_cast<ReferenceCountingIntf*>(r.value()));
        // A Ref that is not null can still lead to no ObjectBase; it is refused just as a null one
        // is.
        if (o == nullptr) q7rAssertAlways((std::string("null object while inserting into ") + p.name).c_str());
        return SlotRef(o);
    }
    }
    return Value();
}

/// A live view of one slot of one object: reads and writes go to the object
/// in the deviant the caller passes (the sequence reference's deviant).
class SlotSequence final : public IndexedSequence {
public:
    SlotSequence(ObjectBase& object, int slot, bool readOnly) : object_(&object), slot_(slot), readOnly_(readOnly) {
        // The view keeps its object alive until the destructor, however long a script holds the
        // sequence.
        object_->incRef();
    }
    ~SlotSequence() override { object_->decRef(); }

    std::vector<Generic::Ref> load(Deviant d) const override {
        const PropertyInfo& p = object_->slotProperty(slot_);
        std::vector<Generic::Ref> out;
        // `values` gives what the slot shows in this deviant, which can be fewer values than it
        // holds. Indexes of a sequence count these shown values.
        for (const Value& v : object_->values(d, slot_)) out.push_back(toRef(p, v));
        return out;
    }
    void store(Deviant d, std::vector<Generic::Ref> elements) override {
        const PropertyInfo& p = object_->slotProperty(slot_);
        if (readOnly_)
            q7rAssertAlways((std::string("Cannot change the read-only property ") + p.name + " of " +
                             object_->metaclass().name)
                                .c_str());
        std::vector<Value> vals;
        vals.reserve(elements.size());
        // The whole list is converted before the object is touched, so a null element anywhere in
        // it raises with the slot unchanged.
        for (const Generic::Ref& r : elements) vals.push_back(fromRef(p, r));
        object_->setValues(d, slot_, std::move(vals));
    }
    // A change of one element of a writable slot changes it alone: the
    // object inserts or removes the values, never the whole list.
    std::int32_t generic_size(Deviant d) const override {
        // A read-only view is counted from the loaded list; a writable one asks the object and
        // builds no Refs.
        if (readOnly_) return IndexedSequence::generic_size(d);
        return static_cast<std::int32_t>(object_->shownCount(d, slot_));
    }
    void generic_push_back(Deviant d, Generic::Ref value) override {
        // The read-only case takes the base path on purpose: it ends in `store`, which raises the
        // error that names the property. The other changing operations of this class do the same.
        if (readOnly_) return IndexedSequence::generic_push_back(d, std::move(value));
        object_->addValue(d, slot_, fromRef(object_->slotProperty(slot_), value));
    }
    void generic_push_front(Deviant d, Generic::Ref value) override { insertShown(d, 0, std::move(value)); }
    void generic_insert(Deviant d, std::int32_t index, Generic::Ref value) override {
        insertShown(d, index, std::move(value));
    }
    void generic_erase(Deviant d, std::int32_t index) override {
        if (readOnly_) return IndexedSequence::generic_erase(d, index);
        // Shown and held positions can differ. If the slot holds A, H, B and H does not show in
        // this deviant, index 1 means B, and `at` is 2.
        const std::size_t at = heldIndex(d, index, false);
        object_->removeValues(d, slot_, at, 1);
    }
    void generic_pop_back(Deviant d) override {
        if (readOnly_) return IndexedSequence::generic_pop_back(d);
        const std::size_t n = object_->shownCount(d, slot_);
        // Must come before `n - 1`, which for an unsigned 0 would wrap to a huge index.
        if (n == 0) q7rAssertAlways(kEmpty);
        object_->removeValues(d, slot_, object_->heldIndexOfShown(d, slot_, n - 1), 1);
    }
    void generic_pop_front(Deviant d) override {
        if (readOnly_) return IndexedSequence::generic_pop_front(d);
        if (object_->shownCount(d, slot_) == 0) q7rAssertAlways(kEmpty);
        object_->removeValues(d, slot_, object_->heldIndexOfShown(d, slot_, 0), 1);
    }
    using IndexedSequence::generic_erase;
    using IndexedSequence::generic_insert;

    bool sameElement(const Generic::Ref& a, const Generic::Ref& b) const override {
        const PropertyInfo& p = object_->slotProperty(slot_);
        // `fromRef` raises on null, so nulls are settled here: two nulls are the same element, a
        // null and a value are not.
        if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
        if (p.kind == ValueKind::Reference)
            return objectBaseOf(static_cast<ReferenceCountingIntf*>(a.value())) ==
                   objectBaseOf(static_cast<ReferenceCountingIntf*>(b.value()));
        // Other kinds are compared as slot values. Each load makes new Refs, so comparing those by
        // identity would find every element changed.
        return fromRef(p, a) == fromRef(p, b);
    }

private:
    /// Where the shown element `index` lies among the slot's values, after
    /// the index checks of every sequence.
    std::size_t heldIndex(Deviant d, std::int32_t index, bool allowEnd) const {
        // Checks the signed index before the cast below, where a negative one would turn into a
        // very large number.
        checkIndex(index, static_cast<std::int32_t>(object_->shownCount(d, slot_)), allowEnd);
        return object_->heldIndexOfShown(d, slot_, static_cast<std::size_t>(index));
    }
    void insertShown(Deviant d, std::int32_t index, Generic::Ref value) {
        if (readOnly_) return IndexedSequence::generic_insert(d, index, std::move(value));
        const std::size_t at = heldIndex(d, index, true);
        std::vector<Value> vals;
        vals.push_back(fromRef(object_->slotProperty(slot_), value));
        object_->insertValues(d, slot_, at, std::move(vals));
    }

    ObjectBase* object_;
    int slot_;
    bool readOnly_;
};

/// A list of object references owned by the sequence (query results).
class ListSequence final : public IndexedSequence {
public:
    // Takes the elements as they are, without the checks of `store`: the caller must pass counted
    // ones, as `makeListSequence` does.
    explicit ListSequence(std::vector<Generic::Ref> elements) : elements_(std::move(elements)) {}

    // The deviant plays no part: the list is the same in whichever one it is read.
    std::vector<Generic::Ref> load(Deviant) const override { return elements_; }
    void store(Deviant, std::vector<Generic::Ref> elements) override {
        // Works on the incoming list and assigns it only after the loop, so a null element leaves
        // the old elements in place.
        for (Generic::Ref& r : elements) {
            if (r.isNull()) q7rAssertAlways("null object while inserting into a sequence");
            if (r.manager() == nullptr)  // borrowed element: take a reference of our own
                r = Generic::makeCountedRef(static_cast<ReferenceCountingIntf*>(r.value()), r.deviant());
        }
        elements_ = std::move(elements);
    }
    /// Elements are ReferenceCountingIntf pointers, one per object: equal
    /// pointers are the same object.
    bool sameElement(const Generic::Ref& a, const Generic::Ref& b) const override { return a.value() == b.value(); }

private:
    std::vector<Generic::Ref> elements_;
};

} // namespace

Sequence<Object> makeSlotSequence(ObjectBase& object, Deviant deviant, int slot, bool readOnly) {
    // The deviant goes to the returned Sequence. The SlotSequence keeps none and works in the one
    // each call passes.
    return Sequence<Object>(new SlotSequence(object, slot, readOnly), deviant);
}

namespace {
/// Texts a query answers (read-only).
class TextListSequence final : public IndexedSequence {
public:
    explicit TextListSequence(std::vector<std::string> texts) : texts_(std::move(texts)) {}

    std::vector<Generic::Ref> load(Deviant) const override {
        std::vector<Generic::Ref> out;
        out.reserve(texts_.size());
        // Each load wraps the texts anew, which is why `sameElement` compares the strings and not
        // the pointers.
        for (const std::string& t : texts_) out.push_back(Generic::makeValueRef(String(t)));
        return out;
    }
    // The inherited operations that change a list all end in `store`, so this one override makes
    // the sequence read-only. A bad index or an empty list is still reported first.
    void store(Deviant, std::vector<Generic::Ref>) override { q7rAssertAlways("Cannot change the answer of a query"); }
    bool sameElement(const Generic::Ref& a, const Generic::Ref& b) const override {
        if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
        return Generic::valueOf<String>(a) == Generic::valueOf<String>(b);
    }

private:
    std::vector<std::string> texts_;
};
} // namespace

// The texts are copied, so the caller's vector may go afterwards.
Generic::SequenceIntf* makeTextListSequence(const std::vector<std::string>& texts) { return new TextListSequence(texts); }

Generic::SequenceIntf* makeListSequence(const std::vector<ObjectBase*>& objects) {
    std::vector<Generic::Ref> refs;
    refs.reserve(objects.size());
    // Counted Refs: the result keeps its objects alive while it lasts. Order and duplicates stay
    // as the query gave them.
    for (ObjectBase* o : objects) refs.push_back(Generic::makeCountedRef(static_cast<ReferenceCountingIntf*>(o), Deviant()));
    return new ListSequence(std::move(refs));
}

} // namespace internal
} // namespace Q7R
