// platform/q7r/include/q7r/typed_members.h - typed member functions of
// particular metaclasses (declarations), mixed into the references of the
// class and of every subclass. Bodies: typed_members_impl.h.
//
// Each is a thin accessor or small query over the generic object model; new
// ones are added here as the bindings need them.
#pragma once

#include <q7r/kinds.h>

#include <vector>

namespace Q7R {
namespace internal {

// ---- Model: deviants, transactions, undo/redo (read side) ----
template <class Self, class Next>
struct ImmutableMembers<MetaclassId::Model, Self, Next> : Next {
    /// The named deviant of this model, created when it does not exist yet.
    Self createDeviantWithName(const String& name) const;
    Self getRootDeviant() const;
    /// Change level of the state the model shows (0 before any commit).
    Integer getCurrentChangeLevel() const;
    Integer getDefaultMaximumUndoStackLength() const;
    Integer getMaximumUndoStackLength() const;
    Integer getUndoStackLength() const;
    Integer getRedoStackLength() const;
    /// Entries by position, 0 = the most recent (the one undo/redo acts on next).
    Integer getUndoChangeLevelAt(Integer n) const;
    Integer getRedoChangeLevelAt(Integer n) const;
    String getUndoNameAt(Integer n) const;
    String getRedoNameAt(Integer n) const;
    /// Whether this deviant holds states of its own (false for the root).
    Boolean hasObjectsDeviatingFromRoot() const;
    /// The objects with states of their own in this deviant (a snapshot).
    ImmutableSequence<ImmutableClassObject> getObjectsDeviatingFromRoot() const;
    ImmutableMetaModel getMetaModel() const;
    String getUri() const;
    /// Whether a transaction is open on the model.
    Boolean isInTransaction() const;
    /// Name of this deviant ("" for the root).
    String getDeviantName() const;
    /// Every object of the model that exists in this deviant, in the model's
    /// object order (creation order unless setObjectIndex moved one).
    std::vector<ImmutableObject> allObjects() const;
};

// ---- Model: changes ----
template <class Self, class Next>
struct MutableMembers<MetaclassId::Model, Self, Next> : Next {
    Self createDeviantWithName(const String& name) const;
    Self getRootDeviant() const;
    void beginTransaction() const;
    void beginTransaction(const String& name) const;
    void commitTransaction() const;
    void cancelTransaction() const;
    void undo() const;
    void redo() const;
    void undoToChangeLevel(Integer level) const;
    void redoToChangeLevel(Integer level) const;
    void setMaximumUndoStackLength(Integer length) const;
    void clearUndoStack() const;
    void clearRedoStack() const;
    /// Copies this deviant's own states into the root and drops them here.
    void assignToRoot() const;
    /// Drops this deviant's own states: it shows the root again.
    void syncFromRoot() const;
    void removeDeviantWithName(const String& name) const;
    void setUri(const String& uri) const;
    ClassObject toMutable(const ImmutableClassObject& object) const;
    /// Moves an object to a position in the model's object order.
    void setObjectIndex(const ClassObject& object, Integer index) const;
    /// A new object of a metaclass (abstract ones too), existing in this
    /// deviant only; it joins the model's open transaction if there is one.
    Object createObject(MetaclassId metaclass) const;
    template <class T>
    T create() const {
        return narrowCastImpl<T>(createObject(T::kMetaclass));
    }
};

// ---- NamedElement ----
template <class Self, class Next>
struct ImmutableMembers<MetaclassId::NamedElement, Self, Next> : Next {
    String getName() const;
    Boolean hasName() const;
    VisibilityKind getVisibility() const;
    /// Names of the enclosing namespaces and this element, joined by "::".
    String getQualifiedName() const;
    String getQualifiedNameWithSeperator(const String& separator) const;
    static String separator() { return String("::"); }
};

template <class Self, class Next>
struct MutableMembers<MetaclassId::NamedElement, Self, Next> : Next {
    void setName(const String& name) const;
    void setVisibility(const VisibilityKind& kind) const;
};

// ---- ClassObject: reflective access by property name ----
template <class Self, class Next>
struct ImmutableMembers<MetaclassId::ClassObject, Self, Next> : Next {
    ImmutableClass getMetaClass() const;
    Boolean has(const String& name) const;
    Boolean has(const ImmutableProperty& property) const;
    /// The single value of a reference property (null when unset).
    ImmutableObject getOne(const String& name) const;
    /// The values of a property as text (references by their toString).
    std::vector<String> getValuesAsText(const String& name) const;
    /// The owning model.
    ImmutableModel getModelOf() const;
};

template <class Self, class Next>
struct MutableMembers<MetaclassId::ClassObject, Self, Next> : Next {
    /// Sets a single-valued property or appends to a multi-valued one.
    void setOrAdd(const String& name, const Object& value) const;
    void setOrAdd(const ImmutableProperty& property, const Object& value) const;
    void remove(const String& name) const;
    void remove(const ImmutableProperty& property) const;
    /// Removes one value of a multi-valued reference property.
    void removeOne(const String& name, const Object& value) const;
    /// Sets a value property from text ("true", "42", "*", "Public", ...).
    void setValueFromText(const String& name, const String& text) const;
};

} // namespace internal
} // namespace Q7R
