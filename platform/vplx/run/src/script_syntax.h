// platform/vplx/run/src/script_syntax.h - the syntax of host scripts run by
// vplx-run: literals, expressions and statements of one line, and the parser
// that reads a line into a statement.
//
// The language is line based and deliberately small: assignments, calls,
// property reads and writes, print, expect and delete. Names are resolved
// when a statement runs (a dotted name is a variable chain when its head is a
// variable, otherwise a class or package path), so the parser only records
// the shape of what it read.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace vplx::run {

/// A problem in the script itself (syntax, unknown names, bad arguments): the
/// runner stops with this message and the line. Host errors are not this.
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// A literal as written: the kind decides how it may convert to an input.
struct Literal {
    enum class Kind { Integer, Number, Logical, Text, FunctionHandle };
    Kind kind = Kind::Integer;
    std::int64_t integer = 0;
    double number = 0.0;
    bool logical = false;
    std::string text;  // may hold any byte, NUL included; a function handle's name
};

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

/// One step after a name: `.name` (a property read) or `.name(args)` (a call).
struct Segment {
    std::string name;
    bool isCall = false;
    std::vector<ExprPtr> args;
};

struct Expr {
    enum class Kind {
        Literal,   // literal
        Array,     // [] or [a, b]: elements in items
        Chain,     // head followed by segments; head alone is a variable
        Builtin,   // classof(x), make(...), calls(), recordedInput(n, k) or
                   // recordedOutputs(n): head is the name, args in items,
                   // then segments on the result
    };
    Kind kind = Kind::Literal;
    Literal literal;
    std::vector<ExprPtr> items;
    std::string head;
    std::vector<Segment> segments;
};

struct Statement {
    enum class Kind {
        Empty,        // blank or comment line
        Assign,       // target = value (target is a plain variable name)
        SetProperty,  // object.prop = value: object in subject, prop in name
        Print,        // print subject
        Eval,         // a bare expression (a call)
        ExpectEqual,  // expect subject == other  (negated: !=)
        ExpectSame,   // expect subject is other  (negated: is not)
        ExpectError,  // expect error ["message"]: <an Eval, SetProperty or Delete>
        Delete,       // delete name
    };
    Kind kind = Kind::Empty;
    std::string name;
    ExprPtr subject;
    ExprPtr other;
    bool negated = false;
    bool hasMessage = false;  // ExpectError: an exact message was given
    std::string message;
    std::unique_ptr<Statement> inner;  // ExpectError: the statement expected to fail
};

/// Reads one line (without its newline). Throws ScriptError on bad syntax.
Statement parseLine(const std::string& line);

/// The text as a script literal: quoted, with the escapes the lexer reads
/// (\" \\ \n \0 \xNN for every other byte outside printable ASCII).
std::string quoteText(const std::string& text);

}  // namespace vplx::run
