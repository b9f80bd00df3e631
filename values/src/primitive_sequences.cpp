// values/src/primitive_sequences.cpp - the seven primitive sequence families:
// their registration operations over the element rows (each row instances
// only its element crossing; the sequence code is compiled once).
#include <q7r_bx/values/primitive_sequences.h>

#include <q7r_bx/values/primitive_values.h>
#include <q7r_bx/values/sequence_classes.h>

#include <type_traits>

namespace Q7R::bx {

#define Q7RBX_PRIMITIVE(Type, Name, HostType, FromHost, ToHost, Register) \
    void Register(vplx::PLXPackage* package) { registerValueSequenceClasses<Q7R::Type>(package); }
#include <q7r_bx/values/primitive_rows.def>

// The primitive values compare in place in their handles (no call per
// comparison in the ordered index, removeAll or list membership).
#define Q7RBX_PRIMITIVE(Type, Name, HostType, FromHost, ToHost, Register)                                      \
    static_assert(std::is_same_v<Q7R::Type, Q7R::String> ||                                                    \
                      bx::ValueSequenceInternal::plainOrderOf<Q7R::Type, ElementTraits<Q7R::Type>>() !=            \
                          bx::ValueSequenceInternal::HandleOrder::ByRow,                                           \
                  Name " elements compare through the row");
#include <q7r_bx/values/primitive_rows.def>

void registerPrimitiveSequenceClasses(vplx::PLXPackage* package) {
#define Q7RBX_PRIMITIVE(Type, Name, HostType, FromHost, ToHost, Register) Register(package);
#include <q7r_bx/values/primitive_rows.def>
}

} // namespace Q7R::bx
