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
constexpr const char* argumentName(const char* name) {
    return Self::kIsMutable ? name : "";
}

template <class Self>
void addRows(frame::Rows<Self>& rows) {
    rows.superclasses()
        .constructor()
        .metaClass()
        .metaProperty()
        .selfFunction("getNamesOfMember", &results::NonNullSequence<&Imm::getNamesOfMember>::template body<Self>, 0,
                      argumentName<Self>("element"))
        .selfFunction("importMembers", &results::NonNullSequence<&Imm::importMembers>::template body<Self>, 0,
                      argumentName<Self>("imps"))
        .selfFunction("excludeCollisions", &results::NonNullSequence<&Imm::excludeCollisions>::template body<Self>, 0,
                      argumentName<Self>("imps"))
        .method("membersAreDistinguishable", &Imm::membersAreDistinguishable)
        .getMetaType();
    for (const frame::ReferenceRow& row : kProperties) rows.reference(row);
    rows.casts();
}

} // namespace

void NamespaceBinding::initializeImmutable(frame::Rows<Imm>& rows) { addRows(rows); }
void NamespaceBinding::initializeMutable(frame::Rows<Mut>& rows) { addRows(rows); }

Q7RBX_MODEL_GROUP_REGISTRATION(Namespace)

} // namespace Q7R::bx
