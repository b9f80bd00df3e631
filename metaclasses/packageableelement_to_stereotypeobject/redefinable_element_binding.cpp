// metaclasses/packageableelement_to_stereotypeobject/redefinable_element_binding.cpp
// - "Q7R.ImmutableRedefinableElement", "Q7R.RedefinableElement" and
// "Q7R.RedefinableElementMetaProperty": the registration tables.
//
// The two redefinition queries take a read-only redefinable element on both
// sides (an empty argument reaches the library as null) and stand before
// "getMetaType"; both derived properties are unchangeable sequences.
#include "bindings.h"

#include <q7r_bx/core/registration.h>

namespace Q7R::bx {

namespace {

using Imm = ImmutableRedefinableElement;
using P = frame::Own<MetaclassId::RedefinableElement>;

constexpr frame::PropertyRow kProperties[] = {P::row("RedefinitionContext"), P::row("RedefinedElement")};

template <class Self>
void addRows(frame::Rows<Self>& rows) {
    rows.opening()
        .method("isConsistentWith", &Imm::isConsistentWith, 0, "redefinee")
        .method("isRedefinitionContextValid", &Imm::isRedefinitionContextValid, 0, "redefined")
        .getMetaType()
        .references(kProperties)
        .casts();
}

} // namespace

Q7RBX_BINDING_ONE_TABLE(RedefinableElement, addRows)

} // namespace Q7R::bx
