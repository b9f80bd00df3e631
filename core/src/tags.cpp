// core/src/tags.cpp - the tag statics, their eager computation while the
// module loads, and the shared narrowing casts.
#include <q7r_bx/core/tags.h>

#include <typeinfo>

namespace Q7R {
namespace bx {
namespace detail {

std::uint64_t gTagStatics[kTagCount] = {};

namespace {
std::size_t gComputations = 0;

/// The type identity of each id, in TagId order.
const std::type_info* typeOf(TagId id) {
    static const std::type_info* const kTypes[kTagCount] = {
        &typeid(VisitationDomain),
#define Q7RBX_TAG_TYPE(Id, Type) &typeid(Type),
        Q7RBX_TAGGED_INTERFACES(Q7RBX_TAG_TYPE)
#undef Q7RBX_TAG_TYPE
    };
    return kTypes[static_cast<std::size_t>(id)];
}

/// Runs once while the module loads: every tag still 0, in list order,
/// the domain first.
bool computeAllAtLoad() {
    for (std::size_t i = 0; i < kTagCount; ++i)
        if (gTagStatics[i] == 0) gTagStatics[i] = computeTag(static_cast<TagId>(i));
    return true;
}
[[maybe_unused]] const bool gComputedAtLoad = computeAllAtLoad();
} // namespace

std::uint64_t computeTag(TagId id) {
    ++gComputations;
    if (id == TagId::Domain)
        return CooperativeVisitor::internal::GetTag(typeid(VisitationDomain),
                                                    typeid(CooperativeVisitor::internal::RootVisitationDomain));
    return CooperativeVisitor::internal::GetTag(*typeOf(id), typeid(VisitationDomain));
}

std::size_t tagComputations() noexcept { return gComputations; }

} // namespace detail

ImmutableClass castToImmutableClass(ImmutableType type) { return bx::narrowCast<ImmutableClass>(type); }

ClassObject castToClassObject(ImmutableObject object) { return bx::narrowCast<ClassObject>(object); }

ImmutableProperty castToImmutableProperty(const Generic::Ref& element) {
    auto* counted = static_cast<ReferenceCountingIntf*>(element.value());
    return ImmutableProperty(interfaceCast<NSInterface::PropertyIntf>(counted), element.deviant());
}

} // namespace bx
} // namespace Q7R
