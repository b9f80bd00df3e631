// bench/include/registration_fixtures.h - the class infos the start-up
// benchmarks register beside the module's own: classes that register
// nothing, classes that register bare host method records, and a package
// stand-in that keeps what it is given (to count what the module registers
// without the host).
#pragma once

#include <q7r_bx/core/core.h>

#include <vplx/vplx.h>

#include <cstddef>
#include <vector>

namespace q7rbench {

/// A package being filled that keeps what it is given (the host's duplicate
/// and lookup bookkeeping left out).
class CapturingPackage : public vplx::PLXPackage {
public:
    ~CapturingPackage() {
        for (auto* c : classes) delete c;
        for (auto* f : functions) delete f;
    }
    const char* getName() const override { return "Q7R"; }
    void addClass(vplx::PLXClassInfo* info) override { classes.push_back(info); }
    void addFunction(vplx::PLXMethodInfo* method) override { functions.push_back(method); }
    std::vector<vplx::PLXClassInfo*> classes;
    std::vector<vplx::PLXMethodInfo*> functions;
};

/// The class being built, keeping its members.
class CapturingClass : public vplx::PLXClass {
public:
    ~CapturingClass() {
        for (auto* m : methods) delete m;
        for (auto* p : properties) delete p;
    }
    const char* getName() const override { return "Q7R.Bench"; }
    void addSuperclass(vplx::PLXNameID const&, bool, bool, bool) override {}
    void addMethod(vplx::PLXMethodInfo* method) override { methods.push_back(method); }
    void addProperty(vplx::PLXPropInfo* property) override { properties.push_back(property); }
    std::vector<vplx::PLXMethodInfo*> methods;
    std::vector<vplx::PLXPropInfo*> properties;
};

/// A class info that registers nothing.
class EmptyClass : public vplx::factory::VplxFactoryClassInfo {
public:
    explicit EmptyClass(const char* name = "Empty") : VplxFactoryClassInfo(name, "") {}
    void initializeClass(vplx::PLXClass*, const vplx::PLXClient*) override {}
};

/// A class info that registers `members` bare method records (one self input).
class BareClass : public vplx::factory::VplxFactoryClassInfo {
public:
    explicit BareClass(std::size_t members, const char* name = "Bare")
        : VplxFactoryClassInfo(name, ""), members_(members) {}
    void initializeClass(vplx::PLXClass* cls, const vplx::PLXClient*) override {
        const char* types[] = {"Q7R.Bench"};
        for (std::size_t i = 0; i < members_; ++i) {
            auto* m = new vplx::factory::impl::MethodImpl("bare", vplx::factory::MethodAttributes(), "");
            vplx::factory::impl::Invoker::createSignatureFromList("", "void", types, 1, m->signature());
            cls->addMethod(m);
        }
    }

private:
    std::size_t members_;
};

/// Initialises every class info of the package outside the host; answers the
/// number of members (methods and properties) they registered.
inline std::size_t initializeEveryClass(CapturingPackage& package) {
    std::size_t members = 0;
    for (vplx::PLXClassInfo* info : package.classes) {
        CapturingClass cls;
        info->initializeClass(&cls, vplx::PLXClient::host());
        members += cls.methods.size() + cls.properties.size();
    }
    return members;
}

/// What one initialisation of the module's package registers.
struct ModuleRegistrations {
    long infos = 0;          ///< class infos and package functions
    long classes = 0;
    std::size_t members = 0; ///< methods and properties of every class, and the functions
};

inline const ModuleRegistrations& moduleRegistrations() {
    static const ModuleRegistrations counts = [] {
        Q7R::initialize();
        CapturingPackage package;
        Q7R::bx::Q7RStaticInitializePackage(&package);
        ModuleRegistrations r;
        r.classes = static_cast<long>(package.classes.size());
        r.infos = static_cast<long>(package.classes.size() + package.functions.size());
        r.members = initializeEveryClass(package) + package.functions.size();
        return r;
    }();
    return counts;
}

/// Bare members of class i of n when `members` are spread over n classes.
inline std::size_t bareShare(std::size_t members, long n, long i) {
    const auto classes = static_cast<std::size_t>(n);
    return members / classes + (static_cast<std::size_t>(i) < members % classes);
}

} // namespace q7rbench
