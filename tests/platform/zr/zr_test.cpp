// tests/platform/zr/zr_test.cpp - zr memory blocks, captured console output,
// the log-level base and the live counters.
#include <gtest/gtest.h>

#include <zr/zr.h>

namespace {

TEST(ZrMemory, BlocksAreCountedUntilFreed) {
    long before = zr::liveBlocks();
    void* a = zrMalloc(16);
    void* b = zrMalloc(0);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(zr::liveBlocks(), before + 2);
    zrFree(a);
    zrFree(b);
    zrFree(nullptr);
    EXPECT_EQ(zr::liveBlocks(), before);
}

TEST(ZrPrintf, CapturesNestAndRestore) {
    zr::PrintCapture outer;
    zrPrintf("%s\n", "Warning");
    {
        zr::PrintCapture inner;
        EXPECT_EQ(zrPrintf("%d-%s", 7, "x"), 3);
        EXPECT_EQ(inner.text(), "7-x");
    }
    zrPrintf("%s\n", "Off");
    EXPECT_EQ(outer.text(), "Warning\nOff\n");
}

TEST(Level, OrdersBySeverity) {
    Tolvane::System::Level info(64), error(192), copy(info);
    EXPECT_TRUE(info < error);
    EXPECT_TRUE(error >= info);
    EXPECT_EQ(copy, info);
    EXPECT_EQ(copy.severity(), 64);
    EXPECT_EQ(Tolvane::System::Level().severity(), 0);
}

TEST(LiveCounter, SnapshotsAndDiffsByName) {
    static zr::LiveCounter a("test.zr.a"), a2("test.zr.a");
    auto before = zr::liveCountsSnapshot();
    a.inc();
    a2.inc();
    auto after = zr::liveCountsSnapshot();
    EXPECT_EQ(after["test.zr.a"], before["test.zr.a"] + 2);
    EXPECT_EQ(zr::liveCountsDiff(before, after), "test.zr.a: 0 -> 2\n");
    a.dec();
    a2.dec();
    EXPECT_EQ(zr::liveCountsDiff(before, zr::liveCountsSnapshot()), "");
}

} // namespace
