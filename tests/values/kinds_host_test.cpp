// tests/values/kinds_host_test.cpp - the enumeration kinds as a script sees
// them: the five families and their place in the package, the value classes
// (literals, "disp", comparisons), the argument rule's refusals, and the kind
// sequences and iterators on both storage kinds.
#include "host_fixture.h"

#include <q7r_bx/values/kinds.h>
#include <q7r_bx/values/sequence_impls.h>

#include <zr/zr.h>

#include <algorithm>
#include <climits>
#include <functional>

namespace values_test {
namespace {

const char* const kNullRef = "Cannot access NULL ref. Use isValid() before calling methods";

struct KindFamily {
    const char* kind;
    std::vector<const char*> literals;
};
const std::vector<KindFamily> kFamilies = {
    {"CloneKind", {"ExcludeExternalAssociations", "IncludeAllAssociations", "ExcludeBidirectionalExternalAssociations"}},
    {"PackageMergeKind", {"Exdend", "Define"}},
    {"ParameterDirectionKind", {"In", "Inout", "Out", "Return"}},
    {"PersistenceKind", {"Default", "Transient", "Extension"}},
    {"VisibilityKind", {"Public", "Private", "Protected", "Package"}},
};

/// script: Q7R.<kind>.<literal>()
Value literal(const std::string& kind, const char* name) { return result(callStatic("Q7R." + kind, name, {})); }

/// The literal names of a kind sequence's elements, read with "at" and told
/// apart with the value class's "eq".
std::vector<std::string> literalsOf(const Value& sequence, const KindFamily& family) {
    std::vector<std::string> out;
    const int n = sizeOf(sequence);
    for (int i = 1; i <= n; ++i) {
        Value index = Value::int32(i);
        Value element = result(call(sequence, "at", {index.get()}));
        EXPECT_EQ(element.className(), std::string("Q7R.") + family.kind);
        std::string name = "?";
        for (const char* l : family.literals) {
            Value candidate = literal(family.kind, l);
            if (result(callStatic(std::string("Q7R.") + family.kind, "eq", {element.get(), candidate.get()})).number() == 1)
                name = l;
        }
        out.push_back(name);
    }
    return out;
}

const KindFamily& visibility() { return kFamilies[4]; }

void pushLiterals(const Value& sequence, const std::vector<const char*>& names) {
    for (const char* n : names) {
        Value v = literal("VisibilityKind", n);
        EXPECT_TRUE(call(sequence, "push_back", {v.get()}).ok) << vplx::host::lastError();
    }
}

using Kinds = HostTest;

TEST_F(Kinds, EachFamilyIsFiveConsecutiveClassesAtItsRow) {
    const std::vector<std::string> classes = vplx::host::classNames("Q7R");
    auto at = [&](const std::string& name) {
        return static_cast<long>(std::find(classes.begin(), classes.end(), name) - classes.begin());
    };
    for (const KindFamily& f : kFamilies) {
        SCOPED_TRACE(f.kind);
        const auto expected = familyClasses(f.kind, true, "An enumeration");
        const long first = at(expected[0].first);
        ASSERT_LT(first, static_cast<long>(classes.size()));
        for (std::size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(at(expected[i].first), first + static_cast<long>(i));
            vplx::host::ClassDesc desc;
            ASSERT_TRUE(vplx::host::describeClass(expected[i].first, &desc)) << vplx::host::lastError();
            EXPECT_EQ(desc.description, expected[i].second);
        }
    }
    // The neighbours of the core's rows: CloneKind then PersistenceKind
    // (rows 3, 4), ParameterDirectionKind then VisibilityKind (54, 55), and
    // PackageMergeKind (57) after the PackageMerge classes (56).
    EXPECT_EQ(at("Q7R.PersistenceKind"), at("Q7R.CloneKind") + 5);
    EXPECT_EQ(at("Q7R.VisibilityKind"), at("Q7R.ParameterDirectionKind") + 5);
    EXPECT_LT(at("Q7R.VisibilityKind"), at("Q7R.PackageMerge"));
    EXPECT_GT(at("Q7R.PackageMergeKind"), at("Q7R.SequenceOfPackageMerge"));
}

TEST_F(Kinds, WithoutAPackageTheFamiliesAreGlobalClasses) {
    Q7R::bx::registerEnumerationFamily<Q7R::CloneKind>(nullptr);
    Q7R::bx::registerEnumerationFamily<Q7R::PackageMergeKind>(nullptr);
    Q7R::bx::registerEnumerationFamily<Q7R::ParameterDirectionKind>(nullptr);
    Q7R::bx::registerEnumerationFamily<Q7R::PersistenceKind>(nullptr);
    Q7R::bx::registerEnumerationFamily<Q7R::VisibilityKind>(nullptr);
    for (const KindFamily& f : kFamilies)
        for (const auto& [name, description] : familyClasses(f.kind, false, "An enumeration")) {
            vplx::host::ClassDesc desc;
            ASSERT_TRUE(vplx::host::describeClass(name, &desc)) << name << ": " << vplx::host::lastError();
            EXPECT_EQ(desc.description, description);
        }
}

std::vector<MethodRow> valueClassMethods(const std::string& kind, const std::vector<const char*>& literals) {
    const std::string K = "Q7R." + kind;
    std::vector<MethodRow> rows = {{"disp", 4096, false, {}, {K}}};
    for (const char* l : literals) rows.push_back({l, 8, true, {K}, {}});
    for (const char* c : {"eq", "ne", "gt", "ge", "lt", "le"}) rows.push_back({c, 4096, false, {"logical scalar"}, {K, K}});
    return rows;
}

TEST_F(Kinds, ValueClassesListDispTheLiteralsAndTheComparisons) {
    expectMethods("Q7R.ParameterDirectionKind", valueClassMethods("ParameterDirectionKind", {"In", "Inout", "Out", "Return"}));
    expectMethods("Q7R.PackageMergeKind", valueClassMethods("PackageMergeKind", {"Exdend", "Define"}));
}

TEST_F(Kinds, SequenceAndIteratorClassesListTheSharedTable) {
    const std::string S = "Q7R.SequenceOfVisibilityKind", I = "Q7R.VisibilityKindIterator",
                      E = "Q7R.VisibilityKind", N = "int32 scalar";
    expectMethods(S, {
        {"append", 0, false, {}, {S, E}},
        {"clear", 0, false, {}, {S}},
        {"pop_back", 0, false, {}, {S}},
        {"pop_front", 0, false, {}, {S}},
        {"push_back", 0, false, {}, {S, E}},
        {"push_front", 0, false, {}, {S, E}},
        {"removeAll", 0, false, {N}, {S, E}},
        {"begin", 0, false, {I}, {S}},
        {"end", 0, false, {I}, {S}},
        {"erase", 0, false, {I}, {S, I}},
        {"erase", 0, false, {I}, {S, I, I}},
        {"erase", 4096, false, {}, {S, N}},
        {"insert", 4096, false, {I}, {S, I, E}},
        {"insert", 4096, false, {}, {S, N, E}},
        {"replace", 4096, false, {}, {S, N, E}},
        {"back", 0, false, {E}, {S}},
        {"isEmpty", 0, false, {"logical scalar"}, {S}},
        {"front", 0, false, {E}, {S}},
        {"size", 0, false, {N}, {S}},
        {"at", 4096, false, {E}, {S, N}},
        {"make", 8, true, {S}, {"Q7R.ImmutableModel"}},
        {"make", 8, true, {S}, {"Q7R.Model"}},
        {"makeUnique", 8, true, {S}, {"Q7R.ImmutableModel"}},
        {"makeUnique", 8, true, {S}, {"Q7R.Model"}},
    });
    const std::string R = "Q7R.ImmutableSequenceOfVisibilityKind", J = "Q7R.VisibilityKindImmutableIterator";
    expectMethods(R, {
        {"begin", 0, false, {J}, {R}},
        {"end", 0, false, {J}, {R}},
        {"back", 0, false, {E}, {R}},
        {"isEmpty", 0, false, {"logical scalar"}, {R}},
        {"front", 0, false, {E}, {R}},
        {"size", 0, false, {N}, {R}},
        {"at", 4096, false, {E}, {R, N}},
    });
    for (const std::string& it : {I, J}) {
        expectMethods(it, {
            {"clone", 4096, false, {it}, {it}, "Creates a new copy of an iterator just like this one"},
            {"eq", 0, false, {"logical scalar"}, {it, it}, "Are two iterators at the same point in the sequence"},
            {"ne", 0, false, {"logical scalar"}, {it, it}, "Are two iterators NOT at the same point in the sequence"},
            {"getNext", 4096, false, {}, {it}, "Advance to the next field in the sequence if possible."},
            {"getPrev", 4096, false, {}, {it}, "Go to the previous field in the sequence if possible."},
            {"item", 0, false, {E}, {it}, "Return the element at the current position."},
        });
    }
}

// ---- the value classes ----

TEST_F(Kinds, ComparisonsByTheLiteralsNumbers) {
    struct Case {
        const char* kind;
        const char* a;
        const char* op;
        const char* b;  ///< null: an empty input
        int expected;
    };
    const std::vector<Case> cases = {
        {"ParameterDirectionKind", "In", "lt", "Return", 1},
        {"ParameterDirectionKind", "Return", "gt", "In", 1},
        {"ParameterDirectionKind", "Out", "ge", "Out", 1},
        {"ParameterDirectionKind", "Out", "gt", "Out", 0},
        {"ParameterDirectionKind", "Out", "le", "Inout", 0},
        {"VisibilityKind", "Public", "ne", "Private", 1},
        {"VisibilityKind", "Package", "eq", "Package", 1},
        {"ParameterDirectionKind", "In", "eq", nullptr, 1},
        {"ParameterDirectionKind", "Inout", "eq", nullptr, 0},
        {"CloneKind", "ExcludeBidirectionalExternalAssociations", "gt", "IncludeAllAssociations", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " " + c.op + " " + (c.b != nullptr ? c.b : "[]"));
        Value a = literal(c.kind, c.a);
        Value b = c.b != nullptr ? literal(c.kind, c.b) : Value::empty();
        vplx::host::CallOptions none;
        none.outputCount = 0;
        CallResult r = vplx::host::invoke(std::string("Q7R.") + c.kind, c.op, {a.get(), b.get()}, none);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.outputCount, 1u);
        EXPECT_EQ(r.output().number(), c.expected);
    }
}

TEST_F(Kinds, LiteralGettersGiveTheOneLiteralObjectOfTheKind) {
    for (const KindFamily& f : kFamilies) {
        for (const char* l : f.literals) {
            SCOPED_TRACE(std::string(f.kind) + "." + l);
            vplx::host::CallOptions none;
            none.outputCount = 0;
            CallResult first = vplx::host::invoke(std::string("Q7R.") + f.kind, l, {}, none);
            ASSERT_TRUE(first.ok) << first.error;
            EXPECT_EQ(first.outputCount, 1u);
            Value second = literal(f.kind, l);
            EXPECT_EQ(first.output().className(), std::string("Q7R.") + f.kind);
            // Both results stand for the library's one literal object.
            EXPECT_EQ(first.output().object(), second.object());
            EXPECT_EQ(result(callStatic(std::string("Q7R.") + f.kind, "eq", {first.output().get(), second.get()}))
                          .number(),
                      1);
        }
    }
}

template <class K>
void expectRoundTrips() {
    for (std::int32_t n = 0; n < Q7R::bx::KindTable<K>::count; ++n) {
        const K value(n);
        EXPECT_EQ(Q7R::bx::kindFromObject<K>(Q7R::ImmutableObject(Q7R::bx::kindToObject(value))), value)
            << Q7R::bx::KindTable<K>::name << " " << n;
        EXPECT_EQ(std::string(value.toString()), Q7R::bx::KindTable<K>::literals[n].name);
    }
}

TEST_F(Kinds, TheConversionsAreInverse) {
    expectRoundTrips<Q7R::CloneKind>();
    expectRoundTrips<Q7R::PackageMergeKind>();
    expectRoundTrips<Q7R::ParameterDirectionKind>();
    expectRoundTrips<Q7R::PersistenceKind>();
    expectRoundTrips<Q7R::VisibilityKind>();
    EXPECT_EQ(Q7R::bx::cloneKindFromObject(Q7R::bx::kindToObject(Q7R::CloneKind(2))), Q7R::CloneKind(2));
}

TEST_F(Kinds, DispPrintsTheLiteralsNameAndSetsNoOutput) {
    Value out = literal("ParameterDirectionKind", "Inout");
    Value empty = Value::empty();
    for (Value* v : {&out, &empty}) {
        zr::PrintCapture capture;
        vplx::host::CallOptions none;
        none.outputCount = 0;
        CallResult r = vplx::host::invoke("Q7R.ParameterDirectionKind", "disp", {v->get()}, none);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.outputCount, 0u);
        EXPECT_EQ(capture.text(), v == &out ? "Inout\n" : "In\n");
    }
}

