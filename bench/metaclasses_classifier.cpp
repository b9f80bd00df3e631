// bench/metaclasses_classifier.cpp - the classifier queries through the host
// against the same library calls made directly with the same conversions, in
// one run: "allParents" of the last of a chain of 100 classifiers (each the
// general of the next) and "conformsTo" from that classifier to the first.
// The direct side looks its objects up by handle and announces its result
// the way the frame does, so the ratio is the frame's own share ("ratio
// Frame_X / Direct_X").
#include "frame_lookup.h"
#include "host_timing.h"
#include "ratio_reporter.h"

#include <q7r/deviant_registry.h>
#include <q7r/q7r.h>
#include <q7r/testing.h>
#include <vplx/host_api.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using namespace vplx::host;

constexpr int kChain = 100;

struct Fixture {
    Q7R::Model model;
    std::vector<Q7R::Classifier> chain;  // chain[i + 1] has chain[i] as general
    Value leaf;
    Value root;

    Fixture() {
        if (!loadModule(Q7R_BX_MODULE) || !initializePackage("Q7R")) {
            std::fprintf(stderr, "%s\n", lastError().c_str());
            std::exit(1);
        }
        model = Q7R::testing::makeModel();
        for (int i = 0; i < kChain; ++i) {
            chain.push_back(Q7R::narrowCast<Q7R::Classifier>(Q7R::testing::makeObject(model, "DataType")));
            if (i > 0) chain[i].getGenerals().push_back(chain[i - 1]);
        }
        leaf = Value(Q7R::testing::announce(chain.back()));
        root = Value(Q7R::testing::announce(chain.front()));
    }
};

Fixture& fixture() {
    static Fixture* f = new Fixture();
    return *f;
}

/// The classifier a host object stands for, found as the frame finds it: the
/// handle under the class name, the registry, the narrowing by tag.
Q7R::ImmutableClassifier classifierOf(const Value& hostObject) {
    static const vplx::PLXNameID name("Q7R.DataType");
    return q7rbench::referenceOf<Q7R::ImmutableClassifier>(hostObject, name);
}

/// The frame side: a resolved host call of Q7R.DataType.<method>.
void runFrameCall(benchmark::State& state, const char* method, const Args& inputs) {
    q7rbench::timeResolvedCall(state, "Q7R.DataType", method, inputs);
}

void BM_Direct_AllParents(benchmark::State& state) {
    Fixture& f = fixture();
    static const vplx::PLXNameID name("Q7R.ImmutableSequenceOfImmutableClassifier");
    for (auto _ : state) {
        Q7R::ImmutableSequence<Q7R::ImmutableClassifier> parents = classifierOf(f.leaf).allParents();
        bool isNew = false;
        Value out(vplx::factory::basic::BindingRegistry::announce(
            Q7R::DeviantRegistry::getId(parents.getImpl(), parents.getDeviant(), true), name, isNew));
        if (isNew) parents.getImpl()->incRef();
        benchmark::DoNotOptimize(out.get());
    }
}
BENCHMARK(BM_Direct_AllParents);

void BM_Frame_AllParents(benchmark::State& state) { runFrameCall(state, "allParents", {fixture().leaf.get()}); }
BENCHMARK(BM_Frame_AllParents);

void BM_Direct_ConformsTo(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) benchmark::DoNotOptimize(classifierOf(f.leaf).conformsTo(classifierOf(f.root)).value());
}
BENCHMARK(BM_Direct_ConformsTo);

void BM_Frame_ConformsTo(benchmark::State& state) {
    runFrameCall(state, "conformsTo", {fixture().leaf.get(), fixture().root.get()});
}
BENCHMARK(BM_Frame_ConformsTo);

} // namespace

int main(int argc, char** argv) {
    return q7rbench::run(argc, argv,
                         [](const q7rbench::RatioReporter& r) { r.printPairs("BM_Frame_", "BM_Direct_", 2); });
}
