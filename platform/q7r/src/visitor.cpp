// platform/q7r/src/visitor.cpp - visitor tags (GetTag), the library's base
// destructors and the default interface queries of ReferenceCountingIntf.
#include "q7r/base.h"

#include <map>
#include <mutex>
#include <string>

namespace Q7R {
namespace CooperativeVisitor {
namespace internal {
namespace {

// Per domain, the indices handed out so far, keyed by the mangled type name
// (names, not type_info addresses, so two shared objects agree on a type).
// Function-local so that GetTag works from any static initialiser.
struct TagRegistry {
    std::mutex lock;
    std::map<std::string, std::map<std::string, Tag>> domains;
};

TagRegistry& tagRegistry() {
    static TagRegistry* registry = new TagRegistry;  // never destroyed: tags outlive every static
    return *registry;
}

} // namespace

/// Indices start at 1 in every domain and grow in order of first request;
/// the library requests its own interfaces first (seedLibraryTags), so their
/// indices do not depend on what a module asks for first.
Tag GetTag(const std::type_info& type, const std::type_info& domain) {
    TagRegistry& reg = tagRegistry();
    std::lock_guard<std::mutex> guard(reg.lock);
    auto& types = reg.domains[domain.name()];
    auto it = types.find(type.name());
    if (it != types.end()) return it->second;
    Tag tag = static_cast<Tag>(types.size()) + 1;
    types.emplace(type.name(), tag);
    return tag;
}

Tag domainTag() {
    static Tag tag = 0;
    if (tag == 0) tag = GetTag(typeid(VisitationDomain), typeid(RootVisitationDomain));
    return tag;
}

} // namespace internal

VisitorBase::~VisitorBase() = default;

} // namespace CooperativeVisitor

Cleanup::~Cleanup() = default;

ReferenceCountingIntf::~ReferenceCountingIntf() = default;

std::uint64_t ReferenceCountingIntf::getVisitMethod(const CooperativeVisitor::internal::DispatchRow* rows,
                                                    std::uint64_t numRows) const {
    using namespace CooperativeVisitor::internal;
    const ClassInfo own = classInfoOf<ReferenceCountingIntf>();
    if (rows != nullptr && own.domain < numRows && own.type < rows[own.domain].length)
        return rows[own.domain].indices[own.type];
    return 0;
}

void* ReferenceCountingIntf::cast(const CooperativeVisitor::internal::ClassInfo& info) {
    using namespace CooperativeVisitor::internal;
    return info == classInfoOf<ReferenceCountingIntf>() ? this : nullptr;
}

bool ReferenceCountingIntf::isValid(Deviant) const { return true; }

internal::HandleRecord* ReferenceCountingIntf::embeddedHandleRecords() noexcept { return nullptr; }

} // namespace Q7R
