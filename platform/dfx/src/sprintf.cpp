// platform/dfx/src/sprintf.cpp - the host's builtin function "sprintf":
// printf-style formatting of host arrays (format text first, then one array
// per conversion and per "*"). Output 0 is the formatted "char vector",
// output 1 the error text ("" on success).
//
// The script's format is never handed to a C formatting call. Each
// conversion is parsed here into its parts (flags, width, precision,
// conversion letter), checked against the input it consumes, and only then
// rebuilt as a directive of this file's own making (known flags, plain
// numbers, a length modifier that matches the value passed) for one call of
// snprintf with one value of the matching C type. Texts and characters are
// laid out here, byte for byte, so texts may hold NUL bytes. Anything C
// leaves undefined (a flag or precision that does not apply, a value of the
// wrong kind, a missing input, "%n") is refused with a message instead.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "builtins.h"

namespace dfx {
namespace detail {
namespace {

[[noreturn]] void fail(const std::string& message) { throw std::runtime_error("sprintf: " + message); }

// "%d"; a byte that is no printable character is shown as \xNN, so the
// message stays readable text.
std::string conversionName(char conversion) {
    const unsigned char byte = static_cast<unsigned char>(conversion);
    if (std::isprint(byte)) return std::string("%") + conversion;
    static const char kHex[] = "0123456789abcdef";
    return std::string("%\\x") + kHex[byte >> 4] + kHex[byte & 15];
}

// Longest width or precision a conversion may ask for: enough for any
// layout, and no format can make the host build a huge text by accident.
constexpr long long kMaxFieldSize = 4096;
// Longest result: a format of many wide fields stops here instead of
// growing without bound.
constexpr std::size_t kMaxResultSize = std::size_t(1) << 20;

// A width or precision as written: absent, digits, or "*" (from the next input).
struct FieldSize {
    enum Kind { Absent, Digits, Star } kind = Absent;
    long long value = 0;
};

// One conversion as parsed from the format, before any input is read.
struct Conversion {
    std::string flags;  // each of "-+ #0" at most once, in that order
    FieldSize width;
    bool hasPrecision = false;
    FieldSize precision;
    char letter = '\0';
};

void checkFieldLimit(long long value, const char* what) {
    if (value > kMaxFieldSize)
        fail("the " + std::string(what) + " " + std::to_string(value) + " is larger than " +
             std::to_string(kMaxFieldSize));
}

// Reads digits or "*" at format[j]. Reading digits saturates past the limit,
// so a long digit run never overflows before it is refused.
FieldSize parseField(const std::string& format, std::size_t& j, const char* what) {
    FieldSize f;
    if (j < format.size() && format[j] == '*') {
        ++j;
        f.kind = FieldSize::Star;
        return f;
    }
    const std::size_t start = j;
    while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) {
        f.kind = FieldSize::Digits;
        if (f.value <= kMaxFieldSize) f.value = f.value * 10 + (format[j] - '0');
        ++j;
    }
    if (f.value > kMaxFieldSize) {
        std::string digits = format.substr(start, j - start);
        if (digits.size() > 20) digits = digits.substr(0, 20) + "...";
        fail("the " + std::string(what) + " " + digits + " is larger than " + std::to_string(kMaxFieldSize));
    }
    return f;
}

bool isIntegerLetter(char c) { return std::string("diuxXo").find(c) != std::string::npos; }
bool isFloatingLetter(char c) { return std::string("eEfFgG").find(c) != std::string::npos; }

// Parses the conversion that starts after the "%" at format[i]; j ends on
// its letter. Refuses what no input could make valid.
Conversion parseConversion(const std::string& format, std::size_t i, std::size_t& j) {
    Conversion c;
    j = i + 1;
    bool seen[5] = {};
    static const char kFlags[] = "-+ #0";
    for (; j < format.size(); ++j) {
        const char* at = std::char_traits<char>::find(kFlags, 5, format[j]);
        if (at == nullptr) break;
        seen[at - kFlags] = true;
    }
    for (int k = 0; k < 5; ++k)
        if (seen[k]) c.flags += kFlags[k];
    c.width = parseField(format, j, "width");
    if (j < format.size() && format[j] == '.') {
        ++j;
        c.hasPrecision = true;
        c.precision = parseField(format, j, "precision");
    }
    // Length modifiers say how C passes the value; the host passes its own
    // types, so they are read and have no further effect.
    while (j < format.size() && std::string("hlLjzt").find(format[j]) != std::string::npos) ++j;
    if (j >= format.size()) fail("incomplete conversion at the end of the format");
    c.letter = format[j];
    const std::string name = conversionName(c.letter);
    if (c.letter == 'n') fail("the conversion %n is not allowed");
    if (c.letter == '%') fail("%% takes no flags, width or precision");
    const bool integer = isIntegerLetter(c.letter), floating = isFloatingLetter(c.letter);
    if (!integer && !floating && c.letter != 'c' && c.letter != 's')
        fail("unknown conversion '" + name + "'");
    if (c.flags.find('#') != std::string::npos && !floating && std::string("xXo").find(c.letter) == std::string::npos)
        fail("the flag '#' does not apply to " + name);
    if (c.flags.find('0') != std::string::npos && !integer && !floating)
        fail("the flag '0' does not apply to " + name);
    if (c.hasPrecision && c.letter == 'c') fail("a precision does not apply to %c");
    return c;
}

// The next input, or a refusal when the format wants more than were given.
qvArray* nextInput(qvArray* inputs[], int inputCount, int& next) {
    if (next >= inputCount) fail("not enough input arguments for the format");
    return inputs[next++];
}

// A "*" field: the next input, a whole number in the int32 range.
long long starValue(qvArray* inputs[], int inputCount, int& next, const char* what) {
    qvArray* arg = nextInput(inputs, inputCount, next);
    const double v = qvGetScalarValue(arg);
    if (!qvIsNumericScalar(arg) || !(v >= -2147483648.0 && v <= 2147483647.0) || v != std::floor(v))
        fail("* needs a whole number for the " + std::string(what));
    return static_cast<long long>(v);
}

// The numeric value of a conversion's input: a numeric scalar, else refused.
double numberOf(qvArray* arg, const std::string& name) {
    if (!qvIsNumericScalar(arg)) fail(name + " needs a number");
    return qvGetScalarValue(arg);
}

// A whole-number conversion of v. Converting a double outside the target
// type (NaN, infinities, huge values) is undefined, so those are refused, as
// are fractions (C leaves a floating value for %d undefined); negative values
// print unsigned as their two's complement.
long long signedValue(double v, const std::string& name) {
    if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0)) fail(name + " needs a number in the integer range");
    if (v != std::floor(v)) fail(name + " needs a whole number");
    return static_cast<long long>(v);
}

