// tests/core/routines_test.cpp - the shared small routines: sequence and
// iterator forwarding, the two comparison families, validity, release.
#include "support.h"

#include <q7r/q7r.h>

#include <climits>
#include <cstdint>
#include <string>

using namespace q7r_bx_test;

namespace {

// Exercises the small Q7R::bx routines by direct calls rather than through the host. The plain
// tests need no model and pass null references, bare integers and null iterators. The fixture
// tests initialize Q7R, build models and classes, and compare live counters at the end, so an
// object left behind fails them as well. errorOf turns a thrown exception into its text, which
// lets refusals be compared by message.
std::string errorOf(void (*call)()) {
    try {
        call();
    } catch (const std::exception& e) {
        return e.what();
    }
    // Reached only when the call threw nothing, so a missing refusal shows up as a mismatch with
    // the expected text.
    return "";
}

const std::string kNullRef = "Cannot access NULL ref. Use isValid() before calling methods";

TEST(Routines, HostIndexToZeroBasedNeverOverflows) {
    EXPECT_EQ(Q7R::bx::hostIndexToZeroBased(1), 0);
    EXPECT_EQ(Q7R::bx::hostIndexToZeroBased(0), -1);
    EXPECT_EQ(Q7R::bx::hostIndexToZeroBased(INT32_MAX), INT32_MAX - 1);
    // Subtracting 1 here would overflow a signed 32-bit value, so the lowest index is expected
    // back unchanged.
    EXPECT_EQ(Q7R::bx::hostIndexToZeroBased(INT32_MIN), INT32_MIN);
}

TEST(Routines, ForwardingRefusesANullSequenceOrIterator) {
    EXPECT_EQ(errorOf([] { Q7R::bx::sequenceSize(Q7R::Sequence<Q7R::Object>()); }), kNullRef);
    EXPECT_EQ(errorOf([] { Q7R::bx::sequenceIsEmpty(Q7R::ImmutableSequence<Q7R::Object>()); }), kNullRef);
    EXPECT_EQ(errorOf([] { Q7R::bx::sequenceClear(Q7R::Sequence<Q7R::Object>()); }), kNullRef);
    EXPECT_EQ(errorOf([] { Q7R::bx::sequencePopBack(Q7R::Sequence<Q7R::Object>()); }), kNullRef);
    EXPECT_EQ(errorOf([] { Q7R::bx::sequencePopFront(Q7R::Sequence<Q7R::Object>()); }), kNullRef);
    EXPECT_EQ(errorOf([] { Q7R::bx::sequenceEraseAtIndex(Q7R::Sequence<Q7R::Object>(), 1); }), kNullRef);
    EXPECT_EQ(errorOf([] { (void)Q7R::bx::iteratorEq(nullptr, nullptr); }), kNullRef);
}

class RoutinesOnObjects : public LiveCountsTest {
protected:
    void SetUp() override {
        // Must run before the base SetUp takes its snapshot; otherwise whatever initialization
        // leaves alive would count as left behind by the test.
        Q7R::initialize();
        LiveCountsTest::SetUp();
    }
};

TEST_F(RoutinesOnObjects, EraseAtHostIndexOneRemovesTheFirstElement) {
    Q7R::Model model = Q7R::createModel();
    Q7R::Class cls = model.create<Q7R::Class>();
    Q7R::Class a = model.create<Q7R::Class>(), b = model.create<Q7R::Class>();
    cls.setOrAdd("SuperClass", Q7R::Object(a));
    cls.setOrAdd("SuperClass", Q7R::Object(b));
    Q7R::Sequence<Q7R::Object> supers =
        Q7R::NSInterface::ClassIntf::sIntrospectiveMethods.sequenceGet(cls.getImpl(), cls.getDeviant(), 2, false);
    ASSERT_EQ(Q7R::bx::sequenceSize(supers), 2);
    Q7R::bx::sequenceEraseAtIndex(supers, 1);
    ASSERT_EQ(Q7R::bx::sequenceSize(supers), 1);
    // Host index 1 is zero-based 0, so a is removed and b moves up; at() counts from 1 here, hence
    // b is read at position 1.
    EXPECT_TRUE(supers.at(1) == b);
    // Host index 0 reaches the implementation as -1 and is refused there.
    std::string error;
    // Written out instead of using errorOf, which takes a plain function pointer: a lambda
    // capturing supers would not convert to one.
    try {
        Q7R::bx::sequenceEraseAtIndex(supers, 0);
    } catch (const std::exception& e) {
        error = e.what();
    }
    EXPECT_EQ(error, "sequence index must be positive");
    // The refused erase must leave b in place, so the clear below still has something to remove.
    EXPECT_FALSE(Q7R::bx::sequenceIsEmpty(supers));
    Q7R::bx::sequenceClear(supers);
    EXPECT_TRUE(Q7R::bx::sequenceIsEmpty(supers));
}

TEST_F(RoutinesOnObjects, ObjectComparisonsIgnoreTheDeviant) {
    Q7R::Model model = Q7R::createModel();
    Q7R::Class cls = model.create<Q7R::Class>();
    Q7R::Class other = model.create<Q7R::Class>();
    Q7R::Model deviant = model.createDeviantWithName("d");
    Q7R::Class seenElsewhere = cls.asDeviant(deviant);
    // Without two different deviants the equality checks below would prove nothing about ignoring
    // them.
    ASSERT_NE(seenElsewhere.getDeviant(), cls.getDeviant());
    EXPECT_TRUE(Q7R::bx::object_eq(cls, seenElsewhere));
    EXPECT_FALSE(Q7R::bx::object_ne(cls, seenElsewhere));
    // Allocation order is not predictable, so the expected order is taken from the addresses. The
    // two objects are distinct, which makes "greater" exactly the opposite of "lower".
    const bool lower = Q7R::bx::objectAddress(cls.getImpl()) < Q7R::bx::objectAddress(other.getImpl());
    EXPECT_EQ(Q7R::bx::object_lt(cls, other), lower);
    EXPECT_EQ(Q7R::bx::object_gt(cls, other), !lower);
    EXPECT_TRUE(Q7R::bx::object_le(cls, seenElsewhere));
    EXPECT_TRUE(Q7R::bx::object_ge(cls, seenElsewhere));
    // A null reference is address 0: before every object.
    EXPECT_TRUE(Q7R::bx::object_lt(Q7R::Class(), cls));
}

TEST(Routines, EnumerationComparisonsAreSigned) {
    // INT32_MIN tells signed from unsigned: read as unsigned it would be 2147483648, and the "less
    // than zero" check would fail.
    const std::int32_t negative = INT32_MIN, zero = 0, one = 1;
    EXPECT_TRUE(Q7R::bx::enum_lt(&negative, &zero));
    EXPECT_TRUE(Q7R::bx::enum_ge(&zero, &negative));
    EXPECT_TRUE(Q7R::bx::enum_eq(&one, &one));
    EXPECT_TRUE(Q7R::bx::enum_ne(&one, &zero));
    EXPECT_TRUE(Q7R::bx::enum_gt(&one, &zero));
    EXPECT_TRUE(Q7R::bx::enum_le(&zero, &zero));
    std::int32_t copy = 7;
    EXPECT_EQ(Q7R::bx::copyEnumerationValue(&copy, &negative), &copy);
    EXPECT_EQ(copy, INT32_MIN);
}

TEST_F(RoutinesOnObjects, ValidityAndRelease) {
    EXPECT_FALSE(Q7R::bx::isValidRef(Q7R::Class()));
    Q7R::Model model = Q7R::createModel();
    Q7R::Class cls = model.create<Q7R::Class>();
    EXPECT_TRUE(Q7R::bx::isValidRef(cls));
    Q7R::Model deviant = model.createDeviantWithName("d");
    Q7R::Class there = cls.asDeviant(deviant);
    there.destroy();
    // Destroying through the deviant's reference ends validity in that deviant only; cls, seen
    // from the base model, stays valid.
    EXPECT_FALSE(Q7R::bx::isValidRef(there));
    EXPECT_TRUE(Q7R::bx::isValidRef(cls));

    Q7R::NSInterface::ClassIntf* none = nullptr;
    Q7R::bx::releaseHeldReference(&none);  // nothing happens
    Q7R::NSInterface::ClassIntf* held = cls.getImpl();
    const int refs = held->numRef();
    // Gives the release below a count of its own to drop. cls still holds the object, so reading
    // held afterwards is valid although the pointer was left set.
    held->incRef();
    Q7R::bx::releaseHeldReference(&held);
    EXPECT_EQ(held, cls.getImpl());  // not cleared
    EXPECT_EQ(held->numRef(), refs);
    Q7R::bx::countingRefManager(nullptr, true);
    // The flag chooses the direction: true adds one reference, false takes one away. The pair has
    // to balance, or the object would outlive the test and fail the fixture's counter check.
    Q7R::bx::countingRefManager(static_cast<Q7R::ReferenceCountingIntf*>(held), true);
    EXPECT_EQ(held->numRef(), refs + 1);
    Q7R::bx::countingRefManager(static_cast<Q7R::ReferenceCountingIntf*>(held), false);
    EXPECT_EQ(held->numRef(), refs);
}

} // namespace
