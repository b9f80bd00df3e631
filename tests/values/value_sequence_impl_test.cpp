// tests/values/value_sequence_impl_test.cpp - the list-backed and multi-index
// value sequence implementations through the generic interfaces: one table
// of cases run against each implementation, the iterator refusals, removal
// in one pass, and the live counters.
#include <q7r_bx/values/primitive_values.h>
#include <q7r_bx/values/sequence_impls.h>

#include <q7r/generic_sequence.h>
#include <zr/live_counts.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Q7R::Deviant;
using Q7R::Integer;
using Q7R::Generic::IteratorPtr;
using Q7R::Generic::makeValueRef;
using Q7R::Generic::SequenceIntf;
using Q7R::Generic::valueOf;

// The default deviant, passed wherever the generic interface asks for one. Only
// CreationChecksInOrder uses another.
const Deviant kDev;

/// The message a call raises, or "" when it raises nothing.
std::string errorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const std::exception& e) {
        // A case that checks something itself throws a runtime_error, and its text is returned
        // here like any other. It then differs from the expected message and fails the case with a
        // readable reason.
        return e.what();
    }
    return "";
}

// Reads by index from 0, unlike the script side, where the first index is 1.
std::vector<int> contents(const SequenceIntf& s) {
    std::vector<int> out;
    for (std::int32_t i = 0; i < s.generic_size(kDev); ++i) out.push_back(valueOf<Integer>(s.generic_at(kDev, i)).value());
    return out;
}

// Adds through the generic interface one value at a time, so a unique sequence may end up shorter
// than the list given: {7, 7, 8} leaves 7 and 8.
void push(SequenceIntf& s, const std::vector<int>& values) {
    for (int v : values) s.generic_push_back(kDev, makeValueRef(Integer(v)));
}

/// Keeps every counter balanced across a test, failing paths included.
class Balanced : public ::testing::Test {
protected:
    void SetUp() override { before_ = zr::liveCountsSnapshot(); }
    // Runs when the test body has returned and its local sequences and iterators are destroyed. An
    // empty text means that no counter differs from the snapshot taken in SetUp.
    void TearDown() override { EXPECT_EQ(zr::liveCountsDiff(before_, zr::liveCountsSnapshot()), ""); }

private:
    std::map<std::string, long> before_;
};

// ---------------------------------------------------------------------------
// One table of cases, run against each implementation.

struct Case {
    const char* name;
    std::vector<int> initial;
    // Receives the sequence already filled with the initial values. It may throw to report a
    // failed check of its own, because errorOf compares whatever text is raised with the expected
    // one.
    std::function<void(SequenceIntf&)> action;
    const char* error;              ///< expected message, "" for none
    std::vector<int> after;         ///< expected contents afterwards
};

