// platform/zr/include/zr/pointer_map.h - a map from pointers to small values
// in one table of open addressing (linear probing, backward-shift removal):
// no node per entry, at most 80% full, the table doubling as it fills.
// PointerMap<void> is a set (one word per entry). Keys are never null. Not
// thread-safe (nothing of the host is).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

namespace zr {

namespace detail {
template <class V>
struct PointerEntry {
    const void* key = nullptr;
    V value{};
};
template <>
struct PointerEntry<void> {
    const void* key = nullptr;
};
} // namespace detail

template <class V>
class PointerMap {
public:
    PointerMap() = default;
    PointerMap(const PointerMap&) = delete;
    PointerMap& operator=(const PointerMap&) = delete;

    std::size_t size() const noexcept { return size_; }

    /// The value of key, or null.
    template <class U = V, std::enable_if_t<!std::is_void<U>::value, int> = 0>
    U* find(const void* key) noexcept {
        Entry* e = slotOf(key);
        return e ? &e->value : nullptr;
    }
    template <class U = V, std::enable_if_t<!std::is_void<U>::value, int> = 0>
    const U* find(const void* key) const noexcept {
        return const_cast<PointerMap*>(this)->find(key);
    }
    bool contains(const void* key) const noexcept { return const_cast<PointerMap*>(this)->slotOf(key) != nullptr; }

    /// The value of key, made (value-initialised) when key is new.
    template <class U = V, std::enable_if_t<!std::is_void<U>::value, int> = 0>
    U& operator[](const void* key) {
        return insertSlot(key).value;
    }
    /// Adds key (to a set); false when it was there.
    bool insert(const void* key) {
        const std::size_t before = size_;
        insertSlot(key);
        return size_ != before;
    }

    /// Removes key; false when it was not there.
    bool erase(const void* key) noexcept {
        if (!capacity_ || !key) return false;
        std::size_t i = probe(key);
        if (!entries_[i].key) return false;
        // Entries after the hole that may live there move up, so that probing
        // never meets a hole before the entry it looks for.
        const std::size_t mask = capacity_ - 1;
        std::size_t j = i;
        for (;;) {
            j = (j + 1) & mask;
            if (!entries_[j].key) break;
            const std::size_t k = home(entries_[j].key);
            if ((i <= j) ? (k <= i || k > j) : (k <= i && k > j)) {
                entries_[i] = std::move(entries_[j]);
                i = j;
            }
        }
        entries_[i] = Entry();
        --size_;
        return true;
    }

    /// Calls f(key, value) for every entry (the map must not change meanwhile).
    template <class F, class U = V, std::enable_if_t<!std::is_void<U>::value, int> = 0>
    void forEach(F&& f) {
        for (std::size_t i = 0; i < capacity_; ++i)
            if (entries_[i].key) f(entries_[i].key, entries_[i].value);
    }

    void clear() noexcept {
        entries_.reset();
        capacity_ = size_ = 0;
    }

private:
    using Entry = detail::PointerEntry<V>;

    Entry* slotOf(const void* key) noexcept {
        if (!capacity_ || !key) return nullptr;
        Entry& e = entries_[probe(key)];
        return e.key ? &e : nullptr;
    }
    Entry& insertSlot(const void* key) {
        if ((size_ + 1) * 5 > capacity_ * 4) grow();
        Entry& e = entries_[probe(key)];
        if (!e.key) {
            e = Entry();
            e.key = key;
            ++size_;
        }
        return e;
    }

    std::size_t home(const void* key) const noexcept {
        auto h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key));
        h ^= h >> 29;
        h *= 0x9e3779b97f4a7c15ull;
        return static_cast<std::size_t>(h >> 17) & (capacity_ - 1);
    }
    std::size_t probe(const void* key) const noexcept {
        std::size_t i = home(key);
        while (entries_[i].key && entries_[i].key != key) i = (i + 1) & (capacity_ - 1);
        return i;
    }
    void grow() {
        std::unique_ptr<Entry[]> old = std::move(entries_);
        const std::size_t oldCapacity = capacity_;
        capacity_ = capacity_ ? 2 * capacity_ : 64;
        entries_.reset(new Entry[capacity_]());
        for (std::size_t i = 0; i < oldCapacity; ++i)
            if (old[i].key) entries_[probe(old[i].key)] = std::move(old[i]);
    }

    std::unique_ptr<Entry[]> entries_;
    std::size_t capacity_ = 0;  ///< a power of two, or 0
    std::size_t size_ = 0;
};

} // namespace zr
