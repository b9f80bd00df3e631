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

#include <q7rbx/package.h>

namespace Q7R::bx {

namespace {

using Imm = ImmutableModel;
using Mut = Model;

constexpr std::uint32_t kSealed = 2u;
constexpr std::uint32_t kDefining = 512u;
constexpr frame::PropertyAttributes kLongName = 2048u;

const frame::ReferenceRow kFactory = {"factory", "Factory", 2, "Q7R.ImmutableFactoryObject", "Q7R.FactoryObject",
                                      false, true};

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
        .method("getUndoChangeLevelAt", &Self::getUndoChangeLevelAt, 0, mutableNames<Self>("aN"))
        .method("getRedoChangeLevelAt", &Self::getRedoChangeLevelAt, 0, mutableNames<Self>("aN"))
        .method("getUndoNameAt", &Self::getUndoNameAt, 0, mutableNames<Self>("aN"))
        .method("getRedoNameAt", &Self::getRedoNameAt, 0, mutableNames<Self>("aN"));
}

template <class Self>
void addDeviationQueries(frame::Rows<Self>& rows) {
    rows.method("hasObjectsDeviatingFromRoot", &Self::hasObjectsDeviatingFromRoot)
        .selfFunction("getObjectsDeviatingFromRoot", +[](Self self) {
            return results::nonNull(results::object(self).getObjectsDeviatingFromRoot());
        });
}

/// "getMetaModel", "getMetaClass" (its object declared as a class object of
/// the class's side), "getMetaType", then the three properties.
template <class Self>
void addDescriptionAndProperties(frame::Rows<Self>& rows) {
    constexpr bool kMutable = Self::kIsMutable;
    using ClassObjectSide = std::conditional_t<kMutable, ClassObject, ImmutableClassObject>;
    rows.method("getMetaModel", &Self::getMetaModel);
    addMethod<ClassObjectSide>(rows.hostClass(), "getMetaClass", &ImmutableClassObject::getMetaClass,
                               vplx::factory::MethodAttributes(kSealed));
    const char* unparented =
        kMutable ? "Q7R.ImmutableSequenceOfClassObject" : "Q7R.ImmutableSequenceOfImmutableClassObject";
    rows.getMetaType()
        .get("getUnparented", 1, unparented, true)
        .referenceProperty("unparented", 1, unparented, true, true)
        .reference(kFactory)
        .has("hasUri", 3)
        .method("getUri", &Self::getUri, kDefining)
        .valueProperty("q7R_Model_Uri", &Self::getUri, kLongName);
}

} // namespace

void ModelBinding::initializeImmutable(frame::Rows<Imm>& rows) {
    rows.superclasses().constructor().metaClass().metaProperty();
    addStackQueries(rows);
    addDeviationQueries(rows);
    addDescriptionAndProperties(rows);
    addDeviantLookups(rows);
    rows.casts();
}

void ModelBinding::initializeMutable(frame::Rows<Mut>& rows) {
    using BeginNamed = void (Mut::*)(const String&) const;
    using BeginUnnamed = void (Mut::*)() const;
    rows.superclasses().constructor().metaClass().metaProperty();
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

Q7RBX_MODEL_GROUP_REGISTRATION(Model)

} // namespace Q7R::bx
