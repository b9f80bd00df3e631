// tests/metaclasses/association_to_class_object/classifier_subclasses_test.cpp -
// the Class, Association and BehavioralFeature bindings through the host:
// Class's refusal of getGenerals and its queries, Association's full
// standard set with getTypeByteSize and its export, BehavioralFeature's
// isDistinguishableFrom, the meta-property lists, and the standard methods
// on an empty object.
#include "metaclass_session.h"

#include <q7r_bx/metaclasses/exports.h>

#include "../../../metaclasses/association_to_class_object/bindings.h"

#include <algorithm>
#include <string>
#include <vector>

namespace metaclass_test {
namespace {

// Matched as a whole string in the empty-object test at the end, so a change of even one character
// in the library's wording fails each row there.
const char* const kNullRef = "Cannot access NULL ref. Use isValid() before calling methods";

using ClassifierSubclassesTest = MetaclassModelTest;

// Matches whole names, case included. The signed result of std::count is cast so that it compares
// cleanly with unsigned literals such as 0u; an absent name gives 0.
std::size_t countOf(const std::vector<std::string>& names, const std::string& name) {
    return static_cast<std::size_t>(std::count(names.begin(), names.end(), name));
}

// ---- Class ----

TEST_F(ClassifierSubclassesTest, GetGeneralsOfAClassIsRefusedWhileThePropertyGeneralReads) {
    for (const char* cls : {"Q7R.Class", "Q7R.ImmutableClass"}) {
        // No inputs are passed, not even a self, and none are declared, so the refusal cannot
        // depend on an object.
        CallResult r = callClass(cls, "getGenerals");
        EXPECT_FALSE(r.ok) << cls;
        EXPECT_EQ(r.error, "This method cannot be invoked because it has been redefined!") << cls;
        const vplx::host::MethodDesc m = methodsNamed(describe(cls), "getGenerals").at(0);
        EXPECT_EQ(m.attributes, 522u) << cls;
        EXPECT_TRUE(m.inputs.empty()) << cls;
    }
    Q7R::Object shape = make("Class"), circle = make("Class");
    // The general is added through the library rather than the host, so the property read below is
    // checked against state that no host call wrote.
    Q7R::narrowCast<Q7R::Classifier>(circle).getGenerals().push_back(Q7R::narrowCast<Q7R::Classifier>(shape));
    Value circleHost = host(circle);
    CallResult general = vplx::host::getProperty(circleHost.get(), "general");
    ASSERT_TRUE(general.ok) << general.error;
    EXPECT_EQ(general.output().className(), "Q7R.SequenceOfClassifier");
    // Elements are compared by implementation pointer: the sequence must hold exactly one element,
    // and it must be shape itself, not an equal copy.
    const std::vector<Q7R::ReferenceCountingIntf*> expected = {shape.getImpl()};
    EXPECT_EQ(elementsOf(general.output()), expected);
}

TEST_F(ClassifierSubclassesTest, ClassMetaPropertiesHaveNoGeneral) {
    const std::vector<std::string> names = metaPropertyNames("Class");
    // A fatal check, because front() and back() on an empty vector are undefined.
    ASSERT_EQ(names.size(), 30u);
    EXPECT_EQ(names.front(), "OwnedExtension");
    EXPECT_EQ(names.back(), "Package");
    EXPECT_EQ(countOf(names, "General"), 0u);
}

TEST_F(ClassifierSubclassesTest, ClassQueriesGetPropertyIsSpecializationOfAndIsAbstract) {
    Q7R::Object shape = make("Class"), circle = make("Class");
    Q7R::Object radius = make("Property", {{"Name", "radius"}});
    Q7R::narrowCast<Q7R::Class>(circle).getOwnedAttributes().push_back(Q7R::narrowCast<Q7R::Property>(radius));
    Q7R::narrowCast<Q7R::Class>(circle).getSuperClasses().push_back(Q7R::narrowCast<Q7R::Class>(shape));
    // circle is bound twice, once changeable and once immutable. Both bindings refer to one
    // library object, so the calls below can compare how each wraps the same answer.
    Value circleHost = host(circle), immutableCircle = host(circle, true), shapeHost = host(shape);
    Value name = Value::text("radius");

    // The class of the result follows the self it was asked on: a changeable circle gives
    // Q7R.Property, an immutable one Q7R.ImmutableProperty, and both are bound to the same radius
    // object.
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
        RecordingClass recorded("Q7R.Class");
        Q7R::bx::ClassWrapper info("Class");
        // Registration runs against the recorder instead of a host, which leaves the method
        // records in recorded.methods to be invoked directly.
        info.initializeClass(&recorded, nullptr);
        vplx::PLXMethodInfo* getProperty = nullptr;
        for (vplx::PLXMethodInfo* m : recorded.methods)
            if (std::string(m->getName()) == "getProperty") getProperty = m;
        ASSERT_NE(getProperty, nullptr);
        Value empty = Value::empty();
        // Self takes the first slot and the name the second. The error text counts from one, so
        // the empty name is reported as argument 2.
        vplx::Slot inputs[2] = {vplx::Slot::fromArray(circleHost.get()), vplx::Slot::fromArray(empty.get())};
        vplx::Slot outputs[1];
        std::uint32_t count = 0;
        std::string error;
        // Invoked directly, the record reports failure by throwing. If nothing is thrown, error
        // stays empty and the comparison below fails.
        try {
            getProperty->invoke(nullptr, &count, outputs, 2, inputs);
        } catch (const std::exception& e) {
            error = e.what();
        }
        EXPECT_EQ(error, "Argument 2 of getProperty must be char vector");
        // The output count keeps its starting 0, so the refusal comes before any output is
        // announced.
        EXPECT_EQ(count, 0u);
    }

