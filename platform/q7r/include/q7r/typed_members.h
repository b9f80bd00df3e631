// platform/q7r/include/q7r/typed_members.h - typed member functions of
// particular metaclasses (declarations), mixed into the references of the
// class and of every subclass. Bodies: typed_members_impl.h.
//
// Each is a thin accessor or small query over the generic object model; new
// ones are added here as the bindings need them.
#pragma once

#include <q7r/kinds.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace Q7R {

class Argument;
class TestDefaultValue;

namespace internal {

// ---- Object: every reference ----
template <class Self, class Next>
struct ImmutableMembers<MetaclassId::Object, Self, Next> : Next {
    /// The object a text stands for, read in the context of this object: the
    /// text toString gives names this object; any other text raises
    /// ("fromString: no object for the text '<text>'").
    ImmutableObject fromString(const String& text) const;
};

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

// ---- value accessors generated from rows ----
// Q7R_VALUE(Type, getter, setter, "MetaName"): a typed getter in the
// immutable class and a setter in the mutable one. An unset value reads as
// the type's default (false, 0, the first literal, "") - Lower and Upper as 1.
// Q7R_SEQUENCE(ElementType, getter, "MetaName"): the live sequence over a
// multi-valued value property (read-only view from the immutable class).
#define Q7R_VALUE_ROWS_Element(V) V(PersistenceKind, getPersistence, setPersistence, "Persistence")
#define Q7R_VALUE_ROWS_MultiplicityElement(V)           \
    V(Boolean, isOrdered, setIsOrdered, "IsOrdered")     \
    V(Boolean, isUnique, setIsUnique, "IsUnique")        \
    V(Integer, getLower, setLower, "Lower")              \
    V(UnlimitedNatural, getUpper, setUpper, "Upper")
#define Q7R_VALUE_ROWS_Operation(V) V(Boolean, isQuery, setIsQuery, "IsQuery")
#define Q7R_VALUE_ROWS_PackageImport(V) V(VisibilityKind, getVisibility, setVisibility, "Visibility")
#define Q7R_VALUE_ROWS_PackageMerge(V) V(PackageMergeKind, getMergeType, setMergeType, "MergeType")
#define Q7R_VALUE_ROWS_ElementImport(V)                            \
    V(VisibilityKind, getVisibility, setVisibility, "Visibility")   \
    V(String, getAlias, setAlias, "Alias")
#define Q7R_VALUE_ROWS_ExtensionEnd(V) V(Boolean, isRequired, setIsRequired, "IsRequired")
#define Q7R_VALUE_ROWS_Association(V) V(Boolean, isDerived, setIsDerived, "IsDerived")
#define Q7R_VALUE_ROWS_Comment(V) V(String, getBody, setBody, "Body")
#define Q7R_VALUE_ROWS_Class(V) V(Boolean, isAbstract, setIsAbstract, "IsAbstract")
#define Q7R_VALUE_ROWS_Property(V)                              \
    V(Boolean, isReadOnly, setIsReadOnly, "IsReadOnly")          \
    V(String, getDefault, setDefault, "Default")                 \
    V(Boolean, isComposite, setIsComposite, "IsComposite")       \
    V(Boolean, isDerived, setIsDerived, "IsDerived")             \
    V(Boolean, isDerivedUnion, setIsDerivedUnion, "IsDerivedUnion") \
    V(Boolean, isID, setIsID, "IsID")
#define Q7R_VALUE_ROWS_Parameter(V)                                   \
    V(String, getDefault, setDefault, "Default")                       \
    V(ParameterDirectionKind, getDirection, setDirection, "Direction")
#define Q7R_VALUE_ROWS_Package(V) V(String, getUri, setUri, "Uri")
#define Q7R_SEQUENCE_ROWS_OpaqueExpression(S) S(String, getBodies, "Body") S(String, getLanguages, "Language")

// Q7R_REFERENCE(ImmutableType, MutableType, getter, setter, "MetaName"): a
// single-valued reference property (null when unset).
// Q7R_REFERENCES(ImmutableElem, MutableElem, getter, "MetaName"): the live
// sequence of a multi-valued reference property.
#define Q7R_REFERENCE_ROWS_TypedElement(R) R(ImmutableType, Type, getType, setType, "Type")
#define Q7R_REFERENCES_ROWS_Class(S)                                              \
    S(ImmutableProperty, Property, getOwnedAttributes, "OwnedAttribute")          \
    S(ImmutableOperation, Operation, getOwnedOperations, "OwnedOperation")        \
    S(ImmutableClass, Class, getSuperClasses, "SuperClass")
#define Q7R_REFERENCES_ROWS_Classifier(S) S(ImmutableClassifier, Classifier, getGenerals, "General")
#define Q7R_REFERENCES_ROWS_Package(S) S(ImmutablePackageableElement, PackageableElement, getPackagedElements, "PackagedElement")
#define Q7R_REFERENCES_ROWS_Enumeration(S) S(ImmutableEnumerationLiteral, EnumerationLiteral, getOwnedLiterals, "OwnedLiteral")
#define Q7R_REFERENCES_ROWS_Operation(S) S(ImmutableParameter, Parameter, getOwnedParameters, "OwnedParameter")

template <class T, class R>
T readReference(const R& ref, const char* metaName);
template <class R>
void writeReference(const R& ref, const char* metaName, const ImmutableObject& value);
template <class T, class R>
Sequence<T> referenceSequence(const R& ref, const char* metaName, bool readOnly);

/// T, made dependent on Self so that a member naming a reference class
/// defined later in the table is checked only where it is used. Through a
/// class member: an alias that ignores a parameter is not dependent on it
/// for every compiler.
template <class T, class Self>
struct LaterType {
    using type = T;
};
template <class T, class Self>
using Later = typename LaterType<T, Self>::type;

#define Q7R_DECLARE_REF_GETTER(IT, MT, getter, setter, name) \
    Later<IT, Self> getter() const { return readReference<Later<IT, Self>>(static_cast<const Self&>(*this), name); }
#define Q7R_DECLARE_REF_MUTABLE(IT, MT, getter, setter, name)                                                      \
    Later<MT, Self> getter() const { return readReference<Later<MT, Self>>(static_cast<const Self&>(*this), name); } \
    void setter(const Later<IT, Self>& value) const { writeReference(static_cast<const Self&>(*this), name, value); }
#define Q7R_DECLARE_REFS_IMMUTABLE(IT, MT, getter, name) \
    ImmutableSequence<IT> getter() const { return referenceSequence<IT>(static_cast<const Self&>(*this), name, true); }
#define Q7R_DECLARE_REFS_MUTABLE(IT, MT, getter, name) \
    Sequence<MT> getter() const { return referenceSequence<MT>(static_cast<const Self&>(*this), name, false); }

/// The slot of one getter's property in the class it last read: a getter
/// mostly reads objects of one class in a row, and then finds its slot
/// without looking the name up. One word (class and slot), read and written
/// whole.
class SlotCache {
public:
    /// The slot and whether its property is stored (not derived), which a
    /// read may then take in place.
    struct Found {
        int slot;
        bool stored;
    };
    Found find(const ObjectBase& object, const char* metaName);

private:
    /// (class id + 1) << 32 | stored << 31 | slot; 0: none
    std::atomic<std::uint64_t> last_{0};
};

template <class T, class R>
T readTyped(const R& ref, const char* metaName);
template <class T, class R>
T readTyped(const R& ref, const char* metaName, SlotCache& slot);
template <class T, class R>
void writeTyped(const R& ref, const char* metaName, const T& value);
template <class T, class R>
Sequence<T> valueSequence(const R& ref, const char* metaName, bool readOnly);

#define Q7R_DECLARE_GETTER(T, getter, setter, name)                        \
    T getter() const {                                                     \
        static SlotCache slot;                                             \
        return readTyped<T>(static_cast<const Self&>(*this), name, slot); \
    }
#define Q7R_DECLARE_SETTER(T, getter, setter, name) \
    void setter(const T& value) const { writeTyped<T>(static_cast<const Self&>(*this), name, value); }
#define Q7R_DECLARE_IMMUTABLE_SEQUENCE(T, getter, name) \
    ImmutableSequence<T> getter() const { return valueSequence<T>(static_cast<const Self&>(*this), name, true); }
#define Q7R_DECLARE_SEQUENCE(T, getter, name) \
    Sequence<T> getter() const { return valueSequence<T>(static_cast<const Self&>(*this), name, false); }

/// The two mixins of a class whose members all come from rows: the
/// immutable side's declarations, then the mutable side's.
#define Q7R_ROWS_CLASS(Cls, ImmutableDeclarations, MutableDeclarations) \
    template <class Self, class Next>                                    \
    struct ImmutableMembers<MetaclassId::Cls, Self, Next> : Next {       \
        ImmutableDeclarations                                            \
    };                                                                   \
    template <class Self, class Next>                                    \
    struct MutableMembers<MetaclassId::Cls, Self, Next> : Next {         \
        MutableDeclarations                                              \
    };
#define Q7R_VALUE_CLASS(Cls) \
    Q7R_ROWS_CLASS(Cls, Q7R_VALUE_ROWS_##Cls(Q7R_DECLARE_GETTER), Q7R_VALUE_ROWS_##Cls(Q7R_DECLARE_SETTER))
#define Q7R_REFERENCES_CLASS(Cls)                                              \
    Q7R_ROWS_CLASS(Cls, Q7R_REFERENCES_ROWS_##Cls(Q7R_DECLARE_REFS_IMMUTABLE), \
                   Q7R_REFERENCES_ROWS_##Cls(Q7R_DECLARE_REFS_MUTABLE))
Q7R_REFERENCES_CLASS(Enumeration)
#undef Q7R_REFERENCES_CLASS

Q7R_ROWS_CLASS(TypedElement, Q7R_REFERENCE_ROWS_TypedElement(Q7R_DECLARE_REF_GETTER),
               Q7R_REFERENCE_ROWS_TypedElement(Q7R_DECLARE_REF_MUTABLE))

template <class Self, class Next>
struct ImmutableMembers<MetaclassId::Operation, Self, Next> : Next {
    Q7R_VALUE_ROWS_Operation(Q7R_DECLARE_GETTER)
    Q7R_REFERENCES_ROWS_Operation(Q7R_DECLARE_REFS_IMMUTABLE)
    /// Whether `redefinee` may redefine this operation: it is an operation
    /// with as many owned parameters, whose types conform pairwise to these
    /// (two untyped parameters match). A null redefinee raises.
    Boolean isConsistentWith(const ImmutableRedefinableElement& redefinee) const;
    /// The owned parameters whose direction is Return, in order (a snapshot).
    ImmutableSequence<ImmutableParameter> returnResult() const;
};
template <class Self, class Next>
struct MutableMembers<MetaclassId::Operation, Self, Next> : Next {
    Q7R_VALUE_ROWS_Operation(Q7R_DECLARE_SETTER)
    Q7R_REFERENCES_ROWS_Operation(Q7R_DECLARE_REFS_MUTABLE)
};

template <class Self, class Next>
struct ImmutableMembers<MetaclassId::Class, Self, Next> : Next {
    Q7R_VALUE_ROWS_Class(Q7R_DECLARE_GETTER)
    Q7R_REFERENCES_ROWS_Class(Q7R_DECLARE_REFS_IMMUTABLE)
    /// The attribute of this name, own or inherited through the superclasses
    /// (nearest first); null when there is none.
    ImmutableProperty getProperty(const String& name) const;
    /// This class or one of its superclasses, transitively, is `other`.
    Boolean isSpecializationOf(const ImmutableClass& other) const;
};
template <class Self, class Next>
struct MutableMembers<MetaclassId::Class, Self, Next> : Next {
    Q7R_VALUE_ROWS_Class(Q7R_DECLARE_SETTER)
    Q7R_REFERENCES_ROWS_Class(Q7R_DECLARE_REFS_MUTABLE)
    /// As the read side, as a changeable property.
    Later<Property, Self> getProperty(const String& name) const;
};

// ---- Package: members seen from outside ----
template <class Self, class Next>
struct ImmutableMembers<MetaclassId::Package, Self, Next> : Next {
    Q7R_VALUE_ROWS_Package(Q7R_DECLARE_GETTER)
    Q7R_REFERENCES_ROWS_Package(Q7R_DECLARE_REFS_IMMUTABLE)
    /// The members this package makes visible (makesVisible), each once: its
    /// packaged elements, then the elements of its public element imports,
    /// then the visible members of its publicly imported packages (a
    /// snapshot).
    ImmutableSequence<ImmutablePackageableElement> visibleMembers() const;
    /// Whether `el` is among visibleMembers(); false for a null element.
    Boolean makesVisible(const ImmutableNamedElement& el) const;
};
template <class Self, class Next>
struct MutableMembers<MetaclassId::Package, Self, Next> : Next {
    Q7R_VALUE_ROWS_Package(Q7R_DECLARE_SETTER)
    Q7R_REFERENCES_ROWS_Package(Q7R_DECLARE_REFS_MUTABLE)
    /// The first packaged class of this name; null when there is none.
    Later<Class, Self> getClass(const String& name) const;
};

// ---- Element: persistence and ownership queries ----
template <class Self, class Next>
struct ImmutableMembers<MetaclassId::Element, Self, Next> : Next {
    Q7R_VALUE_ROWS_Element(Q7R_DECLARE_GETTER)
    /// The owned elements and, after them, theirs, transitively (a snapshot;
    /// each element once).
    ImmutableSequence<ImmutableElement> allOwnedElements() const;
    /// Whether an element of this kind needs an owner: true, except for
    /// packages (which may stand at the top of a model).
    Boolean mustBeOwned() const;
};
template <class Self, class Next>
struct MutableMembers<MetaclassId::Element, Self, Next> : Next {
    Q7R_VALUE_ROWS_Element(Q7R_DECLARE_SETTER)
};

// ---- ElementImport: the name it imports under ----
template <class Self, class Next>
struct ImmutableMembers<MetaclassId::ElementImport, Self, Next> : Next {
    Q7R_VALUE_ROWS_ElementImport(Q7R_DECLARE_GETTER)
    /// The name the imported element is known by in the importing
    /// namespace: the alias when one is set, else the imported element's
    /// name ("" when nothing is imported).
    String getName() const;
};
template <class Self, class Next>
struct MutableMembers<MetaclassId::ElementImport, Self, Next> : Next {
    Q7R_VALUE_ROWS_ElementImport(Q7R_DECLARE_SETTER)
};

// ---- Type queries ----
template <class Self, class Next>
struct ImmutableMembers<MetaclassId::Type, Self, Next> : Next {
    /// The same type, or one it specialises (General / SuperClass, transitively).
    Boolean conformsTo(const ImmutableType& other) const;
    /// For a metaclass of the library: whether `object` is an instance of it
    /// (its class conforms); for another type, whether the object's meta type
    /// conforms to this one.
    Boolean isInstance(const ImmutableObject& object) const;
};

// ---- ValueSpecification: the value an expression stands for ----
// The value of an opaque expression is the text of its first body; an
// expression with exactly one operand (a grouping) stands for that operand's
// value; any other has none. Each query reads the text as a literal of its
// type and raises when there is no value of that type. The query isNull
// hides the reference's own null test here, so generic code over these
// references tests for null with getImpl().
template <class Self, class Next>
struct ImmutableMembers<MetaclassId::ValueSpecification, Self, Next> : Next {
    /// Whether there is a value (at least its text).
    Boolean isComputable() const;
    /// The value as a decimal Integer ("-12").
    Integer integerValue() const;
    /// The value "true" or "false".
    Boolean booleanValue() const;
    /// The value's text as it is.
    String stringValue() const;
    /// The value "*" or a natural number.
    UnlimitedNatural unlimitedValue() const;
    /// Whether the value is the literal "null" (false without a value).
    Boolean isNull() const;
};

// ---- Classifier: generalisations, features, inheritance ----
// The generals of a classifier are its General and (for a class) SuperClass
// values, each once; every query reads them as they are now.
template <class Self, class Next>
struct ImmutableMembers<MetaclassId::Classifier, Self, Next> : Next {
    Q7R_REFERENCES_ROWS_Classifier(Q7R_DECLARE_REFS_IMMUTABLE)
    /// This classifier is `other` or one of its generals, transitively (in
    /// place of Type's: a classifier conforms to classifiers). A null
    /// `other` raises.
    Boolean conformsTo(const ImmutableClassifier& other) const;
    /// The direct generals (a snapshot, each once).
    ImmutableSequence<ImmutableClassifier> general() const;
    ImmutableSequence<ImmutableClassifier> parents() const;
    /// The generals, transitively, nearest first, each once, this classifier
    /// never among them (a snapshot).
    ImmutableSequence<ImmutableClassifier> allParents() const;
    /// The own features, then those of allParents() that are not private,
    /// each once (a snapshot).
    ImmutableSequence<ImmutableFeature> allFeatures() const;
    /// The members of this classifier that `c` sees (hasVisibilityOf); empty
    /// unless `c` is this classifier or specialises it. A null `c` raises.
    ImmutableSequence<ImmutableNamedElement> inheritableMembers(const ImmutableClassifier& c) const;
    /// An own member is always visible; any other element unless private. A
    /// null element raises.
    Boolean hasVisibilityOf(const ImmutableNamedElement& n) const;
    /// What this classifier inherits of `inhs`: all of it but what an own
    /// member redefines (a snapshot). A null sequence gives a null sequence.
    ImmutableSequence<ImmutableNamedElement> inherit(const ImmutableSequence<ImmutableNamedElement>& inhs) const;
    /// Whether `c` may be a general of this classifier: this classifier's
    /// metaclass is, or specialises, that of `c`. A null `c` raises.
    Boolean maySpecializeType(const ImmutableClassifier& c) const;
};
template <class Self, class Next>
struct MutableMembers<MetaclassId::Classifier, Self, Next> : Next {
    Q7R_REFERENCES_ROWS_Classifier(Q7R_DECLARE_REFS_MUTABLE)
};

// ---- DataType ----
template <class Self, class Next>
struct ImmutableMembers<MetaclassId::DataType, Self, Next> : Next {
    /// What a data type inherits of `inhs`: the elements no own member
    /// hides (an own member of the same kind and name hides an inherited
    /// one), as a snapshot. A null sequence gives a null sequence.
    ImmutableSequence<ImmutableNamedElement> inherit(const ImmutableSequence<ImmutableNamedElement>& inhs) const;
};

Q7R_VALUE_CLASS(PackageImport)
Q7R_VALUE_CLASS(PackageMerge)
Q7R_VALUE_CLASS(ExtensionEnd)
Q7R_VALUE_CLASS(Association)
Q7R_VALUE_CLASS(Comment)
// ---- Property queries ----
template <class Self, class Next>
struct ImmutableMembers<MetaclassId::Property, Self, Next> : Next {
    Q7R_VALUE_ROWS_Property(Q7R_DECLARE_GETTER)
    /// The context in which this property may subset others: the types of
    /// the other member ends of its association, else its owning class or
    /// data type, else nothing (a snapshot).
    ImmutableSequence<ImmutableClassifier> subsettingContext() const;
    /// Owned by a class or a data type, or a navigable owned end of its
    /// association.
    Boolean isNavigable() const;
    /// Whether `p` is an attribute of some classifier (the owning class or
    /// data type lists it among its attributes); false for a null `p`.
    Boolean isAttribute(const ImmutableProperty& p) const;
};
template <class Self, class Next>
struct MutableMembers<MetaclassId::Property, Self, Next> : Next {
    Q7R_VALUE_ROWS_Property(Q7R_DECLARE_SETTER)
};
Q7R_VALUE_CLASS(Parameter)
#undef Q7R_VALUE_CLASS

Q7R_ROWS_CLASS(OpaqueExpression, Q7R_SEQUENCE_ROWS_OpaqueExpression(Q7R_DECLARE_IMMUTABLE_SEQUENCE),
               Q7R_SEQUENCE_ROWS_OpaqueExpression(Q7R_DECLARE_SEQUENCE))
#undef Q7R_ROWS_CLASS

// ---- MultiplicityElement: accessors and queries ----
template <class Self, class Next>
struct ImmutableMembers<MetaclassId::MultiplicityElement, Self, Next> : Next {
    Q7R_VALUE_ROWS_MultiplicityElement(Q7R_DECLARE_GETTER)
    /// The upper bound is unlimited or above 1.
    Boolean isMultivalued() const;
    /// lower <= c and (upper unlimited or c <= upper).
    Boolean includesCardinality(Integer c) const;
    /// This multiplicity's range holds the other's.
    Boolean includesMultiplicity(const ImmutableMultiplicityElement& other) const;
    Integer lowerBound() const { return this->getLower(); }
    UnlimitedNatural upperBound() const { return this->getUpper(); }
};
template <class Self, class Next>
struct MutableMembers<MetaclassId::MultiplicityElement, Self, Next> : Next {
    Q7R_VALUE_ROWS_MultiplicityElement(Q7R_DECLARE_SETTER)
};

// ---- Namespace queries ----
template <class Self, class Next>
struct ImmutableMembers<MetaclassId::Namespace, Self, Next> : Next {
    /// The names under which `element` is a member here: its name when it is
    /// an owned member, else the alias (or name) of each element import of
    /// it, else its names in the packages whose imports make it visible;
    /// empty otherwise.
    ImmutableSequence<String> getNamesOfMember(const ImmutableNamedElement& element) const;
    /// The elements of `imports` that collide with no owned member and with
    /// no other element of `imports`.
    ImmutableSequence<ImmutablePackageableElement> importMembers(
        const ImmutableSequence<ImmutablePackageableElement>& imports) const;
    /// The elements of `imports` distinguishable from every other one.
    ImmutableSequence<ImmutablePackageableElement> excludeCollisions(
        const ImmutableSequence<ImmutablePackageableElement>& imports) const;
    /// Every pair of owned members is distinguishable (behavioral features
    /// of one name by the types of their parameters).
    Boolean membersAreDistinguishable() const;
};

// ---- NamedElement ----
template <class Self, class Next>
struct ImmutableMembers<MetaclassId::NamedElement, Self, Next> : Next {
    String getName() const;
    Boolean hasName() const;
    VisibilityKind getVisibility() const;
    /// Names of the enclosing namespaces and this element, joined by "::";
    /// empty when this element or an enclosing namespace has no name.
    String getQualifiedName() const;
    String getQualifiedNameWithSeperator(const String& separator) const;
    static String separator() { return String("::"); }
    /// The enclosing namespaces, nearest first.
    ImmutableSequence<ImmutableNamespace> allNamespaces() const;
    /// Different kinds (neither conforms to the other), or no name in common
    /// as members of `ns` (their own names without one), or behavioral
    /// features with parameters of other types; true for a null `other`.
    Boolean isDistinguishableFrom(const ImmutableNamedElement& other, const ImmutableNamespace& ns) const;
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
    /// The values of a property as objects: a live sequence over a reference
    /// property, a snapshot of value objects (ValueObject) for a value property.
    ImmutableSequence<ImmutableObject> get(const String& name) const;
    ImmutableSequence<ImmutableObject> get(const ImmutableProperty& property) const;
    /// The first value as an object (a value object for a value property;
    /// null when unset).
    ImmutableObject getOne(const String& name) const;
    ImmutableObject getOne(const ImmutableProperty& property) const;
    /// The values of a property as text (references by their toString).
    std::vector<String> getValuesAsText(const String& name) const;
    /// The owning model.
    ImmutableModel getModelOf() const;
    /// The object's address: its model's URI and its place in the model
    /// (empty for an object without a model).
    String getUri() const;
};

template <class Self, class Next>
struct MutableMembers<MetaclassId::ClassObject, Self, Next> : Next {
    /// As the read side, with mutable element references; the live sequence
    /// of a reference property changes the object.
    Sequence<Object> get(const String& name) const;
    Sequence<Object> get(const ImmutableProperty& property) const;
    Object getOne(const String& name) const;
    Object getOne(const ImmutableProperty& property) const;
    /// Sets a single-valued property or appends to a multi-valued one; a value
    /// property takes a value object (its text is read as the property's type).
    void setOrAdd(const String& name, const Object& value) const;
    void setOrAdd(const ImmutableProperty& property, const Object& value) const;
    /// Removes one value (the first equal to `value`) of a property; nothing
    /// when the property does not hold it.
    void remove(const String& name, const Object& value) const;
    void remove(const ImmutableProperty& property, const Object& value) const;
    /// Removes every value of a property (unsets a single-valued one).
    void removeOne(const String& name) const;
    void removeOne(const ImmutableProperty& property) const;
    /// Sets a value property from text ("true", "42", "*", "Public", ...).
    void setValueFromText(const String& name, const String& text) const;
};

// ---- RedefinableElement: redefinition queries ----
template <class Self, class Next>
struct ImmutableMembers<MetaclassId::RedefinableElement, Self, Next> : Next {
    /// Whether redefining this element by `redefinee` is consistent: for an
    /// operation the operation rule (see Operation); for a property, a
    /// property redefinee whose type conforms to this one's, whose bounds lie
    /// within these, and which is composite and derived where this is; false
    /// for every other element and for a null redefinee.
    Boolean isConsistentWith(const ImmutableRedefinableElement& redefinee) const;
    /// Whether this element's redefinition context (its owning classifier)
    /// specialises `redefined`'s, the two not being the same; false for a
    /// null `redefined` and for elements without a context.
    Boolean isRedefinitionContextValid(const ImmutableRedefinableElement& redefined) const;
};

// ---- StereotypeObject: what an applied stereotype made ----
template <class Self, class Next>
struct ImmutableMembers<MetaclassId::StereotypeObject, Self, Next> : Next {
    /// The stereotype this object is an instance of (null when it was made
    /// without one).
    Later<ImmutableStereotype, Self> getMetaStereotype() const;
};

// ---- FactoryObject: objects made from text ----
template <class Self, class Next>
struct MutableMembers<MetaclassId::FactoryObject, Self, Next> : Next {
    /// A new object of the named concrete metaclass ("Class" or "Q7R.Class")
    /// in this object's model (its Model property, else the model owning
    /// it). Raises "createFromString: cannot create an object of class
    /// '<name>'" for an unknown, abstract or model metaclass.
    Object createFromString(const String& className) const;
    /// A new value object of the named data type of the meta package
    /// ("Integer", "VisibilityKind", ...) read from `valueStr`; the same
    /// refusal for a name that is no such type, and the type's own for a
    /// text it cannot read.
    Object createFromString(const String& className, const String& valueStr) const;
};

// ---- Factory: new models, factories and objects ----
// The metaclasses a factory creates, each by create<X>() in the factory's
// model (unparented, in the factory's deviant).
#define Q7R_FACTORY_CREATES(X)                                                                        \
    X(Association) X(DataType) X(Constraint) X(OpaqueExpression) X(Operation) X(Parameter)            \
    X(ElementImport) X(PackageImport) X(Expression) X(Comment) X(PackageMerge) X(Property) X(Package) \
    X(PrimitiveType) X(Enumeration) X(EnumerationLiteral) X(Stereotype) X(ExtensionEnd) X(Profile) X(Class)

template <class Self, class Next>
struct ImmutableMembers<MetaclassId::Factory, Self, Next> : Next {
    /// The meta-model the factory works on (its Model property); null when
    /// that is no meta-model.
    ImmutableMetaModel getMetaModel() const;
};

template <class Self, class Next>
struct MutableMembers<MetaclassId::Factory, Self, Next> : Next {
    /// A new, empty meta-model (a model whose Model object is a MetaModel).
    static MetaModel createNewModel();
    /// A new factory in `model`, working on it; a null model raises the
    /// null-reference message.
    static Factory createNewFactory(const Model& model);
    MetaModel getMetaModel() const;

#define Q7R_DECLARE_CREATE(Name) Name create##Name() const;
    Q7R_FACTORY_CREATES(Q7R_DECLARE_CREATE)
#undef Q7R_DECLARE_CREATE
    /// The creations with initial values; a null reference argument leaves
    /// that property unset.
    Constraint createConstraint(const ValueSpecification& condition) const;
    ElementImport createElementImport(const PackageableElement& importedElement,
                                      const Namespace& importingNamespace) const;
    PackageImport createPackageImport(const Package& importedPackage, const Namespace& importingNamespace) const;
    PackageMerge createPackageMerge(const PackageMergeKind& mergeType, const Package& receivingPackage,
                                    const Package& mergedPackage) const;
    Property createProperty(const Boolean& isID) const;
    Package createPackage(const String& uri) const;
    ExtensionEnd createExtensionEnd(const Stereotype& type, const Boolean& isID) const;
    Profile createProfile(const String& uri) const;
    /// New values (no model involved).
    Argument createArgument() const;
    Argument createArgument(const String& name, const Object& value) const;
    TestDefaultValue createTestDefaultValue() const;
};

} // namespace internal
} // namespace Q7R
