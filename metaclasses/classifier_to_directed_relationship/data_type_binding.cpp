// metaclasses/classifier_to_directed_relationship/data_type_binding.cpp -
// "Q7R.ImmutableDataType", "Q7R.DataType" and "Q7R.DataTypeMetaProperty":
// the registration tables.
//
// A data type answers Classifier's queries through its superclass, except
// "inherit", which it registers again over the data type's own member (an
// own member hides an inherited one of the same kind and name). Its two
// properties are multi-valued and read-only on both classes; the mutable
// class hands out the changeable sequences.
#include "bindings.h"

#include <q7r_bx/core/registration.h>

namespace Q7R::bx {

namespace {

using P = frame::Own<MetaclassId::DataType>;

constexpr frame::PropertyRow kReferences[] = {
    P::row("OwnedAttribute"),
    P::row("OwnedOperation"),
};

template <class Self>
void addRows(frame::Rows<Self>& rows) {
    rows.opening()
        .method("inherit", &ImmutableDataType::inherit, 0, "inhs")
        .getMetaType()
        .references(kReferences)
        .casts();
}

} // namespace

Q7RBX_BINDING_ONE_TABLE(DataType, addRows)

} // namespace Q7R::bx
