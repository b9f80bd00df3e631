// platform/q7r/include/q7r/structured_values.h - the structured value classes
// Argument (a name and a value object) and TestDefaultValue (an argument).
//
// Both are plain values: copying one copies its texts and takes one more
// reference of the value object it holds; destroying one gives that
// reference back. They belong to no model.
//
// Two values are equal when their names are and their values are the same
// object, or value objects of one data type with one text (null equals null);
// `<` is a strict order consistent with that equality. The text form reads
// back with fromString:
//   Argument("name", null)
//   Argument("name", Boolean "true")        a value object: its data type's name and text
//   Argument("name", object Q7R.Class)      any other object (does not read back)
//   TestDefaultValue(Argument(...))
// Quotes and backslashes inside the quoted texts are escaped with a backslash.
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

    /// A name is set, and the value, if any, is valid in its deviant.
    bool isValid() const;
    /// The object standing for the value (null when unset).
    Object toQ7RObject() const { return value_; }
    String toString() const;
    /// The value a text of toString stands for; a text it cannot read, or one
    /// naming an object other than a value object of the meta model's data
    /// types, is refused with a library error.
    static Argument fromString(const String& text);
    /// The meta model's data type "Argument".
    static ImmutableDataType MetaDataType();
    ImmutableDataType getMetaDataType() const { return MetaDataType(); }

    friend bool operator==(const Argument& a, const Argument& b);
    friend bool operator!=(const Argument& a, const Argument& b) { return !(a == b); }
    friend bool operator<(const Argument& a, const Argument& b);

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

    /// Its argument is valid.
    bool isValid() const { return argument_.isValid(); }
    /// The object standing for its argument's value.
    Object toQ7RObject() const { return argument_.toQ7RObject(); }
    String toString() const;
    static TestDefaultValue fromString(const String& text);
    /// The meta model's data type "TestDefaultValue".
    static ImmutableDataType MetaDataType();
    ImmutableDataType getMetaDataType() const { return MetaDataType(); }

    friend bool operator==(const TestDefaultValue& a, const TestDefaultValue& b) { return a.argument_ == b.argument_; }
    friend bool operator!=(const TestDefaultValue& a, const TestDefaultValue& b) { return !(a == b); }
    friend bool operator<(const TestDefaultValue& a, const TestDefaultValue& b) { return a.argument_ < b.argument_; }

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
