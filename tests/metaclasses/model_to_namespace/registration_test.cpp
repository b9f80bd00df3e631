// tests/metaclasses/model_to_namespace/registration_test.cpp - what the Model,
// MultiplicityElement, NamedElement and Namespace bindings register: the
// member orders (kept here as data and compared with the host's listing),
// superclasses, signatures with their argument names and attribute words,
// property records, the meta-property lists, the class infos handed to the
// package, and the input-count refusal of every registered method.
#include "metaclass_session.h"

#include "../../../metaclasses/model_to_namespace/bindings.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace metaclass_test {
namespace {

// Holds what the bindings register against tables written out in this code. Most tests ask the
// host for its listing through describe or memberRows and compare it with their table, one for
// order, one for superclasses, one for signatures and one for properties. The last three work
// without the host: they hand a recording package or class to the bindings and look at what was
// put into it. The tables do not feed each other, so a new or changed member may need an entry in
// several of them. Failure messages carry the class and member name, because one test runs through
// many rows.
struct OrderCase {
    const char* className;
    // Compared entry by entry with memberRows, so a member in the wrong place counts as an error
    // just like a missing one.
    Rows rows;
};

/// The diff of two listings, line by line ("" when equal).
std::string listingDiff(const Rows& expected, const Rows& actual) {
    std::string out;
    // Runs to the longer of the two lengths, so surplus and missing entries are both reported.
    const std::size_t n = std::max(expected.size(), actual.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::string e = i < expected.size() ? expected[i] : "<none>";
        const std::string a = i < actual.size() ? actual[i] : "<none>";
        // The comparison is by position, without looking for moved entries. One member missing in
        // the middle makes the later ones differ too, so the first line of the diff is the one
        // that shows where the lists part.
        if (e != a) out += "  #" + std::to_string(i) + ": expected '" + e + "', got '" + a + "'\n";
    }
    return out;
}

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class RegistrationTest : public MetaclassTest {};

// Each list starts with the entry that bears the class name, the constructor. A property stands
// directly after its accessor methods, and overloads appear once for each overload, such as the
// two casts of an immutable class or the two beginTransaction of the model. The order of a mutable
// class is not that of its immutable partner with setters added: createDeviantWithName stands near
// the front in Q7R.Model and near the end in Q7R.ImmutableModel. So each class needs its own full
// list, and a new member has to be entered at the place where it is registered.
const OrderCase kOrders[] = {
    {"Q7R.ImmutableModel",
     {m("Q7R.ImmutableModel"), m("MetaClass"), m("MetaProperty"), m("getCurrentChangeLevel"),
      m("getDefaultMaximumUndoStackLength"), m("getMaximumUndoStackLength"), m("getUndoStackLength"),
      m("getRedoStackLength"), m("getUndoChangeLevelAt"), m("getRedoChangeLevelAt"), m("getUndoNameAt"),
      m("getRedoNameAt"), m("hasObjectsDeviatingFromRoot"), m("getObjectsDeviatingFromRoot"), m("getMetaModel"),
      m("getMetaClass"), m("getMetaType"), m("getUnparented"), p("unparented"), m("hasFactory"), m("getFactory"),
      p("factory"), m("hasUri"), m("getUri"), p("q7R_Model_Uri"), m("createDeviantWithName"), m("getRootDeviant"),
      m("cast"), m("cast")}},
    {"Q7R.Model",
     {m("Q7R.Model"), m("MetaClass"), m("MetaProperty"), m("createDeviantWithName"), m("getRootDeviant"),
      m("beginTransaction"), m("beginTransaction"), m("commitTransaction"), m("cancelTransaction"), m("undo"),
      m("undoToChangeLevel"), m("redo"), m("redoToChangeLevel"), m("getCurrentChangeLevel"),
      m("getDefaultMaximumUndoStackLength"), m("getMaximumUndoStackLength"), m("getUndoStackLength"),
      m("getRedoStackLength"), m("getUndoChangeLevelAt"), m("getRedoChangeLevelAt"), m("getUndoNameAt"),
      m("getRedoNameAt"), m("setMaximumUndoStackLength"), m("clearUndoStack"), m("clearRedoStack"),
      m("assignToRoot"), m("syncFromRoot"), m("getDeviantName"), m("removeDeviantWithName"),
      m("hasObjectsDeviatingFromRoot"), m("getObjectsDeviatingFromRoot"), m("toMutable"), m("setObjectIndex"),
      m("getMetaModel"), m("getMetaClass"), m("getMetaType"), m("getUnparented"), p("unparented"),
      m("hasFactory"), m("removeFactory"), m("setFactory"), m("getFactory"), p("factory"), m("hasUri"),
      m("getUri"), p("q7R_Model_Uri"), m("cast")}},
    {"Q7R.ModelMetaProperty",
     {m("Q7R.ModelMetaProperty"), m("Unparented"), m("Factory"), m("Q7R_Model_Uri"), m("AppliedStereotypeInstance"),
      m("ModelQ7R"), m("ContainerQ7R"), m("ContaineeQ7R"), m("RootModel")}},
    {"Q7R.ImmutableMultiplicityElement",
     {m("Q7R.ImmutableMultiplicityElement"), m("MetaClass"), m("MetaProperty"), m("isMultivalued"),
      m("includesMultiplicity"), m("includesCardinality"), m("lowerBound"), m("upperBound"), m("getMetaType"),
      m("isOrdered"), p("isOrdered"), m("isUnique"), p("isUnique"), m("hasLower"), m("getLower"), p("lower"),
      m("hasUpper"), m("getUpper"), p("upper"), m("cast"), m("cast")}},
    {"Q7R.MultiplicityElement",
     {m("Q7R.MultiplicityElement"), m("MetaClass"), m("MetaProperty"), m("isMultivalued"),
      m("includesMultiplicity"), m("includesCardinality"), m("lowerBound"), m("upperBound"), m("getMetaType"),
      m("setIsOrdered"), m("isOrdered"), p("isOrdered"), m("setIsUnique"), m("isUnique"), p("isUnique"),
      m("hasLower"), m("removeLower"), m("setLower"), m("getLower"), p("lower"), m("hasUpper"), m("removeUpper"),
      m("setUpper"), m("getUpper"), p("upper"), m("cast")}},
    {"Q7R.MultiplicityElementMetaProperty",
     {m("Q7R.MultiplicityElementMetaProperty"), m("IsOrdered"), m("IsUnique"), m("Lower"), m("Upper"), m("Type"),
      m("QualifiedName"), m("Name"), m("Visibility"), m("Namespace"), m("Persistence"), m("OwnedElement"),
      m("Owner"), m("OwnedComment"), m("AppliedStereotypeInstance"), m("ModelQ7R"), m("ContainerQ7R"),
      m("ContaineeQ7R"), m("RootModel"), m("Uri")}},
    {"Q7R.ImmutableNamedElement",
     {m("Q7R.ImmutableNamedElement"), m("MetaClass"), m("MetaProperty"), m("getQualifiedNameWithSeperator"),
      m("allNamespaces"), m("isDistinguishableFrom"), m("separator"), m("getMetaType"), m("hasQualifiedName"),
      m("getQualifiedName"), p("qualifiedName"), m("hasName"), m("getName"), p("name"), m("hasVisibility"),
      m("getVisibility"), p("visibility"), m("hasNamespace"), m("getNamespace"), p("namespace"), m("cast"),
      m("cast")}},
    {"Q7R.NamedElement",
     {m("Q7R.NamedElement"), m("MetaClass"), m("MetaProperty"), m("getQualifiedNameWithSeperator"),
      m("allNamespaces"), m("isDistinguishableFrom"), m("separator"), m("getMetaType"), m("hasQualifiedName"),
      m("getQualifiedName"), p("qualifiedName"), m("hasName"), m("removeName"), m("setName"), m("getName"),
      p("name"), m("hasVisibility"), m("removeVisibility"), m("setVisibility"), m("getVisibility"),
      p("visibility"), m("hasNamespace"), m("getNamespace"), p("namespace"), m("cast")}},
    {"Q7R.NamedElementMetaProperty",
     {m("Q7R.NamedElementMetaProperty"), m("QualifiedName"), m("Name"), m("Visibility"), m("Namespace"),
      m("Persistence"), m("OwnedElement"), m("Owner"), m("OwnedComment"), m("AppliedStereotypeInstance"),
      m("ModelQ7R"), m("ContainerQ7R"), m("ContaineeQ7R"), m("RootModel"), m("Uri")}},
    {"Q7R.ImmutableNamespace",
     {m("Q7R.ImmutableNamespace"), m("MetaClass"), m("MetaProperty"), m("getNamesOfMember"), m("importMembers"),
      m("excludeCollisions"), m("membersAreDistinguishable"), m("getMetaType"), m("getImportedMembers"),
      p("importedMember"), m("getElementImports"), p("elementImport"), m("getPackageImports"), p("packageImport"),
      m("getOwnedMembers"), p("ownedMember"), m("getMembers"), p("member"), m("getOwnedRules"), p("ownedRule"),
      m("cast"), m("cast")}},
    {"Q7R.Namespace",
     {m("Q7R.Namespace"), m("MetaClass"), m("MetaProperty"), m("getNamesOfMember"), m("importMembers"),
      m("excludeCollisions"), m("membersAreDistinguishable"), m("getMetaType"), m("getImportedMembers"),
      p("importedMember"), m("getElementImports"), p("elementImport"), m("getPackageImports"), p("packageImport"),
      m("getOwnedMembers"), p("ownedMember"), m("getMembers"), p("member"), m("getOwnedRules"), p("ownedRule"),
      m("cast")}},
    {"Q7R.NamespaceMetaProperty",
     {m("Q7R.NamespaceMetaProperty"), m("ImportedMember"), m("ElementImport"), m("PackageImport"),
      m("OwnedMember"), m("Member"), m("OwnedRule"), m("QualifiedName"), m("Name"), m("Visibility"),
      m("Namespace"), m("Persistence"), m("OwnedElement"), m("Owner"), m("OwnedComment"),
      m("AppliedStereotypeInstance"), m("ModelQ7R"), m("ContainerQ7R"), m("ContaineeQ7R"), m("RootModel"),
      m("Uri")}},
};

TEST_F(RegistrationTest, EveryClassRegistersItsMembersInOrder) {
    // Comparing the diff with "" makes a failure print just the entries that differ, and not two
    // complete listings. The check is not fatal, so the remaining classes are still compared after
    // one has failed.
    for (const OrderCase& c : kOrders)
        EXPECT_EQ(listingDiff(c.rows, memberRows(c.className)), "") << c.className;
}

// Pairs a class with the only superclass it may have in the host.
struct SuperCase {
    const char* className;
    const char* superclass;  // null: none
};

TEST_F(RegistrationTest, EachObjectClassHasItsOneSuperclassWithTheFrameFlags) {
    // The immutable and the mutable classes form two separate chains: Q7R.Namespace goes up to
    // Q7R.NamedElement and then Q7R.Element, while Q7R.ImmutableNamespace goes up to
    // Q7R.ImmutableNamedElement and Q7R.ImmutableElement. A mutable class does not have its
    // immutable partner as a superclass. The meta-property classes stand alone.
    const SuperCase cases[] = {
        {"Q7R.ImmutableModel", "Q7R.ImmutableClassObject"},
        {"Q7R.Model", "Q7R.ClassObject"},
        {"Q7R.ImmutableMultiplicityElement", "Q7R.ImmutableTypedElement"},
        {"Q7R.MultiplicityElement", "Q7R.TypedElement"},
        {"Q7R.ImmutableNamedElement", "Q7R.ImmutableElement"},
        {"Q7R.NamedElement", "Q7R.Element"},
        {"Q7R.ImmutableNamespace", "Q7R.ImmutableNamedElement"},
        {"Q7R.Namespace", "Q7R.NamedElement"},
        {"Q7R.ModelMetaProperty", nullptr},
        {"Q7R.NamespaceMetaProperty", nullptr},
    };
    for (const SuperCase& c : cases) {
        const vplx::host::ClassDesc desc = describe(c.className);
        // For a class without a superclass the list must be empty, and the continue keeps the row
        // away from the checks below, which read entry 0.
        if (c.superclass == nullptr) {
            EXPECT_TRUE(desc.superclasses.empty()) << c.className;
            continue;
        }
        // Fatal, because the next lines index the first superclass. It also rules out a second
        // superclass that the name check would not notice.
        ASSERT_EQ(desc.superclasses.size(), 1u) << c.className;
        EXPECT_EQ(desc.superclasses[0].name, c.superclass) << c.className;
        // The three flags are checked as one pattern, set, clear, set, so a flag that is on where
        // it should be off fails as well.
        EXPECT_TRUE(desc.superclasses[0].flags[0] && !desc.superclasses[0].flags[1] && desc.superclasses[0].flags[2])
            << c.className;
    }
}

// One declared argument. The name is "" where the binding registers the argument without one,
// which is different from leaving the argument out.
struct Input {
    const char* name;
    const char* type;
};

// One method as the host should describe it. Class, name and overload number find the method; the
// remaining fields are compared with what is found.
struct SignatureCase {
    const char* className;
    const char* method;
    int overload;  // among the same-named methods of the class
    // Compared as a whole word and not bit by bit. MetaClass shows why: it has 8 on
    // Q7R.ImmutableModel and 520, that is 512 + 8, on Q7R.Model, so a test for the 8 alone would
    // miss the difference.
    std::uint32_t attributes;
    const char* output;  // "" for none
    // In declared order, with `self` first for instance methods. Empty for methods such as
    // MetaClass that are called without any input.
    std::vector<Input> inputs;
};

// Names are compared letter for letter, so an entry must repeat the registered spelling exactly.
// The type of `self` is not always the class of the row: getMetaClass and getMetaType name a base
// class there, for example Q7R.Object for getMetaType of Q7R.Model. Accessors show the side they
// belong to in the output, as getFactory does with Q7R.FactoryObject and
// Q7R.ImmutableFactoryObject. Query arguments stay immutable on both sides: includesMultiplicity
// and isDistinguishableFrom take immutable elements even on the mutable class.
const SignatureCase kSignatures[] = {
    // Model: argument names as the mutable class gives them, none on the immutable one.
    {"Q7R.Model", "beginTransaction", 0, 0, "", {{"self", "Q7R.Model"}, {"aName", "char vector"}}},
    {"Q7R.Model", "beginTransaction", 1, 0, "", {{"self", "Q7R.Model"}}},
    {"Q7R.Model", "undoToChangeLevel", 0, 0, "", {{"self", "Q7R.Model"}, {"aTransactonId", "int32 scalar"}}},
    {"Q7R.Model", "redoToChangeLevel", 0, 0, "", {{"self", "Q7R.Model"}, {"aTransactonId", "int32 scalar"}}},
    {"Q7R.Model", "getUndoNameAt", 0, 0, "char vector", {{"self", "Q7R.Model"}, {"aN", "int32 scalar"}}},
    {"Q7R.Model", "getRedoNameAt", 0, 0, "char vector", {{"self", "Q7R.Model"}, {"aN", "int32 scalar"}}},
    {"Q7R.Model", "getUndoChangeLevelAt", 0, 0, "int32 scalar", {{"self", "Q7R.Model"}, {"aN", "int32 scalar"}}},
    {"Q7R.Model", "getRedoChangeLevelAt", 0, 0, "int32 scalar", {{"self", "Q7R.Model"}, {"aN", "int32 scalar"}}},
    {"Q7R.ImmutableModel", "getUndoNameAt", 0, 0, "char vector",
     {{"self", "Q7R.ImmutableModel"}, {"", "int32 scalar"}}},
    {"Q7R.ImmutableModel", "getRedoNameAt", 0, 0, "char vector",
     {{"self", "Q7R.ImmutableModel"}, {"", "int32 scalar"}}},
    {"Q7R.ImmutableModel", "getUndoChangeLevelAt", 0, 0, "int32 scalar",
     {{"self", "Q7R.ImmutableModel"}, {"", "int32 scalar"}}},
    {"Q7R.ImmutableModel", "getRedoChangeLevelAt", 0, 0, "int32 scalar",
     {{"self", "Q7R.ImmutableModel"}, {"", "int32 scalar"}}},
    {"Q7R.ImmutableModel", "createDeviantWithName", 0, 0, "Q7R.ImmutableModel",
     {{"self", "Q7R.ImmutableModel"}, {"deviantName", "char vector"}}},
    {"Q7R.Model", "createDeviantWithName", 0, 0, "Q7R.Model",
     {{"self", "Q7R.Model"}, {"deviantName", "char vector"}}},
    {"Q7R.ImmutableModel", "getRootDeviant", 0, 0, "Q7R.ImmutableModel", {{"self", "Q7R.ImmutableModel"}}},
    {"Q7R.Model", "getRootDeviant", 0, 0, "Q7R.Model", {{"self", "Q7R.Model"}}},
    {"Q7R.Model", "setMaximumUndoStackLength", 0, 0, "", {{"self", "Q7R.Model"}, {"aLength", "int32 scalar"}}},
    {"Q7R.Model", "removeDeviantWithName", 0, 0, "", {{"self", "Q7R.Model"}, {"aDeviantName", "char vector"}}},
    {"Q7R.Model", "getDeviantName", 0, 0, "char vector", {{"self", "Q7R.Model"}}},
    {"Q7R.Model", "hasObjectsDeviatingFromRoot", 0, 0, "logical scalar", {{"self", "Q7R.Model"}}},
    {"Q7R.Model", "getObjectsDeviatingFromRoot", 0, 0, "Q7R.ImmutableSequenceOfImmutableClassObject",
     {{"self", "Q7R.Model"}}},
    {"Q7R.Model", "toMutable", 0, 0, "Q7R.ClassObject", {{"self", "Q7R.Model"}, {"obj", "Q7R.ImmutableClassObject"}}},
    {"Q7R.Model", "setObjectIndex", 0, 0, "",
     {{"self", "Q7R.Model"}, {"val", "Q7R.ClassObject"}, {"index", "int32 scalar"}}},
    {"Q7R.ImmutableModel", "getMetaModel", 0, 0, "Q7R.ImmutableMetaModel", {{"self", "Q7R.ImmutableModel"}}},
    {"Q7R.ImmutableModel", "getMetaClass", 0, 2, "Q7R.ImmutableClass", {{"self", "Q7R.ImmutableClassObject"}}},
    {"Q7R.Model", "getMetaClass", 0, 2, "Q7R.ImmutableClass", {{"self", "Q7R.ClassObject"}}},
    {"Q7R.ImmutableModel", "getMetaType", 0, 2, "Q7R.ImmutableType", {{"self", "Q7R.ImmutableObject"}}},
    {"Q7R.Model", "getMetaType", 0, 2, "Q7R.ImmutableType", {{"self", "Q7R.Object"}}},
    {"Q7R.ImmutableModel", "MetaClass", 0, 8, "Q7R.ImmutableClass", {}},
    {"Q7R.Model", "MetaClass", 0, 520, "Q7R.ImmutableClass", {}},
    {"Q7R.Model", "MetaProperty", 0, 8, "Q7R.ModelMetaProperty", {}},
    {"Q7R.ImmutableModel", "getUnparented", 0, 512, "Q7R.ImmutableSequenceOfImmutableClassObject",
     {{"self", "Q7R.ImmutableModel"}}},
    {"Q7R.Model", "getUnparented", 0, 512, "Q7R.ImmutableSequenceOfClassObject", {{"self", "Q7R.Model"}}},
    {"Q7R.Model", "setFactory", 0, 512, "", {{"self", "Q7R.Model"}, {"value", "Q7R.FactoryObject"}}},
    {"Q7R.ImmutableModel", "getFactory", 0, 512, "Q7R.ImmutableFactoryObject", {{"self", "Q7R.ImmutableModel"}}},
    {"Q7R.Model", "getFactory", 0, 512, "Q7R.FactoryObject", {{"self", "Q7R.Model"}}},
    {"Q7R.Model", "getUri", 0, 512, "char vector", {{"self", "Q7R.Model"}}},
    {"Q7R.ImmutableModel", "cast", 0, 8, "Q7R.ImmutableObject", {{"", "Q7R.ImmutableObject"}}},
    {"Q7R.ImmutableModel", "cast", 1, 8, "Q7R.ImmutableObject", {{"", "Q7R.Object"}}},
    {"Q7R.Model", "cast", 0, 8, "Q7R.Object", {{"", "Q7R.Object"}}},
    // MultiplicityElement
    {"Q7R.ImmutableMultiplicityElement", "includesMultiplicity", 0, 0, "logical scalar",
     {{"self", "Q7R.ImmutableMultiplicityElement"}, {"", "Q7R.ImmutableMultiplicityElement"}}},
    {"Q7R.MultiplicityElement", "includesMultiplicity", 0, 0, "logical scalar",
     {{"self", "Q7R.MultiplicityElement"}, {"M", "Q7R.ImmutableMultiplicityElement"}}},
    {"Q7R.MultiplicityElement", "includesCardinality", 0, 0, "logical scalar",
     {{"self", "Q7R.MultiplicityElement"}, {"C", "int32 scalar"}}},
    {"Q7R.ImmutableMultiplicityElement", "includesCardinality", 0, 0, "logical scalar",
     {{"self", "Q7R.ImmutableMultiplicityElement"}, {"", "int32 scalar"}}},
    {"Q7R.MultiplicityElement", "lowerBound", 0, 0, "int32 scalar", {{"self", "Q7R.MultiplicityElement"}}},
    {"Q7R.MultiplicityElement", "upperBound", 0, 0, "char vector", {{"self", "Q7R.MultiplicityElement"}}},
    {"Q7R.MultiplicityElement", "isMultivalued", 0, 0, "logical scalar", {{"self", "Q7R.MultiplicityElement"}}},
    {"Q7R.MultiplicityElement", "setIsOrdered", 0, 512, "",
     {{"self", "Q7R.MultiplicityElement"}, {"value", "logical scalar"}}},
    {"Q7R.MultiplicityElement", "setLower", 0, 512, "", {{"self", "Q7R.MultiplicityElement"}, {"value", "int32 scalar"}}},
    {"Q7R.MultiplicityElement", "setUpper", 0, 512, "", {{"self", "Q7R.MultiplicityElement"}, {"value", "char vector"}}},
    {"Q7R.ImmutableMultiplicityElement", "getUpper", 0, 512, "char vector",
     {{"self", "Q7R.ImmutableMultiplicityElement"}}},
    {"Q7R.ImmutableMultiplicityElement", "hasLower", 0, 512, "logical scalar",
     {{"self", "Q7R.ImmutableMultiplicityElement"}}},
    {"Q7R.MultiplicityElement", "removeUpper", 0, 512, "", {{"self", "Q7R.MultiplicityElement"}}},
    {"Q7R.MultiplicityElement", "MetaProperty", 0, 8, "Q7R.MultiplicityElementMetaProperty", {}},
    // NamedElement
    {"Q7R.NamedElement", "getQualifiedNameWithSeperator", 0, 0, "char vector",
     {{"self", "Q7R.NamedElement"}, {"seperator", "char vector"}}},
    {"Q7R.ImmutableNamedElement", "getQualifiedNameWithSeperator", 0, 0, "char vector",
     {{"self", "Q7R.ImmutableNamedElement"}, {"", "char vector"}}},
    {"Q7R.NamedElement", "isDistinguishableFrom", 0, 0, "logical scalar",
     {{"self", "Q7R.NamedElement"}, {"n", "Q7R.ImmutableNamedElement"}, {"ns", "Q7R.ImmutableNamespace"}}},
    {"Q7R.ImmutableNamedElement", "isDistinguishableFrom", 0, 0, "logical scalar",
     {{"self", "Q7R.ImmutableNamedElement"}, {"", "Q7R.ImmutableNamedElement"}, {"", "Q7R.ImmutableNamespace"}}},
    {"Q7R.NamedElement", "allNamespaces", 0, 0, "Q7R.ImmutableSequenceOfImmutableNamespace",
     {{"self", "Q7R.NamedElement"}}},
    {"Q7R.NamedElement", "separator", 0, 0, "char vector", {{"self", "Q7R.NamedElement"}}},
    {"Q7R.NamedElement", "setName", 0, 512, "", {{"self", "Q7R.NamedElement"}, {"value", "char vector"}}},
    {"Q7R.NamedElement", "getVisibility", 0, 512, "Q7R.VisibilityKind", {{"self", "Q7R.NamedElement"}}},
    {"Q7R.NamedElement", "setVisibility", 0, 512, "",
     {{"self", "Q7R.NamedElement"}, {"value", "Q7R.VisibilityKind"}}},
    {"Q7R.ImmutableNamedElement", "getNamespace", 0, 512, "Q7R.ImmutableNamespace",
     {{"self", "Q7R.ImmutableNamedElement"}}},
    {"Q7R.NamedElement", "getNamespace", 0, 512, "Q7R.Namespace", {{"self", "Q7R.NamedElement"}}},
    {"Q7R.NamedElement", "removeVisibility", 0, 512, "", {{"self", "Q7R.NamedElement"}}},
    // Namespace
    {"Q7R.Namespace", "getNamesOfMember", 0, 0, "Q7R.ImmutableSequenceOfString",
     {{"self", "Q7R.Namespace"}, {"element", "Q7R.ImmutableNamedElement"}}},
    {"Q7R.ImmutableNamespace", "getNamesOfMember", 0, 0, "Q7R.ImmutableSequenceOfString",
     {{"self", "Q7R.ImmutableNamespace"}, {"", "Q7R.ImmutableNamedElement"}}},
    {"Q7R.Namespace", "importMembers", 0, 0, "Q7R.ImmutableSequenceOfImmutablePackageableElement",
     {{"self", "Q7R.Namespace"}, {"imps", "Q7R.ImmutableSequenceOfImmutablePackageableElement"}}},
    {"Q7R.Namespace", "excludeCollisions", 0, 0, "Q7R.ImmutableSequenceOfImmutablePackageableElement",
     {{"self", "Q7R.Namespace"}, {"imps", "Q7R.ImmutableSequenceOfImmutablePackageableElement"}}},
    {"Q7R.ImmutableNamespace", "importMembers", 0, 0, "Q7R.ImmutableSequenceOfImmutablePackageableElement",
     {{"self", "Q7R.ImmutableNamespace"}, {"", "Q7R.ImmutableSequenceOfImmutablePackageableElement"}}},
    {"Q7R.Namespace", "membersAreDistinguishable", 0, 0, "logical scalar", {{"self", "Q7R.Namespace"}}},
    {"Q7R.Namespace", "getElementImports", 0, 512, "Q7R.SequenceOfElementImport", {{"self", "Q7R.Namespace"}}},
    {"Q7R.Namespace", "getPackageImports", 0, 512, "Q7R.SequenceOfPackageImport", {{"self", "Q7R.Namespace"}}},
    {"Q7R.Namespace", "getOwnedRules", 0, 512, "Q7R.SequenceOfConstraint", {{"self", "Q7R.Namespace"}}},
    {"Q7R.Namespace", "getImportedMembers", 0, 512, "Q7R.ImmutableSequenceOfPackageableElement",
     {{"self", "Q7R.Namespace"}}},
    {"Q7R.Namespace", "getOwnedMembers", 0, 512, "Q7R.ImmutableSequenceOfNamedElement", {{"self", "Q7R.Namespace"}}},
    {"Q7R.Namespace", "getMembers", 0, 512, "Q7R.ImmutableSequenceOfNamedElement", {{"self", "Q7R.Namespace"}}},
    {"Q7R.ImmutableNamespace", "getElementImports", 0, 512, "Q7R.ImmutableSequenceOfImmutableElementImport",
     {{"self", "Q7R.ImmutableNamespace"}}},
    {"Q7R.ImmutableNamespace", "getMembers", 0, 512, "Q7R.ImmutableSequenceOfImmutableNamedElement",
     {{"self", "Q7R.ImmutableNamespace"}}},
};

// Puts a whole argument list into one string, so that number, order, names and types are settled
// by a single comparison. getUndoNameAt of Q7R.Model gives "[self: Q7R.Model][aN: int32 scalar]";
// on the immutable class the second part is "[: int32 scalar]", with nothing before the colon. A
// method without inputs gives "".
std::string formatInputs(const std::vector<vplx::host::ArgumentDesc>& inputs) {
    std::string out;
    for (const auto& i : inputs) out += "[" + i.name + ": " + i.type + "]";
    return out;
}

TEST_F(RegistrationTest, SignaturesCarryTheirArgumentNamesTypesAndAttributeWords) {
    for (const SignatureCase& c : kSignatures) {
        // Includes the overload number, since class and method name alone would not tell the two
        // casts or the two beginTransaction apart.
        const std::string where = std::string(c.className) + "." + c.method + "#" + std::to_string(c.overload);
        // Overloads are counted in the order methodsNamed returns them. For beginTransaction of
        // Q7R.Model number 0 is the one with a name and number 1 the one without, so swapping the
        // two registrations makes both rows fail.
        const std::vector<vplx::host::MethodDesc> found = methodsNamed(describe(c.className), c.method);
        // Fatal, because the next line indexes with the overload number: number 1 needs at least
        // two methods of that name. A method that is not registered at all also stops here, with
        // its name in the message.
        ASSERT_GT(found.size(), static_cast<std::size_t>(c.overload)) << where;
        const vplx::host::MethodDesc& method = found[static_cast<std::size_t>(c.overload)];
        EXPECT_EQ(method.attributes, c.attributes) << where;
        // A method without outputs is treated as having the output "", which is how the table
        // writes it, so entry 0 is not read from an empty list. Where there are outputs, the first
        // one is compared.
        EXPECT_EQ(method.outputs.empty() ? std::string() : method.outputs[0], c.output) << where;
        std::vector<vplx::host::ArgumentDesc> expected;
        // The table entries are turned into the host's own argument type so that both sides go
        // through formatInputs. Any difference in the resulting text then comes from the content
        // and not from the formatting.
        for (const Input& i : c.inputs) expected.push_back({i.name, i.type});
        EXPECT_EQ(formatInputs(method.inputs), formatInputs(expected)) << where;
    }
}

TEST_F(RegistrationTest, TheImmutableModelHasNoneOfTheMethodsThatChangeAModel) {
    const vplx::host::ClassDesc immutable = describe("Q7R.ImmutableModel");
    const vplx::host::ClassDesc mutableClass = describe("Q7R.Model");
    // The names that begin, end, undo or redo changes, alter the undo stack, deal with deviants by
    // change, or set and remove the factory. createDeviantWithName and getRootDeviant are not
    // among them, because both model classes have these.
    for (const char* name :
         {"beginTransaction", "commitTransaction", "cancelTransaction", "undo", "undoToChangeLevel", "redo",
          "redoToChangeLevel", "setMaximumUndoStackLength", "clearUndoStack", "clearRedoStack", "assignToRoot",
          "syncFromRoot", "getDeviantName", "removeDeviantWithName", "toMutable", "setObjectIndex", "setFactory",
          "removeFactory"}) {
        // Absence alone proves little, since a misspelt name would be absent too. The next line
        // requires the same name on the mutable class and so shows that it is a real one.
        EXPECT_TRUE(methodsNamed(immutable, name).empty()) << name;
        EXPECT_FALSE(methodsNamed(mutableClass, name).empty()) << name;
    }
    // The loop above is content with one method of a name; here both overloads must be there.
    EXPECT_EQ(methodsNamed(mutableClass, "beginTransaction").size(), 2u);
    // Every method of the immutable class exists on the mutable one too.
    for (const vplx::host::MethodDesc& method : immutable.methods) {
        // The constructor is named after its class, so it can have no counterpart of the same name
        // and is left out.
        if (method.name != "Q7R.ImmutableModel") {
            // Goes by name only. Argument names, `self` types and outputs do differ between the
            // two classes, and the signature table deals with those.
            EXPECT_FALSE(methodsNamed(mutableClass, method.name).empty()) << method.name;
        }
    }
}

// One property as the host should describe it. Type and attribute word are compared exactly;
// `settable` is derived from the accessor list.
struct PropertyCase {
    const char* className;
    const char* property;
    const char* type;
    std::uint32_t attributes;
    bool settable;  // the record has a setter (host set access)
};

TEST_F(RegistrationTest, PropertyRecordsCarryTheirTypesWordsAndSetters) {
    // The pairs show that a setter depends on the class and on the property. "name" can be set on
    // Q7R.NamedElement but not on its immutable partner, while "qualifiedName" cannot be set on
    // the mutable class either. "upper" has the type char vector although "lower" is an int32
    // scalar, because the upper bound can also be "*".
    const PropertyCase cases[] = {
        {"Q7R.Model", "q7R_Model_Uri", "char vector", 2048, false},
        {"Q7R.ImmutableModel", "q7R_Model_Uri", "char vector", 2048, false},
        {"Q7R.MultiplicityElement", "upper", "char vector", 0, true},
        {"Q7R.ImmutableMultiplicityElement", "upper", "char vector", 0, false},
        {"Q7R.MultiplicityElement", "lower", "int32 scalar", 0, true},
        {"Q7R.MultiplicityElement", "isOrdered", "logical scalar", 0, true},
        {"Q7R.ImmutableMultiplicityElement", "isUnique", "logical scalar", 0, false},
        {"Q7R.NamedElement", "name", "char vector", 0, true},
        {"Q7R.ImmutableNamedElement", "name", "char vector", 0, false},
        {"Q7R.NamedElement", "qualifiedName", "char vector", 0, false},
        {"Q7R.NamedElement", "visibility", "Q7R.VisibilityKind", 0, true},
        {"Q7R.ImmutableNamedElement", "visibility", "Q7R.VisibilityKind", 0, false},
    };
    for (const PropertyCase& c : cases) {
        // Has to stay a named variable for the whole round: `found` points into its property list
        // and would dangle if the description were a temporary.
        const vplx::host::ClassDesc desc = describe(c.className);
        // Stays null when no property has the name, and the fatal check after the loop stops the
        // test before the pointer is used. The loop does not stop at the first match, so the last
        // property of that name would be the one compared.
        const vplx::host::PropertyDesc* found = nullptr;
        for (const auto& property : desc.properties)
            if (property.name == c.property) found = &property;
        ASSERT_NE(found, nullptr) << c.className << "." << c.property;
        EXPECT_EQ(found->type, c.type) << c.className << "." << c.property;
        EXPECT_EQ(found->attributes, c.attributes) << c.className << "." << c.property;
        // An accessor list without "set" means the host offers no write access. The search is for
        // the exact word, wherever it stands in the list.
        const bool settable =
            std::find(found->accessors.begin(), found->accessors.end(), "set") != found->accessors.end();
        EXPECT_EQ(settable, c.settable) << c.className << "." << c.property;
    }
    // Of the six Namespace properties only "importedMember" carries 2048 (on top
    // of the factory base's own bit 1).
    for (const char* cls : {"Q7R.Namespace", "Q7R.ImmutableNamespace"})
        for (const auto& property : describe(cls).properties)
            EXPECT_EQ((property.attributes & 2048u) != 0, property.name == "importedMember") << cls << "." << property.name;
}

// ---------------------------------------------------------------------------
// Class infos and the input-count refusal, without the host

TEST_F(RegistrationTest, ModelHandsOverElevenClassInfosInOrder) {
    // Takes the place of the package and keeps the class infos it is given, so the hand-over can
    // be checked without a host session.
    RecordingPackage package;
    Q7R::bx::createModelClassInfos(&package);
    // Eleven entries in three groups: the two model classes and their meta-property class, then
    // the four sequence classes, then the four iterator classes. The sequences and iterators are
    // four each because either the container or the element can be mutable or immutable. The model
    // classes themselves have an empty description.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"ImmutableModel", ""},
        {"Model", ""},
        {"ModelMetaProperty", "This class has static methods to access meta properties"},
        {"SequenceOfModel", "A sequence of Model whose values can be changed"},
        {"SequenceOfImmutableModel", "A sequence of Model whose values can be changed"},
        {"ImmutableSequenceOfModel", "A sequence of Model whose values cannot be changed"},
        {"ImmutableSequenceOfImmutableModel", "A sequence of ImmutableModel whose values cannot be changed"},
        {"ModelIterator", "An iterator for traversing a modifiable list of Model objects"},
        {"ImmutableModelIterator", "An iterator for traversing a non-modifiable list of ImmutableModel objects"},
        {"ModelImmutableIterator", "An iterator for traversing a modifiable list of Model objects"},
        {"ImmutableModelImmutableIterator",
         "An iterator for traversing a non-modifiable list of ImmutableModel objects"},
    };
    // Comparing the two vectors of pairs checks number, order, names and descriptions at once, so
    // an info that is added, dropped or moved fails here.
    EXPECT_EQ(package.namesAndDescriptions(), expected);
    // A null package is left alone.
    Q7R::bx::createModelClassInfos(nullptr);
}