    const vplx::host::MethodDesc specializes = methodsNamed(describe("Q7R.Class"), "isSpecializationOf").at(0);
    EXPECT_EQ(specializes.inputs.at(1).name, "aSuperClass");
    // The declared type is the immutable class, yet the changeable shapeHost is accepted as this
    // input in the calls below.
    EXPECT_EQ(specializes.inputs.at(1).type, "Q7R.ImmutableClass");
    // circle has shape as its superclass, so the answer is true in this direction and false with
    // the two exchanged.
    EXPECT_TRUE(truthOf(call(circleHost, "isSpecializationOf", {shapeHost.get()})));
    EXPECT_FALSE(truthOf(call(shapeHost, "isSpecializationOf", {circleHost.get()})));
    EXPECT_TRUE(truthOf(call(immutableCircle, "isSpecializationOf", {shapeHost.get()})));

    // Any nonzero number would do, but 7 shows the conversion: it goes in as 7 and reads back as
    // 1, so a truth value is stored and not the number.
    Value seven = Value::int32(7);
    CallResult set = call(circleHost, "setIsAbstract", {seven.get()});
    ASSERT_TRUE(set.ok) << set.error;
    EXPECT_EQ(set.outputCount, 0u);
    CallResult read = vplx::host::getProperty(circleHost.get(), "isAbstract");
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.output().number(), 1.0);
    // immutableCircle was bound before the flag was set and still sees it, because it refers to
    // the shared object and holds no snapshot.
    EXPECT_TRUE(truthOf(call(immutableCircle, "isAbstract")));
    EXPECT_TRUE(Q7R::narrowCast<Q7R::ImmutableClass>(circle).isAbstract().value());
}

// ---- Association ----

TEST_F(ClassifierSubclassesTest, AssociationRegistersTheFullSetWithTheTypeByteSize) {
    // Compared as a whole, so order counts as well as content. clone and cloneTo appear twice
    // because each has two overloads, and isDerived appears once as a method and once as a
    // property.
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
    // The loop checks nothing if no property has this name; the row list above is what requires
    // endType to exist.
    for (const vplx::host::PropertyDesc& p : cls.properties)
        if (p.name == "endType") {
            EXPECT_EQ(p.attributes, 2049u);
        }
    // The expected size is asked of the library at run time, so the test holds on platforms where
    // the type's size differs.
    EXPECT_EQ(numberOf(callClass("Q7R.Association", "getTypeByteSize")),
              static_cast<double>(Q7R::Association::getTypeByteSize().value()));
}

TEST_F(ClassifierSubclassesTest, AssociationValidityCloneAndAsImmutable) {
    // isvalid answers 0 for an empty array instead of raising an error, unlike the standard
    // methods in the last test.
    Value empty = Value::empty();
    CallResult nothing = callClass("Q7R.Association", "isvalid", {empty.get()});
    EXPECT_EQ(result(std::move(nothing)).number(), 0.0);

    Q7R::Object association = make("Association");
    Value mutableHost = host(association), immutableHost = host(association, true);
    EXPECT_TRUE(truthOf(call(mutableHost, "isvalid")));

    // Cloning through an immutable binding gives a changeable Q7R.Association, and the differing
    // pointer shows that it is a new object.
    Value copy = result(call(immutableHost, "clone", {modelHost.get(), empty.get()}));
    EXPECT_EQ(copy.className(), "Q7R.Association");
    EXPECT_NE(boundTo(copy).first, association.getImpl());

    Value widened = result(callClass("Q7R.Association", "asImmutable", {mutableHost.get()}));
    EXPECT_EQ(widened.className(), "Q7R.ImmutableAssociation");
    // The whole pair is compared, not just the pointer in first: asImmutable gives another view of
    // the same binding target and clones nothing.
    EXPECT_EQ(boundTo(widened), boundTo(mutableHost));

    // Destroying comes last because the steps above need a live association. The host value
    // outlives it and then answers isvalid with false.
    CallResult destroyed = call(mutableHost, "destroy");
    ASSERT_TRUE(destroyed.ok) << destroyed.error;
    EXPECT_EQ(destroyed.outputCount, 0u);
    EXPECT_FALSE(truthOf(call(mutableHost, "isvalid")));
}

