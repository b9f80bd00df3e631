// bench/metaclasses_operation.cpp - host calls through the metaclass frame
// against the same library calls made directly, in one run: an Operation
// property get and set (method form and host-property form) and an own
// operation ("isConsistentWith"). Each frame case prints its ratio to its
// direct pair ("ratio Frame_X / Direct_X").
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
