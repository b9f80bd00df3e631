// platform/vplx/run/src/script_value.cpp - printing of script values.
#include "script_value.h"

#include <charconv>
#include <cmath>

#include <vplx/plx.h>

namespace vplx::run {

std::string formatDouble(double value) {
    if (std::isnan(value)) return "nan";  // no sign: "-nan" would not read back
    // Without a precision, to_chars picks the shortest round-trip form, at most 24 characters for
    // a double (-2.2250738585072014e-308), so the buffer cannot run out and the error code needs
    // no check.
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    // to_chars writes no terminating NUL, so the end pointer sets the length.
    return std::string(buffer, result.ptr);
}

namespace {

// The cast is unchecked: the elements of an object array must be PLXInterface objects. A deleted
// one still gives its class name, as in <deleted P.Node>.
std::string formatObject(qvObject* object) {
    auto* host = static_cast<PLXInterface*>(object);
    std::string name = host->getClassName().c_str();
    return host->isDeleted() ? "<deleted " + name + ">" : "<" + name + ">";
}

std::string formatArray(const qvArray* a) {
    switch (qvGetKind(a)) {
    case qvKindEmpty: return "[]";
    case qvKindLogical: return qvGetLogicalValue(a) ? "true" : "false";
    case qvKindInt32: return std::to_string(qvGetInt32Value(a));
    case qvKindUInt32: return std::to_string(qvGetUInt32Value(a));
    case qvKindDouble: return formatDouble(qvGetDoubleValue(a));
    // Widening comes first, so the single nearest 0.1 prints as 0.10000000149011612.
    case qvKindSingle: return formatDouble(static_cast<double>(qvGetSingleValue(a)));
    case qvKindCharVector:
    // The length is passed along so that a NUL inside the text does not cut it short.
    case qvKindChar: return quoteText(std::string(qvGetTextData(a), qvGetNumberOfElements(a)));
    case qvKindObject: {
        std::size_t n = qvGetNumberOfElements(a);
        // One object prints bare as <P.A>, two as [<P.A>, <P.B>], none as [].
        if (n == 1) return formatObject(qvGetObjectElement(a, 0));
        std::string out = "[";
        for (std::size_t i = 0; i < n; ++i) {
            if (i) out += ", ";
            out += formatObject(qvGetObjectElement(a, i));
        }
        return out + "]";
    }
    case qvKindFunctionHandle: return std::string("@") + qvGetFunctionHandleName(a);
    }
    return "?";
}

}  // namespace

std::string formatValue(const Value& value) {
    if (!value.isLiteral()) return formatArray(value.array());
    const Literal& l = value.literal();
    switch (l.kind) {
    case Literal::Kind::Integer: return std::to_string(l.integer);
    case Literal::Kind::Number: return formatDouble(l.number);
    case Literal::Kind::Logical: return l.logical ? "true" : "false";
    case Literal::Kind::Text: return quoteText(l.text);
    case Literal::Kind::FunctionHandle: return "@" + l.text;
    }
    return "?";
}

}  // namespace vplx::run
