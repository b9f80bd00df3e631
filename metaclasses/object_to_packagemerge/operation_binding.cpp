// metaclasses/object_to_packagemerge/operation_binding.cpp - "Q7R.ImmutableOperation",
// "Q7R.Operation" and "Q7R.OperationMetaProperty": the registration tables.
//
// Seven properties collide with inherited names and take the long form
// ("q7R_Operation_Lower"); their accessors keep the plain names. The value
// properties go through typed members, the reference properties through the
// introspective table; everything else about them is the library's table.
#include "bindings.h"

#include <q7r_bx/core/registration.h>

namespace Q7R::bx {

namespace {

using Imm = ImmutableOperation;
using Mut = Operation;
using P = frame::Own<MetaclassId::Operation>;

constexpr frame::PropertyRow kReferences[] = {
    P::row("Class"),
    P::row("Datatype"),
    P::row("Q7R_Operation_RaisedException"),
    P::row("RedefinedOperation"),
    P::row("Q7R_Operation_Type"),
    P::row("Q7R_Operation_OwnedParameter"),
    P::row("Precondition"),
    P::row("Postcondition"),
    P::row("BodyCondition"),
};

/// "getMetaType" and the own properties (the immutable side ignores the
/// setters).
template <class Self>
frame::Rows<Self>& addProperties(frame::Rows<Self>& rows) {
    return rows.getMetaType()
        .value(P::row("IsQuery"), &Self::isQuery, &Mut::setIsQuery)
        .value(P::row("Q7R_Operation_IsOrdered"), &Self::isOrdered, &Mut::setIsOrdered)
        .value(P::row("Q7R_Operation_IsUnique"), &Self::isUnique, &Mut::setIsUnique)
        .value(P::row("Q7R_Operation_Lower"), &Self::getLower, &Mut::setLower)
        .value(P::row("Q7R_Operation_Upper"), &Self::getUpper, &Mut::setUpper)
        .references(kReferences);
}

} // namespace

void OperationBinding::initializeImmutable(frame::Rows<Imm>& rows) {
    rows.opening(frame::kWithIsvalid)
        .method("isConsistentWith", &Imm::isConsistentWith)
        .method("returnResult", &Imm::returnResult);
    addProperties(rows).standardSet(frame::TypeByteSize::With).standardClosing();
}

void OperationBinding::initializeMutable(frame::Rows<Mut>& rows) {
    rows.opening(frame::kWithIsvalid)
        .standardSet(frame::TypeByteSize::With)
        .method("isConsistentWith", &Imm::isConsistentWith, 0, "redefinee")
        .method("returnResult", &Imm::returnResult);
    addProperties(rows).standardClosing();
}

Q7RBX_BINDING_REGISTRATION(Operation)

} // namespace Q7R::bx