unsigned long long unsignedValue(double v, const std::string& name) {
    if (!(v >= -9223372036854775808.0 && v < 18446744073709551616.0)) fail(name + " needs a number in the integer range");
    if (v != std::floor(v)) fail(name + " needs a whole number");
    return v < 0 ? static_cast<unsigned long long>(static_cast<long long>(v)) : static_cast<unsigned long long>(v);
}

// One snprintf call over a directive this file built and a value of the
// type the directive names.
template <class T>
std::string printOne(const std::string& directive, T value) {
    char small[128];
    const int n = std::snprintf(small, sizeof small, directive.c_str(), value);
    if (n < 0) fail("the conversion could not be formatted");
    if (static_cast<std::size_t>(n) < sizeof small) return std::string(small, static_cast<std::size_t>(n));
    std::string big(static_cast<std::size_t>(n) + 1, '\0');
    std::snprintf(&big[0], big.size(), directive.c_str(), value);
    big.resize(static_cast<std::size_t>(n));
    return big;
}

// Pads a laid-out text to the width, on the left unless the flag '-' says
// otherwise (the flag '0' does not apply to texts and was refused).
std::string pad(std::string text, long long width, bool leftAlign) {
    if (width <= 0 || static_cast<std::size_t>(width) <= text.size()) return text;
    const std::string fill(static_cast<std::size_t>(width) - text.size(), ' ');
    return leftAlign ? text + fill : fill + text;
}

