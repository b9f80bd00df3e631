// metaclasses/packageableelement_to_stereotypeobject/profile_binding.cpp -
// "Q7R.ImmutableProfile", "Q7R.Profile" and "Q7R.ProfileMetaProperty": the
// registration tables.
//
// A profile is a package with its owned stereotypes (multi-valued, derived:
// a getter and the property only). It registers the package URI's 1..1
// refusals again on its own classes ("hasUri" on both, "removeUri" on the
// mutable one), through the one refusal shape the package uses.
#include "bindings.h"

#include <q7r_bx/core/registration.h>

namespace Q7R::bx {

namespace {

using P = frame::Own<MetaclassId::Profile>;

template <class Self>
void addRows(frame::Rows<Self>& rows) {
    rows.opening().getMetaType().reference(P::row("OwnedStereotype")).oneToOneRefusals("Uri").casts();
}

} // namespace

Q7RBX_BINDING_ONE_TABLE(Profile, addRows)

} // namespace Q7R::bx
