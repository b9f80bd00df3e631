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
using Imports = ImmutableSequence<ImmutablePackageableElement>;

constexpr frame::PropertyAttributes kDerived = 2048u;

const frame::ReferenceRow kProperties[] = {
    {"importedMember", "ImportedMember", 1, "Q7R.ImmutableSequenceOfImmutablePackageableElement",
     "Q7R.ImmutableSequenceOfPackageableElement", true, false, kDerived},
    {"elementImport", "ElementImport", 2, "Q7R.ImmutableSequenceOfImmutableElementImport",
     "Q7R.SequenceOfElementImport", true, false},
    {"packageImport", "PackageImport", 3, "Q7R.ImmutableSequenceOfImmutablePackageImport",
     "Q7R.SequenceOfPackageImport", true, false},
    {"ownedMember", "OwnedMember", 4, "Q7R.ImmutableSequenceOfImmutableNamedElement",
     "Q7R.ImmutableSequenceOfNamedElement", true, false},
    {"member", "Member", 5, "Q7R.ImmutableSequenceOfImmutableNamedElement", "Q7R.ImmutableSequenceOfNamedElement",
     true, false},
    {"ownedRule", "OwnedRule", 6, "Q7R.ImmutableSequenceOfImmutableConstraint", "Q7R.SequenceOfConstraint", true,
     false},
};

template <class Self>
void addRows(frame::Rows<Self>& rows) {
    rows.superclasses()
        .constructor()
        .metaClass()
        .metaProperty()
        .selfFunction(
            "getNamesOfMember",
            +[](Self self, const ImmutableNamedElement& element) {
                return results::nonNull(results::object(self).getNamesOfMember(element));
            },
            0, mutableNames<Self>("element"))
        .selfFunction(
            "importMembers",
            +[](Self self, const Imports& imports) {
                return results::nonNull(results::object(self).importMembers(imports));
            },
            0, mutableNames<Self>("imps"))
        .selfFunction(
            "excludeCollisions",
            +[](Self self, const Imports& imports) {
                return results::nonNull(results::object(self).excludeCollisions(imports));
            },
            0, mutableNames<Self>("imps"))
        .method("membersAreDistinguishable", &Imm::membersAreDistinguishable)
        .getMetaType();
    for (const frame::ReferenceRow& row : kProperties) rows.reference(row);
    rows.casts();
}

} // namespace

Q7RBX_MODEL_GROUP_ONE_TABLE(Namespace)

} // namespace Q7R::bx
