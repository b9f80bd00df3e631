// bench/metaclasses_property.cpp - a property's typed value accessors
// through the host against the same library calls made directly with the
// same conversions, in one run: the Boolean host property "isReadOnly" read
// and written, and the text of "getDefault". The direct side looks its
// property up by handle as the frame does and makes the host value the frame
// makes, so the ratio is the frame's own share ("ratio Frame_X / Direct_X").
#include "frame_lookup.h"
#include "host_timing.h"
#include "ratio_reporter.h"

#include <q7r/deviant_registry.h>
#include <q7r/q7r.h>
#include <q7r/testing.h>
#include <vplx/host_api.h>

#include <cstdio>
#include <cstdlib>

namespace {

using namespace vplx::host;

struct Fixture {
    Q7R::Model model;
    Q7R::Property property;
    Value host;
    Value trueValue = Value::logical(true);

    Fixture() {
        if (!loadModule(Q7R_BX_MODULE) || !initializePackage("Q7R")) {
            std::fprintf(stderr, "%s\n", lastError().c_str());
            std::exit(1);
        }
        model = Q7R::testing::makeModel();
        property = Q7R::narrowCast<Q7R::Property>(Q7R::testing::makeObject(model, "Property"));
        property.setDefault(Q7R::String("a default text of a property"));
        host = Value(Q7R::testing::announce(property));
    }
};

Fixture& fixture() {
    static Fixture* f = new Fixture();
    return *f;
}

/// The property a host object stands for, found as the frame finds it: the
/// handle under the class name, the registry, the narrowing by tag.
Q7R::Property propertyOf(const Value& hostObject) {
    static const vplx::PLXNameID name("Q7R.Property");
    return q7rbench::referenceOf<Q7R::Property>(hostObject, name);
}

void BM_Direct_GetIsReadOnly(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) benchmark::DoNotOptimize(propertyOf(f.host).isReadOnly().value());
}
BENCHMARK(BM_Direct_GetIsReadOnly);

void BM_Frame_GetIsReadOnly(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        CallResult r = getProperty(f.host.get(), "isReadOnly");
        benchmark::DoNotOptimize(r.ok);
    }
}
BENCHMARK(BM_Frame_GetIsReadOnly);

void BM_Direct_SetIsReadOnly(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) propertyOf(f.host).setIsReadOnly(Q7R::Boolean(qvGetLogicalValue(f.trueValue.get())));
}
BENCHMARK(BM_Direct_SetIsReadOnly);

void BM_Frame_SetIsReadOnly(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        CallResult r = setProperty(f.host.get(), "isReadOnly", f.trueValue.get());
        benchmark::DoNotOptimize(r.ok);
    }
}
BENCHMARK(BM_Frame_SetIsReadOnly);

void BM_Direct_GetDefault(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        const Q7R::String text = propertyOf(f.host).getDefault();
        Value out(qvCreateString(text.c_str()));
        benchmark::DoNotOptimize(out.get());
    }
}
BENCHMARK(BM_Direct_GetDefault);

void BM_Frame_GetDefault(benchmark::State& state) {
    q7rbench::timeResolvedCall(state, "Q7R.Property", "getDefault", {fixture().host.get()});
}
BENCHMARK(BM_Frame_GetDefault);

} // namespace

int main(int argc, char** argv) {
    return q7rbench::run(argc, argv,
                         [](const q7rbench::RatioReporter& r) { r.printPairs("BM_Frame_", "BM_Direct_", 3); });
}
