// tests/services/support.h - shared frame of the service-class tests that
// drive the module through the host: the module loaded once per process as
// the host loads it, a fixture requiring every live counter back at its
// baseline after each test (failing calls included), and small host helpers.
#pragma once

#include <q7r_bx/core/core.h>

#include <vplx/host_api.h>
#include <zr/live_counts.h>

#include <gtest/gtest.h>

#include <exception>
#include <map>
#include <memory>
#include <string>
#include <vector>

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

namespace q7r_bx_services_test {

/// A host class being built that keeps the records a class info adds, to
/// call one of them directly (as the host would on an object it made).
class CapturingClass final : public vplx::PLXClass {
public:
    ~CapturingClass() {
        for (vplx::PLXMethodInfo* m : methods) delete m;
    }
    const char* getName() const override { return "Captured"; }
    void addSuperclass(vplx::PLXNameID const&, bool, bool, bool) override {}
    void addMethod(vplx::PLXMethodInfo* method) override { methods.push_back(method); }
    void addProperty(vplx::PLXPropInfo* property) override { delete property; }
    /// The first record named `name` that declares `inputCount` inputs.
    vplx::PLXMethodInfo* find(const char* name, std::size_t inputCount) const {
        for (vplx::PLXMethodInfo* m : methods) {
            std::unique_ptr<vplx::PLXMethodSignature> signature(m->getMethodSignature());
            if (std::string(m->getName()) == name && signature->numberOfInputs() == inputCount) return m;
        }
        return nullptr;
    }
    std::vector<vplx::PLXMethodInfo*> methods;
};

/// Calls a constructor record on a host object that exists already (output
/// 0), as the host does for an object it made; answers the error text, or ""
/// for none.
inline std::string constructInPlace(vplx::PLXMethodInfo* constructor, const vplx::host::Value& object,
                                    std::vector<qvArray*> inputs) {
    std::vector<vplx::Slot> slots(inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) slots[i].setArray(inputs[i]);
    vplx::Slot outputs[1];
    outputs[0].setArray(object.get());
    std::uint32_t count = 1;
    try {
        constructor->invoke(vplx::PLXClient::host(), &count, outputs, static_cast<std::uint32_t>(inputs.size()),
                            slots.data());
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

} // namespace q7r_bx_services_test