const std::vector<Case>& cases() {
    // Built on first use and kept, so the returned reference stays valid and both typed runs share
    // it.
    static const std::vector<Case> table = {
        {"at -1", {1, 2}, [](SequenceIntf& s) { s.generic_at(kDev, -1); }, "sequence index must be positive", {1, 2}},
        {"at INT32_MIN", {1}, [](SequenceIntf& s) { s.generic_at(kDev, INT32_MIN); }, "sequence index must be positive", {1}},
        {"at size", {1, 2}, [](SequenceIntf& s) { s.generic_at(kDev, 2); }, "sequence index out of bounds", {1, 2}},
        {"insert at size appends", {1, 2}, [](SequenceIntf& s) { s.generic_insert(kDev, 2, makeValueRef(Integer(3))); }, "", {1, 2, 3}},
        {"insert at 0 prepends", {1, 2}, [](SequenceIntf& s) { s.generic_insert(kDev, 0, makeValueRef(Integer(0))); }, "", {0, 1, 2}},
        {"insert past size", {1}, [](SequenceIntf& s) { s.generic_insert(kDev, 2, makeValueRef(Integer(3))); }, "sequence index out of bounds", {1}},
        {"insert -1", {1}, [](SequenceIntf& s) { s.generic_insert(kDev, -1, makeValueRef(Integer(3))); }, "sequence index must be positive", {1}},
        {"front empty", {}, [](SequenceIntf& s) { s.generic_front(kDev); }, "sequence is empty", {}},
        {"back empty", {}, [](SequenceIntf& s) { s.generic_back(kDev); }, "sequence is empty", {}},
        {"pop_back empty", {}, [](SequenceIntf& s) { s.generic_pop_back(kDev); }, "sequence is empty", {}},
        {"pop_front empty", {}, [](SequenceIntf& s) { s.generic_pop_front(kDev); }, "sequence is empty", {}},
        {"pop_front", {1, 2, 3}, [](SequenceIntf& s) { s.generic_pop_front(kDev); }, "", {2, 3}},
        {"pop_back", {1, 2, 3}, [](SequenceIntf& s) { s.generic_pop_back(kDev); }, "", {1, 2}},
        {"erase at size", {1, 2}, [](SequenceIntf& s) { s.generic_erase(kDev, 2); }, "sequence index out of bounds", {1, 2}},
        {"erase middle", {1, 2, 3}, [](SequenceIntf& s) { s.generic_erase(kDev, 1); }, "", {1, 3}},
        {"replace at size", {1, 2}, [](SequenceIntf& s) { s.generic_replace(kDev, 2, makeValueRef(Integer(9))); }, "sequence index out of bounds", {1, 2}},
        {"replace keeps position", {1, 2, 3}, [](SequenceIntf& s) { s.generic_replace(kDev, 1, makeValueRef(Integer(9))); }, "", {1, 9, 3}},
        {"push_front", {1, 2}, [](SequenceIntf& s) { s.generic_push_front(kDev, makeValueRef(Integer(0))); }, "", {0, 1, 2}},
        {"clear", {1, 2}, [](SequenceIntf& s) { s.generic_clear(kDev); }, "", {}},
        {"erase begin..end empties", {1, 2, 3},
         [](SequenceIntf& s) {
             IteratorPtr b = s.generic_begin(kDev), e = s.generic_end(kDev);
             // The range leaves out its last position, so the end is accepted here, although
             // erasing at the end position alone is refused.
             IteratorPtr r = s.generic_erase(kDev, b.get(), e.get());
             if (!r->generic_eq(s.generic_end(kDev).get())) throw std::runtime_error("result is not the end");
         },
         "", {}},
        {"erase last returns end", {1, 2},
         [](SequenceIntf& s) {
             IteratorPtr b = s.generic_begin(kDev);
             // One step leads from 1 to 2, the last element. With 2 erased nothing follows it, so
             // the result must equal the end.
             b->generic_getNext(kDev);
             IteratorPtr r = s.generic_erase(kDev, b.get());
             if (!r->generic_eq(s.generic_end(kDev).get())) throw std::runtime_error("result is not the end");
         },
         "", {1}},
        {"insert at end iterator appends", {1},
         [](SequenceIntf& s) {
             // The end iterator is a temporary; it lives until this statement is finished, so the
             // raw pointer is valid for the call.
             IteratorPtr r = s.generic_insert(kDev, s.generic_end(kDev).get(), makeValueRef(Integer(5)));
             if (valueOf<Integer>(r->generic_item(kDev)).value() != 5) throw std::runtime_error("result not at new element");
         },
         "", {1, 5}},
        {"erase at the end position", {1},
         [](SequenceIntf& s) { s.generic_erase(kDev, s.generic_end(kDev).get()); },
         "cannot erase at the end position of a sequence", {1}},
        {"reversed range", {1, 2, 3},
         [](SequenceIntf& s) { s.generic_erase(kDev, s.generic_end(kDev).get(), s.generic_begin(kDev).get()); },
         "iterator range is reversed: first comes after last", {1, 2, 3}},
        {"null iterator", {1}, [](SequenceIntf& s) { s.generic_erase(kDev, nullptr); },
         "Cannot access NULL ref. Use isValid() before calling methods", {1}},
        {"item at end", {1}, [](SequenceIntf& s) { s.generic_end(kDev)->generic_item(kDev); }, "sequence index out of bounds", {1}},
        {"begin equals end when empty", {},
         [](SequenceIntf& s) {
             if (!s.generic_begin(kDev)->generic_eq(s.generic_end(kDev).get())) throw std::runtime_error("differ");
         },
         "", {}},
        {"removeAll three times", {7, 1, 7, 2, 7, 3},
         [](SequenceIntf& s) {
             // Bulk removal is not part of SequenceIntf and needs a cast. An implementation
             // without it makes the cast throw std::bad_cast, which errorOf turns into a failed
             // case.
             auto& bulk = dynamic_cast<Q7R::bx::ValueSequenceInternal::BulkRemovalIntf&>(s);
             // The three sevens stand between other values, so the case also shows that 1, 2, 3
             // keep their order.
             if (bulk.removeAllEqual(makeValueRef(Integer(7))) != 3) throw std::runtime_error("count");
         },
         "", {1, 2, 3}},
    };
    return table;
}

