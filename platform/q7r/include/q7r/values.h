// platform/q7r/include/q7r/values.h - the library's value classes: String,
// Boolean, Integer, Real, Single, Double and UnlimitedNatural.
//
// Each scalar class holds exactly one raw value, which callers read with
// value() and compare directly. Equality and order are those of the raw type:
// floating-point classes use IEEE `==` (a NaN equals nothing, +0 equals -0) and
// IEEE `<` (so +0 and -0 are one key of an ordered index). Sequences rely on
// these two operators: `==` for removeAll and list membership, `<` for the
// ordered (unique) indices. Note that under IEEE `<` a NaN is equivalent to
// every number: an ordered index holding a NaN refuses or finds anything.
//
// UnlimitedNatural is a 32-bit word; the word 0xFFFFFFFF stands for the
// unlimited value "*", so unlimited orders after every number. Its text form
// (getTypeInfo) is "*" or a plain decimal number below 4294967295.
#pragma once

#include <brix/any.h>
#include <brix/type_info.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace Q7R {

namespace detail {

/// The shared frame of the scalar value classes: one raw value, explicit
/// construction from it, the raw type's `==`, `!=` and `<`.
template <class Derived, class Raw>
class ScalarValue {
public:
    using RawType = Raw;

    constexpr ScalarValue() noexcept : value_() {}
    constexpr explicit ScalarValue(Raw value) noexcept : value_(value) {}

    constexpr Raw value() const noexcept { return value_; }

    friend constexpr bool operator==(const Derived& a, const Derived& b) noexcept { return a.value_ == b.value_; }
    friend constexpr bool operator!=(const Derived& a, const Derived& b) noexcept { return !(a.value_ == b.value_); }
    friend constexpr bool operator<(const Derived& a, const Derived& b) noexcept { return a.value_ < b.value_; }

private:
    Raw value_;
};

} // namespace detail

/// A truth value; false orders before true.
class Boolean : public detail::ScalarValue<Boolean, bool> {
public:
    using ScalarValue::ScalarValue;
};

/// A signed 32-bit whole number.
class Integer : public detail::ScalarValue<Integer, std::int32_t> {
public:
    using ScalarValue::ScalarValue;
};

/// A 64-bit floating-point number (the library's "Real" type).
class Real : public detail::ScalarValue<Real, double> {
public:
    using ScalarValue::ScalarValue;
};

/// A 64-bit floating-point number (the library's "Double" type).
class Double : public detail::ScalarValue<Double, double> {
public:
    using ScalarValue::ScalarValue;
};

/// A 32-bit floating-point number. Made from a float; a double given to the
/// constructor is rounded to nearest, ties to even, by the caller's conversion.
class Single : public detail::ScalarValue<Single, float> {
public:
    using ScalarValue::ScalarValue;
};

/// A natural number or the unlimited value "*". Order and equality are those
/// of the unsigned 32-bit word.
class UnlimitedNatural : public detail::ScalarValue<UnlimitedNatural, std::uint32_t> {
public:
    /// The word that stands for unlimited.
    static constexpr std::uint32_t kUnlimitedWord = 0xFFFFFFFFu;

    /// 0.
    constexpr UnlimitedNatural() noexcept = default;
    /// The value of `word`; kUnlimitedWord gives the unlimited value.
    constexpr explicit UnlimitedNatural(std::uint32_t word) noexcept : ScalarValue(word) {}

    static constexpr UnlimitedNatural unlimited() noexcept { return UnlimitedNatural(kUnlimitedWord); }
    constexpr bool isUnlimited() const noexcept { return value() == kUnlimitedWord; }

    /// Text conversion of the type: reads "*" or decimal digits (no sign, no
    /// blanks, at least one digit, value below kUnlimitedWord) into an any
    /// holding an UnlimitedNatural; any other text (the empty text included)
    /// records kUnlimitedNaturalFormatMessage in the error holder and gives an
    /// empty any. Writes "*" for unlimited, the decimal number otherwise.
    static const BRIX::TypeInfo& getTypeInfo() noexcept;
};

/// The refusal of a text that is neither a number nor "*".
inline constexpr const char* kUnlimitedNaturalFormatMessage =
    "unexpected format for UnlimitedNatural, expected a number or *";

/// Text: a standard string of 8-bit characters, compared byte for byte
/// (case-sensitive; order by unsigned bytes, a proper prefix first).
class String : public std::string {
public:
    String() = default;
    /// From NUL-terminated text; a null pointer gives the empty text.
    String(const char* text) : std::string(text != nullptr ? text : "") {}
    String(const std::string& text) : std::string(text) {}
    String(std::string&& text) noexcept : std::string(std::move(text)) {}
    String(const char* text, std::size_t length) : std::string(text != nullptr ? text : "", text != nullptr ? length : 0) {}

    String& operator=(const char* text) {
        std::string::operator=(text != nullptr ? text : "");
        return *this;
    }
    String& operator=(const std::string& text) {
        std::string::operator=(text);
        return *this;
    }

    const std::string& str() const noexcept { return *this; }
};

static_assert(sizeof(Boolean) == 1 && sizeof(Integer) == 4 && sizeof(UnlimitedNatural) == 4 &&
                  sizeof(Single) == 4 && sizeof(Real) == 8 && sizeof(Double) == 8,
              "value classes hold exactly their raw value");

} // namespace Q7R
