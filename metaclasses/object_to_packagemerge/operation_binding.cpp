// metaclasses/object_to_packagemerge/operation_binding.cpp - "Q7R.ImmutableOperation",
// "Q7R.Operation" and "Q7R.OperationMetaProperty": the registration tables.
//
// Seven properties collide with inherited names and take the long form
// ("q7R_Operation_Lower"); their accessors keep the plain names. Value
// properties 1-5 go through typed members, reference properties 6-14
// through the introspective table at their meta-property index.
#include "bindings.h"

#include <q7rbx/package.h>

namespace Q7R::bx {

namespace {

using Imm = ImmutableOperation;
using Mut = Operation;
using frame::kDefining;
using frame::kHas;
using frame::kLongName;
using frame::kMany;

// Value properties 1 to 5 (has / remove at their introspective index).
const frame::ValueRow kIsQuery = {"isQuery", "isQuery", "IsQuery", 0};
const frame::ValueRow kIsOrdered = {"q7R_Operation_IsOrdered", "isOrdered", "IsOrdered", 0, kLongName};
const frame::ValueRow kIsUnique = {"q7R_Operation_IsUnique", "isUnique", "IsUnique", 0, kLongName};
const frame::ValueRow kLower = {"q7R_Operation_Lower", "getLower", "Lower", 4, kLongName};
const frame::ValueRow kUpper = {"q7R_Operation_Upper", "getUpper", "Upper", 5, kLongName};

// Reference properties 6 to 14, in registration order.
const frame::ReferenceRow kReferences[] = {
    {"class", "Class", 6, "Q7R.ImmutableClass", "Q7R.Class", kHas},
    {"datatype", "Datatype", 7, "Q7R.ImmutableDataType", "Q7R.DataType", kHas},
    {"q7R_Operation_RaisedException", "RaisedExceptions", 8, "Q7R.ImmutableSequenceOfImmutableType",
     "Q7R.SequenceOfType", kMany},
    {"redefinedOperation", "RedefinedOperations", 9, "Q7R.ImmutableSequenceOfImmutableOperation",
     "Q7R.SequenceOfOperation", kMany},
    {"q7R_Operation_Type", "Type", 10, "Q7R.ImmutableType", "Q7R.Type", kHas, kLongName},
    {"q7R_Operation_OwnedParameter", "OwnedParameters", 11, "Q7R.ImmutableSequenceOfImmutableParameter",
     "Q7R.SequenceOfParameter", kMany},
    {"precondition", "Preconditions", 12, "Q7R.ImmutableSequenceOfImmutableConstraint", "Q7R.SequenceOfConstraint",
     kMany},
    {"postcondition", "Postconditions", 13, "Q7R.ImmutableSequenceOfImmutableConstraint", "Q7R.SequenceOfConstraint",
     kMany},
    {"bodyCondition", "BodyCondition", 14, "Q7R.ImmutableConstraint", "Q7R.Constraint", kHas},
};

using CloneInModel = Mut (Imm::*)(const Model&) const;
using CloneInModelKind = Mut (Imm::*)(const Model&, const CloneKind&) const;
using CloneTo = void (Imm::*)(const Mut&) const;
using CloneToKind = void (Imm::*)(const Mut&, const CloneKind&) const;

/// The clone rows, in the order both classes register them.
template <class Self>
frame::Rows<Self>& addClones(frame::Rows<Self>& rows) {
    return rows.method("clone", static_cast<CloneInModel>(&Imm::clone))
        .method("clone", static_cast<CloneInModelKind>(&Imm::clone))
        .method("cloneTo", static_cast<CloneTo>(&Imm::cloneTo))
        .method("cloneTo", static_cast<CloneToKind>(&Imm::cloneTo));
}

/// The own operations, "getMetaType" and properties 1 to 14 (the immutable
/// side ignores the setters).
template <class Self>
frame::Rows<Self>& addProperties(frame::Rows<Self>& rows) {
    return rows.getMetaType()
        .value(kIsQuery, &Self::isQuery, &Mut::setIsQuery)
        .value(kIsOrdered, &Self::isOrdered, &Mut::setIsOrdered)
        .value(kIsUnique, &Self::isUnique, &Mut::setIsUnique)
        .value(kLower, &Self::getLower, &Mut::setLower)
        .value(kUpper, &Self::getUpper, &Mut::setUpper)
        .references(kReferences);
}

} // namespace

void OperationBinding::initializeImmutable(frame::Rows<Imm>& rows) {
    rows.opening(frame::kWithIsvalid)
        .method("isConsistentWith", &Imm::isConsistentWith)
        .method("returnResult", &Imm::returnResult);
    addProperties(rows);
    addClones(rows)
        .method("getByteSize", &Imm::getByteSize)
        .function("getInterfaceByteSize", &Imm::getInterfaceByteSize)
        .function("getTypeByteSize", &Imm::getTypeByteSize)
        .method("asDeviant", &Imm::asDeviant, 0, "deviant")
        .casts();
}

void OperationBinding::initializeMutable(frame::Rows<Mut>& rows) {
    rows.opening(frame::kWithIsvalid);
    addClones(rows)
        .method("destroy", &Mut::destroy)
        .function("getInterfaceByteSize", &Mut::getInterfaceByteSize)
        .function("getTypeByteSize", &Mut::getTypeByteSize, kDefining)
        .method("asDeviant", &Mut::asDeviant, 0, "deviant")
        .method("isConsistentWith", &Imm::isConsistentWith, 0, "redefinee")
        .method("returnResult", &Imm::returnResult);
    addProperties(rows).casts().asImmutable<Imm>();
}

Q7RBX_BINDING_REGISTRATION(Operation)

} // namespace Q7R::bx
