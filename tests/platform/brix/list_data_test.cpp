// tests/platform/brix/list_data_test.cpp - the hold count and the list storage
// blocks: sharing of the empty block, copy-on-write detach, slot operations
// checked against a reference model, and refusal of writes to shared blocks.
#include <brix/atomic_counter.h>
#include <brix/list_data.h>

#include <zr/live_counts.h>

#include <gtest/gtest.h>

#include "live_counts_guard.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using BRIX::AtomicCounter;
using BRIX::BListData;

/// Every case must leave the live counters (blocks among them) as it found them.
class BrixListTest : public LiveCountsGuard {
protected:
    /// Frees this list's hold the way an owning list does: the slots here
    /// point at nothing the test allocated, so only the block goes.
    static void release(BListData& list) {
        // deref answers false when the count reaches zero, so the last holder disposes of the
        // block and earlier ones just step back. On the empty block the library's own hold keeps
        // the count above zero, so dispose, which throws for that block, is not reached.
        if (!list.d->ref.deref()) BListData::dispose(list.d);
        // From here the list has no block. It must be given one before its slots are used again.
        list.d = nullptr;
    }
    /// Makes the list's block private, as a list does before its first write.
    static void makePrivate(BListData& list) {
        // A count of 1 means this list is the sole holder and may write already. A new list sits
        // on the empty block, where the library's hold and its own make at least 2, so it goes on
        // to detach.
        if (list.d->ref == 1) return;
        // detach2 moves the list to a new block but leaves its hold on the old one. That hold has
        // to be given up here, or the old block would never reach zero.
        BListData::Data* old = list.detach2();
        if (!old->ref.deref()) BListData::dispose(old);
    }
    // Turns the slots back into the numbers that tag() put in. The stored pointers are converted
    // and never followed.
    static std::vector<std::intptr_t> contents(const BListData& list) {
        std::vector<std::intptr_t> out;
        for (void** slot = list.begin(); slot != list.end(); ++slot) out.push_back(reinterpret_cast<std::intptr_t>(*slot));
        return out;
    }
    // Dresses a number as a pointer so that slots can be told apart by value. It points at no
    // object and must not be dereferenced.
    static void* tag(std::intptr_t n) { return reinterpret_cast<void*>(n); }
};

TEST(AtomicCounterTest, DerefAnswersFalseExactlyAtZero) {
    AtomicCounter counter(3);
    EXPECT_TRUE(counter.deref());   // 2
    EXPECT_TRUE(counter.deref());   // 1
    EXPECT_FALSE(counter.deref());  // 0
    EXPECT_TRUE(counter == 0);
    counter.ref();
    EXPECT_TRUE(counter == 1);
    EXPECT_TRUE(counter != 0);
    EXPECT_FALSE(counter != 1);
    EXPECT_TRUE(counter.deref() == false);
    // Below zero is not zero: deref keeps answering true there.
    EXPECT_TRUE(counter.deref());
    // The count is signed and goes on below zero: the last deref took it from 0 to -1.
    EXPECT_EQ(counter.load(), -1);
}

TEST(AtomicCounterTest, ConcurrentDerefsSeeZeroOnce) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 20000;
    AtomicCounter counter(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The first round only counts up, so that the second starts from a known number with all
        // threads of the first one joined.
        threads.emplace_back([&] {
            for (int i = 0; i < kPerThread; ++i) counter.ref();
        });
    }
    for (auto& th : threads) th.join();
    // 4 threads times 20000 make 80000, and a lost increment would show as less. This is an ASSERT
    // because the second round means nothing unless it starts from the exact count.
    ASSERT_TRUE(counter == kThreads * kPerThread);
    // The joined threads must leave the vector before it is filled again, since joining a thread a
    // second time throws.
    threads.clear();
    std::atomic<int> zeros{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kPerThread; ++i) {
                if (!counter.deref()) zeros.fetch_add(1);
            }
        });
    }
    for (auto& th : threads) th.join();
    // Of the 80000 derefs exactly one takes the count from 1 to 0. In a list, a second false
    // answer would dispose of a block twice, and none at all would leak it.
    EXPECT_EQ(zeros.load(), 1);
    EXPECT_TRUE(counter == 0);
}

