// platform/q7r/src/structured_values.cpp - equality, order, text form and data
// types of Argument and TestDefaultValue.
#include "q7r/q7r.h"

#include <string>
#include <tuple>

namespace Q7R {
namespace internal {
// Gives a null type for a name it does not know; the reader below tests for that before it builds
// a value.
ImmutableDataType metaDataTypeNamed(const std::string& name);
} // namespace internal

namespace {

const NSInterface::ValueObjectIntf* valueObjectOf(const Object& value) {
    return dynamic_cast<const NSInterface::ValueObjectIntf*>(value.getImpl());
}

/// Equal values: the same object, or value objects of one data type with one
/// text; null equals null.
bool sameValue(const Object& a, const Object& b) {
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    // Identity has to be tested before the casts: an object that is not a value object equals only
    // itself, and would otherwise be rejected by the null check below.
    if (a.isSameObject(b)) return true;
    const auto* va = valueObjectOf(a);
    const auto* vb = valueObjectOf(b);
    if (va == nullptr || vb == nullptr) return false;
    // The type counts as well as the text, so a text of 5 under two different data types makes two
    // unequal values.
    return va->getMetaDataType() == vb->getMetaDataType() && va->toString() == vb->toString();
}

/// The order key of a value, consistent with sameValue: null first, then
/// value objects by data type and text, then other objects by identity.
std::tuple<int, const void*, std::string> orderKey(const Object& value) {
    if (value.isNull()) return {0, nullptr, std::string()};
    if (const auto* v = valueObjectOf(value)) {
        const ImmutableDataType type = v->getMetaDataType();
        // The type is ranked by its address, so the order between values of different types can
        // change from one run to the next.
        return {1, static_cast<const void*>(type.getImpl()), v->toString()};
    }
    return {2, static_cast<const void*>(static_cast<const internal::ObjectBase*>(value.getImpl())), std::string()};
}

// Writes text between double quotes with a backslash before each inner quote or backslash, so a"b
// becomes "a\"b". Reader::quoted undoes exactly this, so the two must change together.
void quote(std::string& out, const std::string& text) {
    out += '"';
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    out += '"';
}

// Writes forms such as Argument("n", null) or Argument("n", T "5"), where T is the data type's
// name. Reader::argument parses the same form.
void writeArgument(std::string& out, const Argument& argument) {
    out += "Argument(";
    quote(out, argument.getName());
    out += ", ";
    const Object& value = argument.getValue();
    if (value.isNull()) {
        out += "null";
    } else if (const auto* v = valueObjectOf(value)) {
        out += v->getMetaDataType().getName();
        out += ' ';
        quote(out, v->toString());
    } else {
        // This form carries the type name but not the content, so reading it back is refused.
        out += "object ";
        out += value.getFullyQualifiedVplxTypeName();
    }
    out += ')';
}

// Callers depend on this not returning: they go on without checking for failure again.
[[noreturn]] void unreadable(const char* what) {
    q7rAssertAlways((std::string("cannot read ") + what + " from its text").c_str());
}

/// A reader over a text of the form toString writes.
class Reader {
public:
    // Only a reference to the text is kept, so the text must outlive the reader.
    Reader(const std::string& text, const char* what) : text_(text), what_(what) {}

    void expect(const char* literal) {
        const std::string l(literal);
        if (text_.compare(at_, l.size(), l) != 0) unreadable(what_);
        at_ += l.size();
    }
    bool accept(const char* literal) {
        const std::string l(literal);
        // A mismatch leaves the position alone, so the caller can try another literal. If less
        // text remains than the literal needs, compare sees a shorter string and reports a
        // difference.
        if (text_.compare(at_, l.size(), l) != 0) return false;
        at_ += l.size();
        return true;
    }
    std::string quoted() {
        expect("\"");
        std::string out;
        while (at_ < text_.size() && text_[at_] != '"') {
            // The character after a backslash is taken as it stands, so an escaped quote does not
            // end the loop.
            if (text_[at_] == '\\') ++at_;
            // A text that stops right after a backslash has no character left to take.
            if (at_ >= text_.size()) unreadable(what_);
            out += text_[at_++];
        }
        expect("\"");
        return out;
    }
    // Reads up to a space or closing parenthesis, without consuming it; an empty word is an error.
    std::string word() {
        const std::size_t start = at_;
        while (at_ < text_.size() && text_[at_] != ' ' && text_[at_] != ')') ++at_;
        if (at_ == start) unreadable(what_);
        return text_.substr(start, at_ - start);
    }
    void end() {
        if (at_ != text_.size()) unreadable(what_);
    }

    // Stops after its own closing parenthesis and does not call end, so it can also read an
    // argument nested in a longer text.
    Argument argument() {
        expect("Argument(");
        String name(quoted());
        expect(", ");
        Object value;
        // The fixed forms are tried first; whatever is neither of them is read as a data type name
        // followed by a quoted text.
        if (!accept("null")) {
            if (accept("object ")) q7rAssertAlways("an Argument whose value is not a value object does not read back");
            const std::string typeName = word();
            expect(" ");
            const std::string text = quoted();
            const ImmutableDataType type = internal::metaDataTypeNamed(typeName);
            if (type.isNull()) unreadable(what_);
            value = Object(ValueObject::make(type, String(text)));
        }
        expect(")");
        return Argument(std::move(name), std::move(value));
    }

private:
    const std::string& text_;
    const char* what_;
    std::size_t at_ = 0;
};

} // namespace

// A null value is allowed, but an empty name is not.
bool Argument::isValid() const { return !name_.empty() && (value_.isNull() || value_.isValid()); }

bool operator==(const Argument& a, const Argument& b) {
    return a.name_ == b.name_ && sameValue(a.value_, b.value_);
}

bool operator<(const Argument& a, const Argument& b) {
    if (a.name_ != b.name_) return a.name_ < b.name_;
    // Keeps the order in step with operator==: arguments that compare equal are never less than
    // one another, whatever their keys say.
    if (sameValue(a.value_, b.value_)) return false;
    return orderKey(a.value_) < orderKey(b.value_);
}

String Argument::toString() const {
    std::string out;
    writeArgument(out, *this);
    return String(out);
}

Argument Argument::fromString(const String& text) {
    Reader reader(text, "an Argument");
    Argument read = reader.argument();
    // Rejects anything left after the closing parenthesis, even a trailing space.
    reader.end();
    return read;
}

ImmutableDataType Argument::MetaDataType() { return internal::metaDataTypeNamed("Argument"); }

String TestDefaultValue::toString() const {
    std::string out = "TestDefaultValue(";
    // The argument is nested whole, giving for example TestDefaultValue(Argument("n", null)).
    writeArgument(out, argument_);
    out += ')';
    return String(out);
}

TestDefaultValue TestDefaultValue::fromString(const String& text) {
    Reader reader(text, "a TestDefaultValue");
    reader.expect("TestDefaultValue(");
    TestDefaultValue read(reader.argument());
    reader.expect(")");
    reader.end();
    return read;
}

ImmutableDataType TestDefaultValue::MetaDataType() { return internal::metaDataTypeNamed("TestDefaultValue"); }

} // namespace Q7R
