// bench/host_dispatch.cpp - what host calls of the module cost beside the
// host's own floor, measured in one run:
// - each call as a multiple of a bare no-op host call of the test module
//   (VQT.Counter.noop): both timed in alternating rounds of the same number
//   of calls, the ratio taken per round and its median reported (the speed
//   of the machine drifts between rounds, not within one): a property
//   getter, Integer "at", Object "at", Object "item", iterator "eq" and
//   "getNext" alone, one iteration step (eq + item + getNext), the sequence
//   cases at 1e3 .. 1e6 elements; and,
//   for scale, the test module's own getters (the host's share of a call
//   that answers one result), its calls of the shapes of "at" and "item"
//   (what a minimal hand-written module pays the host for them) and the two
//   dependent loads of a positional
//   lookup at the positions of the "at" cases, without a call (what the
//   memory adds as the sequences grow);
// - allocations per call (every malloc of the process counted while a round
//   runs), for the call and for the no-op beside it; and the host arrays
//   made per call (the host's array counter, which also counts the arrays it
//   makes from its free list of headers, where no malloc happens);
// - start-up: the module's package and class initialisation through the host
//   against registering as many empty classes and against as many classes
//   registering the same number of bare member records, each in a fresh
//   package, in alternating rounds, median of the ratios;
// - heap per host object over its metamodel object (allocator statistics)
//   and allocations per host object.
// After the run the ratios are printed, one line each.
#include <q7r/q7r.h>
#include <q7r/testing.h>
#include <vplx/host_api.h>
#include <zr/live_counts.h>

#include "host_timing.h"
#include "ratio_reporter.h"
#include "registration_fixtures.h"

#include <malloc.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// ---------------------------------------------------------------------------
// Every allocation of the process, counted (not under the sanitizers, which
// bring their own allocator).

namespace {
std::uint64_t gAllocations = 0;
}

#if defined(__SANITIZE_ADDRESS__)
#define Q7RBENCH_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || __has_feature(thread_sanitizer)
#define Q7RBENCH_SANITIZED 1
#endif
#endif

#if !defined(Q7RBENCH_SANITIZED)
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void __libc_free(void*);

void* malloc(std::size_t size) {
    ++gAllocations;
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
    ++gAllocations;
    return __libc_calloc(n, size);
}
void* realloc(void* block, std::size_t size) {
    ++gAllocations;
    return __libc_realloc(block, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
    ++gAllocations;
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    void* p = memalign(alignment, size);
    if (!p) return 12;  // ENOMEM
    *out = p;
    return 0;
}
void free(void* block) { __libc_free(block); }
}
constexpr bool kCounting = true;
#else
constexpr bool kCounting = false;
#endif

namespace {

using namespace q7rbench;
using vplx::host::Args;
using vplx::host::CallResult;
using vplx::host::MethodHandle;
using vplx::host::Value;

// ---------------------------------------------------------------------------
// The two modules and what the cases call

constexpr int kPool = 1000;  ///< distinct operations the object sequences hold

struct World {
    World() {
        if (!vplx::host::loadModule(VQTEST_MODULE)) std::abort();
        Value start = Value::int32(1);
        counter = take(vplx::host::invoke("VQT.Counter", "make", {start.get()}));
        noop = requireMethod("VQT.Counter", "noop", 1);
        counterGet = requireMethod("VQT.Counter", "get", 1);
        counterIsPositive = requireMethod("VQT.Counter", "isPositive", 1);
        counterScaled = requireMethod("VQT.Counter", "scaled", 2);
        counterSame = requireMethod("VQT.Counter", "same", 1);
        counterIncrementBy = requireMethod("VQT.Counter", "increment", 2);

        loadQ7R(Q7R_BX_MODULE);
        model = Q7R::testing::makeModel();
        hostModel = Value(Q7R::testing::announce(model, true));
        for (int i = 0; i < kPool; ++i) {
            // With a value of its own, so that the getter reads a stored value.
            operations.push_back(Q7R::testing::makeObject(model, "Operation", {{"IsQuery", "true"}}));
            hostOperations.emplace_back(Q7R::testing::announce(operations.back()));
        }
        isQuery = requireMethod("Q7R.Operation", "isQuery", 1);
        intMake = requireMethod("Q7R.SequenceOfInteger", "make", 1);
        intPush = requireMethod("Q7R.SequenceOfInteger", "push_back", 2);
        intAt = requireMethod("Q7R.SequenceOfInteger", "at", 2);
        opMake = requireMethod("Q7R.SequenceOfOperation", "make", 1);
        opPush = requireMethod("Q7R.SequenceOfOperation", "push_back", 2);
        opAt = requireMethod("Q7R.SequenceOfOperation", "at", 2);
        opBegin = requireMethod("Q7R.SequenceOfOperation", "begin", 1);
        opEnd = requireMethod("Q7R.SequenceOfOperation", "end", 1);
        item = requireMethod("Q7R.OperationIterator", "item", 1);
        next = requireMethod("Q7R.OperationIterator", "getNext", 1);
        eq = requireMethod("Q7R.OperationIterator", "eq", 2);
    }

