// values/src/node_memory.cpp - nodes of the multi-index stores from large
// blocks, size class by size class; large index arrays in blocks of their own.
// Under the address sanitizer a node waiting in a free list, and a block's
// part not yet given out, are poisoned, so that a stale node still trips it.
#include <q7r_bx/values/node_memory.h>

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

namespace Q7R::bx::ValueSequenceInternal::nodeMemory {

namespace {

constexpr std::size_t kBlock = std::size_t(2) << 20;  ///< one huge page
constexpr std::size_t kGrain = 16;
constexpr std::size_t kClasses = 8;                   ///< nodes of up to 128 bytes
constexpr std::size_t kLargest = kGrain * kClasses;
/// Index arrays from this size on get blocks of their own.
constexpr std::size_t kLargeArray = kBlock / 2;

std::size_t roundedToBlocks(std::size_t bytes) { return (bytes + kBlock - 1) / kBlock * kBlock; }

/// Aligned to a huge page and offered to the kernel as one (a hint only).
void* hugeBlock(std::size_t bytes) {
    void* block = std::aligned_alloc(kBlock, bytes);
    if (block == nullptr) throw std::bad_alloc();
    (void)madvise(block, bytes, MADV_HUGEPAGE);
    return block;
}

struct FreeNode {
    FreeNode* next;
};

/// The node classes: a free list each, carved from shared blocks that live
/// as long as the process (a freed node waits for the next of its size).
class Pool {
public:
    void* take(std::size_t bytes) {
        const std::size_t c = (bytes + kGrain - 1) / kGrain - 1;
        std::lock_guard<std::mutex> guard(lock_);
        const std::size_t size = (c + 1) * kGrain;
        if (FreeNode* n = free_[c]) {
            ASAN_UNPOISON_MEMORY_REGION(n, size);
            free_[c] = n->next;
            return n;
        }
        if (left_ < size) {
            // The rest of the block (less than one node of this size) is left.
            next_ = static_cast<char*>(hugeBlock(kBlock));
            blocks_.push_back(next_);
            left_ = kBlock;
            ASAN_POISON_MEMORY_REGION(next_, kBlock);
        }
        void* n = next_;
        next_ += size;
        left_ -= size;
        ASAN_UNPOISON_MEMORY_REGION(n, size);
        return n;
    }
    void give(void* block, std::size_t bytes) noexcept {
        const std::size_t c = (bytes + kGrain - 1) / kGrain - 1;
        std::lock_guard<std::mutex> guard(lock_);
        free_[c] = new (block) FreeNode{free_[c]};
        ASAN_POISON_MEMORY_REGION(block, (c + 1) * kGrain);
    }

private:
    std::mutex lock_;
    FreeNode* free_[kClasses] = {};
    char* next_ = nullptr;
    std::size_t left_ = 0;
    std::vector<void*> blocks_;  ///< every block, kept reachable
};

Pool& pool() {
    static Pool* p = new Pool;  // nodes of sequences destroyed at exit come back here
    return *p;
}

} // namespace

void* allocate(std::size_t bytes) {
    if (bytes == 0) bytes = 1;
    if (bytes <= kLargest) return pool().take(bytes);
    if (bytes >= kLargeArray) return hugeBlock(roundedToBlocks(bytes));
    return ::operator new(bytes);
}

void deallocate(void* block, std::size_t bytes) noexcept {
    if (block == nullptr) return;
    if (bytes == 0) bytes = 1;
    if (bytes <= kLargest) return pool().give(block, bytes);
    if (bytes >= kLargeArray) return std::free(block);
    ::operator delete(block);
}

} // namespace Q7R::bx::ValueSequenceInternal::nodeMemory
