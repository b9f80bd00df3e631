// tests/services/xmi_test.cpp - the XMI classes, "Q7R.Comparator" with the
// package functions "compare" and "iCompare", "Q7R.Assert" and
// "Q7R.LeakChecker" through the host: the module loaded as the host loads
// it, calls as a script makes them, real files on disk, and every live
// counter back where it was after each test.
#include <q7r_bx/core/convert.h>
#include <q7r_bx/services/checks.h>
#include <q7r_bx/services/xmi.h>

#include <q7r/logger.h>
#include <q7r/model_core.h>
#include <q7r/q7r.h>
#include <q7r/testing.h>
#include <vplx/host_api.h>
#include <zr/zr.h>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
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
        Q7R::Serializer::testing::readInPieces(0, 0);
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
    static void expectReadInPiecesAsWhole(const std::string& file, const std::string& out, std::size_t givenUp,
                                          std::initializer_list<std::size_t> pieceBytes);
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

// The writer writes the text itself: it must be what pugixml's save of the
// same document gives (indentation, empty elements, a value's text on its
// line, every escape), for every setting and for the texts XML escapes.
TEST_F(XmiTest, WrittenFilesAreWhatPugixmlSavesOfTheirDocument) {
    const TwoModels models = twoModels(path("first.xmi"), path("second.xmi"));
    Q7R::testing::makeObject(models.first, "Comment", {{"Body", "   "}});
    Q7R::testing::makeObject(models.first, "Comment", {{"Body", ""}});
    Q7R::testing::makeObject(models.first, "Class", {{"Name", "q\"u'o<t>e&;]]> \t\n end"}});
    Q7R::testing::makeObject(models.first, "Class", {{"Name", "not text \x01\r\xff"}});
    Q7R::testing::makeObject(models.first, "Package", {});
    // Texts XML carries (sequences of two, three and four bytes, escapes
    // that look written already) and texts it does not (a sequence cut
    // short or broken, DEL, a carriage return, a zero inside).
    for (const std::string& name :
         {std::string("\xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80"), std::string("&lt;&amp;>\"'"),
          std::string("cut \xc3"), std::string("\x80 alone"), std::string("\xc0\xaf"), std::string("\xf5\x80\x80\x80"),
          std::string("a\x7f" "b"), std::string("cr\rlf"), std::string("zero\0inside", 11)}) {
        const Q7R::Object named = Q7R::testing::makeObject(models.first, "Class");
        setSlot(named, "Name", {Q7R::internal::Value(name)});
    }
    // Bounds of either sign, an unlimited one, and a UUID an attribute escapes.
    Q7R::testing::makeObject(models.first, "Property", {{"Name", "below"}, {"Lower", "-3"}, {"Upper", "*"}});
    const Q7R::Object bounded =
        Q7R::testing::makeObject(models.first, "Property", {{"Name", "above"}, {"Lower", "7"}, {"Upper", "12"}});
    bounded.base().setUuid("u<&\"\t\n>\x01");
    for (const char* version : {"2.1", "", "a\"b'c<d>&e\tf\ng\x01"})
        for (bool uuid : {false, true})
            for (bool attributes : {false, true}) {
                SCOPED_TRACE(std::string(version) + (uuid ? " uuid" : "") + (attributes ? " attributes" : ""));
                Q7R::Serializer::XmiWriterSettings settings;
                settings.setXmiVersion(version);
                settings.setSerializeUuid(uuid);
                settings.setPreferAttributes(attributes);
                Q7R::Serializer::XmiWriter writer(settings);
                ASSERT_TRUE(writer.write(path("second.xmi"), models.second));
                ASSERT_TRUE(writer.write(path("first.xmi"), models.first));
                ASSERT_TRUE(writer.writeObject(path("object.xmi"), models.first.allObjects().at(1)));
                for (const char* file : {"first.xmi", "second.xmi", "object.xmi"}) {
                    SCOPED_TRACE(file);
                    const std::string written = bytes(path(file));
                    // A value of white space alone is the only child of its
                    // element: it is kept, the indentation is not.
                    pugi::xml_document doc;
                    ASSERT_TRUE(doc.load_string(written.c_str(), pugi::parse_default | pugi::parse_ws_pcdata_single));
                    // An element with neither attributes nor content is an
                    // empty text value (the parse keeps no empty text).
                    struct EmptyTexts : pugi::xml_tree_walker {
                        std::vector<pugi::xml_node> found;
                        bool for_each(pugi::xml_node& node) override {
                            if (node.type() == pugi::node_element && !node.first_child() && !node.first_attribute())
                                found.push_back(node);
                            return true;
                        }
                    } empty;
                    doc.traverse(empty);
                    for (pugi::xml_node& node : empty.found) node.append_child(pugi::node_pcdata);
                    std::ostringstream saved;
                    doc.save(saved, "  ", pugi::format_default, pugi::encoding_utf8);
                    EXPECT_EQ(written, saved.str());
                }
            }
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

// A relation's two ends travel together, and a file that carries one end
// only (as files written before both ends were kept do) reads with both:
// the copy equals the model and writes the same bytes as the model does.
TEST_F(XmiTest, AFileWithOneEndOfARelationReadsWithBoth) {
    Q7R::Model model = Q7R::testing::makeModel(path("ends.xmi"));
    const Q7R::Object pkg = Q7R::testing::makeObject(model, "Package", {{"Name", "shop"}});
    const Q7R::Object sub = Q7R::testing::makeObject(model, "Package", {{"Name", "billing"}});
    const Q7R::Object item = Q7R::testing::makeObject(model, "Class", {{"Name", "Item"}});
    const Q7R::Object product = Q7R::testing::makeObject(model, "Class", {{"Name", "Product"}});
    // Service names only an object the file gave before it, and holds nothing.
    const Q7R::Object service = Q7R::testing::makeObject(model, "Class", {{"Name", "Service"}});
    const Q7R::Object price = Q7R::testing::makeObject(model, "Property", {{"Name", "price"}});
    const Q7R::Object status = Q7R::testing::makeObject(model, "Enumeration", {{"Name", "Status"}});
    const Q7R::Object open = Q7R::testing::makeObject(model, "EnumerationLiteral", {{"Name", "open"}});
    setSlot(pkg, "PackagedElement", {ref(sub), ref(item), ref(product), ref(service), ref(status)});
    setSlot(product, "OwnedAttribute", {ref(price)});
    setSlot(product, "SuperClass", {ref(item)});
    setSlot(service, "SuperClass", {ref(item)});
    setSlot(status, "OwnedLiteral", {ref(open)});
    Value m = host(model);
    struct Case {
        const char* dropped;  ///< the end the file leaves out
        const char* kept;     ///< the end it carries
        bool nested;          ///< the kept end nests: the writer leaves the dropped one out itself
    };
    const Case cases[] = {{"Class", "OwnedAttribute", true},        {"Package", "PackagedElement", true},
                          {"NestingPackage", "PackagedElement", true}, {"Enumeration", "OwnedLiteral", true},
                          {"SubClass", "SuperClass", false},           {"SuperClass", "SubClass", false}};
    for (bool attributes : {false, true}) {
        Value settings = ok(construct("Q7R.XmiWriterSettings"));
        setProperty(settings, "PreferAttributes", Value::logical(attributes));
        Value writer = ok(construct("Q7R.XmiWriter", {settings.get()}));
        Value whole = text(path("whole.xmi"));
        EXPECT_TRUE(truth(call(writer, "write", {whole.get(), m.get()})));
        const std::string written = bytes(path("whole.xmi"));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.dropped) + (attributes ? " as attribute" : " as element"));
            const std::string name(c.dropped);
            const std::regex end(attributes ? " " + name + "=\"id[0-9]+( id[0-9]+)*\"" : "\\s*<" + name + " xmi:idref=\"id[0-9]+\" />");
            ASSERT_EQ(std::regex_search(written, end), !c.nested) << "the file carries the ends its nesting does not say:\n" << written;
            const std::string oneEnd = std::regex_replace(written, end, "");
            const std::string kept(c.kept);
            ASSERT_TRUE(oneEnd.find("<" + kept + " ") != std::string::npos || oneEnd.find(" " + kept + "=") != std::string::npos)
                << "the other end stays in the file";
            put(path("one_end.xmi"), oneEnd);
            ReadBack r = readBack(path("one_end.xmi"));
            EXPECT_TRUE(truth(function("compare", {m.get(), r.read.get()})));
            Value again = text(path("again.xmi"));
            EXPECT_TRUE(truth(call(writer, "write", {again.get(), r.read.get()})));
            EXPECT_EQ(written, bytes(path("again.xmi")));
            for (Value* v : {&r.read, &r.reader}) vplx::host::deleteObject(v->get());
        }
        // Both ends in the file: each end holds its object once.
        ReadBack r = readBack(path("whole.xmi"));
        EXPECT_TRUE(truth(function("compare", {m.get(), r.read.get()})));
        Value again = text(path("again.xmi"));
        EXPECT_TRUE(truth(call(writer, "write", {again.get(), r.read.get()})));
        EXPECT_EQ(written, bytes(path("again.xmi")));
        for (Value* v : {&r.read, &r.reader, &writer, &settings}) vplx::host::deleteObject(v->get());
    }
    vplx::host::deleteObject(m.get());
}