TEST_F(Kinds, AnythingButAValueOfTheKindIsRefused) {
    Value define = literal("PackageMergeKind", "Define");
    Value publicKind = literal("VisibilityKind", "Public");
    Value sequence = makeSequence("VisibilityKind", false);
    Value number = Value::int32(1);
    Value deleted = literal("PersistenceKind", "Transient");
    ASSERT_TRUE(vplx::host::deleteObject(deleted.get()));
    // Host objects of other classes reach the module, which refuses them.
    for (Value* v : {&define, &sequence}) {
        SCOPED_TRACE(v->className());
        EXPECT_EQ(callStatic("Q7R.VisibilityKind", "eq", {publicKind.get(), v->get()}).error,
                  "Argument 2 of eq must be Q7R.VisibilityKind");
        EXPECT_EQ(callStatic("Q7R.VisibilityKind", "disp", {v->get()}).error,
                  "Argument 1 of disp must be Q7R.VisibilityKind");
        // As a sequence element: refused before anything changes.
        EXPECT_EQ(call(sequence, "push_back", {v->get()}).error, "expected a Q7R.VisibilityKind value (one of its literals)");
        EXPECT_EQ(sizeOf(sequence), 0);
    }
    // A number or a deleted object the host refuses itself; nothing changes either.
    for (Value* v : {&number, &deleted}) {
        EXPECT_FALSE(call(sequence, "push_back", {v->get()}).ok);
        EXPECT_FALSE(callStatic("Q7R.VisibilityKind", "eq", {publicKind.get(), v->get()}).ok);
        EXPECT_EQ(sizeOf(sequence), 0);
    }
    EXPECT_FALSE(callStatic("Q7R.VisibilityKind", "eq", {publicKind.get()}).ok);  // fewer inputs than declared
}

