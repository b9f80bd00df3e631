// core/include/q7r_bx/core/registration.h - the registration rows of the package
// "Q7R": one table of class registrations, "MetaPackage", then the service
// steps, and the list of rows not built yet.
//
// How a directory fills its row: define, in namespace Q7R::bx, the function
// its row names (registration_rows.def / service_rows.def), with exactly the
// declared signature, add the source to the module with
// target_sources(q7r_bx PRIVATE ...) and take the row off rows_not_built.def.
// A binding translation unit includes this header, not the entry points.
#pragma once

#include <vplx/vplx.h>

#include <cstddef>

namespace Q7R {
namespace bx {

using RegistrationFunction = void (*)(vplx::PLXPackage* package);

#define Q7RBX_DECLARE_ROW(Number, Function, Subsystem) void Function(vplx::PLXPackage* package);
#define Q7RBX_REGISTRATION Q7RBX_DECLARE_ROW
#include <q7r_bx/core/registration_rows.def>
#define Q7RBX_SERVICE_STEP Q7RBX_DECLARE_ROW
#include <q7r_bx/core/service_rows.def>
#undef Q7RBX_DECLARE_ROW

/// One entry of a registration sequence.
struct RegistrationRow {
    int number;                     ///< position, 1-based
    const char* name;               ///< the function's name
    int subsystem;                  ///< the subsystem that defines it
    RegistrationFunction function;  ///< null while that subsystem is not built
};

struct RegistrationTable {
    const RegistrationRow* rows;
    std::size_t count;
};

/// The class registrations, in the order the package receives them.
RegistrationTable classRegistrations() noexcept;
/// The steps of registerServiceClasses, in order.
RegistrationTable serviceSteps() noexcept;

/// Fills the package: every class registration of the table in order, then
/// the static function "MetaPackage", then registerServiceClasses.
void Q7RStaticInitializePackage(vplx::PLXPackage* package);
/// Every service step in order.
void registerServiceClasses(vplx::PLXPackage* package);

/// Whether `function` is named in rows_not_built.def (a row allowed to
/// register nothing).
bool rowNotBuiltYet(const char* function) noexcept;

} // namespace bx
} // namespace Q7R
