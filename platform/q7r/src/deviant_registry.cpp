// platform/q7r/src/deviant_registry.cpp - handles for (object, deviant,
// mutability) triples.
#include "q7r/deviant_registry.h"

#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>

namespace Q7R {
namespace {

struct HandleRecord {
    ReferenceCountingIntf* object;
    Deviant deviant;
    bool immutable;
};

using Key = std::tuple<const ReferenceCountingIntf*, Deviant::Id, bool>;

// Owner of every handle record. A handle is the address of its record, so it
// stays valid (and distinct) for as long as the triple is registered.
struct Registry {
    std::map<Key, std::unique_ptr<HandleRecord>> byTriple;
    std::unordered_map<const void*, HandleRecord*> byHandle;
};

Registry& registry() {
    static Registry* r = new Registry;  // lives as long as the process: objects retract late
    return *r;
}

} // namespace

void* DeviantRegistry::getId(ReferenceCountingIntf* object, Deviant deviant, bool immutable) {
    if (object == nullptr) return nullptr;
    Registry& r = registry();
    Key key{object, deviant.getId(), immutable};
    auto it = r.byTriple.find(key);
    if (it != r.byTriple.end()) return it->second.get();
    auto rec = std::make_unique<HandleRecord>(HandleRecord{object, deviant, immutable});
    HandleRecord* raw = rec.get();
    r.byTriple.emplace(key, std::move(rec));
    r.byHandle.emplace(raw, raw);
    return raw;
}

std::pair<ReferenceCountingIntf*, Deviant> DeviantRegistry::getVariantInfo(const void* handle) {
    if (handle == nullptr) return {nullptr, Deviant()};
    Registry& r = registry();
    auto it = r.byHandle.find(handle);
    if (it == r.byHandle.end()) return {nullptr, Deviant()};
    return {it->second->object, it->second->deviant};
}

bool DeviantRegistry::isImmutableHandle(const void* handle) {
    Registry& r = registry();
    auto it = r.byHandle.find(handle);
    return it != r.byHandle.end() && it->second->immutable;
}

void DeviantRegistry::retract(const ReferenceCountingIntf* object) {
    if (object == nullptr) return;
    Registry& r = registry();
    auto lo = r.byTriple.lower_bound(Key{object, 0, false});
    while (lo != r.byTriple.end() && std::get<0>(lo->first) == object) {
        r.byHandle.erase(lo->second.get());
        lo = r.byTriple.erase(lo);
    }
}

std::size_t DeviantRegistry::size() { return registry().byHandle.size(); }

} // namespace Q7R
