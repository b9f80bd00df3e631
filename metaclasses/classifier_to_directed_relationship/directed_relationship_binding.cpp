// metaclasses/classifier_to_directed_relationship/directed_relationship_binding.cpp
// - "Q7R.ImmutableDirectedRelationship", "Q7R.DirectedRelationship" and
// "Q7R.DirectedRelationshipMetaProperty": the registration tables.
//
// Sources and targets are derived in the library: read-only on both classes,
// and the mutable class's sequences cannot be changed either.
#include "bindings.h"

#include <q7r_bx/core/registration.h>

namespace Q7R::bx {

namespace {

using P = frame::Own<MetaclassId::DirectedRelationship>;

constexpr frame::PropertyRow kReferences[] = {
    P::row("Source"),
    P::row("Target"),
};

template <class Self>
void addRows(frame::Rows<Self>& rows) {
    rows.opening().getMetaType().references(kReferences).casts();
}

} // namespace

Q7RBX_BINDING_ONE_TABLE(DirectedRelationship, addRows)

} // namespace Q7R::bx
