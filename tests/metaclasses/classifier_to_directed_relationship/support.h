// tests/metaclasses/classifier_to_directed_relationship/support.h - what the
// classifier family's tests add to the shared session: the library's view
// of a host sequence and a class's own method names.
#pragma once

#include "metaclass_session.h"

#include <q7r/deviant_registry.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace metaclass_test {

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

/// The family's tests: a model of their own per test.
using FamilyTest = MetaclassModelTest;

} // namespace metaclass_test
