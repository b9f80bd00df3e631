// metaclasses/element_to_extension_end/element_import_binding.cpp -
// "Q7R.ImmutableElementImport", "Q7R.ElementImport" and
// "Q7R.ElementImportMetaProperty": the registration tables.
//
// The name the element is imported under (the alias, else the element's
// own name), the visibility (a "Q7R.VisibilityKind" object; an empty array
// stores the kind of value 0), the alias (a text that may be absent), and
// the imported element and the importing namespace, one each, changeable on
// the mutable class only. "getName" and "getAlias" are text results of the
// same shape and share the generic invoker.
#include "bindings.h"

#include <q7r_bx/core/registration.h>

namespace Q7R::bx {

namespace {

using P = frame::Own<MetaclassId::ElementImport>;

constexpr frame::PropertyRow kReferences[] = {
    P::row("ImportedElement"),
    P::row("ImportingNamespace"),
};

template <class Self>
void addRows(frame::Rows<Self>& rows) {
    rows.opening()
        .method("getName", &Self::getName)
        .getMetaType()
        .value(P::row("Visibility"), &Self::getVisibility, &ElementImport::setVisibility)
        .value(P::row("Alias"), &Self::getAlias, &ElementImport::setAlias)
        .references(kReferences)
        .casts();
}

} // namespace

Q7RBX_BINDING_ONE_TABLE(ElementImport, addRows)

} // namespace Q7R::bx
