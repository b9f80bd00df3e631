// core/include/q7rbx/package.h - the package "Q7R": its package object, its
// static initialisation (one table of class registrations, "MetaPackage",
// then the service steps), the package functions and the change-listener
// registrations.
//
// How a directory fills its row: define, in namespace Q7R::bx, the function
// its row names (registration_rows.def / service_rows.def), with exactly the
// declared signature, and add the source to the module with
// target_sources(q7r_bx PRIVATE ...). Until then the row's entry is null and
// registers nothing.
#pragma once

#include <q7r/q7r.h>
#include <vplx/vplx.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace Q7R {
namespace bx {

using RegistrationFunction = void (*)(vplx::PLXPackage* package);

#define Q7RBX_DECLARE_ROW(Number, Function, Subsystem) void Function(vplx::PLXPackage* package);
#define Q7RBX_REGISTRATION Q7RBX_DECLARE_ROW
#include <q7rbx/registration_rows.def>
#define Q7RBX_SERVICE_STEP Q7RBX_DECLARE_ROW
#include <q7rbx/service_rows.def>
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
// Change listeners

enum class ModelListenerKind : int { Observer = 0, Validator = 1, Modifier = 2 };
inline constexpr int kModelListenerKinds = 3;

/// What the change report class of the service classes gives the core.
class ReportOfChangesHooks {
public:
    /// The "ReportOfChanges" class info (made once; the host owns it once added).
    virtual vplx::PLXClassInfo* classInfo() = 0;
    /// Makes one listener holder of the kind that refers to the report class
    /// and registers it with the model's deviant (which then owns it).
    virtual void registerHolder(ModelListenerKind kind, const Model& model) = 0;

protected:
    ~ReportOfChangesHooks() = default;
};

/// Defined by the service classes; answers the one ReportOfChanges class
/// (made on the first call). Until defined, the change-listener functions
/// are not registered.
ReportOfChangesHooks* reportOfChangesHooks();

/// The host function names per model and kind, with the one-holder rule: a
/// model registered again for the same kind keeps its one holder and only
/// its name changes.
class ModelListenerRegistry {
public:
    using HolderMaker = void (*)(void* context, ModelListenerKind kind, const Model& model);

    /// Records `name` for (kind, model); for a model not yet registered in
    /// that kind, first has `makeHolder` register a holder (when that raises,
    /// nothing is recorded).
    void registerListener(ModelListenerKind kind, const Model& model, const std::string& name,
                          HolderMaker makeHolder, void* context);
    /// The recorded name, or null.
    const std::string* functionName(ModelListenerKind kind, const ImmutableModel& model) const;
    std::size_t size(ModelListenerKind kind) const;
    void clear();

private:
    struct Key {
        const void* object;
        Deviant::Id deviant;
        bool operator<(const Key& other) const {
            return object != other.object ? std::less<const void*>()(object, other.object) : deviant < other.deviant;
        }
    };
    struct Entry {
        Model model;  // keeps the model alive while a holder may call back
        std::string name;
    };
    static Key keyOf(const ImmutableModel& model);
    std::map<Key, Entry> maps_[kModelListenerKinds];
};

/// The registry the three package functions fill (module-wide).
ModelListenerRegistry& modelListeners();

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
