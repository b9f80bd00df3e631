// metaclasses/element_to_extension_end/bindings.h - the bindings of Element,
// ElementImport, Enumeration, EnumerationLiteral, Expression and ExtensionEnd
// on the metaclass frame: each is its registration table
// (initializeImmutable / initializeMutable, rows in registration order) and
// its class-info names. Their immutable classes register every row without
// argument names.
#pragma once

#include <q7r_bx/metaclasses/frame.h>

namespace Q7R::bx {

Q7RBX_BINDING_NAMED(Element, true, frame::ArgumentNames::MutableClassOnly)
Q7RBX_BINDING_NAMED(Enumeration, true, frame::ArgumentNames::MutableClassOnly)

} // namespace Q7R::bx