// ---- the sequences ----

/// Where the elements of a kind sequence live: the multi-index storage
/// "make" gives, the list made through the factory (behind its counting
/// proxy), or that list behind one more counting proxy, an implementation
/// that is none of the module's own (the class reaches it through the
/// generic interface only).
enum class Storage { MultiIndex, List, Foreign };
const char* storageName(Storage storage) {
    return storage == Storage::MultiIndex ? "multi-index" : storage == Storage::List ? "list" : "foreign";
}

/// A kind sequence of the storage, announced as the host would see it.
Value visibilitySequence(Storage storage) {
    if (storage == Storage::MultiIndex) return makeSequence("VisibilityKind", false);
    Q7R::SequenceCreationRequest request;
    request.kind = Q7R::BLIST;
    request.aIsReferenceCounted = storage == Storage::List;
    const Q7R::Sequence<Q7R::VisibilityKind> made = Q7R::createSequence<Q7R::VisibilityKind>(request);
    if (storage == Storage::List) return announce(made.getImpl(), false, "Q7R.SequenceOfVisibilityKind");
    // The outer proxy owns the inner one, which owns the bare list (whose
    // own counts do nothing); the host object holds the outer one.
    auto* outer = new Q7R::GenericReferenceCountingSequenceProxy(
        new Q7R::GenericReferenceCountingSequenceProxy(made.getImpl()));
    return announce(outer, false, "Q7R.SequenceOfVisibilityKind");
}

