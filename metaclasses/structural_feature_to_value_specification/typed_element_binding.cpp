// metaclasses/structural_feature_to_value_specification/typed_element_binding.cpp
// - "Q7R.ImmutableTypedElement", "Q7R.TypedElement" and
// "Q7R.TypedElementMetaProperty": the registration tables.
//
// A typed element has nothing but its type (read-only on the immutable
// class, which answers an immutable type); no "isvalid", clones, sizes or
// "destroy" of its own.
#include "bindings.h"

#include <q7r_bx/core/registration.h>

namespace Q7R::bx {

namespace {

constexpr frame::PropertyRow kReferences[] = {frame::Own<MetaclassId::TypedElement>::row("Type")};

} // namespace

Q7RBX_BINDING_ONE_TABLE(TypedElement, frame::minimalSet<kReferences>)

} // namespace Q7R::bx