TEST_F(BrixListTest, NewListsShareTheEmptyBlock) {
    // Other lists may hold the empty block too, so the case compares against the count it finds
    // here rather than a fixed number.
    const std::int32_t holds = BListData::shared_null.ref.load();
    EXPECT_GE(holds, 1);  // the library's own hold
    EXPECT_EQ(BListData::shared_null.begin, BListData::shared_null.end);
    EXPECT_TRUE(BListData::shared_null.sharable);
    {
        BListData a;
        BListData b;
        EXPECT_EQ(a.d, &BListData::shared_null);
        EXPECT_EQ(b.d, &BListData::shared_null);
        // Each new list takes one hold on the common block, which is also why isShared() answers
        // true for a list that has no twin.
        EXPECT_EQ(BListData::shared_null.ref.load(), holds + 2);
        EXPECT_TRUE(a.isEmpty());
        EXPECT_EQ(a.size(), 0);
        EXPECT_TRUE(a.isShared());
        release(a);
        release(b);
    }
    EXPECT_EQ(BListData::shared_null.ref.load(), holds);
    // The static accessor and the "brix.blocks" live counter must report the same number of
    // blocks.
    EXPECT_EQ(BListData::liveBlocks(), zr::liveCountsSnapshot()["brix.blocks"]);
}

TEST_F(BrixListTest, WritesIntoSharedBlocksAreRefused) {
    BListData list;
    // Straight onto the empty block: refused, and the empty block stays empty.
    EXPECT_THROW(list.append(), std::logic_error);
    EXPECT_THROW(list.prepend(), std::logic_error);
    // Index 0 is valid even in an empty list. std::out_of_range is itself a std::logic_error, so a
    // bad index here would satisfy the check for the wrong reason.
    EXPECT_THROW(list.insert(0), std::logic_error);
    // The flag is stored in the block, so changing it here would change it for every list still on
    // the empty block.
    EXPECT_THROW(list.setSharable(false), std::logic_error);
    EXPECT_EQ(BListData::shared_null.begin, BListData::shared_null.end);
    EXPECT_THROW(BListData::dispose(&BListData::shared_null), std::logic_error);

    // Now the list owns a block with a count of 1, and the append that was refused above is
    // allowed.
    makePrivate(list);
    *list.append() = tag(1);
    // A second list holding the same block: neither may write now.
    BListData other;
    // A new list holds the empty block. That hold must go before d is overwritten, or the empty
    // block's count would stay one too high.
    release(other);
    // Shares the block by hand: the pointer is copied and the count raised to 2. Without the extra
    // hold the first release below would free the block under the other list.
    other.d = list.d;
    other.d->ref.ref();
    EXPECT_THROW(list.append(), std::logic_error);
    // The list has one slot, so index 0 and begin() are in range and the refusal comes from the
    // sharing.
    EXPECT_THROW(other.remove(0), std::logic_error);
    EXPECT_THROW(other.erase(other.begin()), std::logic_error);
    EXPECT_EQ(contents(list), (std::vector<std::intptr_t>{1}));
    // The first release takes the count from 2 to 1, the second from 1 to 0, which disposes of the
    // block.
    release(other);
    release(list);
}

