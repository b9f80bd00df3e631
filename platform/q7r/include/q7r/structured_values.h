// platform/q7r/include/q7r/structured_values.h - the structured value classes
// Argument (a name and a value object) and TestDefaultValue (an argument).
//
// Both are plain values: copying one copies its texts and takes one more
// reference of the value object it holds; destroying one gives that
// reference back. They belong to no model.
#pragma once

#include <q7r/refs.h>

#include <utility>

namespace Q7R {

/// A named value: the name and the object standing for the value (a value
/// object or any other object; null when unset).
class Argument {
public:
    Argument() = default;
    Argument(String name, Object value) : name_(std::move(name)), value_(std::move(value)) {}

    const String& getName() const noexcept { return name_; }
    void setName(const String& name) { name_ = name; }
    const Object& getValue() const noexcept { return value_; }
    void setValue(const Object& value) { value_ = value; }

private:
    String name_;
    Object value_;
};

/// The default value of a test parameter: one argument.
class TestDefaultValue {
public:
    TestDefaultValue() = default;
    explicit TestDefaultValue(Argument argument) : argument_(std::move(argument)) {}

    const Argument& getArgument() const noexcept { return argument_; }
    void setArgument(const Argument& argument) { argument_ = argument; }

private:
    Argument argument_;
};

namespace internal {
template <class Self, class Next>
Argument MutableMembers<MetaclassId::Factory, Self, Next>::createArgument() const {
    static_cast<const Self&>(*this).base();
    return Argument();
}
template <class Self, class Next>
Argument MutableMembers<MetaclassId::Factory, Self, Next>::createArgument(const String& name,
                                                                        const Object& value) const {
    static_cast<const Self&>(*this).base();
    return Argument(name, value);
}
template <class Self, class Next>
TestDefaultValue MutableMembers<MetaclassId::Factory, Self, Next>::createTestDefaultValue() const {
    static_cast<const Self&>(*this).base();
    return TestDefaultValue();
}
} // namespace internal

} // namespace Q7R
