// metaclasses/packageableelement_to_stereotypeobject/primitive_type_binding.cpp
// - "Q7R.ImmutablePrimitiveType", "Q7R.PrimitiveType" and
// "Q7R.PrimitiveTypeMetaProperty": the registration tables.
//
// A primitive type is a data type with nothing of its own: both classes
// register the standard opening, "getMetaType" and the casts only.
#include "bindings.h"

#include <q7r_bx/core/registration.h>

namespace Q7R::bx {

Q7RBX_BINDING_ONE_TABLE(PrimitiveType, frame::minimalSet<>)

} // namespace Q7R::bx
