// platform/brix/include/brix/atomic_counter.h - the 32-bit atomic hold count of
// shared storage blocks.
//
// A block is held by every list that designates it; the count says how many.
// Only the count is atomic: the block's other fields belong to whichever list
// holds it alone.
#pragma once

#include <atomic>
#include <cstdint>

namespace BRIX {

class AtomicCounter {
public:
    /// constexpr so that statically allocated blocks (the shared empty block)
    /// are constant-initialised, before any static constructor runs.
    constexpr explicit AtomicCounter(std::int32_t initial = 0) noexcept : value_(initial) {}
    AtomicCounter(const AtomicCounter&) = delete;
    AtomicCounter& operator=(const AtomicCounter&) = delete;

    /// Atomic increment.
    void ref() noexcept { value_.fetch_add(1, std::memory_order_relaxed); }

    /// Atomic decrement; true while the count is still not zero after it, so
    /// that exactly one caller (the one that brought it to 0) sees false.
    bool deref() noexcept { return value_.fetch_sub(1, std::memory_order_acq_rel) != 1; }

    std::int32_t load() const noexcept { return value_.load(std::memory_order_acquire); }

    bool operator==(std::int32_t n) const noexcept { return load() == n; }
    bool operator!=(std::int32_t n) const noexcept { return load() != n; }

private:
    std::atomic<std::int32_t> value_;
};

static_assert(sizeof(AtomicCounter) == 4, "the hold count is the block's first 32-bit field");

} // namespace BRIX
