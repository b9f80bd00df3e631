// values/include/q7r_bx/values/primitive_values.h - the element rows of the
// seven primitive value types and their conversions between host slots and
// the library's value classes.
//
// Scalars sit raw in their slots (a word for "logical scalar", the signed
// value for "int32 scalar", a 64-bit number for "double scalar" and "single
// scalar"); String and UnlimitedNatural cross as "char vector" arrays. A slot
// that should hold text but holds another array (or none) is refused before
// anything reads it.
#pragma once

#include <q7r_bx/values/element_traits.h>

#include <q7r/values.h>

namespace Q7R::bx {

/// Host conversions of the primitive value classes. Used by the sequence
/// classes and by every other binding with a value argument or result. The
/// raw ones are a word each, inline where a call reads or stores one.
inline Q7R::Boolean booleanFromHost(vplx::Slot slot) noexcept { return Q7R::Boolean(slot.word() != 0); }
inline void booleanToHost(const Q7R::Boolean& value, vplx::Slot& out) noexcept { out.setLogical(value.value()); }
inline Q7R::Integer integerFromHost(vplx::Slot slot) noexcept { return Q7R::Integer(slot.int32()); }
inline void integerToHost(const Q7R::Integer& value, vplx::Slot& out) noexcept { out.setInt32(value.value()); }
inline Q7R::Double doubleFromHost(vplx::Slot slot) noexcept { return Q7R::Double(slot.real()); }
inline void doubleToHost(const Q7R::Double& value, vplx::Slot& out) noexcept { out.setDouble(value.value()); }
inline Q7R::Real realFromHost(vplx::Slot slot) noexcept { return Q7R::Real(slot.real()); }
inline void realToHost(const Q7R::Real& value, vplx::Slot& out) noexcept { out.setDouble(value.value()); }
/// The 64-bit number rounded to nearest 32-bit (ties to even); a magnitude
/// too large becomes the infinity of its sign, a NaN stays a NaN.
Q7R::Single singleFromHost(vplx::Slot slot) noexcept;
void singleToHost(const Q7R::Single& value, vplx::Slot& out) noexcept;
/// Refuses a slot without text with Msg::NotText; an embedded NUL ends the text.
Q7R::String stringFromHost(vplx::Slot slot);
/// A new "char vector" (owned by the host once stored) up to the first NUL.
void stringToHost(const Q7R::String& value, vplx::Slot& out);
/// "*" or a decimal number; anything else, a slot without text included, is
/// refused with Msg::BadUnlimitedNatural.
Q7R::UnlimitedNatural unlimitedNaturalFromText(vplx::Slot slot);
/// The text the library writes for the value, as a new "char vector".
void unlimitedNaturalToText(const Q7R::UnlimitedNatural& value, vplx::Slot& out);

/// Rounding of a host number to a Single, as singleFromHost does it.
float narrowToSingle(double value) noexcept;

/// One row per primitive type. Primitive sequences register no iterator
/// classes; their iterators are announced mutable whatever the sequence.
#define Q7RBX_PRIMITIVE(Type, Name, HostType, FromHost, ToHost, Register)              \
    template <>                                                                        \
    struct ElementTraits<Q7R::Type> : DefaultElementOrder<Q7R::Type> {                 \
        using Value = Q7R::Type;                                                       \
        static constexpr ElementNames names = Q7RBX_ELEMENT_NAMES(Name);               \
        static constexpr const char* hostType = HostType;                              \
        static constexpr bool hasIteratorClasses = false;                              \
        static constexpr bool iteratorImmutableFlag(bool /*fromImmutable*/) { return false; } \
        static Value fromHost(vplx::Slot slot) { return FromHost(slot); }              \
        static void toHost(const Value& value, vplx::Slot& out) { ToHost(value, out); } \
    };
#include <q7r_bx/values/primitive_rows.def>

} // namespace Q7R::bx