TEST_F(RegistrationTest, TheOtherThreeHandOverElevenClassInfosEach) {
    using Create = void (*)(vplx::PLXPackage*);
    // The creation functions share one signature, so a table of function pointers can run the same
    // checks on each. The second part is the name that the expected class names are built from.
    const std::pair<Create, const char*> cases[] = {
        {&Q7R::bx::createMultiplicityElementClassInfos, "MultiplicityElement"},
        {&Q7R::bx::createNamedElementClassInfos, "NamedElement"},
        {&Q7R::bx::createNamespaceClassInfos, "Namespace"},
    };
    for (const auto& c : cases) {
        // A new package for each round. With one shared package the count would be 22 in the
        // second round, and the fixed positions would still refer to the first class.
        RecordingPackage package;
        c.first(&package);
        // Fatal, because the lines below read positions up to 10.
        ASSERT_EQ(package.infos.size(), 11u) << c.second;
        // Made a std::string because two char pointers cannot be joined with +, as the expressions
        // below do.
        const std::string x = c.second;
        EXPECT_EQ(package.infos[0]->getName(), "Immutable" + x);
        EXPECT_EQ(package.infos[1]->getName(), x);
        // Single positions are sampled from the order that the model test spells out in full. For
        // Namespace, position 2 is "NamespaceMetaProperty", position 4 is
        // "SequenceOfImmutableNamespace" and position 10 is "ImmutableNamespaceImmutableIterator".
        // A change in the order of the groups shows up at one of these places.
        EXPECT_EQ(package.infos[2]->getName(), x + "MetaProperty");
        EXPECT_EQ(package.infos[4]->getName(), "SequenceOfImmutable" + x);
        EXPECT_EQ(package.infos[4]->getDescription(), "A sequence of " + x + " whose values can be changed");
        EXPECT_EQ(package.infos[10]->getName(), "Immutable" + x + "ImmutableIterator");
    }
}

