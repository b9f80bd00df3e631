// metaclasses/packageableelement_to_stereotypeobject/relationship_binding.cpp
// - "Q7R.ImmutableRelationship", "Q7R.Relationship" and
// "Q7R.RelationshipMetaProperty": the registration tables.
//
// A relationship knows the elements it relates: a derived, read-only
// sequence, unchangeable on both classes.
#include "bindings.h"

#include <q7r_bx/core/registration.h>

namespace Q7R::bx {

namespace {

constexpr frame::PropertyRow kReferences[] = {frame::Own<MetaclassId::Relationship>::row("RelatedElement")};

} // namespace

Q7RBX_BINDING_ONE_TABLE(Relationship, frame::minimalSet<kReferences>)

} // namespace Q7R::bx
