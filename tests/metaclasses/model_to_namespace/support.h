// tests/metaclasses/model_to_namespace/support.h - what the tests of these
// bindings add to the shared session: host objects announced under a class
// name of the test's choice.
#pragma once

#include "metaclass_session.h"

#include <q7r/deviant_registry.h>

#include <cstdint>
#include <string>
#include <utility>

namespace metaclass_test {

/// The host object of `object` announced under `className` (the host
/// class of Constraint is not bound yet, so its objects reach the methods of these bindings through names chosen here).
/// A new binding takes one reference, given back when the host deletes it.
inline Value announceAs(const Q7R::ImmutableObject& object, bool immutable, const char* className) {
    Q7R::ReferenceCountingIntf* rc = object.getImpl();
    bool isNew = false;
    Value hostObject(vplx::factory::basic::BindingRegistry::announce(
        Q7R::DeviantRegistry::getId(rc, object.getDeviant(), immutable), vplx::PLXNameID(className), isNew));
    if (isNew) rc->incRef();
    return hostObject;
}

} // namespace metaclass_test
