// metaclasses/object_to_packagemerge/opaque_expression_binding.cpp -
// "Q7R.ImmutableOpaqueExpression", "Q7R.OpaqueExpression" and
// "Q7R.OpaqueExpressionMetaProperty": two read-only string-sequence
// properties ("body", "language") over typed members, no reference
// properties and no own operations.
#include "bindings.h"

#include <q7rbx/package.h>

namespace Q7R::bx {

namespace {
const frame::ValueRow kBody = {"body", "getBodies", "Bodies", 0};
const frame::ValueRow kLanguage = {"language", "getLanguages", "Languages", 0};

template <class Self>
void addRows(frame::Rows<Self>& rows) {
    rows.opening()
        .getMetaType()
        .value(kBody, &Self::getBodies)
        .value(kLanguage, &Self::getLanguages)
        .casts();
}
} // namespace

Q7RBX_BINDING_ONE_TABLE(OpaqueExpression, addRows)

} // namespace Q7R::bx
