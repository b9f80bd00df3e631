// tests/platform/vplx/factory_test.cpp - names, slot conversions and the
// signature builder of the host factory, without a module.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>

#include <vplx/host_api.h>

namespace {

using namespace vplx;
using vplx::host::Value;

TEST(PLXNameID, InternsEqualTextsToOneId) {
    PLXNameID a("Q7R.Model"), b(std::string("Q7R.") + "Model"), c("Q7R.Models");
    EXPECT_EQ(a, b);
    // EXPECT_EQ on two char pointers compares addresses, so this checks that both names share one
    // stored text, not just equal characters.
    EXPECT_EQ(a.c_str(), b.c_str());
    EXPECT_NE(a, c);
    EXPECT_TRUE(PLXNameID().empty());
    // A null pointer is accepted and gives the empty name.
    EXPECT_EQ(PLXNameID(static_cast<const char*>(nullptr)), PLXNameID(""));
    EXPECT_EQ(a.size(), 9u);
}

TEST(PLXNameID, ABufferReusedForAnotherTextInternsThatText) {
    // The same address with changing texts: what the name table remembers by
    // pointer must never answer for a text that is no longer there.
    char buffer[32] = "VQT.First";
    const PLXNameID first(static_cast<const char*>(buffer));
    std::strcpy(buffer, "VQT.Second");
    const PLXNameID second(static_cast<const char*>(buffer));
    // The first name must also keep its own text although the buffer it was made from has changed,
    // which the later comparisons with it rely on.
    EXPECT_STREQ(second.c_str(), "VQT.Second");
    EXPECT_NE(first, second);
    // All eight characters agree with the start of "VQT.First", so a check over the new text's
    // length alone would wrongly match; the end of the text has to be compared too.
    std::strcpy(buffer, "VQT.Firs");  // a prefix of the first
    EXPECT_STREQ(PLXNameID(static_cast<const char*>(buffer)).c_str(), "VQT.Firs");
    std::strcpy(buffer, "VQT.First");
    // With the old text back in the buffer, the name must be the first one again, although the
    // address stood for other texts in between.
    EXPECT_EQ(PLXNameID(static_cast<const char*>(buffer)), first);
    EXPECT_EQ(PLXNameID(first.c_str()), first) << "an interned text is its own name";
}

TEST(Slots, HostConversionAcceptsFittingValuesOnly) {
    struct Row {
        const char* type;
        Value value;
        bool accepted;
        std::uint64_t word;  // checked when accepted and not an array kind
    };
    // Word is the full 64-bit slot, so int32 -1 is expected sign-extended to all ones. 3.5 has a
    // fraction and 2147483648 is one above the int32 maximum, so both are refused, while logical
    // turns 2.0 into 1. The 0 in refused, double and array rows is a filler that is not compared.
    Row rows[] = {
        {"int32 scalar", Value::int32(-1), true, ~std::uint64_t{0}},
        {"int32 scalar", Value::real(3.0), true, 3},
        {"int32 scalar", Value::real(3.5), false, 0},
        {"int32 scalar", Value::real(2147483648.0), false, 0},
        {"int32 scalar", Value::text("3"), false, 0},
        {"uint32 scalar", Value::uint32(4000000000u), true, 4000000000ull},
        {"uint32 scalar", Value::int32(-1), false, 0},
        {"logical scalar", Value::real(2.0), true, 1},
        {"logical scalar", Value::logical(false), true, 0},
        {"logical scalar", Value::empty(), false, 0},
        {"double scalar", Value::int32(7), true, 0},
        {"char vector", Value::chars("abc"), true, 0},
        {"char", Value::int32(1), false, 0},
        {"Q7R.Model", Value::empty(), true, 0},
        {"Q7R.Model", Value::text("x"), false, 0},
        {"any", Value::int32(1), true, 0},
    };
    for (Row& row : rows) {
        SlotKind kind = slotKindOf(row.type);
        // Refused rows must throw rather than give a slot with some default, and there is nothing
        // further to check for them.
        if (!row.accepted) {
            EXPECT_THROW(slotFromArray(row.type, row.value.get()), std::runtime_error) << row.type;
            continue;
        }
        Slot s = slotFromArray(row.type, row.value.get());
        // Array kinds carry the very pointer they were given, with no copy made. Of the other
        // kinds, double is read through real(), and its one row holds 7; another double row would
        // need its own expected value here.
        if (slotKindIsArray(kind)) EXPECT_EQ(s.array(), row.value.get()) << row.type;
        else if (kind != SlotKind::Double) EXPECT_EQ(s.word(), row.word) << row.type;
        else EXPECT_EQ(s.real(), 7.0);
    }
    EXPECT_THROW(slotFromArray("int32 scalar", nullptr), std::runtime_error);
}

TEST(Slots, OutputSlotsBecomeScriptValues) {
    Value i(arrayFromSlot("int32 scalar", Slot::fromInt32(-5)));
    EXPECT_EQ(i.kind(), qvKindInt32);
    EXPECT_EQ(qvGetInt32Value(i.get()), -5);
    // The slot holds a double even for a single scalar; arrayFromSlot does the narrowing, so the
    // result equals 0.1f.
    Value f(arrayFromSlot("single scalar", Slot::fromDouble(0.1)));
    EXPECT_EQ(qvGetSingleValue(f.get()), 0.1f) << "narrowed on the way out";
    // An object slot with nothing in it comes out as an empty array, matching the input side,
    // where an empty value is accepted for Q7R.Model.
    Value none(arrayFromSlot("Q7R.Model", Slot()));
    EXPECT_TRUE(none.isEmpty());
    qvArray* text = qvCreateString("t");
    // From here the Value holds the only reference to text, so the test does not destroy it
    // itself.
    Value same(arrayFromSlot("char vector", Slot::fromArray(text)));
    EXPECT_EQ(same.get(), text) << "array slots hand their reference over";
    EXPECT_EQ(slotKindOf("void"), SlotKind::None);
    EXPECT_EQ(slotKindOf("Q7R.ImmutableClass"), SlotKind::Object);
}

TEST(Invoker, CreateSignatureNamesFurtherInputsAndSkipsNullSelf) {
    using factory::impl::Invoker;
    // The arguments are the names, the output type, the self type and then the further input
    // types. The names are split at the comma and go to the further inputs only; the self input is
    // always called "self". Without a signature to fill, a new one is returned and the caller owns
    // it.
    std::unique_ptr<PLXMethodSignature> s(
        Invoker::createSignature("name, val", "void", "Q7R.Class", "char vector", "int32 scalar"));
    ASSERT_EQ(s->numberOfInputs(), 3u);
    EXPECT_EQ(s->inputs()[0].name, "self");
    EXPECT_EQ(s->inputs()[1].name, "name");
    EXPECT_EQ(s->inputs()[2].name, "val");
    EXPECT_STREQ(s->inputs()[2].type.c_str(), "int32 scalar");
    EXPECT_EQ(s->numberOfOutputs(), 0u) << "void declares no output";

    PLXMethodSignature fill;
    // Given a signature, the call fills it and returns the same pointer. It must not be put in a
    // unique_ptr here, since fill lives on the stack.
    EXPECT_EQ(Invoker::createSignature("", "Q7R.ImmutablePackage", nullptr, &fill), &fill);
    EXPECT_EQ(fill.numberOfInputs(), 0u);
    ASSERT_EQ(fill.numberOfOutputs(), 1u);
    EXPECT_STREQ(fill.outputs()[0].type.c_str(), "Q7R.ImmutablePackage");

    // The null self type adds no input, so the first name goes to the first real type instead of
    // being used after "self".
    std::unique_ptr<PLXMethodSignature> st(Invoker::createSignature("deviant", "Q7R.Model", nullptr, "Q7R.ImmutableModel"));
    ASSERT_EQ(st->numberOfInputs(), 1u);
    EXPECT_EQ(st->inputs()[0].name, "deviant");
}

// A method record whose signature is built from rows, as a module builds
// them (the names are this test's own, so no other record shares them).
std::unique_ptr<factory::impl::MethodImpl> recordOf(const char* argumentNames, const char* outputType,
                                                   std::initializer_list<const char*> types) {
    auto record = std::make_unique<factory::impl::MethodImpl>("m", factory::MethodAttributes(), "");
    // The first entry of types is the self type, or null for none, and the rest are the further
    // inputs. The result goes straight into the record's own signature, so its share ends when the
    // record is destroyed.
    factory::impl::Invoker::createSignatureFromList(argumentNames, outputType, types.begin(), types.size(),
                                                    record->signature());
    return record;
}

TEST(SharedSignature, RecordsBuiltFromTheSameRowsShareOneSignatureUntilTheLastLetsGo) {
    // Checks on the number of shared contents are made relative to this value, as signatures held
    // elsewhere in the program may count too.
    const std::size_t before = PLXMethodSignature::sharedContentsCount();
    auto first = recordOf("a", "int32 scalar", {"VQT.Shared", "char vector"});
    auto second = recordOf("a", "int32 scalar", {"VQT.Shared", "char vector"});
    EXPECT_TRUE(first->signature()->sharesContentsWith(*second->signature()));
    EXPECT_EQ(PLXMethodSignature::sharedContentsCount(), before + 1) << "one signature built for both";
    EXPECT_EQ(first->signature()->holders(), 2u);

    // What the host keeps of a method is a copy: it shares as well.
    std::unique_ptr<PLXMethodSignature> kept(second->getMethodSignature());
    EXPECT_TRUE(kept->sharesContentsWith(*first->signature()));
    EXPECT_EQ(first->signature()->holders(), 3u);

    // Both records go while the copy stays, so the reads below prove that the contents do not
    // depend on the records that built them.
    first.reset();
    second.reset();
    EXPECT_EQ(PLXMethodSignature::sharedContentsCount(), before + 1) << "the kept copy holds it";
    ASSERT_EQ(kept->numberOfInputs(), 2u);
    EXPECT_STREQ(kept->inputs()[0].type.c_str(), "VQT.Shared");
    EXPECT_EQ(kept->inputs()[0].name, "self");
    EXPECT_EQ(kept->inputs()[1].name, "a");
    ASSERT_EQ(kept->numberOfOutputs(), 1u);
    EXPECT_EQ(kept->outputs()[0].name, "result");
    EXPECT_EQ(kept->holders(), 1u);

    kept.reset();
    EXPECT_EQ(PLXMethodSignature::sharedContentsCount(), before) << "the last holder frees it";
    auto again = recordOf("a", "int32 scalar", {"VQT.Shared", "char vector"});
    // A single holder shows that the freed contents left no stale entry behind for the same rows
    // to find.
    EXPECT_EQ(again->signature()->holders(), 1u) << "built anew once the old one is gone";
    EXPECT_EQ(PLXMethodSignature::sharedContentsCount(), before + 1);
}

TEST(SharedSignature, OnlyIdenticalRowsShare) {
    // The arrays behind types live as long as the cases table only because the braces initialise
    // the member directly. Giving Case a constructor would end that and leave the lists dangling.
    struct Case {
        const char* what;
        const char* argumentNames;
        const char* outputType;
        std::initializer_list<const char*> types;
        bool shares;
    };
    const Case cases[] = {
        {"the same rows", "a", "int32 scalar", {"VQT.Rows", "char vector"}, true},
        {"blanks around the names", " a ", "int32 scalar", {"VQT.Rows", "char vector"}, true},
        {"another argument name", "b", "int32 scalar", {"VQT.Rows", "char vector"}, false},
        {"no argument name", "", "int32 scalar", {"VQT.Rows", "char vector"}, false},
        {"another result type", "a", "double scalar", {"VQT.Rows", "char vector"}, false},
        {"no result", "a", "void", {"VQT.Rows", "char vector"}, false},
        {"another self type", "a", "int32 scalar", {"VQT.OtherRows", "char vector"}, false},
        {"one input more", "a", "int32 scalar", {"VQT.Rows", "char vector", "char vector"}, false},
        {"no self: the class is argument a", "a", "int32 scalar", {nullptr, "VQT.Rows", "char vector"}, false},
    };
    // Must stay alive through the loop: contents are freed with their last holder, so without base
    // there would be nothing to share with.
    auto base = recordOf("a", "int32 scalar", {"VQT.Rows", "char vector"});
    for (const Case& c : cases) {
        // Dropped at the end of each turn, so each row is measured against base and not against
        // the row before it. The no-self row has the same two input types as base, but its first
        // input is named "a" instead of "self".
        auto other = recordOf(c.argumentNames, c.outputType, c.types);
        EXPECT_EQ(other->signature()->sharesContentsWith(*base->signature()), c.shares) << c.what;
    }
    auto same = recordOf("a", "void", {"VQT.Rows", "char vector"});
    auto alike = recordOf("a", "", {"VQT.Rows", "char vector"});
    EXPECT_TRUE(same->signature()->sharesContentsWith(*alike->signature())) << "\"void\" and no type alike";
}

TEST(SharedSignature, ChangingASharedSignatureLeavesTheOthersAsTheyWere) {
    const std::size_t before = PLXMethodSignature::sharedContentsCount();
    auto first = recordOf("", "logical scalar", {"VQT.Changed"});
    auto second = recordOf("", "logical scalar", {"VQT.Changed"});
    // A change to shared contents first gives the changing signature contents of its own: first
    // goes to two inputs, while second keeps one and becomes the sole holder.
    first->signature()->addInput("int32 scalar", "extra");
    EXPECT_FALSE(first->signature()->sharesContentsWith(*second->signature()));
    EXPECT_EQ(first->signature()->numberOfInputs(), 2u);
    EXPECT_EQ(second->signature()->numberOfInputs(), 1u);
    EXPECT_EQ(second->signature()->holders(), 1u);

    // Filling a signature further (rows after rows) changes only that one.
    factory::impl::Invoker::createSignature("b", "void", nullptr, "char vector", second->signature());
    EXPECT_EQ(second->signature()->numberOfInputs(), 2u);
    EXPECT_EQ(second->signature()->inputs()[1].name, "b");
    // Contents that were changed privately are not part of this count, so it is back at the start
    // although first and second are both alive.
    EXPECT_EQ(PLXMethodSignature::sharedContentsCount(), before) << "no holder is left for the shared one";
    // The same rows must give the unchanged signature with one input; a second input here would
    // mean a change had leaked into what is shared.
    auto third = recordOf("", "logical scalar", {"VQT.Changed"});
    EXPECT_EQ(third->signature()->numberOfInputs(), 1u);
    EXPECT_EQ(third->signature()->holders(), 1u);

    // Copies of one's own signature share until one of them changes too.
    PLXMethodSignature copy(*first->signature());
    EXPECT_TRUE(copy.sharesContentsWith(*first->signature()));
    copy.setVariableInputs();
    EXPECT_FALSE(first->signature()->hasVariableInputs());
    EXPECT_TRUE(copy.hasVariableInputs());
    // Assignment drops the copy's own changed contents and joins those of third, which then has
    // two holders.
    copy = *third->signature();
    EXPECT_TRUE(copy.sharesContentsWith(*third->signature()));
    const PLXMethodSignature& alias = copy;
    // Assigning the signature to itself through the alias must neither free the contents nor count
    // them twice: the holders stay at 2, third and copy.
    copy = alias;
    EXPECT_EQ(third->signature()->holders(), 2u);
}

TEST(MethodAttributes, ReadersAndCombination) {
    using factory::MethodAttributes;
    MethodAttributes a(512), b(2);
    EXPECT_TRUE(a.isDefining());
    EXPECT_FALSE(a.isAbstract());
    // Combining is a bitwise or of the words: 512 | 2 is 514.
    EXPECT_EQ((a | b).word(), 514u);
    EXPECT_TRUE(MethodAttributes(1).isAbstract());
    // The rule turns an empty word into 8 but leaves 4096 exactly as it is, without adding the 8.
    EXPECT_EQ(factory::applyStaticRule(MethodAttributes()).word(), 8u);
    EXPECT_EQ(factory::applyStaticRule(MethodAttributes(4096)).word(), 4096u);
}

} // namespace
