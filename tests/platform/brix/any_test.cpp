// tests/platform/brix/any_test.cpp - the value holder, its casts and equality,
// text conversion through a TypeInfo with an error holder, and the process
// memory figure.
#include <brix/any.h>
#include <brix/process_memory.h>
#include <brix/type_info.h>

#include <zr/live_counts.h>

#include <gtest/gtest.h>

#include "live_counts_guard.h"

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using BrixAnyTest = LiveCountsGuard;

// Declares no operator==, so two of these cannot be compared by value. The last row of the
// equality table depends on that absence.
struct NoEquality {
    int n = 0;
};

TEST_F(BrixAnyTest, HoldsCopiesAndCastsByExactType) {
    // The count of live holders is taken before this case makes one, so the final check measures a
    // rise and not an absolute number.
    const long holders = zr::liveCountsSnapshot()["brix.holders"];
    BRIX::any empty;
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty.type(), typeid(void));
    // A failed cast shows in two ways: the pointer form answers null, the value form throws
    // bad_any_cast. Both are checked on an empty any here and on a wrong type below.
    EXPECT_EQ(BRIX::any_cast<int>(&empty), nullptr);
    EXPECT_THROW(BRIX::any_cast<int>(empty), BRIX::bad_any_cast);

    BRIX::any number(42);
    EXPECT_FALSE(number.empty());
    EXPECT_FALSE(number.content()->isEmpty());
    EXPECT_EQ(number.type(), typeid(int));
    EXPECT_EQ(BRIX::any_cast<int>(number), 42);
    // The match is by exact type with no conversion, so long and unsigned are refused although 42
    // fits in both.
    EXPECT_EQ(BRIX::any_cast<long>(&number), nullptr);
    EXPECT_THROW(BRIX::any_cast<unsigned>(number), BRIX::bad_any_cast);

    BRIX::any copy(number);
    EXPECT_NE(copy.content(), number.content());  // a clone, not a share
    *BRIX::any_cast<int>(&copy) = 7;
    EXPECT_EQ(BRIX::any_cast<int>(number), 42);
    EXPECT_EQ(BRIX::any_cast<int>(copy), 7);

    // Moving hands the int holder over without making a new one, which leaves copy empty and the
    // number of holders unchanged.
    BRIX::any moved(std::move(copy));
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(BRIX::any_cast<int>(moved), 7);
    // Assignment may change the held type. The int holder has to go when the string's holder comes
    // in; if it stayed alive, the count below would read holders + 3.
    moved = std::string("text");
    EXPECT_EQ(BRIX::any_cast<std::string>(moved), "text");
    EXPECT_EQ(zr::liveCountsSnapshot()["brix.holders"], holders + 2);  // number and moved
}

TEST_F(BrixAnyTest, AdoptsAHolderAndFreesIt) {
    const long before = zr::liveCountsSnapshot()["brix.holders"];
    {
        // The any takes over the raw holder, so nothing here deletes it. The end of this scope
        // must free it and bring the count back to before.
        BRIX::any adopted(new BRIX::any::holder<double>(2.5));
        EXPECT_EQ(zr::liveCountsSnapshot()["brix.holders"], before + 1);
        EXPECT_EQ(BRIX::any_cast<double>(adopted), 2.5);
        // The cast gives the null the same pointer type as an adopted holder. Adopting null must
        // leave an empty any, not one holding a null pointer.
        BRIX::any none(static_cast<BRIX::any::placeholder*>(nullptr));
        EXPECT_TRUE(none.empty());
    }
    EXPECT_EQ(zr::liveCountsSnapshot()["brix.holders"], before);
}

TEST_F(BrixAnyTest, EqualityNeedsSameTypeAndEqualValue) {
    struct Row {
        BRIX::any a, b;
        bool equal;
    };
    const std::vector<Row> rows = {
        {BRIX::any(), BRIX::any(), true},
        {BRIX::any(1), BRIX::any(), false},
        {BRIX::any(1), BRIX::any(1), true},
        {BRIX::any(1), BRIX::any(2), false},
        {BRIX::any(1), BRIX::any(1u), false},  // same number, other type
        {BRIX::any(std::string("a")), BRIX::any(std::string("a")), true},
        {BRIX::any(NoEquality{1}), BRIX::any(NoEquality{1}), false},  // no == to ask
    };
    // Each pair is compared in both orders, because an int against an empty any could be handled
    // differently from an empty any against an int.
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].a == rows[i].b, rows[i].equal) << "row " << i;
        EXPECT_EQ(rows[i].b == rows[i].a, rows[i].equal) << "row " << i;
    }
}

