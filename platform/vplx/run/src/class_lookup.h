// platform/vplx/run/src/class_lookup.h - the runner's view of the host's
// classes: member lookup along the superclass chain and the choice of an
// overload, mirrored from the host's own dispatch so that the runner knows
// the declared input types before it converts literals.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <vplx/host_api.h>

#include "script_value.h"

namespace vplx::run {

/// A method chosen for one call.
struct ChosenMethod {
    std::string definingClass;     // the class that registers the name
    int overload = 0;              // index among its same-named methods
    const host::MethodDesc* desc = nullptr;
};

/// A property found along the chain.
struct FoundProperty {
    std::string definingClass;
    const host::PropertyDesc* desc = nullptr;
};

class ClassLookup {
public:
    /// The class description (initialising the class); null when the host
    /// does not know the class or cannot initialise it (host::lastError()).
    const host::ClassDesc* describe(const std::string& className);

    /// The nearest class (the class itself, then its superclasses depth first
    /// in registration order) that registers a method of that name, with its
    /// same-named methods; empty when none does.
    std::vector<ChosenMethod> candidates(const std::string& className, const std::string& method);
    std::optional<FoundProperty> property(const std::string& className, const std::string& name);

    /// Whether an object of objectClass may stand where declared is expected:
    /// the same class, a subclass, or the package root "<P>.Object".
    bool fits(const std::string& objectClass, const std::string& declared);

    /// Picks among candidates by input count (a variable-input signature takes
    /// at least its declared count), then prefers the first whose inputs all
    /// fit their declared kinds (objects by class); otherwise the first by
    /// count. A static candidate is matched against staticInputs, an instance
    /// one against instanceInputs (the object first). None when no candidate
    /// takes that many inputs.
    std::optional<ChosenMethod> choose(const std::vector<ChosenMethod>& candidates,
                                       const std::vector<const Value*>& instanceInputs,
                                       const std::vector<const Value*>& staticInputs);

private:
    const host::ClassDesc* findDefining(const std::string& className, const std::string& member,
                                        bool isMethod, std::vector<std::string>& visiting);
    bool inputFits(const Value& value, const std::string& declared);

    std::map<std::string, host::ClassDesc> classes_;
};

/// The methods named name among methods (registered by owner), with their
/// overload indices.
std::vector<ChosenMethod> sameNamedMethods(const std::string& owner, const std::vector<host::MethodDesc>& methods,
                                           const std::string& name);

/// Package functions as candidates (definingClass is the package name).
std::vector<ChosenMethod> functionCandidates(const host::PackageDesc& package, const std::string& function);

}  // namespace vplx::run
