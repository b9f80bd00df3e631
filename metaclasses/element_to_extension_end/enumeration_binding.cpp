// metaclasses/element_to_extension_end/enumeration_binding.cpp -
// "Q7R.ImmutableEnumeration", "Q7R.Enumeration" and
// "Q7R.EnumerationMetaProperty": the registration tables.
//
// The minimal standard set and one multi-valued property, the owned
// literals: read-only as a property on both classes, while the mutable
// class's value is a changeable sequence through which literals are added
// and removed.
#include "bindings.h"

#include <q7r_bx/core/registration.h>

namespace Q7R::bx {

namespace {

using P = frame::Own<MetaclassId::Enumeration>;

template <class Self>
void addRows(frame::Rows<Self>& rows) {
    rows.opening().getMetaType().reference(P::row("OwnedLiteral")).casts();
}

} // namespace

Q7RBX_BINDING_ONE_TABLE(Enumeration, addRows)

} // namespace Q7R::bx
