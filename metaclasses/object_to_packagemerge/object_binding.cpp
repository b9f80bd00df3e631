// metaclasses/object_to_packagemerge/object_binding.cpp - "Q7R.ImmutableObject"
// and "Q7R.Object", the roots of every metaclass host class: validity,
// identity comparisons, cloning, text, deviants, casts and "disp".
#include "bindings.h"
#include <q7r_bx/metaclasses/object_display.h>

#include <q7r_bx/core/registration.h>

namespace Q7R::bx {

namespace {

using namespace frame;  // the identity comparisons

constexpr std::uint32_t kSealedDefining = frame::kSealed | frame::kDefining;
using frame::kHidden;

} // namespace

void ObjectBinding::initializeImmutable(frame::Rows<ImmutableObject>& rows) {
    rows.opening(frame::kWithIsvalid)
        .method("getMetaType", &ImmutableObject::getMetaType)
        .method("toString", &ImmutableObject::toString)
        .method("fromString", &ImmutableObject::fromString)
        .standardSet()
        .identityComparisons();
    for (const char* name : {"ctranspose", "notify", "permute", "reshape", "sort", "transpose"})
        rows.selfFunction(name, &identity_eq<ImmutableObject>, kSealedDefining);
    rows.function("disp", &displayImmutableObject, kHidden).casts();
}

void ObjectBinding::initializeMutable(frame::Rows<Object>& rows) {
    rows.opening(frame::kWithIsvalid)
        .standardSet()
        .method("getMetaType", &ImmutableObject::getMetaType)
        .method("toString", &ImmutableObject::toString)
        .method("fromString", &ImmutableObject::fromString, 0, "val")
        .standardClosing();
#define Q7RBX_ROW(name, op) rows.function(#name, &identity_##name<Object>, kHidden);
    Q7RBX_COMPARISONS(Q7RBX_ROW)
#undef Q7RBX_ROW
    for (const char* name : {"addListener", "ctranspose", "notify", "permute", "reshape", "sort", "transpose"})
        rows.selfFunction(name, &identity_eq<ImmutableObject>, kSealedDefining);
    rows.function("disp", &displayMutableObject, kHidden);
}

Q7RBX_BINDING_REGISTRATION(Object)

} // namespace Q7R::bx
