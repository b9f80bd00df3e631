// tests/metaclasses/classifier_to_directed_relationship/support.h - what the
// classifier family's tests add to the shared session: a model per test,
// objects made in it and announced to the host, short forms of inputs and
// results, and the library's view of a host object.
#pragma once

#include "metaclass_session.h"

#include <q7r/deviant_registry.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace metaclass_test {

inline bool truthOf(CallResult r) { return result(std::move(r)).number() != 0; }
inline double numberOf(CallResult r) { return result(std::move(r)).number(); }

/// The (object, deviant) a host object stands for.
inline std::pair<Q7R::ReferenceCountingIntf*, Q7R::Deviant> boundTo(const Value& hostObject) {
    return Q7R::DeviantRegistry::getVariantInfo(handleOf(hostObject));
}

/// The elements of a host sequence, read with "size" and "at".
inline std::vector<Q7R::ReferenceCountingIntf*> elementsOf(const Value& sequence) {
    std::vector<Q7R::ReferenceCountingIntf*> out;
    const int n = static_cast<int>(numberOf(call(sequence, "size")));
    for (int i = 1; i <= n; ++i) {
        Value index = Value::int32(i);
        out.push_back(boundTo(result(call(sequence, "at", {index.get()}))).first);
    }
    return out;
}

/// The names of a class's own methods in registration order, the
/// constructor left out.
inline std::vector<std::string> methodNames(const std::string& className) {
    std::vector<std::string> names;
    for (const vplx::host::MethodDesc& m : describe(className).methods)
        if (m.name != className) names.push_back(m.name);
    return names;
}

/// A fixture with a model of its own and objects made in it.
class FamilyTest : public MetaclassTest {
protected:
    void SetUp() override {
        MetaclassTest::SetUp();
        model = Q7R::testing::makeModel();
        modelHost = host(model);
        immutableModelHost = host(model, true);
    }
    void TearDown() override {
        modelHost = Value();
        immutableModelHost = Value();
        model = Q7R::Model();
        MetaclassTest::TearDown();
    }
    Q7R::Object make(const char* metaclass, const Q7R::testing::Values& values = {}) {
        return Q7R::testing::makeObject(model, metaclass, values);
    }

    Q7R::Model model;
    Value modelHost;
    Value immutableModelHost;
};

} // namespace metaclass_test
