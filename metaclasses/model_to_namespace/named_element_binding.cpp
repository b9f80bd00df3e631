// metaclasses/model_to_namespace/named_element_binding.cpp -
// "Q7R.ImmutableNamedElement", "Q7R.NamedElement" and
// "Q7R.NamedElementMetaProperty": the registration tables.
//
// Names cross as text, the visibility as a "Q7R.VisibilityKind" object (an
// empty array sets "Public", value 0), the owning namespace through the
// reflective table (read-only on both sides). The separator is
// never the binding's: "separator" asks the library, and
// "getQualifiedNameWithSeperator" (the name scripts call it by) passes the
// caller's text through.
#include "bindings.h"

#include <q7r_bx/core/registration.h>

namespace Q7R::bx {

namespace {

using Imm = ImmutableNamedElement;
using Mut = NamedElement;

using P = frame::Own<MetaclassId::NamedElement>;

/// "separator" is an instance method of the host class over the library's
/// static query: the object is taken and not needed.
template <class Self>
String separatorOf(Self /*object*/) {
    return Imm::separator();
}

template <class Self>
void addRows(frame::Rows<Self>& rows) {
    rows.opening()
        .method("getQualifiedNameWithSeperator", &Imm::getQualifiedNameWithSeperator, 0, "seperator")
        .method("allNamespaces", &Imm::allNamespaces)
        .method("isDistinguishableFrom", &Imm::isDistinguishableFrom, 0, "n, ns")
        .selfFunction("separator", &separatorOf<Self>)
        .getMetaType()
        .value(P::row("QualifiedName"), &Self::getQualifiedName)
        .value(P::row("Name"), &Self::getName, &Mut::setName)
        .value(P::row("Visibility"), &Self::getVisibility, &Mut::setVisibility)
        .reference(P::row("Namespace"))
        .casts();
}

} // namespace

Q7RBX_BINDING_ONE_TABLE(NamedElement, addRows)

} // namespace Q7R::bx
