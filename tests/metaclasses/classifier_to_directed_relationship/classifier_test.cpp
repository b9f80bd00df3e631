// tests/metaclasses/classifier_to_directed_relationship/classifier_test.cpp -
// the Classifier and DataType bindings through the host: registration
// orders, words and argument names beyond the listing file, the classifier
// queries over real generals and members, the export of classifier
// sequences, DataType's own inherit, and an inherit without a sequence.
#include "metaclass_session.h"

#include <q7r_bx/metaclasses/exports.h>

#include <algorithm>
#include <string>
#include <vector>

namespace metaclass_test {
namespace {

// Expected in full from an inherit that is given no sequence. The refusal of a foreign object in
// conformsTo has a text of its own.
const char* const kNullRef = "Cannot access NULL ref. Use isValid() before calling methods";

using ClassifierTest = MetaclassModelTest;

// Exact matches only, each overload counted for itself; the unsigned result fits the 0u and 1u of
// the checks.
std::size_t countOf(const std::vector<std::string>& names, const std::string& name) {
    return static_cast<std::size_t>(std::count(names.begin(), names.end(), name));
}

// ---- Classifier: registration ----

TEST_F(ClassifierTest, ClassifierRegistersItsTwentySixMethodsInOrder) {
    const vplx::host::ClassDesc cls = describe("Q7R.Classifier");
    ASSERT_EQ(cls.superclasses.size(), 2u);
    EXPECT_EQ(cls.superclasses[0].name, "Q7R.Namespace");
    EXPECT_EQ(cls.superclasses[1].name, "Q7R.Type");
    // Order and number both matter, since the vectors are compared element by element. An overload
    // such as the second clone needs its own entry.
    const std::vector<std::string> expected = {
        "isvalid", "MetaClass", "MetaProperty", "clone", "clone", "cloneTo", "cloneTo", "destroy",
        "getInterfaceByteSize", "asDeviant", "conformsTo", "allFeatures", "general", "parents", "allParents",
        "inheritableMembers", "hasVisibilityOf", "inherit", "maySpecializeType", "getMetaType", "getAttributes",
        "getFeatures", "getGenerals", "getInheritedMembers", "cast", "asImmutable"};
    EXPECT_EQ(methodNames("Q7R.Classifier"), expected);
    const vplx::host::MethodDesc asImmutable = methodsNamed(cls, "asImmutable").at(0);
    EXPECT_EQ(asImmutable.attributes, 4096u);
    EXPECT_FALSE(asImmutable.isStatic);

    const vplx::host::ClassDesc imm = describe("Q7R.ImmutableClassifier");
    ASSERT_EQ(imm.superclasses.size(), 2u);
    EXPECT_EQ(imm.superclasses[0].name, "Q7R.ImmutableNamespace");
    EXPECT_EQ(imm.superclasses[1].name, "Q7R.ImmutableType");
}

TEST_F(ClassifierTest, QueryArgumentNamesStandOnTheMutableClassOnly) {
    // The second column holds the name expected on the mutable class; on the immutable class the
    // name must be empty for all rows but asDeviant.
    const struct {
        const char* method;
        const char* names;
    } cases[] = {{"conformsTo", "other"}, {"inheritableMembers", "c"}, {"hasVisibilityOf", "n"},
                 {"inherit", "inhs"}, {"maySpecializeType", "c"}, {"asDeviant", "deviant"}};
    const vplx::host::ClassDesc mut = describe("Q7R.Classifier");
    const vplx::host::ClassDesc imm = describe("Q7R.ImmutableClassifier");
    for (const auto& c : cases) {
        const vplx::host::MethodDesc m = methodsNamed(mut, c.method).at(0);
        const vplx::host::MethodDesc i = methodsNamed(imm, c.method).at(0);
        // Input 0 is the object and input 1 the argument, so the size has to be 2 before the
        // argument is looked at.
        ASSERT_EQ(m.inputs.size(), 2u) << c.method;
        ASSERT_EQ(i.inputs.size(), 2u) << c.method;
        EXPECT_EQ(m.inputs[1].name, c.names) << c.method;
        const bool both = std::string(c.method) == "asDeviant";
        EXPECT_EQ(i.inputs[1].name, both ? c.names : "") << c.method;
        EXPECT_EQ(m.inputs[1].type, i.inputs[1].type) << c.method;
    }
}

TEST_F(ClassifierTest, ByteSizeAndDestroyStandOnOneSideEach) {
    const std::vector<std::string> mut = methodNames("Q7R.Classifier");
    const std::vector<std::string> imm = methodNames("Q7R.ImmutableClassifier");
    EXPECT_EQ(countOf(imm, "getByteSize"), 1u);
    EXPECT_EQ(countOf(mut, "getByteSize"), 0u);
    EXPECT_EQ(countOf(mut, "destroy"), 1u);
    EXPECT_EQ(countOf(imm, "destroy"), 0u);
    // As unsigned counts cannot offset each other, a sum of 0 means that both classes lack the
    // method.
    EXPECT_EQ(countOf(mut, "getTypeByteSize") + countOf(imm, "getTypeByteSize"), 0u);
    EXPECT_EQ(countOf(mut, "getInterfaceByteSize"), 1u);
    EXPECT_EQ(countOf(imm, "getInterfaceByteSize"), 1u);
}

TEST_F(ClassifierTest, GeneralIsAMethodAndAPropertyAndOnlyInheritedMemberCarriesTheDerivedWord) {
    const std::vector<std::string> rows = memberRows("Q7R.Classifier");
    const auto method = std::find(rows.begin(), rows.end(), "method general");
    const auto property = std::find(rows.begin(), rows.end(), "property general");
    // If the property were missing, its iterator would be end() and the order check below would
    // pass for the wrong reason, so both are asserted first.
    ASSERT_NE(method, rows.end());
    ASSERT_NE(property, rows.end());
    EXPECT_LT(method, property);
    const vplx::host::ClassDesc mut = describe("Q7R.Classifier");
    EXPECT_EQ(methodsNamed(mut, "getGenerals").at(0).outputs.at(0), "Q7R.SequenceOfClassifier");
    for (const char* cls : {"Q7R.Classifier", "Q7R.ImmutableClassifier"}) {
        const vplx::host::ClassDesc d = describe(cls);
        // The count guards the loop below, which would otherwise succeed on an empty list of
        // properties.
        ASSERT_EQ(d.properties.size(), 4u);
        for (const vplx::host::PropertyDesc& p : d.properties)
            EXPECT_EQ(p.attributes, p.name == "inheritedMember" ? 2049u : 1u) << cls << "." << p.name;
        for (const char* query : {"general", "parents", "allParents"})
            EXPECT_EQ(methodsNamed(d, query).at(0).outputs.at(0), "Q7R.ImmutableSequenceOfImmutableClassifier")
                << cls << "." << query;
    }
}

// ---- Classifier: the queries over real generals ----

/// C -> B -> A, each general pushed through the host onto "getGenerals".
struct Chain {
    // Initialised by position, so the objects must be given in the order a, b, c. They are
    // unlinked until the test pushes the generals.
    Q7R::Object a, b, c;
};

TEST_F(ClassifierTest, GeneralsPushedThroughTheHostDriveParentsAllParentsAndConformsTo) {
    Chain ch{make("DataType", {{"Name", "A"}}), make("DataType", {{"Name", "B"}}), make("DataType", {{"Name", "C"}})};
    Value a = host(ch.a), b = host(ch.b), c = host(ch.c);
    // Pushing onto the returned sequence alters C itself. Without these two links the queries
    // below would have no chain to follow, hence the assertions.
    ASSERT_TRUE(call(result(call(c, "getGenerals")), "push_back", {b.get()}).ok) << vplx::host::lastError();
    ASSERT_TRUE(call(result(call(b, "getGenerals")), "push_back", {a.get()}).ok) << vplx::host::lastError();

    Value allParents = result(call(c, "allParents"));
    EXPECT_EQ(allParents.className(), "Q7R.ImmutableSequenceOfImmutableClassifier");
    // From C the walk meets B first and then A, so the order is B, A; parents and general yield
    // only the first step, B.
    const std::vector<Q7R::ReferenceCountingIntf*> expectedAll = {ch.b.getImpl(), ch.a.getImpl()};
    EXPECT_EQ(elementsOf(allParents), expectedAll);
    const std::vector<Q7R::ReferenceCountingIntf*> expectedParents = {ch.b.getImpl()};
    EXPECT_EQ(elementsOf(result(call(c, "parents"))), expectedParents);
    EXPECT_EQ(elementsOf(result(call(c, "general"))), expectedParents);
    EXPECT_TRUE(elementsOf(result(call(a, "allParents"))).empty());

    // The argument is the mutable host object itself, though the signature
    // declares a read-only classifier.
    EXPECT_TRUE(truthOf(call(c, "conformsTo", {a.get()})));
    // The chain is followed upwards only, so A does not conform to C, whereas C conforms to A and,
    // on the next line, to itself.
    EXPECT_FALSE(truthOf(call(a, "conformsTo", {c.get()})));
    EXPECT_TRUE(truthOf(call(c, "conformsTo", {c.get()})));
    Value immutableC = host(ch.c, true);
    EXPECT_TRUE(truthOf(call(immutableC, "conformsTo", {a.get()})));
    // An object of another metaclass is no classifier: refused before the
    // library is reached.
    Value comment = host(make("Comment"));
    // The object counts as argument 1, so the comment is argument 2. The message names the
    // read-only class, the declared type, although the mutable A was accepted in the same place
    // above.
    CallResult foreign = call(c, "conformsTo", {comment.get()});
    EXPECT_FALSE(foreign.ok);
    EXPECT_EQ(foreign.error, "Argument 2 of conformsTo must be Q7R.ImmutableClassifier");
}

TEST_F(ClassifierTest, MaySpecializeTypeAndVisibilityAndInheritableMembers) {
    Q7R::Object parent = make("Class", {{"Name", "Parent"}});
    Q7R::Object child = make("Class", {{"Name", "Child"}});
    Q7R::Object shown = make("Property", {{"Name", "shown"}});
    Q7R::Object hidden = make("Property", {{"Name", "hidden"}, {"Visibility", "Private"}});
    Q7R::narrowCast<Q7R::Class>(parent).getOwnedAttributes().push_back(Q7R::narrowCast<Q7R::Property>(shown));
    Q7R::narrowCast<Q7R::Class>(parent).getOwnedAttributes().push_back(Q7R::narrowCast<Q7R::Property>(hidden));
    // Linking through the superclasses is enough for the classifier queries below to treat the
    // parent as a general of the child.
    Q7R::narrowCast<Q7R::Class>(child).getSuperClasses().push_back(Q7R::narrowCast<Q7R::Class>(parent));
    Value p = host(parent), ch = host(child), dataType = host(make("DataType"));
    Value shownHost = host(shown), hiddenHost = host(hidden);

    // A class may specialise a class, not a data type, and the other way round.
    EXPECT_TRUE(truthOf(call(ch, "maySpecializeType", {p.get()})));
    EXPECT_FALSE(truthOf(call(ch, "maySpecializeType", {dataType.get()})));
    EXPECT_FALSE(truthOf(call(dataType, "maySpecializeType", {p.get()})));

    // Own members are visible, foreign private ones are not.
    EXPECT_TRUE(truthOf(call(p, "hasVisibilityOf", {hiddenHost.get()})));
    // Being a subclass does not help with a private member; the visible one passes on the next
    // line.
    EXPECT_FALSE(truthOf(call(ch, "hasVisibilityOf", {hiddenHost.get()})));
    EXPECT_TRUE(truthOf(call(ch, "hasVisibilityOf", {shownHost.get()})));

    // The parent is asked and the heir is the argument. Its attributes are "shown" and "hidden",
    // and the private one is left out.
    Value inheritable = result(call(p, "inheritableMembers", {ch.get()}));
    EXPECT_EQ(inheritable.className(), "Q7R.ImmutableSequenceOfImmutableNamedElement");
    const std::vector<Q7R::ReferenceCountingIntf*> onlyShown = {shown.getImpl()};
    EXPECT_EQ(elementsOf(inheritable), onlyShown);
    // A classifier that does not specialise the parent inherits nothing.
    EXPECT_TRUE(elementsOf(result(call(p, "inheritableMembers", {dataType.get()}))).empty());
    // What the child inherits: the parent's members it sees.
    EXPECT_EQ(elementsOf(result(call(ch, "getInheritedMembers"))), onlyShown);
    // The parent owns two members but has no general, and owned members do not count as inherited
    // ones.
    EXPECT_TRUE(elementsOf(result(call(p, "getInheritedMembers"))).empty());

    // allFeatures: the own ones, then the parents' that are not private.
    Q7R::Object own = make("Operation", {{"Name", "own"}});
    // The child now has a feature of its own, of another kind than the inherited attribute, so
    // both the mixing and the order of allFeatures can be checked.
    Q7R::narrowCast<Q7R::Class>(child).getOwnedOperations().push_back(Q7R::narrowCast<Q7R::Operation>(own));
    // (The feature classes are bound elsewhere: the elements are read in the
    // library.)
    Value features = result(call(ch, "allFeatures"));
    EXPECT_EQ(features.className(), "Q7R.ImmutableSequenceOfImmutableFeature");
    const Q7R::ImmutableSequence<Q7R::ImmutableFeature> all = Q7R::narrowCast<Q7R::ImmutableClassifier>(child).allFeatures();
    // Indexes in library sequences start at 1, so with a size of 2 the valid positions are 1 and
    // 2.
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all.at(1).getImpl(), own.getImpl());
    EXPECT_EQ(all.at(2).getImpl(), shown.getImpl());

