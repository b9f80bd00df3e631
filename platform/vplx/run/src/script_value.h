// platform/vplx/run/src/script_value.h - what a script variable holds, and
// how print shows it.
//
// A value is either a literal as the script wrote it (still untyped: its kind
// decides how it converts to a declared input) or a host array that a call,
// a property read or an array literal produced. The value owns one reference
// of its array.
#pragma once

#include <string>

#include <qv/qv.h>

#include "script_syntax.h"

namespace vplx::run {

class Value {
public:
    Value() = default;
    explicit Value(Literal literal) : literal_(std::move(literal)), isLiteral_(true) {}
    /// Takes over one reference of array (null reads as an empty array).
    static Value adopt(qvArray* array) {
        Value v;
        v.array_ = array ? array : qvCreateEmptyArray();
        return v;
    }
    Value(const Value& o) : literal_(o.literal_), array_(qvShareArray(o.array_)), isLiteral_(o.isLiteral_) {}
    Value(Value&& o) noexcept : literal_(std::move(o.literal_)), array_(o.array_), isLiteral_(o.isLiteral_) {
        o.array_ = nullptr;
    }
    Value& operator=(Value o) noexcept {
        std::swap(literal_, o.literal_);
        std::swap(array_, o.array_);
        std::swap(isLiteral_, o.isLiteral_);
        return *this;
    }
    ~Value() { qvDestroyArray(array_); }

    bool isLiteral() const noexcept { return isLiteral_; }
    /// True for "nothing" (a void call); print refuses it.
    bool isVoid() const noexcept { return !isLiteral_ && array_ == nullptr; }
    const Literal& literal() const noexcept { return literal_; }
    /// Borrowed array (null for literals and void).
    qvArray* array() const noexcept { return array_; }

private:
    Literal literal_;
    qvArray* array_ = nullptr;
    bool isLiteral_ = false;
};

/// The shortest text that reads back to the same double ("nan", "inf", "-0").
std::string formatDouble(double value);

/// The value as print shows it: integers in decimal, floating values as by
/// formatDouble (a single widened first), true/false, texts quoted, a host
/// object as <ClassName>, [] for an empty array, several objects as a list.
std::string formatValue(const Value& value);

}  // namespace vplx::run
