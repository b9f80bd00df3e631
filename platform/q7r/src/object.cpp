// platform/q7r/src/object.cpp - generic metamodel objects: the concrete class
// per metaclass, counting, casts, per-deviant state resolution, slot reads
// and checked writes, derived properties and the introspective tables.
#include "q7r/deviant_registry.h"
#include "q7r/model_core.h"
#include "q7r/q7r.h"

#include <zr/live_counts.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <cstdio>
#include <random>
#include <string>

#if __has_include(<vplx/vplx.h>)
#include <vplx/vplx.h>
#define Q7R_HAS_HOST 1
#endif

#include "poisoning.h"

namespace Q7R {
namespace internal {
namespace {

zr::LiveCounter gObjects("q7r.objects");

using CooperativeVisitor::internal::ClassInfo;
using CooperativeVisitor::internal::Tag;

/// Tags of the metaclass interfaces by class. Requested from a static
/// initialiser of the library, ReferenceCountingIntf first and then the
/// table's order, so their indices do not depend on any module.
std::array<Tag, kNumMetaclasses> computeTags() {
    std::array<Tag, kNumMetaclasses> tags{};
    CooperativeVisitor::internal::typeTag<ReferenceCountingIntf>();
    std::size_t i = 0;
#define Q7R_METACLASS(Name, IsAbstract, Supers) \
    tags[i++] = CooperativeVisitor::internal::typeTag<NSInterface::Name##Intf>();
#include <q7r/metaclasses.def>
    return tags;
}

const std::array<Tag, kNumMetaclasses>& metaclassTags() {
    static const std::array<Tag, kNumMetaclasses> tags = computeTags();
    return tags;
}

[[maybe_unused]] const bool gTagsSeeded = (metaclassTags(), CooperativeVisitor::internal::domainTag(), true);

/// What every cast compares, read without a call: zero until the first cast
/// fills it (a cast may come from any static initialiser).
struct CastTags {
    Tag domain = 0;
    Tag counted = 0;  ///< ReferenceCountingIntf
    const Tag* metaclasses = nullptr;
};
CastTags gCastTags;

const CastTags& castTags() {
    if (gCastTags.metaclasses == nullptr) {
        gCastTags.domain = CooperativeVisitor::internal::domainTag();
        gCastTags.counted = CooperativeVisitor::internal::typeTag<ReferenceCountingIntf>();
        gCastTags.metaclasses = metaclassTags().data();
    }
    return gCastTags;
}

[[noreturn]] void raise(const std::string& message) { q7rAssertAlways(message.c_str()); }

/// The concrete object of class X: offers every interface of X's ancestors.
template <MetaclassId X>
class ObjectImpl final : public IntfT<X> {
public:
    ObjectImpl(ModelCore* model, bool permanent) { this->bind(X, model, permanent); }

    void* castToMetaclass(MetaclassId id) override {
        static constexpr auto table = makeTable(std::make_index_sequence<kNumMetaclasses>());
        std::size_t i = static_cast<std::size_t>(id);
        return i < kNumMetaclasses && table[i] != nullptr ? table[i](this) : nullptr;
    }

private:
    using Up = void* (*)(ObjectImpl*);
    template <std::size_t Y>
    static void* up(ObjectImpl* self) {
        if constexpr (meta::derivesFrom(X, static_cast<MetaclassId>(Y)))
            return static_cast<IntfT<static_cast<MetaclassId>(Y)>*>(self);
        else
            return nullptr;
    }
    template <std::size_t... Y>
    static constexpr std::array<Up, kNumMetaclasses> makeTable(std::index_sequence<Y...>) {
        return {{(meta::derivesFrom(X, static_cast<MetaclassId>(Y)) ? &up<Y> : nullptr)...}};
    }
};

using Factory = ObjectBase* (*)(ModelCore*, bool);
template <MetaclassId X>
ObjectBase* make(ModelCore* model, bool permanent) {
    return new (model != nullptr ? model->arena() : nullptr) ObjectImpl<X>(model, permanent);
}
const Factory kFactories[] = {
#define Q7R_METACLASS(Name, IsAbstract, Supers) &make<MetaclassId::Name>,
#include <q7r/metaclasses.def>
};

bool kindMatches(const PropertyInfo& p, const Value& v) {
    switch (p.kind) {
    case ValueKind::Boolean: return std::holds_alternative<bool>(v);
    case ValueKind::Integer:
    case ValueKind::UnlimitedNatural:
    case ValueKind::Enumeration: return std::holds_alternative<std::int64_t>(v);
    case ValueKind::Real:
    case ValueKind::Double:
    case ValueKind::Single: return std::holds_alternative<double>(v);
    case ValueKind::String:
    case ValueKind::Structured: return std::holds_alternative<std::string>(v);
    case ValueKind::Reference: return std::holds_alternative<SlotRef>(v);
    }
    return false;
}

std::string describe(const ObjectBase& o, const PropertyInfo& p) {
    return std::string(p.name) + " of " + o.metaclass().name;
}

bool nameIs(const PropertyInfo& p, const char* name) { return std::string_view(p.name) == name; }

} // namespace

void checkStorableReference(const ModelCore* model, Deviant deviant, const MetaclassInfo& owner, const PropertyInfo& p,
                            const ObjectBase* value, bool acrossModels) {
    const std::string where = std::string(p.name) + " of " + owner.name;
    if (value == nullptr) raise("Cannot store a null object in the property " + where);
    if (!value->metaclass().conformsTo(p.refType))
        raise(std::string("A ") + value->metaclass().name + " is not a " + p.typeName + " (property " + where + ")");
    // A slot shows only objects that exist where it is read: one stored
    // from elsewhere would vanish on the next read.
    if (value->model() != model && acrossModels && !p.isComposite() && value->model() != nullptr) {
        if (!value->existsIn(value->model()->root()))
            raise(std::string("A ") + value->metaclass().name +
                  " that its own model does not hold cannot be stored in the property " + where);
        return;
    }
    if (value->model() != model)
        raise(std::string("A ") + value->metaclass().name + " of another model cannot be stored in the property " + where);
    if (!value->existsIn(deviant))
        raise(std::string("A ") + value->metaclass().name +
              " that does not exist in this deviant cannot be stored in the property " + where);
}

// ---------------------------------------------------------------------------
// SlotTable

namespace {
// Slot blocks are small and made and dropped by the thousand (a model read
// or dropped, a transaction undone): each thread keeps a few of every small
// size it gave back for the next ones asked. A kept block is unreadable
// (where the address sanitizer watches) until it is handed out again.
constexpr std::size_t kBlockGrain = 16;
constexpr std::size_t kKeptSizes = 32;          // blocks up to 512 bytes
constexpr std::uint16_t kKeptPerSize = 512;
struct KeptBlocks {
    void* first[kKeptSizes];                   // each kept block holds the next
    std::uint16_t count[kKeptSizes];
};
thread_local KeptBlocks tKept;  // trivially destructible: what a thread keeps at its end stays

/// A kept piece of memory holds the next one; all of it but that link is
/// unreadable while kept (the link a leak checker follows).
void keep(void*& first, void* piece, std::size_t bytes) noexcept {
    *static_cast<void**>(piece) = first;
    first = piece;
    Q7R_POISON(static_cast<char*>(piece) + sizeof(void*), bytes - sizeof(void*));
}

void* unkeep(void*& first, std::size_t bytes) noexcept {
    void* piece = first;
    Q7R_UNPOISON(piece, bytes);
    first = *static_cast<void**>(piece);
    return piece;
}

std::size_t sizeClass(std::size_t bytes) noexcept { return (bytes + kBlockGrain - 1) / kBlockGrain; }

void* allocateBlock(std::size_t bytes) {
    const std::size_t c = sizeClass(bytes);
    if (c >= kKeptSizes) return ::operator new(bytes);
    if (tKept.count[c] == 0) return ::operator new(c * kBlockGrain);
    --tKept.count[c];
    return unkeep(tKept.first[c], c * kBlockGrain);
}

void freeBlock(void* block, std::size_t bytes) noexcept {
    const std::size_t c = sizeClass(bytes);
    if (c >= kKeptSizes || tKept.count[c] == kKeptPerSize) {
        ::operator delete(block);
        return;
    }
    ++tKept.count[c];
    keep(tKept.first[c], block, c * kBlockGrain);
}
} // namespace

void SlotTable::copyEnds(const void* from, bool fromWide, void* to, bool toWide) const noexcept {
    if (from != nullptr && fromWide == toWide) {
        std::memcpy(to, from, endsBytes(count_, toWide));
        return;
    }
    for (std::size_t s = 0; s < count_; ++s) setEnd(to, toWide, s, from != nullptr ? endAt(from, fromWide, s) : 0);
}

SlotTable::SlotTable(const SlotTable& other) : count_(other.count_) {
    if (other.block_ == nullptr) return;
    const std::size_t n = other.total();
    const bool wide = wideFor(n);
    void* block = newBlock(n, wide);
    copyEnds(other.block_, other.wide_, block, wide);
    Value* to = const_cast<Value*>(valuesOf(block, count_, wide));
    const Value* from = valuesOf(other.block_, count_, other.wide_);
    std::size_t made = 0;
    try {
        for (; made < n; ++made) new (to + made) Value(from[made]);
    } catch (...) {
        while (made > 0) to[--made].~Value();
        freeBlock(block, blockBytes(n, wide));
        throw;
    }
    block_ = block;
    wide_ = wide;
}

/// The hashes of the values of a table's long slots: per slot, how many of
/// its values have each hash. Equal values hash alike (an integer and a
/// real are never equal, nor is -0.0 other than 0.0), so a hash not kept
/// is a value not held; a hash kept is confirmed by reading the slot.
struct SlotIndex {
    std::vector<std::pair<std::size_t, std::unordered_map<std::size_t, std::uint32_t>>> slots;

