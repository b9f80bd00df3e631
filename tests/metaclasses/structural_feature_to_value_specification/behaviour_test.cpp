// tests/metaclasses/structural_feature_to_value_specification/behaviour_test.cpp
// - the four bindings at work through the host: the standard set of
// StructuralFeature over a property (casts, validity, clones with and
// without a kind, output counts, asImmutable), Type's conformance, instance
// test and package, TypedElement's type on both sides, the value queries of
// ValueSpecification over opaque expressions and groupings, the
// meta-property indices and objects, and the null-reference mend.
#include "../factory_to_metamodel/support.h"

#include <q7r_bx/core/tags.h>

#include <string>
#include <vector>

namespace metaclass_test {
namespace {

// The tests compare this text exactly, both for an empty object and for an empty argument that the
// library needs, such as the model of a clone.
const char* const kNullRef = "Cannot access NULL ref. Use isValid() before calling methods";

using BehaviourTest = MetaclassModelTest;

// The output count a caller asks for. Passing 0 tells the two kinds of method apart: a void one
// leaves it at 0, one with a result raises it to 1.
vplx::host::CallOptions withOutputs(int count) {
    vplx::host::CallOptions options;
    options.outputCount = count;
    return options;
}

// ---- StructuralFeature ----

TEST_F(BehaviourTest, CastKeepsAPropertyAndGivesANullBoundObjectForAType) {
    const Q7R::Object property = make("Property", {{"Name", "size"}});
    const Q7R::Object type = make("DataType");
    Value propertyHost = host(property);
    // The cast is asked of StructuralFeature, yet the result carries the class of the object
    // itself, Property.
    Value cast = result(callClass("Q7R.StructuralFeature", "cast", {propertyHost.get()}));
    EXPECT_EQ(cast.className(), "Q7R.Property");
    EXPECT_EQ(cast.object(), propertyHost.object()) << "the same host object";

    // A cast to a class the object does not have is no error. The call succeeds and gives a host
    // object bound to null, which isvalid then reports as false.
    CallResult wrong = callClass("Q7R.StructuralFeature", "cast", {host(type).get()});
    ASSERT_TRUE(wrong.ok) << wrong.error;
    EXPECT_EQ(boundTo(wrong.output(0)).first, nullptr);
    EXPECT_FALSE(truthOf(callClass("Q7R.Object", "isvalid", {wrong.output(0).get()})));
    // The immutable class casts from either side.
    Value fromMutable = result(callClass("Q7R.ImmutableStructuralFeature", "cast", {propertyHost.get()}, 1));
    // Crossing to the immutable side changes the host class, while the library object behind it
    // stays the same.
    EXPECT_EQ(fromMutable.className(), "Q7R.ImmutableProperty");
    EXPECT_EQ(boundTo(fromMutable).first, property.getImpl());
}

// The same host object is asked before and after destroy, so the second answer shows that the host
// object outlives the feature and notices its end.
TEST_F(BehaviourTest, IsvalidAnswersForEmptyLiveAndDestroyedFeatures) {
    const Q7R::Object property = make("Property");
    Value feature = hostAs(property, false, "Q7R.StructuralFeature");
    Value empty = Value::empty();
    for (const char* cls : {"Q7R.StructuralFeature", "Q7R.ImmutableStructuralFeature"})
        EXPECT_FALSE(truthOf(callClass(cls, "isvalid", {empty.get()}))) << cls;
    EXPECT_TRUE(truthOf(call(feature, "isvalid")));
    // destroy is void: an output count of 0 stays 0.
    CallResult destroyed = vplx::host::callMethod(feature.get(), "destroy", {}, withOutputs(0));
    ASSERT_TRUE(destroyed.ok) << destroyed.error;
    EXPECT_EQ(destroyed.outputCount, 0u);
    EXPECT_FALSE(truthOf(call(feature, "isvalid")));
}

TEST_F(BehaviourTest, ClonesWithAndWithoutAKindCopyTheFeature) {
    // The name and the lower bound are set so that the copies can be recognised by their values
    // below.
    const Q7R::Object property = make("Property", {{"Name", "size"}, {"Lower", "2"}});
    Value feature = hostAs(property, true, "Q7R.ImmutableStructuralFeature");
    Value empty = Value::empty();
    Value kind = hostAs(Q7R::Object(Q7R::CloneKind(0)), false, "Q7R.CloneKind");
    // Both ways of giving the kind must lead to the same result, so the expectations are shared.
    for (const Value* k : {&empty, &kind}) {
        Value clone = result(call(feature, "clone", {modelHost.get(), k->get()}));
        // The source is seen through the immutable class, but its clone comes back on the mutable
        // side.
        EXPECT_EQ(clone.className(), "Q7R.Property");
        const Q7R::Property copy = libraryObject<Q7R::Property>(clone);
        // Without this check, a clone that merely returned its source would pass the value
        // comparisons that follow.
        EXPECT_FALSE(copy.isSameObject(property));
        EXPECT_EQ(copy.getName(), "size");
        EXPECT_EQ(copy.getLower().value(), 2);
    }
    // cloneTo into another feature, the empty kind being kind 0; void.
    const Q7R::Object target = make("Property", {{"Name", "other"}});
    // The target starts with the name "other", so reading "size" from it afterwards proves that
    // the copy reached it.
    Value targetHost = hostAs(target, false, "Q7R.StructuralFeature");
    CallResult copied = vplx::host::callMethod(feature.get(), "cloneTo", {targetHost.get(), empty.get()}, withOutputs(0));
    ASSERT_TRUE(copied.ok) << copied.error;
    EXPECT_EQ(copied.outputCount, 0u);
    EXPECT_EQ(Q7R::narrowCast<Q7R::Property>(target).getName(), "size");
    // A clone into no model is the library's null-reference refusal.
    EXPECT_EQ(call(feature, "clone", {empty.get()}).error, kNullRef);
}

TEST_F(BehaviourTest, AResultSetsTheOutputCountToOneFromZero) {
    const Q7R::Object property = make("Property");
    Value feature = hostAs(property, true, "Q7R.ImmutableStructuralFeature");
    // The caller asks for no output, but the method has a result, so the count comes back as 1 and
    // the value can be read.
    CallResult size = vplx::host::callMethod(feature.get(), "getByteSize", {}, withOutputs(0));
    ASSERT_TRUE(size.ok) << size.error;
    EXPECT_EQ(size.outputCount, 1u);
    // The expected size is asked of the library through the same immutable view, so the test does
    // not depend on a fixed number.
    EXPECT_EQ(size.output(0).number(), Q7R::ImmutableStructuralFeature(Q7R::narrowCast<Q7R::Property>(property))
                                           .getByteSize()
                                           .value());
    // This one is called on the class without an object, and its answer is compared with the
    // library's static function.
    CallResult interfaceSize = callClass("Q7R.StructuralFeature", "getInterfaceByteSize");
    ASSERT_TRUE(interfaceSize.ok);
    EXPECT_EQ(interfaceSize.outputCount, 1u);
    EXPECT_EQ(interfaceSize.output(0).number(), Q7R::StructuralFeature::getInterfaceByteSize().value());
}

TEST_F(BehaviourTest, AsImmutableGivesOneDistinctHostObjectAndAsDeviantKeepsTheClass) {
    const Q7R::Object property = make("Property");
    Value feature = hostAs(property, false, "Q7R.StructuralFeature");
    // Two calls are made on purpose: the results must be one and the same host object, different
    // from the mutable one, with the same library object behind all of them.
    Value first = result(callClass("Q7R.StructuralFeature", "asImmutable", {feature.get()}));
    Value second = result(callClass("Q7R.StructuralFeature", "asImmutable", {feature.get()}));
    EXPECT_EQ(first.className(), "Q7R.ImmutableProperty");
    EXPECT_NE(first.object(), feature.object());
    EXPECT_EQ(first.object(), second.object());
    EXPECT_EQ(boundTo(first).first, property.getImpl());

    // Into the deviant it is seen in already: the same object, so the host
    // object that stands for it there (mutable and immutable alike).
    EXPECT_EQ(result(call(feature, "asDeviant", {immutableModelHost.get()})).object(), feature.object());
    EXPECT_EQ(result(callClass("Q7R.ImmutableStructuralFeature", "asDeviant", {first.get(), immutableModelHost.get()}))
                  .object(),
              first.object());
    // MetaClass answers for the class it is called on, StructuralFeature, whereas getMetaType
    // below answers for the actual object, a Property.
    EXPECT_EQ(boundTo(result(callClass("Q7R.StructuralFeature", "MetaClass"))).first,
              Q7R::ImmutableStructuralFeature::MetaClass().getImpl());
    EXPECT_EQ(boundTo(result(call(feature, "getMetaType"))).first, Q7R::ImmutableProperty::MetaClass().getImpl());
}

// ---- Type ----

TEST_F(BehaviourTest, ConformsToFollowsTheGeneralsOnBothSides) {
    const Q7R::Object general = make("DataType");
    const Q7R::Object special = make("DataType");
    // Makes general a general of special and not the other way round, which gives the test one
    // pair that conforms and one that does not.
    Q7R::narrowCast<Q7R::DataType>(special).getGenerals().push_back(Q7R::narrowCast<Q7R::Classifier>(general));
    Value up = hostAs(general, true, "Q7R.ImmutableType");
    // The side of the asking type varies, while the argument is in both rounds an immutable type.
    for (bool immutable : {true, false}) {
        const char* cls = immutable ? "Q7R.ImmutableType" : "Q7R.Type";
        Value self = hostAs(special, immutable, cls);
        Value down = hostAs(special, true, "Q7R.ImmutableType");
        EXPECT_TRUE(truthOf(call(self, "conformsTo", {up.get()}))) << cls;
        EXPECT_TRUE(truthOf(call(self, "conformsTo", {down.get()}))) << cls << ": a type conforms to itself";
        // The reverse question must be answered with false, since conformance runs from the
        // special type to the general one.
        EXPECT_FALSE(truthOf(call(hostAs(general, immutable, cls), "conformsTo", {down.get()}))) << cls;
        // An empty argument reaches the library as null.
        EXPECT_EQ(call(self, "conformsTo", {Value::empty().get()}).error, kNullRef) << cls;
    }
}

TEST_F(BehaviourTest, IsInstanceAsksTheObjectsMetaclass) {
    const Q7R::Object cls = make("Class");
    const Q7R::Object dataType = make("DataType");
    // The library's metaclass Classifier as a type: a class and a data type
    // are classifiers, an operation is not.
    Value classifier = hostAs(Q7R::ImmutableClassifier::MetaClass(), false, "Q7R.Type");
    // The argument is an ordinary model object, and the type asked is a metaclass of the library
    // seen as a Type.
    EXPECT_TRUE(truthOf(call(classifier, "isInstance", {host(cls, true).get()})));
    EXPECT_TRUE(truthOf(call(classifier, "isInstance", {host(dataType, true).get()})));
    EXPECT_FALSE(truthOf(call(classifier, "isInstance", {host(make("Operation"), true).get()})));
    // A data type is a classifier but not a class, so the narrower metaclass must refuse what
    // Classifier accepted above.
    Value classType = hostAs(Q7R::ImmutableClass::MetaClass(), false, "Q7R.Type");
    EXPECT_FALSE(truthOf(call(classType, "isInstance", {host(dataType, true).get()})));
}

TEST_F(BehaviourTest, PackageIsSetThroughTheMutableClassOnly) {
    const Q7R::Object type = make("DataType");
    const Q7R::Object package = make("Package");
    Value mutableType = hostAs(type, false, "Q7R.Type");
    Value packageHost = announceAs(package, false, "Q7R.Package");
    // Asked before the package is set, so that the later true can only come from setPackage.
    EXPECT_FALSE(truthOf(call(mutableType, "hasPackage")));
    CallResult set = vplx::host::callMethod(mutableType.get(), "setPackage", {packageHost.get()}, withOutputs(0));
    ASSERT_TRUE(set.ok) << set.error;
    EXPECT_EQ(set.outputCount, 0u);
    EXPECT_TRUE(truthOf(call(mutableType, "hasPackage")));
    EXPECT_EQ(boundTo(result(call(mutableType, "getPackage"))).first, package.getImpl());
    // Index 1 of the type's table holds it.
    const Q7R::Type library = Q7R::narrowCast<Q7R::Type>(type);
    // The index is the same one that TypeMetaProperty's Package is checked with further down, so
    // the table and the meta-property must agree on it.
    EXPECT_TRUE(Q7R::NSInterface::TypeIntf::sIntrospectiveMethods.get(library.getImpl(), library.getDeviant(), 1) ==
                Q7R::ImmutableObject(package));

    Value immutableType = hostAs(type, true, "Q7R.ImmutableType");
    // The package was set through the mutable class. Reading it through the immutable one shows
    // the same change but gives the immutable class of the package.
    Value read = result(vplx::host::getProperty(immutableType.get(), "package"));
    EXPECT_EQ(read.className(), "Q7R.ImmutablePackage");
    // The immutable class describes the property without a setter's effect: the write comes back
    // as an error, and the package stays until removePackage is called on the mutable side.
    CallResult refused = vplx::host::setProperty(immutableType.get(), "package", packageHost.get());
    EXPECT_EQ(refused.error, "You cannot set a read-only property");
    ASSERT_TRUE(call(mutableType, "removePackage"));
    EXPECT_FALSE(truthOf(call(immutableType, "hasPackage")));
}

// ---- TypedElement ----

TEST_F(BehaviourTest, GetTypeAnswersOnTheSideOfItsClass) {
    const Q7R::Object parameter = make("Parameter");
    const Q7R::Object type = make("DataType");
    Value element = hostAs(parameter, false, "Q7R.TypedElement");
    // Set by property name here rather than by setType, which the ValueSpecification tests use.
    ASSERT_TRUE(vplx::host::setProperty(element.get(), "type", host(type).get()).ok) << vplx::host::lastError();
    // The answer has the class of the type object itself, DataType, rather than the declared Type.
    EXPECT_EQ(result(call(element, "getType")).className(), "Q7R.DataType");
    Value immutable = hostAs(parameter, true, "Q7R.ImmutableTypedElement");
    Value read = result(call(immutable, "getType"));
    EXPECT_EQ(read.className(), "Q7R.ImmutableDataType");
    EXPECT_EQ(boundTo(read).first, type.getImpl());
    EXPECT_TRUE(truthOf(call(immutable, "hasType")));
    EXPECT_EQ(vplx::host::setProperty(immutable.get(), "type", host(type, true).get()).error,
              "You cannot set a read-only property");
    // Removed on the mutable side and then checked on the immutable one, because both views look
    // at the same parameter.
    ASSERT_TRUE(call(element, "removeType"));
    EXPECT_FALSE(truthOf(call(immutable, "hasType")));
}

// ---- ValueSpecification ----

/// An opaque expression with the given bodies, under its ValueSpecification view.
Q7R::Object opaque(const Q7R::Model& model, const std::vector<std::string>& bodies) {
    const Q7R::Object made = Q7R::testing::makeObject(model, "OpaqueExpression");
    // Bodies are added in the order given, so the front of the list is the body the value queries
    // read. An empty list leaves the expression without a body.
    for (const std::string& body : bodies) Q7R::narrowCast<Q7R::OpaqueExpression>(made).getBodies().push_back(body);
    return made;
}

// One list of bodies and the answer expected from each query. The expected values are text, so
// that a null pointer can mean that the call must fail.
struct QueryCase {
    std::vector<std::string> bodies;
    bool computable;
    const char* integer;    ///< the value, or nullptr for a refusal
    // The host gives a boolean as a number, so true is written "1" and false "0".
    const char* boolean;
    const char* unlimited;
    bool isNull;
};

TEST_F(BehaviourTest, ValueQueriesReadTheFirstBodyOnBothSides) {
    // Each body is read strictly. "42" is both an integer and an unlimited value, "-7" is an
    // integer only, and "*" is unlimited only. " 5" fails for its leading blank, and 99999999999
    // is beyond the 32-bit limit of 2147483647. These refusals do not make the expression
    // uncomputable: stringValue still gives the text. Having no body at all does.
    const QueryCase cases[] = {
        {{"42", "ignored"}, true, "42", nullptr, "42", false},
        {{"-7"}, true, "-7", nullptr, nullptr, false},
        {{"*"}, true, nullptr, nullptr, "*", false},
        {{"true"}, true, nullptr, "1", nullptr, false},
        {{"false"}, true, nullptr, "0", nullptr, false},
        {{"null"}, true, nullptr, nullptr, nullptr, true},
        {{""}, true, nullptr, nullptr, nullptr, false},
        {{" 5"}, true, nullptr, nullptr, nullptr, false},
        {{"99999999999"}, true, nullptr, nullptr, nullptr, false},
        {{}, false, nullptr, nullptr, nullptr, false},
    };
    for (const QueryCase& c : cases) {
        const Q7R::Object expression = opaque(model, c.bodies);
        // The placeholder serves as a label in failure messages. Without a body stringValue must
        // fail, so it is not compared with anything.
        const std::string first = c.bodies.empty() ? "<none>" : c.bodies.front();
        for (bool immutable : {true, false}) {
            const std::string where = first + (immutable ? " immutable" : " mutable");
            Value self = hostAs(expression, immutable, immutable ? "Q7R.ImmutableValueSpecification" : "Q7R.ValueSpecification");
            EXPECT_EQ(truthOf(call(self, "isComputable")), c.computable) << where;
            EXPECT_EQ(truthOf(call(self, "isNull")), c.isNull) << where;
            CallResult text = call(self, "stringValue");
            EXPECT_EQ(text.ok, c.computable) << where;
            // The output is read where the call is expected to succeed, since a refused call has
            // no text to compare.
            if (c.computable) {
                EXPECT_EQ(text.output(0).text(), first) << where;
            }
            CallResult integer = call(self, "integerValue");
            EXPECT_EQ(integer.ok, c.integer != nullptr) << where << ": " << integer.error;
            if (c.integer != nullptr) {
                // The host's numbers are doubles, so the expected text is converted first: "-7" is
                // compared as -7.0.
                EXPECT_EQ(integer.output(0).number(), std::stod(c.integer)) << where;
            }
            CallResult boolean = call(self, "booleanValue");
            EXPECT_EQ(boolean.ok, c.boolean != nullptr) << where << ": " << boolean.error;
            if (c.boolean != nullptr) {
                EXPECT_EQ(boolean.output(0).number(), std::stod(c.boolean)) << where;
            }
            CallResult unlimited = call(self, "unlimitedValue");
            EXPECT_EQ(unlimited.ok, c.unlimited != nullptr)
                << where << ": " << unlimited.error;
            if (unlimited.ok) {
                EXPECT_EQ(unlimited.output(0).text(), c.unlimited) << where;
            }
            // The wording of a refusal is left open, but it must say something.
            if (!integer.ok) {
                EXPECT_FALSE(integer.error.empty()) << where;
            }
        }
    }
}

TEST_F(BehaviourTest, AnExpressionOfOneOperandStandsForItsValue) {
    // The number sits in an inner opaque expression, so the grouping can only answer 12 by passing
    // the query on to its operand.
    const Q7R::Object inner = opaque(model, {"12"});
    const Q7R::Object grouping = make("Expression");
    // The operand is added through the generic, name-based setter. Operand holds several values,
    // so calling this again below adds a second one instead of replacing the first.
    Q7R::ClassObject(Q7R::narrowCast<Q7R::ClassObject>(grouping)).setOrAdd(Q7R::String("Operand"), inner);
    Value self = hostAs(grouping, true, "Q7R.ImmutableValueSpecification");
    EXPECT_TRUE(truthOf(call(self, "isComputable")));
    EXPECT_EQ(numberOf(call(self, "integerValue")), 12);
    EXPECT_EQ(textOf(call(self, "unlimitedValue")), "12");
    // With a second operand the expression has no value this library can compute.
    Q7R::ClassObject(Q7R::narrowCast<Q7R::ClassObject>(grouping)).setOrAdd(Q7R::String("Operand"), opaque(model, {"1"}));
    // The host object is the one made before the second operand was added, so this also shows that
    // the answer is worked out at each call and not remembered.
    EXPECT_FALSE(truthOf(call(self, "isComputable")));
    EXPECT_FALSE(call(self, "stringValue").ok);
    // An expression that cannot be computed is not a null value: isNull still answers, with false,
    // where stringValue fails.
    EXPECT_FALSE(truthOf(call(self, "isNull")));
}

TEST_F(BehaviourTest, TypeIsTheTypedElementsPropertyOnValueSpecifications) {
    const Q7R::Object expression = opaque(model, {"1"});
    const Q7R::Object type = make("PrimitiveType");
    Value self = hostAs(expression, false, "Q7R.ValueSpecification");
    // setType belongs to TypedElement, and here it is called through a ValueSpecification view.
    ASSERT_TRUE(call(self, "setType", {host(type).get()})) << vplx::host::lastError();
    EXPECT_EQ(boundTo(result(vplx::host::getProperty(self.get(), "type"))).first, type.getImpl());
    // Cloned without a kind argument. The clone has the object's own class and keeps its body, as
    // the query on it shows.
    Value clone = result(call(self, "clone", {modelHost.get()}));
    EXPECT_EQ(clone.className(), "Q7R.OpaqueExpression");
    EXPECT_EQ(textOf(call(clone, "stringValue")), "1");
    Value immutable = result(callClass("Q7R.ValueSpecification", "asImmutable", {self.get()}));
    EXPECT_EQ(immutable.className(), "Q7R.ImmutableOpaqueExpression");
    EXPECT_EQ(result(call(immutable, "asDeviant", {immutableModelHost.get()})).className(),
              "Q7R.ImmutableOpaqueExpression");
}

// ---- meta-properties ----

TEST_F(BehaviourTest, MetaPropertyMethodsPassTheirIndexUnchanged) {
    // An index counts within one metaclass, so the same name can have different ones: Type is 22
    // on StructuralFeature but 1 on TypedElement and ValueSpecification. A method that passed on
    // another class's index would give the wrong property.
    const struct {
        const char* cls;
        const char* method;
        Q7R::ImmutableProperty expected;
    } cases[] = {
        {"Q7R.StructuralFeatureMetaProperty", "Type",
         Q7R::ImmutableStructuralFeature::MetaProperty::internalGetMetaProperty(22)},
        {"Q7R.StructuralFeatureMetaProperty", "FeaturingClassifier",
         Q7R::ImmutableStructuralFeature::MetaProperty::internalGetMetaProperty(1)},
        {"Q7R.TypedElementMetaProperty", "Type", Q7R::ImmutableTypedElement::MetaProperty::internalGetMetaProperty(1)},
        {"Q7R.ValueSpecificationMetaProperty", "Type",
         Q7R::ImmutableValueSpecification::MetaProperty::internalGetMetaProperty(1)},
        {"Q7R.TypeMetaProperty", "Package", Q7R::ImmutableType::MetaProperty::internalGetMetaProperty(1)},
        {"Q7R.TypeMetaProperty", "Uri", Q7R::ImmutableType::MetaProperty::internalGetMetaProperty(15)},
    };
    for (const auto& c : cases) {
        // Called on the class with no inputs and no outputs asked for, so the count of 1 below is
        // again set by the method itself.
        CallResult r = vplx::host::invoke(c.cls, c.method, {}, withOutputs(0));
        ASSERT_TRUE(r.ok) << c.cls << "." << c.method << ": " << r.error;
        EXPECT_EQ(r.outputCount, 1u);
        EXPECT_EQ(r.output(0).className(), "Q7R.ImmutableProperty");
        // Compares the library objects, because a matching class name alone would accept any other
        // property.
        EXPECT_EQ(boundTo(r.output(0)).first, c.expected.getImpl()) << c.cls << "." << c.method;
    }
}

TEST_F(BehaviourTest, EveryMetaPropertyCallMakesANewObjectAndDeletingOneReleasesNoModelObject) {
    for (const char* x : {"StructuralFeature", "Type", "TypedElement", "ValueSpecification"}) {
        const std::string metaProperty = std::string("Q7R.") + x + "MetaProperty";
        Value first = result(callClass(std::string("Q7R.") + x, "MetaProperty"));
        // Asked through the immutable class this time. Both sides share one meta-property class,
        // but each call must make its own host object and its own handle.
        Value second = result(callClass(std::string("Q7R.Immutable") + x, "MetaProperty"));
        EXPECT_EQ(first.className(), metaProperty);
        EXPECT_NE(first.object(), second.object()) << x;
        EXPECT_NE(handleOf(first), handleOf(second)) << x;
        // Taken after both objects exist, so the difference between the two snapshots is due to
        // the deletion alone.
        const auto before = zr::liveCountsSnapshot();
        ASSERT_TRUE(vplx::host::deleteObject(first.get())) << x;
        const auto after = zr::liveCountsSnapshot();
        // Exactly one handle goes, the one of the deleted object. The count of library objects
        // must not move, since the handle does not own any.
        EXPECT_EQ(after.at("q7r_bx.metaPropertyHandles"), before.at("q7r_bx.metaPropertyHandles") - 1) << x;
        EXPECT_EQ(after.at("q7r.objects"), before.at("q7r.objects")) << x;
        // The other object still reaches its static methods.
        EXPECT_TRUE(result(call(second, "Uri"))) << x;
        // Constructing the class binds a handle of its own.
        CallResult made = vplx::host::construct(metaProperty, {});
        ASSERT_TRUE(made.ok) << made.error;
        EXPECT_NE(handleOf(made.output(0)), nullptr) << x;
    }
}

// ---- the null-reference mend ----

TEST_F(BehaviourTest, AnEmptyObjectIsTheNullReferenceError) {
    const struct {
        const char* cls;
        const char* method;
        // Counts the object itself as the first input, so clone with 2 stands for the object and
        // the model.
        int inputs;
    } cases[] = {
        {"Q7R.StructuralFeature", "destroy", 1},         {"Q7R.ImmutableStructuralFeature", "getByteSize", 1},
        {"Q7R.StructuralFeature", "clone", 2},           {"Q7R.StructuralFeature", "cloneTo", 2},
        {"Q7R.StructuralFeature", "asDeviant", 2},       {"Q7R.Type", "conformsTo", 2},
        {"Q7R.Type", "isInstance", 2},                   {"Q7R.Type", "getPackage", 1},
        {"Q7R.ImmutableTypedElement", "getType", 1},     {"Q7R.TypedElement", "setType", 2},
        {"Q7R.ImmutableValueSpecification", "integerValue", 1}, {"Q7R.ValueSpecification", "isNull", 1},
        {"Q7R.ValueSpecification", "unlimitedValue", 1}, {"Q7R.ImmutableValueSpecification", "stringValue", 1},
    };
    for (const auto& c : cases) {
        // These values own the arrays that the raw pointers below refer to, so they must live
        // until the call is over, and the vector must not grow in between.
        std::vector<Value> arrays(static_cast<std::size_t>(c.inputs));
        std::vector<qvArray*> raw;
        for (Value& v : arrays) {
            // The value is replaced before its pointer is taken. The other way round, the list
            // would hold the pointer from before the assignment.
            v = Value::empty();
            raw.push_back(v.get());
        }
        CallResult r = vplx::host::invoke(c.cls, c.method, vplx::host::Args(raw));
        EXPECT_FALSE(r.ok) << c.cls << "." << c.method;
        // The object is empty in each case, so the error must be the null-reference one even where
        // a further input is empty too.
        EXPECT_EQ(r.error, kNullRef) << c.cls << "." << c.method;
    }
    // asImmutable of nothing is a null reference, not an error.
    CallResult none = callClass("Q7R.StructuralFeature", "asImmutable", {Value::empty().get()});
    // The result is a host object bound to null, the same kind of answer a cast to a wrong class
    // gives.
    ASSERT_TRUE(none.ok) << none.error;
    EXPECT_EQ(boundTo(none.output(0)).first, nullptr);
}

} // namespace
} // namespace metaclass_test
