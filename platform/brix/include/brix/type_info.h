// platform/brix/include/brix/type_info.h - run-time type information with text
// conversion, and the holder of a conversion's failure.
//
// A TypeInfo names one value type and reads and writes its text form through
// two functions given when it is made. Reading never raises for bad text: it
// answers an empty any and records the failure in the ErrorHolder the caller
// passes, so the caller chooses its own message. Writing an any that does not
// hold the type raises bad_any_cast.
#pragma once

#include <brix/any.h>

#include <string>
#include <typeinfo>

namespace BRIX {

/// Collects the failure of a conversion. Holds the first message recorded.
class ErrorHolder {
public:
    bool hasError() const noexcept { return hasError_; }
    /// Records a failure; a second one keeps the first message.
    void setError(std::string message);
    /// The first message recorded (empty when none).
    const std::string& getMessage() const noexcept { return message_; }
    void clear() noexcept;

private:
    bool hasError_ = false;
    std::string message_;
};

class TypeInfo {
public:
    /// Reads `text`; on failure records it in `errors` and answers an empty any.
    using FromString = any (*)(const std::string& text, ErrorHolder& errors);
    /// Writes the value held by `value`; raises bad_any_cast for another type.
    using ToString = std::string (*)(const any& value);

    TypeInfo(const char* name, const std::type_info& type, FromString fromString, ToString toString) noexcept;
    TypeInfo(const TypeInfo&) = delete;
    TypeInfo& operator=(const TypeInfo&) = delete;

    /// The type's name as the library spells it ("UnlimitedNatural").
    const char* getName() const noexcept { return name_; }
    const std::type_info& getType() const noexcept { return type_; }

    any convertFromString(const std::string& text, ErrorHolder& errors) const;
    std::string convertToString(const any& value) const;

private:
    const char* name_;
    const std::type_info& type_;
    FromString fromString_;
    ToString toString_;
};

} // namespace BRIX
