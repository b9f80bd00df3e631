// values/src/primitive_sequences.cpp - the seven primitive sequence families:
// their registration operations over the element rows (each row instances
// only its element crossing; the sequence code is compiled once).
#include <q7r_bx/values/primitive_sequences.h>

#include <q7r_bx/values/primitive_values.h>
#include <q7r_bx/values/sequence_classes.h>

namespace Q7R::bx {

#define Q7RBX_PRIMITIVE(Type, Name, HostType, FromHost, ToHost, Register) \
    void Register(vplx::PLXPackage* package) { registerValueSequenceClasses<Q7R::Type>(package); }
#include <q7r_bx/values/primitive_rows.def>

void registerPrimitiveSequenceClasses(vplx::PLXPackage* package) {
#define Q7RBX_PRIMITIVE(Type, Name, HostType, FromHost, ToHost, Register) Register(package);
#include <q7r_bx/values/primitive_rows.def>
}

} // namespace Q7R::bx