std::string formatConversion(const Conversion& c, long long width, bool widthGiven, long long precision,
                             bool precisionGiven, qvArray* arg) {
    const std::string name = conversionName(c.letter);
    const bool leftAlign = c.flags.find('-') != std::string::npos;
    if (c.letter == 's') {
        std::string text;
        if (qvIsText(arg)) {
            text.assign(qvGetTextData(arg), qvGetNumberOfElements(arg));
        } else if (qvIsNumericScalar(arg)) {
            text = printOne("%g", qvGetScalarValue(arg));
        } else {
            fail("%s needs a text or a number");
        }
        if (precisionGiven && static_cast<std::size_t>(precision) < text.size())
            text.resize(static_cast<std::size_t>(precision));
        return pad(std::move(text), width, leftAlign);
    }
    if (c.letter == 'c') {
        char ch = '\0';
        if (qvIsText(arg)) {
            if (qvGetNumberOfElements(arg) != 1) fail("%c needs one character or a character code");
            ch = qvGetTextData(arg)[0];
        } else {
            const long long code = signedValue(numberOf(arg, name), name);
            if (code < 0 || code > 255) fail("%c needs a character code from 0 to 255");
            ch = static_cast<char>(static_cast<unsigned char>(code));
        }
        return pad(std::string(1, ch), width, leftAlign);
    }
    std::string directive = "%" + c.flags;
    if (widthGiven && width > 0) directive += std::to_string(width);  // a width of 0 pads nothing
    if (precisionGiven) directive += "." + std::to_string(precision);
    if (qvIsText(arg)) fail(name + " needs a number");
    const double v = numberOf(arg, name);
    if (c.letter == 'd' || c.letter == 'i') return printOne(directive + "lld", signedValue(v, name));
    if (isIntegerLetter(c.letter)) return printOne(directive + "ll" + c.letter, unsignedValue(v, name));
    return printOne(directive + c.letter, v);
}

} // namespace

void builtinSprintf(int outputCount, qvArray* outputs[], int inputCount, qvArray* inputs[]) {
    if (inputCount < 1 || !qvIsText(inputs[0])) fail("the format must be text");
    const std::string format(qvGetTextData(inputs[0]), qvGetNumberOfElements(inputs[0]));
    std::string out;
    int next = 1;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out.push_back(format[i]);
        } else if (i + 1 < format.size() && format[i + 1] == '%') {
            out.push_back('%');
            ++i;
        } else {
            std::size_t j = i;
            const Conversion c = parseConversion(format, i, j);
            // Inputs in C's order: the width's "*", the precision's "*", the value.
            long long width = c.width.value, precision = c.precision.value;
            bool leftAlignFromStar = false;
            if (c.width.kind == FieldSize::Star) {
                width = starValue(inputs, inputCount, next, "width");
                if (width < 0) {  // a negative width from an input left-aligns
                    leftAlignFromStar = true;
                    width = -width;
                }
            }
            checkFieldLimit(width, "width");
            bool precisionGiven = c.hasPrecision;  // "%.f" is precision 0
            if (c.hasPrecision && c.precision.kind == FieldSize::Star) {
                precision = starValue(inputs, inputCount, next, "precision");
                if (precision < 0) precisionGiven = false;  // a negative precision counts as none
            }
            if (precisionGiven) checkFieldLimit(precision, "precision");
            Conversion effective = c;
            if (leftAlignFromStar && effective.flags.find('-') == std::string::npos)
                effective.flags.insert(effective.flags.begin(), '-');
            qvArray* arg = nextInput(inputs, inputCount, next);
            out += formatConversion(effective, width, c.width.kind != FieldSize::Absent, precision, precisionGiven,
                                    arg);
            i = j;
        }
        if (out.size() > kMaxResultSize)
            fail("the result is longer than " + std::to_string(kMaxResultSize) + " characters");
    }
    if (next < inputCount) fail("more input arguments than the format uses");
    if (outputCount > 0) outputs[0] = qvCreateStringN(out.data(), out.size());
    if (outputCount > 1) outputs[1] = qvCreateString("");
}

} // namespace detail
} // namespace dfx
