// tests/platform/q7r/generic_sequence_test.cpp - the generic sequence frame:
// element Refs and boxes, the counting rules of the proxies, forwarding of the
// reference-counting proxy, typed Sequence/ImmutableSequence references over
// it (1-based indices, removeAll, iterator value semantics, null references),
// visitor answers and withdrawal from the handle registry on destruction; the
// library's list of references over the list storage.
//
// The sequence under the proxy is a small vector-backed implementation written
// here: the real list and multi-index implementations live in the module.
#include <q7r/generic_sequence.h>

#include <q7r/deviant_registry.h>
#include <q7r/exception.h>
#include <q7r/library.h>
#include <q7r/values.h>

#include <brix/list_data.h>

#include <qv/qv.h>
#include <vplx/vplx.h>

#include <zr/live_counts.h>

#include <gtest/gtest.h>

#include "../brix/live_counts_guard.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

using Q7R::Deviant;
using Q7R::Generic::IteratorIntf;
using Q7R::Generic::IteratorPtr;
using Q7R::Generic::Ref;
using Q7R::Generic::SequenceIntf;

// Held as std::string so that comparisons with the result of raised() compare text and not
// pointers.
const std::string kNullRef = "Cannot access NULL ref. Use isValid() before calling methods";
// The message expected when a reference count would go, or already is, below zero.
const std::string kInternal = "An Internal Error has occurred";

/// Runs `call` and answers the message of the Q7R::Exception it raised ("" if none).
std::string raised(const std::function<void()>& call) {
    try {
        call();
    } catch (const Q7R::Exception& e) {
        // The text is copied into the returned string before the exception object is destroyed.
        // Exceptions of other types are not caught here and fail the calling test.
        return e.what();
    }
    // An empty answer means that the call returned normally, so a test expecting a refusal
    // compares with the full message.
    return "";
}

/// A vector-backed sequence, enough to drive the frame: bare (its own incRef
/// and decRef do nothing), index checks with the family messages, unique on
/// request, deviant recorded so tests see which one arrived.
template <class T>
class VectorSequence final : public SequenceIntf {
public:
    // With unique set, an insertion of a value equivalent to a stored one adds nothing; see
    // insertAt.
    explicit VectorSequence(bool unique = false) : unique_(unique) {}

    // A position is the owner's address and a 0-based index. It holds no count on the owner, so
    // the sequence has to outlive its iterators, and changes to the sequence do not adjust the
    // index.
    class Iterator final : public Q7R::IteratorProxy {
    public:
        Iterator(const VectorSequence* owner, std::int32_t index) : owner_(owner), index_(index) {}
        // vector::at raises std::out_of_range at the end position, which raised() does not catch.
        // The value is copied into a box, so the Ref does not depend on the vector afterwards.
        Ref generic_item(Deviant) const override { return Q7R::Generic::makeValueRef(owner_->items_.at(index_)); }
        // Steps are not limited to the range; the index is checked when an item is read.
        void generic_getNext(Deviant) override { ++index_; }
        void generic_getPrev(Deviant) override { --index_; }
        IteratorPtr generic_clone() const override { return IteratorPtr(new Iterator(owner_, index_)); }
        // A null pointer or an iterator of another class gives a null cast and so false. Two
        // iterators of different sequences differ even at the same index.
        bool generic_eq(const IteratorIntf* other) const override {
            const auto* same = dynamic_cast<const Iterator*>(other);
            return same != nullptr && same->owner_ == owner_ && same->index_ == index_;
        }
        std::int32_t index() const { return index_; }

    private:
        const VectorSequence* owner_;
        std::int32_t index_;
    };

    // With counting switched off, the lifetime belongs to whoever holds the sequence: the proxy
    // that wraps it, or the test's stack frame. That is what lets tests declare one as a local
    // variable.
    void incRef() const override {}
    void decRef() const override {}
    int numRef() const override { return 0; }

    // The deviant is recorded before the index check, so even a refused call shows which one
    // arrived.
    Ref generic_at(Deviant d, std::int32_t i) const override {
        seen(d);
        check(i, false);
        return Q7R::Generic::makeValueRef(items_[static_cast<std::size_t>(i)]);
    }
    Ref generic_front(Deviant d) const override {
        seen(d);
        if (items_.empty()) q7rAssertAlways("sequence is empty");
        return Q7R::Generic::makeValueRef(items_.front());
    }
    Ref generic_back(Deviant d) const override {
        seen(d);
        if (items_.empty()) q7rAssertAlways("sequence is empty");
        return Q7R::Generic::makeValueRef(items_.back());
    }
    // The comma operator records the deviant first and then yields the new iterator.
    IteratorPtr generic_begin(Deviant d) const override { return seen(d), IteratorPtr(new Iterator(this, 0)); }
    IteratorPtr generic_end(Deviant d) const override { return seen(d), IteratorPtr(new Iterator(this, size())); }
    void generic_clear(Deviant d) override { seen(d), items_.clear(); }
    std::int32_t generic_size(Deviant d) const override { return seen(d), size(); }
    // valueOf raises for a null Ref before the vector is touched. In a unique sequence the
    // returned iterator may stand on an element that was already there instead of at the requested
    // place.
    IteratorPtr generic_insert(Deviant d, const IteratorIntf* at, Ref value) override {
        const std::int32_t i = indexOf(at);
        const std::int32_t where = insertAt(d, i, Q7R::Generic::valueOf<T>(value));
        return IteratorPtr(new Iterator(this, where));
    }
    void generic_insert(Deviant d, std::int32_t i, Ref value) override {
        // An insertion may name the position one past the last element, hence true; the value is
        // unboxed only after the index is accepted.
        check(i, true);
        insertAt(d, i, Q7R::Generic::valueOf<T>(value));
    }
    void generic_erase(Deviant d, std::int32_t i) override {
        seen(d);
        check(i, false);
        items_.erase(items_.begin() + i);
    }
    // The range includes first and excludes last. After the erase, index a names the element that
    // followed the range, or the end if none did, so it serves as the result.
    IteratorPtr generic_erase(Deviant d, const IteratorIntf* first, const IteratorIntf* last) override {
        seen(d);
        const std::int32_t a = indexOf(first);
        items_.erase(items_.begin() + a, items_.begin() + indexOf(last));
        return IteratorPtr(new Iterator(this, a));
    }
    // The position must name an existing element, as vector::erase requires. The next element
    // moves into index i, so the same index is returned.
    IteratorPtr generic_erase(Deviant d, const IteratorIntf* at) override {
        seen(d);
        const std::int32_t i = indexOf(at);
        items_.erase(items_.begin() + i);
        return IteratorPtr(new Iterator(this, i));
    }
    void generic_pop_back(Deviant d) override {
        seen(d);
        if (items_.empty()) q7rAssertAlways("sequence is empty");
        items_.pop_back();
    }
    void generic_pop_front(Deviant d) override {
        seen(d);
        if (items_.empty()) q7rAssertAlways("sequence is empty");
        items_.erase(items_.begin());
    }
    // Both pushes go through insertAt, so uniqueness and the recording of the deviant work the
    // same as for an insertion.
    void generic_push_back(Deviant d, Ref value) override { insertAt(d, size(), Q7R::Generic::valueOf<T>(value)); }
    void generic_push_front(Deviant d, Ref value) override { insertAt(d, 0, Q7R::Generic::valueOf<T>(value)); }
    void generic_replace(Deviant d, std::int32_t i, Ref value) override {
        seen(d);
        check(i, false);
        items_[static_cast<std::size_t>(i)] = Q7R::Generic::valueOf<T>(value);
    }
    bool generic_contains(Deviant d, Ref value) const override {
        seen(d);
        // Elements are compared with ==, whereas insertAt looks for equivalence under <. The two
        // differ for a NaN, which == matches with nothing.
        const T wanted = Q7R::Generic::valueOf<T>(value);
        for (const T& item : items_) {
            if (item == wanted) return true;
        }
        return false;
    }
    // The fixed name for the immutable case lets a test see that the answer came from this object
    // through the proxy; otherwise the caller's default is handed back.
    const char* generic_getVplxName(bool immutable, bool, const char* defaultName) const override {
        return immutable ? "Test.ImmutableSequence" : defaultName;
    }

