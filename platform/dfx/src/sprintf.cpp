// platform/dfx/src/sprintf.cpp - the host's builtin function "sprintf":
// printf-style formatting of host arrays (format text first, then one array
// per conversion). Output 0 is the formatted "char vector", output 1 the
// error text ("" on success).
#include <cctype>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "builtins.h"

namespace dfx {
namespace detail {
namespace {

// A whole-number conversion of v. Converting a double outside the target
// type (NaN, infinities, huge values) is undefined, so those are refused;
// negative values print unsigned as their two's complement.
long long signedValue(double v, char conversion) {
    if (!(v >= -9223372036854775808.0 && v < 9223372036854775808.0))
        throw std::runtime_error("sprintf: %" + std::string(1, conversion) + " needs a number in the integer range");
    return static_cast<long long>(v);
}

unsigned long long unsignedValue(double v, char conversion) {
    if (!(v >= -9223372036854775808.0 && v < 18446744073709551616.0))
        throw std::runtime_error("sprintf: %" + std::string(1, conversion) + " needs a number in the integer range");
    return v < 0 ? static_cast<unsigned long long>(static_cast<long long>(v)) : static_cast<unsigned long long>(v);
}

// Longest width or precision a conversion may ask for: enough for any
// layout, and no format can make the host build a huge text by accident.
constexpr long long kMaxFieldSize = 4096;

struct FieldSize {
    bool given = false;
    long long value = 0;
};

void checkFieldLimit(long long value, const char* what) {
    if (value > kMaxFieldSize)
        throw std::runtime_error("sprintf: the " + std::string(what) + " " + std::to_string(value) +
                                 " is larger than " + std::to_string(kMaxFieldSize));
}

// Reads a width or precision at format[j]: digits, or "*" taking the next
// input (a whole number in the int32 range). Reading digits saturates past
// the limit, so a long digit run never overflows before it is refused.
FieldSize fieldSize(const std::string& format, std::size_t& j, qvArray* inputs[], int inputCount, int& next,
                    const char* what) {
    FieldSize f;
    if (j < format.size() && format[j] == '*') {
        ++j;
        if (next >= inputCount) throw std::runtime_error("sprintf: not enough input arguments for the format");
        qvArray* arg = inputs[next++];
        double v = qvGetScalarValue(arg);
        if (!qvIsNumericScalar(arg) || !(v >= -2147483648.0 && v <= 2147483647.0) || v != std::floor(v))
            throw std::runtime_error("sprintf: * needs a whole number for the " + std::string(what));
        f.given = true;
        f.value = static_cast<long long>(v);
        return f;
    }
    std::size_t start = j;
    while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) {
        f.given = true;
        if (f.value <= kMaxFieldSize) f.value = f.value * 10 + (format[j] - '0');  // saturates past the limit
        ++j;
    }
    if (f.value > kMaxFieldSize) {
        std::string digits = format.substr(start, j - start);
        if (digits.size() > 20) digits = digits.substr(0, 20) + "...";
        throw std::runtime_error("sprintf: the " + std::string(what) + " " + digits + " is larger than " +
                                 std::to_string(kMaxFieldSize));
    }
    return f;
}

std::string formatOne(const std::string& directive, char conversion, qvArray* arg) {
    char buffer[512];
    std::string out;
    auto print = [&](const std::string& f, auto value) {
        int n = std::snprintf(buffer, sizeof buffer, f.c_str(), value);
        if (n < 0) throw std::runtime_error("sprintf: invalid format '" + f + "'");
        if (static_cast<std::size_t>(n) < sizeof buffer) return std::string(buffer, static_cast<std::size_t>(n));
        std::string big(static_cast<std::size_t>(n) + 1, '\0');
        std::snprintf(&big[0], big.size(), f.c_str(), value);
        big.resize(static_cast<std::size_t>(n));
        return big;
    };
    bool text = qvIsText(arg);
    switch (conversion) {
    case 'd':
    case 'i':
        if (text) throw std::runtime_error("sprintf: %" + std::string(1, conversion) + " needs a number");
        return print(directive + "lld", signedValue(qvGetScalarValue(arg), conversion));
    case 'u':
    case 'x':
    case 'X':
    case 'o':
        if (text) throw std::runtime_error("sprintf: %" + std::string(1, conversion) + " needs a number");
        return print(directive + "ll" + conversion, unsignedValue(qvGetScalarValue(arg), conversion));
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G':
        if (text) throw std::runtime_error("sprintf: %" + std::string(1, conversion) + " needs a number");
        return print(directive + conversion, qvGetScalarValue(arg));
    case 'c':
        return print(directive + 'c', text ? (qvGetNumberOfElements(arg) ? qvGetTextData(arg)[0] : ' ')
                                      : static_cast<int>(signedValue(qvGetScalarValue(arg), conversion)));
    case 's':
        if (text) return print(directive + 's', qvGetTextData(arg));
        return print(directive + 's', print("%g", qvGetScalarValue(arg)).c_str());
    default:
        throw std::runtime_error(std::string("sprintf: unknown conversion '%") + conversion + "'");
    }
}

} // namespace

void builtinSprintf(int outputCount, qvArray* outputs[], int inputCount, qvArray* inputs[]) {
    if (inputCount < 1 || !qvIsText(inputs[0])) throw std::runtime_error("sprintf: the format must be text");
    std::string format = qvGetTextData(inputs[0]);
    std::string out;
    int next = 1;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out.push_back(format[i]);
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out.push_back('%');
            ++i;
            continue;
        }
        std::string directive = "%";
        std::size_t j = i + 1;
        while (j < format.size() && std::string("-+ #0").find(format[j]) != std::string::npos) directive += format[j++];
        // Width and precision are rebuilt as plain numbers: "*" takes the next
        // input, as printf does (a negative width left-aligns, a negative
        // precision counts as none).
        FieldSize width = fieldSize(format, j, inputs, inputCount, next, "width");
        if (width.given) {
            if (width.value < 0) {
                directive += '-';
                width.value = -width.value;
            }
            checkFieldLimit(width.value, "width");
            directive += std::to_string(width.value);
        }
        if (j < format.size() && format[j] == '.') {
            ++j;
            FieldSize precision = fieldSize(format, j, inputs, inputCount, next, "precision");
            if (!precision.given) precision.value = 0;  // "%.f" is precision 0
            if (precision.value >= 0) {
                checkFieldLimit(precision.value, "precision");
                directive += "." + std::to_string(precision.value);
            }
        }
        while (j < format.size() && std::string("hlLqjzt").find(format[j]) != std::string::npos) ++j;  // sizes: the host chooses
        if (j >= format.size()) throw std::runtime_error("sprintf: incomplete conversion at the end of the format");
        if (next >= inputCount) throw std::runtime_error("sprintf: not enough input arguments for the format");
        out += formatOne(directive, format[j], inputs[next++]);
        i = j;
    }
    if (next < inputCount) throw std::runtime_error("sprintf: more input arguments than the format uses");
    if (outputCount > 0) outputs[0] = qvCreateStringN(out.data(), out.size());
    if (outputCount > 1) outputs[1] = qvCreateString("");
}

} // namespace detail
} // namespace dfx
