// platform/q7r/src/deviant_registry.cpp - handles for (object, deviant,
// mutability) triples.
#include "q7r/deviant_registry.h"

#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <memory>
#include <tuple>
#include <unordered_map>

#include <zr/pointer_map.h>

namespace Q7R {
namespace {

using internal::HandleRecord;
using Key = std::tuple<const ReferenceCountingIntf*, Deviant::Id, bool>;

struct KeyHash {
    std::size_t operator()(const Key& k) const noexcept {
        const auto object = reinterpret_cast<std::uintptr_t>(std::get<0>(k));
        const std::uint64_t mixed = (object ^ (static_cast<std::uint64_t>(std::get<1>(k)) << 1) ^
                                     static_cast<std::uint64_t>(std::get<2>(k))) *
                                    0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(mixed ^ (mixed >> 29));
    }
};

/// A record kept apart from its object; the records apart of one object
/// are chained, so that they all go when it does.
struct ApartRecord {
    HandleRecord record;  // first: the handle is the address of either
    ApartRecord* prev = nullptr;
    ApartRecord* next = nullptr;
};

struct Registry {
    /// Records of triples their object keeps no room for (further deviants,
    /// objects without embedded records). A handle is a record's address, so
    /// it stays valid (and distinct) for as long as the triple is registered.
    std::unordered_map<Key, std::unique_ptr<ApartRecord>, KeyHash> byTriple;
    /// The first of each object's records apart.
    zr::PointerMap<ApartRecord*> firstApart;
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
    if (it != r.byTriple.end()) return &it->second->record;
    auto rec = std::make_unique<ApartRecord>();
    rec->record = HandleRecord{object, deviant, immutable};
    ApartRecord* raw = rec.get();
    ApartRecord*& first = r.firstApart[object];
    r.byTriple.emplace(key, std::move(rec));  // the last step that can fail
    raw->next = first;
    if (first != nullptr) first->prev = raw;
    first = raw;
    sRecordsApart = r.byTriple.size();
    r.live.insert(&raw->record);
    return &raw->record;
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
    if (ApartRecord** first = r.firstApart.find(object)) {
        for (ApartRecord* a = *first; a != nullptr;) {
            ApartRecord* next = a->next;
            r.live.erase(&a->record);
            r.byTriple.erase(Key{object, a->record.deviant.getId(), a->record.immutable});
            a = next;
        }
        r.firstApart.erase(object);
    }
    sRecordsApart = r.byTriple.size();
}

namespace {
/// Drops a record no host object stands for: an embedded one is emptied
/// for reuse, one apart is erased.
void dropRecord(Registry& r, HandleRecord* rec) {
    r.lastLive[0] = r.lastLive[1] = nullptr;
    r.live.erase(rec);
    HandleRecord* own = rec->object->embeddedHandleRecords();
    if (own != nullptr && (rec == &own[0] || rec == &own[1])) {
        *rec = HandleRecord();
        return;
    }
    auto* a = reinterpret_cast<ApartRecord*>(rec);
    if (a->next != nullptr) a->next->prev = a->prev;
    if (a->prev != nullptr) a->prev->next = a->next;
    else if (a->next != nullptr) r.firstApart[rec->object] = a->next;
    else r.firstApart.erase(rec->object);
    r.byTriple.erase(Key{rec->object, rec->deviant.getId(), rec->immutable});
}
} // namespace

void DeviantRegistry::retract(const ReferenceCountingIntf* object, Deviant deviant) {
    if (object == nullptr) return;
    Registry& r = registry();
    HandleRecord* own = const_cast<ReferenceCountingIntf*>(object)->embeddedHandleRecords();
    if (!mayHoldHandles(own)) return;
    if (own != nullptr)
        for (int i = 0; i < 2; ++i)
            if (own[i].object != nullptr && own[i].deviant == deviant && !own[i].bound) dropRecord(r, &own[i]);
    for (bool immutable : {false, true}) {
        auto it = r.byTriple.find(Key{object, deviant.getId(), immutable});
        if (it != r.byTriple.end() && !it->second->record.bound) dropRecord(r, &it->second->record);
    }
    sRecordsApart = r.byTriple.size();
}

void DeviantRegistry::bind(const void* handle) {
    if (const HandleRecord* rec = liveRecord(handle)) const_cast<HandleRecord*>(rec)->bound = true;
}

void DeviantRegistry::unbind(const void* handle) {
    const HandleRecord* rec = liveRecord(handle);
    if (rec == nullptr) return;
    const_cast<HandleRecord*>(rec)->bound = false;
    if (rec->deviant.isAlive()) return;
    Registry& r = registry();
    dropRecord(r, const_cast<HandleRecord*>(rec));
    sRecordsApart = r.byTriple.size();
}

void DeviantRegistry::checkBound(const void* handle) noexcept {
    if (registry().live.contains(handle)) return;
    std::fprintf(stderr, "DeviantRegistry: a bound handle %p is not live\n", handle);
    std::abort();
}

std::size_t DeviantRegistry::size() { return registry().live.size(); }

} // namespace Q7R