// The parameter only selects the type under test, which the tests read as TypeParam. The body is
// empty because the counter check comes from Balanced.
template <class Impl>
class EveryImplementation : public Balanced {};

using Implementations = ::testing::Types<Q7R::ListQImpl<Integer>, Q7R::MultiIndexImpl<Integer, 0>>;
// Each TYPED_TEST below runs once per listed type. The unique multi-index is not listed, since it
// would break shared cases: from {7, 1, 7, 2, 7, 3} it would keep only 7, 1, 2, 3.
TYPED_TEST_SUITE(EveryImplementation, Implementations);

TYPED_TEST(EveryImplementation, TableOfCases) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        // A new object per case, so no case sees what an earlier one left behind.
        TypeParam impl;
        push(impl, c.initial);
        EXPECT_EQ(errorOf([&] { c.action(impl); }), c.error);
        EXPECT_EQ(contents(impl), c.after);
    }
}

// Both sequences hold the same values and both iterators stand on the first, so neither position
// nor value can tell them apart; only the owner does. Erase and insert refuse the foreign iterator
// with an error, while "eq" just answers false.
TYPED_TEST(EveryImplementation, IteratorOfAnotherSequenceIsRefused) {
    TypeParam a, b;
    push(a, {1, 2});
    push(b, {1, 2});
    IteratorPtr foreign = b.generic_begin(kDev);
    EXPECT_EQ(errorOf([&] { a.generic_erase(kDev, foreign.get()); }), "iterator does not belong to this sequence");
    EXPECT_EQ(errorOf([&] { a.generic_insert(kDev, foreign.get(), makeValueRef(Integer(3))); }),
              "iterator does not belong to this sequence");
    EXPECT_FALSE(a.generic_begin(kDev)->generic_eq(foreign.get()));
    EXPECT_EQ(contents(a), (std::vector<int>{1, 2}));
}

TYPED_TEST(EveryImplementation, IteratorOfAnotherImplementationIsRefused) {
    TypeParam a;
    // The unique multi-index is neither of the two types in the list, so the foreign iterator
    // comes from another implementation in both runs.
    Q7R::MultiIndexImpl<Integer, 1> other;
    push(a, {1});
    push(other, {1});
    IteratorPtr foreign = other.generic_begin(kDev);
    EXPECT_EQ(errorOf([&] { a.generic_erase(kDev, foreign.get()); }), "iterator does not belong to this sequence");
    EXPECT_FALSE(a.generic_begin(kDev)->generic_eq(foreign.get()));
}

TYPED_TEST(EveryImplementation, IteratorOutlivingItsSequenceIsRefused) {
    TypeParam survivor;
    push(survivor, {1});
    IteratorPtr orphan;
    {
        // Destroyed at the end of this block while orphan, declared outside it, lives on.
        TypeParam gone;
        push(gone, {1, 2});
        orphan = gone.generic_begin(kDev);
    }
    const std::string stale = "iterator is no longer valid: its sequence has changed or is gone";
    // The iterator is foreign as well as orphaned, and the expected message is the stale one: that
    // its sequence is gone is reported before the question of ownership.
    EXPECT_EQ(errorOf([&] { survivor.generic_erase(kDev, orphan.get()); }), stale);
    EXPECT_EQ(errorOf([&] { orphan->generic_item(kDev); }), stale);
    EXPECT_EQ(errorOf([&] { orphan->generic_getNext(kDev); }), stale);
    EXPECT_EQ(errorOf([&] { orphan->generic_clone(); }), stale);
    // A stale iterator stands at no position, so it does not even equal itself. Code that compares
    // iterators cannot count on that.
    EXPECT_FALSE(orphan->generic_eq(orphan.get()));
}

