// metaclasses/structural_feature_to_value_specification/bindings.h - the
// bindings of StructuralFeature, Type, TypedElement and ValueSpecification on
// the metaclass frame: each is its registration table (initializeImmutable /
// initializeMutable, rows in registration order) and its class-info names.
#pragma once

#include <q7r_bx/metaclasses/frame.h>

namespace Q7R::bx {

Q7RBX_BINDING(StructuralFeature, true)
// Type names the arguments of its queries on the mutable class only.
Q7RBX_BINDING_NAMED(Type, true, frame::ArgumentNames::MutableClassOnly)
Q7RBX_BINDING(TypedElement, true)
Q7RBX_BINDING(ValueSpecification, true)

} // namespace Q7R::bx
