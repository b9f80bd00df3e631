// values/include/q7r_bx/values/primitive_sequences.h - the registration
// operations of the seven primitive sequence families, one row each of the
// package's fixed registration order.
//
// Each creates "SequenceOf<T>" then "ImmutableSequenceOf<T>" and hands them to
// the package (to vplx::PLXClass::addGlobalClass when the package is null).
#pragma once

namespace vplx {
class PLXPackage;
}

namespace Q7R::bx {

#define Q7RBX_PRIMITIVE(Type, Name, HostType, FromHost, ToHost, Register) void Register(vplx::PLXPackage* package);
#include <q7r_bx/values/primitive_rows.def>

/// All seven, in the package's order (Boolean, String, Single, Double, Real,
/// Integer, UnlimitedNatural).
void registerPrimitiveSequenceClasses(vplx::PLXPackage* package);

} // namespace Q7R::bx
