// platform/q7r/src/values.cpp - the text form of UnlimitedNatural: "*" for the
// unlimited value, plain decimal digits for a number.
#include <q7r/values.h>

#include <string>

namespace Q7R {

namespace {

BRIX::any unlimitedNaturalFromString(const std::string& text, BRIX::ErrorHolder& errors) {
    if (text == "*") return BRIX::any(UnlimitedNatural::unlimited());
    // Digits only: no sign, no blanks, nothing after the number. The number
    // must stay below the unlimited word, or "4294967295" would read as "*".
    std::uint64_t number = 0;
    bool ok = !text.empty();
    for (char c : text) {
        if (c < '0' || c > '9') {
            ok = false;
            break;
        }
        number = number * 10 + static_cast<std::uint64_t>(c - '0');
        if (number >= UnlimitedNatural::kUnlimitedWord) {
            ok = false;
            break;
        }
    }
    if (!ok) {
        errors.setError(kUnlimitedNaturalFormatMessage);
        return BRIX::any();
    }
    return BRIX::any(UnlimitedNatural(static_cast<std::uint32_t>(number)));
}

std::string unlimitedNaturalToString(const BRIX::any& value) {
    const UnlimitedNatural n = BRIX::any_cast<UnlimitedNatural>(value);
    return n.isUnlimited() ? std::string("*") : std::to_string(n.value());
}

} // namespace

const BRIX::TypeInfo& UnlimitedNatural::getTypeInfo() noexcept {
    static const BRIX::TypeInfo info("UnlimitedNatural", typeid(UnlimitedNatural), unlimitedNaturalFromString,
                                     unlimitedNaturalToString);
    return info;
}

} // namespace Q7R
