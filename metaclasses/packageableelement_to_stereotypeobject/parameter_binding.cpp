// metaclasses/packageableelement_to_stereotypeobject/parameter_binding.cpp -
// "Q7R.ImmutableParameter", "Q7R.Parameter" and "Q7R.ParameterMetaProperty":
// the registration tables.
//
// Two value properties over the library's typed members: the default text
// (its has and remove through the property table) and the direction, which
// crosses as a "Q7R.ParameterDirectionKind" literal object both ways (an
// empty input is "In"; a literal of another kind is refused). Direction is
// 1..1, so it has no has and no remove. The owning operation is the one
// reference property.
#include "bindings.h"

#include <q7r_bx/core/registration.h>

namespace Q7R::bx {

namespace {

using Mut = Parameter;
using P = frame::Own<MetaclassId::Parameter>;

template <class Self>
void addRows(frame::Rows<Self>& rows) {
    rows.opening()
        .getMetaType()
        .value(P::row("Default"), &Self::getDefault, &Mut::setDefault)
        .value(P::row("Direction"), &Self::getDirection, &Mut::setDirection)
        .reference(P::row("Operation"))
        .casts();
}

} // namespace

Q7RBX_BINDING_ONE_TABLE(Parameter, addRows)

} // namespace Q7R::bx
