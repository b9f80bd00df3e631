// metaclasses/structural_feature_to_value_specification/type_binding.cpp -
// "Q7R.ImmutableType", "Q7R.Type" and "Q7R.TypeMetaProperty": the
// registration tables.
//
// A type conforms to another type and, on the mutable class, tells whether
// an object is its instance; its package is its one reference property. It
// registers none of "isvalid", the clones and the sizes of the standard set.
#include "bindings.h"

#include <q7r_bx/core/registration.h>

namespace Q7R::bx {

namespace {

using P = frame::Own<MetaclassId::Type>;

} // namespace

void TypeBinding::initializeImmutable(frame::Rows<ImmutableType>& rows) {
    rows.opening()
        .method("conformsTo", &ImmutableType::conformsTo, 0, "other")
        .getMetaType()
        .reference(P::row("Package"))
        .casts();
}

void TypeBinding::initializeMutable(frame::Rows<Type>& rows) {
    rows.opening()
        .method("conformsTo", &ImmutableType::conformsTo, 0, "other")
        .method("isInstance", &Type::isInstance, 0, "element")
        .getMetaType()
        .reference(P::row("Package"))
        .casts();
}

Q7RBX_BINDING_REGISTRATION(Type)

} // namespace Q7R::bx
