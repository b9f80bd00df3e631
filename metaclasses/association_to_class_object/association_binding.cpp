// metaclasses/association_to_class_object/association_binding.cpp -
// "Q7R.ImmutableAssociation", "Q7R.Association" and
// "Q7R.AssociationMetaProperty": the registration tables.
//
// The full standard set with "getTypeByteSize" (the one metaclass of its
// kind that offers it), the truth value isDerived and four multi-valued
// read-only properties; the end types are derived and carry the derived
// word.
#include "bindings.h"

#include <q7r_bx/metaclasses/exports.h>

#include <q7r_bx/core/registration.h>

namespace Q7R::bx {

namespace {

using Imm = ImmutableAssociation;
using Mut = Association;
using P = frame::Own<MetaclassId::Association>;

constexpr frame::PropertyRow kEnds[] = {
    P::row("OwnedEnd"),
    P::row("EndType").withWords(kDerivedPropertyAttributes),
    P::row("MemberEnd"),
    P::row("NavigableOwnedEnd"),
};

template <class Self>
frame::Rows<Self>& addProperties(frame::Rows<Self>& rows) {
    return rows.getMetaType().value(P::row("IsDerived"), &Self::isDerived, &Mut::setIsDerived).references(kEnds);
}

} // namespace

void AssociationBinding::initializeImmutable(frame::Rows<Imm>& rows) {
    rows.opening(frame::kWithIsvalid);
    addProperties(rows).standardSet(frame::TypeByteSize::With).standardClosing();
}

void AssociationBinding::initializeMutable(frame::Rows<Mut>& rows) {
    rows.opening(frame::kWithIsvalid).standardSet(frame::TypeByteSize::With);
    addProperties(rows).standardClosing();
}

void associationToHost(Association association, vplx::Slot& out, const vplx::PLXNameID& className) {
    objectToHost(std::move(association), out, className);
}

Q7RBX_BINDING_REGISTRATION(Association)

} // namespace Q7R::bx
