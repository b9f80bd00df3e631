// metaclasses/structural_feature_to_value_specification/structural_feature_binding.cpp
// - "Q7R.ImmutableStructuralFeature", "Q7R.StructuralFeature" and
// "Q7R.StructuralFeatureMetaProperty": the registration tables.
//
// A structural feature adds nothing of its own to a feature and a
// multiplicity element: its classes are the full standard set, with
// "getMetaType" before it on the immutable class and after it on the
// mutable one.
#include "bindings.h"

#include <q7r_bx/core/registration.h>

namespace Q7R::bx {

void StructuralFeatureBinding::initializeImmutable(frame::Rows<ImmutableStructuralFeature>& rows) {
    rows.opening(frame::kWithIsvalid).getMetaType().standardSet().standardClosing();
}

void StructuralFeatureBinding::initializeMutable(frame::Rows<StructuralFeature>& rows) {
    rows.opening(frame::kWithIsvalid).standardSet().getMetaType().standardClosing();
}

Q7RBX_BINDING_REGISTRATION(StructuralFeature)

} // namespace Q7R::bx
