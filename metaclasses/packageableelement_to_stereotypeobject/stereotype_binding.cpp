// metaclasses/packageableelement_to_stereotypeobject/stereotype_binding.cpp -
// "Q7R.ImmutableStereotype", "Q7R.Stereotype" and
// "Q7R.StereotypeMetaProperty": the registration tables.
//
// A stereotype is a class; all it answers comes from the class classes,
// except "getGenerals", which it closes as a class does.
#include "bindings.h"

#include <q7r_bx/core/registration.h>

namespace Q7R::bx {

namespace {

template <class Self>
void addRows(frame::Rows<Self>& rows) {
    rows.opening().getMetaType().redefinedAway("getGenerals").casts();
}

} // namespace

Q7RBX_BINDING_ONE_TABLE(Stereotype, addRows)

} // namespace Q7R::bx