    std::vector<T> items_;
    // Mutable because reading operations are const and still record the deviant they were given.
    mutable Deviant lastDeviant_;

private:
    std::int32_t size() const { return static_cast<std::int32_t>(items_.size()); }
    void seen(Deviant d) const { lastDeviant_ = d; }
    // Valid indices are 0 to size for an insertion and 0 to size - 1 otherwise. With two elements,
    // index 2 passes for an insertion and is out of bounds for a read. Negative values are sorted
    // out first and get their own message.
    void check(std::int32_t i, bool insertion) const {
        if (i < 0) q7rAssertAlways("sequence index must be positive");
        if (insertion ? i > size() : i >= size()) q7rAssertAlways("sequence index out of bounds");
    }
    // The cast is unchecked, so the argument must be a non-null iterator of this class. The typed
    // references refuse null iterators before they get here.
    static std::int32_t indexOf(const IteratorIntf* at) { return static_cast<const Iterator*>(at)->index(); }
    std::int32_t insertAt(Deviant d, std::int32_t i, const T& value) {
        seen(d);
        if (unique_) {
            for (std::size_t k = 0; k < items_.size(); ++k) {
                // Two values are the same key when neither is less than the other. For 0.0 and
                // -0.0 both comparisons are false, so the second is not stored and the position of
                // the first is returned.
                if (!(items_[k] < value) && !(value < items_[k])) return static_cast<std::int32_t>(k);
            }
        }
        items_.insert(items_.begin() + i, value);
        return i;
    }
    bool unique_;
};

using IntSequence = VectorSequence<Q7R::Integer>;

/// A new counting proxy around a new vector sequence; the proxy's count is 0.
Q7R::GenericReferenceCountingSequenceProxy* newProxy(IntSequence** inner = nullptr, bool unique = false) {
    // The proxy takes over the new sequence. The pointer given out through inner is borrowed and
    // valid only while the proxy lives.
    auto* seq = new IntSequence(unique);
    if (inner != nullptr) *inner = seq;
    return new Q7R::GenericReferenceCountingSequenceProxy(seq);
}

std::vector<std::int32_t> values(const Q7R::Sequence<Q7R::Integer>& s) {
    std::vector<std::int32_t> out;
    // Host indices run from 1 to size inclusive, so each use of this helper also exercises the
    // shift to the 0-based index of the implementation.
    for (std::int32_t i = 1; i <= s.size(); ++i) out.push_back(s.at(i).value());
    return out;
}

/// The library is started first (as the host's start-up does), so that the
/// host learns which object owns each handle.
class GenericSequenceTest : public LiveCountsGuard {
protected:
    void SetUp() override {
        // The library starts before the guard's own SetUp runs, so whatever start-up creates is
        // already there when the guard begins.
        Q7R::initialize();
        LiveCountsGuard::SetUp();
    }
};

// The deviant handed to most calls below; the forwarding test compares it with the one the
// sequence recorded.
const Deviant kDeviant(77);

// --- Refs and boxes ----------------------------------------------------------

TEST_F(GenericSequenceTest, ValueRefsHoldOneBoxUntilTheLastCopyGoes) {
    {
        // One box serves all Refs in this block. Its holds go from 1 to 2 with b and to 3 with c,
        // stay at 3 through the move, and drop to 2 when a is reset; the end of the block releases
        // the rest.
        Ref a = Q7R::Generic::makeValueRef(Q7R::String("boxed"));
        EXPECT_EQ(live("q7r.boxes"), 1);
        EXPECT_EQ(static_cast<Q7R::Generic::ValueBox<Q7R::String>*>(a.value())->holds, 1);
        Ref b(a);
        EXPECT_EQ(static_cast<Q7R::Generic::ValueBox<Q7R::String>*>(a.value())->holds, 2);
        // withDeviant returns another Ref to the same box. The deviant belongs to the Ref and not
        // to the box, so b keeps its own.
        Ref c = b.withDeviant(kDeviant);
        EXPECT_EQ(c.deviant(), kDeviant);
        EXPECT_EQ(b.deviant(), Deviant());
        EXPECT_EQ(c.value(), a.value());
        // Moving hands the hold over and leaves b null, which is why the count below is 3 and not
        // 4.
        Ref moved(std::move(b));
        EXPECT_TRUE(b.isNull());
        EXPECT_EQ(Q7R::Generic::valueOf<Q7R::String>(moved), "boxed");
        EXPECT_EQ(static_cast<Q7R::Generic::ValueBox<Q7R::String>*>(a.value())->holds, 3);
        a.reset();
        EXPECT_TRUE(a.isNull());
        EXPECT_EQ(live("q7r.boxes"), 1);
    }
    EXPECT_EQ(live("q7r.boxes"), 0);
    EXPECT_EQ(raised([] { Q7R::Generic::valueOf<Q7R::Integer>(Ref()); }), kNullRef);
    Q7R::Generic::boxManager<Q7R::Integer>(nullptr, true);  // a null box is ignored
    Q7R::Generic::boxManager<Q7R::Integer>(nullptr, false);
}

TEST_F(GenericSequenceTest, CountedRefsHoldAReferenceOfTheObject) {
    auto* proxy = newProxy();
    // A new proxy has count 0. Without this hold the last Ref to go would take the count back to 0
    // and destroy the proxy, and the check after the block would read freed memory.
    proxy->incRef();  // the test's own hold
    {
        Ref ref = Q7R::Generic::makeCountedRef(proxy, kDeviant);
        EXPECT_EQ(proxy->numRef(), 2);
        // The Ref stores the address of the ReferenceCountingIntf part of the object. Code that
        // reads it back must cast to that type first, as RefListTest::contents does.
        EXPECT_EQ(ref.value(), static_cast<Q7R::ReferenceCountingIntf*>(proxy));
        Ref copy(ref);
        EXPECT_EQ(proxy->numRef(), 3);
    }
    EXPECT_EQ(proxy->numRef(), 1);
    Ref none = Q7R::Generic::makeCountedRef(nullptr, kDeviant);
    EXPECT_TRUE(none.isNull());
    // This takes the count from 1 to 0 and destroys the proxy, so it must not be used afterwards.
    proxy->decRef();
    EXPECT_EQ(live("q7r.proxies"), 0);
}

// --- proxy counting ----------------------------------------------------------

TEST_F(GenericSequenceTest, ProxyStartsAtZeroAndDiesAtZero) {
    IntSequence* inner = nullptr;
    auto* proxy = newProxy(&inner);
    EXPECT_EQ(proxy->numRef(), 0);
    EXPECT_EQ(proxy->getWrapped(), inner);
    EXPECT_EQ(live("q7r.proxies"), 1);
    // Proxy and wrapped sequence are both sequences, so this counter goes up by two for each pair.
    EXPECT_EQ(live("q7r.sequences"), 2);  // the proxy and the wrapped sequence
    proxy->incRef();
    proxy->incRef();
    EXPECT_EQ(proxy->numRef(), 2);
    proxy->decRef();
    EXPECT_EQ(proxy->numRef(), 1);
    EXPECT_EQ(live("q7r.proxies"), 1);
    proxy->decRef();  // destroys the proxy and the sequence it wraps
    EXPECT_EQ(live("q7r.proxies"), 0);
    EXPECT_EQ(live("q7r.sequences"), 0);
}

