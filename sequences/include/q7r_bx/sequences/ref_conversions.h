// sequences/include/q7r_bx/sequences/ref_conversions.h - host objects of
// reference sequence classes to sequence references.
//
// A host object is unwrapped under the host class name of the conversion.
// The sequence classes of the metaclasses register no superclasses, so a
// host object of another reference sequence class is taken too when its
// class fits: its element metaclass derives from the wanted one (every
// metaclass from Object), a changeable target takes no read-only sequence
// (nor a read-only handle), and elements never become more changeable than
// they are (a mutable-element target takes only mutable-element sequences).
// Everything else - value sequences, iterators, other objects, an empty
// input - gives a null reference; nothing is raised here.
// To the host, sequences go with sequenceToHost / immutableSequenceToHost
// of <q7r_bx/core/convert.h>.
#pragma once

#include <q7r/q7r.h>
#include <vplx/vplx.h>

#include <utility>

namespace Q7R {
namespace bx {

/// What the module needs to know of a host class name of the reference
/// sequence and iterator families; computed once per interned name.
struct RefClassKind {
    bool sequence = false;           ///< "Q7R.[Immutable]SequenceOf[Immutable]<X>"
    bool iterator = false;           ///< "Q7R.[Immutable]<X>[Immutable]Iterator"
    bool readOnly = false;           ///< "ImmutableSequenceOf..." / "...ImmutableIterator"
    bool immutableElements = false;  ///< "...SequenceOfImmutable<X>" / "Immutable<X>...Iterator"
    MetaclassId element = MetaclassId::Count;  ///< X
};
const RefClassKind& refClassKind(vplx::PLXNameID className);

/// The sequence bound to `object` for the wanted class (see above): the
/// implementation narrowed to the generic sequence interface, and its deviant.
/// The class name is taken interned (callers keep one per class).
std::pair<Generic::SequenceIntf*, Deviant> referenceSequenceFromHost(const vplx::PLXInterface& object,
                                                                     const vplx::PLXNameID& className,
                                                                     MetaclassId element,
                                                                     bool readOnly, bool immutableElements);

// Q7RBX_SEQUENCE_FROM_HOST(function, "host class name", sequence type, element metaclass, read-only, immutable elements)
#define Q7RBX_SEQUENCE_FROM_HOST_CONVERSIONS(X)                                                                     \
    X(sequenceOfObjectFromHost, "Q7R.SequenceOfObject", Sequence<Object>, Object, false, false)                     \
    X(sequenceOfImmutableObjectFromHost, "Q7R.SequenceOfImmutableObject", Sequence<ImmutableObject>, Object, false,  \
      true)                                                                                                         \
    X(immutableSequenceOfObjectFromHost, "Q7R.ImmutableSequenceOfObject", ImmutableSequence<Object>, Object, true,   \
      false)                                                                                                        \
    X(immutableSequenceOfImmutableObjectFromHost, "Q7R.ImmutableSequenceOfImmutableObject",                         \
      ImmutableSequence<ImmutableObject>, Object, true, true)                                                       \
    X(immutableSequenceOfImmutablePropertyFromHost, "Q7R.ImmutableSequenceOfImmutableProperty",                     \
      ImmutableSequence<ImmutableProperty>, Property, true, true)                                                   \
    X(sequenceOfImmutableClassFromHost, "Q7R.SequenceOfImmutableClass", Sequence<ImmutableClass>, Class, false,      \
      true)                                                                                                         \
    X(immutableSequenceOfImmutableNamedElementFromHost, "Q7R.ImmutableSequenceOfImmutableNamedElement",             \
      ImmutableSequence<ImmutableNamedElement>, NamedElement, true, true)                                           \
    X(immutableSequenceOfImmutablePackageableElementFromHost,                                                       \
      "Q7R.ImmutableSequenceOfImmutablePackageableElement", ImmutableSequence<ImmutablePackageableElement>,         \
      PackageableElement, true, true)

/// Each assigns the sequence bound to `object` into `destination`: the same
/// pointer keeps its one reference and takes the new deviant; another
/// releases the old sequence and holds the new one.
#define Q7RBX_DECLARE_SEQUENCE_FROM_HOST(function, hostName, SequenceType, Element, ReadOnly, ImmutableElements) \
    void function(SequenceType& destination, const vplx::PLXInterface& object);
Q7RBX_SEQUENCE_FROM_HOST_CONVERSIONS(Q7RBX_DECLARE_SEQUENCE_FROM_HOST)
#undef Q7RBX_DECLARE_SEQUENCE_FROM_HOST

} // namespace bx
} // namespace Q7R
