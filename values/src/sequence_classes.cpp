// values/src/sequence_classes.cpp - the class infos of the value sequence and
// iterator host classes and their registration.
#include <q7r_bx/values/sequence_classes.h>

#include <q7r_bx/values/sequence_methods.h>

namespace Q7R::bx {

namespace {

using Role = ValueSequenceClassInfo::Role;

// Both tests hold for ImmutableIterator, so code that picks one of several cases by role must ask
// isIterator first.
bool isIterator(Role role) { return role == Role::Iterator || role == Role::ImmutableIterator; }
bool isReadOnly(Role role) { return role == Role::ImmutableSequence || role == Role::ImmutableIterator; }

// The switch has no default; a value outside the four roles ends in the empty text below.
const char* infoName(const ElementNames& n, Role role) {
    switch (role) {
    case Role::Sequence: return n.mutableInfoName;
    case Role::ImmutableSequence: return n.immutableInfoName;
    case Role::Iterator: return n.iteratorInfoName;
    case Role::ImmutableIterator: return n.immutableIteratorInfoName;
    }
    return "";
}

const char* description(const ElementNames& n, Role role) {
    switch (role) {
    case Role::Sequence: return n.mutableDescription;
    case Role::ImmutableSequence: return n.immutableDescription;
    case Role::Iterator: return n.iteratorDescription;
    case Role::ImmutableIterator: return n.immutableIteratorDescription;
    }
    return "";
}

} // namespace

// The base class is constructed before row_ and role_, so the names are taken from the parameters
// and not from the members.
ValueSequenceClassInfo::ValueSequenceClassInfo(const ValueClassRow& row, Role role)
    : ClassMetaData(infoName(*row.names, role), description(*row.names, role)), row_(row), role_(role) {}

// Fills context_ completely before the methods are added, because each method created by
// addValueSequenceMethods is given this context to find its class names and its kind.
void ValueSequenceClassInfo::initializeClass(vplx::PLXClass* cls, const vplx::PLXClient*) {
    const ElementNames& n = *row_.names;
    const bool readOnly = isReadOnly(role_);
    const char* sequence = readOnly ? n.immutableClass : n.mutableClass;
    const char* iterator = readOnly ? n.immutableIteratorClass : n.iteratorClass;
    context_.kind = row_.kind;
    // An iterator class is its own class under the iterator name, but sequenceName below still
    // names the sequence class of the same mutability.
    context_.ownName = vplx::PLXNameID(isIterator(role_) ? iterator : sequence);
    context_.sequenceName = vplx::PLXNameID(sequence);
    context_.readName = context_.sequenceName;
    context_.iteratorName = vplx::PLXNameID(iterator);
    // Both iterator classes are entered whatever the role, since ValueFamily::iteratorFromHost
    // accepts an iterator of either one.
    context_.elementIterators[0] = vplx::PLXNameID(n.iteratorClass);
    context_.elementIterators[1] = vplx::PLXNameID(n.immutableIteratorClass);
    context_.iteratorImmutable = row_.iteratorImmutable[readOnly ? 1 : 0];
    // Sequences made by the make methods are named after the changeable class, in a read-only
    // class too.
    context_.madeName = n.mutableClass;
    context_.readOnly = readOnly;
    const SignatureNames names{sequence, sequence, row_.hostType, iterator, iterator, iterator};
    // The iterator test comes first: ImmutableIterator is read-only as well and would otherwise
    // get the methods of a sequence. Both iterator roles share one set.
    const SequenceSet set = isIterator(role_) ? SequenceSet::Iterator
                          : readOnly          ? SequenceSet::ReadOnly
                                              : SequenceSet::Changeable;
    addValueSequenceMethods(cls, set, context_, names, row_.iteratorMethodTexts);
}

// A null package is allowed and registers the class globally.
void addClassInfo(vplx::PLXPackage* package, vplx::PLXClassInfo* info) {
    if (package != nullptr) package->addClass(info);
    else vplx::PLXClass::addGlobalClass(info);
}

// Registers two classes for a row, or four when it has iterator classes. Each info works out its
// names and method set from the same row and its own role.
void registerValueSequenceClasses(vplx::PLXPackage* package, const ValueClassRow& row) {
    addClassInfo(package, new ValueSequenceClassInfo(row, Role::Sequence));
    addClassInfo(package, new ValueSequenceClassInfo(row, Role::ImmutableSequence));
    if (row.hasIteratorClasses) {
        addClassInfo(package, new ValueSequenceClassInfo(row, Role::Iterator));
        addClassInfo(package, new ValueSequenceClassInfo(row, Role::ImmutableIterator));
    }
}

} // namespace Q7R::bx
