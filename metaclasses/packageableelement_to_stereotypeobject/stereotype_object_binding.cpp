// metaclasses/packageableelement_to_stereotypeobject/stereotype_object_binding.cpp
// - "Q7R.ImmutableStereotypeObject", "Q7R.StereotypeObject" and
// "Q7R.StereotypeObjectMetaProperty": the registration tables.
//
// A stereotype object is what applying a stereotype to a class object makes.
// It reaches back to that object (its base element, read-only) and to the
// stereotype it instantiates: "getMetaStereotype" takes its object under the
// class's own name and answers a read-only stereotype from either class.
// "getMetaClass" is sealed here.
#include "bindings.h"

#include <q7r_bx/core/registration.h>

namespace Q7R::bx {

namespace {

using Imm = ImmutableStereotypeObject;
using P = frame::Own<MetaclassId::StereotypeObject>;

template <class Self>
void addRows(frame::Rows<Self>& rows) {
    rows.opening()
        .method("getMetaStereotype", &Imm::getMetaStereotype)
        .getMetaClass(frame::kSealed)
        .getMetaType()
        .reference(P::row("BaseElement"))
        .casts();
}

} // namespace

Q7RBX_BINDING_ONE_TABLE(StereotypeObject, addRows)

} // namespace Q7R::bx