CallResult with(const Value& s, const char* method, std::initializer_list<qvArray*> args) {
    return vplx::host::callMethod(s.get(), method, vplx::host::Args(args));
}

TEST_F(Kinds, TableOfCasesOnListAndMultiIndex) {
    Value i0 = Value::int32(0), i1 = Value::int32(1), i3 = Value::int32(3), i4 = Value::int32(4),
          i5 = Value::int32(5), iMinus5 = Value::int32(-5), iMin = Value::int32(INT32_MIN);
    Value pkg = literal("VisibilityKind", "Package");
    using Names = std::vector<std::string>;
    const Names initial = {"Public", "Private", "Protected"};
    struct Case {
        const char* name;
        std::function<CallResult(const Value&)> action;
        const char* error;     ///< "" when the call succeeds
        const char* answered;  ///< the literal an element result stands for, or null
        Names after;
    };
    const std::vector<Case> cases = {
        {"at 1 is front", [&](const Value& s) { return with(s, "at", {i1.get()}); }, "", "Public", initial},
        {"at 3 is back", [&](const Value& s) { return with(s, "at", {i3.get()}); }, "", "Protected", initial},
        {"front", [&](const Value& s) { return with(s, "front", {}); }, "", "Public", initial},
        {"back", [&](const Value& s) { return with(s, "back", {}); }, "", "Protected", initial},
        {"at 4", [&](const Value& s) { return with(s, "at", {i4.get()}); }, "sequence index out of bounds", nullptr, initial},
        {"at 0", [&](const Value& s) { return with(s, "at", {i0.get()}); }, "sequence index must be positive", nullptr, initial},
        {"at -5", [&](const Value& s) { return with(s, "at", {iMinus5.get()}); }, "sequence index must be positive", nullptr, initial},
        {"at INT32_MIN", [&](const Value& s) { return with(s, "at", {iMin.get()}); }, "sequence index must be positive", nullptr, initial},
        {"insert at 4 appends", [&](const Value& s) { return with(s, "insert", {i4.get(), pkg.get()}); }, "", nullptr,
         {"Public", "Private", "Protected", "Package"}},
        {"insert at 5", [&](const Value& s) { return with(s, "insert", {i5.get(), pkg.get()}); }, "sequence index out of bounds", nullptr, initial},
        {"insert at INT32_MIN", [&](const Value& s) { return with(s, "insert", {iMin.get(), pkg.get()}); }, "sequence index must be positive", nullptr, initial},
        {"replace at 0", [&](const Value& s) { return with(s, "replace", {i0.get(), pkg.get()}); }, "sequence index must be positive", nullptr, initial},
        {"replace at 4", [&](const Value& s) { return with(s, "replace", {i4.get(), pkg.get()}); }, "sequence index out of bounds", nullptr, initial},
        {"replace at 3", [&](const Value& s) { return with(s, "replace", {i3.get(), pkg.get()}); }, "", nullptr,
         {"Public", "Private", "Package"}},
        {"erase at 4", [&](const Value& s) { return with(s, "erase", {i4.get()}); }, "sequence index out of bounds", nullptr, initial},
        {"erase at 1", [&](const Value& s) { return with(s, "erase", {i1.get()}); }, "", nullptr, {"Private", "Protected"}},
        {"push_front", [&](const Value& s) { return with(s, "push_front", {pkg.get()}); }, "", nullptr,
         {"Package", "Public", "Private", "Protected"}},
        {"append an empty input", [&](const Value& s) { Value e = Value::empty(); return with(s, "append", {e.get()}); }, "", nullptr,
         {"Public", "Private", "Protected", "Public"}},
        {"pop_front", [&](const Value& s) { return with(s, "pop_front", {}); }, "", nullptr, {"Private", "Protected"}},
        {"clear", [&](const Value& s) { return with(s, "clear", {}); }, "", nullptr, {}},
    };
    for (Storage storage : {Storage::List, Storage::MultiIndex, Storage::Foreign}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(storageName(storage)) + ": " + c.name);
            Value s = visibilitySequence(storage);
            pushLiterals(s, {"Public", "Private", "Protected"});
            CallResult r = c.action(s);
            EXPECT_EQ(r.ok ? std::string() : r.error, c.error);
            if (c.answered != nullptr && r.ok) {
                Value expected = literal("VisibilityKind", c.answered);
                EXPECT_EQ(r.output().className(), "Q7R.VisibilityKind");
                EXPECT_EQ(r.output().object(), expected.object());
            }
            EXPECT_EQ(literalsOf(s, visibility()), c.after);
        }
    }
}

