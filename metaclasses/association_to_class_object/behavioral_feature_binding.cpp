// metaclasses/association_to_class_object/behavioral_feature_binding.cpp -
// "Q7R.ImmutableBehavioralFeature", "Q7R.BehavioralFeature" and
// "Q7R.BehavioralFeatureMetaProperty": the registration tables.
//
// The full standard set (no "getTypeByteSize"), the query
// isDistinguishableFrom (a named element and a namespace, both read-only
// references) and two multi-valued read-only properties; the mutable class
// hands out the changeable sequences, through which parameters and raised
// exceptions change.
#include "bindings.h"

#include <q7r_bx/core/registration.h>

namespace Q7R::bx {

namespace {

using Imm = ImmutableBehavioralFeature;
using Mut = BehavioralFeature;
using P = frame::Own<MetaclassId::BehavioralFeature>;

constexpr frame::PropertyRow kReferences[] = {
    P::row("OwnedParameter"),
    P::row("RaisedException"),
};

template <class Self>
frame::Rows<Self>& addOwn(frame::Rows<Self>& rows) {
    return rows.method("isDistinguishableFrom", &Imm::isDistinguishableFrom, 0, "n, ns")
        .getMetaType()
        .references(kReferences);
}

} // namespace

void BehavioralFeatureBinding::initializeImmutable(frame::Rows<Imm>& rows) {
    rows.opening(frame::kWithIsvalid);
    addOwn(rows).standardSet().standardClosing();
}

void BehavioralFeatureBinding::initializeMutable(frame::Rows<Mut>& rows) {
    rows.opening(frame::kWithIsvalid).standardSet();
    addOwn(rows).standardClosing();
}

Q7RBX_BINDING_REGISTRATION(BehavioralFeature)

} // namespace Q7R::bx
