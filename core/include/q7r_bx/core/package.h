// core/include/q7r_bx/core/package.h - the package "Q7R": its package object and
// the module's entry points. The registration rows the package runs are
// declared apart, in q7r_bx/core/registration.h.
#pragma once

#include <vplx/vplx.h>

#include <cstdint>

namespace Q7R {
namespace bx {

/// The package object: answers "Q7R" and initialises the package with
/// Q7RStaticInitializePackage; everything else is the host base's.
class Q7RPackageWrapper : public vplx::PLXPackageInfo {
public:
    Q7RPackageWrapper() = default;
    ~Q7RPackageWrapper() override;
    const char* getName() const override;
    void initializePackage(vplx::PLXPackage* package) override;
};

// ---------------------------------------------------------------------------
// Diagnostics for tests

namespace detail {
/// How many times VQInitialize_q7r_bx called Q7R::initialize.
int libraryInitializations() noexcept;
/// How many package objects VQInitialize_q7r_bx handed to the host.
int packagesRegistered() noexcept;
} // namespace detail

} // namespace bx
} // namespace Q7R

/// The four-word module record the host reads: the function list's address,
/// the module number, the time stamp (seconds since 1970) and a reserved 0.
struct Q7rbxModuleRecord {
    const void* functionList;
    std::uint64_t moduleNumber;
    std::uint64_t timeStamp;
    std::uint64_t reserved;
};

extern "C" {
/// The module's entry points, looked up by name by the host.
/// Once only: Q7R::initialize, then one package object to the host.
void VQInitialize_q7r_bx();
/// Marks the module terminated; answers the previous mark (0, then 1).
unsigned char VQTerminate_q7r_bx();
/// The module's function list (all zero: no functions of its own).
const void* QueryVQFcns_q7r_bx();
const Q7rbxModuleRecord* QueryVQFcnTable_q7r_bx();
}
