// tests/metaclasses/model_to_namespace/support.h - what the tests of these
// bindings add to the shared session: host objects announced under a class
// name of the test's choice, the library's view of a host object, and
// short forms of inputs and results.
#pragma once

#include "metaclass_session.h"

#include <q7r/deviant_registry.h>

#include <cstdint>
#include <string>
#include <utility>

namespace metaclass_test {

inline Value text(const std::string& s) { return Value::text(s); }
inline Value int32(std::int32_t v) { return Value::int32(v); }
/// Output 0 of a call that must succeed, as text, number or truth value.
inline std::string textOf(CallResult r) { return result(std::move(r)).text(); }
inline double numberOf(CallResult r) { return result(std::move(r)).number(); }
inline bool truthOf(CallResult r) { return result(std::move(r)).number() != 0; }

/// The host object of `object` announced under `className` (the host
/// classes of Constraint, Element and ClassObject are not bound yet, so their
/// objects reach the methods of these bindings through names chosen here).
/// A new binding takes one reference, given back when the host deletes it.
inline Value announceAs(const Q7R::ImmutableObject& object, bool immutable, const char* className) {
    Q7R::ReferenceCountingIntf* rc = object.getImpl();
    bool isNew = false;
    Value hostObject(vplx::factory::basic::BindingRegistry::announce(
        Q7R::DeviantRegistry::getId(rc, object.getDeviant(), immutable), vplx::PLXNameID(className), isNew));
    if (isNew) rc->incRef();
    return hostObject;
}

/// The (object, deviant) a host object stands for.
inline std::pair<Q7R::ReferenceCountingIntf*, Q7R::Deviant> boundTo(const Value& hostObject) {
    return Q7R::DeviantRegistry::getVariantInfo(handleOf(hostObject));
}

} // namespace metaclass_test
