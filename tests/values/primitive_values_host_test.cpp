// tests/values/primitive_values_host_test.cpp - the seven primitive value
// types through their sequence classes: each type's crossing of the host
// boundary, its equality and order, and the registration of the 14 classes.
#include "host_fixture.h"

#include <q7r_bx/values/primitive_values.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace values_test {
namespace {

using Values = HostTest;

// Indices count from 1: at(s, 1) answers the element pushed first. The index crosses as a host
// int32 and the answer is read back as a double, so one helper serves Boolean, Integer and the
// floating types.
double at(const Value& s, int index) {
    Value i = Value::int32(index);
    return result(call(s, "at", {i.get()})).number();
}
std::string textAt(const Value& s, int index) {
    Value i = Value::int32(index);
    return result(call(s, "at", {i.get()})).text();
}
// Also used for duplicates on unique sequences, so an ignored duplicate must still report ok. The
// check is non-fatal: after a refused push the test goes on and later sizes and indices shift.
void push(const Value& s, Value v) { EXPECT_TRUE(call(s, "push_back", {v.get()}).ok) << vplx::host::lastError(); }

TEST_F(Values, BooleanReadsAnyNonZeroAsTrueAndAnswersZeroOrOne) {
    EXPECT_TRUE(Q7R::bx::booleanFromHost(vplx::Slot::fromInt32(2)).value());
    vplx::Slot word;
    word.setWord(0x100000000ull);  // a bit outside the low 32 bits is still not zero
    EXPECT_TRUE(Q7R::bx::booleanFromHost(word).value());
    EXPECT_FALSE(Q7R::bx::booleanFromHost(vplx::Slot()).value());
    vplx::Slot out;
    // The slot starts with eight low bits set, so the check shows that the old word is replaced:
    // merely setting bit 0 would leave 0xFF instead of 1.
    out.setWord(0xFFu);
    Q7R::bx::booleanToHost(Q7R::Boolean(true), out);
    EXPECT_EQ(out.word(), 1u);

    // The same rule seen through a sequence: the number 2 goes in and 1 comes out, so the element
    // holds a truth value and not the number passed.
    Value s = makeSequence("Boolean", false);
    push(s, Value::int32(2));
    push(s, Value::logical(false));
    EXPECT_EQ(at(s, 1), 1);
    EXPECT_EQ(at(s, 2), 0);
    EXPECT_EQ(result(call(s, "front")).number(), 1);
    EXPECT_EQ(result(call(s, "back")).number(), 0);
    // number() answers 1 for a logical and for a numeric 1 alike; the kind is what tells that a
    // Boolean returns to the host as a logical.
    EXPECT_EQ(result(call(s, "front")).kind(), qvKindLogical);
}

TEST_F(Values, UniqueBooleanSequenceHoldsAtMostTwo) {
    Value s = makeSequence("Boolean", true);
    push(s, Value::logical(true));
    push(s, Value::logical(false));
    // A duplicate is dropped without an error and the first occurrence keeps its place: true,
    // false, true leaves true at 1 and false at 2.
    push(s, Value::logical(true));
    EXPECT_EQ(sizeOf(s), 2);
    EXPECT_EQ(at(s, 1), 1);
    EXPECT_EQ(at(s, 2), 0);
    Value f = Value::logical(false);
    EXPECT_TRUE(call(s, "push_front", {f.get()}).ok);
    EXPECT_EQ(sizeOf(s), 2);
}

TEST_F(Values, IntegerExtremesRoundTripAndNegativesAreSignExtended) {
    Value s = makeSequence("Integer", false);
    for (int v : {INT32_MIN, INT32_MAX, -1, 0}) push(s, Value::int32(v));
    EXPECT_EQ(at(s, 1), INT32_MIN);
    EXPECT_EQ(at(s, 2), INT32_MAX);
    EXPECT_EQ(at(s, 3), -1);
    EXPECT_EQ(result(call(s, "front")).number(), INT32_MIN);
    EXPECT_EQ(result(call(s, "back")).number(), 0);
    vplx::Slot out;
    // -5 as a 32-bit word is 0xFFFFFFFB. The slot is 64 bits wide, so the upper half must be
    // filled with the sign; filling it with zeros would give 4294967291 when read as a 64-bit
    // integer.
    Q7R::bx::integerToHost(Q7R::Integer(-5), out);
    EXPECT_EQ(out.word(), 0xFFFFFFFFFFFFFFFBull);
}

// The parameter is the element type's name as makeSequence takes it, so the same body runs against
// each floating type.
class FloatingTypes : public HostTest, public ::testing::WithParamInterface<const char*> {};

// Removal follows ==: 0.0 == -0.0 holds although their bits differ, and NaN == NaN does not.
TEST_P(FloatingTypes, UniqueZeroRefusesMinusZeroAndNanIsRemovedByNothing) {
    Value unique = makeSequence(GetParam(), true);
    push(unique, Value::real(0.0));
    push(unique, Value::real(-0.0));
    EXPECT_EQ(sizeOf(unique), 1);
    Value minusZero = Value::real(-0.0);
    EXPECT_EQ(result(call(unique, "removeAll", {minusZero.get()})).number(), 1);

    // Holds NaN, 0.0, -0.0, NaN. Removing NaN takes none of the four; removing 0.0 takes both
    // zeros, leaving the two NaNs, of which the first is then read at index 1.
    Value plain = makeSequence(GetParam(), false);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    push(plain, Value::real(nan));
    push(plain, Value::real(0.0));
    push(plain, Value::real(-0.0));
    push(plain, Value::real(nan));
    Value n = Value::real(nan), zero = Value::real(0.0);
    EXPECT_EQ(result(call(plain, "removeAll", {n.get()})).number(), 0);
    EXPECT_EQ(sizeOf(plain), 4);
    EXPECT_EQ(result(call(plain, "removeAll", {zero.get()})).number(), 2);
    EXPECT_EQ(sizeOf(plain), 2);
    EXPECT_TRUE(std::isnan(at(plain, 1)));

    // Neither NaN < 1.0 nor 1.0 < NaN holds, so an order built on < takes the two as equivalent.
    // The expected size of 1 fits that: behind a NaN, 1.0 counts as a duplicate, though by == the
    // two differ.
    Value nanFirst = makeSequence(GetParam(), true);
    push(nanFirst, Value::real(nan));
    push(nanFirst, Value::real(1.0));
    EXPECT_EQ(sizeOf(nanFirst), 1);
}
// GoogleTest names the runs by position, so a failure under /0 is Double, /1 is Real and /2 is
// Single.
INSTANTIATE_TEST_SUITE_P(DoubleRealSingle, FloatingTypes, ::testing::Values("Double", "Real", "Single"));

TEST_F(Values, RealKeepsEveryBitSingleRoundsToNearest) {
    Value real = makeSequence("Real", false);
    Value single = makeSequence("Single", false);
    push(real, Value::real(0.1));
    push(single, Value::real(0.1));
    // Values beyond the range of a float are accepted and become infinity of the same sign; the
    // push itself must still succeed.
    push(single, Value::real(1e300));
    push(single, Value::real(-1e300));
    EXPECT_EQ(result(call(real, "back")).number(), 0.1);
    // The float nearest to 0.1, written out in full. Every float is exactly representable as a
    // double, so comparing with == is right here.
    EXPECT_EQ(at(single, 1), 0.100000001490116119384765625);
    EXPECT_EQ(at(single, 2), std::numeric_limits<double>::infinity());
    EXPECT_EQ(at(single, 3), -std::numeric_limits<double>::infinity());
    // The argument of removeAll is narrowed the same way as the element.
    Value tenth = Value::real(0.1);
    // Without narrowing the argument, the double 0.1 would be compared with 0.100000001490116...,
    // and the count would be 0.
    EXPECT_EQ(result(call(single, "removeAll", {tenth.get()})).number(), 1);
    // Between FLT_MAX and FLT_MAX + half an ulp: FLT_MAX; from there on: infinity.
    EXPECT_EQ(Q7R::bx::narrowToSingle(3.4028235170913126e38), std::numeric_limits<float>::max());
    // This magnitude is the midpoint between FLT_MAX and 2^128. The tie goes to the even
    // significand; that of FLT_MAX is odd, so the result is infinity.
    EXPECT_EQ(Q7R::bx::narrowToSingle(-3.4028235677973366e38), -std::numeric_limits<float>::infinity());
    EXPECT_TRUE(std::isnan(Q7R::bx::narrowToSingle(std::nan(""))));
}

TEST_F(Values, UnlimitedNaturalCrossesAsText) {
    Value s = makeSequence("UnlimitedNatural", false);
    push(s, Value::text("*"));
    push(s, Value::text("7"));
    EXPECT_EQ(textAt(s, 1), "*");
    EXPECT_EQ(textAt(s, 2), "7");
    EXPECT_TRUE(result(call(s, "front")).isText());
    // The text is parsed before anything is stored: the refused append leaves the size at 2.
    Value bad = Value::text("x7");
    EXPECT_EQ(call(s, "append", {bad.get()}).error, "unexpected format for UnlimitedNatural, expected a number or *");
    EXPECT_EQ(sizeOf(s), 2);
    Value star = Value::text("*");
    EXPECT_EQ(result(call(s, "removeAll", {star.get()})).number(), 1);
}

TEST_F(Values, HostArraysWithoutTextAreRefusedNotRead) {
    const char* const kUnlimited = "unexpected format for UnlimitedNatural, expected a number or *";
    Value number = Value::int32(7), empty = Value::empty(), object = makeSequence("Integer", false);
    // A number, an empty array, a host object and a null pointer: four inputs without text. Each
    // converter must throw its own message for each of them.
    for (qvArray* array : {number.get(), empty.get(), object.get(), static_cast<qvArray*>(nullptr)}) {
        vplx::Slot slot = vplx::Slot::fromArray(array);
        try {
            Q7R::bx::unlimitedNaturalFromText(slot);
            // Reached when the converter returns instead of throwing. ADD_FAILURE records the
            // failure without leaving the loop, so the remaining inputs are still tried.
            ADD_FAILURE() << "UnlimitedNatural accepted a non-text array";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), kUnlimited);
        }
        try {
            Q7R::bx::stringFromHost(slot);
            ADD_FAILURE() << "String accepted a non-text array";
        } catch (const std::exception& e) {
            EXPECT_STREQ(e.what(), "expected a text (char vector) for a String value");
        }
    }
    // The same refusal through the host call: the exception arrives as a failed result, and the
    // sequence stays empty.
    Value s = makeSequence("UnlimitedNatural", false);
    EXPECT_FALSE(call(s, "push_back", {number.get()}).ok);
    EXPECT_EQ(sizeOf(s), 0);
    Value strings = makeSequence("String", false);
    EXPECT_FALSE(call(strings, "push_back", {number.get()}).ok);
    EXPECT_EQ(sizeOf(strings), 0);
}

