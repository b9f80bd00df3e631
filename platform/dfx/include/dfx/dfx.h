// platform/dfx/include/dfx/dfx.h - the host callback library: calling host
// functions by name.
//
// Host functions are script functions: they take and give host arrays. The
// stand-in keeps a table of functions registered by name (tests register C++
// callables). dfxCallVELQOR never takes over the input arrays; the output
// arrays it fills are new references that the caller destroys.
#pragma once

#include <functional>
#include <string>

#include <qv/qv.h>

/// A host function: fills outputs[0 .. outputCount) with new arrays (slots it
/// leaves null are filled with empty arrays) from the borrowed inputs. It
/// reports failure by throwing (the message becomes the call's error text).
using dfxHostFunction =
    std::function<void(int outputCount, qvArray* outputs[], int inputCount, qvArray* inputs[])>;

/// Calls the host function functionName. Returns 0 on success. On failure
/// (unknown name, or the function threw) returns 1, every output slot holds a
/// new array (empty unless the function filled it; in a call with two or more
/// outputs an unfilled output 1 receives the error text) and
/// dfxLastErrorMessage() gives the text ("Undefined function 'NAME'" for an
/// unknown name). outputs must have room for max(outputCount, 1) slots.
///
/// Builtin: "sprintf" (format text, then one array per conversion of
/// %d %i %u %x %X %o %f %F %e %E %g %G %c %s, with flags, width and
/// precision; %% prints %): output 0 the text, output 1 "" or the error.
/// A width or precision "*" takes the next input (a whole number; a negative
/// width left-aligns, a negative precision counts as none); either one past
/// 4096 is refused, and so is a result longer than 2^20 characters. Each
/// conversion is checked against its input: integer conversions take a whole
/// number in range, floating ones any number, %s a text (NUL bytes kept) or
/// a number, %c one character or a code 0..255. A missing or extra input, a
/// value of the wrong kind, an unknown conversion, %n, and a flag or
/// precision C leaves undefined for the conversion ('#' on %d, '0' on %s,
/// a precision on %c) fail with status 1 and the message.
int dfxCallVELQOR(int outputCount, qvArray* outputs[], int inputCount, qvArray* inputs[],
                  const char* functionName);

/// Text of the last failed call ("" after a successful one).
const char* dfxLastErrorMessage();

namespace dfx {
/// Registers (or replaces) the host function name.
void registerFunction(const std::string& name, dfxHostFunction function);
/// Removes name; unknown names are ignored.
void unregisterFunction(const std::string& name);
bool hasFunction(const std::string& name);
/// Number of calls made through dfxCallVELQOR so far (for tests).
long callCount();
} // namespace dfx
