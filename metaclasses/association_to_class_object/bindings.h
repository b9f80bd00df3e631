// metaclasses/association_to_class_object/bindings.h - the bindings of
// Association, BehavioralFeature, Class and ClassObject on the metaclass
// frame: each is its registration table (initializeImmutable /
// initializeMutable, rows in registration order) and its class-info names.
// Their immutable classes register every row without argument names.
#pragma once

#include <q7r_bx/metaclasses/frame.h>

namespace Q7R::bx {

Q7RBX_BINDING_NAMED(ClassObject, true, frame::ArgumentNames::MutableClassOnly)
Q7RBX_BINDING_NAMED(Association, true, frame::ArgumentNames::MutableClassOnly)
Q7RBX_BINDING_NAMED(BehavioralFeature, true, frame::ArgumentNames::MutableClassOnly)
Q7RBX_BINDING_NAMED(Class, true, frame::ArgumentNames::MutableClassOnly)

} // namespace Q7R::bx