// An object nested in its holder's composite slot names that holder back
// through the slot's single-valued opposite: the nesting says so, the file
// leaves it out and a reader fills it in. Every end the nesting does not
// say stays in the file: one of a non-composite pair, one into another
// file, the multi-valued ones.
TEST_F(XmiTest, AnEndItsNestingSaysIsLeftOutAndReadBack) {
    Q7R::Model other = Q7R::testing::makeModel(path("other.xmi"));
    const Q7R::Object elsewhere = Q7R::testing::makeObject(other, "Class", {{"Name", "Elsewhere"}});
    Q7R::Model model = Q7R::testing::makeModel(path("nesting.xmi"));
    auto make = [&](const char* cls, const char* name) { return Q7R::testing::makeObject(model, cls, {{"Name", name}}); };
    const Q7R::Object shop = make("Package", "shop"), billing = make("Package", "billing");
    const Q7R::Object link = make("Association", "link"), item = make("Class", "Item"), product = make("Class", "Product");
    const Q7R::Object price = make("Property", "price"), end = make("Property", "end"), away = make("Property", "away");
    const Q7R::Object buy = make("Operation", "buy"), amount = make("Parameter", "amount");
    setSlot(shop, "PackagedElement", {ref(link), ref(billing), ref(item), ref(product)});
    setSlot(product, "OwnedAttribute", {ref(price)});
    setSlot(product, "OwnedOperation", {ref(buy)});
    setSlot(product, "SuperClass", {ref(item)});
    setSlot(buy, "OwnedParameter", {ref(amount)});
    setSlot(link, "OwnedEnd", {ref(end), ref(away)});
    setSlot(link, "MemberEnd", {ref(end)});
    setSlot(away, "Class", {ref(elsewhere)}, true);
    Value m = host(model), o = host(other);
    struct Case {
        const char* object;
        const char* end;
        const char* target;     ///< what the end holds, read back
        int written;            ///< the references of that name in the file
    };
    const Case cases[] = {
        {"price", "Class", "Product", 1},  // away's into the other file is written, price's is not
        {"buy", "Class", "Product", 1},
        {"amount", "Operation", "buy", 0},
        {"end", "OwningAssociation", "link", 0},
        {"away", "OwningAssociation", "link", 0},
        {"Item", "Package", "shop", 0},
        {"billing", "NestingPackage", "shop", 0},
        {"end", "Association", "link", 1},    // the other end of MemberEnd, which does not nest
        {"away", "Class", "Elsewhere", 1},    // into the other file
        {"Product", "SuperClass", "Item", 1},
        {"Item", "SubClass", "Product", 1},
    };
    Value wo = text(path("other.xmi"));
    for (bool attributes : {false, true}) {
        SCOPED_TRACE(attributes ? "attributes" : "elements");
        Value settings = ok(construct("Q7R.XmiWriterSettings"));
        setProperty(settings, "PreferAttributes", Value::logical(attributes));
        Value writer = ok(construct("Q7R.XmiWriter", {settings.get()}));
        Value file = text(path("nesting.xmi"));
        EXPECT_TRUE(truth(call(writer, "write", {wo.get(), o.get()})));
        EXPECT_TRUE(truth(call(writer, "write", {file.get(), m.get()})));
        const std::string written = bytes(path("nesting.xmi"));
        ReadBack r = readBack(path("nesting.xmi"));
        EXPECT_TRUE(truth(function("compare", {m.get(), r.read.get()})));
        Value again = text(path("again.xmi"));
        EXPECT_TRUE(truth(call(writer, "write", {again.get(), r.read.get()})));
        EXPECT_EQ(written, bytes(path("again.xmi")));
        const Q7R::Deviant d = r.model.getDeviant();
        using Q7R::internal::ObjectBase;
        auto nameOf = [&](const ObjectBase* x) {
            if (x == nullptr) return std::string("none");
            const Q7R::Deviant in = x->model() == &Q7R::internal::coreOfModel(r.model.base()) ? d : x->model()->root();
            return std::get<std::string>(x->firstValue(in, x->slotForName("Name")));
        };
        auto named = [&](const std::string& name) -> const ObjectBase* {
            for (const ObjectBase* x : Q7R::internal::coreOfModel(r.model.base()).objects())
                if (x->existsIn(d) && nameOf(x) == name) return x;
            return nullptr;
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.object) + "." + c.end);
            const std::string name(c.end);
            // A reference of that name, by id or into another file, as element or attribute.
            const std::regex reference("<" + name + " (xmi:idref|href)=\"[^\"]+\" />| " + name + "=\"id[0-9]+\"");
            const auto found = std::distance(std::sregex_iterator(written.begin(), written.end(), reference),
                                             std::sregex_iterator());
            EXPECT_EQ(found, c.written) << written;
            const ObjectBase* x = named(c.object);
            ASSERT_NE(x, nullptr);
            std::vector<std::string> targets;
            for (const Q7R::internal::Value& v : x->values(d, x->slotForName(c.end)))
                targets.push_back(nameOf(std::get<Q7R::internal::SlotRef>(v).get()));
            EXPECT_EQ(targets, std::vector<std::string>{c.target});
        }
        // A file that names each holder back as well (as written before the
        // nesting said it) reads the same: each end holds its holder once.
        const std::map<std::string, std::string> backOf = {{"OwnedAttribute", "Class"},
                                                           {"OwnedOperation", "Class"},
                                                           {"Q7R_Operation_OwnedParameter", "Operation"},
                                                           {"OwnedEnd", "OwningAssociation"},
                                                           {"PackagedElement", "Package"},
                                                           {"PackagedElement q7r:Package", "NestingPackage"}};
        const std::regex start("^( *)<(\\w+) xmi:type=\"q7r:(\\w+)\" xmi:id=\"(id[0-9]+)\"");
        std::vector<std::pair<std::size_t, std::string>> open;  // the indentation and id of each enclosing element
        std::istringstream lines(written);
        std::string both, line;
        int added = 0;
        while (std::getline(lines, line)) {
            std::smatch at;
            if (std::regex_search(line, at, start)) {
                const std::size_t depth = static_cast<std::size_t>(at.length(1));
                const std::string id = at.str(4);
                while (!open.empty() && open.back().first >= depth) open.pop_back();
                auto back = backOf.find(at.str(2) + " q7r:" + at.str(3));
                if (back == backOf.end()) back = backOf.find(at.str(2));
                if (back != backOf.end() && !open.empty()) {
                    line.insert(static_cast<std::size_t>(at.length(0)), " " + back->second + "=\"" + open.back().second + "\"");
                    ++added;
                }
                open.emplace_back(depth, id);
            }
            both += line + "\n";
        }
        EXPECT_EQ(added, 9);
        put(path("both.xmi"), both);
        ReadBack b = readBack(path("both.xmi"));
        EXPECT_TRUE(truth(function("compare", {m.get(), b.read.get()})));
        EXPECT_TRUE(truth(call(writer, "write", {again.get(), b.read.get()})));
        EXPECT_EQ(written, bytes(path("again.xmi")));
        for (Value* v : {&b.read, &b.reader, &r.read, &r.reader, &writer, &settings}) vplx::host::deleteObject(v->get());
    }
    for (Value* v : {&m, &o}) vplx::host::deleteObject(v->get());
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