// A small type with a text form, to drive TypeInfo the way the library's own
// value types do.
struct Celsius {
    int degrees = 0;
};

// strtol stops at the first character that is not part of the number, and what is left must be
// exactly "C". For "21C" the rest is "C" and the value is 21; for "21" the rest is empty and for
// "warm" it is the whole word, so both are refused.
BRIX::any celsiusFromString(const std::string& text, BRIX::ErrorHolder& errors) {
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || end == nullptr || std::string(end) != "C") {
        errors.setError("not a temperature: " + text);
        return BRIX::any(Celsius{-999});  // a reader may leave a value behind
    }
    return BRIX::any(Celsius{static_cast<int>(value)});
}

// Makes no type check of its own: any_cast throws bad_any_cast for an empty any or one holding
// something other than a Celsius.
std::string celsiusToString(const BRIX::any& value) {
    return std::to_string(BRIX::any_cast<Celsius>(value).degrees) + "C";
}

// The static is built on the first call and lives until the program ends, so the returned
// reference stays valid and each call answers with the same object.
const BRIX::TypeInfo& celsiusInfo() {
    static const BRIX::TypeInfo info("Celsius", typeid(Celsius), celsiusFromString, celsiusToString);
    return info;
}

TEST_F(BrixAnyTest, TypeInfoConvertsBothWaysAndRecordsFailures) {
    EXPECT_STREQ(celsiusInfo().getName(), "Celsius");
    EXPECT_EQ(celsiusInfo().getType(), typeid(Celsius));

    BRIX::ErrorHolder ok;
    BRIX::any value = celsiusInfo().convertFromString("21C", ok);
    EXPECT_FALSE(ok.hasError());
    EXPECT_EQ(ok.getMessage(), "");
    EXPECT_EQ(BRIX::any_cast<Celsius>(value).degrees, 21);
    EXPECT_EQ(celsiusInfo().convertToString(value), "21C");

    for (const char* bad : {"", "21", "warm"}) {
        // A new holder for each text, because an ErrorHolder keeps its first message: a shared one
        // would still report the failure of "" when "21" is read.
        BRIX::ErrorHolder errors;
        BRIX::any result = celsiusInfo().convertFromString(bad, errors);
        EXPECT_TRUE(errors.hasError()) << bad;
        EXPECT_EQ(errors.getMessage(), std::string("not a temperature: ") + bad);
        // The reader returned Celsius{-999} together with its error, so an empty result shows that
        // the recorded error decides and the returned value is dropped.
        EXPECT_TRUE(result.empty()) << "a failed reading hands out no value";
    }
    EXPECT_THROW(celsiusInfo().convertToString(BRIX::any(21)), BRIX::bad_any_cast);
    EXPECT_THROW(celsiusInfo().convertToString(BRIX::any()), BRIX::bad_any_cast);
}

TEST(ErrorHolderTest, KeepsTheFirstMessageUntilCleared) {
    BRIX::ErrorHolder errors;
    EXPECT_FALSE(errors.hasError());
    errors.setError("first");
    // While an error stands, a later one does not replace it, so the message names the first
    // cause.
    errors.setError("second");
    EXPECT_TRUE(errors.hasError());
    EXPECT_EQ(errors.getMessage(), "first");
    errors.clear();
    EXPECT_FALSE(errors.hasError());
    EXPECT_EQ(errors.getMessage(), "");
}

TEST(BadAnyCastTest, IsAStandardExceptionWithAText) {
    try {
        // The held value is a double, so asking for int fails. Catching it as std::exception below
        // also proves the base class.
        BRIX::any_cast<int>(BRIX::any(1.0));
        FAIL() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "BRIX::bad_any_cast: failed conversion using BRIX::any_cast");
    }
}

TEST(ProcessMemoryTest, ResidentMemoryGrowsWithUse) {
    const double current = BRIX::GetCurrentProcessMemory(false);
    const double peak = BRIX::GetCurrentProcessMemory(true);
    ASSERT_GT(current, 0.0);
    // The peak was read after the current figure, so it must already cover it.
    EXPECT_GE(peak, current);
    // Touch 64 MiB: the resident figure must rise by most of it.
    std::vector<char> block(64u << 20, 1);
    const double after = BRIX::GetCurrentProcessMemory(false);
    // The bound is half of the 64 MiB written, 33554432 bytes, which leaves room for memory that
    // was already resident or is given back meanwhile. The message reads the block, so the buffer
    // is still in use after the measurement.
    EXPECT_GT(after - current, 32.0 * (1u << 20)) << block[block.size() / 2];
    EXPECT_GE(BRIX::GetCurrentProcessMemory(true), after);
}

} // namespace
