// bench/library_scaling.cpp - what the work a script does costs per unit as
// the work grows, each as a ratio of two sizes measured in alternating rounds
// of one run (medians), all through the host:
//  - appending classes one by one to a package's packaged elements, through
//    the typed sequence ("push_back") and the generic "setOrAdd": the time
//    per class in a list of 1e5 over that in lists of 1e3 (of a model as large)
//    ("ratio Append<path> 1e5/1e3", goal <= 1.5), and each append in a
//    transaction of its own (1e4 over 1e2);
//  - making deviants and removing them: the time per deviant made among 2e5
//    over that among 1e3, and a root change and assignToRoot among 1e5
//    deviants over the same among 10 ("ratio Deviants ...", flat);
//  - making and removing one deviant (an element viewed in it) again and
//    again: the heap in use after 3e5 cycles less that after 3e4
//    ("grown_MB", goal < 8) and the time per cycle of the later cycles over
//    that of the first ones;
//  - writing and reading back a model nested as deep as the reader takes.
#include "host_timing.h"
#include "ratio_reporter.h"

#include <vplx/host_api.h>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace vplx::host;
using q7rbench::Clock;

void loadOnce() {
    static const bool loaded = (q7rbench::loadQ7R(Q7R_BX_MODULE), true);
    (void)loaded;
}

Value call(std::string_view cls, std::string_view method, const Args& inputs) {
    CallResult r = invoke(cls, method, inputs);
    if (!r.ok) {
        std::fprintf(stderr, "%.*s.%.*s: %s\n", static_cast<int>(cls.size()), cls.data(),
                     static_cast<int>(method.size()), method.data(), lastError().c_str());
        std::abort();
    }
    return r.outputs.empty() ? Value() : std::move(r.outputs[0]);
}

void mustCall(const MethodHandle& m, const Args& inputs) {
    CallResult r = invoke(m, inputs);
    if (!r.ok) {
        std::fprintf(stderr, "%s\n", lastError().c_str());
        std::abort();
    }
}

/// A model, its factory, `packages` packages and `n` classes made through
/// the host.
struct Filling {
    Value model;
    Value factory;
    std::vector<Value> packages;
    std::vector<Value> classes;

    explicit Filling(std::size_t n, std::size_t packageCount = 1) {
        loadOnce();
        model = call("Q7R.Factory", "createNewModel", {});
        factory = call("Q7R.Factory", "createNewFactory", {model.get()});
        for (std::size_t i = 0; i < packageCount; ++i)
            packages.push_back(call("Q7R.Factory", "createPackage", {factory.get()}));
        const MethodHandle create = q7rbench::requireMethod("Q7R.Factory", "createClass", 1);
        classes.reserve(n);
        for (std::size_t i = 0; i < n; ++i) classes.push_back(std::move(invoke(create, {factory.get()}).outputs[0]));
    }
};

/// Nanoseconds per class of appending the classes [first, first + count)
/// of `f` to its package `package`, one call each, through the typed
/// sequence or the generic setOrAdd.
double appendAll(Filling& f, bool typed, std::size_t package, std::size_t first, std::size_t count) {
    const Value& pkg = f.packages[package];
    if (typed) {
        Value seq = call("Q7R.Package", "getPackagedElements", {pkg.get()});
        const MethodHandle push = q7rbench::requireMethod(seq.className(), "push_back", 2);
        return q7rbench::nsPerOp(q7rbench::timed([&] {
                                     for (std::size_t i = first; i < first + count; ++i)
                                         mustCall(push, {seq.get(), f.classes[i].get()});
                                 }),
                                 static_cast<std::int64_t>(count));
    }
    const MethodHandle add = q7rbench::requireMethod("Q7R.Package", "setOrAdd", 3);
    Value name = Value::text("PackagedElement");
    return q7rbench::nsPerOp(q7rbench::timed([&] {
                                 for (std::size_t i = first; i < first + count; ++i)
                                     mustCall(add, {pkg.get(), name.get(), f.classes[i].get()});
                             }),
                             static_cast<std::int64_t>(count));
}

