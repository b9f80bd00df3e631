// metaclasses/factory_to_metamodel/factory_binding.cpp - "Q7R.ImmutableFactory"
// and "Q7R.Factory": the host's road to new metamodel content.
//
// The frame's exception: the two classes carry the description of the
// factory pattern, come "Factory" first, go to the host's global classes
// when there is no package, and register no constructor, property,
// "MetaClass", "MetaProperty" or "getMetaType". Their casts answer a
// factory reference, so the result is always announced as "Q7R.Factory"
// (or "Q7R.ImmutableFactory"), a null one too. The argument names carry
// their leading blank: the host's signature maker gets them verbatim.
#include "bindings.h"

#include <q7r_bx/values/structured_values.h>

#include <q7r_bx/core/registration.h>

namespace Q7R::bx {

namespace {

using Imm = ImmutableFactory;
using Mut = Factory;

constexpr const char* kDescription = "An implementation of the factory design pattern";

} // namespace

void FactoryBinding::initializeImmutable(frame::Rows<Imm>& rows) {
    rows.superclasses()
        .method("getMetaModel", &Imm::getMetaModel)
        .identityComparisons()
        .function("cast", &frame::castBody<Imm, Imm, ImmutableObject>)
        .selfFunction("toImmutableObject", &frame::widenBody<Imm, ImmutableObject>)
        .selfFunction("toQ7RImmutableObject", &frame::widenBody<Imm, ImmutableObject>)
        .function("cast", &frame::castBody<Imm, Imm, ImmutableFactoryObject>)
        .selfFunction("toImmutableFactoryObject", &frame::widenBody<Imm, ImmutableFactoryObject>)
        .selfFunction("toQ7RImmutableFactoryObject", &frame::widenBody<Imm, ImmutableFactoryObject>);
}

void FactoryBinding::initializeMutable(frame::Rows<Mut>& rows) {
    using Plain = Constraint (Mut::*)() const;
    rows.superclasses()
        .function("createNewFactory", &Mut::createNewFactory)
        .function("createNewModel", &Mut::createNewModel)
        .method("getMetaModel", &Mut::getMetaModel)
        .selfFunction("createFromString", &createFromClassName<Mut>)
        .selfFunction("createFromString", &createFromClassNameAndText<Mut>)
        .method("createAssociation", &Mut::createAssociation)
        .method("createDataType", &Mut::createDataType)
        .method("createConstraint", static_cast<Plain>(&Mut::createConstraint))
        .method("createConstraint",
                static_cast<Constraint (Mut::*)(const ValueSpecification&) const>(&Mut::createConstraint), 0,
                " aSpecification")
        .method("createOpaqueExpression", &Mut::createOpaqueExpression)
        .method("createOperation", &Mut::createOperation)
        .method("createParameter", &Mut::createParameter)
        .method("createElementImport", static_cast<ElementImport (Mut::*)() const>(&Mut::createElementImport))
        .method("createElementImport",
                static_cast<ElementImport (Mut::*)(const PackageableElement&, const Namespace&) const>(
                    &Mut::createElementImport),
                0, " aImportedElement, aImportingNamespace")
        .method("createPackageImport", static_cast<PackageImport (Mut::*)() const>(&Mut::createPackageImport))
        .method("createPackageImport",
                static_cast<PackageImport (Mut::*)(const Package&, const Namespace&) const>(&Mut::createPackageImport),
                0, " aImportedPackage, aImportingNamespace")
        .method("createExpression", &Mut::createExpression)
        .method("createComment", &Mut::createComment)
        .method("createPackageMerge", static_cast<PackageMerge (Mut::*)() const>(&Mut::createPackageMerge))
        .method("createPackageMerge",
                static_cast<PackageMerge (Mut::*)(const PackageMergeKind&, const Package&, const Package&) const>(
                    &Mut::createPackageMerge),
                0, " aMergeType, aReceivingPackage, aMergedPackage")
        .method("createProperty", static_cast<Property (Mut::*)() const>(&Mut::createProperty))
        .method("createProperty", static_cast<Property (Mut::*)(const Boolean&) const>(&Mut::createProperty), 0,
                " aIsID")
        .method("createPackage", static_cast<Package (Mut::*)() const>(&Mut::createPackage))
        .method("createPackage", static_cast<Package (Mut::*)(const String&) const>(&Mut::createPackage), 0,
                " aQ7R_Package_Uri")
        .method("createPrimitiveType", &Mut::createPrimitiveType)
        .method("createEnumeration", &Mut::createEnumeration)
        .method("createEnumerationLiteral", &Mut::createEnumerationLiteral)
        .method("createStereotype", &Mut::createStereotype)
        .method("createExtensionEnd", static_cast<ExtensionEnd (Mut::*)() const>(&Mut::createExtensionEnd))
        .method("createExtensionEnd",
                static_cast<ExtensionEnd (Mut::*)(const Stereotype&, const Boolean&) const>(&Mut::createExtensionEnd),
                0, " aQ7R_ExtensionEnd_Type, aIsID")
        .method("createProfile", static_cast<Profile (Mut::*)() const>(&Mut::createProfile))
        .method("createProfile", static_cast<Profile (Mut::*)(const String&) const>(&Mut::createProfile), 0,
                " aQ7R_Package_Uri")
        .method("createClass", &Mut::createClass)
        .method("createArgument", static_cast<Argument (Mut::*)() const>(&Mut::createArgument))
        .method("createArgument", static_cast<Argument (Mut::*)(const String&, const Object&) const>(&Mut::createArgument),
                0, " aName, aValue")
        .method("createTestDefaultValue", &Mut::createTestDefaultValue)
        .function("cast", &frame::castBody<Mut, Mut, Object>)
        .selfFunction("toObject", &frame::widenBody<Mut, Object>)
        .selfFunction("toQ7RObject", &frame::widenBody<Mut, Object>)
        .function("cast", &frame::castBody<Mut, Mut, FactoryObject>)
        .selfFunction("toFactoryObject", &frame::widenBody<Mut, FactoryObject>)
        .selfFunction("toQ7RFactoryObject", &frame::widenBody<Mut, FactoryObject>);
}

void createFactoryClassInfos(vplx::PLXPackage* package) {
    frame::createClassInfosWithoutSequences<FactoryBinding>(package, kDescription);
}
void registerFactoryClasses(vplx::PLXPackage* package) { createFactoryClassInfos(package); }

} // namespace Q7R::bx
