// platform/vplx/run/src/test_factory.h - make("<Metaclass>"[, model]): new
// models and objects from the metamodel stand-in's test factory, announced
// as host objects the way the module announces what it hands out.
#pragma once

#include <string>

#include <qv/qv.h>

namespace vplx::run {

/// Prefix of the error when the runner was built without the test factory.
inline constexpr const char* kMakeUnavailable = "make is not available";

/// A new host object array holding the made model or object (owned by the
/// caller), or null with *error set: the factory's refusal, or a text
/// starting with kMakeUnavailable.
qvArray* makeTestObject(const std::string& metaclass, qvArray* model, std::string* error);

/// applyStereotype(stereotype, element): the stereotype object the test
/// factory makes when it applies the stereotype to the class object (owned
/// by the caller), or null with *error set as for makeTestObject.
qvArray* applyTestStereotype(qvArray* stereotype, qvArray* element, std::string* error);

/// Lets go of what the factory keeps between calls (the model of make()
/// calls without one), so a script's balance does not count it.
void releaseTestFactoryState();

}  // namespace vplx::run
