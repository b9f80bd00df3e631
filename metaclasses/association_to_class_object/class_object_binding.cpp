// metaclasses/association_to_class_object/class_object_binding.cpp -
// "Q7R.ImmutableClassObject", "Q7R.ClassObject" and
// "Q7R.ClassObjectMetaProperty": the registration tables.
//
// A class object is the reflective root of every element: its values read
// and change by property name ("char vector") or by meta-property
// ("Q7R.ImmutableProperty"), each method twice under one name, the host
// choosing by the type of the input after the object. Values cross as
// objects ("Q7R.Object" / "Q7R.ImmutableObject"), all of a property's values
// as one sequence. The changes (setOrAdd, remove, removeOne) exist on
// "Q7R.ClassObject" only; the six properties are read-only on both classes.
#include "bindings.h"

#include <q7r_bx/core/registration.h>

namespace Q7R::bx {

namespace {

using Imm = ImmutableClassObject;
using Mut = ClassObject;
using P = frame::Own<MetaclassId::ClassObject>;

constexpr frame::PropertyRow kReferences[] = {
    P::row("AppliedStereotypeInstance"),
    P::row("ModelQ7R"),
    P::row("ContainerQ7R"),
    P::row("ContaineeQ7R"),
    P::row("RootModel"),
};
// "uri" carries the long-name word although the name is its own.
constexpr frame::PropertyRow kUri = P::row("Uri").withWords(frame::kLongName);

/// The read side of the generic access, on either class: "get" and
/// "getOne" answer objects of the class's side; "has" is the read-only
/// form's on both.
template <class Self, class Values, class Value>
void addReads(frame::Rows<Self>& rows) {
    rows.method("get", static_cast<Values (Self::*)(const String&) const>(&Self::get), 0, "name")
        .method("get", static_cast<Values (Self::*)(const ImmutableProperty&) const>(&Self::get), 0, "prop")
        .method("getOne", static_cast<Value (Self::*)(const String&) const>(&Self::getOne), 0, "name")
        .method("getOne", static_cast<Value (Self::*)(const ImmutableProperty&) const>(&Self::getOne), 0, "prop")
        .method("has", static_cast<Boolean (Imm::*)(const String&) const>(&Imm::has), 0, "name")
        .method("has", static_cast<Boolean (Imm::*)(const ImmutableProperty&) const>(&Imm::has), 0, "prop");
}

/// "getMetaClass", "getMetaType", the properties in index order, "cast".
template <class Self>
void addClosing(frame::Rows<Self>& rows) {
    rows.getMetaClass(0).getMetaType().references(kReferences).value(kUri, &Self::getUri).casts();
}

} // namespace

void ClassObjectBinding::initializeImmutable(frame::Rows<Imm>& rows) {
    rows.opening().method("toString", &Imm::toString);
    addReads<Imm, ImmutableSequence<ImmutableObject>, ImmutableObject>(rows);
    addClosing(rows);
}

void ClassObjectBinding::initializeMutable(frame::Rows<Mut>& rows) {
    using ByName = void (Mut::*)(const String&, const Object&) const;
    using ByProperty = void (Mut::*)(const ImmutableProperty&, const Object&) const;
    rows.opening().method("toString", &Imm::toString);
    addReads<Mut, Sequence<Object>, Object>(rows);
    rows.method("setOrAdd", static_cast<ByName>(&Mut::setOrAdd), 0, "name, val")
        .method("setOrAdd", static_cast<ByProperty>(&Mut::setOrAdd), 0, "prop, val")
        .method("remove", static_cast<ByName>(&Mut::remove), 0, "name, val")
        .method("remove", static_cast<ByProperty>(&Mut::remove), 0, "prop, val")
        .method("removeOne", static_cast<void (Mut::*)(const String&) const>(&Mut::removeOne), 0, "name")
        .method("removeOne", static_cast<void (Mut::*)(const ImmutableProperty&) const>(&Mut::removeOne), 0, "prop");
    addClosing(rows);
}

Q7RBX_BINDING_REGISTRATION(ClassObject)

} // namespace Q7R::bx
