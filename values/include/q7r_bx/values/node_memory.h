// values/include/q7r_bx/values/node_memory.h - the memory of the multi-index
// stores: their nodes and index arrays.
//
// A lookup by position reads the index array and then the element's node, two
// loads at places that a large sequence spreads over tens of megabytes: with
// ordinary pages each costs a page walk on top of the cache miss. Nodes are
// therefore carved from large blocks that the kernel may back with huge pages,
// size class by size class (freed nodes are kept for the next), and large
// index arrays get blocks of their own of the same kind. The blocks stay with
// the process: a freed node waits for the next node of its size.
#pragma once

#include <cstddef>

namespace Q7R::bx::ValueSequenceInternal {

namespace nodeMemory {
void* allocate(std::size_t bytes);
void deallocate(void* block, std::size_t bytes) noexcept;
} // namespace nodeMemory

/// The allocator of the multi-index container (stateless: every container
/// shares the one memory).
template <class T>
struct NodeAllocator {
    using value_type = T;

    NodeAllocator() noexcept = default;
    template <class U>
    NodeAllocator(const NodeAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) { return static_cast<T*>(nodeMemory::allocate(n * sizeof(T))); }
    void deallocate(T* block, std::size_t n) noexcept { nodeMemory::deallocate(block, n * sizeof(T)); }

    template <class U>
    bool operator==(const NodeAllocator<U>&) const noexcept {
        return true;
    }
    template <class U>
    bool operator!=(const NodeAllocator<U>&) const noexcept {
        return false;
    }
};

} // namespace Q7R::bx::ValueSequenceInternal
