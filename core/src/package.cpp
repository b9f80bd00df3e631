// core/src/package.cpp - the module entry points, the package object and the
// package's static initialisation over the two registration tables.
#include <q7r_bx/core/package.h>

#include <q7r_bx/core/invoke.h>
#include <q7r_bx/core/registration.h>

#include <set>
#include <string_view>

namespace Q7R {
namespace bx {

// Rows whose directory is not built yet resolve to null: the table entry
// then registers nothing.
#define Q7RBX_WEAK_ROW(Number, Function, Subsystem) \
    __attribute__((weak)) void Function(vplx::PLXPackage* package);
#define Q7RBX_REGISTRATION Q7RBX_WEAK_ROW
#include <q7r_bx/core/registration_rows.def>
#define Q7RBX_SERVICE_STEP Q7RBX_WEAK_ROW
#include <q7r_bx/core/service_rows.def>
#undef Q7RBX_WEAK_ROW

namespace {

// The same row lists are expanded a second time, now into data: the number, the function's name as
// text, the subsystem and the address, which is null for a weak function without a definition.
#define Q7RBX_ROW(Number, Function, Subsystem) {Number, #Function, Subsystem, &Function},
const RegistrationRow kClassRegistrations[] = {
#define Q7RBX_REGISTRATION Q7RBX_ROW
#include <q7r_bx/core/registration_rows.def>
};
const RegistrationRow kServiceSteps[] = {
#define Q7RBX_SERVICE_STEP Q7RBX_ROW
#include <q7r_bx/core/service_rows.def>
};
#undef Q7RBX_ROW

// Row numbers document the order; a row moved or lost breaks this.
static_assert(sizeof(kClassRegistrations) / sizeof(RegistrationRow) == 57, "57 class registrations");
static_assert(sizeof(kServiceSteps) / sizeof(RegistrationRow) == 18, "18 service steps");

// Runs the rows strictly in table order, so moving a row in a .def file changes when its
// registration happens.
void runAll(const RegistrationTable& table, vplx::PLXPackage* package) {
    for (std::size_t i = 0; i < table.count; ++i)
        if (table.rows[i].function != nullptr) table.rows[i].function(package);
}

// ---- module statics (the entry points' contract: plain bytes) ----
unsigned char moduleInitialized = 0;
unsigned char moduleTerminated = 0;
// Both counters grow only behind the guard in initializeModule, so neither gets past 1.
int gLibraryInitializations = 0;
int gPackagesRegistered = 0;

/// The function list: zero words the module never writes.
const void* const kFunctionList[4] = {};
// The first field is the very array that functionList() returns, so both queries lead to the same
// list.
const Q7rbxModuleRecord kModuleRecord = {kFunctionList, 0x15D15F96u, 0x4A5B9200u, 0u};

} // namespace

RegistrationTable classRegistrations() noexcept {
    return {kClassRegistrations, sizeof(kClassRegistrations) / sizeof(RegistrationRow)};
}
RegistrationTable serviceSteps() noexcept {
    return {kServiceSteps, sizeof(kServiceSteps) / sizeof(RegistrationRow)};
}

// Class registrations run first, then the MetaPackage function, then the service steps. Rows in
// the service table can therefore count on the class rows having run.
void Q7RStaticInitializePackage(vplx::PLXPackage* package) {
    runAll(classRegistrations(), package);
    addFunction(package, "MetaPackage", &::Q7R::MetaPackage);
    registerServiceClasses(package);
}

void registerServiceClasses(vplx::PLXPackage* package) { runAll(serviceSteps(), package); }

// Looks the name up by content, not by address; null gives false. The set holds views of string
// literals, which live as long as the process.
bool rowNotBuiltYet(const char* function) noexcept {
    static const std::set<std::string_view> kNotBuilt = {
#define Q7RBX_NOT_BUILT(Function) #Function,
#include <q7r_bx/core/rows_not_built.def>
    };
    return function != nullptr && kNotBuilt.count(function) != 0;
}

Q7RPackageWrapper::~Q7RPackageWrapper() = default;

const char* Q7RPackageWrapper::getName() const { return "Q7R"; }

// The package is filled here, not in initializeModule, which only creates the wrapper and hands it
// to addPackage.
void Q7RPackageWrapper::initializePackage(vplx::PLXPackage* package) { Q7RStaticInitializePackage(package); }

namespace detail {
int libraryInitializations() noexcept { return gLibraryInitializations; }
int packagesRegistered() noexcept { return gPackagesRegistered; }

void initializeModule() {
    if (moduleInitialized != 0) return;
    // Set before the work starts, so a second call, even one made during the steps below, returns
    // at once and the package is added only once.
    moduleInitialized = 1;
    ++gLibraryInitializations;
    (void)::Q7R::initialize();
    ++gPackagesRegistered;
    // No pointer to the wrapper is kept here, and nothing in this module deletes it.
    vplx::PLXPackage::addPackage(new Q7RPackageWrapper());
}

// Returns the flag as it was before the call: 0 the first time, 1 from then on. It leaves
// moduleInitialized alone, so a later initializeModule call still does nothing.
unsigned char terminateModule() noexcept {
    const unsigned char previous = moduleTerminated;
    moduleTerminated = 1;
    return previous;
}

const void* functionList() noexcept { return kFunctionList; }
const Q7rbxModuleRecord* moduleRecord() noexcept { return &kModuleRecord; }
} // namespace detail

} // namespace bx
} // namespace Q7R

extern "C" {
// The entry points have C linkage and default visibility, so they can be found by their plain
// names, each ending in the module name.
__attribute__((visibility("default"))) void VQInitialize_q7r_bx() { Q7R::bx::detail::initializeModule(); }
__attribute__((visibility("default"))) unsigned char VQTerminate_q7r_bx() {
    return Q7R::bx::detail::terminateModule();
}
__attribute__((visibility("default"))) const void* QueryVQFcns_q7r_bx() { return Q7R::bx::detail::functionList(); }
__attribute__((visibility("default"))) const Q7rbxModuleRecord* QueryVQFcnTable_q7r_bx() {
    return Q7R::bx::detail::moduleRecord();
}
}
