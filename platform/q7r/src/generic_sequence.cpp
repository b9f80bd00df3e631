// platform/q7r/src/generic_sequence.cpp - construction, destruction (with
// withdrawal from both registries), visitor answers and counting of the
// generic sequence and iterator interfaces; the forwarding proxy; the element
// box counter and the counting Ref manager; the library's list of references.
#include <q7r/generic_sequence.h>

#include <q7r/deviant_registry.h>

#include <zr/live_counts.h>

#include <memory>

#include <vplx/vplx.h>

namespace Q7R {

namespace {

using CooperativeVisitor::internal::ClassInfo;
using CooperativeVisitor::internal::DispatchRow;
using CooperativeVisitor::internal::classInfoOf;

// Counts, registers and forwards generic sequences and iterators, and implements a list of counted
// references over a shareable BListData block. Each slot of the list owns one reference to its
// element. Insertions and removals make the block private and invalidate earlier iterators through
// a flag shared with them, before they touch the slots. Operations on positions turn the iterator
// into a checked index, then use the same insertAt and removeRange as those on plain indices.
// Elements are handed out as Refs with a reference of their own, managed by countingManager.
zr::LiveCounter& sequenceCounter() {
    static zr::LiveCounter counter("q7r.sequences");
    return counter;
}
zr::LiveCounter& iteratorCounter() {
    static zr::LiveCounter counter("q7r.iterators");
    return counter;
}
zr::LiveCounter& proxyCounter() {
    static zr::LiveCounter counter("q7r.proxies");
    return counter;
}
zr::LiveCounter& boxCounter() {
    static zr::LiveCounter counter("q7r.boxes");
    return counter;
}

// Register every counter while the library loads, so that a snapshot taken
// before the first sequence exists already lists them.
[[maybe_unused]] const bool countersRegistered =
    (sequenceCounter(), iteratorCounter(), proxyCounter(), boxCounter(), true);

/// Entry of interface I in `rows` when it has one of its own, else the entry
/// of ReferenceCountingIntf (its only base).
template <class I>
std::uint64_t visitEntry(const I& self, const DispatchRow* rows, std::uint64_t numRows) {
    const ClassInfo own = classInfoOf<I>();
    // Both bounds are tested before the row is read, since the table may hold fewer domains or
    // types than this tag needs. An index of 0 means no entry, and the base class answers.
    if (rows != nullptr && own.domain < numRows && own.type < rows[own.domain].length &&
        rows[own.domain].indices[own.type] != 0) {
        return rows[own.domain].indices[own.type];
    }
    // The qualified name is essential: a plain call would reach I's own getVisitMethod, which
    // calls this function, and recurse without end.
    return self.ReferenceCountingIntf::getVisitMethod(rows, numRows);
}

/// Interface I of `self` for I's tag, else what ReferenceCountingIntf answers.
template <class I>
void* castTo(I& self, const ClassInfo& info) {
    static const ClassInfo own = classInfoOf<I>();  // the same for the life of the process
    // The result leaves as a void* made from an I*, so the receiver must cast it back to exactly
    // I*, not to a base.
    if (info == own) return &self;
    return self.ReferenceCountingIntf::cast(info);
}

/// Withdraws a dying sequence or iterator: first from the host (its host
/// objects become unbound), then from the library's handle registry.
void withdraw(const ReferenceCountingIntf* object) noexcept {
    vplx::factory::basic::BindingRegistry::retract(object);
    DeviantRegistry::retract(object);
}

} // namespace

namespace Generic {

// --- SequenceIntf ------------------------------------------------------------

// Construction counts, destruction withdraws and uncounts; visits and casts
// answer the interface's own tag first.
#define Q7R_GENERIC_INTERFACE_MEMBERS(Intf, counter)                                                 \
    Intf::Intf() noexcept { counter().inc(); }                                                       \
    Intf::~Intf() {                                                                                  \
        withdraw(this);                                                                              \
        counter().dec();                                                                             \
    }                                                                                                \
    std::uint64_t Intf::getVisitMethod(const DispatchRow* rows, std::uint64_t numRows) const {        \
        return visitEntry(*this, rows, numRows);                                                     \
    }                                                                                                \
    void* Intf::cast(const ClassInfo& info) { return castTo(*this, info); }
Q7R_GENERIC_INTERFACE_MEMBERS(SequenceIntf, sequenceCounter)
Q7R_GENERIC_INTERFACE_MEMBERS(IteratorIntf, iteratorCounter)
#undef Q7R_GENERIC_INTERFACE_MEMBERS

bool SequenceIntf::generic_empty(Deviant deviant) const { return generic_size(deviant) == 0; }

// --- element values ----------------------------------------------------------

void detail::countBox(bool made) noexcept {
    if (made) {
        boxCounter().inc();
    } else {
        boxCounter().dec();
    }
}

// Takes one reference when add is true and gives one up otherwise. The void* must have been made
// from a ReferenceCountingIntf*, because casting back from void* adjusts no address.
void countingManager(void* object, bool add) {
    if (object == nullptr) return;
    auto* counted = static_cast<ReferenceCountingIntf*>(object);
    if (add) {
        counted->incRef();
    } else {
        counted->decRef();
    }
}

Ref makeCountedRef(ReferenceCountingIntf* object, Deviant deviant) {
    if (object == nullptr) return Ref(nullptr, deviant, nullptr);
    // This is the reference the new Ref owns, with countingManager passed along to manage it. A
    // null object gets no manager, as there is nothing to count.
    object->incRef();
    return Ref(object, deviant, &countingManager);
}

} // namespace Generic

// --- counting ----------------------------------------------------------------

void detail::checkedIncRef(std::int32_t& count) {
    // A count of 0 is accepted and becomes 1; only a negative one is refused.
    if (count < 0) q7rAssertAlways(Generic::kInternalErrorMessage);
    ++count;
}

bool detail::checkedDecRef(std::int32_t& count) {
    // Decrements before testing: 1 becomes 0 and answers true, 0 becomes -1 and raises. The count
    // then stays negative, so checkedIncRef refuses it as well.
    --count;
    if (count < 0) q7rAssertAlways(Generic::kInternalErrorMessage);
    return count == 0;
}

SequenceProxy::SequenceProxy() noexcept { proxyCounter().inc(); }

SequenceProxy::~SequenceProxy() { proxyCounter().dec(); }

// --- forwarding proxy --------------------------------------------------------

GenericReferenceCountingSequenceProxy::GenericReferenceCountingSequenceProxy(Generic::SequenceIntf* wrapped)
    : wrapped_(wrapped) {
    // Refusing null here is what lets each forwarded call use wrapped_ without a test.
    if (wrapped_ == nullptr) throwNullRef();
}

// The proxy owns the wrapped sequence, which must therefore come from new and must not be deleted
// elsewhere.
GenericReferenceCountingSequenceProxy::~GenericReferenceCountingSequenceProxy() { delete wrapped_; }

// Expands to one forwarding method for each entry of the operations list; qualifier carries a
// trailing const where there is one. An operation added to that list is forwarded without further
// code here.
#define Q7R_FORWARD_TO_WRAPPED(Result, name, parameters, arguments, qualifier) \
    Result GenericReferenceCountingSequenceProxy::name parameters qualifier { return wrapped_->name arguments; }
Q7R_GENERIC_SEQUENCE_OPERATIONS(Q7R_FORWARD_TO_WRAPPED)
#undef Q7R_FORWARD_TO_WRAPPED

// --- list of references ------------------------------------------------------

namespace ListQImplInternal {

namespace {

constexpr const char* kIndexNegative = "sequence index must be positive";
constexpr const char* kIndexOutOfBounds = "sequence index out of bounds";
constexpr const char* kEmpty = "sequence is empty";
constexpr const char* kListGone = "iterator is no longer valid: its sequence has changed or is gone";

// Slots hold ReferenceCountingIntf pointers as void*, so an element must be converted to that base
// before it is stored.
ReferenceCountingIntf* elementIn(void* const* slot) { return static_cast<ReferenceCountingIntf*>(*slot); }

/// The checks of every indexed operation; `insertion` accepts the size itself.
void checkIndex(std::int32_t index, std::int32_t size, bool insertion) {
    if (index < 0) q7rAssertAlways(kIndexNegative);
    // With size 3, index 3 passes for an insertion, where it means appending, but fails for
    // access; index 4 fails for both.
    if (insertion ? index > size : index >= size) q7rAssertAlways(kIndexOutOfBounds);
}

} // namespace

ListQImplForRefs::ListQImplForRefs(ElementCheck check) noexcept : check_(check) {}

ListQImplForRefs::~ListQImplForRefs() {
    // Iterators share ownership of the flag, so they can still read it after the list is gone and
    // raise instead of following a dangling pointer.
    if (alive_) *alive_ = false;
    if (list_.d->ref.deref()) return;  // another holder (only ever the shared empty block)
    for (std::int32_t i = list_.size(); i-- > 0;) check_(elementIn(list_.at(i)))->decRef();
    BRIX::BListData::dispose(list_.d);
}

void ListQImplForRefs::forgetIterators() const {
    // Clearing the flag reaches every iterator handed out since it was made. Dropping it as well
    // lets iteratorAt make a new one, so later iterators are valid while the earlier ones stay
    // stale.
    if (!alive_) return;
    *alive_ = false;
    alive_.reset();
}

void ListQImplForRefs::makePrivate() const {
    if (list_.d->ref == 1) return;
    BRIX::BListData::Data* old = list_.detach2();
    // The new block holds the same elements: one more reference each.
    for (void** slot = list_.begin(); slot != list_.end(); ++slot) elementIn(slot)->incRef();
    // The old block is let go only after the new one has taken its references. If this was its
    // last holder, an element held by nothing else goes from 1 to 2 and back to 1; in the other
    // order it would reach 0 and the new block would point to a dead element.
    if (!old->ref.deref()) {
        for (std::int32_t i = old->end; i-- > old->begin;) elementIn(old->array + i)->decRef();
        BRIX::BListData::dispose(old);
    }
}

Generic::IteratorPtr ListQImplForRefs::iteratorAt(std::int32_t index) const {
    // The flag is made on demand, so a list that never hands out an iterator needs no allocation
    // for it.
    if (!alive_) alive_ = std::make_shared<bool>(true);
    return Generic::IteratorPtr(new Iterator(this, index, alive_));
}

std::int32_t ListQImplForRefs::indexOf(const Generic::IteratorIntf* position, bool endAllowed) const {
    // A null position and an iterator of another class both give null here and raise the same
    // error.
    const auto* it = dynamic_cast<const Iterator*>(position);
    if (it == nullptr) throwNullRef();
    // Tested before the position itself, so that a stale iterator is reported as stale and not as
    // out of bounds.
    if (!it->alive_ || !*it->alive_) q7rAssertAlways(kListGone);
    // An index equal to the size is the end position: acceptable for inserting and for the bounds
    // of a range, but not for erasing a single element.
    if (it->list_ != this || it->alive_ != alive_ || it->index_ < 0 || it->index_ > list_.size() ||
        (!endAllowed && it->index_ == list_.size())) {
        q7rAssertAlways(kIndexOutOfBounds);
    }
    return it->index_;
}

void ListQImplForRefs::insertAt(std::int32_t index, Generic::Ref& value) {
    // The check comes before any change: if it raises, the list and its iterators are as they
    // were.
    ReferenceCountingIntf* element = check_(static_cast<ReferenceCountingIntf*>(value.value()));
    makePrivate();
    forgetIterators();
    *list_.insert(index) = element;
    element->incRef();
}

// Callers must pass a range that lies inside the list; it is not checked here. A count of 0
// removes nothing but still invalidates iterators.
void ListQImplForRefs::removeRange(std::int32_t index, std::int32_t count) {
    makePrivate();
    forgetIterators();
    // Take the elements out first, then release them: a release that destroys
    // an element then sees a consistent list.
    ReferenceCountingIntf* stack[8];
    std::unique_ptr<ReferenceCountingIntf*[]> heap;
    ReferenceCountingIntf** leaving = stack;
    // Up to 8 elements fit in the array on the stack; a ninth moves the whole set to the heap,
    // which the unique_ptr frees even if a check below raises.
    if (count > 8) {
        heap.reset(new ReferenceCountingIntf*[static_cast<std::size_t>(count)]);
        leaving = heap.get();
    }
    for (std::int32_t k = 0; k < count; ++k) leaving[k] = check_(elementIn(list_.at(index + k)));
    list_.remove(index, count);
    for (std::int32_t k = count; k-- > 0;) leaving[k]->decRef();
}

Generic::Ref ListQImplForRefs::generic_at(Deviant, std::int32_t index) const {
    checkIndex(index, list_.size(), false);
    // The Ref has a reference of its own, so the element survives removal from the list while the
    // Ref is held. It carries a default Deviant, not the caller's.
    return Generic::makeCountedRef(elementIn(list_.at(index)), Deviant());
}

Generic::Ref ListQImplForRefs::generic_front(Deviant) const {
    if (list_.isEmpty()) q7rAssertAlways(kEmpty);
    return Generic::makeCountedRef(elementIn(list_.begin()), Deviant());
}

Generic::Ref ListQImplForRefs::generic_back(Deviant) const {
    if (list_.isEmpty()) q7rAssertAlways(kEmpty);
    return Generic::makeCountedRef(elementIn(list_.end() - 1), Deviant());
}

Generic::IteratorPtr ListQImplForRefs::generic_begin(Deviant) const {
    makePrivate();
    return iteratorAt(0);
}

Generic::IteratorPtr ListQImplForRefs::generic_end(Deviant) const {
    makePrivate();
    return iteratorAt(list_.size());
}

void ListQImplForRefs::generic_clear(Deviant) {
    forgetIterators();
    // The shared empty block has nothing to remove, and going on would detach a private copy only
    // to throw it away. Iterators have been invalidated by then in either case.
    if (list_.d == &BRIX::BListData::shared_null) return;
    removeRange(0, list_.size());
    // removeRange has released the elements, so only the bare block is left to dispose of. The
    // list then takes a reference on the shared empty block, which the destructor gives back.
    if (!list_.d->ref.deref()) BRIX::BListData::dispose(list_.d);
    list_.d = &BRIX::BListData::shared_null;
    list_.d->ref.ref();
}

std::int32_t ListQImplForRefs::generic_size(Deviant) const { return list_.size(); }

Generic::IteratorPtr ListQImplForRefs::generic_insert(Deviant, const Generic::IteratorIntf* position,
                                                      Generic::Ref value) {
    makePrivate();
    // Iterators hold an index and not a slot address, so making the block private does not disturb
    // the given position.
    const std::int32_t index = indexOf(position, true);
    insertAt(index, value);
    // insertAt has made the caller's position stale; the new iterator stands on the inserted
    // element.
    return iteratorAt(index);
}

void ListQImplForRefs::generic_insert(Deviant, std::int32_t index, Generic::Ref value) {
    checkIndex(index, list_.size(), true);
    insertAt(index, value);
}

void ListQImplForRefs::generic_erase(Deviant, std::int32_t index) {
    checkIndex(index, list_.size(), false);
    removeRange(index, 1);
}

Generic::IteratorPtr ListQImplForRefs::generic_erase(Deviant, const Generic::IteratorIntf* first,
                                                     const Generic::IteratorIntf* last) {
    makePrivate();
    const std::int32_t from = indexOf(first, true);
    const std::int32_t to = indexOf(last, true);
    // The last position is excluded: from 1 to 3 removes elements 1 and 2. When the range is empty
    // nothing is removed and existing iterators stay valid.
    if (to > from) removeRange(from, to - from);
    return iteratorAt(from);
}

Generic::IteratorPtr ListQImplForRefs::generic_erase(Deviant, const Generic::IteratorIntf* position) {
    makePrivate();
    const std::int32_t index = indexOf(position, false);
    removeRange(index, 1);
    // The same index now belongs to the element that followed the erased one, or is the end if the
    // last was erased.
    return iteratorAt(index);
}

void ListQImplForRefs::generic_pop_back(Deviant) {
    if (list_.isEmpty()) q7rAssertAlways(kEmpty);
    removeRange(list_.size() - 1, 1);
}

void ListQImplForRefs::generic_pop_front(Deviant) {
    if (list_.isEmpty()) q7rAssertAlways(kEmpty);
    removeRange(0, 1);
}

void ListQImplForRefs::generic_push_back(Deviant, Generic::Ref value) { insertAt(list_.size(), value); }

void ListQImplForRefs::generic_push_front(Deviant, Generic::Ref value) { insertAt(0, value); }

void ListQImplForRefs::generic_replace(Deviant, std::int32_t index, Generic::Ref value) {
    checkIndex(index, list_.size(), false);
    auto* incoming = static_cast<ReferenceCountingIntf*>(value.value());
    // Putting an element in its own place changes nothing, so it needs no check, private block or
    // counting.
    if (elementIn(list_.at(index)) == incoming) return;
    ReferenceCountingIntf* element = check_(incoming);
    makePrivate();
    ReferenceCountingIntf* old = check_(elementIn(list_.at(index)));
    // The new element is counted and stored before the old one is released, so a destructor run by
    // that release finds the slot already valid. No position moves, hence iterators are kept.
    element->incRef();
    *list_.at(index) = element;
    old->decRef();
}

bool ListQImplForRefs::generic_contains(Deviant, Generic::Ref value) const {
    for (std::int32_t i = list_.size(); i-- > 0;) {
        // Compares addresses, so an equal but distinct object is not found.
        if (*list_.at(i) == value.value()) return true;
    }
    return false;
}

const char* ListQImplForRefs::generic_getVplxName(bool, bool, const char* defaultName) const { return defaultName; }

const ListQImplForRefs& ListQImplForRefs::Iterator::list() const {
    // The flag must be read before list_ is followed, since the list may already be destroyed.
    if (!alive_ || !*alive_) q7rAssertAlways(kListGone);
    return *list_;
}

Generic::Ref ListQImplForRefs::Iterator::generic_item(Deviant) const {
    const BRIX::BListData& slots = list().list_;
    // The end position is a valid place for an iterator but has no item, so reading there raises.
    if (index_ < 0 || index_ >= slots.size()) q7rAssertAlways(kIndexOutOfBounds);
    return Generic::makeCountedRef(elementIn(slots.at(index_)), Deviant());
}

void ListQImplForRefs::Iterator::generic_getNext(Deviant) {
    // Stops at the end: with size 3 the index goes from 2 to 3 and then stays there.
    if (index_ < list().list_.size()) ++index_;
}

void ListQImplForRefs::Iterator::generic_getPrev(Deviant) {
    // Called only for its check, so that a stale iterator raises here too; at index 0 the iterator
    // stays where it is.
    list();
    if (index_ > 0) --index_;
}

Generic::IteratorPtr ListQImplForRefs::Iterator::generic_clone() const {
    // The clone shares the flag and so becomes stale together with the original.
    return Generic::IteratorPtr(new Iterator(list_, index_, alive_));
}

bool ListQImplForRefs::Iterator::generic_eq(const Generic::IteratorIntf* other) const {
    const auto* same = dynamic_cast<const Iterator*>(other);
    return same != nullptr && same->list_ == list_ && same->index_ == index_;
}

} // namespace ListQImplInternal

} // namespace Q7R
