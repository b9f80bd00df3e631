// bench/metaclasses_factory.cpp - "createClass" of "Q7R.Factory" through the
// host against Q7R::Factory::createClass with the same announcement, in one
// run ("ratio Frame_CreateClass / Direct_CreateClass"); the heap a host
// object costs over the metamodel object it stands for (bytes per object
// for 1e5 objects, from the allocator's own count); and the time per object
// created through the host for 1e3 to 1e6 objects, which must stay flat.
#include "ratio_reporter.h"

#include <q7r/q7r.h>
#include <q7r/testing.h>
#include <vplx/host_api.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using namespace vplx::host;

void loadOnce() {
    static const bool loaded = [] {
        if (!loadModule(Q7R_BX_MODULE) || !initializePackage("Q7R")) {
            std::fprintf(stderr, "%s\n", lastError().c_str());
            std::exit(1);
        }
        return true;
    }();
    (void)loaded;
}

/// A meta-model and its factory, made through the host.
struct Made {
    Value model;
    Value factory;
    Q7R::Factory factoryObject;  ///< the library's factory behind `factory`

    Made() {
        loadOnce();
        model = std::move(invoke("Q7R.Factory", "createNewModel", {}).outputs[0]);
        factory = std::move(invoke("Q7R.Factory", "createNewFactory", {model.get()}).outputs[0]);
        vplx::PLXInterface* object = factory.object(0);
        const auto found = Q7R::DeviantRegistry::getVariantInfo(object->getHandle(object->getClassName()));
        void* p = found.first->cast(Q7R::CooperativeVisitor::internal::classInfoOf<Q7R::NSInterface::FactoryIntf>());
        factoryObject = Q7R::Factory(static_cast<Q7R::NSInterface::FactoryIntf*>(p), found.second);
    }
    const Q7R::Factory& library() const { return factoryObject; }
};

std::size_t heapInUse() { return mallinfo2().uordblks; }

void BM_Direct_CreateClass(benchmark::State& state) {
    Made made;
    const Q7R::Factory factory = made.library();
    for (auto _ : state) {
        Value host(Q7R::testing::announce(Q7R::ImmutableObject(factory.createClass())));
        benchmark::DoNotOptimize(host.get());
    }
}
BENCHMARK(BM_Direct_CreateClass);

void BM_Frame_CreateClass(benchmark::State& state) {
    Made made;
    MethodHandle create = findMethod("Q7R.Factory", "createClass", 1);
    for (auto _ : state) {
        CallResult r = invoke(create, {made.factory.get()});
        benchmark::DoNotOptimize(r.ok);
    }
}
BENCHMARK(BM_Frame_CreateClass);

/// Heap per object kept alive: through the host (host object, binding and
/// the object) less the same number made by the library alone.
void BM_HeapPerHostObject(benchmark::State& state) {
    constexpr int kObjects = 100000;
    double perHostObject = 0;
    for (auto _ : state) {
        Made made;
        const Q7R::Factory factory = made.library();
        std::vector<Q7R::Class> direct;
        direct.reserve(kObjects);
        std::vector<Value> hosted;
        hosted.reserve(kObjects);
        MethodHandle create = findMethod("Q7R.Factory", "createClass", 1);
        const std::size_t start = heapInUse();
        for (int i = 0; i < kObjects; ++i) direct.push_back(factory.createClass());
        const std::size_t afterDirect = heapInUse();
        for (int i = 0; i < kObjects; ++i) hosted.push_back(std::move(invoke(create, {made.factory.get()}).outputs[0]));
        const std::size_t afterHosted = heapInUse();
        const double objectBytes = static_cast<double>(afterDirect - start) / kObjects;
        const double hostedBytes = static_cast<double>(afterHosted - afterDirect) / kObjects;
        perHostObject = hostedBytes - objectBytes;
        state.counters["object_B"] = objectBytes;
        state.counters["hosted_B"] = hostedBytes;
    }
    state.counters["host_over_object_B"] = perHostObject;
}
BENCHMARK(BM_HeapPerHostObject)->Iterations(1)->Unit(benchmark::kMillisecond);

/// N objects made by `createOne(made)` into a new meta-model, kept alive to
/// the end; the time per object is the counter.
template <class CreateOne>
void createMany(benchmark::State& state, CreateOne createOne) {
    const auto n = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Made made;
        std::vector<Value> hosted;
        hosted.reserve(n);
        state.ResumeTiming();
        for (std::size_t i = 0; i < n; ++i) hosted.push_back(createOne(made));
        state.PauseTiming();
        hosted.clear();
        state.ResumeTiming();
    }
    state.counters["per_object"] =
        benchmark::Counter(static_cast<double>(n) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/// Through the host.
void BM_Frame_CreateMany(benchmark::State& state) {
    loadOnce();
    const MethodHandle create = findMethod("Q7R.Factory", "createClass", 1);
    createMany(state, [&](const Made& made) { return std::move(invoke(create, {made.factory.get()}).outputs[0]); });
}
BENCHMARK(BM_Frame_CreateMany)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);

/// The library, announced as the module announces: the growth that is not
/// the binding's.
void BM_Direct_CreateMany(benchmark::State& state) {
    createMany(state, [](const Made& made) {
        return Value(Q7R::testing::announce(Q7R::ImmutableObject(made.library().createClass())));
    });
}
BENCHMARK(BM_Direct_CreateMany)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return q7rbench::run(argc, argv, [](const q7rbench::RatioReporter& r) { r.printPairs("BM_Frame_", "BM_Direct_", 2); });
}