TYPED_TEST(EveryImplementation, ErasedElementsIteratorIsStale) {
    TypeParam s;
    push(s, {1, 2, 3});
    IteratorPtr second = s.generic_begin(kDev);
    second->generic_getNext(kDev);
    // Taken before the erase, so it shares the position of the element 2. Removing that element by
    // index makes both stale, though neither was used for it.
    IteratorPtr clone = second->generic_clone();
    s.generic_erase(kDev, 1);
    const std::string stale = "iterator is no longer valid: its sequence has changed or is gone";
    EXPECT_EQ(errorOf([&] { s.generic_erase(kDev, second.get()); }), stale);
    EXPECT_EQ(errorOf([&] { s.generic_insert(kDev, clone.get(), makeValueRef(Integer(9))); }), stale);
    // The error may come from the clone or from reading its item; the test accepts either, as long
    // as no value is read.
    EXPECT_EQ(errorOf([&] { second->generic_clone()->generic_item(kDev); }), stale);
    EXPECT_EQ(contents(s), (std::vector<int>{1, 3}));
}

// Appending 3 is enough to end the list's iterator, although its element did not move. The
// multi-index one still stands on 1: erasing there returns an iterator at 2 and leaves {2, 3}.
// Code meant for both kinds has to fetch its iterators again after a change.
TEST_F(Balanced, ListPositionsDieOnEveryChangeMultiIndexOnesSurvive) {
    const std::string stale = "iterator is no longer valid: its sequence has changed or is gone";
    Q7R::ListQImpl<Integer> list;
    Q7R::MultiIndexImpl<Integer, 0> multi;
    push(list, {1, 2});
    push(multi, {1, 2});
    IteratorPtr l = list.generic_begin(kDev);
    IteratorPtr m = multi.generic_begin(kDev);
    push(list, {3});
    push(multi, {3});
    EXPECT_EQ(errorOf([&] { list.generic_erase(kDev, l.get()); }), stale);
    IteratorPtr next = multi.generic_erase(kDev, m.get());
    EXPECT_EQ(valueOf<Integer>(next->generic_item(kDev)).value(), 2);
    EXPECT_EQ(contents(multi), (std::vector<int>{2, 3}));
}

TEST_F(Balanced, UniqueSequenceRefusesEquivalentValuesSilently) {
    // The second template argument, 1 here and 0 above, is what makes the sequence refuse repeats.
    Q7R::MultiIndexImpl<Integer, 1> s;
    push(s, {7, 7, 8});
    EXPECT_EQ(contents(s), (std::vector<int>{7, 8}));
    // insert at an iterator answers the element already held, unmoved.
    IteratorPtr held = s.generic_insert(kDev, s.generic_end(kDev).get(), makeValueRef(Integer(7)));
    // The returned iterator stands at the first position, on the 7 that was there before, so a
    // caller cannot take it as proof that something was inserted.
    EXPECT_TRUE(held->generic_eq(s.generic_begin(kDev).get()));
    // replace by another element's value changes nothing; by its own succeeds.
    s.generic_replace(kDev, 1, makeValueRef(Integer(7)));
    EXPECT_EQ(contents(s), (std::vector<int>{7, 8}));
    // Index 1 already holds 8. An element must not count as a clash with itself, or this would be
    // refused like the 7 above.
    s.generic_replace(kDev, 1, makeValueRef(Integer(8)));
    EXPECT_TRUE(s.generic_contains(kDev, makeValueRef(Integer(8))));
    EXPECT_FALSE(s.generic_contains(kDev, makeValueRef(Integer(9))));
}

// By IEEE rules a NaN is not equal to itself, so a search by == cannot find it. Where two values
// count as equivalent when neither is less than the other, a NaN does match a NaN. The
// expectations below give the list the first answer and the multi-index the second.
TEST_F(Balanced, NanMembershipDiffersBetweenImplementations) {
    const double nan = std::nan("");
    Q7R::ListQImpl<Q7R::Double> list;
    Q7R::MultiIndexImpl<Q7R::Double, 0> multi;
    // The two objects have different types; the casts bring them to the common interface so that
    // one loop can fill both.
    for (SequenceIntf* s : {static_cast<SequenceIntf*>(&list), static_cast<SequenceIntf*>(&multi)}) {
        s->generic_push_back(kDev, makeValueRef(Q7R::Double(nan)));
        s->generic_push_back(kDev, makeValueRef(Q7R::Double(1.0)));
    }
    EXPECT_FALSE(list.generic_contains(kDev, makeValueRef(Q7R::Double(nan))));
    EXPECT_TRUE(multi.generic_contains(kDev, makeValueRef(Q7R::Double(nan))));
}

