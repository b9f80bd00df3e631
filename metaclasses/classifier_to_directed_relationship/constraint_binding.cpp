// metaclasses/classifier_to_directed_relationship/constraint_binding.cpp -
// "Q7R.ImmutableConstraint", "Q7R.Constraint" and
// "Q7R.ConstraintMetaProperty": the registration tables.
//
// Three references, all served by the library's table: the constrained
// elements (read-only as a property, a changeable sequence on the mutable
// class), the specification (always one, so neither has nor remove) and the
// context (at most one).
#include "bindings.h"

#include <q7r_bx/core/registration.h>

namespace Q7R::bx {

namespace {

using P = frame::Own<MetaclassId::Constraint>;

constexpr frame::PropertyRow kReferences[] = {
    P::row("ConstrainedElement"),
    P::row("Specification"),
    P::row("Context"),
};

template <class Self>
void addRows(frame::Rows<Self>& rows) {
    rows.opening().getMetaType().references(kReferences).casts();
}

} // namespace

Q7RBX_BINDING_ONE_TABLE(Constraint, addRows)

} // namespace Q7R::bx
