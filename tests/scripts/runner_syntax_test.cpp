// tests/scripts/runner_syntax_test.cpp - the script runner's reading and
// printing: literals read back exactly, every byte survives quoting, doubles
// print as their shortest round-trip text, and bad lines give clear errors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

#include "script_syntax.h"
#include "script_value.h"

namespace vplx::run {
namespace {

// Wraps the text in an assignment, so a literal is read through the same entry point as a whole
// script line. The checks are EXPECT because ASSERT cannot be used in a function that returns a
// value. A ScriptError is not caught here and fails the calling test.
Literal literalOf(const std::string& text) {
    Statement st = parseLine("x = " + text);
    EXPECT_EQ(st.kind, Statement::Kind::Assign);
    EXPECT_EQ(st.subject->kind, Expr::Kind::Literal);
    return st.subject->literal;
}

// A line that parses returns a marker text instead of an error, so a missing refusal shows up as
// an ordinary text mismatch in the caller.
std::string errorOf(const std::string& line) {
    try {
        parseLine(line);
    } catch (const ScriptError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(RunnerSyntax, DoublesPrintShortestAndReadBack) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {{1.5, "1.5"},       {0.1, "0.1"},         {1e300, "1e+300"}, {-0.0, "-0"},  {3.0, "3"},
                 {5e-324, "5e-324"}, {1.0 / 3, "0.3333333333333333"}, {static_cast<double>(0.1f), "0.10000000149011612"},
                 {INFINITY, "inf"},  {-INFINITY, "-inf"},  {NAN, "nan"},      {-NAN, "nan"}};
    // The sign of a NaN is dropped in print, while that of zero and infinity is kept. The widened
    // 0.1f needs 17 digits because it is a different double from 0.1.
    for (const Case& c : cases) EXPECT_EQ(formatDouble(c.value), c.text) << c.text;

    // The fixed seed gives the same 20000 bit patterns on every run, so a failure can be
    // reproduced.
    std::mt19937_64 bits(7);
    for (int i = 0; i < 20000; ++i) {
        std::uint64_t b = bits();
        double d;
        std::memcpy(&d, &b, sizeof d);
        // The text "nan" carries neither sign nor payload bits, so the bitwise comparison below
        // could not hold for a NaN.
        if (std::isnan(d)) continue;
        std::string text = formatDouble(d);
        Literal l = literalOf(text);
        // A whole double such as 3.0 prints as "3" and reads back as an Integer, so it is
        // converted before comparing.
        double back = l.kind == Literal::Kind::Integer ? static_cast<double>(l.integer) : l.number;
        // An integer has no negative zero. When a zero comes back as an Integer, its sign is taken
        // from the original.
        if (l.kind == Literal::Kind::Integer && d == 0) back = std::signbit(d) ? -0.0 : 0.0;
        // Compares bits because == would treat 0.0 and -0.0 as equal and hide a lost sign.
        EXPECT_EQ(std::memcmp(&back, &d, sizeof d), 0) << text;
    }
}

TEST(RunnerSyntax, EveryByteSurvivesQuoting) {
    std::string all;
    // The counter is an int because a char could not reach 256. Byte 0 is included, so the text
    // must be handled by length.
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    Literal l = literalOf(quoteText(all));
    ASSERT_EQ(l.kind, Literal::Kind::Text);
    EXPECT_EQ(l.text, all);
    // The length 10 is given because the text contains a NUL. Built from the pointer alone, the
    // string would end after the "d".
    EXPECT_EQ(quoteText(std::string("a\"b\\c\nd\0e\x7f", 10)), "\"a\\\"b\\\\c\\nd\\0e\\x7f\"");
}

TEST(RunnerSyntax, Literals) {
    EXPECT_EQ(literalOf("-1").integer, -1);
    EXPECT_EQ(literalOf("2147483647").integer, 2147483647);
    // The digits alone are one more than INT64_MAX, so the range can only be judged together with
    // the sign.
    EXPECT_EQ(literalOf("-9223372036854775808").integer, INT64_MIN);
    // Past 64 bits a whole number is a number (print shows large doubles so).
    EXPECT_EQ(literalOf("123456789012345680000").kind, Literal::Kind::Number);
    EXPECT_EQ(literalOf("123456789012345680000").number, 1.2345678901234568e+20);
    EXPECT_EQ(literalOf("1.5").kind, Literal::Kind::Number);
    EXPECT_EQ(literalOf("1e3").number, 1000.0);
    EXPECT_EQ(literalOf("1E-3").number, 0.001);
    EXPECT_TRUE(std::signbit(literalOf("-0.0").number));
    EXPECT_TRUE(std::isnan(literalOf("nan").number));
    EXPECT_EQ(literalOf("-inf").number, -INFINITY);
    EXPECT_TRUE(literalOf("true").logical);
    EXPECT_FALSE(literalOf("false").logical);
    EXPECT_EQ(literalOf("\"\\x41\\0\"").text, std::string("A\0", 2));
    // @name: a handle of the host function name, printed as written.
    const Literal handle = literalOf("@onChange_2");
    EXPECT_EQ(handle.kind, Literal::Kind::FunctionHandle);
    EXPECT_EQ(handle.text, "onChange_2");
    EXPECT_EQ(formatValue(Value(handle)), "@onChange_2");
}

TEST(RunnerSyntax, Statements) {
    Statement a = parseLine("s = Q7R.SequenceOfInteger.make(m)  # comment");
    ASSERT_EQ(a.kind, Statement::Kind::Assign);
    EXPECT_EQ(a.subject->head, "Q7R");
    // The leading name is kept apart as the head, which leaves two segments: the plain name
    // SequenceOfInteger and the call make.
    ASSERT_EQ(a.subject->segments.size(), 2u);
    EXPECT_FALSE(a.subject->segments[0].isCall);
    EXPECT_TRUE(a.subject->segments[1].isCall);
    EXPECT_EQ(a.subject->segments[1].args.size(), 1u);

    Statement p = parseLine("e.owner.name = \"A\"");
    ASSERT_EQ(p.kind, Statement::Kind::SetProperty);
    EXPECT_EQ(p.name, "name");
    // The last name of the target moves to the statement's own name field, so of "e.owner.name"
    // the subject keeps only "owner" as a segment after the head.
    EXPECT_EQ(p.subject->segments.size(), 1u);

    Statement e = parseLine("expect error \"sequence is empty\": s.front()");
    ASSERT_EQ(e.kind, Statement::Kind::ExpectError);
    EXPECT_TRUE(e.hasMessage);
    EXPECT_EQ(e.message, "sequence is empty");
    EXPECT_EQ(e.inner->kind, Statement::Kind::Eval);

    Statement any = parseLine("expect error: delete x");
    EXPECT_FALSE(any.hasMessage);
    EXPECT_EQ(any.inner->kind, Statement::Kind::Delete);

    // A variable named error still compares.
    EXPECT_EQ(parseLine("expect error == 1").kind, Statement::Kind::ExpectEqual);
    Statement isNot = parseLine("expect a is not b");
    EXPECT_EQ(isNot.kind, Statement::Kind::ExpectSame);
    // Negated forms have no kind of their own: "is not" is ExpectSame with this flag set, and "!="
    // sets the same flag.
    EXPECT_TRUE(isNot.negated);
    EXPECT_TRUE(parseLine("expect a != [b, c]").negated);
    EXPECT_EQ(parseLine("   # only a comment").kind, Statement::Kind::Empty);
    EXPECT_EQ(parseLine("").kind, Statement::Kind::Empty);
    EXPECT_EQ(parseLine("print classof(make(\"Operation\", m))").subject->kind, Expr::Kind::Builtin);
    Statement chained = parseLine("print make(\"Operation\", m).isvalid()");
    ASSERT_EQ(chained.subject->kind, Expr::Kind::Builtin);
    // A method called on a builtin's result is stored as a segment of the builtin expression
    // itself.
    ASSERT_EQ(chained.subject->segments.size(), 1u);
    EXPECT_TRUE(chained.subject->segments[0].isCall);
}

TEST(RunnerSyntax, BadLinesSayWhatAndWhere) {
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {"print \"abc", "unterminated text starting at column 7"},
        {"print \"abc\\", "unterminated text starting at column 7"},
        {"print \"a\\qb\"", "bad escape '\\q' at column 9"},
        {"print \"\\x4\"", "bad escape '\\x' at column 8: \\x needs two hex digits"},
        {"print 12ab", "bad number at column 7"},
        {"print 1e", "bad number at column 7"},
        {"print 1e999", "number 1e999 out of range at column 7"},
        {"print -", "unexpected character '-' at column 7"},
        {"print -.", "bad number at column 7"},
        {"print -.e5", "bad number at column 7"},
        {"print a @ b", "unexpected character '@' at column 9"},
        {"print @1", "unexpected character '@' at column 7"},
        {"x =", "expected a value, found end of line at column 4"},
        {"expect 1", "expected '==', '!=', 'is' or 'is not' in expect at column 9"},
        {"expect error \"m\" s.x()", "expected ':' after expect error at column 18"},
        {"expect error: x = 1", "expect error needs a call, a property set or delete, not an assignment at column 20"},
        {"print f(1)", "unknown function 'f' at column 8"},
        {"print s.at(1", "expected ',' or ')' in arguments at column 13"},
        {"print [a b]", "expected ',' or ']' in array at column 10"},
        {"1 = 2", "only a variable or a property can be assigned at column 5"},
        {"s.f() = 2", "only a variable or a property can be assigned at column 9"},
        {"5", "a statement must be a call, an assignment, print, expect or delete at column 2"},
        {"delete 5", "expected a variable name after 'delete' at column 8"},
        {"print s.", "expected a name after '.' at column 9"},
        {"print 1 2", "unexpected literal at column 9"},
    };
    // Compares the whole message, column included. Columns count from 1, and an error at the end
    // of a line points one past it: "x =" has three characters and reports column 4.
    for (const Case& c : cases) EXPECT_EQ(errorOf(c.line), c.message) << c.line;
}

TEST(RunnerSyntax, DeepNestingIsAnErrorNotAStackOverflow) {
    const std::size_t depth = 200000;
    // "print " takes six columns, so column 207 is the 201st bracket: the reader stops there
    // instead of recursing through all 200000.
    EXPECT_EQ(errorOf("print " + std::string(depth, '[')), "values nested too deeply at column 207");
    std::string calls = "print s";
    // Each round adds four characters, so depth / 4 gives 50000 nested calls in a line about as
    // long as the bracket one.
    for (std::size_t i = 0; i < depth / 4; ++i) calls += ".f(s";
    EXPECT_NE(errorOf(calls).find("values nested too deeply"), std::string::npos);
    // Reasonable nesting still reads.
    Statement st = parseLine("x = [[[[a]]]]");
    ASSERT_EQ(st.kind, Statement::Kind::Assign);
    EXPECT_EQ(st.subject->kind, Expr::Kind::Array);
}

}  // namespace
}  // namespace vplx::run
