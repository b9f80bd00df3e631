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

constexpr std::uint32_t kDefining = 512u;

/// One value property: its accessors in the frame's order, then the property.
struct ValueRow {
    const char* property;
    const char* getter;
    const char* setter;
    const char* has;     ///< null: no has / remove accessors
    const char* remove;
    std::uint32_t index;
};

template <class Self, class G, class S>
void addValue(frame::Rows<Self>& rows, const ValueRow& row, G get, S set) {
    if (row.has != nullptr) rows.has(row.has, row.index);
    if constexpr (Self::kIsMutable) {
        if (row.remove != nullptr) rows.remove(row.remove, row.index);
        rows.method(row.setter, set, kDefining, "value").method(row.getter, get, kDefining).valueProperty(row.property, get, set);
    } else {
        (void)set;
        rows.method(row.getter, get, kDefining).valueProperty(row.property, get);
    }
}

const ValueRow kIsOrdered = {"isOrdered", "isOrdered", "setIsOrdered", nullptr, nullptr, 1};
const ValueRow kIsUnique = {"isUnique", "isUnique", "setIsUnique", nullptr, nullptr, 2};
const ValueRow kLower = {"lower", "getLower", "setLower", "hasLower", "removeLower", 3};
const ValueRow kUpper = {"upper", "getUpper", "setUpper", "hasUpper", "removeUpper", 4};

template <class Self>
void addRows(frame::Rows<Self>& rows) {
    rows.superclasses()
        .constructor()
        .metaClass()
        .metaProperty()
        .method("isMultivalued", &Imm::isMultivalued)
        .method("includesMultiplicity", &Imm::includesMultiplicity, 0, mutableNames<Self>("M"))
        .method("includesCardinality", &Imm::includesCardinality, 0, mutableNames<Self>("C"))
        .method("lowerBound", &Imm::lowerBound)
        .method("upperBound", &Imm::upperBound)
        .getMetaType();
    addValue(rows, kIsOrdered, &Self::isOrdered, &Mut::setIsOrdered);
    addValue(rows, kIsUnique, &Self::isUnique, &Mut::setIsUnique);
    addValue(rows, kLower, &Self::getLower, &Mut::setLower);
    addValue(rows, kUpper, &Self::getUpper, &Mut::setUpper);
    rows.casts();
}

} // namespace

Q7RBX_MODEL_GROUP_ONE_TABLE(MultiplicityElement)

} // namespace Q7R::bx