    static Value take(CallResult r) {
        if (!r.ok) {
            std::fprintf(stderr, "%s\n", r.error.c_str());
            std::abort();
        }
        return r.outputs.empty() ? Value() : std::move(r.outputs[0]);
    }
    Value call(MethodHandle m, Args args) const { return take(vplx::host::invoke(m, args)); }

    Value counter;
    MethodHandle noop, counterGet, counterIsPositive, counterScaled, counterSame, counterIncrementBy, isQuery, intMake, intPush, intAt, opMake, opPush, opAt, opBegin, opEnd, item, next, eq;
    Q7R::Model model;
    Value hostModel;
    std::vector<Q7R::Object> operations;
    std::vector<Value> hostOperations;  ///< held by the "script" like any element it put in
};

World& world() {
    static World* w = new World();  // never destroyed: the host outlives main
    return *w;
}

/// A sequence of n Integers (0, 1, ...) and one of n Operations (the pool
/// round), made once per size through the host.
struct Sequences {
    Value integers, operations;
};

const Sequences& sequences(long n) {
    static std::map<long, Sequences> made;
    auto it = made.find(n);
    if (it != made.end()) return it->second;
    World& w = world();
    Sequences s;
    s.integers = w.call(w.intMake, {w.hostModel.get()});
    s.operations = w.call(w.opMake, {w.hostModel.get()});
    for (long i = 0; i < n; ++i) {
        Value v = Value::int32(static_cast<std::int32_t>(i));
        w.call(w.intPush, {s.integers.get(), v.get()});
        w.call(w.opPush, {s.operations.get(), w.hostOperations[static_cast<std::size_t>(i % kPool)].get()});
    }
    return made.emplace(n, std::move(s)).first->second;
}

// ---------------------------------------------------------------------------
// Alternating rounds against the no-op

constexpr int kCallsPerRound = 256;

struct RoundResult {
    Clock::duration time{};
    std::uint64_t allocations = 0;
    long arrays = 0;  ///< host arrays made
};

/// Host arrays made so far, by the host's own counter of them.
long hostArraysMade() { return zr::madeCount("vplx.qvArrays"); }

/// Every timed call must succeed: a refused call measures the error path.
inline void mustSucceed(const CallResult& r) {
    if (!r.ok) {
        std::fprintf(stderr, "a timed call failed: %s\n", r.error.c_str());
        std::abort();
    }
}

template <class F>
RoundResult round(F&& calls) {
    const long arraysBefore = hostArraysMade();
    const std::uint64_t before = gAllocations;
    RoundResult r;
    r.time = timed(calls);
    r.allocations = gAllocations - before;
    r.arrays = hostArraysMade() - arraysBefore;
    return r;
}

/// Results printed after the run, in the order first measured; a case run
/// again (the library sizes its runs) replaces its earlier figures.
class Summary {
public:
    void emplace_back(const std::string& line, double value) {
        for (auto& entry : lines_)
            if (entry.first == line) {
                entry.second = value;
                return;
            }
        lines_.emplace_back(line, value);
    }
    auto begin() const { return lines_.begin(); }
    auto end() const { return lines_.end(); }

private:
    std::vector<std::pair<std::string, double>> lines_;
};

Summary& summary() {
    static Summary lines;
    return lines;
}

/// One case: each benchmark iteration is one round of kCallsPerRound calls of
/// `op` (op(k) makes call k of the round) and as many no-op calls, in
/// alternating order; `prepare` runs untimed before each round.
template <class Prepare, class Op>
void ratioCase(benchmark::State& state, const std::string& name, Prepare&& prepare, Op&& op) {
    World& w = world();
    qvArray* counter = w.counter.get();
    auto noops = [&] {
        for (int k = 0; k < kCallsPerRound; ++k) {
            CallResult r = vplx::host::invoke(w.noop, {counter});
            mustSucceed(r);
        }
    };
    auto calls = [&] {
        for (int k = 0; k < kCallsPerRound; ++k) op(k);
    };
    std::vector<double> ratios;
    double opNs = 0, noopNs = 0;
    std::uint64_t opAllocations = 0, noopAllocations = 0;
    long opArrays = 0;
    bool opFirst = false;
    for (auto _ : state) {
        state.PauseTiming();
        prepare();
        state.ResumeTiming();
        RoundResult a, b;
        inAlternatingOrder(opFirst, [&] { a = round(calls); }, [&] { b = round(noops); });
        ratios.push_back(static_cast<double>(a.time.count()) / static_cast<double>(b.time.count()));
        opNs += nsPerOp(a.time, kCallsPerRound);
        noopNs += nsPerOp(b.time, kCallsPerRound);
        opAllocations += a.allocations;
        noopAllocations += b.allocations;
        opArrays += a.arrays;
    }
    const auto rounds = static_cast<double>(ratios.size());
    const double ratio = median(ratios);
    state.counters["x_noop"] = ratio;
    state.counters["op_ns"] = opNs / rounds;
    state.counters["noop_ns"] = noopNs / rounds;
    const double arraysPerCall = static_cast<double>(opArrays) / (rounds * kCallsPerRound);
    state.counters["arrays/call"] = arraysPerCall;
    if (kCounting) {
        state.counters["allocs/call"] = static_cast<double>(opAllocations) / (rounds * kCallsPerRound);
        state.counters["noop_allocs"] = static_cast<double>(noopAllocations) / (rounds * kCallsPerRound);
    }
    summary().emplace_back(name + " / no-op (median of rounds)", ratio);
    // The absolute times too: a faster no-op raises every ratio.
    summary().emplace_back(name + " ns per call (mean of rounds)", opNs / rounds);
    summary().emplace_back(name + " no-op ns per call beside it", noopNs / rounds);
    if (kCounting)
        summary().emplace_back(name + " allocations per call",
                               static_cast<double>(opAllocations) / (rounds * kCallsPerRound));
    summary().emplace_back(name + " host arrays made per call", arraysPerCall);
}

template <class Op>
void ratioCase(benchmark::State& state, const std::string& name, Op&& op) {
    ratioCase(state, name, [] {}, std::forward<Op>(op));
}

/// "<case>/<size>".
std::string sized(const char* name, const benchmark::State& state) {
    return std::string(name) + "/" + std::to_string(state.range(0));
}

void BM_NoopBesideNoop(benchmark::State& state) {
    World& w = world();
    qvArray* counter = w.counter.get();
    ratioCase(state, "no-op", [&](int) {
        CallResult r = vplx::host::invoke(w.noop, {counter});
        mustSucceed(r);
    });
}
BENCHMARK(BM_NoopBesideNoop);

/// The host's own share of a call with one result: the test module's
/// getters, which do next to nothing, beside the no-op. A call of the module
/// answering one logical or int32 result costs at least this much.
void BM_HostFloorOfOneResult(benchmark::State& state) {
    World& w = world();
    qvArray* counter = w.counter.get();
    const bool logical = state.range(0) == 0;
    ratioCase(state, logical ? "host floor: test module's logical getter (isPositive)"
                             : "host floor: test module's int32 getter (get)",
              [&](int) {
                  CallResult r = vplx::host::invoke(logical ? w.counterIsPositive : w.counterGet, {counter});
                  mustSucceed(r);
              });
}
BENCHMARK(BM_HostFloorOfOneResult)->Arg(0)->Arg(1);

/// The host's own share of the shapes of "at" and "item": the test module's
/// "scaled" (an object and a scalar in, a scalar out: the shape of Integer
/// "at") and "same" (an object in, an announced object out: the shape of
/// "item", and of Object "at" but for the index); and "increment" by a step
/// (an object and an int32 in as "at" takes them, nothing out).
void BM_HostFloorOfShapes(benchmark::State& state) {
    World& w = world();
    qvArray* counter = w.counter.get();
    const long shape = state.range(0);
    Value factor = Value::real(1.0);
    Value step = Value::int32(0);
    const char* label = shape == 0   ? "host floor: test module's scaled (object and double in, double out)"
                        : shape == 1 ? "host floor: test module's increment (object and int32 in, nothing out)"
                                     : "host floor: test module's same (object in, announced object out)";
    ratioCase(state, label, [&](int) {
        CallResult r = shape == 0   ? vplx::host::invoke(w.counterScaled, {counter, factor.get()})
                       : shape == 1 ? vplx::host::invoke(w.counterIncrementBy, {counter, step.get()})
                                    : vplx::host::invoke(w.counterSame, {counter});
        mustSucceed(r);
    });
}
BENCHMARK(BM_HostFloorOfShapes)->Arg(0)->Arg(1)->Arg(2);

/// A property getter on one object (as the no-op is on one object), then on
/// every operation of the pool in turn (each call touches another object).
void BM_PropertyGetter(benchmark::State& state) {
    World& w = world();
    const std::size_t objects = static_cast<std::size_t>(state.range(0));
    std::size_t i = 0;
    ratioCase(state, "property getter (isQuery) over " + std::to_string(objects) + " objects", [&](int) {
        CallResult r = vplx::host::invoke(w.isQuery, {w.hostOperations[i].get()});
        if (++i == objects) i = 0;
        mustSucceed(r);
    });
}
BENCHMARK(BM_PropertyGetter)->Arg(1)->Arg(kPool);

/// Indices of one round, spread over the whole sequence (1 .. n).
class Indices {
public:
    explicit Indices(long n) : n_(n) {}
    void refill() {
        values_.clear();
        for (int k = 0; k < kCallsPerRound; ++k) {
            values_.push_back(Value::int32(static_cast<std::int32_t>(1 + base_ % n_)));  // 1-based
            base_ += 7919;
        }
    }
    qvArray* operator[](int k) const { return values_[static_cast<std::size_t>(k)].get(); }

private:
    long n_;
    long base_ = 0;
    std::vector<Value> values_;
};

/// "at" of a sequence of n at indices spread over it.
void atCase(benchmark::State& state, const char* label, MethodHandle at, qvArray* sequence) {
    Indices indices(state.range(0));
    ratioCase(state, sized(label, state), [&] { indices.refill(); }, [&](int k) {
        CallResult r = vplx::host::invoke(at, {sequence, indices[k]});
        mustSucceed(r);
    });
}

void BM_IntegerAt(benchmark::State& state) {
    atCase(state, "Integer at", world().intAt, sequences(state.range(0)).integers.get());
}
BENCHMARK(BM_IntegerAt)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000);