// Lets a wrapper of type Info register its members with a recording class, then calls the recorded
// methods with one input too few and expects each call to be refused. Info must be constructible
// from a name and have an initializeClass. The count comes back through a reference parameter
// because the fatal ASSERT macros can only be used in a function that returns void. For the same
// reason a failed ASSERT leaves only this function, and the caller goes on with the next class.
template <class Info>
void expectEveryMethodRefusesTooFewInputs(const char* hostName, const char* infoName, std::size_t& checked) {
    RecordingClass cls(hostName);
    Info info(infoName);
    info.initializeClass(&cls, nullptr);
    // If nothing had been registered, the loop below would run zero times and the check would pass
    // without having tested anything.
    ASSERT_FALSE(cls.methods.empty()) << hostName;
    for (vplx::PLXMethodInfo* method : cls.methods) {
        const std::size_t declared = declaredInputs(*method);
        // A method without inputs cannot be called with fewer. The skip is also needed for the
        // arithmetic: the count is unsigned, so 0 - 1 would wrap around to a huge number.
        if (declared == 0) continue;
        // One input fewer is the closest call that must still fail. setObjectIndex declares three
        // inputs and is called with two; getUri declares just `self` and is called with none.
        const std::string error = invokeError(*method, declared - 1);
        // rfind with position 0 only tries the start of the text, so this is a test for a prefix:
        // 0 means the message begins with the phrase, and npos, which is returned otherwise,
        // fails. Whatever follows the phrase is left open, and so is a method that raises no such
        // error: its text fails and is printed.
        EXPECT_EQ(error.rfind("Not enough input arguments", 0), 0u) << hostName << "." << method->getName() << ": "
                                                                   << error;
        // Counts the methods that were really called. Those skipped for having no inputs are not
        // included.
        ++checked;
    }
}