TEST_F(Kinds, EmptySequencesRemoveAllAndUniqueness) {
    for (Storage storage : {Storage::List, Storage::MultiIndex, Storage::Foreign}) {
        SCOPED_TRACE(storageName(storage));
        Value s = visibilitySequence(storage);
        EXPECT_EQ(with(s, "pop_back", {}).error, "sequence is empty");
        pushLiterals(s, {"Private", "Private", "Protected", "Private"});
        Value a = literal("VisibilityKind", "Private");
        EXPECT_EQ(result(call(s, "removeAll", {a.get()})).number(), 3);
        EXPECT_EQ(literalsOf(s, visibility()), (std::vector<std::string>{"Protected"}));
        pushLiterals(s, {"Public", "Package", "Public"});
        Value empty = Value::empty();
        EXPECT_EQ(result(call(s, "removeAll", {empty.get()})).number(), 2);
        EXPECT_EQ(literalsOf(s, visibility()), (std::vector<std::string>{"Protected", "Package"}));
    }
    Value unique = makeSequence("VisibilityKind", true);
    pushLiterals(unique, {"Protected", "Public", "Protected"});
    EXPECT_EQ(literalsOf(unique, visibility()), (std::vector<std::string>{"Protected", "Public"}));
    Value model = HostSession::get().modelObject(true);
    Value made = result(callStatic("Q7R.SequenceOfVisibilityKind", "make", {model.get()}));
    EXPECT_EQ(made.className(), "Q7R.SequenceOfVisibilityKind");
}

