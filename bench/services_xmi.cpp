// bench/services_xmi.cpp - "read" and "write" of Q7R.XmiReader / XmiWriter
// through the host against pugixml's raw parse and save of the same file,
// measured in one run, for models of 1e3, 1e4 and 1e5 elements.
//
// Each size reports items per second (one item an element, so a flat
// per-element cost shows as an equal rate across sizes) and the ratios
// BM_HostRead / BM_RawParse (goal <= 3) and BM_HostWrite / BM_RawSave
// (goal <= 2). The *Beside* cases time the two sides of a ratio in
// alternating rounds and report the median of the rounds' ratios, which
// the machine's drift between cases does not move ("result" lines after
// the run). BM_MakeObjects makes and drops a model of the file's objects
// without their values: its ratio to BM_RawParse is what the reader pays the
// library before it reads a value. For scale, BM_RawBuildAndSave builds the
// same document through pugixml's node API (every element, attribute and
// text copied from the parsed file) and saves it: what any writer that
// builds its document with pugixml pays before it reads a model; its ratio
// to BM_RawSave is the floor of the write ratio. Files go to /dev/shm when it
// exists, so the disk does not decide the ratios.
#include <q7r/q7r.h>
#include <q7r/testing.h>
#include <vplx/host_api.h>

#include <pugixml.hpp>

#include "host_timing.h"
#include "ratio_reporter.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace q7rbench;
using vplx::host::Value;

