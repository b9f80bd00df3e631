// platform/q7r/include/q7r/kinds.h - the enumeration kinds (CloneKind,
// PackageMergeKind, ParameterDirectionKind, PersistenceKind, VisibilityKind).
//
// A kind value is its literal's signed 32-bit number. As an object it is the
// EnumerationLiteral of the kind's Enumeration in the library's meta package
// (operator Object), and a kind is made back from such a literal object.
#pragma once

#include <q7r/values.h>

#include <cstdint>

namespace Q7R {

class Object;
class ImmutableObject;

// Q7R_KIND(Kind, "Literal1 Literal2 ...") - literals in number order (0, 1, ...).
#define Q7R_KINDS(X)                                                                          \
    X(CloneKind, ExcludeExternalAssociations, IncludeAllAssociations,                         \
      ExcludeBidirectionalExternalAssociations)                                               \
    X(PackageMergeKind, Exdend, Define)                                                       \
    X(ParameterDirectionKind, In, Inout, Out, Return)                                         \
    X(PersistenceKind, Default, Transient, Extension)                                         \
    X(VisibilityKind, Public, Private, Protected, Package)

namespace internal {
/// The literal names of a kind, space-separated ("Public Private ...").
const char* kindLiterals(const char* kind);
/// Number of literals of a kind.
int kindLiteralCount(const char* kind);
/// The literal object of a kind's literal number (raises for a number out of range).
Object kindToObject(const char* kind, std::int32_t number);
/// The number of a kind's literal object; raises for null or a foreign object.
std::int32_t kindFromObject(const char* kind, const ImmutableObject& literal);
String kindToString(const char* kind, std::int32_t number);
} // namespace internal

#define Q7R_KIND_CLASS(Kind, ...)                                                                 \
    class Kind {                                                                                  \
    public:                                                                                       \
        enum Value : std::int32_t { __VA_ARGS__ };                                                \
        static constexpr const char* kName = #Kind;                                               \
        constexpr Kind() noexcept : value_(0) {}                                                  \
        constexpr Kind(int value) noexcept : value_(value) {}                                     \
        constexpr Kind(Value value) noexcept : value_(value) {}                                   \
        explicit Kind(const Object& literal);                                                     \
        explicit Kind(const ImmutableObject& literal);                                            \
        operator Object() const;                                                                  \
        String toString() const { return internal::kindToString(#Kind, value_); }               \
        constexpr std::int32_t value() const noexcept { return value_; }                          \
        friend constexpr bool operator==(Kind a, Kind b) noexcept { return a.value_ == b.value_; } \
        friend constexpr bool operator!=(Kind a, Kind b) noexcept { return a.value_ != b.value_; } \
        friend constexpr bool operator<(Kind a, Kind b) noexcept { return a.value_ < b.value_; }   \
                                                                                                  \
    private:                                                                                      \
        std::int32_t value_;                                                                      \
    };
Q7R_KINDS(Q7R_KIND_CLASS)
#undef Q7R_KIND_CLASS

} // namespace Q7R
