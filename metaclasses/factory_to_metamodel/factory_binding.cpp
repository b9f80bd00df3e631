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

/// A reference argument of a create method. An empty input is the null
/// reference that the library documents; any other input must stand for a
/// changeable object of the declared class. A create method would otherwise
/// make its object with the argument silently left out.
template <class R>
struct CreateArgument {
    detail::Changeable<R> reference;
};

/// What a create method takes for an argument of type T: a mutable
/// reference is checked as above, anything else passes as it is converted.
template <class T, class = void>
struct CreateInput {
    using type = T;
};
template <class T>
struct CreateInput<T, std::enable_if_t<internal::IsRef<T>::value && T::kIsMutable>> {
    using type = CreateArgument<T>;
};

template <class T>
const T& passOn(const T& value) {
    return value;
}
template <class R>
const R& passOn(const CreateArgument<R>& argument) {
    return argument.reference;
}

/// The class that declares the factory's own members: their pointers name
/// it, not Factory.
template <class M>
struct DeclaringClass;
template <class R, class C, class... A>
struct DeclaringClass<R (C::*)(A...) const> {
    using type = C;
};
using Members = DeclaringClass<decltype(&Mut::createClass)>::type;

/// A create member of the factory with its reference arguments checked, as
/// the body of a row: the signature is the member's.
template <auto Member>
struct Checked;
template <class R, class C, class... A, R (C::*Member)(A...) const>
struct Checked<Member> {
    static R body(detail::Changeable<Mut> self, typename CreateInput<std::decay_t<A>>::type... args) {
        if (self.getImpl() == nullptr) raise(Msg::NullRef);
        return (self.*Member)(passOn(args)...);
    }
};

} // namespace

template <class R>
struct ArgTraits<CreateArgument<R>> {
    static const char* typeName() { return ArgTraits<detail::Changeable<R>>::typeName(); }
    /// The conversion of every changeable argument, then the refusal of an
    /// input that gave no object.
    static bool fromHost(const vplx::Slot& in, CreateArgument<R>& out) {
        return ArgTraits<detail::Changeable<R>>::fromHost(in, out.reference) &&
               (out.reference.getImpl() != nullptr || qvGetNumberOfElements(in.array()) == 0);
    }
};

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
        .selfFunction("createConstraint",
                      &Checked<static_cast<Constraint (Members::*)(const ValueSpecification&) const>(
                          &Members::createConstraint)>::body,
                      0, " aSpecification")
        .method("createOpaqueExpression", &Mut::createOpaqueExpression)
        .method("createOperation", &Mut::createOperation)
        .method("createParameter", &Mut::createParameter)
        .method("createElementImport", static_cast<ElementImport (Mut::*)() const>(&Mut::createElementImport))
        .selfFunction("createElementImport",
                      &Checked<static_cast<ElementImport (Members::*)(const PackageableElement&, const Namespace&) const>(
                          &Members::createElementImport)>::body,
                      0, " aImportedElement, aImportingNamespace")
        .method("createPackageImport", static_cast<PackageImport (Mut::*)() const>(&Mut::createPackageImport))
        .selfFunction("createPackageImport",
                      &Checked<static_cast<PackageImport (Members::*)(const Package&, const Namespace&) const>(
                          &Members::createPackageImport)>::body,
                      0, " aImportedPackage, aImportingNamespace")
        .method("createExpression", &Mut::createExpression)
        .method("createComment", &Mut::createComment)
        .method("createPackageMerge", static_cast<PackageMerge (Mut::*)() const>(&Mut::createPackageMerge))
        .selfFunction("createPackageMerge",
                      &Checked<static_cast<PackageMerge (Members::*)(const PackageMergeKind&, const Package&,
                                                                 const Package&) const>(&Members::createPackageMerge)>::body,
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
        .selfFunction("createExtensionEnd",
                      &Checked<static_cast<ExtensionEnd (Members::*)(const Stereotype&, const Boolean&) const>(
                          &Members::createExtensionEnd)>::body,
                      0, " aQ7R_ExtensionEnd_Type, aIsID")
        .method("createProfile", static_cast<Profile (Mut::*)() const>(&Mut::createProfile))
        .method("createProfile", static_cast<Profile (Mut::*)(const String&) const>(&Mut::createProfile), 0,
                " aQ7R_Package_Uri")
        .method("createClass", &Mut::createClass)
        .method("createArgument", static_cast<Argument (Mut::*)() const>(&Mut::createArgument))
        .selfFunction("createArgument",
                      &Checked<static_cast<Argument (Members::*)(const String&, const Object&) const>(
                          &Members::createArgument)>::body,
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