void BM_ObjectAt(benchmark::State& state) {
    atCase(state, "Object at", world().opAt, sequences(state.range(0)).operations.get());
}
BENCHMARK(BM_ObjectAt)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000);

/// For scale: what "at" must read of a sequence of n, without the call. A
/// positional index keeps an array of node addresses; the element lies in
/// its node: two loads, the second waiting for the first, at the positions
/// the "at" cases use, each waiting for the one before (a call does its
/// other work between two of them). What grows here with n is the memory's;
/// these nodes lie on ordinary pages, where the module's stores take blocks
/// that the kernel may back with huge pages (no page walk per load).
void BM_MemoryFloorOfAt(benchmark::State& state) {
    struct Node {
        std::int64_t value = 0;  // read back as 0: the next position depends on it
        void* links[4] = {};
    };
    const long n = state.range(0);
    std::vector<std::unique_ptr<Node>> nodes;
    std::vector<Node*> index;
    nodes.reserve(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) {
        nodes.push_back(std::make_unique<Node>());
        index.push_back(nodes.back().get());
    }
    long base = 0;
    std::int64_t carried = 0;
    ratioCase(state, sized("memory floor of at: two dependent loads", state), [&](int) {
        carried = index[static_cast<std::size_t>((base + carried) % n)]->value;
        base += 7919;
        benchmark::DoNotOptimize(carried);
    });
}
BENCHMARK(BM_MemoryFloorOfAt)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000);

