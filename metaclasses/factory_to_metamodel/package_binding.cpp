// metaclasses/factory_to_metamodel/package_binding.cpp - "Q7R.ImmutablePackage",
// "Q7R.Package" and "Q7R.PackageMetaProperty": the registration tables.
//
// A package is a packageable element and a namespace (superclasses in that
// order) with the full standard set. Its URI collides with the URI every
// class object has: the host property is "q7R_Package_Uri" (plain property
// word) while the accessors keep the plain names; being 1..1, its has and
// remove exist only as refusals. "visibleMembers" answers an unchangeable
// sequence on both classes; the mutable class looks an owned class up by
// name ("getClass").
#include "bindings.h"

#include <q7r_bx/core/registration.h>

namespace Q7R::bx {

namespace {

using Imm = ImmutablePackage;
using Mut = Package;
using P = frame::Own<MetaclassId::Package>;

constexpr frame::PropertyRow kReferences[] = {
    P::row("PackagedElement"), P::row("OwnedType"), P::row("NestedPackage"),
    P::row("NestingPackage"),  P::row("PackageMerge"),
};
constexpr frame::PropertyRow kUri = P::row("Q7R_Package_Uri").withWords(0);

/// "mustBeOwned", "visibleMembers", "makesVisible", "getMetaType" and the
/// reference properties, in the order both classes register them.
template <class Self>
frame::Rows<Self>& addQueriesAndReferences(frame::Rows<Self>& rows) {
    return rows.method("mustBeOwned", &Imm::mustBeOwned)
        .method("visibleMembers", &Imm::visibleMembers)
        .method("makesVisible", &Imm::makesVisible, 0, "el")
        .getMetaType()
        .references(kReferences);
}

} // namespace

void PackageBinding::initializeImmutable(frame::Rows<Imm>& rows) {
    rows.opening(frame::kWithIsvalid);
    addQueriesAndReferences(rows)
        .value(kUri, &Imm::getUri)
        .oneToOneRefusals("Uri")
        .standardSet(frame::TypeByteSize::With)
        .casts();
}

void PackageBinding::initializeMutable(frame::Rows<Mut>& rows) {
    rows.opening(frame::kWithIsvalid)
        .standardSet(frame::TypeByteSize::With)
        .method("getClass", &Mut::getClass, 0, "name");
    addQueriesAndReferences(rows)
        .value(kUri, &Mut::getUri, &Mut::setUri)
        .oneToOneRefusals("Uri")
        .standardClosing();
}

Q7RBX_BINDING_REGISTRATION(Package)

} // namespace Q7R::bx
