// metaclasses/structural_feature_to_value_specification/type_binding.cpp -
// "Q7R.ImmutableType", "Q7R.Type" and "Q7R.TypeMetaProperty": the
// registration tables, and "Q7R.TypedElement" with its classes beside them.
//
// A type conforms to another type and, on the mutable class, tells whether
// an object is its instance; its package is the one reference property. A
// typed element has nothing but its type. Neither registers "isvalid", the
// clones or the sizes of the standard set.
#include "bindings.h"

#include <q7r_bx/core/registration.h>

namespace Q7R::bx {

namespace {

using T = frame::Own<MetaclassId::Type>;
using TE = frame::Own<MetaclassId::TypedElement>;

template <class Self>
void addTypedElementRows(frame::Rows<Self>& rows) {
    rows.opening().getMetaType().reference(TE::row("Type")).casts();
}

} // namespace

void TypeBinding::initializeImmutable(frame::Rows<ImmutableType>& rows) {
    rows.opening()
        .method("conformsTo", &ImmutableType::conformsTo, 0, "other")
        .getMetaType()
        .reference(T::row("Package"))
        .casts();
}

void TypeBinding::initializeMutable(frame::Rows<Type>& rows) {
    rows.opening()
        .method("conformsTo", &ImmutableType::conformsTo, 0, "other")
        .method("isInstance", &Type::isInstance, 0, "element")
        .getMetaType()
        .reference(T::row("Package"))
        .casts();
}

Q7RBX_BINDING_REGISTRATION(Type)
Q7RBX_BINDING_ONE_TABLE(TypedElement, addTypedElementRows)

} // namespace Q7R::bx
