// platform/dfx/src/sprintf.cpp - the host's builtin function "sprintf":
// printf-style formatting of host arrays (format text first, then one array
// per conversion). Output 0 is the formatted "char vector", output 1 the
// error text ("" on success).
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
        while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) directive += format[j++];
        if (j < format.size() && format[j] == '.') {
            directive += format[j++];
            while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) directive += format[j++];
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
