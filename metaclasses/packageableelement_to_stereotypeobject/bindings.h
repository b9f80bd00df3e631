// metaclasses/packageableelement_to_stereotypeobject/bindings.h - the
// bindings of PackageableElement ... StereotypeObject on the metaclass
// frame: each is its registration table (initializeImmutable /
// initializeMutable, rows in registration order) and its class-info names.
#pragma once

#include <q7r_bx/metaclasses/frame.h>

namespace Q7R::bx {

Q7RBX_BINDING(PackageableElement, true)
Q7RBX_BINDING(Parameter, true)
Q7RBX_BINDING(PrimitiveType, true)
Q7RBX_BINDING(Profile, true)
Q7RBX_BINDING(Property, true)
Q7RBX_BINDING(RedefinableElement, true)
Q7RBX_BINDING(Relationship, true)
Q7RBX_BINDING(Stereotype, true)
Q7RBX_BINDING(StereotypeObject, true)

} // namespace Q7R::bx
