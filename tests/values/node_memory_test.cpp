// tests/values/node_memory_test.cpp - the memory of the multi-index stores:
// nodes of every size class stay apart and keep what was written into them
// while others come and go; a freed node serves the next of its size; large
// index arrays start on a block boundary; under the address sanitizer a
// waiting node is poisoned, so that a stale node still trips it.
#include <q7r_bx/values/node_memory.h>

#include <sanitizer/asan_interface.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// GCC says it builds with the address sanitizer by a macro, clang by a
// feature test.
#if defined(__SANITIZE_ADDRESS__)
#define Q7R_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define Q7R_TEST_ASAN 1
#endif
#endif

namespace {

namespace memory = Q7R::bx::ValueSequenceInternal::nodeMemory;

struct Taken {
    unsigned char* block;
    std::size_t bytes;
    unsigned char mark;
};

bool keepsMark(const Taken& t) {
    for (std::size_t i = 0; i < t.bytes; ++i)
        if (t.block[i] != t.mark) return false;
    return true;
}

TEST(NodeMemory, NodesStayApartWhileOthersComeAndGo) {
    const std::size_t sizes[] = {1, 8, 16, 24, 40, 48, 64, 100, 128};
    std::vector<Taken> live;
    for (int round = 0; round < 3000; ++round) {
        const std::size_t bytes = sizes[static_cast<std::size_t>(round) % (sizeof(sizes) / sizeof(sizes[0]))];
        auto* block = static_cast<unsigned char*>(memory::allocate(bytes));
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(void*), 0u);
        const auto mark = static_cast<unsigned char>(round * 7 + 1);
        std::memset(block, mark, bytes);
        live.push_back({block, bytes, mark});
        if (round % 3 == 2) {  // free one from the middle
            const std::size_t k = live.size() / 2;
            ASSERT_TRUE(keepsMark(live[k]));
            memory::deallocate(live[k].block, live[k].bytes);
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(k));
        }
    }
    for (const Taken& t : live) {
        EXPECT_TRUE(keepsMark(t));
        memory::deallocate(t.block, t.bytes);
    }
}

TEST(NodeMemory, FreedNodeServesTheNextOfItsSize) {
    void* first = memory::allocate(40);
    memory::deallocate(first, 40);
    void* again = memory::allocate(40);
    EXPECT_EQ(again, first);
    memory::deallocate(again, 40);
}

TEST(NodeMemory, LargeArraysStartOnABlockAndAreWritableToTheEnd) {
    for (std::size_t bytes : {std::size_t(1) << 20, (std::size_t(3) << 20) + 8, std::size_t(200000)}) {
        auto* block = static_cast<unsigned char*>(memory::allocate(bytes));
        if (bytes >= (std::size_t(1) << 20)) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % (std::size_t(2) << 20), 0u);
        }
        block[0] = 1;
        block[bytes - 1] = 2;
        EXPECT_EQ(block[0] + block[bytes - 1], 3);
        memory::deallocate(block, bytes);
    }
}

#if defined(Q7R_TEST_ASAN)
TEST(NodeMemory, WaitingNodeIsPoisoned) {
    void* node = memory::allocate(48);
    EXPECT_EQ(__asan_region_is_poisoned(node, 48), nullptr);
    memory::deallocate(node, 48);
    EXPECT_NE(__asan_address_is_poisoned(node), 0);
    void* again = memory::allocate(48);
    EXPECT_EQ(__asan_region_is_poisoned(again, 48), nullptr);
    memory::deallocate(again, 48);
}
#endif

} // namespace
