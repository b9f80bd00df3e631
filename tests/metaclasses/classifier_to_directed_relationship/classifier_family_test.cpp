// tests/metaclasses/classifier_to_directed_relationship/classifier_family_test.cpp -
// Classifier, Class, Association, BehavioralFeature, DataType and
// Enumeration driven through the host: registration orders, words and
// argument names beyond the listing file, the classifier queries over real
// generals and members, the refusals and the mends.
#include "support.h"

#include <q7r_bx/metaclasses/exports.h>

#include "../../../metaclasses/association_to_class_object/bindings.h"

#include <algorithm>
#include <string>
#include <vector>

namespace metaclass_test {
namespace {

// The text is compared whole wherever it is used, so a library that changes one word of this
// message fails the conformsTo, inherit and empty-object tests together.
const char* const kNullRef = "Cannot access NULL ref. Use isValid() before calling methods";

using ClassifierFamilyTest = FamilyTest;

// Counts exact, case-sensitive matches. Overloads registered under one name count separately, so
// "clone" in Classifier's list would give 2, and 0 proves that a name is absent. The cast keeps
// the result unsigned, to match the 0u and 1u it is compared with.
std::size_t countOf(const std::vector<std::string>& names, const std::string& name) {
    return static_cast<std::size_t>(std::count(names.begin(), names.end(), name));
}

/// The meta-property method names of "Q7R.<X>MetaProperty", in order.
std::vector<std::string> metaPropertyNames(const std::string& metaclass) {
    // Positions in the returned list start at 0, while internalGetMetaProperty counts from 1, so
    // names[19] answers to index 20 there.
    return methodNames("Q7R." + metaclass + "MetaProperty");
}

// ---- Classifier: registration ----

TEST_F(ClassifierFamilyTest, ClassifierRegistersItsTwentySixMethodsInOrder) {
    const vplx::host::ClassDesc cls = describe("Q7R.Classifier");
    // Asserted rather than expected, because the next lines index both entries; a failed ASSERT
    // ends the test before they are read.
    ASSERT_EQ(cls.superclasses.size(), 2u);
    EXPECT_EQ(cls.superclasses[0].name, "Q7R.Namespace");
    EXPECT_EQ(cls.superclasses[1].name, "Q7R.Type");
    // The comparison is by position, so a method that is added, dropped or moved fails it. The
    // names clone and cloneTo stand twice because each overload is an entry of its own.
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

TEST_F(ClassifierFamilyTest, QueryArgumentNamesStandOnTheMutableClassOnly) {
    // Each row pairs a method with the argument name expected on the mutable class. The immutable
    // class must carry the same method with an empty name, asDeviant excepted.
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
        // The object itself is input 0 and the declared argument input 1, which is why a query
        // with one argument has two inputs.
        ASSERT_EQ(m.inputs.size(), 2u) << c.method;
        ASSERT_EQ(i.inputs.size(), 2u) << c.method;
        EXPECT_EQ(m.inputs[1].name, c.names) << c.method;
        // For inherit this is false, so "inhs" is expected on the mutable class and an empty name
        // on the immutable one; for asDeviant it is true and "deviant" is expected on both.
        const bool both = std::string(c.method) == "asDeviant";
        EXPECT_EQ(i.inputs[1].name, both ? c.names : "") << c.method;
        // The names may differ between the two classes but the argument types may not: the mutable
        // class must declare the same type as the immutable one.
        EXPECT_EQ(m.inputs[1].type, i.inputs[1].type) << c.method;
    }
}

TEST_F(ClassifierFamilyTest, ByteSizeAndDestroyStandOnOneSideEach) {
    const std::vector<std::string> mut = methodNames("Q7R.Classifier");
    const std::vector<std::string> imm = methodNames("Q7R.ImmutableClassifier");
    EXPECT_EQ(countOf(imm, "getByteSize"), 1u);
    EXPECT_EQ(countOf(mut, "getByteSize"), 0u);
    EXPECT_EQ(countOf(mut, "destroy"), 1u);
    EXPECT_EQ(countOf(imm, "destroy"), 0u);
    // The counts are unsigned and cannot cancel out, so a sum of 0 proves that neither class has
    // the method. Association, further down, does register it.
    EXPECT_EQ(countOf(mut, "getTypeByteSize") + countOf(imm, "getTypeByteSize"), 0u);
    EXPECT_EQ(countOf(mut, "getInterfaceByteSize"), 1u);
    EXPECT_EQ(countOf(imm, "getInterfaceByteSize"), 1u);
}

TEST_F(ClassifierFamilyTest, GeneralIsAMethodAndAPropertyAndOnlyInheritedMemberCarriesTheDerivedWord) {
    // The rows mix methods and properties in one list, which is what lets the order of the two
    // members called general be compared; a list of method names alone could not show it.
    const std::vector<std::string> rows = memberRows("Q7R.Classifier");
    const auto method = std::find(rows.begin(), rows.end(), "method general");
    const auto property = std::find(rows.begin(), rows.end(), "property general");
    // Both searches must succeed before the order is compared. A missing property would leave its
    // iterator at end(), and any method found would then count as lying before it.
    ASSERT_NE(method, rows.end());
    ASSERT_NE(property, rows.end());
    EXPECT_LT(method, property);
    const vplx::host::ClassDesc mut = describe("Q7R.Classifier");
    // getGenerals gives out the changeable sequence, onto which generals can be pushed, while the
    // queries checked below give an immutable sequence even on the mutable class.
    EXPECT_EQ(methodsNamed(mut, "getGenerals").at(0).outputs.at(0), "Q7R.SequenceOfClassifier");
    for (const char* cls : {"Q7R.Classifier", "Q7R.ImmutableClassifier"}) {
        const vplx::host::ClassDesc d = describe(cls);
        // Without this count the loop below would pass on a class that had no properties at all.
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
    // The members are filled by position, so the initialiser must list the objects in the order a,
    // b, c. The struct only holds them; the links between them are made afterwards in the test.
    Q7R::Object a, b, c;
};

TEST_F(ClassifierFamilyTest, GeneralsPushedThroughTheHostDriveParentsAllParentsAndConformsTo) {
    Chain ch{make("DataType", {{"Name", "A"}}), make("DataType", {{"Name", "B"}}), make("DataType", {{"Name", "C"}})};
    Value a = host(ch.a), b = host(ch.b), c = host(ch.c);
    // The sequence that getGenerals returns is live: pushing onto it changes C itself, as the
    // queries below show. The links are asserted because each later expectation rests on them.
    ASSERT_TRUE(call(result(call(c, "getGenerals")), "push_back", {b.get()}).ok) << vplx::host::lastError();
    ASSERT_TRUE(call(result(call(b, "getGenerals")), "push_back", {a.get()}).ok) << vplx::host::lastError();

    Value allParents = result(call(c, "allParents"));
    EXPECT_EQ(allParents.className(), "Q7R.ImmutableSequenceOfImmutableClassifier");
    // The nearest general comes first. C leads to B and B leads to A, so allParents gives B, A,
    // while parents and general stop after one step and give B alone. The comparison is by
    // implementation pointer, so equal copies would not pass.
    const std::vector<Q7R::ReferenceCountingIntf*> expectedAll = {ch.b.getImpl(), ch.a.getImpl()};
    EXPECT_EQ(elementsOf(allParents), expectedAll);
    const std::vector<Q7R::ReferenceCountingIntf*> expectedParents = {ch.b.getImpl()};
    EXPECT_EQ(elementsOf(result(call(c, "parents"))), expectedParents);
    EXPECT_EQ(elementsOf(result(call(c, "general"))), expectedParents);
    // A has no general, so the query ends in an empty sequence and not in an error.
    EXPECT_TRUE(elementsOf(result(call(a, "allParents"))).empty());

    // The argument is the mutable host object itself, though the signature
    // declares a read-only classifier.
    EXPECT_TRUE(truthOf(call(c, "conformsTo", {a.get()})));
    // Conformance runs only from the special to the general: C reaches A over two steps, A never
    // reaches C.
    EXPECT_FALSE(truthOf(call(a, "conformsTo", {c.get()})));
    // A classifier conforms to itself, although its own allParents does not list it.
    EXPECT_TRUE(truthOf(call(c, "conformsTo", {c.get()})));
    Value immutableC = host(ch.c, true);
    EXPECT_TRUE(truthOf(call(immutableC, "conformsTo", {a.get()})));
    // An object of another metaclass is no classifier: the library gets a
    // null one and refuses it.
    Value comment = host(make("Comment"));
    CallResult foreign = call(c, "conformsTo", {comment.get()});
    EXPECT_FALSE(foreign.ok);
    EXPECT_EQ(foreign.error, kNullRef);
}

TEST_F(ClassifierFamilyTest, MaySpecializeTypeAndVisibilityAndInheritableMembers) {
    // The parent owns one visible and one private attribute and the child specialises it, so each
    // check below can tell the two attributes apart by visibility alone.
    Q7R::Object parent = make("Class", {{"Name", "Parent"}});
    Q7R::Object child = make("Class", {{"Name", "Child"}});
    Q7R::Object shown = make("Property", {{"Name", "shown"}});
    Q7R::Object hidden = make("Property", {{"Name", "hidden"}, {"Visibility", "Private"}});
    Q7R::narrowCast<Q7R::Class>(parent).getOwnedAttributes().push_back(Q7R::narrowCast<Q7R::Property>(shown));
    Q7R::narrowCast<Q7R::Class>(parent).getOwnedAttributes().push_back(Q7R::narrowCast<Q7R::Property>(hidden));
    // The link is made through the superclasses and not through getGenerals, yet the classifier
    // queries below follow it as a general.
    Q7R::narrowCast<Q7R::Class>(child).getSuperClasses().push_back(Q7R::narrowCast<Q7R::Class>(parent));
    // The data type has no generals, so it also serves as the unrelated classifier that must
    // inherit nothing from the parent.
    Value p = host(parent), ch = host(child), dataType = host(make("DataType"));
    Value shownHost = host(shown), hiddenHost = host(hidden);

    // A class may specialise a class, not a data type, and the other way round.
    EXPECT_TRUE(truthOf(call(ch, "maySpecializeType", {p.get()})));
    EXPECT_FALSE(truthOf(call(ch, "maySpecializeType", {dataType.get()})));
    EXPECT_FALSE(truthOf(call(dataType, "maySpecializeType", {p.get()})));

    // Own members are visible, foreign private ones are not.
    EXPECT_TRUE(truthOf(call(p, "hasVisibilityOf", {hiddenHost.get()})));
    // Specialising the parent does not open its private members: the child is refused "hidden" and
    // is granted "shown" on the next line.
    EXPECT_FALSE(truthOf(call(ch, "hasVisibilityOf", {hiddenHost.get()})));
    EXPECT_TRUE(truthOf(call(ch, "hasVisibilityOf", {shownHost.get()})));

    // The call goes to the parent and takes the heir as its argument. Of the parent's two
    // attributes the private one falls away, which leaves "shown".
    Value inheritable = result(call(p, "inheritableMembers", {ch.get()}));
    EXPECT_EQ(inheritable.className(), "Q7R.ImmutableSequenceOfImmutableNamedElement");
    const std::vector<Q7R::ReferenceCountingIntf*> onlyShown = {shown.getImpl()};
    EXPECT_EQ(elementsOf(inheritable), onlyShown);
    // A classifier that does not specialise the parent inherits nothing.
    EXPECT_TRUE(elementsOf(result(call(p, "inheritableMembers", {dataType.get()}))).empty());

    // allFeatures: the own ones, then the parents' that are not private.
    Q7R::Object own = make("Operation", {{"Name", "own"}});
    // An operation is used on purpose beside the parent's attribute: allFeatures has to gather
    // both kinds into one sequence.
    Q7R::narrowCast<Q7R::Class>(child).getOwnedOperations().push_back(Q7R::narrowCast<Q7R::Operation>(own));
    // (The feature classes are bound elsewhere: the elements are read in the
    // library.)
    Value features = result(call(ch, "allFeatures"));
    EXPECT_EQ(features.className(), "Q7R.ImmutableSequenceOfImmutableFeature");
    // Library sequences count from 1, so at(1) and at(2) are the first and the last of the two
    // elements, and the size has to be settled before at(2) is read.
    const Q7R::ImmutableSequence<Q7R::ImmutableFeature> all = Q7R::narrowCast<Q7R::ImmutableClassifier>(child).allFeatures();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all.at(1).getImpl(), own.getImpl());
    EXPECT_EQ(all.at(2).getImpl(), shown.getImpl());

    // Classifier's inherit keeps everything it is given.
    Value kept = result(call(ch, "inherit", {inheritable.get()}));
    EXPECT_EQ(elementsOf(kept), onlyShown);
}

TEST_F(ClassifierFamilyTest, ClassifierMetaPropertiesEndWithModelAndPackage) {
    const std::vector<std::string> names = metaPropertyNames("Classifier");
    // The size is asserted first because names[24], the last entry, is read below.
    ASSERT_EQ(names.size(), 25u);
    EXPECT_EQ(names[0], "Attribute");
    EXPECT_EQ(names[19], "ModelQ7R");
    EXPECT_EQ(names[24], "Package");
    Value property = result(callClass("Q7R.ClassifierMetaProperty", "ModelQ7R"));
    EXPECT_EQ(property.className(), "Q7R.ImmutableProperty");
    // The list index 19 becomes 20 here because the library counts from 1. Comparing
    // implementation pointers shows that the host holds the library's own property object and not
    // a copy.
    EXPECT_EQ(boundTo(property).first, Q7R::ImmutableClassifier::MetaProperty::internalGetMetaProperty(20).getImpl());
}

TEST_F(ClassifierFamilyTest, TheClassifierSequenceExportAnnouncesUnderTheGivenName) {
    Q7R::Object general = make("DataType");
    Q7R::Object special = make("DataType");
    // One general without parents of its own keeps allParents at a single element, so the expected
    // list is just that object.
    Q7R::narrowCast<Q7R::Classifier>(special).getGenerals().push_back(Q7R::narrowCast<Q7R::Classifier>(general));
    vplx::Slot slot;
    const vplx::PLXNameID name("Q7R.ImmutableSequenceOfImmutableClassifier");
    Q7R::bx::immutableSequenceOfImmutableClassifierToHost(Q7R::narrowCast<Q7R::ImmutableClassifier>(special).allParents(),
                                                          slot, name);
    // The export writes its array into the slot; wrapping it in a Value lets the usual helpers
    // read the class name and the elements.
    Value sequence(slot.array());
    EXPECT_EQ(sequence.className(), "Q7R.ImmutableSequenceOfImmutableClassifier");
    const std::vector<Q7R::ReferenceCountingIntf*> expected = {general.getImpl()};
    EXPECT_EQ(elementsOf(sequence), expected);
}

// ---- Class ----

TEST_F(ClassifierFamilyTest, GetGeneralsOfAClassIsRefusedWhileThePropertyGeneralReads) {
    // The refusal has to stand on both classes. It is called on the class without an object, in
    // line with its record, which declares no inputs.
    for (const char* cls : {"Q7R.Class", "Q7R.ImmutableClass"}) {
        CallResult r = callClass(cls, "getGenerals");
        EXPECT_FALSE(r.ok) << cls;
        EXPECT_EQ(r.error, "This method cannot be invoked because it has been redefined!") << cls;
        const vplx::host::MethodDesc m = methodsNamed(describe(cls), "getGenerals").at(0);
        EXPECT_EQ(m.attributes, 522u) << cls;
        EXPECT_TRUE(m.inputs.empty()) << cls;
    }
    Q7R::Object shape = make("Class"), circle = make("Class");
    // The general is pushed through the library's Classifier view, since the host's getGenerals on
    // a class is the very method that refuses.
    Q7R::narrowCast<Q7R::Classifier>(circle).getGenerals().push_back(Q7R::narrowCast<Q7R::Classifier>(shape));
    Value circleHost = host(circle);
    // Reading the property does not run into the refused method: it returns the changeable
    // classifier sequence, holding the one general pushed above.
    CallResult general = vplx::host::getProperty(circleHost.get(), "general");
    ASSERT_TRUE(general.ok) << general.error;
    EXPECT_EQ(general.output().className(), "Q7R.SequenceOfClassifier");
    const std::vector<Q7R::ReferenceCountingIntf*> expected = {shape.getImpl()};
    EXPECT_EQ(elementsOf(general.output()), expected);
}

TEST_F(ClassifierFamilyTest, ClassMetaPropertiesHaveNoGeneral) {
    const std::vector<std::string> names = metaPropertyNames("Class");
    ASSERT_EQ(names.size(), 30u);
    EXPECT_EQ(names.front(), "OwnedExtension");
    EXPECT_EQ(names.back(), "Package");
    // The match is exact, so this speaks of the meta-property "General" only; the property
    // "general" of a class object can still be read, as the test before shows.
    EXPECT_EQ(countOf(names, "General"), 0u);
}

TEST_F(ClassifierFamilyTest, ClassQueriesGetPropertyIsSpecializationOfAndIsAbstract) {
    Q7R::Object shape = make("Class"), circle = make("Class");
    Q7R::Object radius = make("Property", {{"Name", "radius"}});
    Q7R::narrowCast<Q7R::Class>(circle).getOwnedAttributes().push_back(Q7R::narrowCast<Q7R::Property>(radius));
    Q7R::narrowCast<Q7R::Class>(circle).getSuperClasses().push_back(Q7R::narrowCast<Q7R::Class>(shape));
    // Two wrappers stand over one circle, one changeable and one read-only. A write through the
    // first must therefore show through the second, which the end of this test relies on.
    Value circleHost = host(circle), immutableCircle = host(circle, true), shapeHost = host(shape);
    Value name = Value::text("radius");

    // The wrapper asked decides the kind of the result: the mutable circle gives a Q7R.Property
    // and the immutable one a Q7R.ImmutableProperty, both bound to the same radius.
    Value changeable = result(call(circleHost, "getProperty", {name.get()}));
    EXPECT_EQ(changeable.className(), "Q7R.Property");
    EXPECT_EQ(boundTo(changeable).first, radius.getImpl());
    Value readOnly = result(call(immutableCircle, "getProperty", {name.get()}));
    EXPECT_EQ(readOnly.className(), "Q7R.ImmutableProperty");
    EXPECT_EQ(boundTo(readOnly).first, radius.getImpl());
    // The name crosses through the one text conversion: an array holding no
    // text is refused before the library is asked (the record invoked as a
    // host that checks no types would).
    {
        // Registering into a recording class gives the test the method records themselves, so
        // getProperty can be invoked directly and its own argument check is reached.
        RecordingClass recorded("Q7R.Class");
        Q7R::bx::ClassWrapper info("Class");
        info.initializeClass(&recorded, nullptr);
        vplx::PLXMethodInfo* getProperty = nullptr;
        for (vplx::PLXMethodInfo* m : recorded.methods)
            if (std::string(m->getName()) == "getProperty") getProperty = m;
        ASSERT_NE(getProperty, nullptr);
        Value empty = Value::empty();
        // A direct call passes the object as the first input and the name as the second, which is
        // why the message speaks of argument 2.
        vplx::Slot inputs[2] = {vplx::Slot::fromArray(circleHost.get()), vplx::Slot::fromArray(empty.get())};
        vplx::Slot outputs[1];
        // The count starts at 0 and must still be 0 after the refusal, which shows that no output
        // was announced before the check failed.
        std::uint32_t count = 0;
        std::string error;
        // The record reports by exception and not through a CallResult. If nothing were thrown,
        // the text would stay empty and the comparison below would fail.
        try {
            getProperty->invoke(nullptr, &count, outputs, 2, inputs);
        } catch (const std::exception& e) {
            error = e.what();
        }
        EXPECT_EQ(error, "Argument 2 of getProperty must be char vector");
        EXPECT_EQ(count, 0u);
    }

    const vplx::host::MethodDesc spec = methodsNamed(describe("Q7R.Class"), "isSpecializationOf").at(0);
    EXPECT_EQ(spec.inputs.at(1).name, "aSuperClass");
    EXPECT_EQ(spec.inputs.at(1).type, "Q7R.ImmutableClass");
    EXPECT_TRUE(truthOf(call(circleHost, "isSpecializationOf", {shapeHost.get()})));
    // The relation has a direction: circle specialises shape, so the reverse question is answered
    // with false and not with an error.
    EXPECT_FALSE(truthOf(call(shapeHost, "isSpecializationOf", {circleHost.get()})));
    EXPECT_TRUE(truthOf(call(immutableCircle, "isSpecializationOf", {shapeHost.get()})));

    // A number other than 0 and 1 shows that the setter keeps only the truth value: 7 goes in and
    // the property reads back as 1.
    Value seven = Value::int32(7);
    CallResult set = call(circleHost, "setIsAbstract", {seven.get()});
    ASSERT_TRUE(set.ok) << set.error;
    EXPECT_EQ(set.outputCount, 0u);
    CallResult read = vplx::host::getProperty(circleHost.get(), "isAbstract");
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.output().number(), 1.0);
    // The value was set through the mutable wrapper, so reading it through the immutable one, and
    // then in the library, proves that the write reached the shared object.
    EXPECT_TRUE(truthOf(call(immutableCircle, "isAbstract")));
    EXPECT_TRUE(Q7R::narrowCast<Q7R::ImmutableClass>(circle).isAbstract().value());
}

// ---- Association ----

TEST_F(ClassifierFamilyTest, AssociationRegistersTheFullSetWithTheTypeByteSize) {
    // The constructor comes first under the full class name, and each getter is followed directly
    // by its property. For isDerived the setter comes before both.
    const std::vector<std::string> expected = {
        "method Q7R.Association", "method isvalid", "method MetaClass", "method MetaProperty", "method clone",
        "method clone", "method cloneTo", "method cloneTo", "method destroy", "method getInterfaceByteSize",
        "method getTypeByteSize", "method asDeviant", "method getMetaType", "method setIsDerived",
        "method isDerived", "property isDerived", "method getOwnedEnds", "property ownedEnd", "method getEndTypes",
        "property endType", "method getMemberEnds", "property memberEnd", "method getNavigableOwnedEnds",
        "property navigableOwnedEnd", "method cast", "method asImmutable"};
    EXPECT_EQ(memberRows("Q7R.Association"), expected);
    const vplx::host::ClassDesc cls = describe("Q7R.Association");
    ASSERT_EQ(cls.superclasses.size(), 2u);
    EXPECT_EQ(cls.superclasses[0].name, "Q7R.Classifier");
    EXPECT_EQ(cls.superclasses[1].name, "Q7R.Relationship");
    EXPECT_EQ(methodsNamed(cls, "MetaClass").at(0).attributes, 520u);
    EXPECT_EQ(methodsNamed(cls, "MetaProperty").at(0).attributes, 8u);
    EXPECT_EQ(methodsNamed(cls, "getInterfaceByteSize").at(0).attributes, 8u);
    EXPECT_EQ(methodsNamed(cls, "getTypeByteSize").at(0).attributes, 520u);
    EXPECT_EQ(methodsNamed(cls, "getMetaType").at(0).attributes, 2u);
    EXPECT_EQ(methodsNamed(cls, "isDerived").at(0).attributes, 512u);
    EXPECT_EQ(methodsNamed(cls, "asDeviant").at(0).inputs.at(1).name, "deviant");
    EXPECT_EQ(methodsNamed(cls, "setIsDerived").at(0).inputs.at(1).name, "value");
    // The loop checks nothing if endType is absent, but the list of rows above already demands
    // that property.
    for (const vplx::host::PropertyDesc& p : cls.properties)
        if (p.name == "endType") {
            EXPECT_EQ(p.attributes, 2049u);
        }
    // The expected size is asked of the library and not written as a number, so the test holds on
    // builds where the type has another size. The host hands numbers over as double, hence the
    // cast.
    EXPECT_EQ(numberOf(callClass("Q7R.Association", "getTypeByteSize")),
              static_cast<double>(Q7R::Association::getTypeByteSize().value()));
}

TEST_F(ClassifierFamilyTest, AssociationValidityCloneAndAsImmutable) {
    Value empty = Value::empty();
    // An empty array is a legal question here: isvalid answers 0 where other methods called on an
    // empty object raise an error.
    CallResult nothing = callClass("Q7R.Association", "isvalid", {empty.get()});
    EXPECT_EQ(result(std::move(nothing)).number(), 0.0);

    Q7R::Object association = make("Association");
    Value mutableHost = host(association), immutableHost = host(association, true);
    EXPECT_TRUE(truthOf(call(mutableHost, "isvalid")));

    // Cloning works from the read-only wrapper too and gives a changeable association. The pointer
    // must differ from the source, or the wrapper would merely have been passed on.
    Value copy = result(call(immutableHost, "clone", {modelHost.get(), empty.get()}));
    EXPECT_EQ(copy.className(), "Q7R.Association");
    EXPECT_NE(boundTo(copy).first, association.getImpl());

    Value widened = result(callClass("Q7R.Association", "asImmutable", {mutableHost.get()}));
    EXPECT_EQ(widened.className(), "Q7R.ImmutableAssociation");
    // The whole binding is compared, not just the object, so asImmutable may change the class name
    // seen by the host and nothing else.
    EXPECT_EQ(boundTo(widened), boundTo(mutableHost));

    // This comes last because both wrappers share the association. Afterwards the wrapper can
    // still be asked isvalid, which answers false and does not raise.
    CallResult destroyed = call(mutableHost, "destroy");
    ASSERT_TRUE(destroyed.ok) << destroyed.error;
    EXPECT_EQ(destroyed.outputCount, 0u);
    EXPECT_FALSE(truthOf(call(mutableHost, "isvalid")));
}

TEST_F(ClassifierFamilyTest, AssociationMetaPropertiesAndTheExport) {
    const std::vector<std::string> names = metaPropertyNames("Association");
    ASSERT_EQ(names.size(), 31u);
    EXPECT_EQ(names[26], "ContaineeQ7R");
    Value containee = result(callClass("Q7R.AssociationMetaProperty", "ContaineeQ7R"));
    // Position 26 in the list of names is index 27 in the library, which counts from 1.
    EXPECT_EQ(boundTo(containee).first, Q7R::ImmutableAssociation::MetaProperty::internalGetMetaProperty(27).getImpl());

    // The Factory's hand-over: one count for the new binding, none again.
    Q7R::Association association = Q7R::narrowCast<Q7R::Association>(make("Association"));
    vplx::Slot first, second;
    const vplx::PLXNameID name("Q7R.Association");
    Q7R::bx::associationToHost(association, first, name);
    Value a(first.array());
    // Exporting the same association a second time must find the existing host object and not
    // build another, so both slots end up with one and the same object.
    Q7R::bx::associationToHost(association, second, name);
    Value b(second.array());
    EXPECT_EQ(a.className(), "Q7R.Association");
    EXPECT_EQ(a.object(), b.object());
    EXPECT_EQ(boundTo(a).first, association.getImpl());
}

// ---- BehavioralFeature, DataType, Enumeration ----

TEST_F(ClassifierFamilyTest, BehavioralFeatureIsDistinguishableFromWithEmptyInputs) {
    const vplx::host::MethodDesc mut = methodsNamed(describe("Q7R.BehavioralFeature"), "isDistinguishableFrom").at(0);
    const vplx::host::MethodDesc imm =
        methodsNamed(describe("Q7R.ImmutableBehavioralFeature"), "isDistinguishableFrom").at(0);
    EXPECT_EQ(mut.inputs.at(1).name + ", " + mut.inputs.at(2).name, "n, ns");
    // Joining the two names and comparing the result with an empty text proves in one step that
    // both are empty.
    EXPECT_EQ(imm.inputs.at(1).name + imm.inputs.at(2).name, "");
    EXPECT_EQ(countOf(methodNames("Q7R.BehavioralFeature"), "getByteSize"), 0u);
    EXPECT_EQ(countOf(methodNames("Q7R.ImmutableBehavioralFeature"), "getByteSize"), 1u);

    // Two separate operations share the name "run", so only their names can make them
    // indistinguishable.
    Q7R::Object run = make("Operation", {{"Name", "run"}});
    Q7R::Object sameName = make("Operation", {{"Name", "run"}});
    // With no second element there is nothing to clash with and the answer is true; with the
    // namesake it is false, even though the namespace is left empty. Empty inputs are thus
    // accepted here, unlike in inherit.
    Value feature = host(run), other = host(sameName), empty = Value::empty();
    EXPECT_TRUE(truthOf(callClass("Q7R.BehavioralFeature", "isDistinguishableFrom",
                                  {feature.get(), empty.get(), empty.get()})));
    EXPECT_FALSE(truthOf(callClass("Q7R.BehavioralFeature", "isDistinguishableFrom",
                                   {feature.get(), other.get(), empty.get()})));

    const std::vector<std::string> names = metaPropertyNames("BehavioralFeature");
    ASSERT_EQ(names.size(), 25u);
    EXPECT_EQ(names[0], "OwnedParameter");
    EXPECT_EQ(names[14], "ModelQ7R");
    EXPECT_EQ(names[24], "OwnedRule");
}

TEST_F(ClassifierFamilyTest, DataTypeInheritIsTheDataTypesOwn) {
    // The parent owns x and y, and the data type below it owns another x. That makes x the one
    // name on which the two versions of inherit can differ.
    Q7R::Object parent = make("DataType");
    Q7R::Object dataType = make("DataType");
    Q7R::Object inheritedX = make("Property", {{"Name", "x"}});
    Q7R::Object inheritedY = make("Property", {{"Name", "y"}});
    Q7R::Object ownX = make("Property", {{"Name", "x"}});
    // The attributes are set by the name of their meta-property. The second call for the parent
    // adds y beside x and does not replace it, as the size of 2 further down confirms.
    const Q7R::String owned("OwnedAttribute");
    for (const Q7R::Object& p : {inheritedX, inheritedY}) Q7R::narrowCast<Q7R::ClassObject>(parent).setOrAdd(owned, p);
    Q7R::narrowCast<Q7R::ClassObject>(dataType).setOrAdd(owned, ownX);
    Q7R::narrowCast<Q7R::Classifier>(dataType).getGenerals().push_back(Q7R::narrowCast<Q7R::Classifier>(parent));
    Value parentHost = host(parent), dataTypeHost = host(dataType);
    // Both x and y come back: inheritableMembers looks at what may be inherited and leaves the
    // hiding of equal names to inherit.
    Value inhs = result(call(parentHost, "inheritableMembers", {dataTypeHost.get()}));
    ASSERT_EQ(elementsOf(inhs).size(), 2u);

    // The data type's own x hides the inherited one; Classifier's keeps both.
    const std::vector<Q7R::ReferenceCountingIntf*> onlyY = {inheritedY.getImpl()};
    EXPECT_EQ(elementsOf(result(call(dataTypeHost, "inherit", {inhs.get()}))), onlyY);
    EXPECT_EQ(elementsOf(result(callClass("Q7R.ImmutableDataType", "inherit", {dataTypeHost.get(), inhs.get()}))),
              onlyY);
    // Naming Q7R.Classifier as the class runs its version of inherit even though the object is a
    // data type, so both members remain.
    EXPECT_EQ(elementsOf(result(callClass("Q7R.Classifier", "inherit", {dataTypeHost.get(), inhs.get()}))).size(), 2u);

    EXPECT_EQ(metaPropertyNames("DataType").size(), 27u);
}

TEST_F(ClassifierFamilyTest, EnumerationLiteralsAndCast) {
    Q7R::Object enumeration = make("Enumeration");
    Value enumerationHost = host(enumeration);
    Value literals = result(call(enumerationHost, "getOwnedLiterals"));
    EXPECT_EQ(literals.className(), "Q7R.SequenceOfEnumerationLiteral");
    EXPECT_EQ(result(call(host(enumeration, true), "getOwnedLiterals")).className(),
              "Q7R.ImmutableSequenceOfImmutableEnumerationLiteral");
    // Even the property's own sequence cannot be assigned back, so the check concerns the property
    // and not the value.
    EXPECT_EQ(vplx::host::setProperty(enumerationHost.get(), "ownedLiteral", literals.get()).error,
              "You cannot set a multi-valued property");

    const std::vector<std::string> names = metaPropertyNames("Enumeration");
    ASSERT_EQ(names.size(), 28u);
    EXPECT_EQ(names[26], "Uri");
    EXPECT_EQ(names[27], "Package");

    // The cast is asked of DataType, but the result keeps the object's real class and is the very
    // host object passed in, not a second wrapper.
    Value cast = result(callClass("Q7R.DataType", "cast", {enumerationHost.get()}));
    EXPECT_EQ(cast.className(), "Q7R.Enumeration");
    EXPECT_EQ(cast.object(), enumerationHost.object());
    Value comment = host(make("Comment"));
    // A cast that does not fit raises no error. It returns an object for which isvalid answers 0,
    // so a caller has to ask before using the result.
    Value wrong = result(callClass("Q7R.DataType", "cast", {comment.get()}));
    EXPECT_EQ(numberOf(callClass("Q7R.Object", "isvalid", {wrong.get()})), 0.0);
}

// ---- the mends ----

TEST_F(ClassifierFamilyTest, AnInheritWithoutASequenceRaisesTheNullReferenceMessage) {
    Value empty = Value::empty();
    // Each row names the class whose inherit is called and the metaclass of the object to call it
    // on. Classifier is abstract in UML, so a data type takes its place.
    const struct {
        const char* cls;
        const char* metaclass;
    } cases[] = {{"Q7R.Classifier", "DataType"}, {"Q7R.ImmutableClassifier", "DataType"},
                 {"Q7R.Class", "Class"},       {"Q7R.ImmutableClass", "Class"},
                 {"Q7R.DataType", "DataType"}, {"Q7R.ImmutableDataType", "DataType"}};
    for (const auto& c : cases) {
        // The wrapper follows the class under test: "Q7R.ImmutableClass" gives a read-only wrapper
        // and "Q7R.Class" a changeable one.
        const bool immutable = std::string(c.cls).find("Immutable") != std::string::npos;
        Value self = host(make(c.metaclass), immutable);
        // Calling through the class name selects that class's own registration, so all six are
        // exercised and not just those an object would lead to.
        CallResult r = callClass(c.cls, "inherit", {self.get(), empty.get()});
        EXPECT_FALSE(r.ok) << c.cls;
        EXPECT_EQ(r.error, kNullRef) << c.cls;
    }
}

TEST_F(ClassifierFamilyTest, StandardMethodsOnAnEmptyObjectEndInTheNullReferenceMessage) {
    Value empty = Value::empty();
    Value target = host(make("Association"));
    // The empty array stands first in each row, in the place of the object, while the other inputs
    // may be valid. The arrays are borrowed from Values that have to live until the loop ends.
    const struct {
        const char* cls;
        const char* method;
        std::vector<qvArray*> inputs;
    } cases[] = {
        {"Q7R.Association", "clone", {empty.get(), modelHost.get()}},
        {"Q7R.ImmutableClassifier", "clone", {empty.get(), modelHost.get(), empty.get()}},
        {"Q7R.Association", "cloneTo", {empty.get(), target.get()}},
        {"Q7R.ImmutableBehavioralFeature", "asDeviant", {empty.get(), immutableModelHost.get()}},
        {"Q7R.Classifier", "asDeviant", {empty.get(), immutableModelHost.get()}},
        {"Q7R.Association", "destroy", {empty.get()}},
        {"Q7R.BehavioralFeature", "destroy", {empty.get()}},
        {"Q7R.ImmutableAssociation", "getByteSize", {empty.get()}},
    };
    for (const auto& c : cases) {
        CallResult r = vplx::host::invoke(c.cls, c.method, vplx::host::Args(c.inputs));
        EXPECT_FALSE(r.ok) << c.cls << "." << c.method;
        EXPECT_EQ(r.error, kNullRef) << c.cls << "." << c.method;
    }
    // The failed cloneTo was given this association as its target and must have left it usable.
    EXPECT_TRUE(truthOf(call(target, "isvalid")));
}

} // namespace
} // namespace metaclass_test
