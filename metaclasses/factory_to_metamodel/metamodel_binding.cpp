// metaclasses/factory_to_metamodel/metamodel_binding.cpp -
// "Q7R.ImmutableMetaModel", "Q7R.MetaModel" and "Q7R.MetaModelMetaProperty":
// the registration tables.
//
// A meta-model is a model and a class at once (superclasses in that order).
// On top of both it has its top package and its factory; the factory's host
// property is "q7R_MetaModel_Factory" (the model's "factory" is a factory
// object) while its accessors keep the plain names and so replace the
// model's. The full standard set (with "getTypeByteSize") and the deviant
// lookups come again with meta-model types, and "getGenerals" of the class
// side is closed.
#include "bindings.h"

#include <q7r_bx/core/registration.h>

namespace Q7R::bx {

namespace {

using Imm = ImmutableMetaModel;
using Mut = MetaModel;

using P = frame::Own<MetaclassId::MetaModel>;

// Both properties under the plain property word.
constexpr frame::PropertyRow kProperties[] = {P::row("TopPackage").withWords(0),
                                             P::row("Q7R_MetaModel_Factory").withWords(0)};

/// "getMetaClass" (sealed), "getMetaType", the two properties and the
/// closed "getGenerals".
template <class Self>
void addDescriptionAndProperties(frame::Rows<Self>& rows) {
    rows.getMetaClass(frame::kSealed)
        .getMetaType()
        .references(kProperties)
        .redefinedAway("getGenerals");
}

/// The deviant lookups, right after the standard set's "asDeviant".
template <class Self>
void addDeviantLookups(frame::Rows<Self>& rows) {
    rows.method("createDeviantWithName", &Self::createDeviantWithName, 0, "deviantName")
        .method("getRootDeviant", &Self::getRootDeviant);
}

} // namespace

void MetaModelBinding::initializeImmutable(frame::Rows<Imm>& rows) {
    rows.opening(frame::kWithIsvalid)
        .method("getQualifiedNameWithSeperator", &Imm::getQualifiedNameWithSeperator, 0, "seperator");
    addDescriptionAndProperties(rows);
    rows.standardSet(frame::TypeByteSize::With);
    addDeviantLookups(rows);
    rows.standardClosing();
}

void MetaModelBinding::initializeMutable(frame::Rows<Mut>& rows) {
    rows.opening(frame::kWithIsvalid).standardSet(frame::TypeByteSize::With);
    addDeviantLookups(rows);
    rows.method("getQualifiedNameWithSeperator", &Imm::getQualifiedNameWithSeperator, 0, "seperator");
    addDescriptionAndProperties(rows);
    rows.standardClosing();
}

Q7RBX_BINDING_REGISTRATION(MetaModel)

} // namespace Q7R::bx
