// bench/core_bench.cpp - the binding core's two speed goals, each against a
// baseline measured in the same run:
// - a reference-property getter called through the host stand-in (arrays
//   in, method resolved once, handle lookup, library call, result announced)
//   against the same conversions and library call made directly, for
//   10^3 .. 10^5 bound objects;
// - the package initialisation plus initializeClass of every class info it
//   registers, against registering and initialising the same number of
//   empty class infos, and against as many class infos registering as many
//   bare host method records.
// - the from-host handle lookup under a class name interned once, against
//   interning the name's text on every call.
// Prints the ratio of each pair per size.
#include <q7r_bx/core/core.h>

#include <vplx/host_api.h>

#include "ratio_reporter.h"
#include "registration_fixtures.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using vplx::host::Value;

const Q7R::IntrospectiveMethods* const kTable = &Q7R::NSInterface::PropertyIntf::sIntrospectiveMethods;
constexpr std::uint32_t kClassIndex = 6;

class BenchClass : public Q7R::bx::ClassMetaData {
public:
    using Init = void (*)(vplx::PLXClass*, const vplx::PLXClient*);
    BenchClass(const char* name, Init init) : ClassMetaData(name, ""), init_(init) {}
    void initializeClass(vplx::PLXClass* cls, const vplx::PLXClient* client) override { init_(cls, client); }

private:
    Init init_;
};

class BenchPackage : public vplx::PLXPackageInfo {
public:
    const char* getName() const override { return "Q7R"; }
    void initializePackage(vplx::PLXPackage* package) override {
        package->addClass(new BenchClass("Object", [](vplx::PLXClass*, const vplx::PLXClient*) {}));
        package->addClass(new BenchClass("ClassObject", [](vplx::PLXClass* cls, const vplx::PLXClient*) {
            cls->addSuperclass("Q7R.Object", true, false, true);
        }));
        // The result's class: its info gives the result's reference back when
        // the host deletes the result.
        package->addClass(new BenchClass("Class", [](vplx::PLXClass* cls, const vplx::PLXClient*) {
            cls->addSuperclass("Q7R.ClassObject", true, false, true);
        }));
        package->addClass(new BenchClass("Property", [](vplx::PLXClass* cls, const vplx::PLXClient* client) {
            cls->addSuperclass("Q7R.ClassObject", true, false, true);
            Q7R::bx::Q7rbxFactoryBase(cls, client)
                .addGetMethod("getClass", "Q7R.Property", kTable, kClassIndex, "Q7R.Class", false,
                              Q7R::bx::methodFlagDefining());
        }));
    }
};

/// n properties of one model, each pointing at one class, held by the host.
struct Population {
    Q7R::Model model;
    std::vector<Value> hosts;
};

Population& population(long n) {
    static std::map<long, std::unique_ptr<Population>> all;
    static bool ready = [] {
        Q7R::initialize();
        vplx::PLXPackage::addPackage(new BenchPackage());
        vplx::host::ClassDesc desc;
        if (!vplx::host::describeClass("Q7R.Property", &desc)) {
            std::fprintf(stderr, "%s\n", vplx::host::lastError().c_str());
            std::exit(1);
        }
        return true;
    }();
    (void)ready;
    auto& slot = all[n];
    if (!slot) {
        slot = std::make_unique<Population>();
        slot->model = Q7R::createModel();
        Q7R::Class target = slot->model.create<Q7R::Class>();
        for (long i = 0; i < n; ++i) {
            Q7R::Property p = slot->model.create<Q7R::Property>();
            p.setOrAdd("Class", Q7R::Object(target));
            vplx::Slot out;
            Q7R::bx::objectToHost(Q7R::Object(p), out, "Q7R.Property");
            slot->hosts.emplace_back(out.array());
        }
    }
    return *slot;
}

/// The host objects of a population of n, one after the other, round.
class Turns {
public:
    explicit Turns(long n) : hosts_(population(n).hosts) {}
    const Value& next() {
        const Value& v = hosts_[i_];
        i_ = (i_ + 1) % hosts_.size();
        return v;
    }

private:
    const std::vector<Value>& hosts_;
    std::size_t i_ = 0;
};

