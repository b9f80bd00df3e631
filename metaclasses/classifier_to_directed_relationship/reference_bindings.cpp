// metaclasses/classifier_to_directed_relationship/reference_bindings.cpp -
// Constraint and DirectedRelationship: the metaclasses of this group whose
// own content is reference properties alone, each the minimal standard set
// around its rows of the library's table.
//
//   Constraint            the constrained elements (read-only as a property,
//                         a changeable sequence on the mutable class), the
//                         condition it states (always one, so neither has
//                         nor remove) and the context (at most one).
//   DirectedRelationship  sources and targets, derived in the library:
//                         read-only on both classes, and the mutable class's
//                         sequences cannot be changed either.
#include "bindings.h"

#include <q7r_bx/core/registration.h>

namespace Q7R::bx {

namespace {

using C = frame::Own<MetaclassId::Constraint>;
using D = frame::Own<MetaclassId::DirectedRelationship>;

constexpr frame::PropertyRow kConstraintReferences[] = {C::row("ConstrainedElement"), C::row("Specification"),
                                                        C::row("Context")};
constexpr frame::PropertyRow kRelationshipReferences[] = {D::row("Source"), D::row("Target")};

} // namespace

Q7RBX_BINDING_ONE_TABLE(Constraint, frame::minimalSet<kConstraintReferences>)
Q7RBX_BINDING_ONE_TABLE(DirectedRelationship, frame::minimalSet<kRelationshipReferences>)

} // namespace Q7R::bx
