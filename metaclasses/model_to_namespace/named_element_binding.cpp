// metaclasses/model_to_namespace/named_element_binding.cpp -
// "Q7R.ImmutableNamedElement", "Q7R.NamedElement" and
// "Q7R.NamedElementMetaProperty": the registration tables.
//
// Names cross as text, the visibility as a "Q7R.VisibilityKind" object (an
// empty array sets "Public", value 0), the owning namespace through the
// reflective table (index 4, read-only on both sides). The separator is
// never the binding's: "separator" asks the library, and
// "getQualifiedNameWithSeperator" (the name scripts call it by) passes the
// caller's text through.
#include "bindings.h"

#include <q7rbx/package.h>

namespace Q7R::bx {

namespace {

using Imm = ImmutableNamedElement;
using Mut = NamedElement;

constexpr std::uint32_t kDefining = 512u;

/// "separator" is an instance method of the host class over the library's
/// static query: the object is taken and not needed.
template <class Self>
String separatorOf(Self /*object*/) {
    return Imm::separator();
}

template <class Self>
void addRows(frame::Rows<Self>& rows) {
    constexpr bool kMutable = Self::kIsMutable;
    rows.superclasses()
        .constructor()
        .metaClass()
        .metaProperty()
        .method("getQualifiedNameWithSeperator", &Imm::getQualifiedNameWithSeperator, 0,
                mutableNames<Self>("seperator"))
        .selfFunction("allNamespaces",
                      +[](Self self) { return results::nonNull(results::object(self).allNamespaces()); })
        .method("isDistinguishableFrom", &Imm::isDistinguishableFrom, 0, mutableNames<Self>("n, ns"))
        .selfFunction("separator", &separatorOf<Self>)
        .getMetaType()
        .has("hasQualifiedName", 1)
        .method("getQualifiedName", &Self::getQualifiedName, kDefining)
        .valueProperty("qualifiedName", &Self::getQualifiedName)
        .has("hasName", 2);
    if constexpr (kMutable) {
        rows.remove("removeName", 2)
            .method("setName", &Mut::setName, kDefining, "value")
            .method("getName", &Mut::getName, kDefining)
            .valueProperty("name", &Mut::getName, &Mut::setName)
            .has("hasVisibility", 3)
            .remove("removeVisibility", 3)
            .method("setVisibility", &Mut::setVisibility, kDefining, "value")
            .method("getVisibility", &Mut::getVisibility, kDefining)
            .valueProperty("visibility", &Mut::getVisibility, &Mut::setVisibility);
    } else {
        rows.method("getName", &Imm::getName, kDefining)
            .valueProperty("name", &Imm::getName)
            .has("hasVisibility", 3)
            .method("getVisibility", &Imm::getVisibility, kDefining)
            .valueProperty("visibility", &Imm::getVisibility);
    }
    const char* owner = kMutable ? "Q7R.Namespace" : "Q7R.ImmutableNamespace";
    rows.has("hasNamespace", 4)
        .get("getNamespace", 4, owner, false)
        .referenceProperty("namespace", 4, owner, false, true)
        .casts();
}

} // namespace

Q7RBX_MODEL_GROUP_ONE_TABLE(NamedElement)

} // namespace Q7R::bx
