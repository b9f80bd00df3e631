// bench/metaclasses_operation.cpp - host calls through the metaclass frame
// against the same library calls made directly, in one run: an Operation
// property get and set (method form and host-property form), an own
// operation ("isConsistentWith"), the generic value access of a class object
// ("getOne" by name and by meta-property) and a factory-base getter
// ("getOwner" of an element). Each frame case prints its ratio to its direct
// pair ("ratio Frame_X / Direct_X").
#include "frame_lookup.h"
#include "host_timing.h"
#include "ratio_reporter.h"

#include <q7r/q7r.h>
#include <q7r/testing.h>
#include <vplx/host_api.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using namespace vplx::host;

struct Fixture {
    Q7R::Model model;
    Q7R::Operation operation;
    Q7R::Operation other;
    Value host;
    Value otherHost;
    Value trueValue = Value::logical(true);
    // A namespace owning a package import, for the class object and element
    // calls.
    Q7R::Namespace owner;
    Q7R::Object owned;
    Value ownerHost;
    Value ownedHost;
    Value propertyName = Value::text("PackageImport");
    Value propertyHost;

    Fixture() {
        if (!loadModule(Q7R_BX_MODULE) || !initializePackage("Q7R")) {
            std::fprintf(stderr, "%s\n", lastError().c_str());
            std::exit(1);
        }
        model = Q7R::testing::makeModel();
        operation = Q7R::narrowCast<Q7R::Operation>(Q7R::testing::makeObject(model, "Operation"));
        other = Q7R::narrowCast<Q7R::Operation>(Q7R::testing::makeObject(model, "Operation"));
        host = Value(Q7R::testing::announce(operation));
        // Announced under the argument's declared class, so the frame finds it.
        otherHost = Value(vplx::factory::basic::BindingRegistry::announce(
            Q7R::DeviantRegistry::getId(other.getImpl(), other.getDeviant(), true), "Q7R.ImmutableRedefinableElement"));
        other.getImpl()->incRef();  // the binding's count, given back when the host deletes it
        owner = Q7R::narrowCast<Q7R::Namespace>(Q7R::testing::makeObject(model, "Namespace"));
        owned = Q7R::testing::makeObject(model, "PackageImport");
        owner.setOrAdd(Q7R::String("PackageImport"), owned);
        ownerHost = Value(Q7R::testing::announce(owner));
        ownedHost = Value(Q7R::testing::announce(owned));
        propertyHost = std::move(invoke("Q7R.NamespaceMetaProperty", "PackageImport", {}).outputs[0]);
    }
};

Fixture& fixture() {
    static Fixture* f = new Fixture();
    return *f;
}

/// The frame side: a resolved host call of Q7R.Operation.<method>.
void runFrameCall(benchmark::State& state, const char* method, const Args& inputs) {
    q7rbench::timeResolvedCall(state, "Q7R.Operation", method, inputs);
}

void BM_Direct_GetIsQuery(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) benchmark::DoNotOptimize(f.operation.isQuery().value());
}
BENCHMARK(BM_Direct_GetIsQuery);

void BM_Frame_GetIsQuery(benchmark::State& state) { runFrameCall(state, "isQuery", {fixture().host.get()}); }
BENCHMARK(BM_Frame_GetIsQuery);

void BM_Direct_PropertyGetIsQuery(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) benchmark::DoNotOptimize(f.operation.isQuery().value());
}
BENCHMARK(BM_Direct_PropertyGetIsQuery);

void BM_Frame_PropertyGetIsQuery(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        CallResult r = getProperty(f.host.get(), "isQuery");
        benchmark::DoNotOptimize(r.ok);
    }
}
BENCHMARK(BM_Frame_PropertyGetIsQuery);

void BM_Direct_SetIsQuery(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) f.operation.setIsQuery(Q7R::Boolean(true));
}
BENCHMARK(BM_Direct_SetIsQuery);

void BM_Frame_SetIsQuery(benchmark::State& state) {
    runFrameCall(state, "setIsQuery", {fixture().host.get(), fixture().trueValue.get()});
}
BENCHMARK(BM_Frame_SetIsQuery);

void BM_Direct_IsConsistentWith(benchmark::State& state) {
    Fixture& f = fixture();
    const Q7R::ImmutableRedefinableElement redefinee(f.other);
    const Q7R::ImmutableOperation self(f.operation);
    for (auto _ : state) {
        // The library call the frame makes: narrow, then the parameter walk.
        Q7R::ImmutableOperation narrowed = Q7R::narrowCast<Q7R::ImmutableOperation>(redefinee);
        benchmark::DoNotOptimize(narrowed.getOwnedParameters().size() == self.getOwnedParameters().size());
    }
}
BENCHMARK(BM_Direct_IsConsistentWith);

void BM_Frame_IsConsistentWith(benchmark::State& state) {
    runFrameCall(state, "isConsistentWith", {fixture().host.get(), fixture().otherHost.get()});
}
BENCHMARK(BM_Frame_IsConsistentWith);

// ---- the conversions the frame makes, written out for the direct side ----