TEST_F(GenericSequenceTest, CountBelowZeroIsAnInternalError) {
    auto* proxy = newProxy();
    // Going from 0 to -1 raises instead of destroying. The negative count then stays, and incRef
    // refuses as well, so a broken count cannot be lifted back to a normal one.
    EXPECT_EQ(raised([&] { proxy->decRef(); }), kInternal);  // 0 -> -1
    EXPECT_EQ(proxy->numRef(), -1);
    EXPECT_EQ(raised([&] { proxy->incRef(); }), kInternal);  // refused while negative
    EXPECT_EQ(proxy->numRef(), -1);
    EXPECT_EQ(live("q7r.proxies"), 1) << "a refused decRef destroys nothing";
    // No decRef can destroy the proxy any more, so the test deletes it directly.
    delete proxy;

    // The iterator base counts the same way.
    IntSequence seq;
    IteratorPtr owned = seq.generic_begin(kDeviant);
    // The iterator leaves its owning pointer because decRef destroys it on reaching 0; if the
    // pointer still held it, it would be deleted twice.
    IteratorIntf* it = owned.release();
    EXPECT_EQ(it->numRef(), 0);
    it->incRef();
    EXPECT_EQ(it->numRef(), 1);
    EXPECT_EQ(live("q7r.iterators"), 1);
    it->decRef();
    EXPECT_EQ(live("q7r.iterators"), 0);
    // This one stays in its owning pointer: the refused decRef destroys nothing, so the pointer
    // still has to free it at the end of the test.
    IteratorPtr second = seq.generic_begin(kDeviant);
    EXPECT_EQ(raised([&] { second->decRef(); }), kInternal);
    EXPECT_EQ(raised([&] { second->incRef(); }), kInternal);
}

TEST_F(GenericSequenceTest, ProxyOfNullIsRefusedAndLeavesNothing) {
    // The constructor raises, so no pointer is returned and the counters below must show that the
    // partly built proxy was undone.
    EXPECT_EQ(raised([] { new Q7R::GenericReferenceCountingSequenceProxy(nullptr); }), kNullRef);
    EXPECT_EQ(live("q7r.proxies"), 0);
    EXPECT_EQ(live("q7r.sequences"), 0);
}

TEST_F(GenericSequenceTest, ReferenceCopiesCountAndSamePointerAssignmentChangesNothing) {
    auto* proxy = newProxy();
    {
        // The count starts at 0, and a becomes the first holder. It then goes to 2 with b, to 3
        // with view, and back to 2 when moved is emptied.
        Q7R::Sequence<Q7R::Integer> a(proxy, kDeviant);
        EXPECT_EQ(proxy->numRef(), 1);
        Q7R::Sequence<Q7R::Integer> b(a);
        EXPECT_EQ(proxy->numRef(), 2);
        // a and b already share the proxy, so the assignment must neither add a hold nor drop one.
        b = a;  // same pointer
        EXPECT_EQ(proxy->numRef(), 2);
        const Q7R::Sequence<Q7R::Integer>& self = a;
        a = self;  // self
        EXPECT_EQ(proxy->numRef(), 2);
        Q7R::ImmutableSequence<Q7R::Integer> view(a);  // mutable -> immutable
        EXPECT_EQ(view.getImpl(), proxy);
        EXPECT_EQ(view.getDeviant(), kDeviant);
        EXPECT_EQ(proxy->numRef(), 3);
        // The move transfers b's hold without changing the count and leaves b as a null reference.
        Q7R::Sequence<Q7R::Integer> moved(std::move(b));
        EXPECT_EQ(proxy->numRef(), 3);
        EXPECT_FALSE(b.isValid());
        // b is already null, so this changes nothing; the next assignment releases the hold of
        // moved, which leaves a and view.
        b = Q7R::Sequence<Q7R::Integer>();
        moved = Q7R::Sequence<Q7R::Integer>();
        EXPECT_EQ(proxy->numRef(), 2);
    }
    EXPECT_EQ(live("q7r.proxies"), 0) << "the last reference destroys the proxy";
}

// --- forwarding and typed operations ----------------------------------------

TEST_F(GenericSequenceTest, TypedOperationsForwardThroughTheProxy) {
    IntSequence* inner = nullptr;
    // s is the sole holder of the proxy, so inner stays valid exactly as long as s refers to it.
    Q7R::Sequence<Q7R::Integer> s(newProxy(&inner), kDeviant);
    EXPECT_TRUE(s.empty());
    s.push_back(Q7R::Integer(5));
    s.append(Q7R::Integer(-5));
    s.push_front(Q7R::Integer(1));
    // The recorded deviant is the one of the latest call, here push_front.
    EXPECT_EQ(inner->lastDeviant_, kDeviant) << "the reference's deviant reaches the implementation";
    EXPECT_EQ(values(s), (std::vector<std::int32_t>{1, 5, -5}));
    EXPECT_EQ(s.front().value(), 1);
    EXPECT_EQ(s.back().value(), -5);
    EXPECT_EQ(s.size(), 3);
    EXPECT_FALSE(s.empty());
    EXPECT_TRUE(s.contains(Q7R::Integer(5)));
    EXPECT_FALSE(s.contains(Q7R::Integer(6)));

    // Starting from 1, 5, -5, the append gives 1, 5, -5, 9, the insertion in front gives 0, 1, 5,
    // -5, 9, and the replacement at host index 2 turns the 1 into 2.
    s.insert(4, Q7R::Integer(9));  // host index size + 1 appends
    s.insert(1, Q7R::Integer(0));  // host index 1 inserts in front
    s.replace(2, Q7R::Integer(2));
    EXPECT_EQ(values(s), (std::vector<std::int32_t>{0, 2, 5, -5, 9}));
    // Host index 3 is the 5, leaving 0, 2, -5, 9; the two pops then remove the 9 and the 0.
    s.erase(3);
    s.pop_back();
    s.pop_front();
    EXPECT_EQ(values(s), (std::vector<std::int32_t>{2, -5}));
    // The mutable query returns the given default and the immutable one the fixed name of
    // VectorSequence, which shows that the proxy passes the flag, the default and the answer
    // through.
    EXPECT_STREQ(s.getVplxName(false, false, "Q7R.SequenceOfInteger"), "Q7R.SequenceOfInteger");
    EXPECT_STREQ(s.getVplxName(true, false, "Q7R.SequenceOfInteger"), "Test.ImmutableSequence");
    s.clear();
    EXPECT_EQ(s.size(), 0);
    // Arguments and results travel in boxes, and none may remain once the calls are done.
    EXPECT_EQ(live("q7r.boxes"), 0);
}

