// bench/include/frame_lookup.h - the direct sides' copy of the frame's
// first step: the reference a host object stands for, found as the frame
// finds it (the handle under a class name, the registry's object and
// deviant, the interface by tag; null when the object holds none).
#pragma once

#include <q7r/deviant_registry.h>
#include <q7r/q7r.h>
#include <vplx/host_api.h>

namespace q7rbench {

template <class Ref>
Ref referenceOf(const vplx::host::Value& hostObject, const vplx::PLXNameID& className) {
    using Interface = typename Ref::Interface;
    const auto found = Q7R::DeviantRegistry::getVariantInfo(hostObject.object()->getHandle(className));
    auto* impl = found.first == nullptr ? nullptr
                                        : static_cast<Interface*>(found.first->cast(
                                              Q7R::CooperativeVisitor::internal::classInfoOf<Interface>()));
    return Ref(impl, found.second);
}

} // namespace q7rbench
