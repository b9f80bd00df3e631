// metaclasses/element_to_extension_end/expression_binding.cpp -
// "Q7R.ImmutableExpression", "Q7R.Expression" and
// "Q7R.ExpressionMetaProperty": the registration tables.
//
// The minimal standard set and the operands: a read-only property on both
// classes, whose value on the mutable class is the changeable sequence
// through which operands are added and removed.
#include "bindings.h"

#include <q7r_bx/core/registration.h>

namespace Q7R::bx {

namespace {

using P = frame::Own<MetaclassId::Expression>;

template <class Self>
void addRows(frame::Rows<Self>& rows) {
    rows.opening().getMetaType().reference(P::row("Operand")).casts();
}

} // namespace

Q7RBX_BINDING_ONE_TABLE(Expression, addRows)

} // namespace Q7R::bx