/// An iterator over the Operation sequence of n, stepped round: back to
/// "begin" (untimed) when it reached "end".
class Walk {
public:
    explicit Walk(long n) : sequence_(sequences(n).operations.get()) {
        World& w = world();
        end_ = w.call(w.opEnd, {sequence_});
        restart();
    }
    void restart() {
        World& w = world();
        it_ = w.call(w.opBegin, {sequence_});
    }
    /// Makes sure kCallsPerRound steps remain before the end.
    void prepare(long n) {
        if (done_ + kCallsPerRound > n) {
            restart();
            done_ = 0;
        }
        done_ += kCallsPerRound;
    }
    qvArray* it() const { return it_.get(); }
    qvArray* end() const { return end_.get(); }

private:
    qvArray* sequence_;
    Value it_, end_;
    long done_ = 0;
};

void BM_ObjectItem(benchmark::State& state) {
    World& w = world();
    const long n = state.range(0);
    Walk walk(n);
    ratioCase(state, sized("Object item", state), [&] {
        walk.prepare(n);
        w.call(w.next, {walk.it()});  // a new position each round
    }, [&](int) {
        CallResult r = vplx::host::invoke(w.item, {walk.it()});
        mustSucceed(r);
    });
}
BENCHMARK(BM_ObjectItem)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000);

