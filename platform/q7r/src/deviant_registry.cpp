// platform/q7r/src/deviant_registry.cpp - handles for (object, deviant,
// mutability) triples.
#include "q7r/deviant_registry.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <tuple>

#include <zr/pointer_map.h>

namespace Q7R {
namespace {

using internal::HandleRecord;
using Key = std::tuple<const ReferenceCountingIntf*, Deviant::Id, bool>;

struct Registry {
    /// Records of triples their object keeps no room for (further deviants,
    /// objects without embedded records). A handle is a record's address, so
    /// it stays valid (and distinct) for as long as the triple is registered.
    std::map<Key, std::unique_ptr<HandleRecord>> byTriple;
    /// Every live handle, embedded or not: only these are ever read.
    zr::PointerMap<void> live;
    /// The two handles last found live, the newer first: a call asks about
    /// its object's handle more than once, and a comparison of two iterators
    /// asks about both in turn. Forgotten whenever a handle leaves.
    const void* lastLive[2] = {nullptr, nullptr};
};

Registry& registry() {
    static Registry* r = new Registry;  // lives as long as the process: objects retract late
    return *r;
}

const HandleRecord* liveRecord(const void* handle) {
    if (handle == nullptr) return nullptr;
    // Only a live handle is read as the record it is.
    Registry& r = registry();
    if (handle != r.lastLive[0]) {
        if (handle != r.lastLive[1] && !r.live.contains(handle)) return nullptr;
        r.lastLive[1] = r.lastLive[0];
        r.lastLive[0] = handle;
    }
    return static_cast<const HandleRecord*>(handle);
}

} // namespace

std::size_t DeviantRegistry::sRecordsApart = 0;

void* DeviantRegistry::getId(ReferenceCountingIntf* object, Deviant deviant, bool immutable) {
    if (object == nullptr) return nullptr;
    Registry& r = registry();
    if (HandleRecord* own = object->embeddedHandleRecords()) {
        HandleRecord& rec = own[immutable ? 1 : 0];
        if (rec.object == nullptr) {
            rec = HandleRecord{object, deviant, immutable};
            r.live.insert(&rec);
            return &rec;
        }
        if (rec.deviant == deviant) return &rec;
    }
    Key key{object, deviant.getId(), immutable};
    auto it = r.byTriple.find(key);
    if (it != r.byTriple.end()) return it->second.get();
    auto rec = std::make_unique<HandleRecord>(HandleRecord{object, deviant, immutable});
    HandleRecord* raw = rec.get();
    r.byTriple.emplace(key, std::move(rec));
    sRecordsApart = r.byTriple.size();
    r.live.insert(raw);
    return raw;
}

std::pair<ReferenceCountingIntf*, Deviant> DeviantRegistry::getVariantInfo(const void* handle) {
    const HandleRecord* rec = liveRecord(handle);
    if (rec == nullptr) return {nullptr, Deviant()};
    return {rec->object, rec->deviant};
}

bool DeviantRegistry::isImmutableHandle(const void* handle) {
    const HandleRecord* rec = liveRecord(handle);
    return rec != nullptr && rec->immutable;
}

void DeviantRegistry::retract(const ReferenceCountingIntf* object) {
    if (object == nullptr) return;
    Registry& r = registry();
    HandleRecord* own = const_cast<ReferenceCountingIntf*>(object)->embeddedHandleRecords();
    // An object the host never saw holds no record: nothing to retract,
    // and no remembered handle can be one of its records.
    if (!mayHoldHandles(own)) return;
    r.lastLive[0] = r.lastLive[1] = nullptr;
    if (own != nullptr)
        for (int i = 0; i < 2; ++i)
            if (own[i].object != nullptr) {
                r.live.erase(&own[i]);
                own[i] = HandleRecord();
            }
    auto lo = r.byTriple.lower_bound(Key{object, 0, false});
    while (lo != r.byTriple.end() && std::get<0>(lo->first) == object) {
        r.live.erase(lo->second.get());
        lo = r.byTriple.erase(lo);
    }
    sRecordsApart = r.byTriple.size();
}

void DeviantRegistry::checkBound(const void* handle) noexcept {
    if (registry().live.contains(handle)) return;
    std::fprintf(stderr, "DeviantRegistry: a bound handle %p is not live\n", handle);
    std::abort();
}

std::size_t DeviantRegistry::size() { return registry().live.size(); }

} // namespace Q7R
