// tests/metaclasses/classifier_to_directed_relationship/bad_input_test.cpp -
// every method of every class of the classifier family called as a careless
// script would: every input empty, one input short, a number where an object
// or a text belongs, and a real object with every other input empty. Each
// call answers or ends in a clear host error, never a crash, and every live
// counter is back at its start afterwards (the fixture checks).
#include "support.h"

#include <map>
#include <string>
#include <vector>

namespace metaclass_test {
namespace {

struct FamilyClass {
    const char* hostClass;
    const char* metaclass;  // what a self input is made of ("" for none)
    bool immutable;
};

const FamilyClass kClasses[] = {
    {"Q7R.ImmutableClassifier", "Classifier", true},
    {"Q7R.Classifier", "Classifier", false},
    {"Q7R.ClassifierMetaProperty", "", false},
    {"Q7R.ImmutableDataType", "DataType", true},
    {"Q7R.DataType", "DataType", false},
    {"Q7R.DataTypeMetaProperty", "", false},
    {"Q7R.ImmutableClass", "Class", true},
    {"Q7R.Class", "Class", false},
    {"Q7R.ClassMetaProperty", "", false},
    {"Q7R.ImmutableAssociation", "Association", true},
    {"Q7R.Association", "Association", false},
    {"Q7R.AssociationMetaProperty", "", false},
    {"Q7R.ImmutableBehavioralFeature", "BehavioralFeature", true},
    {"Q7R.BehavioralFeature", "BehavioralFeature", false},
    {"Q7R.BehavioralFeatureMetaProperty", "", false},
    {"Q7R.ImmutableEnumeration", "Enumeration", true},
    {"Q7R.Enumeration", "Enumeration", false},
    {"Q7R.EnumerationMetaProperty", "", false},
};

using BadInputTest = FamilyTest;

/// One call of method `m` (overload `overload`) with the given inputs.
CallResult invokeWith(const char* cls, const vplx::host::MethodDesc& m, int overload, const std::vector<Value>& inputs) {
    std::vector<qvArray*> raw;
    for (const Value& v : inputs) raw.push_back(v.get());
    vplx::host::CallOptions options;
    options.overload = overload;
    return vplx::host::invoke(cls, m.name, vplx::host::Args(raw), options);
}

std::vector<Value> empties(std::size_t n) {
    std::vector<Value> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(Value::empty());
    return out;
}

bool refusesNumbers(const std::string& type) { return type.rfind("Q7R.", 0) == 0 || type == "char vector"; }

TEST_F(BadInputTest, EveryMethodOfTheFamilyAnswersOrRaisesAClearError) {
    std::size_t methods = 0, refusedNumbers = 0;
    for (const FamilyClass& c : kClasses) {
        const vplx::host::ClassDesc desc = describe(c.hostClass);
        std::map<std::string, int> seen;
        for (const vplx::host::MethodDesc& m : desc.methods) {
            const int overload = seen[m.name]++;
            if (m.name == c.hostClass) continue;  // the constructor
            ++methods;
            const std::string where = std::string(c.hostClass) + "." + m.name + "#" + std::to_string(overload);
            const std::size_t n = m.inputs.size();

            CallResult allEmpty = invokeWith(c.hostClass, m, overload, empties(n));
            EXPECT_TRUE(allEmpty.ok || !allEmpty.error.empty()) << where;

            if (n > 0) {
                CallResult shortOne = invokeWith(c.hostClass, m, overload, empties(n - 1));
                EXPECT_FALSE(shortOne.ok) << where;
                EXPECT_FALSE(shortOne.error.empty()) << where;
            }

            for (std::size_t i = 0; i < n; ++i) {
                if (!refusesNumbers(m.inputs[i].type)) continue;
                std::vector<Value> inputs = empties(n);
                inputs[i] = Value::int32(3);
                CallResult number = invokeWith(c.hostClass, m, overload, inputs);
                EXPECT_FALSE(number.ok) << where << " input " << i;
                EXPECT_FALSE(number.error.empty()) << where << " input " << i;
                ++refusedNumbers;
            }

            if (n > 0 && m.inputs[0].name == "self" && *c.metaclass != '\0') {
                std::vector<Value> inputs = empties(n);
                inputs[0] = host(make(c.metaclass), c.immutable);
                CallResult withObject = invokeWith(c.hostClass, m, overload, inputs);
                EXPECT_TRUE(withObject.ok || !withObject.error.empty()) << where;
            }
        }
    }
    EXPECT_GE(methods, 250u);
    EXPECT_GE(refusedNumbers, 150u);
}

} // namespace
} // namespace metaclass_test
