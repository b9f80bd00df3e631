// core/include/q7r_bx/core/tags.h - the module's visitor type tags and the
// narrowing casts built on them.
//
// One module-wide static per tag: the domain tag, then one per interface of
// the list below. They are computed eagerly, in list order, while the module
// loads (before any entry point runs), and again on use where one still
// reads 0. Other code relies on the list order only through TagId; the order
// itself is the order of computation at load.
#pragma once

#include <q7r/q7r.h>

#include <cstddef>
#include <cstdint>

namespace Q7R {
namespace bx {

// Q7RBX_TAGGED(Id, interface type) - in the order of computation at load.
#define Q7RBX_TAGGED_INTERFACES(X)                                                          \
    X(Object, ::Q7R::NSInterface::ObjectIntf)                                               \
    X(ReferenceCounting, ::Q7R::ReferenceCountingIntf)                                      \
    X(ClassObject, ::Q7R::NSInterface::ClassObjectIntf)                                     \
    X(Class, ::Q7R::NSInterface::ClassIntf)                                                 \
    X(Sequence, ::Q7R::Generic::SequenceIntf)                                               \
    X(Model, ::Q7R::NSInterface::ModelIntf)                                                 \
    X(Iterator, ::Q7R::Generic::IteratorIntf)                                               \
    X(Property, ::Q7R::NSInterface::PropertyIntf)                                           \
    X(Association, ::Q7R::NSInterface::AssociationIntf)                                     \
    X(BehavioralFeature, ::Q7R::NSInterface::BehavioralFeatureIntf)                         \
    X(ValueObject, ::Q7R::NSInterface::ValueObjectIntf)                                     \
    X(NamedElement, ::Q7R::NSInterface::NamedElementIntf)                                   \
    X(Namespace, ::Q7R::NSInterface::NamespaceIntf)                                         \
    X(Classifier, ::Q7R::NSInterface::ClassifierIntf)                                       \
    X(Comment, ::Q7R::NSInterface::CommentIntf)                                             \
    X(Constraint, ::Q7R::NSInterface::ConstraintIntf)                                       \
    X(DataType, ::Q7R::NSInterface::DataTypeIntf)                                           \
    X(DirectedRelationship, ::Q7R::NSInterface::DirectedRelationshipIntf)                   \
    X(Element, ::Q7R::NSInterface::ElementIntf)                                             \
    X(ElementImport, ::Q7R::NSInterface::ElementImportIntf)                                 \
    X(Enumeration, ::Q7R::NSInterface::EnumerationIntf)                                     \
    X(EnumerationLiteral, ::Q7R::NSInterface::EnumerationLiteralIntf)                       \
    X(Expression, ::Q7R::NSInterface::ExpressionIntf)                                       \
    X(ExtensionEnd, ::Q7R::NSInterface::ExtensionEndIntf)                                   \
    X(Factory, ::Q7R::NSInterface::FactoryIntf)                                             \
    X(FactoryObject, ::Q7R::NSInterface::FactoryObjectIntf)                                 \
    X(Feature, ::Q7R::NSInterface::FeatureIntf)                                             \
    X(Package, ::Q7R::NSInterface::PackageIntf)                                             \
    X(MetaModel, ::Q7R::NSInterface::MetaModelIntf)                                         \
    X(ValueSpecification, ::Q7R::NSInterface::ValueSpecificationIntf)                       \
    X(PackageableElement, ::Q7R::NSInterface::PackageableElementIntf)                       \
    X(Stereotype, ::Q7R::NSInterface::StereotypeIntf)                                       \
    X(MultiplicityElement, ::Q7R::NSInterface::MultiplicityElementIntf)                     \
    X(OpaqueExpression, ::Q7R::NSInterface::OpaqueExpressionIntf)                           \
    X(Operation, ::Q7R::NSInterface::OperationIntf)                                         \
    X(PackageImport, ::Q7R::NSInterface::PackageImportIntf)                                 \
    X(PackageMerge, ::Q7R::NSInterface::PackageMergeIntf)                                   \
    X(RedefinableElement, ::Q7R::NSInterface::RedefinableElementIntf)                       \
    X(Parameter, ::Q7R::NSInterface::ParameterIntf)                                         \
    X(PrimitiveType, ::Q7R::NSInterface::PrimitiveTypeIntf)                                 \
    X(Profile, ::Q7R::NSInterface::ProfileIntf)                                             \
    X(Relationship, ::Q7R::NSInterface::RelationshipIntf)                                   \
    X(StereotypeObject, ::Q7R::NSInterface::StereotypeObjectIntf)                           \
    X(StructuralFeature, ::Q7R::NSInterface::StructuralFeatureIntf)                         \
    X(Type, ::Q7R::NSInterface::TypeIntf)                                                   \
    X(TypedElement, ::Q7R::NSInterface::TypedElementIntf)

/// Domain first, then the interfaces in list order.
enum class TagId : unsigned {
    Domain,
#define Q7RBX_TAG_ID(Id, Type) Id,
    Q7RBX_TAGGED_INTERFACES(Q7RBX_TAG_ID)
#undef Q7RBX_TAG_ID
        Count
};
inline constexpr std::size_t kTagCount = static_cast<std::size_t>(TagId::Count);
static_assert(kTagCount == 47, "the domain tag and 46 interface tags");

namespace detail {
/// The statics, all 0 until computed. Written at load and on first use.
extern std::uint64_t gTagStatics[kTagCount];
/// GetTag for the id's pair (type first, domain second).
std::uint64_t computeTag(TagId id);
/// Number of GetTag calls the module made (tests check that a use after
/// load computes nothing).
std::size_t tagComputations() noexcept;

template <class Interface>
struct TagOf;
#define Q7RBX_TAG_OF(Id, Type)                                  \
    template <>                                                 \
    struct TagOf<Type> {                                        \
        static constexpr TagId id = TagId::Id;                  \
    };
Q7RBX_TAGGED_INTERFACES(Q7RBX_TAG_OF)
#undef Q7RBX_TAG_OF
} // namespace detail

/// The static of `id`, computing and storing it first when it reads 0.
inline std::uint64_t tagValue(TagId id) {
    std::uint64_t& slot = detail::gTagStatics[static_cast<std::size_t>(id)];
    if (slot == 0) slot = detail::computeTag(id);
    return slot;
}
inline std::uint64_t domainTag() { return tagValue(TagId::Domain); }
template <class Interface>
std::uint64_t typeTag() {
    return tagValue(detail::TagOf<Interface>::id);
}

/// The argument of `cast` naming Interface: domain tag, then its type tag.
template <class Interface>
CooperativeVisitor::internal::ClassInfo classInfoFor() {
    return CooperativeVisitor::internal::ClassInfo{domainTag(), typeTag<Interface>()};
}

/// The Interface of the same object, or null (also for a null object). No
/// tag is read for a null object.
template <class Interface>
Interface* interfaceCast(ReferenceCountingIntf* object) {
    if (object == nullptr) return nullptr;
    return static_cast<Interface*>(object->cast(classInfoFor<Interface>()));
}

/// The Target reference of the same object and deviant, or a null Target
/// keeping the source's deviant. Does not check mutability. A source passed
/// as a temporary is released when the full expression ends.
template <class Target, class Source>
Target narrowCast(const Source& source) {
    using TI = typename Target::Interface;
    return Target(interfaceCast<TI>(source.getImpl()), source.getDeviant());
}

/// The narrowing casts the bindings share.
ImmutableClass castToImmutableClass(ImmutableType type);
ClassObject castToClassObject(ImmutableObject object);
/// An element of a reference sequence (its value is the element's counted
/// interface) to an ImmutableProperty carrying the element's deviant.
ImmutableProperty castToImmutableProperty(const Generic::Ref& element);
/// The kind the library builds from a literal object; the object is released.
/// Defined with the kind conversions (values/), as kindFromObject<CloneKind>.
CloneKind cloneKindFromObject(Object object);

} // namespace bx
} // namespace Q7R
