// platform/brix/src/list_data.cpp - slot operations, growth and copy-on-write
// detach of the list storage blocks.
//
// Growth keeps free slots on both sides of the used range, so appending and
// prepending both cost amortised constant time; a block is (re)allocated with
// malloc/realloc, in one allocation with its header.
#include <brix/list_data.h>

#include <zr/live_counts.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

namespace BRIX {

namespace {

zr::LiveCounter& blockCounter() {
    static zr::LiveCounter counter("brix.blocks");
    return counter;
}

// Registers the counter while the library loads, so a snapshot taken before
// the first block is made already lists it.
[[maybe_unused]] const zr::LiveCounter& registeredAtLoad = blockCounter();

constexpr std::size_t kHeaderSize = offsetof(BListData::Data, array);

std::size_t blockBytes(std::int32_t alloc) {
    // At least one slot, so that the declared array[1] always lies inside.
    return kHeaderSize + sizeof(void*) * static_cast<std::size_t>(std::max<std::int32_t>(alloc, 1));
}

BListData::Data* allocateBlock(std::int32_t alloc) {
    void* raw = std::malloc(blockBytes(alloc));
    if (raw == nullptr) throw std::bad_alloc();
    auto* block = static_cast<BListData::Data*>(raw);
    new (&block->ref) AtomicCounter(1);
    block->alloc = alloc;
    block->begin = 0;
    block->end = 0;
    block->sharable = 1;
    blockCounter().inc();
    return block;
}

/// Next capacity for `needed` slots: at least double, so growth is amortised.
std::int32_t grownCapacity(std::int32_t current, std::int64_t needed) {
    constexpr std::int64_t kMax = (INT32_MAX - static_cast<std::int64_t>(kHeaderSize)) / 8;
    std::int64_t next = std::max<std::int64_t>({needed, static_cast<std::int64_t>(current) * 2, 4});
    if (needed > kMax) throw std::length_error("BRIX::BListData: too many elements");
    return static_cast<std::int32_t>(std::min(next, kMax));
}

} // namespace

BListData::Data BListData::shared_null = {AtomicCounter(1), 0, 0, 0, 1, {nullptr}};

BListData::BListData() noexcept : d(&shared_null) { d->ref.ref(); }

long BListData::liveBlocks() noexcept { return blockCounter().value(); }

void BListData::requireWritable(const char* operation) const {
    // Writing into a block another list also holds would change that list's
    // elements; writing into the global empty block would corrupt every list.
    if (d == &shared_null || d->ref != 1) {
        throw std::logic_error(std::string("BRIX::BListData::") + operation +
                               ": block is shared; detach it first");
    }
}

BListData::Data* BListData::detach2() {
    Data* old = d;
    Data* fresh = allocateBlock(old->alloc);
    fresh->begin = old->begin;
    fresh->end = old->end;
    if (old->end > old->begin) {
        std::memcpy(fresh->array + old->begin, old->array + old->begin,
                    sizeof(void*) * static_cast<std::size_t>(old->end - old->begin));
    }
    d = fresh;
    return old;
}

void BListData::reserve(std::int32_t front, std::int32_t back) {
    if (d->begin >= front && d->alloc - d->end >= back) return;
    const std::int32_t n = size();
    const std::int64_t needed = static_cast<std::int64_t>(n) + front + back;
    const std::int32_t freeSlots = d->alloc - n;
    if (freeSlots >= front + back && freeSlots * 2 > n) {
        // Room enough: recentre the used range instead of growing.
        const std::int32_t newBegin = front + (freeSlots - front - back) / 2;
        std::memmove(d->array + newBegin, d->array + d->begin, sizeof(void*) * static_cast<std::size_t>(n));
        d->begin = newBegin;
        d->end = newBegin + n;
        return;
    }
    const std::int32_t alloc = grownCapacity(d->alloc, needed);
    void* raw = std::realloc(d, blockBytes(alloc));
    if (raw == nullptr) throw std::bad_alloc();
    d = static_cast<Data*>(raw);
    d->alloc = alloc;
    const std::int32_t spare = alloc - static_cast<std::int32_t>(needed);
    const std::int32_t newBegin = front + spare / 2;
    std::memmove(d->array + newBegin, d->array + d->begin, sizeof(void*) * static_cast<std::size_t>(n));
    d->begin = newBegin;
    d->end = newBegin + n;
}

void** BListData::append() {
    requireWritable("append");
    reserve(0, 1);
    return d->array + d->end++;
}

void** BListData::prepend() {
    requireWritable("prepend");
    reserve(1, 0);
    return d->array + --d->begin;
}

void** BListData::insert(std::int32_t index) {
    requireWritable("insert");
    const std::int32_t n = size();
    if (index < 0 || index > n) throw std::out_of_range("BRIX::BListData::insert: index out of range");
    if (index == 0) return prepend();
    if (index == n) return append();
    if (index < n / 2) {
        // Move the shorter front part one slot towards the front.
        reserve(1, 0);
        std::memmove(d->array + d->begin - 1, d->array + d->begin, sizeof(void*) * static_cast<std::size_t>(index));
        --d->begin;
    } else {
        reserve(0, 1);
        std::memmove(d->array + d->begin + index + 1, d->array + d->begin + index,
                     sizeof(void*) * static_cast<std::size_t>(n - index));
        ++d->end;
    }
    return d->array + d->begin + index;
}

void BListData::remove(std::int32_t index) { remove(index, 1); }

void BListData::remove(std::int32_t index, std::int32_t count) {
    requireWritable("remove");
    const std::int32_t n = size();
    if (index < 0 || count < 0 || index > n || count > n - index) {
        throw std::out_of_range("BRIX::BListData::remove: range out of bounds");
    }
    if (count == 0) return;
    const std::int32_t after = n - index - count;
    if (index < after) {
        // Fewer slots before the range: shift them back over it.
        std::memmove(d->array + d->begin + count, d->array + d->begin, sizeof(void*) * static_cast<std::size_t>(index));
        d->begin += count;
    } else {
        std::memmove(d->array + d->begin + index, d->array + d->begin + index + count,
                     sizeof(void*) * static_cast<std::size_t>(after));
        d->end -= count;
    }
}

void** BListData::erase(void** slot) {
    requireWritable("erase");
    if (slot < begin() || slot >= end()) throw std::out_of_range("BRIX::BListData::erase: slot not in use");
    const auto index = static_cast<std::int32_t>(slot - begin());
    remove(index);
    return d->array + d->begin + index;
}

void BListData::setSharable(bool sharable) {
    requireWritable("setSharable");
    d->sharable = sharable ? 1 : 0;
}

void BListData::dispose(Data* block) {
    if (block == nullptr) return;
    if (block == &shared_null) throw std::logic_error("BRIX::BListData::dispose: the shared empty block is never freed");
    blockCounter().dec();
    std::free(block);
}

} // namespace BRIX
