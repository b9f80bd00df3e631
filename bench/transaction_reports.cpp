// bench/transaction_reports.cpp - what an observer costs a commit: the same
// commit, touching n objects (n = 1e3, 1e4, 1e5), on a model with one
// observing host function registered and on one without, timed side by side
// in one run. The observer is a host function that does nothing, so the
// difference is the report: its start, one visit per object, the copy and
// the host call. Reported per object: both costs, their ratio, and
// report_ns, the observer's extra cost per object (flat across sizes when
// the report is linear).
#include <q7r_bx/core/core.h>

#include <dfx/dfx.h>
#include <q7r/q7r.h>
#include <vplx/host_api.h>

#include "host_timing.h"
#include "ratio_reporter.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace q7rbench;
using vplx::host::Value;

/// A model with n named class objects and no undo history kept.
struct Fixture {
    Fixture(std::int32_t n, bool observed) {
        model = Q7R::createModel();
        model.setMaximumUndoStackLength(Q7R::Integer(0));
        for (std::int32_t i = 0; i < n; ++i) objects.push_back(model.create<Q7R::Class>());
        vplx::Slot slot;
        Q7R::bx::objectToHostByDynamicName(model, slot);
        hostModel = Value(slot.array());
        if (!observed) return;
        Value name = Value::chars("observe");
        if (!vplx::host::callFunction("Q7R", "registerObservingListener", {hostModel.get(), name.get()}).ok)
            std::abort();
    }
    ~Fixture() { vplx::host::deleteObject(hostModel.get()); }

    /// One transaction renaming every object; only its commit is timed.
    Clock::duration commitOnce(int round) {
        vplx::host::CallResult t = vplx::host::construct("Q7R.Transaction", {hostModel.get()});
        if (!t.ok) std::abort();
        const Q7R::String name("n" + std::to_string(round));
        for (const Q7R::Class& c : objects) c.setName(name);
        const Clock::duration d = timed([&] {
            if (!vplx::host::invoke(commit, {t.outputs[0].get()}).ok) std::abort();
        });
        vplx::host::deleteObject(t.outputs[0].get());
        return d;
    }

    Q7R::Model model;
    std::vector<Q7R::Class> objects;
    Value hostModel;
    vplx::host::MethodHandle commit = requireMethod("Q7R.Transaction", "commit", 1);
};

void setUp() {
    static bool done = false;
    if (done) return;
    loadQ7R(Q7R_BX_MODULE);
    dfx::registerFunction("observe", [](int, qvArray**, int, qvArray**) {});
    done = true;
}

void BM_CommitWithObserver(benchmark::State& state) {
    setUp();
    const auto n = static_cast<std::int32_t>(state.range(0));
    Fixture plain(n, false), observed(n, true);
    Clock::duration withObserver{}, without{};
    std::int64_t rounds = 0;
    for (auto _ : state) {
        without += plain.commitOnce(static_cast<int>(rounds));
        withObserver += observed.commitOnce(static_cast<int>(rounds));
        ++rounds;
    }
    const double observedNs = nsPerOp(withObserver, rounds * n), plainNs = nsPerOp(without, rounds * n);
    state.counters["observed_ns"] = observedNs;
    state.counters["plain_ns"] = plainNs;
    state.counters["observed/plain"] = observedNs / plainNs;
    state.counters["report_ns"] = observedNs - plainNs;
}

} // namespace

BENCHMARK(BM_CommitWithObserver)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return q7rbench::run(argc, argv); }
