// tests/platform/q7r/values_test.cpp - the value classes: raw values, the
// equality and order the sequences rely on (IEEE rules for the floating-point
// classes, unsigned order for UnlimitedNatural, bytes for String), and the
// text form of UnlimitedNatural through its type information.
#include <q7r/values.h>

#include <brix/any.h>
#include <brix/type_info.h>

#include <zr/live_counts.h>

#include <gtest/gtest.h>

#include "../brix/live_counts_guard.h"

#include <cmath>
#include <limits>
#include <map>
#include <string>

namespace {

using ValuesTest = LiveCountsGuard;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST_F(ValuesTest, ScalarsKeepTheirRawValue) {
    EXPECT_EQ(Q7R::Boolean(true).value(), true);
    EXPECT_EQ(Q7R::Boolean().value(), false);
    EXPECT_EQ(Q7R::Integer(std::numeric_limits<std::int32_t>::min()).value(), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(Q7R::Integer(-1).value(), -1);
    EXPECT_EQ(Q7R::Real(0.1).value(), 0.1);
    EXPECT_EQ(Q7R::Double(-2.5).value(), -2.5);
    EXPECT_EQ(Q7R::Single(0.1f).value(), 0.1f);
    // A double handed to Single is narrowed to nearest (0.1 -> 0.100000001490116...).
    EXPECT_EQ(static_cast<double>(Q7R::Single(static_cast<float>(0.1)).value()), 0.100000001490116119384765625);
    EXPECT_TRUE(std::isinf(Q7R::Single(static_cast<float>(1e300)).value()));

    Q7R::Double copy(Q7R::Double(3.0));
    Q7R::Double assigned;
    assigned = copy;
    EXPECT_EQ(assigned.value(), 3.0);
}

TEST_F(ValuesTest, FloatingPointEqualityIsIeee) {
    struct Row {
        double a, b;
        bool equal, less;
    };
    const Row rows[] = {
        {0.0, -0.0, true, false},   // one key, and equal for removeAll
        {-0.0, 0.0, true, false},
        {kNaN, kNaN, false, false},  // a NaN equals nothing, not even itself
        {kNaN, 1.0, false, false},   // ... and is equivalent to every number
        {1.0, kNaN, false, false},
        {1.0, 2.0, false, true},
        {2.0, 1.0, false, false},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(Q7R::Double(r.a) == Q7R::Double(r.b), r.equal) << r.a << " vs " << r.b;
        EXPECT_EQ(Q7R::Double(r.a) != Q7R::Double(r.b), !r.equal) << r.a << " vs " << r.b;
        EXPECT_EQ(Q7R::Double(r.a) < Q7R::Double(r.b), r.less) << r.a << " vs " << r.b;
        EXPECT_EQ(Q7R::Real(r.a) == Q7R::Real(r.b), r.equal) << r.a << " vs " << r.b;
        EXPECT_EQ(Q7R::Real(r.a) < Q7R::Real(r.b), r.less) << r.a << " vs " << r.b;
        const auto fa = static_cast<float>(r.a);
        const auto fb = static_cast<float>(r.b);
        EXPECT_EQ(Q7R::Single(fa) == Q7R::Single(fb), r.equal) << r.a << " vs " << r.b;
        EXPECT_EQ(Q7R::Single(fa) < Q7R::Single(fb), r.less) << r.a << " vs " << r.b;
    }
}

TEST_F(ValuesTest, IntegralOrders) {
    EXPECT_TRUE(Q7R::Boolean(false) < Q7R::Boolean(true));
    EXPECT_FALSE(Q7R::Boolean(true) < Q7R::Boolean(true));
    EXPECT_TRUE(Q7R::Integer(-1) < Q7R::Integer(0));  // signed
    EXPECT_TRUE(Q7R::Integer(7) == Q7R::Integer(7));
    // Unsigned words: unlimited orders after every number.
    EXPECT_TRUE(Q7R::UnlimitedNatural(4000000000u) < Q7R::UnlimitedNatural::unlimited());
    EXPECT_TRUE(Q7R::UnlimitedNatural(0) < Q7R::UnlimitedNatural(1));
    EXPECT_TRUE(Q7R::UnlimitedNatural::unlimited() == Q7R::UnlimitedNatural(Q7R::UnlimitedNatural::kUnlimitedWord));
    EXPECT_TRUE(Q7R::UnlimitedNatural::unlimited().isUnlimited());
    EXPECT_FALSE(Q7R::UnlimitedNatural(5).isUnlimited());
    EXPECT_EQ(Q7R::UnlimitedNatural().value(), 0u);
}

TEST_F(ValuesTest, StringsCompareByBytes) {
    const Q7R::String a("a");
    EXPECT_TRUE(a == Q7R::String("a"));
    EXPECT_FALSE(a == Q7R::String("A"));  // case-sensitive
    EXPECT_TRUE(Q7R::String("a") < Q7R::String("ab"));  // a proper prefix first
    EXPECT_TRUE(Q7R::String("z") < Q7R::String("\xE9"));  // unsigned bytes: 0xE9 after 'z'
    EXPECT_EQ(Q7R::String(static_cast<const char*>(nullptr)), Q7R::String(""));
    EXPECT_EQ(Q7R::String("a\0b", 3).size(), 3u);

    Q7R::String s;
    EXPECT_TRUE(s.empty());
    s = "text";
    EXPECT_EQ(s.str(), "text");
    s = std::string("other");
    EXPECT_EQ(s, "other");
    Q7R::String copy(s);
    s = static_cast<const char*>(nullptr);
    EXPECT_EQ(s, "");
    EXPECT_EQ(copy, "other");
}

std::string toText(Q7R::UnlimitedNatural value) {
    // The way the binding writes a value: a holder made by hand, wrapped in an any.
    BRIX::any held(new BRIX::any::holder<Q7R::UnlimitedNatural>(value));
    return Q7R::UnlimitedNatural::getTypeInfo().convertToString(held);
}

TEST_F(ValuesTest, UnlimitedNaturalTextRoundTrips) {
    const BRIX::TypeInfo& info = Q7R::UnlimitedNatural::getTypeInfo();
    EXPECT_STREQ(info.getName(), "UnlimitedNatural");
    EXPECT_EQ(info.getType(), typeid(Q7R::UnlimitedNatural));
    struct Row {
        const char* text;
        std::uint32_t word;
    };
    const Row rows[] = {
        {"*", Q7R::UnlimitedNatural::kUnlimitedWord},
        {"42", 42},
        {"0", 0},
        {"4294967294", 4294967294u},  // the largest number below the unlimited word
    };
    for (const Row& row : rows) {
        BRIX::ErrorHolder errors;
        BRIX::any value = info.convertFromString(row.text, errors);
        ASSERT_FALSE(errors.hasError()) << row.text;
        // The binding's own type test: a holder whose query answers false and
        // whose type is UnlimitedNatural.
        ASSERT_NE(value.content(), nullptr) << row.text;
        EXPECT_FALSE(value.content()->isEmpty());
        EXPECT_EQ(value.content()->type(), typeid(Q7R::UnlimitedNatural));
        EXPECT_EQ(BRIX::any_cast<Q7R::UnlimitedNatural>(value).value(), row.word) << row.text;
        EXPECT_EQ(toText(Q7R::UnlimitedNatural(row.word)), row.text);
    }
    EXPECT_EQ(toText(Q7R::UnlimitedNatural(7)), "7");
}

TEST_F(ValuesTest, UnlimitedNaturalRefusesOtherTexts) {
    const char* bad[] = {"abc", "", "-1", "+1", " 1", "1 ", "1.0", "**", "4294967295", "99999999999999999999", "0x10"};
    for (const char* text : bad) {
        BRIX::ErrorHolder errors;
        BRIX::any value = Q7R::UnlimitedNatural::getTypeInfo().convertFromString(text, errors);
        EXPECT_TRUE(errors.hasError()) << '"' << text << '"';
        EXPECT_EQ(errors.getMessage(), Q7R::kUnlimitedNaturalFormatMessage);
        EXPECT_TRUE(value.empty()) << '"' << text << '"';
        EXPECT_THROW(BRIX::any_cast<Q7R::UnlimitedNatural>(value), BRIX::bad_any_cast);
    }
    EXPECT_STREQ(Q7R::kUnlimitedNaturalFormatMessage,
                 "unexpected format for UnlimitedNatural, expected a number or *");
}

TEST_F(ValuesTest, UnlimitedNaturalHolderEquality) {
    BRIX::any five(Q7R::UnlimitedNatural(5));
    EXPECT_TRUE(five == BRIX::any(Q7R::UnlimitedNatural(5)));
    EXPECT_FALSE(five == BRIX::any(Q7R::UnlimitedNatural(6)));
    EXPECT_FALSE(five == BRIX::any(5u));  // same word, other type
    // Writing an any of another type is refused.
    EXPECT_THROW(Q7R::UnlimitedNatural::getTypeInfo().convertToString(BRIX::any(5u)), BRIX::bad_any_cast);
}

} // namespace
