// values/src/primitive_values.cpp - conversions of the primitive value classes
// between host slots and the library's values.
#include <q7r_bx/values/primitive_values.h>

#include <q7r_bx/core/messages.h>

#include <brix/any.h>
#include <brix/type_info.h>
#include <qv/qv.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace Q7R::bx {


float narrowToSingle(double value) noexcept {
    // A double beyond the float range converts with undefined behaviour in
    // C++; IEEE rounding sends every magnitude from FLT_MAX + half an ulp on
    // to infinity and everything below it to at most FLT_MAX.
    constexpr double kFloatMax = static_cast<double>(std::numeric_limits<float>::max());
    const double overflow = std::ldexp(1.0, 128) - std::ldexp(1.0, 103);
    if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
    const double magnitude = std::fabs(value);
    const float sign = std::signbit(value) ? -1.0f : 1.0f;
    if (magnitude >= overflow) return sign * std::numeric_limits<float>::infinity();
    if (magnitude > kFloatMax) return sign * std::numeric_limits<float>::max();
    return static_cast<float>(value);
}

Q7R::Single singleFromHost(vplx::Slot slot) noexcept { return Q7R::Single(narrowToSingle(slot.real())); }
void singleToHost(const Q7R::Single& value, vplx::Slot& out) noexcept { out.setSingle(value.value()); }

namespace {
/// The text of a slot that must hold a text array, as a NUL-terminated copy
/// freed by qvFree; null when the slot holds no text.
struct HostText {
    explicit HostText(vplx::Slot slot)
        : text(qvIsText(slot.array()) ? qvArray2String(slot.array()) : nullptr) {}
    ~HostText() { qvFree(text); }
    HostText(const HostText&) = delete;
    HostText& operator=(const HostText&) = delete;
    char* text;
};
} // namespace

Q7R::String stringFromHost(vplx::Slot slot) {
    HostText text(slot);
    if (text.text == nullptr) bx::raise(bx::Msg::NotText);
    return Q7R::String(text.text);
}

void stringToHost(const Q7R::String& value, vplx::Slot& out) { out.setArray(qvCreateString(value.c_str())); }

Q7R::UnlimitedNatural unlimitedNaturalFromText(vplx::Slot slot) {
    BRIX::any parsed;
    {
        HostText text(slot);
        if (text.text == nullptr) bx::raise(bx::Msg::BadUnlimitedNatural);
        BRIX::ErrorHolder errors;
        parsed = Q7R::UnlimitedNatural::getTypeInfo().convertFromString(std::string(text.text), errors);
        if (errors.hasError()) bx::raise(bx::Msg::BadUnlimitedNatural);
    }
    return BRIX::any_cast<Q7R::UnlimitedNatural>(parsed);
}

void unlimitedNaturalToText(const Q7R::UnlimitedNatural& value, vplx::Slot& out) {
    BRIX::any held(static_cast<BRIX::any::placeholder*>(new BRIX::any::holder<Q7R::UnlimitedNatural>(value)));
    const std::string text = Q7R::UnlimitedNatural::getTypeInfo().convertToString(held);
    out.setArray(qvCreateString(text.c_str()));
}

} // namespace Q7R::bx
