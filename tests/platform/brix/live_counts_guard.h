// tests/platform/brix/live_counts_guard.h - test fixture that requires every
// live counter (zr::LiveCounter, all layers) to be back at its value from
// before the case, failing paths included. Shared by the brix tests and the
// q7r value and sequence tests.
#pragma once

#include <zr/live_counts.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

class LiveCountsGuard : public ::testing::Test {
protected:
    void SetUp() override { before_ = zr::liveCountsSnapshot(); }
    void TearDown() override { EXPECT_EQ(zr::liveCountsDiff(before_, zr::liveCountsSnapshot()), ""); }
    /// How far counter `name` is above its value at the start of the case.
    long live(const char* name) const { return zr::liveCountsSnapshot()[name] - baseline(name); }
    long baseline(const char* name) const {
        auto it = before_.find(name);
        return it == before_.end() ? 0 : it->second;
    }

private:
    std::map<std::string, long> before_;
};
