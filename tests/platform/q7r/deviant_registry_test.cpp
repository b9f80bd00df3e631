// tests/platform/q7r/deviant_registry_test.cpp - host handles per (object,
// deviant, mutability).
#include "live_counts_fixture.h"

#include <utility>

namespace {

// A handle is an opaque pointer here: getId turns an object, a deviant and a mutability flag into
// one, and getVariantInfo and isImmutableHandle translate it back. An entry ends through retract,
// called directly or brought about by the object's death, and from then on the old pointer must
// answer null.
class DeviantRegistryTest : public LiveCountsTest {};

TEST_F(DeviantRegistryTest, OneHandlePerTripleAndRoundTrip) {
    Q7R::Model model = Q7R::createModel();
    Q7R::Deviant root = model.getDeviant();
    Q7R::Deviant other = model.createDeviantWithName("other").getDeviant();
    Q7R::Class a = model.create<Q7R::Class>();
    Q7R::Class b = model.create<Q7R::Class>();
    // The registry works on bare implementation pointers, so a and b stay in scope for the whole
    // test to keep both objects alive.
    Q7R::ReferenceCountingIntf* ra = a.getImpl();
    Q7R::ReferenceCountingIntf* rb = b.getImpl();

    struct Row {
        Q7R::ReferenceCountingIntf* object;
        Q7R::Deviant deviant;
        bool immutable;
    };
    // Rows 0 to 3 belong to ra and rows 4 and 5 to rb; the checks after the retraction pick
    // handles by these indices, so a new row must not shift them.
    const Row rows[] = {{ra, root, false}, {ra, root, true}, {ra, other, false}, {ra, other, true},
                        {rb, root, false}, {rb, root, true}};
    std::vector<void*> handles;
    for (const Row& r : rows) {
        void* h = Q7R::DeviantRegistry::getId(r.object, r.deviant, r.immutable);
        ASSERT_NE(nullptr, h);
        EXPECT_EQ(h, Q7R::DeviantRegistry::getId(r.object, r.deviant, r.immutable));  // stable
        auto info = Q7R::DeviantRegistry::getVariantInfo(h);
        EXPECT_EQ(r.object, info.first);
        EXPECT_EQ(r.deviant, info.second);
        EXPECT_EQ(r.immutable, Q7R::DeviantRegistry::isImmutableHandle(h));
        for (void* earlier : handles) EXPECT_NE(earlier, h);  // every triple its own handle
        handles.push_back(h);
    }
    EXPECT_EQ(nullptr, Q7R::DeviantRegistry::getId(nullptr, root, false));
    auto none = Q7R::DeviantRegistry::getVariantInfo(nullptr);
    EXPECT_EQ(nullptr, none.first);
    // The address of a local int is a non-null pointer that getId did not hand out, so the lookup
    // has to miss instead of reading it as a record.
    int notAHandle = 0;
    EXPECT_EQ(nullptr, Q7R::DeviantRegistry::getVariantInfo(&notAHandle).first);

    // Retracting one object forgets exactly its handles.
    Q7R::DeviantRegistry::retract(ra);
    for (std::size_t i = 0; i < 4; ++i) {
        auto info = Q7R::DeviantRegistry::getVariantInfo(handles[i]);
        EXPECT_EQ(nullptr, info.first);
        EXPECT_TRUE(info.second.isNull());
    }
    // Handle 4 is {rb, root, false}, which shares its deviant and mutability with the forgotten
    // handle 0 and differs from it in the object alone.
    EXPECT_EQ(rb, Q7R::DeviantRegistry::getVariantInfo(handles[4]).first);
}

// Lookups that alternate between two handles (an iterator and the end it is
// compared with) are answered from what was last found live; a handle
// retracted meanwhile is not, wherever it stood in that order.
TEST_F(DeviantRegistryTest, RetractedHandleIsForgottenAfterAlternatingLookups) {
    for (bool retractedLookedUpLast : {false, true}) {
        SCOPED_TRACE(retractedLookedUpLast ? "retracted handle looked up last" : "retracted handle looked up first");
        Q7R::Model model = Q7R::createModel();
        const Q7R::Deviant other = model.createDeviantWithName("other").getDeviant();
        Q7R::Class gone = model.create<Q7R::Class>();
        Q7R::Class kept = model.create<Q7R::Class>();
        // The second deviant's handles are records of their own, freed on
        // retraction (a stale read is one of freed memory).
        Q7R::DeviantRegistry::getId(gone.getImpl(), gone.getDeviant(), false);
        void* goneHandle = Q7R::DeviantRegistry::getId(gone.getImpl(), other, false);
        void* keptHandle = Q7R::DeviantRegistry::getId(kept.getImpl(), other, false);
        void* order[2] = {goneHandle, keptHandle};
        if (retractedLookedUpLast) std::swap(order[0], order[1]);
        // Two rounds give the sequence gone, kept, gone, kept, or the reverse after the swap, so
        // both handles have been found live repeatedly before the retraction.
        for (int round = 0; round < 2; ++round)
            for (void* h : order) ASSERT_NE(nullptr, Q7R::DeviantRegistry::getVariantInfo(h).first);

        Q7R::DeviantRegistry::retract(gone.getImpl());
        EXPECT_EQ(nullptr, Q7R::DeviantRegistry::getVariantInfo(goneHandle).first);
        EXPECT_FALSE(Q7R::DeviantRegistry::isImmutableHandle(goneHandle));
        EXPECT_EQ(kept.getImpl(), Q7R::DeviantRegistry::getVariantInfo(keptHandle).first);
        // Asked once more after a hit on keptHandle, because a successful lookup in between must
        // not bring the retracted handle back.
        EXPECT_EQ(nullptr, Q7R::DeviantRegistry::getVariantInfo(goneHandle).first);
    }
}

TEST_F(DeviantRegistryTest, DyingObjectRetractsItself) {
    // The registry may already hold entries, so the test compares against this starting size
    // instead of a fixed number.
    const std::size_t before = Q7R::DeviantRegistry::size();
    void* handle = nullptr;
    {
        Q7R::Model model = Q7R::createModel();
        Q7R::Class c = model.create<Q7R::Class>();
        handle = Q7R::DeviantRegistry::getId(c.getImpl(), c.getDeviant(), false);
        EXPECT_EQ(before + 1, Q7R::DeviantRegistry::size());
    }
    // Nothing called retract here; leaving the block destroyed the model and the class, and that
    // alone removed the entry.
    EXPECT_EQ(before, Q7R::DeviantRegistry::size());
    EXPECT_EQ(nullptr, Q7R::DeviantRegistry::getVariantInfo(handle).first);
}

} // namespace
