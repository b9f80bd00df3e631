// metaclasses/object_to_packagemerge/opaque_expression_binding.cpp -
// "Q7R.ImmutableOpaqueExpression", "Q7R.OpaqueExpression" and
// "Q7R.OpaqueExpressionMetaProperty": two read-only string-sequence
// properties ("body", "language") over typed members, no reference
// properties and no own operations.
#include "bindings.h"

#include <q7rbx/package.h>

namespace Q7R::bx {

namespace {
constexpr std::uint32_t kDefining = 512u;

template <class Self>
void addCommonRows(frame::Rows<Self>& rows) {
    rows.superclasses()
        .constructor()
        .metaClass()
        .metaProperty()
        .getMetaType()
        .method("getBodies", &Self::getBodies, kDefining)
        .valueProperty("body", &Self::getBodies)
        .method("getLanguages", &Self::getLanguages, kDefining)
        .valueProperty("language", &Self::getLanguages)
        .casts();
}
} // namespace

void OpaqueExpressionBinding::initializeImmutable(frame::Rows<ImmutableOpaqueExpression>& rows) {
    addCommonRows(rows);
}
void OpaqueExpressionBinding::initializeMutable(frame::Rows<OpaqueExpression>& rows) { addCommonRows(rows); }

Q7RBX_DEFINE_REGISTRATION(OpaqueExpression)

} // namespace Q7R::bx
