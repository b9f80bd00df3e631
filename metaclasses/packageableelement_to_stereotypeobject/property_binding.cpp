// metaclasses/packageableelement_to_stereotypeobject/property_binding.cpp -
// "Q7R.ImmutableProperty", "Q7R.Property" and "Q7R.PropertyMetaProperty":
// the registration tables.
//
// Four queries stand before "getMetaType" on both classes; "isNavigable" is
// a query only (no property, no setter). The five flags and the default are
// value properties over the library's typed members; the default's has and
// remove go through the property table as every reference accessor does.
// The identifier flag comes last, after the reference properties, and only
// "opposite" carries the long-name property word. "subsettingContext"
// hands its classifiers over through the Classifier binding's announcer.
#include "bindings.h"

#include <q7r_bx/metaclasses/exports.h>

#include <q7r_bx/core/registration.h>

namespace Q7R::bx {

namespace {

using Imm = ImmutableProperty;
using Mut = Property;
using P = frame::Own<MetaclassId::Property>;

constexpr frame::PropertyRow kReferences[] = {
    P::row("Class"),
    P::row("OwningAssociation"),
    P::row("RedefinedProperty"),
    P::row("SubsettedProperty"),
    P::row("Opposite").withWords(frame::kLongName),
    P::row("Datatype"),
    P::row("Association"),
};

/// The four queries, in the order both classes register them.
template <class Self>
frame::Rows<Self>& addQueries(frame::Rows<Self>& rows) {
    return rows.method("isConsistentWith", &Imm::isConsistentWith, 0, "redefinee")
        .template announcedQuery<&Imm::subsettingContext, &immutableSequenceOfImmutableClassifierToHost>(
            "subsettingContext")
        .method("isNavigable", &Imm::isNavigable)
        .method("isAttribute", &Imm::isAttribute, 0, "p");
}

} // namespace

void PropertyBinding::initializeImmutable(frame::Rows<Imm>& rows) {
    rows.opening();
    addQueries(rows)
        .getMetaType()
        .value(P::row("IsReadOnly"), &Imm::isReadOnly)
        .value(P::row("Default"), &Imm::getDefault)
        .value(P::row("IsComposite"), &Imm::isComposite)
        .value(P::row("IsDerived"), &Imm::isDerived)
        .value(P::row("IsDerivedUnion"), &Imm::isDerivedUnion)
        .references(kReferences)
        .value(P::row("IsID"), &Imm::isID)
        .casts();
}

void PropertyBinding::initializeMutable(frame::Rows<Mut>& rows) {
    rows.opening();
    addQueries(rows)
        .getMetaType()
        .value(P::row("IsReadOnly"), &Mut::isReadOnly, &Mut::setIsReadOnly)
        .value(P::row("Default"), &Mut::getDefault, &Mut::setDefault)
        .value(P::row("IsComposite"), &Mut::isComposite, &Mut::setIsComposite)
        .value(P::row("IsDerived"), &Mut::isDerived, &Mut::setIsDerived)
        .value(P::row("IsDerivedUnion"), &Mut::isDerivedUnion, &Mut::setIsDerivedUnion)
        .references(kReferences)
        .value(P::row("IsID"), &Mut::isID, &Mut::setIsID)
        .casts();
}

Q7RBX_BINDING_REGISTRATION(Property)

} // namespace Q7R::bx