/// The time per class appended to one list of 1e5 over that to 100 lists
/// of 1e3, in alternating rounds. Both sides fill a model of 1e5 classes,
/// so that what the ratio shows is the length of the list, not the size of
/// the model (whose objects and handles outgrow the caches either way);
/// the ratio to lists of 1e3 in models of 1e3 classes is shown beside it.
void appendRatio(benchmark::State& state, bool typed) {
    constexpr std::size_t kSmall = 1000, kLarge = 100000, kRounds = 5;
    std::vector<double> ratios, smallModelRatios, smalls, larges;
    for (auto _ : state) {
        bool smallFirst = true;
        for (std::size_t round = 0; round < kRounds; ++round) {
            double small = 0, smallModels = 0, large = 0;
            q7rbench::inAlternatingOrder(
                smallFirst,
                [&] {
                    std::vector<double> each, eachAlone;
                    {
                        Filling f(kLarge, kLarge / kSmall);
                        for (std::size_t k = 0; k < kLarge / kSmall; ++k)
                            each.push_back(appendAll(f, typed, k, k * kSmall, kSmall));
                    }
                    for (std::size_t k = 0; k < kLarge / kSmall; ++k) {
                        Filling f(kSmall);
                        eachAlone.push_back(appendAll(f, typed, 0, 0, kSmall));
                    }
                    small = q7rbench::median(each);
                    smallModels = q7rbench::median(eachAlone);
                },
                [&] {
                    Filling f(kLarge);
                    large = appendAll(f, typed, 0, 0, kLarge);
                });
            smalls.push_back(small);
            larges.push_back(large);
            ratios.push_back(large / small);
            smallModelRatios.push_back(large / smallModels);
        }
    }
    const char* path = typed ? "Typed" : "Generic";
    state.counters["ns_at_1e3"] = q7rbench::median(smalls);
    state.counters["ns_at_1e5"] = q7rbench::median(larges);
    state.counters["1e5/1e3"] = q7rbench::median(ratios);
    state.counters["1e5/1e3_small_models"] = q7rbench::median(smallModelRatios);
    std::printf("ratio Append%s 1e5/1e3 = %.2f\n", path, q7rbench::median(ratios));
    std::printf("ratio Append%s 1e5/1e3 in models of 1e3 classes = %.2f\n", path, q7rbench::median(smallModelRatios));
}

void BM_AppendTyped(benchmark::State& state) { appendRatio(state, true); }
BENCHMARK(BM_AppendTyped)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_AppendGeneric(benchmark::State& state) { appendRatio(state, false); }
BENCHMARK(BM_AppendGeneric)->Iterations(1)->Unit(benchmark::kMillisecond);

/// Each class appended in a transaction of its own: the time per class in
/// a list of 1e4 over that in lists of 1e2. A transaction still records
/// the whole state of each object it changes, so this one grows with the
/// list (shown, not a goal met).
void BM_AppendInTransactions(benchmark::State& state) {
    constexpr std::size_t kSmall = 100, kLarge = 10000;
    std::vector<double> ratios;
    auto fill = [](std::size_t n) {
        Filling f(n);
        Value seq = call("Q7R.Package", "getPackagedElements", {f.packages[0].get()});
        const MethodHandle push = q7rbench::requireMethod(seq.className(), "push_back", 2);
        const MethodHandle commit = q7rbench::requireMethod("Q7R.Transaction", "commit", 1);
        return q7rbench::nsPerOp(q7rbench::timed([&] {
                                     for (std::size_t i = 0; i < n; ++i) {
                                         CallResult t = construct("Q7R.Transaction", {f.model.get()});
                                         mustCall(push, {seq.get(), f.classes[i].get()});
                                         mustCall(commit, {t.outputs[0].get()});
                                     }
                                 }),
                                 static_cast<std::int64_t>(n));
    };
    for (auto _ : state) {
        bool smallFirst = true;
        for (int round = 0; round < 3; ++round) {
            double small = 0, large = 0;
            q7rbench::inAlternatingOrder(
                smallFirst,
                [&] {
                    std::vector<double> each;
                    for (std::size_t k = 0; k < kLarge / kSmall; ++k) each.push_back(fill(kSmall));
                    small = q7rbench::median(each);
                },
                [&] { large = fill(kLarge); });
            ratios.push_back(large / small);
        }
    }
    state.counters["1e4/1e2"] = q7rbench::median(ratios);
    std::printf("ratio AppendInTransactions 1e4/1e2 = %.2f\n", q7rbench::median(ratios));
}
BENCHMARK(BM_AppendInTransactions)->Iterations(1)->Unit(benchmark::kMillisecond);

