// bench/services_xmi.cpp - "read" and "write" of Q7R.XmiReader / XmiWriter
// through the host against pugixml's raw parse and save of the same file,
// measured in one run, for models of 1e3, 1e4 and 1e5 elements (and 1e6
// with --large, which needs a few gigabytes).
//
// Two kinds of model: the random generator's (names and containment only)
// and one built through the factory as a user builds one (packages of
// classes whose properties and operation parameters are typed by other
// classes, multiplicities, comments whose text XML escapes, superclasses,
// an association per package), the latter written in the elements layout,
// with PreferAttributes and with SerializeUuid. The second argument of a
// case is the number of elements, the first the model (see kModelNames).
//
// Each size reports items per second (one item an element, so a flat
// per-element cost shows as an equal rate across sizes) and the ratios
// BM_HostRead / BM_RawParse (goal <= 3) and BM_HostWrite / BM_RawSave
// (goal <= 2). The *Beside* cases time the two sides of a ratio in
// alternating rounds and report the median of the rounds' ratios, which
// the machine's drift between cases does not move ("result" lines after
// the run); with --large, the per-element read time at 1e6 over that at 1e4
// (goal <= 1.2) follows from their medians. BM_ReadPeak reads the file in a
// fresh process and reports the read's peak resident memory over the file's
// size (goal <= 4), beside pugixml's parse alone. BM_MakeObjects makes and
// drops a model of the file's objects without their values: its ratio to
// BM_RawParse is what the reader pays the library before it reads a value.
// For scale, BM_RawBuildAndSave builds the same document through pugixml's
// node API (every element, attribute and text copied from the parsed file)
// and saves it: what any writer that builds its document with pugixml pays
// before it reads a model; its ratio to BM_RawSave is the floor of the write
// ratio. Files go to /dev/shm when it exists (or to Q7R_XMI_BENCH_DIR, where
// they stay), so the disk does not decide the ratios.
#include <q7r/q7r.h>
#include <q7r/testing.h>
#include <vplx/host_api.h>

#include <pugixml.hpp>

#include "host_timing.h"
#include "ratio_reporter.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace q7rbench;
using vplx::host::Value;

/// Where the files go: Q7R_XMI_BENCH_DIR when set (and left there, to be
/// compared between builds), else a directory of this run, removed at its end.
const char* keptDirectory() { return std::getenv("Q7R_XMI_BENCH_DIR"); }

