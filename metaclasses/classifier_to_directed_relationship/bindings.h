// metaclasses/classifier_to_directed_relationship/bindings.h - the bindings
// of Classifier, Comment, Constraint, DataType and DirectedRelationship on
// the metaclass frame: each is its registration table (initializeImmutable /
// initializeMutable, rows in registration order) and its class-info names.
// Their immutable classes register every row without argument names.
#pragma once

#include <q7r_bx/metaclasses/frame.h>

namespace Q7R::bx {

Q7RBX_BINDING_NAMED(Classifier, true, frame::ArgumentNames::MutableClassOnly)
Q7RBX_BINDING_NAMED(DataType, true, frame::ArgumentNames::MutableClassOnly)

} // namespace Q7R::bx