TEST_F(Kinds, IteratorsOfKindSequences) {
    Value s = makeSequence("VisibilityKind", false);
    Value first = result(call(s, "begin"));
    Value end = result(call(s, "end"));
    EXPECT_EQ(first.className(), "Q7R.VisibilityKindIterator");
    EXPECT_EQ(result(call(first, "eq", {end.get()})).number(), 1);
    pushLiterals(s, {"Public", "Private"});
    Value a = result(call(s, "begin"));
    Value b = result(call(s, "begin"));
    EXPECT_NE(a.object(), b.object());
    Value copy = result(call(a, "clone"));
    EXPECT_EQ(result(call(a, "eq", {copy.get()})).number(), 1);
    Value item = result(call(a, "item"));
    EXPECT_EQ(item.className(), "Q7R.VisibilityKind");
    EXPECT_EQ(result(call(a, "item")).object(), item.object());  // "item" does not move
    vplx::host::CallOptions two;
    two.outputCount = 2;
    CallResult step = vplx::host::callMethod(copy.get(), "getNext", {}, two);
    ASSERT_TRUE(step.ok) << step.error;
    EXPECT_EQ(step.outputCount, 2u);
    EXPECT_EQ(result(call(a, "eq", {copy.get()})).number(), 0);
    EXPECT_EQ(literalsOf(s, visibility()).at(1), "Private");
    Value second = result(call(copy, "item"));
    Value privateKind = literal("VisibilityKind", "Private");
    EXPECT_EQ(second.object(), privateKind.object());
    // "eq" with something that is no iterator is false, "ne" true.
    EXPECT_EQ(result(call(a, "eq", {s.get()})).number(), 0);
    EXPECT_EQ(result(call(a, "ne", {privateKind.get()})).number(), 1);
    // "item" and "getNext" at the end, "getPrev" at the first element, an
    // empty iterator input to "erase".
    EXPECT_EQ(call(end, "item").error, "sequence index out of bounds");
    EXPECT_EQ(call(end, "getNext").error, "iterator is at the end of its sequence: it cannot advance");
    EXPECT_EQ(call(a, "getPrev").error, "iterator is at the first element of its sequence: it cannot go back");
    EXPECT_EQ(result(call(a, "item")).object(), item.object());
    Value empty = Value::empty();
    EXPECT_EQ(call(s, "erase", {empty.get()}).error, kNullRef);
    EXPECT_EQ(sizeOf(s), 2);
    // The read-only class hands out the immutable iterator class.
    auto* impl = dynamic_cast<Q7R::Generic::SequenceIntf*>(boundObject(s, "Q7R.SequenceOfVisibilityKind"));
    ASSERT_NE(impl, nullptr);
    Value view = announce(impl, true, "Q7R.ImmutableSequenceOfVisibilityKind");
    Value viewed = result(call(view, "begin"));
    EXPECT_EQ(viewed.className(), "Q7R.VisibilityKindImmutableIterator");
    EXPECT_TRUE(Q7R::DeviantRegistry::isImmutableHandle(viewed.object()->getHandle("Q7R.Object")));
    EXPECT_EQ(result(call(viewed, "item")).object(), item.object());
}

TEST_F(Kinds, AnIteratorThatOutlivesItsSequenceIsRefused) {
    Value s = makeSequence("VisibilityKind", false);
    pushLiterals(s, {"Protected"});
    Value it = result(call(s, "begin"));
    ASSERT_TRUE(vplx::host::deleteObject(s.get()));
    EXPECT_EQ(call(it, "item").error, "iterator is no longer valid: its sequence has changed or is gone");
    EXPECT_EQ(call(it, "getNext").error, "iterator is no longer valid: its sequence has changed or is gone");
}

} // namespace
} // namespace values_test