TEST_F(RegistrationTest, EveryMethodRefusesOneInputFewerThanDeclared) {
    // One counter for all eight classes. The lower limit at the end makes sure that the helper
    // really called a large number of methods and did not skip its way through. It is a limit and
    // not an exact number, so registering further methods does not break the test.
    std::size_t checked = 0;
    // The two names differ on purpose: the recording class gets the full host name with its "Q7R."
    // prefix, the info gets the short name. The template argument has to match both, since it
    // decides which members are registered.
    expectEveryMethodRefusesTooFewInputs<Q7R::bx::ImmutableModelWrapper>("Q7R.ImmutableModel", "ImmutableModel",
                                                                         checked);
    expectEveryMethodRefusesTooFewInputs<Q7R::bx::ModelWrapper>("Q7R.Model", "Model", checked);
    expectEveryMethodRefusesTooFewInputs<Q7R::bx::ImmutableMultiplicityElementWrapper>(
        "Q7R.ImmutableMultiplicityElement", "ImmutableMultiplicityElement", checked);
    expectEveryMethodRefusesTooFewInputs<Q7R::bx::MultiplicityElementWrapper>("Q7R.MultiplicityElement",
                                                                              "MultiplicityElement", checked);
    expectEveryMethodRefusesTooFewInputs<Q7R::bx::ImmutableNamedElementWrapper>("Q7R.ImmutableNamedElement",
                                                                                "ImmutableNamedElement", checked);
    expectEveryMethodRefusesTooFewInputs<Q7R::bx::NamedElementWrapper>("Q7R.NamedElement", "NamedElement", checked);
    expectEveryMethodRefusesTooFewInputs<Q7R::bx::ImmutableNamespaceWrapper>("Q7R.ImmutableNamespace",
                                                                             "ImmutableNamespace", checked);
    expectEveryMethodRefusesTooFewInputs<Q7R::bx::NamespaceWrapper>("Q7R.Namespace", "Namespace", checked);
    // Every instance method of the eight classes (and the casts) was tried.
    EXPECT_GT(checked, 150u);
}

} // namespace
} // namespace metaclass_test
