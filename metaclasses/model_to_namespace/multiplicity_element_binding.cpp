// metaclasses/model_to_namespace/multiplicity_element_binding.cpp -
// "Q7R.ImmutableMultiplicityElement", "Q7R.MultiplicityElement" and
// "Q7R.MultiplicityElementMetaProperty": the registration tables.
//
// Four value properties over typed members (the ordered and unique flags,
// the lower bound as "int32 scalar", the upper bound as text: a number or
// "*"); only lower and upper (lower bound 0 in the library's table) have has
// and remove accessors. Argument names ("M", "C", "value") are the mutable
// class's only.
#include "bindings.h"

#include <q7r_bx/core/registration.h>

namespace Q7R::bx {

namespace {

using Imm = ImmutableMultiplicityElement;
using Mut = MultiplicityElement;

using P = frame::Own<MetaclassId::MultiplicityElement>;

template <class Self>
void addRows(frame::Rows<Self>& rows) {
    rows.opening()
        .method("isMultivalued", &Imm::isMultivalued)
        .method("includesMultiplicity", &Imm::includesMultiplicity, 0, "M")
        .method("includesCardinality", &Imm::includesCardinality, 0, "C")
        .method("lowerBound", &Imm::lowerBound)
        .method("upperBound", &Imm::upperBound)
        .getMetaType()
        .value(P::row("IsOrdered"), &Self::isOrdered, &Mut::setIsOrdered)
        .value(P::row("IsUnique"), &Self::isUnique, &Mut::setIsUnique)
        .value(P::row("Lower"), &Self::getLower, &Mut::setLower)
        .value(P::row("Upper"), &Self::getUpper, &Mut::setUpper)
        .casts();
}

} // namespace

Q7RBX_BINDING_ONE_TABLE(MultiplicityElement, addRows)

} // namespace Q7R::bx
