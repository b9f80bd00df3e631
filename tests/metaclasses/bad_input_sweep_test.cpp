// tests/metaclasses/bad_input_sweep_test.cpp - every method and property of
// the swept metaclasses' classes, called through the host with bad input:
// an empty array in place of each input, one input short, and an array of
// the wrong kind in place of each input. Each call ends in a host error or a
// defined answer, never a crash, and the live counters come back to where
// they were. A metaclass joins the sweep by its name in kSwept.
#include "metaclass_session.h"

#include <q7r/q7r.h>

#include <string>
#include <vector>

namespace metaclass_test {
namespace {

/// The metaclasses whose three classes are swept.
const char* const kSwept[] = {"ClassObject", "Element", "Classifier", "Class", "Association", "BehavioralFeature",
                              "DataType", "Enumeration", "EnumerationLiteral", "DirectedRelationship",
                              "ElementImport", "Comment", "Constraint", "Expression", "ExtensionEnd",
                              "PackageableElement", "Package", "Property", "StructuralFeature", "Type",
                              "TypedElement", "ValueSpecification", "Parameter", "PrimitiveType", "Stereotype",
                              "Profile", "StereotypeObject", "Relationship"};

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

/// The metaclass a host class name of a reference stands for ("Q7R.Element",
/// "Q7R.ImmutableElement" -> "Element"), "" for any other type.
std::string metaclassOf(const std::string& type) {
    if (!startsWith(type, "Q7R.") || type.find("SequenceOf") != std::string::npos ||
        type.find("Iterator") != std::string::npos)
        return "";
    std::string name = type.substr(4);
    if (startsWith(name, "Immutable")) name = name.substr(9);
    for (std::size_t i = 0; i < Q7R::kNumMetaclasses; ++i)
        if (name == Q7R::metaclassInfo(static_cast<Q7R::MetaclassId>(i)).name) return name;
    return "";
}

class BadInputSweepTest : public MetaclassTest {
protected:
    void SetUp() override {
        MetaclassTest::SetUp();
        model = Q7R::testing::makeModel();
    }
    void TearDown() override {
        model = Q7R::Model();
        MetaclassTest::TearDown();
    }