TEST_F(ClassifierSubclassesTest, AssociationMetaPropertiesAndTheExport) {
    const std::vector<std::string> names = metaPropertyNames("Association");
    ASSERT_EQ(names.size(), 31u);
    EXPECT_EQ(names[26], "ContaineeQ7R");
    Value containee = result(callClass("Q7R.AssociationMetaProperty", "ContaineeQ7R"));
    // The two indexes differ by one: ContaineeQ7R is entry 26 of the zero-based name list, while
    // the library is asked for 27.
    EXPECT_EQ(boundTo(containee).first, Q7R::ImmutableAssociation::MetaProperty::internalGetMetaProperty(27).getImpl());

    // The Factory's hand-over: one count for the new binding, none again.
    Q7R::Association association = Q7R::narrowCast<Q7R::Association>(make("Association"));
    vplx::Slot first, second;
    const vplx::PLXNameID name("Q7R.Association");
    Q7R::bx::associationToHost(association, first, name);
    // a takes the first array before the second conversion runs, so the first binding is still
    // held at that point. Equal object() values then show that both arrays carry the same host
    // object.
    Value a(first.array());
    Q7R::bx::associationToHost(association, second, name);
    Value b(second.array());
    EXPECT_EQ(a.className(), "Q7R.Association");
    EXPECT_EQ(a.object(), b.object());
    EXPECT_EQ(boundTo(a).first, association.getImpl());
}

// ---- BehavioralFeature ----

TEST_F(ClassifierSubclassesTest, BehavioralFeatureIsDistinguishableFromWithEmptyInputs) {
    const vplx::host::MethodDesc mut = methodsNamed(describe("Q7R.BehavioralFeature"), "isDistinguishableFrom").at(0);
    const vplx::host::MethodDesc imm =
        methodsNamed(describe("Q7R.ImmutableBehavioralFeature"), "isDistinguishableFrom").at(0);
    EXPECT_EQ(mut.inputs.at(1).name + ", " + mut.inputs.at(2).name, "n, ns");
    // Input 0 is self. Joining the other two names gives an empty string only if both are empty,
    // so one check covers the pair.
    EXPECT_EQ(imm.inputs.at(1).name + imm.inputs.at(2).name, "");
    EXPECT_EQ(countOf(methodNames("Q7R.BehavioralFeature"), "getByteSize"), 0u);
    EXPECT_EQ(countOf(methodNames("Q7R.ImmutableBehavioralFeature"), "getByteSize"), 1u);

    Q7R::Object run = make("Operation", {{"Name", "run"}});
    Q7R::Object sameName = make("Operation", {{"Name", "run"}});
    Value feature = host(run), other = host(sameName), empty = Value::empty();
    // With n empty the feature counts as distinguishable; against another operation also named run
    // it does not. The namespace input stays empty in both calls.
    EXPECT_TRUE(truthOf(callClass("Q7R.BehavioralFeature", "isDistinguishableFrom",
                                  {feature.get(), empty.get(), empty.get()})));
    EXPECT_FALSE(truthOf(callClass("Q7R.BehavioralFeature", "isDistinguishableFrom",
                                   {feature.get(), other.get(), empty.get()})));

    const std::vector<std::string> names = metaPropertyNames("BehavioralFeature");
    // Fatal, since the checks below index up to 24, the last entry of a list of 25.
    ASSERT_EQ(names.size(), 25u);
    EXPECT_EQ(names[0], "OwnedParameter");
    EXPECT_EQ(names[14], "ModelQ7R");
    EXPECT_EQ(names[24], "OwnedRule");
}

// ---- the standard methods on an empty object ----

TEST_F(ClassifierSubclassesTest, StandardMethodsOnAnEmptyObjectEndInTheNullReferenceMessage) {
    Value empty = Value::empty();
    Value target = host(make("Association"));
    // Each row has the empty array as self and usable values for the required other inputs, so the
    // message can be put down to self. The rows hold raw pointers, so the Values behind them must
    // outlive the table.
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
    // target was the destination of the refused cloneTo, and it must still be valid afterwards.
    EXPECT_TRUE(truthOf(call(target, "isvalid")));
}

} // namespace
} // namespace metaclass_test