// A refusal found only once the whole file is read (a dangling reference)
// still leaves the model's own values and uuid as they were: one it made,
// one given shorter or longer than the file's (the file's is given to the
// model object first, then the old one back).
TEST_F(XmiTest, ARefusedUpdateKeepsTheModelsOwnValuesAndUuid) {
    const std::string file = path("dangling.xmi");
    put(file,
        "<?xml version=\"1.0\"?><xmi:XMI xmi:version=\"2.1\">"
        "<q7r:MetaModel xmi:id=\"id1\" uuid=\"11111111-2222-4333-8444-555555555555\"><Name>theirs</Name>"
        "<Unparented xmi:type=\"q7r:Class\" xmi:id=\"id2\"><SuperClass xmi:idref=\"id9\"/></Unparented>"
        "</q7r:MetaModel></xmi:XMI>");
    put(path("good.xmi"),
        "<?xml version=\"1.0\"?><xmi:XMI xmi:version=\"2.1\">"
        "<q7r:MetaModel xmi:id=\"id1\" uuid=\"urn:good\"><Name>theirs</Name></q7r:MetaModel></xmi:XMI>");
    for (const std::string& given : {std::string(), std::string("mine"), std::string(60, 'm') + "<&>\t"}) {
        SCOPED_TRACE(given);
        Q7R::Model model = Q7R::internal::createModelOf(Q7R::MetaclassId::MetaModel, Q7R::String("urn:target"));
        Q7R::testing::makeObject(model, "Class", {{"Name", "Mine"}});
        if (!given.empty()) model.base().setUuid(given);
        const std::string uuid(model.base().uuid());
        if (!given.empty()) {
            EXPECT_EQ(uuid, given);
        }
        setSlot(model, "Name", {Q7R::internal::Value(std::string("mine"))});
        Value target = host(model);
        Value reader = ok(construct("Q7R.XmiReader"));
        Value name = text(file);
        for (int attempt = 0; attempt < 2; ++attempt) {
            CallResult r = call(reader, "update", {name.get(), target.get()});
            ASSERT_FALSE(r.ok);
            EXPECT_NE(r.error.find("no object has the xmi:id 'id9'"), std::string::npos) << r.error;
            EXPECT_EQ(model.base().uuid(), uuid);
        }
        EXPECT_EQ(Q7R::internal::textOf(model.base(), model.getDeviant(), "Name"), "mine");
        int live = 0;
        for (Q7R::internal::ObjectBase* o : model.base().ownedCore()->objects()) live += o->existsIn(model.getDeviant());
        EXPECT_EQ(live, 1);
        // A good update gives the model the file's.
        Value good = text(path("good.xmi"));
        ASSERT_TRUE(ok(call(reader, "update", {good.get(), target.get()})).get() != nullptr);
        EXPECT_EQ(model.base().uuid(), "urn:good");
        model = Q7R::Model();
        for (Value* v : {&reader, &target}) vplx::host::deleteObject(v->get());
    }
}