TEST_F(BrixListTest, Detach2KeepsTheOldBlocksHold) {
    BListData first;
    makePrivate(first);
    // Appending 1 to 5 and then prepending 0 gives 0 to 5, with both ends of the block used before
    // it is copied.
    for (std::intptr_t n = 1; n <= 5; ++n) *first.append() = tag(n);
    *first.prepend() = tag(0);

    BListData second;
    release(second);
    second.d = first.d;
    second.d->ref.ref();
    BListData::Data* shared = first.d;
    ASSERT_TRUE(shared->ref == 2);

    BListData::Data* old = second.detach2();
    EXPECT_EQ(old, shared);
    EXPECT_TRUE(old->ref == 2) << "detach2 must leave the old block's hold to its caller";
    EXPECT_NE(second.d, shared);
    EXPECT_TRUE(second.d->ref == 1);
    EXPECT_TRUE(second.isSharable());
    // begin and end are positions inside the block. The copy keeps both, so each slot sits at the
    // same position as in the old block.
    EXPECT_EQ(second.d->begin, old->begin);
    EXPECT_EQ(second.d->end, old->end);
    EXPECT_EQ(contents(second), contents(first));  // bitwise copy of the slots

    // The caller releases the old block; the first list still holds it.
    EXPECT_TRUE(old->ref.deref());
    *second.append() = tag(6);
    // The 6 went into second's own block, so first must not see it.
    EXPECT_EQ(contents(first), (std::vector<std::intptr_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(contents(second), (std::vector<std::intptr_t>{0, 1, 2, 3, 4, 5, 6}));
    release(first);
    release(second);
}

TEST_F(BrixListTest, Detach2OfTheEmptyBlockGivesAnEmptyPrivateBlock) {
    BListData list;
    // Taken after the list was made, so its hold is included. detach2 must leave this number as it
    // is, although the list has moved to another block.
    const std::int32_t holds = BListData::shared_null.ref.load();
    BListData::Data* old = list.detach2();
    EXPECT_EQ(old, &BListData::shared_null);
    EXPECT_EQ(BListData::shared_null.ref.load(), holds);
    EXPECT_TRUE(list.isEmpty());
    // Gives up the list's former hold by hand. The library's own hold remains, so the answer is
    // true and there is nothing to dispose of.
    EXPECT_TRUE(old->ref.deref());
    *list.append() = tag(7);
    EXPECT_EQ(contents(list), (std::vector<std::intptr_t>{7}));
    release(list);
}

TEST_F(BrixListTest, EraseAnswersTheFollowingSlotAndTheEndForTheLast) {
    BListData list;
    makePrivate(list);
    for (std::intptr_t n = 0; n < 6; ++n) *list.append() = tag(n);

    // From 0 1 2 3 4 5 this takes out the 2, and the answer points at the 3 that now has index 2.
    void** next = list.erase(list.at(2));
    EXPECT_EQ(*next, tag(3));
    // The slot is looked up again after the erase. Either side of the gap may have been shifted,
    // so a slot pointer from before the call may be stale.
    EXPECT_EQ(next, list.at(2));
    next = list.erase(list.at(0));  // the front: the shift may go either way
    EXPECT_EQ(*next, tag(1));
    EXPECT_EQ(next, list.begin());
    // The list is now 1 3 4 5. Erasing the 5 leaves no following slot, so the answer must equal
    // the new end and may not be dereferenced.
    void** last = list.at(list.size() - 1);
    next = list.erase(last);
    EXPECT_EQ(next, list.end());
    EXPECT_EQ(contents(list), (std::vector<std::intptr_t>{1, 3, 4}));
    while (!list.isEmpty()) next = list.erase(list.begin());
    EXPECT_EQ(next, list.end());
    EXPECT_EQ(list.begin(), list.end());
    // end() names no slot. The block is private, so the range check is what refuses here.
    EXPECT_THROW(list.erase(list.end()), std::out_of_range);
    release(list);
}

TEST_F(BrixListTest, OutOfRangeSlotOperationsAreRefused) {
    BListData list;
    makePrivate(list);
    *list.append() = tag(1);
    *list.append() = tag(2);
    // The lambdas capture nothing, so they convert to plain function pointers and work on the list
    // passed in.
    struct Row {
        const char* what;
        void (*call)(BListData&);
    };
    // With two slots, insert takes 0 to 2 and remove takes 0 to 1, so 3 and 2 are the first
    // indexes refused. remove(1, 2) starts in range but would end at 3.
    const Row rows[] = {
        {"insert -1", [](BListData& l) { l.insert(-1); }},
        {"insert size+1", [](BListData& l) { l.insert(3); }},
        {"remove -1", [](BListData& l) { l.remove(-1); }},
        {"remove size", [](BListData& l) { l.remove(2); }},
        {"remove count past end", [](BListData& l) { l.remove(1, 2); }},
        {"remove negative count", [](BListData& l) { l.remove(0, -1); }},
    };
    for (const Row& row : rows) {
        EXPECT_THROW(row.call(list), std::out_of_range) << row.what;
        // Checked after every row: a refused call must not have moved or dropped a slot before
        // throwing.
        EXPECT_EQ(contents(list), (std::vector<std::intptr_t>{1, 2})) << row.what;
    }
    list.remove(0, 0);
    list.remove(2, 0);  // an empty range at the end is fine
    EXPECT_EQ(contents(list), (std::vector<std::intptr_t>{1, 2}));
    release(list);
}

TEST_F(BrixListTest, SlotOperationsMatchAReferenceModel) {
    // Random mix of every opening and closing operation, checked against a
    // deque after each step; long enough to grow, recentre and shrink often.
    std::mt19937 random(12345);
    BListData list;
    makePrivate(list);
    std::deque<std::intptr_t> model;
    std::intptr_t next = 1;
    for (int step = 0; step < 20000; ++step) {
        // The size before the step. It bounds the random indexes, and the cases that take slots
        // out do nothing while it is 0, which also avoids a remainder by zero.
        const int n = static_cast<int>(model.size());
        switch (random() % 6) {
        // The slot is filled before next is raised in the model's push, so both sides get the same
        // number, and no number is used twice.
        case 0: *list.append() = tag(next); model.push_back(next++); break;
        case 1: *list.prepend() = tag(next); model.push_front(next++); break;
        case 2: {
            // There are n + 1 places to insert at, 0 to n, where n means after the last slot.
            const int i = static_cast<int>(random() % static_cast<unsigned>(n + 1));
            *list.insert(i) = tag(next);
            model.insert(model.begin() + i, next++);
            break;
        }
        case 3:
            if (n > 0) {
                const int i = static_cast<int>(random() % static_cast<unsigned>(n));
                list.remove(i);
                model.erase(model.begin() + i);
            }
            break;
        case 4:
            if (n > 0) {
                const int i = static_cast<int>(random() % static_cast<unsigned>(n));
                // The count runs from 0 to n - i, so the range may be empty and may reach the end
                // but not pass it. With n = 5 and i = 3 it is 0, 1 or 2.
                const int count = static_cast<int>(random() % static_cast<unsigned>(n - i + 1));
                list.remove(i, count);
                model.erase(model.begin() + i, model.begin() + i + count);
            }
            break;
        case 5:
            if (n > 0) {
                const int i = static_cast<int>(random() % static_cast<unsigned>(n));
                void** after = list.erase(list.at(i));
                model.erase(model.begin() + i);
                ASSERT_EQ(after, list.at(i));
                // When the last slot was erased the answer is the end, which must not be read.
                if (i < static_cast<int>(model.size())) {
                    ASSERT_EQ(*after, tag(model[static_cast<std::size_t>(i)]));
                }
            }
            break;
        }
        ASSERT_EQ(list.size(), static_cast<std::int32_t>(model.size())) << "step " << step;
        // The used slots must stay inside the block: 0 <= begin and end <= alloc, however often it
        // was grown or recentred.
        ASSERT_LE(list.d->end, list.d->alloc);
        ASSERT_GE(list.d->begin, 0);
    }
    // Inside the loop the size, the bounds and the slot after an erase are checked; the whole
    // order is compared once, here.
    EXPECT_EQ(contents(list), std::vector<std::intptr_t>(model.begin(), model.end()));
    release(list);
}

TEST_F(BrixListTest, ManyPushesAtBothEndsKeepOrder) {
    BListData list;
    makePrivate(list);
    // The back receives kN, kN + 1 and so on, the front kN - 1 down to 0, so in the end slot i
    // holds i. With kN = 3 the list grows from 2 3 to 1 2 3 4 to 0 1 2 3 4 5.
    constexpr std::intptr_t kN = 100000;
    for (std::intptr_t n = 0; n < kN; ++n) {
        *list.append() = tag(kN + n);
        *list.prepend() = tag(kN - 1 - n);
    }
    ASSERT_EQ(list.size(), 2 * kN);
    for (std::int32_t i = 0; i < list.size(); ++i) ASSERT_EQ(*list.at(i), tag(i)) << i;
    // Amortised growth: the block is not much larger than needed.
    EXPECT_LE(list.d->alloc, 4 * list.size());
    release(list);
}

TEST_F(BrixListTest, SharableFlagBelongsToThePrivateBlock) {
    BListData list;
    makePrivate(list);
    EXPECT_TRUE(list.isSharable());
    list.setSharable(false);
    EXPECT_FALSE(list.isSharable());
    // The flag was cleared in the list's own block, so the common empty block must still be
    // sharable.
    EXPECT_TRUE(BListData::shared_null.sharable);
    release(list);
}

} // namespace
