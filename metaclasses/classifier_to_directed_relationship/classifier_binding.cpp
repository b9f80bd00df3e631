// metaclasses/classifier_to_directed_relationship/classifier_binding.cpp -
// "Q7R.ImmutableClassifier", "Q7R.Classifier" and
// "Q7R.ClassifierMetaProperty": the registration tables.
//
// The first superclass of Class, Association and DataType: nine queries of
// the library's classifier (three truth values, six sequences - general,
// parents and allParents always as immutable sequences of immutable
// classifiers), four multi-valued read-only properties and the full
// standard set. The method "general" and the property "general" share the
// name; both are registered, the method first. The queries' classifier and
// element inputs are read-only references on both classes and take the
// changeable host objects scripts hold as well.
#include "bindings.h"

#include <q7r_bx/metaclasses/exports.h>

#include <q7r_bx/core/registration.h>

namespace Q7R::bx {

namespace {

using Imm = ImmutableClassifier;
using Mut = Classifier;
using P = frame::Own<MetaclassId::Classifier>;
using Classifiers = ImmutableSequence<ImmutableClassifier>;

constexpr frame::PropertyRow kReferences[] = {
    P::row("Attribute"),
    P::row("Feature"),
    P::row("General"),
    P::row("InheritedMember").withWords(kDerivedPropertyAttributes),
};

/// The nine queries, in the order both classes register them.
template <class Self>
frame::Rows<Self>& addQueries(frame::Rows<Self>& rows) {
    using ConformsTo = Boolean (Imm::*)(const ImmutableClassifier&) const;
    return rows.method("conformsTo", static_cast<ConformsTo>(&Imm::conformsTo), 0, "other")
        .method("allFeatures", &Imm::allFeatures)
        .method("general", static_cast<Classifiers (Imm::*)() const>(&Imm::general))
        .method("parents", &Imm::parents)
        .method("allParents", &Imm::allParents)
        .method("inheritableMembers", &Imm::inheritableMembers, 0, "c")
        .method("hasVisibilityOf", &Imm::hasVisibilityOf, 0, "n")
        .method("inherit", &Imm::inherit, 0, "inhs")
        .method("maySpecializeType", &Imm::maySpecializeType, 0, "c");
}

} // namespace

void ClassifierBinding::initializeImmutable(frame::Rows<Imm>& rows) {
    rows.opening(frame::kWithIsvalid);
    addQueries(rows).getMetaType().references(kReferences).standardSet().standardClosing();
}

void ClassifierBinding::initializeMutable(frame::Rows<Mut>& rows) {
    rows.opening(frame::kWithIsvalid).standardSet();
    addQueries(rows).getMetaType().references(kReferences).standardClosing();
}

void immutableSequenceOfImmutableClassifierToHost(ImmutableSequence<ImmutableClassifier> sequence, vplx::Slot& out,
                                                  const vplx::PLXNameID& className) {
    immutableSequenceToHost(std::move(sequence), out, className);
}

Q7RBX_BINDING_REGISTRATION(Classifier)

} // namespace Q7R::bx