/// Host object to reference: the handle under a class name, the registry's
/// object and deviant, the interface by tag.
using q7rbench::referenceOf;

/// Reference to host object, under its dynamic class name (the result array
/// given back at once, as the host does with a call's output).
template <class Ref>
void announceResult(const Ref& value, bool immutable) {
    bool isNew = false;
    qvArray* out = vplx::factory::basic::BindingRegistry::announce(
        Q7R::DeviantRegistry::getId(value.getImpl(), value.getDeviant(), immutable),
        vplx::PLXNameID(value.getFullyQualifiedVplxTypeName()), isNew);
    if (isNew && value.getImpl() != nullptr) value.getImpl()->incRef();
    qvDestroyArray(out);
}

const vplx::PLXNameID& classObjectName() {
    static const vplx::PLXNameID name("Q7R.ClassObject");
    return name;
}

/// A resolved host call that must answer (a refused call would measure the
/// error path).
void runAnsweringCall(benchmark::State& state, MethodHandle m, const Args& inputs) {
    CallResult first = invoke(m, inputs);
    if (!first.ok) {
        state.SkipWithError(first.error.c_str());
        return;
    }
    for (auto _ : state) {
        CallResult r = invoke(m, inputs);
        benchmark::DoNotOptimize(r.ok);
    }
}

void BM_Direct_GetOneByName(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        const Q7R::ClassObject self = referenceOf<Q7R::ClassObject>(f.ownerHost, classObjectName());
        const qvArray* text = f.propertyName.get();
        const Q7R::String name(std::string(qvGetTextData(text), qvGetNumberOfElements(text)));
        announceResult(self.getOne(name), false);
    }
}
BENCHMARK(BM_Direct_GetOneByName);

void BM_Frame_GetOneByName(benchmark::State& state) {
    Fixture& f = fixture();
    runAnsweringCall(state, findMethod("Q7R.ClassObject", "getOne", 2, 0),
                     Args{f.ownerHost.get(), f.propertyName.get()});
}
BENCHMARK(BM_Frame_GetOneByName);

void BM_Direct_GetOneByProperty(benchmark::State& state) {
    Fixture& f = fixture();
    static const vplx::PLXNameID propertyClass("Q7R.ImmutableProperty");
    for (auto _ : state) {
        const Q7R::ClassObject self = referenceOf<Q7R::ClassObject>(f.ownerHost, classObjectName());
        const Q7R::ImmutableProperty property = referenceOf<Q7R::ImmutableProperty>(f.propertyHost, propertyClass);
        announceResult(self.getOne(property), false);
    }
}
BENCHMARK(BM_Direct_GetOneByProperty);

void BM_Frame_GetOneByProperty(benchmark::State& state) {
    Fixture& f = fixture();
    runAnsweringCall(state, findMethod("Q7R.ClassObject", "getOne", 2, 1),
                     Args{f.ownerHost.get(), f.propertyHost.get()});
}
BENCHMARK(BM_Frame_GetOneByProperty);

void BM_Direct_GetOwner(benchmark::State& state) {
    Fixture& f = fixture();
    static const vplx::PLXNameID root("Q7R.Object");
    const unsigned ownerIndex = 3;
    for (auto _ : state) {
        const Q7R::ClassObject self = referenceOf<Q7R::ClassObject>(f.ownedHost, root);
        const Q7R::ImmutableClassObject view(self);
        announceResult(Q7R::NSInterface::ElementIntf::sIntrospectiveMethods.get(view.getImpl(), view.getDeviant(),
                                                                               ownerIndex),
                       false);
    }
}
BENCHMARK(BM_Direct_GetOwner);

void BM_Frame_GetOwner(benchmark::State& state) {
    Fixture& f = fixture();
    runAnsweringCall(state, findMethod("Q7R.Element", "getOwner", 1), Args{f.ownedHost.get()});
}
BENCHMARK(BM_Frame_GetOwner);

/// The host stand-in's own cost of a resolved call with one object input and
/// an int32 result (a test module's getter), to separate the host's share.
void BM_HostOnly_Get(benchmark::State& state) {
    static Value counter = [] {
        if (!loadModule(VQTEST_MODULE)) std::exit(1);
        Value start = Value::int32(1);
        return std::move(invoke("VQT.Counter", "make", {start.get()}).outputs[0]);
    }();
    MethodHandle get = findMethod("VQT.Counter", "get", 1);
    for (auto _ : state) {
        CallResult r = invoke(get, {counter.get()});
        benchmark::DoNotOptimize(r.outputs.data());
    }
}
BENCHMARK(BM_HostOnly_Get);

} // namespace

/// "ratio Frame_X / Direct_X" for every pair measured, and the frame's share
/// beyond the host's own call cost, (Frame_X - HostOnly) / Direct_X.
int main(int argc, char** argv) {
    return q7rbench::run(argc, argv, [](const q7rbench::RatioReporter& r) {
        r.printPairs("BM_Frame_", "BM_Direct_", 1, "BM_HostOnly_Get");
    });
}
