// tests/services/support.h - shared frame of the service-class tests that
// drive the module through the host: the module loaded once per process as
// the host loads it, a fixture requiring every live counter back at its
// baseline after each test (failing calls included), and small host helpers.
#pragma once

#include <q7r_bx/core/core.h>

#include <vplx/host_api.h>
#include <zr/live_counts.h>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace q7r_bx_services_test {

class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        static const bool loaded = [] {
            if (!vplx::host::loadModule(Q7R_BX_MODULE)) ADD_FAILURE() << vplx::host::lastError();
            vplx::host::PackageDesc package;  // every class initialised before the first count
            if (!vplx::host::describePackage("Q7R", &package)) ADD_FAILURE() << vplx::host::lastError();
            return true;
        }();
        (void)loaded;
        before_ = zr::liveCountsSnapshot();
    }
    /// Call after the test's own clean-up.
    void checkBalance() {
        EXPECT_EQ(zr::liveCountsDiff(before_, zr::liveCountsSnapshot()), "") << "live objects left behind";
    }

    /// Deletes the host object `v` holds (unless deleted already) and drops it.
    static void deleteHostObject(vplx::host::Value& v) {
        if (v && v.isObject() && !v.object(0)->isDeleted()) {
            EXPECT_TRUE(vplx::host::deleteObject(v.get()));
        }
        v = vplx::host::Value();
    }
    /// The host object of `ref` under its own dynamic class name.
    template <class Ref>
    static vplx::host::Value announce(const Ref& ref) {
        vplx::Slot slot;
        Q7R::bx::objectToHostByDynamicName(ref, slot);
        return vplx::host::Value(slot.array());
    }

private:
    std::map<std::string, long> before_;
};

} // namespace q7r_bx_services_test