// The UUIDs a file gives are kept exactly as given (any text: the usual
// form in capitals, one short, one escaped and longer than the usual form)
// through a read, and written back as they came, in both layouts; an object
// given none, or an empty one, gets one made when the writer asks, which it
// keeps. A read file written back gives the same bytes. An object that
// outlives its model keeps its UUID.
TEST_F(XmiTest, UuidsAFileGivesAreKeptExactlyThroughReadAndWrite) {
    const std::string longer(80, 'u');
    put(path("given.xmi"),
        "<?xml version=\"1.0\"?><xmi:XMI xmi:version=\"2.1\"><q7r:Model xmi:id=\"id1\" uuid=\"model &amp; more\">"
        "<Unparented xmi:type=\"q7r:Class\" xmi:id=\"id2\" uuid=\"0A1B2C3D-4E5F-4A6B-8C7D-0123456789AB\"><Name>upper</Name></Unparented>"
        "<Unparented xmi:type=\"q7r:Class\" xmi:id=\"id3\" uuid=\"x\"><Name>short</Name></Unparented>"
        "<Unparented xmi:type=\"q7r:Class\" xmi:id=\"id4\" uuid=\"a&lt;b&quot;c&#9;d " + longer + "\"><Name>escaped</Name></Unparented>"
        "<Unparented xmi:type=\"q7r:Class\" xmi:id=\"id5\" uuid=\"\"><Name>empty</Name></Unparented>"
        "<Unparented xmi:type=\"q7r:Class\" xmi:id=\"id6\"><Name>none</Name></Unparented>"
        "</q7r:Model></xmi:XMI>");
    const std::map<std::string, std::string> given = {{"", "model & more"},
                                                      {"upper", "0A1B2C3D-4E5F-4A6B-8C7D-0123456789AB"},
                                                      {"short", "x"},
                                                      {"escaped", "a<b\"c\td " + longer}};
    // Each object's UUID by its name (the model's: no name).
    auto uuids = [](const Q7R::Model& m) {
        std::map<std::string, std::string> byName;
        byName[""] = std::string(m.base().uuid());
        for (Q7R::internal::ObjectBase* o : m.base().ownedCore()->objects())
            if (o != &m.base() && o->existsIn(m.getDeviant()))
                byName[Q7R::internal::textOf(*o, m.getDeviant(), "Name")] = std::string(o->uuid());
        return byName;
    };
    const std::regex made("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    Q7R::Object outlived;
    for (bool attributes : {false, true}) {
        SCOPED_TRACE(attributes ? "attributes" : "elements");
        Value reader = ok(construct("Q7R.XmiReader"));
        Value settings = ok(construct("Q7R.XmiWriterSettings"));
        setProperty(settings, "SerializeUuid", Value::logical(true));
        setProperty(settings, "PreferAttributes", Value::logical(attributes));
        Value writer = ok(construct("Q7R.XmiWriter", {settings.get()}));
        Value in = text(path("given.xmi")), out = text(path("out.xmi")), again = text(path("again.xmi"));
        Value read = ok(call(reader, "read", {in.get()}));
        const Q7R::Model model = Q7R::testing::modelFromHost(read.get());
        std::map<std::string, std::string> first = uuids(model);
        ASSERT_EQ(first.size(), 6u);
        for (const auto& [name, uuid] : given) EXPECT_EQ(first[name], uuid) << name;
        for (const char* name : {"empty", "none"}) EXPECT_TRUE(std::regex_match(first[name], made)) << first[name];
        EXPECT_EQ(uuids(model), first);  // made once, then kept

        ASSERT_TRUE(truth(call(writer, "write", {out.get(), read.get()})));
        const std::string written = bytes(path("out.xmi"));
        for (const char* attribute : {" uuid=\"model &amp; more\"", " uuid=\"0A1B2C3D-4E5F-4A6B-8C7D-0123456789AB\"",
                                      " uuid=\"x\""})
            EXPECT_NE(written.find(attribute), std::string::npos) << attribute << "\n" << written;
        for (const char* name : {"empty", "none"})
            EXPECT_NE(written.find(" uuid=\"" + first[name] + "\""), std::string::npos) << name << "\n" << written;
        Value copy = ok(call(reader, "read", {out.get()}));
        const Q7R::Model copied = Q7R::testing::modelFromHost(copy.get());
        EXPECT_EQ(uuids(copied), first);
        ASSERT_TRUE(truth(call(writer, "write", {again.get(), copy.get()})));
        EXPECT_EQ(bytes(path("again.xmi")), written);

        // The escaped one's object, held past its model.
        for (Q7R::internal::ObjectBase* o : model.base().ownedCore()->objects())
            if (o->uuid() == given.at("escaped"))
                outlived = Q7R::Object(static_cast<Q7R::NSInterface::ObjectIntf*>(o->castToMetaclass(Q7R::MetaclassId::Object)),
                                       model.getDeviant());
        for (Value* v : {&copy, &read, &writer, &settings, &reader}) vplx::host::deleteObject(v->get());
    }
    ASSERT_FALSE(outlived.isNull());
    EXPECT_EQ(outlived.base().model(), nullptr);
    EXPECT_EQ(outlived.base().uuid(), given.at("escaped"));
    outlived.base().setUuid(longer + longer);  // an orphan's longer text, on the heap
    EXPECT_EQ(outlived.base().uuid(), longer + longer);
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
    const std::string comment = "<Unparented xmi:type=\"q7r:Comment\" xmi:id=\"id2\"/>";
    const std::string twice = "<Unparented xmi:type=\"q7r:Class\" xmi:id=\"id3\">"
                              "<SuperClass xmi:idref=\"id2\"/><SuperClass xmi:idref=\"id2\"/></Unparented>";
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
        {"a single value twice",
         model + "<Unparented xmi:type=\"q7r:Class\" xmi:id=\"id2\"><Name>a</Name><Name>b</Name></Unparented>" + tail,
         "several values for the single-valued property Name of Class"},
        {"a single value as an attribute and an element",
         model + "<Unparented xmi:type=\"q7r:Class\" xmi:id=\"id2\" Name=\"a\"><Name>b</Name></Unparented>" + tail,
         "several values for the single-valued property Name of Class"},
        {"a single reference twice",
         model + "<Unparented xmi:type=\"q7r:Property\" xmi:id=\"id2\"><Type xmi:idref=\"id2\"/>" +
             "<Type xmi:idref=\"id2\"/></Unparented>" + tail,
         "several values for the single-valued property Type of Property"},
        {"a single value again after a nested object with its own",
         model + "<Unparented xmi:type=\"q7r:Class\" xmi:id=\"id2\"><Name>a</Name>" +
             "<OwnedAttribute xmi:type=\"q7r:Property\" xmi:id=\"id3\">" +
             "<Name>x</Name><Lower>1</Lower></OwnedAttribute>" +
             "<Name>b</Name></Unparented>" + tail,
         "several values for the single-valued property Name of Class"},
        // An object named before its referrer, of the wrong class or twice
        // in a slot that holds each once: refused, but only after what the
        // rest of the file does wrong in its structure and after every id
        // that names nothing.
        {"wrong class named before",
         model + comment + "<Unparented xmi:type=\"q7r:Property\" xmi:id=\"id3\" Type=\"id2\"/>" + tail,
         "A Comment is not a Type (property Type of Property)"},
        {"wrong class named before as an element",
         model + comment +
             "<Unparented xmi:type=\"q7r:Property\" xmi:id=\"id3\"><Type xmi:idref=\"id2\"/></Unparented>" + tail,
         "A Comment is not a Type (property Type of Property)"},
        {"wrong class named before, then an unknown property",
         model + comment + "<Unparented xmi:type=\"q7r:Property\" xmi:id=\"id3\" Type=\"id2\"/>" +
             "<Unparented xmi:type=\"q7r:Class\" xmi:id=\"id4\"><Colour>red</Colour></Unparented>" + tail,
         "unknown property 'Colour' of Class"},
        {"wrong class named before, then a dangling id",
         model + comment + "<Unparented xmi:type=\"q7r:Property\" xmi:id=\"id3\" Type=\"id2\"/>" +
             "<Unparented xmi:type=\"q7r:Class\" xmi:id=\"id4\" General=\"id9\"/>" + tail,
         "no object has the xmi:id 'id9'"},
        {"named twice before, then a dangling id",
         model + "<Unparented xmi:type=\"q7r:Class\" xmi:id=\"id2\"/>" +
             twice +
             "<Unparented xmi:type=\"q7r:Class\" xmi:id=\"id4\" General=\"id9\"/>" + tail,
         "no object has the xmi:id 'id9'"},
        {"named twice before",
         model + "<Unparented xmi:type=\"q7r:Class\" xmi:id=\"id2\"/>" +
             twice + tail,
         "The property SuperClass of Class holds each value once"},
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
        // Read whole, then in pieces of a few bytes (as a large file is read): the same refusal.
        std::string whole;
        for (const std::size_t pieceBytes : {std::size_t{0}, std::size_t{7}}) {
            SCOPED_TRACE(pieceBytes);
            Q7R::Serializer::testing::readInPieces(pieceBytes == 0 ? ~std::size_t{0} : 1, pieceBytes + 1);
            const std::size_t givenUp = Q7R::Serializer::testing::piecesGivenUp();
            CallResult r;
            {
                Value file = text(path("bad.xmi"));
                r = call(reader, "read", {file.get()});
            }
            Q7R::Serializer::testing::readInPieces(0, 0);
            // A file not read in pieces is refused by its one read.
            if (pieceBytes == 0) {
                EXPECT_EQ(Q7R::Serializer::testing::piecesGivenUp(), givenUp);
            }
            ASSERT_FALSE(r.ok);
            EXPECT_EQ(r.error.rfind("Cannot read the XMI file '", 0), 0u) << r.error;
            EXPECT_NE(r.error.find(path("bad.xmi") + "'"), std::string::npos) << r.error;
            EXPECT_NE(r.error.find(c.says), std::string::npos) << r.error;
            EXPECT_EQ(zr::liveCountsDiff(counts, zr::liveCountsSnapshot()), "");
            if (pieceBytes == 0) whole = r.error;
            else EXPECT_EQ(r.error, whole);
        }
    }
    vplx::host::deleteObject(reader.get());
}