TEST_F(Values, StringsCompareByteForByte) {
    Value s = makeSequence("String", false);
    for (const char* t : {"a", "A", "a", "ab"}) push(s, Value::text(t));
    Value a = Value::text("a");
    // Both "a" go; "A" differs in case and "ab" merely starts with the same byte, so these two
    // stay and move up to 1 and 2.
    EXPECT_EQ(result(call(s, "removeAll", {a.get()})).number(), 2);
    EXPECT_EQ(sizeOf(s), 2);
    EXPECT_EQ(textAt(s, 1), "A");
    EXPECT_EQ(textAt(s, 2), "ab");

    // The first two bytes are valid UTF-8 and the last two are not; all four must come back
    // unchanged, so the text is neither checked nor recoded.
    const std::string high = "\xC3\xA9\xFF\x80";
    push(s, Value::text(high));
    EXPECT_EQ(textAt(s, 3), high);
    // The explicit length 3 keeps the embedded NUL in the std::string; the sequence gives back the
    // part before it.
    push(s, Value::text(std::string("a\0b", 3)));
    EXPECT_EQ(textAt(s, 4), "a");
    push(s, Value::text(""));
    EXPECT_EQ(textAt(s, 5), "");

    Value unique = makeSequence("String", true);
    push(unique, Value::text("x"));
    push(unique, Value::text("x"));
    EXPECT_EQ(sizeOf(unique), 1);
}

