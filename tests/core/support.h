// tests/core/support.h - shared frame of the core tests: a fixture that
// requires every live counter to be back where it was after each test, and
// small host helpers.
#pragma once

#include <q7r_bx/core/core.h>
#include <q7r_bx/services/model_listeners.h>

#include <vplx/host_api.h>
#include <zr/live_counts.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace q7r_bx_test {

/// Snapshots the live counters before a test and requires them unchanged
/// afterwards (failing calls included).
class LiveCountsTest : public ::testing::Test {
protected:
    void SetUp() override { before_ = zr::liveCountsSnapshot(); }
    void TearDown() override {
        const std::string diff = zr::liveCountsDiff(before_, zr::liveCountsSnapshot());
        EXPECT_EQ(diff, "") << "live objects left behind";
    }

private:
    std::map<std::string, long> before_;
};

/// The host object held by element 0 of an array (borrowed).
inline vplx::PLXInterface* hostObjectOf(const vplx::host::Value& v) { return v.object(0); }

/// A Value of one host object announced for `ref` under its dynamic name.
template <class Ref>
vplx::host::Value announce(Ref ref) {
    vplx::Slot out;
    if constexpr (Ref::kIsMutable)
        Q7R::bx::objectToHostByDynamicName(std::move(ref), out);
    else
        Q7R::bx::immutableObjectToHostByDynamicName(std::move(ref), out);
    return vplx::host::Value(out.array());
}

/// Gives back what a host object of a class that no package registers yet
/// holds (no class info is there to do it when the host deletes it): the
/// same release the class metadata performs.
inline void releaseUnregistered(const vplx::host::Value& v) {
    struct Release : Q7R::bx::ClassMetaData {
        Release() : ClassMetaData("Release", "") {}
        void initializeClass(vplx::PLXClass*, const vplx::PLXClient*) override {}
    };
    vplx::PLXInterface* object = v.object(0);
    if (object == nullptr) return;
    Release().releaseInstance(nullptr, object->getHandle("Q7R.Object"));
}

} // namespace q7r_bx_test
