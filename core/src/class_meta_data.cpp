// core/src/class_meta_data.cpp - the class-info base: names and the release
// of the metamodel object behind a deleted host object.
#include <q7r_bx/core/class_meta_data.h>

namespace Q7R {
namespace bx {

ClassMetaData::ClassMetaData(const char* name, const char* description)
    : HandleClassInfo(name != nullptr ? name : "", description != nullptr ? description : "") {}

ClassMetaData::~ClassMetaData() = default;

void* ClassMetaData::newInstanceStorage() { return nullptr; }

void ClassMetaData::releaseInstance(void* /*unused*/, void* handle) {
    // Read first: the registry entry is what tells which object to let go.
    const std::pair<ReferenceCountingIntf*, Deviant> held = DeviantRegistry::getVariantInfo(handle);
    vplx::factory::basic::BindingRegistry::remove(handle);
    DeviantRegistry::unbind(handle);
    if (held.first != nullptr) held.first->decRef();
}

bool ClassMetaData::hasInstanceRelease() const { return true; }

bool ClassMetaData::isHandleClass() const { return true; }

} // namespace bx
} // namespace Q7R
