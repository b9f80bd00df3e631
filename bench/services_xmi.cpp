// bench/services_xmi.cpp - "read" and "write" of Q7R.XmiReader / XmiWriter
// through the host against pugixml's raw parse and save of the same file,
// measured in one run, for models of 1e3, 1e4 and 1e5 elements.
//
// Each size reports items per second (one item an element, so a flat
// per-element cost shows as an equal rate across sizes) and the ratios
// BM_HostRead / BM_RawParse (goal <= 3) and BM_HostWrite / BM_RawSave
// (goal <= 2). BM_MakeObjects makes and drops a model of the file's objects
// without their values: its ratio to BM_RawParse is what the reader pays
// the library before it reads a value. For scale, BM_RawBuildAndSave builds the same document
// through pugixml's node API (every element, attribute and text copied from
// the parsed file) and saves it: what any writer that builds its document
// with pugixml pays before it reads a model; its ratio to BM_RawSave is the
// floor of the write ratio. Files go to /dev/shm when it exists, so the disk
// does not decide the ratios.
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
#include <map>
#include <string>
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

void BM_HostRead(benchmark::State& state) {
    const Fixture& f = fixture(state.range(0));
    Value reader = construct("Q7R.XmiReader");
    Value name = Value::text(f.file);
    const auto read = requireMethod("Q7R.XmiReader", "read", 2);
    for (auto _ : state) {
        auto r = vplx::host::invoke(read, {reader.get(), name.get()});
        if (!r.ok) std::abort();
        vplx::host::deleteObject(r.outputs[0].get());  // the model goes with its last reference
    }
    state.SetItemsProcessed(state.iterations() * f.elements);
    vplx::host::deleteObject(reader.get());
}

void BM_RawParse(benchmark::State& state) {
    const Fixture& f = fixture(state.range(0));
    for (auto _ : state) {
        pugi::xml_document doc;
        // The reader's own options.
        const unsigned options = (pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_doctype) & ~pugi::parse_eol;
        if (!doc.load_file(f.file.c_str(), options)) std::abort();
        benchmark::DoNotOptimize(doc.first_child());
    }
    state.SetItemsProcessed(state.iterations() * f.elements);
}

/// Makes a model with as many objects of the same classes as the file and
/// drops it: what reading the file costs before it sets a single value.
void BM_MakeObjects(benchmark::State& state) {
    const Fixture& f = fixture(state.range(0));
    for (auto _ : state) {
        Q7R::Model m = Q7R::testing::makeModel(f.file);
        Q7R::internal::ModelCore& core = Q7R::internal::coreOfModel(m.base());
        for (Q7R::MetaclassId cls : f.classes) benchmark::DoNotOptimize(core.createObject(cls, core.root()));
    }
    state.SetItemsProcessed(state.iterations() * f.elements);
}

void BM_HostWrite(benchmark::State& state) {
    const Fixture& f = fixture(state.range(0));
    Value writer = construct("Q7R.XmiWriter");
    Value name = Value::text(directory() + "/host_out.xmi");
    const auto write = requireMethod("Q7R.XmiWriter", "write", 3);
    for (auto _ : state) {
        auto r = vplx::host::invoke(write, {writer.get(), name.get(), f.model.get()});
        if (!r.ok || r.outputs[0].number() == 0) std::abort();
    }
    state.SetItemsProcessed(state.iterations() * f.elements);
    vplx::host::deleteObject(writer.get());
}

void BM_RawSave(benchmark::State& state) {
    const Fixture& f = fixture(state.range(0));
    pugi::xml_document doc;
    if (!doc.load_file(f.file.c_str())) std::abort();
    const std::string out = directory() + "/raw_out.xmi";
    for (auto _ : state) {
        if (!doc.save_file(out.c_str(), "  ")) std::abort();
    }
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
    pugi::xml_document source;
    if (!source.load_file(f.file.c_str())) std::abort();
    const std::string out = directory() + "/raw_built.xmi";
    for (auto _ : state) {
        pugi::xml_document doc;
        copyChildren(source, doc);
        if (!doc.save_file(out.c_str(), "  ")) std::abort();
    }
    state.SetItemsProcessed(state.iterations() * f.elements);
}

BENCHMARK(BM_HostRead)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawParse)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeObjects)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostWrite)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSave)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawBuildAndSave)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    const int status = q7rbench::run(argc, argv, [](const q7rbench::RatioReporter& r) {
        r.printPairs("BM_HostRead", "BM_RawParse");
        r.printPairs("BM_MakeObjects", "BM_RawParse");
        r.printPairs("BM_HostWrite", "BM_RawSave");
        r.printPairs("BM_RawBuildAndSave", "BM_RawSave");
        r.printPairs("BM_HostWrite", "BM_RawBuildAndSave");
    });
    std::filesystem::remove_all(directory());
    return status;
}
