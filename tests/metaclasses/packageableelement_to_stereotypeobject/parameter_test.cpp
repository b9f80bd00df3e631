// tests/metaclasses/packageableelement_to_stereotypeobject/parameter_test.cpp
// - the Parameter and PrimitiveType bindings through the host: the orders of
// the two parameter classes, the direction crossing as a literal object both
// ways (an empty input is "In", a foreign object is refused and changes
// nothing), the default through the table and through the members, and the
// primitive type's superclasses and meta properties.
#include "support.h"

#include <string>
#include <vector>

namespace metaclass_test {
namespace {

using ParameterTest = MetaclassModelTest;

// The two host names of one element kind. The tests bind one parameter under both, so a value
// written through the mutable class can be read back through the immutable one.
const char* const kImmutable = "Q7R.ImmutableParameter";
const char* const kMutable = "Q7R.Parameter";

// Wraps a direction number as a host object of the literal's class, the form setDirection accepts.
// The cast to Q7R::Object comes first because hostAs is handed the general object together with
// the class name to present it under.
Value literal(int value) {
    return hostAs(static_cast<Q7R::Object>(Q7R::ParameterDirectionKind(value)), false, "Q7R.ParameterDirectionKind");
}

// Row counts cover more than the members: 18 member rows plus one superclass make 19 for the
// mutable class, and 14 plus one make 15 for the immutable class.
TEST_F(ParameterTest, BothClassesRegisterTheirRowsInOrder) {
    EXPECT_EQ(rowCount(kMutable), 19u);
    EXPECT_EQ(rowCount(kImmutable), 15u);
    EXPECT_EQ(superclassNames(kMutable), std::vector<std::string>{"Q7R.MultiplicityElement"});
    EXPECT_EQ(superclassNames(kImmutable), std::vector<std::string>{"Q7R.ImmutableMultiplicityElement"});
    // The comparison is ordered, so moving a row fails just as adding or dropping one does.
    // Direction has no has or remove row here, unlike default and operation.
    EXPECT_EQ(memberRows(kMutable),
              (std::vector<std::string>{"method Q7R.Parameter", "method MetaClass", "method MetaProperty",
                                        "method getMetaType", "method hasDefault", "method removeDefault",
                                        "method setDefault", "method getDefault", "property default",
                                        "method setDirection", "method getDirection", "property direction",
                                        "method hasOperation", "method removeOperation", "method setOperation",
                                        "method getOperation", "property operation", "method cast"}));
    // Relative to the mutable list, the five set and remove rows are gone and cast appears twice:
    // 18 - 5 + 1 = 14.
    EXPECT_EQ(memberRows(kImmutable),
              (std::vector<std::string>{"method Q7R.ImmutableParameter", "method MetaClass", "method MetaProperty",
                                        "method getMetaType", "method hasDefault", "method getDefault",
                                        "property default", "method getDirection", "property direction",
                                        "method hasOperation", "method getOperation", "property operation",
                                        "method cast", "method cast"}));

    const vplx::host::ClassDesc mutableDesc = describe(kMutable);
    const auto setDirection = methodsNamed(mutableDesc, "setDirection");
    // Stops the test unless there is exactly one overload, which makes the [0] lookups below
    // valid.
    ASSERT_EQ(setDirection.size(), 1u);
    // Input 0 is the parameter object itself, so the new value is input 1. This is why a refused
    // direction is reported as argument 2.
    ASSERT_EQ(setDirection[0].inputs.size(), 2u);
    EXPECT_EQ(setDirection[0].inputs[1].name, "value");
    EXPECT_EQ(setDirection[0].inputs[1].type, "Q7R.ParameterDirectionKind");
    EXPECT_TRUE(setDirection[0].outputs.empty());
    EXPECT_EQ(setDirection[0].attributes, 512u);
    const auto setDefault = methodsNamed(mutableDesc, "setDefault").at(0);
    EXPECT_EQ(setDefault.inputs.at(1).name, "value");
    EXPECT_EQ(setDefault.inputs.at(1).type, "char vector");
    EXPECT_EQ(methodsNamed(mutableDesc, "MetaClass").at(0).attributes, 520u);
    for (const char* cls : {kImmutable, kMutable}) {
        const vplx::host::ClassDesc desc = describe(cls);
        EXPECT_EQ(methodsNamed(desc, "getDirection").at(0).outputs,
                  std::vector<std::string>{"Q7R.ParameterDirectionKind"})
            << cls;
        // A direction can be read even after an empty input, which becomes In, so there is no
        // absent state to ask about or to remove.
        EXPECT_TRUE(methodsNamed(desc, "hasDirection").empty()) << cls;
        EXPECT_TRUE(methodsNamed(desc, "removeDirection").empty()) << cls;
        const vplx::host::PropertyDesc* direction = findProperty(desc, "direction");
        ASSERT_NE(direction, nullptr) << cls;
        EXPECT_EQ(direction->type, "Q7R.ParameterDirectionKind") << cls;
        EXPECT_EQ(direction->attributes, 0u) << cls;
        // The expectation depends on the class: a set accessor must exist for the mutable one and
        // must not exist for the immutable one. The std::string makes this a comparison of text,
        // not of pointers.
        EXPECT_EQ(hasAccessor(*direction, "set"), std::string(cls) == kMutable) << cls;
        EXPECT_FALSE(hasAccessor(*direction, "has")) << cls;
        EXPECT_FALSE(hasAccessor(*direction, "remove")) << cls;
        EXPECT_EQ(findProperty(desc, "default")->type, "char vector") << cls;
    }
    EXPECT_TRUE(methodsNamed(describe(kImmutable), "setDefault").empty());
    EXPECT_TRUE(methodsNamed(describe(kImmutable), "removeDefault").empty());
    // Picked by position: in the row order above, methods 0 to 3 are the constructor, MetaClass,
    // MetaProperty and getMetaType. A method inserted before getMetaType would shift this index.
    // The declared input is the general object class, not the parameter class.
    EXPECT_EQ(describe(kImmutable).methods.at(3).inputs.at(0).type, "Q7R.ImmutableObject");

    const std::vector<std::string> names = metaPropertyNames("Parameter");
    // Must hold before the fixed indexes are read; with 22 names, 21 is the last valid one.
    ASSERT_EQ(names.size(), 22u);
    EXPECT_EQ(names[0], "Default");
    EXPECT_EQ(names[1], "Direction");
    EXPECT_EQ(names[7], "Type");
    EXPECT_EQ(names[21], "Uri");
}

TEST_F(ParameterTest, TheDirectionCrossesAsALiteralObjectBothWays) {
    Q7R::Parameter parameter = Q7R::narrowCast<Q7R::Parameter>(make("Parameter"));
    // The starting value is set on the C++ object, so the host reads below show what the library
    // holds, not what an earlier host call left behind.
    parameter.setDirection(Q7R::ParameterDirectionKind(Q7R::ParameterDirectionKind::Out));
    Value p = host(parameter), ip = host(parameter, true);

    for (const Value* side : {&p, &ip}) {
        Value got = result(call(*side, "getDirection"));
        EXPECT_EQ(got.className(), "Q7R.ParameterDirectionKind");
        EXPECT_EQ(result(vplx::host::getProperty(side->get(), "direction")).className(),
                  "Q7R.ParameterDirectionKind");
    }
    // Handing the object back keeps the literal; another literal sets it.
    Value out = result(call(p, "getDirection"));
    // Moves the parameter away from Out after the literal was read. Getting Out again below
    // therefore proves that the write took effect, and that the literal kept its own value instead
    // of following the parameter to Inout.
    parameter.setDirection(Q7R::ParameterDirectionKind(Q7R::ParameterDirectionKind::Inout));
    ASSERT_TRUE(call(p, "setDirection", {out.get()}));
    EXPECT_EQ(parameter.getDirection(), Q7R::ParameterDirectionKind(Q7R::ParameterDirectionKind::Out));
    Value ret = literal(Q7R::ParameterDirectionKind::Return);
    ASSERT_TRUE(vplx::host::setProperty(p.get(), "direction", ret.get()));
    EXPECT_EQ(parameter.getDirection(), Q7R::ParameterDirectionKind(Q7R::ParameterDirectionKind::Return));

    // An empty input is "In", through the method and through the property.
    Value none = Value::empty();
    // The direction is Return at this point, so reading In afterwards is a real change.
    ASSERT_TRUE(call(p, "setDirection", {none.get()}));
    EXPECT_EQ(parameter.getDirection(), Q7R::ParameterDirectionKind(Q7R::ParameterDirectionKind::In));
    // Leaves In again before the property path is tried; otherwise that check would pass even if
    // the write did nothing.
    parameter.setDirection(Q7R::ParameterDirectionKind(Q7R::ParameterDirectionKind::Out));
    ASSERT_TRUE(vplx::host::setProperty(p.get(), "direction", none.get()));
    EXPECT_EQ(parameter.getDirection(), Q7R::ParameterDirectionKind(Q7R::ParameterDirectionKind::In));

    // The immutable class has no setter.
    EXPECT_FALSE(vplx::host::setProperty(ip.get(), "direction", ret.get()).ok);
    // The refused value was Return, so still reading In shows that the failed write left the
    // shared parameter alone.
    EXPECT_EQ(parameter.getDirection(), Q7R::ParameterDirectionKind(Q7R::ParameterDirectionKind::In));
}

TEST_F(ParameterTest, AnObjectThatIsNoDirectionLiteralIsRefusedAndChangesNothing) {
    Q7R::Parameter parameter = Q7R::narrowCast<Q7R::Parameter>(make("Parameter"));
    // Inout differs from In, the result of an empty input, so a foreign object wrongly treated as
    // empty would be noticed.
    parameter.setDirection(Q7R::ParameterDirectionKind(Q7R::ParameterDirectionKind::Inout));
    Value p = host(parameter);
    // Also a literal object built from a number, so it is the class of the object that decides,
    // not whether it carries a usable number.
    Value visibility = hostAs(static_cast<Q7R::Object>(Q7R::VisibilityKind(1)), false, "Q7R.VisibilityKind");
    Value cls = host(make("Class"));
    // Three kinds of wrong object: a literal of another class, a model element, and the parameter
    // itself. Each goes through both the method and the property.
    for (const Value* foreign : {&visibility, &cls, &p}) {
        CallResult byMethod = call(p, "setDirection", {foreign->get()});
        EXPECT_FALSE(byMethod.ok);
        EXPECT_EQ(byMethod.error, "Argument 2 of setDirection must be Q7R.ParameterDirectionKind");
        CallResult byProperty = vplx::host::setProperty(p.get(), "direction", foreign->get());
        EXPECT_FALSE(byProperty.ok);
        // On the property path only some error text is required; the exact wording is fixed for
        // the method alone.
        EXPECT_FALSE(byProperty.error.empty());
        EXPECT_EQ(parameter.getDirection(), Q7R::ParameterDirectionKind(Q7R::ParameterDirectionKind::Inout));
    }
}

TEST_F(ParameterTest, TheDefaultIsOneValueByTheTableAndByTheMembers) {
    Q7R::Parameter parameter = Q7R::narrowCast<Q7R::Parameter>(make("Parameter"));
    Value p = host(parameter), ip = host(parameter, true);
    EXPECT_FALSE(truthOf(call(p, "hasDefault")));
    Value seven = text("7");
    ASSERT_TRUE(call(p, "setDefault", {seven.get()}));
    // Written through the mutable object, then read through the immutable one and the C++ object:
    // all three see one stored default.
    EXPECT_TRUE(truthOf(call(ip, "hasDefault")));
    EXPECT_EQ(textOf(call(ip, "getDefault")), "7");
    EXPECT_EQ(std::string(parameter.getDefault()), "7");
    ASSERT_TRUE(call(p, "removeDefault"));
    EXPECT_FALSE(truthOf(call(p, "hasDefault")));
    // Reading a removed default does not fail, it gives empty text; hasDefault is what reports the
    // absence.
    EXPECT_EQ(textOf(call(p, "getDefault")), "");

    Value eight = text("eight");
    ASSERT_TRUE(vplx::host::setProperty(p.get(), "default", eight.get()));
    EXPECT_TRUE(truthOf(call(p, "hasDefault")));
    EXPECT_EQ(result(vplx::host::getProperty(ip.get(), "default")).text(), "eight");
    EXPECT_FALSE(vplx::host::setProperty(ip.get(), "default", seven.get()).ok);

    // The text goes through the one text conversion: a number is no text.
    Value number = int32(3);
    CallResult notText = call(p, "setDefault", {number.get()});
    EXPECT_FALSE(notText.ok);
    // This message counts the value as input 1, leaving out the object, whereas the setDirection
    // refusal counts it as argument 2.
    EXPECT_EQ(notText.error, "Input 1 of 'Q7R.Parameter.setDefault': expected char vector, got int32 scalar");
    EXPECT_FALSE(vplx::host::setProperty(p.get(), "default", number.get()).ok);
    // Neither refused write, by method or by property, replaced the earlier text.
    EXPECT_EQ(std::string(parameter.getDefault()), "eight");
}

TEST_F(ParameterTest, TheOperationIsAReferenceReadOnlyOnTheImmutableClass) {
    Q7R::Parameter parameter = Q7R::narrowCast<Q7R::Parameter>(make("Parameter"));
    Q7R::Object operation = make("Operation");
    Value p = host(parameter), ip = host(parameter, true), op = host(operation);
    ASSERT_TRUE(call(p, "setOperation", {op.get()}));
    Value back = result(call(ip, "getOperation"));
    // The class of the result follows the side that is asked: a mutable operation was stored, and
    // the immutable parameter hands it out as immutable.
    EXPECT_EQ(back.className(), "Q7R.ImmutableOperation");
    // Compares the implementation behind the host object, so the different class name still stands
    // for the same operation.
    EXPECT_EQ(boundTo(back).first, operation.getImpl());
    CallResult readOnly = vplx::host::setProperty(ip.get(), "operation", op.get());
    EXPECT_EQ(readOnly.error, "You cannot set a read-only property");
}

TEST_F(ParameterTest, BothParameterClassesAnswerTheOneMetaClass) {
    for (const char* metaclass : {"Parameter", "PrimitiveType"}) {
        // The loop builds both host names from the bare one, for example Q7R.ImmutableParameter
        // and Q7R.Parameter.
        Value a = result(callClass(std::string("Q7R.Immutable") + metaclass, "MetaClass"));
        Value b = result(callClass(std::string("Q7R.") + metaclass, "MetaClass"));
        EXPECT_EQ(a.className(), "Q7R.ImmutableClass");
        // Equal class names alone would not be enough; both calls must be bound to the same
        // metaclass object.
        EXPECT_EQ(boundTo(a).first, boundTo(b).first) << metaclass;
    }
}

TEST_F(ParameterTest, APrimitiveTypeIsADataTypeWithItsMetaProperties) {
    EXPECT_EQ(superclassNames("Q7R.PrimitiveType"), std::vector<std::string>{"Q7R.DataType"});
    EXPECT_EQ(superclassNames("Q7R.ImmutablePrimitiveType"), std::vector<std::string>{"Q7R.ImmutableDataType"});
    // The class adds no properties of its own; what it offers beyond its own rows comes through
    // the data type.
    EXPECT_TRUE(describe("Q7R.PrimitiveType").properties.empty());
    EXPECT_EQ(methodsNamed(describe("Q7R.PrimitiveType"), "cast").size(), 1u);
    EXPECT_EQ(methodsNamed(describe("Q7R.ImmutablePrimitiveType"), "cast").size(), 2u);
    const std::vector<std::string> names = metaPropertyNames("PrimitiveType");
    ASSERT_EQ(names.size(), 27u);
    EXPECT_EQ(names[12], "QualifiedName");
    EXPECT_EQ(names[25], "Uri");
    EXPECT_EQ(names[26], "Package");

    // A primitive type reaches what a data type offers; cast narrows to it.
    Q7R::Object type = make("PrimitiveType", {{"Name", "Money"}});
    Value t = host(type);
    // The element was held as a plain Q7R::Object, so the host class comes from what the element
    // is, not from its C++ type here.
    EXPECT_EQ(t.className(), "Q7R.PrimitiveType");
    EXPECT_EQ(textOf(call(t, "getName")), "Money");
    Value asPrimitive = result(callClass("Q7R.PrimitiveType", "cast", {t.get()}));
    EXPECT_EQ(boundTo(asPrimitive).first, type.getImpl());
    Value other = host(make("DataType"));
    Value none = result(callClass("Q7R.PrimitiveType", "cast", {other.get()}));
    // Casting a plain data type is not an error: the call succeeds and returns an object bound to
    // nothing, so callers have to test the result.
    EXPECT_EQ(boundTo(none).first, nullptr);
}

} // namespace
} // namespace metaclass_test
