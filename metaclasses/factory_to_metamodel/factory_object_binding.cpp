// metaclasses/factory_to_metamodel/factory_object_binding.cpp -
// "Q7R.ImmutableFactoryObject", "Q7R.FactoryObject", "Q7R.ImmutableFeature",
// "Q7R.Feature" and their meta-property classes: the registration tables.
//
// A factory object makes objects from text (mutable side only) and knows
// its model; a feature knows the classifiers that feature it (an
// unchangeable sequence on both sides).
#include "bindings.h"

#include <q7r_bx/core/registration.h>

namespace Q7R::bx {

namespace {

using FO = frame::Own<MetaclassId::FactoryObject>;

constexpr frame::PropertyRow kFeatureReferences[] = {frame::Own<MetaclassId::Feature>::row("FeaturingClassifier")};

} // namespace

void FactoryObjectBinding::initializeImmutable(frame::Rows<ImmutableFactoryObject>& rows) {
    rows.opening().getMetaType().reference(FO::row("Model")).casts();
}

void FactoryObjectBinding::initializeMutable(frame::Rows<FactoryObject>& rows) {
    rows.opening()
        .selfFunction("createFromString", &createFromClassName<FactoryObject>, 0, "className")
        .selfFunction("createFromString", &createFromClassNameAndText<FactoryObject>, 0, "className, valueStr")
        .getMetaType()
        .reference(FO::row("Model"))
        .casts();
}

Q7RBX_BINDING_REGISTRATION(FactoryObject)
Q7RBX_BINDING_ONE_TABLE(Feature, frame::minimalSet<kFeatureReferences>)

} // namespace Q7R::bx