std::string directory() {
    static const std::string dir = [] {
        if (const char* kept = keptDirectory()) {
            std::filesystem::create_directories(kept);
            return std::string(kept);
        }
        const std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
        std::string d = base + "/q7r_xmi_bench_" + std::to_string(::getpid());
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

/// The models the cases read and write, by the first argument of a case.
enum ModelKind : long { RandomElements, BuiltElements, BuiltAttributes, BuiltUuid };
constexpr const char* kModelNames[] = {"random model", "built model", "built model, PreferAttributes",
                                       "built model, SerializeUuid"};

bool isBuilt(long kind) { return kind != RandomElements; }

/// The writer's settings of a kind of model.
Q7R::Serializer::XmiWriterSettings settingsOf(long kind) {
    Q7R::Serializer::XmiWriterSettings s;
    s.setPreferAttributes(kind == BuiltAttributes);
    s.setSerializeUuid(kind == BuiltUuid);
    return s;
}

/// A model as a user builds one through the factory, of about `n` objects:
/// packages of classes, each class with properties typed by classes of its
/// package made before it and by any class of the model (files then name
/// objects before and after their own place), with multiplicities, an operation
/// whose parameters are typed the same way, a comment whose text XML must
/// escape, the class before it as its superclass; each package has an
/// association between two of its classes, with both ends its own.
void buildModel(const Q7R::Model& m, long n) {
    const Q7R::Factory factory = Q7R::Factory::createNewFactory(m);
    const Q7R::internal::ModelCore& core = Q7R::internal::coreOfModel(m.base());
    std::vector<Q7R::Class> classes;
    std::vector<Q7R::Property> untyped;  // to be typed by any class, made before or after
    std::uint32_t random = 12345u;
    auto earlier = [&](std::size_t from) -> const Q7R::Class& {
        random = random * 1103515245u + 12345u;
        return classes[from + (random >> 8) % (classes.size() - from)];
    };
    constexpr int kClassesPerPackage = 40;
    const Q7R::Package root = factory.createPackage(Q7R::String("urn:bench:root"));
    root.setName(Q7R::String("root"));
    for (int p = 0; static_cast<long>(core.objects().size()) < n; ++p) {
        const Q7R::Package package = factory.createPackage();
        package.setName(Q7R::String("package" + std::to_string(p)));
        root.getPackagedElements().push_back(package);
        const std::size_t first = classes.size();
        for (int c = 0; c < kClassesPerPackage && static_cast<long>(core.objects().size()) < n; ++c) {
            const Q7R::Class cls = factory.createClass();
            const std::string name = "Class" + std::to_string(classes.size());
            cls.setName(Q7R::String(name));
            package.getPackagedElements().push_back(cls);
            if (c > 0) cls.getSuperClasses().push_back(classes.back());
            classes.push_back(cls);
            for (int a = 0; a < 3; ++a) {
                const Q7R::Property property = factory.createProperty();
                property.setName(Q7R::String("attribute" + std::to_string(a)));
                // A class of the same package made before; the third one's
                // type is given once every class is made (below).
                if (a < 2) property.setType(earlier(first));
                else untyped.push_back(property);
                property.setLower(Q7R::Integer(a % 2));
                property.setUpper(a == 1 ? Q7R::UnlimitedNatural::unlimited() : Q7R::UnlimitedNatural(1));
                cls.getOwnedAttributes().push_back(property);
            }
            const Q7R::Operation operation = factory.createOperation();
            operation.setName(Q7R::String("apply" + std::to_string(c)));
            cls.getOwnedOperations().push_back(operation);
            for (int k = 0; k < 2; ++k) {
                const Q7R::Parameter parameter = factory.createParameter();
                parameter.setName(Q7R::String(k == 0 ? "source" : "target"));
                parameter.setType(earlier(first));
                operation.getOwnedParameters().push_back(parameter);
            }
            const Q7R::Comment comment = factory.createComment();
            comment.setBody(Q7R::String("Holds <" + name + "> & its \"parts\" when a < b && b > 'c'\n\tsee " + name));
            cls.get(Q7R::String("OwnedComment")).push_back(comment);
        }
        if (classes.size() - first < 2) continue;
        const Q7R::Association association = factory.createAssociation();
        association.setName(Q7R::String("link" + std::to_string(p)));
        package.getPackagedElements().push_back(association);
        for (int k = 0; k < 2; ++k) {
            const Q7R::Property end = factory.createProperty();
            end.setName(Q7R::String(k == 0 ? "whole" : "part"));
            end.setType(classes[first + static_cast<std::size_t>(k)]);
            end.setUpper(k == 0 ? Q7R::UnlimitedNatural(1) : Q7R::UnlimitedNatural::unlimited());
            association.get(Q7R::String("OwnedEnd")).push_back(end);
            association.get(Q7R::String("MemberEnd")).push_back(end);
        }
    }
    for (const Q7R::Property& property : untyped) property.setType(earlier(0));
}

/// The random generator's model of about `n` objects, in trees of at most
/// its largest count each.
void randomModel(const Q7R::Model& m, long n) {
    long left = n - 2;
    for (std::uint32_t seed = 5u; left > 0; ++seed) {
        const long part = std::min<long>(left, Q7R::kMaxRandomObjects);
        Q7R::Object root = Q7R::testing::makeObject(m, "Package", {{"Name", "root" + std::to_string(seed)}});
        Q7R::createRandomModel(Q7R::narrowCast<Q7R::ClassObject>(root), static_cast<std::int32_t>(part), 8, 16, seed);
        left -= part + 1;
    }
}

struct Fixture {
    long kind = RandomElements;
    Value model;     ///< the host object of the model
    std::string file;
    long elements = 0;
    std::uintmax_t bytes = 0;  ///< the file's size
    std::vector<Q7R::MetaclassId> classes;  ///< of its objects but the model's own, in order
};

/// One model per kind and size, written once so the read cases have their file.
const Fixture& fixture(long kind, long n) {
    static std::map<std::pair<long, long>, Fixture*> made;
    auto it = made.find({kind, n});
    if (it != made.end()) return *it->second;
    static bool loaded = (loadQ7R(Q7R_BX_MODULE), true);
    (void)loaded;
    auto* f = new Fixture();
    f->kind = kind;
    f->file = directory() + "/model_" + std::to_string(kind) + "_" + std::to_string(n) + ".xmi";
    Q7R::Model m = Q7R::testing::makeModel(f->file);
    if (isBuilt(kind))
        buildModel(m, n);
    else
        randomModel(m, n);
    const Q7R::internal::ModelCore& core = Q7R::internal::coreOfModel(m.base());
    f->elements = static_cast<long>(core.objects().size());
    for (const Q7R::internal::ObjectBase* o : core.objects())
        if (o != core.modelObject()) f->classes.push_back(o->metaclass().id);
    f->model = Value(Q7R::testing::announce(m));
    Q7R::Serializer::XmiWriter writer{settingsOf(kind)};
    if (!writer.write(f->file, m)) std::abort();
    f->bytes = std::filesystem::file_size(f->file);
    made[{kind, n}] = f;
    return *f;
}

/// The fixture of a case's arguments.
const Fixture& fixture(const benchmark::State& state) { return fixture(state.range(0), state.range(1)); }

Value construct(const char* cls) {
    auto r = vplx::host::construct(cls, {});
    if (!r.ok) std::abort();
    return std::move(r.outputs[0]);
}

/// The reader's own parse options.
constexpr unsigned kParseOptions =
    (pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_doctype) & ~pugi::parse_eol;

/// A host XmiWriter with the settings of a kind of model.
Value hostWriter(long kind) {
    Value settings = construct("Q7R.XmiWriterSettings");
    const Value prefer = Value::logical(kind == BuiltAttributes);
    const Value uuid = Value::logical(kind == BuiltUuid);
    if (!vplx::host::setProperty(settings.get(), "PreferAttributes", prefer.get()).ok ||
        !vplx::host::setProperty(settings.get(), "SerializeUuid", uuid.get()).ok)
        std::abort();
    auto r = vplx::host::construct("Q7R.XmiWriter", {settings.get()});
    if (!r.ok) std::abort();
    vplx::host::deleteObject(settings.get());
    return std::move(r.outputs[0]);
}

/// The host calls and names one side of the read and write cases needs.
struct HostSide {
    explicit HostSide(long kind) : writer(hostWriter(kind)) {}
    Value reader = construct("Q7R.XmiReader");
    Value writer;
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
    const Fixture& f = fixture(state);
    const HostSide h(f.kind);
    const Value name = Value::text(f.file);
    for (auto _ : state) hostRead(h, name);
    state.SetItemsProcessed(state.iterations() * f.elements);
}

void BM_RawParse(benchmark::State& state) {
    const Fixture& f = fixture(state);
    for (auto _ : state) rawParse(f);
    state.SetItemsProcessed(state.iterations() * f.elements);
}

void BM_MakeObjects(benchmark::State& state) {
    const Fixture& f = fixture(state);
    for (auto _ : state) makeObjects(f);
    state.SetItemsProcessed(state.iterations() * f.elements);
}

void BM_HostWrite(benchmark::State& state) {
    const Fixture& f = fixture(state);
    const HostSide h(f.kind);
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
    const Fixture& f = fixture(state);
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
    const Fixture& f = fixture(state);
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

/// The alternating cases' medians per element (host, raw), by case and
/// kind of model, then by size: how a cost grows with the model.
std::map<std::pair<std::string, long>, std::map<long, std::pair<double, double>>>& perElement() {
    static std::map<std::pair<std::string, long>, std::map<long, std::pair<double, double>>> medians;
    return medians;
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
    const Fixture& f = fixture(state);
    perElement()[{what, f.kind}][state.range(1)] = {median(hostTimes) / static_cast<double>(f.elements),
                                                    median(rawTimes) / static_cast<double>(f.elements)};
    // The library runs a case more than once to choose its iterations; the
    // last run is the one reported.
    const std::string key = what + ", " + kModelNames[state.range(0)] + " at " + std::to_string(state.range(1)) + " elements";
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
    const Fixture& f = fixture(state);
    const HostSide h(f.kind);
    const Value name = Value::text(f.file);
    alternating(state, "read / raw parse", [&] { hostRead(h, name); }, [&] { rawParse(f); });
}

void BM_MakeObjectsBesideParse(benchmark::State& state) {
    const Fixture& f = fixture(state);
    alternating(state, "making the objects alone / raw parse", [&] { makeObjects(f); }, [&] { rawParse(f); });
}

void BM_WriteBesideSave(benchmark::State& state) {
    const Fixture& f = fixture(state);
    const HostSide h(f.kind);
    const RawDocument raw(f, "/raw_out.xmi");
    alternating(state, "write / raw save", [&] { hostWrite(h, f); }, [&] { raw.save(); });
}

/// The resident memory of this process now ("VmRSS") or at its peak
/// ("VmHWM"), in bytes.
std::size_t residentBytes(const char* field) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) std::abort();
    char line[256];
    std::size_t kB = 0;
    const std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status) != nullptr)
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') kB = std::strtoull(line + length + 1, nullptr, 10);
    std::fclose(status);
    return kB * 1024;
}