    /// A good value of a host type for a method of metaclass `x`: a fresh
    /// object of the type's metaclass announced under the type itself, a
    /// kind's literal, the name or the meta-property of x's first property,
    /// a scalar; an empty array where the sweep has nothing better.
    Value goodValue(const std::string& type, const std::string& x) {
        if (type == "char vector") return text(firstProperty(x));
        if (type == "logical scalar") return Value::logical(true);
        if (type == "int32 scalar") return int32(0);
        if (type == "Q7R.ImmutableProperty")
            return result(callClass("Q7R." + x + "MetaProperty", firstProperty(x).c_str()));
#define Q7RBX_KIND_VALUE(Kind, ...) \
    if (type == "Q7R." #Kind) return hostAs(Q7R::Object(Q7R::Kind(0)), false, "Q7R." #Kind);
        Q7R_KINDS(Q7RBX_KIND_VALUE)
#undef Q7RBX_KIND_VALUE
        const std::string metaclass = metaclassOf(type);
        if (metaclass.empty() || metaclass == "Model" || metaclass == "MetaModel") return Value::empty();
        const Q7R::Object object = Q7R::testing::makeObject(model, metaclass);
        return hostAs(object, startsWith(type, "Q7R.Immutable"), type.c_str());
    }
    /// An array of another kind than the type takes.
    static Value wrongKind(const std::string& type) {
        if (type == "logical scalar" || type == "int32 scalar" || type == "double scalar") return text("not a number");
        return Value::real(7.5);
    }
    static std::string firstProperty(const std::string& x) {
        const auto& list = Q7R::metaclassInfo(metaclassIdOf(x)).metaProperties;
        return list.empty() ? std::string("Name") : std::string(list.front()->name);
    }
    static Q7R::MetaclassId metaclassIdOf(const std::string& x) {
        for (std::size_t i = 0; i < Q7R::kNumMetaclasses; ++i)
            if (x == Q7R::metaclassInfo(static_cast<Q7R::MetaclassId>(i)).name) return static_cast<Q7R::MetaclassId>(i);
        ADD_FAILURE() << "no metaclass " << x;
        return Q7R::MetaclassId::Object;
    }

    Q7R::Model model;
};

struct Counts {
    std::size_t calls = 0;
    std::size_t errors = 0;
    std::size_t goodAnswers = 0;  ///< good calls that answered
    std::size_t goodCalls = 0;
};

/// One call: an error must carry a text; either way the call returned.
void expectDefined(const CallResult& r, const std::string& where, Counts& counts) {
    ++counts.calls;
    if (!r.ok) {
        ++counts.errors;
        EXPECT_FALSE(r.error.empty()) << where;
    }
}

TEST_F(BadInputSweepTest, EveryMethodEndsInAnErrorOrAnAnswer) {
    Counts counts;
    for (const char* x : kSwept) {
        const std::string name = x;
        for (const std::string& cls : {"Q7R.Immutable" + name, "Q7R." + name, "Q7R." + name + "MetaProperty"}) {
            const vplx::host::ClassDesc desc = describe(cls);
            ASSERT_FALSE(desc.methods.empty()) << cls;
            for (std::size_t k = 0; k < desc.methods.size(); ++k) {
                const vplx::host::MethodDesc& method = desc.methods[k];
                if (method.name == cls) continue;  // the constructor
                vplx::host::CallOptions options;
                options.overload = 0;
                for (std::size_t j = 0; j < k; ++j) options.overload += desc.methods[j].name == method.name ? 1 : 0;
                const std::string where = cls + "." + method.name + "#" + std::to_string(options.overload);
                const std::size_t n = method.inputs.size();

                std::vector<Value> good;
                for (const auto& in : method.inputs) good.push_back(goodValue(in.type, name));
                auto callWith = [&](std::size_t replaced, const Value* replacement, std::size_t count) {
                    std::vector<qvArray*> args;
                    for (std::size_t i = 0; i < count; ++i)
                        args.push_back(i == replaced ? replacement->get() : good[i].get());
                    return vplx::host::invoke(cls, method.name, vplx::host::Args(args), options);
                };

                // The good call itself answers or refuses, never crashes.
                CallResult goodCall = callWith(n, nullptr, n);
                expectDefined(goodCall, where + " good", counts);
                ++counts.goodCalls;
                if (goodCall.ok) ++counts.goodAnswers;
                if (n == 0) continue;
                // One input short is always refused.
                CallResult shorter = callWith(n, nullptr, n - 1);
                expectDefined(shorter, where + " short", counts);
                EXPECT_FALSE(shorter.ok) << where << " with one input short";
                for (std::size_t i = 0; i < n; ++i) {
                    const Value empty = Value::empty();
                    expectDefined(callWith(i, &empty, n), where + " [] at " + std::to_string(i + 1), counts);
                    const Value wrong = wrongKind(method.inputs[i].type);
                    CallResult r = callWith(i, &wrong, n);
                    expectDefined(r, where + " wrong kind at " + std::to_string(i + 1), counts);
                    EXPECT_FALSE(r.ok) << where << " wrong kind at " << i + 1;
                }
            }
            // Properties: read, and written with [] and with a wrong kind.
            Value self = goodValue(cls, name);
            if (self.isEmpty()) continue;
            for (const auto& property : desc.properties) {
                const std::string where = cls + "." + property.name;
                expectDefined(vplx::host::getProperty(self.get(), property.name), where + " get", counts);
                const Value empty = Value::empty();
                expectDefined(vplx::host::setProperty(self.get(), property.name, empty.get()), where + " set []", counts);
                CallResult wrong = vplx::host::setProperty(self.get(), property.name, wrongKind(property.type).get());
                expectDefined(wrong, where + " set wrong kind", counts);
                EXPECT_FALSE(wrong.ok) << where << " set with a wrong kind";
            }
        }
    }
    // The sweep reached every class: a few hundred calls, most of them refused.
    EXPECT_GT(counts.calls, 300u);
    EXPECT_GT(counts.errors, counts.calls / 2);
    // The good inputs reach the library: the bad ones are refused for
    // themselves, not for a self that was never valid.
    EXPECT_GT(counts.goodAnswers * 4, counts.goodCalls * 3);
}

} // namespace
} // namespace metaclass_test