    std::unordered_map<std::size_t, std::uint32_t>* find(std::size_t slot) noexcept {
        for (auto& [s, counts] : slots)
            if (s == slot) return &counts;
        return nullptr;
    }
};

void SlotTable::release() noexcept {
    if (block_ == nullptr) return;
    void* block = block_;
    const std::size_t n = total();
    const bool inArena = inArena_;
    const bool grown = grown_;
    const bool wide = wide_;
    const Room room = grown ? this->room() : Room{n, nullptr};
    block_ = nullptr;
    inArena_ = false;
    grown_ = false;
    wide_ = false;
    Value* values = const_cast<Value*>(valuesOf(block, count_, wide));
    for (std::size_t i = 0; i < n; ++i) values[i].~Value();
    if (inArena) {
        Q7R_POISON(block, roundedBlockBytes(n, wide));  // its arena gives it back
        return;
    }
    if (grown) {
        delete room.index;
        freeBlock(static_cast<char*>(block) - kRoomBytes, kRoomBytes + blockBytes(room.capacity, wide));
        return;
    }
    freeBlock(block, blockBytes(n, wide));
}

namespace {
/// Slots this long keep the hashes of their values (in a block with room).
constexpr std::size_t kIndexedFrom = 16;

std::size_t hashOf(const Value& v) noexcept {
    std::size_t h = 0;
    switch (v.index()) {
    case 1: h = std::hash<bool>()(std::get<bool>(v)); break;
    case 2: h = std::hash<std::int64_t>()(std::get<std::int64_t>(v)); break;
    case 3: {
        const double d = std::get<double>(v);
        h = std::hash<double>()(d == 0 ? 0.0 : d);
        break;
    }
    case 4: h = std::hash<std::string>()(std::get<std::string>(v)); break;
    case 5: h = std::hash<const void*>()(std::get<SlotRef>(v).get()); break;
    default: break;
    }
    return h * 0x9E3779B97F4A7C15ull + v.index();
}

void countIn(std::unordered_map<std::size_t, std::uint32_t>& counts, const Value& v) { ++counts[hashOf(v)]; }

void uncountIn(std::unordered_map<std::size_t, std::uint32_t>& counts, const Value& v) noexcept {
    auto it = counts.find(hashOf(v));
    if (it != counts.end() && --it->second == 0) counts.erase(it);
}
} // namespace

void SlotTable::dropIndex(std::size_t slot) noexcept {
    if (!grown_ || room().index == nullptr) return;
    auto& slots = room().index->slots;
    slots.erase(std::remove_if(slots.begin(), slots.end(),
                               [&](const auto& entry) { return slot == count_ || entry.first == slot; }),
                slots.end());
}

void SlotTable::regrow(std::size_t capacity) {
    const std::size_t n = total();
    // The ends can count every value the block has room for.
    const bool wide = wideFor(capacity);
    char* raw = static_cast<char*>(allocateBlock(kRoomBytes + blockBytes(capacity, wide)));
    void* block = raw + kRoomBytes;
    copyEnds(block_, wide_, block, wide);
    Value* to = const_cast<Value*>(valuesOf(block, count_, wide));
    // Moving a Value cannot throw: nothing below can fail half way.
    Value* from = block_ != nullptr ? const_cast<Value*>(valuesOf(block_, count_, wide_)) : nullptr;
    for (std::size_t i = 0; i < n; ++i) new (to + i) Value(std::move(from[i]));
    SlotIndex* index = nullptr;
    if (grown_) std::swap(index, room().index);  // the hashes stay true of the values moved
    release();
    new (raw) Room{capacity, index};
    block_ = block;
    grown_ = true;
    wide_ = wide;
}

void SlotTable::insertAt(std::size_t slot, std::size_t at, Value* values, std::size_t n) {
    if (n == 0) return;
    const std::size_t total = this->total();
    if (!grown_ || room().capacity < total + n) regrow(std::max(total + n, total * 2));
    Value* all = const_cast<Value*>(valuesOf(block_, count_, wide_));
    const std::size_t pos = (slot == 0 ? 0 : endAt(block_, wide_, slot - 1)) + at;
    for (std::size_t i = total; i < total + n; ++i) new (all + i) Value();
    std::move_backward(all + pos, all + total, all + total + n);
    auto* counts = room().index != nullptr ? room().index->find(slot) : nullptr;
    for (std::size_t k = 0; k < n; ++k) {
        if (counts != nullptr) countIn(*counts, values[k]);
        all[pos + k] = std::move(values[k]);
    }
    shiftEnds(slot, n);
}

void SlotTable::eraseAt(std::size_t slot, std::size_t at, std::size_t n) {
    if (n == 0) return;
    if (!grown_) regrow(total());
    const std::size_t total = this->total();
    Value* all = const_cast<Value*>(valuesOf(block_, count_, wide_));
    const std::size_t pos = (slot == 0 ? 0 : endAt(block_, wide_, slot - 1)) + at;
    if (auto* counts = room().index != nullptr ? room().index->find(slot) : nullptr)
        for (std::size_t k = 0; k < n; ++k) uncountIn(*counts, all[pos + k]);
    // What leaves goes last: releasing a reference may end other objects.
    std::vector<Value> leaving(std::make_move_iterator(all + pos), std::make_move_iterator(all + pos + n));
    std::move(all + pos + n, all + total, all + pos);
    for (std::size_t i = total - n; i < total; ++i) all[i].~Value();
    shiftEnds(slot, std::size_t{0} - n);
    // A block emptied to a quarter gives back what it no longer needs.
    if (room().capacity > 64 && (total - n) * 4 < room().capacity) regrow((total - n) * 2);
}

bool SlotTable::contains(std::size_t slot, const Value& value) const {
    const SlotValues cur = (*this)[slot];
    if (grown_ && cur.size() >= kIndexedFrom) {
        Room& r = room();
        if (r.index == nullptr) r.index = new SlotIndex;
        auto* counts = r.index->find(slot);
        if (counts == nullptr) {
            r.index->slots.emplace_back(slot, std::unordered_map<std::size_t, std::uint32_t>());
            counts = &r.index->slots.back().second;
            counts->reserve(cur.size());
            for (const Value& v : cur) countIn(*counts, v);
        }
        if (counts->find(hashOf(value)) == counts->end()) return false;
        // A slot holds values of one kind, and no two references hash alike:
        // a reference found among the hashes is there.
        if (std::holds_alternative<SlotRef>(value)) return true;
    }
    return std::find(cur.begin(), cur.end(), value) != cur.end();
}

void* SlotTable::newBlock(std::size_t values, bool wide) const { return allocateBlock(blockBytes(values, wide)); }

void SlotTable::set(std::size_t slot, std::vector<Value> values) { setMany(1, &slot, &values); }

void SlotTable::setMany(std::size_t n, const std::size_t* slots, std::vector<Value>* lists) {
    if (n == 0) return;
    // Same sizes in every slot changed: the values are replaced where they lie.
    if (block_ != nullptr) {
        bool inPlace = true;
        for (std::size_t k = 0; k < n && inPlace; ++k) inPlace = (*this)[slots[k]].size() == lists[k].size();
        if (inPlace) {
            for (std::size_t k = 0; k < n; ++k) {
                dropIndex(slots[k]);
                Value* at = const_cast<Value*>((*this)[slots[k]].data());
                for (Value& v : lists[k]) *at++ = std::move(v);
            }
            return;
        }
    }
    std::size_t newTotal = total();
    for (std::size_t k = 0; k < n; ++k) newTotal = newTotal - (*this)[slots[k]].size() + lists[k].size();
    if (newTotal == 0) {
        release();
        return;
    }
    const bool wide = wideFor(newTotal);
    void* block = newBlock(newTotal, wide);
    Value* to = const_cast<Value*>(valuesOf(block, count_, wide));
    // Moving a Value cannot throw: nothing below can fail half way.
    std::size_t at = 0;
    std::size_t k = 0;
    for (std::size_t s = 0; s < count_; ++s) {
        if (k < n && slots[k] == s) {
            for (Value& v : lists[k]) new (to + at++) Value(std::move(v));
            ++k;
        } else {
            for (const Value& v : (*this)[s]) new (to + at++) Value(std::move(const_cast<Value&>(v)));
        }
        setEnd(block, wide, s, at);
    }
    release();
    block_ = block;
    wide_ = wide;
}

static_assert(std::is_nothrow_move_constructible<Value>::value, "slot values move without failing");

// ---------------------------------------------------------------------------
// Object memory

namespace {
/// Before each object: the arena it lies in (null: the heap), padded so the
/// object keeps the alignment of new.
constexpr std::size_t kObjectHeader = 16;
// Chunks stay below the C library's mmap threshold, so they come from (and
// go back to) its heap rather than fresh pages of the system each time.
constexpr std::size_t kMaxChunkBytes = std::size_t{1} << 16;

// A large model's arena has hundreds of full-size chunks, all given back
// when the model goes; handed to the C library together, they would be
// trimmed off its heap at once and the next model would fault in fresh pages
// again. Each thread keeps given-back full-size chunks, up to a cap, for
// the next arenas. A kept chunk is unreadable (where the address sanitizer
// watches) but for its link to the next.
constexpr std::size_t kKeptChunkBytes = std::size_t{32} << 20;
struct KeptChunks {
    void* first;
    std::size_t bytes;
};
thread_local KeptChunks tChunks;  // trivially destructible, like tKept

void* takeChunk(std::size_t size) {
    if (size != kMaxChunkBytes || tChunks.first == nullptr) return ::operator new(size);
    tChunks.bytes -= size;
    return unkeep(tChunks.first, size);
}

void giveChunk(void* chunk, std::size_t size) noexcept {
    if (size != kMaxChunkBytes || tChunks.bytes + size > kKeptChunkBytes) {
        ::operator delete(chunk);
        return;
    }
    tChunks.bytes += size;
    keep(tChunks.first, chunk, size);
}

/// At the end of the program what the main thread keeps goes back, so that
/// a leak checker run at exit sees only real leaks.
struct ReturnKeptMemoryAtExit {
    ~ReturnKeptMemoryAtExit() {
        for (std::size_t c = 0; c < kKeptSizes; ++c)
            while (tKept.count[c] != 0) ::operator delete(allocateBlock(c * kBlockGrain));
        while (tChunks.first != nullptr) ::operator delete(takeChunk(kMaxChunkBytes));
    }
} gReturnKeptMemoryAtExit;

/// What an object of `size` bytes takes with its header, in 16 bytes.
std::size_t placedBytes(std::size_t size) noexcept { return (kObjectHeader + size + 15) / 16 * 16; }

ObjectArena*& arenaBefore(void* object) noexcept {
    return *reinterpret_cast<ObjectArena**>(static_cast<char*>(object) - kObjectHeader);
}

/// Room enough for a UUID in its usual form, which a block always has, so
/// that one made later fits where an empty or shorter text was given.
constexpr std::size_t kUuidChars = 36;

/// The bytes of a UUID block of `chars` characters, in the arena's 16.
std::size_t uuidTextBytes(std::size_t chars) noexcept { return (sizeof(UuidText) + chars + 15) / 16 * 16; }

/// A UUID block goes back to the heap, or stays in its arena (which frees
/// it) unreadable where the address sanitizer watches.
void dropUuidText(UuidText* text) noexcept {
    if (text == nullptr) return;
    if (text->onHeap) ::operator delete(text);
    else Q7R_POISON(text, sizeof(UuidText) + text->capacity);
}
} // namespace

ObjectExtras& ExtrasLink::make() {
    if (ObjectExtras* e = get(); e != nullptr) return *e;
    UuidText* alone = uuid();
    auto* e = new ObjectExtras;
    e->uuid = alone;
    bits_ = reinterpret_cast<std::uintptr_t>(e);
    return *e;
}

void ExtrasLink::drop() noexcept {
    ObjectExtras* e = get();
    dropUuidText(uuid());
    delete e;
}

void* ObjectArena::allocate(std::size_t bytes) {
    if (static_cast<std::size_t>(end_ - next_) < bytes) {
        const std::size_t size = std::max(chunkBytes_, bytes);
        // Room for the chunk's entry first (so that keeping it cannot fail
        // once it is taken), growing the list by half its length: one more
        // at a time would copy it whole for every chunk.
        if (chunks_.size() == chunks_.capacity()) chunks_.reserve(chunks_.size() + chunks_.size() / 2 + 8);
        char* chunk = static_cast<char*>(takeChunk(size));
        chunks_.emplace_back(chunk, size);
        next_ = chunk;
        end_ = chunk + size;
        Q7R_POISON(chunk, size);
        chunkBytes_ = std::min(chunkBytes_ * 2, kMaxChunkBytes);
    }
    void* at = next_;
    next_ += bytes;
    Q7R_UNPOISON(at, bytes);
    return at;
}

void ObjectArena::release() noexcept {
    if (--holders_ == 0) delete this;
}

ObjectArena::~ObjectArena() {
    for (const auto& [chunk, size] : chunks_) {
        Q7R_UNPOISON(chunk, size);
        giveChunk(chunk, size);
    }
}

void* ObjectBase::operator new(std::size_t size, ObjectArena* arena) {
    const std::size_t bytes = placedBytes(size);
    char* at = static_cast<char*>(arena != nullptr ? arena->allocate(bytes) : ::operator new(bytes));
    void* object = at + kObjectHeader;
    arenaBefore(object) = arena;
    if (arena != nullptr) arena->retain();
    return object;
}

void ObjectBase::operator delete(void* object, std::size_t size) noexcept {
    ObjectArena* arena = arenaBefore(object);
    char* at = static_cast<char*>(object) - kObjectHeader;
    if (arena == nullptr) {
        ::operator delete(at);
        return;
    }
    // What a dead object leaves stays unreadable until its arena goes.
    Q7R_POISON(at, placedBytes(size));
    arena->release();
}

void ObjectBase::operator delete(void* object, ObjectArena*) noexcept {
    // A constructor failed: give the memory back as a dead object would.
    ObjectArena* arena = arenaBefore(object);
    if (arena == nullptr) ::operator delete(static_cast<char*>(object) - kObjectHeader);
    else arena->release();
}

// ---------------------------------------------------------------------------
// ObjectBase

ObjectBase::ObjectBase() = default;

ObjectState* ObjectBase::findOther(Deviant::Id id) noexcept {
    ObjectExtras* e = extras_.get();
    if (e == nullptr) return nullptr;
    auto& others = e->others;
    auto it = std::lower_bound(others.begin(), others.end(), id,
                               [](const auto& entry, Deviant::Id key) { return entry.first < key; });
    return it != others.end() && it->first == id ? it->second.get() : nullptr;
}

ObjectState& ObjectBase::putOwnState(Deviant::Id id, ObjectState state) {
    if (ObjectState* own = ownState(id)) {
        std::swap(*own, state);  // the old state goes when `state` does
        return *own;
    }
    if (firstKey_ == 0) {
        first_ = std::move(state);
        firstKey_ = id;
        return first_;
    }
    auto& others = extras().others;
    auto it = std::lower_bound(others.begin(), others.end(), id,
                               [](const auto& entry, Deviant::Id key) { return entry.first < key; });
    it = others.emplace(it, id, std::make_unique<ObjectState>(std::move(state)));
    return *it->second;
}

void ObjectBase::eraseOwnState(Deviant::Id id) noexcept {
    // The dropped values go last: releasing them may end other objects.
    ObjectState dropped;
    if (id != 0 && id == firstKey_) {
        std::swap(dropped, first_);
        firstKey_ = 0;
        return;
    }
    ObjectExtras* e = extras_.get();
    if (e == nullptr) return;
    auto& others = e->others;
    auto it = std::lower_bound(others.begin(), others.end(), id,
                               [](const auto& entry, Deviant::Id key) { return entry.first < key; });
    if (it == others.end() || it->first != id) return;
    std::unique_ptr<ObjectState> other = std::move(it->second);
    others.erase(it);
}

void ObjectBase::clearOwnStates() noexcept {
    ObjectState dropped;
    std::swap(dropped, first_);
    firstKey_ = 0;
    ObjectExtras* e = extras_.get();
    if (e == nullptr) return;
    auto others = std::move(e->others);
    e->others.clear();
}


const ObjectBase* ObjectBase::liveHead_ = nullptr;
namespace {
std::uint64_t gLastSerial = 0;
} // namespace
std::uint64_t ObjectBase::lastSerial() noexcept { return gLastSerial; }
const ObjectBase* ObjectBase::liveTail_ = nullptr;

void ObjectBase::bind(MetaclassId cls, ModelCore* model, bool permanent) {
    class_ = cls;
    model_ = model;
    permanent_ = permanent;
    if (permanent_) return;
    gObjects.inc();
    serial_ = ++gLastSerial;
    livePrev_ = liveTail_;
    if (liveTail_ != nullptr) liveTail_->liveNext_ = this; else liveHead_ = this;
    liveTail_ = this;
}

std::string_view ObjectBase::uuid() const {
    const UuidText* held = extras_.uuid();
    if (held == nullptr || held->size == 0) {
        // Version 4 layout from a generator seeded once per process.
        static std::mt19937_64 rng{std::random_device{}()};
        const std::uint64_t hi = rng(), lo = rng();
        char text[kUuidChars + 1];
        std::snprintf(text, sizeof text, "%08x-%04x-4%03x-%04x-%012llx", static_cast<unsigned>(hi >> 32),
                      static_cast<unsigned>((hi >> 16) & 0xffff), static_cast<unsigned>(hi & 0xfff),
                      static_cast<unsigned>(0x8000 | ((lo >> 48) & 0x3fff)),
                      static_cast<unsigned long long>(lo & 0xffffffffffffull));
        keepUuid(std::string_view(text, kUuidChars));
        held = extras_.uuid();
    }
    return held->view();
}

void ObjectBase::keepUuid(std::string_view uuid) const {
    UuidText* held = extras_.uuid();
    if (held != nullptr && uuid.size() <= held->capacity) {
        if (!uuid.empty()) std::memmove(held->chars(), uuid.data(), uuid.size());  // it may be the text held
        held->size = static_cast<std::uint32_t>(uuid.size());
        return;
    }
    if (held == nullptr && uuid.empty()) return;  // none given, none held
    // An object's first text goes beside it in its arena; one that outgrows
    // it goes on the heap, so that giving an object texts over and over
    // does not grow its arena.
    if (uuid.size() > std::numeric_limits<std::uint32_t>::max() - 16) raise("A UUID of 4 GiB or more cannot be kept");
    ObjectArena* arena = held == nullptr ? arenaBefore(const_cast<void*>(dynamic_cast<const void*>(this))) : nullptr;
    const std::size_t bytes = uuidTextBytes(std::max(uuid.size(), kUuidChars));
    auto* text = static_cast<UuidText*>(arena != nullptr ? arena->allocate(bytes) : ::operator new(bytes));
    text->size = static_cast<std::uint32_t>(uuid.size());
    text->capacity = static_cast<std::uint32_t>(bytes - sizeof(UuidText));
    text->onHeap = arena == nullptr;
    std::memcpy(text->chars(), uuid.data(), uuid.size());
    extras_.setUuid(text);
    dropUuidText(held);
}

ObjectBase::~ObjectBase() {
    if (firstKey_ != 0 || holdsOtherStates()) clearOwnStates();  // a model's objects are cleared by it
    // The host binds an object only through a handle of the registry, and a
    // handle's record lives until this point: an object without one (most
    // objects of a model the host walked past) has nothing to retract.
    if (DeviantRegistry::mayHoldHandles(handles_)) {
        const ReferenceCountingIntf* self = this;
#ifdef Q7R_HAS_HOST
        vplx::factory::basic::BindingRegistry::retract(self);
#endif
        DeviantRegistry::retract(self);
    }
    if (permanent_) return;
    gObjects.dec();
    if (livePrev_ != nullptr) livePrev_->liveNext_ = liveNext_; else liveHead_ = liveNext_;
    if (liveNext_ != nullptr) liveNext_->livePrev_ = livePrev_; else liveTail_ = livePrev_;
}

void ObjectBase::retractHandlesIn(Deviant deviant) { DeviantRegistry::retract(this, deviant); }

void ObjectBase::releaseLast() const {
    if (refCount_ <= 0) return;  // unbalanced release: ignore rather than corrupt
    if (--refCount_ > 0) return;
    if (ownedCore() != nullptr && !dying_) {
        // The last reference of a Model object: its model goes now. Hold the
        // object meanwhile, since dropping the model's slots may release it.
        dying_ = true;
        ++refCount_;
        ModelCore* core = extras_.get()->ownedCore;
        extras_.get()->ownedCore = nullptr;
        delete core;
        const_cast<ObjectBase*>(this)->model_ = nullptr;
        const_cast<ObjectBase*>(this)->clearOwnStates();
        dying_ = false;
        --refCount_;
    }
    // Slots that name an object anchoring its model lie in that model (a
    // reference from another model holds that model's Model object), so
    // they go with the model and do not keep it.
    if (slotRefs_ == 0 || anchorsModel_) unreferenced();
    else maybeDelete();
}

void ObjectBase::unreferenced() const {
    if (anchorsModel_) releaseAnchor();  // the object goes with its model, if at all
    else maybeDelete();
}

void ObjectBase::anchorModel() {
    if (anchorsModel_ || model_ == nullptr || model_->modelObject() == nullptr || model_->modelObject() == this) return;
    model_->modelObject()->incRef();
    anchorsModel_ = true;
}

void ObjectBase::releaseAnchor() const {
    anchorsModel_ = false;
    ObjectBase* modelObject = model_ != nullptr ? model_->modelObject() : nullptr;
    if (modelObject == nullptr) {
        maybeDelete();
        return;
    }
    // Releasing the model may release this object: nothing of it is read after.
    modelObject->decRef();
}


void ObjectBase::setHeldByModel(bool held) const {
    heldByModel_ = held;
    if (!held) maybeDelete();
}

void ObjectBase::maybeDelete() const {
    if (permanent_ || dying_ || refCount_ > 0 || slotRefs_ > 0 || heldByModel_) return;
    dying_ = true;
    delete this;
}

int ObjectBase::numRef() const { return refCount_; }

std::uint64_t ObjectBase::getVisitMethod(const CooperativeVisitor::internal::DispatchRow* rows,
                                         std::uint64_t numRows) const {
    const Tag d = CooperativeVisitor::internal::domainTag();
    if (rows == nullptr || d >= numRows) return 0;
    const CooperativeVisitor::internal::DispatchRow& row = rows[d];
    auto lookup = [&](MetaclassId id) -> std::uint64_t {
        Tag t = metaclassTags()[static_cast<std::size_t>(id)];
        return t < row.length ? row.indices[t] : 0;
    };
    if (std::uint64_t e = lookup(class_)) return e;
    for (MetaclassId a : metaclass().ancestors)
        if (std::uint64_t e = lookup(a)) return e;
    return ReferenceCountingIntf::getVisitMethod(rows, numRows);
}

void* ObjectBase::cast(const ClassInfo& info) {
    const CastTags& known = castTags();
    if (info.domain != known.domain) return nullptr;
    if (info.type == known.counted) return static_cast<ReferenceCountingIntf*>(this);
    const Tag* tags = known.metaclasses;
    // The tags were requested one after another in the table's order, so a
    // metaclass's tag is normally the first one's plus its index.
    const std::size_t guess = static_cast<std::size_t>(info.type - tags[0]);
    if (guess < kNumMetaclasses && tags[guess] == info.type) return castToMetaclass(static_cast<MetaclassId>(guess));
    for (std::size_t i = 0; i < kNumMetaclasses; ++i)
        if (tags[i] == info.type) return castToMetaclass(static_cast<MetaclassId>(i));
    return nullptr;
}

ObjectState* ObjectBase::getImplementation(Deviant deviant) const {
    if (model_ == nullptr || ModelCore::ofDeviant(deviant) != model_) return Deviant::InvalidObject;
    if (ObjectState* own = const_cast<ObjectBase*>(this)->ownState(deviant.getId()))
        return own->alive ? own : Deviant::InvalidObject;
    return ModelCore::parentOf(deviant).isNull() ? Deviant::InvalidObject : Deviant::FallbackToRoot;
}

namespace {
/// The state an object shows in a deviant, following parents; null if absent.
const ObjectState* resolve(const ObjectBase& o, Deviant deviant) {
    if (o.model() == nullptr || ModelCore::ofDeviant(deviant) != o.model()) return nullptr;
    for (Deviant d = deviant; !d.isNull(); d = ModelCore::parentOf(d)) {
        if (const ObjectState* own = o.ownState(d.getId())) return own->alive ? own : nullptr;
    }
    return nullptr;
}
} // namespace

bool ObjectBase::existsIn(Deviant deviant) const { return resolve(*this, deviant) != nullptr; }

bool ObjectBase::isValid(Deviant deviant) const { return existsIn(deviant); }

const ObjectState& ObjectBase::readState(Deviant deviant) const {
    if (model_ == nullptr) raise(std::string("The model of this ") + metaclass().name + " no longer exists");
    const ObjectState* s = resolve(*this, deviant);
    if (s == nullptr) raise(std::string("This ") + metaclass().name + " does not exist in the given deviant");
    return *s;
}

ObjectState& ObjectBase::putFirstEmptyState(Deviant::Id id, std::size_t slotCount) {
    if (firstKey_ != 0 || holdsOtherStates()) return putOwnState(id, makeEmptyState());
    first_.alive = true;
    first_.owner = nullptr;
    first_.slots = SlotTable(slotCount);
    firstKey_ = id;
    return first_;
}

ObjectState ObjectBase::makeEmptyState() const {
    ObjectState s;
    s.slots = SlotTable(metaclass().slots.size());
    return s;
}

ObjectState& ObjectBase::writeState(Deviant deviant) { return writeState(deviant, nullptr); }

ObjectState& ObjectBase::writeState(Deviant deviant, const ListChange* change) {
    const ObjectState& current = readState(deviant);
    if (model_->isFrozen()) raise("The meta model cannot be changed");
    model_->recordBefore(this, deviant, change);
    if (ObjectState* own = ownState(deviant.getId())) return *own;
    return putOwnState(deviant.getId(), ObjectState(current));
}

int ObjectBase::slotFor(MetaclassId cls, unsigned index) const {
    const PropertyInfo* p = metaPropertyAt(cls, index);
    if (p == nullptr)
        raise("Invalid property index " + std::to_string(index) + " for " + metaclassInfo(cls).name);
    int slot = metaclass().slotOfGlobal[p->globalId];
    if (slot < 0) raise(std::string(metaclass().name) + " has no property " + p->name);
    return slot;
}

int ObjectBase::slotForName(std::string_view name) const {
    int slot = metaclass().slotOfName(name);
    if (slot < 0) raise(std::string(metaclass().name) + " has no property " + std::string(name));
    return slot;
}

ObjectBase* ObjectBase::container(Deviant deviant) const {
    const ObjectState* s = resolve(*this, deviant);
    if (s == nullptr || s->owner == nullptr || !s->owner->existsIn(deviant)) return nullptr;
    return s->owner;
}

namespace {

void appendComposites(const ObjectBase& o, Deviant d, std::vector<Value>& out, MetaclassId filter) {
    const ObjectState& s = o.readState(d);
    const MetaclassInfo& c = o.metaclass();
    for (std::size_t i = 0; i < c.slots.size(); ++i) {
        if (!c.slots[i]->isComposite() || c.slots[i]->isDerived()) continue;
        for (const Value& v : s.slots[i]) {
            const auto* r = std::get_if<SlotRef>(&v);
            if (r == nullptr || r->get() == nullptr || !r->get()->existsIn(d)) continue;
            if (filter != MetaclassId::Count && !r->get()->metaclass().conformsTo(filter)) continue;
            if (std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
        }
    }
}

std::string textOfSlot(const ObjectBase& o, Deviant d, const char* name) {
    int slot = o.metaclass().slotOfName(name);
    if (slot < 0 || !o.existsIn(d)) return std::string();
    const auto& vals = o.readState(d).slots[static_cast<std::size_t>(slot)];
    if (vals.empty()) return std::string();
    const auto* t = std::get_if<std::string>(&vals.front());
    return t != nullptr ? *t : std::string();
}

/// Values of the derived properties the library computes; false when the
/// property is stored like any other.
bool derivedValues(const ObjectBase& o, Deviant d, const PropertyInfo& p, std::vector<Value>& out) {
    if (!p.isDerived()) return false;
    ObjectBase* owner = o.container(d);
    if (nameIs(p, "Owner") || nameIs(p, "ContainerQ7R")) {
        if (owner != nullptr) out.emplace_back(SlotRef(owner));
        return true;
    }
    if (nameIs(p, "Namespace")) {
        if (owner != nullptr && owner->metaclass().conformsTo(MetaclassId::Namespace)) out.emplace_back(SlotRef(owner));
        return true;
    }
    if (nameIs(p, "RedefinitionContext") || nameIs(p, "FeaturingClassifier")) {  // the owning classifier
        if (owner != nullptr && owner->metaclass().conformsTo(MetaclassId::Classifier)) out.emplace_back(SlotRef(owner));
        return true;
    }
    if (nameIs(p, "OwnedElement") || nameIs(p, "ContaineeQ7R")) {
        appendComposites(o, d, out, MetaclassId::Count);
        return true;
    }
    if (nameIs(p, "OwnedMember")) {
        appendComposites(o, d, out, MetaclassId::NamedElement);
        return true;
    }
    if (nameIs(p, "InheritedMember")) {  // the generals' members this classifier sees, nearest general first
        for (ObjectBase* m : inheritedMembersOf(o, d)) out.emplace_back(SlotRef(m));
        return true;
    }
    if (nameIs(p, "ModelQ7R") || nameIs(p, "RootModel")) {
        if (o.model() != nullptr && o.model()->modelObject() != nullptr) out.emplace_back(SlotRef(o.model()->modelObject()));
        return true;
    }
    if (nameIs(p, "QualifiedName")) {
        out.emplace_back(qualifiedName(o, d, "::"));
        return true;
    }
    if (nameIs(p, "Uri")) {  // an object's address: its model's URI and its place in the model
        const ModelCore* core = o.model();
        if (core == nullptr || core->modelObject() == nullptr || core->modelObject() == &o) return true;
        std::string base = textOfSlot(*core->modelObject(), d, "Uri");
        const auto& all = core->objects();
        const std::size_t known = o.indexInModel();
        const std::size_t at = known < all.size() && all[known] == &o
                                   ? known
                                   : static_cast<std::size_t>(std::find(all.begin(), all.end(), &o) - all.begin());
        out.emplace_back(base + "#" + std::to_string(at));
        return true;
    }
    if (nameIs(p, "Unparented")) {  // a model's objects that nothing contains
        const ModelCore* core = o.ownedCore();
        if (core == nullptr) return true;
        for (ObjectBase* x : core->objects())
            if (x->existsIn(d) && x->container(d) == nullptr && x->castToMetaclass(MetaclassId::ClassObject) != nullptr)
                out.emplace_back(SlotRef(x));
        return true;
    }
    if (nameIs(p, "Member") || nameIs(p, "ImportedMember")) {
        for (ObjectBase* m : nameIs(p, "Member") ? membersOf(o, d) : importedMembersOf(o, d)) out.emplace_back(SlotRef(m));
        return true;
    }
    if (nameIs(p, "EndType")) {  // the types of the member ends, in their order, each once
        for (const Value& end : o.values(d, o.slotForName("MemberEnd"))) {
            const ObjectBase& e = *std::get<SlotRef>(end).get();
            Value type = e.firstValue(d, e.slotForName("Type"));
            if (std::holds_alternative<SlotRef>(type) && std::find(out.begin(), out.end(), type) == out.end())
                out.push_back(std::move(type));
        }
        return true;
    }
    // Unions over other properties of the same object, optionally filtered by class.
    struct Union {
        const char* name;
        const char* sources[3];
        MetaclassId filter;
    };
    static const Union unions[] = {
        {"Attribute", {"OwnedAttribute", nullptr, nullptr}, MetaclassId::Count},
        {"Feature", {"OwnedAttribute", "OwnedOperation", "OwnedEnd"}, MetaclassId::Count},
        {"OwnedType", {"PackagedElement", nullptr, nullptr}, MetaclassId::Type},
        {"NestedPackage", {"PackagedElement", nullptr, nullptr}, MetaclassId::Package},
        {"OwnedStereotype", {"PackagedElement", nullptr, nullptr}, MetaclassId::Stereotype},
        // An association relates the types of its ends.
        {"RelatedElement", {"Source", "Target", "EndType"}, MetaclassId::Count},
        {"RedefinedElement", {"RedefinedOperation", "RedefinedProperty", nullptr}, MetaclassId::Count},
        // A directed relationship's ends, by kind: an import goes from the
        // importing namespace to what it imports, a merge from the receiving
        // package to the merged one.
        {"Source", {"ImportingNamespace", "ReceivingPackage", nullptr}, MetaclassId::Count},
        {"Target", {"ImportedElement", "ImportedPackage", "MergedPackage"}, MetaclassId::Count},
    };
    for (const Union& u : unions) {
        if (!nameIs(p, u.name)) continue;
        for (const char* src : u.sources) {
            if (src == nullptr) break;
            int slot = o.metaclass().slotOfName(src);
            if (slot < 0 || &o.slotProperty(slot) == &p) continue;
            for (Value& v : o.values(d, slot)) {
                const auto* r = std::get_if<SlotRef>(&v);
                if (r == nullptr || (u.filter != MetaclassId::Count && !r->get()->metaclass().conformsTo(u.filter))) continue;
                if (std::find(out.begin(), out.end(), v) == out.end()) out.push_back(std::move(v));
            }
        }
        return true;
    }
    return false;
}

} // namespace

Deviant deviantToSee(const ObjectBase& target, Deviant from) {
    ModelCore* own = target.model();
    if (own == nullptr) return from;
    const ModelCore* seen = ModelCore::ofDeviant(from);
    return seen == nullptr || seen == own ? from : own->root();
}

bool visibleFrom(const ObjectBase* target, const ObjectBase& holder, Deviant deviant) {
    if (target == nullptr) return false;
    if (target->model() == holder.model() || target->model() == nullptr) return target->existsIn(deviant);
    // A reference into another model (stored by a reader) sees that model
    // as it stands at its root.
    return target->existsIn(target->model()->root());
}

std::vector<Value> ObjectBase::values(Deviant deviant, int slot) const {
    const ObjectState& s = readState(deviant);
    const PropertyInfo& p = slotProperty(slot);
    std::vector<Value> out;
    if (derivedValues(*this, deviant, p, out)) return out;
    for (const Value& v : s.slots[static_cast<std::size_t>(slot)]) {
        if (const auto* r = std::get_if<SlotRef>(&v))
            if (!visibleFrom(r->get(), *this, deviant)) continue;
        out.push_back(v);
    }
    return out;
}

Value ObjectBase::firstValue(Deviant deviant, int slot) const {
    const ObjectState& s = readState(deviant);
    const PropertyInfo& p = slotProperty(slot);
    if (p.isDerived()) {
        std::vector<Value> all = values(deviant, slot);
        return all.empty() ? Value() : std::move(all.front());
    }
    for (const Value& v : s.slots[static_cast<std::size_t>(slot)]) {
        if (const auto* r = std::get_if<SlotRef>(&v))
            if (!visibleFrom(r->get(), *this, deviant)) continue;
        return v;
    }
    return Value();
}

bool ObjectBase::has(Deviant deviant, int slot) const { return !values(deviant, slot).empty(); }

namespace {
bool shows(const Value& v, const ObjectBase& holder, Deviant deviant) {
    const auto* r = std::get_if<SlotRef>(&v);
    return r == nullptr || visibleFrom(r->get(), holder, deviant);
}
} // namespace

std::size_t ObjectBase::shownCount(Deviant deviant, int slot) const {
    const SlotValues held = readState(deviant).slots[static_cast<std::size_t>(slot)];
    return static_cast<std::size_t>(std::count_if(held.begin(), held.end(), [&](const Value& v) { return shows(v, *this, deviant); }));
}

std::size_t ObjectBase::heldIndexOfShown(Deviant deviant, int slot, std::size_t n) const {
    const SlotValues held = readState(deviant).slots[static_cast<std::size_t>(slot)];
    std::size_t seen = 0;
    for (std::size_t i = 0; i < held.size(); ++i)
        if (shows(held[i], *this, deviant) && seen++ == n) return i;
    return seen == n ? held.size() : static_cast<std::size_t>(-1);
}

void ObjectBase::setValues(Deviant deviant, int slot, std::vector<Value> vals) {
    setValues(deviant, slot, std::move(vals), false);
}

namespace {

/// Equal values by what they hold, for the sets below.
struct ValueHash {
    std::size_t operator()(const Value* v) const noexcept { return hashOf(*v); }
};
struct ValueEqual {
    bool operator()(const Value* a, const Value* b) const noexcept { return *a == *b; }
};
using ValueSet = std::unordered_set<const Value*, ValueHash, ValueEqual>;

bool holdsRepeats(const std::vector<Value>& vals) {
    if (vals.size() < 2) return false;
    if (vals.size() == 2) return vals[0] == vals[1];
    ValueSet seen;
    seen.reserve(vals.size());
    for (const Value& v : vals)
        if (!seen.insert(&v).second) return true;
    return false;
}

/// The objects a list of references names.
std::unordered_set<const ObjectBase*> objectsIn(const SlotValues& vals) {
    std::unordered_set<const ObjectBase*> out;
    out.reserve(vals.size());
    for (const Value& v : vals) out.insert(std::get<SlotRef>(v).get());
    return out;
}

} // namespace

void ObjectBase::checkNewValues(Deviant deviant, const PropertyInfo& p, const std::vector<Value>& vals,
                                bool acrossModels) const {
    for (const Value& v : vals) {
        if (!kindMatches(p, v)) raise("Wrong kind of value for the property " + describe(*this, p));
        if (const auto* r = std::get_if<SlotRef>(&v))
            checkStorableReference(model_, deviant, metaclass(), p, r->get(), acrossModels);
    }
    if (p.isUnique() && holdsRepeats(vals)) raise("The property " + describe(*this, p) + " holds each value once");
    if (!p.isComposite()) return;
    for (const Value& v : vals) {
        const ObjectBase* child = std::get<SlotRef>(v).get();
        for (const ObjectBase* up = this; up != nullptr; up = up->container(deviant))
            if (up == child) raise("An object cannot contain itself or one of its containers");
    }
}

void ObjectBase::setValues(Deviant deviant, int slot, std::vector<Value> vals, bool acrossModels) {
    const PropertyInfo& p = slotProperty(slot);
    readState(deviant);
    if (!p.isMultiValued() && vals.size() > 1) raise("Cannot store several values in the single-valued property " + describe(*this, p));
    checkNewValues(deviant, p, vals, acrossModels);
    const EndChange ends = endChangeOf(p, readState(deviant).slots[static_cast<std::size_t>(slot)], vals);
    if (!ends.empty()) checkOppositeEnds(*this, deviant, p, ends);
    if (p.isComposite()) {
        // Children leaving this slot lose their owner; new ones leave their old owner.
        std::vector<Value> old = readState(deviant).slots[static_cast<std::size_t>(slot)];
        const std::unordered_set<const ObjectBase*> staying = objectsIn(SlotValues(vals.data(), vals.data() + vals.size()));
        const std::unordered_set<const ObjectBase*> held = objectsIn(SlotValues(old.data(), old.data() + old.size()));
        for (const Value& v : old) {
            ObjectBase* child = std::get<SlotRef>(v).get();
            if (staying.count(child) == 0 && child->existsIn(deviant) && child->readState(deviant).owner == this)
                child->writeState(deviant).owner = nullptr;
        }
        for (const Value& v : vals) adoptChild(deviant, slot, v, held.count(std::get<SlotRef>(v).get()) != 0);
    }
    writeState(deviant).slots.set(static_cast<std::size_t>(slot), std::move(vals));
    if (!ends.empty()) keepOppositeEnds(*this, deviant, p, ends);
}

void ObjectBase::adoptChild(Deviant deviant, int slot, const Value& v, bool inSlotAlready) {
    ObjectBase* child = std::get<SlotRef>(v).get();
    ObjectBase* previous = child->readState(deviant).owner;
    if (previous != nullptr && (previous != this || !inSlotAlready) && previous->existsIn(deviant)) {
        const MetaclassInfo& pc = previous->metaclass();
        for (std::size_t i = 0; i < pc.slots.size(); ++i) {
            if (!pc.slots[i]->isComposite() || (previous == this && static_cast<int>(i) == slot)) continue;
            const SlotValues pv = previous->readState(deviant).slots[i];
            if (std::find(pv.begin(), pv.end(), v) == pv.end()) continue;
            previous->writeState(deviant).slots.removeIf(i, [&](const Value& x) { return x == v; });
            keepOppositeEnds(*previous, deviant, *pc.slots[i], EndChange{{child}, {}});
        }
    }
    if (child->readState(deviant).owner != this) child->writeState(deviant).owner = this;
}

void ObjectBase::insertValues(Deviant deviant, int slot, std::size_t index, std::vector<Value> vals) {
    const PropertyInfo& p = slotProperty(slot);
    const auto s = static_cast<std::size_t>(slot);
    const std::size_t held = readState(deviant).slots[s].size();
    if (index > held) raise("Cannot insert at " + std::to_string(index) + " into the " + std::to_string(held) +
                            " values of the property " + describe(*this, p));
    if (vals.empty()) return;
    if (!p.isMultiValued() && held + vals.size() > 1)
        raise("Cannot store several values in the single-valued property " + describe(*this, p));
    checkNewValues(deviant, p, vals, false);
    EndChange ends;
    if (p.hasOpposite())
        for (const Value& v : vals) ends.added.push_back(std::get<SlotRef>(v).get());
    if (!ends.empty()) checkOppositeEnds(*this, deviant, p, ends);
    if (p.isUnique())
        for (const Value& v : vals) {
            // A composite slot holds only children this object owns: one
            // owned elsewhere or not at all is not there.
            if (p.isComposite() && std::get<SlotRef>(v).get()->readState(deviant).owner != this) continue;
            if (readState(deviant).slots.contains(s, v)) raise("The property " + describe(*this, p) + " holds each value once");
        }
    if (p.isComposite())
        for (const Value& v : vals) adoptChild(deviant, slot, v, false);
    const ListChange change{s, index, vals.data(), vals.size(), true};
    writeState(deviant, &change).slots.insertAt(s, index, vals.data(), vals.size());
    if (!ends.empty()) keepOppositeEnds(*this, deviant, p, ends);
}

void ObjectBase::removeValues(Deviant deviant, int slot, std::size_t index, std::size_t count) {
    const PropertyInfo& p = slotProperty(slot);
    const auto s = static_cast<std::size_t>(slot);
    const SlotValues cur = readState(deviant).slots[s];
    if (index > cur.size() || count > cur.size() - index)
        raise("Cannot remove " + std::to_string(count) + " values from " + std::to_string(index) + " of the " +
              std::to_string(cur.size()) + " values of the property " + describe(*this, p));
    if (count == 0) return;
    EndChange ends;  // the properties with an opposite hold each value once
    if (p.hasOpposite())
        for (std::size_t i = index; i < index + count; ++i) ends.removed.push_back(std::get<SlotRef>(cur[i]).get());
    if (p.isComposite()) {
        // Children leaving lose their owner, unless they stay in the slot.
        std::vector<ObjectBase*> leaving;
        for (std::size_t i = index; i < index + count; ++i) leaving.push_back(std::get<SlotRef>(cur[i]).get());
        for (ObjectBase* child : leaving) {
            bool stays = false;
            if (!p.isUnique()) {
                const SlotValues now = readState(deviant).slots[s];
                for (std::size_t i = 0; i < now.size() && !stays; ++i)
                    stays = (i < index || i >= index + count) && std::get<SlotRef>(now[i]).get() == child;
            }
            if (!stays && child->existsIn(deviant) && child->readState(deviant).owner == this)
                child->writeState(deviant).owner = nullptr;
        }
    }
    const ListChange change{s, index, readState(deviant).slots[s].data() + index, count, false};
    writeState(deviant, &change).slots.eraseAt(s, index, count);
    if (!ends.empty()) keepOppositeEnds(*this, deviant, p, ends);
}

void ObjectBase::addValue(Deviant deviant, int slot, Value value) {
    std::vector<Value> vals;
    vals.push_back(std::move(value));
    insertValues(deviant, slot, readState(deviant).slots[static_cast<std::size_t>(slot)].size(), std::move(vals));
}

void ObjectBase::clearSlot(Deviant deviant, int slot) { setValues(deviant, slot, {}); }

void ObjectBase::destroyIn(Deviant deviant) {
    std::vector<Value> children;
    appendComposites(*this, deviant, children, MetaclassId::Count);
    for (const Value& v : children) std::get<SlotRef>(v).get()->destroyIn(deviant);
    ObjectBase* owner = container(deviant);
    if (owner != nullptr) {
        const MetaclassInfo& oc = owner->metaclass();
        for (std::size_t i = 0; i < oc.slots.size(); ++i) {
            if (!oc.slots[i]->isComposite()) continue;
            auto isSelf = [this](const Value& v) {
                const auto* r = std::get_if<SlotRef>(&v);
                return r != nullptr && r->get() == this;
            };
            const SlotValues cur = owner->readState(deviant).slots[i];
            if (std::find_if(cur.begin(), cur.end(), isSelf) == cur.end()) continue;
            owner->writeState(deviant).slots.removeIf(i, isSelf);
            keepOppositeEnds(*owner, deviant, *oc.slots[i], EndChange{{this}, {}});
        }
    }
    leaveOppositeEnds(*this, deviant);
    ObjectState& s = writeState(deviant);
    s.alive = false;
    s.owner = nullptr;
}

ObjectBase* createObjectOfClass(MetaclassId cls, ModelCore* model, bool permanent) {
    std::size_t i = static_cast<std::size_t>(cls);
    if (i >= kNumMetaclasses) q7rAssertAlways("Unknown metaclass");
    return kFactories[i](model, permanent);
}

ObjectBase* objectBaseOf(ReferenceCountingIntf* object) noexcept { return dynamic_cast<ObjectBase*>(object); }

const std::string& hostClassNameRef(const ObjectBase* object, MetaclassId staticClass, bool immutable) {
    static const std::string value[2] = {"Q7R.ValueObject", "Q7R.ImmutableValueObject"};
    if (object != nullptr && object->isValueObject()) return value[immutable ? 1 : 0];
    const MetaclassInfo& c = metaclassInfo(object != nullptr ? object->metaclassId() : staticClass);
    return immutable ? c.immutableHostName : c.hostName;
}

std::string hostClassName(const ObjectBase* object, MetaclassId staticClass, bool immutable) {
    return hostClassNameRef(object, staticClass, immutable);
}

// ---------------------------------------------------------------------------
// Introspective tables

namespace {

struct Target {
    ObjectBase* object;
    int slot;
    const PropertyInfo* property;
};

Target target(MetaclassId cls, ReferenceCountingIntf* object, unsigned index) {
    ObjectBase* o = objectBaseOf(object);
    if (o == nullptr) throwNullRef();
    if (!o->metaclass().conformsTo(cls))
        raise(std::string("A ") + o->metaclass().name + " is not a " + metaclassInfo(cls).name);
    int slot = o->slotFor(cls, index);
    return {o, slot, &o->slotProperty(slot)};
}

void refuseReadOnly(const Target& t) {
    if (t.property->isReadOnly() || t.property->isDerived())
        raise("Cannot change the read-only property " + describe(*t.object, *t.property));
}

Value toValue(const Target& t, const Object& value) {
    if (!t.property->isReference())
        raise("The property " + describe(*t.object, *t.property) + " holds values, not objects");
    ObjectBase* v = objectBaseOf(value.getImpl());
    if (v == nullptr) throwNullRef();
    return Value(SlotRef(v));
}

} // namespace

Object introspectiveGet(MetaclassId cls, ReferenceCountingIntf* object, Deviant deviant, unsigned index) {
    Target t = target(cls, object, index);
    if (!t.property->isReference())
        raise("The property " + describe(*t.object, *t.property) + " holds values, not objects");
    if (t.property->isMultiValued())
        raise("The property " + describe(*t.object, *t.property) + " is multi-valued; read it as a sequence");
    std::vector<Value> vals = t.object->values(deviant, t.slot);
    if (vals.empty()) return Object();
    ObjectBase* v = std::get<SlotRef>(vals.front()).get();
    return Object(static_cast<NSInterface::ObjectIntf*>(v->castToMetaclass(MetaclassId::Object)),
                  deviantToSee(*v, deviant));
}

bool introspectiveHas(MetaclassId cls, ReferenceCountingIntf* object, Deviant deviant, unsigned index) {
    Target t = target(cls, object, index);
    return t.object->has(deviant, t.slot);
}

void introspectiveSet(MetaclassId cls, ReferenceCountingIntf* object, Deviant deviant, unsigned index,
                      const Object& value) {
    Target t = target(cls, object, index);
    refuseReadOnly(t);
    if (t.property->isMultiValued())
        raise("The property " + describe(*t.object, *t.property) + " is multi-valued; change it through its sequence");
    if (value.isNull()) {
        t.object->clearSlot(deviant, t.slot);
        return;
    }
    t.object->setValues(deviant, t.slot, {toValue(t, value)});
}

void introspectiveAdd(MetaclassId cls, ReferenceCountingIntf* object, Deviant deviant, unsigned index,
                      const Object& value) {
    Target t = target(cls, object, index);
    refuseReadOnly(t);
    if (!t.property->isMultiValued()) {
        introspectiveSet(cls, object, deviant, index, value);
        return;
    }
    t.object->addValue(deviant, t.slot, toValue(t, value));
}

void introspectiveRemove(MetaclassId cls, ReferenceCountingIntf* object, Deviant deviant, unsigned index) {
    Target t = target(cls, object, index);
    refuseReadOnly(t);
    t.object->clearSlot(deviant, t.slot);
}

int introspectiveCount(MetaclassId cls, ReferenceCountingIntf* object, Deviant deviant, unsigned index) {
    Target t = target(cls, object, index);
    return static_cast<int>(t.object->values(deviant, t.slot).size());
}

Sequence<Object> makeSlotSequence(ObjectBase& object, Deviant deviant, int slot, bool readOnly);

Sequence<Object> introspectiveSequenceGet(MetaclassId cls, ReferenceCountingIntf* object, Deviant deviant,
                                          unsigned index, bool immutable) {
    Target t = target(cls, object, index);
    t.object->readState(deviant);
    return makeSlotSequence(*t.object, deviant, t.slot,
                            immutable || t.property->isReadOnly() || t.property->isDerived());
}

} // namespace internal

#define Q7R_METACLASS(Name, IsAbstract, Supers) template struct internal::IntrospectiveEntries<MetaclassId::Name>;
#include <q7r/metaclasses.def>

} // namespace Q7R

namespace Q7R {
namespace internal {
CooperativeVisitor::internal::Tag metaclassTag(MetaclassId id) { return metaclassTags().at(static_cast<std::size_t>(id)); }
} // namespace internal
} // namespace Q7R

namespace Q7R {
namespace internal {
namespace {

/// Collects `o` and its composite content (seen in `d`), parents first.
void collectSubtree(const ObjectBase& o, Deviant d, std::vector<const ObjectBase*>& out) {
    out.push_back(&o);
    std::vector<Value> children;
    appendComposites(o, d, children, MetaclassId::Count);
    for (const Value& v : children) collectSubtree(*std::get<SlotRef>(v).get(), d, out);
}

} // namespace

ObjectBase* cloneObject(const ObjectBase& source, Deviant sourceDeviant, ObjectBase* target, Deviant targetDeviant,
                        const ObjectBase* model) {
    source.readState(sourceDeviant);
    ModelCore* core = nullptr;
    if (target != nullptr) {
        target->readState(targetDeviant);
        if (target == &source) raise("An object cannot be cloned onto itself");
        core = target->model();
    } else {
        if (model == nullptr) throwNullRef();
        core = &coreOfModel(*model);
    }
    std::vector<const ObjectBase*> originals;
    collectSubtree(source, sourceDeviant, originals);
    // Refuse before anything is made or written: a clone that fails half way
    // would leave new objects and a half-overwritten target behind. Copies
    // have their original's metaclass, so the checks a copy can fail are a
    // reference that lands on the target (which stands for the source) or
    // on a copy, in a slot whose type it does not conform to - the target
    // may be of another metaclass than the source - and a reference to the
    // source landing beside one to the target in a slot that holds each
    // value once. A target inside the source's content would be written
    // before it is read as an original, and end up inside its own copy.
    if (target != nullptr) {
        if (std::find(originals.begin() + 1, originals.end(), target) != originals.end())
            raise("An object cannot contain itself or one of its containers");
        std::vector<const ObjectBase*> landed;
        for (const ObjectBase* o : originals) {
            const ObjectBase& copy = o == &source ? *target : *o;
            const MetaclassInfo& from = o->metaclass();
            const MetaclassInfo& to = copy.metaclass();
            for (std::size_t s = 0; s < from.slots.size(); ++s) {
                const PropertyInfo* p = from.slots[s];
                if (p->isDerived()) continue;
                int dst = to.slotOfGlobal[p->globalId];
                if (dst < 0) continue;
                const PropertyInfo& q = *to.slots[static_cast<std::size_t>(dst)];
                landed.clear();
                for (const Value& v : o->values(sourceDeviant, static_cast<int>(s))) {
                    const auto* r = std::get_if<SlotRef>(&v);
                    if (r == nullptr || r->get() == nullptr) continue;
                    const ObjectBase* lands = r->get() == &source ? target : r->get();
                    bool copied = std::find(originals.begin(), originals.end(), r->get()) != originals.end();
                    if (!copied && !lands->existsIn(targetDeviant)) continue;  // left out below
                    if (!lands->metaclass().conformsTo(q.refType))
                        raise(std::string("A ") + lands->metaclass().name + " is not a " + q.typeName + " (property " +
                              describe(copy, q) + ")");
                    // Each other original lands on a new copy of its own.
                    if (q.isUnique()) {
                        if (std::find(landed.begin(), landed.end(), lands) != landed.end())
                            raise("The property " + describe(copy, q) + " holds each value once");
                        landed.push_back(lands);
                    }
                }
            }
        }
    }
    std::map<const ObjectBase*, ObjectBase*> copies;
    for (const ObjectBase* o : originals)
        copies[o] = (o == &source && target != nullptr) ? target : core->createObject(o->metaclassId(), targetDeviant);
    for (const ObjectBase* o : originals) {
        ObjectBase* copy = copies[o];
        const MetaclassInfo& from = o->metaclass();
        const MetaclassInfo& to = copy->metaclass();
        for (std::size_t s = 0; s < from.slots.size(); ++s) {
            const PropertyInfo* p = from.slots[s];
            if (p->isDerived()) continue;
            int dst = to.slotOfGlobal[p->globalId];
            if (dst < 0) continue;
            std::vector<Value> vals = o->values(sourceDeviant, static_cast<int>(s));
            for (Value& v : vals)
                if (auto* r = std::get_if<SlotRef>(&v)) {
                    auto it = copies.find(r->get());
                    if (it != copies.end()) v = SlotRef(it->second);
                }
            // Objects left outside the copy that the target cannot see (another
            // model, another deviant's own objects) are not copied.
            vals.erase(std::remove_if(vals.begin(), vals.end(),
                                      [&](const Value& v) {
                                          const auto* r = std::get_if<SlotRef>(&v);
                                          return r != nullptr && !r->get()->existsIn(targetDeviant);
                                      }),
                       vals.end());
            copy->setValues(targetDeviant, dst, std::move(vals));
        }
    }
    return copies[&source];
}

} // namespace internal
} // namespace Q7R