// ---- deviants ----

std::string deviantName(std::size_t i) { return "d" + std::to_string(i); }

/// A model with an element, and `count` deviants made through the host.
struct Deviants {
    bool loaded = (loadOnce(), true);  // before the methods are looked up
    Value model;
    Value element;
    MethodHandle create = q7rbench::requireMethod("Q7R.MetaModel", "createDeviantWithName", 2);
    MethodHandle remove = q7rbench::requireMethod("Q7R.MetaModel", "removeDeviantWithName", 2);
    std::size_t made = 0;

    Deviants() {
        model = call("Q7R.Factory", "createNewModel", {});
        Value factory = call("Q7R.Factory", "createNewFactory", {model.get()});
        element = call("Q7R.Factory", "createClass", {factory.get()});
    }
    /// Nanoseconds per deviant of making `count` more.
    double makeMore(std::size_t count) {
        std::vector<Value> names;
        names.reserve(count);
        for (std::size_t i = 0; i < count; ++i) names.push_back(Value::text(deviantName(made + i)));
        made += count;
        return q7rbench::nsPerOp(q7rbench::timed([&] {
                                     for (const Value& n : names) mustCall(create, {model.get(), n.get()});
                                 }),
                                 static_cast<std::int64_t>(count));
    }
};

/// The time per deviant made (the last 1e3) among 2e5 over among 1e3.
void BM_DeviantsMade(benchmark::State& state) {
    std::vector<double> ratios;
    for (auto _ : state) {
        bool fewFirst = true;
        for (int round = 0; round < 3; ++round) {
            double few = 0, many = 0;
            q7rbench::inAlternatingOrder(
                fewFirst,
                [&] {
                    Deviants d;
                    few = d.makeMore(1000);
                },
                [&] {
                    Deviants d;
                    d.makeMore(199000);
                    many = d.makeMore(1000);
                });
            ratios.push_back(many / few);
        }
    }
    state.counters["2e5/1e3"] = q7rbench::median(ratios);
    std::printf("ratio DeviantsMade 2e5/1e3 = %.2f\n", q7rbench::median(ratios));
}
BENCHMARK(BM_DeviantsMade)->Iterations(1)->Unit(benchmark::kMillisecond);

/// Nanoseconds per change of: renaming the element at the root (alone, and
/// in a transaction of its own), and renaming it in a transaction on the
/// newest deviant, then assigning that deviant to the root.
std::pair<double, double> rootChanges(Deviants& d) {
    constexpr int kChanges = 2000;
    const MethodHandle setName = q7rbench::requireMethod("Q7R.Class", "setName", 2);
    const MethodHandle assign = q7rbench::requireMethod("Q7R.MetaModel", "assignToRoot", 1);
    std::vector<Value> names;
    for (int i = 0; i < kChanges; ++i) names.push_back(Value::text("n" + std::to_string(i)));
    const double root = q7rbench::nsPerOp(q7rbench::timed([&] {
                                              for (const Value& n : names) mustCall(setName, {d.element.get(), n.get()});
                                          }),
                                          kChanges);
    const MethodHandle commit = q7rbench::requireMethod("Q7R.Transaction", "commit", 1);
    const double committed = q7rbench::nsPerOp(q7rbench::timed([&] {
                                                   for (const Value& n : names) {
                                                       CallResult t = construct("Q7R.Transaction", {d.model.get()});
                                                       mustCall(setName, {d.element.get(), n.get()});
                                                       mustCall(commit, {t.outputs[0].get()});
                                                   }
                                               }),
                                               kChanges);
    // The newest deviant: the one a search in order of creation meets last.
    Value draftName = Value::text(deviantName(d.made - 1));
    Value draft = call("Q7R.MetaModel", "createDeviantWithName", {d.model.get(), draftName.get()});
    Value inDraft = call("Q7R.Object", "asDeviant", {d.element.get(), draft.get()});
    const double assigned = q7rbench::nsPerOp(q7rbench::timed([&] {
                                                  for (const Value& n : names) {
                                                      CallResult t = construct("Q7R.Transaction", {draft.get()});
                                                      mustCall(setName, {inDraft.get(), n.get()});
                                                      mustCall(commit, {t.outputs[0].get()});
                                                      mustCall(assign, {draft.get()});
                                                  }
                                              }),
                                              kChanges);
    return {root + committed, assigned};
}

