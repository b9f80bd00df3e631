// metaclasses/model_to_namespace/multiplicity_element_binding.cpp -
// "Q7R.ImmutableMultiplicityElement", "Q7R.MultiplicityElement" and
// "Q7R.MultiplicityElementMetaProperty": the registration tables.
//
// Four value properties over typed members (the ordered and unique flags,
// the lower bound as "int32 scalar", the upper bound as text: a number or
// "*"); only lower and upper have has and remove accessors, at their
// reflective table indices 3 and 4. Argument names ("M", "C", "value") are the
// mutable class's only.
#include "bindings.h"

#include <q7rbx/package.h>

namespace Q7R::bx {

namespace {

using Imm = ImmutableMultiplicityElement;
using Mut = MultiplicityElement;

const frame::ValueRow kIsOrdered = {"isOrdered", "isOrdered", "IsOrdered", 0};
const frame::ValueRow kIsUnique = {"isUnique", "isUnique", "IsUnique", 0};
const frame::ValueRow kLower = {"lower", "getLower", "Lower", 3};
const frame::ValueRow kUpper = {"upper", "getUpper", "Upper", 4};

template <class Self>
void addRows(frame::Rows<Self>& rows) {
    rows.opening()
        .method("isMultivalued", &Imm::isMultivalued)
        .method("includesMultiplicity", &Imm::includesMultiplicity, 0, frame::mutableNames<Self>("M"))
        .method("includesCardinality", &Imm::includesCardinality, 0, frame::mutableNames<Self>("C"))
        .method("lowerBound", &Imm::lowerBound)
        .method("upperBound", &Imm::upperBound)
        .getMetaType()
        .value(kIsOrdered, &Self::isOrdered, &Mut::setIsOrdered)
        .value(kIsUnique, &Self::isUnique, &Mut::setIsUnique)
        .value(kLower, &Self::getLower, &Mut::setLower)
        .value(kUpper, &Self::getUpper, &Mut::setUpper)
        .casts();
}

} // namespace

Q7RBX_BINDING_ONE_TABLE(MultiplicityElement, addRows)

} // namespace Q7R::bx
