// metaclasses/model_to_namespace/bindings.h - the bindings of Model,
// MultiplicityElement, NamedElement and Namespace on the metaclass frame:
// each is its registration table (initializeImmutable / initializeMutable,
// rows in registration order) and its class-info names.
#pragma once

#include <q7r_bx/metaclasses/frame.h>

namespace Q7R::bx {

Q7RBX_BINDING(Model, true)
Q7RBX_BINDING_NAMED(MultiplicityElement, true, frame::ArgumentNames::MutableClassOnly)
Q7RBX_BINDING_NAMED(NamedElement, true, frame::ArgumentNames::MutableClassOnly)
Q7RBX_BINDING_NAMED(Namespace, true, frame::ArgumentNames::MutableClassOnly)

} // namespace Q7R::bx
