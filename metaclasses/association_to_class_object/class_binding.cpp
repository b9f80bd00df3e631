// metaclasses/association_to_class_object/class_binding.cpp -
// "Q7R.ImmutableClass", "Q7R.Class" and "Q7R.ClassMetaProperty": the
// registration tables.
//
// Three queries of the library's class (isSpecializationOf over the
// generals, getProperty by name - an immutable property on the immutable
// class, a changeable one on the mutable class - and Classifier's inherit),
// the truth value isAbstract (set on "Q7R.Class" only), five multi-valued
// read-only properties, and "getGenerals" redefined away: a class reaches
// its generals through "superClass"; the inherited property "general"
// still reads.
#include "bindings.h"

#include <q7r_bx/core/registration.h>

namespace Q7R::bx {

namespace {

using Imm = ImmutableClass;
using Mut = Class;
using P = frame::Own<MetaclassId::Class>;

constexpr frame::PropertyRow kExtensionsAndClasses[] = {
    P::row("OwnedExtension"),
    P::row("SuperClass"),
    P::row("SubClass"),
};
constexpr frame::PropertyRow kAttributesAndOperations[] = {
    P::row("OwnedAttribute"),
    P::row("OwnedOperation"),
};

template <class Self>
void addRows(frame::Rows<Self>& rows) {
    rows.opening()
        .method("isSpecializationOf", &Imm::isSpecializationOf, 0, "aSuperClass")
        .method("getProperty", &Self::getProperty, 0, "name")
        .method("inherit", &Imm::inherit, 0, "inhs")
        .getMetaType()
        .references(kExtensionsAndClasses)
        .value(P::row("IsAbstract"), &Self::isAbstract, &Mut::setIsAbstract)
        .references(kAttributesAndOperations)
        .redefinedAway("getGenerals")
        .casts();
}

} // namespace

Q7RBX_BINDING_ONE_TABLE(Class, addRows)

} // namespace Q7R::bx