/// A root change and an assignToRoot among 1e5 deviants over among 10.
void BM_DeviantsRootChanges(benchmark::State& state) {
    std::vector<double> rootRatios, assignRatios;
    for (auto _ : state) {
        bool fewFirst = true;
        for (int round = 0; round < 3; ++round) {
            std::pair<double, double> few, many;
            q7rbench::inAlternatingOrder(
                fewFirst,
                [&] {
                    Deviants d;
                    d.makeMore(10);
                    few = rootChanges(d);
                },
                [&] {
                    Deviants d;
                    d.makeMore(100000);
                    many = rootChanges(d);
                });
            rootRatios.push_back(many.first / few.first);
            assignRatios.push_back(many.second / few.second);
        }
    }
    state.counters["root_1e5/10"] = q7rbench::median(rootRatios);
    state.counters["assign_1e5/10"] = q7rbench::median(assignRatios);
    std::printf("ratio DeviantsRootChange 1e5/10 = %.2f\n", q7rbench::median(rootRatios));
    std::printf("ratio DeviantsAssignToRoot 1e5/10 = %.2f\n", q7rbench::median(assignRatios));
}
BENCHMARK(BM_DeviantsRootChanges)->Iterations(1)->Unit(benchmark::kMillisecond);

std::size_t heapInUse() { return mallinfo2().uordblks; }

/// Making a deviant, viewing the element in it, removing it: the heap in
/// use after 3e5 cycles less after 3e4, and the time per cycle of the last
/// 3e4 over that of the first.
void BM_DeviantsRemoved(benchmark::State& state) {
    constexpr std::size_t kFirst = 30000, kAll = 300000;
    for (auto _ : state) {
        Deviants d;
        const MethodHandle asDeviant = q7rbench::requireMethod("Q7R.Object", "asDeviant", 2);
        const MethodHandle getName = q7rbench::requireMethod("Q7R.Class", "getName", 1);
        Value name = Value::text("cycled");
        auto cycles = [&](std::size_t n) {
            return q7rbench::nsPerOp(q7rbench::timed([&] {
                                         for (std::size_t i = 0; i < n; ++i) {
                                             CallResult made = invoke(d.create, {d.model.get(), name.get()});
                                             {
                                                 CallResult seen =
                                                     invoke(asDeviant, {d.element.get(), made.outputs[0].get()});
                                                 mustCall(getName, {seen.outputs[0].get()});
                                             }
                                             made.outputs.clear();
                                             mustCall(d.remove, {d.model.get(), name.get()});
                                         }
                                     }),
                                     static_cast<std::int64_t>(n));
        };
        const double first = cycles(kFirst);
        const std::size_t afterFirst = heapInUse();
        cycles(kAll - 2 * kFirst);
        const double last = cycles(kFirst);
        const std::size_t afterAll = heapInUse();
        const double grown = (static_cast<double>(afterAll) - static_cast<double>(afterFirst)) / (1 << 20);
        state.counters["grown_MB"] = grown;
        state.counters["last/first"] = last / first;
        std::printf("ratio DeviantCycles last/first = %.2f\n", last / first);
        std::printf("heap DeviantCycles grown from 3e4 to 3e5 cycles = %.2f MB\n", grown);
    }
}
BENCHMARK(BM_DeviantsRemoved)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return q7rbench::run(argc, argv); }
