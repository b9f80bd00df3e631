// metaclasses/model_to_namespace/namespace_binding.cpp -
// "Q7R.ImmutableNamespace", "Q7R.Namespace" and "Q7R.NamespaceMetaProperty":
// the registration tables.
//
// Four queries and six multi-valued reference properties, read-only on both
// sides (a set is refused as multi-valued). The mutable class hands out
// changeable sequences for the composite properties (element imports,
// package imports, owned rules) and unchangeable ones for the derived.
#include "bindings.h"

#include <q7r_bx/core/registration.h>

namespace Q7R::bx {

namespace {

using Imm = ImmutableNamespace;
using Mut = Namespace;

using P = frame::Own<MetaclassId::Namespace>;

// "importedMember" alone of the derived ones carries the derived word.
constexpr frame::PropertyRow kProperties[] = {
    P::row("ImportedMember").withWords(kDerivedPropertyAttributes),
    P::row("ElementImport"),
    P::row("PackageImport"),
    P::row("OwnedMember"),
    P::row("Member"),
    P::row("OwnedRule"),
};

template <class Self>
void addRows(frame::Rows<Self>& rows) {
    rows.opening()
        .method("getNamesOfMember", &Imm::getNamesOfMember, 0, "element")
        .method("importMembers", &Imm::importMembers, 0, "imps")
        .method("excludeCollisions", &Imm::excludeCollisions, 0, "imps")
        .method("membersAreDistinguishable", &Imm::membersAreDistinguishable)
        .getMetaType()
        .references(kProperties)
        .casts();
}

} // namespace

Q7RBX_BINDING_ONE_TABLE(Namespace, addRows)

} // namespace Q7R::bx