/// Calls on the walking iterator, kCallsPerRound steps kept before the end.
template <class Op>
void walkCase(benchmark::State& state, const char* label, Op&& op) {
    const long n = state.range(0);
    Walk walk(n);
    ratioCase(state, sized(label, state), [&] { walk.prepare(n); }, [&](int) { op(walk); });
}

/// "eq" of the walking iterator and the end: two iterator inputs, a logical result.
void BM_IteratorEq(benchmark::State& state) {
    World& w = world();
    walkCase(state, "Iterator eq",
             [&](const Walk& walk) { mustSucceed(vplx::host::invoke(w.eq, {walk.it(), walk.end()})); });
}
BENCHMARK(BM_IteratorEq)->Arg(1000)->Arg(1000000);

/// "getNext": one step of the walking iterator.
void BM_IteratorGetNext(benchmark::State& state) {
    World& w = world();
    walkCase(state, "Iterator getNext",
             [&](const Walk& walk) { mustSucceed(vplx::host::invoke(w.next, {walk.it()})); });
}
BENCHMARK(BM_IteratorGetNext)->Arg(1000)->Arg(1000000);

void BM_IterationStep(benchmark::State& state) {
    World& w = world();
    walkCase(state, "iteration step", [&](const Walk& walk) {
        CallResult atEnd = vplx::host::invoke(w.eq, {walk.it(), walk.end()});
        CallResult element = vplx::host::invoke(w.item, {walk.it()});
        CallResult moved = vplx::host::invoke(w.next, {walk.it()});
        mustSucceed(atEnd);
        mustSucceed(element);
        mustSucceed(moved);
    });
}
BENCHMARK(BM_IterationStep)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000);

// ---------------------------------------------------------------------------
// Start-up

/// A package of a fresh name filled by `fill`.
class FilledPackage : public vplx::PLXPackageInfo {
public:
    FilledPackage(std::string name, std::function<void(vplx::PLXPackage*)> fill)
        : name_(std::move(name)), fill_(std::move(fill)) {}
    const char* getName() const override { return name_.c_str(); }
    void initializePackage(vplx::PLXPackage* package) override { fill_(package); }

private:
    std::string name_;
    std::function<void(vplx::PLXPackage*)> fill_;
};

/// Registers a package of a new name, initialises it and every class it has
/// through the host (a lookup of a name no class has initialises each class);
/// answers the time, less that of the same lookups made once more.
Clock::duration startUp(const std::function<void(vplx::PLXPackage*)>& fill) {
    static int serial = 0;
    const std::string name = "QB" + std::to_string(serial++);
    auto lookups = [&] {
        for (const std::string& c : vplx::host::classNames(name))
            benchmark::DoNotOptimize(vplx::host::findMethod(c, "\x01", 0).entry);
    };
    const Clock::duration all = timed([&] {
        vplx::PLXPackage::addPackage(new FilledPackage(name, fill));
        if (!vplx::host::initializePackage(name)) std::abort();
        lookups();
    });
    return all - timed(lookups);
}

void fillModule(vplx::PLXPackage* package) { Q7R::bx::Q7RStaticInitializePackage(package); }