    // Classifier's inherit keeps everything it is given.
    Value kept = result(call(ch, "inherit", {inheritable.get()}));
    EXPECT_EQ(elementsOf(kept), onlyShown);
}

TEST_F(ClassifierTest, ClassifierMetaPropertiesEndWithModelAndPackage) {
    const std::vector<std::string> names = metaPropertyNames("Classifier");
    ASSERT_EQ(names.size(), 25u);
    EXPECT_EQ(names[0], "Attribute");
    EXPECT_EQ(names[19], "ModelQ7R");
    EXPECT_EQ(names[24], "Package");
    Value property = result(callClass("Q7R.ClassifierMetaProperty", "ModelQ7R"));
    EXPECT_EQ(property.className(), "Q7R.ImmutableProperty");
    // The name at position 19 of the list belongs to index 20 in the library, one being counted
    // from 0 and the other from 1. Equal pointers mean the same property object.
    EXPECT_EQ(boundTo(property).first, Q7R::ImmutableClassifier::MetaProperty::internalGetMetaProperty(20).getImpl());
}

TEST_F(ClassifierTest, TheClassifierSequenceExportAnnouncesUnderTheGivenName) {
    Q7R::Object general = make("DataType");
    Q7R::Object special = make("DataType");
    // The general has no parents itself, so the exported sequence holds exactly one element.
    Q7R::narrowCast<Q7R::Classifier>(special).getGenerals().push_back(Q7R::narrowCast<Q7R::Classifier>(general));
    vplx::Slot slot;
    const vplx::PLXNameID name("Q7R.ImmutableSequenceOfImmutableClassifier");
    Q7R::bx::immutableSequenceOfImmutableClassifierToHost(Q7R::narrowCast<Q7R::ImmutableClassifier>(special).allParents(),
                                                          slot, name);
    // The slot carries the array the export produced; the Value makes it readable for className
    // and elementsOf.
    Value sequence(slot.array());
    EXPECT_EQ(sequence.className(), "Q7R.ImmutableSequenceOfImmutableClassifier");
    const std::vector<Q7R::ReferenceCountingIntf*> expected = {general.getImpl()};
    EXPECT_EQ(elementsOf(sequence), expected);
}

// ---- DataType ----

TEST_F(ClassifierTest, DataTypeInheritIsTheDataTypesOwn) {
    // Parent with x and y, data type with its own x: the shared name is what separates DataType's
    // inherit from Classifier's.
    Q7R::Object parent = make("DataType");
    Q7R::Object dataType = make("DataType");
    Q7R::Object inheritedX = make("Property", {{"Name", "x"}});
    Q7R::Object inheritedY = make("Property", {{"Name", "y"}});
    Q7R::Object ownX = make("Property", {{"Name", "x"}});
    // The attributes are addressed by meta-property name, and setOrAdd on this multi-valued one
    // adds: the parent ends up with x and y.
    const Q7R::String owned("OwnedAttribute");
    for (const Q7R::Object& p : {inheritedX, inheritedY}) Q7R::narrowCast<Q7R::ClassObject>(parent).setOrAdd(owned, p);
    Q7R::narrowCast<Q7R::ClassObject>(dataType).setOrAdd(owned, ownX);
    Q7R::narrowCast<Q7R::Classifier>(dataType).getGenerals().push_back(Q7R::narrowCast<Q7R::Classifier>(parent));
    Value parentHost = host(parent), dataTypeHost = host(dataType);
    Value inhs = result(call(parentHost, "inheritableMembers", {dataTypeHost.get()}));
    // Two elements are needed here, because the hiding of x must be shown to happen in inherit and
    // not already in inheritableMembers.
    ASSERT_EQ(elementsOf(inhs).size(), 2u);

    // The data type's own x hides the inherited one; Classifier's keeps both.
    const std::vector<Q7R::ReferenceCountingIntf*> onlyY = {inheritedY.getImpl()};
    EXPECT_EQ(elementsOf(result(call(dataTypeHost, "inherit", {inhs.get()}))), onlyY);
    EXPECT_EQ(elementsOf(result(callClass("Q7R.ImmutableDataType", "inherit", {dataTypeHost.get(), inhs.get()}))),
              onlyY);
    // The class named in the call decides which inherit runs, not the type of the object: the same
    // inputs that gave y alone above now give both members.
    EXPECT_EQ(elementsOf(result(callClass("Q7R.Classifier", "inherit", {dataTypeHost.get(), inhs.get()}))).size(), 2u);
    // Its inherited members follow the same rule.
    EXPECT_EQ(elementsOf(result(call(dataTypeHost, "getInheritedMembers"))), onlyY);

    EXPECT_EQ(metaPropertyNames("DataType").size(), 27u);
}

// ---- inherit without a sequence ----

TEST_F(ClassifierTest, AnInheritWithoutASequenceRaisesTheNullReferenceMessage) {
    Value empty = Value::empty();
    // The first column selects the registration to call, the second the metaclass of the object;
    // data types serve for Classifier, which is abstract in UML.
    const struct {
        const char* cls;
        const char* metaclass;
    } cases[] = {{"Q7R.Classifier", "DataType"}, {"Q7R.ImmutableClassifier", "DataType"},
                 {"Q7R.Class", "Class"},       {"Q7R.ImmutableClass", "Class"},
                 {"Q7R.DataType", "DataType"}, {"Q7R.ImmutableDataType", "DataType"}};
    for (const auto& c : cases) {
        // The text of the class name decides whether the object is wrapped read-only, so that the
        // wrapper matches the class it is passed to.
        const bool immutable = std::string(c.cls).find("Immutable") != std::string::npos;
        Value self = host(make(c.metaclass), immutable);
        CallResult r = callClass(c.cls, "inherit", {self.get(), empty.get()});
        // The class name is streamed into each check, because the loop goes on after a failed
        // EXPECT and the message must tell which of the rows it was.
        EXPECT_FALSE(r.ok) << c.cls;
        EXPECT_EQ(r.error, kNullRef) << c.cls;
    }
}

} // namespace
} // namespace metaclass_test
