// tests/services/xmi_test.cpp - the XMI classes, "Q7R.Comparator" with the
// package functions "compare" and "iCompare", "Q7R.Assert" and
// "Q7R.LeakChecker" through the host: the module loaded as the host loads
// it, calls as a script makes them, real files on disk, and every live
// counter back where it was after each test.
#include <q7r_bx/services/checks.h>
#include <q7r_bx/services/xmi.h>

#include <q7r/logger.h>
#include <q7r/model_core.h>
#include <q7r/q7r.h>
#include <q7r/testing.h>
#include <vplx/host_api.h>
#include <zr/zr.h>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vplx::host::CallResult;
using vplx::host::Value;

struct Session {
    Session() {
        if (!vplx::host::loadModule(Q7R_BX_MODULE)) ADD_FAILURE() << vplx::host::lastError();
        if (!vplx::host::initializePackage("Q7R")) ADD_FAILURE() << vplx::host::lastError();
        vplx::host::PackageDesc all;
        vplx::host::describePackage("Q7R", &all);  // every class initialised before the first count
    }
};

class XmiTest : public ::testing::Test {
protected:
    void SetUp() override {
        static Session* session = new Session();  // once per process, kept
        (void)session;
        dir_ = fs::temp_directory_path() / ("q7r_bx_xmi_" + std::to_string(::getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        Q7R::Logger::instance()->clearRecords();
        Q7R::Logger::instance()->setConsoleOutput(false);
        before_ = zr::liveCountsSnapshot();
    }
    void TearDown() override {
        EXPECT_EQ(zr::liveCountsDiff(before_, zr::liveCountsSnapshot()), "") << "live objects left behind";
        Q7R::Serializer::testing::failWritesAfter(-1);
        Q7R::Logger::instance()->setConsoleOutput(true);
        fs::remove_all(dir_);
    }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    static std::string bytes(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void put(const std::string& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    fs::path dir_;
    std::map<std::string, long> before_;
};

Value ok(CallResult r) {
    EXPECT_TRUE(r.ok) << r.error;
    return r.ok && !r.outputs.empty() ? r.outputs[0].share() : Value();
}
bool truth(const CallResult& r) {
    EXPECT_TRUE(r.ok) << r.error;
    return r.ok && r.output().number() != 0;
}
CallResult call(const Value& object, const char* method, std::vector<qvArray*> args = {}, int overload = -1) {
    vplx::host::CallOptions options;
    options.overload = overload;
    return vplx::host::callMethod(object.get(), method, vplx::host::Args(args), options);
}
CallResult construct(const char* cls, std::vector<qvArray*> args = {}, int overload = -1) {
    vplx::host::CallOptions options;
    options.overload = overload;
    return vplx::host::construct(cls, vplx::host::Args(args), options);
}
CallResult function(const char* name, std::vector<qvArray*> args) {
    return vplx::host::callFunction("Q7R", name, vplx::host::Args(args));
}
Value text(const std::string& t) { return Value::text(t); }
Value host(const Q7R::ImmutableObject& o, bool immutable = false) { return Value(Q7R::testing::announce(o, immutable)); }
void setProperty(const Value& object, const char* name, const Value& value) {
    CallResult r = vplx::host::setProperty(object.get(), name, value.get());
    EXPECT_TRUE(r.ok) << name << ": " << r.error;
}
std::string property(const Value& object, const char* name) {
    CallResult r = vplx::host::getProperty(object.get(), name);
    EXPECT_TRUE(r.ok) << r.error;
    return r.output().isText() ? r.output().text() : std::to_string(r.output().number());
}

void setSlot(const Q7R::ImmutableObject& object, const char* property, std::vector<Q7R::internal::Value> values,
             bool acrossModels = false) {
    Q7R::internal::ObjectBase& o = object.base();
    o.setValues(object.getDeviant(), o.slotForName(property), std::move(values), acrossModels);
}
Q7R::internal::Value ref(const Q7R::ImmutableObject& o) { return Q7R::internal::Value(Q7R::internal::SlotRef(&o.base())); }

// ---------------------------------------------------------------------------
// Registration

TEST_F(XmiTest, ServiceClassesComeInStepOrderWithTheirDescriptions) {
    const std::vector<std::pair<std::string, std::string>> expected{
        {"Q7R.Comparator", ""},
        {"Q7R.Logger", "Customizable Logging class that allows messages to be logged to multiple destinations"},
        {"Q7R.LogLevel", "An enumeration which controls the importance of a log message"},
        {"Q7R.XmiReferenceScheme",
         "Specifies the URI scheme used by the XmiWriter to represent references between models"},
        {"Q7R.XmiFormat", "Specifies the format used to serialize XMI input/output"},
        {"Q7R.XmiWriterSettings", "Settings for the generic XMI Writer"},
        {"Q7R.XmiWriter", "A generic writer that serializes any Q7R model into a XMI file"},
        {"Q7R.XmiReaderSettings", "Specifies a set of features to support on the XmiReader"},
        {"Q7R.XmiReader", "A generic reader that creates a Q7R model by reading a XMI file"},
        {"Q7R.LeakChecker", "A utility class to detect Q7R memory leaks."},
    };
    const std::vector<std::string> all = vplx::host::classNames("Q7R");
    std::vector<std::string> services;
    for (const std::string& n : all)
        for (const auto& e : expected)
            if (n == e.first) services.push_back(n);
    std::vector<std::string> names;
    for (const auto& e : expected) names.push_back(e.first);
    EXPECT_EQ(services, names);
    // The package's second registration row, right after the Factory's two classes.
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all[2], "Q7R.Assert");
    for (const auto& e : expected) {
        vplx::host::ClassDesc desc;
        ASSERT_TRUE(vplx::host::describeClass(e.first, &desc)) << e.first;
        EXPECT_EQ(desc.description, e.second) << e.first;
    }
    // Detailed description = description, and a creator without a package
    // makes a global class of the same name and description.
    Q7R::bx::XmiReaderWrapper reader;
    EXPECT_STREQ(reader.getDetailedDescription(), reader.getDescription());
    Q7R::bx::createLeakCheckerClassInfo(nullptr);
    vplx::host::ClassDesc global;
    ASSERT_TRUE(vplx::host::describeClass("LeakChecker", &global)) << vplx::host::lastError();
    EXPECT_EQ(global.description, "A utility class to detect Q7R memory leaks.");
}

// ---------------------------------------------------------------------------
// Formats, schemes, settings

TEST_F(XmiTest, FormatsAndSchemesCrossAsTheirTexts) {
    auto lit = [](const char* cls, const char* name) { return ok(vplx::host::invoke(cls, name, {})).text(); };
    EXPECT_EQ(lit("Q7R.XmiFormat", "Standard"), "Standard");
    EXPECT_EQ(lit("Q7R.XmiFormat", "MagicDraw"), "MagicDraw");
    EXPECT_EQ(lit("Q7R.XmiFormat", "Rhapsody"), "Rhapsody");
    EXPECT_EQ(lit("Q7R.XmiReferenceScheme", "Any"), "Any");
    EXPECT_EQ(lit("Q7R.XmiReferenceScheme", "Export"), "Export");
    struct Row {
        const char* cls;
        const char* method;
        const char* a;
        const char* b;
        bool expected;
    };
    const Row rows[] = {
        {"Q7R.XmiFormat", "eq", "Standard", "Standard", true},
        {"Q7R.XmiFormat", "eq", "Standard", "standard", true},  // unknown counts as Standard
        {"Q7R.XmiFormat", "eq", "bogus", "other", true},
        {"Q7R.XmiFormat", "ne", "MagicDraw", "Rhapsody", true},
        {"Q7R.XmiFormat", "eq", "MagicDraw", "Rhapsody", false},
        {"Q7R.XmiReferenceScheme", "eq", "Pack", "Pack", true},
        {"Q7R.XmiReferenceScheme", "ne", "Pack", "Export", true},
        {"Q7R.XmiReferenceScheme", "eq", "Any", "Standard", false},
    };
    for (const Row& r : rows) {
        Value a = text(r.a), b = text(r.b);
        EXPECT_EQ(truth(vplx::host::invoke(r.cls, r.method, {a.get(), b.get()})), r.expected)
            << r.cls << " " << r.method << " " << r.a << " " << r.b;
    }
    zr::PrintCapture capture;
    Value rh = text("Rhapsody"), nonsense = text("nonsense");
    ok(vplx::host::invoke("Q7R.XmiFormat", "disp", {rh.get()}));
    ok(vplx::host::invoke("Q7R.XmiReferenceScheme", "disp", {nonsense.get()}));
    EXPECT_EQ(capture.text(), "Rhapsody\nStandard\n");
}

TEST_F(XmiTest, SettingsPropertiesReadBackWhatWasSet) {
    Value writer = ok(construct("Q7R.XmiWriterSettings"));
    EXPECT_EQ(property(writer, "XmiVersion"), "2.1");
    EXPECT_EQ(property(writer, "OutputFormat"), "Standard");
    setProperty(writer, "OutputFormat", text("Rhapsody"));
    EXPECT_EQ(property(writer, "OutputFormat"), "Rhapsody");
    setProperty(writer, "OutputFormat", text("bogus"));
    EXPECT_EQ(property(writer, "OutputFormat"), "Standard");
    setProperty(writer, "XmiVersion", text("20131001 draft"));
    EXPECT_EQ(property(writer, "XmiVersion"), "20131001 draft");
    for (const char* truthProperty : {"PreferAttributes", "AutoFlush", "SerializeUuid"}) {
        setProperty(writer, truthProperty, Value::real(7));
        EXPECT_EQ(property(writer, truthProperty), "1.000000") << truthProperty;
        setProperty(writer, truthProperty, Value::logical(false));
        EXPECT_EQ(property(writer, truthProperty), "0.000000") << truthProperty;
    }
    vplx::host::ClassDesc desc;
    ASSERT_TRUE(vplx::host::describeClass("Q7R.XmiWriterSettings", &desc));
    const std::vector<std::pair<std::string, std::string>> properties{
        {"XmiVersion", "Version of XMI to be used during serialization"},
        {"PreferAttributes", "Prefer to serialize reference properties as XML attributes instead of XML elements"},
        {"OutputFormat", "Specifies the format of the generated XMI files"},
        {"AutoFlush", "Automatically flush the output after every write"},
        {"SerializeUuid", "Serialize the Uuid attribute of each object"}};
    ASSERT_EQ(desc.properties.size(), properties.size());
    for (std::size_t i = 0; i < properties.size(); ++i) {
        EXPECT_EQ(desc.properties[i].name, properties[i].first);
        EXPECT_EQ(desc.properties[i].description, properties[i].second);
    }
    ASSERT_TRUE(vplx::host::describeClass("Q7R.XmiReaderSettings", &desc));
    ASSERT_EQ(desc.properties.size(), 1u);
    EXPECT_EQ(desc.properties[0].description, "Gets or sets the input format of the XMI file");

    Value reader = ok(construct("Q7R.XmiReaderSettings"));
    EXPECT_EQ(property(reader, "InputFormat"), "Standard");
    setProperty(reader, "InputFormat", text("MagicDraw"));
    EXPECT_EQ(property(reader, "InputFormat"), "MagicDraw");
    setProperty(reader, "InputFormat", text("MAGICDRAW"));
    EXPECT_EQ(property(reader, "InputFormat"), "Standard");
    EXPECT_TRUE(vplx::host::deleteObject(writer.get()));
    EXPECT_TRUE(vplx::host::deleteObject(reader.get()));
}

TEST_F(XmiTest, ObjectsHoldingNoServiceObjectAreRefused) {
    const std::string nullRef = "Cannot access NULL ref. Use isValid() before calling methods";
    Value readerSettings = ok(construct("Q7R.XmiReaderSettings"));
    Value writer = ok(construct("Q7R.XmiWriter"));
    // A writer where reader settings belong, an empty array, a deleted object.
    CallResult wrong = construct("Q7R.XmiReader", {writer.get()});
    EXPECT_FALSE(wrong.ok);
    EXPECT_EQ(wrong.error, "A Q7R.XmiWriter cannot be taken where a Q7R.XmiReaderSettings is expected");
    Value empty = Value::empty();
    CallResult none = vplx::host::invoke("Q7R.Comparator", "compare", {empty.get()});
    EXPECT_NE(none.error.find(nullRef), std::string::npos) << none.error;
    ASSERT_TRUE(vplx::host::deleteObject(readerSettings.get()));
    CallResult deleted = construct("Q7R.XmiReader", {readerSettings.get()});
    EXPECT_FALSE(deleted.ok);
    EXPECT_FALSE(deleted.error.empty());
    EXPECT_TRUE(vplx::host::deleteObject(writer.get()));
}

// ---------------------------------------------------------------------------
// Round trips

struct TwoModels {
    Q7R::Model first, second;
    Q7R::Class target;
};

/// A model with nested content and values of several kinds that refers
/// into a second model (held by a reader's kind of reference).
TwoModels twoModels(const std::string& firstUri, const std::string& secondUri) {
    TwoModels t;
    t.second = Q7R::testing::makeModel(secondUri);
    t.target = Q7R::narrowCast<Q7R::Class>(Q7R::testing::makeObject(t.second, "Class", {{"Name", "Target"}}));
    t.first = Q7R::testing::makeModel(firstUri);
    Q7R::Object pkg = Q7R::testing::makeObject(t.first, "Package", {{"Name", "pkg"}});
    Q7R::Object a = Q7R::testing::makeObject(t.first, "Class", {{"Name", "A & <B>"}, {"IsAbstract", "true"}});
    Q7R::Object b = Q7R::testing::makeObject(t.first, "Class", {{"Name", "line\nbreak\ttab"}});
    Q7R::Object p = Q7R::testing::makeObject(t.first, "Property",
                                             {{"Name", "p"}, {"Upper", "*"}, {"Lower", "2"}, {"Visibility", "Private"}});
    setSlot(pkg, "PackagedElement", {ref(a), ref(b)});
    setSlot(a, "OwnedAttribute", {ref(p)});
    setSlot(b, "General", {ref(a), ref(t.target)}, true);
    return t;
}

TEST_F(XmiTest, EveryFormatAndFlagRoundTripsThroughTheHost) {
    const TwoModels models = twoModels(path("first.xmi"), path("second.xmi"));
    Value first = host(models.first), second = host(models.second);
    for (const char* format : {"Standard", "MagicDraw", "Rhapsody"})
        for (bool uuid : {false, true})
            for (bool attributes : {false, true}) {
                SCOPED_TRACE(std::string(format) + (uuid ? " uuid" : "") + (attributes ? " attributes" : ""));
                Value settings = ok(construct("Q7R.XmiWriterSettings"));
                setProperty(settings, "OutputFormat", text(format));
                setProperty(settings, "SerializeUuid", Value::logical(uuid));
                setProperty(settings, "PreferAttributes", Value::logical(attributes));
                Value writer = ok(construct("Q7R.XmiWriter", {settings.get()}));
                Value f2 = text(path("second.xmi")), f1 = text(path("first.xmi")), again = text(path("again.xmi"));
                EXPECT_TRUE(truth(call(writer, "write", {f2.get(), second.get()})));
                EXPECT_TRUE(truth(call(writer, "write", {f1.get(), first.get()})));

                Value reader = ok(construct("Q7R.XmiReader"));
                Value copy = ok(call(reader, "read", {f1.get()}));
                EXPECT_EQ(copy.className(), "Q7R.Model");
                EXPECT_TRUE(truth(function("compare", {first.get(), copy.get()})));
                EXPECT_TRUE(truth(function("iCompare", {first.get(), copy.get()})));
                EXPECT_EQ(ok(call(reader, "referredModelCount")).number(), 1);
                Value one = Value::int32(1);
                Value referred = ok(vplx::host::invoke("Q7R.XmiReader", "getReferredModel", {reader.get(), one.get()}));
                EXPECT_EQ(referred.className(), "Q7R.Model");
                EXPECT_TRUE(truth(function("compare", {second.get(), referred.get()})));
                EXPECT_EQ(Q7R::testing::modelFromHost(referred.get()).getUri(), Q7R::String(path("second.xmi")));
                EXPECT_TRUE(truth(call(writer, "write", {again.get(), copy.get()})));
                EXPECT_EQ(bytes(path("first.xmi")), bytes(path("again.xmi")));
                for (Value* v : {&copy, &referred, &reader, &writer, &settings})
                    EXPECT_TRUE(vplx::host::deleteObject(v->get()));
            }
    EXPECT_TRUE(vplx::host::deleteObject(first.get()));
    EXPECT_TRUE(vplx::host::deleteObject(second.get()));
}

TEST_F(XmiTest, RandomModelsAndTheOtherWriteFormsRoundTrip) {
    Q7R::Model model = Q7R::testing::makeModel(path("random.xmi"));
    Q7R::Object top = Q7R::testing::makeObject(model, "Operation", {{"Name", "root"}});
    // The library's own generator: the host's "createRandomModel" needs the
    // ClassObject class, which other bindings register.
    Q7R::createRandomModel(Q7R::narrowCast<Q7R::ClassObject>(top), 200, 5, 6, 7u);
    Value root = host(top);
    top = Q7R::Object();
    Value m = host(model), im = host(model, true);
    Value writer = ok(construct("Q7R.XmiWriter"));
    Value reader = ok(construct("Q7R.XmiReader"));
    // The immutable-model form writes to the model's own Uri.
    EXPECT_TRUE(truth(call(writer, "write", {im.get()}, 1)));
    Value file = text(path("random.xmi"));
    Value copy = ok(call(reader, "read", {file.get()}));
    EXPECT_TRUE(truth(function("compare", {m.get(), copy.get()})));
    EXPECT_EQ(ok(call(reader, "referredModelCount")).number(), 0);
    // A model whose Uri names no file: false, nothing written.
    Value elsewhere = host(Q7R::testing::makeModel("urn:nowhere"), true);
    EXPECT_FALSE(truth(call(writer, "write", {elsewhere.get()}, 1)));
    // The object form, read back as that object's class.
    Value objectFile = text(path("object.xmi"));
    EXPECT_TRUE(truth(call(writer, "write", {objectFile.get(), root.get()}, 2)));
    Value object = ok(call(reader, "read", {objectFile.get()}));
    EXPECT_EQ(object.className(), "Q7R.Operation");
    EXPECT_TRUE(truth(function("compare", {root.get(), object.get()})));
    for (Value* v : {&object, &copy, &reader, &writer, &elsewhere, &im, &m, &root})
        EXPECT_TRUE(vplx::host::deleteObject(v->get()));
}

TEST_F(XmiTest, UpdateReadsIntoTheGivenModel) {
    Q7R::Model source = Q7R::testing::makeModel(path("source.xmi"));
    Q7R::testing::makeObject(source, "Class", {{"Name", "Moved"}});
    Value src = host(source);
    Value writer = ok(construct("Q7R.XmiWriter"));
    Value file = text(path("source.xmi"));
    EXPECT_TRUE(truth(call(writer, "write", {file.get(), src.get()})));
    Value target = host(Q7R::testing::makeModel("urn:target"));
    Value reader = ok(construct("Q7R.XmiReader"));
    Value updated = ok(call(reader, "update", {file.get(), target.get()}));
    EXPECT_EQ(updated.object(), target.object());
    EXPECT_TRUE(truth(function("compare", {src.get(), target.get()})));
    Value empty = Value::empty();
    CallResult nullModel = call(reader, "update", {file.get(), empty.get()});
    EXPECT_FALSE(nullModel.ok);
    for (Value* v : {&updated, &reader, &target, &writer, &src}) vplx::host::deleteObject(v->get());
}

/// A file read by a reader of its own: the two host objects (for the caller
/// to delete) and the model read.
struct ReadBack {
    Value reader;
    Value read;
    Q7R::Model model;
};

ReadBack readBack(const std::string& file) {
    Value reader = ok(construct("Q7R.XmiReader"));
    Value name = text(file);
    Value read = ok(call(reader, "read", {name.get()}));
    Q7R::Model model = Q7R::testing::modelFromHost(read.get());
    return {std::move(reader), std::move(read), model};
}

// A file may give a composite slot both objects nested in it and objects
// named by id, and name by id objects that come later in the file: each
// slot keeps the file's order and each child its container.
TEST_F(XmiTest, MixedCompositeValuesKeepTheirOrderAndOwners) {
    const std::string file = path("mixed.xmi");
    put(file,
        "<?xml version=\"1.0\"?><xmi:XMI xmi:version=\"2.1\"><q7r:Model xmi:id=\"m\">"
        "<Unparented xmi:type=\"q7r:Package\" xmi:id=\"p\"><Name>p</Name>"
        "<PackagedElement xmi:type=\"q7r:Class\" xmi:id=\"a\" Name=\"A\"/>"
        "<PackagedElement xmi:idref=\"b\"/>"
        "<PackagedElement xmi:type=\"q7r:Class\" xmi:id=\"c\" General=\"b\"><Name>C</Name></PackagedElement>"
        "</Unparented>"
        "<Unparented xmi:type=\"q7r:Class\" xmi:id=\"b\" Name=\"B\"/>"
        "</q7r:Model></xmi:XMI>");
    ReadBack r = readBack(file);
    const Q7R::Deviant d = r.model.getDeviant();
    using Q7R::internal::ObjectBase;
    auto nameOf = [&](const ObjectBase* o) { return std::get<std::string>(o->firstValue(d, o->slotForName("Name"))); };
    auto targets = [&](const ObjectBase* o, const char* property) {
        std::vector<ObjectBase*> found;
        for (const Q7R::internal::Value& v : o->values(d, o->slotForName(property)))
            found.push_back(std::get<Q7R::internal::SlotRef>(v).get());
        return found;
    };
    const ObjectBase* package = nullptr;
    for (const ObjectBase* o : Q7R::internal::coreOfModel(r.model.base()).objects())
        if (o->metaclass().name == std::string("Package")) package = o;
    ASSERT_NE(package, nullptr);
    const std::vector<ObjectBase*> elements = targets(package, "PackagedElement");
    ASSERT_EQ(elements.size(), 3u);
    std::vector<std::string> names;
    for (const ObjectBase* e : elements) {
        names.push_back(nameOf(e));
        EXPECT_EQ(e->container(d), package) << nameOf(e);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(targets(elements[2], "General"), std::vector<ObjectBase*>{elements[1]});
    for (Value* v : {&r.read, &r.reader}) vplx::host::deleteObject(v->get());
}

// Names and ids that share a beginning, or run longer than the reader
// compares at once, each find their own class and object.
TEST_F(XmiTest, NamesAndIdsSharingABeginningAreToldApart) {
    const std::string longId = "id4" + std::string(70, 'x');
    const std::string file = path("prefixes.xmi");
    put(file,
        "<?xml version=\"1.0\"?><xmi:XMI xmi:version=\"2.1\"><q7r:Model xmi:id=\"id1\">"
        "<Unparented xmi:type=\"q7r:Package\" xmi:id=\"id2\" Name=\"P\"/>"
        "<Unparented xmi:type=\"q7r:PackageImport\" xmi:id=\"id30\"/>"
        "<Unparented xmi:type=\"q7r:PackageMerge\" xmi:id=\"id3\"/>"
        "<Unparented xmi:type=\"q7r:Class\" xmi:id=\"" + longId + "\" Name=\"L\"/>"
        "<Unparented xmi:type=\"q7r:Class\" xmi:id=\"id5\" Name=\"C\" General=\"" + longId + "\"/>"
        "<Unparented xmi:type=\"q7r:Package\" xmi:id=\"id10\" Name=\"Q\"/>"
        "</q7r:Model></xmi:XMI>");
    ReadBack r = readBack(file);
    const Q7R::Deviant d = r.model.getDeviant();
    using Q7R::internal::ObjectBase;
    std::vector<std::string> classes;
    std::vector<const ObjectBase*> objects;
    for (const ObjectBase* o : Q7R::internal::coreOfModel(r.model.base()).objects()) {
        if (o->ownedCore() != nullptr) continue;
        classes.push_back(o->metaclass().name);
        objects.push_back(o);
    }
    EXPECT_EQ(classes, (std::vector<std::string>{"Package", "PackageImport", "PackageMerge", "Class", "Class", "Package"}));
    ASSERT_EQ(objects.size(), 6u);
    const auto general = objects[4]->values(d, objects[4]->slotForName("General"));
    ASSERT_EQ(general.size(), 1u);
    EXPECT_EQ(std::get<Q7R::internal::SlotRef>(general[0]).get(), objects[3]);
    for (Value* v : {&r.read, &r.reader}) vplx::host::deleteObject(v->get());

    // The id a writer would give the next object, met again later, is
    // still a duplicate.
    const std::string again = path("again.xmi");
    put(again,
        "<?xml version=\"1.0\"?><xmi:XMI xmi:version=\"2.1\"><q7r:Model xmi:id=\"id1\">"
        "<Unparented xmi:type=\"q7r:Package\" xmi:id=\"id2\"/>"
        "<Unparented xmi:type=\"q7r:Package\" xmi:id=\"id3\"/>"
        "<Unparented xmi:type=\"q7r:Package\" xmi:id=\"id2\"/>"
        "</q7r:Model></xmi:XMI>");
    Value reader2 = ok(construct("Q7R.XmiReader"));
    Value againName = text(again);
    CallResult refused = call(reader2, "read", {againName.get()});
    ASSERT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("duplicate xmi:id 'id2'"), std::string::npos) << refused.error;
    vplx::host::deleteObject(reader2.get());
}

// A refused update leaves the given model showing nothing the file made,
// even when the refusal comes after some of its objects were made.
TEST_F(XmiTest, ARefusedUpdateLeavesTheModelAsItWas) {
    const std::string file = path("half.xmi");
    put(file,
        "<?xml version=\"1.0\"?><xmi:XMI xmi:version=\"2.1\"><q7r:Model xmi:id=\"id1\">"
        "<Unparented xmi:type=\"q7r:Package\" xmi:id=\"id2\"><Name>kept</Name>"
        "<PackagedElement xmi:type=\"q7r:Class\" xmi:id=\"id3\"><Name>inner</Name></PackagedElement>"
        "</Unparented>"
        "<Unparented xmi:type=\"q7r:Class\" xmi:id=\"id4\"><Colour>red</Colour></Unparented>"
        "</q7r:Model></xmi:XMI>");
    Value target = host(Q7R::testing::makeModel("urn:target"));
    Value untouched = host(Q7R::testing::makeModel("urn:untouched"));
    Value reader = ok(construct("Q7R.XmiReader"));
    Value name = text(file);
    CallResult r = call(reader, "update", {name.get(), target.get()});
    ASSERT_FALSE(r.ok);
    EXPECT_NE(r.error.find("unknown property 'Colour' of Class"), std::string::npos) << r.error;
    EXPECT_TRUE(truth(function("compare", {target.get(), untouched.get()})));
    for (Value* v : {&reader, &untouched, &target}) vplx::host::deleteObject(v->get());
}

// A file read through a link finds the files it refers to beside the file
// the link leads to; what is not a file (a pipe) is refused at once.
TEST_F(XmiTest, ReferredFilesAreFoundBesideTheLinkedFile) {
    fs::create_directories(path("real"));
    fs::create_directories(path("elsewhere"));
    const TwoModels models = twoModels(path("real/first.xmi"), path("real/second.xmi"));
    Value first = host(models.first), second = host(models.second);
    Value writer = ok(construct("Q7R.XmiWriter"));
    Value f1 = text(path("real/first.xmi")), f2 = text(path("real/second.xmi"));
    EXPECT_TRUE(truth(call(writer, "write", {f2.get(), second.get()})));
    EXPECT_TRUE(truth(call(writer, "write", {f1.get(), first.get()})));
    fs::create_symlink(path("real/first.xmi"), path("elsewhere/link.xmi"));
    Value reader = ok(construct("Q7R.XmiReader"));
    Value link = text(path("elsewhere/link.xmi"));
    Value copy = ok(call(reader, "read", {link.get()}));
    EXPECT_TRUE(truth(function("compare", {first.get(), copy.get()})));
    Value one = Value::int32(1);
    Value referred = ok(vplx::host::invoke("Q7R.XmiReader", "getReferredModel", {reader.get(), one.get()}));
    EXPECT_TRUE(truth(function("compare", {second.get(), referred.get()})));

    ASSERT_EQ(::mkfifo(path("pipe.xmi").c_str(), 0600), 0);
    Value pipe = text(path("pipe.xmi"));
    CallResult r = call(reader, "read", {pipe.get()});
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("no such file"), std::string::npos) << r.error;
    for (Value* v : {&referred, &copy, &reader, &writer, &first, &second}) vplx::host::deleteObject(v->get());
}

TEST_F(XmiTest, ReferredModelIndexIsCountedFromOne) {
    const TwoModels models = twoModels(path("first.xmi"), path("second.xmi"));
    Value first = host(models.first), second = host(models.second);
    Value writer = ok(construct("Q7R.XmiWriter"));
    Value f1 = text(path("first.xmi")), f2 = text(path("second.xmi"));
    truth(call(writer, "write", {f2.get(), second.get()}));
    truth(call(writer, "write", {f1.get(), first.get()}));
    Value reader = ok(construct("Q7R.XmiReader"));
    Value copy = ok(call(reader, "read", {f1.get()}));
    for (std::int32_t bad : {0, 2, -1, INT32_MIN, INT32_MAX}) {
        Value index = Value::int32(bad);
        CallResult r = vplx::host::invoke("Q7R.XmiReader", "getReferredModel", {reader.get(), index.get()});
        EXPECT_FALSE(r.ok) << bad;
        EXPECT_EQ(r.error, "referred model index " + std::to_string(bad) +
                               " is out of range: the reader holds 1 referred models");
    }
    for (Value* v : {&copy, &reader, &writer, &first, &second}) vplx::host::deleteObject(v->get());
}

// ---------------------------------------------------------------------------
// Refused files and failed writes

TEST_F(XmiTest, BadFilesAreClearHostErrorsAndLeaveNothingBehind) {
    const std::string head = "<?xml version=\"1.0\"?><xmi:XMI xmi:version=\"2.1\">";
    const std::string model = head + "<q7r:Model xmi:id=\"id1\">";
    const std::string tail = "</q7r:Model></xmi:XMI>";
    struct Case {
        const char* name;
        std::string text;
        const char* says;
    };
    std::vector<Case> cases{
        {"not well-formed", head + "<q7r:Model", "not well-formed XML (Error parsing start element tag at offset"},
        {"no XMI root", "<?xml version=\"1.0\"?><model/>", "no XMI root"},
        {"unknown metaclass", head + "<q7r:Gizmo xmi:id=\"id1\"/></xmi:XMI>", "unknown metaclass 'q7r:Gizmo'"},
        {"unknown property", model + "<Colour>red</Colour>" + tail, "unknown property 'Colour' of Model"},
        {"duplicate id", model + "<Unparented xmi:type=\"q7r:Class\" xmi:id=\"id1\"/>" + tail, "duplicate xmi:id"},
        {"dangling id", model + "<Unparented xmi:type=\"q7r:Class\" xmi:id=\"id2\" General=\"id7\"/>" + tail,
         "no object has the xmi:id 'id7'"},
        {"wrong value type",
         model + "<Unparented xmi:type=\"q7r:Property\" xmi:id=\"id2\"><Lower>many</Lower></Unparented>" + tail,
         "Cannot read 'many' as a Integer"},
        {"entity", "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY x SYSTEM \"/etc/passwd\">]><xmi:XMI/>",
         "a document type declaration is not accepted"},
        {"missing referred file",
         model + "<Unparented xmi:type=\"q7r:Class\" xmi:id=\"id2\"><General href=\"absent.xmi#id1\"/></Unparented>" +
             tail,
         "absent.xmi' (referred to by '"},
        {"deep nesting", "", "elements nested deeper than"},
    };
    std::string& deep = cases.back().text;
    deep = model;
    for (int i = 0; i < 100000; ++i) deep += "<Unparented>";
    for (int i = 0; i < 100000; ++i) deep += "</Unparented>";
    deep += tail;
    // Deep nesting the reader's walk meets in other ways: objects nested as
    // composite values (each one valid), and elements inside a reference or
    // a hex value, which the walk does not enter.
    auto nestedIn = [&](const std::string& open, const std::string& close) {
        std::string text = model + open;
        for (int i = 0; i < 2000; ++i) text += "<x>";
        for (int i = 0; i < 2000; ++i) text += "</x>";
        return text + close + tail;
    };
    std::string packages = model;
    for (int i = 0; i < 2000; ++i)
        packages += std::string(i == 0 ? "<Unparented" : "<PackagedElement") + " xmi:type=\"q7r:Package\" xmi:id=\"p" +
                    std::to_string(i) + "\">";
    for (int i = 1999; i >= 0; --i) packages += i == 0 ? "</Unparented>" : "</PackagedElement>";
    packages += tail;
    cases.push_back({"deep valid objects", packages, "elements nested deeper than"});
    cases.push_back({"deep in a reference",
                     nestedIn("<Unparented xmi:type=\"q7r:Class\" xmi:id=\"id2\"><General xmi:idref=\"id2\">",
                              "</General></Unparented>"),
                     "elements nested deeper than"});
    cases.push_back({"deep in a hex value",
                     nestedIn("<Unparented xmi:type=\"q7r:Class\" xmi:id=\"id2\"><Name q7r:hex=\"41\">",
                              "</Name></Unparented>"),
                     "elements nested deeper than"});
    // A valid file cut at every 64th byte.
    Q7R::Model valid = twoModels(path("valid.xmi"), path("second.xmi")).first;
    ASSERT_TRUE(Q7R::Serializer::XmiWriter(Q7R::Serializer::XmiWriterSettings()).write(path("valid.xmi"), valid));
    const std::string whole = bytes(path("valid.xmi"));
    for (std::size_t cut = 0; cut + 1 < whole.size(); cut += 64) cases.push_back({"cut", whole.substr(0, cut), ""});

    Value reader = ok(construct("Q7R.XmiReader"));
    const auto counts = zr::liveCountsSnapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put(path("bad.xmi"), c.text);
        CallResult r;
        {
            Value file = text(path("bad.xmi"));
            r = call(reader, "read", {file.get()});
        }
        ASSERT_FALSE(r.ok);
        EXPECT_EQ(r.error.rfind("Cannot read the XMI file '", 0), 0u) << r.error;
        EXPECT_NE(r.error.find(path("bad.xmi") + "'"), std::string::npos) << r.error;
        EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
        EXPECT_EQ(zr::liveCountsDiff(counts, zr::liveCountsSnapshot()), "");
    }
    vplx::host::deleteObject(reader.get());
}

TEST_F(XmiTest, FailedWritesChangeNothingOnDisk) {
    Value model = host(Q7R::testing::makeModel(path("kept.xmi")));
    Value writer = ok(construct("Q7R.XmiWriter"));
    Value missing = text(path("no/such/dir/m.xmi"));
    EXPECT_FALSE(truth(call(writer, "write", {missing.get(), model.get()})));
    EXPECT_TRUE(entries().empty());
    Value kept = text(path("kept.xmi"));
    ASSERT_TRUE(truth(call(writer, "write", {kept.get(), model.get()})));
    const std::string before = bytes(path("kept.xmi"));
    Q7R::testing::makeObject(Q7R::testing::modelFromHost(model.get()), "Class", {{"Name", "later"}});
    Q7R::Serializer::testing::failWritesAfter(static_cast<long long>(before.size() / 2));
    EXPECT_FALSE(truth(call(writer, "write", {kept.get(), model.get()})));
    EXPECT_EQ(bytes(path("kept.xmi")), before);
    EXPECT_EQ(entries(), std::vector<std::string>{"kept.xmi"});
    Q7R::Serializer::testing::failWritesAfter(-1);
    EXPECT_TRUE(truth(call(writer, "write", {kept.get(), model.get()})));
    EXPECT_NE(bytes(path("kept.xmi")), before);
    vplx::host::deleteObject(writer.get());
    vplx::host::deleteObject(model.get());
}

// ---------------------------------------------------------------------------
// Comparator, Assert, LeakChecker

TEST_F(XmiTest, ComparatorNamesTheFirstDifferingPair) {
    auto build = [](const char* leafName) {
        Q7R::Model m = Q7R::testing::makeModel();
        Q7R::Object p = Q7R::testing::makeObject(m, "Package", {{"Name", "p"}});
        Q7R::Object c = Q7R::testing::makeObject(m, "Class", {{"Name", "c"}});
        Q7R::Object leaf = Q7R::testing::makeObject(m, "Property", {{"Name", leafName}});
        setSlot(p, "PackagedElement", {ref(c)});
        setSlot(c, "OwnedAttribute", {ref(leaf)});
        return std::make_pair(m, leaf);
    };
    auto [m1, leaf1] = build("same");
    auto [m2, leaf2] = build("changed");
    Value a = host(m1), b = host(m2);
    Value comparator = ok(construct("Q7R.Comparator", {a.get(), b.get()}));
    EXPECT_EQ(ok(call(comparator, "getFailedFirst")).size(), 0u);  // null before compare
    Value firstBack = ok(call(comparator, "getFirst"));
    EXPECT_EQ(firstBack.className(), "Q7R.ImmutableModel");
    EXPECT_FALSE(truth(call(comparator, "compare")));
    Value failedFirst = ok(call(comparator, "getFailedFirst"));
    Value failedSecond = ok(call(comparator, "getFailedSecond"));
    EXPECT_EQ(failedFirst.className(), "Q7R.ImmutableProperty");
    Value leafA = host(leaf1, true), leafB = host(leaf2, true);
    EXPECT_EQ(failedFirst.object(), leafA.object());
    EXPECT_EQ(failedSecond.object(), leafB.object());
    EXPECT_FALSE(truth(function("compare", {a.get(), b.get()})));
    // Equal structure, different identity: equal, and no failed pair.
    auto [m3, leaf3] = build("same");
    Value c = host(m3);
    Value equal = ok(construct("Q7R.Comparator", {a.get(), c.get()}));
    EXPECT_TRUE(truth(call(equal, "compare")));
    EXPECT_EQ(ok(call(equal, "getFailedSecond")).size(), 0u);
    for (Value* v : {&equal, &c, &leafA, &leafB, &firstBack, &comparator, &a, &b})
        EXPECT_TRUE(vplx::host::deleteObject(v->get()));
}

TEST_F(XmiTest, DeletingAServiceObjectDestroysItsLibraryObjectOnce) {
    const struct {
        const char* cls;
        const char* counter;
    } rows[] = {{"Q7R.XmiReader", "q7r.xmi_readers"},
                {"Q7R.XmiWriter", "q7r.xmi_writers"},
                {"Q7R.LeakChecker", "q7r.leak_checkers"}};
    for (const auto& row : rows) {
        const long before = zr::liveCountsSnapshot()[row.counter];
        Value object = ok(construct(row.cls));
        EXPECT_EQ(zr::liveCountsSnapshot()[row.counter], before + 1) << row.cls;
        EXPECT_TRUE(vplx::host::deleteObject(object.get()));
        EXPECT_EQ(zr::liveCountsSnapshot()[row.counter], before) << row.cls;
        EXPECT_FALSE(vplx::host::deleteObject(object.get()));
        EXPECT_EQ(zr::liveCountsSnapshot()[row.counter], before) << row.cls;
    }
    Value empty = Value::empty();
    Value comparator = ok(construct("Q7R.Comparator", {empty.get(), empty.get()}));
    EXPECT_EQ(zr::liveCountsSnapshot()["q7r.comparators"], 1);
    EXPECT_TRUE(truth(call(comparator, "compare")));  // two nulls are equal
    EXPECT_TRUE(vplx::host::deleteObject(comparator.get()));
    EXPECT_EQ(zr::liveCountsSnapshot()["q7r.comparators"], 0);
}

TEST_F(XmiTest, AssertRaisesItsMessageOrNothing) {
    struct Row {
        std::vector<Value> inputs;
        const char* error;  // null: no error
        int overload = 0;
    };
    std::vector<Row> rows;
    rows.push_back({{}, nullptr});
    rows.back().inputs.push_back(Value::logical(false));
    rows.back().error = "An Internal Error has occurred";
    rows.push_back({{}, "boom", 1});
    rows.back().inputs.push_back(Value::logical(false));
    rows.back().inputs.push_back(text("boom"));
    rows.push_back({{}, "x", 2});
    rows.back().inputs.push_back(text("x"));
    rows.push_back({{}, nullptr});
    rows.back().inputs.push_back(Value::logical(true));
    rows.push_back({{}, nullptr, 1});
    rows.back().inputs.push_back(Value::logical(true));
    rows.back().inputs.push_back(text("msg"));
    for (const Row& row : rows) {
        std::vector<qvArray*> inputs;
        for (const Value& v : row.inputs) inputs.push_back(v.get());
        CallResult r = construct("Q7R.Assert", inputs, row.overload);
        if (row.error == nullptr) {
            ASSERT_TRUE(r.ok) << r.error;
            EXPECT_EQ(r.output().className(), "Q7R.Assert");
            EXPECT_TRUE(vplx::host::deleteObject(r.outputs[0].get()));
        } else {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.error, row.error);
        }
    }
}

