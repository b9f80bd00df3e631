// tests/values/value_iterator_classes_test.cpp - the iterator host classes of
// the value sequence family ("clone", "eq", "ne", "getNext", "getPrev",
// "item"), over a probe element row that asks for them. The primitive rows
// register none; the structured values and enumerations will. The probe's
// classes are registered outside the package under their full names.
#include "host_fixture.h"

#include <q7r_bx/values/sequence_classes.h>

namespace {

// A one-int element whose equality and order both look at the same field. A script never sees a
// Probe as such: fromHost builds one from an int32 slot and toHost writes the int back, so the
// tests push and read plain numbers.
struct Probe {
    std::int32_t v = 0;
    friend bool operator==(const Probe& a, const Probe& b) { return a.v == b.v; }
    friend bool operator<(const Probe& a, const Probe& b) { return a.v < b.v; }
};

} // namespace

namespace Q7R::bx {
template <>
struct ElementTraits<Probe> : DefaultElementOrder<Probe> {
    using Value = Probe;
    // Filled by position, so the order of the strings matters. Both pairs of sequence names
    // repeat, as do the two pairs of iterator names. The last two strings are the descriptions of
    // the iterator classes; they are the same text, which SixMethodsInOrder expects of both
    // classes.
    static constexpr ElementNames names = {
        "Q7R.SequenceOfProbe", "Q7R.ImmutableSequenceOfProbe", "Q7R.SequenceOfProbe",
        "Q7R.ImmutableSequenceOfProbe", "probes that can be changed", "probes that cannot be changed",
        "Q7R.ProbeIterator", "Q7R.ProbeImmutableIterator", "Q7R.ProbeIterator", "Q7R.ProbeImmutableIterator",
        "An iterator for traversing a modifiable list of Probe objects",
        "An iterator for traversing a modifiable list of Probe objects"};
    static constexpr const char* hostType = "int32 scalar";
    static constexpr bool hasIteratorClasses = true;
    // An iterator takes the flag of the sequence it came from: true for one begun on a read-only
    // view, false for one begun on the changeable sequence.
    // ReadOnlySequencesHandOutImmutableIterators checks both.
    static constexpr bool iteratorImmutableFlag(bool fromImmutable) { return fromImmutable; }
    static Probe fromHost(vplx::Slot slot) { return Probe{slot.int32()}; }
    static void toHost(const Probe& value, vplx::Slot& out) { out.setInt32(value.v); }
};
} // namespace Q7R::bx