TEST_F(GenericSequenceTest, IndexAndEmptyErrorsPassThroughUnchanged) {
    Q7R::Sequence<Q7R::Integer> s(newProxy(), kDeviant);
    s.push_back(Q7R::Integer(1));
    s.push_back(Q7R::Integer(2));
    // One refused call with the exact message it has to raise; what names the row in a failure
    // report.
    struct Row {
        const char* what;
        std::function<void()> call;
        std::string message;
    };
    // Indices are host indices on a sequence of two. Host 0 corresponds to -1 and host 3 to 2,
    // just past the last element. The smallest int32 has no representable predecessor, so shifting
    // it by one must not wrap round to a large positive index.
    const std::vector<Row> rows = {
        {"at 0", [&] { s.at(0); }, "sequence index must be positive"},
        {"at size+1", [&] { s.at(3); }, "sequence index out of bounds"},
        {"at INT32_MIN", [&] { s.at(std::numeric_limits<std::int32_t>::min()); }, "sequence index must be positive"},
        {"insert 0", [&] { s.insert(0, Q7R::Integer(7)); }, "sequence index must be positive"},
        {"insert size+2", [&] { s.insert(4, Q7R::Integer(7)); }, "sequence index out of bounds"},
        {"replace size+1", [&] { s.replace(3, Q7R::Integer(7)); }, "sequence index out of bounds"},
        {"erase 0", [&] { s.erase(0); }, "sequence index must be positive"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(raised(row.call), row.message) << row.what;
        // Reading the contents after each row proves that a refusal changed nothing, and also
        // gives the next row the same starting state.
        EXPECT_EQ(values(s), (std::vector<std::int32_t>{1, 2})) << row.what;
        EXPECT_EQ(live("q7r.boxes"), 0) << row.what << ": a refused call leaves no box";
    }
    s.clear();
    // These four calls take no index, so on an empty sequence they have a message of their own.
    for (auto call : std::vector<std::function<void()>>{[&] { s.front(); }, [&] { s.back(); }, [&] { s.pop_back(); },
                                                         [&] { s.pop_front(); }}) {
        EXPECT_EQ(raised(call), "sequence is empty");
    }
}

TEST_F(GenericSequenceTest, RemoveAllKeepsOthersInOrder) {
    Q7R::Sequence<Q7R::Integer> s(newProxy(), kDeviant);
    EXPECT_EQ(s.removeAll(Q7R::Integer(7)), 0);  // empty
    // The sevens stand at the front and between other values, so the walk has to continue
    // correctly after removing the element it stands on.
    for (int v : {7, 1, 7, 2, 7, 3}) s.push_back(Q7R::Integer(v));
    EXPECT_EQ(s.removeAll(Q7R::Integer(7)), 3);
    EXPECT_EQ(values(s), (std::vector<std::int32_t>{1, 2, 3}));
    EXPECT_EQ(s.removeAll(Q7R::Integer(9)), 0);
    EXPECT_EQ(values(s), (std::vector<std::int32_t>{1, 2, 3}));
    // Removing the last element leaves the walk at the new end, where it has to stop without
    // reading.
    EXPECT_EQ(s.removeAll(Q7R::Integer(3)), 1);  // the last element
    EXPECT_EQ(values(s), (std::vector<std::int32_t>{1, 2}));
    // The iterators and boxes that removeAll used for its walk must be gone when it returns.
    EXPECT_EQ(live("q7r.iterators"), 0);
    EXPECT_EQ(live("q7r.boxes"), 0);
}

TEST_F(GenericSequenceTest, RemoveAllUsesIeeeEqualityForFloatingPoint) {
    auto* seq = new VectorSequence<Q7R::Real>();
    Q7R::Sequence<Q7R::Real> s(new Q7R::GenericReferenceCountingSequenceProxy(seq), kDeviant);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Under IEEE rules a NaN is unequal even to itself, and 0.0 equals -0.0. From these five
    // values removing NaN takes none and removing 0.0 takes two, leaving NaN, 1.0, NaN.
    for (double v : {nan, 0.0, 1.0, -0.0, nan}) s.push_back(Q7R::Real(v));
    EXPECT_EQ(s.removeAll(Q7R::Real(nan)), 0) << "a NaN equals nothing";
    EXPECT_EQ(s.size(), 5);
    EXPECT_EQ(s.removeAll(Q7R::Real(0.0)), 2) << "0 removes both zeros";
    // The checks below read indices 1 to 3, and reading past the end would raise, so a wrong size
    // stops the test here.
    ASSERT_EQ(s.size(), 3);
    EXPECT_TRUE(std::isnan(s.at(1).value()));
    EXPECT_EQ(s.at(2).value(), 1.0);
    EXPECT_TRUE(std::isnan(s.at(3).value()));
}

TEST_F(GenericSequenceTest, UniqueSequenceRefusesEquivalentZero) {
    // Uniqueness is decided by the wrapped sequence; the typed reference passes both insertions
    // on.
    auto* seq = new VectorSequence<Q7R::Double>(true);
    Q7R::Sequence<Q7R::Double> s(new Q7R::GenericReferenceCountingSequenceProxy(seq), kDeviant);
    s.push_back(Q7R::Double(0.0));
    s.push_back(Q7R::Double(-0.0));  // same key under IEEE <
    EXPECT_EQ(s.size(), 1);
    // A clear sign bit shows that the first zero was kept and not overwritten by the negative one.
    EXPECT_FALSE(std::signbit(s.at(1).value()));
    // The stored 0.0 is found although -0.0 is asked for, since the two compare equal.
    EXPECT_EQ(s.removeAll(Q7R::Double(-0.0)), 1);
}

TEST_F(GenericSequenceTest, IteratorsHaveValueSemantics) {
    Q7R::Sequence<Q7R::Integer> s(newProxy(), kDeviant);
    for (int v : {10, 20, 30}) s.push_back(Q7R::Integer(v));
    {
        // Each typed iterator holds its own implementation object, so its count is 1 here.
        Q7R::Sequence<Q7R::Integer>::Iterator a = s.begin();
        EXPECT_EQ(a.getDeviant(), kDeviant);
        EXPECT_EQ(a.getImpl()->numRef(), 1);
        Q7R::Sequence<Q7R::Integer>::Iterator b(a);  // its own clone
        EXPECT_NE(b.getImpl(), a.getImpl());
        EXPECT_TRUE(a == b);
        // Only b moves; if the copy shared its implementation with a, a would now read 20 too.
        b.next();
        EXPECT_EQ(a.item().value(), 10);
        EXPECT_EQ(b.item().value(), 20);
        EXPECT_TRUE(a != b);
        // Assignment from another implementation clones as well: the positions are equal
        // afterwards but the objects differ, and the former object of a is released. That is why
        // two iterators are live below.
        a = b;
        EXPECT_TRUE(a == b);
        EXPECT_NE(a.getImpl(), b.getImpl());
        b.next();
        b.prev();
        EXPECT_TRUE(a == b);
        EXPECT_EQ(live("q7r.iterators"), 2);

        // Sharing constructor: one more count on the same implementation.
        Q7R::Sequence<Q7R::Integer>::Iterator shared(a.getImpl(), kDeviant);
        EXPECT_EQ(a.getImpl()->numRef(), 2);
        shared = a;  // same implementation: no clone, no count change
        EXPECT_EQ(shared.getImpl(), a.getImpl());
        EXPECT_EQ(a.getImpl()->numRef(), 2);

        Q7R::Sequence<Q7R::Integer>::Iterator end = s.end();
        // The inner erase removes 10 and returns the position now holding 20; the outer one
        // removes that. Of 10, 20, 30 only the 30 remains, at index 0.
        Q7R::Sequence<Q7R::Integer>::Iterator afterLast = s.erase(s.erase(s.begin()));
        EXPECT_EQ(values(s), (std::vector<std::int32_t>{30}));
        EXPECT_EQ(afterLast.item().value(), 30);
        // The returned index is 0 and the size is now 0 too, so the position equals the end.
        Q7R::Sequence<Q7R::Integer>::Iterator tail = s.erase(afterLast);
        EXPECT_TRUE(tail == s.end()) << "erasing the last element answers the end position";
        EXPECT_TRUE(s.empty());
        EXPECT_TRUE(s.begin() == s.end());
    }
    EXPECT_EQ(live("q7r.iterators"), 0);
}

TEST_F(GenericSequenceTest, InsertAndEraseByIterator) {
    Q7R::Sequence<Q7R::Integer> s(newProxy(), kDeviant);
    // Inserting at the end of an empty sequence works, and the result stands on the new element.
    Q7R::Sequence<Q7R::Integer>::Iterator at = s.insert(s.end(), Q7R::Integer(2));
    EXPECT_EQ(at.item().value(), 2);
    // begin and end are fetched anew for each call because an end taken earlier would keep its old
    // index after an insertion.
    s.insert(s.begin(), Q7R::Integer(1));
    s.insert(s.end(), Q7R::Integer(3));
    EXPECT_EQ(values(s), (std::vector<std::int32_t>{1, 2, 3}));
    // The whole range goes at once; the result has index 0, which is the end of the emptied
    // sequence.
    Q7R::Sequence<Q7R::Integer>::Iterator result = s.erase(s.begin(), s.end());
    EXPECT_TRUE(s.empty());
    EXPECT_TRUE(result == s.end());

    // A default-constructed iterator refers to no implementation. It equals another such iterator
    // and differs from every real position, and comparing it does not raise.
    Q7R::Sequence<Q7R::Integer>::Iterator none;
    EXPECT_FALSE(none.isValid());
    EXPECT_TRUE(none == Q7R::Sequence<Q7R::Integer>::Iterator());
    EXPECT_FALSE(none == s.begin());
    // Each use of the null iterator must raise before anything is changed; the size check at the
    // end confirms that the refused insertion stored nothing.
    EXPECT_EQ(raised([&] { s.erase(none); }), kNullRef);
    EXPECT_EQ(raised([&] { s.erase(none, s.end()); }), kNullRef);
    EXPECT_EQ(raised([&] { s.insert(none, Q7R::Integer(1)); }), kNullRef);
    EXPECT_EQ(raised([&] { none.item(); }), kNullRef);
    EXPECT_EQ(raised([&] { none.next(); }), kNullRef);
    EXPECT_EQ(s.size(), 0);
}

TEST_F(GenericSequenceTest, ImmutableSequenceReadsOnly) {
    Q7R::Sequence<Q7R::String> s(new Q7R::GenericReferenceCountingSequenceProxy(new VectorSequence<Q7R::String>()),
                                 kDeviant);
    // The texts differ in case and length, so the removal of "a" below must match whole strings
    // exactly: it takes two elements and leaves "A" and "ab".
    for (const char* t : {"a", "A", "a", "ab"}) s.push_back(Q7R::String(t));
    // The view refers to the same proxy and copies no elements, so later changes made through s
    // show up in it.
    Q7R::ImmutableSequence<Q7R::String> view = s;
    EXPECT_EQ(view.size(), 4);
    EXPECT_EQ(view.at(4), "ab");
    EXPECT_EQ(view.front(), "a");
    EXPECT_EQ(view.back(), "ab");
    Q7R::ImmutableSequence<Q7R::String>::Iterator it = view.begin();
    it.next();
    EXPECT_EQ(it.item(), "A");
    EXPECT_FALSE(it == view.end());
    EXPECT_EQ(s.removeAll(Q7R::String("a")), 2);  // seen through the view too
    EXPECT_EQ(view.size(), 2);
    EXPECT_EQ(view.at(1), "A");
}

TEST_F(GenericSequenceTest, NullReferencesRefuseEveryOperation) {
    Q7R::Sequence<Q7R::Integer> s;
    Q7R::ImmutableSequence<Q7R::Integer> v;
    EXPECT_FALSE(s.isValid());
    const Q7R::Integer one(1);
    // Each entry calls one operation on a reference without an implementation. s covers reading
    // and changing, v the read-only type.
    const std::vector<std::function<void()>> calls = {
        [&] { s.at(1); },          [&] { s.front(); },        [&] { s.back(); },
        [&] { s.size(); },         [&] { s.empty(); },        [&] { s.contains(one); },
        [&] { s.begin(); },        [&] { s.end(); },          [&] { s.push_back(one); },
        [&] { s.append(one); },    [&] { s.push_front(one); }, [&] { s.insert(1, one); },
        [&] { s.replace(1, one); }, [&] { s.erase(1); },       [&] { s.clear(); },
        [&] { s.pop_back(); },     [&] { s.pop_front(); },    [&] { s.removeAll(one); },
        [&] { s.getVplxName(false, false, "x"); },
        [&] { v.at(1); },          [&] { v.size(); },         [&] { v.begin(); },
        [&] { v.end(); },          [&] { v.front(); },
    };
    // The index in the failure message is the position in the list above, counted from 0.
    for (std::size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(raised(calls[i]), kNullRef) << "call " << i;
    // Several of these calls take a value, and a refusal must not leave it behind in a box.
    EXPECT_EQ(live("q7r.boxes"), 0);
}

// --- visitor answers and registries -----------------------------------------

TEST_F(GenericSequenceTest, CastAnswersTheInterfacesOfTheSameObject) {
    using namespace Q7R::CooperativeVisitor::internal;
    IntSequence seq;
    // cast answers the address of the requested interface within the same object. The addresses
    // are compared as such, so each expectation first converts to that interface.
    EXPECT_EQ(seq.cast(classInfoOf<SequenceIntf>()), static_cast<SequenceIntf*>(&seq));
    EXPECT_EQ(seq.cast(classInfoOf<Q7R::ReferenceCountingIntf>()), static_cast<Q7R::ReferenceCountingIntf*>(&seq));
    // An interface the object does not implement gives null and no exception.
    EXPECT_EQ(seq.cast(classInfoOf<IteratorIntf>()), nullptr);
    IteratorPtr it = seq.generic_begin(kDeviant);
    EXPECT_EQ(it->cast(classInfoOf<IteratorIntf>()), it.get());
    EXPECT_EQ(it->cast(classInfoOf<SequenceIntf>()), nullptr);
}

TEST_F(GenericSequenceTest, VisitMethodPrefersTheInterfacesOwnEntry) {
    using namespace Q7R::CooperativeVisitor::internal;
    using Handler = int (*)();
    DispatchTable<Handler> table;
    IntSequence seq;
    IteratorPtr it = seq.generic_begin(kDeviant);
    // An empty table yields 0, which therefore means that no handler was found.
    EXPECT_EQ(seq.getVisitMethod(table.rows(), table.numRows()), 0u);
    // With an entry for the common base alone, the sequence and the iterator both arrive at it.
    table.setEntry(classInfoOf<Q7R::ReferenceCountingIntf>(), [] { return 1; });
    const std::uint64_t rci = seq.getVisitMethod(table.rows(), table.numRows());
    EXPECT_NE(rci, 0u);
    EXPECT_EQ(it->getVisitMethod(table.rows(), table.numRows()), rci);  // falls back to the base
    // Now the sequence has an entry of its own, which takes precedence over the base; the iterator
    // still falls back to the base entry.
    table.setEntry(classInfoOf<SequenceIntf>(), [] { return 2; });
    const std::uint64_t own = seq.getVisitMethod(table.rows(), table.numRows());
    EXPECT_NE(own, rci);
    // The number returned by getVisitMethod is what entryAt turns back into the handler, and
    // calling that proves it is the second one.
    EXPECT_EQ(table.entryAt(own)(), 2);
    EXPECT_EQ(it->getVisitMethod(table.rows(), table.numRows()), rci);
}

TEST_F(GenericSequenceTest, DestructionUnbindsHostObjects) {
    using vplx::factory::basic::BindingRegistry;
    auto* proxy = newProxy();
    proxy->incRef();
    IntSequence seq;
    IteratorPtr it = seq.generic_begin(kDeviant);
    // The bindings are counted from here, since others may exist already.
    const std::size_t bindings = BindingRegistry::size();
    bool isNew = false;
    // The handle from the registry is the key under which the host object is bound; isNew reports
    // that no object was bound to it before.
    qvArray* sequenceObject =
        BindingRegistry::announce(Q7R::DeviantRegistry::getId(proxy, kDeviant, false), "Q7R.SequenceOfInteger", isNew);
    EXPECT_TRUE(isNew);
    qvArray* iteratorObject =
        BindingRegistry::announce(Q7R::DeviantRegistry::getId(it.get(), kDeviant, false), "Q7R.IntegerIterator", isNew);
    EXPECT_TRUE(isNew);
    EXPECT_EQ(BindingRegistry::size(), bindings + 2);

    // The count falls from 1 to 0, so the proxy is destroyed while its host object still exists.
    proxy->decRef();
    EXPECT_EQ(BindingRegistry::size(), bindings + 1) << "the dying proxy withdrew its binding";
    it.reset();
    EXPECT_EQ(BindingRegistry::size(), bindings);
    // The host objects outlive their bindings; deleting them now releases nothing.
    qvDestroyArray(sequenceObject);
    qvDestroyArray(iteratorObject);
}

TEST_F(GenericSequenceTest, DestructionWithdrawsHandles) {
    auto* proxy = newProxy();
    proxy->incRef();
    // The two mutabilities have separate handles for one object, and both must be forgotten when
    // it dies.
    void* mutableHandle = Q7R::DeviantRegistry::getId(proxy, kDeviant, false);
    void* immutableHandle = Q7R::DeviantRegistry::getId(proxy, kDeviant, true);
    ASSERT_NE(mutableHandle, nullptr);
    EXPECT_EQ(Q7R::DeviantRegistry::getVariantInfo(mutableHandle).first, proxy);

    IntSequence seq;
    IteratorPtr it = seq.generic_begin(kDeviant);
    void* iteratorHandle = Q7R::DeviantRegistry::getId(it.get(), kDeviant, false);
    EXPECT_EQ(Q7R::DeviantRegistry::getVariantInfo(iteratorHandle).first, it.get());
    // After this the handle is used only as a key: the lookup must answer null without touching
    // the destroyed iterator.
    it.reset();
    EXPECT_EQ(Q7R::DeviantRegistry::getVariantInfo(iteratorHandle).first, nullptr);

    proxy->decRef();
    EXPECT_EQ(Q7R::DeviantRegistry::getVariantInfo(mutableHandle).first, nullptr);
    EXPECT_EQ(Q7R::DeviantRegistry::getVariantInfo(immutableHandle).first, nullptr);
}

// --- the library's list of references ---------------------------------------

/// Elements for the list: counting proxies (real reference counts, destroyed
/// at 0, counted as "q7r.proxies").
Q7R::ReferenceCountingIntf* newElement() {
    // The proxy arrives with count 0, and the hold taken next is given back in
    // RefListTest::TearDown. An element in no list therefore has count 1.
    auto* element = newProxy();
    element->incRef();  // the test's own reference
    return element;
}

// The text raised by the filter below, shared with the refusal checks.
const char* const kRefusal = "null object while inserting into Q7R.SequenceOfObject";

/// Accepts sequences only, the way a sequence of one element family accepts
/// only objects of that family.
Q7R::ReferenceCountingIntf* sequencesOnly(Q7R::ReferenceCountingIntf* element) {
    using namespace Q7R::CooperativeVisitor::internal;
    // The null test comes first because cast is called on the element. A refusal raises, so the
    // return is reached only by accepted elements.
    if (element == nullptr || element->cast(classInfoOf<SequenceIntf>()) == nullptr) q7rAssertAlways(kRefusal);
    return element;
}

// The Ref takes a count of its own for as long as it lives. As a temporary argument it is gone
// after the call, so an element's count is then 1 plus its occurrences in lists.
Ref borrowed(Q7R::ReferenceCountingIntf* element) { return Q7R::Generic::makeCountedRef(element, Deviant()); }

// Every element made here is held once by the fixture. The lists are local to the test bodies, so
// they have released their elements before TearDown gives up the last holds.
class RefListTest : public LiveCountsGuard {
protected:
    void TearDown() override {
        // The elements must be released before the guard's TearDown runs, so that none of them is
        // still alive at that point.
        for (auto* e : elements_) e->decRef();
        LiveCountsGuard::TearDown();
    }
    Q7R::ReferenceCountingIntf* element() {
        // The returned pointer is borrowed from the fixture and stays valid until TearDown,
        // whatever the lists do with it.
        elements_.push_back(newElement());
        return elements_.back();
    }
    std::vector<Q7R::ReferenceCountingIntf*> contents(const SequenceIntf& list) {
        std::vector<Q7R::ReferenceCountingIntf*> out;
        for (std::int32_t i = 0; i < list.generic_size(kDeviant); ++i) {
            // The Ref ends with this statement and the bare pointer remains; the fixture's hold
            // keeps the element alive. The cast matches the type under which makeCountedRef stored
            // it.
            out.push_back(static_cast<Q7R::ReferenceCountingIntf*>(list.generic_at(kDeviant, i).value()));
        }
        return out;
    }
    std::vector<Q7R::ReferenceCountingIntf*> elements_;
};

using RefList = Q7R::ListQImplInternal::ListQImplForRefs;

TEST_F(RefListTest, NewAndClearedListsUseTheSharedEmptyBlock) {
    // The empty block is shared by lists throughout the process, so the test tracks changes from
    // this count instead of expecting a fixed one.
    const std::int32_t holds = BRIX::BListData::shared_null.ref.load();
    {
        RefList list(sequencesOnly);
        EXPECT_EQ(BRIX::BListData::shared_null.ref.load(), holds + 1);
        EXPECT_TRUE(list.generic_empty(kDeviant));
        // This call also creates the element that the following lines reach as elements_[0].
        EXPECT_FALSE(list.generic_contains(kDeviant, borrowed(element())));
        list.generic_push_back(kDeviant, borrowed(elements_[0]));
        EXPECT_EQ(BRIX::BListData::shared_null.ref.load(), holds) << "the first write gives the list its own block";
        // Clearing gives up the list's own block and takes a hold on the shared one again. The
        // stored element is released, so only the fixture's hold remains.
        list.generic_clear(kDeviant);
        EXPECT_EQ(BRIX::BListData::shared_null.ref.load(), holds + 1);
        EXPECT_EQ(list.generic_size(kDeviant), 0);
        EXPECT_EQ(elements_[0]->numRef(), 1);
    }
    EXPECT_EQ(BRIX::BListData::shared_null.ref.load(), holds);
}

TEST_F(RefListTest, EveryOccurrenceHoldsOneReference) {
    RefList list(sequencesOnly);
    auto* a = element();
    auto* b = element();
    list.generic_push_back(kDeviant, borrowed(a));
    list.generic_push_back(kDeviant, borrowed(a));  // not unique: a second occurrence
    list.generic_push_front(kDeviant, borrowed(b));
    // The count is the fixture's hold plus one for each occurrence: 1 + 2 for a and 1 + 1 for b.
    EXPECT_EQ(a->numRef(), 3);
    EXPECT_EQ(b->numRef(), 2);
    EXPECT_EQ(contents(list), (std::vector<Q7R::ReferenceCountingIntf*>{b, a, a}));
    {
        // The Ref adds its own hold for the length of this block, so b goes from 2 to 3 and back.
        Ref front = list.generic_front(kDeviant);
        EXPECT_EQ(front.value(), b);
        EXPECT_EQ(b->numRef(), 3) << "an element read out stays alive while its Ref does";
        EXPECT_EQ(list.generic_back(kDeviant).value(), a);
    }
    EXPECT_EQ(b->numRef(), 2);
    EXPECT_TRUE(list.generic_contains(kDeviant, borrowed(a)));
    // From b, a, a index 1 removes the first a; popping the front then removes b and popping the
    // back the other a. Each removal releases exactly one reference.
    list.generic_erase(kDeviant, 1);
    EXPECT_EQ(a->numRef(), 2);
    list.generic_pop_front(kDeviant);
    EXPECT_EQ(b->numRef(), 1);
    EXPECT_FALSE(list.generic_contains(kDeviant, borrowed(b)));
    list.generic_pop_back(kDeviant);
    EXPECT_EQ(a->numRef(), 1);
    EXPECT_TRUE(list.generic_empty(kDeviant));
}

TEST_F(RefListTest, RefusalsLeaveTheListUnchanged) {
    RefList list(sequencesOnly);
    auto* a = element();
    list.generic_push_back(kDeviant, borrowed(a));
    // An object of another family: an iterator, held by the test throughout.
    IntSequence seq;
    // Released from its owning pointer and counted once by the test. Without that hold the first
    // temporary Ref to end would bring the count back to 0 and destroy the iterator between rows.
    IteratorIntf* foreign = seq.generic_begin(kDeviant).release();
    foreign->incRef();
    struct Row {
        const char* what;
        std::function<void()> call;
        std::string message;
    };
    // The list holds just a, and indices at this level start at 0 and not at 1. Inserting at 1
    // would append, so 2 is the first refused position, while reading or erasing already fails at
    // 1.
    const std::vector<Row> rows = {
        {"push null", [&] { list.generic_push_back(kDeviant, Ref()); }, kRefusal},
        {"push other family", [&] { list.generic_push_front(kDeviant, borrowed(foreign)); }, kRefusal},
        {"replace by null", [&] { list.generic_replace(kDeviant, 0, Ref()); }, kRefusal},
        {"insert -1", [&] { list.generic_insert(kDeviant, -1, borrowed(a)); }, "sequence index must be positive"},
        {"insert size+1", [&] { list.generic_insert(kDeviant, 2, borrowed(a)); }, "sequence index out of bounds"},
        {"at size", [&] { list.generic_at(kDeviant, 1); }, "sequence index out of bounds"},
        {"erase size", [&] { list.generic_erase(kDeviant, 1); }, "sequence index out of bounds"},
        {"replace -1", [&] { list.generic_replace(kDeviant, -1, borrowed(a)); }, "sequence index must be positive"},
        {"insert at foreign iterator", [&] { list.generic_insert(kDeviant, foreign, borrowed(a)); }, kNullRef},
        {"erase end", [&] { list.generic_erase(kDeviant, list.generic_end(kDeviant).get()); },
         "sequence index out of bounds"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(raised(row.call), row.message) << row.what;
        EXPECT_EQ(contents(list), (std::vector<Q7R::ReferenceCountingIntf*>{a})) << row.what;
        // 2 is the fixture's hold plus the one occurrence, so a refused call has given back
        // whatever it took for its argument.
        EXPECT_EQ(a->numRef(), 2) << row.what;
    }
    RefList other(sequencesOnly);
    IteratorPtr otherBegin = other.generic_begin(kDeviant);
    // The position belongs to another list and is refused for that reason, although index 0 exists
    // in this one.
    EXPECT_EQ(raised([&] { list.generic_erase(kDeviant, otherBegin.get()); }), "sequence index out of bounds");
    // Every row that borrowed the iterator has released it again, so the decRef that follows is
    // the last one and destroys it.
    EXPECT_EQ(foreign->numRef(), 1);
    foreign->decRef();
    list.generic_clear(kDeviant);
    for (auto call : std::vector<std::function<void()>>{[&] { list.generic_front(kDeviant); },
                                                         [&] { list.generic_back(kDeviant); },
                                                         [&] { list.generic_pop_back(kDeviant); },
                                                         [&] { list.generic_pop_front(kDeviant); }}) {
        EXPECT_EQ(raised(call), "sequence is empty");
    }
}

TEST_F(RefListTest, ReplaceMovesOneReference) {
    RefList list(sequencesOnly);
    auto* a = element();
    auto* b = element();
    list.generic_push_back(kDeviant, borrowed(a));
    // The old and the new element are the same object, so the slot's single hold must come out
    // unchanged.
    list.generic_replace(kDeviant, 0, borrowed(a));  // itself: nothing changes
    EXPECT_EQ(a->numRef(), 2);
    // The hold of the slot passes from a, which drops from 2 to 1, to b, which rises from 1 to 2.
    list.generic_replace(kDeviant, 0, borrowed(b));
    EXPECT_EQ(a->numRef(), 1);
    EXPECT_EQ(b->numRef(), 2);
    EXPECT_EQ(contents(list), (std::vector<Q7R::ReferenceCountingIntf*>{b}));
}

TEST_F(RefListTest, IteratorPositions) {
    RefList list(sequencesOnly);
    auto* a = element();
    auto* b = element();
    auto* c = element();
    EXPECT_TRUE(list.generic_begin(kDeviant)->generic_eq(list.generic_end(kDeviant).get()));
    // The result stands on the inserted element, not behind it. begin and end are taken afresh for
    // every insertion because a change makes earlier iterators invalid.
    IteratorPtr at = list.generic_insert(kDeviant, list.generic_end(kDeviant).get(), borrowed(b));
    EXPECT_EQ(at->generic_item(kDeviant).value(), b);
    at = list.generic_insert(kDeviant, list.generic_begin(kDeviant).get(), borrowed(a));
    EXPECT_EQ(at->generic_item(kDeviant).value(), a);
    list.generic_insert(kDeviant, list.generic_end(kDeviant).get(), borrowed(c));
    EXPECT_EQ(contents(list), (std::vector<Q7R::ReferenceCountingIntf*>{a, b, c}));

    IteratorPtr walk = list.generic_begin(kDeviant);
    walk->generic_getNext(kDeviant);
    EXPECT_EQ(walk->generic_item(kDeviant).value(), b);
    // The clone moves on its own: it walks back to the first element while walk stays on b for the
    // erase below.
    IteratorPtr copy = walk->generic_clone();
    EXPECT_TRUE(copy->generic_eq(walk.get()));
    EXPECT_FALSE(copy->generic_eq(nullptr));
    copy->generic_getPrev(kDeviant);
    copy->generic_getPrev(kDeviant);  // stays at the first slot
    EXPECT_EQ(copy->generic_item(kDeviant).value(), a);

    // walk becomes invalid through this change. The returned iterator is current and stands on c,
    // which moved up into the place of b.
    IteratorPtr next = list.generic_erase(kDeviant, walk.get());
    EXPECT_EQ(next->generic_item(kDeviant).value(), c);
    EXPECT_EQ(b->numRef(), 1);
    IteratorPtr end = list.generic_erase(kDeviant, next.get());
    EXPECT_TRUE(end->generic_eq(list.generic_end(kDeviant).get())) << "erasing the last element answers the end";
    // The end is a valid position to hold and compare, but reading from it raises; stepping
    // forward from it, as below, has no effect.
    EXPECT_EQ(raised([&] { end->generic_item(kDeviant); }), "sequence index out of bounds");
    end->generic_getNext(kDeviant);  // stays at the end
    EXPECT_TRUE(end->generic_eq(list.generic_end(kDeviant).get()));

    // Only a was left, so these two make the list a, b, c again for the range erase.
    list.generic_push_back(kDeviant, borrowed(b));
    list.generic_push_back(kDeviant, borrowed(c));
    IteratorPtr after = list.generic_erase(kDeviant, list.generic_begin(kDeviant).get(), list.generic_end(kDeviant).get());
    EXPECT_TRUE(list.generic_empty(kDeviant));
    EXPECT_TRUE(after->generic_eq(list.generic_end(kDeviant).get()));
    // Each of the three is back to the fixture's single hold, which adds up to 3.
    EXPECT_EQ(a->numRef() + b->numRef() + c->numRef(), 3) << "a range erase releases every element once";
    EXPECT_FALSE(after->generic_eq(IntSequence().generic_begin(kDeviant).get())) << "other iterator class";
}

TEST_F(RefListTest, DestroyingTheProxyReleasesEveryElement) {
    auto* a = element();
    auto* b = element();
    {
        // The element type of this holder plays no part: it is there to own the proxy, and the
        // elements go in through the untyped interface below.
        Q7R::Sequence<Q7R::Integer> holder(new Q7R::GenericReferenceCountingSequenceProxy(new RefList(sequencesOnly)),
                                           kDeviant);
        SequenceIntf* list = holder.getImpl();
        // a is stored twice, so it has three holds. The end of the block destroys holder, then the
        // proxy and the list, which must release both occurrences.
        for (auto* e : {a, b, a}) list->generic_push_back(kDeviant, borrowed(e));
        EXPECT_EQ(a->numRef(), 3);
        // This list returns the given default even when the immutable name is asked for, unlike
        // VectorSequence.
        EXPECT_STREQ(list->generic_getVplxName(true, true, "Q7R.SequenceOfObject"), "Q7R.SequenceOfObject");
    }
    EXPECT_EQ(a->numRef(), 1);
    EXPECT_EQ(b->numRef(), 1);
}

TEST_F(RefListTest, ManyElementsAtBothEnds) {
    RefList list(sequencesOnly);
    auto* a = element();
    // Each round adds one element at either end, so 1000 rounds give 2000 occurrences and, with
    // the fixture's hold, a count of 2001.
    for (int i = 0; i < 1000; ++i) {
        list.generic_push_back(kDeviant, borrowed(a));
        list.generic_push_front(kDeviant, borrowed(a));
    }
    EXPECT_EQ(list.generic_size(kDeviant), 2000);
    EXPECT_EQ(a->numRef(), 2001);
    IteratorPtr middle = list.generic_begin(kDeviant);
    for (int i = 0; i < 500; ++i) middle->generic_getNext(kDeviant);
    // middle stands at index 500 and last, cloned from it, moves on to 1500. The erase removes
    // indices 500 to 1499, which is 1000 elements and as many references.
    IteratorPtr last = middle->generic_clone();
    for (int i = 0; i < 1000; ++i) last->generic_getNext(kDeviant);
    list.generic_erase(kDeviant, middle.get(), last.get());
    EXPECT_EQ(list.generic_size(kDeviant), 1000);
    EXPECT_EQ(a->numRef(), 1001);
}


TEST_F(RefListTest, IteratorsThatOutliveTheirListAreRefused) {
    auto* a = element();
    // Declared outside the block so that both iterators survive the list they come from.
    IteratorPtr walk;
    IteratorPtr copy;
    {
        RefList list(sequencesOnly);
        list.generic_push_back(kDeviant, borrowed(a));
        walk = list.generic_begin(kDeviant);
        copy = walk->generic_clone();
    }
    // The destroyed list has released its element even though iterators on it still exist; they
    // hold no reference of the element.
    EXPECT_EQ(a->numRef(), 1);
    const std::string gone = "iterator is no longer valid: its sequence has changed or is gone";
    // The clone was made while the list was alive, and it must notice the end of the list just as
    // the original does.
    for (IteratorIntf* it : {walk.get(), copy.get()}) {
        EXPECT_EQ(raised([&] { it->generic_item(kDeviant); }), gone);
        EXPECT_EQ(raised([&] { it->generic_getNext(kDeviant); }), gone);
        EXPECT_EQ(raised([&] { it->generic_getPrev(kDeviant); }), gone);
    }
    // A new list, even one at the old address, takes no iterator of the old one.
    RefList fresh(sequencesOnly);
    fresh.generic_push_back(kDeviant, borrowed(a));
    // walk stood at index 0, which exists in the new list as well, so the refusal has to come from
    // the iterator's origin and not from its index.
    EXPECT_EQ(raised([&] { fresh.generic_erase(kDeviant, walk.get()); }), gone);
    EXPECT_EQ(fresh.generic_size(kDeviant), 1);
    // A live iterator of another list is foreign, not gone.
    IteratorPtr foreign = RefList(sequencesOnly).generic_begin(kDeviant);
    IteratorPtr other = fresh.generic_begin(kDeviant);
    RefList third(sequencesOnly);
    third.generic_push_back(kDeviant, borrowed(a));
    // The list of this iterator is alive and unchanged, so the refusal has the message for a wrong
    // position instead of the one for an invalid iterator.
    EXPECT_EQ(raised([&] { third.generic_erase(kDeviant, other.get()); }), "sequence index out of bounds");
    EXPECT_EQ(third.generic_size(kDeviant), 1);
}

// An insertion or removal shifts what every earlier position holds: such an
// iterator is refused by every operation (comparison aside) and never acts on
// the element that now sits at its old position. The iterator an operation
// returns is current.
TEST_F(RefListTest, IteratorsTakenBeforeAChangeAreRefused) {
    const std::string stale = "iterator is no longer valid: its sequence has changed or is gone";
    auto* a = element();
    auto* b = element();
    auto* z = element();
    RefList list(sequencesOnly);
    list.generic_push_back(kDeviant, borrowed(a));
    list.generic_push_back(kDeviant, borrowed(b));
    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    // One row for each way of changing the list. push_back is among them although it shifts no
    // earlier element: any insertion or removal ends the iterators taken before it.
    const std::vector<Change> changes = {
        {"push_front", [&] { list.generic_push_front(kDeviant, borrowed(z)); }},
        {"insert at index", [&] { list.generic_insert(kDeviant, 1, borrowed(z)); }},
        {"push_back", [&] { list.generic_push_back(kDeviant, borrowed(z)); }},
        {"erase at index", [&] { list.generic_erase(kDeviant, 0); }},
        {"pop_front", [&] { list.generic_pop_front(kDeviant); }},
        {"clear", [&] { list.generic_clear(kDeviant); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.name);
        // Each row starts again from a, b, so the outcome does not depend on what the previous
        // change left behind.
        list.generic_clear(kDeviant);
        list.generic_push_back(kDeviant, borrowed(a));
        list.generic_push_back(kDeviant, borrowed(b));
        IteratorPtr first = list.generic_begin(kDeviant);
        IteratorPtr end = list.generic_end(kDeviant);
        change.apply();
        // Taken after the change and before the refused calls, so the comparison at the end shows
        // whether one of them altered the list.
        const std::vector<Q7R::ReferenceCountingIntf*> after = contents(list);
        EXPECT_EQ(raised([&] { first->generic_item(kDeviant); }), stale);
        EXPECT_EQ(raised([&] { first->generic_getNext(kDeviant); }), stale);
        EXPECT_EQ(raised([&] { list.generic_erase(kDeviant, first.get()); }), stale);
        // Both ends of the range are out of date here, and the following insertion uses the old
        // end alone, so a position behind the last element is refused like the others.
        EXPECT_EQ(raised([&] { list.generic_erase(kDeviant, first.get(), end.get()); }), stale);
        EXPECT_EQ(raised([&] { list.generic_insert(kDeviant, end.get(), borrowed(z)); }), stale);
        EXPECT_EQ(contents(list), after) << "nothing changed";
    }
    list.generic_clear(kDeviant);
    list.generic_push_back(kDeviant, borrowed(a));
    list.generic_push_back(kDeviant, borrowed(b));
    // The list becomes z, a, b, and at is valid because it was created by this very change. It can
    // therefore be passed to the erase, whose result in turn stands on a.
    IteratorPtr at = list.generic_insert(kDeviant, list.generic_begin(kDeviant).get(), borrowed(z));
    EXPECT_EQ(at->generic_item(kDeviant).value(), z);
    IteratorPtr next = list.generic_erase(kDeviant, at.get());
    EXPECT_EQ(next->generic_item(kDeviant).value(), a);
    EXPECT_EQ(contents(list), (std::vector<Q7R::ReferenceCountingIntf*>{a, b}));
    EXPECT_EQ(z->numRef(), 1) << "z went in and out once";
}

} // namespace