TEST_F(XmiTest, LeakCheckerScopesAreNestedAndIndependent) {
    Value outer = ok(construct("Q7R.LeakChecker"));
    Value other = ok(construct("Q7R.LeakChecker"));
    CallResult closed = call(outer, "endTrackLifetime");
    EXPECT_EQ(closed.error, "endTrackLifetime without an open beginTrackLifetime scope");
    ok(call(outer, "beginTrackLifetime"));
    ok(call(other, "beginTrackLifetime"));
    Q7R::Model model = Q7R::testing::makeModel();
    Q7R::Object leaked = Q7R::testing::makeObject(model, "Class", {{"Name", "Leaked"}});
    ok(call(outer, "endTrackLifetime"));
    std::vector<std::string> warnings;
    for (const Q7R::LogRecord& r : Q7R::Logger::instance()->records()) warnings.push_back(r.text);
    EXPECT_EQ(warnings, (std::vector<std::string>{"Leaked Q7R object: Q7R.Model",
                                                  "Leaked Q7R object: Q7R.Class Leaked"}));
    // The other checker's scope is still open, and sees the same objects.
    Q7R::Logger::instance()->clearRecords();
    leaked = Q7R::Object();
    model = Q7R::Model();
    ok(call(other, "endTrackLifetime"));
    EXPECT_TRUE(Q7R::Logger::instance()->records().empty());
    EXPECT_TRUE(vplx::host::deleteObject(outer.get()));
    EXPECT_TRUE(vplx::host::deleteObject(other.get()));
}

} // namespace