void fillEmpty(vplx::PLXPackage* package) {
    const long n = moduleRegistrations().infos;
    for (long i = 0; i < n; ++i) package->addClass(new EmptyClass(("Empty" + std::to_string(i)).c_str()));
}

void fillBare(vplx::PLXPackage* package) {
    const long n = moduleRegistrations().infos;
    const std::size_t members = moduleRegistrations().members;
    for (long i = 0; i < n; ++i)
        package->addClass(new BareClass(bareShare(members, n, i), ("Bare" + std::to_string(i)).c_str()));
}

void BM_StartUp(benchmark::State& state) {
    world();
    std::vector<double> toEmpty, toBare;
    double moduleNs = 0;
    std::uint64_t moduleAllocations = 0;
    for (auto _ : state) {
        const Clock::duration empty = startUp(fillEmpty);
        const Clock::duration bare = startUp(fillBare);
        const std::uint64_t before = gAllocations;
        const Clock::duration module = startUp(fillModule);
        moduleAllocations += gAllocations - before;
        moduleNs += std::chrono::duration<double, std::nano>(module).count();
        toEmpty.push_back(static_cast<double>(module.count()) / static_cast<double>(empty.count()));
        toBare.push_back(static_cast<double>(module.count()) / static_cast<double>(bare.count()));
    }
    const auto rounds = static_cast<double>(toEmpty.size());
    state.counters["x_empty"] = median(toEmpty);
    state.counters["x_bare"] = median(toBare);
    state.counters["module_us"] = moduleNs / rounds / 1000;
    state.counters["members"] = static_cast<double>(moduleRegistrations().members);
    state.counters["infos"] = static_cast<double>(moduleRegistrations().infos);
    summary().emplace_back("start-up / as many empty classes (median of rounds)", median(toEmpty));
    summary().emplace_back("start-up / as many bare member records (median of rounds)", median(toBare));
    if (kCounting) {
        state.counters["allocs"] = static_cast<double>(moduleAllocations) / rounds;
        summary().emplace_back("start-up allocations per member",
                               static_cast<double>(moduleAllocations) / rounds /
                                   static_cast<double>(moduleRegistrations().members));
    }
}
BENCHMARK(BM_StartUp)->Iterations(21)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------
// Memory per host object

void BM_HeapPerHostObject(benchmark::State& state) {
    constexpr int kObjects = 20000;
    World& w = world();
    for (auto _ : state) {
        std::vector<Q7R::Object> objects;
        std::vector<Value> hosts;
        objects.reserve(kObjects);
        hosts.reserve(kObjects);
        const std::size_t heap0 = mallinfo2().uordblks;
        const std::uint64_t allocations0 = gAllocations;
        for (int i = 0; i < kObjects; ++i) objects.push_back(Q7R::testing::makeObject(w.model, "Operation"));
        const std::size_t heap1 = mallinfo2().uordblks;
        const std::uint64_t allocations1 = gAllocations;
        for (const Q7R::Object& o : objects) hosts.emplace_back(Q7R::testing::announce(o));
        const std::size_t heap2 = mallinfo2().uordblks;
        const std::uint64_t allocations2 = gAllocations;
        const double perObject = static_cast<double>(heap1 - heap0) / kObjects;
        const double perHost = static_cast<double>(heap2 - heap1) / kObjects;
        state.counters["metamodel_B"] = perObject;
        state.counters["host_B"] = perHost;
        summary().emplace_back("heap bytes per host object over its metamodel object", perHost);
        summary().emplace_back("heap bytes per metamodel object (for scale)", perObject);
        if (kCounting) {
            const double allocations = static_cast<double>(allocations2 - allocations1) / kObjects;
            state.counters["host_allocs"] = allocations;
            state.counters["metamodel_allocs"] = static_cast<double>(allocations1 - allocations0) / kObjects;
            summary().emplace_back("allocations per host object", allocations);
        }
        for (Value& h : hosts) vplx::host::deleteObject(h.get());
        hosts.clear();
        for (const Q7R::Object& o : objects) o.destroy();
    }
}
BENCHMARK(BM_HeapPerHostObject)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return q7rbench::run(argc, argv, [](const q7rbench::RatioReporter&) {
        std::printf("\n");  // the console report may leave its last line open
        for (const auto& [line, value] : summary()) std::printf("result %s = %.2f\n", line.c_str(), value);
    });
}
