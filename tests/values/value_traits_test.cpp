// tests/values/value_traits_test.cpp - primitive values and value sequences as
// arguments and results of functions bound through the binding core's
// generic invoker, as the metaclass bindings bind them.
#include "host_fixture.h"

#include <q7r_bx/values/value_traits.h>

namespace values_test {
namespace {

Q7R::UnlimitedNatural nextUpper(Q7R::UnlimitedNatural u, Q7R::Boolean unlimited) {
    return unlimited.value() ? Q7R::UnlimitedNatural::unlimited() : Q7R::UnlimitedNatural(u.value() + 1);
}
Q7R::Single half(Q7R::Single s) { return Q7R::Single(s.value() / 2); }
Q7R::Sequence<Q7R::String> names(Q7R::Integer count) {
    Q7R::SequenceCreationRequest request;
    Q7R::Sequence<Q7R::String> out = Q7R::createSequence<Q7R::String>(request);
    for (std::int32_t i = 0; i < count.value(); ++i) out.push_back(Q7R::String(std::string(1, static_cast<char>('a' + i))));
    return out;
}
std::int32_t countOf(Q7R::ImmutableSequence<Q7R::String> s) { return s.size(); }
Q7R::Sequence<Q7R::Integer> noIntegers() { return {}; }
Q7R::ImmutableSequence<Q7R::String> noNames() { return {}; }

class Functions final : public vplx::factory::VplxFactoryClassInfo {
public:
    Functions() : VplxFactoryClassInfo("Q7R.ValueFunctions", "") {}
    void initializeClass(vplx::PLXClass* cls, const vplx::PLXClient*) override {
        Q7R::bx::addStaticMethod(cls, "nextUpper", &nextUpper);
        Q7R::bx::addStaticMethod(cls, "half", &half);
        Q7R::bx::addStaticMethod(cls, "names", &names);
        Q7R::bx::addStaticMethod(cls, "countOf", &countOf);
    }
};

/// Functions whose result sequence is null, in a class of their own.
class NullResults final : public vplx::factory::VplxFactoryClassInfo {
public:
    NullResults() : VplxFactoryClassInfo("Q7R.NullValueResults", "") {}
    void initializeClass(vplx::PLXClass* cls, const vplx::PLXClient*) override {
        Q7R::bx::addStaticMethod(cls, "noIntegers", &noIntegers);
        Q7R::bx::addStaticMethod(cls, "noNames", &noNames);
    }
};

class GenericInvoker : public HostTest {
protected:
    static void SetUpTestSuite() {
        HostSession::get();
        vplx::PLXClass::addGlobalClass(new Functions());
        vplx::PLXClass::addGlobalClass(new NullResults());
        vplx::host::ClassDesc warm;
        vplx::host::describeClass("Q7R.ValueFunctions", &warm);
    }
};

TEST_F(GenericInvoker, ValuesCrossInTheirElementForms) {
    vplx::host::ClassDesc desc;
    ASSERT_TRUE(vplx::host::describeClass("Q7R.ValueFunctions", &desc));
    ASSERT_EQ(desc.methods.size(), 4u);
    EXPECT_EQ(desc.methods[0].outputs, std::vector<std::string>{"char vector"});
    EXPECT_EQ(desc.methods[0].inputs.at(1).type, "logical scalar");
    EXPECT_EQ(desc.methods[1].inputs.at(0).type, "single scalar");
    EXPECT_EQ(desc.methods[2].outputs, std::vector<std::string>{"Q7R.SequenceOfString"});
    EXPECT_EQ(desc.methods[3].inputs.at(0).type, "Q7R.ImmutableSequenceOfString");

    Value seven = Value::text("7"), no = Value::logical(false), yes = Value::logical(true);
    EXPECT_EQ(result(callStatic("Q7R.ValueFunctions", "nextUpper", {seven.get(), no.get()})).text(), "8");
    EXPECT_EQ(result(callStatic("Q7R.ValueFunctions", "nextUpper", {seven.get(), yes.get()})).text(), "*");
    Value bad = Value::text("seven");
    EXPECT_EQ(callStatic("Q7R.ValueFunctions", "nextUpper", {bad.get(), no.get()}).error,
              "unexpected format for UnlimitedNatural, expected a number or *");
    Value one = Value::real(1.0);
    EXPECT_EQ(result(callStatic("Q7R.ValueFunctions", "half", {one.get()})).number(), 0.5);
}

TEST_F(GenericInvoker, SequenceResultsAreNamedByTheirImplementation) {
    Value three = Value::int32(3);
    Value s = result(callStatic("Q7R.ValueFunctions", "names", {three.get()}));
    EXPECT_EQ(s.className(), "Q7R.SequenceOfString");
    EXPECT_EQ(sizeOf(s), 3);
    Value i2 = Value::int32(2);
    EXPECT_EQ(result(call(s, "at", {i2.get()})).text(), "b");
    auto* impl = dynamic_cast<Q7R::Generic::SequenceIntf*>(boundObject(s, "Q7R.SequenceOfString"));
    ASSERT_NE(impl, nullptr);
    Value view = announce(impl, true, "Q7R.ImmutableSequenceOfString");
    EXPECT_EQ(result(callStatic("Q7R.ValueFunctions", "countOf", {view.get()})).number(), 3);
}

TEST_F(GenericInvoker, NullSequenceResultsRaiseTheNullReferenceMessage) {
    for (const char* method : {"noIntegers", "noNames"}) {
        SCOPED_TRACE(method);
        EXPECT_EQ(callStatic("Q7R.NullValueResults", method, {}).error,
                  "Cannot access NULL ref. Use isValid() before calling methods");
    }
}

} // namespace
} // namespace values_test
