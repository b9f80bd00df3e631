// tests/metaclasses/element_to_extension_end/extension_end_test.cpp - the
// ExtensionEnd binding through the host: its registration (a method and a
// property both named "isRequired", the redefined type under its long name
// with the plain accessors), the static refusals of "hasType" and
// "removeType" (whatever the inputs, nothing delivered), "setIsRequired"
// over any non-zero word, and the meta-property list.
#include "metaclass_session.h"

#include "../../../metaclasses/element_to_extension_end/bindings.h"

#include <algorithm>
#include <string>
#include <vector>

namespace metaclass_test {
namespace {

// Both refusal tests compare these texts in full, so a binding message that differs by one
// character fails them.
const char* const kHasRefused = "Cannot invoke has on a 1..1 property!";
const char* const kRemoveRefused = "Cannot invoke remove on a 1..1 property!";

using ExtensionEndTest = MetaclassModelTest;

// Whole rows are compared in order, so an added, dropped or moved member fails the test. The two
// classes differ on purpose: setIsRequired, setType and removeType appear only on the mutable
// class, and cast appears twice on the immutable class but once on the mutable one.
TEST_F(ExtensionEndTest, BothClassesRegisterTheirMembersInOrder) {
    EXPECT_EQ(memberRows("Q7R.ImmutableExtensionEnd"),
              (Rows{m("Q7R.ImmutableExtensionEnd"), m("MetaClass"), m("MetaProperty"), m("getMetaType"),
                    m("isRequired"), p("isRequired"), m("getType"), p("q7R_ExtensionEnd_Type"), m("hasType"),
                    m("cast"), m("cast")}));
    EXPECT_EQ(memberRows("Q7R.ExtensionEnd"),
              (Rows{m("Q7R.ExtensionEnd"), m("MetaClass"), m("MetaProperty"), m("getMetaType"), m("setIsRequired"),
                    m("isRequired"), p("isRequired"), m("setType"), m("getType"), p("q7R_ExtensionEnd_Type"),
                    m("hasType"), m("removeType"), m("cast")}));
    const vplx::host::ClassDesc mut = describe("Q7R.ExtensionEnd");
    const vplx::host::ClassDesc imm = describe("Q7R.ImmutableExtensionEnd");
    EXPECT_EQ(mut.superclasses.at(0).name, "Q7R.Property");
    EXPECT_EQ(imm.superclasses.at(0).name, "Q7R.ImmutableProperty");
    // The output type follows the class asked: the immutable class hands out the immutable
    // stereotype and the mutable class the changeable one.
    EXPECT_EQ(methodsNamed(imm, "getType").at(0).outputs.at(0), "Q7R.ImmutableStereotype");
    EXPECT_EQ(methodsNamed(mut, "getType").at(0).outputs.at(0), "Q7R.Stereotype");
    const vplx::host::MethodDesc setType = methodsNamed(mut, "setType").at(0);
    // This one is an ASSERT because the next two lines index inputs[1] without a check of their
    // own.
    ASSERT_EQ(setType.inputs.size(), 2u);
    EXPECT_EQ(setType.inputs[1].name, "value");
    EXPECT_EQ(setType.inputs[1].type, "Q7R.Stereotype");
    // The redefined type carries no property word of its own (the host's
    // listed bit only), unlike the long names of other metaclasses.
    for (const vplx::host::ClassDesc* d : {&mut, &imm})
        for (const vplx::host::PropertyDesc& property : d->properties)
            if (property.name == "q7R_ExtensionEnd_Type") {
                // This runs only for a property with the matching name; that both classes have it
                // is established by the row lists at the top of the test. The class name in the
                // message tells which of the two failed.
                EXPECT_EQ(property.attributes, 1u) << d->name;
            }
}

// Each table row is checked twice: first the registered description, then the behaviour, by
// calling the method on the class and again on an instance. Both calls must end in the same
// message.
TEST_F(ExtensionEndTest, HasTypeAndRemoveTypeAreStaticRefusals) {
    const struct {
        const char* cls;
        const char* method;
        const char* output;
        const char* message;
    } cases[] = {{"Q7R.ImmutableExtensionEnd", "hasType", "logical scalar", kHasRefused},
                 {"Q7R.ExtensionEnd", "hasType", "logical scalar", kHasRefused},
                 {"Q7R.ExtensionEnd", "removeType", "", kRemoveRefused}};
    Value end = host(make("ExtensionEnd"));
    for (const auto& c : cases) {
        const std::vector<vplx::host::MethodDesc> found = methodsNamed(describe(c.cls), c.method);
        // Exactly one method may carry the name, and found[0] is read from here on, so the test
        // stops if the count differs.
        ASSERT_EQ(found.size(), 1u) << c.cls << "." << c.method;
        EXPECT_TRUE(found[0].isStatic) << c.method;
        EXPECT_EQ(found[0].attributes, 522u) << c.method;
        EXPECT_TRUE(found[0].inputs.empty()) << c.method;
        // The conditional keeps outputs[0] from being read when the method declares no output, as
        // removeType does.
        EXPECT_EQ(found[0].outputs.empty() ? "" : found[0].outputs[0], std::string(c.output)) << c.method;
        EXPECT_EQ(callClass(c.cls, c.method).error, c.message) << c.cls << "." << c.method;
        EXPECT_EQ(call(end, c.method).error, c.message) << c.method;
    }
    EXPECT_TRUE(methodsNamed(describe("Q7R.ImmutableExtensionEnd"), "removeType").empty());
}

/// The records of one class, filled as the host fills it.
template <class Info>
struct Recorded {
    // Members are constructed in declaration order, so cls and info both exist before the body
    // runs and initializeClass can fill cls through its pointer. Keep the filling in the body.
    explicit Recorded(const char* hostName, const char* infoName) : cls(hostName), info(infoName) {
        info.initializeClass(&cls, nullptr);
    }
    // Returns the first record with that name. ADD_FAILURE marks the test as failed but does not
    // stop it, so the caller must check for null before using the result.
    vplx::PLXMethodInfo* method(const std::string& name) {
        for (vplx::PLXMethodInfo* record : cls.methods)
            if (name == record->getName()) return record;
        ADD_FAILURE() << "no method " << name;
        return nullptr;
    }
    RecordingClass cls;
    Info info;
};

// The records invoked as a host that checks no input count would: with no
// input and with inputs of any kind, the refusal is the same and the output
// slot and the count stay as they were.
TEST_F(ExtensionEndTest, TheRefusalsDeliverNothingWhateverTheInputs) {
    Recorded<Q7R::bx::ExtensionEndWrapper> recorded("Q7R.ExtensionEnd", "ExtensionEnd");
    Value end = host(make("ExtensionEnd"));
    Value junk = Value::real(7.5);
    for (const char* name : {"hasType", "removeType"}) {
        vplx::PLXMethodInfo* record = recorded.method(name);
        ASSERT_NE(record, nullptr);
        for (const std::uint32_t askedFor : {0u, 1u}) {
            // With both names and both requested counts this makes eight invocations. The two-slot
            // array is passed each time; only the stated count changes between 0 and 2.
            for (const std::uint32_t inputCount : {0u, 2u}) {
                vplx::Slot inputs[2] = {vplx::Slot::fromArray(end.get()), vplx::Slot::fromArray(junk.get())};
                vplx::Slot outputs[1];
                // A recognisable word is placed in the slot beforehand, so that a write by the
                // method shows up in the comparison below.
                outputs[0].setWord(0xC0FFEEu);
                // A fresh copy is passed by address for each invocation, so a changed count is
                // noticed and cannot leak into the next pass.
                std::uint32_t count = askedFor;
                // Stays empty if invoke returns normally, and the message comparison then fails; a
                // missing exception is therefore caught without a separate check.
                std::string error;
                try {
                    record->invoke(nullptr, &count, outputs, inputCount, inputs);
                } catch (const std::exception& e) {
                    error = e.what();
                }
                EXPECT_EQ(error, std::string(name) == "hasType" ? kHasRefused : kRemoveRefused);
                EXPECT_EQ(outputs[0].word(), 0xC0FFEEu) << name;
                EXPECT_EQ(count, askedFor) << name;
            }
        }
    }
}

TEST_F(ExtensionEndTest, SetIsRequiredStoresAnyNonZeroWordAsTrue) {
    Q7R::Object end = make("ExtensionEnd");
    Value endHost = host(end);
    Value view = host(end, true);
    // Reads the flag from the model object itself rather than through the host, so the setter is
    // not judged only by the host's own getter. It evaluates afresh at each call.
    const auto required = [&] { return Q7R::narrowCast<Q7R::ImmutableExtensionEnd>(end).isRequired().value(); };
    Value seven = int32(7);
    CallResult set = call(endHost, "setIsRequired", {seven.get()});
    ASSERT_TRUE(set.ok) << set.error;
    EXPECT_EQ(set.outputCount, 0u);
    EXPECT_TRUE(required());
    EXPECT_TRUE(truthOf(call(view, "isRequired")));
    // The 7 that was passed in comes back as 1.0: what is kept is the truth value, not the number.
    EXPECT_EQ(result(vplx::host::getProperty(view.get(), "isRequired")).number(), 1.0);

    Value zero = int32(0);
    // The flag is true at this point, so reading false afterwards proves that zero really clears
    // it.
    ASSERT_TRUE(call(endHost, "setIsRequired", {zero.get()}).ok);
    EXPECT_FALSE(required());
    EXPECT_FALSE(truthOf(call(endHost, "isRequired")));
    EXPECT_EQ(result(vplx::host::getProperty(endHost.get(), "isRequired")).number(), 0.0);

    Value yes = Value::logical(true);
    // The same flag is now written through the property instead of the method, and with a logical
    // instead of an int32.
    ASSERT_TRUE(vplx::host::setProperty(endHost.get(), "isRequired", yes.get()).ok);
    EXPECT_TRUE(required());
    // The order matters: the flag was just set to true and the value offered is zero, so a write
    // that slipped through the immutable view would show as false in the next check.
    EXPECT_FALSE(vplx::host::setProperty(view.get(), "isRequired", zero.get()).ok);
    EXPECT_TRUE(required());
}

TEST_F(ExtensionEndTest, ThirtySixMetaPropertiesWithTheRedefinedTypeInPlaceOfType) {
    const std::vector<std::string> names = metaPropertyNames("ExtensionEnd");
    ASSERT_EQ(names.size(), 36u);
    EXPECT_EQ(names[0], "IsRequired");
    EXPECT_EQ(names[1], "Q7R_ExtensionEnd_Type");
    EXPECT_EQ(names[34], "Lower");
    EXPECT_EQ(names[35], "Upper");
    // The count matches whole names, so Q7R_ExtensionEnd_Type does not count as Type.
    EXPECT_EQ(std::count(names.begin(), names.end(), "Type"), 0);
    Value property = result(callClass("Q7R.ExtensionEndMetaProperty", "Q7R_ExtensionEnd_Type"));
    // Compares the implementation behind the host value with the model's own, not just a name. The
    // 2 is not the index in names, where this property sits at 1.
    EXPECT_EQ(boundTo(property).first, Q7R::ImmutableExtensionEnd::MetaProperty::internalGetMetaProperty(2).getImpl());
}

TEST_F(ExtensionEndTest, CastKeepsAnExtensionEndAndNullsAPlainProperty) {
    Value end = host(make("ExtensionEnd"));
    Value plain = host(make("Property"));
    // The cast must give back the very same host object, not merely an equal one.
    EXPECT_EQ(result(callClass("Q7R.ExtensionEnd", "cast", {end.get()})).object(), end.object());
    EXPECT_EQ(result(callClass("Q7R.ImmutableExtensionEnd", "cast", {end.get()}, 1)).className(),
              "Q7R.ImmutableExtensionEnd");
    Value none = result(callClass("Q7R.ExtensionEnd", "cast", {plain.get()}));
    EXPECT_FALSE(truthOf(callClass("Q7R.Object", "isvalid", {none.get()})));
}

} // namespace
} // namespace metaclass_test