/// Run as `--peak-of=read|parse FILE`: loads the module, reads (or only
/// parses) FILE, prints how far the peak resident memory rose above what
/// the process held before.
int peakOf(const std::string& how, const char* file) {
    loadQ7R(Q7R_BX_MODULE);
    const HostSide h(RandomElements);
    const Value name = Value::text(file);
    const std::size_t before = residentBytes("VmRSS");
    if (how == "read") {
        hostRead(h, name);
    } else {
        pugi::xml_document doc;
        if (!doc.load_file(file, kParseOptions)) std::abort();
    }
    std::printf("%zu\n", residentBytes("VmHWM") - before);
    if (keptDirectory() == nullptr) std::filesystem::remove_all(directory());
    return 0;
}

/// The peak a child process `--peak-of=how` of this program finds for `file`.
double peakInChild(const std::string& how, const std::string& file) {
    const std::string command = "/proc/" + std::to_string(::getpid()) + "/exe --peak-of=" + how + " " + file;
    std::FILE* child = ::popen(command.c_str(), "r");
    if (child == nullptr) std::abort();
    double bytes = 0;
    if (std::fscanf(child, "%lf", &bytes) != 1) std::abort();
    if (::pclose(child) != 0) std::abort();
    return bytes;
}

/// The peak resident memory of a read in a fresh process over the file's
/// size, beside that of pugixml's parse alone.
void BM_ReadPeak(benchmark::State& state) {
    const Fixture& f = fixture(state);
    double read = 0, parse = 0;
    for (auto _ : state) {
        read = peakInChild("read", f.file);
        parse = peakInChild("parse", f.file);
    }
    const double size = static_cast<double>(f.bytes);
    state.counters["read_peak/file"] = read / size;
    state.counters["parse_peak/file"] = parse / size;
    state.counters["file_MB"] = size / 1e6;
    const std::string key = std::string(kModelNames[f.kind]) + " at " + std::to_string(state.range(1)) + " elements";
    summary().emplace_back("peak memory of a read / file size, " + key, read / size);
    summary().emplace_back("peak memory of pugixml's parse / file size, " + key, parse / size);
}

