// metaclasses/structural_feature_to_value_specification/value_specification_binding.cpp
// - "Q7R.ImmutableValueSpecification", "Q7R.ValueSpecification" and
// "Q7R.ValueSpecificationMetaProperty": the registration tables.
//
// Both classes are typed elements with the full standard set and six
// queries of the value the object stands for; they register no property of
// their own ("type" is the typed element's). The immutable class has the
// queries before "getMetaType" and the standard set, the mutable class after
// the standard set.
#include "bindings.h"

#include <q7r_bx/core/registration.h>

namespace Q7R::bx {

namespace {

using Imm = ImmutableValueSpecification;

template <class Self>
void addValueQueries(frame::Rows<Self>& rows) {
    rows.method("isComputable", &Imm::isComputable)
        .method("integerValue", &Imm::integerValue)
        .method("booleanValue", &Imm::booleanValue)
        .method("stringValue", &Imm::stringValue)
        .method("unlimitedValue", &Imm::unlimitedValue)
        .method("isNull", &Imm::isNull);
}

} // namespace

void ValueSpecificationBinding::initializeImmutable(frame::Rows<Imm>& rows) {
    rows.opening(frame::kWithIsvalid);
    addValueQueries(rows);
    rows.getMetaType().standardSet().standardClosing();
}

void ValueSpecificationBinding::initializeMutable(frame::Rows<ValueSpecification>& rows) {
    rows.opening(frame::kWithIsvalid).standardSet();
    addValueQueries(rows);
    rows.getMetaType().standardClosing();
}

Q7RBX_BINDING_REGISTRATION(ValueSpecification)

} // namespace Q7R::bx
