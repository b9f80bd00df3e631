// metaclasses/object_to_packagemerge/opaque_expression_binding.cpp -
// "Q7R.ImmutableOpaqueExpression", "Q7R.OpaqueExpression" and
// "Q7R.OpaqueExpressionMetaProperty": two read-only string-sequence
// properties ("body", "language") over typed members, no reference
// properties and no own operations.
#include "bindings.h"

#include <q7r_bx/core/registration.h>

namespace Q7R::bx {

namespace {
using P = frame::Own<MetaclassId::OpaqueExpression>;

template <class Self>
void addRows(frame::Rows<Self>& rows) {
    rows.opening()
        .getMetaType()
        .value(P::row("Body"), &Self::getBodies)
        .value(P::row("Language"), &Self::getLanguages)
        .casts();
}
} // namespace

Q7RBX_BINDING_ONE_TABLE(OpaqueExpression, addRows)

} // namespace Q7R::bx
