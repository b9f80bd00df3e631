// tests/platform/dfx/sprintf_test.cpp - the host's "sprintf" against C: each
// good conversion prints what snprintf prints for the same format and a
// value of the matching C type; every form C leaves undefined, and every
// input that does not fit its conversion, fails with a message instead.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include <dfx/dfx.h>
#include <zr/zr.h>

namespace {

class SprintfTest : public ::testing::Test {
protected:
    // Each case must destroy every counted object it makes. run() does that for the inputs and
    // both outputs, so a leftover points at the call itself.
    void SetUp() override { before_ = zr::liveCountsSnapshot(); }
    void TearDown() override { EXPECT_EQ(zr::liveCountsDiff(before_, zr::liveCountsSnapshot()), ""); }
    std::map<std::string, long> before_;
};

// What C prints for a literal-free format and one set of typed values.
template <class... A>
std::string c(const char* format, A... args) {
    // The longest expected text is 1e300 under %.4096f: 301 digits, the point and 4096 decimals,
    // 4398 characters. A new row must stay below the buffer size, because the length used below is
    // the one snprintf wanted to write, not the one that fitted.
    std::vector<char> buffer(16384);
    const int n = std::snprintf(buffer.data(), buffer.size(), format, args...);
    return n < 0 ? "<C refused>" : std::string(buffer.data(), static_cast<std::size_t>(n));
}

// A copy of what a call answered, so it can be checked after the arrays are destroyed.
struct Outcome {
    int status;
    std::string text;
    std::string error;
};

// Runs "sprintf" with two outputs; takes over (destroys) the inputs.
Outcome run(std::vector<qvArray*> inputs) {
    qvArray* out[2] = {};
    Outcome o;
    o.status = dfxCallVELQOR(2, out, static_cast<int>(inputs.size()), inputs.data(), "sprintf");
    // Copied by element count and not up to the first NUL: "[a\0b]" has to arrive as 5 characters.
    if (qvIsText(out[0])) o.text.assign(qvGetTextData(out[0]), qvGetNumberOfElements(out[0]));
    if (qvIsText(out[1])) o.error = qvGetTextData(out[1]);
    // The inputs go after the call and the outputs after their text has been copied. The vector
    // was passed by value, but its pointers are the same arrays, so the caller's copies are dead
    // once run() returns.
    for (qvArray* a : inputs) qvDestroyArray(a);
    qvDestroyArray(out[0]);
    qvDestroyArray(out[1]);
    return o;
}

// These short makers return new arrays. Passing them to run() hands them over, so no case destroys
// them itself.
qvArray* s(const char* text) { return qvCreateString(text); }
qvArray* i(std::int32_t v) { return qvCreateInt32Scalar(v); }
qvArray* d(double v) { return qvCreateDoubleScalar(v); }

// The inputs are used up by run(), so each row can be run once.
struct GoodRow {
    std::vector<qvArray*> inputs;
    std::string expected;  // from C
};

// Where the host's type is wider than C's, the expected text uses the matching C type: -1 is
// compared with %llx, since the host prints 64 bits, and single values are widened to double
// first. In "%-0*d" the "-" overrides the "0", so width 4 with 3 prints a 3 and three spaces.
TEST_F(SprintfTest, GoodConversionsPrintWhatCPrints) {
    GoodRow rows[] = {
        {{s("%d"), i(42)}, c("%d", 42)},
        {{s("%i"), i(-7)}, c("%i", -7)},
        {{s("[%5d|%-5d|%05d|%+d|% d|%.3d]"), i(42), i(42), i(-42), i(5), i(5), i(7)},
         c("[%5d|%-5d|%05d|%+d|% d|%.3d]", 42, 42, -42, 5, 5, 7)},
        {{s("%u"), qvCreateUInt32Scalar(3000000000u)}, c("%u", 3000000000u)},
        {{s("%x %X %#x %o %#o"), i(255), i(255), i(255), i(8), i(8)}, c("%x %X %#x %o %#o", 255, 255, 255, 8, 8)},
        {{s("%c%c"), i(65), s("b")}, c("%c%c", 65, 'b')},
        {{s("[%3c|%-3c]"), s("x"), s("y")}, c("[%3c|%-3c]", 'x', 'y')},
        {{s("[%s|%.2s|%8.3s|%-8s]"), s("abc"), s("abcdef"), s("abcdef"), s("ab")},
         c("[%s|%.2s|%8.3s|%-8s]", "abc", "abcdef", "abcdef", "ab")},
        {{s("%e|%.2E"), d(12345.678), d(12345.678)}, c("%e|%.2E", 12345.678, 12345.678)},
        {{s("[%f|%10.4f|%-10.1f|%+.0f|%#.0f]"), d(3.14159), d(3.14159), d(3.14159), d(2.5), d(3.0)},
         c("[%f|%10.4f|%-10.1f|%+.0f|%#.0f]", 3.14159, 3.14159, 3.14159, 2.5, 3.0)},
        {{s("%g %G %#g %g"), d(0.0001), d(1e-10), d(1.5), d(1e300)}, c("%g %G %#g %g", 0.0001, 1e-10, 1.5, 1e300)},
        {{s("%f|%g"), qvCreateSingleScalar(1.5f), qvCreateSingleScalar(0.1f)},
         c("%f|%g", static_cast<double>(1.5f), static_cast<double>(0.1f))},
        {{s("%d|%d"), qvCreateLogicalScalar(true), qvCreateLogicalScalar(false)}, c("%d|%d", 1, 0)},
        {{s("100%%")}, "100%"},
        {{s("[%*d|%-*d|%.*f|%*.*f]"), i(6), i(42), i(6), i(42), i(2), d(3.14159), i(8), i(2), d(3.14159)},
         c("[%*d|%-*d|%.*f|%*.*f]", 6, 42, 6, 42, 2, 3.14159, 8, 2, 3.14159)},
        {{s("[%*d|%*s|%0*d|%-0*d]"), i(0), i(5), i(0), s("ab"), i(5), i(42), i(4), i(3)},
         c("[%*d|%*s|%0*d|%-0*d]", 0, 5, 0, "ab", 5, 42, 4, 3)},
        {{s("%x|%d"), d(-1), d(-9.2e18)}, c("%llx|%lld", -1LL, static_cast<long long>(-9.2e18))},
        // Length modifiers say nothing about host values: the host passes its
        // own types, so "%ls" and "%Lf" print the text and the number.
        {{s("%ld|%lld|%ls|%Lf|%zu|%hd"), i(5), i(6), s("abc"), d(1.5), i(7), i(12)}, "5|6|abc|1.500000|7|12"},
        // A number for %s prints as %g.
        {{s("%s|%s"), d(2.5), i(3)}, c("%g|%g", 2.5, 3.0)},
        {{s("%4096d"), i(1)}, c("%4096d", 1)},
        {{s("%.4096f"), d(1e300)}, c("%.4096f", 1e300)},
    };
    for (GoodRow& row : rows) {
        // The format is copied before run() destroys the array it comes from, because the messages
        // below still need it.
        const std::string format = qvGetTextData(row.inputs[0]);
        const Outcome o = run(row.inputs);
        EXPECT_EQ(o.status, 0) << format << ": " << o.error;
        EXPECT_EQ(o.text, row.expected) << format;
        EXPECT_EQ(o.error, "") << format;
    }
}

TEST_F(SprintfTest, TextsKeepTheirNulBytes) {
    // The length is given because a string built from the literal alone would end at the NUL and
    // hold just "a".
    const std::string withNul("a\0b", 3);
    Outcome o = run({s("[%s]"), qvCreateStringN(withNul.data(), withNul.size())});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.text, std::string("[a\0b]", 5));
    // The format is four characters: x, NUL, % and d. Formatting must go on behind the NUL, or the
    // 5 would be missing and left over as an unused input.
    o = run({qvCreateStringN("x\0%d", 4), i(5)});
    EXPECT_EQ(o.status, 0) << o.error;
    // The literal is split so that the 5 is not read as part of the octal escape: "\05" would be a
    // single character.
    EXPECT_EQ(o.text, std::string("x\0" "5", 3));
    // Code 0 is a valid character and gives a text of length one, not an empty text.
    o = run({s("%c"), i(0)});
    EXPECT_EQ(o.text, std::string(1, '\0'));
    // Precision and width count a NUL like any character: %.1s keeps the a, and %5s puts two
    // spaces before the three characters, which makes 9 in all.
    o = run({s("[%.1s|%5s]"), qvCreateStringN(withNul.data(), 3), qvCreateStringN(withNul.data(), 3)});
    EXPECT_EQ(o.text, std::string("[a|  a\0b]", 9));
}