namespace values_test {
namespace {

class IteratorClasses : public HostTest {
protected:
    // Runs once for the suite, so the Probe classes are registered a single time and shared by the
    // tests. The session is fetched first, ahead of the registration.
    static void SetUpTestSuite() {
        HostSession::get();
        Q7R::bx::registerValueSequenceClasses<Probe>(nullptr);
        vplx::host::ClassDesc warm;  // first uses initialise the classes before any count is taken
        for (const char* c : {"Q7R.SequenceOfProbe", "Q7R.ImmutableSequenceOfProbe", "Q7R.ProbeIterator",
                              "Q7R.ProbeImmutableIterator"})
            vplx::host::describeClass(c, &warm);
    }
    // Fills the sequence the way a script would, one push_back per int. The check is an EXPECT
    // because a fatal ASSERT cannot be used in a function that returns a value.
    Value probes(std::initializer_list<int> values) {
        Value s = makeSequence("Probe", false);
        for (int v : values) {
            Value value = Value::int32(v);
            EXPECT_TRUE(call(s, "push_back", {value.get()}).ok) << vplx::host::lastError();
        }
        return s;
    }
};

TEST_F(IteratorClasses, SixMethodsInOrder) {
    for (const char* cls : {"Q7R.ProbeIterator", "Q7R.ProbeImmutableIterator"}) {
        SCOPED_TRACE(cls);
        vplx::host::ClassDesc desc;
        ASSERT_TRUE(vplx::host::describeClass(cls, &desc)) << vplx::host::lastError();
        EXPECT_EQ(desc.description, "An iterator for traversing a modifiable list of Probe objects");
        const std::vector<std::pair<std::string, std::uint32_t>> expected = {
            {"clone", 4096}, {"eq", 0}, {"ne", 0}, {"getNext", 4096}, {"getPrev", 4096}, {"item", 0}};
        // Fatal on purpose: the loop and the fixed indices below read desc.methods by position and
        // would run past a shorter list.
        ASSERT_EQ(desc.methods.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(desc.methods[i].name, expected[i].first);
            EXPECT_EQ(desc.methods[i].attributes, expected[i].second);
            EXPECT_FALSE(desc.methods[i].isStatic);
            // The first input is the iterator itself, so its type must be the class being
            // described.
            EXPECT_EQ(desc.methods[i].inputs.at(0).type, cls);
        }
        // Index 0 is "clone", which gives back the same class; index 5 is "item", whose type is
        // the row's hostType.
        EXPECT_EQ(desc.methods[0].outputs, std::vector<std::string>{cls});
        EXPECT_EQ(desc.methods[5].outputs, std::vector<std::string>{"int32 scalar"});
    }
}

TEST_F(IteratorClasses, CloneStepsAndComparesIndependently) {
    Value s = probes({10, 20, 30});
    Value it = result(call(s, "begin"));
    EXPECT_EQ(it.className(), "Q7R.ProbeIterator");
    Value copy = result(call(it, "clone"));
    // The clone is a second host object, yet "eq" answers 1 because it compares positions, not
    // objects.
    EXPECT_NE(copy.object(), it.object());
    EXPECT_EQ(result(call(it, "eq", {copy.get()})).number(), 1);
    EXPECT_EQ(result(call(it, "ne", {copy.get()})).number(), 0);
    // Only the copy moves, from 10 to 20; the original must still read 10. The getPrev further
    // down brings the copy back to 10 and makes the two equal again.
    EXPECT_TRUE(call(copy, "getNext").ok);
    EXPECT_EQ(result(call(it, "item")).number(), 10);
    EXPECT_EQ(result(call(copy, "item")).number(), 20);
    EXPECT_EQ(result(call(it, "eq", {copy.get()})).number(), 0);
    EXPECT_EQ(result(call(it, "ne", {copy.get()})).number(), 1);
    EXPECT_TRUE(call(copy, "getPrev").ok);
    EXPECT_EQ(result(call(it, "eq", {copy.get()})).number(), 1);
    // A step past either end is refused and leaves the iterator; the end
    // position holds no element.
    Value end = result(call(s, "end"));
    EXPECT_EQ(call(end, "getNext").error, "iterator is at the end of its sequence: it cannot advance");
    EXPECT_EQ(call(end, "item").error, "sequence index out of bounds");
    EXPECT_EQ(call(it, "getPrev").error, "iterator is at the first element of its sequence: it cannot go back");
    EXPECT_EQ(result(call(it, "item")).number(), 10);
}

TEST_F(IteratorClasses, ReadOnlySequencesHandOutImmutableIterators) {
    Value s = probes({1});
    auto* impl = dynamic_cast<Q7R::Generic::SequenceIntf*>(boundObject(s, "Q7R.SequenceOfProbe"));
    ASSERT_NE(impl, nullptr);
    // The view is a second host object over the implementation that s already uses, so both begin
    // calls walk the same single element and differ only in class and flag.
    Value view = announce(impl, true, "Q7R.ImmutableSequenceOfProbe");
    Value it = result(call(view, "begin"));
    EXPECT_EQ(it.className(), "Q7R.ProbeImmutableIterator");
    EXPECT_TRUE(Q7R::DeviantRegistry::isImmutableHandle(it.object()->getHandle("Q7R.ProbeImmutableIterator")));
    Value copy = result(call(it, "clone"));
    EXPECT_EQ(copy.className(), "Q7R.ProbeImmutableIterator");
    EXPECT_EQ(result(call(copy, "item")).number(), 1);
    Value mutableIt = result(call(s, "begin"));
    EXPECT_FALSE(Q7R::DeviantRegistry::isImmutableHandle(mutableIt.object()->getHandle("Q7R.ProbeIterator")));
}

TEST_F(IteratorClasses, AnIteratorWhoseElementIsGoneIsRefused) {
    Value s = probes({1, 2});
    Value it = result(call(s, "begin"));
    Value i1 = Value::int32(1);
    vplx::host::CallOptions eraseAtIndex;
    // "erase" has more than one form; the overload number picks the one that takes an index.
    // Script indices count from 1, so this removes the first element, the one the iterator stands
    // on.
    eraseAtIndex.overload = 2;
    EXPECT_TRUE(vplx::host::callMethod(s.get(), "erase", {i1.get()}, eraseAtIndex).ok);
    const char* const stale = "iterator is no longer valid: its sequence has changed or is gone";
    EXPECT_EQ(call(it, "item").error, stale);
    EXPECT_EQ(call(it, "getNext").error, stale);
    // An empty second input of "eq" / "ne" is at no position: no failure.
    Value empty = Value::empty();
    // The iterator is still stale here: "item" has just failed on it, while the comparisons answer
    // instead of failing.
    EXPECT_EQ(result(call(it, "eq", {empty.get()})).number(), 0);
    EXPECT_EQ(result(call(it, "ne", {empty.get()})).number(), 1);
}

} // namespace
} // namespace values_test
