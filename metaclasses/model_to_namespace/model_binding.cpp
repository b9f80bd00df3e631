// metaclasses/model_to_namespace/model_binding.cpp - "Q7R.ImmutableModel",
// "Q7R.Model" and "Q7R.ModelMetaProperty": the registration tables.
//
// Both classes share the read-only queries (registered twice, with argument
// names only on the mutable side); the changes of a model (transactions,
// undo and redo, deviant removal and synchronisation, the factory setter)
// exist on "Q7R.Model" only. The two deviant methods sit right after
// "MetaProperty" on the mutable class and just before "cast" on the
// immutable one. "q7R_Model_Uri" has a getter only, on both sides: a model's
// URI is not set from the host.
#include "bindings.h"

#include <q7r_bx/core/registration.h>

namespace Q7R::bx {

namespace {

using Imm = ImmutableModel;
using Mut = Model;

using P = frame::Own<MetaclassId::Model>;
// "getUnparented": the one accessor not in the plural.
constexpr frame::PropertyRow kUnparented = P::row("Unparented").withAccessor("Unparented");

template <class Self>
void addDeviantLookups(frame::Rows<Self>& rows) {
    rows.method("createDeviantWithName", &Self::createDeviantWithName, 0, "deviantName")
        .method("getRootDeviant", &Self::getRootDeviant);
}

/// The change level and the undo and redo stacks, read side.
template <class Self>
void addStackQueries(frame::Rows<Self>& rows) {
    rows.method("getCurrentChangeLevel", &Self::getCurrentChangeLevel)
        .method("getDefaultMaximumUndoStackLength", &Self::getDefaultMaximumUndoStackLength)
        .method("getMaximumUndoStackLength", &Self::getMaximumUndoStackLength)
        .method("getUndoStackLength", &Self::getUndoStackLength)
        .method("getRedoStackLength", &Self::getRedoStackLength)
        .method("getUndoChangeLevelAt", &Self::getUndoChangeLevelAt, 0, frame::mutableNames<Self>("aN"))
        .method("getRedoChangeLevelAt", &Self::getRedoChangeLevelAt, 0, frame::mutableNames<Self>("aN"))
        .method("getUndoNameAt", &Self::getUndoNameAt, 0, frame::mutableNames<Self>("aN"))
        .method("getRedoNameAt", &Self::getRedoNameAt, 0, frame::mutableNames<Self>("aN"));
}

template <class Self>
void addDeviationQueries(frame::Rows<Self>& rows) {
    rows.method("hasObjectsDeviatingFromRoot", &Self::hasObjectsDeviatingFromRoot)
        .method("getObjectsDeviatingFromRoot", &Self::getObjectsDeviatingFromRoot);
}

/// "getMetaModel", "getMetaClass" (sealed), "getMetaType",
/// then the three properties.
template <class Self>
void addDescriptionAndProperties(frame::Rows<Self>& rows) {
    rows.method("getMetaModel", &Self::getMetaModel)
        .getMetaClass(frame::kSealed)
        .getMetaType()
        .reference(kUnparented)
        .reference(P::row("Factory"))
        .value(P::row("Q7R_Model_Uri"), &Self::getUri);
}

} // namespace

void ModelBinding::initializeImmutable(frame::Rows<Imm>& rows) {
    rows.opening();
    addStackQueries(rows);
    addDeviationQueries(rows);
    addDescriptionAndProperties(rows);
    addDeviantLookups(rows);
    rows.casts();
}

void ModelBinding::initializeMutable(frame::Rows<Mut>& rows) {
    using BeginNamed = void (Mut::*)(const String&) const;
    using BeginUnnamed = void (Mut::*)() const;
    rows.opening();
    addDeviantLookups(rows);
    rows.method("beginTransaction", static_cast<BeginNamed>(&Mut::beginTransaction), 0, "aName")
        .method("beginTransaction", static_cast<BeginUnnamed>(&Mut::beginTransaction))
        .method("commitTransaction", &Mut::commitTransaction)
        .method("cancelTransaction", &Mut::cancelTransaction)
        .method("undo", &Mut::undo)
        .method("undoToChangeLevel", &Mut::undoToChangeLevel, 0, "aTransactonId")
        .method("redo", &Mut::redo)
        .method("redoToChangeLevel", &Mut::redoToChangeLevel, 0, "aTransactonId");
    addStackQueries(rows);
    rows.method("setMaximumUndoStackLength", &Mut::setMaximumUndoStackLength, 0, "aLength")
        .method("clearUndoStack", &Mut::clearUndoStack)
        .method("clearRedoStack", &Mut::clearRedoStack)
        .method("assignToRoot", &Mut::assignToRoot)
        .method("syncFromRoot", &Mut::syncFromRoot)
        .method("getDeviantName", &Mut::getDeviantName)
        .method("removeDeviantWithName", &Mut::removeDeviantWithName, 0, "aDeviantName");
    addDeviationQueries(rows);
    rows.method("toMutable", &Mut::toMutable, 0, "obj").method("setObjectIndex", &Mut::setObjectIndex, 0, "val, index");
    addDescriptionAndProperties(rows);
    rows.casts();
}

Q7RBX_BINDING_REGISTRATION(Model)

} // namespace Q7R::bx
