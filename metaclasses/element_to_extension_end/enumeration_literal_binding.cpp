// metaclasses/element_to_extension_end/enumeration_literal_binding.cpp -
// "Q7R.ImmutableEnumerationLiteral", "Q7R.EnumerationLiteral" and
// "Q7R.EnumerationLiteralMetaProperty": the registration tables.
//
// The minimal standard set and one single-valued reference, the enumeration
// that owns the literal: tested and read on both classes, set and removed on
// the mutable one. Name and visibility come from NamedElement.
#include "bindings.h"

#include <q7r_bx/core/registration.h>

namespace Q7R::bx {

namespace {

using P = frame::Own<MetaclassId::EnumerationLiteral>;

template <class Self>
void addRows(frame::Rows<Self>& rows) {
    rows.opening().getMetaType().reference(P::row("Enumeration")).casts();
}

} // namespace

Q7RBX_BINDING_ONE_TABLE(EnumerationLiteral, addRows)

} // namespace Q7R::bx