struct BadRow {
    std::vector<qvArray*> inputs;
    std::string error;
};

// The conversion is judged before its input is fetched: "%n" without inputs is reported as not
// allowed, not as short of inputs. A length modifier drops out of the message, so "%ln" is named
// %n. Numbers are not rounded to fit: 2.5 under %d and -0.5 under %x are refused. Unprintable
// bytes of the format appear as hex escapes.
TEST_F(SprintfTest, WhatCLeavesUndefinedOrTheInputCannotFillFails) {
    BadRow rows[] = {
        {{s("%d"), s("5")}, "sprintf: %d needs a number"},
        {{s("%f"), s("1.5")}, "sprintf: %f needs a number"},
        {{s("%d"), qvCreateEmptyArray()}, "sprintf: %d needs a number"},
        {{s("%e"), qvCreateEmptyArray()}, "sprintf: %e needs a number"},
        {{s("%s")}, "sprintf: not enough input arguments for the format"},
        {{s("%d %d"), i(1)}, "sprintf: not enough input arguments for the format"},
        {{s("%d"), i(1), i(2)}, "sprintf: more input arguments than the format uses"},
        {{s("%n"), i(1)}, "sprintf: the conversion %n is not allowed"},
        {{s("%n")}, "sprintf: the conversion %n is not allowed"},
        {{s("%ln"), i(1)}, "sprintf: the conversion %n is not allowed"},
        {{s("%q"), i(1)}, "sprintf: unknown conversion '%q'"},
        {{s("%qd"), i(1)}, "sprintf: unknown conversion '%q'"},
        {{s("%p"), i(1)}, "sprintf: unknown conversion '%p'"},
        {{s("%a"), d(1)}, "sprintf: unknown conversion '%a'"},
        {{s("%1000000000d"), i(1)}, "sprintf: the width 1000000000 is larger than 4096"},
        {{s("%*d"), d(1e9), i(1)}, "sprintf: the width 1000000000 is larger than 4096"},
        {{s("%d"), d(2.5)}, "sprintf: %d needs a whole number"},
        {{s("%x"), d(-0.5)}, "sprintf: %x needs a whole number"},
        {{s("%#d"), i(1)}, "sprintf: the flag '#' does not apply to %d"},
        {{s("%#s"), s("a")}, "sprintf: the flag '#' does not apply to %s"},
        {{s("%05s"), s("a")}, "sprintf: the flag '0' does not apply to %s"},
        {{s("%0c"), s("a")}, "sprintf: the flag '0' does not apply to %c"},
        {{s("%.2c"), s("a")}, "sprintf: a precision does not apply to %c"},
        {{s("%c"), s("ab")}, "sprintf: %c needs one character or a character code"},
        {{s("%c"), s("")}, "sprintf: %c needs one character or a character code"},
        {{s("%c"), i(300)}, "sprintf: %c needs a character code from 0 to 255"},
        {{s("%c"), i(-1)}, "sprintf: %c needs a character code from 0 to 255"},
        {{s("%s"), qvCreateEmptyArray()}, "sprintf: %s needs a text or a number"},
        {{qvCreateStringN("%\0", 2), i(1)}, "sprintf: unknown conversion '%\\x00'"},
        {{s("%\xe9"), i(1)}, "sprintf: unknown conversion '%\\xe9'"},
        {{s("%5%")}, "sprintf: %% takes no flags, width or precision"},
        {{s("50%")}, "sprintf: incomplete conversion at the end of the format"},
        {{s("%-")}, "sprintf: incomplete conversion at the end of the format"},
        {{i(1)}, "sprintf: the format must be text"},
        {{}, "sprintf: the format must be text"},
    };
    for (BadRow& row : rows) {
        // Picks a label for the messages, since a row may have no inputs or a number as its
        // format. It is a copy, taken while the inputs still exist.
        const std::string format = row.inputs.empty() ? "<none>" : qvIsText(row.inputs[0]) ? qvGetTextData(row.inputs[0]) : "<number>";
        const Outcome o = run(row.inputs);
        EXPECT_EQ(o.status, 1) << format;
        // A failed call hands out no partial text, even where an earlier conversion such as the
        // first %d of "%d %d" had its input.
        EXPECT_EQ(o.text, "") << format;
        EXPECT_EQ(o.error, row.error) << format;
        // The same message must be found both in output 1 and through the last error call, also
        // after run() has destroyed its arrays.
        EXPECT_STREQ(dfxLastErrorMessage(), row.error.c_str()) << format;
    }
}

TEST_F(SprintfTest, TheResultIsBounded) {
    // Each field is within bounds; together they would pass 2^20 characters.
    std::string format;
    // Slot 0 is reserved for the format, which is not complete until the loop has ended. The null
    // must be replaced before run() is called.
    std::vector<qvArray*> inputs{nullptr};
    // 300 fields of 4096 characters make 1228800, above the limit of 1048576; 256 fields would
    // meet it exactly. One input is added per conversion, so the count of inputs is not what
    // fails.
    for (int k = 0; k < 300; ++k) {
        format += "%4096d";
        inputs.push_back(i(k));
    }
    inputs[0] = s(format.c_str());
    const Outcome o = run(inputs);
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.error, "sprintf: the result is longer than 1048576 characters");
}

TEST_F(SprintfTest, AFailureNamesTheFirstBadConversionAndUsesNoLaterInput) {
    // The bad conversion comes second: the first is fine, the third never read.
    const Outcome o = run({s("%d %n %s"), i(1), i(2), s("never")});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.error, "sprintf: the conversion %n is not allowed");
}

} // namespace
