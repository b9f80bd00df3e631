// metaclasses/element_to_extension_end/reference_bindings.cpp - Enumeration,
// EnumerationLiteral and Expression: the metaclasses of this group whose own
// content is reference properties alone, each the minimal standard set
// around its rows of the library's table.
//
//   Enumeration         the owned literals: read-only as a property on both
//                       classes; the mutable class's value is the changeable
//                       sequence through which literals are added and
//                       removed.
//   EnumerationLiteral  the enumeration that owns the literal: tested and
//                       read on both classes, set and removed on the mutable
//                       one (name and visibility come from NamedElement).
//   Expression          the operands: as the owned literals, a read-only
//                       property over a changeable sequence.
#include "bindings.h"

#include <q7r_bx/core/registration.h>

namespace Q7R::bx {

namespace {

constexpr frame::PropertyRow kEnumerationReferences[] = {frame::Own<MetaclassId::Enumeration>::row("OwnedLiteral")};
constexpr frame::PropertyRow kLiteralReferences[] = {frame::Own<MetaclassId::EnumerationLiteral>::row("Enumeration")};
constexpr frame::PropertyRow kExpressionReferences[] = {frame::Own<MetaclassId::Expression>::row("Operand")};

} // namespace

Q7RBX_BINDING_ONE_TABLE(Enumeration, frame::minimalSet<kEnumerationReferences>)
Q7RBX_BINDING_ONE_TABLE(EnumerationLiteral, frame::minimalSet<kLiteralReferences>)
Q7RBX_BINDING_ONE_TABLE(Expression, frame::minimalSet<kExpressionReferences>)

} // namespace Q7R::bx
