// metaclasses/element_to_extension_end/element_binding.cpp -
// "Q7R.ImmutableElement", "Q7R.Element" and "Q7R.ElementMetaProperty": the
// registration tables.
//
// Element is the root of the metaclasses that own and are owned: two
// queries over ownership, the persistence kind (a "Q7R.PersistenceKind"
// object; an empty array stores the kind of value 0), and three reference
// properties of which only the owned comments change, through their
// sequence. The immutable class has no set or remove method.
#include "bindings.h"

#include <q7r_bx/core/registration.h>

namespace Q7R::bx {

namespace {

using P = frame::Own<MetaclassId::Element>;

constexpr frame::PropertyRow kReferences[] = {
    P::row("OwnedElement"),
    P::row("Owner"),
    P::row("OwnedComment"),
};

template <class Self>
void addRows(frame::Rows<Self>& rows) {
    rows.opening()
        .method("allOwnedElements", &ImmutableElement::allOwnedElements)
        .method("mustBeOwned", &ImmutableElement::mustBeOwned)
        .getMetaType()
        .value(P::row("Persistence"), &Self::getPersistence, &Element::setPersistence)
        .references(kReferences)
        .casts();
}

} // namespace

Q7RBX_BINDING_ONE_TABLE(Element, addRows)

} // namespace Q7R::bx
