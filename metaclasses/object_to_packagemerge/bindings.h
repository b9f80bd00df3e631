// metaclasses/object_to_packagemerge/bindings.h - the bindings of Object,
// Operation, OpaqueExpression, PackageImport and PackageMerge on the
// metaclass frame: each is its registration table (initializeImmutable /
// initializeMutable, rows in registration order) and its class-info names.
#pragma once

#include <q7r_bx/metaclasses/frame.h>

namespace Q7R::bx {

Q7RBX_BINDING(Object, false)
Q7RBX_BINDING(Operation, true)
Q7RBX_BINDING(OpaqueExpression, true)
Q7RBX_BINDING(PackageImport, true)
Q7RBX_BINDING(PackageMerge, true)

} // namespace Q7R::bx