/// Reads `file` whole and in pieces of each size in `pieceBytes`: every
/// read gives an equal model that writes the same bytes, and a read in
/// pieces is given up (read whole) exactly `givenUp` times per size.
void XmiTest::expectReadInPiecesAsWhole(const std::string& file, const std::string& out, std::size_t givenUp,
                                        std::initializer_list<std::size_t> pieceBytes) {
    auto write = [](const Q7R::Object& read, const std::string& to) {
        Q7R::Model m = Q7R::narrowCast<Q7R::Model>(read);
        Q7R::Serializer::XmiWriter writer{Q7R::Serializer::XmiWriterSettings()};
        return m.isNull() ? writer.writeObject(to, read) : writer.write(to, m);
    };
    Q7R::Serializer::testing::readInPieces(~std::size_t{0}, 1);
    Q7R::Serializer::XmiReader reader{Q7R::Serializer::XmiReaderSettings()};
    const Q7R::Object whole = reader.read(file);
    ASSERT_TRUE(write(whole, out));
    const std::string written = bytes(out);
    for (const std::size_t n : pieceBytes) {
        SCOPED_TRACE("pieces of " + std::to_string(n) + " bytes");
        Q7R::Serializer::testing::readInPieces(1, n);
        const std::size_t before = Q7R::Serializer::testing::piecesGivenUp();
        Q7R::Object read;
        try {
            read = reader.read(file);
        } catch (const Q7R::Exception& e) {
            ADD_FAILURE() << e.what();
        }
        EXPECT_EQ(Q7R::Serializer::testing::piecesGivenUp() - before, givenUp);
        Q7R::Serializer::testing::readInPieces(0, 0);
        EXPECT_TRUE(Q7R::compare(whole, read));
        ASSERT_TRUE(write(read, out));
        EXPECT_EQ(bytes(out), written);
    }
    Q7R::Serializer::testing::readInPieces(0, 0);
}

