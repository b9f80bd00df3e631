// tests/metaclasses/element_to_extension_end/literal_and_expression_test.cpp
// - the EnumerationLiteral and Expression bindings through the host: what
// each registers, the owning enumeration of a literal (has, set, get,
// remove on the mutable class; has and get on the immutable one), the
// operands behind a read-only property, and the meta-property lists.
#include "metaclass_session.h"

#include <string>
#include <vector>

namespace metaclass_test {
namespace {

using LiteralAndExpressionTest = MetaclassModelTest;

// The immutable class lacks setEnumeration and removeEnumeration but has a second cast row; since
// order counts too, moving a registration breaks the comparison.
TEST_F(LiteralAndExpressionTest, TheLiteralRegistersTheEnumerationAccessorsInOrder) {
    EXPECT_EQ(memberRows("Q7R.EnumerationLiteral"),
              (Rows{m("Q7R.EnumerationLiteral"), m("MetaClass"), m("MetaProperty"), m("getMetaType"),
                    m("hasEnumeration"), m("removeEnumeration"), m("setEnumeration"), m("getEnumeration"),
                    p("enumeration"), m("cast")}));
    EXPECT_EQ(memberRows("Q7R.ImmutableEnumerationLiteral"),
              (Rows{m("Q7R.ImmutableEnumerationLiteral"), m("MetaClass"), m("MetaProperty"), m("getMetaType"),
                    m("hasEnumeration"), m("getEnumeration"), p("enumeration"), m("cast"), m("cast")}));
    const vplx::host::MethodDesc set = methodsNamed(describe("Q7R.EnumerationLiteral"), "setEnumeration").at(0);
    // The value is the second input; the first is the literal itself, as the explicit argument
    // list in the next test shows. The size is asserted because inputs[1] is read next.
    ASSERT_EQ(set.inputs.size(), 2u);
    EXPECT_EQ(set.inputs[1].name, "value");
    EXPECT_EQ(set.inputs[1].type, "Q7R.Enumeration");
    EXPECT_EQ(methodsNamed(describe("Q7R.ImmutableEnumerationLiteral"), "getEnumeration").at(0).outputs.at(0),
              "Q7R.ImmutableEnumeration");
    EXPECT_EQ(describe("Q7R.EnumerationLiteral").superclasses.at(0).name, "Q7R.NamedElement");
    EXPECT_EQ(metaPropertyNames("EnumerationLiteral").size(), 15u);
    EXPECT_EQ(metaPropertyNames("EnumerationLiteral").front(), "Enumeration");
}

// One literal is reached through two host values, a mutable one and an immutable view, and the
// test walks it through its states: no owner, set by method, removed, refused write through the
// view, set by property. Each step relies on the state the previous one left.
TEST_F(LiteralAndExpressionTest, TheOwningEnumerationIsSetReadAndRemoved) {
    Q7R::Object literal = make("EnumerationLiteral");
    Q7R::Object enumeration = make("Enumeration");
    Value literalHost = host(literal);
    Value view = host(literal, true);
    Value enumerationHost = host(enumeration);
    EXPECT_FALSE(truthOf(call(view, "hasEnumeration")));

    // The setter answers nothing and leaves the count at 0, whatever the
    // host asked for.
    vplx::host::CallOptions askOne;
    askOne.outputCount = 1;
    // Calls invoke directly because the requested output count has to be passed along; the literal
    // therefore has to be listed as the first argument by hand.
    CallResult set = vplx::host::invoke("Q7R.EnumerationLiteral", "setEnumeration",
                                        vplx::host::Args{literalHost.get(), enumerationHost.get()}, askOne);
    ASSERT_TRUE(set.ok) << set.error;
    EXPECT_EQ(set.outputCount, 0u);
    // Written through the mutable value but read through the view, which shows that both stand for
    // the same model object.
    EXPECT_TRUE(truthOf(call(view, "hasEnumeration")));
    Value mutableRead = result(call(literalHost, "getEnumeration"));
    EXPECT_EQ(mutableRead.className(), "Q7R.Enumeration");
    // The mutable getter returns the same host object that was passed to the setter.
    EXPECT_EQ(mutableRead.object(), enumerationHost.object());
    Value immutableRead = result(call(view, "getEnumeration"));
    EXPECT_EQ(immutableRead.className(), "Q7R.ImmutableEnumeration");
    // The immutable result has another class than enumerationHost, so identity is checked on the
    // model implementation underneath instead.
    EXPECT_EQ(boundTo(immutableRead).first, enumeration.getImpl());

    // Removing the owner first also prepares the next step: with no owner left, a write that got
    // through the read-only view would make hasEnumeration answer true.
    ASSERT_TRUE(call(literalHost, "removeEnumeration").ok);
    EXPECT_FALSE(truthOf(call(literalHost, "hasEnumeration")));
    EXPECT_EQ(vplx::host::setProperty(view.get(), "enumeration", enumerationHost.get()).error,
              "You cannot set a read-only property");
    EXPECT_FALSE(truthOf(call(literalHost, "hasEnumeration")));
    // The same property write that the view refused succeeds on the mutable value, so the refusal
    // depends on the class and not on the property or the enumeration offered.
    ASSERT_TRUE(vplx::host::setProperty(literalHost.get(), "enumeration", enumerationHost.get()).ok);
    EXPECT_TRUE(truthOf(call(literalHost, "hasEnumeration")));

    // cast keeps a literal and gives null for anything else.
    EXPECT_EQ(result(callClass("Q7R.EnumerationLiteral", "cast", {literalHost.get()})).object(), literalHost.object());
    Value wrong = result(callClass("Q7R.EnumerationLiteral", "cast", {enumerationHost.get()}));
    EXPECT_FALSE(truthOf(callClass("Q7R.Object", "isvalid", {wrong.get()})));
}

TEST_F(LiteralAndExpressionTest, TheExpressionRegistersExactlyTheMinimalSetAndItsOperands) {
    const vplx::host::ClassDesc mut = describe("Q7R.Expression");
    // Proves there is exactly one superclass and guards the index on the next line.
    ASSERT_EQ(mut.superclasses.size(), 1u);
    EXPECT_EQ(mut.superclasses[0].name, "Q7R.ValueSpecification");
    // The getter is named in the plural, the property in the singular. No set, has or remove
    // method is registered on either class.
    EXPECT_EQ(memberRows("Q7R.Expression"), (Rows{m("Q7R.Expression"), m("MetaClass"), m("MetaProperty"),
                                                  m("getMetaType"), m("getOperands"), p("operand"), m("cast")}));
    EXPECT_EQ(memberRows("Q7R.ImmutableExpression"),
              (Rows{m("Q7R.ImmutableExpression"), m("MetaClass"), m("MetaProperty"), m("getMetaType"),
                    m("getOperands"), p("operand"), m("cast"), m("cast")}));
    // The mutable class hands out a changeable sequence of changeable elements, while for the
    // immutable class both the sequence and its elements are immutable.
    EXPECT_EQ(methodsNamed(mut, "getOperands").at(0).outputs.at(0), "Q7R.SequenceOfValueSpecification");
    EXPECT_EQ(methodsNamed(describe("Q7R.ImmutableExpression"), "getOperands").at(0).outputs.at(0),
              "Q7R.ImmutableSequenceOfImmutableValueSpecification");

    Q7R::Object expression = make("Expression");
    Value expressionHost = host(expression);
    // The value offered is the expression itself, not a sequence, and the expected message is
    // still the one about multi-valued properties.
    EXPECT_EQ(vplx::host::setProperty(expressionHost.get(), "operand", expressionHost.get()).error,
              "You cannot set a multi-valued property");
    const std::vector<std::string> names = metaPropertyNames("Expression");
    // Asserted because names[15], the last of the 16 entries, is read below.
    ASSERT_EQ(names.size(), 16u);
    EXPECT_EQ(names[0], "Operand");
    EXPECT_EQ(names[1], "Type");
    EXPECT_EQ(names[15], "Uri");
}

} // namespace
} // namespace metaclass_test