// The order matters: the expected class list is built from it and compared with the registration
// order.
const char* const kElements[] = {"Boolean", "String", "Single", "Double", "Real", "Integer", "UnlimitedNatural"};

TEST_F(Values, FourteenClassesWithTheirDescriptionsInRegistrationOrder) {
    std::vector<std::string> expected;
    for (const char* e : kElements) {
        expected.push_back(std::string("Q7R.SequenceOf") + e);
        expected.push_back(std::string("Q7R.ImmutableSequenceOf") + e);
    }
    vplx::host::PackageDesc package;
    ASSERT_TRUE(vplx::host::describePackage("Q7R", &package)) << vplx::host::lastError();
    std::vector<std::string> listed;
    for (const vplx::host::ClassDesc& c : package.classes) {
        // Keeps the expected names in the order in which the package lists them. Foreign classes
        // in between do no harm, while a missing, repeated or misplaced one makes the lists
        // differ.
        for (const std::string& name : expected)
            if (c.name == name) listed.push_back(c.name);
    }
    EXPECT_EQ(listed, expected);
    for (const char* e : kElements) {
        vplx::host::ClassDesc mutableClass, immutableClass;
        ASSERT_TRUE(vplx::host::describeClass(std::string("Q7R.SequenceOf") + e, &mutableClass));
        ASSERT_TRUE(vplx::host::describeClass(std::string("Q7R.ImmutableSequenceOf") + e, &immutableClass));
        EXPECT_EQ(mutableClass.description, std::string("A Sequence of ") + e + " whose values can be changed");
        EXPECT_EQ(immutableClass.description, std::string("A Sequence of ") + e + " whose values cannot be changed");
        EXPECT_EQ(mutableClass.methods.size(), 24u) << e;
        EXPECT_EQ(immutableClass.methods.size(), 7u) << e;
        // The primitive element types come without iterator classes of their own; a script reads
        // these sequences by index.
        EXPECT_FALSE(vplx::host::hasClass(std::string("Q7R.") + e + "Iterator"));
        EXPECT_FALSE(vplx::host::hasClass(std::string("Q7R.") + e + "ImmutableIterator"));
    }
}

} // namespace
} // namespace values_test