// A large file is parsed and read a piece at a time; whatever a file holds
// reads the same either way, in every layout, and a file whose pieces do
// not fit (content inside a reference) is read whole.
TEST_F(XmiTest, AFileReadInPiecesIsTheFileReadWhole) {
    const std::initializer_list<std::size_t> sizes{1, 9, 64, 700, 1u << 20};
    {
        TwoModels t = twoModels(path("first.xmi"), path("second.xmi"));
        Q7R::Object top = Q7R::testing::makeObject(t.first, "Package", {{"Name", "random"}});
        Q7R::createRandomModel(Q7R::narrowCast<Q7R::ClassObject>(top), 300, 4, 6, 11u);
        ASSERT_TRUE(Q7R::Serializer::XmiWriter(Q7R::Serializer::XmiWriterSettings()).write(path("second.xmi"), t.second));
        for (const bool attributes : {false, true})
            for (const bool uuid : {false, true}) {
                SCOPED_TRACE(std::string(attributes ? "attributes" : "elements") + (uuid ? ", uuids" : ""));
                Q7R::Serializer::XmiWriterSettings settings;
                settings.setPreferAttributes(attributes);
                settings.setSerializeUuid(uuid);
                ASSERT_TRUE(Q7R::Serializer::XmiWriter(settings).write(path("first.xmi"), t.first));
                expectReadInPiecesAsWhole(path("first.xmi"), path("out.xmi"), 0, sizes);
            }
    }
    // What a writer of another kind may put in: comments, processing
    // instructions and text between the elements, CDATA, single quotes and
    // '>' in attribute values, white space in end tags, a value larger than
    // a piece, empty objects given as start and end tag.
    const std::string body(3000, 'b');
    const std::string other =
        "<?xml version=\"1.0\"?>\n<!-- a file -->\n<?app keep?>\n"
        "<xmi:XMI xmi:version='2.1' xmlns:xmi=\"x\">\n <!-- the model --> text\n"
        "<q7r:Model xmi:id=\"m\">some text<!-- c --><?pi x?>"
        "<Unparented xmi:type=\"q7r:Package\" xmi:id='p' Name='a&gt;b'>"
        "<PackagedElement xmi:type=\"q7r:Class\" xmi:id=\"c1\" ><Name><![CDATA[<cdata> & more]]></Name>"
        "<OwnedComment xmi:type=\"q7r:Comment\" xmi:id=\"k\"><Body>" + body + "</Body></OwnedComment>"
        "</PackagedElement >"
        "<PackagedElement xmi:type=\"q7r:Class\" xmi:id=\"c2\" Name=\"x > y\"></PackagedElement>"
        "<PackagedElement xmi:type=\"q7r:Class\" xmi:id=\"c3\"><SuperClass xmi:idref='c1' /><SuperClass "
        "xmi:idref=\"c2\"/><!-- after --></PackagedElement>"
        "</Unparented>\n</q7r:Model>\n</xmi:XMI >\n";
    put(path("other.xmi"), other);
    expectReadInPiecesAsWhole(path("other.xmi"), path("out.xmi"), 0, sizes);
    // An element inside a reference: the walk does not enter it, so only
    // the whole document can say how deep it nests.
    std::string inside = other;
    inside.replace(inside.find("<SuperClass xmi:idref='c1' />"), 29, "<SuperClass xmi:idref='c1'><x/></SuperClass>");
    put(path("inside.xmi"), inside);
    expectReadInPiecesAsWhole(path("inside.xmi"), path("out.xmi"), 1, sizes);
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

// A writer replaces a regular file only, and the file keeps its mode: a
// path naming a pipe is refused (false) and left a pipe, and a private
// file stays private.
TEST_F(XmiTest, WritesReplaceOnlyRegularFilesAndKeepTheirMode) {
    Value model = host(Q7R::testing::makeModel("urn:written"));
    Value writer = ok(construct("Q7R.XmiWriter"));
    ASSERT_EQ(::mkfifo(path("pipe.xmi").c_str(), 0600), 0);
    Value pipe = text(path("pipe.xmi"));
    EXPECT_FALSE(truth(call(writer, "write", {pipe.get(), model.get()})));
    struct stat st {};
    ASSERT_EQ(::lstat(path("pipe.xmi").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(entries(), std::vector<std::string>{"pipe.xmi"});
    // A link to the pipe is no way round it.
    fs::create_symlink(path("pipe.xmi"), path("link.xmi"));
    Value link = text(path("link.xmi"));
    EXPECT_FALSE(truth(call(writer, "write", {link.get(), model.get()})));
    ASSERT_EQ(::stat(path("link.xmi").c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    for (const mode_t mode : {0600, 0640, 0604, 0755}) {
        SCOPED_TRACE(mode);
        const std::string file = path("private" + std::to_string(mode) + ".xmi");
        put(file, "old");
        ASSERT_EQ(::chmod(file.c_str(), mode), 0);
        Value name = text(file);
        EXPECT_TRUE(truth(call(writer, "write", {name.get(), model.get()})));
        ASSERT_EQ(::stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_NE(bytes(file), "old");
    }
    // A new file is readable by all, as before.
    Value fresh = text(path("fresh.xmi"));
    EXPECT_TRUE(truth(call(writer, "write", {fresh.get(), model.get()})));
    ASSERT_EQ(::stat(path("fresh.xmi").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    vplx::host::deleteObject(writer.get());
    vplx::host::deleteObject(model.get());
}

// ---------------------------------------------------------------------------
// Every settable property of every metaclass

/// Sets every property the host lets a script set, on an object of every
/// metaclass, to a value other than the one a new object shows (a
/// many-valued one gains a value), writes the model, reads it back and
/// compares the two property by property through the host: what a file
/// loses shows as a property whose copy differs.
class EveryProperty {
public:
    explicit EveryProperty(const Value& model) : model_(model.share()) {}
    ~EveryProperty() {
        for (Value& v : held_) drop(v);
    }

    /// Host objects of this test, deleted at its end (or by drop).
    Value& hold(Value v) { return held_.emplace_back(std::move(v)); }
    static void drop(Value& v) {
        if (v && v.isObject() && v.size() > 0 && !v.object(0)->isDeleted() && !isKind(v.className())) {
            EXPECT_TRUE(vplx::host::deleteObject(v.get())) << vplx::host::lastError();
        }
        v = Value();
    }

    /// The classes and properties of the host class of `cls` and of its
    /// superclasses, each property once, the nearest class's first.
    static std::vector<vplx::host::PropertyDesc> propertiesOf(const std::string& hostClass) {
        std::vector<vplx::host::PropertyDesc> out;
        std::vector<std::string> pending{hostClass}, seen;
        while (!pending.empty()) {
            const std::string name = pending.front();
            pending.erase(pending.begin());
            if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
            seen.push_back(name);
            vplx::host::ClassDesc desc;
            if (!vplx::host::describeClass(name, &desc)) continue;
            for (const auto& p : desc.properties)
                if (std::none_of(out.begin(), out.end(), [&](const auto& q) { return q.name == p.name; }))
                    out.push_back(p);
            for (const auto& s : desc.superclasses) pending.push_back(s.name);
        }
        return out;
    }

    static bool can(const vplx::host::PropertyDesc& p, const char* accessor) {
        return std::find(p.accessors.begin(), p.accessors.end(), accessor) != p.accessors.end();
    }
    static const Q7R::MetaclassInfo* metaclassOfHost(const std::string& hostType) {
        if (hostType.rfind("Q7R.", 0) != 0) return nullptr;
        return Q7R::findMetaclass(hostType.substr(4));
    }
    /// An enumeration's host class: its literals are static functions.
    static bool isKind(const std::string& hostType) {
        return hostType.size() > 4 && hostType.compare(hostType.size() - 4, 4, "Kind") == 0;
    }

    /// The classes whose objects a reference of metaclass `type` can name,
    /// concrete ones first.
    static std::vector<const char*> classesFor(const Q7R::MetaclassInfo& type) {
        std::vector<const char*> out;
        for (bool concrete : {true, false})
            for (std::size_t m = 0; m < Q7R::kNumMetaclasses; ++m) {
                const Q7R::MetaclassInfo& c = Q7R::metaclassInfo(static_cast<Q7R::MetaclassId>(m));
                if (c.isAbstract != concrete && c.conformsTo(type.id) && !unmade(c)) out.push_back(c.name);
            }
        return out;
    }
    /// The object of the pool of class `cls`, made on first use.
    Value* pooled(const char* cls) {
        Value*& known = pool_[cls];
        if (known == nullptr) known = &hold(Value(Q7R::testing::make(cls, model_.get())));
        return known;
    }
    Value* fresh(const char* cls) { return &hold(Value(Q7R::testing::make(cls, model_.get()))); }

    /// Tries `attempt` with objects for a reference of metaclass `type`
    /// until it answers true: objects of the pool (not for a composite
    /// property, which would take them from one another), then new ones.
    template <class Attempt>
    bool tryTargets(const Q7R::MetaclassInfo& type, bool composite, Attempt attempt) {
        const std::vector<const char*> classes = classesFor(type);
        if (!composite)
            for (const char* c : classes)
                if (attempt(*pooled(c))) return true;
        for (const char* c : classes)
            if (attempt(*fresh(c))) return true;
        return false;
    }
    /// Classes a plain make() does not give as a model's content.
    static bool unmade(const Q7R::MetaclassInfo& c) {
        return c.conformsTo(Q7R::MetaclassId::Model) || c.conformsTo(Q7R::MetaclassId::StereotypeObject);
    }

    /// Same host values: equal texts and numbers, the same literal, objects
    /// of the same uuid, sequences of such, the same error.
    std::string describe(const CallResult& r) {
        if (!r.ok) return "error: " + r.error;
        const Value& v = r.output();
        if (!v || v.isEmpty()) return "[]";
        if (v.isText()) return '"' + v.text() + '"';
        if (!v.isObject()) return std::to_string(v.number());
        const std::string cls = v.className();
        if (isKind(cls)) {
            // The literal, by the enumeration's comparisons with each literal.
            vplx::host::ClassDesc desc;
            vplx::host::describeClass(cls, &desc);
            for (const auto& m : desc.methods)
                if (m.inputs.empty() && m.outputs.size() == 1 && m.outputs[0] == cls) {
                    CallResult literal = vplx::host::invoke(cls, m.name, {});
                    CallResult same = vplx::host::invoke(cls, "eq", {v.get(), literal.output().get()});
                    if (same.ok && same.output().number() != 0) return cls + "." + m.name;
                }
            return cls + ".?";
        }
        if (cls.find("SequenceOf") != std::string::npos) {
            CallResult size = vplx::host::callMethod(v.get(), "size", {});
            std::string out = "[";
            const int n = size.ok ? static_cast<int>(size.output().number()) : -1;
            for (int i = 1; i <= n; ++i) {
                Value index = Value::int32(i);
                CallResult at = vplx::host::callMethod(v.get(), "at", {index.get()});
                out += describe(at) + (i < n ? ", " : "");
                if (at.ok) hold(at.output().share());
            }
            return out + "]";
        }
        Q7R::ImmutableObject o;
        Q7R::bx::immutableObjectFromHost(o, *v.object(0));
        if (o.isNull()) return "<unbound " + cls + ">";
        return "<" + std::string(o.base().metaclass().name) + " " + std::string(o.base().uuid()) + ">";
    }
    /// What `property` of `object` reads. The host objects read are held
    /// to the end: one may be the host object of another held value.
    std::string read(const Value& object, const std::string& property) {
        CallResult r = vplx::host::getProperty(object.get(), property);
        std::string text = describe(r);
        if (r.ok && !r.outputs.empty()) hold(r.outputs[0].share());
        return text;
    }

    /// Sets `property` of `object` to the first candidate that the host
    /// accepts and that changes what the property reads; false when none
    /// does. A reference to a model can only be to the one model; it counts
    /// as set when it holds that model.
    bool setToOther(const Value& object, const vplx::host::PropertyDesc& p, const std::string& owner) {
        const std::string before = read(object, p.name);
        tried_.clear();
        auto attempt = [&](Value& v) {
            CallResult r = vplx::host::setProperty(object.get(), p.name, v.get());
            const std::string after = read(object, p.name);
            if (r.ok && after != before) return true;
            tried_ += " [" + (r.ok ? "reads " + after : r.error) + "]";
            return false;
        };
        if (const Q7R::MetaclassInfo* type = metaclassOfHost(p.type); type != nullptr && type->conformsTo(Q7R::MetaclassId::Model)) {
            vplx::host::setProperty(object.get(), p.name, model_.get());
            tried_ = " [reads " + read(object, p.name) + "]";
            return read(object, p.name) == read(model_);
        }
        std::vector<Value> values;
        const Q7R::MetaclassInfo* referenced = metaclassOfHost(p.type);
        if (p.type == "logical scalar") {
            values.push_back(Value::logical(before != "1.000000"));
        } else if (p.type == "int32 scalar" || p.type == "uint32 scalar") {
            for (int n : {3, 2, 7, 0, 1}) values.push_back(Value::int32(n));
        } else if (p.type == "char vector") {
            for (const char* t : {"text", "1", "true", "0"}) values.push_back(text(owner + "." + p.name + "=" + t));
            for (const char* t : {"1", "true", "0"}) values.push_back(text(t));
        } else if (isKind(p.type)) {
            vplx::host::ClassDesc desc;
            vplx::host::describeClass(p.type, &desc);
            for (const auto& m : desc.methods)
                if (m.inputs.empty() && m.outputs.size() == 1 && m.outputs[0] == p.type)
                    values.push_back(vplx::host::invoke(p.type, m.name, {}).output().share());
        } else if (referenced != nullptr) {
            const Q7R::PropertyInfo* info = libraryProperty(object, p.name);
            return tryTargets(*referenced, info != nullptr && info->isComposite(), attempt);
        }
        return std::any_of(values.begin(), values.end(), attempt);
    }

    /// Adds to the many-valued `property` of `object` a value it does not hold.
    bool addTo(const Value& object, const vplx::host::PropertyDesc& p, const std::string& owner) {
        CallResult got = vplx::host::getProperty(object.get(), p.name);
        if (!got.ok) return false;
        Value& sequence = hold(got.output().share());
        const std::string before = describe(got);
        const std::string element = p.type.substr(p.type.find("SequenceOf") + 10);
        tried_.clear();
        auto attempt = [&](Value& v) {
            CallResult r = vplx::host::callMethod(sequence.get(), "push_back", {v.get()});
            const std::string after = read(object, p.name);
            if (r.ok && after != before) return true;
            tried_ += " [" + (r.ok ? "reads " + after : r.error) + "]";
            return false;
        };
        if (element == "String") {
            Value value = text(owner + "." + p.name);
            return attempt(value);
        }
        const Q7R::MetaclassInfo* referenced = metaclassOfHost("Q7R." + element);
        if (referenced == nullptr) return false;
        const Q7R::PropertyInfo* info = libraryProperty(object, p.name);
        return tryTargets(*referenced, info != nullptr && info->isComposite(), attempt);
    }

    /// Whether a script can change the many-valued `property` of `object`.
    static bool settable(const Value& object, const std::string& property) {
        const Q7R::PropertyInfo* info = libraryProperty(object, property);
        return info != nullptr && !info->isReadOnly() && !info->isDerived();
    }

    /// The library's property behind a host property of `object` (by the
    /// host name: first letter upper case, or the long form as it is).
    static const Q7R::PropertyInfo* libraryProperty(const Value& object, const std::string& hostName) {
        Q7R::ImmutableObject o;
        Q7R::bx::immutableObjectFromHost(o, *object.object(0));
        if (o.isNull()) return nullptr;
        std::string name = hostName;
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        const int slot = o.base().metaclass().slotOfName(name);
        return slot < 0 ? nullptr : o.base().metaclass().slots[static_cast<std::size_t>(slot)];
    }

    /// What `method` of `object` answers (without inputs), held like a read.
    std::string answer(const Value& object, const char* method) {
        CallResult r = vplx::host::callMethod(object.get(), method, {});
        std::string text = describe(r);
        if (r.ok && !r.outputs.empty()) hold(r.outputs[0].share());
        return text;
    }

    /// What a host value stands for, as describe tells it.
    std::string read(const Value& value) {
        CallResult r;
        r.ok = true;
        r.outputs.push_back(value.share());
        return describe(r);
    }

    /// What the last setToOther or addTo was answered, value by value.
    const std::string& tried() const noexcept { return tried_; }

private:
    Value model_;
    std::string tried_;
    std::deque<Value> held_;
    std::map<std::string, Value*> pool_;  ///< by class name
};

TEST_F(XmiTest, EverySettablePropertyOfEveryMetaclassRoundTrips) {
    Value model = ok(vplx::host::invoke("Q7R.Factory", "createNewModel", {}));
    ASSERT_EQ(model.className(), "Q7R.MetaModel");
    {
        EveryProperty every(model);
        Value factory = ok(vplx::host::invoke("Q7R.Factory", "createNewFactory", {model.get()}));
        every.hold(std::move(factory));
        // One object of each metaclass (the model stands for its own class,
        // a stereotype applied to a class for its).
        std::vector<std::pair<std::string, Value*>> subjects;
        for (std::size_t m = 0; m < Q7R::kNumMetaclasses; ++m) {
            const Q7R::MetaclassInfo& c = Q7R::metaclassInfo(static_cast<Q7R::MetaclassId>(m));
            // An object that is no class object is no model's content.
            if (!c.conformsTo(Q7R::MetaclassId::ClassObject) || EveryProperty::unmade(c)) continue;
            subjects.emplace_back(c.name, &every.hold(Value(Q7R::testing::make(c.name, model.get()))));
        }
        subjects.emplace_back("MetaModel", &model);
        Value& stereotype = every.hold(Value(Q7R::testing::make("Stereotype", model.get())));
        Value& base = every.hold(Value(Q7R::testing::make("Class", model.get())));
        subjects.emplace_back("StereotypeObject",
                              &every.hold(Value(Q7R::testing::applyStereotype(stereotype.get(), base.get()))));
        std::size_t set = 0;
        for (const auto& [name, object] : subjects) {
            for (const vplx::host::PropertyDesc& p : EveryProperty::propertiesOf(object->className())) {
                const bool many = p.type.rfind("Q7R.SequenceOf", 0) == 0;
                if (p.name == "appliedStereotypeInstance") {
                    // Applied the one way a script can, which the element records.
                    every.hold(Value(Q7R::testing::applyStereotype(stereotype.get(), object->get())));
                    Value& applied = every.hold(ok(vplx::host::getProperty(object->get(), p.name)));
                    EXPECT_EQ(ok(call(applied, "size")).number(), 1) << name;
                    ++set;
                } else if (EveryProperty::can(p, "set")) {
                    EXPECT_TRUE(every.setToOther(*object, p, name))
                        << name << "." << p.name << " (" << p.type << "):" << every.tried();
                    ++set;
                } else if (many && EveryProperty::can(p, "get") && EveryProperty::settable(*object, p.name)) {
                    EXPECT_TRUE(every.addTo(*object, p, name))
                        << name << "." << p.name << " (" << p.type << "):" << every.tried();
                    ++set;
                }
            }
        }
        EXPECT_GT(set, 100u);

        Value& settings = every.hold(ok(construct("Q7R.XmiWriterSettings")));
        setProperty(settings, "SerializeUuid", Value::logical(true));
        Value& writer = every.hold(ok(construct("Q7R.XmiWriter", {settings.get()})));
        Value file = text(path("every.xmi"));
        ASSERT_TRUE(truth(call(writer, "write", {file.get(), model.get()})));
        Value& reader = every.hold(ok(construct("Q7R.XmiReader")));
        Value& copy = every.hold(ok(call(reader, "read", {file.get()})));
        EXPECT_TRUE(truth(function("compare", {model.get(), copy.get()})));
        // The same read a few bytes at a time.
        Q7R::Serializer::testing::readInPieces(1, 5);
        const std::size_t givenUp = Q7R::Serializer::testing::piecesGivenUp();
        Value& inPieces = every.hold(ok(call(reader, "read", {file.get()})));
        EXPECT_EQ(Q7R::Serializer::testing::piecesGivenUp(), givenUp);
        Q7R::Serializer::testing::readInPieces(0, 0);
        EXPECT_TRUE(truth(function("compare", {model.get(), inPieces.get()})));

        // Each object's copy, by uuid.
        Q7R::Model copied = Q7R::testing::modelFromHost(copy.get());
        std::map<std::string, Q7R::internal::ObjectBase*> byUuid;
        for (Q7R::internal::ObjectBase* o : copied.base().ownedCore()->objects()) byUuid[std::string(o->uuid())] = o;
        for (const auto& [name, object] : subjects) {
            SCOPED_TRACE(name);
            Q7R::ImmutableObject original;
            Q7R::bx::immutableObjectFromHost(original, *object->object(0));
            Value* copyOfObject = &copy;
            if (object != &model) {
                auto found = byUuid.find(std::string(original.base().uuid()));
                ASSERT_NE(found, byUuid.end());
                Q7R::internal::ObjectBase* o = found->second;
                copyOfObject = &every.hold(host(
                    Q7R::ImmutableObject(static_cast<Q7R::NSInterface::ObjectIntf*>(o->castToMetaclass(Q7R::MetaclassId::Object)),
                                         copied.getDeviant())));
            }
            for (const vplx::host::PropertyDesc& p : EveryProperty::propertiesOf(object->className())) {
                // Where an object is (its model's address and its place there) is not what it holds.
                if (!EveryProperty::can(p, "get") || p.name == "q7R_Model_Uri" || p.name == "uri") continue;
                EXPECT_EQ(every.read(*object, p.name), every.read(*copyOfObject, p.name)) << p.name;
            }
            // What a stereotype object holds beside its properties.
            if (name == "StereotypeObject") {
                const std::string stereotypeRead = every.answer(*object, "getMetaStereotype");
                EXPECT_EQ(stereotypeRead, every.read(stereotype));
                EXPECT_EQ(every.answer(*copyOfObject, "getMetaStereotype"), stereotypeRead);
            }
        }
    }
    EveryProperty::drop(model);  // unless a value read was its host object
}

// What the writer writes, the reader reads: packages nested as deep as a
// reader takes are written and read back equal; deeper ones are refused by
// the writer, which leaves the file as it was.
TEST_F(XmiTest, ModelsNestedDeeperThanAReaderTakesAreNotWritten) {
    auto nested = [](int depth) {
        Q7R::Model m = Q7R::testing::makeModel();
        Q7R::Object outer = Q7R::testing::makeObject(m, "Package", {{"Name", "p0"}});
        for (int i = 1; i < depth; ++i) {
            Q7R::Object inner = Q7R::testing::makeObject(m, "Package", {{"Name", "p" + std::to_string(i)}});
            setSlot(outer, "PackagedElement", {ref(inner)});
            outer = inner;
        }
        return m;
    };
    Value writer = ok(construct("Q7R.XmiWriter"));
    Value file = text(path("deep.xmi"));
    Value shallow = host(nested(1));
    ASSERT_TRUE(truth(call(writer, "write", {file.get(), shallow.get()})));
    const std::string kept = bytes(path("deep.xmi"));
    int deepestWritten = 0;
    for (int depth : {100, 400, 490, 500, 505, 506, 507, 508, 509, 510, 511, 512, 513, 600, 1000, 3000}) {
        SCOPED_TRACE(depth);
        Value model = host(nested(depth));
        const bool written = truth(call(writer, "write", {file.get(), model.get()}));
        EXPECT_EQ(entries(), std::vector<std::string>{"deep.xmi"});
        if (!written) {
            EXPECT_EQ(bytes(path("deep.xmi")), kept);
            continue;
        }
        deepestWritten = std::max(deepestWritten, depth);
        ReadBack back = readBack(path("deep.xmi"));
        Value read = host(back.model);
        EXPECT_TRUE(truth(function("compare", {model.get(), read.get()})));
        ASSERT_TRUE(truth(call(writer, "write", {file.get(), shallow.get()})));
    }
    EXPECT_GE(deepestWritten, 500);
    EXPECT_LT(deepestWritten, 600);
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