std::string directory() {
    static const std::string dir = [] {
        const std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string d = base + "/q7r_xmi_bench_" + std::to_string(::getpid());
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

struct Fixture {
    Value model;     ///< the host object of the model
    std::string file;
    long elements = 0;
    std::vector<Q7R::MetaclassId> classes;  ///< of its objects but the model's own, in order
};

/// One model per size, written once so the read cases have their file.
const Fixture& fixture(long n) {
    static std::map<long, Fixture*> made;
    auto it = made.find(n);
    if (it != made.end()) return *it->second;
    static bool loaded = (loadQ7R(Q7R_BX_MODULE), true);
    (void)loaded;
    auto* f = new Fixture();
    f->file = directory() + "/model_" + std::to_string(n) + ".xmi";
    Q7R::Model m = Q7R::testing::makeModel(f->file);
    Q7R::Object root = Q7R::testing::makeObject(m, "Package", {{"Name", "root"}});
    Q7R::createRandomModel(Q7R::narrowCast<Q7R::ClassObject>(root), static_cast<std::int32_t>(n - 2), 8, 16, 5u);
    const Q7R::internal::ModelCore& core = Q7R::internal::coreOfModel(m.base());
    f->elements = static_cast<long>(core.objects().size());
    for (const Q7R::internal::ObjectBase* o : core.objects())
        if (o != core.modelObject()) f->classes.push_back(o->metaclass().id);
    f->model = Value(Q7R::testing::announce(m));
    Q7R::Serializer::XmiWriter writer{Q7R::Serializer::XmiWriterSettings()};
    if (!writer.write(f->file, m)) std::abort();
    made[n] = f;
    return *f;
}

Value construct(const char* cls) {
    auto r = vplx::host::construct(cls, {});
    if (!r.ok) std::abort();
    return std::move(r.outputs[0]);
}

/// The reader's own parse options.
constexpr unsigned kParseOptions =
    (pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_doctype) & ~pugi::parse_eol;

/// The host calls and names one side of the read and write cases needs.
struct HostSide {
    Value reader = construct("Q7R.XmiReader");
    Value writer = construct("Q7R.XmiWriter");
    vplx::host::MethodHandle read = requireMethod("Q7R.XmiReader", "read", 2);
    vplx::host::MethodHandle write = requireMethod("Q7R.XmiWriter", "write", 3);
    Value output = Value::text(directory() + "/host_out.xmi");
    ~HostSide() {
        vplx::host::deleteObject(reader.get());
        vplx::host::deleteObject(writer.get());
    }
};

void hostRead(const HostSide& h, const Value& file) {
    auto r = vplx::host::invoke(h.read, {h.reader.get(), file.get()});
    if (!r.ok) std::abort();
    vplx::host::deleteObject(r.outputs[0].get());  // the model goes with its last reference
}

void rawParse(const Fixture& f) {
    pugi::xml_document doc;
    if (!doc.load_file(f.file.c_str(), kParseOptions)) std::abort();
    benchmark::DoNotOptimize(doc.first_child());
}

/// Makes a model with as many objects of the same classes as the file and
/// drops it: what reading the file costs before it sets a single value.
void makeObjects(const Fixture& f) {
    Q7R::Model m = Q7R::testing::makeModel(f.file);
    Q7R::internal::ModelCore& core = Q7R::internal::coreOfModel(m.base());
    for (Q7R::MetaclassId cls : f.classes) benchmark::DoNotOptimize(core.createObject(cls, core.root()));
}

void hostWrite(const HostSide& h, const Fixture& f) {
    auto r = vplx::host::invoke(h.write, {h.writer.get(), h.output.get(), f.model.get()});
    if (!r.ok || r.outputs[0].number() == 0) std::abort();
}

void BM_HostRead(benchmark::State& state) {
    const Fixture& f = fixture(state.range(0));
    const HostSide h;
    const Value name = Value::text(f.file);
    for (auto _ : state) hostRead(h, name);
    state.SetItemsProcessed(state.iterations() * f.elements);
}

void BM_RawParse(benchmark::State& state) {
    const Fixture& f = fixture(state.range(0));
    for (auto _ : state) rawParse(f);
    state.SetItemsProcessed(state.iterations() * f.elements);
}

void BM_MakeObjects(benchmark::State& state) {
    const Fixture& f = fixture(state.range(0));
    for (auto _ : state) makeObjects(f);
    state.SetItemsProcessed(state.iterations() * f.elements);
}

void BM_HostWrite(benchmark::State& state) {
    const Fixture& f = fixture(state.range(0));
    const HostSide h;
    for (auto _ : state) hostWrite(h, f);
    state.SetItemsProcessed(state.iterations() * f.elements);
}

/// The fixture's file parsed once by pugixml, saved to `out` on each call.
struct RawDocument {
    pugi::xml_document doc;
    std::string out;
    RawDocument(const Fixture& f, const char* outName) : out(directory() + outName) {
        if (!doc.load_file(f.file.c_str())) std::abort();
    }
    void save(const pugi::xml_document& what) const {
        if (!what.save_file(out.c_str(), "  ")) std::abort();
    }
    void save() const { save(doc); }
};

void BM_RawSave(benchmark::State& state) {
    const Fixture& f = fixture(state.range(0));
    const RawDocument raw(f, "/raw_out.xmi");
    for (auto _ : state) raw.save();
    state.SetItemsProcessed(state.iterations() * f.elements);
}

/// Appends a copy of `from`'s children to `to`, node by node.
void copyChildren(const pugi::xml_node& from, pugi::xml_node to) {
    for (const pugi::xml_node& child : from.children()) {
        pugi::xml_node made = to.append_child(child.type());
        if (child.type() == pugi::node_element) {
            made.set_name(child.name());
            for (const pugi::xml_attribute& a : child.attributes()) made.append_attribute(a.name()).set_value(a.value());
            copyChildren(child, made);
        } else {
            made.set_name(child.name());
            made.set_value(child.value());
        }
    }
}

void BM_RawBuildAndSave(benchmark::State& state) {
    const Fixture& f = fixture(state.range(0));
    const RawDocument source(f, "/raw_built.xmi");
    for (auto _ : state) {
        pugi::xml_document doc;
        copyChildren(source.doc, doc);
        source.save(doc);
    }
    state.SetItemsProcessed(state.iterations() * f.elements);
}

/// What the alternating cases found, printed after the run.
std::vector<std::pair<std::string, double>>& summary() {
    static std::vector<std::pair<std::string, double>> lines;
    return lines;
}

/// Times `host` and `raw` once each per iteration, which of them first
/// alternating, and reports the median of the iterations' ratios: the speed
/// of the machine drifts between iterations more than within one.
template <class Host, class Raw>
void alternating(benchmark::State& state, const std::string& what, Host&& host, Raw&& raw) {
    std::vector<double> ratios, hostTimes, rawTimes;
    bool hostFirst = true;
    for (auto _ : state) {
        Clock::duration h{}, r{};
        inAlternatingOrder(hostFirst, [&] { h = timed(host); }, [&] { r = timed(raw); });
        ratios.push_back(static_cast<double>(h.count()) / static_cast<double>(r.count()));
        hostTimes.push_back(std::chrono::duration<double, std::micro>(h).count());
        rawTimes.push_back(std::chrono::duration<double, std::micro>(r).count());
    }
    const double ratio = median(ratios);
    state.counters["ratio"] = ratio;
    // The two sides' own medians, in microseconds: a ratio may also move
    // because the other side does.
    state.counters["host_us"] = median(hostTimes);
    state.counters["raw_us"] = median(rawTimes);
    // The library runs a case more than once to choose its iterations; the
    // last run is the one reported.
    const std::string key = what + " at " + std::to_string(state.range(0)) + " elements";
    const std::string line = key + " (median of " + std::to_string(ratios.size()) + " alternating rounds)";
    auto& lines = summary();
    auto same = std::find_if(lines.begin(), lines.end(),
                             [&](const auto& l) { return l.first.rfind(key + " (", 0) == 0; });
    if (same == lines.end())
        lines.emplace_back(line, ratio);
    else
        *same = {line, ratio};
}

void BM_ReadBesideParse(benchmark::State& state) {
    const Fixture& f = fixture(state.range(0));
    const HostSide h;
    const Value name = Value::text(f.file);
    alternating(state, "read / raw parse", [&] { hostRead(h, name); }, [&] { rawParse(f); });
}

void BM_MakeObjectsBesideParse(benchmark::State& state) {
    const Fixture& f = fixture(state.range(0));
    alternating(state, "making the objects alone / raw parse", [&] { makeObjects(f); }, [&] { rawParse(f); });
}

void BM_WriteBesideSave(benchmark::State& state) {
    const Fixture& f = fixture(state.range(0));
    const HostSide h;
    const RawDocument raw(f, "/raw_out.xmi");
    alternating(state, "write / raw save", [&] { hostWrite(h, f); }, [&] { raw.save(); });
}

BENCHMARK(BM_HostRead)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawParse)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeObjects)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostWrite)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSave)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawBuildAndSave)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadBesideParse)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_MakeObjectsBesideParse)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BM_WriteBesideSave)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->MinTime(1);

} // namespace

int main(int argc, char** argv) {
    const int status = q7rbench::run(argc, argv, [](const q7rbench::RatioReporter& r) {
        r.printPairs("BM_HostRead", "BM_RawParse");
        r.printPairs("BM_MakeObjects", "BM_RawParse");
        r.printPairs("BM_HostWrite", "BM_RawSave");
        r.printPairs("BM_RawBuildAndSave", "BM_RawSave");
        r.printPairs("BM_HostWrite", "BM_RawBuildAndSave");
        for (const auto& [line, value] : summary()) std::printf("result %s = %.2f\n", line.c_str(), value);
    });
    std::filesystem::remove_all(directory());
    return status;
}
