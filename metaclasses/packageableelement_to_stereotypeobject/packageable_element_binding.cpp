// metaclasses/packageableelement_to_stereotypeobject/packageable_element_binding.cpp
// - "Q7R.ImmutablePackageableElement", "Q7R.PackageableElement" and
// "Q7R.PackageableElementMetaProperty": the registration tables.
//
// PackageableElement adds no property and no method of its own: both classes
// register the standard opening, "getMetaType" and the casts only; all else
// a packageable element offers comes from the classes above it.
#include "bindings.h"

#include <q7r_bx/core/registration.h>

namespace Q7R::bx {

Q7RBX_BINDING_ONE_TABLE(PackageableElement, frame::minimalSet<>)

} // namespace Q7R::bx
