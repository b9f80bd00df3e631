// values/include/q7r_bx/values/element_traits.h - the one row per element
// type that the value sequences are made over.
//
// A row says everything that differs between element types: host class names
// and descriptions, the host type of an element in signatures, conversion of
// an element from and to its host slot, equality (removeAll, list
// membership) and order (multi-index), whether the family registers iterator
// host classes, and the immutable flag under which iterators are announced.
// The compiled sequence implementations and host classes read it through two
// runtime rows made from it (element_row.h: storage; value_sequence_kind.h:
// host crossing), so a new row instances no sequence code. Primitive rows
// come from primitive_rows.def; structured values and enumerations add their
// own rows.
#pragma once

#include <vplx/plx.h>

#include <type_traits>

namespace Q7R::bx {

/// One row per element type; the primary template is left undefined
/// so that a missing row fails at compile time where the type is used.
template <class T>
struct ElementTraits;

/// Whether a row's iterator methods carry the method table's descriptions
/// (kinds) or empty ones (a row that says iteratorMethodTexts = false).
template <class Traits, class = void>
struct IteratorMethodTexts : std::true_type {};
template <class Traits>
struct IteratorMethodTexts<Traits, std::enable_if_t<!Traits::iteratorMethodTexts>> : std::false_type {};

/// The defaults every row may inherit: the value class's own `==` and `<`.
template <class T>
struct DefaultElementOrder {
    static bool equal(const T& a, const T& b) { return a == b; }
    static bool less(const T& a, const T& b) { return a < b; }
};

/// The names of one element type's families, as string literals (the
/// iterator class names serve as announcement names even where no iterator
/// class is registered). Rows made
/// with Q7RBX_ELEMENT_NAMES get them from the bare type name; rows whose names
/// do not follow the pattern spell them out.
struct ElementNames {
    const char* mutableInfoName;      ///< "SequenceOfInteger"
    const char* immutableInfoName;    ///< "ImmutableSequenceOfInteger"
    const char* mutableClass;         ///< "Q7R.SequenceOfInteger"
    const char* immutableClass;       ///< "Q7R.ImmutableSequenceOfInteger"
    const char* mutableDescription;   ///< "A Sequence of Integer whose values can be changed"
    const char* immutableDescription; ///< "A Sequence of Integer whose values cannot be changed"
    const char* iteratorClass;        ///< "Q7R.IntegerIterator"
    const char* immutableIteratorClass; ///< "Q7R.IntegerImmutableIterator"
    // Read only by rows with iterator host classes:
    const char* iteratorInfoName = nullptr;          ///< "ArgumentIterator"
    const char* immutableIteratorInfoName = nullptr; ///< "ArgumentImmutableIterator"
    const char* iteratorDescription = nullptr;
    const char* immutableIteratorDescription = nullptr;
};

} // namespace Q7R::bx

/// The names of a family whose host names follow the pattern of the bare
/// type name Name (a string literal).
#define Q7RBX_ELEMENT_NAMES(Name)                                                     \
    ::Q7R::bx::ElementNames {                                                         \
        "SequenceOf" Name, "ImmutableSequenceOf" Name, "Q7R.SequenceOf" Name,         \
            "Q7R.ImmutableSequenceOf" Name,                                           \
            "A Sequence of " Name " whose values can be changed",                     \
            "A Sequence of " Name " whose values cannot be changed",                  \
            "Q7R." Name "Iterator", "Q7R." Name "ImmutableIterator", Name "Iterator",  \
            Name "ImmutableIterator", nullptr, nullptr                                \
    }

/// The names of a family with iterator classes (enumeration kinds,
/// structured values): Name is the bare type name as a string literal.
#define Q7RBX_ITERATED_ELEMENT_NAMES(Name)                                                              \
    ::Q7R::bx::ElementNames {                                                                           \
        "SequenceOf" Name, "ImmutableSequenceOf" Name, "Q7R.SequenceOf" Name, "Q7R.ImmutableSequenceOf" Name, \
            "A sequence of " Name " whose values can be changed",                                      \
            "A non-modifiable sequence of " Name " whose values can be changed", "Q7R." Name "Iterator",     \
            "Q7R." Name "ImmutableIterator", Name "Iterator", Name "ImmutableIterator",                 \
            "A iterator for traversing a modifiable list of " Name " objects",                         \
            "A iterator for traversing a modifiable list of " Name " objects"                          \
    }