void BM_DirectGetter(benchmark::State& state) {
    Turns turns(state.range(0));
    for (auto _ : state) {
        vplx::PLXInterface* object = turns.next().object();
        Q7R::ClassObject self;
        Q7R::bx::referenceFromHost(self, *object, "Q7R.Object");
        Q7R::Object value = kTable->get(self.getImpl(), self.getDeviant(), kClassIndex);
        vplx::Slot out;
        Q7R::bx::objectToHostByDynamicName(std::move(value), out);
        qvArray* result = out.array();
        benchmark::DoNotOptimize(result);
        qvDestroyArray(result);
    }
}
BENCHMARK(BM_DirectGetter)->Arg(1000)->Arg(10000)->Arg(100000);

void BM_HostGetter(benchmark::State& state) {
    Turns turns(state.range(0));
    vplx::host::MethodHandle getter = vplx::host::findMethod("Q7R.Property", "getClass", 1);
    for (auto _ : state) {
        qvArray* object = turns.next().get();
        vplx::host::CallResult r = vplx::host::invoke(getter, {object});
        benchmark::DoNotOptimize(r.outputs.data());
    }
}
BENCHMARK(BM_HostGetter)->Arg(1000)->Arg(10000)->Arg(100000);

/// The from-host step alone: the handle lookup under a class name interned
/// once (what every conversion of the core does) against interning the text
/// on every call.
template <bool Interned>
void fromHostLookup(benchmark::State& state) {
    Turns turns(state.range(0));
    for (auto _ : state) {
        vplx::PLXInterface* object = turns.next().object();
        Q7R::ClassObject self;
        if constexpr (Interned)
            Q7R::bx::referenceFromHost(self, *object, Q7R::bx::detail::rootClassName());
        else
            Q7R::bx::referenceFromHost(self, *object, "Q7R.Object");
        benchmark::DoNotOptimize(self.getImpl());
    }
}
void BM_FromHostByText(benchmark::State& state) { fromHostLookup<false>(state); }
BENCHMARK(BM_FromHostByText)->Arg(1000)->Arg(100000);
void BM_FromHostInterned(benchmark::State& state) { fromHostLookup<true>(state); }
BENCHMARK(BM_FromHostInterned)->Arg(1000)->Arg(100000);

// ---------------------------------------------------------------------------
// Package initialisation

using q7rbench::BareClass;
using q7rbench::CapturingPackage;
using q7rbench::EmptyClass;

/// Infos one package initialisation registers (classes and functions; the
/// baseline registers as many empty classes, at least one).
long infosPerInitialisation() { return q7rbench::moduleRegistrations().infos; }

/// One registration run per iteration: `fill` fills a fresh package, then
/// every class it got is initialised.
template <class Fill>
void runRegistration(benchmark::State& state, Fill fill) {
    std::size_t members = 0;
    for (auto _ : state) {
        CapturingPackage package;
        fill(package);
        members = q7rbench::initializeEveryClass(package) + package.functions.size();
        benchmark::DoNotOptimize(package.classes.data());
    }
    state.counters["infos"] = static_cast<double>(infosPerInitialisation());
    state.counters["members"] = static_cast<double>(members);
}

void BM_EmptyClassRegistration(benchmark::State& state) {
    runRegistration(state, [](CapturingPackage& package) {
        for (long i = 0; i < infosPerInitialisation(); ++i) package.addClass(new EmptyClass());
    });
}
BENCHMARK(BM_EmptyClassRegistration);

/// The same number of class infos as the package, registering as many bare
/// members in all: what the host's own records cost.
void BM_BareMemberRegistration(benchmark::State& state) {
    runRegistration(state, [](CapturingPackage& package) {
        const long n = infosPerInitialisation();
        const std::size_t members = q7rbench::moduleRegistrations().members;
        for (long i = 0; i < n; ++i) package.addClass(new BareClass(q7rbench::bareShare(members, n, i)));
    });
}
BENCHMARK(BM_BareMemberRegistration);

void BM_PackageInitialisation(benchmark::State& state) {
    runRegistration(state, [](CapturingPackage& package) { Q7R::bx::Q7RStaticInitializePackage(&package); });
}
BENCHMARK(BM_PackageInitialisation);

} // namespace

int main(int argc, char** argv) {
    return q7rbench::run(argc, argv, [](const q7rbench::RatioReporter& r) {
        r.printPairs("BM_HostGetter", "BM_DirectGetter");
        r.printPairs("BM_FromHostInterned", "BM_FromHostByText");
        r.printPairs("BM_PackageInitialisation", "BM_EmptyClassRegistration");
        r.printPairs("BM_PackageInitialisation", "BM_BareMemberRegistration");
    });
}
