// tests/values/value_sequences_host_test.cpp - the value sequence classes as
// a script sees them: creation, method tables, one table of cases run on
// "make" and "makeUnique" sequences, iterator positions and their refusals,
// removeAll, and the live counts after everything the host deletes.
#include "host_fixture.h"

#include <climits>
#include <functional>

namespace values_test {
namespace {

const char* const kNullRef = "Cannot access NULL ref. Use isValid() before calling methods";
const char* const kStale = "iterator is no longer valid: its sequence has changed or is gone";
const char* const kForeign = "iterator does not belong to this sequence";

std::vector<int> integers(const Value& sequence) {
    std::vector<int> out;
    const int n = sizeOf(sequence);
    for (int i = 1; i <= n; ++i) {
        Value index = Value::int32(i);
        out.push_back(static_cast<int>(result(call(sequence, "at", {index.get()})).number()));
    }
    return out;
}

void pushIntegers(const Value& sequence, const std::vector<int>& values) {
    for (int v : values) {
        Value value = Value::int32(v);
        EXPECT_TRUE(call(sequence, "push_back", {value.get()}).ok);
    }
}

using Sequences = HostTest;

TEST_F(Sequences, MakeGivesNewEmptySequencesInTheModelsDeviant) {
    for (const char* method : {"make", "makeUnique"}) {
        for (bool immutableModel : {true, false}) {
            SCOPED_TRACE(std::string(method) + (immutableModel ? " ImmutableModel" : " Model"));
            Value model = HostSession::get().modelObject(immutableModel);
            Value a = result(callStatic("Q7R.SequenceOfInteger", method, {model.get()}));
            Value b = result(callStatic("Q7R.SequenceOfInteger", method, {model.get()}));
            EXPECT_EQ(a.className(), "Q7R.SequenceOfInteger");
            EXPECT_NE(a.object(), b.object());
            EXPECT_EQ(sizeOf(a), 0);
            vplx::PLXInterface* object = a.object();
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(Q7R::DeviantRegistry::getVariantInfo(object->getHandle("Q7R.SequenceOfInteger")).second,
                      HostSession::get().modelDeviant());
            EXPECT_TRUE(vplx::host::deleteObject(a.get()));
            EXPECT_TRUE(vplx::host::deleteObject(b.get()));
        }
    }
}

TEST_F(Sequences, MakeWithAnEmptyModelUsesTheDefaultDeviant) {
    Value s = makeSequence("Double", false);
    EXPECT_EQ(Q7R::DeviantRegistry::getVariantInfo(s.object()->getHandle("Q7R.SequenceOfDouble")).second,
              Q7R::Deviant());
}

TEST_F(Sequences, IntegerClassesListTheirMethodsInOrder) {
    const std::string S = "Q7R.SequenceOfInteger", I = "Q7R.IntegerIterator", V = "int32 scalar";
    expectMethods("Q7R.SequenceOfInteger", {
        {"append", 0, false, {}, {S, V}},
        {"clear", 0, false, {}, {S}},
        {"pop_back", 0, false, {}, {S}},
        {"pop_front", 0, false, {}, {S}},
        {"push_back", 0, false, {}, {S, V}},
        {"push_front", 0, false, {}, {S, V}},
        {"removeAll", 0, false, {"int32 scalar"}, {S, V}},
        {"begin", 0, false, {I}, {S}},
        {"end", 0, false, {I}, {S}},
        {"erase", 0, false, {I}, {S, I}},
        {"erase", 0, false, {I}, {S, I, I}},
        {"erase", 4096, false, {}, {S, "int32 scalar"}},
        {"insert", 4096, false, {I}, {S, I, V}},
        {"insert", 4096, false, {}, {S, "int32 scalar", V}},
        {"replace", 4096, false, {}, {S, "int32 scalar", V}},
        {"back", 0, false, {V}, {S}},
        {"isEmpty", 0, false, {"logical scalar"}, {S}},
        {"front", 0, false, {V}, {S}},
        {"size", 0, false, {"int32 scalar"}, {S}},
        {"at", 4096, false, {V}, {S, "int32 scalar"}},
        {"make", 8, true, {S}, {"Q7R.ImmutableModel"}},
        {"make", 8, true, {S}, {"Q7R.Model"}},
        {"makeUnique", 8, true, {S}, {"Q7R.ImmutableModel"}},
        {"makeUnique", 8, true, {S}, {"Q7R.Model"}},
    });
    const std::string R = "Q7R.ImmutableSequenceOfInteger", J = "Q7R.IntegerImmutableIterator";
    expectMethods("Q7R.ImmutableSequenceOfInteger", {
        {"begin", 0, false, {J}, {R}},
        {"end", 0, false, {J}, {R}},
        {"back", 0, false, {V}, {R}},
        {"isEmpty", 0, false, {"logical scalar"}, {R}},
        {"front", 0, false, {V}, {R}},
        {"size", 0, false, {"int32 scalar"}, {R}},
        {"at", 4096, false, {V}, {R, "int32 scalar"}},
    });
    EXPECT_FALSE(vplx::host::hasClass("Q7R.IntegerIterator"));
    EXPECT_FALSE(vplx::host::hasClass("Q7R.IntegerImmutableIterator"));
}

// One table of cases, run on a "make" and on a "makeUnique" sequence.
struct HostCase {
    const char* name;
    std::vector<int> initial;
    std::function<CallResult(const Value&)> action;
    const char* error;  ///< "" when the call succeeds
    std::vector<int> after;
};

CallResult with(const Value& s, const char* method, std::initializer_list<Value*> args, int overload = -1) {
    std::vector<qvArray*> arrays;
    for (Value* v : args) arrays.push_back(v->get());
    vplx::host::CallOptions options;
    options.overload = overload;
    return vplx::host::callMethod(s.get(), method, vplx::host::Args(arrays), options);
}
// The index forms of "insert" and "erase" share their input count with the
// iterator forms: the host tells them apart by the kind of the index input.
CallResult insertAt(const Value& s, Value* index, Value* value) { return with(s, "insert", {index, value}); }
CallResult eraseAt(const Value& s, Value* index) { return with(s, "erase", {index}); }

TEST_F(Sequences, TableOfCasesOnBothKinds) {
    Value i0 = Value::int32(0), i1 = Value::int32(1), i2 = Value::int32(2), i3 = Value::int32(3),
                 i4 = Value::int32(4), iMin = Value::int32(INT32_MIN), iMax = Value::int32(INT32_MAX),
                 v9 = Value::int32(9), v5 = Value::int32(5);
    const std::vector<HostCase> cases = {
        {"at 0", {1, 2}, [&](const Value& s) { return with(s, "at", {&i0}); }, "sequence index must be positive", {1, 2}},
        {"at INT32_MIN", {1, 2}, [&](const Value& s) { return with(s, "at", {&iMin}); }, "sequence index must be positive", {1, 2}},
        {"at size+1", {1, 2}, [&](const Value& s) { return with(s, "at", {&i3}); }, "sequence index out of bounds", {1, 2}},
        {"at INT32_MAX", {1, 2}, [&](const Value& s) { return with(s, "at", {&iMax}); }, "sequence index out of bounds", {1, 2}},
        {"insert at size+1 appends", {1, 2}, [&](const Value& s) { return insertAt(s, &i3, &v9); }, "", {1, 2, 9}},
        {"insert at 1 prepends", {1, 2}, [&](const Value& s) { return insertAt(s, &i1, &v9); }, "", {9, 1, 2}},
        {"insert at size+2", {1, 2}, [&](const Value& s) { return insertAt(s, &i4, &v9); }, "sequence index out of bounds", {1, 2}},
        {"insert at INT32_MIN", {1}, [&](const Value& s) { return insertAt(s, &iMin, &v9); }, "sequence index must be positive", {1}},
        {"replace at size+1", {1, 2}, [&](const Value& s) { return with(s, "replace", {&i3, &v9}); }, "sequence index out of bounds", {1, 2}},
        {"replace at 2", {1, 2}, [&](const Value& s) { return with(s, "replace", {&i2, &v9}); }, "", {1, 9}},
        {"erase at 0", {1, 2}, [&](const Value& s) { return eraseAt(s, &i0); }, "sequence index must be positive", {1, 2}},
        {"erase at 1", {1, 2}, [&](const Value& s) { return eraseAt(s, &i1); }, "", {2}},
        {"front on empty", {}, [&](const Value& s) { return with(s, "front", {}); }, "sequence is empty", {}},
        {"back on empty", {}, [&](const Value& s) { return with(s, "back", {}); }, "sequence is empty", {}},
        {"pop_front on empty", {}, [&](const Value& s) { return with(s, "pop_front", {}); }, "sequence is empty", {}},
        {"pop_back on empty", {}, [&](const Value& s) { return with(s, "pop_back", {}); }, "sequence is empty", {}},
        {"clear", {1, 2}, [&](const Value& s) { return with(s, "clear", {}); }, "", {}},
        {"push_front", {1, 2}, [&](const Value& s) { return with(s, "push_front", {&v5}); }, "", {5, 1, 2}},
        {"append", {1}, [&](const Value& s) { return with(s, "append", {&v5}); }, "", {1, 5}},
        {"pop_back", {1, 2}, [&](const Value& s) { return with(s, "pop_back", {}); }, "", {1}},
    };
    for (bool unique : {false, true}) {
        for (const HostCase& c : cases) {
            SCOPED_TRACE(std::string(unique ? "makeUnique: " : "make: ") + c.name);
            Value s = makeSequence("Integer", unique);
            pushIntegers(s, c.initial);
            CallResult r = c.action(s);
            EXPECT_EQ(r.ok ? std::string() : r.error, c.error);
            EXPECT_EQ(integers(s), c.after);
        }
    }
}

TEST_F(Sequences, DuplicatePushOnUniqueKeepsTheSize) {
    Value unique = makeSequence("Integer", true);
    Value plain = makeSequence("Integer", false);
    pushIntegers(unique, {7, 7});
    pushIntegers(plain, {7, 7});
    EXPECT_EQ(integers(unique), (std::vector<int>{7}));
    EXPECT_EQ(integers(plain), (std::vector<int>{7, 7}));
}

TEST_F(Sequences, SequenceInputThatIsNoSequenceIsRefused) {
    Value empty = Value::empty();
    Value i1 = Value::int32(1);
    for (const char* method : {"size", "isEmpty", "clear", "pop_back", "front"}) {
        CallResult r = vplx::host::invoke("Q7R.SequenceOfInteger", method, {empty.get()});
        EXPECT_EQ(r.error, kNullRef) << method;
    }
    EXPECT_EQ(vplx::host::invoke("Q7R.SequenceOfInteger", "at", {empty.get(), i1.get()}).error, kNullRef);
    EXPECT_EQ(vplx::host::invoke("Q7R.ImmutableSequenceOfInteger", "size", {empty.get()}).error, kNullRef);
    EXPECT_EQ(vplx::host::invoke("Q7R.SequenceOfInteger", "begin", {empty.get()}).error, kNullRef);
}

TEST_F(Sequences, RemoveAllCountsAndKeepsTheOthersInOrder) {
    Value s = makeSequence("Integer", false);
    pushIntegers(s, {7, 1, 7, 2, 7, 3});
    Value seven = Value::int32(7), missing = Value::int32(8);
    EXPECT_EQ(result(call(s, "removeAll", {seven.get()})).number(), 3);
    EXPECT_EQ(integers(s), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(result(call(s, "removeAll", {missing.get()})).number(), 0);
    EXPECT_EQ(integers(s), (std::vector<int>{1, 2, 3}));
}

TEST_F(Sequences, EraseOfBeginToEndEmptiesAndAnswersTheEnd) {
    Value s = makeSequence("Integer", false);
    pushIntegers(s, {1, 2, 3});
    Value first = result(call(s, "begin"));
    Value last = result(call(s, "end"));
    Value at = result(call(s, "erase", {first.get(), last.get()}));
    EXPECT_EQ(at.className(), "Q7R.IntegerIterator");
    EXPECT_EQ(sizeOf(s), 0);
    auto* answered = dynamic_cast<Q7R::Generic::IteratorIntf*>(boundObject(at, "Q7R.Object"));
    auto* sequence = dynamic_cast<Q7R::Generic::SequenceIntf*>(boundObject(s, "Q7R.SequenceOfInteger"));
    ASSERT_NE(answered, nullptr);
    ASSERT_NE(sequence, nullptr);
    EXPECT_TRUE(answered->generic_eq(sequence->generic_end(Q7R::Deviant()).get()));
    // Inserting at the answered position appends.
    Value v = Value::int32(4);
    EXPECT_TRUE(call(s, "insert", {at.get(), v.get()}).ok);
    EXPECT_EQ(integers(s), (std::vector<int>{4}));
}

TEST_F(Sequences, EachIteratorResultIsANewHostObject) {
    Value s = makeSequence("Integer", false);
    Value a = result(call(s, "begin"));
    Value b = result(call(s, "begin"));
    EXPECT_NE(a.object(), b.object());
    EXPECT_EQ(a.className(), "Q7R.IntegerIterator");
}

TEST_F(Sequences, InsertAtAnIteratorAnswersTheNewElementInTheSequencesDeviant) {
    Value model = HostSession::get().modelObject(false);
    Value s = result(callStatic("Q7R.SequenceOfInteger", "make", {model.get()}));
    pushIntegers(s, {1, 3});
    Value it = result(call(s, "begin"));
    Value v = Value::int32(0);
    Value inserted = result(call(s, "insert", {it.get(), v.get()}));
    EXPECT_EQ(integers(s), (std::vector<int>{0, 1, 3}));
    vplx::PLXInterface* object = inserted.object();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(Q7R::DeviantRegistry::getVariantInfo(object->getHandle("Q7R.Object")).second,
              HostSession::get().modelDeviant());
}

TEST_F(Sequences, IteratorsThatMustNotBeUsedAreRefused) {
    Value s = makeSequence("Integer", false);
    Value other = makeSequence("Integer", false);
    pushIntegers(s, {1, 2, 3});
    pushIntegers(other, {1});
    Value v = Value::int32(9);

    Value foreign = result(call(other, "begin"));
    EXPECT_EQ(call(s, "erase", {foreign.get()}).error, kForeign);
    EXPECT_EQ(call(s, "insert", {foreign.get(), v.get()}).error, kForeign);

    Value end = result(call(s, "end"));
    EXPECT_EQ(call(s, "erase", {end.get()}).error, "cannot erase at the end position of a sequence");

    Value first = result(call(s, "begin"));
    Value again = result(call(s, "begin"));
    EXPECT_TRUE(call(s, "erase", {first.get()}).ok);
    EXPECT_EQ(call(s, "erase", {first.get()}).error, kStale);
    EXPECT_EQ(call(s, "insert", {again.get(), v.get()}).error, kStale);
    EXPECT_EQ(call(s, "erase", {end.get(), again.get()}).error, kStale);

    Value reversedFirst = result(call(s, "end"));
    Value reversedLast = result(call(s, "begin"));
    EXPECT_EQ(call(s, "erase", {reversedFirst.get(), reversedLast.get()}).error,
              "iterator range is reversed: first comes after last");

    Value empty = Value::empty();
    EXPECT_EQ(call(s, "erase", {empty.get()}).error, kNullRef);
    EXPECT_EQ(call(s, "insert", {empty.get(), v.get()}).error, kNullRef);
    Value notAnIterator = other.share();
    EXPECT_EQ(with(s, "erase", {&notAnIterator}, 0).error,
              "A Q7R.SequenceOfInteger cannot be taken where a Q7R.IntegerIterator is expected");

    // An iterator that outlives its sequence.
    EXPECT_TRUE(vplx::host::deleteObject(other.get()));
    EXPECT_EQ(call(s, "erase", {foreign.get()}).error, kStale);
    EXPECT_EQ(integers(s), (std::vector<int>{2, 3}));
}

TEST_F(Sequences, ImmutableViewReadsAsTheMutableClass) {
    Value s = makeSequence("Integer", false);
    pushIntegers(s, {4, 5});
    auto* impl = dynamic_cast<Q7R::Generic::SequenceIntf*>(boundObject(s, "Q7R.SequenceOfInteger"));
    ASSERT_NE(impl, nullptr);
    Value view = announce(impl, true, "Q7R.ImmutableSequenceOfInteger");
    Value i2 = Value::int32(2);
    EXPECT_EQ(result(call(view, "size")).number(), 2);
    EXPECT_EQ(result(call(view, "front")).number(), 4);
    EXPECT_EQ(result(call(view, "back")).number(), 5);
    EXPECT_EQ(result(call(view, "at", {i2.get()})).number(), 5);
    EXPECT_EQ(result(call(view, "isEmpty")).number(), 0);
    Value position = result(call(view, "begin"));
    EXPECT_EQ(position.className(), "Q7R.IntegerImmutableIterator");
    EXPECT_FALSE(call(view, "push_back", {i2.get()}).ok);
}

long live(const char* counter) {
    auto counts = zr::liveCountsSnapshot();
    auto it = counts.find(counter);
    return it == counts.end() ? 0 : it->second;
}

TEST_F(Sequences, MixedCallsAndDeletionLeaveNothingBehind) {
    const long implementations = live("q7r_bx.valueSequences"), proxies = live("q7r.proxies"),
               iterators = live("q7r.iterators"), boxes = live("q7r.boxes");
    Value s = makeSequence("String", true);
    EXPECT_EQ(live("q7r_bx.valueSequences"), implementations + 1);
    EXPECT_EQ(live("q7r.proxies"), proxies + 1);
    Value a = Value::text("a"), b = Value::text("b"), bad = Value::int32(1), i0 = Value::int32(0);
    EXPECT_TRUE(call(s, "push_back", {a.get()}).ok);
    EXPECT_TRUE(call(s, "push_back", {b.get()}).ok);
    EXPECT_FALSE(call(s, "at", {i0.get()}).ok);
    EXPECT_FALSE(call(s, "push_back", {bad.get()}).ok);
    Value it = result(call(s, "begin"));
    Value next = result(call(s, "erase", {it.get()}));
    EXPECT_FALSE(call(s, "erase", {it.get()}).ok);
    EXPECT_EQ(live("q7r.iterators"), iterators + 2);
    EXPECT_EQ(live("q7r.boxes"), boxes);
    EXPECT_TRUE(vplx::host::deleteObject(s.get()));
    EXPECT_EQ(live("q7r_bx.valueSequences"), implementations);
    EXPECT_EQ(live("q7r.proxies"), proxies);
    // The iterators outlive the sequence; deleting them releases them.
    EXPECT_TRUE(vplx::host::deleteObject(it.get()));
    EXPECT_TRUE(vplx::host::deleteObject(next.get()));
    EXPECT_EQ(live("q7r.iterators"), iterators);
}

} // namespace
} // namespace values_test
