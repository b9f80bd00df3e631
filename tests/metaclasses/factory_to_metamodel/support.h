// tests/metaclasses/factory_to_metamodel/support.h - what the tests of these
// bindings share: a meta-model and its factory made through the host, and
// the library object behind a host object.
#pragma once

#include "../model_to_namespace/support.h"

#include <q7r_bx/core/tags.h>

namespace metaclass_test {

struct Made {
    Value model;
    Value factory;
};
/// "createNewModel", then "createNewFactory" of that model.
inline Made newFactory() {
    Made made;
    made.model = result(callClass("Q7R.Factory", "createNewModel"));
    made.factory = result(callClass("Q7R.Factory", "createNewFactory", {made.model.get()}));
    return made;
}

/// The library object a host object stands for, narrowed to R.
template <class R>
R libraryObject(const Value& hostObject) {
    const auto found = boundTo(hostObject);
    return Q7R::narrowCast<R>(
        Q7R::Object(Q7R::bx::interfaceCast<Q7R::NSInterface::ObjectIntf>(found.first), found.second));
}

} // namespace metaclass_test
