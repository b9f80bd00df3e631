// metaclasses/object_to_packagemerge/operation_binding.cpp - "Q7R.ImmutableOperation",
// "Q7R.Operation" and "Q7R.OperationMetaProperty": the registration tables.
//
// Seven properties collide with inherited names and take the long form
// ("q7R_Operation_Lower"); their accessors keep the plain names. Value
// properties 1-5 go through typed members, reference properties 6-14
// through the introspective table at their meta-property index.
#include "bindings.h"
#include "library_gaps.h"

#include <q7rbx/package.h>

namespace Q7R::bx {

namespace {

using Imm = ImmutableOperation;
using Mut = Operation;

constexpr std::uint32_t kDefining = 512u;
constexpr frame::PropertyAttributes kLongName = 2048u;

// Reference properties 6 to 14, in registration order.
const frame::ReferenceRow kReferences[] = {
    {"class", "Class", 6, "Q7R.ImmutableClass", "Q7R.Class", false, true},
    {"datatype", "Datatype", 7, "Q7R.ImmutableDataType", "Q7R.DataType", false, true},
    {"q7R_Operation_RaisedException", "RaisedException", 8, "Q7R.ImmutableSequenceOfImmutableType",
     "Q7R.SequenceOfType", true, false},
    {"redefinedOperation", "RedefinedOperation", 9, "Q7R.ImmutableSequenceOfImmutableOperation",
     "Q7R.SequenceOfOperation", true, false},
    {"q7R_Operation_Type", "Type", 10, "Q7R.ImmutableType", "Q7R.Type", false, true, kLongName},
    {"q7R_Operation_OwnedParameter", "OwnedParameter", 11, "Q7R.ImmutableSequenceOfImmutableParameter",
     "Q7R.SequenceOfParameter", true, false},
    {"precondition", "Precondition", 12, "Q7R.ImmutableSequenceOfImmutableConstraint", "Q7R.SequenceOfConstraint",
     true, false},
    {"postcondition", "Postcondition", 13, "Q7R.ImmutableSequenceOfImmutableConstraint", "Q7R.SequenceOfConstraint",
     true, false},
    {"bodyCondition", "BodyCondition", 14, "Q7R.ImmutableConstraint", "Q7R.Constraint", false, true},
};

using CloneInModel = Mut (Imm::*)(const Model&) const;
using CloneInModelKind = Mut (Imm::*)(const Model&, const CloneKind&) const;
using CloneTo = void (Imm::*)(const Mut&) const;
using CloneToKind = void (Imm::*)(const Mut&, const CloneKind&) const;

Boolean isConsistentWithOfOperation(Mut self, ImmutableRedefinableElement redefinee) {
    return gaps::operationIsConsistentWith(self, redefinee);
}
ImmutableSequence<ImmutableParameter> returnResultOfOperation(Mut self) { return gaps::operationReturnResult(self); }

template <class Self>
void addReferences(frame::Rows<Self>& rows) {
    for (const frame::ReferenceRow& row : kReferences) rows.reference(row);
}

} // namespace

void OperationBinding::initializeImmutable(frame::Rows<Imm>& rows) {
    rows.superclasses()
        .constructor()
        .isvalid()
        .metaClass()
        .metaProperty()
        .selfFunction("isConsistentWith", &gaps::operationIsConsistentWith)
        .selfFunction("returnResult", &gaps::operationReturnResult)
        .getMetaType()
        .method("isQuery", &Imm::isQuery, kDefining)
        .valueProperty("isQuery", &Imm::isQuery)
        .method("isOrdered", &Imm::isOrdered, kDefining)
        .valueProperty("q7R_Operation_IsOrdered", &Imm::isOrdered, kLongName)
        .method("isUnique", &Imm::isUnique, kDefining)
        .valueProperty("q7R_Operation_IsUnique", &Imm::isUnique, kLongName)
        .has("hasLower", 4)
        .method("getLower", &Imm::getLower, kDefining)
        .valueProperty("q7R_Operation_Lower", &Imm::getLower, kLongName)
        .has("hasUpper", 5)
        .method("getUpper", &Imm::getUpper, kDefining)
        .valueProperty("q7R_Operation_Upper", &Imm::getUpper, kLongName);
    addReferences(rows);
    rows.method("clone", static_cast<CloneInModel>(&Imm::clone))
        .method("clone", static_cast<CloneInModelKind>(&Imm::clone))
        .method("cloneTo", static_cast<CloneTo>(&Imm::cloneTo))
        .method("cloneTo", static_cast<CloneToKind>(&Imm::cloneTo))
        .method("getByteSize", &Imm::getByteSize)
        .function("getInterfaceByteSize", &Imm::getInterfaceByteSize)
        .function("getTypeByteSize", &Imm::getTypeByteSize)
        .method("asDeviant", &Imm::asDeviant, 0, "deviant")
        .casts();
}

void OperationBinding::initializeMutable(frame::Rows<Mut>& rows) {
    rows.superclasses()
        .constructor()
        .isvalid()
        .metaClass()
        .metaProperty()
        .method("clone", static_cast<CloneInModel>(&Imm::clone))
        .method("clone", static_cast<CloneInModelKind>(&Imm::clone))
        .method("cloneTo", static_cast<CloneTo>(&Imm::cloneTo))
        .method("cloneTo", static_cast<CloneToKind>(&Imm::cloneTo))
        .method("destroy", &Mut::destroy)
        .function("getInterfaceByteSize", &Mut::getInterfaceByteSize)
        .function("getTypeByteSize", &Mut::getTypeByteSize, kDefining)
        .method("asDeviant", &Mut::asDeviant, 0, "deviant")
        .selfFunction("isConsistentWith", &isConsistentWithOfOperation, 0, "redefinee")
        .selfFunction("returnResult", &returnResultOfOperation)
        .getMetaType()
        .method("setIsQuery", &Mut::setIsQuery, kDefining, "value")
        .method("isQuery", &Mut::isQuery, kDefining)
        .valueProperty("isQuery", &Mut::isQuery, &Mut::setIsQuery)
        .method("setIsOrdered", &Mut::setIsOrdered, kDefining, "value")
        .method("isOrdered", &Mut::isOrdered, kDefining)
        .valueProperty("q7R_Operation_IsOrdered", &Mut::isOrdered, &Mut::setIsOrdered, kLongName)
        .method("setIsUnique", &Mut::setIsUnique, kDefining, "value")
        .method("isUnique", &Mut::isUnique, kDefining)
        .valueProperty("q7R_Operation_IsUnique", &Mut::isUnique, &Mut::setIsUnique, kLongName)
        .has("hasLower", 4)
        .remove("removeLower", 4)
        .method("setLower", &Mut::setLower, kDefining, "value")
        .method("getLower", &Mut::getLower, kDefining)
        .valueProperty("q7R_Operation_Lower", &Mut::getLower, &Mut::setLower, kLongName)
        .has("hasUpper", 5)
        .remove("removeUpper", 5)
        .method("setUpper", &Mut::setUpper, kDefining, "value")
        .method("getUpper", &Mut::getUpper, kDefining)
        .valueProperty("q7R_Operation_Upper", &Mut::getUpper, &Mut::setUpper, kLongName);
    addReferences(rows);
    rows.casts().asImmutable<Imm>();
}

Q7RBX_DEFINE_REGISTRATION(Operation)

} // namespace Q7R::bx
