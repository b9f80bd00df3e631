// metaclasses/model_to_namespace/namespace_binding.cpp -
// "Q7R.ImmutableNamespace", "Q7R.Namespace" and "Q7R.NamespaceMetaProperty":
// the registration tables.
//
// Four queries and six multi-valued reference properties, read-only on both
// sides (a set is refused as multi-valued). The mutable class hands out
// changeable sequences for the composite properties (element imports,
// package imports, owned rules) and unchangeable ones for the derived.
#include "bindings.h"

#include <q7rbx/package.h>

namespace Q7R::bx {

namespace {

using Imm = ImmutableNamespace;
using Mut = Namespace;

using frame::kMany;

const frame::ReferenceRow kProperties[] = {
    {"importedMember", "ImportedMembers", 1, "Q7R.ImmutableSequenceOfImmutablePackageableElement",
     "Q7R.ImmutableSequenceOfPackageableElement", kMany, kDerivedPropertyAttributes},
    {"elementImport", "ElementImports", 2, "Q7R.ImmutableSequenceOfImmutableElementImport",
     "Q7R.SequenceOfElementImport", kMany},
    {"packageImport", "PackageImports", 3, "Q7R.ImmutableSequenceOfImmutablePackageImport",
     "Q7R.SequenceOfPackageImport", kMany},
    {"ownedMember", "OwnedMembers", 4, "Q7R.ImmutableSequenceOfImmutableNamedElement",
     "Q7R.ImmutableSequenceOfNamedElement", kMany},
    {"member", "Members", 5, "Q7R.ImmutableSequenceOfImmutableNamedElement", "Q7R.ImmutableSequenceOfNamedElement",
     kMany},
    {"ownedRule", "OwnedRules", 6, "Q7R.ImmutableSequenceOfImmutableConstraint", "Q7R.SequenceOfConstraint", kMany},
};

template <class Self>
void addRows(frame::Rows<Self>& rows) {
    rows.opening()
        .method("getNamesOfMember", &Imm::getNamesOfMember, 0, frame::mutableNames<Self>("element"))
        .method("importMembers", &Imm::importMembers, 0, frame::mutableNames<Self>("imps"))
        .method("excludeCollisions", &Imm::excludeCollisions, 0, frame::mutableNames<Self>("imps"))
        .method("membersAreDistinguishable", &Imm::membersAreDistinguishable)
        .getMetaType()
        .references(kProperties)
        .casts();
}

} // namespace

Q7RBX_BINDING_ONE_TABLE(Namespace, addRows)

} // namespace Q7R::bx