/// Every case for every kind of model at the given sizes; the single-sided
/// and peak cases only up to 1e5 unless `large`.
void registerCases(bool large) {
    using Case = void (*)(benchmark::State&);
    const std::vector<long> sizes = large ? std::vector<long>{1000, 10000, 100000, 1000000}
                                          : std::vector<long>{1000, 10000, 100000};
    const std::pair<const char*, Case> single[] = {
        {"BM_HostRead", BM_HostRead}, {"BM_RawParse", BM_RawParse},   {"BM_MakeObjects", BM_MakeObjects},
        {"BM_HostWrite", BM_HostWrite}, {"BM_RawSave", BM_RawSave}, {"BM_RawBuildAndSave", BM_RawBuildAndSave},
    };
    const std::pair<const char*, Case> beside[] = {
        {"BM_ReadBesideParse", BM_ReadBesideParse},
        {"BM_MakeObjectsBesideParse", BM_MakeObjectsBesideParse},
        {"BM_WriteBesideSave", BM_WriteBesideSave},
    };
    for (long kind : {RandomElements, BuiltElements, BuiltAttributes, BuiltUuid}) {
        for (long n : sizes) {
            for (const auto& [name, run] : single)
                if (n <= 100000) benchmark::RegisterBenchmark(name, run)->Args({kind, n})->Unit(benchmark::kMillisecond);
            for (const auto& [name, run] : beside) {
                benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(name, run)->Args({kind, n});
                b->Unit(benchmark::kMillisecond);
                // A round of a million elements takes seconds: a fixed number of them.
                if (n > 100000)
                    b->Iterations(9);
                else
                    b->MinTime(1);
            }
            benchmark::RegisterBenchmark("BM_ReadPeak", BM_ReadPeak)->Args({kind, n})->Iterations(1);
        }
    }
}

/// The per-element time of each alternating case at 1e6 over that at 1e4,
/// both sides.
void printGrowth() {
    for (const auto& [what, bySize] : perElement()) {
        const auto small = bySize.find(10000), large = bySize.find(1000000);
        if (small == bySize.end() || large == bySize.end()) continue;
        std::printf("result per-element time at 1e6 / at 1e4, %s, %s: host %.2f, raw %.2f\n", what.first.c_str(),
                    kModelNames[what.second], large->second.first / small->second.first,
                    large->second.second / small->second.second);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strncmp(argv[1], "--peak-of=", 10) == 0) return peakOf(argv[1] + 10, argv[2]);
    bool large = false;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--large") == 0)
            large = true;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    registerCases(large);
    const int status = q7rbench::run(argc, argv, [](const q7rbench::RatioReporter& r) {
        r.printPairs("BM_HostRead", "BM_RawParse");
        r.printPairs("BM_MakeObjects", "BM_RawParse");
        r.printPairs("BM_HostWrite", "BM_RawSave");
        r.printPairs("BM_RawBuildAndSave", "BM_RawSave");
        r.printPairs("BM_HostWrite", "BM_RawBuildAndSave");
        for (const auto& [line, value] : summary()) std::printf("result %s = %.2f\n", line.c_str(), value);
        printGrowth();
    });
    if (keptDirectory() == nullptr) std::filesystem::remove_all(directory());
    return status;
}
