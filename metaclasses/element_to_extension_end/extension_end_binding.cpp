// metaclasses/element_to_extension_end/extension_end_binding.cpp -
// "Q7R.ImmutableExtensionEnd", "Q7R.ExtensionEnd" and
// "Q7R.ExtensionEndMetaProperty": the registration tables.
//
// An extension end is a property whose type is always one stereotype: the
// redefined type is registered as "q7R_ExtensionEnd_Type" (the plain name is
// the superclass chain's) with the plain accessors "getType" and "setType",
// which take the inherited ones' place, and "hasType" / "removeType" are
// refused, since the type can be neither absent nor removed. The truth
// value "isRequired" is a method and a property of the same name.
#include "bindings.h"

#include <q7r_bx/core/registration.h>

namespace Q7R::bx {

namespace {

using P = frame::Own<MetaclassId::ExtensionEnd>;

// The long name alone; the property carries no word of its own.
constexpr frame::PropertyRow kType = P::row("Q7R_ExtensionEnd_Type").withWords(0);

template <class Self>
void addRows(frame::Rows<Self>& rows) {
    rows.opening()
        .getMetaType()
        .value(P::row("IsRequired"), &Self::isRequired, &ExtensionEnd::setIsRequired)
        .reference(kType)
        .oneToOneRefusals("Type")
        .casts();
}

} // namespace

Q7RBX_BINDING_ONE_TABLE(ExtensionEnd, addRows)

} // namespace Q7R::bx
