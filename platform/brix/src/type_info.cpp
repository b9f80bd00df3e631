// platform/brix/src/type_info.cpp - text conversion through a TypeInfo and the
// error holder that records a failed reading.
#include <brix/type_info.h>

#include <utility>

namespace BRIX {

void ErrorHolder::setError(std::string message) {
    if (hasError_) return;
    hasError_ = true;
    message_ = std::move(message);
}

void ErrorHolder::clear() noexcept {
    hasError_ = false;
    message_.clear();
}

TypeInfo::TypeInfo(const char* name, const std::type_info& type, FromString fromString, ToString toString) noexcept
    : name_(name), type_(type), fromString_(fromString), toString_(toString) {}

any TypeInfo::convertFromString(const std::string& text, ErrorHolder& errors) const {
    if (fromString_ == nullptr) {
        errors.setError(std::string("no text conversion for ") + name_);
        return any();
    }
    any result = fromString_(text, errors);
    // A reader that reported a failure must not hand out a half-read value.
    if (errors.hasError()) return any();
    return result;
}

std::string TypeInfo::convertToString(const any& value) const {
    if (toString_ == nullptr || value.type() != type_) throw bad_any_cast();
    return toString_(value);
}

} // namespace BRIX