TEST_F(Balanced, VplxNameOfEachImplementation) {
    Q7R::ListQImpl<Q7R::Double> list;
    Q7R::MultiIndexImpl<Q7R::Double, 1> multi;
    // The list returns the name it was given. The multi-index leaves that aside and answers with
    // one of the class names for Double.
    EXPECT_STREQ(list.generic_getVplxName(true, true, "given"), "given");
    EXPECT_STREQ(multi.generic_getVplxName(false, true, "given"), "Q7R.SequenceOfDouble");
    EXPECT_STREQ(multi.generic_getVplxName(true, false, "given"), "Q7R.ImmutableSequenceOfDouble");
}

TEST_F(Balanced, CreationChecksInOrder) {
    Q7R::SequenceCreationRequest request;
    request.kind = Q7R::BLIST;
    request.aIsUnique = true;
    EXPECT_EQ(errorOf([&] { Q7R::createSequence<Integer>(request); }), "cannot use BLIST and aIsUnique together");
    // aIsUnique is still true from the request above, yet the unknown kind is what gets reported:
    // the clash concerns BLIST alone.
    request.kind = static_cast<Q7R::SequenceImplKind>(2);
    EXPECT_EQ(errorOf([&] { Q7R::createSequence<Integer>(request); }), "unknown sequence implementation requested");

    request.kind = Q7R::BLIST;
    request.aIsUnique = false;
    request.deviant = Deviant(42);
    Q7R::Sequence<Integer> list = Q7R::createSequence<Integer>(request);
    EXPECT_EQ(list.getDeviant(), Deviant(42));
    // By default the result is wrapped: the handle holds a counting proxy, and the list itself
    // sits inside it. The count of 1 is the handle's own.
    auto* proxy = dynamic_cast<Q7R::GenericReferenceCountingSequenceProxy*>(list.getImpl());
    ASSERT_NE(proxy, nullptr);
    EXPECT_NE(dynamic_cast<Q7R::ListQImpl<Integer>*>(proxy->getWrapped()), nullptr);
    EXPECT_EQ(proxy->numRef(), 1);

    request.kind = Q7R::MULTI_INDEX;
    request.aIsUnique = true;
    request.aIsReferenceCounted = false;
    // Declared outside the block so that the handle goes first and the implementation after it. In
    // the other order the handle would release an object already deleted.
    std::unique_ptr<SequenceIntf> owned;
    {
        // A bare implementation's counts do nothing; the caller deletes it.
        Q7R::Sequence<Integer> bare = Q7R::createSequence<Integer>(request);
        owned.reset(bare.getImpl());
    }
    // The extra parentheses keep the comma between the template arguments from being read as a
    // separator of macro arguments.
    EXPECT_NE((dynamic_cast<Q7R::MultiIndexImpl<Integer, 1>*>(owned.get())), nullptr);
}

TEST(ListStorage, FreshAndClearedListsUseTheSharedEmptyBlock) {
    // Taken as the starting point, so blocks that are already alive elsewhere do not disturb the
    // counts below.
    const long blocks = BRIX::BListData::liveBlocks();
    {
        Q7R::ListQImpl<Integer> list;
        // An empty list adds no block of its own. The first push brings the count up by one, and
        // clear brings it back down at once, not only when the list is destroyed.
        EXPECT_EQ(BRIX::BListData::liveBlocks(), blocks);
        push(list, {1, 2});
        EXPECT_EQ(BRIX::BListData::liveBlocks(), blocks + 1);
        list.generic_clear(kDev);
        EXPECT_EQ(BRIX::BListData::liveBlocks(), blocks);
        EXPECT_TRUE(list.generic_empty(kDev));
        // Fills the list again after the clear, so the last check also covers a block that only
        // the destructor gives back.
        push(list, {3});
    }
    EXPECT_EQ(BRIX::BListData::liveBlocks(), blocks);
}

} // namespace
